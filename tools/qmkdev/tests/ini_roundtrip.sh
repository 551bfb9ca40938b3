#!/bin/sh
# qmkdev ini roundtrip: the first pass gives the expected bytes, a second pass changes nothing.
# usage: ini_roundtrip.sh QMKDEV FIXTURE EXPECTED
set -eu
qmkdev=$1 fixture=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$qmkdev" ini roundtrip "$fixture" > "$work/first"
"$qmkdev" ini roundtrip "$work/first" > "$work/second"
if ! cmp "$work/first" "$expected"; then
    echo "first round trip differs from $expected:"; od -c "$work/first" | head -40; exit 1
fi
if ! cmp "$work/first" "$work/second"; then
    echo "second round trip is not byte-identical"; exit 1
fi
if "$qmkdev" ini roundtrip "$work/missing.ini" > /dev/null 2>&1; then
    echo "a missing file must fail"; exit 1
fi
echo "ini round trip ok"
