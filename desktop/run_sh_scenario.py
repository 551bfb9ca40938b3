"""run.sh's start with a display: tolvane32 in Training Mode on a copy of the Training sample
(scripts/start-training.sh, as run.sh runs it) evaluates it without a server (Ctrl+E, the
question's Yes, the preview), ends with File > Exit, and leaves the user's own home exactly as
it was: the settings, documents and registrations of the run stay in its own folder. After the
user leaves Training Mode (Tools > Training Mode), the next start is in Training Mode again on
the sample, with the rest of the run's settings kept."""
import hashlib
import os
import re

import valuation_road
import xdesk
from xdesk import check, poll


def snapshot(folder):
    """Every path below the folder with its kind, size, modification time and content hash."""
    entries = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            info = os.lstat(path)
            digest = ""
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            entries[os.path.relpath(path, folder)] = (info.st_mode, info.st_size,
                                                      info.st_mtime_ns, digest)
    return entries


def start_training(s, work, tolvane=None):
    """Starts tolvane32 as run.sh does (again, when given) and waits until its start-up has
    ended."""
    tolvane = tolvane or s.program("tolvane32", command=[
        os.path.join(xdesk.SOURCE_DIR, "scripts", "start-training.sh"),
        os.path.join(xdesk.BIN_DIR, "tolvane32"), work], temp=os.path.join(work, "tmp"))
    tolvane.start()
    window = tolvane.main_window("^sample-training - Tolvane$")
    tolvane.wait_log("INIT: Done")
    s.settled()
    return tolvane, window


def read_settings(work):
    with open(os.path.join(work, "program", "tolvanes.ini"), newline="") as f:
        return f.read()


def training_after_leaving_it(s, work, tolvane):
    """Tools > Training Mode leaves it (the program writes the kind beside itself); the next
    start of the run is in Training Mode on the sample again, and the settings the run keeps
    beside the program (here a folder of the user's choosing) stay."""
    tolvane, window = start_training(s, work, tolvane)
    s.key("alt+t", "t")
    poll("a normal portfolio after leaving Training Mode",
         lambda: not s.title(window).startswith("sample-training"), 30)
    s.shot("Training Mode left")
    s.focus(window)
    s.key("alt+f", "x")
    tolvane.expect_clean_exit()
    left = read_settings(work)
    check(not re.search(r"Portfolio Kind\s*=\s*training", left),
          f"the program kept Training Mode:\n{left}")
    kept = "[Own]\r\nChosen=mine\r\n"
    with open(os.path.join(work, "program", "tolvanes.ini"), "a", newline="") as f:
        f.write(kept)

    tolvane, window = start_training(s, work, tolvane)
    s.shot("Training Mode again")
    s.focus(window)
    s.key("alt+f", "x")
    tolvane.expect_clean_exit()
    settings = read_settings(work)
    documents = os.path.join(work, "home", "Documents")
    check(len(re.findall(r"(?im)^Portfolio Kind\s*=\s*training\r$", settings)) == 1 and
          re.search(r"(?m)^\[Own\]\r\nChosen\s*=\s*mine\r$", settings) and
          re.search(r"(?m)^Path\s*=\s*" + re.escape(documents) + r"\r$", settings),
          f"the run's settings are:\n{settings}")


with xdesk.Scenario("run_sh") as s:
    # The user's own home, with settings and a document of their own.
    os.makedirs(os.path.join(s.home, ".config", "QMK Systems"), exist_ok=True)
    with open(os.path.join(s.home, ".config", "QMK Systems", "registry.ini"), "w") as f:
        f.write("[HKEY_CURRENT_USER\\Software\\QMK Systems\\Tolvane\\Settings]\n")
    with open(os.path.join(s.home, ".config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\ntext/plain=editor.desktop\n")
    with open(os.path.join(s.home, "Documents", "mine.qmk"), "w") as f:
        f.write("<?xml version=\"1.0\"?>\n<kdr application=\"Tolvane/9.2.0\"></kdr>\n")
    before = snapshot(s.home)

    work = os.path.join(s.root, "build-run", "training")
    tolvane, window = start_training(s, work)
    s.shot("training sample")

    s.key("ctrl+e")
    question, _ = tolvane.new_window("the evaluation's question")
    s.settled()
    s.box_shot(question, "evaluation question in Training Mode")
    s.key("alt+y")
    tolvane.closed(question)
    preview, _ = tolvane.new_window("the report's preview", "^Print Preview$", 120)
    s.settled()
    s.shot("preview")
    s.key("Escape")
    tolvane.closed(preview)
    s.focus(window)
    s.key("alt+f", "x")
    tolvane.expect_clean_exit()

    sample = os.path.join(work, "home", "Documents", "sample-training.qmk")
    saved = valuation_road.read_portfolio(sample)
    check(saved["kind"] == "training", f"the sample's kind is {saved['kind']!r}")
    values = valuation_road.engine_values(valuation_road.Road(
        "tolvane32", "Tolvane", "tolvanes.ini", None, None, [], 0), sample)
    check(len(values) == len(saved["lots"]) and all(float(v) > 0 for v in values.values()),
          f"the evaluated sample's values are {values}")
    after = snapshot(s.home)
    changed = sorted(set(before.items()) ^ set(after.items()))
    check(not changed, f"the user's home changed: {changed}")

    training_after_leaving_it(s, work, tolvane)
    check(snapshot(s.home) == after, "the user's home changed on the later starts")
