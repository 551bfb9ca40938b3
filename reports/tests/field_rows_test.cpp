// Field rows: the walk over a portfolio's lots per report type (which rows a lot gives, in
// which order, with which cursor) and the fields a computed context fills.
#include "reports/field_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/lot_values.h"
#include "engine/lots.h"
#include "engine/product_defaults.h"
#include "engine/tests/record_helpers.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "reports/field_fill.h"
#include "reports/report_gate.h"

namespace {

// Runs the row walk end to end: the walk tests store dated security records and lots in a fresh
// portfolio, build a request and step a cursor through Field_NextRow until it stops. The rows
// collected are compared by place, a pair of lot number and sub-index, and then by field text or
// computed context. Settings are global state shared with the code under test, so they are created
// before the portfolio and freed after it. A request copies the portfolio's dates when it is
// built, so a test sets those dates first. The remaining tests call the rule tables and the small
// conversion helpers directly.
DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

const DateSerial kDeath = Day(2024, 3, 15);
// No test sets this date on the portfolio. Port_ReportDate has to arrive at the same day, six
// months after kDeath, or the texts and values expected of the alternate rows would not match.
const DateSerial kAlternate = Day(2024, 9, 15);

// The high comes before the low in price.last, so the two arguments change places on the way in.
// The tests rely on the mean: 10 and 12 give 11, while two equal arguments make that number the
// price.
void Quote(Qsip& r, DateSerial date, double low, double high) {
    r.currency = kCurrencyUsd;
    r.price.currency = kCurrencyUsd;
    r.price.last = {date, high, low, 0, 0, 0};
}

// A dividend of 2.00 a share, ex before and payable after the date of death: it accrues.
void AccruingDividend(Qsip& r) {
    // With 100 shares this gives the accrual of 200 that several tests expect.
    r.dividends[0] = {
        kDeath, Day(2024, 3, 11), Day(2024, 3, 14), Day(2024, 3, 16), 0, 2.0, 0, kCurrencyUsd, 0, 0,
        ""};
}

// One walked row: where it stood and what it holds.
struct Walked {
    int lot_number;
    int sub_index;
    // Owns the row, so it stays readable after the walk has moved on and is released with the
    // vector that holds it.
    FieldRowPtr row;
};

class FieldRows : public ::testing::Test {
protected:
    // Frees the settings before creating them, so that nothing set by an earlier test carries
    // over. The flavor defaults go in next, and only then is the portfolio created. One test also
    // calls this by hand, after TearDown, to start over within its loop.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor);
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "", ""), kStatusOk);
        ASSERT_EQ(Port_Create(&p_), kStatusOk);
        p_->date = kDeath;
    }
    void TearDown() override {
        (void)Port_Destroy(&p_);
        Setting_FreeAll();
    }

    void Put(const char* id, DateSerial date, const std::function<void(Qsip&)>& change) {
        qmk_test::StoreRecord(p_->securities, id, date, change);
    }

    // A stock priced 10 to 12 (mean 11) on the date of death and 20 on the alternate date.
    void Stock(const char* id, bool accrues = false) {
        Put(id, kDeath, [&](Qsip& r) {
            r.sec_type = kSecTypeStock;
            Quote(r, kDeath, 10, 12);
            // Only the record of the date of death gets the dividend; the alternate record stays
            // without one even when the stock accrues.
            if (accrues) AccruingDividend(r);
        });
        Put(id, kAlternate, [](Qsip& r) {
            r.sec_type = kSecTypeStock;
            Quote(r, kAlternate, 20, 20);
        });
    }

    // The returned lot has already been added to the portfolio, and tests go on editing it through
    // this pointer, so what they set later is still seen by the walk. The checks are EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    PortLot* AddLot(int number, const char* id, const char* shares) {
        PortLot* lot = nullptr;
        EXPECT_EQ(Lot_Create(&lot), kStatusOk);
        lot->number = number;
        std::snprintf(lot->identifier, sizeof lot->identifier, "%s", id);
        std::snprintf(lot->death.shares, sizeof lot->death.shares, "%s", shares);
        EXPECT_EQ(Port_AddLot(p_, lot), kStatusOk);
        return lot;
    }

    // Lot_AddAction hands back only a status, so the new action is fetched as the last one in the
    // lot's alternate list. The date is left unset, and rows of such actions show the date of the
    // report.
    static PortAction* AddAction(PortLot* lot, const char* id, const char* shares, int kind) {
        EXPECT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
        void* data = nullptr;
        EXPECT_EQ(List_Last(lot->alternate.actions, &data), 1);
        auto* action = static_cast<PortAction*>(data);
        std::snprintf(action->identifier, sizeof action->identifier, "%s", id);
        std::snprintf(action->shares, sizeof action->shares, "%s", shares);
        action->kind = kind;
        return action;
    }

    // Takes date1 from the portfolio as it stands now. When the type has no report date, date2
    // keeps the request's own default instead of a made-up one. Fields not set here, such as
    // fill_fields and one_per_lot, also keep their defaults, and tests change them afterwards.
    FieldRowRequest Request(ReportType type) const {
        FieldRowRequest request;
        request.type = type;
        request.date1 = p_->date;
        DateSerial date2 = 0;
        if (Port_ReportDate(p_, type, &date2) == kStatusOk) request.date2 = date2;
        return request;
    }

    // Every status but kStatusOk ends the walk, so a failure midway looks just like the normal
    // end. That is why callers compare the full list of places, or the row count, before they
    // index into the rows.
    std::vector<Walked> Walk(const FieldRowRequest& request) {
        std::vector<Walked> rows;
        FieldRowCursor cursor;
        int lot = 0;
        // The bound keeps a cursor that stops advancing from hanging the test; the walks here give
        // far fewer than 100 rows.
        for (int guard = 0; guard < 100; ++guard) {
            FieldRow* row = nullptr;
            if (Field_NextRow(&row, request, p_, &cursor, &lot) != kStatusOk) break;
            const int sub = row->sub_index;
            rows.push_back({lot, sub, FieldRowPtr(row)});
        }
        return rows;
    }

    static std::vector<std::pair<int, int>> PlacesOf(const std::vector<Walked>& rows) {
        std::vector<std::pair<int, int>> places;
        for (const Walked& w : rows) places.emplace_back(w.lot_number, w.sub_index);
        return places;
    }

    // A line that does not exist comes back as "(none)", which keeps it apart from a line that
    // exists and is empty.
    static std::string Text(const Walked& w, int field, int line = 0) {
        const std::string* text = Field_GetLine(*w.row, field, line);
        return text ? *text : "(none)";
    }

    // Created by SetUp and destroyed by TearDown. Lots and records added through the helpers are
    // reached through it, so their pointers must not be used after TearDown.
    Portfolio* p_ = nullptr;
};

