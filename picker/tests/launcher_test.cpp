// The launcher's choices in process: which program a portfolio's second line picks, how the
// command line becomes the path the program gets, and the two messages (through the modal test
// hook and on standard error), with a starter that records instead of starting.
#include "picker/launcher.h"
#include "picker/message.h"

#include "engine/port_file.h"
#include "engine/tests/engine_fixture.h"
#include "platform/core/encoding.h"
#include "platform/core/files.h"
#include "platform/ui/modaltest.h"
#include "testsupport/test_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace {

namespace test = plat::test;

const std::string kFixtures = std::string(QMK_SOURCE_DIR) + "/engine/tests/fixtures/portfolio/";

// Gives a std::string, so that the checks compare the characters and not two pointers.
std::string ChosenFor(const std::string& path) {
    return Picker_ChooseProgram(path).executable;
}

class LauncherTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = qmk_test::MakeTempDir("launcher");
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_ + "/" + name;
        qmk_test::WriteFile(path, bytes);
        return path;
    }
    // A portfolio as the program of that creator text saves it.
    std::string Saved(const std::string& name, const std::string& creator) const {
        engine_test::Port portfolio;
        PortFileInfo info;
        info.creator = creator;
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(Port_WriteXml(path.c_str(), info, portfolio.get()), kStatusOk);
        return path;
    }
    std::string dir_;
};

// The creators carry a version, but the markers end at the name, so "Brismel/3.0" matches its
// marker, while "Tolvane/9.2.0" matches none and takes the default row.
TEST_F(LauncherTest, SavedPortfoliosStartTheProgramThatSavedThem) {
    EXPECT_EQ(ChosenFor(Saved("gift.qmk", "Brismel/3.0")), "brismel32");
    EXPECT_EQ(ChosenFor(Saved("basis.qmk", "Quorrin/3.0")), "quorrin32");
    EXPECT_EQ(ChosenFor(Saved("estate.qmk", "Tolvane/9.2.0")), "tolvane32");
    EXPECT_EQ(ChosenFor(kFixtures + "legacy-v7.txt"), "tolvane32") << "legacy text portfolio";
}

// Each row's bytes isolate one rule of the second-line search; a tolvane32 result means that no
// marker was found there.
TEST_F(LauncherTest, OnlyTheSecondLineChoosesCaseSensitively) {
    const std::string root = "<kdr version=\"1.18\" application=\"Brismel/3.0\">";
    // This is 20 characters long: after 1,003 blanks it ends at 1,023 and is found; after 1,004
    // its last letter is cut off and the search fails.
    const std::string marker = "application=\"Brismel";
    const std::string long_line(1100, 'x');
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } rows[] = {
        {"line 2, LF", "<?xml?>\n" + root + "\n</kdr>\n", "brismel32"},
        {"line 2, CR LF", "<?xml?>\r\n" + root + "\r\n</kdr>\r\n", "brismel32"},
        {"line 2 without a line end", "<?xml?>\n" + root, "brismel32"},
        {"quorrin", "<?xml?>\n<kdr application=\"Quorrin/3.0\">\n", "quorrin32"},
        {"both: brismel is tested first",
         "<?xml?>\n<kdr a='application=\"Quorrin' application=\"Brismel\">\n", "brismel32"},
        {"root on line 1, no line 2", "<?xml?>" + root, "tolvane32"},
        {"root on line 1, line 2 without it", "<?xml?>" + root + "\n</kdr>\n", "tolvane32"},
        {"root on line 3", "<?xml?>\n<!-- -->\n" + root + "\n", "tolvane32"},
        {"lower case", "<?xml?>\n<kdr application=\"brismel/3.0\">\n", "tolvane32"},
        {"single quotes", "<?xml?>\n<kdr application='Brismel/3.0'>\n", "tolvane32"},
        {"empty file", "", "tolvane32"},
        {"line 1 only", "<?xml?>\n", "tolvane32"},
        {"a long line 1 is passed over whole", long_line + "\n" + root + "\n", "brismel32"},
        {"marker ends at 1,023 characters", "\n" + std::string(1003, ' ') + marker, "brismel32"},
        {"marker ends beyond 1,023 characters", "\n" + std::string(1004, ' ') + marker,
         "tolvane32"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ChosenFor(Write("case.qmk", row.bytes)), row.expected) << row.name;
    }
}

