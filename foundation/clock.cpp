#include "foundation/clock.h"

#include <atomic>

namespace {
// 0 = the system clock. Set only through the test-support header.
std::atomic<std::time_t> g_fixed{0};
}  // namespace

std::time_t Clock_Now() {
    const std::time_t fixed = g_fixed.load();
    return fixed != 0 ? fixed : std::time(nullptr);
}

bool Clock_LocalTime(std::time_t t, std::tm* out) {
    return localtime_r(&t, out) != nullptr;
}

// Declared only in testsupport/clock_override.h.
namespace qmk_test {
void SetClock(std::time_t now) {
    g_fixed.store(now);
}
void ResetClock() {
    g_fixed.store(0);
}
}  // namespace qmk_test
