#!/bin/sh
# qmkdev bill dump: a hand-made file of old and current versions gives the expected lines.
# usage: bill_dump.sh QMKDEV FIXTURE EXPECTED
set -eu
qmkdev=$1 fixture=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TZ=UTC "$qmkdev" bill dump "$fixture" > "$work/out"
if ! cmp "$work/out" "$expected"; then
    echo "dump differs from $expected:"; diff "$work/out" "$expected" || true; exit 1
fi
if "$qmkdev" bill dump "$work/missing.QMB" > /dev/null 2>&1; then
    echo "a missing file must fail"; exit 1
fi
echo "bill dump ok"
