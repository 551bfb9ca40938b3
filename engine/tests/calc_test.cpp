/*
 * Checks the arithmetic and bookkeeping under the valuations: decimal rounding and multiplication,
 * split and thousands text, notes, the life of a context, comparison differences, currency
 * conversion and the settings scope. Table tests loop over named cases and print the name or input
 * on failure. The conversion tests fill a context with ConversionSample, convert values and
 * accruals in two separate calls, and compare either chosen fields or a full text dump with a
 * golden file. Settings are shared by the whole process, so the scope test clears them before and
 * after its own use.
 */
#include "engine/calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/tests/calc_fixture.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"

namespace {

// One rounding case. The result is compared for exact equality, so expected must be the double
// nearest to the decimal text.
struct RoundCase {
    const char* name;
    double x;
    const char* format;
    double expected;
};

// Halves are judged on the decimal value, not the binary one: 2.675 is stored slightly below the
// half, so plain printf rounding would give 2.67. Formats that the decimal path does not take,
// such as "%.10f" or "%.3g", go through printf.
TEST(CalcRoundTest, Table) {
    const RoundCase cases[] = {
        {"half up, never 2.67", 2.675, "%.2f", 2.68},
        {"negative half away from zero", -2.675, "%.2f", -2.68},
        {"binary just below half", 1065.015, "%.2f", 1065.02},
        {"mean round default", 0.0000005, "%.6f", 0.000001},
        {"mean round keeps six", 10.6666666666, "%.6f", 10.666667},
        {"whole", 2.5, "%.0f", 3.0},
        {"nine places", 0.1234567895, "%.9f", 0.12345679},
        // The 11-decimal text 12345678.49499999990 has 19 digits; reading it keeps 16
        // (12345678.49500000), so the cents go up. Kept on purpose: stored values match.
        {"more than 16 digits rounded twice", 12345678.4949999999, "%.2f", 12345678.50},
        // Two-digit decimals take the printf path with its nudge of 1e-10.
        {"printf path nudges up", 4e-11, "%.10f", 1e-10},
        {"printf path, twelve places", 0.5, "%.12f", 0.5000000001},
        // 10^15 needs 18 digits at two decimals: printf fallback.
        {"too many digits for decimal64", 1e15, "%.2f", 1e15},
        {"printf fallback keeps cents", 123456789012345.67, "%.2f", 123456789012345.67},
        {"other floating conversion", 2.675, "%.3g", 2.68},
    };
    for (const RoundCase& c : cases) {
        const double got = Calc_Round(c.x, c.format);
        EXPECT_EQ(got, c.expected)
            << c.name << ": Calc_Round(" << c.x << ", " << c.format << ") = " << got;
    }
}

// Rounding -0.001 to cents would print as "-0.00" and read back as negative zero. EXPECT_EQ cannot
// see this, since -0.0 == 0.0, so the sign bit is checked too. The width in "%5.2f" sends the
// second check through the other path.
TEST(CalcRoundTest, NegativeZeroComesBackAsZero) {
    const double got = Calc_Round(-0.001, "%.2f");
    EXPECT_EQ(got, 0.0);
    EXPECT_FALSE(std::signbit(got));
    EXPECT_FALSE(std::signbit(Calc_Round(-0.001, "%5.2f")));  // printf path
}

// A value that is not finite becomes 0 on both paths, so it cannot spread into totals.
TEST(CalcRoundTest, NanAndInfinityGiveZero) {
    EXPECT_EQ(Calc_Round(std::numeric_limits<double>::quiet_NaN(), "%.2f"), 0.0);
    EXPECT_EQ(Calc_Round(std::numeric_limits<double>::infinity(), "%.2f"), 0.0);
    EXPECT_EQ(Calc_Round(-std::numeric_limits<double>::infinity(), "%.10f"), 0.0);
}

// "Mean Round" is a setting: a format that is not one floating conversion never reaches printf.
TEST(CalcRoundTest, UnsafeFormatsLeaveTheValue) {
    // Some of these look almost valid: "%*.2f" would read an extra int, "%.2Lf" a long double, and
    // "%.2f%s" a string that was never passed. Rejection means that the value comes back
    // unrounded.
    const char* formats[] = {"%s", "%n", "%d", "%.2f%s", "%*.2f", "%.2Lf", "abc", "", "%.2f %n"};
    for (const char* format : formats) {
        EXPECT_EQ(Calc_Round(2.675, format), 2.675) << format;
    }
    EXPECT_EQ(Calc_Round(2.675, nullptr), 2.675);
}

// In binary 0.1 x 3 gives 0.30000000000000004; the decimal product is exactly 0.3. Operands are
// first limited to 11 decimals, so digits from the twelfth on do not count.
TEST(CalcMultiplyTest, Table) {
    const struct {
        const char* name;
        double a, b, expected;
    } cases[] = {
        {"decimal, not binary", 0.1, 3, 0.3},
        {"price times shares", 101.5, 100, 10150},
        {"square", 1.1, 1.1, 1.21},
        {"operands cut at 11 decimals", 0.123456789012345, 1, 0.12345678901},
        {"negative", -2.5, 4, -10},
        {"split factor", 100, 2, 200},
        {"zero", 0, 123.45, 0},
    };
    for (const auto& c : cases) {
        const double got = Calc_Multiply(c.a, c.b);
        EXPECT_EQ(got, c.expected) << c.name << ": " << c.a << " x " << c.b << " = " << got;
    }
    // The table would accept -0.0 as equal to 0, so the sign is tested separately.
    EXPECT_FALSE(std::signbit(Calc_Multiply(-0.0, 5)));
}

TEST(CalcMultiplyTest, NonFiniteOperandsGiveZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Calc_Multiply(nan, 2), 0.0);
    EXPECT_EQ(Calc_Multiply(2, inf), 0.0);
    // Both operands are finite here, but the product 1e400 is out of range and is treated like an
    // infinite one.
    EXPECT_EQ(Calc_Multiply(1e200, 1e200), 0.0);  // beyond decimal64
}

