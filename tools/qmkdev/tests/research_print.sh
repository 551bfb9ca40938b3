#!/bin/sh
# qmkdev research print=actions / print=details against the scripted message server: 49 actions
# fit one page, the last on the footer's first line; 50 take two pages, each numbered and with
# the full headings; a details text of 70 lines prints whole on two pages.
# usage: research_print.sh QMKDEV PROTOCOL_PEER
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
fail() { echo "research_print: $*"; exit 1; }

rows() {  # rows N: N action rows, one a day from 03/16/2024
    i=1
    out=actions
    while [ "$i" -le "$1" ]; do
        out="$out:$i:$((460385 + i)):Action%20$i"
        i=$((i + 1))
    done
    printf '%s' "$out"
}
details=
i=1
while [ "$i" -le 70 ]; do
    details="${details}Line%20$i%0A"
    i=$((i + 1))
done
script="read;ok;read;symbols:AAA:FIRST%20CORP:BBB:SECOND%20CORP;type:5;read;$(rows 49);type:22"
script="$script;read;$(rows 50);type:22;read;details:$details"

rm -f "$work/in" "$work/port"
mkfifo "$work/in"
python3 "$peer_script" session --script "$script" --record "$work/record" \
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

"$qmkdev" research --program-folder "$work/prog" --title "Smith Estate" search=CORP actions=1 \
    print=actions back actions=2 print=actions details=1 print=details > "$work/out" ||
    fail "research failed"
exec 3>&-
wait "$peer" || true
peer=

# Per page: the report it belongs to, its number, its headings' second line, the body's last
# line (usable line 56, page line 60) and the footer's page line, without the margin.
awk -F '\t' '
    /^page\t/ { if ($2 == 1) report++; page = $2; line = 0; next }
    /^\t/ && page { line++
        text = substr($2, 9)
        if (line == 5) name = text
        if (line == 60) last = text
        if (line == 61) printf "%d %d [%s] [%s] [%s]\n", report, page, name, last, text }
    /^mode\t/ { page = 0 }' "$work/out" | sed 's/  */ /g' > "$work/pages"
cat > "$work/expected" <<'OUT'
1 1 [ FIRST CORP (AAA)] [ 05/03/2024 Action 49] [ Page 1]
2 1 [ SECOND CORP (BBB)] [] [ Page 1]
2 2 [ SECOND CORP (BBB)] [] [ Page 2]
3 1 [ SECOND CORP (BBB)] [] [ Page 1]
3 2 [ SECOND CORP (BBB)] [] [ Page 2]
OUT
diff "$work/expected" "$work/pages" || { cat "$work/out"; fail "unexpected pages"; }
for n in 1 35 70; do
    grep -q "^	        Line $n\$" "$work/out" || fail "details line $n missing"
done
grep -q "^	        03/16/2024  Action 1\$" "$work/out" && fail "actions start under Date"
grep -q "^	                                03/16/2024  Action 1\$" "$work/out" ||
    fail "the first action is not under the Date heading"
echo "research print ok"
