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

# Every number column of every program: a number as people write it goes into lot 2's field;
# digits, one comma and digits that are no number are refused and change nothing.
irs_of() {  # OUTPUT COL: lot 2's text of the column (shares, IRS value, IRS accrual)
    echo "$1" | grep "^LOT${tab}2${tab}" | cut -f $(($2 == 1 ? 4 : $2 == 5 ? 5 : 6))
}
for product in estate gift cost; do
    for col in 1 5 6; do
        cases="+1,234=1234 (1,234)=-1234 12,5= 1234,5="
        [ $col = 1 ] && cases="$cases 1,234-=-1234 12,345.5=12345.5 0,5= 100,25= 1,5-= +1234,5=
            (12,5)= 1.234,56="
        for case in $cases; do
            text=${case%=*}
            want=${case##*=}
            out=$("$qmkdev" grid paste "$work/two.qmk" --product $product --col $col --row 2 \
                --into-field --text "$text" --set Input/IRS=TRUE)
            where="$product column $col: $text"
            echo "$out" | grep -q "^LOT${tab}2${tab}037833100${tab}" || fail "$where renamed: $out"
            [ "$(echo "$out" | grep -c '^LOT')" = 2 ] || fail "$where lots: $out"
            if [ -n "$want" ]; then
                [ "$(irs_of "$out" $col)" = "$want" ] || fail "$where stored: $out"
            else
                echo "$out" | grep -qx "BOX${tab}You cannot insert data into this column of the grid." ||
                    fail "$where not refused: $out"
                [ "$(irs_of "$out" 1)" = 60 ] || fail "$where changed the shares: $out"
            fi
        done
    done
    # A column of numbers with plus signs fills lots 2 and 3; one of decimal commas is refused.
    portfolio "$work/three.qmk" 459200101 50 037833100 60 594918104 70
    out=$("$qmkdev" grid paste "$work/three.qmk" --product $product --col 1 --row 2 \
        --text "$(printf '+1,234\r\n+2,000')")
    [ "$(echo "$out" | lots)" = \
        "LOT 1 459200101 50   0|LOT 2 037833100 1234   0|LOT 3 594918104 2000   0|" ] ||
        fail "$product plus column: $out"
    out=$("$qmkdev" grid paste "$work/three.qmk" --product $product --col 1 --row 2 \
        --text "$(printf '1,5\r\n2,5')")
    echo "$out" | grep -q "^LOT${tab}2${tab}037833100${tab}60${tab}" ||
        fail "$product decimal comma column: $out"
done

"$qmkdev" grid paste "$work/empty.qmk" --col 0 --row 1 2> /dev/null && fail "no text accepted"
echo ok
