#!/bin/sh
# qmkdev admin on a temporary installation: an edit run writes the enterprise file as written by
# hand below (passwords as hashes that match), the list is sorted without case, options set at
# each level show in the settings the programs build, a user's own file cannot move where its
# options are saved, deleting a group and a user removes the current program's files only, and
# a refusal leaves every file as it was.
# usage: admin_edit.sh QMKDEV
set -eu
qmkdev=$1
work=$(mktemp -d)
# KEEP=1 keeps the tree for a look.
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR" "$work/prog" "$work/data" "$work/elsewhere"
prog=$work/prog
crlf() { sed 's/$/\r/'; }
fail() { echo "admin_edit: $*"; exit 1; }
tab=$(printf '\t')
expect() {  # expect FILE LINE: the file holds the line exactly
    grep -Fxq "$2" "$1" || { echo "missing line: $2"; grep -E "^(Probe|Export)" "$1"; fail "unexpected output"; }
}

"$qmkdev" admin edit --program-folder "$prog" \
    "install|Main Office|Pat Admin|ext. 12|$work/data" \
    "group|sales|Sales Team" "group|Alpha|" \
    "user|bob|Bob Jones|Secret1|Sales" "user|Ann|Ann Smith|Pw2|[none]" || fail "edit failed"
crlf > "$work/expected.ini" <<INI
[Enterprise.Install]
Name = Main Office
Admin = Pat Admin
Contact = ext. 12
Data = $work/data

[Enterprise.Group.sales]
Save = TRUE
Name = Sales Team

[Enterprise.Group.Alpha]
Save = TRUE

[Enterprise.User.bob]
Name = Bob Jones
Pass = HASH
Save = TRUE
Group = Sales

[Enterprise.User.Ann]
Name = Ann Smith
Pass = HASH
Save = TRUE
INI
hash='\$pbkdf2-sha512\$210000\$[A-Za-z0-9+/=]*\$[A-Za-z0-9+/=]*'
sed "s|^Pass = $hash\r\$|Pass = HASH\r|" "$prog/qmk_entr.ini" > "$work/masked.ini"
cmp -s "$work/expected.ini" "$work/masked.ini" || {
    diff "$work/expected.ini" "$work/masked.ini"; fail "enterprise file differs"; }
[ "$(stat -c %a "$prog/qmk_entr.ini")" = 644 ] || fail "the enterprise file is not 0644"
"$qmkdev" admin login --program-folder "$prog" BOB Secret1 > /dev/null || fail "bob's password"
"$qmkdev" admin login --program-folder "$prog" ann Pw2 > /dev/null || fail "Ann's password"
if "$qmkdev" admin login --program-folder "$prog" bob secret1 > /dev/null 2>&1; then
    fail "a password in other case matched"
fi

"$qmkdev" admin list --program-folder "$prog" > "$work/list" || fail "list failed"
printf 'group\tAlpha\t\ngroup\tsales\tSales Team\nuser\tAnn\tAnn Smith\t[None]\nuser\tbob\tBob Jones\tsales\n' \
    > "$work/list.expected"
cmp -s "$work/list.expected" "$work/list" || { diff "$work/list.expected" "$work/list"; fail "list"; }

# A refusal: nothing written.
cp "$prog/qmk_entr.ini" "$work/before.ini"
if "$qmkdev" admin edit --program-folder "$prog" "group|North|" "group|../x|Evil" 2> "$work/refusal"; then
    fail "an id that leaves its folder was taken"
fi
grep -q "Illegal argument" "$work/refusal" || { cat "$work/refusal"; fail "no refusal text"; }
cmp -s "$work/before.ini" "$prog/qmk_entr.ini" || fail "a refused edit changed the file"

# Options at each level, seen as the programs build their settings.
"$qmkdev" admin set --program-folder "$prog" --product 0 --level install "Export|Type|Excel (XLSX)" \
    "Probe|K1|install" "Probe|K2|install" "Probe|K3|install" || fail "set install"
"$qmkdev" admin set --program-folder "$prog" --product 0 --level group=SALES \
    "Probe|K1|group" "Probe|K2|group" || fail "set group"
"$qmkdev" admin set --program-folder "$prog" --product 0 --level user=bob "Probe|K1|user" ||
    fail "set user"
"$qmkdev" settings dump --product 0 --program-folder "$prog" --login bob > "$work/dump" ||
    fail "dump failed"
expect "$work/dump" "Probe${tab}K1${tab}user${tab}user"
expect "$work/dump" "Probe${tab}K2${tab}group${tab}group"
expect "$work/dump" "Probe${tab}K3${tab}install${tab}install"
expect "$work/dump" "Export${tab}Type${tab}Excel (XLSX)${tab}install"
grep -q "^Type = Excel (XLSX)" "$prog/tolvanes.ini" || fail "Excel (XLSX) not stored for Tolvane"

# The user's own file names another data folder: its options are still saved where the
# enterprise file says.
printf '[Enterprise.Install]\r\nData = %s\r\nPath = %s\r\n' "$work/elsewhere" "$work/elsewhere" \
    >> "$work/data/bob.tvu"
"$qmkdev" admin set --program-folder "$prog" --product 0 --level user=bob "Probe|K4|user" ||
    fail "set user again"
grep -q "^K4 = user" "$work/data/bob.tvu" || fail "bob's options not saved in the data folder"
[ -z "$(ls "$work/elsewhere")" ] || fail "wrote into the folder a user file named"

# Deleting: the estate program's files go, the research program's stay.
for f in "$prog/sales.fdg" "$work/data/bob.fdu"; do printf '[Probe]\r\nK = v\r\n' > "$f"; done
[ -e "$prog/sales.tvg" ] && [ -e "$work/data/bob.tvu" ] || fail "options files missing"
"$qmkdev" admin edit --program-folder "$prog" "delete-group|Sales" "delete-user|BOB" ||
    fail "delete failed"
[ ! -e "$prog/sales.tvg" ] || fail "the group's Tolvane file stayed"
[ ! -e "$work/data/bob.tvu" ] || fail "the user's Tolvane file stayed"
[ -e "$prog/sales.fdg" ] && [ -e "$work/data/bob.fdu" ] || fail "fendral32's files were deleted"
"$qmkdev" admin list --program-folder "$prog" > "$work/list2" || fail "list failed"
printf 'group\tAlpha\t\nuser\tAnn\tAnn Smith\t[None]\n' > "$work/list2.expected"
cmp -s "$work/list2.expected" "$work/list2" || { diff "$work/list2.expected" "$work/list2"; fail "list after delete"; }
echo "admin edit ok"
