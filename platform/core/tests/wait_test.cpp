#include "platform/core/wait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
int g_pumped = 0;
void CountingPump(int max_events) { g_pumped += max_events > 0 ? 1 : 0; }
}  // namespace

TEST(Wait, PumpingWaitsTheTimeAndPumpsWithoutSpinning) {
    g_pumped = 0;
    Wait_SetPumpHook(CountingPump);
    const auto start = std::chrono::steady_clock::now();
    Wait_Pumping(100);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Wait_SetPumpHook(nullptr);
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    EXPECT_GE(g_pumped, 2);
    // At most one pass per ~10 ms sleep: a busy spin would pump thousands of times.
    EXPECT_LE(g_pumped, 40);
}

TEST(Wait, PumpWithoutHookDoesNothing) {
    Wait_SetPumpHook(nullptr);
    Wait_Pump(200);  // must not crash
    const auto start = std::chrono::steady_clock::now();
    Wait_Pumping(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
