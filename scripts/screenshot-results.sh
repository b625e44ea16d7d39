#!/usr/bin/env bash
# The README's picture of the results window beside step 2: the example
# projects and the demo plug-ins, in the files mode, on a virtual screen.
# Needs xvfb and imagemagick, and a build with the benchmarks
# (VIRELOUP_BUILD_BENCH=ON); the first argument is its folder.
set -euo pipefail
build=${1:-build/bench}
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
plugins=$scratch/demo-plugins
bash "$here/scripts/make-demo-plugins.sh" "$plugins" >/dev/null
xvfb-run -a -s "-screen 0 1920x900x24" \
  "$build/bench/results_screenshot" "$here/docs/screenshots/results.png" \
  "$here/examples/projects/ballad.rpp" "$here/examples/projects/live-set.rpp" -- "$plugins"