using Places = std::vector<std::pair<int, int>>;

}  // namespace

TEST_F(FieldRows, ReportLotListGivesOnlyItsLotsInItsOrder) {
    Stock("AAA");
    PortLot* first = AddLot(1, "AAA", "10");
    AddLot(2, "AAA", "20");
    PortLot* third = AddLot(3, "AAA", "30");
    // The list names lot 3 before lot 1 and leaves lot 2 out, so both the choice and the order of
    // the rows must come from it and not from the portfolio's own sequence. Lot 3 is worth 30
    // shares at the mean of 11, which is 330.00.
    ASSERT_EQ(List_Create(&p_->report_lots), 1);
    ASSERT_EQ(List_Append(p_->report_lots, third), 1);
    ASSERT_EQ(List_Append(p_->report_lots, first), 1);
    const auto rows = Walk(Request(kReportDeath));
    EXPECT_EQ(PlacesOf(rows), (Places{{3, 0}, {1, 0}}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Text(rows[0], kFieldShares), "30");
    EXPECT_EQ(Text(rows[0], kFieldPriceVal), "330.00");
}

// A lot with zero shares still gets its row and its identifier. Only the shares and the value are
// missing altogether, which differs from being printed as zero.
TEST_F(FieldRows, ZeroSharesGiveOnlyTheNoSharesText) {
    Stock("AAA");
    AddLot(1, "AAA", "0");
    const auto rows = Walk(Request(kReportDeath));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0], kFieldPriceInfo), "No shares on valuation date");
    EXPECT_EQ(Text(rows[0], kFieldShares), "(none)");
    EXPECT_EQ(Text(rows[0], kFieldPriceVal), "(none)");
    EXPECT_EQ(Text(rows[0], kFieldCusip), "AAA");
}

