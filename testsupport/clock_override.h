// Lets tests fix "today". Production code has no way to set this: only tests include it.
#pragma once

#include <ctime>

namespace qmk_test {

// From now on the foundation clock answers this time (seconds since 1970, UTC).
void SetClock(std::time_t now);

// Back to the system clock.
void ResetClock();

// RAII form: fixes the clock for one scope.
class ScopedClock {
public:
    explicit ScopedClock(std::time_t now) { SetClock(now); }
    ~ScopedClock() { ResetClock(); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace qmk_test
