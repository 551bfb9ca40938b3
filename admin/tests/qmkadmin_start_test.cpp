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
    // Up for a while: the dialog waits for the user.
    EXPECT_EQ(WaitExit(pid, 2000), -1) << "the program ended by itself";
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
