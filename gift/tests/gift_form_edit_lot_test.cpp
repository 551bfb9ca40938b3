// brismel32's form offscreen with its Edit Lot button and Find command: button 5024 opens the
// inventory dialog on the current row's lot at the date of gift, Cancel leaves an empty row
// empty, shares typed with OK show in the grid, no date of gift refuses, and Find is the gift
// Find without a scope list.
#include "gift/tv_find_gift.h"
#include "gift/tv_grid_gift.h"
#include "gift/tv_viewform_gift.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"
#include "gift/core/gift_lot_edit.h"
#include "platform/ui/commands.h"
#include "valuation/res/lot_dialog_ids.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/lot_dialog_helpers.h"
#include "valuation/tests/viewform_host.h"
#include "valuation/tv_form_grid.h"

namespace {

using namespace plat::res;
namespace test = plat::test;
using lot_dialog_helpers::Dump;

// Drives the gift view's Edit Lot button and Find command in an offscreen host. The fixture
// replaces the host's view factory, so RunView hands each test a CTvViewformGift seen as a
// CTvViewform. The dialog tests register an ExpectModal handler before they click, because the
// click returns only after the dialog has closed. Afterwards they check the portfolio, the grid's
// text or the count of look-up pauses.
class GiftFormEditLotTest : public tv_test::ViewformTest {
protected:
    void SetUp() override {
        ViewformTest::SetUp();
        make_view = [] {
            std::unique_ptr<plat::View> view = CTvViewformGift::CreateObject();
            // The cast is unchecked and relies on CreateObject making a class derived from
            // CTvViewform. The released pointer goes straight into the new unique_ptr, so the view
            // has one owner throughout.
            return std::unique_ptr<CTvViewform>(static_cast<CTvViewform*>(view.release()));
        };
    }
    static CTvGrid& Grid(CTvViewform& view) { return *view.LotGrid(); }
    void ClickEditLot(CTvViewform& view) {
        auto* button = qobject_cast<QAbstractButton*>(Item(view, kFormAdjust));
        // ASSERT_NE leaves only this helper, not the calling test, and compiles only because the
        // helper returns void.
        ASSERT_NE(button, nullptr);
        button->click();
    }
    static int Pauses(CTvViewform& view) {
        return static_cast<TvGridOnForm*>(view.Grid())->LookupPauses();
    }
};

TEST_F(GiftFormEditLotTest, EditLotOnAnEmptyRowAndCancelLeavesTheLotsAsTheyWere) {
    OpenPortfolio("Gift", "2024-06-28", 0, {"IBM", "MSFT"});
    RunView([&](CTvViewform& view) {
        const std::string before = Dump(P());
        // Arguments are column, then row, both from 0. IBM and MSFT fill rows 0 and 1, so row 3 is
        // empty.
        Grid(view).GotoCell(0, 3);
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Edit Lot");
            EXPECT_EQ(c.item(kInvIdentifier).text(), "QMK0001");
            EXPECT_FALSE(c.item(kInvAction).isVisible());
            EXPECT_FALSE(c.item(kInvActionLabel).isVisible());
            // The count has to be read inside the handler: it is 1 only while the dialog is open
            // and back to 0 after the click.
            EXPECT_EQ(Pauses(view), 1) << "the look-up is paused while the dialog runs";
            c.item(IDCANCEL).click();
        });
        ClickEditLot(view);
        // Lots count from 1, so row 3 is lot 4. The dialog showed an identifier for the empty row,
        // and a lot left behind by Cancel would be found here.
        EXPECT_EQ(Port_FindLot(P(), 4, nullptr), kStatusNotFound);
        EXPECT_EQ(Dump(P()), before);
        EXPECT_EQ(Grid(view).GetCellText(0, 3), "");
        EXPECT_EQ(Pauses(view), 0);
    });
}

TEST_F(GiftFormEditLotTest, SharesTypedWithOkShowInTheGrid) {
    OpenPortfolio("Gift", "2024-06-28", 0, {"IBM", "MSFT"});
    RunView([&](CTvViewform& view) {
        Grid(view).GotoCell(0, 1);
        test::ExpectModal([](test::ModalCtx& c) {
            c.item(kInvShares).setText("250");
            c.item(IDOK).click();
        });
        ClickEditLot(view);
        PortLot* lot = nullptr;
        ASSERT_EQ(Port_FindLot(P(), 2, &lot), kStatusOk);
        // The shares at the date of gift are stored as text in the lot's death member.
        EXPECT_STREQ(lot->death.shares, "250");
        EXPECT_EQ(Grid(view).GetCellText(1, 1), "250");
        CheckAndShoot(view, "gift_form_edit_lot_250");
    });
}

TEST_F(GiftFormEditLotTest, WithoutDateOfGiftTheButtonRefuses) {
    OpenPortfolio("Gift", "", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        const std::string before = Dump(P());
        test::ExpectModal([](test::ModalCtx& box) {
            EXPECT_EQ(box.item(20202).text(), kGiftEditLotNoDate);
            tv_test::SaveDemo(box.window, "gift_form_edit_lot_no_date");
            box.end(IDOK);
        });
        ClickEditLot(view);
        EXPECT_EQ(Dump(P()), before);
        EXPECT_EQ(Pauses(view), 0);
    });
}

TEST_F(GiftFormEditLotTest, FindIsTheGiftFindWithoutScopes) {
    OpenPortfolio("Gift", "2024-06-28", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        view.OnFind();
        // The dynamic_cast gives null for any other Find dialog, so the next assertion is the
        // check of its type.
        auto* find = dynamic_cast<CTvFindGift*>(view.FindDialog());
        ASSERT_NE(find, nullptr);
        auto* scope = qobject_cast<QComboBox*>(find->Scope().Window().widget());
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->count(), 0);
        EXPECT_FALSE(find->Scope().Window().IsVisible());
    });
}

}  // namespace
