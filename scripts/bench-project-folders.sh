#!/usr/bin/env bash
# Benchmark of listing a folder of projects (list_project_files, through
# bench_list_projects) against one find walk over the same warm tree: a
# generated library of 10,000 projects, one folder per song with a Backups
# folder, .rpp-bak copies and media files (target: listing <= 1.3 x find).
# Prints medians of RUNS alternating runs (default 11).
#
#   scripts/bench-project-folders.sh      # build dir build/bench (cmake --preset bench)
#   BUILD_DIR=build/b-release scripts/bench-project-folders.sh
#   FRESH=1 ...                           # regenerate the library
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build/bench}
case $build in /*) ;; *) build=$here/$build ;; esac
library=${LIBRARY:-/tmp/vireloup-bench-project-folders}
runs=${RUNS:-11}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIRELOUP_BUILD_TESTS=OFF \
    -DVIRELOUP_BUILD_GUI=OFF -DVIRELOUP_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2 --target bench_list_projects >/dev/null
lister=$build/bench/bench_list_projects

if [ -n "${FRESH:-}" ]; then rm -rf "$library"; fi
if [ ! -d "$library" ]; then
  # 200 artists x 50 songs; each song folder: the project, its .rpp-bak, two
  # timestamped copies in Backups, an undo file and four media files.
  python3 - "$library" <<'PY'
import os, sys
root = sys.argv[1]
project = b'<REAPER_PROJECT 0.1 "7.0/linux-x86_64" 0\n>\n'
for artist in range(200):
    for song in range(50):
        name = f"Song {song:02d}"
        folder = os.path.join(root, f"Artist {artist:03d}", name)
        os.makedirs(os.path.join(folder, "Backups"))
        os.makedirs(os.path.join(folder, "Media"))
        ext = ".RPP" if song % 7 == 0 else ".rpp"
        for path in (name + ext, name + ".rpp-bak", name + ".RPP-UNDO",
                     os.path.join("Backups", name + "-2024-03-05_1432.rpp"),
                     os.path.join("Backups", name + "-2024-03-06_091500.rpp-bak")):
            with open(os.path.join(folder, path), "wb") as f:
                f.write(project)
        for take in range(4):
            open(os.path.join(folder, "Media", f"take {take}.wav"), "wb").close()
PY
fi

now_ns() { date +%s%N; }

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

find "$library" -iname '*.rpp' >/dev/null # warm the caches
"$lister" "$library" >/dev/null
find_times=() list_times=()
for ((i = 0; i < runs; i++)); do
  t0=$(now_ns)
  find "$library" -iname '*.rpp' >/dev/null
  find_times+=($(($(now_ns) - t0)))
  t0=$(now_ns)
  "$lister" "$library" >/dev/null
  list_times+=($(($(now_ns) - t0)))
done
find_ms=$(printf '%s\n' "${find_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
list_ms=$(printf '%s\n' "${list_times[@]}" | median | awk '{ printf "%.1f", $1 / 1e6 }')
echo "library: $(find "$library" -mindepth 1 | wc -l) entries, $(find "$library" -iname '*.rpp' | wc -l) named *.rpp, $("$lister" "$library" | wc -l) projects listed"
echo "  find median ${find_ms} ms, listing median ${list_ms} ms, ratio $(awk -v l="$list_ms" -v f="$find_ms" 'BEGIN { printf "%.2f", l / f }') (runs: $runs)"