TEST_F(LauncherTest, WhatCannotBeReadAsAFileStartsTheDefault) {
    EXPECT_EQ(ChosenFor(dir_ + "/missing.qmk"), "tolvane32");
    EXPECT_EQ(ChosenFor(dir_), "tolvane32") << "a folder";
    // A FIFO with no writer would block a plain open for reading: it is never opened.
    const std::string fifo = dir_ + "/fifo.qmk";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The test itself would hang here if the choice waited for a writer.
    EXPECT_EQ(ChosenFor(fifo), "tolvane32");
    // The contents name Brismel, so tolvane32 can only come from the failed open and not from the
    // text.
    const std::string hidden = Write("hidden.qmk", "<?xml?>\n<kdr application=\"Brismel\">\n");
    ASSERT_EQ(chmod(hidden.c_str(), 0), 0);
    // A user such as root reads the file whatever its mode; the choice would then be brismel32, so
    // the check is skipped.
    if (access(hidden.c_str(), R_OK) != 0) {
        EXPECT_EQ(ChosenFor(hidden), "tolvane32");
    }
}

// A program that has the portfolio open holds a lock on it; the launcher must still read it.
TEST_F(LauncherTest, APortfolioAProgramHoldsOpenIsStillRead) {
    // Saved by Quorrin and not by the default program, so a failed read would show as tolvane32.
    const std::string path = Saved("held.qmk", "Quorrin/3.0");
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(plat::LockFile(fd, plat::LockMode::kExclusive), 0);
    EXPECT_EQ(ChosenFor(path), "quorrin32");
    // Closing drops the lock, so it must follow the choice.
    close(fd);
}

// The rows under /a name no existing file, so their quotes go; the row of only quotes becomes
// empty, which Picker_Run treats as no portfolio.
TEST_F(LauncherTest, TheArgumentsJoinedByBlanksAreThePathQuotesRemovedUnlessAFileHasThem) {
    const std::string quoted = Write("\"quoted\".qmk", "x");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string expected;
    } rows[] = {
        {"nothing", {}, ""},
        {"one empty word", {""}, ""},
        {"only quotes", {"\"\""}, ""},
        {"one word", {"/a/my file.qmk"}, "/a/my file.qmk"},
        {"two words", {"/a/my", "file.qmk"}, "/a/my file.qmk"},
        {"in quotes", {"\"/a/my file.qmk\""}, "/a/my file.qmk"},
        {"quoted words", {"\"/a/my", "file.qmk\""}, "/a/my file.qmk"},
        {"quotes anywhere", {"/a/\"my\" file.qmk"}, "/a/my file.qmk"},
        {"a file with quotes in its name", {quoted}, quoted},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Picker_PathFromArguments(row.args), row.expected) << row.name;
    }
}

// The step is lexical: "./sub/../my file.qmk" works out to a path in the folder although sub does
// not exist, and a leading '-' ends up behind the folder's slash.
TEST_F(LauncherTest, ThePathBecomesAbsoluteAndNormalised) {
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const struct {
        const char* path;
        std::string expected;
    } rows[] = {
        {"PNC", dir_ + "/PNC"},
        {"-LOGIN", dir_ + "/-LOGIN"},
        {"./sub/../my file.qmk", dir_ + "/my file.qmk"},
        {"/a//b/./c/../d.qmk", "/a/b/d.qmk"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Picker_AbsolutePath(row.path), row.expected) << row.path;
    }
}

struct Started {
    std::string executable;
    std::string path;
};

// Run passes a starter and a reporter that only record, so no process starts and no box appears.
class RunTest : public LauncherTest {
protected:
    int Run(const std::vector<std::string>& args, bool can_start = true) {
        const auto start = [&](const std::string& executable, const std::string& path) {
            started_.push_back({executable, path});
            return can_start;
        };
        const auto report = [&](const std::string& text) { messages_.push_back(text); };
        return Picker_Run(args, start, report);
    }
    std::vector<Started> started_;
    std::vector<std::string> messages_;
};

// Four spellings of one existing file must reach the program as the same absolute path; the last
// two rows name no file, yet the default starts with their path.
TEST_F(RunTest, StartsTheChosenProgramWithTheAbsolutePathOnly) {
    const std::string gift = Saved("my gift.qmk", "Brismel/3.0");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* executable;
        std::string path;
    } rows[] = {
        {"one word", {gift}, "brismel32", gift},
        {"two words", {dir_ + "/my", "gift.qmk"}, "brismel32", gift},
        {"in quotes", {"\"" + gift + "\""}, "brismel32", gift},
        {"relative", {"my", "gift.qmk"}, "brismel32", gift},
        {"a switch-like name", {"-LOGIN"}, "tolvane32", dir_ + "/-LOGIN"},
        {"a vendor word", {"PNC"}, "tolvane32", dir_ + "/PNC"},
    };
    for (const auto& row : rows) {
        // Without this the size check below would count the earlier rows' starts.
        started_.clear();
        EXPECT_EQ(Run(row.args), 0) << row.name;
        ASSERT_EQ(started_.size(), 1u) << row.name;
        EXPECT_EQ(started_[0].executable, row.executable) << row.name;
        EXPECT_EQ(started_[0].path, row.path) << row.name;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(RunTest, WithoutAPortfolioNothingStarts) {
    EXPECT_EQ(Run({}), -1);
    EXPECT_TRUE(started_.empty());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], Picker_UsageMessage());
}

