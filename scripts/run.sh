#!/usr/bin/env bash
# Sets everything up and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
exec build/release/src/app/vireloup
