// The built launcher, copied into a folder beside stand-in programs named like the valuation
// programs: each stand-in records how it was started, so the tests see the program chosen and
// the arguments it got, exactly as a real start would pass them.
#include "picker/launcher.h"

#include "testsupport/child_process.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kFixtures = std::string(QMK_SOURCE_DIR) + "/engine/tests/fixtures/portfolio/";
// The default program list of StandInFolder ends at kStandIns + 3, so a name added or removed here
// must change that 3 as well.
const char* const kStandIns[] = {"tolvane32", "brismel32", "quorrin32"};

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Splits at each newline. Empty lines inside the text are kept, but a final newline adds no empty
// entry: "a\n\nb\n" gives "a", "", "b", and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        // For a last line without a newline nl is npos; nl - start is then still a huge count,
        // which substr cuts to the end of the text.
        lines.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The lines a stand-in recorded: its name, the number of arguments, each argument. Empty when
// none recorded within the time (the launcher does not wait for the program it starts).
std::vector<std::string> WaitForRecord(const std::string& record, int timeout_ms = 10000) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!Exists(record) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Lines(qmk_test::ReadFile(record));
}

// A stand-in program: writes its name, its number of arguments and each argument, one a line,
// into the record file (whole or not at all).
std::string StandInScript(const std::string& record) {
    return "#!/bin/sh\nrecord='" + record + "'\n" + R"({ printf '%s\n' "${0##*/}" "$#"
  for a in "$@"; do printf '%s\n' "$a"; done
} > "$record.part" && mv "$record.part" "$record"
)";
}

// A folder with stand-in programs that record into one file of the folder.
struct StandInFolder {
    explicit StandInFolder(const std::string& prefix, bool with_launcher,
                           std::vector<std::string> programs = {kStandIns, kStandIns + 3}) {
        dir = qmk_test::MakeTempDir(prefix);
        record = dir + "/record";
        for (const std::string& program : programs) {
            const std::string path = dir + "/" + program;
            qmk_test::WriteFile(path, StandInScript(record));
            EXPECT_EQ(chmod(path.c_str(), 0755), 0);
        }
        if (with_launcher) {
            launcher = dir + "/picker";
            qmk_test::WriteFile(launcher, qmk_test::ReadFile(QMK_PICKER_PROGRAM));
            EXPECT_EQ(chmod(launcher.c_str(), 0755), 0);
        }
    }
    std::string dir;
    std::string record;
    // Stays empty when the folder was made without a launcher.
    std::string launcher;
};

struct LauncherRun {
    // Stays -1 when the child process could not be started, which matches none of the codes the
    // tests expect.
    int exit_code = -1;
    std::vector<std::string> output;  // standard output and error
};

// Runs the launcher in the working folder with that PATH and no display.
LauncherRun RunLauncher(const std::string& launcher, const std::vector<std::string>& args,
                        const std::string& cwd, const std::string& path_var = "/usr/bin:/bin") {
    const std::string output = qmk_test::MakeTempDir("output") + "/output";
    // The shell takes the folder, PATH and output file as $1 to $3; after shift 3, "$@" holds the
    // launcher and its arguments, so spaces and quotes in them arrive unchanged. The "sh" entry
    // only fills $0. exec puts the launcher in the shell's place, so the exit code read is the
    // launcher's own.
    std::vector<std::string> argv = {
        "/bin/sh",
        "-c",
        "cd \"$1\" && export PATH=\"$2\" && out=\"$3\" && shift 3 && "
        "exec /usr/bin/env -u DISPLAY -u WAYLAND_DISPLAY \"$@\" > \"$out\" 2>&1",
        "sh",
        cwd,
        path_var,
        output,
        launcher};
    argv.insert(argv.end(), args.begin(), args.end());
    qmk_test::ChildProcess child;
    LauncherRun run;
    if (!child.Start(argv)) return run;
    run.exit_code = child.Wait(30000);
    run.output = Lines(qmk_test::ReadFile(output));
    return run;
}

class ProgramTest : public ::testing::Test {
protected:
    // The space in the folder's name makes every absolute path built from docs_ contain one, so
    // each test also covers paths with spaces.
    void SetUp() override { docs_ = qmk_test::MakeTempDir("my portfolios"); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        qmk_test::WriteFile(docs_ + "/" + name, bytes);
        return docs_ + "/" + name;
    }
    std::string docs_;
};

