// The program itself: copied into an empty folder it starts offscreen with a fresh home, stays
// up until it is ended, and registers no file type for the user.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/test_env.h"

extern char** environ;

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST(Fendral32Program, StaysUpUntilEndedAndRegistersNoFileType) {
    const std::string folder = qmk_test::MakeTempDir("fendral32");
    const std::string program = folder + "/fendral32";
    const std::string bytes = qmk_test::ReadFile(QMK_FENDRAL_PROGRAM);
    ASSERT_FALSE(bytes.empty());
    qmk_test::WriteFile(program, bytes);
    // The copy is written as plain bytes, so it is given execute permission here, without which
    // the spawn would fail.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string home = qmk_test::MakeTempDir("fendral32-home");

    std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                    "XDG_CONFIG_HOME=" + home + "/.config",
                                    "QT_QPA_PLATFORM=offscreen", "TMPDIR=" + home};
    // Only PATH and the sanitizer options pass over from the test's own environment. With position
    // 0, rfind matches at the start of the entry alone, so each call is a prefix test.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("PATH=", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0 ||
            entry.rfind("UBSAN_OPTIONS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0)
            env.push_back(entry);
    }
    // These pointers reach into the strings of env, so env must not grow or change from here until
    // the spawn.
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // Up for a while: the start-up is over and nothing ended it.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs. A child that had ended would give
    // its pid here and be reaped.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
    kill(pid, SIGTERM);
    // The blocking wait lets the program finish before the folders are checked, so anything
    // written during its shutdown counts as well.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    EXPECT_FALSE(Exists(home + "/.local/share/mime/packages")) << "no MIME type registered";
    EXPECT_FALSE(Exists(home + "/.local/share/applications")) << "no handler registered";
    EXPECT_FALSE(Exists(home + "/.config/mimeapps.list"));
}

}  // namespace
