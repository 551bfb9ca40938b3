// Two administrators saving the enterprise file at once, as two `qmkdev admin edit` processes
// started together over one installation: each change is either in the file or reported as
// refused, never lost without a word.
#include "admin/tests/admin_ui.h"

#include "foundation/pref.h"
#include "testsupport/test_env.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct EditRun {
    std::string group;
    std::string output;  // stdout and stderr
    int rc = -1;
};

// Starts qmkdev with its output in the file; the process id.
pid_t StartQmkdev(const std::vector<std::string>& args, const std::string& output) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(97);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(98);
}

// Starts the two runs together, each with the arguments args_of gives for it, and waits for both:
// their exit codes and output. False when one could not be started or waited for.
bool RunTogether(EditRun (&runs)[2], const std::string& folder,
                 const std::function<std::vector<std::string>(const EditRun&)>& args_of) {
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = StartQmkdev(args_of(runs[i]), folder + "/run" + std::to_string(i) + ".txt");
        if (pids[i] <= 0) return false;
    }
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        if (waitpid(pids[i], &status, 0) != pids[i]) return false;
        runs[i].rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        runs[i].output = qmk_test::ReadFile(folder + "/run" + std::to_string(i) + ".txt");
    }
    return true;
}

// The group's section as an independent reader of the file finds it.
bool FileHasGroup(const std::string& path, const std::string& group) {
    PrefStorePtr store;
    PrefStore* raw = nullptr;
    if (!Pref_Create(&raw)) return false;
    store.reset(raw);
    if (!Pref_Read(store.get(), path.c_str(), nullptr, 1)) return false;
    return Pref_GetString(store.get(), ("Enterprise.Group." + group).c_str(), "Name") != nullptr;
}

class ConcurrentEdit : public admin_test::AdminUi {};

TEST_F(ConcurrentEdit, TwoAdministratorsNeverLoseAChangeSilently) {
    // Users whose passwords are still clear: hashing them before the write keeps each run busy
    // long enough for the two to overlap.
    std::string file;
    for (int i = 0; i < 12; ++i) {
        file += "[Enterprise.User.user" + std::to_string(i) + "]\r\nName = User " +
                std::to_string(i) + "\r\nPass = clear" + std::to_string(i) +
                "\r\nSave = TRUE\r\n\r\n";
    }
    int conflicts = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        qmk_test::WriteFile(EntrFile(), file);
        EditRun runs[2] = {{"AdminA", "", -1}, {"AdminB", "", -1}};
        ASSERT_TRUE(RunTogether(runs, root_, [&](const EditRun& run) {
            return std::vector<std::string>{
                QMKDEV_PROGRAM,     "admin", "edit",
                "--program-folder", prog_,   "group|" + run.group + "|Team " + run.group};
        }));
        int saved = 0;
        for (const EditRun& run : runs) {
            const bool in_file = FileHasGroup(EntrFile(), run.group);
            if (run.rc == 0) {
                ++saved;
                EXPECT_TRUE(in_file) << run.group << " reported saved but is not in the file";
                continue;
            }
            ++conflicts;
            EXPECT_FALSE(in_file) << run.group;
            EXPECT_NE(run.output.find("Another administrator changed"), std::string::npos)
                << run.group << ": " << run.output;
            EXPECT_NE(run.output.find(EntrFile()), std::string::npos) << run.output;
        }
        EXPECT_GE(saved, 1) << runs[0].output << runs[1].output;
        // The users survive whichever run saved, their passwords hashed.
        EXPECT_EQ(qmk_test::ReadFile(EntrFile()).find("Pass = clear"), std::string::npos);
        EXPECT_NE(qmk_test::ReadFile(EntrFile()).find("[Enterprise.User.user11]"),
                  std::string::npos);
    }
    // Started together, the runs overlap: the later save is refused at least once.
    EXPECT_GE(conflicts, 1);
}

// Runs qmkdev to its end; its exit code, its output in *output.
int RunQmkdev(const std::vector<std::string>& args, const std::string& output_file,
              std::string* output) {
    const pid_t pid = StartQmkdev(args, output_file);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    *output = qmk_test::ReadFile(output_file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two administrators setting options of the same application, group or user file at once, as
// two `qmkdev admin set` processes, round after round: each value is in the file or its run
// reported the conflict, never lost without a word.
TEST_F(ConcurrentEdit, TwoAdministratorsNeverLoseAnOptionsChangeSlow) {
    std::string setup;
    ASSERT_EQ(RunQmkdev({QMKDEV_PROGRAM, "admin", "edit", "--program-folder", prog_,
                         "group|Sales|Sales Team", "user|bob|Bob||Sales"},
                        root_ + "/setup.txt", &setup),
              0)
        << setup;
    struct Kind {
        const char* level;
        std::string path;
    } kinds[] = {
        {"install", prog_ + "/tolvanes.ini"},
        {"group=Sales", prog_ + "/Sales.tvg"},
        {"user=bob", prog_ + "/bob.tvu"},
    };
    constexpr int kRounds = 100;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.level);
        int conflicts = 0;
        for (int round = 0; round < kRounds; ++round) {
            // A value of the level's own: one equal to a file beneath would not be stored.
            const std::string value = std::string(kind.level) + "-r" + std::to_string(round);
            EditRun runs[2] = {{"A", "", -1}, {"B", "", -1}};
            ASSERT_TRUE(RunTogether(runs, root_, [&](const EditRun& run) {
                return std::vector<std::string>{QMKDEV_PROGRAM,
                                                "admin",
                                                "set",
                                                "--program-folder",
                                                prog_,
                                                "--product",
                                                "0",
                                                "--level",
                                                kind.level,
                                                "Probe|Key" + run.group + "|" + value};
            }));
            const std::string file = qmk_test::ReadFile(kind.path);
            for (const EditRun& run : runs) {
                const std::string line = "Key" + run.group + " = " + value + "\r\n";
                if (run.rc == 0) {
                    EXPECT_NE(file.find(line), std::string::npos)
                        << "round " << round << ": " << run.group
                        << " reported saved but is not in the file:\n"
                        << file;
                    continue;
                }
                ++conflicts;
                EXPECT_NE(run.output.find("Another administrator changed"), std::string::npos)
                    << "round " << round << ": " << run.output;
                EXPECT_NE(run.output.find(kind.path), std::string::npos) << run.output;
            }
        }
        std::printf("%s: %d conflicts reported in %d rounds\n", kind.level, conflicts, kRounds);
    }
}

}  // namespace
