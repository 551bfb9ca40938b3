// Start-up and shut-down of a framework program: the steps in their order (read back from the
// debug log), the log-in from the command line and from the dialog, the quiet end of a refused
// log-in, Ctrl resetting the control scale, the program's switches ending the start, the file
// type registered for the user, the settings saved at exit, and the user-information question
// answered against the local HTTPS server.
#include "framework/app.h"

#include "comm/news.h"
#include "comm/tests/peers/web_peers.h"
#include "foundation/appl.h"
#include "foundation/entr.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "framework/dpi.h"
#include "framework/framework_res.h"
#include "framework/login.h"
#include "framework/maker_support.h"
#include "framework/tests/dpi_override.h"
#include "framework/tests/test_program.h"
#include "framework/user_dialogs.h"
#include "platform/core/file_types.h"
#include "platform/core/threads.h"
#include "platform/ui/app.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// One resource id serves three places: the menu and the title string are registered under it, and
// the document template is built with it, so the three must stay equal.
constexpr int kRes = 7300;
// Given both to the local server and to the program's Web Tools Key setting, so that the two ends
// of a request work with the same key.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef01234567";

// Puts CR LF after each line, the last one too; an empty list gives an empty string.
std::string Ini(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

// Adds nothing to the platform frame, so that most tests run the start-up sequence without the
// framework's own frame; TestProgramApp brings that one in.
class ProbeFrame : public plat::FrameWindow {};

// The program's defaults: the control scale, as the products install it.
StatusCode ProbeDefaults() {
    // This 1.0 is the scale that a start logs when the user's file holds no other, and the one
    // that holding Ctrl goes back to.
    return Setting_InstallDefaults("Controls", {{"Scale", "1.0"}}) ? kStatusOk : kStatusNoMemory;
}

// The program under test: a plain document, frame and view; its hooks record what they see.
class ProbeApp : public CApp {
public:
    // The folder acts as the program folder: the settings and enterprise files that a test writes
    // there before the run are the ones the program finds.
    explicit ProbeApp(std::string folder) : folder_(std::move(folder)) {}

    // Also called directly by the browser tests, which need the identity but no running program.
    // The folder is set first, so that it is in place by the time the identity is set.
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        Appl_SetProgramFolder(folder_.c_str());
        (void)Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2",
                               "Copyright QMK", nullptr, "qmk", "QMK Portfolio", ProbeDefaults,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        *command_line = std::make_unique<CSwitch>();
        return kStatusOk;
    }
    // Besides recording, this hook decides how the run ends: with kStatusUserAbort it posts the
    // quit itself, with other results it starts the timer that will close the window. When
    // switches_result is an error the start fails first, and the pending timer goes away with the
    // program.
    StatusCode ProcessSwitches(CSwitch&) override {
        ++switches_calls;
        // Read during the start to show that the defaults are installed by this step: no test
        // writes this setting, yet the first test expects "75".
        const char* delay = Setting_GetString("Training", "Reply Delay");
        // A std::string must not be built from a null pointer, so a missing setting gets a text of
        // its own.
        reply_delay = delay ? delay : "(absent)";
        if (switches_result == kStatusUserAbort) {
            // The posted code becomes the result of Run, as the test with 7 shows. No close is
            // scheduled, since this start ends without showing a window.
            plat::PostQuit(posted_code);
            return kStatusUserAbort;
        }
        ScheduleClose();
        return switches_result;
    }
    std::unique_ptr<plat::SingleDocTemplate> CreateDocTemplate() override {
        static const MenuTemplate kMenu = {
            kRes, {{plat::kNoCommand, "&File", 0, {{plat::ID_FILE_NEW, "&New"}}}}};
        Register(kMenu);
        RegisterStrings({{kRes, "Tolvane\nPortfolio\n"}});
        return std::make_unique<plat::SingleDocTemplate>(
            kRes, [] { return std::make_unique<plat::Document>(); },
            [] { return std::make_unique<ProbeFrame>(); },
            [] { return std::make_unique<plat::View>(); });
    }

    bool InitInstance() override {
        const bool ok = CApp::InitInstance();
        // The close timer is started inside the base call, and a dialog shown later in the start
        // runs the event loop, so the timer may fire before the start is over. This flag, set once
        // the base call has returned, makes it wait.
        started_ = true;
        return ok;
    }

    // Closes the main window once the start-up is over, as a user would. The timer belongs to
    // the program: a start that ends before it fires must not leave it to a later program.
    void ScheduleClose() {
        QTimer::singleShot(50, &timers_, [this] {
            // Tries again every 50 ms until the start is over and no modal dialog is open. The
            // user-information question, for example, is answered first, and the window is closed
            // after it.
            if (!started_ || QApplication::activeModalWidget()) {
                ScheduleClose();
                return;
            }
            if (plat::FrameWindow* frame = MainFrame()) {
                // The state is copied before the close because the tests look at it after Run has
                // returned, when the window is no longer open. A frame without a widget counts as
                // neither shown nor maximized.
                shown = frame->widget() && frame->widget()->isVisible();
                maximized = frame->widget() && frame->widget()->isMaximized();
                identity_enabled = frame->QueryCommand(kCmdIdentity).enabled();
                update_user_enabled = frame->QueryCommand(kCmdUpdateUser).enabled();
                offered = UserInfoOffered();
                // Runs while the window and its document are still open, so a test can examine
                // both. Calling an empty std::function would throw, hence the check.
                if (on_close) on_close();
                frame->Close();
            }
        });
    }

    std::string folder_;
    bool started_ = false;
    int switches_calls = 0;
    // Must be set before the run; ProcessSwitches returns it to the start-up sequence unchanged.
    StatusCode switches_result = kStatusOk;
    // Used together with kStatusUserAbort; with other results nothing is posted.
    int posted_code = 0;
    // Empty when ProcessSwitches was not reached, "(absent)" when it was reached but the setting
    // did not exist.
    std::string reply_delay;
    // This and the four flags below are filled by the close callback; they keep false if the run
    // ends before it finds a main frame.
    bool shown = false;
    bool maximized = false;
    bool identity_enabled = false;
    bool update_user_enabled = false;
    bool offered = false;
    std::function<void()> on_close;

private:
    // Declared last and therefore destroyed first: the pending callback is gone before on_close
    // and the other members it uses.
    QObject timers_;  // the close timer's owner: it is cancelled with the program
};

