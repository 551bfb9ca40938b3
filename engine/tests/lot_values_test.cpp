// Lot values: the inventory and shares of a report type, the currency of the value's rate, and
// a table of lots valued from the records and rates stored in a portfolio (amounts worked by
// hand).
#include "engine/lot_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/tests/calc_fixture.h"
#include "engine/tests/record_helpers.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

using calc_test::Day;

// Four separate days, each with its own rate in SetUp. kAlternate is six months after kDeath and
// is not handed to the portfolio: the alternate valuation has to find it from the date of death.
const DateSerial kDeath = Day(2024, 3, 15);
const DateSerial kAlternate = Day(2024, 9, 15);
const DateSerial kAppraisal = Day(2024, 6, 14);
const DateSerial kBasis = Day(2020, 6, 1);

// A function rather than a constant beside the dates, so the look-up runs inside a test and not
// during static initialization.
int Eur() {
    return Currency_FromText("EUR");
}

// A portfolio with a date of death, an appraisal date and EUR rates on the dates above.
class LotValues : public calc_test::CalcSettingsFixture {
public:
    void SetUp() override {
        CalcSettingsFixture::SetUp();
        ASSERT_EQ(Port_Create(&p_), kStatusOk);
        p_->date = kDeath;
        p_->appraisal_date = kAppraisal;
        // The rates lie far enough apart to show an amount converted on the wrong day: 2,000 EUR
        // is 2,200 on the date of death, 2,600 on the alternate date, 2,400 on the appraisal date
        // and 2,100 on the basis date.
        for (const auto& [date, rate] : {std::pair{kDeath, 1.10}, std::pair{kAlternate, 1.30},
                                         std::pair{kAppraisal, 1.20}, std::pair{kBasis, 1.05}}) {
            calc_test::StoreRate(p_->rates, Eur(), date, rate);
        }
    }
    void TearDown() override {
        (void)Port_Destroy(&p_);
        CalcSettingsFixture::TearDown();
    }

    // Changes the record of (id, date) and stores it as the service would.
    void Put(const char* id, DateSerial date, const std::function<void(Qsip&)>& change) {
        qmk_test::StoreRecord(p_->securities, id, date, change);
    }

    // Each lot gets number 1, and Port_AddLot refuses a number already taken, so a portfolio takes
    // one lot from this helper. The portfolio owns the lot, and the pointer returned is good only
    // as long as p_ is.
    PortLot* AddLot(const char* id, const char* shares) {
        PortLot* lot = nullptr;
        EXPECT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = 1;
        std::snprintf(lot->identifier, sizeof lot->identifier, "%s", id);
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", shares);
        EXPECT_EQ(Port_AddLot(p_, lot), kStatusOk);
        return lot;
    }

    Portfolio* p_ = nullptr;
};

// The arguments come low then high, but the quote stores high first: 10 and 12 fill {date, 12, 10,
// ...}. A high of 0 makes a one-sided quote: the bond row passes 101.5 and 0 and expects 101.5,
// not their mean of 50.75.
void Quote(Qsip& r, int currency, DateSerial date, double low, double high) {
    r.price.currency = currency;
    r.price.last = {date, high, low, 0, 0, 0};
}

TEST(LotInventory, EachTypeReadsItsInventory) {
    PortLot* lot = nullptr;
    ASSERT_EQ(Lot_Create(&lot), kStatusOk);
    // The rows compare addresses, not contents, since inventories of a new lot could look alike.
    // The last four types have no inventory of their own and share the date-of-death one.
    const struct {
        ReportType type;
        const LotInventory* expected;
    } rows[] = {
        {kReportDeath, &lot->death},
        {kReportAlternate, &lot->alternate},
        {kReportDistribution, &lot->distribution},
        {kReportAppraisal, &lot->appraisal},
        {kReportBasis, &lot->death},
        {kReportGift, &lot->death},
        {kReportDeathClose, &lot->death},
        {kReportResearchAlternate, &lot->death},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(&InventoryOf(lot, row.type), row.expected) << "type " << row.type;
        EXPECT_EQ(&InventoryOf(static_cast<const PortLot*>(lot), row.type), row.expected);
    }
    (void)Lot_Destroy(&lot);
}

