// The application object: the waiting hooks on Qt, quit delivery, the command line, the
// system message box.
#include "platform/ui/app.h"
#include "platform/core/threads.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>

using namespace plat;

namespace {

// The worker blocks in InvokeOnUiSync until the UI thread has run the update, so a wait that did
// not dispatch this work would hang here.
TEST(UiWait, WorkerSendsAHundredUpdatesWhileTheUiStaysLive) {
    ASSERT_TRUE(IsUiThread());
    QLabel label;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(2);
    std::atomic<int> off_ui_thread{0};
    Worker worker;
    ASSERT_TRUE(worker.Start([&] {
        for (int i = 1; i <= 100; ++i) {
            // The synchronous call keeps the captured references valid while the update runs.
            InvokeOnUiSync([&, i] {
                if (QThread::currentThread() != qApp->thread()) ++off_ui_thread;
                label.setText(QStringLiteral("Step %1 of 100").arg(i));
            });
            // A hundred pauses of 300 microseconds make at least 30 ms, room for the 2 ms timer to
            // fire during the wait.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return 42;
    }));
    EXPECT_TRUE(WaitPumping(worker));
    EXPECT_EQ(worker.Result(), 42);
    EXPECT_EQ(label.text(), "Step 100 of 100");
    EXPECT_EQ(off_ui_thread.load(), 0) << "every update ran on the UI thread";
    EXPECT_GT(ticks, 0) << "timers ran during the wait";
}

// The quit is posted first and the worker then stays busy for 50 ms, so the quit falls within the
// wait. The order of the checks matters: not delivered when the wait returns, nothing left for the
// caller to take, then delivered by the next round of events.
TEST(UiWait, QuitPostedDuringTheWaitIsHeldUntilTheWorkerEnds) {
    Worker worker;
    ASSERT_TRUE(worker.Start([] {
        PostQuit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 9;
    }));
    EXPECT_TRUE(WaitPumping(worker));
    EXPECT_EQ(worker.Result(), 9);
    EXPECT_FALSE(Application::Instance()->QuitDelivered(nullptr)) << "held back by the wait";
    // Starts at a value other than 3, so the final check proves that the code was written by
    // QuitDelivered.
    int code = 0;
    EXPECT_FALSE(TakeConsumedQuit(&code)) << "the wait issued it again itself";
    QCoreApplication::processEvents();
    ASSERT_TRUE(Application::Instance()->QuitDelivered(&code)) << "the quit is not lost";
    EXPECT_EQ(code, 3);
}

// Unlike a wait for a worker, a sleep swallows the quit: it is posted 5 ms into a sleep of 60 ms.
// The round of events afterwards would deliver a quit that had been queued again, so the false
// result shows that there was none.
TEST(UiWait, QuitPostedDuringASleepIsConsumedToo) {
    QTimer::singleShot(5, [] { PostQuit(4); });
    SleepPumping(60);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Application::Instance()->QuitDelivered(nullptr));
}

TEST(UiWait, QuitOutsideAWaitEndsTheModalLoopAndRunReturnsItsCode) {
    static const res::DialogTemplate kTpl = {
        1,
        "Main",
        res::DS_SETFONT,
        {"MS Shell Dlg", 8},
        80,
        30,
        {{res::Kind::DefPush, res::IDOK, "Exit", 5, 5, 40, 14, res::WS_TABSTOP}}};
    Dialog dlg(kTpl);
    // The handler posts the quit and gives the dialog no end code, so the modal loop can end by
    // the quit alone. It is queued before DoModal, which does not return until the dialog has
    // ended.
    test::ExpectModal([](test::ModalCtx&) { PostQuit(-202); });  // the user's Exit
    EXPECT_EQ(dlg.DoModal(), -1) << "ended by the quit, not by an end code";
    int code = 0;
    ASSERT_TRUE(Application::Instance()->QuitDelivered(&code));
    EXPECT_EQ(code, -202);
    // The case leaves the application ended; the listener in the shared test environment calls
    // ForgetQuit afterwards, so that later cases start with a running one.
    EXPECT_EQ(Application::Instance()->Run(), -202) << "a quit before the main loop ends it";

    // Waits still work while the application is ending (Qt runs no event loop any more).
    Worker worker;
    ASSERT_TRUE(worker.Start([] {
        int calls = 0;
        // The plain counter needs no lock, since the worker stands still during each synchronous
        // call and reads the total after the last one.
        for (int i = 0; i < 5; ++i) InvokeOnUiSync([&] { ++calls; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return calls;
    }));
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(WaitPumping(worker));
    EXPECT_EQ(worker.Result(), 5);
    SleepPumping(30);
    // The worker's 20 ms and the sleep's 30 ms add up to 50; the bound of 45 leaves room for timer
    // rounding.
    EXPECT_GE(clock.elapsed(), 45);
}

TEST(UiWait, WorkerThatEndedBeforeTheWaitReturnsAtOnce) {
    Worker worker;
    ASSERT_TRUE(worker.Start([] { return -4; }));
    // Joining first makes sure that the worker has ended, so a wait that counted on a later end
    // signal would never return. The result must stay readable after the join.
    worker.Join();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(WaitPumping(worker));
    EXPECT_EQ(worker.Result(), -4);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(UiWait, SleepPumpingRunsTimersAndTakesItsTime) {
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    SleepPumping(100);
    // The elapsed time is cut to whole milliseconds, hence 99 and not 100. A 10 ms timer fires
    // about 10 times in that span: 11 allows for one more at the edge, and 3 for a busy machine.
    EXPECT_GE(clock.elapsed(), 99);
    EXPECT_GE(fired, 3);
    EXPECT_LE(fired, 11);
}

TEST(UiWait, PumpPendingDeliversPostedWork) {
    bool ran = false;
    // A timer of zero fires when events are next dispatched, not inside this call, so ran stays
    // false until PumpPending runs.
    QTimer::singleShot(0, [&] { ran = true; });
    PumpPending(200);
    EXPECT_TRUE(ran);
}

// On Unix, Qt's application object adopts the locale of the environment, and with a decimal comma
// printf would write 1234,50. Numbers formatted or parsed through the C library depend on the
// point.
TEST(Application, NumbersStayInTheCLocale) {
    const std::lconv* conv = std::localeconv();
    EXPECT_STREQ(conv->decimal_point, ".");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 1234.5);
    EXPECT_STREQ(text, "1234.50");
}

// One command line without the program's name, and what the parser should make of it; name labels
// the row in failure messages.
struct Words {
    const char* name;
    std::vector<std::string> words;
    CommandLineInfo::Shell shell;
    std::string file, printer, driver;
};

TEST(CommandLine, WordsAndFlags) {
    using S = CommandLineInfo::Shell;
    // The rows fix the rules: a flag starts with one or two dashes and ignores case, while a lone
    // dash or a leading slash makes a plain word. After "--" even "-p" is a file name. The first
    // plain word is the file; with -pt the next two are printer and driver, and otherwise further
    // words are dropped.
    const Words rows[] = {
        {"nothing", {}, S::FileNew, "", "", ""},
        {"one file", {"/home/u/Estate.qmk"}, S::FileOpen, "/home/u/Estate.qmk", "", ""},
        {"second file ignored", {"a.qmk", "b.qmk"}, S::FileOpen, "a.qmk", "", ""},
        {"print", {"-p", "a.qmk"}, S::FilePrint, "a.qmk", "", ""},
        {"print to", {"-pt", "a.qmk", "Office", "drv"}, S::FilePrintTo, "a.qmk", "Office", "drv"},
        {"register any case", {"-REGISTER"}, S::AppRegister, "", "", ""},
        {"double dash flag", {"--Unregserver"}, S::AppUnregister, "", "", ""},
        {"lone dash is a word", {"-"}, S::FileOpen, "-", "", ""},
        {"after -- all words", {"--", "-p"}, S::FileOpen, "-p", "", ""},
        {"unknown flag ignored", {"-LOGIN", "x.qmk"}, S::FileOpen, "x.qmk", "", ""},
        {"slash is a path", {"/p"}, S::FileOpen, "/p", "", ""},
    };
    for (const Words& row : rows) {
        // A new info for each row, since the first file name found is kept and would carry over.
        CommandLineInfo info;
        ParseCommandLine(row.words, info);
        EXPECT_EQ(static_cast<int>(info.shell_command), static_cast<int>(row.shell)) << row.name;
        EXPECT_EQ(info.file_name, row.file) << row.name;
        EXPECT_EQ(info.printer_name, row.printer) << row.name;
        EXPECT_EQ(info.driver_name, row.driver) << row.name;
    }
}

TEST(CommandLine, DerivedParserSeesFlagsWordsAndTheLastMark) {
    struct Seen : CommandLineInfo {
        void ParseParam(const std::string& p, bool flag, bool last) override {
            // Writes one entry per call, such as "F:LOGIN," for a flag with its dashes removed,
            // and "W:f.qmk." for the last word, where the full stop shows that last was set.
            log += (flag ? "F:" : "W:") + p + (last ? "." : ",");
            CommandLineInfo::ParseParam(p, flag, last);
        }
        std::string log;
    } info;
    ParseCommandLine({"-LOGIN", "joe", "--NOPOPUPS", "pw", "f.qmk"}, info);
    EXPECT_EQ(info.log, "F:LOGIN,W:joe,F:NOPOPUPS,W:pw,W:f.qmk.");
    // The base does not tie a word to the flag before it: joe follows LOGIN and still becomes the
    // file name. A derived parser whose flags take values has to keep those words from the base.
    EXPECT_EQ(info.file_name, "joe") << "the base takes the first plain word";
}

TEST(SystemMessageBox, AnsweredByTheHookWithTheExpectedText) {
    // The answer has to be queued before the box opens, as the call returns only once the box is
    // answered. A part of the message is enough to match.
    test::ExpectMessage("initialize socket", res::IDOK);
    EXPECT_EQ(SystemMessageBox("Tolvane", "Couldn't initialize socket nonsense!  Yikes!",
                               MB_OK | MB_ICONERROR),
              res::IDOK);
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.kind, "messagebox");
        EXPECT_EQ(c.caption, "Question");
        c.end(res::IDNO);
    });
    EXPECT_EQ(SystemMessageBox("Question", "Save?", MB_YESNO), res::IDNO);
    EXPECT_TRUE(test::Failures().empty());
}

