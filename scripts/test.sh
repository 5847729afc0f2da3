#!/usr/bin/env bash
# Builds every preset and runs every test, and says how long each preset took.
set -euo pipefail
cd "$(dirname "$0")/.."
export PRESETS="${PRESETS:-default i386 asan fuzz windows}"
bash scripts/setup.sh

presets=(${PRESETS})
jobs=$(nproc)
times=()
for preset in "${presets[@]}"; do
    echo "== preset $preset"
    start=$SECONDS
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
    times+=("$preset $((SECONDS - start)) s")
done
printf '== time per preset: %s\n' "$(IFS=,; echo "${times[*]}" | sed 's/,/, /g')"
