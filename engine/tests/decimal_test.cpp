#include "engine/decimal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The library is linked and answers at all: the simplest product there is.
TEST(DecimalTest, LinksAndMultiplies) {
    double out = -1;
    ASSERT_TRUE(Decimal_Multiply("2", "3", &out));
    EXPECT_EQ(out, 6.0);
}

struct RescaleCase {
    const char* name;
    const char* text;
    int places;
    double expected;
};

TEST(DecimalTest, RescaleRoundsHalfAwayFromZero) {
    const RescaleCase cases[] = {
        {"half up", "2.675", 2, 2.68},
        {"half of a negative", "-2.675", 2, -2.68},
        {"below half", "2.67499999999", 2, 2.67},
        {"even digit still up", "0.125", 2, 0.13},
        {"to whole", "2.5", 0, 3.0},
        {"negative to whole", "-2.5", 0, -3.0},
        {"six places", "0.0000005", 6, 0.000001},
        {"more than 16 digits rounded on reading", "1234567.49499999999", 2, 1234567.50},
        {"exactly 16 digits", "99999999999999.99", 2, 99999999999999.99},
    };
    for (const RescaleCase& c : cases) {
        double out = 0;
        ASSERT_TRUE(Decimal_Rescale(c.text, c.places, &out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name << ": got " << out << " for " << c.text;
    }
}

TEST(DecimalTest, RescaleRefusesWhatNeedsMoreThan16Digits) {
    double out = 42;
    EXPECT_FALSE(Decimal_Rescale("100000000000000.00", 2, &out));  // 10^14 needs 17 digits
    EXPECT_FALSE(Decimal_Rescale("12345678901234567", 0, &out));   // rounds to 10^16 scale
    EXPECT_EQ(out, 42);
}

TEST(DecimalTest, BadTextsAndPlacesAreRefused) {
    double out = 42;
    EXPECT_FALSE(Decimal_Rescale("abc", 2, &out));
    EXPECT_FALSE(Decimal_Rescale("", 2, &out));
    EXPECT_FALSE(Decimal_Rescale(nullptr, 2, &out));
    EXPECT_FALSE(Decimal_Rescale("nan", 2, &out));
    EXPECT_FALSE(Decimal_Rescale("inf", 2, &out));
    EXPECT_FALSE(Decimal_Rescale("1.5", -1, &out));
    EXPECT_FALSE(Decimal_Rescale("1.5", 16, &out));
    EXPECT_FALSE(Decimal_Multiply("x", "2", &out));
    EXPECT_FALSE(Decimal_Multiply("2", nullptr, &out));
    EXPECT_EQ(out, 42);
}

TEST(DecimalTest, ProductsAreDecimal) {
    double out = 0;
    ASSERT_TRUE(Decimal_Multiply("0.1", "3", &out));
    EXPECT_EQ(out, 0.3);  // binary 0.1 * 3 is 0.30000000000000004
    ASSERT_TRUE(Decimal_Multiply("1.1", "1.1", &out));
    EXPECT_EQ(out, 1.21);
    ASSERT_TRUE(Decimal_Multiply("-101.5", "100", &out));
    EXPECT_EQ(out, -10150.0);
}

TEST(DecimalTest, ProductsRoundTo16Digits) {
    double out = 0;
    // 1.000000000000001^2 = 1.000000000000002000000000000001: 16 digits keep 1.000000000000002.
    ASSERT_TRUE(Decimal_Multiply("1.000000000000001", "1.000000000000001", &out));
    EXPECT_EQ(out, 1.000000000000002);
    // 0.5 at the 17th digit goes away from zero.
    ASSERT_TRUE(Decimal_Multiply("3333333333333333", "1.5", &out));
    EXPECT_EQ(out, 5000000000000000.0);
    ASSERT_TRUE(Decimal_Multiply("1111111111111111", "5", &out));  // 5555555555555555 exact
    EXPECT_EQ(out, 5555555555555555.0);
    ASSERT_TRUE(Decimal_Multiply("1111111111111111", "15", &out));  // 16666666666666665
    EXPECT_EQ(out, 16666666666666670.0);
}

TEST(DecimalTest, OverflowIsRefused) {
    double out = 42;
    EXPECT_FALSE(Decimal_Multiply("1E300", "1E300", &out));
    EXPECT_EQ(out, 42);
}

}  // namespace
