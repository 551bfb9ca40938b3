#include "platform/core/threads.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
int g_pumped = 0;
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
    EXPECT_GE(g_pumped, 2);
    // At most one pass per ~10 ms sleep: a busy spin would pump thousands of times.
    EXPECT_LE(g_pumped, 40);
}

TEST(SleepPumping, HeadlessZeroWaitReturnsAtOnce) {
    plat::SetUiHooks({});
    plat::PumpPending(200);
    const auto start = std::chrono::steady_clock::now();
    plat::SleepPumping(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