TEST(CalcSplitTextTest, Table) {
    const struct {
        double ratio;
        const char* expected;
    } cases[] = {
        {0.5, "1-for-2"},     {0.33333, "1-for-3"},    {0.3333, "0.333-for-1"},
        {2, "2-for-1"},       {1.5, "1.5-for-1"},      {0.25, "1-for-4"},
        {0.16667, "1-for-6"}, {0.05, "1-for-20"},      {0.04762, "0.048-for-1"},
        {3, "3-for-1"},       {1.2345, "1.235-for-1"}, {0.14286, "1-for-7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Calc_SplitText(c.ratio), c.expected) << "ratio " << c.ratio;
    }
}

// Rounding comes before grouping, so 999.999 gains a digit and a comma: 1,000.00. The minus sign
// does not count as a digit; otherwise -123.45 would get a comma after the sign. A format that is
// refused gives an empty string.
TEST(CalcGroupThousandsTest, Table) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {1234567.891, "1,234,567.89"},
        {123.45, "123.45"},
        {-123.45, "-123.45"},
        {-1234.5, "-1,234.50"},
        {1000, "1,000.00"},
        {999.999, "1,000.00"},
        {0, "0.00"},
        {-999999.5, "-999,999.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Calc_GroupThousands(c.value, "%.2f"), c.expected) << c.value;
    }
    EXPECT_EQ(Calc_GroupThousands(1, "%s"), "");
}

// Duplicates are found on the finished text, not on the format: the same format with another date
// is a new note. A repeat returns -203 and leaves the list as it was; an empty or null format
// returns 0 and adds nothing.
TEST(CalcNoteTest, SameTextIsKeptOnce) {
    std::vector<std::string> notes;
    EXPECT_EQ(Calc_AddNote(&notes, "Lot basis: $%s as-of %s", "1,000.00", "01/02/2023"), 0);
    EXPECT_EQ(Calc_AddNote(&notes, "Lot basis: $%s as-of %s", "1,000.00", "01/02/2023"), -203);
    EXPECT_EQ(Calc_AddNote(&notes, "Lot basis: $%s as-of %s", "1,000.00", "01/03/2023"), 0);
    const char* empty = "";
    EXPECT_EQ(Calc_AddNote(&notes, empty), 0);
    EXPECT_EQ(Calc_AddNote(&notes, nullptr), 0);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "Lot basis: $1,000.00 as-of 01/02/2023");
    EXPECT_EQ(notes[1], "Lot basis: $1,000.00 as-of 01/03/2023");
}