// A mismatch must not leave the box waiting: it is answered with IDCANCEL, though the box offers
// just OK, and the mismatch is recorded.
TEST(SystemMessageBox, WrongTextIsRecordedAndCancelled) {
    test::ExpectMessage("Fatal Error", res::IDOK);
    EXPECT_EQ(SystemMessageBox("Picker", "Could not start the program.", MB_OK), res::IDCANCEL);
    // Taking the failures also empties the hook's list; otherwise the environment's listener would
    // report this intended one and fail the case.
    const auto failures = test::TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Fatal Error"), std::string::npos) << failures[0];
}

}  // namespace

namespace {

TEST(BusyModal, InputReachesOnlyTheBusyWindowAndModals) {
    QWidget frame, busy;
    auto* frame_button = new QPushButton("Evaluate", &frame);
    auto* busy_button = new QPushButton("Stop", &busy);
    int frame_clicks = 0, busy_clicks = 0;
    QObject::connect(frame_button, &QPushButton::clicked, [&] { ++frame_clicks; });
    QObject::connect(busy_button, &QPushButton::clicked, [&] { ++busy_clicks; });
    frame.show();
    busy.show();
    // Sends the events straight to the widget, so no window system is needed, yet they still pass
    // through the application, where input can be held back. A click needs both the press and the
    // release inside the button.
    auto click = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    };
    struct Row {
        const char* name;
        bool busy_on;
        // The clicks expected on each button. The last row repeats the first to show that lifting
        // the busy state gives the frame its input back and removes the wait cursor.
        int frame, busy;
    } rows[] = {{"free", false, 1, 1}, {"busy", true, 0, 1}, {"released", false, 1, 1}};
    for (const Row& row : rows) {
        frame_clicks = busy_clicks = 0;
        SetBusyModal(row.busy_on, &busy);
        EXPECT_EQ(IsBusyModal(), row.busy_on) << row.name;
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, row.busy_on) << row.name;
        click(frame_button);
        click(busy_button);
        EXPECT_EQ(frame_clicks, row.frame) << row.name;
        EXPECT_EQ(busy_clicks, row.busy) << row.name;
    }
}

TEST(BusyModal, ModalDialogsStayLiveWhileBusy) {
    static const res::DialogTemplate kTpl = {
        1,
        "Question",
        res::DS_SETFONT,
        {"MS Shell Dlg", 8},
        80,
        30,
        {{res::Kind::DefPush, res::IDOK, "OK", 5, 5, 40, 14, res::WS_TABSTOP}}};
    // No window is named as the busy one here, so the dialog gets its key because it is modal.
    SetBusyModal(true);
    Dialog dlg(kTpl);
    test::ExpectModal([](test::ModalCtx& c) { c.item(res::IDOK).key(Qt::Key_Space); });
    EXPECT_EQ(dlg.DoModal(), res::IDOK);
    // The busy state does not end with the dialog, so it is lifted here before later cases send
    // input of their own.
    SetBusyModal(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
