#!/bin/sh
# qmkdev value on a gift portfolio of three PAYS lots whose payments are Default, Include and
# Omit, lot 1 with a basis of 1500 dated 01/10/2024: the gift rules leave out or keep the
# income by the lot's choice, note the basis only for a workbook format name, and value the
# Appraisal Date at the date of gift; the estate rules include every payment.
# usage: value_gift.sh QMKDEV PORTFOLIO
set -eu
qmkdev=$1 portfolio=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" TMPDIR="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.data"
status=0
T=$(printf '\t')

# The LOT lines up to the accrual, the NOTE, INCOME and TOTAL lines whole.
run() {
    "$qmkdev" value "$portfolio" "$@" | sed "s/^\(LOT$T[^$T]*$T[^$T]*$T[^$T]*$T[^$T]*\)$T.*/\1/"
}

# Each expected line must be among the output's lines.
has() {
    name=$1 lines=$2
    printf '%s\n' "$lines" | tr '|' "$T" | while IFS= read -r line; do
        grep -qxF -- "$line" "$work/out" || { echo "$name lacks: $line"; exit 1; }
    done || { cat "$work/out"; status=1; }
}

run --product gift > "$work/out"
has "gift" "LOT|1|PAYS|4030.00|0.00
LOT|2|PAYS|4030.00|25.00
LOT|3|PAYS|4000.00|0.00
TOTAL|12060.00|25.00"
if grep -q "^NOTE$T[0-9]*${T}Lot basis" "$work/out"; then
    echo "the printed report's rows carry the lot basis:"; cat "$work/out"; status=1
fi

run --product gift --format "Excel (XLSX)" > "$work/out"
has "gift workbook" "LOT|1|PAYS|4030.00|0.00
NOTE|1|Lot basis: \$1,500.00 as-of 01/10/2024
LOT|2|PAYS|4030.00|25.00
LOT|3|PAYS|4000.00|0.00
TOTAL|12060.00|25.00"
[ "$(grep -c "Lot basis" "$work/out")" -eq 1 ] || { echo "basis noted for other lots"; status=1; }

# The format name is compared exactly, letter case included.
run --product gift --format "excel (xlsx)" > "$work/out"
grep -q "^TOTAL" "$work/out" || { echo "no valuation for a lower-case format name"; status=1; }
if grep -q "Lot basis" "$work/out"; then
    echo "a format name in other letter case noted the basis"; status=1
fi

run --product estate --type 5 > "$work/out"
has "estate type 5" "LOT|1|PAYS|4030.00|25.00
LOT|2|PAYS|4030.00|25.00
LOT|3|PAYS|4030.00|25.00
TOTAL|12090.00|75.00"

run --product gift --type 3 > "$work/out"
has "gift type 3" "LOT|1|PAYS|3950.00|0.00
LOT|2|PAYS|3950.00|0.00
LOT|3|PAYS|3950.00|0.00
TOTAL|11850.00|0.00"

[ $status -eq 0 ] && echo "gift values ok"
exit $status
