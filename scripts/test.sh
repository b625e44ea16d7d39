#!/usr/bin/env bash
# Sets everything up and runs every test: installs the dependencies, builds
# the CI preset and runs its whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci -j 2
