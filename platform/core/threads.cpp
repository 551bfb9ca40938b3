/*
 * Lets slow work run on worker threads while the UI thread keeps handling events. A UI layer
 * installs its hooks with SetUiHooks, and the functions here load the hook they need or fall back
 * to plain behaviour: a sliced sleep, a join, a direct call, a stored quit code. SetUiHooks also
 * records its caller as the UI thread, so it has to be called from there. WaitPumping joins the
 * parts: it runs the wait hook, passes on a quit that was held back meanwhile, and then joins the
 * worker.
 */
#include "platform/core/threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>

namespace plat {
namespace {

// The hooks are plain function pointers in atomics, so any thread can load one without a lock.
std::atomic<void (*)(int)> g_pump{nullptr};
std::atomic<void (*)(int)> g_sleep{nullptr};
std::atomic<void (*)(Worker&)> g_wait{nullptr};
std::atomic<void (*)(const std::function<void()>&)> g_invoke{nullptr};
std::atomic<void (*)(int)> g_post_quit{nullptr};
std::atomic<std::thread::id> g_ui_thread{};
// False until the first SetUiHooks; until then no thread counts as the UI thread and nothing is
// pumped.
std::atomic<bool> g_ui_thread_set{false};

// Only the UI thread changes it; read from the UI thread (quit delivery).
int g_wait_depth = 0;

// Guards both quit slots below: the pending one for headless use and the consumed one for a quit
// met during a wait.
std::mutex g_quit_mutex;
bool g_quit_pending = false;
int g_quit_code = 0;
bool g_quit_consumed = false;
int g_consumed_code = 0;

// A counter rather than a flag, so the end of an inner wait does not hide the outer one.
struct WaitScope {
    WaitScope() { ++g_wait_depth; }
    ~WaitScope() { --g_wait_depth; }
};

}  // namespace

// An empty UiHooks removes the hooks but still makes the caller the UI thread.
void SetUiHooks(const UiHooks& hooks) {
    g_pump.store(hooks.pump);
    g_sleep.store(hooks.sleep_pumping);
    g_wait.store(hooks.wait_pumping);
    g_invoke.store(hooks.invoke_sync);
    g_post_quit.store(hooks.post_quit);
    g_ui_thread.store(std::this_thread::get_id());
    g_ui_thread_set.store(true);
}

bool IsUiThread() {
    return g_ui_thread_set.load() && g_ui_thread.load() == std::this_thread::get_id();
}

void PumpPending(int max_events) {
    // Loaded once, so the pointer tested is the pointer called even if the hooks change in
    // between.
    auto pump = g_pump.load();
    if (pump && IsUiThread()) pump(max_events);
}

void SleepPumping(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    milliseconds = std::max(milliseconds, 0);
    const bool ui = IsUiThread();
    auto sleep = g_sleep.load();
    if (ui && sleep) {
        WaitScope scope;
        sleep(milliseconds);
        return;
    }
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    WaitScope scope;
    for (;;) {
        // Pumping comes before the time check, so a wait of 0 ms on the UI thread still handles
        // pending events once.
        if (ui) PumpPending(200);
        const auto now = Clock::now();
        if (now >= end) break;
        // Sleeps at most 10 ms at a time to keep events moving, and less at the end: with 4 ms
        // left it sleeps 4.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
}

bool InPumpingWait() {
    return g_wait_depth > 0;
}

// Destroying a std::thread that is still joinable ends the program, so the destructor waits for
// the function to return.
Worker::~Worker() {
    Join();
}

bool Worker::Start(std::function<int()> fn) {
    // Held until started_ is set. The new thread needs the same mutex to report its end, so done_
    // cannot become true before started_.
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_ || !fn) return false;
    try {
        thread_ = std::thread([this, fn = std::move(fn)]() {
            // Runs without the lock, so Started, Done and ArmWakeUp do not block while the work
            // goes on.
            const int result = fn();
            std::lock_guard<std::mutex> done_lock(mutex_);
            result_ = result;
            done_ = true;
            // Called with mutex_ held, in the same step that sets done_, so a wake-up is either
            // armed in time or refused. The callback must not call back into this worker's locking
            // methods, or it would deadlock.
            if (wake_) wake_();
        });
    } catch (const std::system_error&) {
        // started_ stays false, so a later Start may try again.
        return false;
    }
    started_ = true;
    return true;
}

bool Worker::Started() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

bool Worker::Done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

// Meaningful once Done is true or WaitPumping has returned true.
int Worker::Result() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return result_;
}

void Worker::Join() {
    // A second join finds nothing joinable and returns. The id check keeps the worker thread from
    // waiting for itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool Worker::ArmWakeUp(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty wake disarms and is accepted even after the end.
    if (done_ && wake) return false;
    wake_ = std::move(wake);
    return true;
}

bool WaitPumping(Worker& worker) {
    if (!worker.Started()) return false;
    auto wait = g_wait.load();
    if (wait && IsUiThread()) {
        {
            // Closed before the quit is posted below, so InPumpingWait then reflects just the
            // enclosing waits.
            WaitScope scope;
            wait(worker);
        }
        // A quit that arrived during the wait was held back so the work could finish; issue it
        // now (an enclosing wait holds it back again until its own worker is done).
        int quit = 0;
        if (TakeConsumedQuit(&quit)) PostQuit(quit);
    }
    // Needed after the hook too: it may return before the thread has ended.
    worker.Join();
    return true;
}

void InvokeOnUiSync(const std::function<void()>& fn) {
    auto invoke = g_invoke.load();
    // On the UI thread, or with no hook, fn runs directly on the caller's thread.
    if (invoke && !IsUiThread()) {
        invoke(fn);
        return;
    }
    fn();
}

void PostQuit(int code) {
    auto post = g_post_quit.load();
    if (post) {
        post(code);
        return;
    }
    // Without a hook only the latest code is kept: 3 followed by -202 leaves -202.
    std::lock_guard<std::mutex> lock(g_quit_mutex);
    g_quit_pending = true;
    g_quit_code = code;
}

bool TakePendingQuit(int* code) {
    std::lock_guard<std::mutex> lock(g_quit_mutex);
    if (!g_quit_pending) return false;
    g_quit_pending = false;
    // A null code still takes the quit and just drops its number.
    if (code) *code = g_quit_code;
    return true;
}

void NoteConsumedQuit(int code) {
    std::lock_guard<std::mutex> lock(g_quit_mutex);
    g_quit_consumed = true;
    g_consumed_code = code;
}

// Clears the flag on the way out, so one noted quit is handed to a single caller.
bool TakeConsumedQuit(int* code) {
    std::lock_guard<std::mutex> lock(g_quit_mutex);
    if (!g_quit_consumed) return false;
    g_quit_consumed = false;
    if (code) *code = g_consumed_code;
    return true;
}

}  // namespace plat
