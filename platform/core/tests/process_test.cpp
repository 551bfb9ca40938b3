/*
 * Checks splitting a command line, finding a program, starting it without a shell, and waiting for
 * it. Most tests write small shell scripts into a fresh temp folder and start them as real child
 * processes. What the child saw comes back through a file it writes, and how it ended through the
 * exit code from WaitProcess. The timeout test also installs a pump hook to see that waiting keeps
 * events moving.
 */
#include "platform/core/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/threads.h"
#include "testsupport/test_env.h"

namespace {

using qmk_test::MakeTempDir;
using qmk_test::ReadFile;
using qmk_test::WriteFile;

// The script must be executable, since it is started directly and its first line names the shell.
// The body goes in as it is, so callers quote paths themselves.
std::string Script(const std::string& dir, const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name;
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

TEST(SplitCommandLine, WordsAndQuotesOnly) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Quotes group but do not separate, so a"b c"d is the single word ab cd, and "" yields an
    // empty word. An unclosed quote runs to the end of the line. Backslashes and shell characters
    // are ordinary text.
    const Case cases[] = {
        {"xdg-open", {"xdg-open"}},
        {"  browser   -new\t%1 ", {"browser", "-new", "%1"}},
        {"\"/opt/My Browser/run\" %1", {"/opt/My Browser/run", "%1"}},
        {"a\"b c\"d", {"ab cd"}},
        {"x \"\" y", {"x", "", "y"}},
        {"run; rm -rf ~ | $(id) `id`", {"run;", "rm", "-rf", "~", "|", "$(id)", "`id`"}},
        {"\"unclosed quote here", {"unclosed quote here"}},
        {"back\\slash", {"back\\slash"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(FindProgram, SearchesThePathForExecutables) {
    const std::string dir = MakeTempDir("bin");
    const std::string tool = Script(dir, "qmk-tool", "exit 0");
    WriteFile(dir + "/qmk-data", "not a program");
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The missing folder comes first, so the search has to carry on past it.
    setenv("PATH", ("/nonexistent:" + dir + ":" + old_path).c_str(), 1);
    EXPECT_EQ(plat::FindProgram("qmk-tool"), tool);
    EXPECT_EQ(plat::FindProgram("qmk-data"), "") << "not executable";
    // A name with a slash is taken as a path instead of being searched for, but it still has to be
    // executable, as the next line shows.
    EXPECT_EQ(plat::FindProgram(tool), tool);
    EXPECT_EQ(plat::FindProgram(dir + "/qmk-data"), "");
    EXPECT_EQ(plat::FindProgram("qmk-absent"), "");
    EXPECT_EQ(plat::FindProgram(""), "");
    setenv("PATH", old_path.c_str(), 1);
}

TEST(StartProcess, ArgumentsArriveUnchangedWithoutAShell) {
    const std::string dir = MakeTempDir("spawn");
    const std::string out = dir + "/args";
    // Brackets around each argument make a split, joined or lost one visible, even the empty one.
    // The script then reads a line from standard input; the expected <> shows that it met the end
    // of input instead of waiting.
    const std::string prog = Script(dir, "echo-args",
                                    "for a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out +
                                        "'\nread line; printf '<%s>' \"$line\" >> '" + out + "'");
    // This file would appear only if a shell had interpreted one of the arguments that contain
    // touch.
    const std::string marker = dir + "/injected";
    const pid_t pid = plat::StartProcess(
        {prog, "two words", "$(touch " + marker + ")", "; touch " + marker, "*", ""});
    ASSERT_GT(pid, 0);
    int code = -1;
    ASSERT_TRUE(plat::WaitProcess(pid, 10000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(out), "[two words][$(touch " + marker + ")][; touch " + marker + "][*][]<>")
        << "standard input is empty";
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST(StartProcess, ExitCodesAndFailures) {
    const std::string dir = MakeTempDir("codes");
    struct Case {
        // Also used as the script's file name, so "failure code" starts a program whose path
        // contains a space.
        const char* name;
        std::string body;
        int expected;
    };
    // The last script kills its own shell. SIGKILL is 9, so a death by signal is reported as 128 +
    // 9 = 137.
    const Case cases[] = {
        {"success", "exit 0", 0},
        {"failure code", "exit 4", 4},
        {"killed", "kill -9 $$", 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        const pid_t pid = plat::StartProcess({Script(dir, c.name, c.body)});
        ASSERT_GT(pid, 0) << c.name;
        int code = -1;
        ASSERT_TRUE(plat::WaitProcess(pid, 10000, &code)) << c.name;
        EXPECT_EQ(code, c.expected) << c.name;
    }
    // Cleared first so that ENOENT can only stem from the calls that follow.
    errno = 0;
    EXPECT_EQ(plat::StartProcess({"qmk-no-such-program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(plat::StartProcess({}), -1);
    EXPECT_EQ(errno, EINVAL);
}

int g_pumps = 0;
void CountPump(int) {
    ++g_pumps;
}

TEST(WaitProcess, TimesOutWhilePumpingAndLeavesTheChildRunning) {
    const pid_t pid = plat::StartProcess({"sleep", "5"});
    ASSERT_GT(pid, 0);
    plat::UiHooks hooks;
    hooks.pump = CountPump;
    // This also makes the current thread the UI thread; without that PumpPending would not call
    // the hook.
    plat::SetUiHooks(hooks);
    const auto start = std::chrono::steady_clock::now();
    int code = -1;
    EXPECT_FALSE(plat::WaitProcess(pid, 100, &code));
    const auto waited = std::chrono::steady_clock::now() - start;
    plat::SetUiHooks({});
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    // Well below the five seconds the child sleeps, so the wait ended by its limit and not because
    // the child finished.
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    EXPECT_GT(g_pumps, 0) << "the user interface stays alive while waiting";
    // Signal 0 delivers nothing and just checks that the process can still be signalled.
    EXPECT_EQ(kill(pid, 0), 0) << "still running";
    kill(pid, SIGKILL);
    // A wait that timed out must not use up the child: a second wait on the same pid still
    // collects its exit code, 137 here.
    EXPECT_TRUE(plat::WaitProcess(pid, 10000, &code));
    EXPECT_EQ(code, 128 + SIGKILL);
}

// An exit within the time limit decides by its code: 0 is a success, 3 a failure.
TEST(LaunchProcess, StartedOrFailedAtOnce) {
    const std::string dir = MakeTempDir("launch");
    EXPECT_TRUE(plat::LaunchProcess({Script(dir, "ok", "exit 0")}, 5000));
    EXPECT_FALSE(plat::LaunchProcess({Script(dir, "fails", "exit 3")}, 5000));
    EXPECT_FALSE(plat::LaunchProcess({"qmk-no-such-program"}, 5000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(plat::LaunchProcess({"sleep", "1"}, 100)) << "still running counts as started";
    // Less than the child's full second, so the call returned at its 100 ms limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

}  // namespace
