#!/usr/bin/env bash
# Where vireloup-cli hold lets a holding folder be, and what it holds for a
# path inside a bundle. Usage: holding_place_cli.sh CLI CASE
set -euo pipefail

cli=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vireloup-holding-place-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# No Reaper resource folder of the machine's own is taken by default.
export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}
run() {
  local want=$1 status=0
  shift
  "$cli" "$@" >out.txt 2>err.txt || status=$?
  [ "$status" -eq "$want" ] || { cat out.txt err.txt >&2; fail "exit status $status, expected $want for: $*"; }
}
err_has() { grep -qF -- "$1" err.txt || { cat err.txt >&2; fail "stderr lacks: $1"; }; }
out_has() { grep -qF -- "$1" out.txt || { cat out.txt >&2; fail "stdout lacks: $1"; }; }

# plugins/ with a vendor sub-folder, a bundle and a file; links into it.
mkdir -p plugins/Vendor/Synth.vst3/Contents/x86_64-linux plugins/other vstdir res elsewhere
echo synth >plugins/Vendor/Synth.vst3/Contents/x86_64-linux/Synth.vst3
echo echo >plugins/Vendor/Echo.clap
ln -s plugins plugins-link
ln -s plugins/Vendor/Synth.vst3 synth-link
printf '[REAPER]\r\nvstpath64=%s;~/.vst\r\nvst_scan=1\r\n' "$work/vstdir" >res/reaper.ini

usage_file() { # usage_file FILE [WITH_RUN]
  local run=""
  [ -n "${2:-}" ] && run=", \"plugin_folders\": [\"$work/plugins\"], \"resource_folder\": \"$work/res\""
  printf '{"plugins": [{"path": "%s", "used": false}], "installed_elsewhere": [], "missing": []%s}\n' \
    "$work/plugins/Vendor/Echo.clap" "$run" >"$1"
}

case $case_name in
links)
  # Through a link into a plug-in folder: refused by identity, nothing made.
  run 1 hold --to plugins-link/Vendor/held plugins/Vendor/Echo.clap
  err_has "$work/plugins-link/Vendor/held: refused as a holding folder: it lies inside $work/plugins/Vendor (as $work/plugins-link/Vendor), which Reaper's plug-in scan reads"
  [ ! -e plugins/Vendor/held ] || fail "the refused holding folder was made"
  # Inside the entry being held, by another name: refused, nothing moved.
  run 1 hold --to synth-link/held plugins-link/Vendor/Synth.vst3
  err_has "refused as a holding folder: it lies inside $work/plugins-link/Vendor (as $work/plugins/Vendor)"
  mkdir -p held-elsewhere && ln -s "$work/plugins/Vendor/Synth.vst3" held-elsewhere/in
  run 1 hold --to held-elsewhere/in/held "$work/plugins/Vendor/Synth.vst3/Contents/x86_64-linux/Synth.vst3"
  [ -f plugins/Vendor/Synth.vst3/Contents/x86_64-linux/Synth.vst3 ] || fail "the bundle moved"
  ;;
usage)
  # The usage file's own plug-in folders count: plugins/other holds no row.
  usage_file old.json
  usage_file new.json run
  run 1 hold --to plugins/other/held --unused new.json
  err_has "$work/plugins/other/held: refused as a holding folder: it lies inside $work/plugins, which Reaper's plug-in scan reads (a plug-in folder of the analysis)"
  # The run's resource folder: its reaper.ini names vstdir.
  run 1 hold --to vstdir/sub/held --unused new.json
  err_has "it lies inside $work/vstdir, which Reaper's plug-in scan reads (a plug-in path in Reaper's reaper.ini)"
  run 1 hold --to "$HOME/.vst/held" --unused new.json
  # A file written before these were kept knows only its rows' folders.
  run 0 hold --to plugins/other/held --unused old.json
  out_has "Reaper's own plug-in paths (its reaper.ini) were not read"
  [ -f "plugins/other/held$work/plugins/Vendor/Echo.clap" ] || fail "not held"
  run 0 restore plugins/other/held
  run 0 hold --to elsewhere/held --unused new.json
  out_has "Reaper no longer finds them at its next plug-in scan"
  ;;
reaper_ini)
  # hold PATH... checks the folders reaper.ini names, when it is known.
  run 1 hold --to vstdir/held --reaper-config res plugins/Vendor/Echo.clap
  err_has "(a plug-in path in Reaper's reaper.ini)"
  mkdir -p home/.config/REAPER && cp res/reaper.ini home/.config/REAPER/
  run 1 hold --to vstdir/held plugins/Vendor/Echo.clap
  run 0 hold --to elsewhere/held plugins/Vendor/Echo.clap
  out_has "Moved 1 of 1 plug-in entries to $work/elsewhere/held. Reaper no longer finds them"
  rm home/.config/REAPER/reaper.ini && mkdir home/.config/REAPER/reaper.ini
  run 0 restore elsewhere/held
  run 0 hold --to elsewhere/held plugins/Vendor/Echo.clap
  err_has "Reaper's plug-in paths could not be read"
  out_has "were not read: check that they do not include this folder"
  ;;
bundle)
  # A path inside a bundle stands for the bundle: the whole of it is held.
  run 0 hold --to held plugins/Vendor/Synth.vst3/Contents/x86_64-linux/Synth.vst3 \
    plugins/Vendor/Synth.vst3/Contents
  out_has "Moved 1 of 1 plug-in entries"
  [ ! -e plugins/Vendor/Synth.vst3 ] || fail "the bundle stayed"
  [ -f "held$work/plugins/Vendor/Synth.vst3/Contents/x86_64-linux/Synth.vst3" ] || fail "not held whole"
  run 0 held held
  python3 -c 'import json,sys; r=json.load(open("out.txt")); assert [x["original"] for x in r]==[sys.argv[1]], r' \
    "$work/plugins/Vendor/Synth.vst3" || fail "held lists $(cat out.txt)"
  ;;
*)
  fail "no such case"
  ;;
esac
