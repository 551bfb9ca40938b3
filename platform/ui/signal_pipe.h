// Signals turned into calls on the UI thread: the handler only writes a byte to a pipe (a
// signal handler may do nothing else safely), and the event loop reads it and makes the call.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace plat {

class SignalPipe {
public:
    // Routes the signals to on_signal, called on the UI thread with how many came since its
    // last call, for the object's life. Create it on the UI thread.
    SignalPipe(std::initializer_list<int> watched, std::function<void(int count)> on_signal);
    // Gives the signals their default action back.
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // False when no pipe could be made: the signals keep their actions.
    bool Valid() const { return notifier_ != nullptr; }

private:
    void OnBytes();

    std::vector<int> signals_;
    std::function<void(int)> on_signal_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace plat
