// Threads and the message-dispatching wait.
//
// Long loops on the user-interface thread keep the window alive by dispatching its pending
// events while they wait. The UI layer installs its hooks at start; without them (headless
// programs, tests of the core) pumping does nothing, waiting for a worker joins it, waiting a
// time only sleeps and a call "on the UI thread" runs on the calling thread.
//
// The UI thread is the thread that installed the hooks. Only it pumps: the same calls made on
// a worker just sleep or join. While the UI thread is inside WaitPumping or SleepPumping, a quit
// posted through PostQuit is consumed by the wait (the run it waits for still completes).
#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace plat {

class Worker;

struct UiHooks {
    // Dispatches up to max_events pending events of the UI thread.
    void (*pump)(int max_events) = nullptr;
    // Dispatches events on the UI thread for the given milliseconds (no busy spin).
    void (*sleep_pumping)(int milliseconds) = nullptr;
    // Dispatches events on the UI thread until the worker has ended (see Worker::ArmWakeUp).
    void (*wait_pumping)(Worker& worker) = nullptr;
    // Runs fn on the UI thread and returns after it has run; called from other threads only.
    void (*invoke_sync)(const std::function<void()>& fn) = nullptr;
    // Asks the UI's main loop to end with code (delivered later, on the UI thread).
    void (*post_quit)(int code) = nullptr;
};

// Installs the hooks and makes the calling thread the UI thread (a default UiHooks restores
// the headless behaviour). Call at start, before any worker thread exists.
void SetUiHooks(const UiHooks& hooks);

// True on the thread that last installed the hooks.
bool IsUiThread();

// Dispatches up to max_events pending events through the hook; nothing on other threads or
// when no hook is installed.
void PumpPending(int max_events);

// Returns after milliseconds have passed. On the UI thread it keeps dispatching events (the
// sleep hook, else the pump hook in passes at most 10 ms apart); elsewhere it only sleeps.
void SleepPumping(int milliseconds);

// True while the UI thread is inside WaitPumping or SleepPumping.
bool InPumpingWait();

// A worker thread running one function to its end. Not copyable; the destructor joins.
class Worker {
public:
    Worker() = default;
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts fn on a new thread. False when this worker was started before or the thread
    // could not be created (then Done() stays false and WaitPumping reports failure).
    [[nodiscard]] bool Start(std::function<int()> fn);

    // True once Start succeeded.
    bool Started() const;

    // True once the function has returned.
    bool Done() const;

    // The function's result; 0 before it has returned.
    int Result() const;

    // Waits for the thread to end (no pumping); nothing when it never started.
    void Join();

    // For wait hooks: wake is called on the worker thread as its last act. Returns false
    // (and keeps nothing) when the function has already returned; pass an empty function to
    // disarm before the waiter's state goes away.
    bool ArmWakeUp(std::function<void()> wake);

private:
    mutable std::mutex mutex_;
    std::function<void()> wake_;
    bool started_ = false;
    bool done_ = false;
    int result_ = 0;
    std::thread thread_;
};

// Waits until the worker has ended. On the UI thread with hooks it keeps dispatching events and
// issues again, once the worker has ended, a quit that arrived meanwhile; elsewhere it joins.
// True when the worker ended; false when it never started.
bool WaitPumping(Worker& worker);

// Runs fn on the UI thread and returns after it has run: directly on the UI thread or without
// hooks, else as a blocking call that the UI thread serves while it pumps.
void InvokeOnUiSync(const std::function<void()>& fn);

// Asks the main loop to end with code: through the hook (a quit delivered while the UI thread
// waits in WaitPumping or SleepPumping is consumed); headless, remembers the code for
// TakePendingQuit.
void PostQuit(int code);

// Headless only: true and the code once when PostQuit was called since the last take.
bool TakePendingQuit(int* code);

// For the UI layer: a quit that a pumping wait consumed, kept (the last one) so that whoever
// started the wait can issue it again once its work has ended.
void NoteConsumedQuit(int code);

// True and the code once when a wait consumed a quit since the last take.
bool TakeConsumedQuit(int* code);

}  // namespace plat
