#!/usr/bin/env bash
# Runs the built vireloup-cli's hold, restore and held subcommands on small
# trees made in a temporary folder. Usage: holding_cli.sh CLI CASE
set -euo pipefail

cli=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vireloup-holding-cli-XXXXXX")
mounted=""
cleanup() {
  if [ -n "$mounted" ]; then umount -l "$mounted" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# run STATUS ARGS...: runs the CLI, its output in out.txt and err.txt.
run() {
  local want=$1 status=0
  shift
  "$cli" "$@" >out.txt 2>err.txt || status=$?
  [ "$status" -eq "$want" ] || { cat err.txt >&2; fail "exit status $status, expected $want for: $*"; }
}

err_has() { grep -qF -- "$1" err.txt || { cat err.txt >&2; fail "stderr lacks: $1"; }; }

# Every entry of a path (the path itself too, unless a second argument says
# 1): type, mode, time, link target, each file's content digest.
describe() {
  (cd "$1" && find . -mindepth "${2:-0}" -printf '%p %y %m %T@ %l\n' | sort &&
    find . -type f -exec sha256sum {} + | sort)
}

# A plug-in tree: a bundle with an executable, a read-only file, links; a
# file plug-in; a link to a bundle elsewhere; a text file that is no plug-in.
make_plugins() {
  mkdir -p plugins/Synth.vst3/Contents/x86_64-linux plugins/Synth.vst3/Contents/Resources elsewhere/Real.vst3
  head -c 100000 /dev/urandom >plugins/Synth.vst3/Contents/x86_64-linux/Synth.so
  chmod 755 plugins/Synth.vst3/Contents/x86_64-linux/Synth.so
  echo '{}' >plugins/Synth.vst3/Contents/Resources/moduleinfo.json
  chmod 444 plugins/Synth.vst3/Contents/Resources/moduleinfo.json
  ln -s moduleinfo.json plugins/Synth.vst3/Contents/Resources/link
  ln -s /nowhere plugins/Synth.vst3/Contents/dangling
  echo clap >plugins/Echo.clap
  echo real >elsewhere/Real.vst3/file
  ln -s ../elsewhere/Real.vst3 plugins/Linked.vst3
  echo text >plugins/readme.txt
  touch -d '2001-02-03 04:05:06.789' plugins/Echo.clap plugins/Synth.vst3/Contents/x86_64-linux/Synth.so
  touch -h -d '2002-02-03 04:05:06' plugins/Linked.vst3
}

case $case_name in
round_trip)
  make_plugins
  before=$(describe plugins 1)
  elsewhere=$(describe elsewhere)
  run 1 hold --to held plugins/Synth.vst3 plugins/Echo.clap plugins/Linked.vst3 plugins/readme.txt
  err_has "$work/plugins/readme.txt: refused: not a plug-in entry"
  [ ! -e plugins/Synth.vst3 ] && [ ! -e plugins/Echo.clap ] && [ ! -L plugins/Linked.vst3 ] || fail "not moved"
  [ -L "held$work/plugins/Linked.vst3" ] || fail "the link was not moved as a link"
  [ "$(describe elsewhere)" = "$elsewhere" ] || fail "a link was followed out"
  run 0 held held
  python3 - "$work" <<'PY' || fail "held JSON"
import json, sys
work = sys.argv[1]
rows = json.load(open("out.txt"))
assert [r["original"] for r in rows] == [work + "/plugins/" + n for n in ("Synth.vst3", "Echo.clap", "Linked.vst3")], rows
assert rows[1]["held"] == work + "/held" + work + "/plugins/Echo.clap", rows[1]
assert rows[1]["bytes"] == 5 and rows[0]["bytes"] == 100003, rows
assert all(set(r) == {"original", "held", "bytes", "held_at"} for r in rows)
PY
  run 0 restore held
  [ "$(describe plugins 1)" = "$before" ] || { diff <(echo "$before") <(describe plugins 1) >&2; fail "not restored as it was"; }
  run 0 held held
  [ "$(cat out.txt)" = "[]" ] || fail "still held: $(cat out.txt)"
  ;;
unused)
  make_plugins
  cat >usage.json <<JSON
{
  "plugins": [
    {"name": "Echo", "format": "clap", "file": "Echo.clap", "path": "$work/plugins/Echo.clap", "used": false, "used_by": []},
    {"name": "Synth", "format": "vst3", "file": "Synth.vst3", "path": "plugins/Synth.vst3", "used": true, "used_by": [{"project": "a.rpp", "lines": [3]}]}
  ],
  "installed_elsewhere": [{"description": "VST: ReaEQ", "format": "vst", "file": "reaeq.dll", "cache_key": "reaeq.dll", "needed_by": []}],
  "missing": []
}
JSON
  # The rows' folders are those Reaper reads: no holding folder inside one.
  run 1 hold --to plugins/held --unused usage.json
  err_has "refused as a holding folder: it lies inside $work/plugins"
  [ -e plugins/Echo.clap ] || fail "moved despite the refusal"
  run 0 hold --to held --unused usage.json
  [ ! -e plugins/Echo.clap ] && [ -e plugins/Synth.vst3 ] || fail "not just the unused row moved"
  # Again: what is held already is passed over.
  run 0 hold --to held --unused usage.json
  echo '{"plugins": [{"path": "x"}]}' >bad.json
  run 1 hold --to held --unused bad.json
  err_has 'bad.json: plug-in row 1 has no "path" or no true-or-false "used"'
  ;;
