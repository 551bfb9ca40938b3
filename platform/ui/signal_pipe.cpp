/*
 * Carries signals from their handler to the event loop: OnSignal writes a byte to the pipe that
 * the table names for the signal, the notifier wakes the loop, and OnBytes empties the pipe and
 * reports the count. The table is shared by the whole process, so a later SignalPipe takes over a
 * signal that both watch.
 */
#include "platform/ui/signal_pipe.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace plat {
namespace {

// The pipe each signal writes to (-1: none).
volatile int g_write_end[NSIG];
bool g_table_ready = false;

void OnSignal(int sig) {
    // A failing write changes errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    if (sig > 0 && sig < NSIG && g_write_end[sig] >= 0) (void)!write(g_write_end[sig], &byte, 1);
    errno = saved;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> watched, std::function<void(int)> on_signal)
    : signals_(watched), on_signal_(std::move(on_signal)) {
    if (!g_table_ready) {
        for (volatile int& fd : g_write_end) fd = -1;
        g_table_ready = true;
    }
    // Non-blocking, so a full pipe cannot stall the handler and the loop in OnBytes ends once the
    // pipe is empty.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { OnBytes(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : signals_) {
        // Set before the handler is installed, so its first signal finds the pipe.
        g_write_end[sig] = pipe_[1];
        sigaction(sig, &action, nullptr);
    }
}

SignalPipe::~SignalPipe() {
    if (!notifier_) return;
    for (int sig : signals_) {
        std::signal(sig, SIG_DFL);
        if (g_table_ready && g_write_end[sig] == pipe_[1]) g_write_end[sig] = -1;
    }
    delete notifier_;
    for (int& fd : pipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void SignalPipe::OnBytes() {
    char byte = 0;
    int count = 0;
    while (read(pipe_[0], &byte, 1) > 0) ++count;
    if (count > 0) on_signal_(count);
}

}  // namespace plat
