/*
 * Pins the exact text the number functions produce and the number read back from text. In
 * Num_ToText a positive places value caps the whole text in characters, with sign and point
 * included, while zero or less leaves it uncut with at most eight decimals. Tables show these
 * rules by example. PrintfNumberText then repeats them slowly through printf as a reference, and
 * the returned, appended and buffer-written texts must equal it for the inputs from
 * NumberTextValues. Grouping, money, short, integer and parsing functions have tables of their
 * own.
 */
#include "foundation/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

namespace {

// One case for the tables of Num_ToText, Num_ToTextGrouped and Num_ToShortText. The name goes into
// the failure message, as some rows share a value and differ only in places.
struct Row {
    const char* name;
    int places;
    double value;
    const char* expected;
};

// Above 100 and with more than 9 places, a billionth is added before the cut: 1234.5649999999 in
// 13 places becomes 1234.5650000009, is cut to 1234.56500000 and loses its zeros to give 1234.565.
// A shorter text that reads back exactly wins if it fits, so 1234.56 in 15 places does not show
// the added billionth.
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
    // The double nearest 99999999.99 is about 99999999.9899999946, so a plain cut to 11 characters
    // would give 99999999.98. The shortest text that reads back has exactly 11 characters and is
    // taken instead. With a minus sign it has 12, no longer fits, and the cut gives -99999999.9.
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
    // Neither sign nor commas count against the places here: the value that Num_ToText cuts in 11
    // places keeps both decimals, in 14 characters.
    EXPECT_STREQ(Num_ToTextGrouped(11, -99999999.99), "-99,999,999.99");
    EXPECT_STREQ(Num_ToTextGrouped(0, 50000000.01), "50,000,000.01");
}

// Runs of a hundred cents from 2^24 to 10^8 in 11 places: each text reads back to its double.
TEST(NumText, ToTextOfLargeCentsReadsBack) {
    int lost = 0;
    // The bound leaves room for the hundred steps: values stay below 10^8, so eight digits, the
    // point and two decimals fit the 11 places.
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
    // 301 digits take (301 - 1) / 3 = 100 commas.
    EXPECT_EQ(std::string(Num_ToTextGrouped(0, 1e300)).size(), 301u + 100u);
}

// The cut applies to words too, so infinity in 2 places is "in". For NaN only the length is
// bounded, which leaves room for nan with or without a sign.
TEST(NumText, ToTextOfNonFiniteValuesStaysBounded) {
    EXPECT_STREQ(Num_ToText(0, INFINITY), "inf");
    EXPECT_STREQ(Num_ToText(11, -INFINITY), "-inf");
    EXPECT_STREQ(Num_ToText(2, INFINITY), "in");
    EXPECT_LE(std::string(Num_ToText(0, NAN)).size(), 4u);
}

