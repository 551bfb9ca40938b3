/*
 * Checks accrued income for bonds, mortgage pools, funds and bills against amounts calculated by
 * hand. A typical test builds a security record, changes the fields or settings it is about, makes
 * a context from the record, a share count and an accrual date, and runs one calculation step that
 * writes its results into that context. Settings are shared state that the steps consult, so a
 * test changes them before the call they should affect. Most amounts are compared exactly, which
 * works because the steps round to cents. The bond tests come first, then pools and their
 * paydowns, then daily and price-based accruals.
 */
#include "engine/calc_accrual.h"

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
using calc_test::SetLast;
using calc_test::Us;

// The three fixtures add nothing of their own: they split the results by kind of security and let
// the tests reach Set and rates_ of the shared settings fixture.
class BondAccrualTest : public calc_test::CalcSettingsFixture {};
class PoolAccrualTest : public calc_test::CalcSettingsFixture {};
class FundAccrualTest : public calc_test::CalcSettingsFixture {};

// The codes 0, 5 and -1 give 6 months, the same as code 2, so a record without a usable frequency
// is scheduled as semi-annual rather than failing.
TEST(CalcCouponMonthsTest, Table) {
    const int expected[][2] = {{0, 6}, {1, 12}, {2, 6}, {3, 3}, {4, 1}, {5, 6}, {-1, 6}};
    for (const auto& row : expected) {
        EXPECT_EQ(Calc_CouponMonths(row[0]), row[1]) << "frequency " << row[0];
    }
}

// A semi-annual 6% bond of 10,000 face, coupons on 15 January and 15 July, maturing 2030.
Qsip SemiAnnualBond(int sec_type, int accrual_type) {
    // The record date stays 0 because the bond tests take their date from the context. Frequency
    // code 2 means 6 months between coupons, which makes a full coupon on 10,000 face 300.00, the
    // base of the expected amounts below.
    Qsip q = MakeRecord("123456AB", sec_type, 0);
    q.issue_date = Day(2020, 1, 15);
    q.maturity_date = Day(2030, 1, 15);
    q.rate = 6;
    q.frequency = 2;
    q.status = 1;
    q.accrual_type = accrual_type;
    return q;
}

// One row per accrual type. The count basis is a separate code from the accrual type: several
// types share basis 0 and differ only in the length of the period they divide by.
struct BasisCase {
    const char* name;
    int accrual_type;
    int count_basis;  // Cal_CountDays basis of the days, -1 when none are counted
    double expected;  // worked by hand: fraction x 300 (6% / 2 x 10,000)
};

// Accrual date 15 April 2024, previous coupon 15 January, next 15 July (2024 is a leap year):
// actual days 91, actual days less 29 February 90, 30/360 days 90, period 182 actual days.
TEST_F(BondAccrualTest, EveryDayCountBasis) {
    // The divisor makes the difference between rows with equal days: 300 x 91 / 182.5 = 149.59
    // takes half of 365, while 300 x 91 / 183 = 149.18 takes half of the leap year's 366. Types 0
    // and 10 fall back by security type, here a corporate (3), and type 11 lies past the last
    // known type and accrues nothing.
    const BasisCase cases[] = {
        {"None", 1, -1, 0.00},
        {"ActualActual 91/182", 2, 0, 150.00},
        {"Actual365 91/182.5", 3, 0, 149.59},
        {"ActualNL365 90/182.5", 4, 3, 147.95},
        {"Actual365366 91/183", 5, 0, 149.18},
        {"Actual360 91/180", 6, 0, 151.67},
        {"30360 90/180", 7, 2, 150.00},
        {"30365 90/182.5", 8, 2, 147.95},
        {"30E360 90/180", 9, 4, 150.00},
        {"unset is 30360 for a corporate", 0, 2, 150.00},
        {"NotReported is 30360 for a corporate", 10, 2, 150.00},
        {"outside the table", 11, -1, 0.00},
    };
    const DateSerial a = Day(2024, 4, 15);
    for (const BasisCase& c : cases) {
        const Qsip q = SemiAnnualBond(3, c.accrual_type);
        CalcContext ctx = ContextFor(q, 10000, a);
        ASSERT_EQ(Calc_BondAccrual(&ctx, &q), 0);
        // Exact equality needs the result rounded to cents: 300 x 91 / 182.5 is 149.589..., and
        // the test expects 149.59.
        EXPECT_EQ(ctx.bond_accrual, c.expected) << c.name << ": got " << ctx.bond_accrual;
        EXPECT_EQ(ctx.accrual, c.expected) << c.name;
        // The coupon dates are set on the rows that accrue nothing as well, so the schedule does
        // not depend on the accrual type.
        EXPECT_EQ(ctx.coupon_start, Day(2024, 1, 15)) << c.name;
        EXPECT_EQ(ctx.next_coupon, Day(2024, 7, 15)) << c.name;
        // The day count is compared with the calendar's own function, so a change in only one of
        // the two places shows up here. Rows with basis -1 must report 0 days.
        const int days =
            c.count_basis < 0 ? 0 : Cal_CountDays(&q, ctx.coupon_start, a, c.count_basis);
        EXPECT_EQ(ctx.accrued_days, days) << c.name;
    }
}

