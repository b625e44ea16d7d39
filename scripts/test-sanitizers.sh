#!/usr/bin/env bash
# Builds and runs the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# --without-window (CI): the core, the CLI and their tests only (the asan-core
# preset). The window and its tests, about 40% of the suite's build, are built
# and run by scripts/test.sh already, so CI does not build them a second time.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=asan
if [ "${1:-}" = --without-window ]; then
  preset=asan-core
fi
bash scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j 2