// Shares text, two actions, IRS on: income (when it accrues), held, both actions, comparison.
TEST_F(FieldRows, AlternateWithActionsGivesEveryRowThenTheNextLot) {
    ASSERT_EQ(Setting_SetBool("Input", "IRS", 1), 1);
    for (const bool accrues : {false, true}) {
        SCOPED_TRACE(accrues ? "accruing" : "no accrual");
        // Each pass needs a new portfolio, because the lots and records of the first pass would
        // otherwise be walked again in the second.
        TearDown();
        SetUp();
        // The reset has also dropped the IRS setting, so it is switched on again before the walk.
        ASSERT_EQ(Setting_SetBool("Input", "IRS", 1), 1);
        Stock("AAA", accrues);
        Stock("BBB");
        PortLot* lot = AddLot(1, "AAA", "100");
        // The shares text of 60 gives the held row a quantity of its own. Together with 30 sold
        // and 10 of BBB, each at the alternate price of 20, the lot comes to 1200 + 600 + 200 =
        // 2000, exactly the IRS value set next.
        std::snprintf(lot->alternate.shares, sizeof lot->alternate.shares, "%s", "60");
        std::snprintf(lot->irs_value, sizeof lot->irs_value, "%s", "2000");
        std::snprintf(lot->irs_accrual, sizeof lot->irs_accrual, "%s", "150");
        AddAction(lot, "AAA", "30", kActionSold);
        AddAction(lot, "BBB", "10", kActionMerger);
        AddLot(2, "BBB", "5");
        const auto rows = Walk(Request(kReportAlternate));
        // Sub-index 0 is the income row, 1 the held row, 2 and up the actions, and -1 the
        // comparison that closes the lot. Without an accrual the walk starts at 1, and the later
        // numbers do not shift down.
        Places expected{{1, 1}, {1, 2}, {1, 3}, {1, -1}, {2, 0}};
        if (accrues) expected.insert(expected.begin(), {1, 0});
        ASSERT_EQ(PlacesOf(rows), expected);
        // Position of the held row in the vector. It moves by one when the income row is present,
        // and the checks below count from it.
        const std::size_t held = accrues ? 1 : 0;
        if (accrues) {
            EXPECT_EQ(rows[0].row->show_na, 0);
            EXPECT_EQ(Text(rows[0], kFieldDescAct), "Held on 03/15/2024");
            // Income is reckoned on the 100 shares held at death, not on the 60 held later: 100 at
            // 2.00 a share is 200.
            EXPECT_EQ(rows[0].row->context->accrual, 200);
        }
        EXPECT_EQ(rows[held].row->shares_changed, 0);
        EXPECT_EQ(Text(rows[held], kFieldShares), "60");
        EXPECT_EQ(Text(rows[held], kFieldPriceVal), "1200.00");
        EXPECT_EQ(Text(rows[held + 1], kFieldDescAct),
                  "Sold on " + Date_Format(kAlternate, kDateMmDdYyyy));
        EXPECT_EQ(Text(rows[held + 2], kFieldCusip), "BBB");
        EXPECT_EQ(Text(rows[held + 2], kFieldPriceVal), "200.00");
        // Comparison: values 1200 + 600 + 200 against 2000, accruals against 150.
        const Walked& comparison = rows[held + 3];
        EXPECT_EQ(Text(comparison, kFieldIrsValVal), "2000.00");
        EXPECT_EQ(Text(comparison, kFieldIrsValDiff), "0.00");
        EXPECT_EQ(Text(comparison, kFieldIrsAccAcc), "150.00");
        // The difference is computed less stated accrual: 200 - 150 = 50.00 with the dividend, and
        // 0 - 150 = -150.00 without it.
        EXPECT_EQ(Text(comparison, kFieldIrsAccDiff), accrues ? "50.00" : "-150.00");
        // The held shares plus the action on the lot's own security differ from 100.
        EXPECT_EQ(rows.back().row->shares_changed, 0);
    }
}

// Uses the same lots as the test above, with a dividend, an own shares text and two actions, so
// that the alternate walk passes through each kind of row. Turning the field texts off must change
// neither the places nor the computed numbers and flags.
TEST_F(FieldRows, ContextOnlyWalkGivesTheSameRowsWithoutFieldTexts) {
    ASSERT_EQ(Setting_SetBool("Input", "IRS", 1), 1);
    Stock("AAA", true);
    Stock("BBB");
    PortLot* lot = AddLot(1, "AAA", "100");
    std::snprintf(lot->alternate.shares, sizeof lot->alternate.shares, "%s", "60");
    std::snprintf(lot->irs_value, sizeof lot->irs_value, "%s", "2000");
    std::snprintf(lot->irs_accrual, sizeof lot->irs_accrual, "%s", "150");
    AddAction(lot, "AAA", "30", kActionSold);
    AddAction(lot, "BBB", "10", kActionMerger);
    AddLot(2, "BBB", "5");
    for (const ReportType type : {kReportDeath, kReportAlternate}) {
        SCOPED_TRACE(type);
        FieldRowRequest request = Request(type);
        const auto filled = Walk(request);
        request.fill_fields = 0;
        const auto bare = Walk(request);
        ASSERT_EQ(PlacesOf(bare), PlacesOf(filled));
        for (std::size_t i = 0; i < bare.size(); ++i) {
            const FieldRow& b = *bare[i].row;
            const FieldRow& f = *filled[i].row;
            ASSERT_TRUE(b.context && f.context);
            EXPECT_EQ(b.context->value, f.context->value);
            EXPECT_EQ(b.context->accrual, f.context->accrual);
            EXPECT_EQ(b.context->value_difference, f.context->value_difference);
            EXPECT_EQ(b.context->accrual_difference, f.context->accrual_difference);
            EXPECT_EQ(b.show_na, f.show_na);
            EXPECT_EQ(b.shares_changed, f.shares_changed);
            // Counts the fields that hold text in the filled row. Without this the test would also
            // pass if neither walk produced any text.
            int filled_fields = 0;
            for (int field = 0; field < kFieldCount; ++field) {
                EXPECT_EQ(Field_LineCount(b, field), 0) << Field_GetName(field);
                filled_fields += Field_LineCount(f, field) > 0;
            }
            EXPECT_GT(filled_fields, 0);
        }
    }
}

