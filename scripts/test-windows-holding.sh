#!/usr/bin/env bash
# The holding folder's disk effects under Wine, against the Windows build:
# a round trip of a real tree (a bundle with nested, read-only and non-ASCII
# files, a name past 260 characters) on one Wine drive and onto a second
# drive that a tmpfs backs (a dosdevices letter); the program stopped after
# every step of a move, each stop followed by the next command's recovery;
# a file another Windows process holds open without delete sharing refused
# and left whole. Called by scripts/test-windows.sh with the Wine prefix set.
# Usage: scripts/test-windows-holding.sh WINE CLI_EXE HOLD_OPEN_EXE WORK_FOLDER
set -euo pipefail
wine=$1 cli=$2 hold_open=$3 work=$4
passes=0
failures=0
check() { # name, then the command whose status says whether it holds
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "Holding under Wine: failed: $name" >&2
    failures=$((failures + 1))
  fi
}
windows_path() { # a POSIX path as Wine's Z: drive names it
  local path=${1//\//\\}
  echo "Z:$path"
}
# What a round trip must keep: kinds, bytes, the write bit and modification
# times to the 100 ns Windows keeps.
snapshot() { # folder
  (cd "$1" && find . -mindepth 1 -printf '%y\t%m\t%T@\t%P\n' | sort -t $'\t' -k4 | while IFS=$'\t' read -r kind mode time path; do
    local sum=-
    [ "$kind" = f ] && sum=$(sha256sum <"$path" | cut -c1-16)
    printf '%s %s %s %s %s\n' "$kind" "${mode:0:1}" "$path" "${time:0:18}" "$sum"
  done)
}
make_tree() { # folder: two entries, a bundle and a single file
  local folder=$1
  rm -rf "$folder"
  local bundle="$folder/Sýnth Ünïcode.vst3"
  mkdir -p "$bundle/Contents/x86_64-win" "$bundle/Contents/Resources"
  head -c 70000 /dev/urandom >"$bundle/Contents/x86_64-win/Sýnth Ünïcode.vst3"
  printf 'read only\n' >"$bundle/Contents/Resources/licence.txt"
  chmod a-w "$bundle/Contents/Resources/licence.txt"
  # Deep enough that the whole path passes 260 characters.
  local deep="$bundle/Contents/Resources/$(printf 'd%.0s' {1..120})/$(printf 'e%.0s' {1..120})"
  mkdir -p "$deep"
  printf 'long\n' >"$deep/$(printf 'f%.0s' {1..100}).txt"
  printf 'clap\n' >"$folder/Ëcho.clap"
  touch -d '2021-03-04 05:06:07.1234567' "$bundle/Contents/Resources/licence.txt" "$folder/Ëcho.clap"
}

plugins=$work/holding-plugins
entries=("Sýnth Ünïcode.vst3" "Ëcho.clap")
originals=()
for entry in "${entries[@]}"; do originals+=("$(windows_path "$plugins/$entry")"); done

round_trip() { # name, POSIX holding folder, its Windows form
  local name=$1 holding=$2 win_holding=$3
  make_tree "$plugins"
  local before
  before=$(snapshot "$plugins")
  rm -rf "$holding"
  "$wine" "$cli" hold --to "$win_holding" "${originals[@]}" >/dev/null || true
  check "$name: the originals are gone" test -z "$(ls -A "$plugins")"
  local held_root
  held_root=$holding/Z${plugins}
  check "$name: held whole" test "$(snapshot "$held_root")" = "$before"
  "$wine" "$cli" restore "$win_holding" >/dev/null || true
  check "$name: restored whole" test "$(snapshot "$plugins")" = "$before"
  check "$name: nothing left held" test ! -e "$holding/Z"
}

round_trip "one drive" "$work/holding-same" "$(windows_path "$work/holding-same")"

# A second drive on another file system: a tmpfs behind a dosdevices letter.
tmpfs=$work/holding-tmpfs
mkdir -p "$tmpfs"
unmount() {
  rm -f "$WINEPREFIX/dosdevices/t:"
  mountpoint -q "$tmpfs" && umount "$tmpfs"
  return 0
}
trap unmount EXIT
if mount -t tmpfs -o size=64m tmpfs "$tmpfs" 2>/dev/null; then
  ln -sfn "$tmpfs" "$WINEPREFIX/dosdevices/t:"
  round_trip "onto a tmpfs drive" "$tmpfs/hold" 'T:\hold'
else
  echo "Not tried: the round trip onto a second file system (this process may not mount a tmpfs)"
  tmpfs=
fi

# Stopped after each step, then the next command settles it: each entry
# whole in exactly one place.
stopped_move() { # name, step, POSIX holding folder, Windows form, direction (hold|restore)
  local name=$1 step=$2 holding=$3 win_holding=$4 direction=$5
  make_tree "$plugins"
  local before
  before=$(snapshot "$plugins")
  rm -rf "$holding"
  if [ "$direction" = restore ]; then
    "$wine" "$cli" hold --to "$win_holding" "${originals[@]}" >/dev/null || true
    VIRELOUP_HOLDING_STOP_AT=$step "$wine" "$cli" restore "$win_holding" >/dev/null 2>&1 || true
  else
    VIRELOUP_HOLDING_STOP_AT=$step "$wine" "$cli" hold --to "$win_holding" "${originals[@]}" >/dev/null 2>&1 || true
  fi
  "$wine" "$cli" held "$win_holding" >"$work/held.json" 2>"$work/held-recovery.txt" || true
  local entry whole=0
  for entry in "${entries[@]}"; do
    local outside=0 inside=0
    [ -e "$plugins/$entry" ] && outside=1
    [ -e "$holding/Z$plugins/$entry" ] && inside=1
    local listed=0
    grep -qF "${entry}\"," "$work/held.json" && listed=1
    if ((outside + inside == 1 && inside == listed)); then
      whole=$((whole + 1))
    fi
  done
  check "$name, stopped after \"$step\": each entry in one place" test "$whole" = "${#entries[@]}"
  "$wine" "$cli" restore "$win_holding" >/dev/null 2>&1 || true
  check "$name, stopped after \"$step\": restored whole" test "$(snapshot "$plugins")" = "$before"
}
for step in planned renamed settled; do
  stopped_move "hold by rename" "$step" "$work/holding-same" "$(windows_path "$work/holding-same")" hold
  stopped_move "restore by rename" "$step" "$work/holding-same" "$(windows_path "$work/holding-same")" restore
done
if [ -n "$tmpfs" ]; then
  for step in planned copying verified copied source-removed settled; do
    stopped_move "hold by copy" "$step" "$tmpfs/hold" 'T:\hold' hold
    stopped_move "restore by copy" "$step" "$tmpfs/hold" 'T:\hold' restore
  done
fi

# A file another Windows process holds open without delete sharing: refused
# before anything is copied, and left whole.
make_tree "$plugins"
before=$(snapshot "$plugins")
busy="$plugins/Sýnth Ünïcode.vst3/Contents/x86_64-win/Sýnth Ünïcode.vst3"
ready=$work/hold-open.ready
rm -f "$ready"
"$wine" "$hold_open" "$(windows_path "$busy")" "$(windows_path "$ready")" 120 &
holder=$!
for _ in $(seq 1 300); do [ -e "$ready" ] && break; sleep 0.2; done
for target in "$(windows_path "$work/holding-same")" ${tmpfs:+'T:\hold'}; do
  status=0
  "$wine" "$cli" hold --to "$target" "${originals[0]}" >/dev/null 2>"$work/in-use.txt" || status=$?
  check "in use ($target): refused" test "$status" = 1
  check "in use ($target): the message says so" grep -q "in use by" "$work/in-use.txt"
  check "in use ($target): left whole" test "$(snapshot "$plugins")" = "$before"
done
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true

echo "holding under Wine: $passes passed, $failures failed"
((failures == 0))
