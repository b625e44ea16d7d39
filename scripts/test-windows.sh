#!/usr/bin/env bash
# The Windows build, cross-built on Debian and tested under wine64: installs
# what it needs, builds ICU for Windows (once), builds the "windows" preset
# (the core, vireloup-cli.exe and their tests) or, when Qt for Windows is
# there (scripts/build-qt-windows.sh), the "windows-gui" preset (the same and
# vireloup.exe with the window's tests), runs the tests under Wine in a
# throwaway Wine prefix, then checks that the same commands give the same
# results on Linux and under Wine. With the window: the demo flow under Wine
# on a virtual X server, its report compared with the Linux build's, and a
# screenshot of each step in build/windows-gui/demo-screenshots.
# Without Qt for Windows it says that it skipped the window, and why.
# Usage: scripts/test-windows.sh [LINUX_CLI]   (default: the ci preset's, built if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Wine takes the file names' encoding from the locale: without one (a bare
# environment) names outside ASCII do not reach the programs intact.
export LC_ALL=C.UTF-8

bash scripts/install-deps-windows.sh
# ICU's folder: outside the clone (VIRELOUP_ICU_WINDOWS_DIR chooses it), so
# that a new clone on the same machine (CI) need not build it again.
icu_dir=$(realpath -m "${VIRELOUP_ICU_WINDOWS_DIR:-$HOME/.cache/vireloup/icu-windows}")
bash scripts/build-icu-windows.sh "$icu_dir"
xml_zip_dir=$(realpath -m "${VIRELOUP_XML_ZIP_WINDOWS_DIR:-$HOME/.cache/vireloup/xml-zip-windows}")
bash scripts/build-xml-zip-windows.sh "$xml_zip_dir"
# Qt for Windows is never built here (about 85 CPU-minutes): only taken when
# it is built already or archived in ../shared/cache.
if qt_state=$(bash scripts/build-qt-windows.sh --check); then
  qt_missing=0
else
  qt_missing=1
fi
if ((qt_missing == 0)); then
  bash scripts/build-qt-windows.sh >/dev/null # unpacks an archive if need be
  preset=windows-gui
  qt_prefix=$(realpath -m "${VIRELOUP_QT_WINDOWS_DIR:-$HOME/.cache/vireloup/qt6-windows}")/prefix
  qt_option=(-DVIRELOUP_QT_WINDOWS_PREFIX="$qt_prefix")
else
  echo "Skipped: the window's Windows build and tests ($qt_state; scripts/build-qt-windows.sh builds it)"
  preset=windows
  qt_option=()
fi
cmake --preset "$preset" -DVIRELOUP_ICU_ROOT="$icu_dir/prefix" -DVIRELOUP_XML_ZIP_ROOT="$xml_zip_dir/prefix" "${qt_option[@]}" >/dev/null
cmake --build --preset "$preset"

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
# No Mono or Gecko installer; a crash ends the program instead of waiting in
# Wine's debugger.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
WINEPREFIX=$(mktemp -d /tmp/vireloup-wine.XXXXXX)
export WINEPREFIX
work=$(mktemp -d /tmp/vireloup-windows-test.XXXXXX)
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1

# Left out under Wine, with the reason:
# - PathText.AbsolutePathAgainstTheCurrentFolder and
#   PathText.FileSystemPathsKeepTheTextByteForByte check POSIX path forms
#   ("/home/ana", names that are bytes and not UTF-8), which Windows paths
#   cannot be.
excluded='^PathText\.(AbsolutePathAgainstTheCurrentFolder|FileSystemPathsKeepTheTextByteForByte)$'
# Under Wine a process now and then stalls for a minute while others run (a
# usage error that takes 0.1 s took 40 s once and over 60 s once, in about
# six runs of the suite; never alone): a test that fails is run once more,
# and fails the step only when it fails again.
ctest --preset "$preset" -j 2 -E "$excluded" --repeat until-pass:2

# The holding folder's disk effects under Wine: round trips on one drive and
# onto a tmpfs drive, stops after every step, a file in use.
check_holding() {
  bash scripts/test-windows-holding.sh "$wine" "$root/build/$preset/src/cli/vireloup-cli.exe" \
    "$root/build/$preset/tests/windows/hold_open.exe" "$work"
}

# The same commands on Linux and under Wine.
linux_cli=${1:-$root/build/ci/src/cli/vireloup-cli}
if [ ! -x "$linux_cli" ]; then
  [ -d build/ci ] || cmake --preset ci >/dev/null
  cmake --build --preset ci --target vireloup-cli
fi
linux_cli=$(realpath "$linux_cli")
windows_cli=$root/build/$preset/src/cli/vireloup-cli.exe
failures=0
passes=0
check() { # name, then the command whose status says whether the two agree
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "Linux and Windows differ: $name" >&2
    failures=$((failures + 1))
  fi
}
# Windows paths on Wine's Z: drive written as the POSIX paths they are.
posix_paths() { tr -d '\r' | sed -e 's#Z:\\\\#/#g; s#Z:\\#/#g' -e '/"path"/ s#\\\\#/#g' -e '/Path:/ s#\\#/#g'; }

# analyze on the project's own examples, and on every project of the shared
# corpus when it is there: the same JSON.
same_analysis() { # name, folder
  local name=$1 folder=$2 projects
  mapfile -t projects < <(cd "$folder" && ls)
  (cd "$folder" && "$linux_cli" analyze "${projects[@]}" >"$work/linux-analyze.json" 2>&1 || true)
  (cd "$folder" && "$wine" "$windows_cli" analyze "${projects[@]}" >"$work/windows-analyze.json" 2>&1 || true)
  check "analyze on ${#projects[@]} $name" cmp -s "$work/linux-analyze.json" "$work/windows-analyze.json"
}
same_analysis "example projects" "$root/examples/projects"
corpus=$root/../shared/corpus/rpp
if [ -d "$corpus" ]; then
  same_analysis "corpus projects" "$corpus"
