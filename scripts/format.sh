#!/usr/bin/env bash
# Formats every C++ source of the project in place (or checks with --check).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
if [ "${1:-}" = "--check" ]; then mode=(--dry-run --Werror); fi
git ls-files '*.cpp' '*.hpp' | xargs -r clang-format "${mode[@]}"