// The lines of the last run in the debug log, without their time, that belong to the start-up
// and shut-down steps.
std::vector<std::string> StepLines() {
    std::istringstream in(qmk_test::ReadFile(Log_GetFileName()));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed and leaves the carriage return of a CR LF end, which
        // would spoil the comparisons below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first 9 characters are dropped as the time. A line of 9 characters or fewer becomes
        // empty and matches none of the tests below.
        const std::string text = line.size() > 9 ? line.substr(9) : "";
        // The dashed line opens a new run in the log, so whatever was collected from earlier runs
        // is dropped. Without this, the second row of the wrong-password test would also see the
        // steps of the first.
        if (text == "----------------------------------------") lines.clear();
        // Start-up steps must begin with "INIT: ", while shut-down steps carry the name of their
        // module in front, as in "PREF EXIT: Saving", and are therefore searched for inside the
        // line.
        if (text.rfind("INIT: ", 0) == 0 || text.find(" EXIT: ") != std::string::npos)
            lines.push_back(text);
    }
    return lines;
}

// Comparing one text instead of two vectors lets gtest print a line-by-line difference when a step
// is missing or out of order.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The steps shared by a full run and a refused log-in. The two "PREF EXIT" lines are left out on
// purpose: they belong to saving the settings, which a refused log-in skips, so the full run adds
// them in front of these.
const std::vector<std::string> kExitLines = {"ENTR EXIT: Shutting down",
                                             "ENTR EXIT: Done",
                                             "BUSY EXIT: Deleting dialog",
                                             "BUSY EXIT: Done",
                                             "PROF EXIT: Writing profile string",
                                             "PROF EXIT: Done",
                                             "EXIT EXIT: Exiting"};

