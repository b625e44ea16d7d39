#!/usr/bin/env bash
# Benchmark of many small projects on one command line: `vireloup-cli analyze`
# and `vireloup-cli report` over the same generated projects (default
# 100,000), so that work that grows faster than the number of projects shows.
# Prints the median wall and CPU times of RUNS runs (default 3) of each, in ms.
#
#   bash scripts/bench-many-projects.sh [PROJECTS [RUNS]]
#   VIRELOUP_CLI=path/to/vireloup-cli bash scripts/bench-many-projects.sh   # that build instead
#
# The projects go to $VIRELOUP_BENCH_DIR (default /tmp/vireloup-bench-many);
# they are kept for later runs with the same count.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
runs=${2:-3}
work=${VIRELOUP_BENCH_DIR:-/tmp/vireloup-bench-many}/$count

if [ -n "${VIRELOUP_CLI:-}" ]; then # another build, to compare against
  cli=$(realpath "$VIRELOUP_CLI")
else
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j2 --target vireloup-cli >/dev/null
  cli=$PWD/build/bench/src/cli/vireloup-cli
fi

if [ ! -f "$work/done" ]; then
  rm -rf "$work"
  mkdir -p "$work/projects" "$work/plugins"
  for ((i = 0; i < count; i++)); do
    printf '<REAPER_PROJECT 0.1 "7.0"\n  <TRACK\n    <FXCHAIN\n      <VST "VST: Plug %d (Maker)" p%d.dll 0\n      >\n      <VST "VST3: Shared (Maker)" shared.vst3 0\n      >\n    >\n  >\n>\n' \
      $((i % 500)) $((i % 500)) >"$work/projects/$i.rpp"
  done
  : >"$work/done"
fi

# Short relative names keep 100,000 arguments under the system's limit.
cd "$work/projects"
names=()
for ((i = 0; i < count; i++)); do names+=("$i.rpp"); done
cat -- "${names[@]}" >/dev/null # warm the page cache

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
# measure COMMAND...: median wall time and median CPU time (user + system) in
# ms; the CPU time is the steadier figure on a machine shared with other work.
measure() {
  local walls=() cpus=() line i TIMEFORMAT='%3R %3U %3S'
  for ((i = 0; i < runs; i++)); do
    line=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    walls+=("$(awk '{ printf "%.0f", $1 * 1000 }' <<<"$line")")
    cpus+=("$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' <<<"$line")")
  done
  printf '%8s / %-8s\n' "$(printf '%s\n' "${walls[@]}" | median)" "$(printf '%s\n' "${cpus[@]}" | median)"
}

echo "$count projects, median of $runs runs in ms, wall time / CPU time (user + system),"
echo "$(nproc) cores, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
printf 'analyze                  %s\n' "$(measure "$cli" analyze "${names[@]}")"
printf 'analyze --save-session   %s\n' \
  "$(measure "$cli" analyze "${names[@]}" --save-session "$work/session.vrl" --folders "$work/plugins")"
printf 'report                   %s\n' \
  "$(measure "$cli" report --output "$work/report.txt" --folders "$work/plugins" --projects "${names[@]}")"
