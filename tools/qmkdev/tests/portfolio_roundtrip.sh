#!/bin/sh
# qmkdev save twice gives byte-identical copies, and show of a fixture equals show of its copy
# (of a legacy fixture, the lot's legacy code aside: the XML file has no place for it).
# usage: portfolio_roundtrip.sh QMKDEV FIXTURE
set -eu
qmkdev=$1
fixture=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$qmkdev" save --extract-save "$fixture" "$dir/a.qmk"
"$qmkdev" save --extract-save "$dir/a.qmk" "$dir/b.qmk"
cmp "$dir/a.qmk" "$dir/b.qmk"
"$qmkdev" show "$fixture" > "$dir/fixture.txt"
"$qmkdev" show "$dir/a.qmk" > "$dir/a.txt"
case "$fixture" in
*.qmk) diff "$dir/fixture.txt" "$dir/a.txt" ;;
*)
    # The lot line's eighth column is the legacy code.
    legacy_aside() { awk -F '\t' 'BEGIN { OFS = "\t" } $1 == "lot" { $8 = "" } { print }' "$1"; }
    legacy_aside "$dir/fixture.txt" > "$dir/fixture-aside.txt"
    legacy_aside "$dir/a.txt" > "$dir/a-aside.txt"
    diff "$dir/fixture-aside.txt" "$dir/a-aside.txt"
    ;;
esac
head -c 57 "$dir/a.qmk" | od -c | grep -q '\\r  \\n' || { echo "line 1 does not end with CR LF"; exit 1; }
test -s "$dir/fixture.txt"
