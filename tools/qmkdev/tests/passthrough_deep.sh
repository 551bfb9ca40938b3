#!/bin/sh
# qmkdev passthrough on a list far deeper than the field can hold: refused with a message and
# exit code 1, never a crash; a list of 128 levels is still read.
# usage: passthrough_deep.sh QMKDEV
set -eu
qmkdev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "passthrough_deep: $*"; exit 1; }

python3 -c 'import sys; sys.stdout.write("a|" * 100000 + "\n")' > "$work/deep.txt"
status=0
"$qmkdev" passthrough "file://$work/deep.txt" > "$work/out" 2> "$work/err" || status=$?
[ "$status" -eq 1 ] || { cat "$work/err"; fail "exit code $status, expected 1"; }
grep -q "The passthrough list has more than 128 levels on line 1 and cannot be used." \
    "$work/err" || { cat "$work/err"; fail "no message"; }
[ ! -s "$work/out" ] || fail "leaves printed for a refused list"

python3 -c 'import sys; sys.stdout.write("|".join(["b"] * 128) + "\n")' > "$work/full.txt"
"$qmkdev" passthrough "file://$work/full.txt" > "$work/out" || fail "128 levels refused"
[ "$(cat "$work/out")" = "$(python3 -c 'print("|".join(["b"] * 128))')" ] || fail "wrong leaf"
echo "passthrough deep ok"
