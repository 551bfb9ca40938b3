#!/bin/sh
# qmkdev lot clear: lot 1's security has an undated and three dated records, lot 2's one of
# each; clearing lot 1 removes its four records, keeps lot 2's and every lot; a lot that is not
# there ends with an error and writes nothing.
# usage: lot_clear.sh QMKDEV PORTFOLIO
set -eu
qmkdev=$1 portfolio=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$portfolio" "$work/in.qmk"
records() { "$qmkdev" show "$1" | grep "^security	$2	" | wc -l; }
lots() { "$qmkdev" show "$1" | grep -c "^lot	"; }
[ "$(records "$work/in.qmk" 037833100)" -eq 4 ] || { echo "fixture: lot 1 needs 4 records"; exit 1; }
[ "$(records "$work/in.qmk" 191216100)" -eq 2 ] || { echo "fixture: lot 2 needs 2 records"; exit 1; }
removed=$("$qmkdev" lot clear "$work/in.qmk" 1 "$work/out.qmk")
[ "$removed" = 4 ] || { echo "removed $removed records, not 4"; exit 1; }
[ "$(records "$work/out.qmk" 037833100)" -eq 0 ] || { echo "lot 1's records stayed"; exit 1; }
[ "$(records "$work/out.qmk" 191216100)" -eq 2 ] || { echo "lot 2's records went"; exit 1; }
[ "$(lots "$work/out.qmk")" -eq 2 ] || { echo "a lot went"; exit 1; }
if "$qmkdev" lot clear "$work/in.qmk" 9 "$work/none.qmk" > "$work/missing" 2>&1; then
    echo "lot 9 does not exist and must fail"; exit 1
fi
grep -q "has no lot 9" "$work/missing"
[ ! -e "$work/none.qmk" ] || { echo "a failed clear wrote a file"; exit 1; }
echo "lot clear ok"
