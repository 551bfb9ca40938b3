/*
 * Checks how the estate, gift and cost policies treat a split factor, a close price and income.
 * Set-up steps are called directly and again through the entries Calc_AppraisalValue and
 * Calc_BasisValue, so a step and the policy that selects it must agree. NewContext replaces the
 * policy that Calc_Create took from the registered program, so a case can choose its kind without
 * touching the registration. The last test does change that registration, which outlives a test,
 * and the tear-down puts it back.
 */
#include "engine/calc_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/calc.h"
#include "engine/calc_lot.h"
#include "engine/calc_price.h"
#include "engine/tests/calc_fixture.h"
#include "foundation/appl.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"

namespace {

using calc_test::Day;
using calc_test::MakeRecord;

using SetUpStep = StatusCode (*)(CalcContext*, const Qsip*, double, double, double, const char*,
                                 const char*, const char*);

// Links the name used in a test table to the program kind, which selects a policy, and to the
// set-up function expected to run for that kind.
struct NamedPolicy {
    const char* name;
    int kind;
    SetUpStep set_up;
};

const NamedPolicy kPolicies[] = {
    {"estate", kApplEstate, Calc_InitLot},
    {"gift", kApplGift, Calc_InitLotGift},
    {"cost", kApplBasis, Calc_InitLotCost},
};

// Returns an owned context with the policy of the given kind, whatever program is registered.
// Creation is checked with EXPECT because gtest's ASSERT macros need a function that returns void.
CalcContextPtr NewContext(int kind) {
    CalcContext* made = nullptr;
    EXPECT_EQ(Calc_Create(&made), kStatusOk);
    CalcContextPtr c(made);
    c->policy = Calc_PolicyFor(kind);
    return c;
}

class CalcPolicyTest : public calc_test::CalcSettingsFixture {
protected:
    // A case that registers another program leaves the estate program for the later cases.
    void TearDown() override {
        (void)Appl_SetIdentity(kApplEstate, "Test", "Test", "9.2.0", "9.2.0", "", nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
        // This override replaces the base tear-down, which therefore has to be called by hand.
        calc_test::CalcSettingsFixture::TearDown();
    }

    const DateSerial day_ = Day(2024, 6, 14);
    // Currency 1 at rate 1.0 keeps the expected values free of conversion: they are plain price
    // times shares.
    const CurrRate usd_{1, Day(2024, 6, 14), 1.0};
};

// Every policy's set-up for the factors a row builder hands over: the step found by its name
// and the same step reached through an entry (type 3: the factor to the set-up, 1 to the close).
TEST_F(CalcPolicyTest, SetUpStepsBySplitFactorAndPolicy) {
    // A negative factor undoes a split: -0.5 reverses a 2-for-1 and is stored as 0.5. Estate
    // applies it to the shares, 100 x 2 = 200 or 100 x 0.5 = 50; gift and cost keep 100 and store
    // the factor. Factors 0 and 1 both mean no split and store 1.
    const struct {
        const char* policy;
        double factor;
        double shares;
        double split_factor;
        const char* note;  // the one split note, or null
    } cases[] = {
        {"estate", 2, 200, 2, "Shares on valuation date adjusted for 2-for-1 split"},
        {"estate", -0.5, 50, 0.5, "Shares on valuation date adjusted for 2-for-1 split, reversed"},
        {"estate", 0, 100, 1, nullptr},
        {"estate", 1, 100, 1, nullptr},
        {"gift", 2, 100, 2, nullptr},
        {"gift", -0.5, 100, 0.5, nullptr},
        {"gift", 0, 100, 1, nullptr},
        {"gift", 1, 100, 1, nullptr},
        {"cost", 2, 100, 2, "Price adjusted up for 2-for-1 capital change"},
        {"cost", -0.5, 100, 0.5, "Price adjusted down for 1-for-2 capital change"},
        {"cost", 0, 100, 1, nullptr},
        {"cost", 1, 100, 1, nullptr},
    };
    Qsip q = MakeRecord("SPLT", kSecTypeStock, day_);
    q.close = {day_, 41, 0, 1};
    for (const auto& row : cases) {
        const NamedPolicy* policy = nullptr;
        for (const NamedPolicy& p : kPolicies) {
            if (std::string(p.name) == row.policy) policy = &p;
        }
        ASSERT_NE(policy, nullptr);
        const std::string label = std::string(row.policy) + " f=" + std::to_string(row.factor);
        const std::vector<std::string> notes =
            row.note ? std::vector<std::string>{row.note} : std::vector<std::string>{};

        // The context has the estate policy even for the gift and cost steps, so the result must
        // come from the step and not from the context's policy.
        CalcContextPtr direct = NewContext(kApplEstate);
        ASSERT_EQ(policy->set_up(direct.get(), &q, 100, row.factor, 0, "", "", ""), kStatusOk);
        EXPECT_EQ(direct->shares, row.shares) << label;
        EXPECT_EQ(direct->split_factor, row.split_factor) << label;
        EXPECT_EQ(direct->split_notes, notes) << label;

        CalcContextPtr entry = NewContext(policy->kind);
        ASSERT_EQ(Calc_AppraisalValue(entry.get(), &q, &usd_, 100, row.factor, 0, 0, "", "", "", 0),
                  kStatusOk);
        EXPECT_EQ(entry->shares, row.shares) << label;
        EXPECT_EQ(entry->split_factor, row.split_factor) << label;
        EXPECT_EQ(entry->split_notes, notes) << label;
        // The close of 41 is not multiplied by the factor: with factor 2, estate gives 41 x 200 =
        // 8200 and gift 41 x 100 = 4100.
        EXPECT_EQ(entry->value, 41 * row.shares) << label;
    }
}

// Type 4 adjusts the close price once under every policy; the cost set-up receives the factor
// too, so its note survives, while the estate set-up gets 1 and notes nothing.
TEST_F(CalcPolicyTest, BasisEntryAdjustsThePriceOnceAndKeepsTheCostNote) {
    // Price times factor times 100 shares: 80 x 0.5 x 100 = 4000 and 80 x 2 x 100 = 16000. For the
    // cost kind -0.5 and 0.5 mean the same. A price adjusted twice would show as 2000 or 32000.
    const struct {
        const char* policy;
        int kind;
        double factor;
        double value;
        const char* note;
    } cases[] = {
        {"estate", kApplEstate, -0.5, 4000, nullptr},
        {"cost", kApplBasis, -0.5, 4000, "Price adjusted down for 1-for-2 capital change"},
        {"cost", kApplBasis, 0.5, 4000, "Price adjusted down for 1-for-2 capital change"},
        {"cost", kApplBasis, 2, 16000, "Price adjusted up for 2-for-1 capital change"},
        {"cost", kApplBasis, 1, 8000, nullptr},
    };
    Qsip q = MakeRecord("SPLT", kSecTypeStock, day_);
    q.close = {day_, 80, 0, 1};
    q.income = 0.40;
    for (const auto& row : cases) {
        const std::string label = std::string(row.policy) + " f=" + std::to_string(row.factor);
        CalcContextPtr c = NewContext(row.kind);
        ASSERT_EQ(Calc_BasisValue(c.get(), &q, &usd_, 100, row.factor, 0, 0, "", "", "", 0),
                  kStatusOk);
        EXPECT_EQ(c->shares, 100) << label;
        EXPECT_EQ(c->value, row.value) << label;
        const std::vector<std::string> notes =
            row.note ? std::vector<std::string>{row.note} : std::vector<std::string>{};
        EXPECT_EQ(c->split_notes, notes) << label;
        // The estate policy adds 0.40 x 100 = 40 of income; the cost policy adds none.
        EXPECT_EQ(c->income, row.kind == kApplEstate ? 40.0 : 0.0) << label;
    }
}

// The gift close step leaves what the context held of income for a stock and a bond, and
// still refuses a security without a close.
TEST_F(CalcPolicyTest, GiftCloseStepLeavesTheIncomeUntouched) {
    Qsip stock = MakeRecord("STOCK", kSecTypeStock, day_);
    stock.close = {day_, 25, 0, 1};
    stock.income = 0.8;
    Qsip bond = MakeRecord("99887TAB", kSecTypeCorporateBond, day_);
    bond.close = {day_, 98.75, 0, 1};
    bond.rate = 6;
    bond.maturity_date = Day(2030, 1, 1);
    // Bonds are priced per hundred of face: 10000 x 98.75 / 100 = 9875, against 100 x 25 = 2500
    // for the stock.
    const struct {
        const char* name;
        const Qsip* record;
        double shares;
        double value;
    } cases[] = {{"stock", &stock, 100, 2500}, {"bond", &bond, 10000, 9875}};
    for (const auto& row : cases) {
        CalcContext c = calc_test::ContextFor(*row.record, row.shares, day_);
        c.report_type = kReportAppraisal;
        // Marker amounts that the records would not produce: the stock would earn 0.8 x 100 = 80
        // and the bond 6% of 10000 = 600. Finding them unchanged shows that income was neither
        // added nor reset.
        c.income = 7.25;
        c.income_total = 11.5;
        ASSERT_EQ(Calc_CloseValueGift(&c, row.record, 1), kStatusOk) << row.name;
        EXPECT_EQ(c.value, row.value) << row.name;
        EXPECT_EQ(c.income, 7.25) << row.name;
        EXPECT_EQ(c.income_total, 11.5) << row.name;
    }

    // The record has income but no close, so the step returns -202 and the income stays at 0.
    Qsip none = MakeRecord("STOCK", kSecTypeStock, day_);
    none.income = 0.8;
    CalcContext n = calc_test::ContextFor(none, 100, day_);
    n.report_type = kReportAppraisal;
    EXPECT_EQ(Calc_CloseValueGift(&n, &none, 1), -202);
    EXPECT_STREQ(n.price_info, "No close information");
    EXPECT_EQ(n.income, 0);
}

// A fresh context carries the running program's row of the table.
TEST_F(CalcPolicyTest, CreateCopiesTheRunningKindsPolicy) {
    const struct {
        int kind;
        CalcSplitMode split_mode;
        bool close_adds_income;
    } cases[] = {
        {kApplEstate, CalcSplitMode::AdjustShares, true},
        {kApplBasis, CalcSplitMode::KeepSharesNotePrice, false},
        {kApplChanges, CalcSplitMode::AdjustShares, true},
        {kApplGift, CalcSplitMode::KeepShares, false},
    };
    for (const auto& row : cases) {
        // The identity must be set before Calc_Create, since the policy is copied into the context
        // at creation.
        ASSERT_EQ(Appl_SetIdentity(row.kind, "Test", "Test", "9.2.0", "9.2.0", "", nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr),
                  kStatusOk);
        CalcContext* made = nullptr;
        ASSERT_EQ(Calc_Create(&made), kStatusOk);
        CalcContextPtr c(made);
        EXPECT_EQ(c->policy.split_mode, row.split_mode) << row.kind;
        EXPECT_EQ(c->policy.closeAddsIncome, row.close_adds_income) << row.kind;
    }
}

}  // namespace
