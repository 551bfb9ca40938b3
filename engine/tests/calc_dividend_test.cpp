/*
 * Checks which dividends count towards a holding's value, which count as accrued income, and how
 * they move the quotes on either side of the valuation date. The ex, record and pay dates of a
 * slot are compared with the valuation date, and the slot is then filed in one of the context's
 * lists while its amount times the shares is added to a total. Exclusions, duplicates, splits,
 * currency and daily accruals decide beforehand whether and at what amount a slot counts. Stocks
 * and funds come first; unit trusts follow with their own fixture, because their principal and
 * income parts are handled separately.
 */
#include "engine/calc_dividend.h"

#include <gtest/gtest.h>

#include "engine/calc.h"
#include "engine/tests/calc_fixture.h"
#include "foundation/qsip.h"

namespace {

using calc_test::ContextFor;
using calc_test::Day;
using calc_test::MakeRecord;
using calc_test::SetDividend;
using calc_test::Us;

// Run calls the value step and then the accrual step on one context, so a test sees both totals
// together and notices a dividend that lands in the wrong one. It uses EXPECT because the fatal
// ASSERT macros cannot be used in a function that returns a value.
class DividendTest : public calc_test::CalcSettingsFixture {
protected:
    // A stock with one dividend of 0.50: ex 8 March, record 13 March, pay 31 March 2023.
    Qsip Stock(DateSerial date) {
        Qsip q = MakeRecord("STOCK", 1, date);
        SetDividend(&q, 0, Day(2023, 3, 8), Day(2023, 3, 13), Day(2023, 3, 31), 0.50);
        return q;
    }
    CalcContext Run(const Qsip& q, DateSerial date, double shares = 100) {
        CalcContext c = ContextFor(q, shares, date);
        c.note_excluded_dividends = 1;
        EXPECT_EQ(Calc_DividendValues(&c, &q, rates_), 0);
        EXPECT_EQ(Calc_DividendAccruals(&c, &q, rates_), 0);
        return c;
    }
};

// One valuation date with the number of items expected in each list and the resulting totals for
// 100 shares. The fields are filled by position, so a new one must be added to the rows in the
// same place.
struct WindowCase {
    const char* name;
    DateSerial date;
    double principal;
    size_t adjustments, values, accruals;
    double value, accrual, mean_adjustment;
};

TEST_F(DividendTest, StockWindows) {
    // Each window includes its first day and excludes its last. From the ex-date up to the record
    // date the dividend is a price adjustment, from the record date up to the pay date an accrual,
    // and on the pay date it is gone. A principal part becomes a separate receivable: 0.10 x 100 =
    // 10.00 goes to the value, 0.50 x 100 = 50.00 to the accrual.
    const WindowCase cases[] = {
        {"before the ex-date", Day(2023, 3, 7), 0, 0, 0, 0, 0, 0, 0},
        {"on the ex-date", Day(2023, 3, 8), 0, 1, 0, 0, 50.00, 0, 0.5},
        {"between ex and record", Day(2023, 3, 10), 0, 1, 0, 0, 50.00, 0, 0.5},
        {"on the record date: accrual only", Day(2023, 3, 13), 0, 0, 0, 1, 0, 50.00, 0},
        {"between record and pay", Day(2023, 3, 20), 0, 0, 0, 1, 0, 50.00, 0},
        {"with a principal part", Day(2023, 3, 20), 0.10, 0, 1, 1, 10.00, 50.00, 0},
        {"on the pay date: paid", Day(2023, 3, 31), 0.10, 0, 0, 0, 0, 0, 0},
    };
    for (const WindowCase& w : cases) {
        Qsip q = Stock(w.date);
        q.dividends[0].principal = w.principal;
        const CalcContext c = Run(q, w.date);
        EXPECT_EQ(c.div_adjustments.size(), w.adjustments) << w.name;
        EXPECT_EQ(c.div_values.size(), w.values) << w.name;
        EXPECT_EQ(c.div_accruals.size(), w.accruals) << w.name;
        EXPECT_EQ(c.value, w.value) << w.name;
        // Adjustments belong to the price and are repeated in price_value. The principal
        // receivable raises the value alone, so that row expects a price_value of 0.
        EXPECT_EQ(c.price_value, w.adjustments ? w.value : 0.0) << w.name;
        EXPECT_EQ(c.accrual, w.accrual) << w.name;
        EXPECT_EQ(c.mean_adjustment, w.mean_adjustment) << w.name;
    }
}

TEST_F(DividendTest, FiledItemsCopyTheSlot) {
    Qsip q = Stock(Day(2023, 3, 10));
    q.dividends[0].flag = 7;
    std::snprintf(q.dividends[0].note, sizeof q.dividends[0].note, "%s", "regular");
    const CalcContext c = Run(q, Day(2023, 3, 10));
    ASSERT_EQ(c.div_adjustments.size(), 1u);
    const DivItem& item = c.div_adjustments[0];
    EXPECT_EQ(item.ex_date, Day(2023, 3, 8));
    EXPECT_EQ(item.record_date, Day(2023, 3, 13));
    EXPECT_EQ(item.pay_date, Day(2023, 3, 31));
    EXPECT_EQ(item.amount, 0.5);
    EXPECT_EQ(item.value, 50.00);
    EXPECT_EQ(item.flag, 7);
    EXPECT_STREQ(item.note, "regular");
    EXPECT_EQ(item.currency, 0);
    // The result reads the other way round from what one might expect: an item worth something
    // returns -203, while the zero-value notice in a later test returns 0.
    EXPECT_EQ(Calc_SkipZeroItem(&item), -203);
}

TEST_F(DividendTest, KindIgnoredEverywhere) {
    // The two dates fall in the adjustment window and in the accrual window, and the principal
    // part would add a receivable on the second, so all three lists are covered.
    for (DateSerial date : {Day(2023, 3, 10), Day(2023, 3, 20)}) {
        Qsip q = Stock(date);
        q.dividends[0].kind = 286;
        q.dividends[0].principal = 0.1;
        const CalcContext c = Run(q, date);
        EXPECT_TRUE(c.div_adjustments.empty() && c.div_values.empty() && c.div_accruals.empty())
            << Us(date);
        EXPECT_EQ(c.value + c.accrual, 0.0);
    }
}

TEST_F(DividendTest, CashKindSettingAndOmittedNotices) {
    // The number after "Cash." is the dividend kind. Switching kind 0 off removes it from both the
    // value and the accrual step.
    ASSERT_EQ(Setting_SetString("Dividend", "Cash.0", "FALSE"), 1);
    Qsip q = Stock(Day(2023, 3, 10));
    EXPECT_TRUE(Run(q, Day(2023, 3, 10)).div_adjustments.empty());
    EXPECT_TRUE(Run(q, Day(2023, 3, 20)).div_accruals.empty());

    // An omitted-dividend notice counts in the values whatever the setting.
    ASSERT_EQ(Setting_SetString("Dividend", "Cash.8", "FALSE"), 1);
    // The notice has an amount of 0 and so changes no total; it is filed so that it can be
    // reported. Slot 0 is still switched off, which makes the notice the single adjustment. In the
    // accrual window the setting applies again and nothing is filed.
    QsipDividend* notice =
        SetDividend(&q, 1, Day(2023, 3, 8), Day(2023, 3, 13), Day(2023, 3, 31), 0, 8);
    std::snprintf(notice->note, sizeof notice->note, "%s", "Dividend omitted");
    const CalcContext c = Run(q, Day(2023, 3, 10));
    ASSERT_EQ(c.div_adjustments.size(), 1u);
    EXPECT_EQ(c.div_adjustments[0].kind, 8);
    EXPECT_EQ(c.div_adjustments[0].value, 0.0);
    EXPECT_EQ(Calc_SkipZeroItem(&c.div_adjustments[0]), 0);
    EXPECT_TRUE(Run(q, Day(2023, 3, 20)).div_accruals.empty());
}

TEST_F(DividendTest, RecordDateBeforeAcquisitionIsNotCounted) {
    Qsip q = Stock(Day(2023, 3, 20));
    CalcContext c = ContextFor(q, 100, Day(2023, 3, 20));
    // The holder on the record date receives the dividend. Acquired on 14 March, one day after it,
    // the position has no claim; acquired on the 13th itself, it does.
    c.acquisition_date = Day(2023, 3, 14);
    (void)Calc_DividendAccruals(&c, &q, rates_);
    EXPECT_TRUE(c.div_accruals.empty());
    c.acquisition_date = Day(2023, 3, 13);  // on the record date: counted
    (void)Calc_DividendAccruals(&c, &q, rates_);
    EXPECT_EQ(c.div_accruals.size(), 1u);
}

TEST_F(DividendTest, DuplicatesCountOnceExceptTheKnownPair) {
    Qsip q = Stock(Day(2023, 3, 20));
    q.dividends[1] = q.dividends[0];
    q.dividends[2] = q.dividends[0];
    CalcContext c = Run(q, Day(2023, 3, 20));
    EXPECT_EQ(c.div_accruals.size(), 1u);
    EXPECT_EQ(c.accrual, 50.00);

    // The flags go in as candidates and the duplicates are cleared in place. The sum is checked
    // rather than a particular slot, so which of the equal entries survives is left open.
    int include[4] = {1, 1, 1, 0};
    (void)Calc_DedupeDividends(&q, include);
    EXPECT_EQ(include[0] + include[1] + include[2], 1);

    // A different amount is a different dividend.
    q.dividends[2].amount = 0.25;
    // Slots 0 and 1 are still equal and count once, so the total is (0.50 + 0.25) x 100 = 75.00.
    EXPECT_EQ(Run(q, Day(2023, 3, 20)).accrual, 75.00);

    // This security paid two equal dividends on that day: slot 0 is not compared.
    Qsip pair = MakeRecord("23304Y10", 1, Day(2020, 5, 25));
    SetDividend(&pair, 0, Day(2020, 5, 21), Day(2020, 5, 22), Day(2020, 6, 15), 0.30);
    pair.dividends[1] = pair.dividends[0];
    CalcContext p = Run(pair, Day(2020, 5, 25));
    EXPECT_EQ(p.div_accruals.size(), 2u);
    EXPECT_EQ(p.accrual, 60.00);
    // One more character on the identifier brings back the normal rule, so the exception must
    // match the whole identifier and not just its beginning.
    Qsip other = pair;
    std::snprintf(other.identifier, sizeof other.identifier, "%s", "23304Y109");
    EXPECT_EQ(Run(other, Day(2020, 5, 25)).div_accruals.size(), 1u);
}

// A dividend dropped by an exclusion leaves a note if the context asks for one. The text is
// compared exactly, including the two-digit year of the ex-date, the four-digit years after it and
// the two spaces before "Pay".
TEST_F(DividendTest, GiftExclusionsLeaveNotes) {
    Qsip q = Stock(Day(2023, 3, 10));
    CalcContext c = ContextFor(q, 100, Day(2023, 3, 10));
    c.exclude_earlier = 1;
    c.exclude_later = 1;
    c.note_excluded_dividends = 1;
    (void)Calc_DividendValues(&c, &q, rates_);
    EXPECT_TRUE(c.div_adjustments.empty());
    EXPECT_EQ(c.value, 0.0);
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_EQ(c.notes[0], "Omitted: Div 0.50 Ex: 03/08/23 Rec: 03/13/2023  Pay: 03/31/2023");

    // Exclude later keeps what has a record date on or before the valuation date.
    CalcContext later = ContextFor(q, 100, Day(2023, 3, 20));
    later.exclude_later = 1;
    (void)Calc_DividendAccruals(&later, &q, rates_);
    EXPECT_EQ(later.accrual, 50.00);
    CalcContext earlier = ContextFor(q, 100, Day(2023, 3, 20));
    // The record date of 13 March lies before the valuation date of 20 March, so this exclusion
    // removes what the "later" one above keeps.
    earlier.exclude_earlier = 1;
    (void)Calc_DividendAccruals(&earlier, &q, rates_);
    EXPECT_EQ(earlier.accrual, 0.0);
    EXPECT_TRUE(earlier.notes.empty());  // not asked to note them
}

TEST_F(DividendTest, SplitAdjustsTheAmount) {
    // A 2-for-1 split went ex on 9 March, after the dividend's ex-date.
    Qsip q = Stock(Day(2023, 3, 10));
    SetDividend(&q, 1, Day(2023, 3, 9), Day(2023, 3, 9), Day(2023, 3, 9), 2, 11);
    // The 200 shares are the count after the split, while the 0.50 was declared per old share.
    // Halving the amount keeps the total at 0.25 x 200 = 50.00; without it the holding would be
    // credited with 100.00. The split slot itself is not filed as a dividend.
    const CalcContext c = Run(q, Day(2023, 3, 10), 200);
    ASSERT_EQ(c.div_adjustments.size(), 1u);
    EXPECT_EQ(c.div_adjustments[0].amount, 0.25);
    EXPECT_EQ(c.value, 50.00);  // 0.25 x 200
    ASSERT_EQ(c.split_notes.size(), 1u);
    EXPECT_EQ(c.split_notes[0], "Div for 03/08/23 adjusted down for 2-for-1 split");

    // New shares: the slot's split factor against the record's.
    Qsip n = Stock(Day(2023, 3, 20));
    // For kind 6 the amount is multiplied by the slot's factor over the record's: 3 / 1.5 = 2, so
    // 0.50 becomes 1.00 and the note says "up".
    n.dividends[0].kind = 6;
    n.dividends[0].split_factor = 3;
    n.split_factor = 1.5;
    const CalcContext d = Run(n, Day(2023, 3, 20));
    ASSERT_EQ(d.div_accruals.size(), 1u);
    EXPECT_EQ(d.div_accruals[0].amount, 1.0);
    EXPECT_EQ(d.accrual, 100.00);
    ASSERT_EQ(d.split_notes.size(), 1u);
    EXPECT_EQ(d.split_notes[0], "Div for 03/08/23 adjusted up for 2-for-1 split");
}

TEST_F(DividendTest, SplitFactorWindow) {
    Qsip q = MakeRecord("S", 1, 0);
    SetDividend(&q, 0, Day(2023, 3, 9), 0, 0, 2, 11);
    SetDividend(&q, 1, Day(2023, 3, 20), 0, 0, 3, 11);
    SetDividend(&q, 2, Day(2023, 3, 15), 0, 0, 5, 0);  // not a split
    // The window excludes its first day and includes its last. From 9 to 31 March the split of the
    // 9th drops out and 3 remains, while from 1 to 9 March it counts and gives 2. The wide window
    // multiplies both, 2 x 3 = 6, and a reversed window holds no split and gives the neutral 1.
    const struct {
        DateSerial from, to;
        double expected;
    } cases[] = {
        {Day(2023, 3, 1), Day(2023, 3, 31), 6}, {Day(2023, 3, 9), Day(2023, 3, 31), 3},
        {Day(2023, 3, 1), Day(2023, 3, 9), 2},  {Day(2023, 3, 10), Day(2023, 3, 19), 1},
        {Day(2023, 3, 20), Day(2023, 3, 1), 1},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Calc_SplitFactor(&q, row.from, row.to), row.expected)
            << Us(row.from) << " to " << Us(row.to);
    }
    // A split entered with an amount of 0 would turn the whole product into 0, and an amount
    // adjusted by that factor would become useless.
    q.dividends[1].amount = 0;  // a product of 0 counts as none
    EXPECT_EQ(Calc_SplitFactor(&q, Day(2023, 3, 1), Day(2023, 3, 31)), 1);
}

