#!/bin/sh
# qmkdev export, text formats: every writer's file of the two-lot slice compared byte for byte
# with its golden (written by hand from the layouts, CR LF included); the comma-separated files
# of a portfolio whose names hold commas and quotes read by python's csv module; the XML report
# checked by xmllint; Excel (CSV), Merrill Lynch and XML agreeing with qmkdev rows.
# usage: export_text.sh QMKDEV SLICE HOSTILE GOLDEN_DIR CHECKER
set -eu
qmkdev=$1 golden=$4 checker=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Copies of their own: reading a portfolio locks the file. The slice's title names the files.
slice="$work/export-slice.qmk"
hostile="$work/export-hostile.qmk"
cp "$2" "$slice"
cp "$3" "$hostile"
# A footer of its own: the built-in one names the build.
printf '[Report]\r\nDisclaim.Foot=Footer & <one>{{NEWLINE}}Footer two\r\n' > "$work/user.ini"
export_as() {  # FILE TYPE REPORT OUT
    "$qmkdev" export "$1" --type "$2" --report "$3" --extra B --today 2024-06-17 \
        --settings "$work/user.ini" --out "$4"
}

for case in 1:0:1-cusip-shares.txt 0:0:0-bna706.prn 3:0:3-excel.csv 6:0:6-faster.fao \
            8:0:8-gems.out 9:3:9-market-value.prn 10:0:10-merrill-lynch.csv 11:0:11-ncas.out \
            13:3:13-pnc.dat 14:0:14-pnc-accrual.prn 16:3:16-tedec.rsp 17:0:17-trustware.dat \
            100:0:100-lackner.txt 102:0:102-onesource.prn 18:0:18-xml-report.xml; do
    type=${case%%:*} rest=${case#*:}
    report=${rest%%:*} name=${rest#*:}
    export_as "$slice" "$type" "$report" "$work/$name"
    if ! cmp "$work/$name" "$golden/$name"; then
        diff "$work/$name" "$golden/$name" || true
        exit 1
    fi
done

# A file name outside the code page: the ProBATE header names it in the code page.
named="$work/M$(printf '\303\274')ller $(printf '\303\251').qmk"
cp "$2" "$named"
export_as "$named" 15 0 "$work/named.prn"
expected=$(printf '1,"Estates: M\374ller \351","DOD",')
case $(head -n 1 "$work/named.prn") in
    "$expected"*) ;;
    *) echo "ProBATE header: $(head -n 1 "$work/named.prn")"; exit 1 ;;
esac

# A refused export says what the program says.
if export_as "$slice" 9 0 "$work/refused.prn" 2> "$work/refused.txt"; then
    echo "a Market Value export of the Date of Death was written"; exit 1
fi
grep -qF "Exporting Date of Death Evaluations to Market Value is not supported!" \
    "$work/refused.txt" || { cat "$work/refused.txt"; exit 1; }

# Comma-separated files of the hostile portfolio.
for case in 1:0 3:0 9:3 10:0 13:3 16:3 102:0; do
    export_as "$hostile" "${case%%:*}" "${case#*:}" "$work/hostile-${case%%:*}.csv"
done
python3 "$checker" csv "$work"

# The XML report: versions 1.0 and 1.2, prices converted and not.
"$qmkdev" export "$hostile" --type 18 --report 0 --out "$work/hostile-18.xml"
"$qmkdev" export "$hostile" --type 19 --report 0 --out "$work/hostile-19.xml"
xmllint --noout "$work/18-xml-report.xml" "$work/hostile-18.xml" "$work/hostile-19.xml"
python3 "$checker" xml "$work"

# The same fields as the rows print them.
"$qmkdev" rows "$slice" > "$work/rows.txt"
python3 "$checker" rows "$work"
echo "export text ok"