// DBL_MIN marks a comparison amount as unset, since 0 is a possible amount. Calc_Destroy takes the
// address of the pointer and nulls it, which is why a second call on the same variable succeeds
// without freeing twice.
TEST(CalcContextTest, CreateAndDestroy) {
    CalcContext* c = nullptr;
    ASSERT_EQ(Calc_Create(&c), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->comparison_value, DBL_MIN);
    EXPECT_EQ(c->comparison_accrual, DBL_MIN);
    EXPECT_EQ(c->value, 0.0);
    EXPECT_EQ(c->identifier[0], '\0');
    EXPECT_TRUE(c->notes.empty());
    c->notes.push_back("x");
    EXPECT_EQ(Calc_Destroy(&c), 0);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(Calc_Destroy(&c), 0);
    EXPECT_EQ(Calc_Create(nullptr), -202);
}

// An unset comparison leaves its difference alone. The value difference is rounded, 100.004 -
// 50.001 = 50.003 to 50.00 and 40 - 50.005 = -10.005 to -10.01; the accrual difference is not,
// 5.125 - 2.1 = 3.025. A value of 0 gives 0 for both differences.
TEST(CalcDifferencesTest, Table) {
    const struct {
        const char* name;
        double value, accrual, comparison_value, comparison_accrual;
        double value_difference, accrual_difference;
    } cases[] = {
        {"both unset stay unset", 100, 5, DBL_MIN, DBL_MIN, 7, 7},
        {"value difference rounded", 100.004, 5, 50.001, DBL_MIN, 50.0, 7},
        {"accrual difference not rounded", 100, 5.125, DBL_MIN, 2.1, 7, 3.025},
        {"value total 0 gives 0", 0, 5, 50, 2, 0, 0},
        {"negative difference", 40, 1, 50.005, 3, -10.01, -2},
    };
    for (const auto& c : cases) {
        CalcContext ctx{};
        ctx.value = c.value;
        ctx.accrual = c.accrual;
        ctx.comparison_value = c.comparison_value;
        ctx.comparison_accrual = c.comparison_accrual;
        ctx.value_difference = 7;  // untouched when there is nothing to compare with
        ctx.accrual_difference = 7;
        Calc_Differences(&ctx);
        EXPECT_EQ(ctx.value_difference, c.value_difference) << c.name;
        // The accrual difference is an unrounded binary subtraction, so it is compared with a
        // tolerance, unlike the value.
        EXPECT_NEAR(ctx.accrual_difference, c.accrual_difference, 1e-12) << c.name;
    }
}

class CalcRatesTest : public calc_test::CalcSettingsFixture {};

// The ratio is the dividend currency's rate divided by the rate of the record's currency, both in
// dollars per unit. EUR to GBP is 1.08 / 1.20 = 0.9.
TEST_F(CalcRatesTest, CurrencyRatio) {
    List* rates = nullptr;
    // The list and setting calls report success as 1, while the Calc functions return 0.
    ASSERT_EQ(List_Create(&rates), 1);
    const int eur = 50, gbp = 55, cad = 29;
    calc_test::StoreRate(rates, eur, calc_test::Day(2023, 3, 15), 1.08);
    calc_test::StoreRate(rates, gbp, calc_test::Day(2023, 3, 15), 1.20);
    Qsip record{};
    record.currency = 1;
    QsipDividend dividend{};
    const DateSerial day = calc_test::Day(2023, 3, 15);

    dividend.currency = 1;
    EXPECT_EQ(Calc_CurrencyRatio(&dividend, &record, rates, day), 1.0) << "same currency";
    dividend.currency = eur;
    EXPECT_EQ(Calc_CurrencyRatio(&dividend, &record, rates, day), 1.08) << "EUR into USD";
    record.price.currency = gbp;  // the price currency wins over the currency
    EXPECT_DOUBLE_EQ(Calc_CurrencyRatio(&dividend, &record, rates, day), 1.08 / 1.20);
    dividend.currency = gbp;
    EXPECT_EQ(Calc_CurrencyRatio(&dividend, &record, rates, day), 1.0);
    // One missing rate makes the whole ratio 1; the known GBP rate is not applied alone, which
    // would give 1 / 1.20.
    dividend.currency = cad;  // no CAD rate stored: 1
    EXPECT_EQ(Calc_CurrencyRatio(&dividend, &record, rates, day), 1.0);
    dividend.currency = eur;  // no rate on another day: 1
    // Rates are looked up for the exact day: yesterday's rate is not carried forward.
    EXPECT_EQ(Calc_CurrencyRatio(&dividend, &record, rates, day + 1), 1.0);
    List_Free(&rates);
}

