#!/bin/sh
# qmkdev settings dump on a temporary install tree where one key is set differently at each
# level of the settings files: every line names the layer that won.
# usage: settings_dump.sh QMKDEV
set -eu
qmkdev=$1
work=$(mktemp -d)
# KEEP=1 keeps the tree for a look.
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR" "$work/prog" "$work/install" "$work/data" "$work/solo"
crlf() { sed 's/$/\r/'; }

crlf > "$work/prog/qmk_entr.ini" <<INI
[Enterprise.Install]
Path = $work/install
Data = $work/data
[Enterprise.Group.Sales]
Name = Sales Team
Save = TRUE
[Enterprise.User.Ann]
Name = Ann Smith
Pass = secret
Group = sales
Save = TRUE
[Enterprise.User.bob]
Pass = other
Save = TRUE
[Probe]
K1 = enterprise
K2 = enterprise
K3 = enterprise
K4 = enterprise
INI
crlf > "$work/install/tolvanes.ini" <<INI
[Probe]
K1 = install
K2 = install
K3 = install
INI
crlf > "$work/install/Sales.tvg" <<INI
[Probe]
K1 = group
K2 = group
INI
crlf > "$work/data/Ann.tvu" <<INI
[Probe]
K1 = user
INI
# Files outside the folders that an id such as "../x" would reach.
printf '[Probe]\r\nK1 = outside\r\n' > "$work/x.tvu"

fail() { echo "settings_dump: $*"; exit 1; }
expect() {  # expect FILE LINE: the dump holds the line exactly
    grep -Fxq "$2" "$1" || { echo "missing line: $2"; cat "$1"; fail "unexpected dump"; }
}
tab=$(printf '\t')

"$qmkdev" settings dump --program-folder "$work/prog" --login ANN > "$work/ann" ||
    fail "dump for ANN failed"
expect "$work/ann" "Probe${tab}K1${tab}user${tab}user"
expect "$work/ann" "Probe${tab}K2${tab}group${tab}group"
expect "$work/ann" "Probe${tab}K3${tab}install${tab}install"
expect "$work/ann" "Probe${tab}K4${tab}enterprise${tab}enterprise"
expect "$work/ann" "Billing${tab}Passthrough Label${tab}Passthrough:${tab}default"
expect "$work/ann" "Enterprise.User.Ann${tab}Pass${tab}********${tab}enterprise"
grep -q secret "$work/ann" && fail "a password was shown"
[ "$(cut -f1,2 "$work/ann" | LC_ALL=C sort)" = "$(cut -f1,2 "$work/ann")" ] || fail "not sorted"

"$qmkdev" settings dump --program-folder "$work/prog" --login bob --section probe > "$work/bob" ||
    fail "dump for bob failed"
expect "$work/bob" "Probe${tab}K1${tab}install${tab}install"
[ "$(wc -l < "$work/bob")" -eq 4 ] || { cat "$work/bob"; fail "--section probe gives 4 lines"; }

if "$qmkdev" settings dump --program-folder "$work/prog" --login ../x > "$work/bad" 2>&1; then
    fail "login ../x must be refused"
fi
grep -q outside "$work/bad" && fail "a file outside the folders was read"
[ ! -e "$work/x.tvu.tmp" ] || fail "wrote outside the folders"

if "$qmkdev" settings dump --program-folder "$work/prog" > /dev/null 2>&1; then
    fail "an installation with users needs a login"
fi

# No users: no log-in, the enterprise file's folders are not used, the program's own product
# file is the user layer.
crlf > "$work/solo/qmk_entr.ini" <<INI
[Enterprise.Install]
Path = $work/install
[Enterprise.Group.Sales]
Name = Sales Team
INI
crlf > "$work/solo/tolvanes.ini" <<INI
[Probe]
K1 = data
INI
"$qmkdev" settings dump --program-folder "$work/solo" --login ann --section Probe > "$work/solo.out" ||
    fail "dump without users failed"
expect "$work/solo.out" "Probe${tab}K1${tab}data${tab}data"
[ "$(wc -l < "$work/solo.out")" -eq 1 ] || { cat "$work/solo.out"; fail "install folder was used"; }
# Each product's own defaults: the kind of the identity picks them.
for product in 0 1 2 3; do
    "$qmkdev" settings dump --product "$product" --program-folder "$work/solo" --section Export \
        > "$work/product$product" || fail "dump of product $product failed"
done
expect "$work/product0" "Export${tab}Type${tab}Cusip/Shares${tab}default"
expect "$work/product1" "Export${tab}Type${tab}Excel (XLSX)${tab}default"
expect "$work/product3" "Export${tab}Type${tab}Excel (XLSX)${tab}default"
[ ! -s "$work/product2" ] || { cat "$work/product2"; fail "the research program has export defaults"; }
"$qmkdev" settings dump --product 1 --program-folder "$work/solo" --section "Report.136 Columns, Portrait (CUSIP)" \
    > "$work/basis-cusip" || fail "dump of product 1 failed"
[ ! -s "$work/basis-cusip" ] || fail "the cost-basis program has the CUSIP layout"
"$qmkdev" settings dump --product 3 --program-folder "$work/solo" --section Report > "$work/gift" ||
    fail "dump of product 3 failed"
expect "$work/gift" "Report${tab}Title Default.0${tab}Gift Valuation${tab}default"
echo "settings dump ok"
