"""picker on a real display: brismel32 writes a portfolio (a name typed, Ctrl+S, a file name
typed into the save dialog, closed from the window manager), then picker, copied beside
stand-ins named like the valuation programs, is started on that file and starts the stand-in
brismel32 with the file's absolute path as its only argument."""
import os

import valuation_road
import xdesk
from xdesk import check

STAND_IN = """#!/bin/sh
{ printf '%s\\n' "${0##*/}" "$#"; for a in "$@"; do printf '%s\\n' "$a"; done
} > "$0.part" && mv "$0.part" "$0.record"
"""

with xdesk.Scenario("picker") as s:
    # brismel32 writes the portfolio.
    documents = os.path.join(s.home, "Documents")
    brismel = s.program("brismel32", {"brismel32.ini": "[Input]\nPortfolio Kind=training\n"})
    brismel.start()
    window = brismel.main_window(".* - Brismel$")
    brismel.wait_log("INIT: Done")
    s.settled()
    s.shot("brismel32 start")
    brismel.click(window, valuation_road.NAME_FIELD)
    s.type("Gift of Ann")
    s.key("ctrl+s")
    dialog, title = brismel.new_window("the save dialog")
    s.box_shot(dialog, f"brismel32 {title}")
    portfolio = os.path.join(documents, "gift for picker.qmk")
    s.key("ctrl+a")
    s.type(portfolio)
    s.key("Return")
    brismel.closed(dialog)
    xdesk.wait_file(portfolio)
    s.shot("brismel32 saved")
    s.focus(window)
    s.key("alt+F4")
    brismel.expect_clean_exit()
    check(valuation_road.read_portfolio(portfolio)["application"].startswith("Brismel/"),
          "the file does not name brismel32's program")

    # picker beside stand-ins: the one it starts records how.
    folder = os.path.join(s.root, "launcher")
    picker = s.program("picker", folder=folder)
    for name in ("tolvane32", "brismel32", "quorrin32"):
        path = os.path.join(folder, name)
        with open(path, "w") as out:
            out.write(STAND_IN)
        os.chmod(path, 0o755)
    picker.start("gift for picker.qmk", cwd=documents)
    picker.expect_clean_exit()
    record = os.path.join(folder, "brismel32.record")
    xdesk.wait_file(record, timeout=30)
    with open(record) as f:
        lines = f.read().splitlines()
    check(lines == ["brismel32", "1", portfolio], f"the stand-in was started as {lines}")
    for name in ("tolvane32", "quorrin32"):
        check(not os.path.exists(os.path.join(folder, name + ".record")), f"{name} was started")
    s.shot("picker done")
