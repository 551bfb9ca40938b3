// The end of the session: SIGTERM (a logout or a shutdown), SIGHUP (the terminal went away)
// and SIGINT become a call of the program's own close on the UI thread, through a self-pipe
// that the event loop watches (a signal handler may do nothing else).
//
// The close never runs inside something else: open dialogs and menus are cancelled first (as
// their close box does), and a running command (a pumping wait, a busy level) is let finish;
// the watch looks again a moment later until nothing runs. A watch made kAtOnce calls its
// close at once, wherever the event loop is (a program whose close is a quit that ends every
// loop).
#pragma once

#include <functional>

namespace plat {

class SessionEndWatch {
public:
    enum class When { kWhenIdle, kAtOnce };

    // Routes the signals to close (called once) for the watch's life.
    explicit SessionEndWatch(std::function<void()> close, When when = When::kWhenIdle);
    // Gives the signals their default action back.
    ~SessionEndWatch();
    SessionEndWatch(const SessionEndWatch&) = delete;
    SessionEndWatch& operator=(const SessionEndWatch&) = delete;

    // True once a signal came and the close has not run yet.
    bool Pending() const;

    // True when nothing runs that the close must not interrupt: no modal window or menu open,
    // no pumping wait, no busy level, no event loop inside the main one.
    static bool Idle();

private:
    class Impl;
    Impl* impl_;
};

}  // namespace plat
