#!/usr/bin/env bash
# vireloup-cli analyze where its output or its session cannot be written.
# Usage: analyze_cases.sh CLI PROJECTS_DIR CASE
set -uo pipefail

cli=$1
projects=$2
case_name=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vireloup-analyze-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# expect STATUS STDERR_TEXT: the last run's status and a text its standard error holds
expect() {
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1; standard error: $(cat stderr.txt)"
  grep -qF -- "$2" stderr.txt || fail "standard error lacks '$2': $(cat stderr.txt)"
}

case $case_name in
not_utf8)
  # A Latin-1 file name: read and printed, but a session (JSON text) cannot
  # name it, so none is written and the path is named.
  latin1=$'zo\xeb.rpp'
  cp "$projects/vst3-chain.rpp" "$latin1"
  "$cli" analyze "$latin1" --save-session session.vrl >stdout.txt 2>stderr.txt
  status=$?
  expect 1 "Unable to save session: The path $work/$latin1 is not valid UTF-8 text"
  grep -qF '"SPAN"' stdout.txt || fail "the names were not printed"
  [ ! -e session.vrl ] || fail "a session was written"
  ;;
not_utf8_keys)
  # Two paths that differ only in bytes that are not UTF-8: two members,
  # each path recoverable (U+0000 and two hex digits stand for a byte).
  cp "$projects/vst3-chain.rpp" $'a\xff.rpp'
  cp "$projects/vst3-chain.rpp" $'a\xfe.rpp'
  for details in "" --details; do
    "$cli" analyze $details $'a\xff.rpp' $'a\xfe.rpp' >stdout.txt 2>stderr.txt
    status=$?
    [ "$status" -eq 0 ] || fail "analyze $details: exit status $status: $(cat stderr.txt)"
    grep -qF '"a\u0000FF.rpp": [' stdout.txt || fail "analyze $details: no member for a\\xff.rpp: $(cat stdout.txt)"
    grep -qF '"a\u0000FE.rpp": [' stdout.txt || fail "analyze $details: no member for a\\xfe.rpp: $(cat stdout.txt)"
  done
  ;;
full_output)
  # Standard output on a full disk: said on standard error, status 1.
  "$cli" analyze "$projects/vst3-chain.rpp" >/dev/full 2>stderr.txt
  status=$?
  expect 1 "vireloup-cli: Unable to write standard output: No space left on device"
  "$cli" analyze --details "$projects/vst3-chain.rpp" >/dev/full 2>stderr.txt
  status=$?
  expect 1 "vireloup-cli: Unable to write standard output: No space left on device"
  # The session is still saved, since it does not go through standard output.
  "$cli" analyze "$projects/vst3-chain.rpp" --save-session s.vrl >/dev/full 2>stderr.txt
  status=$?
  expect 1 "Unable to write standard output"
  grep -qF '"SPAN"' s.vrl || fail "the session was not saved"
  ;;
*)
  fail "unknown case"
  ;;
esac
