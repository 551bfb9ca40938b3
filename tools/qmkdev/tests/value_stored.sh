#!/bin/sh
# qmkdev value: the lots of a portfolio with stored records value to the amounts worked by hand.
# usage: value_stored.sh QMKDEV PORTFOLIO EXPECTED
set -eu
qmkdev=$1 portfolio=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$qmkdev" value "$portfolio" > "$work/out"
if ! cmp "$work/out" "$expected"; then
    echo "qmkdev value differs from $expected:"; diff "$expected" "$work/out" || true; exit 1
fi
echo "stored values ok"
