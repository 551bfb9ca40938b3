#!/bin/sh
# qmkdev eval --product cost on a Training Mode portfolio in "Pricing Date" mode without an
# as-of date: an Appraisal Date run is refused for its missing appraisal date (the cost-basis
# program keeps none), and the program's own run takes the latest lot basis date as the
# portfolio's date, which the saved portfolio keeps.
# usage: eval_cost.sh QMKDEV PORTFOLIO
set -eu
qmkdev=$1 portfolio=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" TMPDIR="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.data"
cp "$portfolio" "$work/cost.qmk"
status=0

message="You must enter an Appraisal Date before you can generate Appraisal Date Evaluation Reports!"
if "$qmkdev" eval "$work/cost.qmk" --training --product cost --type 3 --today 2025-01-01 \
    > "$work/out" 2> "$work/err"; then
    echo "the Appraisal Date run was not refused"; status=1
elif ! grep -qF "$message" "$work/err"; then
    echo "the refusal does not read: $message"; cat "$work/err"; status=1
fi

if ! "$qmkdev" eval "$work/cost.qmk" --training --product cost --today 2025-01-01 \
    --save "$work/saved.qmk" > "$work/out" 2> "$work/err"; then
    echo "the Cost Basis run failed:"; cat "$work/err"; status=1
elif ! grep -q '<portfolio [^>]*date="20210715"' "$work/saved.qmk"; then
    echo "the saved portfolio does not carry the latest basis date:"
    grep '<portfolio' "$work/saved.qmk" || true
    status=1
elif ! grep -q '^TOTAL' "$work/out"; then
    echo "no values printed:"; cat "$work/out"; status=1
fi

[ $status -eq 0 ] && echo "cost evaluation ok"
exit $status