TEST_F(DividendTest, ForeignDividendConvertsIntoThePriceCurrency) {
    // The rate must be stored before the calculation runs. The per-share amount is converted
    // first, 0.50 x 1.1 = 0.55, and then multiplied by the shares; the filed item keeps the
    // original currency and the ratio so that the conversion can be traced.
    calc_test::StoreRate(rates_, 50, Day(2023, 3, 10), 1.1);
    Qsip q = Stock(Day(2023, 3, 10));
    q.dividends[0].currency = 50;
    const CalcContext c = Run(q, Day(2023, 3, 10));
    ASSERT_EQ(c.div_adjustments.size(), 1u);
    EXPECT_DOUBLE_EQ(c.div_adjustments[0].amount, 0.55);
    EXPECT_EQ(c.div_adjustments[0].currency, 50);
    EXPECT_EQ(c.div_adjustments[0].ratio, 1.1);
    EXPECT_EQ(c.value, 55.00);
}

TEST_F(DividendTest, FundWithDailyAccrualKeepsCapitalGainsOnly) {
    Qsip fund = MakeRecord("FUND", 2, Day(2023, 3, 20));
    // A daily accrual already contains the fund's ordinary income, so counting slot 0 as well
    // would credit it twice. Kind 2 is not part of it and stays, 1.25 x 100 = 125.00. Without the
    // daily accrual slot 0 returns and the total is 50.00 + 125.00; slot 2 was paid on 15 March
    // and adds nothing on the 20th.
    fund.generic_accrual = 0.001;
    SetDividend(&fund, 0, Day(2023, 3, 8), Day(2023, 3, 13), Day(2023, 3, 31), 0.50, 0);
    SetDividend(&fund, 1, Day(2023, 3, 8), Day(2023, 3, 13), Day(2023, 3, 31), 1.25, 2);
    // A normal dividend on one day for all three dates is not in the daily accrual.
    SetDividend(&fund, 2, Day(2023, 3, 15), Day(2023, 3, 15), Day(2023, 3, 15), 0.1, 0);
    CalcContext c = ContextFor(fund, 100, Day(2023, 3, 20));
    (void)Calc_DividendAccruals(&c, &fund, rates_);
    ASSERT_EQ(c.div_accruals.size(), 1u);
    EXPECT_EQ(c.div_accruals[0].kind, 2);
    EXPECT_EQ(c.accrual, 125.00);

    fund.generic_accrual = 0;  // without a daily accrual both count
    CalcContext d = ContextFor(fund, 100, Day(2023, 3, 20));
    (void)Calc_DividendAccruals(&d, &fund, rates_);
    EXPECT_EQ(d.accrual, 175.00);
}

