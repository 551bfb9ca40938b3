#!/bin/sh
# qmkdev research against the scripted message server: a search, the actions of the first
# result, the details of the first action and back to the search; the month's bill file then
# holds one record with the two charges. A session of searches only adds no record.
# usage: research_session.sh QMKDEV PROTOCOL_PEER
set -eu
qmkdev=$1
peer_script=$2
work=$(mktemp -d)
peer=
cleanup() {
    exec 3>&- 2>/dev/null || true
    [ -z "$peer" ] || wait "$peer" 2>/dev/null || true
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR" "$work/prog" "$work/bills"
fail() { echo "research_session: $*"; exit 1; }
tab=$(printf '\t')

# The peer ends when its stdin closes (descriptor 3 here).
start_peer() {  # start_peer SCRIPT
    rm -f "$work/in" "$work/port"
    mkfifo "$work/in"
    python3 "$peer_script" session --script "$1" --record "$work/record" \
        < "$work/in" > "$work/port" 2> "$work/peer.err" &
    peer=$!
    exec 3> "$work/in"
    for _ in $(seq 100); do
        grep -q '^PORT ' "$work/port" 2>/dev/null && break
        sleep 0.05
    done
    port=$(sed -n 's/^PORT //p' "$work/port")
    [ -n "$port" ] || fail "the peer did not start"
    printf '[Communication]\r\nMethod = Internet\r\nInternet Address = 127.0.0.1:%s\r\nInternet Secure Connection = FALSE\r\nAccount Code = AC42\r\n[Billing]\r\nPath = %s\r\n[Privacy]\r\nSend User = FALSE\r\n' \
        "$port" "$work/bills" > "$work/prog/fendral32.ini"
}
stop_peer() {
    exec 3>&-
    wait "$peer" || true
    peer=
}

start_peer "read;ok;read;symbols:IBM:INTL%20BUSINESS%20MACHINES;type:5;read;actions:48213:460386:Split%202-for-1;type:22;read;details:Split%0A%0ATwo%20for%20one"
"$qmkdev" research --program-folder "$work/prog" --title "Smith Estate" \
    search=IBM actions=1 details=1 back back back > "$work/out" || fail "research failed"
stop_peer
cat > "$work/expected" <<OUT
mode${tab}1
line${tab}IBM       INTL BUSINESS MACHINES
mode${tab}2
line${tab}03/16/2024  Split 2-for-1
mode${tab}3
line${tab}Split
line${tab}Two for one
mode${tab}2
line${tab}03/16/2024  Split 2-for-1
mode${tab}1
line${tab}IBM       INTL BUSINESS MACHINES
mode${tab}0
OUT
diff "$work/expected" "$work/out" || fail "unexpected output"

bill="$work/bills/FD-$(date +%y%m).QMB"
"$qmkdev" bill dump "$bill" > "$work/bill" || fail "no bill file"
[ "$(grep -c '^record' "$work/bill")" -eq 1 ] || { cat "$work/bill"; fail "one record expected"; }
grep -q "^record${tab}2${tab}Fendral 9.2.0 Billing Record${tab}Smith Estate${tab}AC42${tab}" "$work/bill" ||
    { cat "$work/bill"; fail "record header"; }
grep -q "^item${tab}32${tab}0${tab}.*${tab}Actions for \"IBM\"${tab}" "$work/bill" ||
    { cat "$work/bill"; fail "actions charge"; }
grep -q "^item${tab}33${tab}0${tab}.*${tab}Details for \"48213\"${tab}" "$work/bill" ||
    { cat "$work/bill"; fail "details charge"; }
[ "$(grep -c '^item' "$work/bill")" -eq 2 ] || { cat "$work/bill"; fail "two charges expected"; }

# Searches only: no record; a search without matches says so; "#" and a number goes to details.
start_peer "read;ok;read;type:5;read;details:Note"
"$qmkdev" research --program-folder "$work/prog" search=NOTHING > "$work/out2" ||
    fail "second research failed"
stop_peer
printf 'info\tNo matches were found.\nmode\t0\n' > "$work/expected2"
diff "$work/expected2" "$work/out2" || fail "unexpected output of a search without matches"
"$qmkdev" bill dump "$bill" > "$work/bill2"
[ "$(grep -c '^record' "$work/bill2")" -eq 1 ] || fail "a session of searches added a record"

# A server that sends rows without end: the search and the actions are cut with a message, the
# one retry after a fresh log-on too, and the shown list stays as it was.
flood_search="read;ok;read;flood:4:1000:101;type:5"
start_peer "$flood_search|$flood_search"
"$qmkdev" research --program-folder "$work/prog" search=ENDLESS > "$work/out3" ||
    fail "endless search failed"
stop_peer
printf 'error\tCould not perform search: The server'"'"'s reply was cut after 100000 rows: the result is not complete\nmode\t0\n' > "$work/expected3"
diff "$work/expected3" "$work/out3" || fail "unexpected output of an endless search"
flood_actions="read;flood:21:1000:101;type:22"
start_peer "read;ok;read;symbols:IBM:INTL%20BUSINESS%20MACHINES;type:5;$flood_actions|read;ok;$flood_actions"
"$qmkdev" research --program-folder "$work/prog" search=IBM actions=1 > "$work/out4" ||
    fail "endless actions failed"
stop_peer
printf 'mode\t1\nline\tIBM       INTL BUSINESS MACHINES\nerror\tCould not retrieve actions: The server'"'"'s reply was cut after 100000 rows: the result is not complete!\nmode\t1\nline\tIBM       INTL BUSINESS MACHINES\n' > "$work/expected4"
diff "$work/expected4" "$work/out4" || fail "unexpected output of endless actions"

if "$qmkdev" research --program-folder "$work/prog" actions=x > /dev/null 2>&1; then
    fail "a bad step must be refused"
fi
echo "research session ok"
