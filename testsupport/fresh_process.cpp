#include "testsupport/fresh_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/test_env.h"

extern char** environ;

namespace qmk_test {
namespace {

constexpr auto kTimeLimit = std::chrono::minutes(5);

// The child's exit status, or -1 after killing it when it outlives the limit.
int WaitFor(pid_t pid) {
    const auto end = std::chrono::steady_clock::now() + kTimeLimit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 || std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// This process's environment without GoogleTest's shard variables: the new process runs one
// case, and a shard index meant for the whole executable would filter that case out.
std::vector<std::string> UnshardedEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || entry.rfind("GTEST_SHARD_", 0) == 0) {
            continue;
        }
        env.push_back(entry);
    }
    return env;
}

// The user an ordinary-user run takes: "nobody" on Debian.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// Runs the current case alone in a new process of this executable (as the ordinary user when
// drop is set) and fails the current case when that run fails. Always false.
bool RunCaseAlone(bool drop) {
    const testing::UnitTest* unit = testing::UnitTest::GetInstance();
    const testing::TestInfo* info = unit->current_test_info();
    if (!info) {
        ADD_FAILURE() << "a case runs again only from inside a test case";
        return false;
    }
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const std::string filter = "--gtest_filter=" + name;
    // The ordinary user's output file must be its own to write: a folder every user may use.
    const std::string output_dir = drop ? std::string(P_tmpdir) : MakeTempDir("fresh");
    std::string output = output_dir + "/qmk-case-XXXXXX";
    const int fd = mkstemp(output.data());
    if (fd < 0) {
        ADD_FAILURE() << "cannot create " << output << ": " << std::strerror(errno);
        return false;
    }
    if (drop && fchown(fd, kOrdinaryUser, kOrdinaryGroup) != 0) {
        ADD_FAILURE() << "cannot give " << output << " away: " << std::strerror(errno);
        close(fd);
        return false;
    }
    std::vector<std::string> env_texts = UnshardedEnvironment();
    if (drop) {
        // The test environment makes its private root under TMPDIR, which root's run owns.
        std::erase_if(env_texts, [](const std::string& e) { return e.rfind("TMPDIR=", 0) == 0; });
        env_texts.push_back(std::string("TMPDIR=") + P_tmpdir);
    }
    std::vector<char*> env;
    for (std::string& entry : env_texts) env.push_back(entry.data());
    env.push_back(nullptr);
    // In the folder the executable was started in: an earlier case may have left another one.
    const std::string start_dir = unit->original_working_dir();
    // The executable's own path: after the change of user /proc/self is no longer readable.
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        ADD_FAILURE() << "cannot find the test executable: " << std::strerror(errno);
        close(fd);
        return false;
    }
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot start the test executable again: " << std::strerror(errno);
        close(fd);
        return false;
    }
    if (pid == 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        if (chdir(start_dir.c_str()) != 0 && chdir("/") != 0) _exit(126);
        if (drop && (setgroups(0, nullptr) != 0 ||
                     setresgid(kOrdinaryGroup, kOrdinaryGroup, kOrdinaryGroup) != 0 ||
                     setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0))
            _exit(125);
        execve(self, argv, env.data());
        _exit(127);
    }
    close(fd);
    const int status = WaitFor(pid);
    const std::string text = ReadFile(output);
    unlink(output.c_str());
    const char* who = drop ? " as an ordinary user" : " alone in a new process";
    if (status == -1) {
        ADD_FAILURE() << name << who << " did not end within its time:\n" << text;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << name << who << " failed (status " << status << "):\n" << text;
    } else if (text.find("[  PASSED  ] 1 test.") == std::string::npos) {
        // A filter that matched nothing also exits 0.
        ADD_FAILURE() << name << who << " did not run:\n" << text;
    }
    return false;
}

}  // namespace

bool InFreshProcess() {
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 1) return true;
    return RunCaseAlone(false);
}

bool AsOrdinaryUser() {
    if (geteuid() != 0) return true;
    return RunCaseAlone(true);
}

}  // namespace qmk_test
