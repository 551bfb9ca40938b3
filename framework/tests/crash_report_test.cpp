// The crash guard and the crash reporter: a program that writes through a null pointer ends
// with 255, leaves its stack in the debug log and, started again as its reporter, shows the
// "Fatal Error" box with the support address and puts the log's name on the clipboard.
#include "framework/crash_report.h"
#include "foundation/settings.h"
#include "framework/maker_support.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Flat(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

TEST(CrashReport, ProbeWritingThroughNullEndsWith255AndLogsItsStack) {
    qmk_test::ChildProcess child;
    ASSERT_TRUE(child.Start({QMK_CRASH_PROBE}));
    std::vector<std::string> output;
    for (std::string line = child.ReadLine(60000); !line.empty(); line = child.ReadLine(60000))
        output.push_back(line);
    EXPECT_EQ(child.Wait(60000), 255);
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[0], "caption Fatal Error");
    EXPECT_EQ(output[1], "text " + Flat(CrashReport_Text(kSupportMail)));
    EXPECT_NE(output[1].find(kSupportMail), std::string::npos);
    EXPECT_EQ(output[3], "unexpected dialogs 0");
    const std::string log = output[2].substr(std::string("clipboard ").size());
    ASSERT_FALSE(log.empty());
    // The stack lines follow the crash line.
    std::istringstream in(qmk_test::ReadFile(log));
    int stack_lines = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("CRASH: signal 11", 0) == 0)
            stack_lines = 0;
        else if (stack_lines >= 0)
            ++stack_lines;
    }
    EXPECT_GE(stack_lines, 3) << qmk_test::ReadFile(log);
}

// A headless crash (the offscreen platform, as a vendor exchange runs) must end with the
// reporter's code, not wait on a box nobody sees.
TEST(CrashReport, HeadlessCrashEndsWith255AndTellsStandardErrorAndTheLog) {
    qmk_test::ChildProcess child;
    ASSERT_TRUE(child.Start(
        {"sh", "-c", std::string("QMK_PROBE_REPORTER=real exec '") + QMK_CRASH_PROBE + "' 2>&1"}));
    std::vector<std::string> output;
    for (std::string line = child.ReadLine(20000); !line.empty(); line = child.ReadLine(20000))
        output.push_back(line);
    EXPECT_EQ(child.Wait(20000), 255);
    std::string all;
    for (const std::string& line : output) all += line + " ";
    std::string paragraphs = CrashReport_Text(kSupportMail);
    for (size_t at = paragraphs.find("\r\r"); at != std::string::npos;
         at = paragraphs.find("\r\r", at))
        paragraphs.replace(at, 2, " ");
    EXPECT_NE(all.find("Fatal Error " + paragraphs + " Debug log: "), std::string::npos) << all;
    std::string log;
    for (const std::string& line : output)
        if (line.rfind("Debug log: ", 0) == 0) log = line.substr(std::string("Debug log: ").size());
    ASSERT_FALSE(log.empty()) << all;
    const std::string text = qmk_test::ReadFile(log);
    const size_t crash = text.find("CRASH: signal 11");
    const size_t told =
        text.find("CRASH REPORT: Fatal Error: This QMK Office program has crashed.");
    ASSERT_NE(crash, std::string::npos) << text;
    ASSERT_NE(told, std::string::npos) << text;
    EXPECT_LT(crash, told);
}

TEST(CrashReport, ReporterShowsTheSupportAddressAndCopiesTheLogName) {
    plat::test::ExpectModal([](plat::test::ModalCtx& c) {
        EXPECT_EQ(c.kind, "messagebox");
        EXPECT_EQ(c.caption, "Fatal Error");
        EXPECT_EQ(Flat(c.text), Flat(CrashReport_Text("help@example.invalid")));
        c.end(plat::res::IDOK);
    });
    EXPECT_EQ(CrashReport_Show("/tmp/QMKDEBUG_20261217.TXT", "help@example.invalid"), -1);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "/tmp/QMKDEBUG_20261217.TXT");
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

TEST(CrashReport, TextIsTheProgramsOwn) {
    EXPECT_EQ(CrashReport_Text("a@b.example"),
              "This QMK Office program has crashed.\r\rThe debug log filename has been added to "
              "your clipboard. Please attach the file to an e-mail to a@b.example.\r\rThank you "
              "very much, and we apologize for the inconvenience.");
}

}  // namespace
