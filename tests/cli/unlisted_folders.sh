#!/bin/bash
# A folder of projects with a sub-folder deep inside that cannot be listed:
# every command that reads folders of projects names it on standard error
# and ends with status 1 (its projects' plug-ins would pass for unused).
# Run as an ordinary user ("nobody" when the tests run as root), for whom
# permission bits apply.
# Usage: unlisted_folders.sh CLI
set -u
cli=$1

root=$(mktemp -d /tmp/vireloup-unlisted-XXXXXX)
trap 'chmod -R u+rwx "$root"; rm -rf "$root"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

project() { # path, plug-in file
    mkdir -p "$(dirname "$1")"
    printf '<REAPER_PROJECT 0.1 "7.0/linux-x86_64" 1700000000\n  <TRACK\n    <FXCHAIN\n      <VST "VST3: %s (Test)" %s.vst3 0 "" 0<00> ""\n      >\n    >\n  >\n>\n' \
        "$2" "$2" >"$1"
}
project "$root/library/Song/song.rpp" Kept
project "$root/library/Archive/2019/Locked/old.rpp" OnlyInLocked
mkdir -p "$root/plugins" "$root/out" "$root/home"
: >"$root/plugins/Kept.vst3"
: >"$root/plugins/OnlyInLocked.vst3"
chmod -R a+rX "$root"
chmod 0777 "$root/out" "$root/home"
locked=$root/library/Archive/2019/Locked
chmod 000 "$locked"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if ! "${as_user[@]}" test -x "$cli" || "${as_user[@]}" ls "$locked" >/dev/null 2>&1; then
    echo "SKIP: cannot run the program as an ordinary user from here"
    exit 77
fi

# Each case: a name, the prefix of the error line, the arguments.
check() {
    local name=$1 prefix=$2
    shift 2
    "${as_user[@]}" "$cli" "$@" >"$root/out/stdout" 2>"$root/out/stderr"
    local status=$?
    local err
    err=$(cat "$root/out/stderr")
    [ "$status" -eq 1 ] || fail "[$name] exit status $status, expected 1 ($err)"
    [ "$err" = "${prefix}Error listing $locked: the folder cannot be listed" ] ||
        fail "[$name] standard error: $err"
}
check analyze "" analyze "$root/library"
check analyze_details "" analyze --details "$root/library"
check report "vireloup-cli: " report --output "$root/out/names.txt" --projects "$root/library" \
    --folders "$root/plugins"
[ -f "$root/out/names.txt" ] || fail "[report] no report written"
check report_files "vireloup-cli: " report --match files --output "$root/out/files.txt" \
    --projects "$root/library" --folders "$root/plugins"
[ -f "$root/out/files.txt" ] || fail "[report_files] no report written"

[ "$failures" -eq 0 ]