TEST_F(FieldRows, AlternateSharesAfterOwnActionsMarkTheRow) {
    Stock("AAA");
    PortLot* lot = AddLot(1, "AAA", "100");
    AddAction(lot, "AAA", "30", kActionSold);
    const auto rows = Walk(Request(kReportAlternate));
    // There is no shares text here, so the first row stands at 0 and no row has sub-index 1, yet
    // the action keeps its number 2. Selling 30 of the lot's own 100 shares leaves 70, and that
    // change sets the mark on the first row.
    ASSERT_EQ(PlacesOf(rows), (Places{{1, 0}, {1, 2}}));
    EXPECT_EQ(rows[0].row->shares_changed, 1);
}

// With neither a shares text nor actions there is no separate row at -1, and the comparison goes
// into the lot's single row. The value is 100 shares at 20 = 2000 against 1900, a difference of
// 100; the accrual is 200 against 150, a difference of 50.
TEST_F(FieldRows, AlternateWithoutSharesTextOrActionsComparesInItsOnlyRow) {
    ASSERT_EQ(Setting_SetBool("Input", "IRS", 1), 1);
    Stock("AAA", true);
    PortLot* lot = AddLot(1, "AAA", "100");
    std::snprintf(lot->irs_value, sizeof lot->irs_value, "%s", "1900");
    std::snprintf(lot->irs_accrual, sizeof lot->irs_accrual, "%s", "150");
    AddLot(2, "AAA", "1");
    const auto rows = Walk(Request(kReportAlternate));
    ASSERT_EQ(PlacesOf(rows), (Places{{1, 0}, {2, 0}}));
    const CalcContext& c = *rows[0].row->context;
    EXPECT_EQ(c.value, 2000);
    EXPECT_EQ(c.accrual, 200);
    EXPECT_EQ(c.comparison_value, 1900);
    EXPECT_EQ(c.value_difference, 100);
    EXPECT_EQ(c.accrual_difference, 50);
    EXPECT_EQ(Text(rows[0], kFieldIrsValDiff), "100.00");
    EXPECT_EQ(Text(rows[0], kFieldIrsAccDiff), "50.00");
}

TEST_F(FieldRows, TreasuryBillOnTheAlternateDateIsOneRow) {
    Put("TBILL", 0, [](Qsip& r) { r.sec_type = kSecTypeTreasuryBill; });
    // The lot has both a shares text and an action, which for a stock would give several rows. The
    // security type alone reduces it to one row at 0, and the walk then goes on to lot 2.
    PortLot* lot = AddLot(1, "TBILL", "10000");
    std::snprintf(lot->alternate.shares, sizeof lot->alternate.shares, "%s", "5000");
    AddAction(lot, "TBILL", "5000", kActionRedeemed);
    AddLot(2, "TBILL", "1");
    EXPECT_EQ(PlacesOf(Walk(Request(kReportAlternate))), (Places{{1, 0}, {2, 0}}));
}

