/*
 * Checks the threading helpers both with UI hooks installed and headless. The fake hooks count
 * their calls in globals, which shows whether work went through the UI layer or took the plain
 * path. SetUiHooks makes the calling thread the UI thread, so the test thread plays that part and
 * a std::thread stands for any other. Hooks are process-wide: a test that installs some clears
 * them with an empty UiHooks, usually before its checks.
 */
#include "platform/core/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
int g_pumped = 0;
// Counts passes with a positive event limit, not the events themselves.
void CountingPump(int max_events) {
    g_pumped += max_events > 0 ? 1 : 0;
}
}  // namespace

TEST(SleepPumping, WaitsTheTimeAndPumpsWithoutSpinning) {
    g_pumped = 0;
    plat::UiHooks hooks;
    hooks.pump = CountingPump;
    plat::SetUiHooks(hooks);
    const auto start = std::chrono::steady_clock::now();
    plat::SleepPumping(100);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    plat::SetUiHooks({});
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    // The loop pumps before it looks at the clock, so even a slow machine gets one pass before the
    // first sleep and one after it.
    EXPECT_GE(g_pumped, 2);
    // At most one pass per ~10 ms sleep: a busy spin would pump thousands of times.
    EXPECT_LE(g_pumped, 40);
}

TEST(SleepPumping, HeadlessZeroWaitReturnsAtOnce) {
    plat::SetUiHooks({});
    // Without a pump hook this call has to be a harmless no-op.
    plat::PumpPending(200);
    const auto start = std::chrono::steady_clock::now();
    plat::SleepPumping(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

namespace {
std::atomic<int> g_waits{0};
// Holds what InPumpingWait reported from inside the hook, where a wait scope must be open.
std::atomic<bool> g_wait_saw_depth{false};
// Stand-in for the UI layer's wait: blocks on a condition the worker's wake-up signals.
std::mutex g_wake_mutex;
std::condition_variable g_wake_cv;
// Guarded by g_wake_mutex. Waiting on this flag rather than on the bare signal catches a wake-up
// that arrives before the wait begins.
bool g_woken = false;

void FakeWait(plat::Worker& worker) {
    ++g_waits;
    g_wait_saw_depth = plat::InPumpingWait();
    {
        // Reset before arming: done afterwards, it could erase a wake-up that had already come.
        std::lock_guard<std::mutex> lock(g_wake_mutex);
        g_woken = false;
    }
    // A refusal means the function has already finished and no wake-up will follow, so there is
    // nothing to wait for.
    if (!worker.ArmWakeUp([] {
            std::lock_guard<std::mutex> lock(g_wake_mutex);
            g_woken = true;
            g_wake_cv.notify_all();
        }))
        return;
    std::unique_lock<std::mutex> lock(g_wake_mutex);
    g_wake_cv.wait_for(lock, std::chrono::seconds(10), [] { return g_woken; });
    // The worker calls the wake-up while holding its own mutex, and the callback then takes
    // g_wake_mutex. Calling ArmWakeUp with g_wake_mutex still held would take the two in the
    // opposite order and could deadlock.
    lock.unlock();
    worker.ArmWakeUp({});
}
}  // namespace

// With no wait hook WaitPumping goes straight to the join, so the result must be final when it
// returns.
TEST(Worker, HeadlessWaitJoinsAndHandsBackTheResult) {
    plat::SetUiHooks({});
    plat::Worker worker;
    ASSERT_TRUE(worker.Start([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return -202;
    }));
    EXPECT_FALSE(worker.Start([] { return 1; })) << "a worker runs its function once";
    EXPECT_TRUE(plat::WaitPumping(worker));
    EXPECT_TRUE(worker.Done());
    EXPECT_EQ(worker.Result(), -202);
}

TEST(Worker, WaitOnAWorkerThatNeverStartedFails) {
    plat::Worker worker;
    EXPECT_FALSE(plat::WaitPumping(worker));
    // An empty function is refused and leaves the worker unstarted, so the next wait fails as
    // well.
    EXPECT_FALSE(worker.Start(nullptr));
    EXPECT_FALSE(plat::WaitPumping(worker));
}

TEST(Worker, WaitHookRunsOnlyOnTheUiThreadInsideAWaitScope) {
    plat::UiHooks hooks;
    hooks.wait_pumping = FakeWait;
    plat::SetUiHooks(hooks);
    g_waits = 0;
    EXPECT_FALSE(plat::InPumpingWait());

    plat::Worker on_ui;
    ASSERT_TRUE(on_ui.Start([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 7;
    }));
    EXPECT_TRUE(plat::WaitPumping(on_ui));
    EXPECT_EQ(on_ui.Result(), 7);
    EXPECT_EQ(g_waits.load(), 1);
    EXPECT_TRUE(g_wait_saw_depth.load());
    EXPECT_FALSE(plat::InPumpingWait());

    // A worker waiting for another worker joins: only the UI thread pumps.
    int inner_result = 0;
    bool inner_waited = false;
    // This thread is not the one that set the hooks, so WaitPumping skips FakeWait and the count
    // stays at 1.
    std::thread other([&] {
        plat::Worker inner;
        if (!inner.Start([] { return 3; })) return;
        inner_waited = plat::WaitPumping(inner);
        inner_result = inner.Result();
    });
    // The join also makes it valid to read the two plain variables the thread wrote.
    other.join();
    plat::SetUiHooks({});
    EXPECT_TRUE(inner_waited);
    EXPECT_EQ(inner_result, 3);
    EXPECT_EQ(g_waits.load(), 1);
}

TEST(Worker, WakeUpArmedAfterTheEndIsRefused) {
    plat::Worker worker;
    ASSERT_TRUE(worker.Start([] { return 5; }));
    // After the join the function has surely ended, so the refusal below does not depend on
    // timing.
    worker.Join();
    EXPECT_TRUE(worker.Done());
    EXPECT_FALSE(worker.ArmWakeUp([] {}));
    EXPECT_TRUE(worker.ArmWakeUp({})) << "disarming is always allowed";
}

TEST(InvokeOnUiSync, HeadlessRunsOnTheCallingThread) {
    plat::SetUiHooks({});
    std::thread::id ran_on;
    std::thread worker([&] { plat::InvokeOnUiSync([&] { ran_on = std::this_thread::get_id(); }); });
    // Read before the join, since a joined std::thread no longer has an id.
    const auto worker_id = worker.get_id();
    worker.join();
    EXPECT_EQ(ran_on, worker_id);
}

namespace {
std::atomic<int> g_invoked{0};
// Runs fn on the calling thread; the count is what shows that the hook was used.
void FakeInvoke(const std::function<void()>& fn) {
    ++g_invoked;
    fn();
}
}  // namespace

// Both calls run their function, but just the one from the other thread passes through the hook:
// two calls, one invoke.
TEST(InvokeOnUiSync, HookServesOtherThreadsOnly) {
    plat::UiHooks hooks;
    hooks.invoke_sync = FakeInvoke;
    plat::SetUiHooks(hooks);
    g_invoked = 0;
    int calls = 0;
    plat::InvokeOnUiSync([&] { ++calls; });  // on the UI thread: direct
    std::thread worker([&] { plat::InvokeOnUiSync([&] { ++calls; }); });
    worker.join();
    plat::SetUiHooks({});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(g_invoked.load(), 1);
}

TEST(PostQuit, HeadlessRemembersTheLastCodeOnce) {
    plat::SetUiHooks({});
    int code = 0;
    EXPECT_FALSE(plat::TakePendingQuit(&code));
    plat::PostQuit(3);
    // A second quit overwrites the first instead of queueing behind it, so one take empties the
    // slot.
    plat::PostQuit(-202);
    ASSERT_TRUE(plat::TakePendingQuit(&code));
    EXPECT_EQ(code, -202);
    EXPECT_FALSE(plat::TakePendingQuit(&code));
}

// Consumed and pending quits sit in separate slots, so noting one must not make the other appear.
TEST(PostQuit, AConsumedQuitIsKeptOnceForTheWaiter) {
    int code = 0;
    EXPECT_FALSE(plat::TakeConsumedQuit(&code));
    plat::NoteConsumedQuit(5);
    plat::NoteConsumedQuit(7);
    ASSERT_TRUE(plat::TakeConsumedQuit(&code));
    EXPECT_EQ(code, 7) << "the last quit wins";
    EXPECT_FALSE(plat::TakeConsumedQuit(&code)) << "taken once";
    EXPECT_FALSE(plat::TakePendingQuit(&code)) << "a consumed quit is not a pending one";
}

TEST(SleepPumping, AWorkerThreadSleepsWithoutPumping) {
    g_pumped = 0;
    plat::UiHooks hooks;
    hooks.pump = CountingPump;
    plat::SetUiHooks(hooks);
    // The hook belongs to the test thread, so neither call in this thread may reach it. The sleep
    // still takes its time.
    std::thread worker([] {
        plat::SleepPumping(30);
        plat::PumpPending(200);
    });
    worker.join();
    plat::SetUiHooks({});
    EXPECT_EQ(g_pumped, 0);
}
