// A framework program started as its own process, offscreen, with the test's private HOME: it
// runs the start-up steps in order and exits cleanly; "-LOGIN" logs in without a dialog and a
// wrong password ends it quietly with exit code 0.
#include "foundation/entr.h"
#include "foundation/log.h"
#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Ini(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

struct ProbeRun {
    int exit_code = -1;
    std::vector<std::string> output;
};

// Runs the probe program with the words; its program folder holds an enterprise file with the
// user Ann.
ProbeRun RunProbe(const std::vector<std::string>& words) {
    const std::string folder = qmk_test::MakeTempDir("probe");
    qmk_test::WriteFile(folder + "/qmk_entr.ini",
                        Ini({"[Enterprise.Install]", "Admin = Pat Admin", "[Enterprise.User.Ann]",
                             "Pass = " + Entr_HashPassword("Secret1")}));
    setenv("QMK_PROBE_FOLDER", folder.c_str(), 1);
    qmk_test::ChildProcess child;
    std::vector<std::string> argv = {QMK_STARTUP_PROBE};
    argv.insert(argv.end(), words.begin(), words.end());
    ProbeRun run;
    if (!child.Start(argv)) return run;
    for (std::string line = child.ReadLine(60000); !line.empty(); line = child.ReadLine(60000))
        run.output.push_back(line);
    run.exit_code = child.Wait(60000);
    return run;
}

// The step lines of the probe's last run in the debug log (the child writes to the same log:
// it inherits the test's private TMPDIR).
std::vector<std::string> StepLines() {
    std::istringstream in(qmk_test::ReadFile(Log_GetFileName()));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string text = line.size() > 9 ? line.substr(9) : "";
        if (text == "----------------------------------------") lines.clear();
        if (text.rfind("INIT: ", 0) == 0 || text.find(" EXIT: ") != std::string::npos)
            lines.push_back(text);
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST(StartupProcess, LogsInFromTheCommandLineRunsEveryStepAndExitsCleanly) {
    const ProbeRun run = RunProbe({"-LOGIN", "ann", "Secret1"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(Joined(run.output), "shown 1\nuser Ann\nunexpected dialogs 0\n");
    EXPECT_EQ(
        Joined(StepLines()),
        Joined({"INIT: Executing Tolvane 9.2", "INIT: Checking for user login",
                "INIT: Setting scale to 1.0", "INIT: Processing shell command",
                "INIT: Setting window size", "INIT: Processing switches", "INIT: Showing window",
                "INIT: Checking news", "INIT: Done", "PREF EXIT: Saving", "PREF EXIT: Done",
                "ENTR EXIT: Shutting down", "ENTR EXIT: Done", "BUSY EXIT: Deleting dialog",
                "BUSY EXIT: Done", "PROF EXIT: Writing profile string", "PROF EXIT: Done",
                "EXIT EXIT: Exiting"}));
}

TEST(StartupProcess, WrongPasswordEndsQuietlyWithoutDialog) {
    const ProbeRun run = RunProbe({"-LOGIN", "Ann", "wrong"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(Joined(run.output), "shown 0\nuser (none)\nunexpected dialogs 0\n");
    const std::vector<std::string> lines = StepLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "INIT: Aborting user login");
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "PREF EXIT: Saving"), lines.end());
    EXPECT_EQ(lines.back(), "EXIT EXIT: Exiting");
}

}  // namespace
