"""The harness's own box check on a real display: a picture of a window that another window
covers shows the other window's pixels (there is no compositor), so `Scenario.box_shot` refuses
it; the same window uncovered passes. Two xmessage windows stand in for a box and the window
that lies over it."""
import subprocess

import xdesk
from xdesk import check, poll, need


def xmessage(display, geometry, text, known):
    process = subprocess.Popen([need("xmessage"), "-geometry", geometry, text], env=display.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shown():
        check(process.poll() is None, f"xmessage ended with status {process.returncode}")
        return next((w for w in display.windows("^xmessage$")
                     if w not in known and display.window_kind(w) == "window"), None)
    window = poll(f"the xmessage {text!r}", shown)
    return process, window


with xdesk.Scenario("harness") as s:
    under_process, under = xmessage(s.display, "320x120+100+100", "under", set())
    s.box_shot(under, "alone")
    over_process, over = xmessage(s.display, "200x80+160+130", "over", {under})
    covering = poll("the covering window to be seen over the other",
                    lambda: s.display.windows_over(under), 20)
    check(len(covering) == 1 and "xmessage" in covering[0][1],
          f"the windows over the covered one are {covering}")
    check(not s.display.windows_over(over), "the covering window is said to be covered")
    try:
        s.box_shot(under, "covered")
        refused = False
    except xdesk.ScenarioFailed as failure:
        refused = "lies under other windows" in str(failure)
    check(refused, "a covered window's picture was taken as its own")
    # Moved aside, the window is whole again.
    s.xdotool("windowmove", "--sync", str(over), "700", "600")
    poll("the covering window to move aside", lambda: not s.display.windows_over(under), 20)
    s.box_shot(under, "uncovered")
    for process in (over_process, under_process):
        process.kill()
        process.wait()