class AppTest : public testing::Test {
protected:
    void SetUp() override {
        // The user's scale outlasts a program run, as the scale tests read it after Run, so each
        // test starts again from a fixed state.
        qmk_test::SetDpiState(96, 100, 1.0);
        Popups_Enable(1);
        FrameworkRes_Register();
        // A proxy named in the environment of the machine could draw away the requests meant for
        // the local server.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy"}) unsetenv(v);
        folder_ = qmk_test::MakeTempDir("prog");
        // Named as "Data" in the enterprise file; the settings of a logged-in user end up here, as
        // Ann.tvu for Ann.
        data_ = folder_ + "/data";
        mkdir(data_.c_str(), 0700);
    }

    // "-NOPOPUPS" switches the pop-ups off for the rest of the process.
    void TearDown() override { Popups_Enable(1); }

    // Without users the program starts with no log-in. With users there is one, Ann, whose
    // password is "Secret1", and a start without a complete -LOGIN on the command line brings up
    // the dialog.
    void WriteEnterprise(bool with_users, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> lines = {"[Enterprise.Install]", "Data = " + data_,
                                          "Admin = Pat Admin", "Contact = desk 555-0100"};
        if (with_users) {
            for (const char* l : {"[Enterprise.User.Ann]", "Name = Ann Smith"}) lines.push_back(l);
            // The file holds the hash, while the tests pass or type the plain password.
            lines.push_back("Pass = " + Entr_HashPassword("Secret1"));
        }
        lines.insert(lines.end(), extra.begin(), extra.end());
        qmk_test::WriteFile(folder_ + "/qmk_entr.ini", Ini(lines));
    }

    // Without a log-in the user layer is the data product file, in the program folder.
    std::string UserFile() const { return folder_ + "/tolvanes.ini"; }

    // The words are the command line without the program's name. They are handed over before Run,
    // which processes them, and the result is the exit code.
    int RunApp(ProbeApp& app, std::vector<std::string> words) {
        app.SetCommandWords(std::move(words));
        return app.Run(*plat::Application::Instance());
    }

    std::string folder_, data_;
};

