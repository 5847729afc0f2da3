#!/usr/bin/env bash
# Runs every fuzz target long: `bash scripts/fuzz.sh [--add-to-corpus] [seconds per target]` (default
# 600). Inputs that reach new code go to build/fuzz/fuzz-found/<name>/, crashing inputs to
# build/fuzz/fuzz-findings/<name>/; the seed corpus in fuzz/corpus/ is only read, unless
# --add-to-corpus asks to merge into it, at the end, the found inputs that reach code it does not (for
# a commit of the seeds, to be reviewed as any change).
set -euo pipefail
cd "$(dirname "$0")/.."
add_to_corpus=false
if [ "${1:-}" = --add-to-corpus ]; then
    add_to_corpus=true
    shift
fi
PRESETS="fuzz" bash scripts/setup.sh

seconds=${1:-600}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

status=0
for program in build/fuzz/bin/fuzz_*; do
    name=${program##*/fuzz_}
    found=build/fuzz/fuzz-found/$name
    findings=build/fuzz/fuzz-findings/$name
    mkdir -p "$found" "$findings"
    dict=()
    if [ -f "fuzz/$name.dict" ]; then dict=(-dict="fuzz/$name.dict"); fi
    echo "== $name"
    # One target's finding does not stop the others; the script fails at the end.
    "$program" "$found" "fuzz/corpus/$name" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
        -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" || status=1
    if $add_to_corpus; then
        "$program" -merge=1 "fuzz/corpus/$name" "$found" -close_fd_mask=1 -artifact_prefix="$findings/" || status=1
    fi
done
exit $status
