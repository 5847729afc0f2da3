#!/usr/bin/env bash
# Runs the end-to-end tests (the add-in in the emulator, and the emulator's own) under valgrind's
# memcheck: any invalid access, use of undefined memory or leak fails the run.
# JOBS=N limits the build's parallel jobs; TESTS="holetable_tests" limits the test programs.
set -euo pipefail
cd "$(dirname "$0")/.."
EXTRA_PACKAGES="valgrind" bash scripts/setup.sh

tests=(${TESTS:-holetable_tests host_tests})
cmake --preset default >/dev/null
cmake --build build/default -j "${JOBS:-$(nproc)}" --target holetable kelmar "${tests[@]}"

# Death tests fork a child that ends on purpose; they are the sanitizer presets' to check.
status=0
for t in "${tests[@]}"; do
    echo "== valgrind $t"
    valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
        --track-origins=yes --quiet \
        "build/default/bin/$t" --gtest_filter='-*DeathTest*' --gtest_death_test_style=threadsafe --gtest_brief=1 ||
        status=1
done
if [ "$status" -eq 0 ]; then echo "valgrind: no errors"; else echo "valgrind: errors found"; fi
exit "$status"
