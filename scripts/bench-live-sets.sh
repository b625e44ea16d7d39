#!/usr/bin/env bash
# Benchmark of reading Ableton Live sets: `vireloup-cli analyze --details`
# over COUNT generated sets of about 1 MB each (default 1,000), against the
# time `zcat` takes to decompress the same files, and the peak memory of a
# tenth of the sets against all of them (it should not grow with the count).
# Prints the median wall and CPU times of RUNS runs (default 3), in ms.
#
#   bash scripts/bench-live-sets.sh [COUNT [RUNS]]
#   VIRELOUP_CLI=path/to/vireloup-cli bash scripts/bench-live-sets.sh   # that build instead
#
# The sets go to $VIRELOUP_BENCH_DIR (default /tmp/vireloup-bench-live-sets);
# they are kept for later runs with the same count.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000}
runs=${2:-3}
work=${VIRELOUP_BENCH_DIR:-/tmp/vireloup-bench-live-sets}/$count

if [ -n "${VIRELOUP_CLI:-}" ]; then
  cli=$(realpath "$VIRELOUP_CLI")
else
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j2 --target vireloup-cli >/dev/null
  cli=$PWD/build/bench/src/cli/vireloup-cli
fi

if [ ! -f "$work/done" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  # A set as Live writes one: tracks of devices with parameter lists,
  # plug-ins in racks, and preset data in hex, which compresses about as
  # real sets do (1 MB of gzip, some 15 MB of XML).
  python3 - "$work" "$count" <<'PY'
import gzip, random, sys
work, count = sys.argv[1], int(sys.argv[2])
def parameters(r, n):
    return "".join('<PluginFloatParameter Id="%d"><ParameterName Value="P%d" /><ParameterValue><LomId Value="0" />'
                   '<Manual Value="%.6f" /><AutomationTarget Id="%d"><LockEnvelope Value="0" /></AutomationTarget>'
                   '</ParameterValue></PluginFloatParameter>\n' % (i, i, r.random(), r.randrange(1 << 20)) for i in range(n))
def hex_data(r, n):
    return "\n".join("".join("%02X" % r.randrange(256) for _ in range(40)) for _ in range(n))
def plugin(r, i):
    kind = i % 3
    if kind == 0:
        desc = ('<VstPluginInfo Id="0"><Path Value="/Library/Audio/Plug-Ins/VST/Plug %d.vst" /><PlugName Value="Plug %d" />'
                '<UniqueId Value="%d" /><Preset><VstPreset Id="1"><Buffer>%s</Buffer></VstPreset></Preset></VstPluginInfo>'
                % (i, i, r.randrange(1 << 31), hex_data(r, 30)))
    elif kind == 1:
        fields = "".join('<Fields.%d Value="%d" />' % (f, r.randrange(-(1 << 31), 1 << 31)) for f in range(4))
        desc = ('<Vst3PluginInfo Id="0"><Preset><Vst3Preset Id="2"><Uid>%s</Uid><ProcessorState>%s</ProcessorState>'
                '</Vst3Preset></Preset><Name Value="Plug %d" /><Uid>%s</Uid></Vst3PluginInfo>' % (fields, hex_data(r, 30), i, fields))
    else:
        desc = ('<AuPluginInfo Id="0"><ComponentType Value="1635085670" /><ComponentSubType Value="%d" />'
                '<ComponentManufacturer Value="%d" /><Name Value="Plug %d" /><Manufacturer Value="Maker" /></AuPluginInfo>'
                % (r.randrange(1 << 31), r.randrange(1 << 31), i))
    return ('<PluginDevice Id="%d"><On><Manual Value="true" /></On><PluginDesc>%s</PluginDesc><ParameterList>%s</ParameterList>'
            '</PluginDevice>\n' % (i, desc, parameters(r, 120)))
for n in range(count):
    r = random.Random(n)
    tracks = []
    for t in range(72):
        devices = "".join(plugin(r, t * 10 + d) for d in range(4))
        rack = ('<AudioEffectGroupDevice Id="9"><Branches><AudioEffectBranch Id="0"><DeviceChain><Devices>%s</Devices>'
                '</DeviceChain></AudioEffectBranch></Branches></AudioEffectGroupDevice>' % plugin(r, t * 10 + 9))
        tracks.append('<AudioTrack Id="%d"><Name><EffectiveName Value="Track %d" /></Name><DeviceChain><DeviceChain>'
                      '<Devices>%s%s</Devices></DeviceChain></DeviceChain></AudioTrack>\n' % (t, t, devices, rack))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n<Ableton MajorVersion="5" MinorVersion="11.0_433" '
            'Creator="Ableton Live 11.0">\n<LiveSet><Tracks>%s</Tracks></LiveSet></Ableton>\n' % "".join(tracks))
    with open("%s/set-%04d.als" % (work, n), "wb") as out:
        out.write(gzip.compress(text.encode(), compresslevel=6, mtime=0))
PY
  : >"$work/done"
fi

cd "$work"
sets=(set-*.als)
tenth=("${sets[@]:0:$((count / 10))}")
cat -- "${sets[@]}" >/dev/null # warm the page cache

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
measure() {
  local walls=() cpus=() line i TIMEFORMAT='%3R %3U %3S'
  for ((i = 0; i < runs; i++)); do
    line=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    walls+=("$(awk '{ printf "%.0f", $1 * 1000 }' <<<"$line")")
    cpus+=("$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' <<<"$line")")
  done
  printf '%8s / %-8s\n' "$(printf '%s\n' "${walls[@]}" | median)" "$(printf '%s\n' "${cpus[@]}" | median)"
}
peak_mb() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n1 | awk '{ printf "%.0f", $1 / 1024 }'; }

compressed=$(du -cb -- "${sets[@]}" | tail -n1 | cut -f1)
echo "$count Live sets, $((compressed / count / 1024)) KiB each on average, median of $runs runs in ms,"
echo "wall time / CPU time (user + system), $(nproc) cores, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
printf 'zcat                     %s\n' "$(measure zcat -- "${sets[@]}")"
printf 'analyze --details        %s\n' "$(measure "$cli" analyze --details "${sets[@]}")"
printf 'peak memory, %5d sets  %s MiB\n' "${#tenth[@]}" "$(peak_mb "$cli" analyze --details "${tenth[@]}")"
printf 'peak memory, %5d sets  %s MiB\n' "$count" "$(peak_mb "$cli" analyze --details "${sets[@]}")"
