#!/usr/bin/env bash
# Builds the Debian package of Vireloup into build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
cpack --config build/release/CPackConfig.cmake -B build/package
ls build/package/*.deb
