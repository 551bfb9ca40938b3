#!/bin/sh
# qmkdev secret: a sealed text hides the plain one and opens back; a plain stored value reads as
# it stands; the user's key file has mode 0600.
# usage: secret_roundtrip.sh QMKDEV
set -eu
qmkdev=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$TMPDIR"
fail() { echo "FAIL: $*" >&2; exit 1; }

sealed=$("$qmkdev" secret protect hunter2)
case $sealed in *hunter2*) fail "sealed text shows the plain text: $sealed" ;; esac
[ -n "$sealed" ] || fail "nothing sealed"
[ "$("$qmkdev" secret reveal "$sealed")" = hunter2 ] || fail "sealed text does not open back"
[ "$("$qmkdev" secret reveal hunter2)" = hunter2 ] || fail "plain value not read as it stands"
mode=$(stat -c %a "$XDG_CONFIG_HOME/QMK Systems/secret.key")
[ "$mode" = 600 ] || fail "key file mode $mode"
# Another user's key opens nothing.
mv "$XDG_CONFIG_HOME/QMK Systems/secret.key" "$work/old.key"
"$qmkdev" secret protect other > /dev/null
if "$qmkdev" secret reveal "$sealed" 2> /dev/null; then fail "opened under another key"; fi
echo ok
