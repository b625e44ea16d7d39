#!/usr/bin/env bash
# Installs everything needed to build, test and run Vireloup on Debian 12.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format
  # libraries
  qt6-base-dev nlohmann-json3-dev libicu-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpcre2-dev liblilv-dev
  libssl-dev # SHA-256 at the processor's speed for the holding folder's copies
  # fonts the window asks for ("Arial", "Courier New") and its symbols
  fontconfig fonts-liberation2 fonts-noto-color-emoji
  # tools used by tests, benchmarks and packaging
  ccache pcre2-utils time xvfb xauth imagemagick desktop-file-utils dpkg-dev file strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "All dependencies are installed."
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this script as root, or install sudo, to install them." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
