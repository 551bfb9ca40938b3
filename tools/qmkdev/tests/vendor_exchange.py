#!/usr/bin/env python3
"""qmkdev vendor: each vendor's holdings file exchanged in Training Mode, its answer checked
against what qmkdev eval and qmkdev rows print for the saved portfolio; the failures that must
leave no answer.

usage: vendor_exchange.py QMKDEV FIXTURES [VENDOR...]   (no VENDOR: every one)
"""
import os
import re
import subprocess
import sys
import tempfile

QMKDEV, FIXTURES = sys.argv[1], sys.argv[2]
ONLY = set(sys.argv[3:])
TODAY = "2024-06-17"
FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def run(args):
    return subprocess.run([QMKDEV] + args, capture_output=True, text=True, encoding="latin-1")


def vendor(work, words):
    folder = os.path.join(work, "portfolios")
    program = os.path.join(work, "program")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(program, exist_ok=True)
    return run(["vendor", "--training", "--today", TODAY, "--folder", folder,
                "--program-folder", program] + words)


def lines_of(output, tag):
    return [line.split("\t") for line in output.splitlines() if line.startswith(tag + "\t")]


def fixture(work, name, as_name=None):
    with open(os.path.join(FIXTURES, name), "rb") as source:
        data = source.read()
    path = os.path.join(work, as_name or name)
    with open(path, "wb") as target:
        target.write(data)
    return path


def carries_value(line, value, shares):
    """The line states the value, or the unit price that gives it (formats that write prices;
    fixed-width ones may run numbers together, so prices are also read at four decimals)."""
    numbers = re.findall(r"\d+\.\d+", line) + re.findall(r"\d+\.\d{4}", line)
    return any(abs(float(n) - value) < 0.006 or abs(float(n) * shares - value) < 0.006
               for n in numbers)


def check_answer(case, result, answer_path, report_type, rows_format=None):
    """The answer names every lot of the saved portfolio with the value qmkdev eval gives it."""
    if result.returncode != 0:
        fail("%s: exit %d: %s%s" % (case, result.returncode, result.stdout, result.stderr))
        return None
    saved = lines_of(result.stdout, "PORTFOLIO")
    status = lines_of(result.stdout, "STATUS")
    if not saved or status != [["STATUS", "0", ""]]:
        fail("%s: no saved portfolio or status: %s" % (case, result.stdout))
        return None
    if not os.path.exists(answer_path):
        fail("%s: no answer %s" % (case, answer_path))
        return None
    with open(answer_path, "rb") as f:
        answer = f.read().decode("latin-1").split("\r\n")
    portfolio = saved[0][1]
    evaluated = run(["eval", portfolio, "--training", "--type", str(report_type),
                     "--today", TODAY])
    lots = lines_of(evaluated.stdout, "LOT")
    if evaluated.returncode != 0 or not lots:
        fail("%s: qmkdev eval: %s%s" % (case, evaluated.stdout, evaluated.stderr))
        return None
    fields = {}
    rows = run(["rows", portfolio, "--training", "--type", str(report_type)] +
               (["--format", rows_format] if rows_format else []))
    for lot, _sub, name, _n, text in (l.split("\t", 4) for l in rows.stdout.splitlines()):
        fields.setdefault(lot, {})[name] = text
    for _tag, number, identifier, value, _accrual, *_ in lots:
        line = next((l for l in answer if identifier in l), None)
        if line is None:
            fail("%s: lot %s %s not answered:\n%s" % (case, number, identifier, answer))
            continue
        lot = fields.get(number, {})
        if not carries_value(line, float(value), float(lot.get("Shares", "0") or 0)):
            fail("%s: lot %s: the value %s is not in %r" % (case, number, value, line))
        if rows_format:
            for text in (lot.get("Mean.Mean", "?"), lot.get("Name", "?")):
                if text not in line:
                    fail("%s: lot %s: %r not in %r" % (case, number, text, line))
    return answer


