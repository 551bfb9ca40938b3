/*
 * Checks the valuation of single lots, from a hand-built record to amounts rounded to the cent. A
 * test fills a record, stores any foreign rate in the fixture's list, runs one calculation on a
 * fresh context and reads the results back from that context. The cases cover lot set-up,
 * date-of-death, gift, alternate-date, distribution, appraisal and basis values, and amounts given
 * by hand. Rates must be stored before the calculation that looks them up. Expected figures are
 * worked by hand, so a changed rounding or day count shows up as a different cent.
 */
#include "engine/calc_lot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/calc.h"
#include "engine/portfolio.h"
#include "engine/tests/calc_fixture.h"
#include "foundation/qsip.h"

namespace {

using calc_test::Day;
using calc_test::MakeRecord;
using calc_test::SetDividend;
using calc_test::SetLast;
using calc_test::SetNext;

// A context freed at the end of the scope.
class Context {
public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow. The smart pointer takes over the created context at once, so it is released even
    // when a test ends early.
    Context() {
        CalcContext* made = nullptr;
        EXPECT_EQ(Calc_Create(&made), 0);
        c_.reset(made);
    }
    CalcContext* operator->() { return c_.get(); }
    CalcContext* get() { return c_.get(); }

private:
    CalcContextPtr c_;
};

class LotTest : public calc_test::CalcSettingsFixture {
protected:
    // Date of death Friday 10 March 2023.
    const DateSerial dod_ = Day(2023, 3, 10);
    // Dollar rate of 1 for tests that call a calculation directly instead of going through Value
    // and its list lookup.
    const CurrRate usd_{1, Day(2023, 3, 10), 1.0};

