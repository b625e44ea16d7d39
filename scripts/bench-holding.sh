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
  journal=$(cat "$parent/held"/vireloup-holding.* 2>/dev/null | wc -c)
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

# A bundle of 200,000 empty files, held by rename (its sizes are read from
# its folders' listings, no byte of it).
mkdir -p bundle/Huge.vst3 mvto
python3 -c "
import os
for d in range(200):
    os.mkdir(f'bundle/Huge.vst3/d{d}')
    for f in range(1000):
        open(f'bundle/Huge.vst3/d{d}/f{f}', 'w').close()
"
sync
t_hold=$(seconds "$cli" hold --to "$work/held" bundle/Huge.vst3)
"$cli" restore "$work/held" >/dev/null
t_mv=$(seconds mv bundle/Huge.vst3 mvto/)
printf '%-34s hold %7.3f s   mv %7.3f s\n' "200,000-file bundle, by rename" "$t_hold" "$t_mv"
rm -rf held bundle mvto

# A journal of 100,000 held entries, as the first version wrote it (one
# JSON document) and as this one writes it (a record a line).
for version in 1 2; do
  rm -rf big && mkdir -p big
  python3 - big/vireloup-holding.json "$version" <<'PY'
import json, sys
path, version = sys.argv[1], int(sys.argv[2])
entries = [{"original": "/usr/lib/clap/vendor-%06d/Plug-in number %06d.clap" % (i, i),
            "held": "usr/lib/clap/vendor-%06d/Plug-in number %06d.clap" % (i, i),
            "bytes": 123456, "hash": "%064x" % i, "held_at": "2026-12-16T18:10:03Z",
            "state": "held", "method": "rename"} for i in range(100000)]
with open(path, "w") as out:
    if version == 1:
        out.write(json.dumps({"vireloup_holding_folder": 1, "entries": entries}, indent=2) + "\n")
    else:
        out.write('{"vireloup_holding_folder": 2, "entries": [\n')
        out.write(",\n".join(json.dumps(e, separators=(",", ":")) for e in entries))
        out.write("\n]}\n")
PY
  /usr/bin/time -f '%M %e' -o time.txt "$cli" held big >/dev/null 2>held-err.txt || true
  read -r peak elapsed <time.txt
  printf '%-34s held %7.3f s   peak %s KiB   journal %s bytes\n' "100,000-entry journal, version $version" \
    "$elapsed" "$peak" "$(stat -c %s big/vireloup-holding.json)"
done