// Last quote 9 March (low 20, high 22), next quote 14 March (low 19, high 21).
CalcContext QuotedContext(const Qsip& q, DateSerial date) {
    CalcContext c = ContextFor(q, 100, date);
    // The values are given in field order, with the mean in sixth place, so a change to the
    // quote's layout has to be carried over here.
    c.last = {Day(2023, 3, 9), 20, 22, 0, 0, 21, 0};
    c.next = {Day(2023, 3, 14), 19, 21, 0, 0, 20, 0};
    return c;
}

// When an ex-date falls between the two quotes, one of them includes the dividend and the other
// does not. The quote on the far side of the ex-date is moved to match the valuation date: up by
// 0.50 for the next quote before the ex-date, down by 0.50 for the last quote from the ex-date on.
// The adjustment field is positive in both directions.
TEST_F(DividendTest, QuoteAdjustment) {
    Qsip q = MakeRecord("STOCK", 1, 0);
    SetDividend(&q, 0, Day(2023, 3, 13), Day(2023, 3, 14), Day(2023, 3, 31), 0.50);

    CalcContext before = QuotedContext(q, Day(2023, 3, 10));  // before the ex-date
    (void)Calc_AdjustQuotes(&before, &q, rates_);
    EXPECT_EQ(before.next.low, 19.5);
    EXPECT_EQ(before.next.high, 21.5);
    EXPECT_EQ(before.next.mean, 20.5);
    EXPECT_EQ(before.next.adjustment, 0.5);
    EXPECT_EQ(before.last.mean, 21);

    CalcContext after = QuotedContext(q, Day(2023, 3, 13));  // on the ex-date
    (void)Calc_AdjustQuotes(&after, &q, rates_);
    EXPECT_EQ(after.last.low, 19.5);
    EXPECT_EQ(after.last.high, 21.5);
    EXPECT_EQ(after.last.mean, 20.5);
    EXPECT_EQ(after.last.adjustment, 0.5);
    EXPECT_EQ(after.next.mean, 20);

    CalcContext no_next = QuotedContext(q, Day(2023, 3, 13));
    // Without a next quote the interval has no end, so the last quote is left as it is even though
    // the ex-date has been reached.
    no_next.next = CalcQuote{};
    (void)Calc_AdjustQuotes(&no_next, &q, rates_);
    EXPECT_EQ(no_next.last.adjustment, 0.0);

    // Ex-date on the last quote's date is outside L < X <= N.
    q.dividends[0].ex_date = Day(2023, 3, 9);
    CalcContext on_last = QuotedContext(q, Day(2023, 3, 10));
    (void)Calc_AdjustQuotes(&on_last, &q, rates_);
    EXPECT_EQ(on_last.last.adjustment + on_last.next.adjustment, 0.0);
}

