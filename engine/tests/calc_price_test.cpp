/*
 * Checks the valuation of a holding from market quotes with Calc_Price and from a closing price
 * with Calc_CloseValue. A test builds a record, attaches the quotes before and after the valuation
 * date, makes a context for a number of shares and compares the prices, value and messages left in
 * that context. Between the quote and the value lie adjustment for splits and dividends, weighting
 * by days, rounding of the mean, and the rules for stale prices and matured bonds. Options such as
 * "Mean Round" are set between two valuations of the same record to show their effect. Amounts are
 * compared exactly, because rounding is part of what is tested.
 */
#include "engine/calc_price.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/calc.h"
#include "engine/tests/calc_fixture.h"
#include "foundation/calendar.h"
#include "foundation/qsip.h"

namespace {

using calc_test::ContextFor;
using calc_test::Day;
using calc_test::MakeRecord;
using calc_test::SetDividend;
using calc_test::SetLast;
using calc_test::SetNext;

// Brings in Set, which changes an option, and rates_, the list handed to Calc_Price.
class PriceTest : public calc_test::CalcSettingsFixture {};

// Monday 6 March to Thursday 9 March 2023: ordinary US trading days.
TEST_F(PriceTest, MeanInterpolatedOverTradingDays) {
    // The quote nearer to the valuation date weighs more, because a price is multiplied by the
    // distance of the other one. The last quote is 1 trading day away and the next 2, so 10 counts
    // twice and 12 once.
    Qsip q = MakeRecord("STOCK", 1, Day(2023, 3, 7));
    // A single price goes in the low position, with high 0 and kind 2; the mean is then that price
    // and not half of it.
    SetLast(&q, Day(2023, 3, 6), 10, 0, 2);
    SetNext(&q, Day(2023, 3, 9), 12, 0, 2);
    CalcContext c = ContextFor(q, 100, Day(2023, 3, 7));
    ASSERT_EQ(Calc_Price(&c, &q, nullptr, rates_, 1), 0);
    // The count is positive in both directions, so the weights need no sign handling when the
    // first date is the later one.
    EXPECT_EQ(Cal_CountDays(&q, Day(2023, 3, 6), Day(2023, 3, 7), 1), 1);
    EXPECT_EQ(Cal_CountDays(&q, Day(2023, 3, 9), Day(2023, 3, 7), 1), 2);
    EXPECT_EQ(c.mean, 10.666667);  // (1 x 12 + 2 x 10) / 3, "%.6f"
    // The value uses the mean already rounded to six places: 10.666667 x 100 = 1066.6667, then
    // cents.
    EXPECT_EQ(c.price_value, 1066.67);
    EXPECT_EQ(c.value, 1066.67);
    EXPECT_EQ(c.last.mean, 10);
    EXPECT_EQ(c.last.high, 0.0);  // a market quote has no high
    EXPECT_EQ(c.next.mean, 12);

    // A date of 0 removes the next quote. With one side left there is no weighting and the last
    // price stands as it is.
    SetNext(&q, 0, 0, 0);
    CalcContext alone = ContextFor(q, 100, Day(2023, 3, 7));
    (void)Calc_Price(&alone, &q, nullptr, rates_, 1);
    EXPECT_EQ(alone.mean, 10);
    EXPECT_EQ(alone.next.date, 0);
    EXPECT_EQ(alone.value, 1000.00);
}

// The mean of low and high is (20.123 + 22.1231) / 2 = 21.12305, and three shares give 63.36915.
// Rounding the mean to two places first gives 21.12 x 3 = 63.36, one cent less, so the order of
// rounding is visible in the value.
TEST_F(PriceTest, HighLowMeanAndMeanRound) {
    Qsip q = MakeRecord("STOCK", 1, Day(2023, 3, 7));
    SetLast(&q, Day(2023, 3, 7), 20.123, 22.1231);
    CalcContext c = ContextFor(q, 3, Day(2023, 3, 7));
    (void)Calc_Price(&c, &q, nullptr, rates_, 1);
    EXPECT_EQ(c.mean, 21.12305);
    EXPECT_EQ(c.value, 63.37);  // 63.36915

    Set("Mean Round", "%.2f");
    CalcContext two = ContextFor(q, 3, Day(2023, 3, 7));
    (void)Calc_Price(&two, &q, nullptr, rates_, 1);
    EXPECT_EQ(two.mean, 21.12);
    EXPECT_EQ(two.value, 63.36);
}

// Type 12 weights by calendar days unless "Trust Fund Days" is 1. Saturday is 1 day after the
// Friday quote and 2 days before the Monday one, so the Friday price of 10 counts twice.
TEST_F(PriceTest, CommonTrustFundsCountCalendarDays) {
    // Last quote Friday 3 March, next Monday 6 March, valued Saturday 4 March.
    Qsip q = MakeRecord("CTF", 12, Day(2023, 3, 4));
    SetLast(&q, Day(2023, 3, 3), 10, 0, 2);
    SetNext(&q, Day(2023, 3, 6), 13, 0, 2);
    CalcContext calendar = ContextFor(q, 1, Day(2023, 3, 4));
    (void)Calc_Price(&calendar, &q, nullptr, rates_, 1);
    EXPECT_EQ(calendar.mean, 11);  // (1 x 13 + 2 x 10) / 3

    Set("Trust Fund Days", "1");
    CalcContext trading = ContextFor(q, 1, Day(2023, 3, 4));
    (void)Calc_Price(&trading, &q, nullptr, rates_, 1);
    // Both weights are now 1, so the mean is the plain average (13 + 10) / 2.
    EXPECT_EQ(trading.mean, 11.5);  // one trading day each way
}

// The mean of 101 and 102 is 101.5. Types in the first row are quoted per hundred of face, 10000 x
// 101.5 / 100 = 10150; those in the second are quoted per unit, 10000 x 101.5 = 1015000.
TEST_F(PriceTest, PerHundredOfFace) {
    const struct {
        int type;
        double expected;
    } cases[] = {
        {3, 10150.00},   {4, 10150.00},   {5, 10150.00},    {11, 10150.00},   {18, 10150.00},
        {1, 1015000.00}, {2, 1015000.00}, {12, 1015000.00}, {13, 1015000.00}, {14, 1015000.00},
    };
    for (const auto& row : cases) {
        Qsip q = MakeRecord("SEC", row.type, Day(2023, 3, 7));
        SetLast(&q, Day(2023, 3, 7), 101, 102);
        CalcContext c = ContextFor(q, 10000, Day(2023, 3, 7));
        (void)Calc_Price(&c, &q, nullptr, rates_, 1);
        EXPECT_EQ(c.price_value, row.expected) << "type " << row.type;
    }
}

// Quotes are brought to the share basis of the valuation date; the shares in the context are taken
// as already on that basis. Here 20 and 22 are halved to 10 and 11, and 200 x 10.5 = 2100.
TEST_F(PriceTest, SplitsBetweenQuoteAndValuationDate) {
    Qsip q = MakeRecord("STOCK", 1, Day(2023, 3, 8));
    SetDividend(&q, 0, Day(2023, 3, 7), Day(2023, 3, 7), Day(2023, 3, 7), 2, 11);
    SetLast(&q, Day(2023, 3, 6), 20, 22);
    CalcContext c = ContextFor(q, 200, Day(2023, 3, 8));
    (void)Calc_Price(&c, &q, nullptr, rates_, 1);
    EXPECT_EQ(c.last.low, 10);
    EXPECT_EQ(c.last.high, 11);
    EXPECT_EQ(c.mean, 10.5);
    EXPECT_EQ(c.value, 2100.00);
    ASSERT_EQ(c.split_notes.size(), 1u);
    EXPECT_EQ(c.split_notes[0], "Prices for 03/06/2023 adjusted down for 2-for-1 split");

    // Valued before the split: the next quote, after it, goes back up.
    Qsip before = MakeRecord("STOCK", 1, Day(2023, 3, 6));
    SetDividend(&before, 0, Day(2023, 3, 7), Day(2023, 3, 7), Day(2023, 3, 7), 2, 11);
    SetLast(&before, Day(2023, 3, 3), 20, 22);
    // The split lies after the valuation date, so this quote is doubled: 10.5 becomes 21 and 11.5
    // becomes 23, mean 22. The last quote, mean 21, is already on the right basis and gets no
    // note.
    SetNext(&before, Day(2023, 3, 7), 10.5, 11.5);
    CalcContext b = ContextFor(before, 100, Day(2023, 3, 6));
    (void)Calc_Price(&b, &before, nullptr, rates_, 1);
    EXPECT_EQ(b.next.low, 21);
    EXPECT_EQ(b.next.high, 23);
    EXPECT_EQ(b.mean, 21.5);  // one trading day each way: (22 + 21) / 2
    ASSERT_EQ(b.split_notes.size(), 1u);
    EXPECT_EQ(b.split_notes[0], "Prices for 03/07/2023 adjusted up for 2-for-1 split");
}

// With the last argument 1 the dividend of 1.00 is taken off the quote from before the ex-date, 21
// - 1 = 20, which puts it on the same footing as the later 19. With 0 the quotes stay as they are:
// (21 + 19) / 2 = 20.
TEST_F(PriceTest, DividendFlagAdjustsTheQuotes) {
    // Ex-date Tuesday 7 March between the last (Monday) and next (Wednesday) quote.
    Qsip q = MakeRecord("STOCK", 1, Day(2023, 3, 7));
    SetDividend(&q, 0, Day(2023, 3, 7), Day(2023, 3, 8), Day(2023, 3, 31), 1.00);
    SetLast(&q, Day(2023, 3, 6), 21, 0, 2);
    SetNext(&q, Day(2023, 3, 8), 19, 0, 2);
    CalcContext with = ContextFor(q, 100, Day(2023, 3, 7));
    (void)Calc_Price(&with, &q, nullptr, rates_, 1);
    EXPECT_EQ(with.last.mean, 20);
    EXPECT_EQ(with.last.adjustment, 1);
    EXPECT_EQ(with.mean, 19.5);  // (1 x 19 + 1 x 20) / 2
    CalcContext without = ContextFor(q, 100, Day(2023, 3, 7));
    (void)Calc_Price(&without, &q, nullptr, rates_, 0);
    EXPECT_EQ(without.mean, 20);
}

// A price is stale when it is more than "Stale Count" days old; exactly 30 days still counts. A
// stale price zeroes the value and puts the price date in last_info, which stays empty otherwise.
TEST_F(PriceTest, StalePriceGivesNoValue) {
    const struct {
        DateSerial last;
        bool stale;
    } cases[] = {
        {Day(2023, 1, 31), true},
        {Day(2023, 2, 7), true},   // 31 days before 10 March
        {Day(2023, 2, 8), false},  // exactly "Stale Count" 30 days before
        {Day(2023, 3, 9), false},
    };
    for (const auto& row : cases) {
        Qsip q = MakeRecord("STOCK", 1, Day(2023, 3, 10));
        SetLast(&q, row.last, 20, 0, 2);
        CalcContext c = ContextFor(q, 100, Day(2023, 3, 10));
        (void)Calc_Price(&c, &q, nullptr, rates_, 1);
        EXPECT_EQ(c.value, row.stale ? 0.0 : 2000.00) << calc_test::Us(row.last);
        EXPECT_EQ(c.price_value, c.value);
        const std::string info =
            row.stale ? "Last price available on " + calc_test::Us(row.last) : "";
        EXPECT_EQ(c.last_info, info);
    }
}

// Separates a failure from a type that simply has no market price. A stock without quotes returns
// -202 with a message, while types 15, 16 and 0 return 0.
TEST_F(PriceTest, NoPriceAndUnpricedTypes) {
    Qsip none = MakeRecord("STOCK", 1, Day(2023, 3, 10));
    CalcContext c = ContextFor(none, 100, Day(2023, 3, 10));
    EXPECT_EQ(Calc_Price(&c, &none, nullptr, rates_, 1), -202);
    EXPECT_STREQ(c.price_info, "No pricing information");
    EXPECT_EQ(c.value, 0.0);

    Qsip text = MakeRecord("TEXT", 15, Day(2023, 3, 10));
    // Type 15 takes the amount as a total: the 7 shares are ignored and only price_value is
    // rounded to cents, while generic_value keeps its third decimal.
    text.generic_value = 1234.565;
    CalcContext t = ContextFor(text, 7, Day(2023, 3, 10));
    EXPECT_EQ(Calc_Price(&t, &text, nullptr, rates_, 1), 0);
    EXPECT_EQ(t.price_value, 1234.57);
    EXPECT_EQ(t.generic_value, 1234.565);

    Qsip shares = MakeRecord("TEXTS", 16, Day(2023, 3, 10));
    // Type 16 takes the amount per share: 12.5 x 7 = 87.50.
    shares.generic_value = 12.5;
    CalcContext s = ContextFor(shares, 7, Day(2023, 3, 10));
    (void)Calc_Price(&s, &shares, nullptr, rates_, 1);
    EXPECT_EQ(s.price_value, 87.50);
    EXPECT_EQ(s.value, 87.50);

    // Type 0 is left unvalued even though a quote exists, and the call still succeeds.
    Qsip untyped = MakeRecord("X", 0, Day(2023, 3, 10));
    SetLast(&untyped, Day(2023, 3, 10), 20, 0, 2);
    CalcContext u = ContextFor(untyped, 7, Day(2023, 3, 10));
    EXPECT_EQ(Calc_Price(&u, &untyped, nullptr, rates_, 1), 0);
    EXPECT_EQ(u.value, 0.0);
    EXPECT_EQ(u.mean, 0.0);
}

// A pool at 100 with factor 0.5.
TEST_F(PriceTest, PoolFactors) {
    Qsip q = MakeRecord("31371ABC", 6, Day(2023, 3, 10));
    SetLast(&q, Day(2023, 3, 10), 100, 0, 2);
    q.factors[0] = 0.5;
    CalcContext c = ContextFor(q, 100000, Day(2023, 3, 10));
    (void)Calc_Price(&c, &q, nullptr, rates_, 1);
    EXPECT_EQ(c.value, 50000.00);  // original face x factor / 100 x 100

    Set("Mortgage Input", "1");
    // The copy is taken first so that its factor can differ. With "Mortgage Input" on, 60000 is a
    // current face: 60000 / 0.6 = 100000 original face, then x 0.5 = 50000 at the valuation date.
    Qsip earlier = q;
    earlier.factors[0] = 0.6;  // shares entered as the current face at that record's date
    CalcContext mi = ContextFor(q, 60000, Day(2023, 3, 10));
    (void)Calc_Price(&mi, &q, &earlier, rates_, 1);
    EXPECT_EQ(mi.value, 50000.00);

    // A factor of 0 must not reach the value as a division by zero: the result has to be a finite
    // 0, not infinity or NaN.
    Qsip no_factor = q;
    no_factor.factors[0] = 0;
    CalcContext zero = ContextFor(no_factor, 60000, Day(2023, 3, 10));
    (void)Calc_Price(&zero, &no_factor, nullptr, rates_, 1);
    EXPECT_TRUE(std::isfinite(zero.value));
    EXPECT_EQ(zero.value, 0.0);
}

// The bill is valued from the context's cost, 10000 x 98.5 / 100 = 9850, while mean still reports
// the market price of 99.25. With report type 2 and the last argument 0 the market price counts
// instead: 9925.
TEST_F(PriceTest, UserPriceValuesBillsAtCost) {
    Qsip bill = MakeRecord("912796XY", 7, Day(2023, 3, 10));
    bill.maturity_date = Day(2023, 7, 13);
    SetLast(&bill, Day(2023, 3, 10), 99.25, 0, 2);
    CalcContext c = ContextFor(bill, 10000, Day(2023, 3, 10));
    c.cost = 98.5;
    (void)Calc_Price(&c, &bill, nullptr, rates_, 1);
    EXPECT_EQ(c.mean, 99.25);
    EXPECT_EQ(c.value, 9850.00);

    CalcContext distribution = ContextFor(bill, 10000, Day(2023, 3, 10));
    distribution.cost = 98.5;
    distribution.report_type = 2;
    (void)Calc_Price(&distribution, &bill, nullptr, rates_, 0);
    EXPECT_EQ(distribution.value, 9925.00);
}

// Par needs three things here: the maturity has passed, status is 1 and the last price is current
// for the bond. The last quote is then replaced by 100 dated at the maturity, so price and value
// in the context agree.
TEST_F(PriceTest, MaturedAndCalledBonds) {
    Qsip q = MakeRecord("123456AB", 3, Day(2023, 3, 10));
    q.maturity_date = Day(2023, 3, 1);
    q.status = 1;
    SetLast(&q, Day(2023, 2, 28), 99.9, 0, 2);
    CalcContext par = ContextFor(q, 10000, Day(2023, 3, 10));
    (void)Calc_Price(&par, &q, nullptr, rates_, 1);
    EXPECT_EQ(par.value, 10000.00);
    EXPECT_EQ(par.price_value, 10000.00);
    EXPECT_STREQ(par.bond_info, "Bond matured on 03/01/2023; valued at par");
    EXPECT_EQ(par.mean, 100);
    EXPECT_EQ(par.last.date, Day(2023, 3, 1));
    EXPECT_EQ(par.last.kind, 2);

    // Status 2 blocks par, so the value is 10000 x 99.9 / 100 = 9990 and the message omits "valued
    // at par".
    Qsip defaulted = q;
    defaulted.status = 2;
    CalcContext d = ContextFor(defaulted, 10000, Day(2023, 3, 10));
    (void)Calc_Price(&d, &defaulted, nullptr, rates_, 1);
    EXPECT_STREQ(d.bond_info, "Bond matured on 03/01/2023");
    EXPECT_EQ(d.value, 9990.00);  // the market price stays

    // No price at all: a current matured bond cannot be shown current either.
    Qsip unpriced = q;
    unpriced.price = QsipPriceBlock{};
    CalcContext u = ContextFor(unpriced, 10000, Day(2023, 3, 10));
    EXPECT_EQ(Calc_Price(&u, &unpriced, nullptr, rates_, 1), 0);
    EXPECT_STREQ(u.bond_info, "Bond matured on 03/01/2023");
    EXPECT_STREQ(u.price_info, "");

    Qsip called = MakeRecord("123456AB", 3, Day(2023, 3, 10));
    called.maturity_date = Day(2030, 1, 1);
    called.call_date = Day(2023, 3, 1);
    // The called bond keeps its old price, 10000 x 101 / 100 = 10100: the call message replaces
    // the stale one and the value is not zeroed.
    SetLast(&called, Day(2022, 12, 1), 101, 0, 2);  // older than "Stale Count"
    CalcContext c = ContextFor(called, 10000, Day(2023, 3, 10));
    (void)Calc_Price(&c, &called, nullptr, rates_, 1);
    EXPECT_STREQ(c.bond_info, "Bond was called on 03/01/2023");
    EXPECT_EQ(c.value, 10100.00);
    EXPECT_STREQ(c.last_info, "");
}

// A bond price is current if it is no older than 30 days before maturity, which is 30 January
// here, and not below 10. Type 8 gets no exemption from the date rule, while type 1 passes despite
// a very old date and a price of 1.
TEST_F(PriceTest, BondPriceCurrent) {
    const struct {
        const char* name;
        int type;
        DateSerial last;
        double low;
        int expected;
    } cases[] = {
        {"recent and above 10", 3, Day(2023, 2, 20), 99, 0},
        {"older than maturity less 30 days", 3, Day(2023, 1, 20), 99, -202},
        {"below 10", 3, Day(2023, 2, 20), 9.99, -202},
        {"stocks are always current", 1, Day(2020, 1, 1), 1, 0},
        {"savings bond", 8, Day(2023, 1, 20), 99, -202},
    };
    for (const auto& row : cases) {
        // The check reads the context alone, so the fields it needs are filled by hand and no
        // record is built.
        CalcContext c{};
        c.sec_type = row.type;
        c.maturity_date = Day(2023, 3, 1);
        c.last.date = row.last;
        c.last.low = row.low;
        EXPECT_EQ(Calc_IsBondPriceCurrent(&c), row.expected) << row.name;
    }
}

// A close fills its own fields and adds a year of income on report type 3: 0.8 x 100 = 80 for the
// stock, 6% of 10000 = 600 for the bond.
TEST_F(PriceTest, CloseValues) {
    Qsip stock = MakeRecord("STOCK", 1, Day(2023, 3, 10));
    stock.close = {Day(2023, 3, 10), 25, 0, 1};
    stock.income = 0.8;
    CalcContext s = ContextFor(stock, 100, Day(2023, 3, 10));
    s.report_type = 3;
    ASSERT_EQ(Calc_CloseValue(&s, &stock, 1), 0);
    EXPECT_EQ(s.value, 2500.00);
    EXPECT_EQ(s.close_price, 25);
    EXPECT_EQ(s.close_date, Day(2023, 3, 10));
    EXPECT_EQ(s.income, 80.00);
    EXPECT_EQ(s.income_total, 80.00);

    CalcContext split = ContextFor(stock, 100, Day(2023, 3, 10));
    split.report_type = 4;
    (void)Calc_CloseValue(&split, &stock, -2);
    EXPECT_EQ(split.close_price, 50);
    EXPECT_EQ(split.value, 5000.00);

    Qsip bond = MakeRecord("123456AB", 3, Day(2023, 3, 10));
    bond.close = {Day(2023, 3, 10), 99, 0, 1};
    bond.rate = 6;
    bond.maturity_date = Day(2030, 1, 1);
    CalcContext b = ContextFor(bond, 10000, Day(2023, 3, 10));
    b.report_type = 3;
    (void)Calc_CloseValue(&b, &bond, 1);
    EXPECT_EQ(b.value, 9900.00);
    EXPECT_EQ(b.income, 600.00);

    Qsip none = MakeRecord("STOCK", 1, Day(2023, 3, 10));
    CalcContext n = ContextFor(none, 100, Day(2023, 3, 10));
    n.report_type = 3;
    EXPECT_EQ(Calc_CloseValue(&n, &none, 1), -202);
    EXPECT_STREQ(n.price_info, "No close information");

    // 2 January is 67 days before the valuation date, past the limit of 30. The message goes to
    // close_info, and last_info stays empty because no market quote was judged.
    stock.close.date = Day(2023, 1, 2);
    CalcContext stale = ContextFor(stock, 100, Day(2023, 3, 10));
    stale.report_type = 3;
    (void)Calc_CloseValue(&stale, &stock, 1);
    EXPECT_EQ(stale.value, 0.0);
    EXPECT_STREQ(stale.close_info, "Last price available on 01/02/2023");
    EXPECT_STREQ(stale.last_info, "");
}

// On a close-price report a matured bond is judged by its close: valued at par when current.
TEST_F(PriceTest, MaturedBondOnTheAppraisalDate) {
    Qsip bond = MakeRecord("123456AB", 3, Day(2023, 3, 10));
    bond.maturity_date = Day(2023, 3, 1);
    bond.status = 1;
    // The close of 28 February is current for a maturity of 1 March, so it is replaced by 100
    // dated at the maturity, as the last quote is in Calc_Price.
    bond.close = {Day(2023, 2, 28), 99.9, 0, 1};
    CalcContext c = ContextFor(bond, 10000, Day(2023, 3, 10));
    c.report_type = 3;
    (void)Calc_CloseValue(&c, &bond, 1);
    EXPECT_EQ(c.value, 10000.00);
    EXPECT_STREQ(c.bond_info, "Bond matured on 03/01/2023; valued at par");
    EXPECT_EQ(c.close_date, Day(2023, 3, 1));
    EXPECT_EQ(c.close_price, 100);
}

}  // namespace
