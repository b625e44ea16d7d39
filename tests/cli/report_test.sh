#!/bin/bash
# End-to-end tests of `vireloup-cli report` on the fixture library.
# Usage: report_test.sh CLI DATA_DIR SCENARIO
set -u
cli=$1
data=$2
scenario=$3

root=$(mktemp -d /tmp/vireloup-report-XXXXXX)
trap 'rm -rf "$root"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A plug-in tree: .vst3 files and bundles, .vst bundles, .dll plug-ins and
# .dll files that are no plug-ins.
make_dll() { # path: "MZ", a signature, 60,000 bytes in all
    { printf 'MZ'; printf 'VSTPluginMain'; } >"$1"
    truncate -s 60000 "$1"
}
mkdir -p "$root/plugins/VST3/ValhallaRoom.vst3/Contents" "$root/plugins/VST" "$root/plugins/Mac/Filtros2.vst"
: >"$root/plugins/VST3/Span.vst3"
: >"$root/plugins/VST3/Northfield Tide EQ 3.vst3"
: >"$root/plugins/VST3/alpha.vst3"
make_dll "$root/plugins/VST/ReaLearn-x64.dll"
make_dll "$root/plugins/VST/Café Delay.dll"
make_dll "$root/plugins/VST/msvcp140.dll"      # a system library by its name
printf 'MZ VSTPluginMain' >"$root/plugins/VST/tiny.dll" # too small
cp "$data/projects/"* "$root/"
folders=("$root/plugins/VST3" "$root/plugins/VST" "$root/plugins/Mac")

# Runs the command; sets status, out, err.
run() {
    "$cli" report "$@" >"$root/stdout" 2>"$root/stderr"
    status=$?
    out=$(cat "$root/stdout")
    err=$(cat "$root/stderr")
}

# The report and the printed text against the golden files.
check_outputs() { # REPORT [STATUS]
    local report=$1 expected=${2:-0}
    [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected ($err)"
    [ -f "$report" ] || { fail "no report at $report"; return; }
    grep -Eq '^Report date: [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$' "$report" ||
        fail "no date line in the report's form"
    sed -e "s|$root|@ROOT@|g" -e 's|^Report date: .*$|Report date: @DATE@|' "$report" >"$root/report.actual"
    cmp -s "$root/report.actual" "$data/expected_report.txt" ||
        { fail "report differs from expected_report.txt"; diff "$data/expected_report.txt" "$root/report.actual" >&2; }
    sed -e "s|$root|@ROOT@|g" "$root/stdout" >"$root/stdout.actual"
    cmp -s "$root/stdout.actual" "$data/expected_stdout.txt" ||
        { fail "printed text differs from expected_stdout.txt"; diff "$data/expected_stdout.txt" "$root/stdout.actual" >&2; }
}

case $scenario in
projects)
    # Unreadable projects are named and passed over: the report is written
    # as the window writes it, but their plug-ins may be listed as unused, so
    # the status is a failure.
    run --output "$root/report.txt" --projects "$root/song_a.rpp" "$root/missing.rpp" "$root/song_b.rpp" \
        "$root/drums.RPP" "$root/song_b.rpp/inside.rpp" --folders "${folders[@]}"
    check_outputs "$root/report.txt" 1
    [[ $err == *"Error reading $root/missing.rpp:"$'\n'"No such file or directory"* ]] ||
        fail "the missing project is not named on standard error: $err"
    [[ $err == *"Error reading $root/song_b.rpp/inside.rpp:"$'\n'"Not a directory"* ]] ||
        fail "the second unreadable project is not named on standard error: $err"
    # All read: success.
    run --output "$root/report.txt" --projects "$root/song_a.rpp" "$root/song_b.rpp" "$root/drums.RPP" \
        --folders "${folders[@]}"
    check_outputs "$root/report.txt"
    [ -z "$err" ] || fail "unexpected standard error: $err"
    ;;
folders)
    # Folders of projects: every project below them, Reaper's copies left
    # out (the timestamped copy in Backups and the .rpp-bak would make "alpha"
    # used), the same report as from the files.
    mkdir -p "$root/library/Song A/Backups" "$root/library/drums"
    mv "$root/song_a.rpp" "$root/library/Song A/"
    mv "$root/drums.RPP" "$root/library/drums/"
    printf '<REAPER_PROJECT\n<VST "VST3: alpha (Test)" alpha.vst3 0 "" 0<00> ""\n>\n>\n' \
        >"$root/library/Song A/Backups/song_a-2024-03-05_1432.rpp"
    cp "$root/library/Song A/Backups/song_a-2024-03-05_1432.rpp" "$root/library/Song A/song_a.rpp-bak"
    run --output "$root/report.txt" --projects "$root/library" "$root/song_b.rpp" --folders "${folders[@]}"
    check_outputs "$root/report.txt"
    [ -z "$err" ] || fail "unexpected standard error: $err"
    # A folder that cannot be listed: named on standard error, the report
    # written all the same, exit status 1. Root lists every folder.
    if [ "$(id -u)" -ne 0 ]; then
        mkdir "$root/locked"
        chmod 000 "$root/locked"
        run --output "$root/report2.txt" --projects "$root/locked" "$root/library" "$root/song_b.rpp" \
            --folders "${folders[@]}"
        chmod 700 "$root/locked"
        [ "$status" -eq 1 ] || fail "unlistable folder: exit status $status, expected 1"
        [[ $err == *"Error listing $root/locked"* ]] || fail "unlistable folder not named: $err"
        [ -f "$root/report2.txt" ] || fail "no report beside the unlistable folder"
    fi
    ;;
