#!/usr/bin/env bash
# Pictures of the results window with a real library (a user's projects and
# Reaper cache, the plug-in tree made from them): at 800 x 600 and at
# 1920 x 1080, under a virtual screen. Needs xvfb, imagemagick and python3,
# and a build with the benchmarks and the window (VIRELOUP_BUILD_BENCH=ON,
# VIRELOUP_BUILD_GUI=ON); the first argument is its folder, the second the
# library (a folder of ../shared/realworld/libraries).
set -euo pipefail
build=${1:?build folder}
library=${2:?library folder}
here=$(cd "$(dirname "$0")/.." && pwd)
realworld=$(cd "$library/../.." && pwd)
# A plain folder name: its paths show in the pictures.
scratch=${TMPDIR:-/tmp}/vireloup-screenshots
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
python3 "$realworld/make-plugin-tree.py" "$library" "$scratch/Library" >/dev/null
cp -r "$library/reaper" "$scratch/reaper"
# A user's FX folders, when the library has none: the plug-ins named in
# FAVOURITES (file names or descriptions, separated by '|') filed as
# favourites, to show the mark.
if [ ! -f "$scratch/reaper/reaper-fxfolders.ini" ] && [ -n "${FAVOURITES:-}" ]; then
  {
    printf '[Folders]\r\nNbFolders=1\r\nName0=Favorites\r\nId0=0\r\n[Folder0]\r\n'
    i=0
    IFS='|' read -ra items <<<"$FAVOURITES"
    for item in "${items[@]}"; do printf 'Item%d=%s\r\nType%d=3\r\n' $i "$item" $i; i=$((i + 1)); done
    printf 'Nb=%d\r\n' $i
  } > "$scratch/reaper/reaper-fxfolders.ini"
fi
mapfile -d '' projects < <(find "$library/projects" -type f -print0 | sort -z)
for shot in "800x600 group" "1920x1080 shell"; do
  read -r size select <<<"$shot"
  xvfb-run -a -s "-screen 0 ${size}x24" \
    "$build/bench/results_screenshot" "$here/docs/screenshots/results-$size.png" --reaper "$scratch/reaper" \
    --select "$select" "${projects[@]}" -- "$scratch/Library/plugins"
done
