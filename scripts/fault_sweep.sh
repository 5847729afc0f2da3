#!/usr/bin/env bash
# Fails every host call of every command story in turn, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and tells how many runs each story took and what was found.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset asan >/dev/null
cmake --build --preset asan --target holetable_tests -j "${JOBS:-2}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
HOLETABLE_FAULT_SWEEP=all build/asan/bin/holetable_tests --gtest_filter='Commands/FaultSweep.*'
