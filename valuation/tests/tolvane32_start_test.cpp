// tolvane32 itself: started offscreen from a folder of its own with a private home, it runs the
// whole start-up, copies the sample portfolio into the user's documents and stays up until told
// to close; in this process its window on the sample shows menu, tool bar, form and status bar.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/appl.h"
#include "foundation/list.h"
#include "platform/ui/app.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/print.h"
#include "platform/ui/resources.h"
#include "testsupport/pdf_text.h"
#include "testsupport/test_env.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_app.h"
#include "valuation/tv_viewform.h"

// Checks the program's start-up in two ways. The first test runs the built program as a child
// process and judges it from outside, by its debug log and the file it leaves in its private home.
// The others drive TestTvApp inside the test process and look at its window, its document or the
// PDF it prints. Expected boxes are registered before the call that raises them, and the harness's
// failures are collected after the application object is gone, so trouble during closing counts
// too.
extern char** environ;

namespace {

std::string SampleSource() {
    return std::string(QMK_BUILD_DIR) + "/bin/sample.qmk";
}

// The debug log of a temporary folder: the one file "QMKDEBUG_*.TXT" below it.
std::string FindLog(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty result as one without a log, so the
    // polling caller simply tries again.
    if (!dir) return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Following "." would recurse into the same folder without end, and ".." would climb out
        // of it.
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        // lstat does not follow links, so a link to a folder is not descended into and cannot lead
        // the search in circles. An entry that vanished since readdir is skipped, as the running
        // program may still be changing the folder.
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            found = FindLog(path);
        else if (name.rfind("QMKDEBUG_", 0) == 0)
            found = path;
        // Stop at the first hit: the next subfolder's result would overwrite it, perhaps with an
        // empty string.
        if (!found.empty()) break;
    }
    closedir(dir);
    return found;
}

// Polls every 50 ms and reaps the child once it has ended. The result is the exit code, or 128
// plus the signal's number when a signal ended it (SIGTERM, 15 on Linux, gives 143), or -1 when
// the time runs out first.
int WaitExit(pid_t pid, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

TEST(Tolvane32, StartsOffscreenLogsItsStartAndCopiesTheSample) {
    const std::string root = qmk_test::MakeTempDir("tolvane32");
    const std::string folder = root + "/program";
    const std::string home = root + "/home";
    const std::string temp = root + "/tmp";
    for (const std::string& dir : {folder, home, temp}) ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string program = folder + "/tolvane32";
    const std::string bytes = qmk_test::ReadFile(QMK_TOLVANE_PROGRAM);
    ASSERT_FALSE(bytes.empty());
    qmk_test::WriteFile(program, bytes);
    // Copying the bytes does not carry over the execute permission, which posix_spawn needs.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    qmk_test::WriteFile(folder + "/sample.qmk", qmk_test::ReadFile(SampleSource()));

    // The child's environment is built from nothing, so the settings and documents of whoever runs
    // the tests stay out of it. TMPDIR is the folder FindLog searches below.
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                    "HOME=" + home,
                                    "XDG_CONFIG_HOME=" + home + "/.config",
                                    "XDG_DATA_HOME=" + home + "/.local/share",
                                    "XDG_CACHE_HOME=" + home + "/.cache",
                                    "TMPDIR=" + temp};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind with position 0 matches only at the start, so this is a prefix test. The sanitizer
        // options go along so that an instrumented build behaves in the child as it does here.
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("UBSAN_OPTIONS=", 0) == 0 ||
            entry.rfind("LSAN_OPTIONS=", 0) == 0 || entry.rfind("PATH=", 0) == 0)
            env.push_back(entry);
    }
    // The pointers lead into the strings of env, so env must not grow or change from here until
    // the spawn. The closing null marks the end of the list.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, not -1 with errno, so 0 is its only success.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    std::string log;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        // The log is searched for until it turns up, then read again each round because the
        // program is still writing it. After 120 seconds the loop just ends: the child is still
        // stopped below, and the checks on the text report what was missing.
        if (log.empty()) log = FindLog(temp);
        if (!log.empty() && qmk_test::ReadFile(log).find("INIT: Done") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Read before the signal is sent, so the checks below judge the start-up and not the shutdown.
    const std::string text = log.empty() ? std::string() : qmk_test::ReadFile(log);
    kill(pid, SIGTERM);
    const int code = WaitExit(pid, 60000);
    // Still running after a minute: SIGKILL cannot be ignored, and the second wait reaps the child
    // so that it does not outlive the test.
    if (code < 0) {
        kill(pid, SIGKILL);
        WaitExit(pid, 10000);
    }
    EXPECT_NE(text.find("INIT: Executing Tolvane 9.2.0"), std::string::npos) << text;
    EXPECT_NE(text.find("INIT: Done"), std::string::npos) << text;
    EXPECT_EQ(text.find("CRASH:"), std::string::npos) << text;
    const std::string copy = home + "/Documents/QMK Systems/sample.qmk";
    EXPECT_EQ(qmk_test::ReadFile(copy), qmk_test::ReadFile(SampleSource())) << copy;
}