TEST(LotInventory, EmptySharesAreTheDateOfDeathShares) {
    PortLot* lot = nullptr;
    ASSERT_EQ(Lot_Create(&lot), kStatusOk);
    std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", "250.5");
    // The alternate shares stay empty, so 250.5 for that type can only come from the date-of-death
    // inventory. The figures are whole quarters, which a double holds exactly.
    std::snprintf(lot->appraisal.shares, sizeof lot->appraisal.shares, "%s", "120.25");
    EXPECT_EQ(LotValue_Shares(lot, kReportDeath), 250.5);
    EXPECT_EQ(LotValue_Shares(lot, kReportAlternate), 250.5);
    EXPECT_EQ(LotValue_Shares(lot, kReportAppraisal), 120.25);
    EXPECT_EQ(LotValue_Shares(lot, kReportBasis), 250.5);
    EXPECT_EQ(LotValue_Shares(nullptr, kReportDeath), 0);
    (void)Lot_Destroy(&lot);
}

// The rate follows the quote the value comes from: the close for types 3 and 4.
TEST(LotRateCurrency, QuoteOfTheTypeReplacesTheOwnCurrencyOfStocksAndFunds) {
    const int usd = kCurrencyUsd;
    const int gbp = Currency_FromText("GBP");
    // own, price and close are three places where a currency can stand, 0 meaning none. For stocks
    // and funds the currency of the quote in use wins over own, and own fills in when that one is
    // 0. Security type 3 keeps own whatever the quotes say.
    const struct {
        const char* name;
        int sec_type;
        int own;
        int price;
        int close;
        ReportType type;
        int expected;
    } rows[] = {
        {"stock priced in its own currency", 1, usd, usd, 0, kReportDeath, usd},
        {"stock quoted abroad", 1, usd, Eur(), 0, kReportDeath, Eur()},
        {"fund quoted abroad, distribution", 2, usd, Eur(), 0, kReportDistribution, Eur()},
        {"stock without a price currency", 1, gbp, 0, 0, kReportDeath, gbp},
        {"appraisal of a close abroad", 1, usd, 0, Eur(), kReportAppraisal, Eur()},
        {"basis of a close abroad", 1, usd, usd, Eur(), kReportBasis, Eur()},
        {"appraisal ignores the price currency", 1, usd, Eur(), 0, kReportAppraisal, usd},
        {"close without a currency of its own", 1, 0, 0, Eur(), kReportAppraisal, Eur()},
        {"bond keeps its own currency", 3, usd, Eur(), Eur(), kReportDeath, usd},
        {"nothing names one", 1, 0, 0, 0, kReportDeath, 0},
    };
    // The list stays empty, so no stored record can supply a currency and the last row has to end
    // at 0.
    List* securities = nullptr;
    ASSERT_EQ(List_Create(&securities), 1);
    for (const auto& row : rows) {
        Qsip r = calc_test::MakeRecord("X", row.sec_type, kDeath);
        r.currency = row.own;
        r.price.currency = row.price;
        r.close.currency = row.close;
        EXPECT_EQ(LotValue_RateCurrency(&r, securities, row.type), row.expected) << row.name;
    }
    List_Free(&securities);
}

TEST_F(LotValues, DatedRecordWithoutCurrencyTakesTheSecuritys) {
    // The record stored under date 0 supplies EUR because the dated record's own currency is 0.
    // That the two differ in security type does not matter to the look-up.
    Put("X", 0, [](Qsip& r) {
        r.sec_type = 1;
        r.currency = Eur();
    });
    Qsip r = calc_test::MakeRecord("X", 3, kDeath);
    r.currency = 0;
    EXPECT_EQ(LotValue_RateCurrency(&r, p_->securities, kReportDeath), Eur());
}

