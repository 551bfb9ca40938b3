// The program itself: copied into an empty folder it starts offscreen, stays up until it is
// told to close, and writes nothing: neither into its folder nor into the user's settings.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "testsupport/test_env.h"

extern char** environ;

namespace {

// Every path below the folder with its size and modification time.
std::set<std::string> Tree(const std::string& folder) {
    std::set<std::string> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return entries;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) continue;
        entries.insert(path + " " + std::to_string(info.st_size) + " " +
                       std::to_string(info.st_mtim.tv_sec) + "." +
                       std::to_string(info.st_mtim.tv_nsec));
        if (S_ISDIR(info.st_mode)) entries.merge(Tree(path));
    }
    closedir(dir);
    return entries;
}

// The exit status once the process has ended within the time, else -1.
int WaitExit(pid_t pid, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// True once the process catches SIGTERM (its "SigCgt" mask in /proc), false when it ended or
// did not get there within the time.
bool CatchesTerm(pid_t pid, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const unsigned long long term_bit = 1ULL << (SIGTERM - 1);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) == 0 &&
                (std::stoull(line.substr(7), nullptr, 16) & term_bit) != 0)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(QmkadminProgram, StartsInAnEmptyFolderStaysUpAndWritesNothing) {
    const std::string folder = qmk_test::MakeTempDir("qmkadmin");
    const std::string program = folder + "/qmkadmin";
    const std::string bytes = qmk_test::ReadFile(QMK_ADMIN_PROGRAM);
    ASSERT_FALSE(bytes.empty());
    qmk_test::WriteFile(program, bytes);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string data = std::getenv("XDG_DATA_HOME");
    const auto folder_before = Tree(folder);
    const auto config_before = Tree(config);
    const auto data_before = Tree(data);

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Up and waiting for the user (a busy machine may take a while to get there).
    EXPECT_TRUE(CatchesTerm(pid, 60000));
    EXPECT_EQ(WaitExit(pid, 1500), -1) << "the program ended by itself";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const int code = WaitExit(pid, 20000);
    if (code == -1) {
        kill(pid, SIGKILL);
        (void)WaitExit(pid, 5000);
    }
    EXPECT_EQ(code, 0) << "closing it ends it normally";
    EXPECT_EQ(Tree(folder), folder_before);
    EXPECT_EQ(Tree(config), config_before);
    EXPECT_EQ(Tree(data), data_before);
}

}  // namespace
