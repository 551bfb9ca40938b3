"""The session's end on a real display: a logout or shutdown sends SIGTERM, a closed terminal
SIGHUP. tolvane32 with a typed change to its portfolio closes as its close box closes it and
saves the change; with the Open dialog up, the dialog is cancelled first and the close follows;
fendral32 ends its session and exits cleanly. Every box answered on the way is pictured and
must be painted (not one colour)."""

import os
import signal

import valuation_road
import xdesk
from xdesk import check

ROAD = valuation_road.Road(
    program="tolvane32", title="Tolvane", settings_file="tolvanes.ini",
    date_keys=None, date_text="20240315", lots=[], report_type=0)


def sample_bytes():
    with open(os.path.join(xdesk.SOURCE_DIR, "valuation", "sample", "sample.qmk"), "rb") as f:
        text = f.read()
    # A Training Mode portfolio, as the program's settings expect.
    return text.replace(b"<portfolio ", b'<portfolio kind="training" ', 1)


def open_with_change(s, v, path, typed):
    """Starts the program on the portfolio and types into its Name field."""
    v.program.start(path)
    v.window = v.program.main_window(f"^estate.* - {ROAD.title}")
    v.program.wait_log("INIT: Done")
    v.click(valuation_road.NAME_FIELD)
    s.key("End")
    s.type(typed)
    s.shot(f"typed {typed.strip()}")


with xdesk.Scenario("session_end") as s:
    v = valuation_road.Valuation(s, ROAD)
    path = os.path.join(v.documents, "estate.qmk")
    with open(path, "wb") as f:
        f.write(sample_bytes())
    lots = valuation_road.read_portfolio(path)["lots"]

    # SIGTERM with a changed portfolio: saved as the close saves it, and a clean exit.
    open_with_change(s, v, path, " Terminated")
    v.program.process.send_signal(signal.SIGTERM)
    v.program.expect_clean_exit()
    saved = valuation_road.read_portfolio(path)
    check(saved["name"] == "Sample Estate Terminated", f"the stored name is {saved['name']!r}")
    check(saved["lots"] == lots, f"the stored lots are {saved['lots']}")
    check(saved["kind"] == "training", f"the stored kind is {saved['kind']!r}")

    # SIGHUP while the Open dialog is up: the dialog goes first, then the same close.
    open_with_change(s, v, path, " Hung up")
    v.menu("ctrl+o")
    dialog, title = v.new_window("the Open dialog", "^Open Portfolio$")
    s.box_shot(dialog, "open dialog up")
    v.program.process.send_signal(signal.SIGHUP)
    v.program.expect_clean_exit()
    # The change typed into the Name field is in the file.
    with open(path, encoding="utf-8") as f:
        text = f.read()
    check("Hung up" in text, f"the typed change is not in the file:\n{text}")
    check(valuation_road.read_portfolio(path)["lots"] == lots, "the lots changed")

    # fendral32 ends its session and exits as File > Exit does.
    fendral = s.program("fendral32")
    fendral.start()
    fendral.main_window("^Fendral$")
    fendral.wait_log("INIT: Done")
    s.shot("fendral32 started")
    fendral.process.send_signal(signal.SIGTERM)
    fendral.expect_clean_exit()
    fendral.wait_log("APP: The session ends", 10)
