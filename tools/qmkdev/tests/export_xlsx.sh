#!/bin/sh
# qmkdev export: the stored-values portfolio as a full and a simple workbook, read back with
# python's zipfile and xml.etree (export_xlsx_check.py); a refused export leaves the file there
# as it was and no temporary file beside it.
# usage: export_xlsx.sh QMKDEV PORTFOLIO CHECKER
set -eu
qmkdev=$1 checker=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of its own: reading a portfolio locks the file against other tests reading it.
portfolio="$work/stored-values.qmk"
cp "$2" "$portfolio"

"$qmkdev" export "$portfolio" --type 4 --report 0 --today 2024-06-17 --out "$work/full.xlsx"
"$qmkdev" export "$portfolio" --type 5 --report 0 --today 2024-06-17 --out "$work/simple.xlsx"
python3 "$checker" "$work/full.xlsx" "$work/simple.xlsx"

printf 'keep me\r\n' > "$work/kept.prn"
cp "$work/kept.prn" "$work/before.prn"
if "$qmkdev" export "$portfolio" --type 9 --report 0 --out "$work/kept.prn" 2> "$work/err"; then
    echo "Market Value of a Date of Death report was not refused"; exit 1
fi
cmp "$work/kept.prn" "$work/before.prn"
if "$qmkdev" export "$portfolio" --type 10 --report 0 --out "$work/kept.prn" 2> "$work/err"; then
    echo "Merrill Lynch without an account answered success"; exit 1
fi
grep -q "An account number is required" "$work/err" || { cat "$work/err"; exit 1; }
cmp "$work/kept.prn" "$work/before.prn"
left=$(ls -A "$work" | grep -c 'tmp$' || true)
[ "$left" = 0 ] || { echo "temporary files left:"; ls -A "$work"; exit 1; }
echo "export ok"
