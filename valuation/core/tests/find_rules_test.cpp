// The Find dialog's search: the text criterion over identifiers and names, the price, warning,
// extraction and duplicate criteria with their scope, and the walk that wraps around.
#include "valuation/core/find_rules.h"

#include "valuation/core/tests/grid_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test fills the inherited portfolio with lots, runs a search through Press and compares the
// returned row and message line with the expected ones. Rows count from 0 while the line counts
// lots from 1, so row 1 reads as Lot 2. The restart flag lives in the fixture and goes to the
// search by address, so it carries over from one press to the next. A test that wants independent
// searches sets it back to true between them.
class FindRules : public GridRules {
protected:
    // The search covers 100 rows, far more than a test fills. It clears restart through the
    // pointer, so a second Press in the same test goes on from current instead of starting afresh.
    FindResult Press(int criterion, const std::string& text = {}, int scope = kFindScopeBoth,
                     int current = 0) {
        FindRequest request;
        request.criterion = criterion;
        request.scope = scope;
        request.text = text;
        request.rows = 100;
        return Find_Search(portfolio.get(), model->Counts(), request, current, &restart);
    }
    // A lot with both statuses priced unless given.
    PortLot* Priced(const char* identifier, int death = kPricePriced,
                    int alternate = kPricePriced) {
        PortLot* lot = Lot(identifier);
        lot->price_status_death = death;
        lot->price_status_alternate = alternate;
        return lot;
    }
    bool restart = true;
};

TEST_F(FindRules, TextMatchesRecordIdentifierRecordNameOrLotNameWithoutCase) {
    Priced("AAA");
    PortLot* named = Priced("BBB");
    // This lot gets no record here, so its own name is what the text can match. The expected line
    // shows the & doubled, although the stored name has one.
    Str_Copy(named->name, "Smith & Wesson", sizeof named->name);
    Priced("CCC");
    Str_Copy(Record("CCC", 0)->name, "Example Holdings", sizeof(Qsip::name));
    Priced("DDD");
    Record("DDD", 0);
    const struct {
        const char* text;
        int row;
        const char* line;
    } cases[] = {
        {"aa", 0, "Found at Lot 1: \"AAA\""},  // no record: the identifier alone
        {"WESSON", 1, "Found at Lot 2: \"Smith && Wesson\""},
        {"holdings", 2, "Found at Lot 3: \"Example Holdings\""},
        {"ddd", 3, "Found at Lot 4: \"DDD\""},
        {"zzz", -1, "Nothing found..."},
    };
    for (const auto& c : cases) {
        // Without this the search would go on from the state the previous case left, and the
        // result would depend on the order of the cases.
        restart = true;
        const FindResult result = Press(kFindText, c.text);
        EXPECT_EQ(result.row, c.row) << c.text;
        EXPECT_EQ(result.line, c.line) << c.text;
    }
}

TEST_F(FindRules, TwoPressesWithOneMatchFindItTwice) {
    Priced("AAA");
    Priced("BBB");
    Priced("CCC");
    const FindResult first = Press(kFindText, "bbb", kFindScopeBoth, 0);
    EXPECT_FALSE(restart);
    EXPECT_EQ(first.row, 1);
    // BBB is the sole match and restart is now false, so the walk passes the later rows, wraps to
    // row 0 and comes to row 1 last. It must still examine that row, or the second press would
    // find nothing.
    const FindResult second = Press(kFindText, "bbb", kFindScopeBoth, first.row);
    EXPECT_EQ(second.row, 1);
    EXPECT_EQ(second.line, "Found at Lot 2: \"BBB\"");
}

TEST_F(FindRules, RestartExaminesTheCurrentRowFirstElseLast) {
    Priced("AAA", kPriceNotPriced);
    Priced("BBB", kPriceNotPriced);
    // Both lots match, so the row found shows where the walk began. With restart true, row 0 comes
    // first. The next press has the same current row but restart false, so row 0 goes last and row
    // 1 is found.
    EXPECT_EQ(Press(kFindFailedPrice, {}, kFindScopeBoth, 0).row, 0);
    EXPECT_EQ(Press(kFindFailedPrice, {}, kFindScopeBoth, 0).row, 1);
    EXPECT_EQ(Press(kFindFailedPrice, {}, kFindScopeBoth, 1).row, 0);
}

