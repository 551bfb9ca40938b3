#include "testsupport/other_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "testsupport/test_env.h"

namespace qmk_test {

int RunAsOtherUser(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kOtherGid) != 0 || setuid(kOtherUid) != 0)
            std::_Exit(90);
        std::_Exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void LetOthersReach(const std::string& folder) {
    for (std::string dir = folder; dir.size() >= TempRoot().size();
         dir = dir.substr(0, dir.rfind('/'))) {
        struct stat st {};
        if (stat(dir.c_str(), &st) == 0) chmod(dir.c_str(), (st.st_mode & 07777) | S_IXOTH);
    }
}

}  // namespace qmk_test
