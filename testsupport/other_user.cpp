/*
 * Runs a test body in a forked child that takes another uid and passes its exit code back to the
 * waiting parent. Only the child changes identity, so the test process stays root and can do this
 * again. For files below the test root, call OpenWayTo first, because those folders are created
 * with mode 0700.
 */
#include "testsupport/other_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "testsupport/test_env.h"

namespace qmk_test {

namespace {

constexpr int kCouldNotSwitch = 97;
constexpr int kSignalBase = 128;

}  // namespace

bool CanSwitchUser() {
    return geteuid() == 0;
}

int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
              const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        umask(022);
        // The uid goes last: once it is an ordinary user's, the process may no longer change its
        // groups.
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            std::_Exit(kCouldNotSwitch);
        std::_Exit(body());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalBase + WTERMSIG(status);
}

int RunAsOtherUser(const std::function<int()>& body) {
    return RunAsUser(kOtherUid, kOtherGid, {}, body);
}

void OpenWayTo(const std::string& path) {
    const std::string& root = TempRoot();
    // Goes one folder up each round: with root /r, the path /r/a/f gives /r/a/f, /r/a, /r.
    for (std::string dir = path; dir.size() >= root.size() && !dir.empty();
         dir = dir.substr(0, dir.rfind('/'))) {
        struct stat st {};
        if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            chmod(dir.c_str(), (st.st_mode & 07777) | S_IXGRP | S_IXOTH);
        if (dir == root) break;
    }
}

}  // namespace qmk_test