// One lot per row, valued on a fresh portfolio.
TEST_F(LotValues, LotsValueFromTheirRecordsAndRates) {
    const struct {
        const char* name;
        ReportType type;
        const char* id;
        const char* shares;
        std::function<void(LotValues*)> records;
        std::function<void(PortLot*)> lot;
        double value;
        double accrual;
        const char* info;
    } rows[] = {
        {"stock priced on the date of death", kReportDeath, "STK", "100",
         [](LotValues* t) {
             t->Put("STK", kDeath, [](Qsip& r) {
                 r.sec_type = 1;
                 r.currency = kCurrencyUsd;
                 Quote(r, kCurrencyUsd, kDeath, 10, 12);  // mean 11
             });
         },
         nullptr, 1100.00, 0, ""},
        {"stock quoted in EUR", kReportDeath, "STK", "100",
         [](LotValues* t) {
             t->Put("STK", kDeath, [](Qsip& r) {
                 r.sec_type = 1;
                 r.currency = Eur();
                 Quote(r, Eur(), kDeath, 20, 20);
             });
         },
         nullptr, 2200.00, 0, ""},  // 2,000 EUR at 1.10
        {"close only, in EUR, of a dollar stock", kReportAppraisal, "STK", "10",
         [](LotValues* t) {
             t->Put("STK", kAppraisal, [](Qsip& r) {
                 r.sec_type = 1;
                 r.currency = kCurrencyUsd;
                 r.close = {kAppraisal, 50, 1, Eur()};
             });
         },
         nullptr, 600.00, 0, ""},  // 50 x 10 = 500 EUR at 1.20
        {"close only, in EUR, without any other currency", kReportAppraisal, "STK", "10",
         [](LotValues* t) {
             t->Put("STK", kAppraisal, [](Qsip& r) {
                 r.sec_type = 1;
                 r.currency = 0;
                 r.close = {kAppraisal, 50, 1, Eur()};
             });
         },
         nullptr, 600.00, 0, ""},
        {"cost basis from a close in EUR on the lot's basis date", kReportBasis, "STK", "10",
         [](LotValues* t) {
             t->Put("STK", kBasis, [](Qsip& r) {
                 r.sec_type = 1;
                 r.currency = kCurrencyUsd;
                 r.close = {kBasis, 40, 1, Eur()};
             });
         },
         [](PortLot* lot) { lot->basis_date = kBasis; }, 420.00, 0, ""},  // 400 at 1.05
        {"the user's value per share", kReportDeath, "STK", "10",
         [](LotValues* t) {
             t->Put("STK", kDeath, [](Qsip& r) {
                 r.sec_type = 1;
                 Quote(r, kCurrencyUsd, kDeath, 10, 12);
             });
         },
         [](PortLot* lot) {
             // The user's value replaces the quote: 10 shares at 12.50 make 125.00, where the mean
             // of 11 would have made 110.00.
             lot->death.override.manual = 1;
             lot->death.override.value = 12.5;
             lot->death.override.value_basis = 1;  // per share
         },
         125.00, 0, ""},
        {"bond with its coupon accrued", kReportDeath, "BND", "10000",
         [](LotValues* t) {
             t->Put("BND", kDeath, [](Qsip& r) {
                 r.sec_type = 3;
                 r.currency = kCurrencyUsd;
                 // 6% of 10,000 is 600 a year, 300 for each half. From 15 January to 15 March
                 // 30/360 counts two months of 30 days, 60 of 180, hence 100.00.
                 r.issue_date = Day(2020, 1, 15);
                 r.maturity_date = Day(2030, 1, 15);
                 r.rate = 6;
                 r.frequency = 2;
                 r.status = 1;
                 r.accrual_type = 7;                        // 30/360
                 Quote(r, kCurrencyUsd, kDeath, 101.5, 0);  // per 100 of face
             });
         },
         nullptr, 10150.00, 100.00, ""},  // 60 of 180 days of 300
        {"alternate date: EUR dividend accrued on the date of death", kReportAlternate, "STK",
         "100",
         [](LotValues* t) {
             t->Put("STK", kDeath, [](Qsip& r) {
                 r.sec_type = 1;
                 r.currency = Eur();
                 // The date of death lies after the dividend's 11 and 14 March dates and before 16
                 // March, and the row expects it as an accrual: 100 x 2.00 is 200 EUR, converted
                 // at the 1.10 of the date of death and not at the alternate date's 1.30.
                 r.dividends[0] = {kDeath,
                                   Day(2024, 3, 11),
                                   Day(2024, 3, 14),
                                   Day(2024, 3, 16),
                                   0,
                                   2.0,
                                   0,
                                   Eur(),
                                   0,
                                   0,
                                   ""};
             });
             t->Put("STK", kAlternate, [](Qsip& r) {
                 r.sec_type = 1;
                 r.currency = Eur();
                 // The quote is of a Friday, as the alternate date falls on a Sunday. The record
                 // is still stored under the alternate date, and the rate is that of the alternate
                 // date.
                 Quote(r, Eur(), Day(2024, 9, 13), 30, 30);
             });
         },
         nullptr, 3900.00, 220.00, ""},  // 3,000 EUR at 1.30; 200 EUR at 1.10
        {"stock without a price", kReportDeath, "STK", "100",
         [](LotValues* t) { t->Put("STK", kDeath, [](Qsip& r) { r.sec_type = 1; }); }, nullptr, 0,
         0, "No pricing information"},
    };
    for (const auto& row : rows) {
        // gtest has already called SetUp once, so each row first drops that portfolio or the
        // previous row's. Without this, AddLot would meet a taken number 1 and records of STK from
        // earlier rows would remain. The last portfolio is left to the TearDown that gtest calls.
        TearDown();
        SetUp();
        row.records(this);
        PortLot* lot = AddLot(row.id, row.shares);
        if (row.lot) row.lot(lot);
        LotValue v;
        ASSERT_EQ(LotValue_Compute(p_, lot, row.type, &v), kStatusOk) << row.name;
        ASSERT_TRUE(v.value) << row.name;
        EXPECT_EQ(v.value->value, row.value) << row.name << ": got " << v.value->value;
        EXPECT_EQ(LotValue_Accrual(v), row.accrual) << row.name;
        EXPECT_EQ(LotValue_Info(v.value.get()), row.info) << row.name;
        EXPECT_EQ(v.income != nullptr, row.type == kReportAlternate) << row.name;
    }
}