TEST_F(RunTest, AProgramThatCannotStartIsNamedInTheMessage) {
    // The false makes the starter refuse; the name in the message then comes from the row chosen
    // by the file, not from the default.
    EXPECT_EQ(Run({Saved("basis.qmk", "Quorrin/3.0")}, false), -1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              "\"Quorrin\" failed to run.\n\nPlease launch it manually and use the \"File \u00bb "
              "Open\u2026\" menu item to open the portfolio file.");
}

// Nothing is cut to a buffer: a path the system could not open is refused whole.
TEST_F(RunTest, APathBeyondTheSystemLimitIsRefusedNotCut) {
    // With a PATH_MAX of 4,096 this is 1 + 4,094 = 4,095 characters, the most that leaves room for
    // the closing null; one more letter reaches the limit.
    const std::string longest = "/" + std::string(PATH_MAX - 2, 'a');
    EXPECT_EQ(Run({longest}), 0);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].path, longest);
    started_.clear();
    EXPECT_EQ(Run({longest + "b"}), -1);
    EXPECT_TRUE(started_.empty());
    ASSERT_EQ(messages_.size(), 1u);
    // The refusal comes before the file is looked at, so the message names the default. rfind()
    // from position 0 tests only for this beginning.
    EXPECT_EQ(messages_[0].rfind("\"Tolvane\" failed to run.", 0), 0u) << messages_[0];
}

// Both messages go to standard error and into the launcher's error box.
TEST_F(RunTest, MessagesAreWrittenAndShownInTheBox) {
    // Index 2 of the table is Quorrin, the program that the failing case's portfolio chooses.
    const std::string failed = Picker_FailedMessage(Picker_Programs()[2]);
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool can_start;
        std::string message;
    } rows[] = {
        {"usage", {}, true, Picker_UsageMessage()},
        {"failed", {Saved("basis.qmk", "Quorrin/3.0")}, false, failed},
    };
    for (const auto& row : rows) {
        std::string caption;
        std::string shown;
        // Set before the run, because the box is modal and needs the hook to read and close it.
        test::ExpectModal([&](test::ModalCtx& c) {
            caption = c.caption;
            shown = c.text;
            c.end(1);
        });
        testing::internal::CaptureStderr();
        const auto report = [](const std::string& text) {
            Picker_WriteMessage(text);
            Picker_ShowMessage(text);
        };
        const auto start = [&](const std::string&, const std::string&) { return row.can_start; };
        // In the usage case the starter is never reached, so its true answer cannot turn the
        // result into 0.
        EXPECT_EQ(Picker_Run(row.args, start, report), -1) << row.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.message + "\n") << row.name;
        EXPECT_EQ(caption, "QMK Office Application Picker") << row.name;
        // Standard error keeps UTF-8 while the box gets ANSI, which matters for the » and … of the
        // failed message.
        EXPECT_EQ(shown, plat::Utf8ToAnsi(row.message)) << row.name;
    }
}

TEST(PickerMessage, ADisplayIsThereWhenEitherVariableNamesOne) {
    const struct {
        const char* display;
        const char* wayland;
        bool expected;
    } rows[] = {
        {nullptr, nullptr, false},    {"", "", false},           {":0", nullptr, true},
        {nullptr, "wayland-0", true}, {":1", "wayland-1", true},
    };
    // Each row sets or removes both variables, so nothing from the row before or from the real
    // environment affects it.
    for (const auto& row : rows) {
        for (const auto& [name, value] :
             {std::pair{"DISPLAY", row.display}, std::pair{"WAYLAND_DISPLAY", row.wayland}}) {
            // Null removes the variable and "" leaves it set but empty; both must count as no
            // display.
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(Picker_DisplayAvailable(), row.expected)
            << (row.display ? row.display : "-") << " " << (row.wayland ? row.wayland : "-");
    }
}

}  // namespace