// The program's application on a folder of the test's own (its settings stay there).
class TestTvApp : public CTvApp {
public:
    explicit TestTvApp(std::string folder) : folder_(std::move(folder)) {}
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        // Set before the base class runs, so that its identity step already finds the test's
        // folder in place.
        Appl_SetProgramFolder(folder_.c_str());
        return CTvApp::InitIdentity(command_line);
    }

private:
    std::string folder_;
};

TEST(Tolvane32, WindowOnTheSampleShowsMenuToolBarFormAndStatusBar) {
    const std::string folder = qmk_test::MakeTempDir("tvwindow");
    qmk_test::WriteFile(folder + "/sample.qmk", qmk_test::ReadFile(SampleSource()));
    {
        TestTvApp app(folder);
        // Given before InitInstance, which acts on them. The words are the arguments alone,
        // without the program's name.
        app.SetCommandWords({folder + "/sample.qmk"});
        ASSERT_TRUE(app.InitInstance());
        plat::FrameWindow* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        QMainWindow* window = frame->widget();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_NE(window->windowTitle().toStdString().find("sample"), std::string::npos)
            << window->windowTitle().toStdString();
        ASSERT_NE(window->menuBar(), nullptr);
        std::vector<std::string> menus;
        for (QAction* action : window->menuBar()->actions())
            menus.push_back(action->text().toStdString());
        // Only a lower bound, so menus may be added between File and Help without touching this
        // test. The tool bar's count below works the same way.
        EXPECT_GE(menus.size(), 8u);
        EXPECT_EQ(menus.front(), "&File");
        EXPECT_EQ(menus.back(), "&Help");
        QToolBar* bar = window->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GE(bar->actions().size(), 20);
        ASSERT_NE(window->statusBar(), nullptr);
        EXPECT_TRUE(window->statusBar()->isVisible());
        ASSERT_NE(window->centralWidget(), nullptr);
        EXPECT_TRUE(window->centralWidget()->isVisible());
        tv_test::SaveDemo(window, "tolvane32_start");
        // Run is not used here, so the test closes the frame and calls ExitInstance itself, in
        // that order.
        frame->Close();
        app.ExitInstance(0);
    }
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

// Typing straight after the start goes into the Date of Death: the start-up's last step must
// not take the focus from the field the form gave it.
TEST(Tolvane32, DateTypedStraightAfterTheStartGoesIntoTheDateOfDeath) {
    const std::string folder = qmk_test::MakeTempDir("tvstartfocus");
    {
        TestTvApp app(folder);
        // No command words this time: the program starts on a portfolio without a file.
        ASSERT_TRUE(app.InitInstance());
        plat::FrameWindow* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        auto* doc = dynamic_cast<CTvDoc*>(frame->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->Views().empty());
        auto* view = dynamic_cast<CTvViewform*>(doc->Views().front());
        ASSERT_NE(view, nullptr);
        QMainWindow* window = frame->widget();
        // Where the keys go once the window system has activated the window.
        QWidget* focus = window->focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, view->DeathField().widget()) << focus->metaObject()->className();
        // Only digits are typed; the field adds the slashes. "03152024" shows as 03/15/2024 and
        // must give the same date value as parsing 2024-03-15.
        plat::test::Probe(focus).type("03152024");
        EXPECT_EQ(view->DeathField().GetRawText(), "03/15/2024");
        EXPECT_EQ(view->DeathField().GetDate(), Date_Parse("2024-03-15", kDateYyyyMmDdAny));
        tv_test::SaveDemo(window, "tolvane32_start_date_typed");
        // The typed date changed the portfolio, so Close asks about saving. The box comes up
        // inside Close, so its answer has to be registered first.
        tv_test::ExpectBox("Do you want to save the current portfolio?", plat::res::IDCANCEL,
                           "tolvane32_start_date_typed_no_save");
        frame->Close();
        app.ExitInstance(0);
    }
    const std::vector<std::string> failures = plat::test::TakeFailures();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// A start with a file that cannot be opened says so and goes on with the cleared empty
// portfolio in the window, instead of ending the program.
TEST(Tolvane32, StartWithADamagedFileShowsTheWindowOnAnEmptyPortfolio) {
    const std::string folder = qmk_test::MakeTempDir("tvdamaged");
    const std::string damaged = folder + "/damaged.qmk";
    qmk_test::WriteFile(damaged, "not a portfolio\n");
    {
        TestTvApp app(folder);
        app.SetCommandWords({damaged});
        // InitInstance opens the file itself, so the box must be expected before that call.
        tv_test::ExpectBox("Could not open '" + damaged + "'!", plat::res::IDCANCEL,
                           "tolvane32_start_damaged");
        ASSERT_TRUE(app.InitInstance());
        plat::FrameWindow* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        QMainWindow* window = frame->widget();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle().toStdString().find("damaged"), std::string::npos)
            << window->windowTitle().toStdString();
        auto* doc = dynamic_cast<CTvDoc*>(frame->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        // Neither the path nor any lot of the failed file may remain in the document, and the file
        // on disk must keep its bytes.
        EXPECT_STREQ(doc->GetPortfolio()->path, "");
        EXPECT_EQ(List_Count(doc->GetPortfolio()->lots), 0);
        EXPECT_EQ(qmk_test::ReadFile(damaged), "not a portfolio\n");
        tv_test::SaveDemo(window, "tolvane32_start_damaged_window");
        frame->Close();
        app.ExitInstance(0);
    }
    const std::vector<std::string> failures = plat::test::TakeFailures();
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace

namespace {

TEST(Tolvane32, PrintSwitchPrintsTheHoldingsWithoutPreviewAndEnds) {
    const std::string folder = qmk_test::MakeTempDir("tvprint");
    const std::string sample = folder + "/sample.qmk";
    qmk_test::WriteFile(sample, qmk_test::ReadFile(SampleSource()));
    // Run covers start, printing and end in a single call, so the watchdog gets 30 seconds for it
    // and goes back to 3 seconds afterwards for the tests that follow.
    plat::test::SetWatchdogMs(30000);
    int code = -1;
    {
        TestTvApp app(folder);
        app.SetCommandWords({"-pt", sample, plat::kPdfPrinterName});
        // InitInstance and ExitInstance are not called by hand here; Run returns the program's
        // exit code, without anyone closing a window.
        code = app.Run(*plat::Application::Instance());
    }
    plat::test::SetWatchdogMs(3000);
    EXPECT_EQ(code, 0);
    // The PDF lands beside the portfolio, named after it: sample.qmk gives "sample
    // (Holdings).pdf".
    const std::vector<std::string> pages =
        qmk_test::PdfPageTexts(folder + "/sample (Holdings).pdf");
    // Must stop the test on failure, since pages[0] is read next.
    ASSERT_EQ(pages.size(), 1u);
    for (const char* identifier : {"459200101", "037833100", "931142103"})
        EXPECT_NE(pages[0].find(identifier), std::string::npos) << identifier << "\n" << pages[0];
    EXPECT_TRUE(plat::test::TakeFailures().empty()) << "no dialog on the way";
}

}  // namespace
