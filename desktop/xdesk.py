"""What every desktop scenario shares: a private X server (Xvfb) with a small window manager,
the program under test started from a folder of its own with a private home, real input through
XTest (xdotool), waits that poll for a window or a file, and a PNG of every step under the
build's ui-demo/desktop/<scenario>/.

Controls are found by their object names, never by the pixels they paint: the programs run
with the control map test hook on (platform/ui/control_map.h), and on each request (SIGUSR1)
write the named controls of their windows with their screen rectangles to their debug log.

A scenario is a script that runs `with Scenario("name") as s:`; any failure ends it with exit
status 1 and a last picture of the screen. A missing X server or xdotool fails it too: these
tests never skip.
"""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("QMK_SOURCE_DIR", os.path.dirname(HERE))
BIN_DIR = os.environ.get("QMK_BIN_DIR", os.path.join(SOURCE_DIR, "build", "bin"))
DEMO_DIR = os.environ.get("QMK_DESKTOP_DEMO_DIR",
                          os.path.join(os.path.dirname(BIN_DIR), "ui-demo", "desktop"))
SCREEN = (1280, 1024)
KEY_DELAY_MS = "40"


class ScenarioFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise ScenarioFailed(message)


def need(tool):
    path = shutil.which(tool)
    check(path, f"{tool} is missing: scripts/install-deps.sh installs it")
    return path