// Distribution Date: the inventory, then a row per action valued on its date; one row per lot
// when asked.
TEST_F(FieldRows, DistributionGivesTheInventoryThenEachAction) {
    const DateSerial distribution = Day(2024, 6, 14);
    const DateSerial sold = Day(2024, 5, 1);
    // Has to be set before Request is called, since that is where the report date is looked up.
    p_->distribution_date = distribution;
    // The security needs a record on the sale date too, because a dated action is valued on its
    // own date and not on the distribution date.
    for (const DateSerial date : {kDeath, distribution, sold}) {
        Put("AAA", date, [&](Qsip& r) {
            r.sec_type = kSecTypeStock;
            Quote(r, date, 30, 30);
        });
    }
    PortLot* lot = AddLot(1, "AAA", "100");
    // AddAction works on the alternate list only, so the distribution actions are added here by
    // hand. Their identifier stays blank, and the sale is still priced from the lot's own
    // security: 25 shares at 30 = 750.00.
    for (const int kind : {kActionSold, kActionOther}) {
        ASSERT_EQ(Lot_AddAction(lot, kReportDistribution), kStatusOk);
        void* data = nullptr;
        ASSERT_EQ(List_Last(lot->distribution.actions, &data), 1);
        auto* action = static_cast<PortAction*>(data);
        std::snprintf(action->shares, sizeof action->shares, "%s", "25");
        action->kind = kind;
        // Only the sale gets a date. The other action is left without one and falls back to the
        // distribution date, as its "Valued on" text shows.
        if (kind == kActionSold) action->date = sold;
    }
    AddLot(2, "AAA", "1");
    const auto rows = Walk(Request(kReportDistribution));
    // Actions are numbered from 1 here, directly after the inventory at 0, whereas in the
    // alternate walk they start at 2.
    ASSERT_EQ(PlacesOf(rows), (Places{{1, 0}, {1, 1}, {1, 2}, {2, 0}}));
    EXPECT_EQ(Text(rows[0], kFieldShares), "100");
    EXPECT_EQ(Text(rows[1], kFieldDescAct), "Sold on 05/01/2024");
    EXPECT_EQ(Text(rows[1], kFieldDateVal), "05/01/2024");
    EXPECT_EQ(Text(rows[1], kFieldPriceVal), "750.00");
    EXPECT_EQ(Text(rows[2], kFieldDescAct), "Valued on 06/14/2024");

    FieldRowRequest one = Request(kReportDistribution);
    // The actions are still on the lot; the flag only keeps the walk from giving rows for them.
    one.one_per_lot = 1;
    EXPECT_EQ(PlacesOf(Walk(one)), (Places{{1, 0}, {2, 0}}));
}

// The size of the factor comes from the two split factors, and a minus sign marks that the second
// record is the older one. Callers must therefore handle the sign before multiplying a price by
// the factor.
TEST_F(FieldRows, PriceFactorAcrossASplitFollowsWhichRecordIsOlder) {
    Qsip a{};
    Qsip b{};
    a.split_factor = 1;
    b.split_factor = 2;
    a.date = kDeath;
    b.date = kAlternate;
    EXPECT_EQ(LotValue_PriceFactor(&a, &b, false), 2);
    b.date = Day(2020, 1, 1);
    EXPECT_EQ(LotValue_PriceFactor(&a, &b, false), -2);
    b.split_factor = 1;
    // The second record is still the older one, but equal split factors give plain 1 without the
    // minus sign. A split factor of zero also ends in 1, so it cannot wipe out a price.
    EXPECT_EQ(LotValue_PriceFactor(&a, &b, true), 1);
    b.split_factor = 0;
    EXPECT_EQ(LotValue_PriceFactor(&a, &b, true), 1);
    a.split_factor = 3;
    b.split_factor = 1;
    b.date = kAlternate;
    // One third is returned rounded to five decimals. The comparison is exact, so an unrounded
    // quotient would fail.
    EXPECT_EQ(LotValue_PriceFactor(&a, &b, true), 0.33333);
}

// Cost Basis in "As-of Date" mode: the basis-date record is older and was split 2-for-1.
TEST_F(FieldRows, CostBasisAsOfDateAcrossASplit) {
    const DateSerial basis = Day(2020, 6, 1);
    Put("AAA", kDeath, [](Qsip& r) {
        r.sec_type = kSecTypeStock;
        r.split_factor = 1;
    });
    Put("AAA", basis, [&](Qsip& r) {
        r.sec_type = kSecTypeStock;
        r.split_factor = 2;
        r.currency = kCurrencyUsd;
        r.close = {basis, 40, 1, kCurrencyUsd};
    });
    PortLot* lot = AddLot(1, "AAA", "10");
    // Points the lot at the older record. Its close of 40 for 10 shares gives 400 in the default
    // mode, where the split is not applied.
    lot->basis_date = basis;
    const auto pricing = Walk(Request(kReportBasis));
    // Changed only after the first walk, so the two results differ by the date mode alone.
    p_->date_mode = kDateModeAsOf;
    const auto as_of = Walk(Request(kReportBasis));
    ASSERT_EQ(pricing.size(), 1u);
    ASSERT_EQ(as_of.size(), 1u);
    EXPECT_EQ(pricing[0].row->context->value, 400);
    // The factor -2 (the basis record is the older): the close price counts twice.
    EXPECT_EQ(as_of[0].row->context->value, 800);
}

