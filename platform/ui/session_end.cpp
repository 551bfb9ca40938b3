#include "platform/ui/session_end.h"

#include "platform/core/threads.h"
#include "platform/ui/app.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace plat {
namespace {

// How long the watch waits before it looks again whether the close may run.
constexpr int kRetryMs = 100;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // Nothing else is safe in a signal handler: the event loop picks the byte up.
    (void)!write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

class SessionEndWatch::Impl {
public:
    Impl(std::function<void()> close, When when) : close_(std::move(close)), when_(when) {
        if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, [this] { OnByte(); });
        retry_.setSingleShot(true);
        retry_.setInterval(kRetryMs);
        QObject::connect(&retry_, &QTimer::timeout, [this] { TryClose(); });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : kSignals) sigaction(sig, &action, nullptr);
    }

    ~Impl() {
        for (int sig : kSignals) std::signal(sig, SIG_DFL);
        delete notifier_;
        for (int& fd : g_pipe) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

    bool pending() const { return pending_; }

private:
    void OnByte() {
        char byte = 0;
        while (read(g_pipe[0], &byte, 1) > 0) {
        }
        if (done_) return;
        pending_ = true;
        TryClose();
    }

    void TryClose() {
        if (!pending_ || done_) return;
        if (when_ == When::kWhenIdle && !Idle()) {
            CancelOpenWindows();
            retry_.start();
            return;
        }
        pending_ = false;
        done_ = true;
        close_();
    }

    // Dialogs and menus go as their close box or Escape takes them: a cancel.
    static void CancelOpenWindows() {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }

    std::function<void()> close_;
    When when_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer retry_;
    bool pending_ = false;
    bool done_ = false;
};

SessionEndWatch::SessionEndWatch(std::function<void()> close, When when)
    : impl_(new Impl(std::move(close), when)) {}

SessionEndWatch::~SessionEndWatch() {
    delete impl_;
}

bool SessionEndWatch::Pending() const {
    return impl_->pending();
}

bool SessionEndWatch::Idle() {
    // The main loop is level 1 in a program; tests dispatch from level 0.
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
           !InPumpingWait() && !IsBusyModal() && QThread::currentThread()->loopLevel() <= 1;
}

}  // namespace plat
