/*
 * Exercises the process-wide logger by pointing it at a file, setting a level, writing messages
 * and reading the file back. The chosen file and level are global state, so the cases that expect
 * output set both before writing. Text read back is split by Lines and matched by IsLine, which
 * checks the shape of the time stamp but not its value. The remaining cases look at the file
 * itself: whether it exists, its name, its permission bits and which older logs remain beside it.
 */
#include "foundation/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/folders.h"
#include "testsupport/clock_override.h"
#include "testsupport/fresh_process.h"
#include "testsupport/test_env.h"

namespace {

// 2024-06-15 12:00 local time.
std::time_t Noon(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A negative value makes mktime work out whether daylight saving applies, so the result is
    // noon on the local clock in summer and winter alike.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// A final newline adds no empty entry, so "a\nb\n" gives two lines and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "hh:mm:ss " followed by the message.
bool IsLine(const std::string& line, const std::string& message) {
    // The size test must come first: substr(9) throws on a string shorter than 9, and the fixed
    // indexes below rely on that length.
    if (line.size() != 9 + message.size() || line.substr(9) != message) return false;
    for (int i : {0, 1, 3, 4, 6, 7}) {
        if (line[i] < '0' || line[i] > '9') return false;
    }
    return line[2] == ':' && line[5] == ':' && line[8] == ' ';
}

}  // namespace

TEST(Log, NothingIsWrittenBeforeStartUpRaisesTheThreshold) {
    if (!qmk_test::InFreshProcess()) return;  // an earlier case may have raised it
    const std::string path = qmk_test::MakeTempDir("log") + "/log.txt";
    Log_SetFile(path.c_str());
    Log_Write(3, "INIT: early");
    // A filtered message must not even open the file: the handle stays null and nothing appears on
    // disk.
    EXPECT_EQ(Log_GetFile(), nullptr);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
}

TEST(Log, LevelFilterAndLineFormat) {
    const std::string path = qmk_test::MakeTempDir("log") + "/log.txt";
    Log_SetFile(path.c_str());
    // With level 4, messages numbered 2 and 3 pass and 5 is dropped, so a lower number is more
    // important.
    Log_SetLevel(4);
    Log_Write(5, "dropped");
    Log_Write(2, "BILL SAVE: kept %d", 1);
    Log_Write(3, "INIT: second");
    const auto lines = Lines(qmk_test::ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsLine(lines[0], "BILL SAVE: kept 1")) << lines[0];
    EXPECT_TRUE(IsLine(lines[1], "INIT: second")) << lines[1];
    EXPECT_NE(Log_GetFile(), nullptr);
}

TEST(Log, LongMessageIsCut) {
    const std::string path = qmk_test::MakeTempDir("log") + "/log.txt";
    Log_SetFile(path.c_str());
    Log_SetLevel(4);
    const std::string huge(20000, 'y');
    Log_Write(3, "%s", huge.c_str());
    const auto lines = Lines(qmk_test::ReadFile(path));
    ASSERT_EQ(lines.size(), 1u);
    // Of the 20000 characters, 16383 are kept after the 9-character time prefix, giving a line of
    // 16392.
    EXPECT_EQ(lines[0].size(), 9u + 16383u);
}

TEST(Log, DefaultFileIsPrivateAndPrunesOldLogs) {
    qmk_test::ScopedClock clock(Noon(2024, 6, 15));
    const std::string folder = plat::TempFolder();
    ASSERT_FALSE(folder.empty());
    // The rows sit on both edges of the pruning window: ages 14 and 181 days are deleted, while 13
    // and 182 are kept.
    const struct {
        const char* name;
        bool survives;
    } rows[] = {
        {"QMKDEBUG_20240613.TXT", true},   // 2 days back
        {"QMKDEBUG_20240602.TXT", true},   // 13 days back
        {"QMKDEBUG_20240601.TXT", false},  // 14 days back
        {"QMKDEBUG_20231217.TXT", false},  // 181 days back
        {"QMKDEBUG_20231216.TXT", true},   // 182 days back
    };
    for (const auto& row : rows) {
        const std::string p = folder + "/" + row.name;
        qmk_test::WriteFile(p, "old\n");
        chmod(p.c_str(), 0400);  // a read-only log is deleted too
    }
    Log_SetFile(nullptr);
    EXPECT_EQ(Log_GetFileName(), folder + "/QMKDEBUG_20240615.TXT");
    for (const auto& row : rows) {
        EXPECT_EQ(access((folder + "/" + row.name).c_str(), F_OK) == 0, row.survives) << row.name;
    }
    Log_SetLevel(4);
    Log_Write(3, "INIT: x");
    struct stat st {};
    ASSERT_EQ(stat(Log_GetFileName().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Log, RefusesToFollowPlantedSymlink) {
    const std::string dir = qmk_test::MakeTempDir("log");
    const std::string victim = dir + "/victim.txt";
    qmk_test::WriteFile(victim, "precious\n");
    const std::string link = dir + "/log.txt";
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    Log_SetFile(link.c_str());
    Log_SetLevel(4);
    Log_Write(3, "INIT: must not land in the victim");
    EXPECT_EQ(qmk_test::ReadFile(victim), "precious\n");
}

TEST(Log, LinesFromTwoThreadsNeverMix) {
    const std::string path = qmk_test::MakeTempDir("log") + "/log.txt";
    Log_SetFile(path.c_str());
    Log_SetLevel(4);
    auto writer = [](char tag) {
        for (int i = 0; i < 3000; ++i)
            Log_Write(3, "THREAD: %c %05d %s", tag, i, "payload-payload");
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    // Both threads must be joined before this read, or the count could miss lines still being
    // written.
    const auto lines = Lines(qmk_test::ReadFile(path));
    ASSERT_EQ(lines.size(), 6000u);
    int counts[2] = {0, 0};
    for (const auto& line : lines) {
        ASSERT_GE(line.size(), 17u) << line;
        // The tag follows the 9-character time prefix and the 8 characters of "THREAD: ", hence
        // index 17.
        const char tag = line[17];
        char expected[64];
        // Threads may alternate freely, but each one's numbers must rise without gaps, so its own
        // counter supplies the next expected number.
        std::snprintf(expected, sizeof expected, "THREAD: %c %05d payload-payload", tag,
                      counts[tag == 'b']++);
        ASSERT_TRUE(IsLine(line, expected)) << line;
    }
    EXPECT_EQ(counts[0], 3000);
    EXPECT_EQ(counts[1], 3000);
}
