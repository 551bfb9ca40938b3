// The message-dispatching wait.
//
// Long loops on the user-interface thread keep the window alive by dispatching its pending
// events while they wait. The UI registers a pump hook at start; without one (headless
// programs, tests) pumping does nothing and waiting only sleeps. Hooks run on the calling
// thread.
#pragma once

// Dispatches up to max_events pending events of the calling thread.
using WaitPumpHook = void (*)(int max_events);

// Installs the pump hook (null restores the headless default). Not thread-safe: call at start.
void Wait_SetPumpHook(WaitPumpHook hook);

// Dispatches up to max_events pending events through the hook; nothing when none is installed.
void Wait_Pump(int max_events);

// Returns after milliseconds have passed on the monotonic clock, pumping in every pass and
// sleeping at most 10 ms between passes (never a busy spin).
void Wait_Pumping(int milliseconds);
