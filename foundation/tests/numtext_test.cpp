#include "foundation/numtext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Row {
    const char* name;
    int places;
    double value;
    const char* expected;
};

TEST(NumText, ToText) {
    const Row rows[] = {
        {"half", 0, 2.5, "2.5"},
        {"whole", 0, 3, "3"},
        {"zero", 0, 0, "0"},
        {"negative zero", 0, -0.0, "0"},
        {"tiny negative", 0, -0.000001, "-0.000001"},
        {"tenth", 0, 0.1, "0.1"},
        {"eight decimals", 0, 1.123456789, "1.12345679"},
        {"cut to eleven", 11, 12345678.125, "12345678.12"},
        {"thirteen digits cut", 11, 1234567890123.0, "12345678901"},
        {"cut keeps zeros without point", 11, 1000000000000.0, "10000000000"},
        {"cut leaves trailing point", 11, 1234567890.5, "1234567890"},
        {"negative counts the sign", 11, -12345678.125, "-12345678.1"},
        {"zero eleven places", 11, 0, "0"},
        {"tiny eleven places", 11, 0.000001, "0.000001"},
        {"tiny negative eleven places", 11, -0.000001, "-0.000001"},
        {"tiny cut away", 5, 0.000001, "0"},
        {"tiny negative cut away", 5, -0.000001, "-0"},
        {"five places", 5, 3.14159265, "3.141"},
        {"two places cut", 2, 1234.5, "12"},
        {"many places stay exact", 15, 1234.56, "1234.56"},
        {"nudge shows where no exact text fits", 15, 1234.56789012345, "1234.5678901244"},
        {"nudge rounds up at the cut", 13, 1234.5649999999, "1234.565"},
        {"nudge above 100", 11, 1000.999999999999, "1001"},
        {"no nudge at 9 places", 9, 100.0000000004, "100"},
        {"64 places", 64, 1.5, "1.5"},
        {"places beyond 64", 1000, 1.5, "1.5"},
        {"negative places", -3, 2.25, "2.25"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Num_ToText(row.places, row.value), row.expected)
            << row.name << ": Num_ToText(" << row.places << ", " << row.value << ")";
    }
}

// Above 2^24 the nudge is below a double's resolution and the cut of the binary value lost a
// cent: every text that fits the limits must read back to the very same number.
TEST(NumText, ToTextOfLargeTwoDecimalValuesLosesNoCent) {
    const Row rows[] = {
        {"all nines", 11, 99999999.99, "99999999.99"},
        {"one cent", 11, 50000000.01, "50000000.01"},
        {"just above 2^24", 11, 16777216.03, "16777216.03"},
        {"nine integer digits", 11, 123456789.1, "123456789.1"},
        {"negative", 11, -9999999.99, "-9999999.99"},
        {"negative cut to eleven", 11, -99999999.99, "-99999999.9"},
        {"eight places of factors", 10, 9999999.99, "9999999.99"},
        {"cut still applies", 11, 12345678.125, "12345678.12"},
        {"no places", 0, 99999999.99, "99999999.99"},
        {"bill price", 15, 123456789.07, "123456789.07"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Num_ToText(row.places, row.value), row.expected)
            << row.name << ": Num_ToText(" << row.places << ", " << row.value << ")";
    }
    EXPECT_STREQ(Num_ToTextGrouped(11, -99999999.99), "-99,999,999.99");
    EXPECT_STREQ(Num_ToTextGrouped(0, 50000000.01), "50,000,000.01");
}