// The number text as it was first written, through printf: the rules Num_ToText and
// Num_AppendText keep, written out here so the fast text can never drift from them.
std::string PrintfNumberText(int places, double value) {
    // Places beyond 64 act as 64. The largest double then needs 309 digits, a point, 64 decimals
    // and a sign, 375 characters, which the buffer of 1024 holds.
    const int p = std::min(places, 64);
    // Kept from before the nudge, because the read back test further down must compare with the
    // value the caller passed.
    const double exact = value;
    // Only positive values are nudged: 1000.999999999999 in 11 places becomes 1001, while its
    // negative is cut to -1000.99999.
    if (value > 100 && p > 9) value += 0.000000001;
    const bool negative = value < 0;
    double magnitude = std::fabs(value);
    // A tiny value is printed one higher and its leading 1 turned back into 0 later: 0.000001
    // becomes 1.000001 and then 0.000001. In 5 places it is cut to 1.000, stripped to 1 and ends
    // as 0.
    const bool shifted = magnitude <= 0.00001;
    if (shifted) magnitude += 1;
    std::vector<char> buffer(1024);
    std::snprintf(buffer.data(), buffer.size(), "%s%.*f", negative ? "-" : "", p >= 1 ? p : 8,
                  magnitude);
    std::string text = buffer.data();
    if (p >= 1 && text.size() > static_cast<std::size_t>(p))
        text.resize(static_cast<std::size_t>(p));
    // Zeros go only after a point: 1000000000000 cut to 11 characters is 10000000000, where they
    // are digits of the number itself.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
    }
    if (!text.empty() && text.back() == '.') text.pop_back();
    const std::size_t first = negative ? 1 : 0;
    // A tiny negative value in 1 place is cut to the minus sign alone, so there may be no digit to
    // change.
    if (shifted && first < text.size() && std::isdigit(static_cast<unsigned char>(text[first]))) {
        text[first] = '0';
    }
    // NaN never equals itself, so the search below would find no match for it.
    if (!std::isfinite(exact)) return text;
    // The shortest fixed text that reads back, taken where it fits and the cut one does not
    // read back or is longer.
    std::string shortest;
    // With rising precision the first match is the shortest: a whole number matches at 0, 0.1 at
    // 1, and the smallest double, 5e-324, at 324.
    for (int precision = 0; precision <= 1100 && shortest.empty(); ++precision) {
        std::snprintf(buffer.data(), buffer.size(), "%.*f", precision, std::fabs(exact));
        if (std::strtod(buffer.data(), nullptr) == std::fabs(exact)) shortest = buffer.data();
    }
    // The comparison is false for -0.0, so negative zero gets no sign.
    if (exact < 0) shortest.insert(0, 1, '-');
    const std::size_t point = shortest.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : shortest.size() - point - 1;
    // With places the whole text must fit; without them only the decimals count. So 0.1 + 0.2,
    // which needs 17 decimals to read back, stays 0.3.
    const bool fits = p >= 1 ? shortest.size() <= static_cast<std::size_t>(p) : decimals <= 8;
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    // The text must be consumed to its end, so a lone minus sign does not count as a number.
    const bool reads_back = !text.empty() && *end == '\0' && read == exact;
    // A text that reads back still gives way to a shorter one: 99999999.99 without places prints
    // as 99999999.98999999, which is the same double but longer.
    if (fits && (shortest.size() < text.size() || !reads_back)) return shortest;
    return text;
}

// Values a portfolio holds and the edges of the rules: cents far above 2^24, x.xx5 stored a
// little below, values at the tiny shift, the cut at each precision the files use.
std::vector<double> NumberTextValues() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  99999999.99,
                                  50000000.01,
                                  -99999999.99,
                                  -50000000.01,
                                  12345678.125,
                                  1234.565,
                                  0.00001,
                                  -0.00001,
                                  0.0000099,
                                  0.000010001,
                                  1e-300,
                                  5e-324,
                                  -5e-324,
                                  100.0000000004,
                                  1000.999999999999,
                                  1e15,
                                  123456789012.345,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  -2.0 / 3.0,
                                  16777216.01};
    for (long long cents = 0; cents < 20000; cents += 7) values.push_back(cents / 100.0);
    for (long long cents = 1677721600LL; cents < 99999999999LL; cents += 499999999LL) {
        for (int step = 0; step < 40; ++step) {
            values.push_back(static_cast<double>(cents + step) / 100.0);
            values.push_back(-static_cast<double>(cents + step) / 100.0);
        }
    }
    for (int mills = 0; mills < 2000; mills += 3) values.push_back(1000 + mills / 1000.0 + 0.005);
    // The fixed seed repeats the same draws on each run, so a difference can be reproduced.
    std::mt19937_64 random(20240315);
    std::uniform_real_distribution<double> exponent(-12, 15);
    for (int i = 0; i < 3000; ++i) {
        // Drawing the exponent spreads the samples over the sizes from 10^-12 to 10^15; drawing
        // the value itself would put nearly all of them near the top.
        const double magnitude = std::pow(10.0, exponent(random));
        values.push_back(i % 2 ? -magnitude : magnitude);
        double bits_value = 0;
        const std::uint64_t bits = random();
        // Random bits reach mantissas no decimal literal would suggest, but can also form NaN,
        // infinity or huge numbers, which the next condition leaves out.
        std::memcpy(&bits_value, &bits, sizeof bits_value);
        if (std::isfinite(bits_value) && std::fabs(bits_value) < 1e20) values.push_back(bits_value);
    }
    // Few decimals up to and beyond 2^50, where the text is built from the scaled integer.
    std::uniform_int_distribution<std::uint64_t> mantissa(1, std::uint64_t{1} << 53);
    for (int decimals = 0; decimals <= 11; ++decimals) {
        for (int i = 0; i < 200; ++i) {
            // Integers up to 2^53 are exact in a double, and the shift by 0 to 39 bits brings in
            // smaller ones.
            const double scaled = static_cast<double>(mantissa(random) >> (i % 40));
            values.push_back(scaled / std::pow(10.0, decimals));
        }
    }
    return values;
}

