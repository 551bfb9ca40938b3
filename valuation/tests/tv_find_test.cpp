// The Find dialog and the currency, crypto-currency and commodity look-ups on the estate form
// view offscreen: the modeless Find made at the initial update and shown by command 1500, its
// walk through the grid, and the look-up dialog's filter, arrow keys and inserted lot.
#include "valuation/tv_find.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "valuation/core/find_rules.h"
#include "valuation/core/identifier_lookup.h"
#include "valuation/core/name_lookup.h"
#include "valuation/res/lookup_ids.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tests/viewform_host.h"
#include "valuation/tv_form_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace plat::res;
using tv_test::ViewformTest;
namespace test = plat::test;

class TvFindTest : public ViewformTest {
protected:
    // Setting the selection from code does not notify the dialog, so the change message is sent by
    // hand as a user's choice would do it. The index passed in is the criterion or scope constant
    // itself, so the order of the combo entries has to match those constants.
    static void Choose(CTvFind& find, int id, int index) {
        (id == kFindCriterionCombo ? find.Criterion() : find.Scope()).SetCurSel(index);
        find.SendCommand(id, plat::CBN_SELCHANGE);
    }
    // Looks up by lot number, which starts at 1, not by grid row, which starts at 0. A failed
    // search is recorded and still returns, with the pointer possibly null.
    PortLot* LotAt(int number) {
        PortLot* lot = nullptr;
        EXPECT_EQ(Port_FindLot(P(), number, &lot), kStatusOk);
        return lot;
    }
};

TEST_F(TvFindTest, FindCommandShowsTheDialogAndEachPressWalksOn) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"IBM", "MSFT", "IBMX", "T"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        CTvFind* find = view.FindDialog();
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(find->IsWindow());
        EXPECT_FALSE(find->widget()->isVisible());  // made hidden at the initial update
        EXPECT_TRUE(view.OnCmdMsg(kCmdFind, nullptr));
        EXPECT_TRUE(find->widget()->isVisible());
        EXPECT_EQ(find->Caption(), "Find");
        EXPECT_TRUE(find->Text().Window().IsVisible());
        EXPECT_FALSE(find->Scope().Window().IsVisible());

        // Blanks around the text are dropped and the trimmed text is written back into the box.
        // Lower case must match IBM and, as a partial match, IBMX.
        find->Text().SetText("  ibm ");
        find->SendCommand(IDOK);
        EXPECT_EQ(find->Text().GetRawText(), "ibm");
        // The first press examines the current row first.
        EXPECT_EQ(find->ResultLine(), "Found at Lot 1: \"IBM\"");
        EXPECT_EQ(grid.Grid().GetCurrentRow(), 0);
        // A repeated press starts behind the current row. From row 0 it passes MSFT and stops at
        // row 2, which is lot 3.
        find->SendCommand(IDOK);
        EXPECT_EQ(find->ResultLine(), "Found at Lot 3: \"IBMX\"");
        EXPECT_EQ(grid.Grid().GetCurrentRow(), 2);
        EXPECT_EQ(grid.Grid().GetCurrentCol(), 0);
        // From row 2 the walk passes T in row 3, reaches the end and goes on from row 0.
        find->SendCommand(IDOK);
        EXPECT_EQ(find->ResultLine(), "Found at Lot 1: \"IBM\"");  // wrapped around
        tv_test::SaveDemo(find->widget(), "tv_find");

        // Another criterion: the scope shows, the line empties, the current row comes first.
        LotAt(1)->price_status_death = kPriceOffTradingDays;
        LotAt(1)->price_status_alternate = kPricePriced;
        Choose(*find, kFindCriterionCombo, kFindOldPrice);
        EXPECT_FALSE(find->Text().Window().IsVisible());
        EXPECT_TRUE(find->Scope().Window().IsVisible());
        EXPECT_EQ(find->ResultLine(), "");
        // The current row is 0 again after the wrap. Without the restart the next press would
        // begin at row 1 and reach lot 1 last rather than first.
        EXPECT_TRUE(find->RestartPending());
        find->SendCommand(IDOK);
        EXPECT_EQ(find->ResultLine(), "Found at Lot 1: Old price for DOD");
        Choose(*find, kFindScopeCombo, kFindScopeAlternate);
        find->SendCommand(IDOK);
        EXPECT_EQ(find->ResultLine(), "Nothing found...");
        // Zero means that each pause of the name look-up made by the presses above was matched by
        // a resume.
        EXPECT_EQ(grid.LookupPauses(), 0);
    });
}

