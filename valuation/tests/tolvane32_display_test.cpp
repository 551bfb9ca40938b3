// tolvane32 on a real X display of the test's own (Xvfb with a window manager), closed as a user
// closes it: the program ends with status 0 and says nothing on standard error, also in the
// sanitizer build, whose leak check runs at that close.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

// Last: Xlib's macros (Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A server or window manager started for the test, stopped (SIGTERM, then SIGKILL) at the end.
class Background {
public:
    bool Start(const std::vector<std::string>& argv) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return pid_ > 0;
    }
    bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    ~Background() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Polls until probe holds or timeout_ms pass.
template <class Probe>
bool Poll(int timeout_ms, Probe probe) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (probe()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return probe();
}

// How long a step may take before the test gives up: a guard against a hang, never a wait.
constexpr int kGuardMs = 240000;

// True once a debug log (QMKDEBUG_*) below the folder holds the text.
bool LogHolds(const std::string& folder, const std::string& text) {
    QDirIterator logs(QString::fromStdString(folder), {QStringLiteral("QMKDEBUG_*")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        if (qmk_test::ReadFile(logs.next().toStdString()).find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Sends the window manager the request to close the window (_NET_CLOSE_WINDOW on the root
// window), which it answers with WM_DELETE_WINDOW to the program.
bool AskWindowManagerToClose(const std::string& display_name, unsigned long window) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a user's action
    const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

// The output of a short command (its first line), empty when it failed.
std::string FirstLine(const std::vector<std::string>& argv) {
    qmk_test::ChildProcess child;
    if (!child.Start(argv)) return {};
    child.CloseInput();
    const std::string line = child.ReadLine(10000);
    child.Wait(10000);
    return line;
}

// A window manager runs: it has named itself on the root window, as EWMH managers do.
bool HasWindowManager(const std::string& display_name) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &after, &data) == Success) {
            found = items > 0;
            if (data) XFree(data);
        }
    }
    XCloseDisplay(display);
    return found;
}

// The whole screen as a PNG under the build's ui-demo/.
bool SaveScreen(const std::string& display_name, const std::string& name) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot =
        XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    bool saved = false;
    if (shot) {
        QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                image.setPixel(x, y, static_cast<QRgb>(XGetPixel(shot, x, y)) | 0xFF000000u);
        XDestroyImage(shot);
        const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
        QDir().mkpath(dir);
        saved = image.save(dir + "/" + QString::fromStdString(name) + ".png");
    }
    XCloseDisplay(display);
    return saved;
}

// The atom names of a window's property of atoms (empty when it is not there).
std::vector<std::string> AtomNames(const std::string& display_name, unsigned long window,
                                   const char* property) {
    std::vector<std::string> names;
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return names;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False,
                           XA_ATOM, &type, &format, &items, &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < items; ++i) {
            char* name = XGetAtomName(display, atoms[i]);
            if (name) names.emplace_back(name);
            if (name) XFree(name);
        }
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    return names;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// tolvane32 on a display of its own: Xvfb, openbox, and the program's main window active.
struct Session {
    Background server;
    Background manager;
    qmk_test::ChildProcess child;
    std::string display;
    std::string window;  // the main window's id

    std::string Xdotool(std::vector<std::string> words) {
        words.insert(words.begin(), {"env", "DISPLAY=" + display, "xdotool"});
        return FirstLine(words);
    }

    void Start() {
        // A display number nobody uses, from the process id so parallel runs differ.
        for (int tries = 0; tries < 40 && display.empty(); ++tries) {
            const int n = 200 + (getpid() + tries * 7) % 700;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (Exists(socket) || Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            if (!server.Start({"Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"}))
                break;
            if (Poll(10000, [&] { return Exists(socket) || !server.Running(); }) &&
                server.Running())
                display = ":" + std::to_string(n);
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        ASSERT_TRUE(manager.Start(
            {"env", "DISPLAY=" + display, "sh", "-c", "exec openbox >/dev/null 2>&1", "openbox"}));
        ASSERT_TRUE(Poll(20000, [&] { return HasWindowManager(display); })) << "no window manager";

        const std::string dir = qmk_test::MakeTempDir("tvdisplay");
        for (const char* sub : {"/program", "/home", "/tmp", "/run"})
            ASSERT_EQ(mkdir((dir + sub).c_str(), 0700), 0) << sub;
        const std::string program = dir + "/program/tolvane32";
        qmk_test::WriteFile(program, qmk_test::ReadFile(QMK_TOLVANE_PROGRAM));
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);

        std::vector<std::string> argv = {"env",
                                         "-u",
                                         "QT_QPA_PLATFORM",
                                         "-u",
                                         "WAYLAND_DISPLAY",
                                         "DISPLAY=" + display,
                                         "HOME=" + dir + "/home",
                                         "XDG_CONFIG_HOME=" + dir + "/home/.config",
                                         "XDG_DATA_HOME=" + dir + "/home/.local/share",
                                         "XDG_CACHE_HOME=" + dir + "/home/.cache",
                                         "XDG_RUNTIME_DIR=" + dir + "/run",
                                         "TMPDIR=" + dir + "/tmp"};
        // Only standard error comes back.
        argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" 2>&1 >/dev/null", program});
        ASSERT_TRUE(child.Start(argv));
        child.CloseInput();

