#!/bin/sh
# qmkdev rows: the field lines and template lines of the portfolio with stored records, as an
# export and as the report print them; formats from the user's settings that do not fit their
# value are passed over; a report type outside 0 to 6 is refused.
# The texts of the hostile portfolio (quotes, commas, "&", "]]>", a leading "=", a code page
# 1252 letter) reach the fields as they stand.
# usage: rows_stored.sh QMKDEV PORTFOLIO HOSTILE
set -eu
qmkdev=$1 portfolio=$2 hostile=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tab=$(printf '\t')

# expect FILE LINE...: every line is printed exactly as given (fields separated by "|").
expect() {
    file=$1; shift
    for line in "$@"; do
        wanted=$(printf '%s' "$line" | tr '|' "$tab")
        if ! grep -qxF "$wanted" "$file"; then
            echo "missing line: $line"; cat "$file"; exit 1
        fi
    done
}

"$qmkdev" rows "$portfolio" > "$work/export"
expect "$work/export" '1|0|Shares|0|120' '1|0|Last.High|0|151.00000' '1|0|Mean.Mean|0|149.750000' \
    '1|0|Price.Val|0|17970.00' '2|0|Mean.Adj|0|61.260000' '4|0|Bond.Coupon|0|01/15/2023' \
    '4|0|Bond.Acc|0|229.17' '8|0|Price.Val|0|N/A' '8|0|Last.Info|0|Last price available on 01/20/2023'

"$qmkdev" rows "$portfolio" --report > "$work/report"
expect "$work/report" '1|0|Price.Val|0|17,970.00'

"$qmkdev" rows "$portfolio" --template "{Name} {Mean.Mean" > "$work/unclosed"
expect "$work/unclosed" '1|0|0|0|0|APPLE INC Mean.Mean'
"$qmkdev" rows "$portfolio" --template "{Shares:+}" > "$work/uncounted"
[ ! -s "$work/uncounted" ] || { echo "an uncounted reference printed:"; cat "$work/uncounted"; exit 1; }
"$qmkdev" rows "$portfolio" --template "{Mean.Mean}" > "$work/value"
expect "$work/value" '1|0|0|1|0|149.750000'
"$qmkdev" rows "$portfolio" --template "{%d|Shares}" > "$work/unfit"
expect "$work/unfit" '1|0|0|0|0|120'

printf '[Format.Default]\r\nLast.High=%%d\r\nName=%%s%%s%%n\r\n' > "$work/user.ini"
"$qmkdev" rows "$portfolio" --settings "$work/user.ini" > "$work/settings"
expect "$work/settings" '1|0|Last.High|0|151' '1|0|Name|0|APPLE INC'

if "$qmkdev" rows "$portfolio" --type 7 > "$work/refused" 2>&1; then
    echo "report type 7 was not refused"; exit 1
fi
"$qmkdev" rows "$hostile" > "$work/hostile"
e=$(printf '\351')
expect "$work/hostile" '1|0|Name|0|=HYPERLINK("x"), & ]]> CO' '1|0|Desc.Lot|0|=SUM(A1:A9)' \
    '1|0|Desc.Inv|0|Held "jointly", ]]> & more' "2|0|Name|0|Soci${e}t${e} G${e}n${e}rale \"A\", B" \
    "2|0|Desc.Lot|0|Caf${e} <au> lait, \"oil\""
echo "stored rows ok"