    // Runs the lot valuation with the rate looked up for the record's own date. The currency of
    // the price wins over that of the record when it is set. A currency without a stored rate
    // fails the lookup assertion and leaves the context unvalued, so StoreRate has to come first.
    // The gift argument matters to the gift tests, which pass 0 or 2 in place of the default.
    void Value(CalcContext* c, Qsip* q, double shares, ReportType type = kReportDeath, int gift = 1,
               const char* action = "Held") {
        CurrRate rate{};
        const int currency = q->price.currency != 0 ? q->price.currency : q->currency;
        ASSERT_EQ(CurrRate_Find(&rate, rates_, currency, q->date), 0);
        ASSERT_EQ(Calc_LotValue(c, type, q, rates_, &rate, shares, 0, 0, 0, 0, gift, "lot", action,
                                "inventory", DBL_MIN, DBL_MIN, 0),
                  0);
    }
};

// The stored factor is the magnitude, and the sign survives in the wording of the note. A factor
// of 0 counts as no split, just like 1. Below 1 the note turns the ratio round: 0.5 makes 50 of
// 100 shares and reads 1-for-2, while -2 makes 200 and reads 1-for-2, reversed.
TEST_F(LotTest, InitLotSplitFactors) {
    const struct {
        double factor;
        double shares;
        const char* note;
    } cases[] = {
        {1, 100, nullptr},
        {0, 100, nullptr},
        {2, 200, "Shares on valuation date adjusted for 2-for-1 split"},
        {-2, 200, "Shares on valuation date adjusted for 1-for-2 split, reversed"},
        {0.5, 50, "Shares on valuation date adjusted for 1-for-2 split"},
        {1.5, 150, "Shares on valuation date adjusted for 1.5-for-1 split"},
    };
    for (const auto& row : cases) {
        const Qsip q = MakeRecord("AAPL", 1, dod_);
        Context c;
        ASSERT_EQ(Calc_InitLot(c.get(), &q, 100, row.factor, 12.5, "l", "a", "i"), 0);
        EXPECT_EQ(c->shares, row.shares) << row.factor;
        // Mirrors the normalising rule: 0 becomes 1 and -2 becomes 2.
        EXPECT_EQ(c->split_factor, std::fabs(row.factor == 0 ? 1 : row.factor)) << row.factor;
        if (row.note == nullptr) {
            EXPECT_TRUE(c->split_notes.empty()) << row.factor;
        } else {
            ASSERT_EQ(c->split_notes.size(), 1u) << row.factor;
            EXPECT_EQ(c->split_notes[0], row.note);
        }
        EXPECT_EQ(c->cost, 12.5);
    }
}

TEST_F(LotTest, InitLotCopiesTheRecord) {
    Qsip q = MakeRecord("AAPL", 1, dod_);
    // Eight characters on purpose: the set-up has to work out the ninth, the check digit, which is
    // 0 here.
    std::snprintf(q.cusip, sizeof q.cusip, "%s", "03783310");
    std::snprintf(q.name, sizeof q.name, "%s", "APPLE INC");
    std::snprintf(q.description[1], sizeof q.description[1], "%s", "COMMON");
    std::snprintf(q.source, sizeof q.source, "%s", "Stanger");
    std::snprintf(q.note, sizeof q.note, "%s", "Checked by hand");
    // One field marked as entered by the user is enough to set user_data; the bare record below
    // has no mark and gets 0.
    q.markers[kQsipFieldPrice] = kQsipMarkUser;
    q.country = 1;
    Context c;
    (void)Calc_InitLot(c.get(), &q, 10, 1, 0, "lot text", "Held", "inventory text");
    EXPECT_STREQ(c->identifier, "AAPL");
    EXPECT_STREQ(c->cusip, "037833100");  // check digit appended
    EXPECT_STREQ(c->name, "APPLE INC");
    EXPECT_STREQ(c->descriptions[1], "COMMON");
    EXPECT_STREQ(c->lot_description, "lot text");
    EXPECT_STREQ(c->action_description, "Held");
    EXPECT_STREQ(c->inventory_description, "inventory text");
    EXPECT_EQ(c->source_flag, 1);
    EXPECT_EQ(c->user_data, 1);
    EXPECT_EQ(c->set_up, 1);
    EXPECT_EQ(c->country, 1);
    ASSERT_EQ(c->notes.size(), 1u);
    EXPECT_EQ(c->notes[0], "Checked by hand");

    Qsip bare = MakeRecord("03783310", 1, dod_);  // no CUSIP: the identifier is used
    Context d;
    (void)Calc_InitLot(d.get(), &bare, 10, 1, 0, "", "", "");
    EXPECT_STREQ(d->cusip, "037833100");
    EXPECT_EQ(d->user_data, 0);
    EXPECT_EQ(d->source_flag, 0);
}

// The fixture portfolio worked by hand, valued on the date of death.
class FixturePortfolioTest : public LotTest {};

TEST_F(FixturePortfolioTest, HandWorkedAmounts) {
    // Needed before the foreign lot is valued, since Value asserts that a rate for currency 55
    // exists on this date.
    calc_test::StoreRate(rates_, 55, dod_, 1.2015);  // GBP in US dollars

    // 1. A stock by high and low: (151.00 + 148.50) / 2 = 149.75 x 120 = 17,970.00.
    Qsip stock = MakeRecord("037833100", 1, dod_);
    SetLast(&stock, dod_, 148.50, 151.00);
    // 2. A dividend between ex-date and record date: 60.80 x 250 + 0.46 x 250 = 15,315.00.
    Qsip ex = MakeRecord("191216100", 1, dod_);
    SetLast(&ex, dod_, 60.40, 61.20);
    // The date of death lies on or after the ex-date of 9 March and before the record date of 13
    // March, so the dividend is added to the mean price. In the next lot the record date has
    // passed, and the dividend becomes an accrual instead.
    SetDividend(&ex, 0, Day(2023, 3, 9), Day(2023, 3, 13), Day(2023, 4, 1), 0.46);
    // 3. A dividend between record date and pay date: 104.10 x 300 = 31,230.00, accrued
    //    0.91 x 300 = 273.00.
    Qsip rec = MakeRecord("30231G102", 1, dod_);
    SetLast(&rec, dod_, 104.10, 0, 2);
    SetDividend(&rec, 0, Day(2023, 3, 1), Day(2023, 3, 2), Day(2023, 3, 31), 0.91);
    // 4. A 6% 30/360 bond of 25,000 face at 100: 25,000.00, accrued 55 days of 180:
    //    55 / 180 x 3% x 25,000 = 229.17.
    Qsip bond = MakeRecord("459200AB", 3, dod_);
    bond.issue_date = Day(2020, 1, 15);
    bond.maturity_date = Day(2030, 1, 15);
    bond.rate = 6;
    bond.frequency = 2;
    bond.status = 1;
    bond.accrual_type = 7;
    SetLast(&bond, dod_, 99.50, 100.50);
    // 5. A foreign lot: 12.34 GBP x 1,000 = 12,340.00 GBP x 1.2015 = 14,826.51.
    Qsip foreign = MakeRecord("B0YBKJ7", 1, dod_);
    foreign.currency = 55;
    SetLast(&foreign, dod_, 12.34, 0, 2);
    // 6. Cash: 5,000.25 units of 1.
    Qsip cash = MakeRecord("CASH", 16, dod_);
    // Cash has no quote; its unit value of 1 takes the place of a price.
    cash.generic_value = 1;
    // 8. A stale price: the last quote of 20 January is older than 30 days.
    Qsip stale = MakeRecord("88160R10", 1, dod_);
    // The quote is 49 calendar days old on 10 March. Such a lot is no error: the call still
    // succeeds, the value is 0 and a text tells of the last price.
    SetLast(&stale, Day(2023, 1, 20), 120, 0, 2);

    struct Lot {
        Qsip* record;
        double shares;
        double value, accrual;
    } lots[] = {
        {&stock, 120, 17970.00, 0},
        {&ex, 250, 15315.00, 0},
        {&rec, 300, 31230.00, 273.00},
        {&bond, 25000, 25000.00, 229.17},
        {&foreign, 1000, 14826.51, 0},
        {&cash, 5000.25, 5000.25, 0},
        {&stale, 40, 0, 0},
    };
    double value = 0;
    double accrual = 0;
    for (const Lot& lot : lots) {
        Context c;
        // A new context for each lot keeps notes and adjustments of one lot out of the next.
        Value(c.get(), lot.record, lot.shares);
        EXPECT_EQ(c->value, lot.value) << lot.record->identifier;
        EXPECT_EQ(c->accrual, lot.accrual) << lot.record->identifier;
        value += c->value;
        accrual += c->accrual;
        if (lot.record == &ex) {
            // The mean stays the plain average, (61.20 + 60.40) / 2, and the dividend is held
            // beside it. The two come together in the value: (60.80 + 0.46) x 250 = 15,315.00.
            EXPECT_EQ(c->mean, 60.80);
            EXPECT_EQ(c->mean_adjustment, 0.46);
            EXPECT_EQ(c->div_adjustments.size(), 1u);
        }
        if (lot.record == &bond) {
            // By 30/360, 15 January to 10 March is 2 x 30 - 5 = 55 days. The calendar has 54, so
            // this also proves that the day count of the bond is applied.
            EXPECT_EQ(c->accrued_days, 55);
            EXPECT_EQ(c->coupon_start, Day(2023, 1, 15));
        }
        if (lot.record == &foreign) {
            EXPECT_EQ(c->value_currency, 55);
            EXPECT_EQ(c->value_rate, 1.2015);
            EXPECT_EQ(c->price_value, 14826.51);
            EXPECT_EQ(c->mean, 12.34);  // prices stay in pounds without the convert flag
        }
        if (lot.record == &stale) {
            EXPECT_STREQ(c->last_info, "Last price available on 01/20/2023");
        }
    }

    // 7. A manual override: 42.50 per share and 0.30 per share accrued on 200 shares.
    PortOverride given{42.5, 0.3, 1, 1, 1, 0};
    Qsip unknown = MakeRecord("QMK0001", 0, dod_);
    Context manual;
    ASSERT_EQ(Calc_LotBasis(manual.get(), &unknown, kReportDeath, "QMK0001", 200, dod_, 0, 0, 0, 0,
                            "lot", "Held", "", &given, DBL_MIN, DBL_MIN, rates_),
              0);
    EXPECT_EQ(manual->value, 8500.00);
    EXPECT_EQ(manual->accrual, 60.00);
    EXPECT_EQ(manual->given_basis, 1);
    // The record's type 0 comes back as -1 in the context.
    EXPECT_EQ(manual->sec_type, -1);
    value += manual->value;
    accrual += manual->accrual;

    // The running sums are compared as formatted text, because adding cents in binary floating
    // point may leave a tiny remainder that an exact comparison would catch.
    EXPECT_EQ(Calc_GroupThousands(value, "%.2f"), "117,841.76");
    EXPECT_EQ(Calc_GroupThousands(accrual, "%.2f"), "562.17");
}

TEST_F(LotTest, PutOptionNote) {
    Qsip cd = MakeRecord("CD", 18, dod_);
    cd.put_option = 1;
    cd.maturity_date = Day(2030, 1, 1);
    SetLast(&cd, dod_, 100, 0, 2);
    Context c;
    Value(c.get(), &cd, 1000);
    EXPECT_STREQ(c->bond_info, "Note: Put Option on DOD");
}

// Only the report type differs between the two calls. The close is copied for information: the
// value remains 10 x 10 = 100.00 from the quoted price, not 102.50 from the close.
TEST_F(LotTest, CloseCopiedOnlyForDeathWithClose) {
    Qsip q = MakeRecord("STOCK", 1, dod_);
    SetLast(&q, dod_, 10, 0, 2);
    q.close = {dod_, 10.25, 0, 1};
    Context with;
    Value(with.get(), &q, 10, kReportDeathClose);
    EXPECT_EQ(with->close_date, dod_);
    EXPECT_EQ(with->close_price, 10.25);
    EXPECT_EQ(with->value, 100.00);
    Context without;
    Value(without.get(), &q, 10, kReportDeath);
    EXPECT_EQ(without->close_date, 0);
}

TEST_F(LotTest, LotBasisNote) {
    Qsip q = MakeRecord("STOCK", 1, dod_);
    SetLast(&q, dod_, 10, 0, 2);
    Context c;
    // Set before the valuation, and it must survive the lot set-up inside the call, because the
    // note prints this date.
    c->basis_date = Day(2001, 6, 1);
    // The basis of 1234.567 is a total for the lot, so it is rounded to the cent and not
    // multiplied by the 10 shares.
    ASSERT_EQ(Calc_LotValue(c.get(), kReportDeath, &q, rates_, &usd_, 10, 0, 0, 1234.567, 1, 1, "",
                            "", "", DBL_MIN, DBL_MIN, 0),
              0);
    ASSERT_EQ(c->notes.size(), 1u);
    EXPECT_EQ(c->notes[0], "Lot basis: $1,234.57 as-of 06/01/2001");
    EXPECT_EQ(c->basis_total, 1234.57);
}

// Date of gift with the omit flag: accrued interest is left out and noted.
TEST_F(LotTest, GiftOmitsAccruals) {
    Qsip bond = MakeRecord("459200AB", 3, dod_);
    bond.issue_date = Day(2020, 1, 15);
    bond.maturity_date = Day(2030, 1, 15);
    bond.rate = 6;
    bond.frequency = 2;
    bond.status = 1;
    bond.accrual_type = 7;
    SetLast(&bond, dod_, 100, 0, 2);
    Context omitted;
    // Flag 2 drops all the accrued interest, even that of the coupon period still running on the
    // gift date. The amount left out moves into a note with its period, and the principal of
    // 25,000.00 is untouched.
    Value(omitted.get(), &bond, 25000, kReportGift, 2);
    EXPECT_EQ(omitted->accrual, 0.0);
    EXPECT_EQ(omitted->bond_accrual, 0.0);
    EXPECT_EQ(omitted->value, 25000.00);
    ASSERT_EQ(omitted->notes.size(), 1u);
    EXPECT_EQ(omitted->notes[0], "Omitted: Int 229.17: 01/15/2023 to 03/10/2023");

    // The running coupon period began on 15 January and has not ended by the gift date, so under
    // flag 0 its interest stays and no note is made.
    Context kept;  // default flag: only what was of record before the gift is dropped
    Value(kept.get(), &bond, 25000, kReportGift, 0);
    EXPECT_EQ(kept->accrual, 229.17);
    EXPECT_TRUE(kept->notes.empty());
}

// The per-unit discount is no part of the accrual total: only the price accrual leaves it.
TEST_F(LotTest, GiftOmitsTheDiscountAccrualOnce) {
    Qsip bill = MakeRecord("912796XY", 7, dod_);
    bill.issue_date = Day(2023, 1, 12);
    bill.maturity_date = Day(2023, 7, 13);
    SetLast(&bill, dod_, 99.25, 0, 2);
    Context c;
    // The gain of 99.25 - 98.5 = 0.75 per 100 makes 75.00 on 10,000 of face. The price alone gives
    // 9,925.00; taking the 75.00 out once leaves 9,850.00. Subtracting the per-unit 0.75 from the
    // accrual total as well would leave -0.75 where 0 is expected. Both figures still get a note
    // of their own.
    ASSERT_EQ(Calc_LotValue(c.get(), kReportGift, &bill, rates_, &usd_, 10000, 98.5, 0, 0, 0, 2, "",
                            "", "", DBL_MIN, DBL_MIN, 0),
              0);
    EXPECT_EQ(c->value, 9850.00);
    EXPECT_EQ(c->accrual, 0.0);
    EXPECT_EQ(c->price_accrual, 0.0);
    EXPECT_EQ(c->mean_accrual, 0.0);
    ASSERT_EQ(c->notes.size(), 2u);
    EXPECT_EQ(c->notes[0], "Omitted: Int 75.00: 01/12/2023 to 03/10/2023");
    EXPECT_EQ(c->notes[1], "Omitted: Int 0.75");
}

TEST_F(LotTest, GiftOmitsEarlierPoolPeriods) {
    // FNMA pool (paid 25 days after the period), valued 10 April: March is still unpaid.
    Qsip q = MakeRecord("31371ABC", 6, Day(2023, 4, 10));
    q.pool_type = 3;
    q.frequency = 4;
    q.rate = 6;
    q.maturity_date = Day(2040, 12, 1);
    q.prev_coupon_date = Day(2023, 4, 1);
    // Balances of this period and the two before it, newest first. On 100,000 of face they are
    // 50,000, 51,000 and 52,000, so each step down is a paydown of 1,000.00.
    q.factors[0] = 0.5;
    q.factors[1] = 0.51;
    q.factors[2] = 0.52;
    SetLast(&q, Day(2023, 4, 10), 100, 0, 2);
    Context c;
    // April is still running and is kept: 50,000 x 6% / 12 = 250.00 a month, of which 9 days of 30
    // make 75.00. March, a full month on 51,000, would have added 255.00.
    Value(c.get(), &q, 100000, kReportGift, 0);  // exclude earlier
    // March (ended before the gift date) and February are dropped with their paydowns.
    EXPECT_EQ(c->mbs_accruals[1], 0.0);
    EXPECT_EQ(c->paydown_values[1], 0.0);
    EXPECT_EQ(c->paydown_values[2], 0.0);
    EXPECT_EQ(c->accrual, 75.00);
    EXPECT_EQ(c->value, 50000.00);
    ASSERT_EQ(c->notes.size(), 3u);
    EXPECT_EQ(c->notes[0], "Omitted: Int 255.00: 03/01/2023 to 03/31/2023, payable 04/25/2023");
    EXPECT_EQ(c->notes[1], "Omitted: Prin 1,000.00: 03/01/2023 to 03/31/2023, payable 04/25/2023");
    EXPECT_EQ(c->notes[2], "Omitted: Prin 1,000.00: 02/01/2023 to 02/28/2023, payable 03/25/2023");

    Context all;  // without exclusions: 75 + 255 accrued, 2,000 of paydowns in the value
    // Same record, other report type: the omission belongs to the gift report. The paydowns join
    // the value, 50,000 + 2 x 1,000, while February adds no interest.
    Value(all.get(), &q, 100000, kReportDeath);
    EXPECT_EQ(all->accrual, 330.00);
    EXPECT_EQ(all->value, 52000.00);
}

TEST_F(LotTest, TransferredWithinTheEstateIsSkipped) {
    Qsip dod = MakeRecord("STOCK", 1, dod_);
    SetLast(&dod, dod_, 10, 0, 2);
    std::snprintf(dod.source, sizeof dod.source, "%s", "Exchange");
    // The copy also carries the source text, so the empty source checked below shows that a
    // skipped lot takes nothing from the record.
    Qsip alt = dod;
    alt.date = Day(2023, 9, 8);
    SetLast(&alt, Day(2023, 9, 8), 12, 0, 2);
    Context c;
    CurrRate rate{};
    // The decision rests on the action text: the second call differs in that argument alone and is
    // valued normally. A skipped lot still returns success and is told apart by row_mark -1.
    ASSERT_EQ(Calc_AltValue(c.get(), &dod, &alt, nullptr, &rate, rates_, 100, 1, 0, 0, "",
                            "Transferred Out (within Estate) 06/01/2023", "", DBL_MIN, 0),
              0);
    EXPECT_EQ(c->row_mark, -1);
    EXPECT_EQ(c->value, 0.0);
    EXPECT_STREQ(c->source, "");

    Context held;
    ASSERT_EQ(Calc_AltValue(held.get(), &dod, &alt, nullptr, &rate, rates_, 100, 1, 0, 0, "",
                            "Held", "", DBL_MIN, 0),
              0);
    EXPECT_EQ(held->row_mark, 0);
    EXPECT_EQ(held->value, 1200.00);
    // The price belongs to the alternate date, but accruals remain tied to the date of death, so
    // the two dates in the context differ.
    EXPECT_EQ(held->valuation_date, Day(2023, 9, 8));
    EXPECT_EQ(held->accrual_date, dod_);
    // The rate is an output: it went in zeroed, and the call filled it for the dollar record
    // although the list is empty.
    EXPECT_EQ(rate.rate, 1.0);
}

TEST_F(LotTest, AlternateValueTakesThePriceCurrency) {
    calc_test::StoreRate(rates_, 50, Day(2023, 9, 8), 1.07);
    Qsip dod = MakeRecord("ADR", 1, dod_);
    Qsip alt = MakeRecord("ADR", 1, Day(2023, 9, 8));
    // The record itself still says dollars. The call writes the price currency back into alt and
    // looks the rate up by it, so the caller's record is changed afterwards.
    alt.price.currency = 50;  // quoted in euros
    SetLast(&alt, Day(2023, 9, 8), 20, 0, 2);
    Context c;
    CurrRate rate{};
    (void)Calc_AltValue(c.get(), &dod, &alt, nullptr, &rate, rates_, 100, 2, 0, 0, "", "Held", "",
                        DBL_MIN, 0);
    EXPECT_EQ(alt.currency, 50);
    EXPECT_EQ(rate.currency, 50);
    EXPECT_EQ(rate.rate, 1.07);
    EXPECT_EQ(c->shares, 200);
    EXPECT_EQ(c->value, 4280.00);  // 20 x 200 x 1.07
}

// The accrual is the same 55 days as in the bond lots above, taken at the date of death. With no
// quote on the record the value stays 0, and that is no failure.
TEST_F(LotTest, AlternateIncomeAccruesAsOfTheDateOfDeath) {
    Qsip bond = MakeRecord("459200AB", 3, dod_);
    bond.issue_date = Day(2020, 1, 15);
    bond.maturity_date = Day(2030, 1, 15);
    bond.rate = 6;
    bond.frequency = 2;
    bond.accrual_type = 7;
    Context c;  // no price needed for the accruals
    ASSERT_EQ(
        Calc_AltIncome(c.get(), &bond, rates_, &usd_, 25000, 0, 0, "", "Held", "", DBL_MIN, 0), 0);
    EXPECT_EQ(c->report_type, 1);
    EXPECT_EQ(c->accrual, 229.17);
    EXPECT_EQ(c->value, 0.0);
    EXPECT_EQ(c->accrual_rate, 1.0);
}

TEST_F(LotTest, UnitTrustPaydownOnTheAlternateDate) {
    Qsip dod = MakeRecord("UIT", 13, dod_);
    Qsip alt = MakeRecord("UIT", 13, Day(2023, 9, 8));
    SetLast(&alt, Day(2023, 9, 8), 9.5, 0, 2);
    // Paid per unit: 0.125 x 1,000 = 125.00, added to 9.5 x 1,000 = 9,500.00. The paydown is dated
    // from the date of death to the alternate date.
    alt.paydown = 0.125;
    Context c;
    CurrRate rate{};
    (void)Calc_AltValue(c.get(), &dod, &alt, nullptr, &rate, rates_, 1000, 1, 0, 0, "", "Held", "",
                        DBL_MIN, 0);
    EXPECT_EQ(c->uit_value, 125.00);
    EXPECT_EQ(c->uit_accrual_date, dod_);
    EXPECT_EQ(c->uit_value_date, Day(2023, 9, 8));
    EXPECT_EQ(c->value, 9625.00);
}

// One record, three calculations. The quotes lie one trading day either side of Friday 10 March,
// so they weigh the same. The dividend goes ex on the day of the later quote, which is where an
// adjustment would apply, so the plain 19.5 proves that the distribution value makes none.
TEST_F(LotTest, DistributionAppraisalAndBasis) {
    Qsip q = MakeRecord("STOCK", 1, dod_);
    SetLast(&q, Day(2023, 3, 9), 20, 0, 2);
    SetNext(&q, Day(2023, 3, 13), 19, 0, 2);
    SetDividend(&q, 0, Day(2023, 3, 13), Day(2023, 3, 14), Day(2023, 3, 31), 1.0);
    q.close = {dod_, 19.75, 0, 1};
    q.income = 4;

    Context d;
    ASSERT_EQ(Calc_DistributionValue(d.get(), &q, &usd_, rates_, 100, 2, 0, 0, "", "", "", 0), 0);
    // No dividend adjustment: (1 x 19 + 1 x 20) / 2 on 200 shares.
    EXPECT_EQ(d->mean, 19.5);
    EXPECT_EQ(d->value, 3900.00);
    EXPECT_EQ(d->report_type, 2);

    Context a;
    // Appraisal uses the close instead of the mean: 19.75 x 200 = 3,950.00. Income is per share on
    // the split-adjusted count, 4 x 200 = 800.00.
    ASSERT_EQ(Calc_AppraisalValue(a.get(), &q, &usd_, 100, 2, 0, 0, "", "", "", 0), 0);
    EXPECT_EQ(a->shares, 200);
    EXPECT_EQ(a->close_price, 19.75);
    EXPECT_EQ(a->value, 3950.00);
    EXPECT_EQ(a->income, 800.00);

    // The basis date's close adjusted for the split once: 19.75 x 2 x 100.
    Context b;
    // The split goes into the price here and the share count stays at 100. Applying it to both
    // would double the value to 7,900.00.
    ASSERT_EQ(Calc_BasisValue(b.get(), &q, &usd_, 100, 2, 0, 0, "", "", "", 0), 0);
    EXPECT_EQ(b->shares, 100);
    EXPECT_EQ(b->close_price, 39.5);
    EXPECT_EQ(b->value, 3950.00);
}

// Kind 1 is per share, 2 per 100 of face, 3 a total for the lot, and 0 follows the security type.
// On 200 units, 101.555 is therefore 203.11 for the bond but 20,311.00 for the stock. The report
// type then decides where an accrual goes: kept, moved to income, or ignored. The price and its
// accrual may have different kinds, as in the gift row with a total accrual.
TEST_F(LotTest, GivenBasisKindsAndRouting) {
    const struct {
        const char* name;
        ReportType report_type;
        int sec_type;
        PortOverride o;
        double value, accrual, income;
    } cases[] = {
        {"per share", kReportDeath, 1, {42.5, 0.3, 1, 1, 1, 0}, 8500.00, 60.00, 0},
        {"per par", kReportDeath, 3, {101.555, 1.5, 1, 2, 2, 0}, 203.11, 3.00, 0},
        {"kind 0 of a bond is per par",
         kReportDeath,
         3,
         {101.555, 1.5, 1, 0, 0, 0},
         203.11,
         3.00,
         0},
        {"kind 0 of a stock is per share",
         kReportDeath,
         1,
         {101.555, 1.5, 1, 0, 0, 0},
         20311.00,
         300.00,
         0},
        {"total for lot", kReportDeath, 1, {1234.565, 10.005, 1, 3, 3, 0}, 1234.57, 10.01, 0},
        {"appraisal takes the accrual as income",
         kReportAppraisal,
         1,
         {42.5, 0.3, 1, 1, 1, 0},
         8500.00,
         0,
         60.00},
        {"gift ignores a per-share accrual",
         kReportGift,
         1,
         {42.5, 0.3, 1, 1, 1, 0},
         8500.00,
         0,
         0},
        {"gift takes a total accrual", kReportGift, 1, {42.5, 7, 1, 1, 3, 0}, 8500.00, 7.00, 0},
        {"distribution ignores a total accrual",
         kReportDistribution,
         1,
         {42.5, 7, 1, 1, 3, 0},
         8500.00,
         0,
         0},
    };
    for (const auto& row : cases) {
        Qsip q = MakeRecord("GIVEN", row.sec_type, dod_);
        std::snprintf(q.name, sizeof q.name, "%s", "GIVEN NAME");
        Context c;
        ASSERT_EQ(Calc_LotBasis(c.get(), &q, row.report_type, "GIVEN", 200, dod_, 0, 0, 0, 0, "",
                                "", "", &row.o, DBL_MIN, DBL_MIN, rates_),
                  0);
        EXPECT_EQ(c->value, row.value) << row.name;
        EXPECT_EQ(c->price_value, row.value) << row.name;
        EXPECT_EQ(c->accrual, row.accrual) << row.name;
        EXPECT_EQ(c->income_total, row.income) << row.name;
        // The identifier handed to the call is kept as it stands, with no check digit added to
        // these five characters.
        EXPECT_STREQ(c->cusip, "GIVEN") << row.name;
        EXPECT_STREQ(c->name, "GIVEN NAME") << row.name;
    }
}

// Per 100 of face the cents come from the divided amount, not from a product rounded first.
TEST_F(LotTest, GivenPerParRoundsAfterDividing) {
    // The price has more than two decimals on purpose: rounding it to 100.12 before use would give
    // 1,235.48.
    const PortOverride o{100.123456, 0, 1, 2, 2, 0};
    Qsip q = MakeRecord("BOND", 3, dod_);
    Context c;
    (void)Calc_LotBasis(c.get(), &q, kReportDeath, "BOND", 1234, dod_, 0, 0, 0, 0, "", "", "", &o,
                        DBL_MIN, DBL_MIN, rates_);
    EXPECT_EQ(c->value, 1235.52);  // 1,235.52344704
}

TEST_F(LotTest, GivenBasisInAnotherCurrency) {
    calc_test::StoreRate(rates_, 50, dod_, 1.0625);
    // The override's own currency, 50, wins over the record's dollars, and both amounts are
    // converted: 10 x 100 x 1.0625 and 1 x 100 x 1.0625.
    const PortOverride o{10, 1, 1, 1, 1, 50};
    Qsip q = MakeRecord("EURO", 1, dod_);
    Context c;
    (void)Calc_LotBasis(c.get(), &q, kReportDeath, "EURO", 100, dod_, 0, 0, 0, 0, "", "", "", &o,
                        DBL_MIN, DBL_MIN, rates_);
    EXPECT_EQ(c->value, 1062.50);
    EXPECT_EQ(c->accrual, 106.25);
    EXPECT_EQ(c->value_currency, 50);
    EXPECT_EQ(c->accrual_currency, 50);
    EXPECT_EQ(c->accrual_date, dod_);

    // Without a rate the amount becomes 0 instead of passing 1,000 unconverted into a dollar
    // total. The zero rate is what tells this case from a lot that is worth nothing.
    const PortOverride missing{10, 1, 1, 1, 1, 55};  // no GBP rate stored
    Context m;
    (void)Calc_LotBasis(m.get(), &q, kReportDeath, "EURO", 100, dod_, 0, 0, 0, 0, "", "", "",
                        &missing, DBL_MIN, DBL_MIN, rates_);
    EXPECT_EQ(m->value, 0.0);
    EXPECT_EQ(m->value_rate, 0.0);  // the reports say there is no rate
}

// Records read from files may hold anything: no NaN reaches a total.
TEST_F(LotTest, NonFiniteRecordFieldsNeverReachATotal) {
    const double nan = std::nan("");
    Qsip q = MakeRecord("BAD", 3, dod_);
    q.rate = nan;
    q.frequency = 2;
    q.maturity_date = Day(2030, 1, 15);
    q.accrual_type = 7;
    SetLast(&q, dod_, nan, nan);
    SetDividend(&q, 0, Day(2023, 3, 9), Day(2023, 3, 13), Day(2023, 4, 1), nan);
    q.generic_accrual = nan;
    Context c;
    Value(c.get(), &q, 1000);
    EXPECT_TRUE(std::isfinite(c->value));
    EXPECT_TRUE(std::isfinite(c->accrual));
    Qsip s = MakeRecord("BAD", 1, dod_);
    SetLast(&s, dod_, 10, 0, 2);
    // Same dates as the dividend that is added to the mean in the portfolio test, so the bad
    // amount would count if it were let through. The value has to be exactly 10 x 100, as if there
    // were no dividend.
    SetDividend(&s, 0, Day(2023, 3, 9), Day(2023, 3, 13), Day(2023, 4, 1), nan);
    Context d;
    Value(d.get(), &s, 100);
    EXPECT_EQ(d->value, 1000.00);
    EXPECT_TRUE(std::isfinite(d->mean_adjustment));
}

}  // namespace