// Runs of a hundred cents from 2^24 to 10^8 in 11 places: each text reads back to its double.
TEST(NumText, ToTextOfLargeCentsReadsBack) {
    int lost = 0;
    for (long long cents = 1677721600LL; cents < 9999999900LL; cents += 29999999LL) {
        for (int step = 0; step < 100; ++step) {
            const double value = static_cast<double>(cents + step) / 100.0;
            if (std::strtod(Num_ToText(11, value), nullptr) != value) ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
}

TEST(NumText, ToTextOfHugeValuesKeepsEveryDigitWithoutPlaces) {
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.0f", 1e300);
    EXPECT_STREQ(Num_ToText(0, 1e300), expected);
    std::snprintf(expected, sizeof expected, "-%.0f", 1.7e308);
    EXPECT_STREQ(Num_ToText(0, -1.7e308), expected);
    EXPECT_EQ(std::string(Num_ToText(11, 1e300)), "10000000000");
    EXPECT_EQ(std::string(Num_ToTextGrouped(0, 1e300)).size(), 301u + 100u);
}

TEST(NumText, ToTextOfNonFiniteValuesStaysBounded) {
    EXPECT_STREQ(Num_ToText(0, INFINITY), "inf");
    EXPECT_STREQ(Num_ToText(11, -INFINITY), "-inf");
    EXPECT_STREQ(Num_ToText(2, INFINITY), "in");
    EXPECT_LE(std::string(Num_ToText(0, NAN)).size(), 4u);
}

TEST(NumText, ToTextGrouped) {
    const Row rows[] = {
        {"negative with fraction", 0, -1234567.5, "-1,234,567.5"},
        {"three digits", 0, 999, "999"},
        {"four digits", 0, 1000, "1,000"},
        {"cut before grouping", 2, 1234567.5, "12"},
        {"eleven places", 11, 1234567.25, "1,234,567.25"},
        {"negative nudged like positive", 11, -1000.999999999999, "-1,001"},
        {"tiny negative", 0, -0.000001, "-0.000001"},
        {"zero", 0, 0, "0"},
        {"big", 0, 1e15, "1,000,000,000,000,000"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Num_ToTextGrouped(row.places, row.value), row.expected)
            << row.name << ": Num_ToTextGrouped(" << row.places << ", " << row.value << ")";
    }
}

TEST(NumText, FormatMoney) {
    const struct {
        double value;
        const char* format;
        const char* expected;
    } rows[] = {
        {1234567.891, "%.2f", "1,234,567.89"},
        {-1234.5, "%.2f", "-1,234.50"},
        {5, "%.0f", "5.00"},
        {0.5, "%.2f", "0.50"},
        {999.999, "%.2f", "1,000.00"},
        {1234, "$%.2f", "$1,234.00"},
        {1234, "%.2f%%", "1,234.00%"},
        {1234, "%12.2f", "     1,234.00"},
        {1234, "%.2lf", "1,234.00"},
        {1234, "%s", ""},
        {1234, "%d", ""},
        {1234, "%n", ""},
        {1234, "%*f", ""},
        {1234, "%.2f %.2f", ""},
        {1234, "no conversion", ""},
        {1234, nullptr, ""},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(Num_FormatMoney(row.value, row.format), row.expected)
            << (row.format ? row.format : "(null)") << " of " << row.value;
    }
}

TEST(NumText, GroupText) {
    const struct {
        const char* text;
        const char* expected;
    } rows[] = {
        {"1234.50", "1,234.5"},
        {"1234", "1,234"},
        {"-1234", "-1,234"},
        {"0", "0"},
        {"-0.50", "-0.5"},
        {"1234567.000", "1,234,567"},
        {"999", "999"},
        {"100.10", "100.1"},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_STREQ(Num_GroupText(row.text), row.expected) << row.text;
    EXPECT_EQ(Num_GroupText(nullptr), nullptr);
}

TEST(NumText, ToShortText) {
    const Row rows[] = {
        {"cut counts the point", 3, 3.14159, "3.1"},
        {"four digits", 4, 3.14159, "3.14"},
        {"cut exponent form", 3, 1234567, "1.2"},
        {"whole", 4, 42, "42"},
        {"negative counts the sign", 4, -3.14159, "-3.1"},
        {"tiny", 4, 0.000001, "0"},
        {"tiny negative", 4, -0.000001, "-0"},
        {"sixteen decimals", 0, 0.1, "0.1"},
        {"zero", 0, 0, "0"},
        {"negative", 0, -2.5, "-2.5"},
        {"tiny keeps fixed notation", 0, -0.00000125, "-0.00000125"},
        {"huge digits", 2000, 0.5, "0.5"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Num_ToShortText(row.places, row.value), row.expected)
            << row.name << ": Num_ToShortText(" << row.places << ", " << row.value << ")";
    }
}

TEST(NumText, IntToText) {
    EXPECT_STREQ(Num_IntToText(0), "0");
    EXPECT_STREQ(Num_IntToText(-42), "-42");
    EXPECT_STREQ(Num_IntToText(INT_MIN), "-2147483648");
    EXPECT_STREQ(Num_IntToText(INT_MAX), "2147483647");
}

TEST(NumText, FromTextReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double expected;
    } rows[] = {
        {"10000", 10000}, {"  12.5", 12.5}, {"-0.25", -0.25},
        {"1e3", 1000},    {"1,5", 1},       {"7 shares", 7},
        {"", 0},          {"shares", 0},    {"99999999.99", 99999999.99},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Num_FromText(row.text), row.expected) << '"' << row.text << '"';
    }
    EXPECT_EQ(Num_FromText(nullptr), 0);
}

}  // namespace