TEST_F(ProgramTest, StartsTheProgramThatWroteThePortfolioWithItsAbsolutePath) {
    const std::string gift = Write("gift port.qmk",
                                   "<?xml version=\"1.0\"?>\r\n"
                                   "<kdr version=\"1.18\" "
                                   "application=\"Brismel/3.0\">\r\n</kdr>\r\n");
    const std::string basis =
        Write("basis.qmk", "<?xml version=\"1.0\"?>\n<kdr application=\"Quorrin/3.0\">\n</kdr>\n");
    const std::string first_line =
        Write("first line.qmk", "<?xml version=\"1.0\"?><kdr application=\"Brismel/3.0\">\n");
    const std::string lower =
        Write("lower.qmk", "<?xml version=\"1.0\"?>\n<kdr application=\"brismel/3.0\">\n");
    const std::string legacy = Write("legacy.qmk", qmk_test::ReadFile(kFixtures + "legacy-v7.txt"));
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* program;
        std::string path;
    } rows[] = {
        {"gift, one word", {gift}, "brismel32", gift},
        {"gift, two words", {docs_ + "/gift", "port.qmk"}, "brismel32", gift},
        {"gift, relative", {"gift port.qmk"}, "brismel32", gift},
        {"gift, in quotes", {"\"" + gift + "\""}, "brismel32", gift},
        {"cost basis", {basis}, "quorrin32", basis},
        {"root on line 1", {first_line}, "tolvane32", first_line},
        {"lower case", {lower}, "tolvane32", lower},
        {"legacy text", {legacy}, "tolvane32", legacy},
        {"missing file", {docs_ + "/none.qmk"}, "tolvane32", docs_ + "/none.qmk"},
        {"a switch-like name", {"-LOGIN"}, "tolvane32", docs_ + "/-LOGIN"},
    };
    for (const auto& row : rows) {
        // A new folder for each row: a record left by the row before would end the wait at once
        // with the wrong content.
        const StandInFolder folder("suite", true);
        const LauncherRun run = RunLauncher(folder.launcher, row.args, docs_);
        EXPECT_EQ(run.exit_code, 0) << row.name;
        // front() is evaluated only when the check fails, that is, when there is at least one
        // line.
        EXPECT_TRUE(run.output.empty()) << row.name << ": " << run.output.front();
        const std::vector<std::string> expected = {row.program, "1", row.path};
        EXPECT_EQ(WaitForRecord(folder.record), expected) << row.name;
    }
}

TEST_F(ProgramTest, WithoutAnArgumentItExplainsItselfAndStartsNothing) {
    const StandInFolder folder("suite", true);
    const LauncherRun run = RunLauncher(folder.launcher, {}, docs_);
    EXPECT_EQ(run.exit_code, 255);
    // Output is compared line by line, so this holds only while the usage message is a single
    // line.
    EXPECT_EQ(run.output, std::vector<std::string>{Picker_UsageMessage()});
    // Nothing should appear here, so the whole wait is spent on each passing run; hence 300 ms
    // instead of the default ten seconds.
    EXPECT_TRUE(WaitForRecord(folder.record, 300).empty());
}

TEST_F(ProgramTest, AMissingProgramIsReportedByName) {
    // quorrin32 is left out on purpose, and the portfolio below asks for it. The test also relies
    // on no program of that name in /usr/bin or /bin, the default PATH of RunLauncher.
    const StandInFolder folder("suite", true, {"tolvane32", "brismel32"});
    const std::string basis =
        Write("basis.qmk", "<?xml version=\"1.0\"?>\n<kdr application=\"Quorrin/3.0\">\n");
    const LauncherRun run = RunLauncher(folder.launcher, {basis}, docs_);
    EXPECT_EQ(run.exit_code, 255);
    const std::vector<std::string> expected = {
        "\"Quorrin\" failed to run.", "",
        "Please launch it manually and use the \"File \u00bb Open\u2026\" menu item to open the "
        "portfolio file."};
    EXPECT_EQ(run.output, expected);
    EXPECT_TRUE(WaitForRecord(folder.record, 300).empty());
}

TEST_F(ProgramTest, ProgramsBesideTheLauncherComeBeforeThoseInThePath) {
    const std::string gift =
        Write("gift.qmk", "<?xml version=\"1.0\"?>\n<kdr application=\"Brismel/3.0\">\n");
    const StandInFolder beside("beside", true);
    const StandInFolder in_path("in path", false);
    const std::string path_var = in_path.dir + ":/usr/bin:/bin";

    EXPECT_EQ(RunLauncher(beside.launcher, {gift}, docs_, path_var).exit_code, 0);
    EXPECT_EQ(WaitForRecord(beside.record), (std::vector<std::string>{"brismel32", "1", gift}));
    // Checked after the other record has arrived, and it also shows that the record awaited at the
    // end of the test can only come from the second run.
    EXPECT_FALSE(Exists(in_path.record));

    // With an empty program list the launcher has no neighbours, so the program can only come from
    // the PATH.
    const StandInFolder alone("alone", true, {});
    EXPECT_EQ(RunLauncher(alone.launcher, {gift}, docs_, path_var).exit_code, 0);
    EXPECT_EQ(WaitForRecord(in_path.record), (std::vector<std::string>{"brismel32", "1", gift}));
}

}  // namespace