        // The main window by its title ("Untitled - Tolvane"), not a box of the start-up that
        // carries the program's name alone.
        ASSERT_TRUE(Poll(kGuardMs, [&] {
            window = Xdotool({"search", "--onlyvisible", "--name", " - Tolvane$"});
            return !window.empty();
        })) << "no window";
        // The start-up goes on after the window shows (the news step); its end is in the debug
        // log.
        ASSERT_TRUE(Poll(kGuardMs, [&] { return LogHolds(dir + "/tmp", "INIT: Done"); }))
            << "the start-up did not end";
        // The window manager acts on the active window: it must have made this one active (a
        // busy server answers late).
        ASSERT_TRUE(Poll(kGuardMs, [&] {
            Xdotool({"windowactivate", "--sync", window});
            return Xdotool({"getactivewindow"}) == window;
        })) << "the window never became active";
    }

    // Closes the program as the window manager's close does; its status and standard error.
    int Close(std::string* errors) {
        // The window manager's close, as its close button and Alt+F4 ask for it: a key sent
        // through XTEST was now and then lost on a loaded machine, the request never is.
        EXPECT_TRUE(AskWindowManagerToClose(display, std::stoul(window)));
        for (std::string line; !(line = child.ReadLine(kGuardMs)).empty();) *errors += line + "\n";
        return child.Wait(kGuardMs);
    }
};

TEST(Tolvane32OnADisplay, ClosedByTheWindowManagerEndsWithZeroAndAQuietStandardError) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(session.Start());
    EXPECT_TRUE(SaveScreen(session.display, "tolvane32-on-xvfb"));
    std::string errors;
    EXPECT_EQ(session.Close(&errors), 0) << errors;
    EXPECT_EQ(errors, "");
}

// A box on openbox offers close alone: the window manager allows neither minimise nor
// maximise (what it allows is what its title bar shows).
TEST(Tolvane32OnADisplay, ABoxOffersNeitherMinimiseNorMaximise) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(session.Start());
    // Ctrl+E on the empty portfolio: the box that says what is missing. A key now and then
    // lost on a loaded machine is sent again once the first had time to arrive.
    std::string box;
    for (int tries = 0; tries < 5 && box.empty(); ++tries) {
        session.Xdotool({"key", "--clearmodifiers", "ctrl+e"});
        Poll(kGuardMs / 8, [&] {
            const std::string active = session.Xdotool({"getactivewindow"});
            if (!active.empty() && active != session.window) box = active;
            return !box.empty();
        });
    }
    ASSERT_FALSE(box.empty()) << "no box";
    const unsigned long id = std::stoul(box);
    std::vector<std::string> allowed;
    ASSERT_TRUE(Poll(kGuardMs, [&] {
        allowed = AtomNames(session.display, id, "_NET_WM_ALLOWED_ACTIONS");
        return Holds(allowed, "_NET_WM_ACTION_CLOSE");
    })) << "the window manager allows nothing";
    EXPECT_TRUE(
        Holds(AtomNames(session.display, id, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
    for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(Holds(allowed, action)) << action;
    EXPECT_TRUE(SaveScreen(session.display, "tolvane32-box-on-openbox"));

    // Escape answers the box; the program closes as usual.
    ASSERT_TRUE(Poll(kGuardMs, [&] {
        session.Xdotool({"key", "Escape"});
        return Poll(kGuardMs / 8,
                    [&] { return session.Xdotool({"getactivewindow"}) == session.window; });
    })) << "the box did not close";
    std::string errors;
    EXPECT_EQ(session.Close(&errors), 0) << errors;
    EXPECT_EQ(errors, "");
}

}  // namespace
