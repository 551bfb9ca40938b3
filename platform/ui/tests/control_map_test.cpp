// The control map of the desktop scenarios: only the environment turns it on; a map names the
// visible controls of the open windows with their rectangles on the screen, and each SIGUSR1
// request gets its own numbered answer.
#include "platform/ui/control_map.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/session_end.h"
#include "platform/ui/testing/pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace plat;
using namespace plat::res;
using plat::SessionEndWatch;
using plat::test::PumpUntil;

namespace {

// The map writes an id as "ctl" and its number, so the tests look for ctl5501 and expect no
// ctl5502.
constexpr int kField = 5501;
constexpr int kHidden = 5502;

const DialogTemplate kLot = {
    5500,
    "Lot Information",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    {"MS Shell Dlg", 8},
    214,
    45,
    {
        {Kind::RText, IDC_STATIC, "Lot &Description: ", 7, 7, 70, 12, SS_CENTERIMAGE},
        {Kind::EditText, kField, "", 77, 7, 130, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {Kind::DefPush, IDOK, "OK", 102, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, IDCANCEL, "Cancel", 157, 24, 50, 14, WS_TABSTOP},
        {Kind::PushButton, kHidden, "Advanced", 7, 24, 50, 14, WS_TABSTOP},
    }};

// Runs act inside the open dialog and saves its picture.
void RunDialog(const std::function<void(test::ModalCtx&)>& act, const char* png) {
    // The handler must be registered before DoModal, which returns only once the dialog has ended.
    // Inside it the order matters too: act first, then the picture while the window is still open,
    // then the end with IDOK that the check below expects.
    Dialog dialog(kLot);
    test::ExpectModal([&](test::ModalCtx& ctx) {
        act(ctx);
        const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
        QDir().mkpath(dir);
        EXPECT_TRUE(ctx.window->grab().save(dir + "/" + png));
        ctx.end(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(test::TakeFailures().empty());
}

// Builds "x y width height" the way the map writes it. The position is that of the widget's own
// area, so for a window the frame and caption are not counted.
std::string Rect(const QWidget* widget) {
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
           std::to_string(widget->width()) + " " + std::to_string(widget->height());
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

bool HasPart(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// The variable as the test sets it, removed again afterwards.
class ControlMapEnvironment : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early. The sink refers to a vector local to the
    // test body, which is gone by now, so the map has to be uninstalled before anything more is
    // written.
    void TearDown() override {
        test::UninstallControlMap();
        unsetenv(test::kControlMapVariable);
    }
};

}  // namespace

TEST(ControlMap, NamesTheVisibleControlsWithTheirScreenRectangles) {
    RunDialog(
        [](test::ModalCtx& ctx) {
            // The template makes this button visible. It is hidden here, before the map is taken,
            // to show that hidden controls are left out, while the disabled Cancel stays in.
            ctx.item(kHidden).widget()->hide();
            ctx.item(IDCANCEL).widget()->setEnabled(false);
            // Asked for directly, so no environment variable or installed map is needed. The 7
            // comes back after the process id in each line, and "request 3" in the closing line.
            const std::vector<std::string> lines = test::ControlMapLines(7, "request 3");
            const std::string head = "CONTROLS: " + std::to_string(getpid()) + " 7 ";
            // A result of 0 from rfind with start 0 means that the line begins with head.
            for (const std::string& line : lines) EXPECT_EQ(line.rfind(head, 0), 0u) << line;
            // internalWinId only reads the handle, whereas winId would create a native window if
            // there were none.
            const std::string id = std::to_string(ctx.window->internalWinId());
            const std::string window = head + "window " + id + " " + Rect(ctx.window);
            // Whether the window gets activated depends on the platform the test runs on, so both
            // states are accepted. The same goes for the focus on the field and on OK below.
            EXPECT_TRUE(Has(lines, window + " active Lot Information") ||
                        Has(lines, window + " inactive Lot Information"));
            QWidget* field = ctx.item(kField).widget();
            const std::string control = head + "control " + id + " ";
            const std::string field_line = control + "ctl5501 " + Rect(field);
            EXPECT_TRUE(Has(lines, field_line + " -") || Has(lines, field_line + " focus"));
            EXPECT_TRUE(Has(lines, control + "ctl1 " + Rect(ctx.item(IDOK).widget()) + " -") ||
                        Has(lines, control + "ctl1 " + Rect(ctx.item(IDOK).widget()) + " focus"));
            EXPECT_TRUE(
                Has(lines, control + "ctl2 " + Rect(ctx.item(IDCANCEL).widget()) + " disabled"));
            // The spaces on both sides make this match the whole word and not part of a longer id.
            EXPECT_FALSE(HasPart(lines, " ctl5502 "));
            EXPECT_EQ(lines.back(), head + "end request 3");
        },
        "control_map.png");
}

TEST_F(ControlMapEnvironment, NothingIsInstalledUnlessTheEnvironmentAsks) {
    std::vector<std::string> written;
    const auto sink = [&](const std::string& line) { written.push_back(line); };
    // The variable may be set in the environment the tests are started from, so the unset case has
    // to be made first.
    unsetenv(test::kControlMapVariable);
    EXPECT_FALSE(test::ControlMapRequested());
    EXPECT_FALSE(test::InstallControlMap(sink));
    // A variable that is set but holds "0" still counts as off.
    setenv(test::kControlMapVariable, "0", 1);
    EXPECT_FALSE(test::InstallControlMap(sink));
    EXPECT_TRUE(written.empty());
    setenv(test::kControlMapVariable, "1", 1);
    EXPECT_TRUE(test::ControlMapRequested());
    EXPECT_TRUE(test::InstallControlMap(sink));
    // Installing writes this one line at once, before any request. Unlike the map lines it has no
    // number after the process id.
    EXPECT_EQ(written,
              std::vector<std::string>{"CONTROLS: " + std::to_string(getpid()) + " ready"});
}

TEST_F(ControlMapEnvironment, EachRequestGetsANumberedAnswer) {
    setenv(test::kControlMapVariable, "1", 1);
    std::vector<std::string> written;
    ASSERT_TRUE(test::InstallControlMap([&](const std::string& line) { written.push_back(line); }));
    const std::string head = "CONTROLS: " + std::to_string(getpid()) + " ";
    // Searches for a part of a line, so request 1 would also be found in "end request 10". That is
    // enough for the one or two requests made here.
    const auto answered = [&](int request) {
        return HasPart(written, " end request " + std::to_string(request));
    };
    RunDialog(
        [&](test::ModalCtx& ctx) {
            // Drops the ready line and whatever opening the dialog wrote, so that what follows
            // belongs to the request.
            written.clear();
            // A failing ASSERT leaves only this lambda. RunDialog still goes on to end the dialog,
            // so the modal loop does not hang.
            ASSERT_EQ(raise(SIGUSR1), 0);
            ASSERT_TRUE(PumpUntil([&] { return answered(1); }));
            EXPECT_TRUE(HasPart(written, " ctl5501 "));
            EXPECT_EQ(written.back().rfind(head, 0), 0u);
            // One signal gives one answer: number 2 must not appear before the second signal is
            // raised.
            EXPECT_FALSE(answered(2));
            ASSERT_EQ(raise(SIGUSR1), 0);
            EXPECT_TRUE(PumpUntil([&] { return answered(2); }));
            // A change of focus writes a map of its own.
            written.clear();
            // Two moves make sure of at least one change: if OK already has the focus the first
            // does nothing, but the second still moves it to the field.
            ctx.item(IDOK).widget()->setFocus();
            ctx.item(kField).widget()->setFocus();
            EXPECT_TRUE(PumpUntil([&] { return HasPart(written, " end focus"); }));
        },
        "control_map_requests.png");
}

TEST_F(ControlMapEnvironment, RequestsAndTheSessionEndKeepTheirOwnSignals) {
    setenv(test::kControlMapVariable, "1", 1);
    std::vector<std::string> written;
    ASSERT_TRUE(test::InstallControlMap([&](const std::string& line) { written.push_back(line); }));
    // Declared before the watch, whose callback refers to it, so it is destroyed after the watch.
    int closes = 0;
    SessionEndWatch watch([&] { ++closes; });
    ASSERT_EQ(raise(SIGUSR1), 0);
    EXPECT_TRUE(PumpUntil([&] { return HasPart(written, " end request 1"); }));
    // Checked after the answer has arrived, when the events have been pumped and a wrongly
    // reported session end would have had its chance to show.
    EXPECT_EQ(closes, 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(PumpUntil([&] { return closes == 1; }));
    // The other direction: SIGTERM closes once and is not answered as a request for a map.
    EXPECT_FALSE(HasPart(written, " end request 2"));
}