// Three ways to print a value of zero: a stock without a price gives the "not available" text, a
// security of the text type gives 0.00, and a transfer within the estate gives dashes.
TEST_F(FieldRows, ZeroPricesPrintNaDashesOrZero) {
    Put("NOPRICE", kDeath, [](Qsip& r) { r.sec_type = kSecTypeStock; });
    Put("NOPRICE", kAlternate, [](Qsip& r) { r.sec_type = kSecTypeStock; });
    Put("ART", kDeath, [](Qsip& r) { r.sec_type = kSecTypeText; });
    AddLot(1, "NOPRICE", "10");
    AddLot(2, "ART", "1");
    const auto death = Walk(Request(kReportDeath));
    ASSERT_EQ(death.size(), 2u);
    EXPECT_EQ(Text(death[0], kFieldPriceVal), "N/A");
    EXPECT_EQ(Text(death[1], kFieldPriceVal), "0.00");

    // The replacement text takes effect at the next walk, without rebuilding the portfolio.
    ASSERT_EQ(Setting_SetString("Format", "NA", "n/a"), 1);
    EXPECT_EQ(Text(Walk(Request(kReportDeath))[0], kFieldPriceVal), "n/a");

    Stock("AAA");
    PortLot* lot = AddLot(3, "AAA", "10");
    // AAA does have a price of 20 on the alternate date, so the dashes come from the kind of the
    // action and not from a missing price. Lot 3 is the last lot, which makes its action the last
    // row.
    AddAction(lot, "AAA", "10", kActionTransferredWithin);
    const auto alternate = Walk(Request(kReportAlternate));
    ASSERT_FALSE(alternate.empty());
    EXPECT_EQ(Text(alternate.back(), kFieldPriceVal), "--");
}

TEST_F(FieldRows, ZeroDividendItemGivesUpItsLine) {
    CalcContext* c = nullptr;
    ASSERT_EQ(Calc_Create(&c), kStatusOk);
    // Takes ownership at once, so the context is released even if a later ASSERT leaves the test
    // early.
    CalcContextPtr owned(c);
    c->sec_type = kSecTypeStock;
    c->shares = 10;
    DivItem zero{};
    DivItem paid{};
    paid.amount = 0.5;
    paid.value = 5;
    paid.ex_date = kDeath;
    c->div_adjustments = {zero, paid};
    c->div_accruals = {zero, zero, paid};
    FieldRow row;
    ASSERT_EQ(Field_FillRow(&row, c, nullptr), kStatusOk);
    EXPECT_EQ(Field_LineCount(row, kFieldDiviAdjDivi), 1);
    EXPECT_EQ(*Field_GetLine(row, kFieldDiviAdjText, 0), "Div");
    EXPECT_EQ(*Field_GetLine(row, kFieldDiviAdjEx, 0), "03/15/2024");
    EXPECT_EQ(Field_LineCount(row, kFieldDiviAccAcc), 1);
    EXPECT_EQ(*Field_GetLine(row, kFieldDiviAccAcc, 0), "5.00");
}

// Both report types give the same places and values, but the context keeps the type that was asked
// for, so later code can still tell them apart. The mean of 10 and 12 prints as 11.000000.
TEST_F(FieldRows, DateOfDeathWithCloseTakesTheDateOfDeathPath) {
    Stock("AAA");
    AddLot(1, "AAA", "10");
    const auto death = Walk(Request(kReportDeath));
    const auto close = Walk(Request(kReportDeathClose));
    ASSERT_EQ(PlacesOf(close), PlacesOf(death));
    EXPECT_EQ(close[0].row->context->report_type, kReportDeathClose);
    EXPECT_EQ(Text(close[0], kFieldPriceVal), Text(death[0], kFieldPriceVal));
    EXPECT_EQ(Text(close[0], kFieldMeanMean), "11.000000");
}

TEST_F(FieldRows, TypeOutsideTheRangeIsRefusedWithoutMovingTheCursor) {
    Stock("AAA");
    AddLot(1, "AAA", "10");
    for (const int type : {7, -1, 16}) {
        FieldRowRequest request = Request(kReportDeath);
        request.type = static_cast<ReportType>(type);
        FieldRowCursor cursor;
        // Gives the cursor a known sub-index, so that any move made despite the refusal would show
        // in the checks below.
        cursor.sub_index = 0;
        FieldRow* row = nullptr;
        EXPECT_EQ(Field_NextRow(&row, request, p_, &cursor, nullptr), kStatusBadArgument) << type;
        EXPECT_EQ(row, nullptr);
        EXPECT_EQ(cursor.lot_index, 0);
        EXPECT_EQ(cursor.sub_index, 0);
    }
}