TEST_F(AppTest, StartsInOrderAndExitsCleanly) {
    WriteEnterprise(false);
    ProbeApp app(folder_);
    ASSERT_EQ(RunApp(app, {}), 0);
    std::vector<std::string> expected = {"INIT: Executing Tolvane 9.2",
                                         "INIT: Checking for user login",
                                         "INIT: Setting scale to 1.0",
                                         "INIT: Processing shell command",
                                         "INIT: Setting window size",
                                         "INIT: Processing switches",
                                         "INIT: Showing window",
                                         "INIT: Checking news",
                                         "INIT: Done",
                                         "PREF EXIT: Saving",
                                         "PREF EXIT: Done"};
    // The whole list is compared, so an additional step fails the test just as a missing or moved
    // one does.
    expected.insert(expected.end(), kExitLines.begin(), kExitLines.end());
    EXPECT_EQ(Joined(StepLines()), Joined(expected));
    EXPECT_TRUE(app.shown);
    // No placement stored: 400 x 300 centred, and maximised by the default of Main.Maximized.
    EXPECT_TRUE(app.maximized);
    EXPECT_EQ(app.reply_delay, "75");
    EXPECT_FALSE(app.identity_enabled);  // nobody logged in
    EXPECT_FALSE(app.offered);           // no news service configured
    EXPECT_FALSE(app.update_user_enabled);
    // The portfolio type is registered for the user, below the test's own XDG folders.
    plat::FileTypeSpec spec{"application/x-qmk-portfolio", "qmk", "QMK Portfolio",
                            "qmk-picker.desktop",          "",    ""};
    // The path is worked out from the spec, so the spec has to name the same desktop file as the
    // program's own registration.
    const std::string entry = qmk_test::ReadFile(plat::FileType_DesktopEntryPath(spec));
    // The program path is in quotes, as a folder name may contain spaces; %f is where the desktop
    // puts the chosen file.
    EXPECT_NE(entry.find("Exec=\"" + folder_ + "/picker\" %f"), std::string::npos) << entry;
    EXPECT_NE(qmk_test::ReadFile(plat::FileType_MimeAppsPath())
                  .find("application/x-qmk-portfolio=qmk-picker.desktop;"),
              std::string::npos);
    // The modal hook collects its failures instead of stopping the run, so a dialog that no test
    // step expected comes to light here.
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, CommandLineLogInWithoutDialogAndSettingsSavedForTheUser) {
    WriteEnterprise(true);
    ProbeApp app(folder_);
    // The user's name is matched without regard to case, and "aNN" is then known by the spelling
    // in the enterprise file, "Ann". The password does depend on case: the next test is refused
    // with "secret1".
    ASSERT_EQ(RunApp(app, {"-LOGIN", "aNN", "Secret1"}), 0);
    EXPECT_STREQ(Appl_GetEnterpriseUser(), "Ann");
    EXPECT_TRUE(app.identity_enabled);
    EXPECT_EQ(app.switches_calls, 1);
    // The user's settings went to the user's file; the id is offered at the next log-in.
    EXPECT_EQ(access((data_ + "/Ann.tvu").c_str(), F_OK), 0);
    const char* last = Reg_GetProfileString("Enterprise", "User");
    EXPECT_STREQ(last ? last : "(none)", "Ann");
    const std::vector<std::string> lines = StepLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PREF EXIT: Saving"), lines.end());
    EXPECT_TRUE(test::TakeFailures().empty());  // no dialog
}

TEST_F(AppTest, WrongCommandLinePasswordEndsQuietly) {
    struct Row {
        const char* name;
        std::vector<std::string> words;
    } rows[] = {{"wrong password", {"-LOGIN", "Ann", "secret1"}},
                {"user without password", {"-login", "Ann"}}};
    // Both rows must end alike: a log-in begun on the command line is refused without falling back
    // to the dialog, even when just the password is left out.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteEnterprise(true);
        // Stores a user first, so that the null expected at the end proves that a refused log-in
        // removes the remembered name, not that there was none.
        ASSERT_EQ(Reg_WriteProfileString("Enterprise", "User", "Ann"), 1);
        ProbeApp app(folder_);
        EXPECT_EQ(RunApp(app, row.words), 0);
        EXPECT_EQ(app.switches_calls, 0);
        // The program ended before its main window was made; the switches were not processed
        // either, so no close timer was needed to end this run.
        EXPECT_EQ(app.MainFrame(), nullptr);
        std::vector<std::string> expected = {"INIT: Executing Tolvane 9.2",
                                             "INIT: Checking for user login",
                                             "INIT: Aborting user login"};
        expected.insert(expected.end(), kExitLines.begin(), kExitLines.end());
        EXPECT_EQ(Joined(StepLines()), Joined(expected));
        EXPECT_EQ(access((data_ + "/Ann.tvu").c_str(), F_OK), -1);  // nothing saved
        EXPECT_EQ(Reg_GetProfileString("Enterprise", "User"), nullptr);
    }
    EXPECT_TRUE(test::TakeFailures().empty());  // no dialog, no message
}

