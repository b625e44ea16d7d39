#!/usr/bin/env bash
# The README's pictures of both steps, on virtual screens of 800 x 600 and
# 1920 x 1080 (no window manager: the window opens at the screen's top left).
# Needs xvfb and imagemagick; the first argument is the build folder.
#   scripts/screenshot-steps.sh [build/dev] [output folder, docs/screenshots]
set -euo pipefail
build=${1:-build/dev}
here=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$here/docs/screenshots}
mkdir -p "$out"
for screen in 800x600 1920x1080; do
  for step in 1 2; do
    shot=$out/step$step-$screen.png
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
      "$1" "$2" 6 >/dev/null 2>&1 &
      pid=$!
      sleep 4
      import -window root "$3"
      wait "$pid"' _ "$build/tests/app/window_screenshot_run" "$step" "$shot"
    echo "$shot"
  done
done