// 30/360 US counts a February month end as the 30th; 30E/360 does not.
TEST_F(BondAccrualTest, FebruaryMonthEndUsAndEuropean) {
    const DateSerial a = Day(2024, 4, 15);
    // From 29 February to 15 April the US rule takes the start as day 30: 2 x 30 + 15 - 30 = 45
    // days, and 300 x 45 / 180 = 75.00. The European rule keeps day 29: 60 + 15 - 29 = 46 days,
    // and 300 x 46 / 180 = 76.67.
    for (const auto& [type, days, amount] : {std::tuple{7, 45, 75.00}, std::tuple{9, 46, 76.67}}) {
        Qsip q = SemiAnnualBond(3, type);
        q.maturity_date = Day(2030, 8, 31);  // coupons on the last of February and 31 August
        CalcContext ctx = ContextFor(q, 10000, a);
        ASSERT_EQ(Calc_BondAccrual(&ctx, &q), 0);
        EXPECT_EQ(ctx.coupon_start, Day(2024, 2, 29));
        EXPECT_EQ(ctx.accrued_days, days) << "basis " << type;
        EXPECT_EQ(ctx.accrued_days, Cal_CountDays(&q, ctx.coupon_start, a, type == 7 ? 2 : 4));
        EXPECT_EQ(ctx.bond_accrual, amount) << "basis " << type;
    }
}

// The extra day is added to the days accrued but not to the period they are divided by: 300 x 91 /
// 180 = 151.67 against 300 x 90 / 180 = 150.00.
TEST_F(BondAccrualTest, ThirtyThreeSixtyWithAndWithoutTheExtraDay) {
    const Qsip q = SemiAnnualBond(3, 7);
    CalcContext plain = ContextFor(q, 10000, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&plain, &q);
    EXPECT_EQ(plain.accrued_days, 90);
    EXPECT_EQ(plain.bond_accrual, 150.00);

    Set("Extra Day Accrual", "1");
    CalcContext extra = ContextFor(q, 10000, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&extra, &q);
    EXPECT_EQ(extra.accrued_days, 91);
    EXPECT_EQ(extra.bond_accrual, 151.67);
}

// For security type 5 the accrual types 10 and 0 both resolve to actual/actual. The same terms on
// a corporate would resolve to 30/360 and give 150.00, so the fallback has to look at the security
// type.
TEST_F(BondAccrualTest, TreasuryNotReportedUsesActualActual) {
    // 2023: 90 actual days of a 181-day period; 300 x 90 / 181 = 149.17.
    const Qsip note = SemiAnnualBond(5, 10);
    CalcContext ctx = ContextFor(note, 10000, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&ctx, &note);
    EXPECT_EQ(ctx.accrued_days, 90);
    EXPECT_EQ(ctx.bond_accrual, 149.17);
    const Qsip unset = SemiAnnualBond(5, 0);
    CalcContext ctx0 = ContextFor(unset, 10000, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&ctx0, &unset);
    EXPECT_EQ(ctx0.bond_accrual, 149.17);
}

// A coupon date belongs to two periods, and the "Full Coupon" setting decides which one is meant.
// Under the fixture's setting the old coupon counts as paid, a message is left and nothing
// accrues. With "0" the day closes the old period, which then accrues in full.
TEST_F(BondAccrualTest, CouponDayFullCoupon) {
    const Qsip q = SemiAnnualBond(5, 2);
    CalcContext paid = ContextFor(q, 10000, Day(2023, 7, 15));
    (void)Calc_BondAccrual(&paid, &q);
    EXPECT_STREQ(paid.bond_info, "Full coupon paid on 07/15/2023");
    EXPECT_EQ(paid.bond_accrual, 0.0);
    EXPECT_EQ(paid.accrual, 0.0);

    Set("Full Coupon", "0");
    CalcContext whole = ContextFor(q, 10000, Day(2023, 7, 15));
    (void)Calc_BondAccrual(&whole, &q);
    EXPECT_STREQ(whole.bond_info, "");
    // The start stays at the January coupon instead of moving to 15 July. Had it moved, no days
    // would have accrued and the result would be 0 rather than 300.00.
    EXPECT_EQ(whole.coupon_start, Day(2023, 1, 15));
    EXPECT_EQ(whole.bond_accrual, 300.00);  // w = 181 / 181
}

