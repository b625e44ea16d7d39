#!/usr/bin/env bash
# The holding folder's speed against mv: N small plug-in files held on one
# file system (1,000, 2,000, 4,000), 1,000 held onto a tmpfs, a 10 GiB sparse
# file held by rename, and the peak memory of `held` on a 100,000-entry
# journal. Mounting the tmpfs needs root; that part is skipped otherwise.
# Usage: bench-holding.sh [CLI] [COUNTS...]   (CLI default build/release/src/cli/vireloup-cli)
set -euo pipefail
cli=$(realpath "${1:-build/release/src/cli/vireloup-cli}")
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 2000 4000)
work=$(mktemp -d "${TMPDIR:-/tmp}/vireloup-bench-holding-XXXXXX")
mounted=""
cleanup() {
  if [ -n "$mounted" ]; then umount -l "$mounted" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

seconds() { # seconds COMMAND...: wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

make_files() { # make_files FOLDER N
  mkdir -p "$1"
  (cd "$1" && for i in $(seq 1 "$2"); do printf 'plug-in %s\n' "$i" >"p$i.clap"; done)
}

hold_vs_mv() { # hold_vs_mv LABEL N HOLDING_PARENT
  local label=$1 n=$2 parent=$3
  rm -rf src mvsrc "$parent/held" "$parent/mv"
  make_files src "$n"
  make_files mvsrc "$n"
  mkdir -p "$parent/mv"
  sync
  local t_hold t_mv
  t_hold=$(seconds "$cli" hold --to "$parent/held" src/*.clap)
  t_mv=$(seconds bash -c "mv mvsrc/*.clap '$parent/mv/'")
  local journal
  journal=$(stat -c %s "$parent/held/vireloup-holding.json" 2>/dev/null || echo 0)
  printf '%-34s hold %7.3f s   mv %7.3f s   ratio %6.1f   journal %s bytes\n' "$label" "$t_hold" "$t_mv" \
    "$(echo "$t_hold / $t_mv" | bc -l)" "$journal"
}

for n in "${counts[@]}"; do
  hold_vs_mv "$n small files, one file system" "$n" "$work"
done

mkdir -p tmpfs
if mount -t tmpfs -o size=512m tmpfs tmpfs 2>/dev/null; then
  mounted=$work/tmpfs
  hold_vs_mv "1000 small files onto a tmpfs" 1000 "$work/tmpfs"
  umount -l tmpfs && mounted=""
else
  echo "1000 small files onto a tmpfs: skipped (no tmpfs can be mounted here)"
fi

rm -rf src held sparse
mkdir -p sparse && truncate -s 10G sparse/Big.vst3
printf '%-34s hold %7.3f s\n' "10 GiB sparse file, by rename" "$(seconds "$cli" hold --to "$work/held" sparse/Big.vst3)"
rm -rf held sparse

# A journal of 100,000 held entries, as the program writes them.
mkdir -p big
python3 - big/vireloup-holding.json <<'PY'
import json, sys
entries = [{"original": "/usr/lib/clap/vendor-%06d/Plug-in number %06d.clap" % (i, i),
            "held": "usr/lib/clap/vendor-%06d/Plug-in number %06d.clap" % (i, i),
            "bytes": 123456, "hash": "%064x" % i, "held_at": "2026-12-16T18:10:03Z",
            "state": "held", "method": "rename"} for i in range(100000)]
with open(sys.argv[1], "w") as out:
    out.write(json.dumps({"vireloup_holding_folder": 1, "entries": entries}, indent=2) + "\n")
PY
/usr/bin/time -f '%M %e' -o time.txt "$cli" held big >/dev/null 2>held-err.txt || true
read -r peak elapsed <time.txt
printf '%-34s held %7.3f s   peak %s KiB   journal %s bytes\n' "100,000-entry journal" "$elapsed" "$peak" \
  "$(stat -c %s big/vireloup-holding.json)"