refusals)
  make_plugins
  run 2 hold --to held
  run 2 hold plugins/Echo.clap
  run 0 hold --to held plugins/Echo.clap plugins/Synth.vst3
  echo "a new one" >plugins/Echo.clap
  run 1 restore held "$work/plugins/Echo.clap" plugins/Synth.vst3
  err_has "$work/plugins/Echo.clap: not restored: the path is occupied again; the entry stays held"
  [ -d plugins/Synth.vst3 ] || fail "the rest did not go on"
  run 1 restore held plugins/Nothing.clap
  err_has "$work/plugins/Nothing.clap: not in this holding folder"
  # Nothing moved: no word of putting anything back.
  run 1 hold --to held plugins/Nothing.clap
  err_has "$work/plugins/Nothing.clap: nothing there to hold"
  [ "$(cat out.txt)" = "Moved 0 of 1 plug-in entries to $work/held." ] || fail "moving nothing says: $(cat out.txt)"
  run 1 held nowhere
  echo 'not json' >held/vireloup-holding.json
  run 1 held held
  err_has "vireloup-holding.json: the journal is no JSON"
  ;;
stuck)
  # A crafted record (a folder outside, no plug-in by name) is refused and
  # left alone; held and restore name it, list it with its state, exit 1.
  mkdir -p victim/sub held
  echo diary >victim/sub/letter.txt
  cat >held/vireloup-holding.json <<JSON
{"vireloup_holding_folder": 1, "entries": [{"original": "$work/victim", "held": "${work#/}/victim",
 "bytes": 0, "hash": "", "held_at": "2026-12-16T18:10:03Z", "state": "hold-copied", "method": "copy"}]}
JSON
  run 1 held held
  err_has "$work/victim: stuck (hold-removing): refused: its original names no plug-in entry"
  python3 -c 'import json; r = json.load(open("out.txt")); assert r[0]["state"] == "hold-removing", r' ||
    fail "the stuck entry is not listed with its state"
  run 1 restore held
  err_has "stuck (hold-removing)"
  [ "$(cat victim/sub/letter.txt)" = diary ] || fail "the folder outside was touched"
  # A name that is not UTF-8 goes and comes back byte for byte.
  mkdir -p latin
  name=$(printf 'Caf\xe9.clap')
  echo cafe >"latin/$name"
  run 0 hold --to held2 "latin/$name"
  run 0 held held2
  grep -qF 'Caf\u0000E9.clap' out.txt || fail "the held name is not escaped: $(cat out.txt)"
  run 0 restore held2
  [ "$(cat "latin/$name")" = cafe ] || fail "the Latin-1 name did not come back"
  ;;
kill_rename | kill_copy)
  # The program killed after each step of a move; the next command settles
  # it: the entry whole in exactly one place, and listed accordingly.
  holding=held
  steps="planned renamed settled"
  if [ "$case_name" = kill_copy ]; then
    mkdir -p "$work/tmpfs"
    if ! mount -t tmpfs -o size=8m tmpfs "$work/tmpfs" 2>/dev/null; then
      echo "no tmpfs can be mounted here: skipped"
      exit 0
    fi
    mounted="$work/tmpfs"
    holding="$work/tmpfs/held"
    steps="planned copying verified copied removing source-removed settled"
  fi
  make_plugins
  before=$(describe plugins/Synth.vst3)
  for direction in hold restore; do
    for step in $steps; do
      if [ "$direction" = restore ]; then run 0 hold --to "$holding" plugins/Synth.vst3; fi
      status=0
      if [ "$direction" = hold ]; then
        VIRELOUP_HOLDING_STOP_AT=$step "$cli" hold --to "$holding" plugins/Synth.vst3 >/dev/null 2>&1 || status=$?
      else
        VIRELOUP_HOLDING_STOP_AT=$step "$cli" restore "$holding" >/dev/null 2>&1 || status=$?
      fi
      [ "$status" -eq 137 ] || fail "$direction: not killed after $step (status $status)"
      run 0 held "$holding"
      grep -qF "a move was in flight" err.txt || [ "$step" = settled ] || fail "$direction/$step: nothing recovered"
      inside="$holding$work/plugins/Synth.vst3"
      if grep -qF '"original"' out.txt; then
        [ ! -e plugins/Synth.vst3 ] || fail "$direction/$step: listed as held but still at its path"
        [ "$(describe "$inside")" = "$before" ] || fail "$direction/$step: the held entry is not whole"
        run 0 restore "$holding"
      else
        [ ! -e "$inside" ] && [ ! -e "$inside.vireloup-partial" ] || fail "$direction/$step: a copy is left"
      fi
      [ "$(describe plugins/Synth.vst3)" = "$before" ] || fail "$direction/$step: the entry is not whole"
    done
  done
  ;;
*)
  fail "unknown case"
  ;;
esac