TEST_F(FieldRows, EachRowKeepsItsOwnThousandsFlag) {
    Put("BIG", kDeath, [](Qsip& r) {
        r.sec_type = kSecTypeStock;
        Quote(r, kDeath, 1000, 1000);
    });
    AddLot(1, "BIG", "1500");
    FieldRowRequest report = Request(kReportDeath);
    report.thousands = 1;
    const FieldRowRequest exported = Request(kReportDeath);
    // Each walk has its own cursor, so both give lot 1, worth 1500 shares at 1000. Both rows are
    // alive when their texts are read, which shows that filling the second row without separators
    // does not alter the first.
    FieldRowCursor a;
    FieldRowCursor b;
    FieldRow* grouped = nullptr;
    FieldRow* plain = nullptr;
    ASSERT_EQ(Field_NextRow(&grouped, report, p_, &a, nullptr), kStatusOk);
    ASSERT_EQ(Field_NextRow(&plain, exported, p_, &b, nullptr), kStatusOk);
    const FieldRowPtr g(grouped);
    const FieldRowPtr p(plain);
    EXPECT_EQ(*Field_GetLine(*g, kFieldPriceVal, 0), "1,500,000.00");
    EXPECT_EQ(*Field_GetLine(*p, kFieldPriceVal, 0), "1500000.00");
}

TEST_F(FieldRows, EstateRulesAskForNoBasisAndIncludedPayments) {
    const FieldRowRules& estate = FieldRow_Rules(0);
    EXPECT_EQ(estate.basis_value, -1);
    EXPECT_EQ(estate.basis_note, 1);
    EXPECT_EQ(estate.basis_as_of, 0);
    EXPECT_EQ(estate.payment, 1);
    // Compares addresses, not contents: an unlisted kind must get the very same entry.
    EXPECT_EQ(&FieldRow_Rules(kApplChanges), &estate);  // a kind without its own entry
    EXPECT_FALSE(estate.lot_basis || estate.lot_basis_date || estate.lot_payment);
    EXPECT_EQ(estate.dates, &Report_GetDatesEstate);
}

// The gift entry takes the basis, its date and the payment choice from the lot; the cost entry
// only the basis date. Both keep the estate constants for every other row.
TEST_F(FieldRows, VariantEntriesNameWhatComesFromTheLot) {
    const struct Row {
        int kind;
        bool lot_basis;
        bool lot_basis_date;
        bool lot_payment;
        ReportDatesRule dates;
    } rows[] = {
        {kApplGift, true, true, true, Report_GetDatesGift},
        {kApplBasis, false, true, false, Report_GetDatesCost},
    };
    for (const Row& row : rows) {
        const FieldRowRules& rules = FieldRow_Rules(row.kind);
        // A kind without an entry would silently get the estate rules, so the kind is checked
        // first to prove that the entry is its own.
        EXPECT_EQ(rules.kind, row.kind);
        EXPECT_EQ(rules.lot_basis, row.lot_basis) << row.kind;
        EXPECT_EQ(rules.lot_basis_date, row.lot_basis_date) << row.kind;
        EXPECT_EQ(rules.lot_payment, row.lot_payment) << row.kind;
        EXPECT_EQ(rules.dates, row.dates) << row.kind;
        EXPECT_EQ(rules.basis_value, -1) << row.kind;
        EXPECT_EQ(rules.payment, 1) << row.kind;
    }
}

// The text must be a plain number from start to end. A thousands separator or trailing letters
// make the whole text count as 0 instead of the leading digits, so "12abc" is not 12. The words
// "nan" and "inf", which the standard C conversion accepts, also give 0.
TEST(FieldRowGift, BasisValueIsTheWholeTextOrZero) {
    const struct Row {
        const char* text;
        double value;
    } rows[] = {
        {"1500", 1500}, {"1500.50", 1500.5}, {"-2.5", -2.5}, {"", 0},    {"1,500", 0},
        {"abc", 0},     {"12abc", 0},        {"nan", 0},     {"inf", 0}, {nullptr, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Field_LotBasisValue(row.text), row.value) << (row.text ? row.text : "null");
    }
}

// The comparison is exact: a difference in case or one trailing space is enough to give 0. A null
// name is allowed and gives 0.
TEST(FieldRowGift, XlsxFlagOfExactlyTheWorkbookNames) {
    const struct Row {
        const char* name;
        int flag;
    } rows[] = {
        {"Excel (XLSX)", 1},
        {"Excel (XLSX, Simple)", 1},
        {"excel (xlsx)", 0},
        {"Excel (XLSX) ", 0},
        {"Excel", 0},
        {"Default", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Field_IsXlsxFormat(row.name), row.flag) << (row.name ? row.name : "null");
    }
}

