/*
 * Checks that a ScopedClock pins Clock_Now inside its scope and that real time returns once it
 * ends.
 */
#include "foundation/clock.h"

#include <gtest/gtest.h>

#include "testsupport/clock_override.h"

TEST(Clock, TestsCanFixNowAndRelease) {
    {
        qmk_test::ScopedClock fixed(1700000000);
        EXPECT_EQ(Clock_Now(), 1700000000);
    }
    const std::time_t now = std::time(nullptr);
    EXPECT_NEAR(static_cast<double>(Clock_Now()), static_cast<double>(now), 5.0);
}