def lackner(work):
    answer = os.path.join(work, "estate.LKO")
    result = vendor(work, ["LACKNER", fixture(work, "estate.LKI"), answer])
    check_answer("LACKNER", result, answer, 0, "Lackner")
    # An input folder and no output path: "LACKNER.LKI" there, the answer in the program folder.
    inbox = os.path.join(work, "inbox")
    os.makedirs(inbox)
    fixture(inbox, "estate.LKI", "LACKNER.LKI")
    result = vendor(work, ["LACKNER", inbox])
    check_answer("LACKNER folder", result, os.path.join(work, "program", "LACKNER.LKO"), 0,
                 "Lackner")


def faster(work):
    source = fixture(work, "estate.LKI", "smith.FAI")
    result = vendor(work, ["FASTER", "APR", source])
    check_answer("FASTER", result, os.path.join(work, "smith.FAO"), 3)


def pnc(work):
    answer = os.path.join(work, "jones.PNO")
    result = vendor(work, ["PNC", fixture(work, "jones.PNI"), "jones.PNO"])
    if check_answer("PNC", result, answer, 3) is not None:
        with open(answer, "rb") as a, open(os.path.join(work, "jones.NOT"), "rb") as b:
            if a.read() != b.read():
                fail("PNC: the NOT copy differs from the answer")


def ncas(work):
    answer = os.path.join(work, "brown.out")
    source = fixture(work, "brown.in")
    # The file has no date: the command line's is the date of death.
    result = vendor(work, ["NCAS", "DOD", "20240315", source, answer])
    check_answer("NCAS", result, answer, 0)
    # The next run of the estate reads the saved portfolio with its date of death: a date on
    # the command line replaces it.
    result = vendor(work, ["NCAS", "DOD", "20240614", source, answer])
    if check_answer("NCAS date", result, answer, 0) is not None:
        shown = run(["show", "--training", lines_of(result.stdout, "PORTFOLIO")[0][1]])
        head = lines_of(shown.stdout, "portfolio")[0]
        serial = run(["date", "serial", "2024-06-14"]).stdout.strip()
        if head.count(serial) != 3:
            fail("NCAS date: the command line's date is not the date of death:\n" + shown.stdout)


def fetcom(work):
    answer = os.path.join(work, "white.OUT")
    result = vendor(work, ["FETCOM", "SPL", fixture(work, "white.IN")])
    # Report type 3: GEMS (Appraisal) gives the appraisal date the gate needs.
    check_answer("FETCOM", result, os.path.join(work, "program", "EPSCOM.OUT"), 3)


def wzane(work):
    source = fixture(work, "green.DAT")
    output = os.path.join(work, "x.txt")
    result = vendor(work, ["WZANE", source, output])
    check_answer("WZANE", result, output + ".VAL", 0)


def failures(work):
    # An empty holdings file: 254, the import's message, no answer.
    empty = os.path.join(work, "empty.in")
    open(empty, "wb").close()
    answer = os.path.join(work, "empty.out")
    result = vendor(work, ["NCAS", "DOD", "20240315", empty, answer])
    if result.returncode != 254 or "STATUS\t-2\tCould not import '" not in result.stdout:
        fail("empty: exit %d: %s" % (result.returncode, result.stdout))
    if "Could not import" not in result.stderr or os.path.exists(answer):
        fail("empty: no message on standard error, or an answer: " + result.stderr)
    # A date that is no calendar day: refused, nothing imported, no answer.
    result = vendor(work, ["NCAS", "DOD", "20240230", fixture(work, "brown.in", "feb.in"),
                           os.path.join(work, "feb.out")])
    if result.returncode == 0 or "Invalid date: 20240230" not in result.stdout:
        fail("invalid date: exit %d: %s" % (result.returncode, result.stdout))
    if os.path.exists(os.path.join(work, "feb.out")) or lines_of(result.stdout, "PORTFOLIO"):
        fail("invalid date: something was imported or answered")


CASES = {"LACKNER": lackner, "FASTER": faster, "PNC": pnc, "NCAS": ncas, "FETCOM": fetcom,
         "WZANE": wzane, "failures": failures}

for name, case in CASES.items():
    if ONLY and name not in ONLY:
        continue
    with tempfile.TemporaryDirectory() as work:
        case(work)

if FAILURES:
    sys.exit(1)
print("ok")