// The same gift lot notes its basis in the workbook and not in the printed report; the cost
// row carries the lot's basis date, the estate row none.
TEST_F(FieldRows, GiftBasisNotedOnlyForTheWorkbook) {
    Stock("AAA");
    PortLot* lot = AddLot(1, "AAA", "10");
    std::snprintf(lot->gift_basis, sizeof lot->gift_basis, "%s", "1500");
    lot->basis_date = kDeath - 65;
    const std::string note =
        "Lot basis: $1,500.00 as-of " + std::string(Date_Format(kDeath - 65, kDateMmDdYyyy));
    // Looks for the complete note among all notes of the context, so its position does not matter
    // but the amount, the separators and the date must all match.
    const auto has_note = [&](const CalcContext* c) {
        for (const std::string& n : c->notes) {
            if (n == note) return true;
        }
        return false;
    };
    const struct Row {
        const char* name;
        // The three entry points share one signature, so a single table can run the same lot and
        // request through each of them.
        decltype(&Field_NextRow) next;
        const char* format;
        bool noted;
        DateSerial basis_date;
    } rows[] = {
        {"gift workbook", Field_NextRowGift, "Excel (XLSX)", true, kDeath - 65},
        {"gift simple workbook", Field_NextRowGift, "Excel (XLSX, Simple)", true, kDeath - 65},
        {"gift report", Field_NextRowGift, nullptr, false, kDeath - 65},
        {"cost workbook", Field_NextRowCost, "Excel (XLSX)", false, kDeath - 65},
        {"estate workbook", Field_NextRow, "Excel (XLSX)", false, 0},
    };
    for (const Row& row : rows) {
        FieldRowRequest request = Request(kReportGift);
        request.format_name = row.format;
        FieldRowCursor cursor;
        FieldRow* raw = nullptr;
        ASSERT_EQ(row.next(&raw, request, p_, &cursor, nullptr), kStatusOk) << row.name;
        const FieldRowPtr r(raw);
        ASSERT_TRUE(r->context) << row.name;
        EXPECT_EQ(has_note(r->context.get()), row.noted) << row.name;
        EXPECT_EQ(r->context->basis_date, row.basis_date) << row.name;
        // The lot has been used up by its one row, so the cursor already points to the next lot.
        EXPECT_EQ(cursor.lot_index, 1) << row.name;
    }
}

// A rate of 0 stands for a missing rate, while dollars at rate 1 need no note. When one sentence
// covers both sides it goes into the value text, and the accrual text stays empty so that nothing
// is said twice. The accrual text is used only when the accrual side alone has something to
// report.
TEST(CurrencyNotes, StatesOfValuesAndAccruals) {
    // Currency names are looked up instead of written out, so the expected sentences follow the
    // currency table.
    const int eur = Currency_FromText("EUR");
    const int gbp = Currency_FromText("GBP");
    const std::string euro = Currency_GetName(eur, "");
    const std::string pound = Currency_GetName(gbp, "");
    const struct {
        const char* name;
        int value_currency;
        double value_rate;
        int accrual_currency;
        double accrual_rate;
        bool same_date;
        std::string value;
        std::string accrual;
    } cases[] = {
        {"dollars", kCurrencyUsd, 1, kCurrencyUsd, 1, true, "", ""},
        {"both adjusted, one date", eur, 1.1, eur, 1.1, true,
         "Values adjusted by 1.100000 for " + euro + " rate", ""},
        {"both adjusted, two dates", eur, 1.1, eur, 1.2, false,
         "Values adjusted by 1.100000, accruals by 1.200000 for " + euro + " rate", ""},
        {"two currencies", eur, 1.1, gbp, 1.3, true,
         "Values adj'd by 1.100000 for " + euro + " rate, accruals by 1.300000 for " + pound, ""},
        {"values only", eur, 1.1, kCurrencyUsd, 1, true,
         "Values adjusted by 1.100000 for " + euro + " rate", ""},
        {"no rate for accruals", kCurrencyUsd, 1, eur, 0, true, "",
         "No " + euro + " exchange rate on accrual date"},
        {"no currency on either date", 0, 0, 0, 0, false,
         "No currency set for valuation or accrual dates", ""},
        {"no rate, two currencies, two dates", gbp, 0, eur, 0, false,
         "No " + euro + " rate for accrual date, or " + pound + " rate for valuation date", ""},
        {"index", kCurrencyIndex, 1, kCurrencyIndex, 1, true, "", ""},
    };
    for (const auto& c : cases) {
        CalcContext* raw = nullptr;
        ASSERT_EQ(Calc_Create(&raw), kStatusOk);
        CalcContextPtr context(raw);
        raw->value_converted = 1;
        raw->accrual_converted = 1;
        raw->value_currency = c.value_currency;
        raw->value_rate = c.value_rate;
        raw->accrual_currency = c.accrual_currency;
        raw->accrual_rate = c.accrual_rate;
        raw->valuation_date = kDeath;
        // A false same_date moves the accrual date to just before the valuation date. Only then do
        // the sentences mention two rates for one currency.
        raw->accrual_date = c.same_date ? kDeath : kDeath - 1;
        const CurrencyNotes notes = Export_CurrencyNotes(raw);
        EXPECT_EQ(notes.value, c.value) << c.name;
        EXPECT_EQ(notes.accrual, c.accrual) << c.name;
    }
    EXPECT_EQ(Export_CurrencyNotes(nullptr).value, "");
}