TEST_F(TvFindTest, AnyProblemReportsEveryProblemOfTheLot) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"AAA", "DUP", "DUP"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        // Every lot is first marked as priced on both dates, so that the problems set below and
        // the repeated identifier are all there is to find. Otherwise lot 1 might be reported for
        // a missing price.
        for (PortLot* lot : List_Items<PortLot>(P()->lots)) {
            lot->price_status_death = kPricePriced;
            lot->price_status_alternate = kPricePriced;
        }
        LotAt(2)->price_status_death = kPriceNotPriced;
        LotAt(2)->extraction = kExtractionFailed;
        view.OnFind();
        CTvFind* find = view.FindDialog();
        ASSERT_NE(find, nullptr);
        Choose(*find, kFindCriterionCombo, kFindAnyProblem);
        find->SendCommand(IDOK);
        // The three problems come from separate sources: the price status, the extraction state
        // and the second DUP in lot 3. One line must name them all, and the walk must pass the
        // clean lot 1.
        EXPECT_EQ(find->ResultLine(),
                  "Found at Lot 2: Failed price for DOD, failed extraction, duplicate identifier");
        EXPECT_EQ(grid.Grid().GetCurrentRow(), 1);
        tv_test::SaveDemo(find->widget(), "tv_find_problem");
    });
}

TEST_F(TvFindTest, NoLotsFindNothing) {
    OpenPortfolio("Empty", "2024-01-17", 0, {});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm&) {
        view.OnFind();
        CTvFind* find = view.FindDialog();
        ASSERT_NE(find, nullptr);
        // With no rows there is nothing for the walk to come back to, so it must end by itself and
        // report that nothing was found.
        Choose(*find, kFindCriterionCombo, kFindAnyProblem);
        find->SendCommand(IDOK);
        EXPECT_EQ(find->ResultLine(), "Nothing found...");
    });
}

TEST_F(TvFindTest, CurrencyLookupFiltersMovesByArrowsAndInsertsTheLot) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"IBM"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        // Cells are addressed by column and then row. Row 1 is the blank row below the only lot,
        // so the choice adds lot 2 instead of changing lot 1.
        grid.Grid().GotoCell(0, 1);
        // The handler is only stored here. It runs while the command further down is inside the
        // dialog's modal loop, so it must be registered first.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Look Up Currency Identifier");
            auto* list = qobject_cast<QListWidget*>(c.item(kLookupList).widget());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->count(),
                      static_cast<int>(Lookup_FilterNames(kLookupCurrency, "").size()));
            // Two matches are just enough to show one step down, a stop at the last row and a step
            // back. The keys go to the search box, which keeps the focus while the list selection
            // moves.
            c.item(kLookupSearch).setText("south rand");
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->currentRow(), 0);
            c.item(kLookupSearch).key(Qt::Key_Down);
            EXPECT_EQ(list->currentRow(), 1);
            c.item(kLookupSearch).key(Qt::Key_Down);
            EXPECT_EQ(list->currentRow(), 1);  // kept within the list
            c.item(kLookupSearch).key(Qt::Key_Up);
            EXPECT_EQ(list->currentRow(), 0);
            // An empty list leaves nothing to choose, so OK must be disabled, and enabled again
            // once a filter has matches.
            c.item(kLookupSearch).setText("no such currency");
            EXPECT_EQ(list->count(), 0);
            EXPECT_FALSE(c.item(IDOK).isEnabled());
            c.item(kLookupSearch).setText("swiss");
            EXPECT_TRUE(c.item(IDOK).isEnabled());
            tv_test::SaveDemo(c.window, "tv_lookup");
            c.item(IDOK).click();
        });
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupCurrency, nullptr));
        PortLot* lot = LotAt(2);
        EXPECT_STREQ(lot->identifier, "$CHF");
        EXPECT_EQ(grid.Grid().GetCellText(0, 1), "$CHF");
        EXPECT_EQ(grid.Grid().GetCurrentCol(), 1);
        EXPECT_EQ(grid.Grid().GetCurrentRow(), 1);
        EXPECT_EQ(grid.Grid().Model().Counts().Get("$CHF"), 1);

        // A chosen metal replaces the identifier of the row's lot.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Look Up Commodity Identifier");
            c.item(IDOK).click();
        });
        // Row 1 now holds the lot with $CHF, so the same kind of command replaces its identifier.
        // The lot count stays at 2 and the count for $CHF falls back to 0.
        grid.Grid().GotoCell(0, 1);
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupCommodity, nullptr));
        EXPECT_EQ(List_Count(P()->lots), 2);
        EXPECT_EQ(LotAt(2)->identifier[0], '!');
        EXPECT_EQ(grid.Grid().Model().Counts().Get("$CHF"), 0);

        // Cancel leaves the portfolio as it was.
        test::ExpectModal([&](test::ModalCtx& c) { c.item(IDCANCEL).click(); });
        // Row 2 is the blank row, where an accepted choice would add a third lot. A count of 2
        // therefore shows that Cancel inserted nothing.
        grid.Grid().GotoCell(0, 2);
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupCrypto, nullptr));
        EXPECT_EQ(List_Count(P()->lots), 2);
        EXPECT_EQ(grid.LookupPauses(), 0);
    });
}

