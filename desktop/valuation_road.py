"""The road a user takes through a valuation program (tolvane32, brismel32, quorrin32): a new
Training Mode portfolio, its date typed, two lots typed key by key into the grid, a paste into
the Notes with an empty clipboard, the evaluation started with Ctrl+E from the Name field, the
report's preview with its PDF and Excel files, Save As, File > Exit, and a second start that
reopens the saved file from the recent-file list.

Every file the programs write is read back here by other readers (the portfolio XML by
ElementTree, the PDF by pdftotext, the workbook by zipfile) and compared with the lots typed
and with the values qmkdev's engine computes from the saved portfolio.
"""

import os
import re
import subprocess
import xml.etree.ElementTree as ElementTree
import zipfile

import xdesk
from xdesk import check, poll, wait_file

# The form's controls by object name ("ctl" and the control id).
DATE_FIELD = "ctl5002"      # the date of death or of gift
NAME_FIELD = "ctl5010"
NOTES = "ctl5020"
GRID_CELL = "ctl5021.cell"  # the portfolio grid's current cell


class Road:
    """What differs between the programs on the road."""

    def __init__(self, program, title, settings_file, date_keys, date_text, lots, report_type,
                 extra_cells=(), lot_fields=None, proposals=False):
        self.program = program          # the executable's name
        self.title = title              # the main window's title ends with it
        self.settings_file = settings_file
        self.date_keys = date_keys      # typed into the form's date field (None: it has none)
        self.date_text = date_text      # the portfolio's date as its file stores it
        self.lots = lots                # (identifier, shares) typed into the grid
        self.report_type = report_type  # the report type Ctrl+E evaluates
        self.extra_cells = extra_cells  # typed into the cells after the shares ("" skips one)
        self.lot_fields = lot_fields or {}  # what the extra cells store in each lot
        self.proposals = proposals      # the file dialogs' proposed names are taken as they are


# --- files read back ------------------------------------------------------------------------------

def read_portfolio(path):
    """The portfolio file's kind, date, note and lots (identifier, shares) as stored."""
    root = ElementTree.parse(path).getroot()
    portfolio = root.find("portfolio")
    check(portfolio is not None, f"{path} holds no portfolio")
    lots = [(lot.get("symbol"), lot.find("inventory").get("shares"))
            for lot in portfolio.findall("lot")]
    # Each lot's values of the sibling programs, as "Program/element".
    lot_fields = [{f"{application.get('name')}/{field.tag}": field.text
                   for application in lot.findall("application") for field in application}
                  for lot in portfolio.findall("lot")]
    return {"kind": portfolio.get("kind"), "date": portfolio.get("date"),
            "name": portfolio.get("name"), "note": (portfolio.findtext("note") or ""),
            "lots": lots, "lot_fields": lot_fields, "application": root.get("application")}


def engine_values(road, path):
    """The value of each lot as the engine computes it from the saved, evaluated portfolio."""
    qmkdev = os.path.join(os.path.dirname(xdesk.BIN_DIR), "tools", "qmkdev", "qmkdev")
    out = subprocess.run([qmkdev, "rows", path, "--training", "--type", str(road.report_type)],
                         capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, f"qmkdev rows failed: {out.stderr}")
    values = {}
    for line in out.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) == 5 and parts[2] == "Price.Val":
            values[int(parts[0])] = parts[4]
    return values


def pdf_text(path):
    out = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True,
                         timeout=60)
    check(out.returncode == 0, f"pdftotext failed on {path}: {out.stderr}")
    return out.stdout


def xlsx_texts(path):
    """Every cell text and number of the workbook's sheets."""
    with zipfile.ZipFile(path) as book:
        names = book.namelist()
        shared = []
        if "xl/sharedStrings.xml" in names:
            root = ElementTree.fromstring(book.read("xl/sharedStrings.xml"))
            shared = ["".join(t.text or "" for t in si.iter() if t.tag.endswith("}t"))
                      for si in root if si.tag.endswith("}si")]
        cells = []
        for name in names:
            if not re.match(r"xl/worksheets/sheet\d+\.xml$", name):
                continue
            for cell in ElementTree.fromstring(book.read(name)).iter():
                if not cell.tag.endswith("}c"):
                    continue
                value = next((v.text for v in cell if v.tag.endswith("}v")), None)
                inline = "".join(t.text or "" for t in cell.iter() if t.tag.endswith("}t"))
                if cell.get("t") == "s" and value is not None:
                    cells.append(shared[int(value)])
                elif value is not None:
                    cells.append(value)
                elif inline:
                    cells.append(inline)
        return cells


def money_forms(value):
    """A value as a report may print it: 1234.50 and 1,234.50."""
    number = float(value)
    return {f"{number:.2f}", f"{number:,.2f}"}


# --- the road ------------------------------------------------------------------------------------