// A context with every converted field set to a distinct amount, converted at 1.2345.
CalcContext ConversionSample(int sec_type) {
    CalcContext c{};
    c.sec_type = sec_type;
    c.price_value = 1000.00;
    c.generic_value = 10.01;
    // A zero among the paydowns must stay 0 after conversion. The totals add up: 20.02 + 30.03 =
    // 50.05 is the paydown value, and 1000.00 + 50.05 = 1050.05 the value.
    c.paydown_values[0] = 0;
    c.paydown_values[1] = 20.02;
    c.paydown_values[2] = 30.03;
    c.value = 1050.05;
    c.income = 40.04;
    // The initialiser is positional, so a change in the order of the quote's fields would silently
    // alter the sample. The mean of 10 is that of low 9.5 and high 10.5.
    c.last = {1, 9.5, 10.5, 0, 0, 10, 0.25};
    c.next = {2, 11, 12, 0, 0, 11.5, 0};
    c.mean = 10.75;
    c.mean_adjustment = 0.25;
    c.user_price = 99.5;
    c.close_price = 10.4;
    c.paydown_value = 50.05;
    c.uit_value = 60.06;
    c.price_accrual = 70.07;
    c.fund_accrual = 80.08;
    c.bond_accrual = 90.09;
    c.mbs_accruals[0] = 1.11;
    c.mean_accrual = 1.5;
    // Sum of the price, fund, bond and first mortgage accruals: 70.07 + 80.08 + 90.09 + 1.11.
    c.accrual = 241.35;
    DivItem item{};
    item.amount = 0.25;
    item.value = 25.00;
    c.div_values.push_back(item);
    c.div_adjustments.push_back(item);
    c.div_accruals.push_back(item);
    return c;
}

// Writes a context as labelled, tab-separated lines for comparison with the golden file, so
// labels, order and precision are part of that file's content. It reads the first item of the
// three dividend lists unchecked; a context passed in must have one in each.
std::string DumpConversion(const CalcContext& c) {
    std::ostringstream out;
    // 15 digits show an amount that was not rounded to cents, yet hide the noise of binary
    // fractions.
    out.precision(15);
    out << "value_currency\t" << c.value_currency << "\nvalue_rate\t" << c.value_rate
        << "\nvalue_converted\t" << c.value_converted << "\nprice_value\t" << c.price_value
        << "\ngeneric_value\t" << c.generic_value << "\npaydown_values\t" << c.paydown_values[0]
        << "\t" << c.paydown_values[1] << "\t" << c.paydown_values[2] << "\nvalue\t" << c.value
        << "\nincome\t" << c.income << "\nlast\t" << c.last.low << "\t" << c.last.high << "\t"
        << c.last.mean << "\t" << c.last.adjustment << "\nnext\t" << c.next.low << "\t"
        << c.next.high << "\t" << c.next.mean << "\t" << c.next.adjustment << "\nmean\t" << c.mean
        << "\t" << c.mean_adjustment << "\nuser_price\t" << c.user_price << "\nclose_price\t"
        << c.close_price << "\npaydown_value\t" << c.paydown_value << "\nuit_value\t" << c.uit_value
        << "\ndiv_value\t" << c.div_values[0].amount << "\t" << c.div_values[0].value
        << "\ndiv_adjustment\t" << c.div_adjustments[0].amount << "\t" << c.div_adjustments[0].value
        << "\naccrual_currency\t" << c.accrual_currency << "\naccrual_rate\t" << c.accrual_rate
        << "\naccrual_converted\t" << c.accrual_converted << "\nprice_accrual\t" << c.price_accrual
        << "\nfund_accrual\t" << c.fund_accrual << "\nbond_accrual\t" << c.bond_accrual
        << "\nmbs_accrual\t" << c.mbs_accruals[0] << "\nmean_accrual\t" << c.mean_accrual
        << "\ndiv_accrual\t" << c.div_accruals[0].amount << "\t" << c.div_accruals[0].value
        << "\naccrual\t" << c.accrual << "\n";
    return out.str();
}

