"""tolvane32 on a real display never rewrites a portfolio it only opened: a portfolio whose name
holds characters outside the code page opens with one notice naming what it cannot keep, and
its window closed from the window manager leaves the file byte for byte as it was; a read-only
portfolio opened and closed untouched asks nothing and stays as it was."""
import os

import xdesk
from xdesk import check, poll

NAME = "Soci\u00e9t\u00e9 Zo\u00eb \u0141\u00f3d\u017a \u738b"


def portfolio_bytes(name):
    return ('<?xml version="1.0" encoding="utf-8" ?><!-- :1:99 -->\r\n'
            '<kdr version="1.18" application="Tolvane/9.2.0">\r\n'
            f' <portfolio name="{name}" date="20240315" kind="training">\r\n'
            '  <lot number="1" symbol="459200101">\r\n'
            '   <inventory shares="100" />\r\n'
            '  </lot>\r\n'
            ' </portfolio>\r\n'
            '</kdr>\r\n').encode("utf-8")


def colours(picture, window, display):
    """The distinct colours inside the window (every fourth pixel)."""
    x, y, width, height = display.geometry(window)
    return {picture.pixel(px, py) for py in range(y + 2, y + height - 2, 4)
            for px in range(x + 2, x + width - 2, 4)}


with xdesk.Scenario("untouched_close") as s:
    documents = os.path.join(s.home, "Documents")
    settings = {"tolvanes.ini": f"[Input]\nPortfolio Kind=training\n[File]\nPath={documents}\n"
                                "[Popups]\nOld Date=FALSE\n"}
    cases = [("outside the code page", "societe.qmk", NAME, True),
             ("read-only", "archived.qmk", "Archived Estate", False)]
    written = []
    program = s.program("tolvane32", settings)
    for what, file_name, name, notice in cases:
        path = os.path.join(documents, file_name)
        data = portfolio_bytes(name)
        with open(path, "wb") as out:
            out.write(data)
        written.append(file_name)
        if what == "read-only":
            os.chmod(path, 0o444)
        program.start(path)
        # The notice comes during the start, before the main window shows.
        if notice:
            notice_window = s.display.wait_window("^Tolvane$", program.process.pid)
            s.focus(notice_window)
            picture = s.shot(f"{what} notice")
            check(len(colours(picture, notice_window, s.display)) > 1,
                  "the notice is painted in one colour")
            s.key("Return")
            program.closed(notice_window)
        window = program.main_window(".* - Tolvane$")
        program.wait_log("INIT: Done")
        if notice:
            title = s.title(window)
            check(file_name[:-4] not in title, f"the window names the file: {title!r}")
        s.settled()
        s.shot(f"{what} opened")
        s.focus(window)
        s.key("alt+F4")
        program.expect_clean_exit()
        with open(path, "rb") as f:
            check(f.read() == data, f"the {what} portfolio changed on an untouched close")
        files = sorted(n for n in os.listdir(documents)
                       if os.path.isfile(os.path.join(documents, n)))
        check(files == sorted(written), f"the close wrote files: {files}")
