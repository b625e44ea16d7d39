#!/usr/bin/env bash
# Scores `vireloup-cli report` on every library of the shared real-world data
# (../shared/realworld from the repository root): for each matching mode
# (names, the default; files, with the library's Reaper cache) and each
# variant (projects only; with track templates and FX chains), the number of
# used plug-ins, false-unused and false-used, as score.py counts them.
#
#   [UNIT=stem|file] bash scripts/score-realworld.sh [CLI] [DATA_DIR] [WORK_DIR]
#
# CLI defaults to build/dev/src/cli/vireloup-cli, DATA_DIR to
# ../shared/realworld, WORK_DIR to /tmp/vireloup-realworld (recreated).
# UNIT is score.py's unit: stem (the default) counts one plug-in per file name
# without its extension, file each file on its own. In the files mode it also
# checks that no missing plug-in of the usage file names a file the library's
# cache lists.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$here/build/dev/src/cli/vireloup-cli}")
data=$(realpath "${2:-$here/../shared/realworld}")
work=${3:-/tmp/vireloup-realworld}
unit=${UNIT:-stem}
rm -rf "$work"
mkdir -p "$work"

# check_missing CACHE_FOLDER USAGE_JSON: no "missing" entry names a file
# (by Reaper's cache key, case ignored) that the cache lists.
check_missing() {
  python3 - "$1" "$2" <<'PY'
import json, pathlib, re, sys
keys = set()
for ini in pathlib.Path(sys.argv[1]).glob("reaper-*.ini"):
    for line in ini.read_text(errors="replace").splitlines():
        m = re.match(r"([^=<\[]+?)(<[^=]*)?=", line)
        if m:
            keys.add(m.group(1).lower())
mangle = lambda name: re.sub(r"[^A-Za-z0-9.]", "_", re.split(r"[/\\]", name.split("<")[0])[-1]).lower()
bad = [m["file"] for m in json.load(open(sys.argv[2]))["missing"] if m["file"] and mangle(m["file"]) in keys]
if bad:
    print("MISSING BUT CACHED in %s: %s" % (sys.argv[2], bad))
PY
}

# run_all MODE VARIANT: one report per library, then the totals table.
run_all() {
  local mode=$1 variant=$2 out="$work/$1${2:+-templates}"
  mkdir -p "$out"
  for lib in "$data"/libraries/*/; do
    local id tree projects=() options=() scan=(scan)
    id=$(basename "$lib")
    tree="$work/trees/$id"
    [ -d "$tree/plugins" ] || python3 "$data/make-plugin-tree.py" "$lib" "$tree" --replace >/dev/null
    mapfile -d '' projects < <(find "$lib/projects" -type f -print0 | sort -z)
    if [ -n "$variant" ] && [ -d "$lib/templates" ]; then
      mapfile -d '' -O "${#projects[@]}" projects < <(find "$lib/templates" -type f -print0 | sort -z)
    fi
    if [ "$mode" = files ]; then
      options=(--match files --reaper-config "$lib/reaper" --usage "$out/$id.usage.json")
      scan=(scan --all-formats)
    fi
    "$cli" report "${options[@]}" --output "$out/$id.report.txt" --projects "${projects[@]}" \
      --folders "$tree/plugins" >/dev/null 2>"$out/$id.stderr" || true
    "$cli" "${scan[@]}" "$tree/plugins" >"$out/$id.scan.json"
    python3 "$data/score.py" --library "$lib" --plugins "$tree" --report "$out/$id.report.txt" \
      --scan "$out/$id.scan.json" $variant --unit "$unit" --json "$out/$id.score.json" >"$out/$id.score.txt"
    if [ "$mode" = files ]; then
      check_missing "$lib/reaper" "$out/$id.usage.json"
    fi
  done
  echo "== --match $mode, projects${variant:+ and templates}"
  python3 "$data/score.py" --total "$out"/*.score.json
  echo
}

for mode in names files; do
  run_all "$mode" ""
  run_all "$mode" --with-templates
done
echo "Details per library: $work/MODE[-templates]/LIBRARY.score.txt"