TEST_F(AppTest, TypedWrongPasswordIsReportedAndAskedAgain) {
    WriteEnterprise(true);
    // Expected dialogs are answered in the order they are queued here: the log-in, the message
    // about the wrong password, and the log-in again.
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgLogin);
        c.item(kLoginUser).setText("Ann");
        c.item(kLoginPassword).setText("nope");
        c.item(IDOK).click();
    });
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgInteraction);
        // The box shows each '\r' as a line break and wraps long lines.
        std::string text = c.item(kInteractionText).text();
        // Taking out the line breaks makes the text independent of the width of the box. It is
        // also why "password!" and "If" touch in the expected text. The name and the contact come
        // from the enterprise file.
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        EXPECT_EQ(text,
                  "Incorrect user name or password!If you are having trouble logging-in, "
                  "please contact Pat Admin at desk 555-0100.");
        c.end(IDCANCEL);
    });
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgLogin);
        c.item(kLoginUser).setText("Ann");
        c.item(kLoginPassword).setText("Secret1");
        c.item(IDOK).click();
    });
    ProbeApp app(folder_);
    ASSERT_EQ(RunApp(app, {}), 0);
    EXPECT_STREQ(Appl_GetEnterpriseUser(), "Ann");
    const std::vector<std::string> lines = StepLines();
    // Guards the indexed reads below, which go up to lines[4].
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "INIT: Checking for user login");
    // A typed mistake is logged as incorrect and leads back to the check, whereas a refused
    // command line is logged as aborted and ends the program.
    EXPECT_EQ(lines[2], "INIT: Incorrect user login");
    EXPECT_EQ(lines[3], "INIT: Checking for user login");
    EXPECT_EQ(lines[4], "INIT: Setting scale to 1.0");
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, CancelledLogInEndsQuietly) {
    WriteEnterprise(true);
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDCANCEL).click(); });
    ProbeApp app(folder_);
    // Cancelling counts as a normal end: the exit code is 0 and no message follows.
    EXPECT_EQ(RunApp(app, {}), 0);
    EXPECT_EQ(app.switches_calls, 0);
    EXPECT_EQ(Appl_GetEnterpriseUser(), nullptr);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, HoldingCtrlResetsTheControlScale) {
    WriteEnterprise(false);
    qmk_test::WriteFile(UserFile(), Ini({"[Controls]", "Scale = 1.5"}));
    // The key state is read during the start, so it has to be set before the run, and it is
    // released afterwards for the tests that follow.
    test::SetKeyDown(plat::Key::Control, true);
    ProbeApp app(folder_);
    ASSERT_EQ(RunApp(app, {}), 0);
    test::SetKeyDown(plat::Key::Control, false);
    const std::vector<std::string> lines = StepLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INIT: Setting scale to 1.0"), lines.end());
    EXPECT_DOUBLE_EQ(Dpi_GetUserScale(), 1.0);
    // The reset is saved: a value equal to the default leaves no override behind.
    EXPECT_EQ(qmk_test::ReadFile(UserFile()).find("Scale"), std::string::npos);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, CtrlNotHeldKeepsTheUsersScale) {
    WriteEnterprise(false);
    qmk_test::WriteFile(UserFile(), Ini({"[Controls]", "Scale = 1.5"}));
    // Set explicitly, so that the result does not depend on a key state left by another test.
    test::SetKeyDown(plat::Key::Control, false);
    ProbeApp app(folder_);
    ASSERT_EQ(RunApp(app, {}), 0);
    const std::vector<std::string> lines = StepLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INIT: Setting scale to 1.5"), lines.end());
    EXPECT_DOUBLE_EQ(Dpi_GetUserScale(), 1.5);
    EXPECT_NE(qmk_test::ReadFile(UserFile()).find("Scale"), std::string::npos);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, SwitchesEndingTheStartNeverShowTheWindow) {
    WriteEnterprise(false);
    ProbeApp app(folder_);
    app.switches_result = kStatusUserAbort;
    app.posted_code = 7;
    // The exit code is the one given to PostQuit. The log then shows that the start got as far as
    // the switches but not to the window.
    EXPECT_EQ(RunApp(app, {}), 7);
    EXPECT_FALSE(app.shown);
    const std::vector<std::string> lines = StepLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INIT: Processing switches"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "INIT: Showing window"), lines.end());
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, FailingSwitchesFailTheStart) {
    WriteEnterprise(false);
    ProbeApp app(folder_);
    app.switches_result = kStatusAppError;
    // An error, unlike a user abort, posts no code of its own; the failed start itself gives 1.
    EXPECT_EQ(RunApp(app, {}), 1);
    EXPECT_FALSE(app.shown);
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, FileNamedOnTheCommandLineIsOpened) {
    WriteEnterprise(false);
    ProbeApp app(folder_);
    const std::string path = folder_ + "/named.qmk";
    qmk_test::WriteFile(path, "");
    std::string opened;
    // The document's path is taken while the window is open. The lambda refers to local variables,
    // which is fine because it is called during Run, before they go out of scope.
    app.on_close = [&] {
        if (plat::Document* doc = app.DocTemplate()->GetDocument()) opened = doc->GetPathName();
    };
    EXPECT_EQ(RunApp(app, {path}), 0);
    EXPECT_EQ(opened, path);
    // front() on an empty list is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(app.RecentFiles().empty());
    EXPECT_EQ(app.RecentFiles().front(), path);
    const char* stored = Reg_GetProfileString("Recent File List", "File1");
    EXPECT_STREQ(stored ? stored : "(none)", path.c_str());
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The framework's test program (document, view and frame of the framework bases) started
// through the application base.
class TestProgramApp : public ProbeApp {
public:
    using ProbeApp::ProbeApp;
    // The rest of the identity is left to tp::Setup. Switch handling, recording and the close
    // timer remain those of ProbeApp.
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        Appl_SetProgramFolder(folder_.c_str());
        tp::Setup();
        *command_line = std::make_unique<CSwitch>();
        return kStatusOk;
    }
    std::unique_ptr<plat::SingleDocTemplate> CreateDocTemplate() override {
        return tp::MakeTemplate();
    }
};

