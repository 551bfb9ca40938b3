#include "platform/core/crash_guard.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>

extern char** environ;

namespace plat {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr char kSelf[] = "/proc/self/exe";

// What the handler reads: made before a crash, never freed (a handler may still hold it).
struct Reporter {
    std::vector<std::string> words;
    std::vector<char*> argv;
    // The one it replaced: kept alive (a handler may be running on it) and reachable, so the
    // leak check at a normal exit does not count it.
    Reporter* replaced = nullptr;
};

std::atomic<int> g_log_fd{-1};
std::atomic<Reporter*> g_reporter{nullptr};
// Room for the handler when the stack itself overflowed.
alignas(16) char g_alt_stack[64 * 1024];

Reporter* MakeReporter(const std::vector<std::string>& words) {
    auto* reporter = new Reporter{words, {}, g_reporter.load()};
    for (std::string& word : reporter->words) reporter->argv.push_back(word.data());
    reporter->argv.push_back(nullptr);
    return reporter;
}

void WriteAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteText(int fd, const char* text) {
    WriteAll(fd, text, std::strlen(text));
}

void WriteNumber(int fd, int number) {
    char digits[16];
    int at = sizeof digits;
    unsigned value =
        number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && at > 1);
    if (number < 0) digits[--at] = '-';
    WriteAll(fd, digits + at, sizeof digits - static_cast<size_t>(at));
}

void OnFatalSignal(int signal_number) {
    const int fd = g_log_fd.load();
    if (fd >= 0) {
        WriteText(fd, "CRASH: signal ");
        WriteNumber(fd, signal_number);
        WriteText(fd, ", stack:\n");
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        backtrace_symbols_fd(frames, count, fd);
    }
    if (Reporter* reporter = g_reporter.load()) execve(kSelf, reporter->argv.data(), environ);
    _exit(255);
}

}  // namespace

bool CrashGuard_Install(const std::string& log_path, const std::vector<std::string>& reporter) {
    // The debug log's own rule: never written through a link planted in the temporary folder.
    const int fd =
        open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The first backtrace loads the unwinder, which may allocate: never inside the handler.
    void* warm_up[4];
    (void)backtrace(warm_up, 4);

    stack_t alt{};
    alt.ss_sp = g_alt_stack;
    alt.ss_size = sizeof g_alt_stack;
    (void)sigaltstack(&alt, nullptr);

    g_reporter.store(MakeReporter(reporter));
    const int old = g_log_fd.exchange(fd);
    if (old >= 0) close(old);

    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    // The reporter inherits the signal mask: the crashing signal must not stay blocked in it.
    action.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    for (const int signal_number : kFatalSignals) {
        if (sigaction(signal_number, &action, nullptr) != 0) return false;
    }
    return true;
}

void CrashGuard_SetReporter(const std::vector<std::string>& reporter) {
    if (g_log_fd.load() < 0) return;
    g_reporter.store(MakeReporter(reporter));
}

bool CrashGuard_Installed() {
    return g_log_fd.load() >= 0;
}

}  // namespace plat