TEST(NumText, FastTextMatchesThePrintfRulesOverManyValues) {
    // Covers both sides of the limits: 0 and below for no cut, 9 and 10 around the nudge, 64 and
    // 100 around the highest places.
    const int places[] = {-1, 0, 1, 2, 5, 6, 9, 10, 11, 13, 15, 17, 20, 64, 100};
    int compared = 0;
    int differ = 0;
    for (const double value : NumberTextValues()) {
        for (const int p : places) {
            const std::string expected = PrintfNumberText(p, value);
            // The mark in front shows that Num_AppendText keeps what the string already held.
            std::string appended = "<";
            Num_AppendText(&appended, p, value);
            char written[kNumTextMax];
            // The returned length marks the end of the text, so no terminating zero is relied on.
            const std::string direct(written, Num_WriteText(written, p, value));
            ++compared;
            if (Num_ToText(p, value) == expected && appended == "<" + expected &&
                direct == expected) {
                continue;
            }
            // Only the first ten differences are printed, with 17 significant digits because that
            // many identify a double exactly.
            if (++differ <= 10) {
                ADD_FAILURE() << "places " << p << ", value " << std::setprecision(17) << value
                              << ": \"" << Num_ToText(p, value) << "\", appended \"" << appended
                              << "\", written \"" << direct << "\", printf rules \"" << expected
                              << '"';
            }
        }
    }
    EXPECT_EQ(differ, 0) << "of " << compared;
    EXPECT_GT(compared, 100000);
}

// In the reference std::fabs drops the sign of a NaN, and NaN is not below zero, so both NaNs give
// nan, cut to na in 2 places.
TEST(NumText, FastTextOfNonFiniteValuesMatchesPrintf) {
    for (const double value : {INFINITY, -INFINITY, NAN, -NAN}) {
        for (const int p : {0, 1, 2, 3, 11}) {
            std::string appended;
            Num_AppendText(&appended, p, value);
            EXPECT_EQ(appended, PrintfNumberText(p, value)) << p << ' ' << value;
        }
    }
}

// The nudge works on the magnitude here, so -1000.999999999999 becomes -1,001, unlike in
// Num_ToText. The cut comes before the commas: 1234567.5 in 2 places is 12.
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

// Rounding comes before grouping, so 999.999 gains a comma as 1,000.00. The width is also applied
// first: %12.2f pads 1234.00 to 12 characters and the comma makes it 13. A precision of 0 still
// gives two decimals. The format must hold exactly one floating conversion, as one double is the
// only argument; otherwise the text is empty.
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

// Works on text that is already written: zeros at the end of the decimals are dropped and the
// integer digits grouped behind the sign. Null comes back as null, not as an empty text.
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

// Differs from Num_ToText once the integer digits outnumber the places: 1234567 in 3 places gives
// 1.2, the start of its exponent form, and not 123.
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

// INT_MIN has no positive counterpart in an int, so a conversion that negates first would
// overflow.
TEST(NumText, IntToText) {
    EXPECT_STREQ(Num_IntToText(0), "0");
    EXPECT_STREQ(Num_IntToText(-42), "-42");
    EXPECT_STREQ(Num_IntToText(INT_MIN), "-2147483648");
    EXPECT_STREQ(Num_IntToText(INT_MAX), "2147483647");
}

// Reading stops at the first character that cannot continue the number, so 1,5 gives 1. Text
// without a number and null both give 0, which a caller cannot tell from a real 0.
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
