#!/usr/bin/env bash
# Runs the built vireloup-cli's scan subcommand on small trees made in a
# temporary folder. Usage: scan_cli.sh CLI CASE
set -euo pipefail

cli=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vireloup-scan-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# A file of 60,000 bytes that the plug-in library test accepts.
plugin_dll() {
  mkdir -p "$(dirname "$1")"
  printf 'MZ' >"$1"
  truncate -s 60000 "$1"
  printf 'VSTPluginMain' | dd of="$1" bs=1 seek=4000 conv=notrunc status=none
}

# expect_run STATUS EXPECTED_STDOUT ARGS...
expect_run() {
  local want_status=$1 want_out=$2
  shift 2
  local out status=0
  out=$("$cli" "$@" 2>stderr.txt) || status=$?
  [ "$status" -eq "$want_status" ] || fail "exit status $status, expected $want_status for: $*"
  if [ -n "$want_out" ] && [ "$out" != "$want_out" ]; then
    diff <(printf '%s\n' "$want_out") <(printf '%s\n' "$out") >&2 || true
    fail "unexpected output for: $*"
  fi
}

case $case_name in
inventory)
  plugin_dll first/Alpha.dll
  mkdir -p second third/Bundle.vst3/Contents/x86_64-win fourth fifth
  : >second/Beta.vst
  : >second/Gamma.vst3
  printf 'MZ' >second/Small.dll # too small: rejected
  : >first/Beta.vst3
  : >third/Bundle.vst3/Contents/x86_64-win/Bundle.vst3
  : >'fourth/Q"uote\back.vst'
  : >"fifth/$(printf 'Bad\xff')Name.vst3"
  expected=$(
    cat <<'JSON'
[
  {
    "name": "Alpha",
    "file": "Alpha.dll",
    "path": "first/Alpha.dll"
  },
  {
    "name": "Beta",
    "file": "Beta.vst",
    "path": "second/Beta.vst"
  },
  {
    "name": "Gamma",
    "file": "Gamma.vst3",
    "path": "second/Gamma.vst3"
  },
  {
    "name": "Bundle",
    "file": "Bundle.vst3",
    "path": "third/Bundle.vst3/Contents/x86_64-win/Bundle.vst3"
  },
  {
    "name": "Q\"uote\\back",
    "file": "Q\"uote\\back.vst",
    "path": "fourth/Q\"uote\\back.vst"
  },
  {
    "name": "Bad�Name",
    "file": "Bad�Name.vst3",
    "path": "fifth/Bad�Name.vst3"
  }
]
JSON
  )
  expect_run 0 "$expected" scan first ./second// third missing fourth fifth
  ;;
nothing)
  : >file.vst3
  expect_run 0 "[]" scan missing file.vst3
  ;;
special_files)
  mkdir -p tree/sub
  mkfifo tree/Pipe.dll
  ln -s . tree/sub/loop
  ln -s /dev/zero tree/Zero.dll
  : >tree/sub/Kept.vst3
  expected='[
  {
    "name": "Kept",
    "file": "Kept.vst3",
    "path": "tree/sub/Kept.vst3"
  }
]'
  expect_run 0 "$expected" scan tree
  ;;
dash_folder)
  mkdir -p -- -plugins
  : >./-plugins/Dash.vst
  expected='[
  {
    "name": "Dash",
    "file": "Dash.vst",
    "path": "-plugins/Dash.vst"
  }
]'
  expect_run 0 "$expected" scan -- -plugins
  ;;
full_output)
  # Standard output on a full disk: said on standard error, status 1.
  mkdir tree
  for args in "scan tree" "scan --all-formats tree" "cache tree"; do
    status=0
    "$cli" $args >/dev/full 2>stderr.txt || status=$?
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1 for: $args"
    grep -qF "Unable to write standard output" stderr.txt || fail "no message for: $args"
  done
  ;;
usage)
  expect_run 2 "" scan
  expect_run 2 "" scan --no-such-option folder
  [ -s stderr.txt ] || fail "no message on standard error"
  ;;
*)
  fail "unknown case"
  ;;
esac
echo "ok: $case_name"
