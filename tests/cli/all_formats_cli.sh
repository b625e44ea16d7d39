#!/usr/bin/env bash
# Runs the built vireloup-cli's scan --all-formats and cache subcommands on
# small folders made in a temporary folder. Usage: all_formats_cli.sh CLI CASE
set -euo pipefail

cli=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vireloup-all-formats-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL ($case_name): $*" >&2
  exit 1
}

# expect_run STATUS EXPECTED_STDOUT ARGS...
expect_run() {
  local want_status=$1 want_out=$2
  shift 2
  local out status=0
  out=$("$cli" "$@" 2>stderr.txt) || status=$?
  [ "$status" -eq "$want_status" ] || fail "exit status $status, expected $want_status for: $*"
  if [ "$out" != "$want_out" ]; then
    diff <(printf '%s\n' "$want_out") <(printf '%s\n' "$out") >&2 || true
    fail "unexpected output for: $*"
  fi
}

case $case_name in
all_formats)
  command -v cc >/dev/null || { echo "no C compiler: skipped"; exit 0; }
  mkdir -p so vst3/Info.vst3/Contents/Resources lv2/One.lv2 clap
  echo 'void *VSTPluginMain(void *h) { return h; }' >vst.c
  cc -shared -fPIC -o so/reaverb.vst.so vst.c
  echo 'int helper(void) { return 1; }' >plain.c
  cc -shared -fPIC -o so/libhelper.so plain.c
  cat >vst3/Info.vst3/Contents/Resources/moduleinfo.json <<'JSON'
{ "Classes": [ { "CID": "5bf0d3a1a2d24c8e9b1f4a0e9f2b3c4d", "Category": "Audio Module Class", "Name": "Info", }, ], }
JSON
  cat >lv2/One.lv2/manifest.ttl <<'TTL'
<urn:vireloup:one> a <http://lv2plug.in/ns/lv2core#Plugin> .
TTL
  : >"clap/Surge XT.clap"
  expected=$(
    cat <<JSON
[
  {
    "format": "vst2",
    "file": "reaverb.vst.so",
    "path": "so/reaverb.vst.so",
    "ids": []
  },
  {
    "format": "vst3",
    "file": "Info.vst3",
    "path": "vst3/Info.vst3",
    "ids": [
      "5BF0D3A1A2D24C8E9B1F4A0E9F2B3C4D"
    ]
  },
  {
    "format": "lv2",
    "file": "One.lv2",
    "path": "lv2/One.lv2",
    "ids": [
      "urn:vireloup:one"
    ]
  },
  {
    "format": "clap",
    "file": "Surge XT.clap",
    "path": "clap/Surge XT.clap",
    "ids": []
  }
]
JSON
  )
  expect_run 0 "$expected" scan --all-formats so vst3 lv2 clap missing
  # Without the option the scan is the folder scan it always was.
  expect_run 0 '[
  {
    "name": "Info",
    "file": "Info.vst3",
    "path": "vst3/Info.vst3"
  }
]' scan so vst3 lv2 clap
  ;;
cache)
  mkdir -p res
  printf '[vstcache]\r\nZebra2_x64_.vst3=005F379D0BA2D601,0,<SHELL>\r\nZebra2_x64_.vst3<942782582=005F379D0BA2D601,942782582{72C4DB717A4D459AB97E51745D84B39D,Zebra2 (u-he)!!!VSTi\r\nKClip.dll=0070003983C2D201\r\nodd line\r\n' >res/reaper-vstplugins64.ini
  printf '[Surge_XT.clap]\n_=00D5DF7A1D6DD901\nsurge-xt=1|Surge XT (Surge)\n' >res/reaper-clap-linux-x86_64.ini
  printf '[auplugins]\nApple: AUDelay=<!inst>\n' >res/reaper-auplugins64.ini
  expected=$(
    cat <<'JSON'
{
  "resource_folder": "res",
  "read_files": [
    "res/reaper-vstplugins64.ini",
    "res/reaper-clap-linux-x86_64.ini",
    "res/reaper-auplugins64.ini"
  ],
  "files": [
    {
      "key": "Zebra2_x64_.vst3",
      "format": "vst3",
      "shell": true,
      "plugins": [
        {
          "name": "Zebra2 (u-he)",
          "instrument": true,
          "unique_id": "942782582",
          "vst3_guid": "72C4DB717A4D459AB97E51745D84B39D",
          "shell_id": "942782582"
        }
      ]
    },
    {
      "key": "KClip.dll",
      "format": "vst2",
      "shell": false,
      "plugins": []
    },
    {
      "key": "Surge_XT.clap",
      "format": "clap",
      "shell": false,
      "plugins": [
        {
          "name": "Surge XT (Surge)",
          "instrument": true,
          "clap_id": "surge-xt"
        }
      ]
    },
    {
      "key": "Apple: AUDelay",
      "format": "au",
      "shell": false,
      "plugins": [
        {
          "name": "AUDelay (Apple)",
          "instrument": false
        }
      ]
    }
  ],
  "vst3_compat": [],
  "unread_lines": [
    "reaper-vstplugins64.ini:5: odd line"
  ]
}
JSON
  )
  expect_run 0 "$expected" cache res
  ;;
cache_default_folder)
  mkdir -p home/.config/REAPER xdg/REAPER
  printf '[vstcache]\nfrom_home.dll=0070003983C2D201\n' >home/.config/REAPER/reaper-vstplugins64.ini
  printf '[vstcache]\nfrom_xdg.dll=0070003983C2D201\n' >xdg/REAPER/reaper-vstplugins64.ini
  out=$(env -u XDG_CONFIG_HOME HOME="$work/home" "$cli" cache)
  grep -q '"key": "from_home.dll"' <<<"$out" || fail "HOME's folder not read: $out"
  out=$(HOME="$work/home" XDG_CONFIG_HOME="$work/xdg" "$cli" cache)
  grep -q '"key": "from_xdg.dll"' <<<"$out" || fail "XDG_CONFIG_HOME's folder not read: $out"
  ;;
cache_failures)
  expect_run 1 "" cache missing
  grep -q "missing" stderr.txt || fail "the missing folder is not named: $(cat stderr.txt)"
  status=0
  env -u HOME -u XDG_CONFIG_HOME "$cli" cache >out.txt 2>stderr.txt || status=$?
  [ "$status" -eq 1 ] || fail "no HOME: exit status $status"
  [ ! -s out.txt ] || fail "no HOME: something printed"
  expect_run 2 "" cache a b
  # One cache file that cannot be read: named, the run fails, the others printed.
  mkdir big
  printf '[vstcache]\nkept.dll=0070003983C2D201\n' >big/reaper-vstplugins64.ini
  truncate -s 3G big/reaper-clap-linux-x86_64.ini
  status=0
  "$cli" cache big >out.txt 2>stderr.txt || status=$?
  [ "$status" -eq 1 ] || fail "a cache file too large: exit status $status"
  grep -q '"key": "kept.dll"' out.txt || fail "the readable cache file not printed: $(cat out.txt)"
  grep -q 'reaper-clap-linux-x86_64.ini: File too large' stderr.txt || fail "not named: $(cat stderr.txt)"
  ;;
*)
  fail "unknown case"
  ;;
esac
