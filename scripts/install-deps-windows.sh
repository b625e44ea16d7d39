#!/usr/bin/env bash
# Installs what the Windows command-line build needs on Debian 12: the
# mingw-w64 cross compiler (posix threads), wine64 to run the tests, the
# header-only libraries and GoogleTest's source, and a deb-src entry so that
# ICU's source package can be fetched. Safe to run again.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine
  cmake ninja-build pkg-config make dpkg-dev
  nlohmann-json3-dev libcli11-dev googletest zip unzip
  libz-mingw-w64-dev
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Run this script as root, or install sudo." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# A deb-src entry mirroring the first binary entry, for `apt-get source icu`.
src_list=/etc/apt/sources.list.d/vireloup-deb-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  uri=${uri:-http://deb.debian.org/debian}
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0 || need_update)); then
  "${sudo_cmd[@]}" apt-get update
fi
if ((${#missing[@]} > 0)); then
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
