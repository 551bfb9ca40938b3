#!/bin/sh
# qmkdev import of a pipe-header list: the header line gives the name, the first title line and
# the date of death; "Input"/"Portfolio Maximum" stops the list like every other reader.
set -eu
qmkdev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '%s\r\n' 'VER3.4 4 240415 "Estate of Pipe|First Title"' '037833100 100' \
    '594918104 25.5' '459200101 7' '17275RAD4 1000' > "$work/pipe.txt"
mkdir "$work/D"
out=$("$qmkdev" import "$work/pipe.txt" --type 17 --folder "$work/D" --save)
want="PATH	$work/D/pipe.qmk
PORTFOLIO	Estate of Pipe		2024-04-15	
LOT	1	037833100	100
LOT	2	594918104	25.5
LOT	3	459200101	7
LOT	4	17275RAD4	1000
COUNTS	4 holdings	1 other lines	0 skipped	0 refused
STATUS	0	No error"
[ "$out" = "$want" ] || fail "import: $out"
"$qmkdev" show "$work/D/pipe.qmk" | grep -q "^title	0	First Title$" || fail "title"

printf '[Input]\r\nPortfolio Maximum=3\r\n' > "$work/max.ini"
if "$qmkdev" import "$work/pipe.txt" --type 17 --folder "$work/D" --settings "$work/max.ini" \
    > "$work/out"; then fail "maximum 3 passed"; fi
grep -q "^STATUS	-2	Too many identifiers to import into the grid$" "$work/out" || fail "status"
[ "$(grep -c '^LOT	' "$work/out")" = 3 ] || fail "lots: $(cat "$work/out")"
echo ok