class Valuation:
    def __init__(self, scenario, road):
        self.s = scenario
        self.road = road
        self.documents = os.path.join(scenario.home, "Documents")
        settings = {road.settings_file:
                    f"[Input]\nPortfolio Kind=training\n[File]\nPath={self.documents}\n"}
        self.program = scenario.program(road.program, settings)

    def start(self):
        self.program.start()
        self.window = self.program.main_window(f".* - {self.road.title}")
        # The start-up ends by giving the window the focus: typing starts after it.
        self.program.wait_log("INIT: Done")
        self.s.settled()
        return self.window

    def geometry(self):
        return self.s.geometry(self.window)

    def click(self, name, button=1):
        """Clicks the main window's control of that name once the screen has settled."""
        self.s.settled()
        self.program.click(self.window, name, button)

    def new_window(self, what, title=None, timeout=60.0, popup=False):
        return self.program.new_window(what, title, timeout, popup)

    def closed(self, window):
        self.program.closed(window)

    def answer_file_dialog(self, path):
        """Types the whole path into the file dialog's name field (it has the focus) and
        accepts it."""
        self.s.key("ctrl+a")
        self.s.type(path)
        self.s.key("Return")

    def type_date(self):
        self.click(DATE_FIELD)
        self.s.type(self.road.date_keys)
        self.s.shot("date typed")

    def type_lots(self):
        self.click(GRID_CELL)
        for identifier, shares in self.road.lots:
            self.s.type(identifier)
            self.s.key("Return")
            self.s.type(shares)
            self.s.key("Return")
            for text in self.road.extra_cells:
                if text:
                    self.s.type(text)
                self.s.key("Return")
        self.s.shot("lots typed")

    def empty_paste_into_notes(self):
        self.click(NOTES)
        self.s.key("ctrl+v", "shift+Insert")
        self.click(NOTES, button=2)
        self.program.responsive("pastes into the Notes with an empty clipboard")
        self.click(NOTES, button=3)
        menu, _ = self.new_window("the Notes menu", popup=True)
        picture = self.s.shot("notes menu with an empty clipboard")
        # Empty Notes, nothing to undo and an empty clipboard: every item is greyed, so no
        # text of the menu is drawn in black.
        x, y, width, height = self.s.geometry(menu)
        dark = [(px, py) for py in range(y + 2, y + height - 2)
                for px in range(x + 2, x + width - 2) if max(picture.pixel(px, py)) < 90]
        check(not dark, f"the Notes menu has an enabled item (dark pixels at {dark[:3]})")
        self.s.key("Escape")
        self.closed(menu)
        self.click(NOTES)
        self.s.type("Typed note")
        self.s.shot("notes after an empty paste")

    def evaluate_from_name(self, name, path):
        """Ctrl+E with the focus in the Name field: the program asks for a file name first, then
        the evaluation's question; yes opens the report's preview."""
        self.click(NAME_FIELD)
        self.s.type(name)
        self.s.key("ctrl+e")
        box, title = self.new_window("the note that the portfolio needs a file name")
        self.s.box_shot(box, "needs a file name")
        self.s.key("Return")
        self.closed(box)
        dialog, title = self.new_window("the save dialog", "^Save Portfolio$")
        self.s.box_shot(dialog, f"save dialog {title}")
        self.answer_file_dialog(path)
        self.closed(dialog)
        wait_file(path)
        question, title = self.new_window("the evaluation's question")
        self.s.box_shot(question, "evaluation question")
        self.s.key("alt+y")
        self.closed(question)
        preview, title = self.new_window("the report's preview", "^Print Preview$", 120)
        self.s.shot("preview")
        return preview

    def evaluate_again(self):
        """Ctrl+E on the portfolio just evaluated: a box later in the session (the busy window
        has come and gone) asks whether to evaluate it again; Escape answers no."""
        self.menu("ctrl+e")
        box, _ = self.new_window("the question whether to evaluate again",
                                 f"^{self.road.title}$")
        self.s.box_shot(box, "evaluate again")
        self.s.key("Escape")
        self.closed(box)

    def write_from_preview(self, preview, keys, title, path):
        self.s.focus(preview)
        self.s.key(keys)
        dialog, title = self.new_window(f"the dialog {title}", f"^{title}$")
        self.s.box_shot(dialog, f"preview {title}")
        self.answer_file_dialog(path)
        self.closed(dialog)
        wait_file(path)
        self.s.focus(preview)

    def accept_proposal(self, keys, title, folder, what):
        """Opens a file dialog with the keys and takes the name it proposes with Return: the
        file appears in the folder, which exists (the home has no Desktop folder). Answers a
        message box that follows (the export's "exported") with Return; returns the file."""
        before = set(os.listdir(folder))
        self.s.key(*keys)
        dialog, _ = self.new_window(f"the dialog {title}", title)
        self.s.shot(f"proposed {what}")
        self.s.key("Return")
        self.closed(dialog)
        # Not a file still being written under a hidden temporary name.
        fresh = poll(f"the {what} in {folder}",
                     lambda: sorted(n for n in set(os.listdir(folder)) - before
                                    if not n.startswith(".")), 60)
        return wait_file(os.path.join(folder, fresh[0]))

    def preview_proposals_without_desktop(self, preview):
        """The preview's PDF and Excel names propose an existing folder: with no Desktop the
        portfolio's own folder (here the documents folder)."""
        check(not os.path.exists(os.path.join(self.s.home, "Desktop")), "the home has a Desktop")
        self.s.focus(preview)
        pdf = self.accept_proposal(["alt+d"], "^Save PDF$", self.documents, "proposed PDF")
        check(pdf.endswith(".pdf"), f"the proposed PDF is {pdf}")
        self.s.focus(preview)
        xlsx = self.accept_proposal(["alt+e"], "^Save as Excel$", self.documents,
                                    "proposed workbook")
        check(xlsx.endswith(".xlsx"), f"the proposed workbook is {xlsx}")
        self.s.focus(preview)

    def menu(self, *keys):
        self.s.focus(self.window)
        self.s.key(*keys)

    def save_as(self, path):
        self.menu("alt+f", "a")
        dialog, title = self.new_window("the Save As dialog", "^Save Portfolio$")
        self.s.box_shot(dialog, f"save as {title}")
        self.answer_file_dialog(path)
        self.closed(dialog)
        wait_file(path)
        poll("the window title to name the file",
             lambda: self.s.title(self.window).startswith(
                 os.path.splitext(os.path.basename(path))[0] + " - "), 10)

    def exit(self):
        self.menu("alt+f", "x")
        self.program.expect_clean_exit()


