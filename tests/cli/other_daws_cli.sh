#!/bin/bash
# Projects of other DAWs on the command line: taken in the files mode only
# (analyze --details, report --match files), their DAW's backups left out,
# an unreadable one named with its reason; the names mode's outputs stay
# byte for byte those of the same folder without them.
# Usage: other_daws_cli.sh CLI
set -u
cli=$1
root=$(mktemp -d /tmp/vireloup-other-daws-XXXXXX)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
mkdir -p "$root/home" "$root/config"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config

# A Reaper project, and the same folder with other DAWs' projects beside it.
mkdir -p "$root/reaper" "$root/mixed/Song Project/Backup"
printf '<REAPER_PROJECT 0.1 "7.0"\n  <TRACK\n    <FXCHAIN\n      <VST "VST: ReaEQ (Cockos)" reaeq.dll 0\n      >\n    >\n  >\n>\n' \
    >"$root/reaper/a.rpp"
cp "$root/reaper/a.rpp" "$root/mixed/a.rpp"
set_xml='<?xml version="1.0" encoding="UTF-8"?>
<Ableton MajorVersion="5" MinorVersion="11.0_433"><LiveSet><Tracks><AudioTrack><DeviceChain><Devices>
<PluginDevice Id="0"><PluginDesc><VstPluginInfo Id="0"><Path Value="/Library/Audio/Plug-Ins/VST/Massive.vst" /><PlugName Value="Massive" /><UniqueId Value="1315523937" /></VstPluginInfo></PluginDesc></PluginDevice>
</Devices></DeviceChain></AudioTrack></Tracks></LiveSet></Ableton>'
printf '%s\n' "$set_xml" | gzip -n >"$root/mixed/Song Project/Song.als"
printf '%s\n' "${set_xml//Massive/Old Synth}" | gzip -n >"$root/mixed/Song Project/Backup/Song [2024-01-01 120000].als"
printf 'junk\n' >"$root/mixed/broken.als"
: >"$root/mixed/e (autosave).flp"
mkdir -p "$root/plugins/Massive.vst/Contents/MacOS" "$root/plugins/Massive.vst3/Contents" "$root/plugins/Old Synth.vst/Contents"

# Names mode: the same bytes with or without the other DAWs' projects.
(cd "$root/reaper" && "$cli" analyze . >"$root/names-reaper" 2>&1)
(cd "$root/mixed" && "$cli" analyze . >"$root/names-mixed" 2>&1)
status=$?
[ $status -eq 0 ] || fail "analyze in the names mode exited $status"
cmp -s "$root/names-reaper" "$root/names-mixed" || fail "analyze in the names mode changed"
(cd "$root/reaper" && "$cli" report --output - --projects . --folders "$root/plugins" | grep -v '^Report date' >"$root/report-reaper" 2>&1)
(cd "$root/mixed" && "$cli" report --output - --projects . --folders "$root/plugins" | grep -v '^Report date' >"$root/report-mixed" 2>&1)
cmp -s "$root/report-reaper" "$root/report-mixed" || fail "report in the names mode changed"

# analyze --details: the set's record, no line, the format as tag; the
# backup left out; the damaged set named on standard error, exit 1.
(cd "$root/mixed" && "$cli" analyze --details . >"$root/details" 2>"$root/details-err")
status=$?
[ $status -eq 1 ] || fail "analyze --details exited $status, not 1"
grep -qx 'Error reading ./broken.als: Not an Ableton Live set: neither gzip-compressed nor XML' "$root/details-err" ||
    fail "the damaged set is not named with its reason: $(cat "$root/details-err")"
python3 - "$root/details" <<'PY' || fail "analyze --details: $(cat "$root/details")"
import json, sys
output = json.load(open(sys.argv[1]))
assert list(output) == ["./Song Project/Song.als", "./a.rpp"], list(output)
(record,) = output["./Song Project/Song.als"]
assert record["line"] is None and record["tag"] == "ALS" and record["standard"] == "vst2", record
assert record["name"] == "Massive" and record["file_name"] == "Massive.vst" and record["unique_id"] == "1315523937", record
assert "standard" not in output["./a.rpp"][0] and output["./a.rpp"][0]["line"] == 4
PY

# report --match files: the set's plug-in used, by the project alone; the
# same-name VST3 and the backup's plug-in unused.
(cd "$root/mixed" && "$cli" report --match files --output "$root/report.txt" --projects . \
    --folders "$root/plugins" --reaper-config "$root/config" --usage "$root/usage.json" >/dev/null 2>"$root/report-err")
status=$?
[ $status -eq 1 ] || fail "report --match files exited $status, not 1"
grep -q 'broken.als' "$root/report-err" || fail "report does not name the damaged set"
grep -qx '    Used by: ./Song Project/Song.als' "$root/report.txt" || fail "the report does not name the set: $(cat "$root/report.txt")"
python3 - "$root/usage.json" <<'PY' || fail "usage file: $(cat "$root/usage.json")"
import json, sys
plugins = {p["file"]: p for p in json.load(open(sys.argv[1]))["plugins"]}
assert plugins["Massive.vst"]["used_by"] == [{"project": "./Song Project/Song.als", "lines": []}], plugins["Massive.vst"]
assert not plugins["Massive.vst3"]["used"] and not plugins["Old Synth.vst"]["used"]
PY

[ $failures -eq 0 ] || exit 1
echo "other DAWs' projects on the command line: all checks passed"
