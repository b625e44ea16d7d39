#!/usr/bin/env bash
# Sets everything up and runs every test: installs the dependencies, builds
# the CI preset and runs its whole suite. The reason of each skipped test is
# printed after CTest's summary; the exit status is CTest's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci
status=0
ctest --preset ci -j 2 || status=$?
bash scripts/skip-reasons.sh build/ci/Testing/Temporary/LastTest.log || true
exit "$status"