TEST_F(BondAccrualTest, FirstCouponDecidesTheAccrualStart) {
    // First coupon 8 months after issue: the first period accrues from the issue date.
    Qsip near = SemiAnnualBond(3, 7);
    near.issue_date = Day(2023, 1, 10);
    near.first_coupon_date = Day(2023, 9, 10);
    // The maturity puts the regular schedule on 10 March and 10 September, so its own previous
    // coupon before 10 April would be 10 March. The issue date in coupon_start therefore shows
    // that the long first period replaced it.
    near.maturity_date = Day(2030, 3, 10);
    CalcContext a = ContextFor(near, 10000, Day(2023, 4, 10));
    (void)Calc_BondAccrual(&a, &near);
    EXPECT_EQ(a.coupon_start, Day(2023, 1, 10));
    EXPECT_EQ(a.next_coupon, Day(2023, 9, 10));
    EXPECT_EQ(a.bond_accrual, 150.00);  // 90 days

    // First coupon 20 months after issue: the schedule's own previous coupon starts it.
    Qsip far = near;
    // Only the issue date differs from the bond above, so the gap to the first coupon alone
    // changes the result. The tests fix the outcome at 8 and at 20 months, not the exact limit
    // between them.
    far.issue_date = Day(2022, 1, 10);
    CalcContext b = ContextFor(far, 10000, Day(2023, 4, 10));
    (void)Calc_BondAccrual(&b, &far);
    EXPECT_EQ(b.coupon_start, Day(2023, 3, 10));
    EXPECT_EQ(b.bond_accrual, 50.00);  // 30 days
}

// Each stop leaves a message and a zero accrual. The record is rebuilt between the first three
// cases so that the issue or call date of one does not trigger the stop of the next.
TEST_F(BondAccrualTest, StopsBeforeIssueAfterCallAndAtMaturity) {
    Qsip q = SemiAnnualBond(3, 7);
    q.issue_date = Day(2023, 6, 1);
    CalcContext early = ContextFor(q, 10000, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&early, &q);
    EXPECT_STREQ(early.bond_info, "Bond did not begin accruing until 06/01/2023");
    EXPECT_EQ(early.accrual, 0.0);

    q = SemiAnnualBond(3, 7);
    // The call date equals the accrual date: a call stops the accrual from that very day, not from
    // the day after.
    q.call_date = Day(2023, 4, 15);
    CalcContext called = ContextFor(q, 10000, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&called, &q);
    EXPECT_STREQ(called.bond_info, "Bond was called on 04/15/2023");
    EXPECT_EQ(called.accrual, 0.0);

    q = SemiAnnualBond(3, 7);
    q.maturity_date = Day(2023, 4, 1);
    CalcContext par = ContextFor(q, 10000, Day(2023, 4, 15));
    // Quotes near par but not at it let the checks tell a replaced price from one left alone. Par
    // must overwrite the last and next quotes as well as the mean, or a later step could value the
    // matured bond at 99.7.
    par.last = {Day(2023, 3, 31), 99.5, 99.9, 0, 0, 99.7, 0};
    (void)Calc_BondAccrual(&par, &q);
    EXPECT_STREQ(par.bond_info, "Bond matured on 04/01/2023; valued at par");
    EXPECT_EQ(par.mean, 100.0);
    EXPECT_EQ(par.close_price, 100.0);
    EXPECT_EQ(par.last.low, 100.0);
    EXPECT_EQ(par.next.high, 100.0);
    EXPECT_EQ(par.accrual, 0.0);

    // The record still matured on 1 April, so status is all that changes. A bond in default is not
    // assumed to repay its face: the message drops the par wording and the mean stays 0 although
    // the last quote holds 99.7.
    q.status = 2;  // in default
    CalcContext defaulted = ContextFor(q, 10000, Day(2023, 4, 15));
    defaulted.last = {Day(2023, 3, 31), 99.5, 99.9, 0, 0, 99.7, 0};
    (void)Calc_BondAccrual(&defaulted, &q);
    EXPECT_STREQ(defaulted.bond_info, "Bond matured on 04/01/2023");
    EXPECT_EQ(defaulted.mean, 0.0);
}

// The first coupon falls on the accrual date: the period from g to n has no days.
TEST_F(BondAccrualTest, ZeroLengthPeriodGivesNoAccrual) {
    // Both settings are needed to reach the division. With the full coupon rule on, the coupon day
    // would end the calculation early, and the extra day turns 0 accrued days into 1, so an
    // unguarded 1 / 0 would be infinite.
    Set("Full Coupon", "0");
    Set("Extra Day Accrual", "1");
    Qsip q = SemiAnnualBond(5, 2);
    q.issue_date = Day(2023, 1, 10);
    q.first_coupon_date = Day(2023, 7, 10);
    CalcContext ctx = ContextFor(q, 10000, Day(2023, 7, 10));
    ASSERT_EQ(Calc_BondAccrual(&ctx, &q), 0);
    EXPECT_EQ(ctx.coupon_start, ctx.next_coupon);
    EXPECT_EQ(ctx.bond_accrual, 0.0);
    EXPECT_TRUE(std::isfinite(ctx.accrual));
    EXPECT_EQ(ctx.accrual, 0.0);
}

