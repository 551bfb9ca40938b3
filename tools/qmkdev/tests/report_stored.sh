#!/bin/sh
# qmkdev report: the Date of Death report of the portfolio with stored records as plain text
# (its head, a lot line, an accrual line and the totals; no line beyond the usable width), a
# layout whose pages keep no line for rows refused with a message, and the research report of
# a portfolio with stored research items.
# usage: report_stored.sh QMKDEV PORTFOLIO RESEARCH
set -eu
qmkdev=$1 portfolio=$2 research=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# has FILE PATTERN...: some line of the file (CR removed) matches each extended pattern.
has() {
    file=$1; shift
    for pattern in "$@"; do
        if ! tr -d '\r' < "$file" | grep -qE -- "$pattern"; then
            echo "no line matches: $pattern"; tr -d '\r' < "$file"; exit 1
        fi
    done
}

"$qmkdev" report "$portfolio" --today 2024-06-17 --text "$work/dod.txt"
has "$work/dod.txt" 'Date of Death:   03/10/2023' 'Number of Securities: 8' \
    '^ +1\) +120 APPLE INC \(037833100\)$' '^ +Int: 01/15/2023 to 03/10/2023 +229\.17$' \
    '\$562\.17$' '\$117,841\.76$' '^ +Total: \$118,403\.93$'
# Every line ends in CR LF; pages are separated by rule lines only.
if tr -d '\r' < "$work/dod.txt" | awk 'length($0) > 122 { exit 1 }'; then :; else
    echo "a line is wider than 122 characters"; exit 1
fi
if [ "$(grep -c "$(printf '\r')\$" "$work/dod.txt")" -ne "$(wc -l < "$work/dod.txt")" ]; then
    echo "a line does not end in CR LF"; exit 1
fi

printf '[Report.136 Columns, Portrait]\r\nPage.Height=18\r\n' > "$work/short.ini"
if "$qmkdev" report "$portfolio" --today 2024-06-17 --settings "$work/short.ini" \
    --text "$work/short.txt" 2> "$work/short.err"; then
    echo "a page without room for rows was not refused"; exit 1
fi
grep -q 'leaves no room for lot rows on a page' "$work/short.err"

"$qmkdev" report "$research" --type 16 --today 2024-06-17 --text "$work/research.txt"
has "$work/research.txt" \
    '^Date of Death:  03/10/2023 +Report: Date of Death$' \
    '^Research Dates: 09/10/2022 - 03/10/2023 +Number of Securities: 4$' \
    '^   1\) APPLE INC \(037833100\)$' \
    '^ {28}02/01/23  Split +4 for 1 stock split$' '^ {52}Vornix Number: 1234$' \
    '^ {28}12/15/22  Merger +\[ADDITIONAL RESEARCH AVAILABLE FROM FENDRAL VIA SEARCH "#5550"\.\]$' \
    '^ {28}03/01/22  Name +\[HISTORICAL RESEARCH AVAILABLE FROM FENDRAL VIA SEARCH "#7770"\.\]$' \
    '^   2\) COCA COLA CO \(191216100\) +\[NO RELEVANT RESEARCH FOUND\.\]$' \
    '^   3\) APPLE INC \(037833100\) +\[SEE ENTRY 1\.\]$' \
    '^   4\) \[UNKNOWN SECURITY\] \(ZZZ0001\) +\[NO RELEVANT RESEARCH FOUND\.\]$' \
    'Vornix' 'Page 1$'
echo "report ok"
