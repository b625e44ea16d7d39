#!/usr/bin/env bash
# Makes the small plug-in tree the compatibility journals were written for
# (by the holding folder's first release), below ROOT. The test makes the
# same tree from C++; this script is how the journals were made:
#   make_tree.sh ROOT && vireloup-cli hold --to ROOT/held ROOT/plugins/Synth.vst3 ROOT/plugins/Echo.clap
#   mount -t tmpfs tmpfs ROOT/tmpfs
#   vireloup-cli hold --to ROOT/tmpfs/held ROOT/copies/Verb.vst3 ROOT/copies/Chorus.clap
#   VIRELOUP_HOLDING_STOP_AT=copied vireloup-cli hold --to ROOT/tmpfs/held ROOT/copies/Flanger.clap
# and ROOT replaced by @ROOT@ in each journal (ROOT without its leading "/" by @RELROOT@).
set -euo pipefail
root=$1
mkdir -p "$root/plugins/Synth.vst3/Contents/x86_64-linux" "$root/plugins/Synth.vst3/Contents/Resources" \
  "$root/copies/Verb.vst3/Contents" "$root/tmpfs"
printf 'synth library\n' >"$root/plugins/Synth.vst3/Contents/x86_64-linux/Synth.so"
printf '{}\n' >"$root/plugins/Synth.vst3/Contents/Resources/moduleinfo.json"
ln -s moduleinfo.json "$root/plugins/Synth.vst3/Contents/Resources/info"
printf 'echo\n' >"$root/plugins/Echo.clap"
printf 'verb\n' >"$root/copies/Verb.vst3/Contents/verb.so"
printf 'chorus\n' >"$root/copies/Chorus.clap"
printf 'flanger\n' >"$root/copies/Flanger.clap"
chmod 755 "$root/plugins/Synth.vst3" "$root/plugins/Synth.vst3/Contents" \
  "$root/plugins/Synth.vst3/Contents/x86_64-linux" "$root/plugins/Synth.vst3/Contents/Resources" \
  "$root/copies/Verb.vst3" "$root/copies/Verb.vst3/Contents" "$root/plugins/Synth.vst3/Contents/x86_64-linux/Synth.so"
chmod 444 "$root/plugins/Synth.vst3/Contents/Resources/moduleinfo.json"
chmod 644 "$root/plugins/Echo.clap" "$root/copies/Verb.vst3/Contents/verb.so" "$root/copies/Chorus.clap" \
  "$root/copies/Flanger.clap"
