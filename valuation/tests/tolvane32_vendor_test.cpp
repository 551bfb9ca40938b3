// tolvane32 started by another program with a vendor word: it runs the exchange without a window
// and ends with the status as exit code, its failure text on standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

namespace {

// The program's output and error lines, and its exit code (-1: it did not end in time).
struct Ended {
    std::string output;
    int code = -1;
};

// Started as another program would; without_display: no display and no Qt platform named.
Ended RunTolvane(const std::string& program, const std::vector<std::string>& words,
                 bool without_display, const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argv = {"env"};
    if (without_display) {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            argv.insert(argv.end(), {"-u", name});
    } else {
        // As another program would start it on a desktop, but never with a box to answer.
        argv.push_back("QT_QPA_PLATFORM=offscreen");
    }
    // Assignments follow env's options.
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" \"$@\" 2>&1", program});
    argv.insert(argv.end(), words.begin(), words.end());
    qmk_test::ChildProcess child;
    Ended ended;
    if (!child.Start(argv)) return ended;
    child.CloseInput();
    for (std::string line; !(line = child.ReadLine(60000)).empty();) ended.output += line + "\n";
    ended.code = child.Wait(60000);
    return ended;
}

// A copy of tolvane32 in a program folder of its own below dir: the program keeps its
// application settings file beside itself, which must not land in the build's program folder.
std::string CopyProgram(const std::string& dir) {
    const std::string folder = dir + "/program";
    if (mkdir(folder.c_str(), 0700) != 0) return {};
    const std::string program = folder + "/tolvane32";
    qmk_test::WriteFile(program, qmk_test::ReadFile(QMK_TOLVANE_PROGRAM));
    if (chmod(program.c_str(), 0755) != 0) return {};
    return program;
}

TEST(Tolvane32Vendor, AnInvalidNcasDateEndsTheRunAt254WithTheTextOnStandardError) {
    const std::string dir = qmk_test::MakeTempDir("tvvendordate");
    const std::string program = CopyProgram(dir);
    ASSERT_FALSE(program.empty());
    qmk_test::WriteFile(dir + "/in", "459200101,100\r\n");
    const Ended ended =
        RunTolvane(program, {"NCAS", "DOD", "20240230", dir + "/in", dir + "/out"}, false);
    EXPECT_EQ(ended.code, 254) << ended.output;
    EXPECT_NE(ended.output.find("Invalid date: 20240230"), std::string::npos) << ended.output;
    EXPECT_EQ(qmk_test::ReadFile(dir + "/out"), "") << "no answer";
}

// A program folder of its own: the settings beside the program put it in Training Mode and
// keep its portfolios in the test's folder. No display: the program picks the offscreen
// platform itself.
TEST(Tolvane32Vendor, ATrainingModeExchangeWritesTheAnswerAndEndsWithZero) {
    const std::string dir = qmk_test::MakeTempDir("tvvendor");
    const std::string program = CopyProgram(dir);
    ASSERT_FALSE(program.empty());
    qmk_test::WriteFile(dir + "/program/tolvanes.ini",
                        "[Input]\r\nPortfolio Kind=training\r\n[File]\r\nPath=" + dir + "\r\n");
    qmk_test::WriteFile(dir + "/smith.in", "459200101,100\r\n037833100,50\r\n");

    const Ended ended = RunTolvane(
        program, {"ncas", "DOD", "20240315", dir + "/smith.in", dir + "/smith.out"}, true);
    EXPECT_EQ(ended.code, 0) << ended.output;
    const std::string answer = qmk_test::ReadFile(dir + "/smith.out");
    EXPECT_NE(answer.find("459200101"), std::string::npos) << answer;
    EXPECT_NE(answer.find("037833100"), std::string::npos) << answer;
    EXPECT_NE(qmk_test::ReadFile(dir + "/smith.qmk"), "") << "the estate's portfolio is kept";
}

// A new installation as another program first meets it: a home folder without settings or
// folders, only the program's own settings file asking for Training Mode. The exchange makes the
// portfolio folder itself, answers and ends with 0.
TEST(Tolvane32Vendor, ALacknerExchangeOnANewHomeFolderAnswersAndEndsWithZero) {
    const std::string dir = qmk_test::MakeTempDir("tvvendorfresh");
    const std::string program = CopyProgram(dir);
    ASSERT_FALSE(program.empty());
    qmk_test::WriteFile(dir + "/program/tolvanes.ini", "[Input]\r\nPortfolio Kind=training\r\n");
    const std::string home = dir + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/tmp").c_str(), 0700), 0);
    qmk_test::WriteFile(dir + "/estate.LKI",
                        "03/31/2024\r\n459200101,100\r\n037833100,50\r\n931142103,25\r\n");

    const Ended ended =
        RunTolvane(program, {"LACKNER", dir + "/estate.LKI", dir + "/estate.LKO"}, true,
                   {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                    "XDG_DATA_HOME=" + home + "/.local/share", "TMPDIR=" + dir + "/tmp"});
    EXPECT_EQ(ended.code, 0) << ended.output;
    const std::string answer = qmk_test::ReadFile(dir + "/estate.LKO");
    for (const char* identifier : {"459200101", "037833100", "931142103"})
        EXPECT_NE(answer.find(identifier), std::string::npos) << identifier << "\n" << answer;
    // The estate's portfolio is kept in the default portfolio folder the run made.
    std::string kept;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename() == "estate.qmk") kept = entry.path().string();
    EXPECT_NE(kept.find("/QMK Systems/Tolvane/estate.qmk"), std::string::npos) << kept;
    EXPECT_NE(qmk_test::ReadFile(kept).find("symbol=\"459200101\""), std::string::npos);
}

