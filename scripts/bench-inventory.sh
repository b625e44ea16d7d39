#!/usr/bin/env bash
# Benchmark of the plug-in folder scan (vireloup-cli scan) against one find
# walk over the same warm tree, on two generated trees under /tmp:
#   plain: 200,000 entries, no .dll files  (target: scan <= 1.3 x find)
#   dll:   5,000 .dll candidates among other entries (time, bytes read per examined .dll)
# Prints medians of RUNS alternating runs (default 11).
#
#   scripts/bench-inventory.sh            # build dir build/bench (cmake --preset bench)
#   BUILD_DIR=build/b-release scripts/bench-inventory.sh
#   FRESH=1 ...                           # regenerate the trees
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build/bench}
case $build in /*) ;; *) build=$here/$build ;; esac
trees=${TREES:-/tmp/vireloup-bench-inventory}
runs=${RUNS:-11}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRELOUP_BUILD_TESTS=OFF \
    -DVIRELOUP_BUILD_GUI=OFF -DVIRELOUP_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2 --target vireloup-cli make_plugin_tree >/dev/null
cli=$build/src/cli/vireloup-cli
generator=$build/bench/make_plugin_tree

if [ -n "${FRESH:-}" ]; then rm -rf "$trees"; fi
mkdir -p "$trees"
[ -d "$trees/plain" ] || "$generator" "$trees/plain" 200000 0 1 >"$trees/plain.txt"
[ -d "$trees/dll" ] || "$generator" "$trees/dll" 60000 5000 2 >"$trees/dll.txt"

now_ns() { date +%s%N; }

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# bench NAME ROOT: alternating runs of find and the scan; prints the medians in ms
bench() {
  local name=$1 root=$2 t0 i
  local find_times=() scan_times=()
  find "$root" \( -name '*.dll' -o -name '*.vst3' -o -name '*.vst' \) >/dev/null # warm the caches
  "$cli" scan "$root" >/dev/null
  for ((i = 0; i < runs; i++)); do
    t0=$(now_ns)
    find "$root" \( -name '*.dll' -o -name '*.vst3' -o -name '*.vst' \) >/dev/null
    find_times+=($(($(now_ns) - t0)))
    t0=$(now_ns)
    "$cli" scan "$root" >/dev/null
    scan_times+=($(($(now_ns) - t0)))
  done
  local find_ms scan_ms
  find_ms=$(printf '%s\n' "${find_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
  scan_ms=$(printf '%s\n' "${scan_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
  local entries
  entries=$(find "$root" -mindepth 1 | wc -l)
  echo "$name: $entries entries, $(find "$root" -name '*.dll' | wc -l) .dll, inventory of $("$cli" scan "$root" | grep -c '"name"') plug-ins"
  echo "  find median ${find_ms} ms, scan median ${scan_ms} ms, ratio $(awk -v s="$scan_ms" -v f="$find_ms" 'BEGIN { printf "%.2f", s / f }') (runs: $runs)"
}

bench plain "$trees/plain"
bench dll "$trees/dll"

# Bytes read from .dll files, per .dll opened (one open per examined file).
if command -v strace >/dev/null; then
  log=$trees/strace.log
  strace -f -qq -y -s 0 -e trace=openat,read -o "$log" "$cli" scan "$trees/dll" >/dev/null
  awk '
    /openat\(/ && /\.dll", / && / = [0-9]+</ { opened++ }
    /^[0-9]+ +read\([0-9]+<[^>]*\.dll>/ { n = $NF; if (n > 0) { bytes += n; reads++ } if (n > max) max = n }
    END {
      printf "dll: %d .dll files opened, %d reads, %d bytes read in all, %.0f bytes per opened .dll, largest read %d\n",
        opened, reads, bytes, opened ? bytes / opened : 0, max
    }' "$log"
fi
echo "trees: $(tr '\n' ' ' <"$trees/plain.txt")"
echo "       $(tr '\n' ' ' <"$trees/dll.txt")"