TEST_F(AppTest, FrameworkTestProgramStartsThroughTheSequence) {
    WriteEnterprise(false);
    // X lies so far to the left that a window 800 wide would be wholly off the desktop, which
    // forces the correction checked at the end. The other values are the opposite of what a start
    // without stored settings shows.
    qmk_test::WriteFile(UserFile(), Ini({"[Windows]", "Main.X = -2000", "Main.Y = 10",
                                         "Main.Width = 800", "Main.Height = 600",
                                         "Main.Maximized = FALSE", "Statusbar.Visible = FALSE"}));
    TestProgramApp app(folder_);
    bool frame_is_framework = false;
    // Starts as true, so that the false expected below must have been read from the frame.
    bool status_bar_shown = true;
    QPoint position;
    app.on_close = [&] {
        auto* frame = dynamic_cast<tp::TpFrame*>(app.MainFrame());
        frame_is_framework = frame != nullptr;
        if (!frame) return;
        status_bar_shown = frame->IsControlBarVisible(plat::AFX_IDW_STATUS_BAR);
        position = frame->widget()->pos();
        // The busy window holds the frame while a progress level is open.
        (void)Progress_Push(0, 0, "Working...");
        EXPECT_TRUE(frame->IsBusyModal());
        (void)Progress_Pop();
        EXPECT_FALSE(frame->IsBusyModal());
    };
    ASSERT_EQ(RunApp(app, {}), 0);
    EXPECT_TRUE(frame_is_framework);
    EXPECT_TRUE(app.shown);
    EXPECT_FALSE(app.maximized);
    EXPECT_FALSE(status_bar_shown);
    // Pulled back so that the margin stays on the desktop.
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    // The margin is a fifth of the desktop's width but at least 150. On a desktop 1920 wide it is
    // 384, so the window moves from -2000 to 384 - 800 = -416 and its rightmost 384 pixels stay
    // visible. On one 600 wide, 120 is raised to 150.
    const int margin = std::max(150, desk.width() / 5);
    EXPECT_EQ(position.x(), margin - 800);
    const std::vector<std::string> lines = StepLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "INIT: Done"), lines.end());
    EXPECT_EQ(lines.back(), "EXIT EXIT: Exiting");
    EXPECT_TRUE(test::TakeFailures().empty());
}

