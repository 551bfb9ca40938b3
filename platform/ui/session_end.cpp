#include "platform/ui/session_end.h"

#include "platform/core/threads.h"
#include "platform/ui/app.h"
#include "platform/ui/signal_pipe.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>

namespace plat {
namespace {

// How long the watch waits before it looks again whether the close may run.
constexpr int kRetryMs = 100;

}  // namespace

class SessionEndWatch::Impl {
public:
    Impl(std::function<void()> close, When when)
        : close_(std::move(close)),
          when_(when),
          signals_({SIGTERM, SIGHUP, SIGINT}, [this](int) { OnSignals(); }) {
        retry_.setSingleShot(true);
        retry_.setInterval(kRetryMs);
        QObject::connect(&retry_, &QTimer::timeout, [this] { TryClose(); });
    }

    bool pending() const { return pending_; }

private:
    void OnSignals() {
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
    SignalPipe signals_;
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
