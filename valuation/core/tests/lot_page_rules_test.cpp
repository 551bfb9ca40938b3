// The lot pages' rows, marks, tab marks, buttons and the missing-date message.
#include "valuation/core/lot_page_rules.h"

#include "engine/lots.h"
#include "valuation/core/tests/lot_fixture.h"

#include <gtest/gtest.h>

namespace {

using lot_fixture::D;
using lot_fixture::Fixture;

// Tests the rules behind the lot pages. LotPage_ReadRows turns one report kind of a lot into rows:
// row 0 is the lot's own holding and the actions follow from row 1. Each row carries an edit,
// which LotPage_RowText formats, and a mark, and LotPage_TabMarked sums up the marks for the tab.
// The buttons depend only on the action count and the selected row, so a page's count has to come
// from LotPage_ActionCount. Pages whose date is missing are refused with a message.
TEST(LotPageRulesTest, ButtonsByRowAndActionCount) {
    struct Row {
        const char* name;
        // Row 0 is the holding and can be neither deleted nor moved; -1 means no selection. Moving
        // up needs row 2 or more, since row 1 would land on the holding, and moving down needs a
        // row below count. The date of death page passes a count above the limit, which switches
        // Add off without a rule of its own.
        int count, row;
        bool add, del, up, down;
    } rows[] = {
        {"date of death page, its one row", kLotPageMaxActions + 1, 0, false, false, false, false},
        {"no actions, row 0", 0, 0, true, false, false, false},
        {"three actions, row 0", 3, 0, true, false, false, false},
        {"three actions, row 1 cannot move up", 3, 1, true, true, false, true},
        {"three actions, row 2", 3, 2, true, true, true, true},
        {"three actions, the last cannot move down", 3, 3, true, true, true, false},
        {"49 actions allow one more", 49, 0, true, false, false, false},
        {"50 actions stop Add", 50, 0, false, false, false, false},
        {"more than 51 from a file", 60, 60, false, true, true, false},
        {"no selection", 3, -1, true, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const LotPageButtons b = LotPage_Buttons(r.count, r.row);
        EXPECT_EQ(b.add, r.add);
        EXPECT_EQ(b.del, r.del);
        EXPECT_EQ(b.up, r.up);
        EXPECT_EQ(b.down, r.down);
    }
}

TEST(LotPageRulesTest, MarkRules) {
    const DateSerial death = D("2024-01-15");
    const DateSerial alternate = D("2024-07-15");
    const DateSerial distribution = D("2024-03-01");
    // An acquisition date of 0 means none and is not checked. The date of death bounds an action's
    // date only on the alternate page, but its acquisition date on the distribution page as well.
    struct Row {
        const char* name;
        ReportType kind;
        int row;
        int action;
        const char* shares;
        DateSerial date, acquired;
        bool marked;
    } rows[] = {
        {"held row in range", kReportAlternate, 1, kActionHeld, "10", alternate, 0, false},
        {"alternate action before the date of death", kReportAlternate, 1, kActionSold, "10",
         D("2024-01-14"), 0, true},
        {"alternate action after the alternate date", kReportAlternate, 1, kActionSold, "10",
         D("2024-07-16"), 0, true},
        {"distribution action before the date of death is not marked", kReportDistribution, 1,
         kActionSold, "10", D("2024-01-14"), 0, false},
        {"action acquired after the page date", kReportDistribution, 1, kActionHeld, "10",
         distribution, D("2024-03-02"), true},
        {"action acquired before the date of death", kReportDistribution, 1, kActionHeld, "10",
         distribution, D("2023-01-02"), true},
        {"the inventory row ignores the acquisition date", kReportDistribution, 0, kActionHeld,
         "10", distribution, D("2025-01-01"), false},
        {"sold with zero shares", kReportDistribution, 1, kActionSold, "0", distribution, 0, true},
        {"sold with shares 0.00", kReportDistribution, 1, kActionSold, "0.00", distribution, 0,
         true},
        {"merged with zero shares is a holding", kReportDistribution, 1, kActionMerger, "0",
         distribution, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared first, so fields a case does not set are zero and cannot cause a mark.
        InventoryEdit e{};
        e.kind = r.action;
        std::strcpy(e.shares, r.shares);
        e.date = r.date;
        e.acquisition_date = r.acquired;
        // The page date is the upper limit: an action on it is in range, one a day later is
        // marked.
        const DateSerial page = r.kind == kReportAlternate ? alternate : distribution;
        EXPECT_EQ(LotPage_RowMarked(r.kind, r.row, e, death, page), r.marked);
    }
}

TEST(LotPageRulesTest, RowsOfAPageWithTextsMarksAndTabMark) {
    Fixture f;
    f.AddAction(kReportAlternate, kActionSold, "40", D("2024-03-10"));
    f.AddAction(kReportAlternate, kActionSpinOff, "5", 0, "037833100");
    f.AddAction(kReportAlternate, kActionTransferredWithin, "0", D("2024-01-10"));

    // The date of death page has no actions, so the three added above must not show up here.
    const std::vector<LotPageRow> death = LotPage_ReadRows(f.lot, f.portfolio.get(), kReportDeath);
    ASSERT_EQ(death.size(), 1u);
    EXPECT_EQ(LotPage_RowText(death[0].edit), "\tHeld\tIBM\t100\t01/15/2024");
    EXPECT_FALSE(LotPage_TabMarked(death));

    const std::vector<LotPageRow> rows =
        LotPage_ReadRows(f.lot, f.portfolio.get(), kReportAlternate);
    // The holding plus three actions.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(LotPage_RowText(rows[0].edit), "\tHeld\tIBM\t100\t07/15/2024");
    EXPECT_EQ(LotPage_RowText(rows[1].edit), "\tSold\tIBM\t40\t03/10/2024");
    // An action without a date shows the page date.
    EXPECT_EQ(LotPage_RowText(rows[2].edit), "\tSpun-Off\t037833100\t5\t07/15/2024");
    EXPECT_EQ(LotPage_RowText(rows[3].edit), "\tTrans'd Within\tIBM\t0\t01/10/2024");
    // Only the last action is marked: 01/10/2024 is before the date of death, 01/15/2024. The one
    // without a date is judged by the page date and passes.
    EXPECT_EQ((std::vector<bool>{rows[0].marked, rows[1].marked, rows[2].marked, rows[3].marked}),
              (std::vector<bool>{false, false, false, true}));
    // One marked row is enough for the tab.
    EXPECT_TRUE(LotPage_TabMarked(rows));
    EXPECT_EQ(LotPage_ActionCount(f.lot, kReportAlternate), 3);
    // One more than the 50 actions allowed, the count that keeps Add off on this page.
    EXPECT_EQ(LotPage_ActionCount(f.lot, kReportDeath), 51);
}

// The limit of 50 stops Add but does not cut the list: 60 actions give 61 rows with the holding,
// so none is hidden from the user.
TEST(LotPageRulesTest, AnInventoryLongerThanAddAllowsShowsEveryRow) {
    Fixture f;
    for (int i = 0; i < 60; ++i) f.AddAction(kReportAppraisal, kActionHeld, "1", 0);
    EXPECT_EQ(LotPage_ReadRows(f.lot, f.portfolio.get(), kReportAppraisal).size(), 61u);
    EXPECT_FALSE(LotPage_Buttons(LotPage_ActionCount(f.lot, kReportAppraisal), 0).add);
}

TEST(LotPageRulesTest, MissingDates) {
    Fixture f;
    // The fixture sets no alternate date, yet that page has one, as it follows from the date of
    // death.
    for (ReportType k : {kReportDeath, kReportAlternate, kReportDistribution, kReportAppraisal})
        EXPECT_TRUE(LotPage_HasDate(f.portfolio.get(), k)) << k;
    // A date of 0 counts as missing.
    f.portfolio->distribution_date = 0;
    f.portfolio->appraisal_date = 0;
    EXPECT_FALSE(LotPage_HasDate(f.portfolio.get(), kReportDistribution));
    EXPECT_FALSE(LotPage_HasDate(f.portfolio.get(), kReportAppraisal));
    // The wording depends on the kind, down to the article: "a Distribution Date" but "an
    // Appraisal Date".
    EXPECT_EQ(LotPage_MissingDateMessage(kReportDistribution),
              "You must enter a Distribution Date before you can edit this inventory.");
    EXPECT_EQ(LotPage_MissingDateMessage(kReportAppraisal),
              "You must enter an Appraisal Date before you can edit this inventory.");
}

}  // namespace