session)
    sed "s|@ROOT@|$root|g" "$data/session.vrl.in" >"$root/session.vrl"
    run --output "$root/report.txt" --session "$root/session.vrl"
    check_outputs "$root/report.txt"
    [ -z "$err" ] || fail "unexpected standard error: $err"
    ;;
failures)
    # Each case: expected status, a text expected on standard error, arguments.
    printf '{"version": "1.0", "step": 2, "analyzed_plugins": {}}' >"$root/no_folders.vrl"
    printf '{"version": "1.0", "step": 2, "plugin_folders": []}' >"$root/empty_folders.vrl"
    printf '{"version": "2.0", "plugin_folders": ["%s"]}' "$root/plugins/VST3" >"$root/version.vrl"
    printf '{"version": "1.0", "step": "2"}' >"$root/wrong_type.vrl"
    printf '\xef\xbb\xbf{"version": "1.0", "plugin_folders": ["/x"]}' >"$root/bom.vrl"
    mkfifo "$root/pipe.vrl" # nobody writes it: refused, not waited for
    while IFS='|' read -r expected message args; do
        eval "set -- $args"
        run "$@"
        [ "$status" -eq "$expected" ] || fail "[$args] exit status $status, expected $expected"
        [[ $err == *"$message"* ]] || fail "[$args] standard error lacks '$message': $err"
        [ -z "$out" ] || fail "[$args] printed: $out"
    done <<CASES
1|Unable to write output file:|--output "$root/none/report.txt" --projects "$root/song_a.rpp" --folders "$root/plugins"
1|Is a directory|--output "$root/plugins" --projects "$root/song_a.rpp" --folders "$root/plugins"
1|lists no plug-in folders|--output "$root/r1.txt" --session "$root/no_folders.vrl"
1|lists no plug-in folders|--output "$root/r2.txt" --session "$root/empty_folders.vrl"
1|Incompatible session version.|--output "$root/r3.txt" --session "$root/version.vrl"
1|"step" is not a whole number|--output "$root/r4.txt" --session "$root/wrong_type.vrl"
1|byte-order mark|--output "$root/r5.txt" --session "$root/bom.vrl"
1|No such file or directory|--output "$root/r6.txt" --session "$root/absent.vrl"
1|/dev/zero: Not a regular file|--output "$root/r11.txt" --session /dev/zero
1|pipe.vrl: Not a regular file|--output "$root/r12.txt" --session "$root/pipe.vrl"
2|--output|--projects "$root/song_a.rpp" --folders "$root/plugins"
2|--folders|--output "$root/r7.txt" --projects "$root/song_a.rpp"
2|--projects|--output "$root/r8.txt" --folders "$root/plugins"
2|excludes|--output "$root/r9.txt" --session "$root/no_folders.vrl" --projects "$root/song_a.rpp" --folders "$root/plugins"
2|--session|--output "$root/r10.txt"
CASES
    for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
        [ ! -e "$root/r$n.txt" ] || fail "a report r$n.txt was written"
    done
    [ ! -e "$root/none" ] || fail "a folder was created"
    ;;
descriptors)
    # The report goes through the descriptor that the shell opened, so ">>"
    # adds the report and then the statistics to the log.
    for name in /dev/stdout -; do
        printf 'earlier line\n' >"$root/log.txt"
        "$cli" report --output "$name" --projects "$root/song_a.rpp" --folders "${folders[@]}" \
            >>"$root/log.txt" 2>"$root/stderr"
        status=$?
        [ "$status" -eq 0 ] || fail "[$name] exit status $status: $(cat "$root/stderr")"
        [ "$(head -n 1 "$root/log.txt")" = "earlier line" ] || fail "[$name] the earlier log is gone"
        report_end=$(grep -n '^END OF REPORT$' "$root/log.txt" | cut -d: -f1)
        statistics=$(grep -n '^Analysis complete!$' "$root/log.txt" | cut -d: -f1)
        [ -n "$report_end" ] && [ -n "$statistics" ] && [ "$report_end" -lt "$statistics" ] ||
            fail "[$name] the log lacks the report followed by the statistics"
    done
    leftovers=$(find "$root" -maxdepth 1 -name '.vireloup-*')
    [ -z "$leftovers" ] || fail "temporary files left: $leftovers"
    ;;
write_protected)
    # A read-only report in a writable folder is refused for its owner, an
    # ordinary user, as the shell's ">" refuses it; the file stays as it was.
    chmod 0755 "$root"
    mkdir "$root/shared"
    chmod 0777 "$root/shared"
    printf 'kept\n' >"$root/shared/report.txt"
    as_user=()
    if [ "$(id -u)" -eq 0 ]; then
        chown 65534:65534 "$root/shared/report.txt"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    chmod 0444 "$root/shared/report.txt"
    if ! "${as_user[@]}" test -x "$cli"; then
        echo "SKIP: the program cannot be run as an ordinary user from here"
        exit 77
    fi
    run_as_user() {
        "${as_user[@]}" "$cli" report "$@" >"$root/stdout" 2>"$root/stderr"
        status=$?
        err=$(cat "$root/stderr")
    }
    run_as_user --output "$root/shared/report.txt" --projects "$root/song_a.rpp" --folders "${folders[@]}"
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    [[ $err == *"Permission denied"* ]] || fail "standard error lacks 'Permission denied': $err"
    [ "$(cat "$root/shared/report.txt")" = "kept" ] || fail "the read-only report was changed"
    [ "$(ls -A "$root/shared")" = "report.txt" ] || fail "files left beside the report: $(ls -A "$root/shared")"
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac

[ "$failures" -eq 0 ]