// Converted amounts are rounded to cents, per-unit prices are not; the golden file holds the
// products worked out by hand (e.g. 1050.05 x 1.2345 = 1296.286725 -> 1296.29).
TEST(CalcConvertTest, GoldenConversion) {
    const CurrRate rate{50, 0, 1.2345};
    CalcContext converted = ConversionSample(1);
    Calc_ConvertValues(&converted, &rate, 1);
    Calc_ConvertAccruals(&converted, &rate, 1);
    // The same rate with the flag at 0 gives the second block, so the golden file also pins down
    // what an unconverted context reports.
    CalcContext plain = ConversionSample(1);
    Calc_ConvertValues(&plain, &rate, 0);
    Calc_ConvertAccruals(&plain, &rate, 0);
    const std::string got =
        "[convert 1]\n" + DumpConversion(converted) + "[convert 0]\n" + DumpConversion(plain);
    const std::string expected = calc_test::ReadTestData("convert_golden.txt");
    EXPECT_EQ(got, expected);
}

// For these types the given currency 50 and rate 1.2345 are ignored even with the flag at 1:
// amounts stay as they were and currency 1 at rate 1 is reported.
TEST(CalcConvertTest, DollarTypesKeepRateOne) {
    const CurrRate rate{50, 0, 1.2345};
    for (int type : {10, 11, 12, 14, 15, 16, 17}) {
        CalcContext c = ConversionSample(type);
        Calc_ConvertValues(&c, &rate, 1);
        Calc_ConvertAccruals(&c, &rate, 1);
        EXPECT_EQ(c.value_currency, 1) << type;
        EXPECT_EQ(c.value_rate, 1.0) << type;
        EXPECT_EQ(c.accrual_currency, 1) << type;
        EXPECT_EQ(c.value, 1050.05) << type;
        EXPECT_EQ(c.accrual, 241.35) << type;
        EXPECT_EQ(c.mean, 10.75) << type;
    }
}

// A rate of 0 turns the amounts into 0 but the context still says that it was converted, so the
// zero can be told from a holding worth nothing. A NaN rate must reach neither the accrual nor the
// stored rate.
TEST(CalcConvertTest, MissingRateZeroesAndFlagsStayHonest) {
    const CurrRate missing{50, 0, 0.0};
    CalcContext c = ConversionSample(1);
    Calc_ConvertValues(&c, &missing, 1);
    EXPECT_EQ(c.value_rate, 0.0);
    EXPECT_EQ(c.value_converted, 1);  // the total was not 0 before
    EXPECT_EQ(c.value, 0.0);
    const CurrRate nan_rate{50, 0, std::numeric_limits<double>::quiet_NaN()};
    CalcContext d = ConversionSample(1);
    Calc_ConvertAccruals(&d, &nan_rate, 1);
    EXPECT_EQ(d.accrual, 0.0);
    EXPECT_FALSE(std::isnan(d.accrual_rate));
}

}  // namespace

// A run inside a settings scope keeps the values it started with; the next read sees a change.
TEST(CalcSettingsScopeTest, KeepsItsCopyUntilItEnds) {
    // Starts from an empty store, so values left by an earlier test cannot take part.
    Setting_FreeAll();
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Setting_SetInt("Calc", "Stale Count", 10), 1);
    {
        // The scope copies the settings when it is constructed, so a change made afterwards is not
        // seen by reads inside it.
        const CalcSettingsScope outer;
        ASSERT_EQ(Setting_SetInt("Calc", "Stale Count", 20), 1);
        EXPECT_EQ(Calc_ReadSettings().stale_count, 10);
        {
            // A nested scope copies the stored settings as they are now, 20, and not the 10 held
            // by the outer scope.
            const CalcSettingsScope inner;
            ASSERT_EQ(Setting_SetInt("Calc", "Stale Count", 30), 1);
            EXPECT_EQ(Calc_ReadSettings().stale_count, 20);
        }
        // When the inner scope ends, the outer copy is in force again, although the store already
        // holds 30.
        EXPECT_EQ(Calc_ReadSettings().stale_count, 10);
    }
    // With no scope left, a read goes to the store and finds the last value written.
    EXPECT_EQ(Calc_ReadSettings().stale_count, 30);
    Setting_FreeAll();
}
