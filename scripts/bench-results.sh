#!/usr/bin/env bash
# The results view's figures: 100,000 rows opened, filter keystrokes, sorts,
# and the sizes of a 200,000-entry tree (200 bundles of 1,000 files) measured
# while the window keeps answering. Needs a build with the benchmarks
# (VIRELOUP_BUILD_BENCH=ON); the first argument is its folder.
set -euo pipefail
build=${1:-build/bench}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for b in $(seq 1 200); do
  mkdir -p "$tree/Plugin $b.vst3/Contents/Resources"
  (cd "$tree/Plugin $b.vst3/Contents/Resources" && seq 1 998 | xargs touch && head -c 4096 /dev/zero > data.bin)
done
QT_QPA_PLATFORM=offscreen "$build/bench/bench_results_view" 100000 "$tree"