// A zero rate stops the amount but not the schedule, so coupon_start is still filled in. Security
// type 1 is skipped entirely even though the record carries complete bond terms.
TEST_F(BondAccrualTest, NoRateNoAccrualAndOtherTypesUntouched) {
    Qsip q = SemiAnnualBond(3, 7);
    q.rate = 0;
    CalcContext ctx = ContextFor(q, 10000, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&ctx, &q);
    EXPECT_EQ(ctx.accrual, 0.0);
    EXPECT_EQ(ctx.coupon_start, Day(2023, 1, 15));

    const Qsip stock = SemiAnnualBond(1, 7);
    CalcContext s = ContextFor(stock, 100, Day(2023, 4, 15));
    (void)Calc_BondAccrual(&s, &stock);
    EXPECT_EQ(s.coupon_start, 0);
}

// The end put out is the last day of the period, 14 July, one day before the next coupon. The
// fourth argument picks the day count: 181 actual days on basis 0, 180 on basis 2.
TEST_F(BondAccrualTest, PreviousCouponPeriod) {
    const Qsip q = SemiAnnualBond(3, 7);
    DateSerial start = 0, end = 0;
    int days = 0;
    ASSERT_EQ(Calc_PrevCoupon(&q, Day(2023, 4, 15), 0, &start, &end, &days), 0);
    EXPECT_EQ(start, Day(2023, 1, 15));
    EXPECT_EQ(end, Day(2023, 7, 14));
    EXPECT_EQ(days, 181);
    ASSERT_EQ(Calc_PrevCoupon(&q, Day(2023, 4, 15), 2, &start, &end, &days), 0);
    EXPECT_EQ(days, 180);

    // A call before the date asked about returns -203, while a record given neither maturity nor
    // issue date returns -202, so callers can tell a finished bond from one without a schedule.
    Qsip called = q;
    called.call_date = Day(2023, 3, 1);
    EXPECT_EQ(Calc_PrevCoupon(&called, Day(2023, 4, 15), 0, &start, &end, &days), -203);

    Qsip nothing = MakeRecord("X", 3, 0);
    EXPECT_EQ(Calc_PrevCoupon(&nothing, Day(2023, 4, 15), 0, &start, &end, &days), -202);

    // Without a maturity the schedule runs from the issue date.
    Qsip from_issue = q;
    from_issue.maturity_date = 0;
    from_issue.issue_date = Day(2021, 2, 20);
    ASSERT_EQ(Calc_PrevCoupon(&from_issue, Day(2023, 4, 15), 0, &start, &end, &days), 0);
    EXPECT_EQ(start, Day(2023, 2, 20));
    EXPECT_EQ(end, Day(2023, 8, 19));
}

TEST_F(BondAccrualTest, ShortFirstPeriodStartsAtTheAccrualStart) {
    // Issued 40 days before the schedule's period start (below "Coupon Short" 60): the period
    // put out starts at the issue date, its end and days stay the schedule's.
    Qsip q = SemiAnnualBond(3, 7);
    q.issue_date = Day(2022, 12, 6);
    DateSerial start = 0, end = 0;
    int days = 0;
    ASSERT_EQ(Calc_PrevCoupon(&q, Day(2023, 4, 15), 0, &start, &end, &days), 0);
    EXPECT_EQ(start, Day(2022, 12, 6));
    EXPECT_EQ(end, Day(2023, 7, 14));
    // The days do not follow from the two dates put out: 6 December to 14 July spans 221 days
    // including both ends, yet the regular period's 181 are returned. Code that needs the period
    // length must use this value.
    EXPECT_EQ(days, 181);
    // With the limit at 30 the same 40 days no longer count as short, so the start goes back to
    // the schedule's 15 January.
    Set("Coupon Short", "30");
    ASSERT_EQ(Calc_PrevCoupon(&q, Day(2023, 4, 15), 0, &start, &end, &days), 0);
    EXPECT_EQ(start, Day(2023, 1, 15));
}

// An FNMA pool (stated delay 25: 24 days after the period end), monthly, 6%, factor 0.5 of
// 100,000 original face; current period 1-30 April 2023.
Qsip Pool(int pool_type) {
    // The factors run from the current period backwards, so index 1 is one month earlier and index
    // 2 two months earlier. They rise with the index because a pool's balance shrinks over time.
    Qsip q = MakeRecord("31371ABC", 6, Day(2023, 4, 10));
    q.pool_type = pool_type;
    q.frequency = 4;
    q.rate = 6;
    q.maturity_date = Day(2040, 12, 1);
    q.prev_coupon_date = Day(2023, 4, 1);
    q.factors[0] = 0.5;
    q.factors[1] = 0.51;
    q.factors[2] = 0.52;
    return q;
}

