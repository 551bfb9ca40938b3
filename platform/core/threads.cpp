#include "platform/core/threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace plat {
namespace {
std::atomic<void (*)(int)> g_pump{nullptr};
}

void SetUiHooks(const UiHooks& hooks) {
    g_pump.store(hooks.pump);
}

void PumpPending(int max_events) {
    auto pump = g_pump.load();
    if (pump) pump(max_events);
}

void SleepPumping(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        PumpPending(200);
        const auto now = Clock::now();
        if (now >= end) break;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
}

}  // namespace plat
