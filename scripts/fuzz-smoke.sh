#!/usr/bin/env bash
# A short fuzzing run of every libFuzzer target: builds the fuzz preset's
# targets (everything defined under fuzz/), then runs each executable found in
# build/fuzz/fuzz/ on its seed corpus fuzz/corpus/<executable name>/, the
# whole run kept under 90 s. Fails when a target crashes or finds a
# difference. New inputs go to a temporary folder, never into the repository.
#
#   bash scripts/fuzz-smoke.sh [TOTAL_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-70}

bash scripts/install-deps.sh >/dev/null
cmake --preset fuzz >/dev/null
# Only the fuzz targets: the rest of the project is not meant for this compiler.
cmake --build build/fuzz -j2 --target fuzz/all

mapfile -t targets < <(find build/fuzz/fuzz -maxdepth 1 -type f -executable | sort)
if ((${#targets[@]} == 0)); then
  echo "No fuzz targets were built." >&2
  exit 1
fi
per_target=$((total / ${#targets[@]}))
((per_target >= 5)) || per_target=5

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  name=$(basename "$target")
  seeds=fuzz/corpus/$name
  mkdir -p "$scratch/$name"
  echo "== $name: ${per_target} s on $(find "$seeds" -type f 2>/dev/null | wc -l) seeds"
  corpus=("$scratch/$name")
  [ -d "$seeds" ] && corpus+=("$seeds")
  "$target" -max_total_time="$per_target" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "${corpus[@]}" 2>"$scratch/$name.log" || {
    tail -n 60 "$scratch/$name.log" >&2
    mkdir -p build/fuzz/artifacts && cp "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* build/fuzz/artifacts/ 2>/dev/null || true
    echo "Fuzz target $name failed; its input is kept in build/fuzz/artifacts/." >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$scratch/$name.log" || true
done
echo "All fuzz targets ran without a failure."
