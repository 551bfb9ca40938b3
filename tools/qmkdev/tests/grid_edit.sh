#!/bin/sh
# qmkdev grid paste and grid edit: lots made by a paste in its line-end forms, the IRS fields,
# a number into the Shares field, a refused identifier over a lot and a lower-case identifier.
# usage: grid_edit.sh QMKDEV
set -eu
qmkdev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
fail() { echo "FAIL: $*" >&2; exit 1; }
portfolio() {  # FILE [SYMBOL SHARES]...
    file=$1
    shift
    {
        echo '<?xml version="1.0" encoding="utf-8" ?>'
        echo '<kdr version="1.18" application="Tolvane/9.2.0">'
        echo ' <portfolio name="Grid" date="20240117">'
        n=0
        while [ $# -ge 2 ]; do
            n=$((n + 1))
            echo "  <lot number=\"$n\" symbol=\"$1\"><inventory shares=\"$2\" /></lot>"
            shift 2
        done
        echo ' </portfolio>'
        echo '</kdr>'
    } > "$file"
}
portfolio "$work/empty.qmk"
portfolio "$work/one.qmk" 459200101 50
tab=$(printf '\t')
lots() { grep "^LOT$tab" | tr '\t' ' ' | tr '\n' '|'; }

out=$("$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 --text "IBM,5,100,2")
[ "$(echo "$out" | lots)" = "LOT 1 IBM 5   0|" ] || fail "paste without IRS: $out"
out=$("$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 --text "IBM,5,100,2" \
    --set Input/IRS=TRUE)
[ "$(echo "$out" | lots)" = "LOT 1 IBM 5 100 2 0|" ] || fail "paste with IRS: $out"

want="LOT 1 AAA 1   0|LOT 2 BBB 2   0|LOT 3 CCC 3   0|"
printf 'AAA\t1\nBBB\t2\nCCC\t3\n' > "$work/lf.txt"
printf 'AAA\t1\r\nBBB\t2\r\nCCC\t3\r\n' > "$work/crlf.txt"
printf 'AAA\t1\rBBB\t2\rCCC\t3\r' > "$work/cr.txt"
for ends in lf crlf cr; do
    out=$("$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 --text-file "$work/$ends.txt")
    [ "$(echo "$out" | lots)" = "$want" ] || fail "$ends line ends: $out"
done

out=$("$qmkdev" grid paste "$work/one.qmk" --col 1 --row 1 --text "1,234,567" --into-field)
echo "$out" | grep -qx "FIELD${tab}1234567" || fail "number into the field: $out"
[ "$(echo "$out" | lots)" = "LOT 1 459200101 1234567 0 0 0|" ] ||
    fail "the field's number is not the lot's shares: $out"

# Numbers written with a sign, brackets or thousands: the shares, never a new identifier.
portfolio "$work/two.qmk" 459200101 50 037833100 60
for text in "(1,234)" "-1,234" "1234-"; do
    out=$("$qmkdev" grid paste "$work/two.qmk" --col 1 --row 2 --text "$text" --into-field)
    echo "$out" | grep -qx "FIELD${tab}-1234" || fail "$text into the field: $out"
    [ "$(echo "$out" | lots)" = "LOT 1 459200101 50   0|LOT 2 037833100 -1234 0 0 0|" ] ||
        fail "$text renamed the lot: $out"
done
out=$("$qmkdev" grid paste "$work/two.qmk" --col 1 --row 2 --text "1.234,56" --into-field)
[ "$(echo "$out" | lots)" = "LOT 1 459200101 50   0|LOT 2 037833100 60   0|" ] ||
    fail "a decimal comma changed a lot: $out"
echo "$out" | grep -qx "BOX${tab}You cannot insert data into this column of the grid." ||
    fail "decimal comma warning: $out"
out=$("$qmkdev" grid paste "$work/two.qmk" --col 1 --row 1 --text "IBM${tab}100" --into-field)
[ "$(echo "$out" | lots)" = "LOT 1 IBM 100   0|LOT 2 037833100 60   0|" ] ||
    fail "a row pasted in Shares: $out"

# An option symbol is one field: pasted into an empty row, and a cut line pasted back.
symbol="SPY   250620C00450500"
out=$("$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 --text "$symbol,3")
[ "$(echo "$out" | lots)" = "LOT 1 $symbol 3   0|" ] || fail "option symbol row: $out"
out=$("$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 --text "$symbol" --into-field)
[ "$(echo "$out" | lots)" = "LOT 1 $symbol 1 0 0 0|" ] || fail "option symbol field: $out"

out=$("$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 --answer skip \
    --text "$(printf 'AAA\t1\n459200102\t2\nBBB\t3')")
[ "$(echo "$out" | lots)" = "LOT 1 AAA 1   0|LOT 2 BBB 3   0|" ] || fail "skip: $out"
[ "$(echo "$out" | grep -c '^BOX.*invalid identifiers')" = 1 ] || fail "question: $out"

out=$("$qmkdev" grid edit "$work/one.qmk" --col 0 --row 1 459200102)
[ "$(echo "$out" | lots)" = "LOT 1 459200101 50   0|" ] || fail "refused identifier: $out"
[ "$(echo "$out" | head -1)" = "BELL${tab}1" ] || fail "bell: $out"
echo "$out" | grep -qx "RESULT${tab}-1" || fail "refused result: $out"

out=$("$qmkdev" grid edit "$work/empty.qmk" --col 0 --row 1 ibm)
[ "$(echo "$out" | lots)" = "LOT 1 IBM 1 0 0 0|" ] || fail "lower case: $out"

"$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 2> /dev/null && fail "no text accepted"
echo ok