// The caller's arguments reach the entry: the lot basis with its note and as-of date, the
// comparison values, another shares figure.
TEST_F(LotValues, ComputeWithHandsTheCallersArgumentsToTheEntry) {
    Put("STK", kDeath, [](Qsip& r) {
        r.sec_type = 1;
        r.currency = kCurrencyUsd;
        Quote(r, kCurrencyUsd, kDeath, 10, 12);
    });
    PortLot* lot = AddLot("STK", "100");
    LotValueArgs args;
    args.basis_value = 1000;
    args.basis_note = 1;
    args.basis_as_of = kBasis;
    args.comparison_value = 1000;
    args.has_shares = true;
    // This figure takes the place of the lot's 100 shares: 50 x 11, the mean of 10 and 12, gives
    // 550 rather than 1,100.
    args.shares = 50;
    LotValue v;
    ASSERT_EQ(LotValue_ComputeWith(p_, lot, kReportDeath, &args, &v), kStatusOk);
    ASSERT_TRUE(v.value);
    EXPECT_EQ(v.value->value, 550);
    EXPECT_EQ(v.value->comparison_value, 1000);
    ASSERT_EQ(v.value->notes.size(), 1u);
    EXPECT_EQ(v.value->notes[0], "Lot basis: $1,000.00 as-of " + calc_test::Us(kBasis));

    args.basis_value = -1;  // none: no note
    ASSERT_EQ(LotValue_ComputeWith(p_, lot, kReportDeath, &args, &v), kStatusOk);
    // v is used again, so the empty list also shows that the first call's note does not linger.
    EXPECT_TRUE(v.value->notes.empty());
    EXPECT_EQ(LotValue_ComputeWith(p_, lot, kReportDeath, nullptr, &v), kStatusBadArgument);
}

TEST_F(LotValues, RefusesWhatItCannotValue) {
    PortLot* lot = AddLot("STK", "10");
    LotValue v;
    EXPECT_EQ(LotValue_Compute(nullptr, lot, kReportDeath, &v), kStatusBadArgument);
    EXPECT_EQ(LotValue_Compute(p_, nullptr, kReportDeath, &v), kStatusBadArgument);
    EXPECT_EQ(LotValue_Compute(p_, lot, kReportDeath, nullptr), kStatusBadArgument);
    // This is a real ReportType, yet a lot cannot be valued for it, and the refusal is the same as
    // for a null argument.
    EXPECT_EQ(LotValue_Compute(p_, lot, kReportResearchDeath, &v), kStatusBadArgument);
    EXPECT_FALSE(v.value);
    // No distribution date: nothing to value on.
    EXPECT_EQ(LotValue_Compute(p_, lot, kReportDistribution, &v), kStatusNotFound);
    EXPECT_FALSE(v.value);
}

}  // namespace
