#!/usr/bin/env bash
# Benchmark of `vireloup-cli report --match files` against `report` in the
# names mode on the same input: PROJECTS realistic projects of 1 MB each
# (default 1,000) and a plug-in tree of 200,000 entries. Target: the files
# mode within 1.3 x the names mode. Prints the median wall and CPU times of
# RUNS alternating runs (default 5), in ms, and the ratios.
#
#   bash scripts/bench-match-files.sh [PROJECTS [RUNS]]
#   VIRELOUP_CLI=path/to/vireloup-cli bash scripts/bench-match-files.sh   # that build instead
#
# The files go to $VIRELOUP_BENCH_DIR (default /tmp/vireloup-bench-match,
# about 1 GB for 1,000 projects); they are kept for later runs.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000}
runs=${2:-5}
work=${VIRELOUP_BENCH_DIR:-/tmp/vireloup-bench-match}

cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target vireloup-cli bench_make_project make_plugin_tree >/dev/null
cli=${VIRELOUP_CLI:+$(realpath "$VIRELOUP_CLI")}
cli=${cli:-$PWD/build/bench/src/cli/vireloup-cli}

mkdir -p "$work"
[ -d "$work/tree" ] || build/bench/bench/make_plugin_tree "$work/tree" 200000 0 1 >"$work/tree.txt"
projects=$work/projects-$count
if [ ! -f "$projects/done" ]; then
  rm -rf "$projects"
  mkdir -p "$projects"
  build/bench/bench/bench_make_project realistic 1 "$projects/0.rpp"
  for ((i = 1; i < count; i++)); do cp "$projects/0.rpp" "$projects/$i.rpp"; done
  : >"$projects/done"
fi
# An empty resource folder: no cache, and no look-up of the user's own.
mkdir -p "$work/no-reaper"

cd "$projects"
names=()
for ((i = 0; i < count; i++)); do names+=("$i.rpp"); done
cat -- "${names[@]}" >/dev/null # warm the page cache
find "$work/tree" >/dev/null

names_mode=("$cli" report --output "$work/names.txt" --folders "$work/tree" --projects "${names[@]}")
files_mode=("$cli" report --match files --reaper-config "$work/no-reaper" --output "$work/files.txt"
  --folders "$work/tree" --projects "${names[@]}")

# Alternating runs; TIMEFORMAT gives wall, user and system seconds.
walls_n=() cpus_n=() walls_f=() cpus_f=()
TIMEFORMAT='%3R %3U %3S'
for ((i = 0; i < runs; i++)); do
  line=$({ time "${names_mode[@]}" >/dev/null 2>&1; } 2>&1)
  walls_n+=("$(awk '{ printf "%.0f", $1 * 1000 }' <<<"$line")")
  cpus_n+=("$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' <<<"$line")")
  line=$({ time "${files_mode[@]}" >/dev/null 2>&1; } 2>&1)
  walls_f+=("$(awk '{ printf "%.0f", $1 * 1000 }' <<<"$line")")
  cpus_f+=("$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' <<<"$line")")
done
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
wn=$(printf '%s\n' "${walls_n[@]}" | median) cn=$(printf '%s\n' "${cpus_n[@]}" | median)
wf=$(printf '%s\n' "${walls_f[@]}" | median) cf=$(printf '%s\n' "${cpus_f[@]}" | median)

echo "$count projects of $(du -k 0.rpp | cut -f1) KB, tree: $(tr '\n' ' ' <"$work/tree.txt")"
echo "median of $runs runs in ms, wall / CPU (user + system); $(nproc) cores, load $(cut -d ' ' -f 1-3 /proc/loadavg)"
printf 'report                %8s / %-8s\n' "$wn" "$cn"
printf 'report --match files  %8s / %-8s\n' "$wf" "$cf"
printf 'ratio                 %8s / %-8s  (target <= 1.30)\n' "$(ratio "$wf" "$wn")" "$(ratio "$cf" "$cn")"
