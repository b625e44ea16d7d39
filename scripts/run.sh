#!/usr/bin/env bash
# Sets everything up and starts the window.
#
#   bash scripts/run.sh                    # on the desktop session's display
#   bash scripts/run.sh --virtual-screen   # on a virtual X screen (Xvfb)
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY, and no Qt platform
# chosen with QT_QPA_PLATFORM) it says what to do before installing
# anything. The virtual screen is installed with the rest
# (scripts/install-deps.sh) and ends with the window.
set -euo pipefail
cd "$(dirname "$0")/.."

virtual_screen=false
case "${1:-}" in
  "") ;;
  --virtual-screen) virtual_screen=true ;;
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "run.sh: unknown option: $1 (try --help)" >&2
    exit 2
    ;;
esac

if ! $virtual_screen && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'TEXT'
run.sh: there is no display to show the window on (neither DISPLAY nor
WAYLAND_DISPLAY is set): start it from a desktop session (X11, or Wayland
through XWayland), or show it on a virtual screen with

    bash scripts/run.sh --virtual-screen

(the virtual screen is installed with the rest; nothing is shown on this
machine's monitor). The command line needs no display: see README.md.
TEXT
  exit 1
fi

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
if $virtual_screen; then
  echo "Starting the window on a virtual screen (Xvfb, 1920x1080); stop it with Ctrl+C."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/release/src/app/vireloup
fi
exec build/release/src/app/vireloup
