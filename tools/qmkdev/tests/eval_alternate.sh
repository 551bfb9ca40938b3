#!/bin/sh
# qmkdev eval --type 1: the sample Training Mode portfolio evaluated for its alternate date gives
# the reviewed values; the EUR dividend of lot 4, accrued on the date of death although that
# day's record holds no quote, is converted at the EUR rate of that day, which the saved
# portfolio keeps.
# usage: eval_alternate.sh QMKDEV PORTFOLIO EXPECTED
set -eu
qmkdev=$1 portfolio=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$qmkdev" eval "$portfolio" --training --type 1 --today 2025-01-10 --save "$work/saved.qmk" \
    > "$work/out"
if ! cmp "$work/out" "$expected"; then
    echo "qmkdev eval differs from $expected:"; diff "$expected" "$work/out" || true; exit 1
fi
rates=$(sed -n '/<currency type="EUR">/,/<\/currency>/p' "$work/saved.qmk")
case "$rates" in
*'<rate date="20240315">'*) ;;
*) echo "no EUR rate for the date of death:"; echo "$rates"; exit 1 ;;
esac
echo "alternate evaluation ok"