def poll(what, probe, timeout=30.0, interval=0.1):
    """Calls probe until it returns something true and returns that; fails after timeout."""
    end = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > end:
            raise ScenarioFailed(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def wait_file(path, timeout=60.0):
    """Waits until the file exists and its size has stayed the same for a moment."""
    last = [-1]

    def settled():
        if not os.path.isfile(path):
            return False
        size = os.path.getsize(path)
        done = size > 0 and size == last[0]
        last[0] = size
        return done

    poll(f"the file {path}", settled, timeout, 0.2)
    return path


# --- pictures: the screen read through libX11, written as PNG without outside tools ---------

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class Picture:
    """An RGB picture of a screen area; pixel(x, y) gives (r, g, b)."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
                        for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def grab_screen(display_name):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    check(display, f"cannot open the display {display_name}")
    try:
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), 0, 0, SCREEN[0],
                              SCREEN[1], 0xFFFFFFFF, 2)  # ZPixmap
        check(image, "XGetImage failed")
        im = image.contents
        check(im.bits_per_pixel == 32, f"unexpected {im.bits_per_pixel} bits per pixel")
        raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        width, height, stride = im.width, im.height, im.bytes_per_line
        x11.XDestroyImage(image)
    finally:
        x11.XCloseDisplay(display)
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = raw[y * stride:y * stride + width * 4]
        # Little-endian 0x00RRGGBB pixels: bytes B, G, R, X.
        rgb[y * width * 3 + 0:(y + 1) * width * 3:3] = row[2::4]
        rgb[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
        rgb[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
    return Picture(width, height, bytes(rgb))


# --- controls as the program's control map reports them --------------------------------------

CONTROL_MAP_VARIABLE = "QMK_TEST_CONTROL_MAP"


class Control:
    """A control of a window: its rectangle on the screen and its state."""

    def __init__(self, name, x, y, width, height, state):
        self.name = name
        self.x, self.y, self.width, self.height = x, y, width, height
        self.state = state.split(",")

    @property
    def middle(self):
        return self.x + self.width // 2, self.y + self.height // 2

    @property
    def enabled(self):
        return "disabled" not in self.state

    def __repr__(self):
        return f"{self.name}({self.x}, {self.y}, {self.width}, {self.height}, {self.state})"


def window_controls(lines, window):
    """The controls of the window (an X window id) in one map's lines: {name: [Control]}."""
    controls = {}
    for line in lines:
        # CONTROLS: <pid> <n> control <window> <name> <x> <y> <w> <h> <state>
        words = line.split(" ")
        if len(words) == 11 and words[3] == "control" and int(words[4]) == window:
            controls.setdefault(words[5], []).append(
                Control(words[5], *(int(w) for w in words[6:10]), words[10]))
    return controls


# --- the X server, the window manager and input --------------------------------------------

class Display:
    """Xvfb on a display number it picks itself, with openbox for focus and placement."""

    def __init__(self, workdir):
        self.workdir = workdir
        xvfb = need("Xvfb")
        need("xdotool")
        need("openbox")
        read_end, write_end = os.pipe()
        self.xvfb_log = open(os.path.join(workdir, "xvfb.log"), "wb")
        self.xvfb = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self.xvfb_log, stderr=subprocess.STDOUT)
        os.close(write_end)
        number = b""
        end = time.monotonic() + 30
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
            check(ready, "Xvfb did not report its display")
            data = os.read(read_end, 16)
            check(data, "Xvfb ended before reporting its display")
            number += data
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = {"DISPLAY": self.name, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        wm_home = os.path.join(workdir, "wm-home")
        os.makedirs(wm_home, exist_ok=True)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"],
                                   env=dict(self.env, HOME=wm_home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        poll("the window manager", lambda: "window id" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_status=False))

    def close(self):
        for process in (self.wm, self.xvfb):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.xvfb_log.close()

    def run(self, argv, check_status=True):
        done = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=60)
        if check_status and done.returncode != 0:
            raise ScenarioFailed(f"{' '.join(argv)} failed: {done.stderr.strip()}")
        return done.stdout

    def xdotool(self, *args, check_status=True):
        return self.run(["xdotool", *args], check_status)

    # Windows are found by title, a regular expression as xdotool's search takes it.
    def windows(self, title=None, pid=None):
        """The visible windows whose title matches (any window of the process without one)."""
        args = ["search", "--onlyvisible"]
        if pid is not None and title is not None:
            args.append("--all")  # both, not either (xdotool's default)
        if pid is not None:
            args += ["--pid", str(pid)]
        if title is not None:
            args += ["--name", title]
        out = self.xdotool(*args, check_status=False)
        return [int(w) for w in out.split()]

    def wait_window(self, title, pid=None, timeout=60.0):
        return poll(f"a window titled /{title}/", lambda: self.windows(title, pid), timeout)[-1]

    def wait_gone(self, window, timeout=30.0):
        def gone():
            out = self.xdotool("getwindowname", str(window), check_status=False)
            if not out:
                return True
            visible = self.xdotool("search", "--onlyvisible", "--name", ".*", check_status=False)
            return str(window) not in visible.split()
        poll(f"window {window} to close", gone, timeout)

    def title(self, window):
        return self.xdotool("getwindowname", str(window), check_status=False).strip()

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                int(values["HEIGHT"]))

    def windows_over(self, window):
        """The shown windows stacked above the window's frame that cover part of its client
        area, as (id, name): without a compositor a picture of the screen shows them instead."""
        tree = self.run(["xwininfo", "-root", "-tree"])
        # The root's children, top of the stack first, each with the windows nested in it.
        tops = []
        for line in tree.splitlines():
            found = re.match(r"^( +)(0x[0-9a-f]+) (.*?)\s+\d+x\d+[-+]\d+[-+]\d+\s+"
                             r"([-+]\d+)([-+]\d+)$", line)
            if not found:
                continue
            depth, wid = len(found.group(1)), int(found.group(2), 16)
            if not tops or depth <= tops[0][0]:
                tops.append([depth, wid, found.group(3), {wid}])
            else:
                tops[-1][3].add(wid)
                if tops[-1][2].startswith("(has no name)") and found.group(3).startswith('"'):
                    tops[-1][2] = found.group(3)  # a frame is named after its client
        own = next((i for i, top in enumerate(tops) if window in top[3]), None)
        check(own is not None, f"window {window} is not in the window tree")
        x, y, width, height = self.geometry(window)
        over = []
        for _, wid, name, _ in tops[:own]:
            info = self.run(["xwininfo", "-id", str(wid)], check_status=False)
            if "Map State: IsViewable" not in info:
                continue
            values = {key: int(value) for key, value in re.findall(
                r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", info)}
            left, top = values["Absolute upper-left X"], values["Absolute upper-left Y"]
            if left < x + width and x < left + values["Width"] and \
                    top < y + height and y < top + values["Height"]:
                over.append((wid, name))
        return over

    def window_kind(self, window):
        """The window's kind: "popup" for a menu, tool tip or completion list (a window the
        window manager does not place or focus), "window" for any other; None when it is not
        shown (any more)."""
        out = self.run(["xwininfo", "-id", str(window)], check_status=False)
        if "Map State: IsViewable" not in out:
            return None
        return "popup" if "Override Redirect State: yes" in out else "window"

    def focus(self, window):
        # Asked again while it is not there: a window manager may turn a request from a newly
        # mapped window down while another program's window has the focus.
        def active():
            if self.xdotool("getactivewindow", check_status=False).strip() == str(window):
                return True
            self.xdotool("windowactivate", "--sync", str(window), check_status=False)
            return self.xdotool("getactivewindow", check_status=False).strip() == str(window)
        poll(f"the focus on window {window}", active, 20)

    def key(self, *combos):
        """Presses each key combination in turn (xdotool's names: ctrl+e, Return, alt+f)."""
        self.xdotool("key", "--delay", KEY_DELAY_MS, *combos)

    def type(self, text):
        """Types the text key by key."""
        self.xdotool("type", "--delay", KEY_DELAY_MS, text)

    def click_at(self, x, y, button=1):
        """A real click at the screen point (x, y)."""
        self.xdotool("mousemove", str(x), str(y), "click", str(button))

    def grab(self):
        return grab_screen(self.name)

    def clipboard(self):
        """The text the clipboard holds now (xclip asks its owner, as a paste does)."""
        need("xclip")
        return self.run(["xclip", "-selection", "clipboard", "-o"], check_status=False)

    def set_clipboard(self, text):
        """Puts the text on the clipboard; xclip holds it until another program takes the
        clipboard."""
        need("xclip")
        holder = subprocess.Popen(["xclip", "-selection", "clipboard"], env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        holder.communicate(text.encode(), timeout=30)
        poll("the clipboard to hold the text", lambda: self.clipboard() == text, 10)

    def settled(self, timeout=20.0):
        """Waits until the screen stays the same between two looks (a window that is still
        being laid out or painted moves its widgets); returns the last picture."""
        last = [None]

        def still():
            picture = self.grab()
            same = last[0] is not None and picture.rgb == last[0].rgb
            last[0] = picture
            return picture if same else None
        return poll("the screen to settle", still, timeout, 0.25)


# --- the program under test ------------------------------------------------------------------

class Program:
    """A copy of a built program in a folder of its own (so settings can stand beside it), run
    with a private home and the xcb platform on the scenario's display."""

    def __init__(self, scenario, name, settings=None, folder=None, command=None, temp=None):
        self.scenario = scenario
        self.name = name
        self.command = command  # started instead of the copy (a script that execs the program)
        self.temp = temp or os.path.join(scenario.home, "tmp")  # where its debug log goes
        self.folder = folder or os.path.join(scenario.root, "program")
        os.makedirs(self.folder, exist_ok=True)
        self.path = os.path.join(self.folder, name)
        if not command and not os.path.exists(self.path):
            try:  # a link is enough where the build and the scenario share a file system
                os.link(os.path.join(BIN_DIR, name), self.path)
            except OSError:
                shutil.copy2(os.path.join(BIN_DIR, name), self.path)
        for file_name, text in (settings or {}).items():
            with open(os.path.join(self.folder, file_name), "w", newline="") as out:
                out.write(text.replace("\n", "\r\n"))
        self.process = None
        self.runs = 0
        self.known = set()
        self.map_requests = 0

    def start(self, *args, env=None, cwd=None):
        self.runs += 1
        log = os.path.join(self.scenario.root, f"{self.name}-{self.runs}.log")
        self.log_path = log
        self.log = open(log, "wb")
        self.process = subprocess.Popen([*(self.command or [self.path]), *args],
                                        env=self.scenario.program_env(env),
                                        cwd=cwd or self.scenario.home, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.map_requests = 0
        return self.process.pid

    def wait_log(self, text, timeout=60.0):
        """Waits until the program's debug log (QMKDEBUG_* below its temporary folder) holds
        the text, counting only what this run wrote."""
        def logged():
            for folder, _, files in os.walk(self.temp):
                for name in files:
                    if name.startswith("QMKDEBUG_"):
                        with open(os.path.join(folder, name), errors="replace") as f:
                            if f.read().count(text) >= self.runs:
                                return True
            return False
        poll(f"{text!r} in {self.name}'s debug log", logged, timeout, 0.2)

    def log_lines(self, prefix):
        """The lines of the program's debug logs that begin (after the time stamp) with the
        prefix, in the order written."""
        found = []
        for folder, _, files in os.walk(self.temp):
            for name in sorted(files):
                if name.startswith("QMKDEBUG_"):
                    with open(os.path.join(folder, name), errors="replace") as f:
                        found += [line[line.index(prefix):].rstrip("\r\n") for line in f
                                  if prefix in line]
        return found

    def control_map(self):
        """The lines of a fresh control map: the program is asked for one (SIGUSR1, once its
        map listens) and its numbered answer is read from the debug log."""
        prefix = f"CONTROLS: {self.process.pid} "
        poll(f"{self.name}'s control map to listen",
             lambda: self.check_running("its control map") or
             prefix + "ready" in self.log_lines(prefix))
        self.map_requests += 1
        os.kill(self.process.pid, signal.SIGUSR1)
        wanted = self.map_requests

        def answered():
            self.check_running("its control map")
            lines = self.log_lines(prefix)
            for line in lines:
                words = line.split(" ")
                if words[3:5] == ["end", "request"] and int(words[5]) >= wanted:
                    return [other for other in lines if other.split(" ")[2] == words[2]]
            return None
        return poll(f"{self.name}'s control map, request {wanted}", answered, 30, 0.1)

    def control(self, window, name, enabled=True, timeout=30.0):
        """The window's control of that object name, once the program maps it (and, when
        asked, enables it)."""
        last = [{}]

        def found():
            last[0] = window_controls(self.control_map(), window)
            matches = last[0].get(name, [])
            check(len(matches) <= 1, f"{len(matches)} controls are named {name}: {matches}")
            if matches and (matches[0].enabled or not enabled):
                return matches[0]
            return None
        try:
            return poll(f"the control {name} in window {window}", found, timeout, 0.2)
        except ScenarioFailed as failure:
            raise ScenarioFailed(f"{failure}; the window maps {sorted(last[0])}")

    def click(self, window, name, button=1):
        """A real click in the middle of the window's control of that name."""
        self.scenario.display.click_at(*self.control(window, name).middle, button)

    def main_window(self, title, timeout=60.0):
        """Waits for the program's first window with that title and gives it the focus."""
        display = self.scenario.display
        window = display.wait_window(title, self.process.pid, timeout)
        display.focus(window)
        self.known = set(display.windows(pid=self.process.pid))
        return window

    def new_window(self, what, title=None, timeout=60.0, popup=False):
        """Waits for a window of the program that was not there before (with a title that
        matches the expression, when given): a menu when popup is true, else a window the
        window manager places, which gets the focus; returns (id, title). A shown window of
        the other kind (a file dialog's completion list that lingers) is passed over."""
        display = self.scenario.display
        kind = "popup" if popup else "window"

        def appeared():
            self.check_running(what)
            for w in reversed(display.windows(pid=self.process.pid)):
                if w not in self.known and (title is None or re.search(title, display.title(w))) \
                        and display.window_kind(w) == kind:
                    return w
            return None
        window = poll(what, appeared, timeout)
        self.known.add(window)
        if not popup:
            display.focus(window)
        return window, display.title(window)

    def closed(self, window, timeout=30.0):
        self.scenario.display.wait_gone(window, timeout)
        self.known.discard(window)

    def check_running(self, what):
        code = self.process.poll()
        check(code is None, f"{self.name} ended with status {code} waiting for {what}:\n"
              f"{self.output()[-3000:]}")

    def responsive(self, what, menu_key="alt+f"):
        """The program still answers after what was done: a menu of its opens and closes."""
        display = self.scenario.display
        display.key(menu_key)
        menu, _ = self.new_window(f"a menu after {what}", timeout=10, popup=True)
        display.key("Escape")
        self.closed(menu)

    def output(self):
        with open(self.log_path, "r", errors="replace") as f:
            return f.read()

    def wait_exit(self, timeout=60.0):
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioFailed(f"{self.name} did not end within {timeout:.0f} s")
        self.log.close()
        return code

    def expect_clean_exit(self, timeout=60.0):
        code = self.wait_exit(timeout)
        check(code == 0, f"{self.name} ended with status {code}:\n{self.output()[-3000:]}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
            self.log.close()


# --- the scenario ------------------------------------------------------------------------------

class Scenario:
    def __init__(self, name):
        self.name = name
        self.steps = 0
        self.programs = []

    def __enter__(self):
        self.started = time.monotonic()
        self.root = tempfile.mkdtemp(prefix=f"desktop-{self.name}-")
        self.home = os.path.join(self.root, "home")
        for sub in ("", ".config", ".local/share", ".cache", "Documents", "tmp"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        self.pictures = os.path.join(DEMO_DIR, self.name)
        shutil.rmtree(self.pictures, ignore_errors=True)
        os.makedirs(self.pictures)
        os.makedirs(os.path.join(self.root, "runtime"), mode=0o700)
        self.display = Display(self.root)
        return self

    def __exit__(self, kind, error, tb):
        failed = kind is not None
        if failed:
            try:
                self.shot("failure")
            except Exception:  # the picture is a help, the failure is what counts
                pass
            traceback.print_exception(kind, error, tb)
            for program in self.programs:
                if getattr(program, "log_path", None):
                    print(f"--- {program.name} output ---\n{program.output()[-4000:]}")
        for program in self.programs:
            program.stop()
        self.display.close()
        if not failed:
            shutil.rmtree(self.root, ignore_errors=True)
        print(f"{self.name}: {'FAILED' if failed else 'passed'} in "
              f"{time.monotonic() - self.started:.1f} s; pictures in {self.pictures}")
        sys.exit(1 if failed else 0)

    def program(self, name, settings=None, folder=None, command=None, temp=None):
        program = Program(self, name, settings, folder, command, temp)
        self.programs.append(program)
        return program

    def program_env(self, extra=None):
        env = dict(self.display.env)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DOCUMENTS_DIR": os.path.join(self.home, "Documents"),
            "TMPDIR": os.path.join(self.home, "tmp"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            CONTROL_MAP_VARIABLE: "1",
        })
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        env.update(extra or {})
        return env

    def shot(self, step):
        """Saves the screen as NN-step.png under the scenario's pictures once it has settled
        (as it is after a while when it keeps changing); returns the picture."""
        self.steps += 1
        try:
            picture = self.display.settled(timeout=5)
        except ScenarioFailed:
            picture = self.display.grab()
        name = re.sub(r"[^A-Za-z0-9_.-]+", "-", step)
        picture.save_png(os.path.join(self.pictures, f"{self.steps:02d}-{name}.png"))
        return picture

    def box_shot(self, window, step):
        """Pictures a box or dialog the scenario is about to answer and checks that it was
        painted: a window left unpainted shows one colour (black on Xvfb), and that no other
        window lies over it (the picture would show that window's pixels instead)."""
        picture = self.shot(step)
        over = self.display.windows_over(window)
        check(not over, f"the window of {step!r} lies under other windows: {over}")
        x, y, width, height = self.display.geometry(window)
        colours = {picture.pixel(px, py)
                   for py in range(max(y, 0), min(y + height, picture.height), 2)
                   for px in range(max(x, 0), min(x + width, picture.width), 2)}
        check(len(colours) > 1, f"the window of {step!r} is not painted: only {colours}")
        return picture

    # Shorthands on the display.
    def __getattr__(self, attribute):
        return getattr(self.display, attribute)
