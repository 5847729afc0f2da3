#!/usr/bin/env bash
# Builds every preset and runs every test, and says how long each preset took, which tests took
# longest; a build that warns fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
export PRESETS="${PRESETS:-default i386 asan fuzz windows}"
bash scripts/setup.sh

# The run leaves the sources as it found them: whatever it writes goes under build/.
tree_state() { git status --porcelain --untracked-files=all 2>/dev/null || true; }
tree_before=$(tree_state)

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
    # A warning fails the run: every preset builds clean, so a new one is read before it lands.
    if grep -E 'warning:|CMake Warning' "$logs/configure" "$logs/build" >&2; then
        echo "== preset $preset: the build warns (above)" >&2
        exit 1
    fi
    # Under Wine a test waits on the program's start as much as it computes: two per core there.
    test_jobs=$jobs
    if [ "$preset" = windows ]; then test_jobs=$((2 * jobs)); fi
    ctest --preset "$preset" -j "$test_jobs" 2>&1 | tee "$logs/test"
    echo "== slowest tests of $preset:"
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 s  \1/p' "$logs/test" |
        sort -rn | sed -n '1,5s/^/   /p'
    times+=("$preset $((SECONDS - start)) s")
done
tree_after=$(tree_state)
if [ "$tree_before" != "$tree_after" ]; then
    echo "== the run changed the source tree (everything it writes belongs under build/):" >&2
    diff <(echo "$tree_before") <(echo "$tree_after") | sed -n 's/^> /   /p' | head -50 >&2
    exit 1
fi
printf '== time per preset: %s\n' "$(IFS=,; echo "${times[*]}" | sed 's/,/, /g')"
