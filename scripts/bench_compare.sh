#!/usr/bin/env bash
# Runs the runtime's benchmark pairs (a host call through its binding against a direct one, XAR_APPEND
# against a vector's push_back, getmem and rlsmem through the chain of blocks against malloc and free)
# and the commands' benchmarks in this tree's default build and in another build, in turns, and
# prints each pair's ratio in both builds and each command's time against the other build's, so that
# a change that slows one of them shows in that change.
#
#   bash scripts/bench_compare.sh OTHER
#
# OTHER is a git revision, built for the comparison in a temporary worktree (default preset, the
# benchmark programs only; removed afterwards), or another build's folder of programs (or its build
# tree). The two builds run in turns, ROUNDS times (3); each run repeats every benchmark REPETITIONS
# times (5), in a shuffled order. A time shown is the median of the CPU times of all those runs, a
# pair's ratio the median of the ratios of the two benchmarks' repetitions that ran next to each other.
# COMMANDS=0 leaves the commands' benchmarks out (they take about a minute a round). Timings wander on
# a busy machine: run it on a quiet one, e.g. `nice -n -5 taskset -c 1 bash scripts/bench_compare.sh
# HEAD~1`.
set -euo pipefail
cd "$(dirname "$0")/.."
PRESETS=default EXTRA_PACKAGES="jq" bash scripts/setup.sh

