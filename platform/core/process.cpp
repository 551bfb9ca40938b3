/*
 * Finds, starts and waits for other programs. StartProcess yields a pid that has to be reaped
 * once: LaunchProcess polls it through WaitProcess for the settle time, then hands a child that is
 * still running to DetachProcess. After a pid is reaped the system may give its number to another
 * process, so it must not be waited for again.
 */
#include "platform/core/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/core/threads.h"

extern char** environ;

namespace plat {
namespace {

// access alone would also accept a folder, whose execute bit means search permission, hence the
// regular-file test.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Owns the spawn attribute objects for one start.
class SpawnActions {
public:
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;  // "" is an empty word
        } else if (!quoted && (c == ' ' || c == '\t')) {
            // in_word is false after the first blank, so a run of blanks adds no empty words.
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        // For the last entry npos is passed as the length, which takes the rest of the string.
        // "/a::/b" is tried as "/a", "." and "/b".
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (dir.empty()) dir.push_back('.');  // an empty entry is the working folder
        const std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

pid_t StartProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings of argv, which must stay unchanged until the spawn returns.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    SpawnActions actions;
    if (!actions.ok()) {
        errno = ENOMEM;
        return -1;
    }
    // Carried out in the child only; this process keeps its own standard input.
    int rc = posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    pid_t pid = -1;
    rc = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
    // posix_spawnp returns its error number instead of setting errno, so it is copied for the
    // caller.
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

bool WaitProcess(pid_t pid, int timeout_ms, int* exit_code) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
        int status = 0;
        // WNOHANG gives 0 while the child runs. The deadline is tested only after this call, so a
        // timeout of 0 still polls once.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (exit_code) *exit_code = ExitCodeOf(status);
            return true;
        }
        if (done < 0 && errno != EINTR) return false;
        if (Clock::now() >= end) return false;
        SleepPumping(5);
    }
}

void DetachProcess(pid_t pid) {
    if (pid <= 0) return;
    // The pid is captured by value because the thread outlives this call.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

bool LaunchProcess(const std::vector<std::string>& argv, int settle_ms) {
    const pid_t pid = StartProcess(argv);
    if (pid < 0) return false;
    int code = 0;
    // True means the child is already reaped, so it must not be detached as well.
    if (WaitProcess(pid, settle_ms, &code)) return code == 0;
    DetachProcess(pid);
    return true;
}

}  // namespace plat
