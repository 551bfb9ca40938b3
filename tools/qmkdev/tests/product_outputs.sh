#!/bin/sh
# The cost-basis program's outputs from the shell: a Training Mode portfolio evaluated with
# --product cost and saved, then its grid check, report, export and rows under the same
# product. The grid shows every priced lot as priced (status 3), and the report, the Excel
# (CSV) export and the rows carry the values the evaluation printed.
# usage: product_outputs.sh QMKDEV PORTFOLIO
set -eu
qmkdev=$1 portfolio=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" TMPDIR="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.data"
cp "$portfolio" "$work/cost.qmk"
status=0

"$qmkdev" eval "$work/cost.qmk" --training --product cost --today 2025-01-01 \
    --save "$work/saved.qmk" > "$work/eval" || { echo "the evaluation failed"; exit 1; }
values=$(awk -F'\t' '$1 == "LOT" { print $2 " " $4 }' "$work/eval")
[ -n "$values" ] || { echo "no lot values:"; cat "$work/eval"; exit 1; }

"$qmkdev" grid check "$work/saved.qmk" --product cost --training > "$work/grid"
if awk -F'\t' '$1 == "CHECK" && $4 != 3 { bad = 1 } END { exit !bad }' "$work/grid"; then
    echo "a priced lot is not shown as priced:"; cat "$work/grid"; status=1
fi
grep -q "^SUMMARY	3	" "$work/grid" || { echo "the summary is not priced:"; cat "$work/grid"; status=1; }
if [ "$(grep -c '^CHECK' "$work/grid")" -ne "$(echo "$values" | wc -l)" ]; then
    echo "the grid does not list every lot:"; cat "$work/grid"; status=1
fi

"$qmkdev" report "$work/saved.qmk" --product cost --training --today 2025-01-01 \
    --text "$work/report.txt" || status=1
"$qmkdev" export "$work/saved.qmk" --product cost --training --type 3 \
    --out "$work/out.csv" || status=1
"$qmkdev" rows "$work/saved.qmk" --product cost --training > "$work/rows" || status=1
echo "$values" | while read -r lot value; do
    # The report prints thousands separators; the export and the rows do not.
    printed=$(printf '%s' "$value" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\([.,]\)/\1,\2\3/;ta')
    grep -q " $printed *.\?\$" "$work/report.txt" ||
        { echo "lot $lot: $printed not in the report"; exit 1; }
    grep -q "^\"$lot\",.*,$value.\?\$" "$work/out.csv" ||
        { echo "lot $lot: $value not in the export"; exit 1; }
    grep -q "^$lot	0	Price.Val	0	$value\$" "$work/rows" ||
        { echo "lot $lot: $value not in the rows"; exit 1; }
done || status=1

if "$qmkdev" grid check "$work/saved.qmk" --product nothing > /dev/null 2>&1; then
    echo "an unknown product was taken"; status=1
fi

[ $status -eq 0 ] && echo "cost outputs ok"
exit $status