// Run headless as another program runs it on a first start (a fresh home, the portfolio not
// made yet, the evaluation long enough for a busy window), in a login session's environment:
// standard error stays empty, since the exchange shows no window and reads nothing aloud.
TEST(Tolvane32Vendor, AHeadlessExchangeOnAFirstStartWritesNothingOnStandardError) {
    const std::string dir = qmk_test::MakeTempDir("tvvendorquiet");
    const std::string program = CopyProgram(dir);
    ASSERT_FALSE(program.empty());
    for (const char* sub : {"/home", "/tmp", "/run", "/portfolios"})
        ASSERT_EQ(mkdir((dir + sub).c_str(), 0700), 0) << sub;
    qmk_test::WriteFile(
        dir + "/program/tolvanes.ini",
        "[Input]\r\nPortfolio Kind=training\r\n[File]\r\nPath=" + dir + "/portfolios\r\n");
    qmk_test::WriteFile(
        dir + "/estate.LKI",
        qmk_test::ReadFile(QMK_SOURCE_DIR "/valuation/tests/fixtures/vendor/estate.LKI"));
    ASSERT_NE(qmk_test::ReadFile(dir + "/estate.LKI"), "");

    std::vector<std::string> argv = {"env"};
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        argv.insert(argv.end(), {"-u", name});
    argv.insert(argv.end(), {"HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config",
                             "XDG_DATA_HOME=" + dir + "/home/.local/share",
                             "XDG_CACHE_HOME=" + dir + "/home/.cache",
                             "XDG_RUNTIME_DIR=" + dir + "/run", "TMPDIR=" + dir + "/tmp"});
    // Only standard error comes back.
    argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" \"$@\" 2>&1 >/dev/null", program, "LACKNER",
                             dir + "/estate.LKI", dir + "/estate.LKO"});
    qmk_test::ChildProcess child;
    ASSERT_TRUE(child.Start(argv));
    child.CloseInput();
    std::string errors;
    for (std::string line; !(line = child.ReadLine(120000)).empty();) errors += line + "\n";
    EXPECT_EQ(child.Wait(60000), 0) << errors;
    EXPECT_EQ(errors, "");
    const std::string answer = qmk_test::ReadFile(dir + "/estate.LKO");
    EXPECT_NE(answer.find("459200101"), std::string::npos) << answer;
    EXPECT_NE(qmk_test::ReadFile(dir + "/portfolios/estate.qmk"), "");
}

// A page heading and a total in a Lackner file are no holdings: the answer gives the three
// holdings only. A holding whose shares the lot cannot hold refuses the whole exchange, before
// anything is evaluated, naming the line.
TEST(Tolvane32Vendor, ALacknerFileAnswersItsHoldingsOnlyAndRefusesOneItCannotHold) {
    const std::string dir = qmk_test::MakeTempDir("tvvendorreport");
    const std::string program = CopyProgram(dir);
    ASSERT_FALSE(program.empty());
    qmk_test::WriteFile(dir + "/program/tolvanes.ini",
                        "[Input]\r\nPortfolio Kind=training\r\n[File]\r\nPath=" + dir + "\r\n");
    const std::string holdings = "459200101,100\r\n037833100,50\r\n931142103,25\r\n";
    qmk_test::WriteFile(dir + "/estate.LKI",
                        "03/31/2024\r\n" + holdings + "Page 1 of 1\r\nTotal 3 holdings\r\n");
    Ended ended = RunTolvane(program, {"LACKNER", dir + "/estate.LKI", dir + "/estate.LKO"}, true);
    EXPECT_EQ(ended.code, 0) << ended.output;
    const std::string answer = qmk_test::ReadFile(dir + "/estate.LKO");
    for (const char* identifier : {"459200101", "037833100", "931142103"})
        EXPECT_NE(answer.find(identifier), std::string::npos) << identifier << "\n" << answer;
    for (const char* word : {"PAGE", "TOTAL", "Page", "Total"})
        EXPECT_EQ(answer.find(word), std::string::npos) << word << "\n" << answer;

    qmk_test::WriteFile(dir + "/big.LKI",
                        "03/31/2024\r\n" + holdings + "594918104,100000000000\r\n");
    ended = RunTolvane(program, {"LACKNER", dir + "/big.LKI", dir + "/big.LKO"}, true);
    EXPECT_EQ(ended.code, 254) << ended.output;
    EXPECT_NE(ended.output.find("line 5 \"594918104,100000000000\""), std::string::npos)
        << ended.output;
    EXPECT_EQ(qmk_test::ReadFile(dir + "/big.LKO"), "") << "no answer";
    EXPECT_FALSE(std::filesystem::exists(dir + "/big.qmk")) << "nothing evaluated or kept";
}

}  // namespace
