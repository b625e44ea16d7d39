#!/usr/bin/env bash
# Makes a small demo plug-in folder to try Vireloup on, next to the example
# projects in examples/projects/. Usage: scripts/make-demo-plugins.sh DIR
set -euo pipefail

root=${1:?usage: make-demo-plugins.sh DIR}
mkdir -p "$root"

here=$(cd "$(dirname "$0")/.." && pwd)

# A Windows library that passes both plug-in library tests: a DLL whose
# export table names VSTPluginMain, at least 50,000 bytes.
make_plugin_dll() {
  cp "$here/tests/data/dll/vst2-plugin.dll" "$1"
  truncate -s 60000 "$1"
}

# A VST3 bundle: a folder X.vst3 holding the binary Contents/x86_64-win/X.vst3.
make_vst3_bundle() {
  local bundle="$1/$2.vst3"
  mkdir -p "$bundle/Contents/x86_64-win"
  printf 'MZ' >"$bundle/Contents/x86_64-win/$2.vst3"
}

make_vst3_bundle "$root/Northfield" "Tide EQ 3"
make_plugin_dll "$root/Northfield/BandShaper.dll"

make_vst3_bundle "$root/Ostrava Labs" "Lumen"

make_vst3_bundle "$root/Kestrel" "Old Flanger"
make_plugin_dll "$root/Kestrel/GrainCloud.dll"
# A macOS-style VST bundle is a folder too.
mkdir -p "$root/Kestrel/Hollow Verb.vst/Contents/MacOS"

# Support libraries that are not plug-ins: a system runtime (by its name) and
# a small helper library (by its size).
{ printf 'MZ'; head -c 1000 /dev/zero; printf 'VSTPluginMain'; } >"$root/Kestrel/msvcp140.dll"
truncate -s 60000 "$root/Kestrel/msvcp140.dll"
printf 'MZ' >"$root/Kestrel/fftw3.dll"

echo "Demo plug-in folder ready: $root"