TEST_F(TvFindTest, CurrencyIndexIsRefusedAndInsertsNoLot) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"IBM"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        // The current row holds IBM, so the refusal must also leave an existing lot as it was, in
        // the portfolio, in the grid and in the counts.
        grid.Grid().GotoCell(0, 0);
        test::ExpectModal([&](test::ModalCtx& c) {
            auto* list = qobject_cast<QListWidget*>(c.item(kLookupList).widget());
            ASSERT_NE(list, nullptr);
            c.item(kLookupSearch).type("index");
            ASSERT_GE(list->count(), 1);
            ASSERT_EQ(list->currentItem()->text(), "Index");
            // Return in the search box accepts the selected entry just as a click on OK does. The
            // refusal box follows within the same command, so it is queued behind the dialog's
            // handler.
            c.item(kLookupSearch).key(Qt::Key_Return);
        });
        tv_test::ExpectBox("\"$***\" is not a valid identifier, so no lot was inserted.", IDCANCEL,
                           "tv_lookup_refused");
        EXPECT_TRUE(view.OnCmdMsg(kCmdLookupCurrency, nullptr));
        // Problems collected by the modal hook do not fail the test by themselves, so each is
        // turned into a gtest failure with its text.
        for (const std::string& failure : test::TakeFailures()) ADD_FAILURE() << failure;
        EXPECT_EQ(List_Count(P()->lots), 1);
        EXPECT_STREQ(LotAt(1)->identifier, "IBM");
        EXPECT_EQ(grid.Grid().GetCellText(0, 0), "IBM");
        EXPECT_EQ(grid.Grid().Model().Counts().Get("IBM"), 1);
        EXPECT_EQ(grid.LookupPauses(), 0);
    });
}

// A Find press pauses and resumes the name look-up: the lots' requests queued before it are
// dropped and asked once after it, never twice.
TEST_F(TvFindTest, FindPressAsksEachNameOnce) {
    // The counter is atomic so that it stays correct if the look-up calls the fetch function from
    // another thread.
    std::atomic<int> fetches{0};
    // The look-up is stopped first so that it starts afresh with this counting fetcher.
    NameLookup_Stop();
    NameLookup_Start([&](const std::string&) {
        ++fetches;
        return NameAnswer{0, 200, "<r><name>Found Name</name></r>"};
    });
    ASSERT_EQ(Setting_SetBool("Input", "Show Name", 1), 1);
    OpenPortfolio("Smith", "2024-01-17", 0, {"AAA", "BBB", "CCC"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm&) {
        QApplication::processEvents();
        // All three requests have to be waiting when Find is pressed. Were they already answered,
        // the pause would have nothing to drop and the test would prove nothing.
        for (int number = 1; number <= 3; ++number)
            ASSERT_EQ(LotAt(number)->lookup_state, kLookupQueued) << number;
        ASSERT_TRUE(view.OnCmdMsg(kCmdFind, nullptr));
        CTvFind* find = view.FindDialog();
        ASSERT_NE(find, nullptr);
        test::Probe(find->Text().Window().widget()).type("BBB");
        test::Probe(find->Item(IDOK).widget()).click();
        EXPECT_EQ(find->ResultLine(), "Found at Lot 2: \"BBB\"");
        // The grid's timer takes the answers; a second round of requests would follow them.
        bool named = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Events are pumped so that the grid's timer can collect answers. Each pass starts again
        // from true and needs all three lots found; the ten seconds only bound a failing run.
        while (!named && std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            named = true;
            for (int number = 1; number <= 3; ++number)
                named = named && LotAt(number)->lookup_state == kLookupFound;
        }
        EXPECT_TRUE(named);
        // The wait goes on after all names are in, because a duplicate round of requests would
        // arrive later. Checking the counter at once could miss a fourth fetch.
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < settle) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(fetches.load(), 3);
        EXPECT_STREQ(LotAt(2)->name, "Found Name");
    });
    // The fetcher refers to the local counter, so the look-up has to stop before that counter goes
    // out of scope.
    NameLookup_Stop();
}

}  // namespace
