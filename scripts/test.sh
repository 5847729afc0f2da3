#!/usr/bin/env bash
# Builds every preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

presets=(${PRESETS:-default i386 asan fuzz})
jobs=$(nproc)
for preset in "${presets[@]}"; do
    echo "== preset $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
