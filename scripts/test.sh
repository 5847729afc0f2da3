#!/usr/bin/env bash
# Builds every preset and runs every test, and says how long each preset took, which tests took
# longest and which warnings each build gave.
set -euo pipefail
cd "$(dirname "$0")/.."
export PRESETS="${PRESETS:-default i386 asan fuzz windows}"
bash scripts/setup.sh

presets=(${PRESETS})
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
times=()
for preset in "${presets[@]}"; do
    echo "== preset $preset"
    start=$SECONDS
    cmake --preset "$preset" >/dev/null 2>"$logs/configure" || { cat "$logs/configure" >&2; exit 1; }
    cat "$logs/configure" >&2
    cmake --build --preset "$preset" -j "$jobs" 2>&1 | tee "$logs/build"
    if grep -E 'warning:|CMake Warning' "$logs/configure" "$logs/build" >&2; then
        echo "== preset $preset: the build warns (above)" >&2
    fi
    ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$logs/test"
    echo "== slowest tests of $preset:"
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 s  \1/p' "$logs/test" |
        sort -rn | sed -n '1,5s/^/   /p'
    times+=("$preset $((SECONDS - start)) s")
done
printf '== time per preset: %s\n' "$(IFS=,; echo "${times[*]}" | sed 's/,/, /g')"