// Without a delivered period start the schedule comes from the maturity: the first of its month
// for agency pools, the maturity less the delay for CMO and SBA pools.
TEST_F(PoolAccrualTest, PeriodFromTheMaturity) {
    const struct {
        const char* name;
        int pool_type;
        int delay;
        DateSerial start, end;
    } cases[] = {
        {"GNMA I: first of the month", 1, 0, Day(2023, 4, 1), Day(2023, 4, 30)},
        {"CMO: maturity less 19 days", 5, 20, Day(2023, 4, 6), Day(2023, 5, 5)},
        {"CMO without a delay: the maturity day", 5, 0, Day(2023, 3, 25), Day(2023, 4, 24)},
    };
    for (const auto& row : cases) {
        Qsip q = Pool(row.pool_type);
        // A period start on the record would be used as it stands; clearing it forces the schedule
        // to be derived from the maturity. Day 25 makes the rules distinguishable: 1 for the
        // agency pool, 25 - 19 = 6 with a delay of 20, and 25 without a delay.
        q.prev_coupon_date = 0;
        q.delay = row.delay;
        q.maturity_date = Day(2040, 12, 25);
        DateSerial start = 0, end = 0;
        int days = 0;
        ASSERT_EQ(Calc_PrevCoupon(&q, Day(2023, 4, 10), 2, &start, &end, &days), 0) << row.name;
        EXPECT_EQ(start, row.start) << row.name;
        EXPECT_EQ(end, row.end) << row.name;
        EXPECT_EQ(days, 30) << row.name;
    }
}

TEST_F(PoolAccrualTest, CurrentAndEarlierPeriods) {
    // The earlier periods are found by stepping back a month at a time and count while their
    // payment is still outstanding. A period already paid leaves its start at 0 as well as its
    // amount, and the total accrual is the sum, 75.00 + 255.00 = 330.00.
    Qsip q = Pool(3);
    CalcContext c = ContextFor(q, 100000, Day(2023, 4, 10));
    ASSERT_EQ(Calc_MbsAccrual(&c, &q), 0);
    // 0.5 x 6 x 100,000 / 360 x 9 days / 100 = 75.00
    EXPECT_EQ(c.mbs_accruals[0], 75.00);
    EXPECT_EQ(c.period_start[0], Day(2023, 4, 1));
    EXPECT_EQ(c.period_end[0], Day(2023, 4, 30));
    // March ended 10 days (30/360) before the accrual date, within the delay of 24:
    // 0.51 x 6 x 100,000 / 360 x 30 / 100 = 255.00
    EXPECT_EQ(c.mbs_accruals[1], 255.00);
    EXPECT_EQ(c.period_start[1], Day(2023, 3, 1));
    EXPECT_EQ(c.period_end[1], Day(2023, 3, 31));
    // February ended 40 days before: paid already.
    EXPECT_EQ(c.mbs_accruals[2], 0.0);
    EXPECT_EQ(c.period_start[2], 0);
    EXPECT_EQ(c.accrual, 330.00);
    EXPECT_EQ(c.mbs_delay, 24);
}

// A stated delay of 20 is 19 days after the period end.
TEST_F(PoolAccrualTest, PaymentDelayDecidesTheEarlierPeriod) {
    const struct {
        DateSerial accrual_date;
        bool earlier_counts;
    } cases[] = {
        {Day(2023, 4, 10), true},   // 10 days after 31 March
        {Day(2023, 4, 19), true},   // 19: still within
        {Day(2023, 4, 20), false},  // 20
        {Day(2023, 4, 25), false},  // 25
    };
    for (const auto& row : cases) {
        Qsip q = Pool(3);
        // The stated delay replaces the 24 days this pool type otherwise gets. Under 24 days the
        // 20 April row would still count, so the third row proves that the field is used.
        q.delay = 20;
        CalcContext c = ContextFor(q, 100000, row.accrual_date);
        (void)Calc_MbsAccrual(&c, &q);
        EXPECT_EQ(c.mbs_accruals[1] != 0, row.earlier_counts) << Us(row.accrual_date);
        EXPECT_EQ(c.period_start[1] != 0, row.earlier_counts) << Us(row.accrual_date);
    }
}

