// The gift program's Find dialog on a form offscreen: no scope list, the criteria list widened
// over the place of the hidden controls for the price criteria and narrowed again for the text
// search, and results that name the lot's one status.
#include "gift/tv_find_gift.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "gift/core/gift_find.h"
#include "platform/ui/testing/layout_check.h"
#include "valuation/core/lot_check.h"
#include "valuation/res/lookup_ids.h"
#include "valuation/tests/viewform_host.h"
#include "valuation/tv_form_grid.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

using namespace plat::res;
using tv_test::ViewformTest;

// Runs the gift Find dialog against a form's grid and follows its layout as the criterion changes.
// The dialog is created hidden, given the portfolio and grid, and then shown; Choose switches the
// criterion and IDOK runs the search. The test measures the controls in their text-search state
// first, since the later widths are compared with those rectangles.
class TvFindGiftTest : public ViewformTest {
protected:
    static void Choose(CTvFind& find, int index) {
        find.Criterion().SetCurSel(index);
        // In Win32, setting a combo box's selection by program sends no CBN_SELCHANGE, so the
        // notice is sent by hand; the dialog's change of layout depends on it.
        find.SendCommand(kFindCriterionCombo, plat::CBN_SELCHANGE);
    }
    // No shown control leaves the dialog, cuts its text or overlaps another.
    static void CheckLayout(CTvFind& find) {
        plat::test::LayoutRules rules;
        rules.skip_unnamed = true;
        plat::test::CheckLayout(find.widget(), rules);
    }
};

TEST_F(TvFindGiftTest, PriceCriteriaWidenTheListAndResultsNameTheOneStatus) {
    OpenPortfolio("Gift", "2024-06-28", 0, {"AAA", "BBB", "CCC", "DDD"});
    RunWithGrid([&](CTvViewform&, TvGridOnForm& grid) {
        CTvFindGift find;
        ASSERT_TRUE(find.CreateHidden());
        find.SetPortfolio(P(), &grid.Grid());
        find.ShowFind();
        auto* scope = qobject_cast<QComboBox*>(find.Scope().Window().widget());
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->count(), 0) << "no scope items";
        EXPECT_FALSE(find.Scope().Window().IsVisible());
        EXPECT_TRUE(find.Text().Window().IsVisible());
        const QRect narrow = find.Criterion().Window().Rect();
        const int scope_width = find.Scope().Window().Rect().width();
        tv_test::SaveDemo(find.widget(), "gift_find_text");

        for (PortLot* lot : List_Items<PortLot>(P()->lots))
            lot->price_status_death = lot->price_status_alternate = kPricePriced;
        PortLot* third = nullptr;
        ASSERT_EQ(Port_FindLot(P(), 3, &third), kStatusOk);
        third->price_status_death = kPriceNotEvaluated;

        Choose(find, kFindUnpriced);
        const QRect wide = find.Criterion().Window().Rect();
        // The list takes over the scope's width and the gap between them: a list of 100 and a
        // scope of 60 give 160 plus kGiftFindScopeGap.
        EXPECT_EQ(wide.width(), narrow.width() + scope_width + kGiftFindScopeGap);
        EXPECT_EQ(wide.height(), narrow.height());
        EXPECT_EQ(wide.topLeft(), narrow.topLeft());
        EXPECT_FALSE(find.Text().Window().IsVisible());
        EXPECT_FALSE(find.Scope().Window().IsVisible());
        EXPECT_LT(wide.right(), find.Item(IDOK).Rect().left()) << "clear of the Find button";
        CheckLayout(find);
        find.SendCommand(IDOK);
        EXPECT_EQ(find.ResultLine(), "Found at Lot 3: Unpriced");
        // The result line counts lots from 1 and the grid counts rows from 0, so lot 3 is row 2.
        EXPECT_EQ(grid.Grid().GetCurrentRow(), 2);
        tv_test::SaveDemo(find.widget(), "gift_find_unpriced");

        Choose(find, kFindAnyProblem);  // widened once, not again
        // Going from one price criterion to another must not add the scope's width to an already
        // widened list.
        EXPECT_EQ(find.Criterion().Window().Rect().width(), wide.width());
        find.SendCommand(IDOK);
        EXPECT_EQ(find.ResultLine(), "Found at Lot 3: Unpriced");

        Choose(find, kFindText);
        EXPECT_EQ(find.Criterion().Window().Rect().width(), narrow.width());
        EXPECT_TRUE(find.Text().Window().IsVisible());
        // Changing the criterion also clears the last result, which belonged to the earlier
        // search.
        EXPECT_EQ(find.ResultLine(), "");
        CheckLayout(find);
        // Destroys the window while the grid and portfolio given to SetPortfolio still exist.
        find.DestroyWindow();
    });
}

}  // namespace
