/*
 * Checks the decimal multiply, rescale and sum functions against results worked out by hand. Texts
 * go in, and a double or a plain-digit text comes out through a pointer, while the return value
 * tells whether the input was accepted. Doubles are compared with EXPECT_EQ, without tolerance, so
 * a result must be the very double that the expected literal gives. Refusal tests preset the
 * output to 42 and check at the end that no refused call wrote to it.
 */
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
        // The row with 18 digits rounds twice: 1234567.49499999999 is first read as
        // 1234567.495000000, and that half then goes up to 1234567.50. A single rounding would
        // give 1234567.49.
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
    // The literal 0.3 and the binary product 0.1 * 3 are different doubles, so this fails if the
    // factors are multiplied as doubles.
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
    // The exact product is 4999999999999999.5, which has 17 digits; the final 5 carries through
    // all the nines.
    EXPECT_EQ(out, 5000000000000000.0);
    ASSERT_TRUE(Decimal_Multiply("1111111111111111", "5", &out));  // 5555555555555555 exact
    EXPECT_EQ(out, 5555555555555555.0);
    ASSERT_TRUE(Decimal_Multiply("1111111111111111", "15", &out));  // 16666666666666665
    // The product has 17 digits, so its last 5 is rounded away and the tens digit goes from 6 to
    // 7.
    EXPECT_EQ(out, 16666666666666670.0);
}

TEST(DecimalTest, OverflowIsRefused) {
    double out = 42;
    EXPECT_FALSE(Decimal_Multiply("1E300", "1E300", &out));
    EXPECT_EQ(out, 42);
}

}  // namespace

TEST(DecimalSumTexts, AddsExactlyInPlainDigits) {
    struct Case {
        std::vector<std::string> texts;
        std::string sum;
        // Counts the texts that could not be read as numbers. They are left out of the sum without
        // failing the call; an empty text is left out too but not counted.
        int not_numbers;
    };
    const Case cases[] = {
        {{"0.1", "0.2"}, "0.3", 0},
        {{}, "0", 0},
        {{"", "5"}, "5", 0},
        {{"1E3", "-0.5"}, "999.5", 0},
        {{"-0.1", "-0.2"}, "-0.3", 0},
        {{"0.1", "-0.1"}, "0", 0},
        {{"abc", "2"}, "2", 1},
        {{"99999999999", "99999999999", "0.00000000001"}, "199999999998.00000000001", 0},
    };
    for (const Case& c : cases) {
        std::string sum;
        // Starts at -1 so that an expected 0 shows the call really wrote the count.
        int bad = -1;
        ASSERT_TRUE(Decimal_SumTexts(c.texts, &sum, &bad));
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(bad, c.not_numbers);
    }
}

// 10,000 texts of 11 digits need 15 digits of sum plus the cents: more than decimal64 keeps.
TEST(DecimalSumTexts, TenThousandElevenCharacterTextsStayExact) {
    std::vector<std::string> texts(10000, "9999999.999");
    std::string sum;
    ASSERT_TRUE(Decimal_SumTexts(texts, &sum, nullptr));
    // 10,000 times 9999999.999 is 99999999990.000; the zeros after the point are not printed.
    EXPECT_EQ(sum, "99999999990");
    texts.assign(10000, "12345678.91");
    texts.push_back("0.01");
    ASSERT_TRUE(Decimal_SumTexts(texts, &sum, nullptr));
    EXPECT_EQ(sum, "123456789100.01");
}
