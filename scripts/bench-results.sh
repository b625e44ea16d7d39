#!/usr/bin/env bash
# The results view's figures: 100,000 rows opened, filter keystrokes, sorts,
# and the sizes of a 200,000-entry tree (200 bundles of 1,000 files) measured
# while the window keeps answering. Needs a build with the benchmarks
# (VIRELOUP_BUILD_BENCH=ON); the first argument is its folder. Without one,
# the bench preset's (build/bench) is built first.
set -euo pipefail
if (($# == 0)); then
  cd "$(dirname "$0")/.."
  bash scripts/install-deps.sh >/dev/null
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j 4 --target bench_results_view >/dev/null
fi
build=${1:-build/bench}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for b in $(seq 1 200); do
  mkdir -p "$tree/Plugin $b.vst3/Contents/Resources"
  (cd "$tree/Plugin $b.vst3/Contents/Resources" && seq 1 998 | xargs touch && head -c 4096 /dev/zero > data.bin)
done
QT_QPA_PLATFORM=offscreen "$build/bench/bench_results_view" 100000 "$tree"
