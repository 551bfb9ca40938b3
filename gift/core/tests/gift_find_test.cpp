// The gift program's Find rules: one status per lot, so every price result names the status
// alone, and the criteria list's width over the place of the hidden controls.
#include "gift/core/gift_find.h"

#include "valuation/core/tests/grid_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the portfolio search with the gift profile's one-status flag over the shared grid fixture's
// portfolio and the model's identifier counts.
class GiftFindRules : public GridRules {
protected:
    FindResult Press(int criterion) {
        FindRequest request;
        request.criterion = criterion;
        request.scope = -1;  // the empty scope list has no selection
        request.one_status = GiftFind_Profile().one_status;
        request.rows = 100;
        // Find_Search gets this flag by pointer, so it is set again before each call; every Press
        // is then a fresh search that doesn't depend on the one before.
        restart = true;
        return Find_Search(portfolio.get(), model->Counts(), request, 0, &restart);
    }
    bool restart = true;
};

TEST(GiftFindProfile, HasNoScopesAndOneStatus) {
    EXPECT_EQ(GiftFind_Profile().scopes[0], nullptr);
    EXPECT_TRUE(GiftFind_Profile().one_status);
    EXPECT_FALSE(Find_EstateProfile().one_status);
    EXPECT_STREQ(Find_EstateProfile().scopes[2], "Alt Report");
}

// The alternate status is stale run-time state in a one-date program: it never decides.
TEST_F(GiftFindRules, PriceResultsNameTheOneStatusWithoutDateSuffix) {
    const struct {
        int criterion;
        int status;
        int alternate;
        const char* found;  // null: nothing
    } cases[] = {
        {kFindUnpriced, kPriceNotEvaluated, kPricePriced, "Unpriced"},
        {kFindFailedPrice, kPriceNotPriced, kPriceNone, "Failed price"},
        {kFindOldPrice, kPriceOffTradingDays, kPriceNotPriced, "Old price"},
        {kFindUserPriced, kPriceUser, kPricePriced, "User price"},
        {kFindAnyProblem, kPriceNotEvaluated, kPricePriced, "Unpriced"},
        {kFindAnyProblem, kPriceNotPriced, kPriceNotPriced, "Failed price"},
        {kFindAnyProblem, kPricePriced, kPriceNotPriced, nullptr},
        {kFindAnyProblem, kPriceUser, kPriceNotEvaluated, nullptr},
        {kFindOldPrice, kPricePriced, kPriceOffTradingDays, nullptr},
    };
    // Three different identifiers keep the duplicate check out of the any-problem cases, and the
    // order of adding makes BBB the "Lot 2" of the expected lines.
    Lot("AAA");
    PortLot* lot = Lot("BBB");
    Lot("CCC");
    // The neighbours are priced under both statuses, so only BBB can give a result.
    for (PortLot* each : List_Items<PortLot>(portfolio->lots))
        each->price_status_death = each->price_status_alternate = kPricePriced;
    // Both statuses of BBB are rewritten for each case. With an old-price search, a priced lot
    // whose alternate status is off trading days must give "Nothing found...". A user price isn't
    // a problem for the any-problem search either.
    for (const auto& c : cases) {
        lot->price_status_death = c.status;
        lot->price_status_alternate = c.alternate;
        const FindResult result = Press(c.criterion);
        const std::string want =
            c.found ? std::string("Found at Lot 2: ") + c.found : "Nothing found...";
        EXPECT_EQ(result.line, want) << c.criterion << " status " << c.status;
    }
}

TEST_F(GiftFindRules, AnyProblemStillAppendsExtractionAndDuplicate) {
    PortLot* lot = Lot("DUP");
    lot->price_status_death = kPriceOffTradingDays;
    lot->extraction = kExtractionFailed;
    // The second lot is priced and only shares the identifier, so the old price and the failed
    // extraction come from lot 1 alone.
    Lot("DUP")->price_status_death = kPricePriced;
    EXPECT_EQ(Press(kFindAnyProblem).line,
              "Found at Lot 1: Old price, failed extraction, duplicate identifier");
}

TEST(GiftFindWidth, EveryCriterionButTheFirstCoversTheHiddenControls) {
    EXPECT_EQ(GiftFind_CriteriaWidth(kFindText, 180, 100), 180);
    // Relies on the criteria from user priced to duplicate having consecutive values. The expected
    // 289 is 180 + 100 + 9.
    for (int criterion = kFindUserPriced; criterion <= kFindDuplicate; ++criterion)
        EXPECT_EQ(GiftFind_CriteriaWidth(criterion, 180, 100), 289) << criterion;
}

}  // namespace