// A unit trust (type 13) whose record names the same next quote date as QuotedContext, so record
// and context agree about the interval.
class TrustTest : public calc_test::CalcSettingsFixture {
protected:
    Qsip Trust() {
        Qsip q = MakeRecord("UIT", 13, 0);
        q.price.next.date = Day(2023, 3, 14);
        return q;
    }
};

TEST_F(TrustTest, LiquidatingDistributionBecomesTheNextPrice) {
    Qsip q = Trust();
    QsipDividend* d =
        SetDividend(&q, 0, Day(2023, 3, 13), Day(2023, 3, 13), Day(2023, 3, 20), 0, 104);
    d->principal = 9.75;
    // Before the ex-date the distribution itself is what the trust will pay, so it replaces the
    // next quote as a single price: low and mean are 9.75 and high is 0.
    CalcContext c = QuotedContext(q, Day(2023, 3, 10));
    (void)Calc_AdjustQuotes(&c, &q, rates_);
    EXPECT_STREQ(c.dividend_info, "Price for 03/13/2023 is liquidating distribution");
    EXPECT_EQ(c.next.date, Day(2023, 3, 14));
    EXPECT_EQ(c.next.low, 9.75);
    EXPECT_EQ(c.next.mean, 9.75);
    EXPECT_EQ(c.next.high, 0.0);
    EXPECT_EQ(c.next.kind, 2);

    // From the ex-date the old quotes no longer describe the units. The last quote takes the
    // ex-date with zero prices and the next one is cleared, so no mean can be formed from the
    // stale 20 and 22.
    CalcContext ex = QuotedContext(q, Day(2023, 3, 13));
    (void)Calc_AdjustQuotes(&ex, &q, rates_);
    EXPECT_STREQ(ex.dividend_info, "03/13/2023 is ex-date for liquidating distribution");
    EXPECT_EQ(ex.last.date, Day(2023, 3, 13));
    EXPECT_EQ(ex.last.low + ex.last.high + ex.last.mean, 0.0);
    EXPECT_EQ(ex.last.kind, 2);
    EXPECT_EQ(ex.next.date, 0);

    CalcContext gift = QuotedContext(q, Day(2023, 3, 10));
    // Unlike an excluded dividend, this note appears although note_excluded_dividends was not set
    // by the test.
    gift.exclude_earlier = gift.exclude_later = 1;
    (void)Calc_AdjustQuotes(&gift, &q, rates_);
    ASSERT_EQ(gift.notes.size(), 1u);
    EXPECT_EQ(gift.notes[0], "Omitted: Liquidating distribution");
    EXPECT_EQ(gift.last.mean, 0.0);
}