TEST_F(FindRules, AnyProblemAppendsFailedExtractionThenDuplicate) {
    Priced("AAA");
    PortLot* lot = Priced("DUP", kPriceNotPriced, kPricePriced);
    lot->extraction = kExtractionFailed;
    // The second DUP makes the identifier a duplicate. Row 2 therefore matches too, but row 1
    // comes first in the walk and is the one reported.
    Priced("DUP");
    const FindResult result = Press(kFindAnyProblem);
    EXPECT_EQ(result.row, 1);
    EXPECT_EQ(result.line,
              "Found at Lot 2: Failed price for DOD, failed extraction, duplicate identifier");
}

// When both dates in the scope have the status, the text carries no date. When one has it, the
// text names that date, as DOD or Alt.
TEST_F(FindRules, PriceStatusTextsByScope) {
    const struct {
        int criterion;
        int scope;
        int death;
        int alternate;
        const char* found;  // null: nothing
    } cases[] = {
        {kFindOldPrice, kFindScopeAlternate, kPriceOffTradingDays, kPricePriced, nullptr},
        {kFindOldPrice, kFindScopeDeath, kPriceOffTradingDays, kPricePriced, "Old price for DOD"},
        {kFindOldPrice, kFindScopeBoth, kPriceOffTradingDays, kPriceOffTradingDays, "Old price"},
        {kFindOldPrice, kFindScopeBoth, kPricePriced, kPriceOffTradingDays, "Old price for Alt"},
        {kFindUnpriced, kFindScopeBoth, kPriceNotEvaluated, kPricePriced, "Unpriced for DOD"},
        {kFindUserPriced, kFindScopeBoth, kPriceUser, kPriceUser, "User price"},
        {kFindFailedPrice, kFindScopeDeath, kPricePriced, kPriceNotPriced, nullptr},
        {kFindAnyProblem, kFindScopeAlternate, kPriceNotPriced, kPriceNotEvaluated,
         "Unpriced for Alt"},
        {kFindAnyProblem, kFindScopeBoth, kPricePriced, kPricePriced, nullptr},
        // A lot without any status is no match for a date outside the scope.
        {kFindUserPriced, kFindScopeAlternate, kPriceNone, kPriceNone, nullptr},
    };
    PortLot* lot = Priced("AAA");
    for (const auto& c : cases) {
        lot->price_status_death = c.death;
        lot->price_status_alternate = c.alternate;
        restart = true;
        const FindResult result = Press(c.criterion, {}, c.scope);
        const std::string want =
            c.found ? std::string("Found at Lot 1: ") + c.found : "Nothing found...";
        EXPECT_EQ(result.line, want) << c.criterion << " scope " << c.scope;
    }
}

TEST_F(FindRules, WarningsComeBeforeStatusesAndIgnoreTheScope) {
    PortLot* lot = Priced("AAA", kPriceNotPriced);
    lot->par_warning = "Par warning";
    // The failed price is for the date of death and the scope is the alternate date, yet the par
    // warning is found.
    EXPECT_EQ(Press(kFindWarning, {}, kFindScopeAlternate).line, "Found at Lot 1: Par warning");
    lot->inventory_warning = "Inventory warning";
    restart = true;
    EXPECT_EQ(Press(kFindAnyProblem).line, "Found at Lot 1: Inventory warning");
}

TEST_F(FindRules, ExtractionAndDuplicateCriteriaFindExactlyTheirLots) {
    Priced("AAA");
    Priced("BBB")->extraction = kExtractionFailed;
    Priced("CCC")->extraction = kExtractionPending;
    Priced("DDD");
    Priced("DDD");
    std::vector<int> extraction;
    std::vector<int> duplicate;
    // Starting at each row in turn shows the exact set of matches. The pending lot is never found,
    // so extraction gives 1 from everywhere. The duplicates are rows 3 and 4: a restart at 4
    // examines row 4 first, the others reach 3 first.
    for (int current : {0, 1, 2, 3, 4}) {
        restart = true;
        extraction.push_back(Press(kFindFailedExtraction, {}, kFindScopeBoth, current).row);
        restart = true;
        duplicate.push_back(Press(kFindDuplicate, {}, kFindScopeBoth, current).row);
    }
    EXPECT_EQ(extraction, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(duplicate, (std::vector<int>{3, 3, 3, 3, 4}));
}

TEST_F(FindRules, NoLotsFindNothing) {
    const FindResult result = Press(kFindAnyProblem);
    EXPECT_EQ(result.row, -1);
    EXPECT_EQ(result.line, "Nothing found...");
}

}  // namespace