def run(road, after=None):
    """The road; after(scenario, valuation), when given, goes on with the program's own steps
    once the road's files are checked."""
    with xdesk.Scenario(road.program) as s:
        v = Valuation(s, road)
        v.start()
        s.shot("start")
        if road.date_keys:
            v.type_date()
        v.type_lots()
        v.empty_paste_into_notes()

        first = os.path.join(v.documents, "estate.qmk")
        preview = v.evaluate_from_name("Smith", first)
        if road.proposals:
            v.preview_proposals_without_desktop(preview)
        pdf = os.path.join(v.documents, "estate report.pdf")
        xlsx = os.path.join(v.documents, "estate report.xlsx")
        v.write_from_preview(preview, "alt+d", "Save PDF", pdf)
        v.write_from_preview(preview, "alt+e", "Save as Excel", xlsx)
        s.key("Escape")
        v.closed(preview)
        s.shot("preview closed")
        v.evaluate_again()

        second = os.path.join(v.documents, "estate copy.qmk")
        v.save_as(second)
        s.shot("saved as")
        v.exit()

        # The files, read back by readers of their own.
        saved = read_portfolio(second)
        check(saved["kind"] == "training", f"the portfolio's kind is {saved['kind']!r}")
        check(saved["date"] == road.date_text, f"the stored date is {saved['date']!r}")
        check(saved["name"] == "Smith", f"the stored name is {saved['name']!r}")
        check(saved["note"].strip() == "Typed note", f"the stored note is {saved['note']!r}")
        check(saved["lots"] == list(road.lots), f"the stored lots are {saved['lots']}")
        for fields in saved["lot_fields"]:
            check(all(fields.get(k) == v for k, v in road.lot_fields.items()),
                  f"a lot stores {fields}, expected {road.lot_fields}")
        values = engine_values(road, second)
        check(sorted(values) == list(range(1, len(road.lots) + 1)),
              f"the engine valued lots {sorted(values)}")
        text = pdf_text(pdf)
        cells = xlsx_texts(xlsx)
        for number, (identifier, _) in enumerate(road.lots, 1):
            forms = money_forms(values[number])
            check(identifier in text, f"{identifier} is not in the PDF:\n{text}")
            check(any(f in text for f in forms), f"{forms} not in the PDF:\n{text}")
            check(any(identifier in c for c in cells),
                  f"{identifier} is not in the workbook: {cells}")
            check(any(abs(float(c) - float(values[number])) < 0.005
                      for c in cells if re.fullmatch(r"-?[0-9.]+", c)),
                  f"{values[number]} is not a number of the workbook: {cells}")

        # Started again: the file comes back from the recent-file list, both lots whole.
        v.start()
        s.shot("second start")
        v.menu("alt+f")
        s.shot("file menu with recent files")
        s.key("1")
        poll("the recent file to open",
             lambda: "estate copy" in s.title(v.window), 30)
        s.shot("reopened from the recent-file list")
        v.exit()
        check(read_portfolio(second)["lots"] == list(road.lots), "the lots changed on reopening")
        if after:
            after(s, v)