if [ $# -ne 1 ]; then
    sed -n '2,17s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
other=$1
rounds=${ROUNDS:-3}
repetitions=${REPETITIONS:-5}
commands=${COMMANDS:-1}

# first second: the pairs whose ratio says what the runtime's own work costs.
pairs=("BM_BindingCall BM_DirectCall"
       "BM_XarAppendDouble_Warm BM_VectorPushBackDouble_Warm"
       "BM_GetmemRlsmem40_Chain_1000Alive BM_MallocFree40_1000Alive"
       "BM_GetmemRlsmem40_Clump_1000Alive BM_MallocFree40_1000Alive")
command_filter='^BM_(Create|Update|Delete)[0-9]+Holes(Calls)?$'

work=$(mktemp -d)
worktree=""
cleanup() {
    if [ -n "$worktree" ]; then git worktree remove --force "$worktree" >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

build_benchmarks() {  # source folder
    (cd "$1" && cmake --preset default >/dev/null &&
        cmake --build build/default --target support_bench listing_bench >"$work/build.log" 2>&1) ||
        { cat "$work/build.log" >&2; echo "bench_compare: the build in $1 failed" >&2; exit 1; }
}

echo "== building this tree's benchmarks"
build_benchmarks .
this_bin=build/default/bin
if [ -x "$other/support_bench" ]; then
    other_bin=$other
elif [ -x "$other/bin/support_bench" ]; then
    other_bin=$other/bin
elif revision=$(git rev-parse --verify --quiet "$other^{commit}"); then
    echo "== building the benchmarks of $other ($(git rev-parse --short "$revision"))"
    worktree=$work/tree
    git worktree add --detach "$worktree" "$revision" >/dev/null 2>&1
    build_benchmarks "$worktree"
    other_bin=$worktree/build/default/bin
else
    echo "bench_compare: $other is neither a git revision nor a folder with support_bench" >&2
    exit 2
fi

pair_filter="^($(printf '%s\n' "${pairs[@]}" | tr ' ' '\n' | sort -u | paste -sd '|'))\$"
run() {  # side bin round
    local program filter
    for program in support_bench listing_bench; do
        filter=$pair_filter
        if [ "$program" = listing_bench ]; then
            [ "$commands" = 1 ] || continue
            filter=$command_filter
        fi
        if [ ! -x "$2/$program" ]; then continue; fi
        # The repetitions of the benchmarks run in a shuffled order, so that both sides of a pair meet
        # the same moments of a busy machine.
        "$2/$program" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
            --benchmark_enable_random_interleaving=true \
            --benchmark_out="$work/$1-$program-$3.json" --benchmark_out_format=json >/dev/null 2>&1
    done
}
for round in $(seq "$rounds"); do
    echo "== round $round of $rounds"
    # Each build goes first every other round, so that a drift of the machine weighs on both alike.
    if [ $((round % 2)) -eq 1 ]; then
        run this "$this_bin" "$round"; run other "$other_bin" "$round"
    else
        run other "$other_bin" "$round"; run this "$this_bin" "$round"
    fi
done

# One line per run of a benchmark: side, program run, name, repetition, CPU time, unit, host calls per
# hole (or -).
runs_of() {  # side
    local file
    for file in "$work/$1"-*.json; do
        [ -e "$file" ] || continue
        jq -r --arg side "$1" --arg run "$(basename "$file" .json)" \
            '.benchmarks[] | select(.run_type == "iteration") |
             [$side, $run, .run_name, .repetition_index, .cpu_time, .time_unit, (.calls_per_hole // "-")] | @tsv' "$file"
    done
}

# A pair's ratio is the median of first / second over the runs where both ran next to each other (the
# same run of the program, the same repetition); each time shown is the median of all its runs.
{ runs_of this; runs_of other; } | awk -F '\t' -v pairs="$(printf '%s;' "${pairs[@]}")" -v other="$other" \
    -v runs="$((rounds * repetitions))" '
    {
        all[$1, $3] = all[$1, $3] " " $5; unit[$3] = $6; calls[$1, $3] = $7
        at[$1, $2, $4, $3] = $5; slot[$1, $2, $4] = 1
        if (!seen[$3]++) order[++n] = $3
    }
    function median(list,    v, k, i, j, t) {
        k = split(list, v, " ")
        if (k == 0) return ""
        for (i = 2; i <= k; i++) {
            t = v[i] + 0
            for (j = i - 1; j >= 1 && v[j] + 0 > t; j--) v[j + 1] = v[j]
            v[j + 1] = t
        }
        return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
    }
    function pair(s, a, b,    key, p, list) {
        list = ""
        for (key in slot) {
            split(key, p, SUBSEP)
            if (p[1] == s && (s, p[2], p[3], a) in at && (s, p[2], p[3], b) in at && at[s, p[2], p[3], b] > 0)
                list = list " " at[s, p[2], p[3], a] / at[s, p[2], p[3], b]
        }
        if (list == "") return sprintf("%-32s", "-")
        return sprintf("%-32s", sprintf("%5.2fx  (%.3g / %.3g %s)", median(list), median(all[s, a]),
                                        median(all[s, b]), unit[a]))
    }
    function shown(s, name) {
        return (s, name) in all ? sprintf("%10.4g %-2s", median(all[s, name]), unit[name]) : sprintf("%13s", "-")
    }
    END {
        printf "\n== pairs: first / second, CPU time, medians of %d runs\n", runs
        printf "%-62s %-32s %s\n", "", "this tree", other
        np = split(pairs, list, ";")
        for (i = 1; i < np; i++) {
            split(list[i], ab, " ")
            line = sprintf("%-62s %s %s", ab[1] " / " ab[2], pair("this", ab[1], ab[2]), pair("other", ab[1], ab[2]))
            sub(/ +$/, "", line)
            print line
        }
        for (i = 2; i <= n; i++) {  # the commands by name
            t = order[i]
            for (j = i - 1; j >= 1 && order[j] > t; j--) order[j + 1] = order[j]
            order[j + 1] = t
        }
        header = 0
        for (i = 1; i <= n; i++) {
            name = order[i]
            if (name !~ /^BM_(Create|Update|Delete)/) continue
            if (!header++) printf "\n== commands: this tree against %s, CPU time, medians of %d runs\n", other, runs
            line = sprintf("%-26s %s %s", name, shown("this", name), shown("other", name))
            if (("other", name) in all && ("this", name) in all) {
                line = line sprintf(" %6.2fx", median(all["this", name]) / median(all["other", name]))
            }
            if (calls["this", name] != "-") {
                line = line sprintf("   host calls per hole %s against %s", calls["this", name], calls["other", name])
                if (calls["this", name] != calls["other", name]) line = line "  <- differs"
            }
            print line
        }
    }'