else
  echo "Not compared: analyze on the shared corpus ($corpus is missing)"
fi

# scan and report on a generated plug-in tree, reached through Z: under Wine.
bash scripts/make-demo-plugins.sh "$work/plugins" >/dev/null
mkdir -p "$work/plugins/Loop/Inner.vst3"
ln -s "$work/plugins/Loop" "$work/plugins/Loop/again" # a loop the walk must not follow
win_plugins="Z:${work//\//\\}\\plugins"
win_projects="Z:${root//\//\\}\\examples\\projects"
"$linux_cli" scan "$work/plugins" | sort >"$work/linux-scan.json"
"$wine" "$windows_cli" scan "$win_plugins" | posix_paths | sort >"$work/windows-scan.json"
check "scan of a generated tree" cmp -s "$work/linux-scan.json" "$work/windows-scan.json"
check "the loop is not followed" test "$(grep -c '"file": "Inner.vst3"' "$work/windows-scan.json")" = 1

"$linux_cli" report --output "$work/linux-report.txt" --projects "$root/examples/projects" \
  --folders "$work/plugins" >/dev/null
"$wine" "$windows_cli" report --output "$work/windows-report.txt" --projects "$win_projects" \
  --folders "$win_plugins" >"$work/windows-report-stdout.txt"
unused() { grep -v '^Report date' "$1" | posix_paths; }
check "report: the unused list" cmp -s <(unused "$work/linux-report.txt") <(unused "$work/windows-report.txt")
check "report: CRLF line endings on Windows" grep -q $'\r$' "$work/windows-report.txt"
check "report: the statistics' symbols in UTF-8" grep -q '📊 Statistics:' "$work/windows-report-stdout.txt"

# A session saved by analyze and read back by report: the same report.
(cd "$root/examples/projects" && "$wine" "$windows_cli" analyze ballad.rpp live-set.rpp \
  --save-session "Z:${work//\//\\}\\session.vrl" --folders "$win_plugins" >/dev/null)
"$wine" "$windows_cli" report --session "Z:${work//\//\\}\\session.vrl" \
  --output "Z:${work//\//\\}\\session-report.txt" >/dev/null
check "session: absolute paths in Windows form" grep -qF '"Z:\\' "$work/session.vrl"
check "report from a saved session" cmp -s <(unused "$work/linux-report.txt") <(unused "$work/session-report.txt")

# A report over a read-only file is refused, the file left as it was.
printf 'earlier' >"$work/read-only.txt"
chmod a-w "$work/read-only.txt" # Wine shows a file nobody may write as read-only
status=0
"$wine" "$windows_cli" report --output "Z:${work//\//\\}\\read-only.txt" --projects "$win_projects" \
  --folders "$win_plugins" >/dev/null 2>&1 || status=$?
check "report over a read-only file: status 1" test "$status" = 1
check "report over a read-only file: left as it was" test "$(cat "$work/read-only.txt")" = earlier

# The window's demo flow: a session saved by analyze, loaded, Analyze, the
# report saved; under Wine on a virtual X server with the Windows platform,
# and on Linux offscreen. The same report but for the date and the paths' form.
if [ "$preset" = windows-gui ]; then
  linux_demo=$root/build/ci/tests/app/window_demo_run
  [ -d build/ci ] || cmake --preset ci >/dev/null
  cmake --build --preset ci --target window_demo_run >/dev/null
  (cd "$root/examples/projects" && "$linux_cli" analyze ballad.rpp live-set.rpp \
    --save-session "$work/linux-session.vrl" --folders "$work/plugins" >/dev/null)
  "$linux_demo" "$work/linux-session.vrl" "$work/linux-window-report.txt" "$work/linux-shots" \
    >"$work/linux-demo.log" 2>&1 || cat "$work/linux-demo.log" >&2
  (cd "$root/examples/projects" && "$wine" "$windows_cli" analyze ballad.rpp live-set.rpp \
    --save-session "Z:${work//\//\\}\\windows-session.vrl" --folders "$win_plugins" >/dev/null)
  shots=$root/build/windows-gui/demo-screenshots
  rm -rf "$shots"
  # A Wine server started before the X server would keep its display-less
  # desktop: the demo gets a fresh one.
  wineserver -k >/dev/null 2>&1 || true
  status=0
  # Started plainly, as a double-click starts the program (its own start
  # picks Qt's FreeType font engine under Wine: src/app/system_fonts.hpp).
  timeout 600 xvfb-run -a -s "-screen 0 1280x900x24" "$wine" "$root/build/windows-gui/tests/app/window_demo_run.exe" \
    "Z:${work//\//\\}\\windows-session.vrl" "Z:${work//\//\\}\\windows-window-report.txt" \
    "Z:${shots//\//\\}" >"$work/windows-demo.log" 2>&1 || status=$?
  ((status == 0)) || tr -d '\r' <"$work/windows-demo.log" >&2
  check "window under Wine: the demo flow" test "$status" = 0
  check "window: the report equals the Linux window's" \
    cmp -s <(unused "$work/linux-window-report.txt") <(unused "$work/windows-window-report.txt")
  check "window: the report equals the command line's" \
    cmp -s <(unused "$work/linux-report.txt") <(unused "$work/windows-window-report.txt")
  echo "Screenshots of the demo flow under Wine: $shots"
fi

check "the holding folder under Wine" check_holding

echo "end-to-end: $passes passed, $failures failed"
((failures == 0))
