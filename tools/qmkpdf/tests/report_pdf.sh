#!/bin/sh
# qmkpdf: the sample Training Mode portfolio evaluated by qmkdev, its Date of Death report
# printed to PDF without a display; pdftotext of the PDF holds the lot lines and the totals.
# usage: report_pdf.sh QMKDEV QMKPDF PORTFOLIO
set -eu
qmkdev=$1 qmkpdf=$2 portfolio=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$qmkdev" eval "$portfolio" --training --today 2024-06-17 --save "$work/evaluated.qmk" > /dev/null
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$qmkpdf" "$work/evaluated.qmk" --training --pdf "$work/report.pdf" > "$work/out"
grep -q "report.pdf	1 pages" "$work/out"
pdftotext -layout "$work/report.pdf" "$work/report.txt"
for pattern in '^ +1\) +100 LFHOMN \(IBM\)$' '^Date of Death: +03/15/2024' \
    'Total Value: +\$5,493,640\.62$' 'Total Accrual: +\$697\.50$' 'Total: \$5,494,338\.12$'; do
    if ! grep -qE -- "$pattern" "$work/report.txt"; then
        echo "no line matches: $pattern"; cat "$work/report.txt"; exit 1
    fi
done
echo "report pdf ok"
