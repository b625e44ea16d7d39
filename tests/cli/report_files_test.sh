#!/bin/bash
# End-to-end tests of `vireloup-cli report --match files` on its fixture.
# Usage: report_files_test.sh CLI DATA_DIR SCENARIO
set -u
cli=$1
data=$2
scenario=$3

root=$(mktemp -d /tmp/vireloup-report-files-XXXXXX)
trap 'rm -rf "$root"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

make_dll() { # path: a DLL that exports VSTPluginMain, 60,000 bytes in all
    cp "$data/../dll/vst2-plugin.dll" "$1"
    truncate -s 60000 "$1"
}
mkdir -p "$root/plugins/VST3/FabFilter Pro-Q 3.vst3/Contents" "$root/plugins/VST/reaeq.vst/Contents"
: >"$root/plugins/VST3/Pro-Q 3.vst3"
for name in Serum_x64 "Tide EQ" "WaveShell-VST 9.6_x64" "Unused One"; do
    make_dll "$root/plugins/VST/$name.dll"
done
cp -r "$data/projects" "$data/templates" "$root/"
# The usage file's dates of last use come from the projects' times.
find "$root/projects" "$root/templates" -type f -exec touch -d '2024-05-17 12:00:00 UTC' {} +
# No Reaper resource folder unless a case makes one.
mkdir "$root/home"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config

run() {
    "$cli" report "$@" >"$root/stdout" 2>"$root/stderr"
    status=$?
    out=$(cat "$root/stdout")
    err=$(cat "$root/stderr")
}

# FILE against the golden file, the temporary folder written as @ROOT@ and
# the fixture's as @DATA@.
check_golden() {
    local file=$1 golden=$2
    [ -f "$file" ] || { fail "no $file"; return; }
    sed -e "s|$root|@ROOT@|g" -e "s|$data|@DATA@|g" -e 's|^Report date: .*$|Report date: @DATE@|' "$file" >"$root/actual"
    cmp -s "$root/actual" "$data/$golden" || { fail "$file differs from $golden"; diff "$data/$golden" "$root/actual" >&2; }
}

# The unused list of a report: its File lines.
unused_files() {
    sed -n '/^LIST OF UNUSED PLUGINS$/,/^PLUGINS USED BY YOUR PROJECTS$/p' "$1" | sed -n 's/^    File: //p'
}

case $scenario in
files)
    run --match files --reaper-config "$data/reaper" --usage "$root/usage.csv" --output "$root/report.txt" \
        --projects "$root/projects/mix.rpp" "$root/templates" --folders "$root/plugins"
    [ "$status" -eq 0 ] || fail "exit status $status ($err)"
    [ -z "$err" ] || fail "unexpected standard error: $err"
    check_golden "$root/report.txt" expected_report.txt
    check_golden "$root/stdout" expected_stdout.txt
    check_golden "$root/usage.csv" expected_usage.csv
    run --match files --reaper-config "$data/reaper" --usage "$root/usage.json" --output "$root/report.txt" \
        --projects "$root/projects/mix.rpp" "$root/templates" --folders "$root/plugins"
    check_golden "$root/usage.json" expected_usage.json
    ;;
tree)
    # Every installed path once: copies in two folders, a .dll beside a used
    # .vst3 of the same name, a hard link, a folder listed with its
    # sub-folder and again through a link. Reaper's own plug-in, cached but
    # in none of these folders, is used from another folder.
    t=$root/tree
    mkdir -p "$t/A/Sub/Verb.vst3/Contents" "$t/B"
    for dll in A/Comp B/Comp A/Delay B/Delay A/Sub/Verb; do
        make_dll "$t/$dll.dll"
    done
    ln "$t/A/Delay.dll" "$t/A/Sub/Delay Copy.dll"
    ln -s "$t/B" "$t/B-link"
    cp "$data/tree/song.rpp" "$root/song.rpp"
    touch -d '2024-05-17 12:00:00 UTC' "$root/song.rpp"
    for usage in csv json; do
        run --match files --reaper-config "$data/tree/reaper" --usage "$root/tree.$usage" \
            --output "$root/tree.txt" --projects "$root/song.rpp" --folders "$t/A" "$t/A/Sub" "$t/B" "$t/B-link/"
        [ "$status" -eq 0 ] || fail "exit status $status ($err)"
        check_golden "$root/tree.$usage" "expected_tree_usage.$usage"
    done
    check_golden "$root/tree.txt" expected_tree_report.txt
    check_golden "$root/stdout" expected_tree_stdout.txt
    ;;
ignore_offline)
    run --match files --reaper-config "$data/reaper" --ignore-offline --output "$root/report.txt" \
        --projects "$root/projects/mix.rpp" --folders "$root/plugins"
    [ "$status" -eq 0 ] || fail "exit status $status ($err)"
    unused_files "$root/report.txt" | grep -qx 'Serum_x64.dll' || fail "the offline Serum is not unused"
    run --match files --reaper-config "$data/reaper" --output "$root/report.txt" \
        --projects "$root/projects/mix.rpp" --folders "$root/plugins"
    ! unused_files "$root/report.txt" | grep -qx 'Serum_x64.dll' || fail "the offline Serum counts as unused"
    ;;
