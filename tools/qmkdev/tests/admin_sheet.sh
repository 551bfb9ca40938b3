#!/bin/sh
# qmkdev admin sheet: the research program's sheet holds Communication and Billing only, with its
# own bill destination and the two query prices at 39 and 54; the cost-basis program's sheet is
# the expected file; an index outside 0 to 3 is refused.
# usage: admin_sheet.sh QMKDEV EXPECTED_1
set -eu
qmkdev=$1
fail() { echo "admin_sheet: $*"; exit 1; }
tab=$(printf '\t')
research=$("$qmkdev" admin sheet 2)
expected="Communication
${tab}1084${tab}Communication${tab}Internet Proxy Type
${tab}1085${tab}Communication${tab}Internet Proxy Host
${tab}1086${tab}Communication${tab}Internet Proxy Port
Billing
${tab}1116${tab}Billing${tab}Path
${tab}1095${tab}Billing${tab}Send To
${tab}1080${tab}Billing${tab}32${tab}39
${tab}1082${tab}Billing${tab}33${tab}54"
[ "$research" = "$expected" ] || { printf '%s\n' "$research"; fail "sheet 2 differs"; }
"$qmkdev" admin sheet 1 | cmp -s - "$2" || { "$qmkdev" admin sheet 1 | diff "$2" -; fail "sheet 1 differs"; }
for bad in 4 -1 x; do
    if "$qmkdev" admin sheet "$bad" > /dev/null 2>&1; then fail "index $bad accepted"; fi
done
echo ok
