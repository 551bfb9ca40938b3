#!/bin/sh
# qmkdev grid: the row commands, the sums and the lot check on a ten-lot portfolio.
# usage: grid_rules.sh QMKDEV
set -eu
qmkdev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
fail() { echo "FAIL: $*" >&2; exit 1; }
{
    echo '<?xml version="1.0" encoding="utf-8" ?>'
    echo '<kdr version="1.18" application="Tolvane/9.2.0">'
    echo ' <portfolio name="Grid" date="20240117">'
    for n in 1 2 3 4 5 6 7 8 9 10; do
        shares=$n
        [ $n -eq 1 ] && shares=0.1
        [ $n -eq 2 ] && shares=0.2
        echo "  <lot number=\"$n\" symbol=\"S$n\"><inventory shares=\"$shares\" /></lot>"
    done
    echo ' </portfolio>'
    echo '</kdr>'
} > "$work/ten.qmk"
lots() { "$qmkdev" grid rows "$work/ten.qmk" "$@" | awk -F'\t' '$1 == "LOT" { printf "%s ", $2 }'; }

[ "$(lots --remove 3-5)" = "1 2 3 4 5 6 7 " ] || fail "remove 3-5"
[ "$(lots --clear 3-5)" = "1 2 6 7 8 9 10 " ] || fail "clear 3-5"
[ "$(lots --insert 2)" = "1 3 4 5 6 7 8 9 10 11 " ] || fail "insert 2"
"$qmkdev" grid rows "$work/ten.qmk" --remove 3-5 | grep -q "^CURRENT	0	3$" || fail "current after remove"
"$qmkdev" grid rows "$work/ten.qmk" --insert 1 --set "Input/Portfolio Maximum=10" --answer no \
    > "$work/declined"
grep -q "^BOX	Lot 50 is in use" "$work/declined" && fail "rows below 50"
"$qmkdev" grid rows "$work/ten.qmk" --up 2 | grep -q "^LOT	1	S2	" || fail "up 2"
"$qmkdev" grid sum "$work/ten.qmk" --rows 1-2 |
    grep -q "^BOX	The sum of the shares in the selected rows is 0.3.$" || fail "sum of rows 1-2"
"$qmkdev" grid sum "$work/ten.qmk" |
    grep -q "^BOX	The sum of all the shares is 52.3.$" || fail "sum of all"
"$qmkdev" grid check "$work/ten.qmk" --set "Input/Show Name=TRUE" > "$work/check"
[ "$(grep -c '^CHECK' "$work/check")" = 10 ] || fail "check lines"
grep -q "^QUEUED	S1-20240117$" "$work/check" || fail "name request"
grep -q "^SUMMARY	1	1	0	0	0	0$" "$work/check" || fail "summary"
"$qmkdev" grid check "$work/missing.qmk" 2> "$work/err" && fail "missing file accepted"
grep -q "cannot read" "$work/err" || fail "missing file message"
echo ok
