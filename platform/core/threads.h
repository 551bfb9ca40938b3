// Threads and the message-dispatching wait.
//
// Long loops on the user-interface thread keep the window alive by dispatching its pending
// events while they wait. The UI layer installs its hooks at start; without them (headless
// programs, tests of the core) pumping does nothing and waiting only sleeps. Hooks run on the
// calling thread.
#pragma once

namespace plat {

struct UiHooks {
    // Dispatches up to max_events pending events of the calling thread.
    void (*pump)(int max_events) = nullptr;
};

// Installs the hooks (a default UiHooks restores the headless behaviour). Call at start,
// before any worker thread exists.
void SetUiHooks(const UiHooks& hooks);

// Dispatches up to max_events pending events through the hook; nothing when none is installed.
void PumpPending(int max_events);

// Returns after milliseconds have passed on the monotonic clock, pumping in every pass and
// sleeping at most 10 ms between passes (never a busy spin).
void SleepPumping(int milliseconds);

}  // namespace plat