// A folder of stand-in programs put first on the PATH (before the identity reads it).
std::string FakeBin(bool with_opener) {
    const std::string bin = qmk_test::MakeTempDir("bin");
    if (with_opener) {
        // Writes each argument on a line of its own. The script works with the reduced PATH
        // because the shell is named by its full path and printf is normally built into it.
        qmk_test::WriteFile(bin + "/xdg-open",
                            "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + bin + "/args'\nexit 0\n");
        // Without the execute permission a search of the PATH would pass the script over.
        chmod((bin + "/xdg-open").c_str(), 0755);
    }
    // The PATH now consists of this folder alone, so a browser opener installed on the machine
    // cannot be found by accident.
    setenv("PATH", bin.c_str(), 1);
    return bin;
}

bool Enabled(CApp& app, plat::CommandId id) {
    // Passing a CmdUI asks for the state of the command instead of running it. A command that
    // nobody handles fails the test with its id.
    plat::CmdUI ui(id);
    EXPECT_TRUE(app.OnCmdMsg(id, &ui)) << id;
    return ui.enabled();
}

TEST_F(AppTest, UpgradeWithoutBrowserSaysSo) {
    // Copied into a string, since the pointer from getenv may become invalid when PATH is set.
    const std::string path = std::getenv("PATH");
    FakeBin(false);
    ProbeApp app(folder_);
    std::unique_ptr<CSwitch> command_line;
    ASSERT_EQ(app.InitIdentity(&command_line), kStatusOk);
    // Restored before the checks: the commands stay disabled although the old PATH is back, so the
    // search was made while the identity was set.
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(Enabled(app, kCmdUpgrade));
    EXPECT_FALSE(Enabled(app, kCmdWebPage));
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kInteractionText).text(), "No Web browser was found!");
        c.end(IDCANCEL);
    });
    app.OnUpgrade();
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, UpgradeOpensTheSoftwarePageInTheBrowser) {
    const std::string bin = FakeBin(true);
    ProbeApp app(folder_);
    std::unique_ptr<CSwitch> command_line;
    ASSERT_EQ(app.InitIdentity(&command_line), kStatusOk);
    EXPECT_TRUE(Enabled(app, kCmdUpgrade));
    app.OnUpgrade();
    // Exactly one line means that the opener was started once, with the page as its single
    // argument.
    EXPECT_EQ(qmk_test::ReadFile(bin + "/args"), std::string(kSoftwarePage) + "\n");
    EXPECT_TRUE(test::TakeFailures().empty());  // no error box
}

TEST_F(AppTest, BaseOptionsSayTheyShouldBeOverridden) {
    ProbeApp app(folder_);
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kInteractionText).text(), "I'm supposed to be over-ridden!");
        c.end(IDCANCEL);
    });
    // The command is present in the base program, so a program that does not override it still
    // answers, with the message above.
    EXPECT_TRUE(app.HasCommand(kCmdOptions));
    app.OnOptions();
    EXPECT_TRUE(test::TakeFailures().empty());
}

// --- the user-information question at start, against the local HTTPS server ---

