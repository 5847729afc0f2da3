#!/usr/bin/env bash
# wine_run.sh against a stand-in for wine64 that plays a given run of starts: only Wine's own failed
# starts are made again, and what the program printed reaches the caller once.
set -u
runner="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in: each start takes the next word of $work/plan.
cat >"$work/wine64" <<'FAKE'
#!/usr/bin/env bash
n=$(cat "$WINEPREFIX/starts" 2>/dev/null || echo 0)
echo $((n + 1)) >"$WINEPREFIX/starts"
read -ra plan <"$WINEPREFIX/plan"
case "${plan[$n]}" in
    client-error) echo "wine client error:0: recvmsg: Connection reset by peer" >&2; exit 1 ;;
    ld-so) echo "ran $*"; echo "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion failed!" >&2; exit 127 ;;
    silent) exit 1 ;;
    fails) echo "ran $*"; echo "a test failed" >&2; exit 2 ;;
    ok) echo "ran $*"; exit 0 ;;
esac
FAKE
chmod +x "$work/wine64"

failures=0
# plan | status expected | starts expected | stdout expected
while IFS='|' read -r plan status starts stdout; do
    echo "$plan" >"$work/plan"
    rm -f "$work/starts"
    got_stdout=$(bash "$runner" "$work" "$work/wine64" prog.exe --flag 2>/dev/null)
    got_status=$?
    got_starts=$(cat "$work/starts")
    if [ "$got_status" != "$status" ] || [ "$got_starts" != "$starts" ] || [ "$got_stdout" != "$stdout" ]; then
        echo "plan '$plan': status $got_status, $got_starts starts, stdout '$got_stdout';" \
             "expected status $status, $starts starts, stdout '$stdout'"
        failures=$((failures + 1))
    fi
done <<'CASES'
ok|0|1|ran prog.exe --flag
client-error ok|0|2|ran prog.exe --flag
ld-so ok|0|2|ran prog.exe --flag
silent client-error ok|0|3|ran prog.exe --flag
client-error client-error client-error ok|1|3|
fails ok|2|1|ran prog.exe --flag
CASES
exit $((failures > 0))
