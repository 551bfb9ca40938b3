#!/bin/sh
# qmkdev scan and import: a Fidelity file of two estates, one imported and saved and read back;
# a Cusip/Shares file with a grouped number, a zero and an invalid identifier; an estate name
# that would leave the portfolio folder; the lot maximum; a FASTER file with an impossible date;
# the four counts and the listed lines of a file with a heading, a total and refused holdings; a
# relative folder, and a save that fails naming its path.
set -eu
qmkdev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '%s\r\n' '******SMITH JOHN,01/15/2024,,' 'SMITH JOHN,01/15/2024,037833100,100' \
    '******SMITH JOHN Total,,,' '******DOE JANE,02/01/2024,,' \
    'DOE JANE,02/01/2024,594918104,0' 'DOE JANE,02/01/2024,459200101,25' \
    '******DOE JANE Total,,,' > "$work/fid.csv"
[ "$("$qmkdev" scan "$work/fid.csv" --type 5)" = "SMITH JOHN
DOE JANE" ] || fail "scan"

mkdir "$work/D"
out=$("$qmkdev" import "$work/fid.csv" --type 5 --estate "DOE JANE" --folder "$work/D" --save)
want="PATH	$work/D/DOE JANE.qmk
PORTFOLIO			2024-02-01	
LOT	1	594918104	1
LOT	2	459200101	25
COUNTS	2 holdings	5 other lines	0 skipped	0 refused
STATUS	0	No error"
[ "$out" = "$want" ] || fail "import: $out"
"$qmkdev" show "$work/D/DOE JANE.qmk" | grep -q "594918104" || fail "show"

printf '03783310,"1,234"\n594918104,0\nZZZZZZZZZ,5\n' > "$work/cs.txt"
out=$("$qmkdev" import "$work/cs.txt" --type 0 --folder "$work/D")
want="PATH	$work/D/cs.qmk
PORTFOLIO				
LOT	1	037833100	1234
LOT	2	594918104	1
COUNTS	2 holdings	0 other lines	1 skipped	0 refused
SKIPPED	3	ZZZZZZZZZ,5	no valid identifier
STATUS	0	No error"
[ "$out" = "$want" ] || fail "cusip/shares: $out"

"$qmkdev" import "$work/cs.txt" --type 0 --estate "../../x" --folder "$work/D" --save > /dev/null
[ -f "$work/D/.._.._x.qmk" ] || fail "../../x not saved inside D"
[ -z "$(ls "$work" | grep -v -e '^D$' -e '^fid.csv$' -e '^cs.txt$')" ] || fail "file outside D"

# A failure prints the lots read before it and exits 1.
printf '[Input]\r\nPortfolio Maximum=1\r\n' > "$work/max.ini"
if "$qmkdev" import "$work/cs.txt" --type 0 --folder "$work/D" --settings "$work/max.ini" \
    > "$work/out"; then fail "maximum"; fi
grep -q "^STATUS	-2	Too many identifiers to import into the grid$" "$work/out" || fail "status"
[ "$(grep -c '^LOT' "$work/out")" = 1 ] || fail "lots before the maximum"

# FASTER: an impossible date of death is no date; the lots are still read.
printf '02/30/2024\r\n037833100 100\r\n594918104,2.5\r\n' > "$work/faster.txt"
out=$("$qmkdev" import "$work/faster.txt" --type 3 --folder "$work/D")
want="PATH	$work/D/faster.qmk
PORTFOLIO				
LOT	1	037833100	100
LOT	2	594918104	2.5
COUNTS	2 holdings	1 other lines	0 skipped	0 refused
STATUS	0	No error"
[ "$out" = "$want" ] || fail "faster: $out"
if "$qmkdev" scan "$work/cs.txt" --type 5 2> "$work/err"; then fail "empty scan"; fi
grep -q "Nothing found to import" "$work/err" || fail "scan message"
# Nine holding lines: five taken, a heading and a total skipped, two refused; each listed.
printf '%s\r\n' 'CUSIP,Shares' '037833100,1' '594918104,2' '459200101,100000000000' \
    '931142103,3' '594918104,"12 1/2"' '037833100,4' '459200101,5' 'Total,"11,262.9583"' \
    > "$work/nine.csv"
out=$("$qmkdev" import "$work/nine.csv" --type 0 --folder "$work/D")
echo "$out" | grep -q "^COUNTS	5 holdings	0 other lines	2 skipped	2 refused$" || fail "nine: $out"
[ "$(echo "$out" | grep -c '^LOT')" = 5 ] || fail "nine lots: $out"
echo "$out" | grep -q "^SKIPPED	1	CUSIP,Shares	" || fail "nine heading: $out"
echo "$out" | grep -q "^REFUSED	4	459200101,100000000000	" || fail "nine refused: $out"
echo "$out" | grep -q "^REFUSED	6	594918104,\"12 1/2\"	a fraction of shares$" || fail "nine: $out"
echo "$out" | grep -q "^SKIPPED	9	Total," || fail "nine total: $out"

# A relative folder is the working folder's; a save that fails names its path.
mkdir "$work/rel"
(cd "$work" && "$qmkdev" import "$work/cs.txt" --type 0 --folder rel --save > "$work/out") ||
    fail "relative: $(cat "$work/out")"
[ -f "$work/rel/cs.qmk" ] || fail "relative folder not used: $(cat "$work/out")"
if (cd "$work" && "$qmkdev" import "$work/cs.txt" --type 0 --folder missing --save \
    > "$work/out"); then fail "save into a missing folder"; fi
grep -q "^STATUS	-2	Could not save '$work/missing/cs.qmk' (" "$work/out" ||
    fail "save message: $(cat "$work/out")"
echo ok
