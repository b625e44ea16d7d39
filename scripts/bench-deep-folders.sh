#!/usr/bin/env bash
# Benchmark of scan --all-formats on deep trees: chains of 1,000, 2,000 and
# 4,000 nested folders, each holding one plug-in entry (a .clap file), so
# that every level has a shown path to build. The output grows with the
# square of the depth (each path is as long as its depth); the time should
# grow with the output, not faster.
# Prints the medians of RUNS runs (default 3) per depth: elapsed time, and
# processor time (user + system), which a busy machine disturbs less.
#
#   scripts/bench-deep-folders.sh              # vireloup-cli of build/bench (cmake --preset bench)
#   CLI=path/to/vireloup-cli scripts/bench-deep-folders.sh   # another build, an older one
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build/bench}
trees=${TREES:-/tmp/vireloup-bench-deep}
runs=${RUNS:-3}
cli=${CLI:-}
if [ -z "$cli" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRELOUP_BUILD_TESTS=OFF \
      -DVIRELOUP_BUILD_GUI=OFF -DVIRELOUP_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "$build" -j2 --target vireloup-cli >/dev/null
  cli=$build/src/cli/vireloup-cli
fi

# A chain of DEPTH folders "d", each holding "p.clap"; built relative to the
# folder above, since the whole path passes the system's limit.
make_chain() {
  python3 - "$1" "$2" <<'PY'
import os, sys
root, depth = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
fd = os.open(root, os.O_RDONLY)
for _ in range(depth):
    os.close(os.open("p.clap", os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
    os.mkdir("d", dir_fd=fd)
    below = os.open("d", os.O_RDONLY, dir_fd=fd)
    os.close(fd)
    fd = below
os.close(fd)
PY
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

mkdir -p "$trees"
for depth in 1000 2000 4000; do
  root=$trees/chain-$depth
  [ -d "$root" ] || make_chain "$root" "$depth"
  wall=() cpu=()
  for ((i = 0; i < runs; i++)); do
    read -r w u s < <({ /usr/bin/time -f '%e %U %S' "$cli" scan --all-formats "$root" >/dev/null; } 2>&1)
    wall+=("$w")
    cpu+=("$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')")
  done
  bytes=$("$cli" scan --all-formats "$root" | wc -c)
  echo "depth $depth: $(printf '%s\n' "${wall[@]}" | median) s elapsed," \
    "$(printf '%s\n' "${cpu[@]}" | median) s of processor time (medians of $runs), output $bytes bytes"
done
# The trees are kept for the next run; they are removed with rm -rf, which
# handles paths past the system's limit.