default_resource_folder)
    # Without --reaper-config: Reaper's own folder when there is one, said on
    # standard error; without one, no cache (the renamed file is then missing).
    run --match files --output "$root/report.txt" --projects "$root/projects/mix.rpp" --folders "$root/plugins"
    [ "$status" -eq 0 ] || fail "exit status $status ($err)"
    [ -z "$err" ] || fail "standard error without a resource folder: $err"
    unused_files "$root/report.txt" | grep -qx 'Tide EQ.dll' || fail "Tide EQ found without the cache"
    mkdir -p "$XDG_CONFIG_HOME/REAPER"
    cp "$data/reaper/reaper-vstplugins64.ini" "$XDG_CONFIG_HOME/REAPER/"
    run --match files --output "$root/report.txt" --projects "$root/projects/mix.rpp" --folders "$root/plugins"
    [ "$status" -eq 0 ] || fail "exit status $status ($err)"
    [ "$err" = "vireloup-cli: using Reaper's plug-in cache in $XDG_CONFIG_HOME/REAPER" ] ||
        fail "standard error: $err"
    ! unused_files "$root/report.txt" | grep -qx 'Tide EQ.dll' || fail "Tide EQ not found by its cached ID"
    ;;
unreadable_cache)
    # A cache file that cannot be read (one of 3 GB, far beyond any real
    # cache) is named and makes the run fail; the others still identify.
    cp -r "$data/reaper" "$root/reaper"
    truncate -s 3G "$root/reaper/reaper-clap-linux-x86_64.ini"
    run --match files --reaper-config "$root/reaper" --output "$root/report.txt" \
        --projects "$root/projects/mix.rpp" --folders "$root/plugins"
    [ "$status" -eq 1 ] || fail "exit status $status ($err)"
    [ "$err" = "vireloup-cli: Unable to read Reaper's plug-in cache:
$root/reaper/reaper-clap-linux-x86_64.ini: File too large" ] || fail "standard error: $err"
    ! unused_files "$root/report.txt" | grep -qx 'Tide EQ.dll' || fail "Tide EQ not found by its cached ID"
    ;;
session)
    # A session saved with the files mode is finished in that mode, its
    # projects read again; --match files does the same with any session.
    cat >"$root/files.vrl" <<SESSION
{"version": "1.0", "step": 2, "match": "files",
 "rpp_files": ["$root/projects/mix.rpp", "$root/templates/Lead.RTrackTemplate"],
 "plugin_folders": ["$root/plugins"], "analyzed_plugins": {}}
SESSION
    run --reaper-config "$data/reaper" --output "$root/report.txt" --session "$root/files.vrl"
    [ "$status" -eq 0 ] || fail "exit status $status ($err)"
    check_golden "$root/report.txt" expected_report.txt
    check_golden "$root/stdout" expected_stdout.txt
    sed '/"match"/d; s/^ "rpp_files"/{"version": "1.0", "step": 2,\n "rpp_files"/' "$root/files.vrl" >"$root/names.vrl"
    run --match files --reaper-config "$data/reaper" --output "$root/report.txt" --session "$root/names.vrl"
    [ "$status" -eq 0 ] || fail "exit status $status with --match files ($err)"
    check_golden "$root/report.txt" expected_report.txt
    ;;
failures)
    # Each case: expected status, a text expected on standard error, arguments.
    printf '{"version": "1.0", "step": 2, "plugin_folders": ["%s"]}' "$root/plugins" >"$root/session.vrl"
    projects=("--projects" "$root/projects/mix.rpp" "--folders" "$root/plugins")
    while IFS='|' read -r expected message args; do
        eval "set -- $args"
        run "$@"
        [ "$status" -eq "$expected" ] || fail "[$args] exit status $status, expected $expected"
        [[ $err == *"$message"* ]] || fail "[$args] standard error lacks '$message': $err"
        [ -z "$out" ] || fail "[$args] printed: $out"
    done <<CASES
2|.csv or .json|--match files --usage "$root/usage.txt" --output "$root/r1.txt" \${projects[@]}
2|needs --match files|--usage "$root/usage.csv" --output "$root/r2.txt" \${projects[@]}
2|needs --match files|--reaper-config "$data/reaper" --output "$root/r3.txt" \${projects[@]}
2|needs --match files|--match names --ignore-offline --output "$root/r4.txt" \${projects[@]}
2|need --match files|--usage "$root/usage.csv" --output "$root/r5.txt" --session "$root/session.vrl"
2|--match|--match everything --output "$root/r6.txt" \${projects[@]}
2|--reaper-config|--match files --reaper-config "$root/absent" --output "$root/r7.txt" \${projects[@]}
1|Unable to write the usage file|--match files --usage "$root/none/u.csv" --output "$root/r8.txt" \${projects[@]}
CASES
    for n in 1 2 3 4 5 6 7; do
        [ ! -e "$root/r$n.txt" ] || fail "a report r$n.txt was written"
    done
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac

[ "$failures" -eq 0 ]
