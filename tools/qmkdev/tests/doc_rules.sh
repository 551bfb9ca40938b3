#!/bin/sh
# qmkdev doc: the proposed file name from the template and the input check's raw list.
# usage: doc_rules.sh QMKDEV
set -eu
qmkdev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
fail() { echo "FAIL: $*" >&2; exit 1; }
portfolio() {  # NAME DATE FILE
    cat > "$3" <<XML
<?xml version="1.0" encoding="utf-8" ?>
<kdr version="1.18" application="Tolvane/9.2.0">
 <portfolio name="$1" date="$2">
  <lot number="1" symbol="IBM" description="Stock"><inventory shares="100" /></lot>
 </portfolio>
</kdr>
XML
}
portfolio Smith 20240305 "$work/dated.qmk"
portfolio Smith 0 "$work/undated.qmk"
portfolio "a/b" 0 "$work/slash.qmk"
portfolio Al 0 "$work/al.qmk"
set_name="Output/Default Filename={{NAME}}{{DATE}}"

[ "$("$qmkdev" doc filename "$work/dated.qmk" --set "$set_name")" = "Smith - 2024-03-05" ] ||
    fail "dated name"
[ "$("$qmkdev" doc filename "$work/undated.qmk" --set "$set_name")" = "Smith" ] ||
    fail "trailing separator not cut"
[ "$("$qmkdev" doc filename "$work/slash.qmk" --set "$set_name")" = "a_b" ] ||
    fail "a '/' from the file reaches the name"
[ -z "$("$qmkdev" doc filename "$work/dated.qmk")" ] || fail "empty template proposes a name"

"$qmkdev" doc check "$work/al.qmk" --set "Input/Field Name=TRUE" --set "Input/Min Name=3" \
    > "$work/check3"
printf '\225 You must provide a Name.\r\n\r\n' > "$work/expected3"
cmp "$work/check3" "$work/expected3" || fail "check list differs"
"$qmkdev" doc check "$work/al.qmk" --set "Input/Field Name=TRUE" --set "Input/Min Name=2" \
    > "$work/check2"
[ ! -s "$work/check2" ] || fail "a long enough name fails"
echo ok
