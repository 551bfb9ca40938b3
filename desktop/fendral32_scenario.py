"""fendral32 on a real display: it starts, Tools > Options opens and closes with Cancel, and
File > Exit ends it with status 0. A log-on that fails names the settings key and the file
where it is read: the scenario writes that key there and, started again, gets past the message
to the connection, until a search answers from the project's protocol peer. Ctrl+C on the
answer's list copies what Edit > Copy copies: all its lines."""
import os
import re
import subprocess
import sys

import xdesk
from xdesk import check, poll

PEER = os.path.join(xdesk.SOURCE_DIR, "comm", "tests", "peers", "protocol_peer.py")
PLACE = re.compile(r'"([^"]+)" in \[Communication\] of (.+) \((main|user) layer\)')
ANSWER = ("read;ok;read;symbols:IBM:INTL%20BUSINESS%20MACHINES:IBMX:IBM%20CREDIT%20CORP;"
          "type:5")


def set_key(path, section, key, value):
    """Sets the key in the section of the INI file (CR LF lines), keeping everything else."""
    lines = []
    if os.path.exists(path):
        with open(path, newline="") as f:
            lines = f.read().splitlines()
    out, inside, done = [], False, False
    for line in lines:
        header = re.match(r"\s*\[(.*)\]\s*$", line)
        if header and inside and not done:
            out.append(f"{key}={value}")
            done = True
        if header:
            inside = header.group(1).strip().lower() == section.lower()
        elif inside and line.split("=", 1)[0].strip().lower() == key.lower():
            if not done:
                out.append(f"{key}={value}")
                done = True
            continue
        out.append(line)
    if not done:
        if not inside:
            out.append(f"[{section}]")
        out.append(f"{key}={value}")
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(out) + "\r\n")


class Fendral:
    def __init__(self, s):
        self.s = s
        self.program = s.program("fendral32", {"fendral32.ini": (
            "[Communication]\nMethod=Internet\nInternet Secure Connection=TRUE\n"
            "Account Code=AC42\n[Privacy]\nSend User=FALSE\n")})

    def start(self):
        self.program.start()
        self.window = self.program.main_window("^Fendral$")
        self.program.wait_log("INIT: Done")  # input before the start-up ends is not taken
        self.s.settled()

    def exit(self):
        self.s.focus(self.window)
        self.s.key("alt+f", "x")
        self.program.expect_clean_exit()

    def search(self):
        """Types a search into the field that has the focus at the start and presses Enter."""
        self.s.type("IBM")
        self.s.key("Return")

    def logon_message(self, step):
        """The box of a failed log-on: its text as the debug log keeps it, closed with Enter."""
        before = len(self.program.log_lines("BOX: "))
        self.search()
        box, _ = self.program.new_window(f"the log-on message {step}")
        self.s.shot(f"log-on message {step}")
        text = poll("the message in the debug log",
                    lambda: self.program.log_lines("BOX: ")[before:], 10)[-1]
        self.s.key("Return")
        self.program.closed(box)
        return text

    def named_place(self, text, key):
        found = PLACE.search(text)
        check(found and found.group(1) == key, f"the message names no {key!r}: {text}")
        path = found.group(2)
        check(os.path.isabs(path), f"the message names no file: {text}")
        return path


def logon_road(s, f, peer_port):
    """Each log-on message names its key and file; the key written there, the next start
    gets past the message to the connection."""
    f.start()
    text = f.logon_message("without a secure host")
    path = f.named_place(text, "Internet Secure Host")
    f.exit()  # the program saves its settings as it ends: the key is written after
    set_key(path, "Communication", "Internet Secure Host", "127.0.0.1")
    f.start()
    text = f.logon_message("with the secure host")
    check("Internet Secure Host" not in text, f"the secure host is still missing: {text}")
    check(any("https://127.0.0.1:443" in line
              for line in f.program.log_lines("TALK: Connecting through the secure tunnel")),
          "no connection through the tunnel was tried")
    f.exit()

    # The plain road: no server address.
    set_key(path, "Communication", "Internet Secure Connection", "FALSE")
    f.start()
    text = f.logon_message("without an address")
    path = f.named_place(text, "Internet Address")
    f.exit()
    set_key(path, "Communication", "Internet Address", "127.0.0.1:12ab")
    f.start()
    text = f.logon_message("with a port that is not one")
    check('"12ab" is not a port' in text, f"the message does not name the port: {text}")
    path = f.named_place(text, "Internet Address")
    f.exit()
    set_key(path, "Communication", "Internet Address", f"127.0.0.1:{peer_port}")


def copy_road(s, f):
    """The answer's list: Edit > Copy and Ctrl+C copy the same lines, all of them."""
    f.start()
    f.search()
    poll("the answer's list", lambda: any(
        "TALK: Connecting to 127.0.0.1" in line for line in f.program.log_lines("TALK: ")), 60)
    s.settled()
    s.shot("the answer")
    s.focus(f.window)
    s.key("alt+e", "c")
    by_menu = poll("the clipboard after Edit > Copy", s.clipboard, 10)
    check("IBM" in by_menu and "IBMX" in by_menu, f"Edit > Copy copied {by_menu!r}")
    s.set_clipboard("before Ctrl+C")
    s.key("ctrl+c")
    by_key = poll("the clipboard after Ctrl+C",
                  lambda: s.clipboard() if s.clipboard() != "before Ctrl+C" else "", 10)
    check(by_key == by_menu, f"Ctrl+C copied {by_key!r}, Edit > Copy {by_menu!r}")
    f.exit()


with xdesk.Scenario("fendral32") as s:
    f = Fendral(s)
    f.start()
    s.shot("start")
    s.key("alt+t", "o")
    options, _ = f.program.new_window("the Options sheet", "^Options$")
    s.settled()
    s.box_shot(options, "options")
    s.key("Escape")
    f.program.closed(options)
    s.shot("options closed")
    s.focus(f.window)
    s.key("alt+f")
    menu, _ = f.program.new_window("the File menu", popup=True)
    s.shot("file menu")
    s.key("x")
    f.program.expect_clean_exit()

    record = os.path.join(s.root, "peer-record")
    peer = subprocess.Popen([sys.executable, PEER, "session", "--script", ANSWER, "--record",
                             record, "--lifetime", "200"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        first = peer.stdout.readline()
        check(first.startswith("PORT "), f"the protocol peer did not start: {first!r}")
        logon_road(s, f, int(first.split()[1]))
        copy_road(s, f)
    finally:
        peer.stdin.close()
        peer.wait(30)
