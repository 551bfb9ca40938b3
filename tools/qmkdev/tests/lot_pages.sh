#!/bin/sh
# qmkdev lot pages: the inventory pages of lots without actions, with 50 and with 49 actions on
# the Alternate Date page, in a portfolio without distribution or appraisal date; a lot that is
# not there ends with an error.
# usage: lot_pages.sh QMKDEV PORTFOLIO EXPECTED
set -eu
qmkdev=$1 portfolio=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for lot in 1 2 3; do "$qmkdev" lot pages "$portfolio" "$lot"; done > "$work/out"
if ! cmp "$work/out" "$expected"; then
    echo "qmkdev lot pages differs from $expected:"; diff "$expected" "$work/out" || true; exit 1
fi
if "$qmkdev" lot pages "$portfolio" 9 > "$work/missing" 2>&1; then
    echo "lot 9 does not exist and must fail"; exit 1
fi
grep -q "has no lot 9" "$work/missing"
echo "lot pages ok"