TEST_F(PoolAccrualTest, AcquiredWithinTheCurrentPeriodOnlyAccruesIt) {
    Qsip q = Pool(3);
    CalcContext c = ContextFor(q, 100000, Day(2023, 4, 10));
    // Acquisition inside the current period drops March, whose income arose before the holding
    // began. The current period is not shortened to the acquisition date: it still accrues 9 days
    // from 1 April, not 5 from the 5th.
    c.acquisition_date = Day(2023, 4, 5);
    (void)Calc_MbsAccrual(&c, &q);
    EXPECT_EQ(c.mbs_accruals[0], 75.00);
    EXPECT_EQ(c.mbs_accruals[1], 0.0);
    EXPECT_EQ(c.accrual, 75.00);
}

TEST_F(PoolAccrualTest, MortgageInputTakesSharesAsCurrentFace) {
    Set("Mortgage Input", "1");
    Qsip q = Pool(3);
    CalcContext c = ContextFor(q, 50000, Day(2023, 4, 10));  // 50,000 current = 100,000 original
    (void)Calc_MbsAccrual(&c, &q);
    EXPECT_EQ(c.accrual, 330.00);

    // The original face is shares divided by the current factor, 50,000 / 0.5 = 100,000. With a
    // factor of 0 that division must be skipped for the earlier period too, since its own factor
    // of 0.51 would otherwise multiply an infinite face.
    q.factors[0] = 0;  // no current factor: no original face to accrue on
    CalcContext zero = ContextFor(q, 50000, Day(2023, 4, 10));
    (void)Calc_MbsAccrual(&zero, &q);
    EXPECT_TRUE(std::isfinite(zero.accrual));
    EXPECT_EQ(zero.accrual, 0.0);
    EXPECT_EQ(zero.mbs_accruals[1], 0.0);
}

// Unlike a bond, an agency pool carries on after leaving the full coupon message: the new period
// starts with 0 days and March is still owed.
TEST_F(PoolAccrualTest, FullCouponDayStillAccruesForAgencyPools) {
    Qsip q = Pool(3);
    CalcContext c = ContextFor(q, 100000, Day(2023, 4, 1));
    (void)Calc_MbsAccrual(&c, &q);
    EXPECT_STREQ(c.bond_info, "Full coupon paid on 04/01/2023");
    EXPECT_EQ(c.mbs_accruals[0], 0.0);  // no days yet
    EXPECT_EQ(c.period_start[0], Day(2023, 4, 1));
    EXPECT_EQ(c.mbs_accruals[1], 255.00);
}

TEST_F(PoolAccrualTest, ExtraDayAndFrequencyWriteBack) {
    Set("Extra Day Accrual", "1");
    Qsip q = Pool(3);
    // The step writes the monthly code 4 back into the caller's record, which is why it takes a
    // pointer to a record that is not const. Left at 0, the code would stand for 6 months in
    // Calc_CouponMonths.
    q.frequency = 0;
    CalcContext c = ContextFor(q, 100000, Day(2023, 4, 10));
    (void)Calc_MbsAccrual(&c, &q);
    EXPECT_EQ(q.frequency, 4);
    EXPECT_EQ(c.mbs_accruals[0], 83.33);  // 10 days
}

TEST_F(PoolAccrualTest, CmoAndSbaPools) {
    // Pool types 5 and 6 have their own step, and each step returns without accruing on the
    // other's pools. A caller can therefore run both on one context without counting the income
    // twice.
    for (int pool_type : {5, 6}) {
        Qsip q = Pool(pool_type);
        q.delay = 25;
        CalcContext c = ContextFor(q, 100000, Day(2023, 4, 10));
        ASSERT_EQ(Calc_MbsAccrualCmo(&c, &q), 0);
        EXPECT_EQ(c.mbs_accruals[0], 75.00) << pool_type;   // 50,000 x 6 / 360 x 9 / 100
        EXPECT_EQ(c.mbs_accruals[1], 255.00) << pool_type;  // 51,000 x 6 / 360 x 30 / 100
        EXPECT_EQ(c.mbs_accruals[2], 0.0) << pool_type;
        EXPECT_EQ(c.accrual, 330.00) << pool_type;
        // The agency step leaves these pools alone and the other way round.
        CalcContext agency = ContextFor(q, 100000, Day(2023, 4, 10));
        (void)Calc_MbsAccrual(&agency, &q);
        EXPECT_EQ(agency.accrual, 0.0);
    }
    Qsip fnma = Pool(3);
    CalcContext c = ContextFor(fnma, 100000, Day(2023, 4, 10));
    (void)Calc_MbsAccrualCmo(&c, &fnma);
    EXPECT_EQ(c.accrual, 0.0);
}

