#!/bin/sh
# qmkdev eval: the sample Training Mode portfolio evaluated for its date of death gives the
# reviewed values, estimate and billing lines; the saved result evaluated again prices nothing
# and charges nothing, with the same values.
# usage: eval_training.sh QMKDEV PORTFOLIO EXPECTED
set -eu
qmkdev=$1 portfolio=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$qmkdev" eval "$portfolio" --training --today 2024-06-17 --save "$work/saved.qmk" > "$work/out"
if ! cmp "$work/out" "$expected"; then
    echo "qmkdev eval differs from $expected:"; diff "$expected" "$work/out" || true; exit 1
fi
"$qmkdev" eval "$work/saved.qmk" --training --today 2024-06-18 > "$work/again"
grep -E '^(LOT|TOTAL)' "$work/out" > "$work/values"
grep -E '^(LOT|TOTAL)' "$work/again" > "$work/values-again"
if ! cmp "$work/values" "$work/values-again"; then
    echo "the saved portfolio values differently:"; diff "$work/values" "$work/values-again"; exit 1
fi
if ! grep -qx 'ESTIMATE	0' "$work/again"; then
    echo "the saved portfolio still needs prices:"; grep ESTIMATE "$work/again"; exit 1
fi
charged=$(awk -F'\t' '$1 == "BILL" && ($2 != 0 || $3 != 0)' "$work/again")
if [ -n "$charged" ]; then
    echo "evaluating the saved portfolio charged again:"; echo "$charged"; exit 1
fi
[ "$(grep -c '^BILL' "$work/again")" -eq 10 ] || { echo "billing lines missing"; exit 1; }
echo "training evaluation ok"
