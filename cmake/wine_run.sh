#!/usr/bin/env bash
# Runs a Windows program under Wine: wine_run.sh PREFIX WINE64 PROGRAM [ARGUMENTS...]
#
# Wine 8 now and then fails a start of its own accord, whatever the program: the new process loses
# its server connection before the program runs ("wine client error:0: recvmsg: Connection reset by
# peer", status 1, nothing printed by the program), or ld.so trips an assertion in the Wine process
# as it ends ("Inconsistency detected by ld.so: dl-fini.c", status 127). A program that only prints
# a line meets one of them about once in 1500 starts with three started side by side. Such a start
# is made again, twice at most, and said on stderr; any other failure is the program's own and is
# passed on as it is.
set -u
export WINEPREFIX="$1" WINEDEBUG=-all
wine="$2"
shift 2

out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

wine_failed_the_start() {
    grep -qa -e '^wine client error:' -e '^Inconsistency detected by ld.so:' "$err" ||
        { [ ! -s "$out" ] && [ ! -s "$err" ]; }
}

for attempt in 1 2 3; do
    "$wine" "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -eq 0 ] || [ "$attempt" -eq 3 ] || ! wine_failed_the_start; then break; fi
    echo "wine_run: Wine failed to run $1 (status $status: $(head -c 200 "$err" | head -n 1)); starting it again" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