std::string ScriptText(const std::string& text) {
    // The prefix marks the text as the answer itself. Backslashes are doubled and line feeds
    // become a backslash and an n, so that a backslash followed by n in the text cannot be
    // mistaken for a line feed.
    std::string out = "text:";
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

TEST_F(AppTest, UserInformationAskedAtStartReachesThePostedDocument) {
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    // The server's certificate comes from an authority made for this test, and its bundle has to
    // be in the program folder before the program starts.
    ASSERT_TRUE(webapi_test::PlaceCaBundle(ca, folder_));
    // The request value "mail" leads to the mail dialog. The message is HTML, escaped so that it
    // passes through the XML as plain text.
    const std::string answer =
        "<status><person request=\"mail\" name_first=\"Ann\" name_last=\"Smith\" "
        "mail=\"ann@example.com\">&lt;p&gt;Please tell us&lt;/p&gt;<mailinglists>"
        "<mailinglist name=\"News\" subscribed=\"false\"/>"
        "<mailinglist name=\"Tips\" subscribed=\"true\"/></mailinglists></person></status>";
    webapi_test::WebServer server;
    ASSERT_TRUE(server.Start(ca.cert_file, ca.key_file, kKey,
                             {{"/api/qmkoffice/status", 200, 0, ScriptText(answer), ""}}));
    WriteEnterprise(false);
    // Written to the program folder's settings file because nobody logs in, and after the server
    // start because the host comes from the running server.
    qmk_test::WriteFile(UserFile(), Ini({"[Communication]", "Web Tools Host = " + server.host(),
                                         std::string("Web Tools Key = ") + kKey,
                                         "Internet Proxy Auto (Secure) = FALSE"}));
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.template_id, kDlgUserMail);
        EXPECT_EQ(c.item(kUserMailFirstName).text(), "Ann");
        EXPECT_EQ(c.item(kUserMailList1).text(), "News");
        // The second box starts checked because its list arrives as subscribed; the dialog leaves
        // it alone, so it must be posted as true again.
        EXPECT_TRUE(c.item(kUserMailList1 + 1).isChecked());
        // The ampersand tests the escaping: it must be posted as "&amp;".
        c.item(kUserMailFirstName).setText("Anne & Co");
        c.item(kUserMailList1).check(true);
        c.item(IDOK).click();
    });
    ProbeApp app(folder_);
    ASSERT_EQ(RunApp(app, {}), 0);
    EXPECT_TRUE(app.offered);
    EXPECT_TRUE(app.update_user_enabled);
    const std::vector<webapi_test::SeenRequest> seen = server.Requests();
    // One request fetches the status and one posts the answer. The exact count also guards the
    // indexing below.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].token, "ok");
    // The document carries all the data, not just the changes: the last name and the address come
    // back as they were received, next to the new first name and the newly checked list.
    EXPECT_EQ(seen[1].body,
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<person>\n"
              " <name_first>Anne &amp; Co</name_first>\n"
              " <name_last>Smith</name_last>\n"
              " <mail>ann@example.com</mail>\n"
              " <mailinglists>\n"
              "  <mailinglist name=\"News\" subscribed=\"true\"/>"
              "  <mailinglist name=\"Tips\" subscribed=\"true\"/> </mailinglists>\n"
              "</person>\n");
    EXPECT_TRUE(test::TakeFailures().empty());
}

TEST_F(AppTest, NoPopupsSkipsTheUserInformationQuestion) {
    qmk_test::TestCa ca;
    ASSERT_TRUE(webapi_test::MakeCa("qmk", &ca));
    ASSERT_TRUE(webapi_test::PlaceCaBundle(ca, folder_));
    webapi_test::WebServer server;
    ASSERT_TRUE(server.Start(
        ca.cert_file, ca.key_file, kKey,
        {{"/api/qmkoffice/status", 200, 0,
          ScriptText("<status><person request=\"full\" name_first=\"Ann\"/></status>"), ""}}));
    WriteEnterprise(false);
    qmk_test::WriteFile(UserFile(), Ini({"[Communication]", "Web Tools Host = " + server.host(),
                                         std::string("Web Tools Key = ") + kKey,
                                         "Internet Proxy Auto (Secure) = FALSE"}));
    ProbeApp app(folder_);
    // The answer does ask for the user's data, so it is the switch that keeps the dialog away. The
    // status is still fetched.
    ASSERT_EQ(RunApp(app, {"-NOPOPUPS"}), 0);
    EXPECT_FALSE(app.offered);
    EXPECT_EQ(server.Requests().size(), 1u);    // the status only, nothing posted
    EXPECT_TRUE(test::TakeFailures().empty());  // no dialog
}

}  // namespace