TEST_F(TrustTest, PrincipalMovesTheQuotesAndTheAmountAccrues) {
    Qsip q = Trust();
    QsipDividend* d =
        SetDividend(&q, 0, Day(2023, 3, 13), Day(2023, 3, 15), Day(2023, 3, 31), 0.40, 0);
    d->principal = 0.25;
    // A stock ignores this kind entirely, so the results below depend on the trust having its own
    // path.
    d->kind = 286;  // the trust's quote step and accruals look at every slot
    CalcContext c = QuotedContext(q, Day(2023, 3, 10));
    (void)Calc_AdjustQuotes(&c, &q, rates_);
    // The quotes move by the principal of 0.25, not by the income of 0.40: 20 + 0.25 = 20.25.
    EXPECT_EQ(c.next.mean, 20.25);
    EXPECT_EQ(c.next.adjustment, 0.25);

    // The date lies after the ex-date but before the record date of 15 March. A stock would show
    // an adjustment here; a trust already accrues its income part, 0.40 x 1,000 = 400.00.
    CalcContext accrual = ContextFor(q, 1000, Day(2023, 3, 14));
    (void)Calc_DividendAccruals(&accrual, &q, rates_);
    ASSERT_EQ(accrual.div_accruals.size(), 1u);
    EXPECT_EQ(accrual.accrual, 400.00);
    EXPECT_TRUE(accrual.div_adjustments.empty());
}

