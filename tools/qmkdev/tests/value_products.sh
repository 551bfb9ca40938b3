#!/bin/sh
# qmkdev value --product: each valuation program's rules on one portfolio with a 2-for-1 split
# and a bond between the basis date and the as-of date; unknown words are refused by name.
# usage: value_products.sh QMKDEV PORTFOLIO
set -eu
qmkdev=$1 portfolio=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" TMPDIR="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.data"
status=0
T=$(printf '\t')

# The LOT lines up to the accrual, the NOTE, INCOME and TOTAL lines whole.
check() {
    name=$1 expected=$2
    shift 2
    "$qmkdev" value "$portfolio" "$@" | sed "s/^\(LOT$T[^$T]*$T[^$T]*$T[^$T]*$T[^$T]*\)$T.*/\1/" \
        > "$work/out"
    printf '%s\n' "$expected" | tr '|' "$T" > "$work/expected"
    if ! cmp -s "$work/out" "$work/expected"; then
        echo "$name differs:"; diff "$work/expected" "$work/out" || true; status=1
    fi
}

check "cost" "LOT|1|SPLT|4000.00|0.00
NOTE|1|Price adjusted down for 1-for-2 capital change
LOT|2|99887TAB2|9950.00|0.00
TOTAL|13950.00|0.00" --product cost

check "estate type 4" "LOT|1|SPLT|4000.00|0.00
INCOME|1|40.00
LOT|2|99887TAB2|9950.00|0.00
INCOME|2|600.00
TOTAL|13950.00|0.00" --product estate --type 4

check "gift type 3" "LOT|1|SPLT|4100.00|0.00
LOT|2|99887TAB2|9875.00|0.00
TOTAL|13975.00|0.00" --product gift --type 3 --dates 2024-03-15,2024-06-14

check "estate type 3" "LOT|1|SPLT|8200.00|0.00
NOTE|1|Shares on valuation date adjusted for 2-for-1 split
INCOME|1|40.00
LOT|2|99887TAB2|9875.00|0.00
INCOME|2|600.00
TOTAL|18075.00|0.00" --product estate --type 3 --dates 2024-03-15,2024-06-14

# Without a product the output keeps its form: no NOTE or INCOME lines.
check "no product, type 4" "LOT|1|SPLT|4000.00|0.00
LOT|2|99887TAB2|9950.00|0.00
TOTAL|13950.00|0.00" --type 4

refused() {
    word=$1
    shift
    if "$qmkdev" value "$portfolio" "$@" > "$work/out" 2> "$work/err"; then
        echo "accepted: $*"; status=1
    elif ! grep -qF -- "$word" "$work/err"; then
        echo "the refusal of $* does not name $word:"; cat "$work/err"; status=1
    fi
}
refused trust --product trust
refused 9 --product gift --type 9
refused 2024-02-30 --product gift --type 3 --dates 2024-02-30,2024-06-14
refused 14.06.2024 --type 3 --dates 2024-03-15,14.06.2024
if "$qmkdev" eval "$portfolio" --product trust > "$work/out" 2> "$work/err" ||
    ! grep -qF trust "$work/err"; then
    echo "eval accepted or did not name the product"; status=1
fi
[ $status -eq 0 ] && echo "product values ok"
exit $status