// The coupon day removes the current period's accrual but not the earlier one: March ended within
// the delay, so its 255.00 is the whole total.
TEST_F(PoolAccrualTest, CmoFullCouponGivesNoCurrentAccrual) {
    Qsip q = Pool(5);
    q.delay = 25;
    CalcContext c = ContextFor(q, 100000, Day(2023, 4, 1));
    (void)Calc_MbsAccrualCmo(&c, &q);
    EXPECT_STREQ(c.bond_info, "Full coupon paid on 04/01/2023");
    EXPECT_EQ(c.mbs_accruals[0], 0.0);
    EXPECT_EQ(c.mbs_accruals[1], 255.00);
    EXPECT_EQ(c.accrual, 255.00);
}

TEST_F(PoolAccrualTest, PaydownsWithinAndBetweenRecords) {
    Qsip q = Pool(3);
    CalcContext c = ContextFor(q, 100000, Day(2023, 4, 10));
    // Passing the same record twice means there is no later record to compare with, so
    // paydown_dates stay 0 and the value comes from the factor history alone. February counts
    // here, 40 days being within 24 + 30, although its interest is treated as already paid in the
    // accrual test.
    ASSERT_EQ(Calc_MbsPaydown(&c, &q, &q), 0);
    // Within 24 + 30 days of the period ends: (0.51 - 0.50) and (0.52 - 0.51) of 100,000.
    EXPECT_EQ(c.paydown_values[0], 0.0);
    EXPECT_EQ(c.period_start[0], Day(2023, 4, 1));
    EXPECT_EQ(c.paydown_values[1], 1000.00);
    EXPECT_EQ(c.paydown_values[2], 1000.00);
    EXPECT_EQ(c.value, 2000.00);
    EXPECT_EQ(c.paydown_dates[0], 0);

    Qsip later = Pool(3);
    later.date = Day(2023, 10, 10);
    later.factors[0] = 0.45;
    // The later record adds its own paydown on top of the two from the history: 1,000 + 1,000 +
    // 5,000 = 7,000.
    CalcContext alt = ContextFor(q, 100000, Day(2023, 4, 10));
    (void)Calc_MbsPaydown(&alt, &q, &later);
    EXPECT_EQ(alt.paydown_dates[0], Day(2023, 4, 10));
    EXPECT_EQ(alt.paydown_dates[1], Day(2023, 10, 10));
    EXPECT_EQ(alt.paydown_value, 5000.00);  // (0.50 - 0.45) x 100,000
    EXPECT_EQ(alt.value, 7000.00);
    EXPECT_EQ(alt.factors[0], 0.45);  // the context shows the later record's factors
}

// The paydown between the date-of-death record (R1) and a later one (R2): the factor difference
// times the shares, per current face ("Mortgage Input" 1) divided by R1's factor unless that
// factor is 0, when the undivided difference stands.
TEST_F(PoolAccrualTest, PaydownBetweenRecordsWithoutFirstFactorKeepsTheDifference) {
    // On current face the division by R1 first restores the original face: (0.5 - 0.45) x 50,000 /
    // 0.5 = 5,000. When R1 is 0 the plain product is kept, (0 - 0.45) x 50,000 = -22,500, and the
    // sign shows that the factor rose.
    const struct {
        const char* name;
        const char* mortgage_input;
        double r1;
        double r2;
        double shares;
        double expected;
    } rows[] = {
        {"original face", "0", 0.5, 0.45, 100000, 5000.00},
        {"current face divides by R1", "1", 0.5, 0.45, 50000, 5000.00},
        {"current face, R1 0", "1", 0, 0.5, 10000, -5000.00},
        {"current face, R1 0, more shares", "1", 0, 0.45, 50000, -22500.00},
        {"original face, R1 0", "0", 0, 0.5, 10000, -5000.00},
    };
    for (const auto& row : rows) {
        Set("Mortgage Input", row.mortgage_input);
        Qsip q = Pool(3);
        q.factors[0] = row.r1;
        Qsip later = Pool(3);
        later.date = Day(2023, 10, 10);
        later.factors[0] = row.r2;
        CalcContext c = ContextFor(q, row.shares, Day(2023, 4, 10));
        ASSERT_EQ(Calc_MbsPaydown(&c, &q, &later), 0);
        EXPECT_EQ(c.paydown_value, row.expected) << row.name << ": got " << c.paydown_value;
        EXPECT_TRUE(std::isfinite(c.value)) << row.name;
        // The total is compared with its parts and not with a fixed number, because R1 is also the
        // current factor in the first history paydown and so changes that part from row to row.
        EXPECT_EQ(c.value, c.paydown_values[1] + c.paydown_values[2] + c.paydown_value) << row.name;
    }
}

