"""run.sh's start with a display: tolvane32 in Training Mode on a copy of the Training sample
(scripts/start-training.sh, as run.sh runs it) evaluates it without a server (Ctrl+E, the
question's Yes, the preview), ends with File > Exit, and leaves the user's own home exactly as
it was: the settings, documents and registrations of the run stay in its own folder."""
import hashlib
import os

import valuation_road
import xdesk
from xdesk import check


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
    tolvane = s.program("tolvane32", command=[
        os.path.join(xdesk.SOURCE_DIR, "scripts", "start-training.sh"),
        os.path.join(xdesk.BIN_DIR, "tolvane32"), work], temp=os.path.join(work, "tmp"))
    tolvane.start()
    window = tolvane.main_window("^sample-training - Tolvane$")
    tolvane.wait_log("INIT: Done")
    s.settled()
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
