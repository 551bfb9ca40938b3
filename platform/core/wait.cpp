/*
 * Keeps one process-wide pump hook in an atomic pointer and builds a timed wait that alternates
 * pumping with short sleeps.
 */
#include "platform/core/wait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<WaitPumpHook> g_hook{nullptr};
}

void Wait_SetPumpHook(WaitPumpHook hook) { g_hook.store(hook); }

void Wait_Pump(int max_events) {
    WaitPumpHook hook = g_hook.load();
    if (hook) hook(max_events);
}

void Wait_Pumping(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        Wait_Pump(200);
        const auto now = Clock::now();
        // The check follows the pump, so a zero or negative wait still pumps once.
        if (now >= end) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
}