// The value step uses the principal part alone, 0.25 x 1,000 = 250.00, and leaves the 0.40 to the
// accrual step. Between ex and record it is filed as an adjustment, between record and pay as a
// receivable.
TEST_F(TrustTest, PrincipalInTheValue) {
    Qsip q = Trust();
    QsipDividend* d =
        SetDividend(&q, 0, Day(2023, 3, 13), Day(2023, 3, 15), Day(2023, 3, 31), 0.40, 0);
    d->principal = 0.25;
    // Between ex and record on the valuation date: an adjustment of the principal.
    CalcContext ex = ContextFor(q, 1000, Day(2023, 3, 14));
    (void)Calc_DividendValues(&ex, &q, rates_);
    ASSERT_EQ(ex.div_adjustments.size(), 1u);
    EXPECT_EQ(ex.value, 250.00);
    EXPECT_EQ(ex.mean_adjustment, 0.25);
    // Not when the quotes already hold it.
    CalcContext held = ContextFor(q, 1000, Day(2023, 3, 14));
    // An adjustment already on the next quote means Calc_AdjustQuotes has put the principal into
    // the price. Adding it again would count the 250.00 twice, so the quote step has to run before
    // this one when both are used.
    held.next.adjustment = 0.25;
    held.next.date = Day(2023, 3, 16);
    (void)Calc_DividendValues(&held, &q, rates_);
    EXPECT_TRUE(held.div_adjustments.empty());
    // Between record and pay: a receivable.
    CalcContext rec = ContextFor(q, 1000, Day(2023, 3, 20));
    (void)Calc_DividendValues(&rec, &q, rates_);
    ASSERT_EQ(rec.div_values.size(), 1u);
    EXPECT_EQ(rec.value, 250.00);
    // Acquired on the accrual date: nothing.
    CalcContext late = ContextFor(q, 1000, Day(2023, 3, 20));
    // Here the acquisition falls on the valuation date, after the record date of 15 March, so the
    // position has no claim to the distribution.
    late.acquisition_date = Day(2023, 3, 20);
    (void)Calc_DividendValues(&late, &q, rates_);
    EXPECT_TRUE(late.div_values.empty());
    // Other report types: nothing.
    CalcContext appraisal = ContextFor(q, 1000, Day(2023, 3, 20));
    appraisal.report_type = 3;
    (void)Calc_DividendValues(&appraisal, &q, rates_);
    EXPECT_TRUE(appraisal.div_values.empty());
}

}  // namespace
