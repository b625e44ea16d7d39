#!/usr/bin/env bash
# Benchmarks project reading end to end: `vireloup-cli analyze` on generated
# projects, against tools that read the same warm files, and `analyze
# --details` against `analyze`. Prints medians (ms) and ratios, and the peak
# memory for projects of 50 and 500 MB.
#
#   bash scripts/bench-project.sh [RUNS]
#
# Generated files go to $VIRELOUP_BENCH_DIR (default /tmp/vireloup-bench-project,
# about 1.2 GB); they are kept for later runs.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
work=${VIRELOUP_BENCH_DIR:-/tmp/vireloup-bench-project}

bash scripts/install-deps.sh >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target vireloup-cli bench_make_project >/dev/null
cli=build/bench/src/cli/vireloup-cli
make_project=build/bench/bench/bench_make_project

mkdir -p "$work"
generate() { # KIND MEGABYTES NAME [crlf]
  [ -s "$work/$3" ] || "$make_project" "$1" "$2" "$work/$3" "${4:-}"
}
generate realistic 200 real-200-lf.rpp
generate realistic 200 real-200-crlf.rpp crlf
generate realistic 50 real-50.rpp
generate colons 50 colons-50.rpp
generate quote-free 50 quote-free-50.rpp
generate spaces 50 spaces-50.rpp
generate realistic 500 real-500.rpp
cat "$work"/*.rpp >/dev/null # warm the page cache

# The reference pattern, white space written out as a class.
ws='[\t-\r\x{1c}-\x{20}\x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000}]'
pattern="<VST[23]?${ws}+\"[^\"]*:${ws}*([^\"(]+?)(?:${ws}*\\([^)]+\\))?\""

# measure COMMAND...: runs it $runs times, output to a file (grep stops at
# the first match when it writes to /dev/null), and prints the median wall
# time and the median CPU time (user + system), in ms. The CPU time is the
# steadier figure on a machine shared with other work.
measure() {
  local walls=() cpus=() line TIMEFORMAT='%3R %3U %3S'
  for ((i = 0; i < runs; i++)); do
    line=$({ time "$@" >"$work/output" 2>/dev/null; } 2>&1)
    walls+=("$(awk '{ printf "%.0f", $1 * 1000 }' <<<"$line")")
    cpus+=("$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' <<<"$line")")
  done
  printf '%s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" \
    "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

pcre2grep_count() { pcre2grep -c -u -i "$pattern" "$1"; }

echo "Medians of $runs runs in ms, wall time / CPU time (user + system), warm page cache,"
echo "$(nproc) cores, load average $(cut -d ' ' -f 1-3 /proc/loadavg)."
echo
printf '%-18s %11s %11s %11s %11s   %s\n' file analyze "wc -l" "grep -c" pcre2grep "analyze / wc, grep, pcre2grep (wall; CPU)"
for file in real-200-lf.rpp real-200-crlf.rpp; do
  read -r aw ac < <(measure "$cli" analyze "$work/$file")
  read -r ww wc < <(measure wc -l "$work/$file")
  read -r gw gc < <(LC_ALL=C measure grep -c '<VST' "$work/$file")
  read -r pw pc < <(measure pcre2grep -c -u -i "$pattern" "$work/$file")
  printf '%-18s %5s/%-5s %5s/%-5s %5s/%-5s %5s/%-5s   %s %s %s; %s %s %s\n' "$file" "$aw" "$ac" "$ww" "$wc" "$gw" "$gc" \
    "$pw" "$pc" "$(ratio "$aw" "$ww")" "$(ratio "$aw" "$gw")" "$(ratio "$aw" "$pw")" \
    "$(ratio "$ac" "$wc")" "$(ratio "$ac" "$gc")" "$(ratio "$ac" "$pc")"
done

echo
printf '%-18s %11s %11s   %s\n' file analyze --details "--details / analyze (wall; CPU)"
for file in real-200-lf.rpp real-200-crlf.rpp; do
  # Measured one right after the other, so that both see the same load.
  read -r aw ac < <(measure "$cli" analyze "$work/$file")
  read -r dw dc < <(measure "$cli" analyze --details "$work/$file")
  printf '%-18s %5s/%-5s %5s/%-5s   %s; %s\n' "$file" "$aw" "$ac" "$dw" "$dc" "$(ratio "$dw" "$aw")" "$(ratio "$dc" "$ac")"
done

echo
read -r rw rc < <(measure "$cli" analyze "$work/real-50.rpp")
printf '%-18s %5s/%-5s\n' real-50.rpp "$rw" "$rc"
for file in colons-50.rpp quote-free-50.rpp spaces-50.rpp; do
  read -r tw tc < <(measure "$cli" analyze "$work/$file")
  printf '%-18s %5s/%-5s   %s; %s x realistic\n' "$file" "$tw" "$tc" "$(ratio "$tw" "$rw")" "$(ratio "$tc" "$rc")"
done

echo
# Peak memory: flat in the project's size for the names; with --details the
# records' JSON text of a project is held until it is read whole.
peak_mb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%d", $1 / 1024 }'; }
for file in real-50.rpp real-500.rpp; do
  size=$(stat -c %s "$work/$file")
  details_size=$("$cli" analyze --details "$work/$file" | wc -c)
  printf '%-13s %4d MB: max RSS %3d MB (limit 32 MB); --details %3d MB (limit its %d MB of JSON + 32 MB)\n' \
    "$file" $((size >> 20)) "$(peak_mb "$cli" analyze "$work/$file")" \
    "$(peak_mb "$cli" analyze --details "$work/$file")" $((details_size >> 20))
done