TEST_F(FundAccrualTest, Table) {
    // Types 2, 12 and 13 multiply a per-share amount by the 1,000 shares, while type 15 takes the
    // figure as the finished amount and just rounds it, 55.555 to 55.56. An accrual of -1 means
    // none was reported, so it clears the shown flag and the text instead of producing -1,000. The
    // stock row shows that the flag can be 1 without an amount.
    const struct {
        const char* name;
        int type;
        double accrual;
        const char* text;
        double expected;
        int shown;
        const char* expected_text;
    } cases[] = {
        {"fund daily accrual", 2, 0.0123, "", 12.30, 1, "Daily div. accrual as of 04/14/2023"},
        {"fund keeps its text", 2, 0.0123, "Accrued div.", 12.30, 1, "Accrued div."},
        {"fund -1 is none", 2, -1, "", 0, 0, ""},
        {"trust -1 is none", 13, -1, "x", 0, 0, ""},
        {"trust", 13, 0.5, "", 500.00, 1, "Daily div. accrual as of 04/14/2023"},
        {"common trust fund per share", 12, 0.01005, "Int", 10.05, 1, "Int"},
        {"text: the amount itself", 15, 55.555, "Given", 55.56, 1, "Given"},
        {"stock: nothing", 1, 0.5, "x", 0, 1, ""},
    };
    for (const auto& row : cases) {
        // The record and the context share one date, so the table does not tell which of the two
        // the standard text prints.
        Qsip q = MakeRecord("FUND", row.type, Day(2023, 4, 14));
        q.generic_accrual = row.accrual;
        std::snprintf(q.generic_accrual_text, sizeof q.generic_accrual_text, "%s", row.text);
        CalcContext c = ContextFor(q, 1000, Day(2023, 4, 14));
        ASSERT_EQ(Calc_FundAccrual(&c, &q), 0);
        EXPECT_EQ(c.fund_accrual, row.expected) << row.name;
        EXPECT_EQ(c.accrual, row.expected) << row.name;
        EXPECT_EQ(c.accrual_shown, row.shown) << row.name;
        EXPECT_STREQ(c.accrual_text, row.expected_text) << row.name;
    }
}

// A Treasury bill valued at the user's price: the discount earned by the accrual date.
TEST_F(FundAccrualTest, UserPriceAccrual) {
    Qsip bill = MakeRecord("912796XY", 7, Day(2023, 4, 14));
    bill.issue_date = Day(2023, 1, 12);
    bill.maturity_date = Day(2023, 7, 13);
    SetLast(&bill, Day(2023, 4, 14), 99.25, 0, 2);
    CalcContext c = ContextFor(bill, 10000, Day(2023, 4, 14));
    // The cost field carries the user's price per 100 of face. The gain is the current mean less
    // that price, 0.75 per 100, and on 10,000 face it comes to 75.00.
    c.cost = 98.5;
    ASSERT_EQ(Calc_UserPriceAccrual(&c, &bill, rates_), 0);
    EXPECT_EQ(c.price_accrual, 75.00);  // (99.25 - 98.5) x 10,000 / 100
    EXPECT_EQ(c.accrual, 75.00);
    EXPECT_DOUBLE_EQ(c.mean_accrual, 0.75);
    EXPECT_EQ(c.user_price, 98.5);
    EXPECT_EQ(c.price_accrual_date, Day(2023, 1, 12));
    // The step needs a valuation to get the mean but runs it on a copy of the context. The
    // caller's value and mean must stay untouched, or the bill would already look valued before
    // its own valuation step.
    EXPECT_EQ(c.value, 0.0);  // only the copy was valued
    EXPECT_EQ(c.mean, 0.0);

    CalcContext distribution = ContextFor(bill, 10000, Day(2023, 4, 14));
    distribution.cost = 98.5;
    // Report type 2 and the "Use Price" setting each switch the step off independently, with all
    // other inputs as in the first case.
    distribution.report_type = 2;
    (void)Calc_UserPriceAccrual(&distribution, &bill, rates_);
    EXPECT_EQ(distribution.accrual, 0.0);

    Set("Use Price", "FALSE");
    CalcContext off = ContextFor(bill, 10000, Day(2023, 4, 14));
    off.cost = 98.5;
    (void)Calc_UserPriceAccrual(&off, &bill, rates_);
    EXPECT_EQ(off.accrual, 0.0);
}

// Without a price the mean would be 0 and the cost would become a negative accrual.
TEST_F(FundAccrualTest, UserPriceAccrualWithoutPriceAccruesNothing) {
    Qsip bill = MakeRecord("912796XY", 7, Day(2023, 4, 14));
    bill.maturity_date = Day(2023, 7, 13);
    CalcContext c = ContextFor(bill, 10000, Day(2023, 4, 14));
    // Without a guard the result would be (0 - 98.5) x 10,000 / 100 = -9,850.00, a large loss
    // caused by nothing but an absent quote.
    c.cost = 98.5;
    (void)Calc_UserPriceAccrual(&c, &bill, rates_);
    EXPECT_EQ(c.price_accrual, 0.0);
    EXPECT_EQ(c.accrual, 0.0);
}

}  // namespace
