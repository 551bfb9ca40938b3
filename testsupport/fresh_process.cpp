#include "testsupport/fresh_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

}  // namespace

bool InFreshProcess() {
    const testing::UnitTest* unit = testing::UnitTest::GetInstance();
    if (unit->test_to_run_count() == 1) return true;
    const testing::TestInfo* info = unit->current_test_info();
    if (!info) {
        ADD_FAILURE() << "InFreshProcess called outside a test case";
        return false;
    }
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const std::string filter = "--gtest_filter=" + name;
    const std::string output = MakeTempDir("fresh") + "/output";
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        ADD_FAILURE() << "cannot create " << output << ": " << std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    // In the folder the executable was started in: an earlier case may have left another one.
    const std::string start_dir = unit->original_working_dir();
    posix_spawn_file_actions_addchdir_np(&actions, start_dir.c_str());
    char self[] = "/proc/self/exe";
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    std::vector<std::string> env_texts = UnshardedEnvironment();
    std::vector<char*> env;
    for (std::string& entry : env_texts) env.push_back(entry.data());
    env.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start the test executable again: " << std::strerror(rc);
        return false;
    }
    const int status = WaitFor(pid);
    if (status == -1) {
        ADD_FAILURE() << name << " alone in a new process did not end within its time:\n"
                      << ReadFile(output);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << name << " alone in a new process failed:\n" << ReadFile(output);
    } else if (const std::string text = ReadFile(output);
               text.find("[  PASSED  ] 1 test.") == std::string::npos) {
        // A filter that matched nothing also exits 0.
        ADD_FAILURE() << name << " did not run in the new process:\n" << text;
    }
    return false;
}

}  // namespace qmk_test
