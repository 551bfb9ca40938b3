// The session's end: SIGTERM, SIGHUP and SIGINT reach the program's close once, on the UI
// thread, never inside an open dialog or a running command.
#include "platform/ui/session_end.h"

#include "platform/core/threads.h"
#include "platform/ui/testing/pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <csignal>
#include <string>
#include <vector>

using plat::SessionEndWatch;
using plat::test::PumpUntil;

namespace {

TEST(SessionEnd, EachSignalClosesTheProgramOnce) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        int closes = 0;
        SessionEndWatch watch([&] { ++closes; });
        ASSERT_EQ(raise(sig), 0);
        EXPECT_TRUE(PumpUntil([&] { return closes > 0; }));
        ASSERT_EQ(raise(sig), 0);
        (void)PumpUntil([] { return false; });
        EXPECT_EQ(closes, 1) << "a second signal closes nothing more";
        EXPECT_FALSE(watch.Pending());
    }
}

TEST(SessionEnd, AnOpenDialogIsCancelledBeforeTheClose) {
    std::vector<std::string> steps;
    SessionEndWatch watch([&] { steps.push_back("closed"); });
    QDialog dialog;
    // The signal comes while the user has the dialog open.
    QTimer::singleShot(0, &dialog, [&] {
        steps.push_back("dialog open");
        raise(SIGTERM);
    });
    const int result = dialog.exec();
    steps.push_back(result == QDialog::Rejected ? "dialog cancelled" : "dialog accepted");
    EXPECT_TRUE(PumpUntil([&] { return steps.back() == "closed"; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"dialog open", "dialog cancelled", "closed"}));
}

TEST(SessionEnd, ARunningCommandIsLetFinishFirst) {
    std::vector<std::string> steps;
    SessionEndWatch watch([&] { steps.push_back("closed"); });
    // A command that waits for its worker while pumping events (an evaluation's wait).
    QTimer::singleShot(0, [&] {
        steps.push_back("command runs");
        raise(SIGTERM);
        for (int i = 0; i < 40; ++i) plat::SleepPumping(5);
        steps.push_back("command done");
    });
    EXPECT_TRUE(PumpUntil([&] { return !steps.empty() && steps.back() == "closed"; }));
    EXPECT_EQ(steps, (std::vector<std::string>{"command runs", "command done", "closed"}));
}

TEST(SessionEnd, AWatchMadeAtOnceClosesInsideADialog) {
    std::vector<std::string> steps;
    QDialog dialog;
    SessionEndWatch watch(
        [&] {
            steps.push_back("closed");
            dialog.accept();
        },
        SessionEndWatch::When::kAtOnce);
    QTimer::singleShot(0, &dialog, [] { raise(SIGTERM); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(steps, std::vector<std::string>{"closed"});
}

}  // namespace
