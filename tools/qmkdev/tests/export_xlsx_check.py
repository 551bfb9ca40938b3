"""Reads the workbooks of export_xlsx.sh back: cells, number formats, footer, print titles."""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
BUILT_IN = {0: "General", 2: "0.00", 4: "#,##0.00"}


def read_book(path):
    with zipfile.ZipFile(path) as z:
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        styles = ET.fromstring(z.read("xl/styles.xml"))
        workbook = z.read("xl/workbook.xml").decode("utf-8")
        strings = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
                strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
    codes = dict(BUILT_IN)
    for fmt in styles.iter("{%s}numFmt" % NS["m"]):
        codes[int(fmt.get("numFmtId"))] = fmt.get("formatCode")
    xfs = styles.find("m:cellXfs", NS)
    formats = [codes.get(int(xf.get("numFmtId", "0")), "?") for xf in xfs.findall("m:xf", NS)]
    cells = {}
    for c in sheet.iter("{%s}c" % NS["m"]):
        if c.find("m:f", NS) is not None:
            raise SystemExit("formula cell " + c.get("r"))
        v = c.find("m:v", NS)
        value = v.text if v is not None else None
        kind = c.get("t", "n")
        if kind == "s":
            value = strings[int(value)]
        elif value is not None:
            value = float(value)
        cells[c.get("r")] = (value, formats[int(c.get("s", "0"))])
    footer = sheet.find("m:headerFooter/m:oddFooter", NS)
    return cells, (footer.text if footer is not None else ""), workbook


def find(cells, text):
    for ref, (value, _) in cells.items():
        if value == text:
            return ref
    raise SystemExit("no cell holds %r" % text)


def split(ref):
    m = re.match(r"([A-Z]+)(\d+)$", ref)
    return m.group(1), int(m.group(2))


def expect(cells, ref, value, fmt=None):
    got = cells.get(ref)
    if got is None or got[0] != value or (fmt is not None and got[1] != fmt):
        raise SystemExit("%s: want %r %r, got %r" % (ref, value, fmt, got))


def check_full(path):
    cells, footer, workbook = read_book(path)
    for text in ("Date of Death: 03/10/2023", "Processing Date: 06/17/2024",
                 "Estate of: Fixture Estate", "Number of Securities: 8"):
        find(cells, text)
    col, row = split(find(cells, "1)"))
    assert col == "A", col
    expect(cells, "B%d" % row, 120.0)
    expect(cells, "C%d" % row, "APPLE INC (037833100)")
    values = [r for r, (v, f) in cells.items()
              if r.startswith("I") and v == 17970.0 and f == "#,##0.00"]
    if not values:
        raise SystemExit("no 17970 in column I formatted #,##0.00")
    col, total = split(find(cells, "Total Value:"))
    assert col == "B", col
    expect(cells, "I%d" % total, 117841.76, "$#,##0.00")
    if "&CPage &P" not in footer:
        raise SystemExit("footer: %r" % footer)
    heading_col, heading_row = split(find(cells, "Shares or Par"))
    titles = re.search(r'_xlnm.Print_Titles"[^>]*>[^<]*!\$(\d+):\$(\d+)<', workbook)
    if not titles:
        raise SystemExit("no rows repeated on each page: " + workbook)
    first, last = int(titles.group(1)), int(titles.group(2))
    if not first <= heading_row < last:
        raise SystemExit("heading row %d outside the repeated rows %d-%d" % (heading_row, first, last))


def check_simple(path):
    cells, _, _ = read_book(path)
    col, row = split(find(cells, "1)"))
    assert col == "A", col
    expect(cells, "B%d" % row, "037833100")
    expect(cells, "C%d" % row, 120.0)
    expect(cells, "D%d" % row, "APPLE INC")
    expect(cells, "E%d" % row, 149.75, "0.000000")
    expect(cells, "F%d" % row, 0.0)
    expect(cells, "G%d" % row, 17970.0)


check_full(sys.argv[1])
check_simple(sys.argv[2])
