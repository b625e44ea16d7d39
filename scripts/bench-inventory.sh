#!/usr/bin/env bash
# Benchmark of the plug-in folder scan (vireloup-cli scan) against one find
# walk over the same warm tree, on generated trees under /tmp:
#   plain: 200,000 entries, no .dll files  (target: scan <= 1.3 x find;
#          scan --all-formats <= 1.5 x a find with every format's patterns)
#   dll:   5,000 .dll candidates among other entries (time, bytes read per examined .dll)
#   so:    3,000 .so candidates (VST2 plug-ins, plain libraries, a large
#          system library) for scan --all-formats (bytes read per examined .so)
#   broken: crafted .so objects of 64 MB and 10 GB (sparse) whose hash chain
#          has no end, their tables running to the end of the file (bytes
#          read from each: a few KB whatever the size)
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

scan_patterns=(\( -name '*.dll' -o -name '*.vst3' -o -name '*.vst' \))
all_patterns=(\( -name '*.dll' -o -name '*.so' -o -name '*.vst' -o -name '*.vst.dylib' -o -name '*.vst3'
  -o -name '*.clap' -o -name '*.lv2' -o -name '*.component' \))

# bench NAME ROOT [--all-formats]: alternating runs of find and the scan;
# prints the medians in ms
bench() {
  local name=$1 root=$2 option=${3:-} t0 i
  local find_times=() scan_times=() patterns=("${scan_patterns[@]}")
  if [ -n "$option" ]; then patterns=("${all_patterns[@]}"); fi
  find "$root" "${patterns[@]}" >/dev/null # warm the caches
  "$cli" scan $option "$root" >/dev/null
  for ((i = 0; i < runs; i++)); do
    t0=$(now_ns)
    find "$root" "${patterns[@]}" >/dev/null
    find_times+=($(($(now_ns) - t0)))
    t0=$(now_ns)
    "$cli" scan $option "$root" >/dev/null
    scan_times+=($(($(now_ns) - t0)))
  done
  local find_ms scan_ms
  find_ms=$(printf '%s\n' "${find_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
  scan_ms=$(printf '%s\n' "${scan_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
  local entries
  entries=$(find "$root" -mindepth 1 | wc -l)
  echo "$name${option:+ $option}: $entries entries, $(find "$root" -name '*.dll' | wc -l) .dll," \
    "$(find "$root" -name '*.so' | wc -l) .so, inventory of $("$cli" scan $option "$root" | grep -c '"path"') plug-ins"
  echo "  find median ${find_ms} ms, scan median ${scan_ms} ms, ratio $(awk -v s="$scan_ms" -v f="$find_ms" 'BEGIN { printf "%.2f", s / f }') (runs: $runs)"
}

# .so candidates: built VST2 plug-ins, plain libraries, and a large system
# library, as hard links (the bytes read per file are what counts).
make_so_tree() {
  local root=$1 i
  mkdir -p "$root/build"
  echo 'void *VSTPluginMain(void *h) { return h; }' >"$root/build/vst.c"
  echo 'int helper(void) { return 1; }' >"$root/build/plain.c"
  cc -shared -fPIC -O2 -o "$root/build/vst.so" "$root/build/vst.c"
  cc -shared -fPIC -O2 -o "$root/build/plain.so" "$root/build/plain.c"
  cp "$(cc -print-file-name=libstdc++.so.6)" "$root/build/large.so"
  for ((i = 0; i < 1000; i++)); do
    mkdir -p "$root/Vendor $((i % 50))"
    ln "$root/build/vst.so" "$root/Vendor $((i % 50))/Plugin $i.vst.so"
    ln "$root/build/plain.so" "$root/Vendor $((i % 50))/libsupport$i.so"
    ln "$root/build/large.so" "$root/Vendor $((i % 50))/libstdc++ $i.so"
  done
  echo "so tree: 3,000 .so: 1,000 VST2 ($(stat -c %s "$root/build/vst.so") bytes)," \
    "1,000 plain ($(stat -c %s "$root/build/plain.so") bytes), 1,000 libstdc++ ($(stat -c %s "$root/build/large.so") bytes)" \
    >"$trees/so.txt"
}
[ -d "$trees/so" ] || make_so_tree "$trees/so"

bench plain "$trees/plain"
bench plain "$trees/plain" --all-formats
bench dll "$trees/dll"
bench so "$trees/so" --all-formats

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
# Bytes read from .so files, per .so opened (one open per examined file).
if command -v strace >/dev/null; then
  log=$trees/strace-so.log
  strace -f -qq -y -s 0 -e trace=openat,read,pread64 -o "$log" "$cli" scan --all-formats "$trees/so" >/dev/null
  awk '
    /openat\(/ && /\.so", / && / = [0-9]+</ { opened++ }
    /^[0-9]+ +(read|pread64)\([0-9]+<[^>]*\.so>/ {
      n = $NF; if (n > 0) { bytes += n; reads++ } if (n > max) max = n
      split($0, parts, "<"); split(parts[2], file, ">"); per[file[1]] += (n > 0 ? n : 0)
    }
    END {
      for (f in per) { if (per[f] > most) { most = per[f]; most_file = f } }
      printf "so: %d .so files opened, %d reads, %d bytes read in all, %.0f bytes per opened .so, largest read %d, most from one file %d\n",
        opened, reads, bytes, opened ? bytes / opened : 0, max, most
    }' "$log"
fi
# Objects whose GNU hash chain never ends, in a sparse file of the size given.
make_broken_so() {
  python3 - "$1" "$2" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2])
def le(value, count): return value.to_bytes(count, "little")
symbols = bytes(24) + le(1, 4) + b"\x12\x00" + le(0, 2) + bytes(16)  # an import
strings = b"\0VSTPluginMain\0main\0"
gnu_hash = le(1, 4) + le(1, 4) + le(1, 4) + le(6, 4) + le(2**64 - 1, 8) + le(1, 4)  # chain of zeros
symbols_at = 64 + 4 * 64
strings_at = symbols_at + len(symbols)
hash_at = strings_at + len(strings)
header = (b"\x7fELF\x02\x01\x01" + bytes(9) + le(3, 2) + le(62, 2) + le(1, 4) + le(0, 16) + le(64, 8)
          + le(0, 4) + le(64, 2) + le(0, 4) + le(64, 2) + le(4, 2) + le(0, 2))
table = bytes(64)
for kind, at, length, link, entsize in [(11, symbols_at, size - symbols_at, 2, 24),
                                        (3, strings_at, len(strings), 0, 0),
                                        (0x6ffffff6, hash_at, size - hash_at, 1, 4)]:
    table += le(0, 4) + le(kind, 4) + le(0, 16) + le(at, 8) + le(length, 8) + le(link, 4) + le(0, 4)
    table += le(8, 8) + le(entsize, 8)
with open(path, "wb") as out:
    out.write(header + table + symbols + strings + gnu_hash)
    out.truncate(size)
PY
}
if command -v strace >/dev/null && [ "$(uname -m)" = x86_64 ]; then
  mkdir -p "$trees/broken"
  [ -f "$trees/broken/Chain 64MB.so" ] || make_broken_so "$trees/broken/Chain 64MB.so" $((64 << 20))
  [ -f "$trees/broken/Chain 10GB.so" ] || make_broken_so "$trees/broken/Chain 10GB.so" $((10 << 30))
  log=$trees/strace-broken.log
  t0=$(now_ns)
  strace -f -qq -y -s 0 -e trace=openat,read,pread64 -o "$log" "$cli" scan --all-formats "$trees/broken" >/dev/null
  echo "broken: scan of both under strace $((($(now_ns) - t0) / 1000000)) ms;" \
    "$(awk '/Chain 64MB/ && $NF > 0 { a += $NF } /Chain 10GB/ && $NF > 0 { b += $NF }
      END { printf "bytes read from the 64 MB object %d, from the 10 GB object %d", a, b }' "$log")"
fi
echo "trees: $(tr '\n' ' ' <"$trees/plain.txt")"
echo "       $(tr '\n' ' ' <"$trees/dll.txt")"
echo "       $(cat "$trees/so.txt")"
