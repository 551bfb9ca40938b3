// The Adjust Inventories entry: Cancel brings the lot back in place (contents, order and the
// lot object the list holds), a lot made for the command goes again, OK keeps the changes, and
// a portfolio without a date of death is refused.
#include "valuation/adjust_inventories.h"

#include "engine/lots.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "valuation/core/tests/lot_fixture.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/tests/lot_dialog_helpers.h"
#include "valuation/tests/ui_checks.h"

#include <gtest/gtest.h>

#include <QTabWidget>

#include <cstring>

namespace test = plat::test;
using namespace plat::res;
using namespace lot_dialog_helpers;
using lot_fixture::D;

namespace {

// Sets up a portfolio with three distinct uses: lot 1 has actions to edit, lot 2 is a neighbour
// that should stay as it is, and number 5 is free for the tests that create a lot.
class AdjustInventoriesTest : public testing::Test {
protected:
    // Adds three actions to the alternate report. The tests count from there: 3 + 1 = 4 after an
    // Add, 3 - 1 = 2 after a Delete.
    void SetUp() override {
        qmk_test::SetDpiState(96, 100, 1.0);
        Program_RegisterResources();
        LotDialogs_RegisterResources();
        f.AddAction(kReportAlternate, kActionSold, "40", D("2024-03-10"));
        f.AddAction(kReportAlternate, kActionSpinOff, "5", 0, "037833100");
        f.AddAction(kReportAlternate, kActionHeld, "55", 0);
        PortLot* second = nullptr;
        EXPECT_EQ(Lot_Create(&second), kStatusOk);
        // With a second lot in the list, a dump can also reveal a change in the order of the lots.
        second->number = 2;
        std::strcpy(second->identifier, "MSFT");
        EXPECT_EQ(Port_AddLot(f.portfolio.get(), second), kStatusOk);
    }

    // The lot dialog inside the command: the page of kind visible, then the script.
    static CTvLot* Lot(test::ModalCtx& c) { return dynamic_cast<CTvLot*>(c.dialog); }

    lot_fixture::Fixture f;
};

// The script is registered before the command, because the command's modal dialog blocks until the
// script closes it.
TEST_F(AdjustInventoriesTest, CancelAfterAddDeleteAndUpRestoresTheLotInPlace) {
    const std::string before = Dump(f.portfolio.get(), true);
    PortLot* const kept = f.lot;
    test::ExpectModal([&](test::ModalCtx& c) {
        CTvLot* dlg = Lot(c);
        ASSERT_NE(dlg, nullptr);
        Tabs(*dlg)->setCurrentIndex(1);
        // Nested the same way: the Add click opens its own dialog, so its script must be waiting
        // beforehand.
        test::ExpectModal([](test::ModalCtx& inv) {
            inv.item(kInvShares).setText("7");
            inv.item(IDOK).click();
        });
        PageItem(*dlg, kLotPageAdd).click();
        ASSERT_EQ(Lot_CountActions(f.lot, kReportAlternate), 4);
        PageItem(*dlg, kLotPageList).select(1);
        PageItem(*dlg, kLotPageDelete).click();
        PageItem(*dlg, kLotPageList).select(3);
        PageItem(*dlg, kLotPageUp).click();
        c.item(kLotDescription).setText("changed");
        // Shows that the edits reach the portfolio while the dialog is open. Without this check
        // the test would also pass if the clicks did nothing and Cancel had nothing to undo.
        EXPECT_NE(Dump(f.portfolio.get(), true), before);
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(TvAdjustInventories(f.portfolio.get(), 1), kStatusUserAbort);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before) << "deep-equal, order and objects kept";
    PortLot* first = nullptr;
    // Equal contents could also come from a replacement copy; comparing the pointer rules that
    // out.
    ASSERT_EQ(List_GetAt(f.portfolio->lots, 0, &first), 1);
    EXPECT_EQ(first, kept) << "the list still holds the same lot object";
}

// The counterpart to the Cancel test: one of the three actions is deleted and the description is
// changed, and both must outlast the dialog.
TEST_F(AdjustInventoriesTest, OkKeepsWhatTheDialogDid) {
    test::ExpectModal([&](test::ModalCtx& c) {
        CTvLot* dlg = Lot(c);
        Tabs(*dlg)->setCurrentIndex(1);
        PageItem(*dlg, kLotPageList).select(1);
        PageItem(*dlg, kLotPageDelete).click();
        c.item(kLotDescription).setText("kept");
        c.item(IDOK).click();
    });
    EXPECT_EQ(TvAdjustInventories(f.portfolio.get(), 1), kStatusOk);
    EXPECT_EQ(Lot_CountActions(f.lot, kReportAlternate), 2);
    EXPECT_STREQ(f.lot->description, "kept");
}

// Number 5 has no lot, so the command makes one with a single Held row for the dialog to show.
// After Cancel the lookup must fail again and the dump must match the one taken before.
TEST_F(AdjustInventoriesTest, CancelOnAnEmptyRowLeavesItEmpty) {
    const std::string before = Dump(f.portfolio.get(), true);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Lot 5 Information");
        CTvLot* dlg = Lot(c);
        EXPECT_EQ(Rows(*dlg), (std::vector<std::string>{"-|Held|QMK0001|1|01/15/2024"}));
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(TvAdjustInventories(f.portfolio.get(), 5), kStatusUserAbort);
    EXPECT_EQ(Port_FindLot(f.portfolio.get(), 5, nullptr), kStatusNotFound);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before);
}

// Accepts the new lot without typing, so the identifier and the share count checked here are the
// defaults it was created with.
TEST_F(AdjustInventoriesTest, OkOnAnEmptyRowKeepsTheNewLot) {
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    EXPECT_EQ(TvAdjustInventories(f.portfolio.get(), 5), kStatusOk);
    PortLot* made = nullptr;
    ASSERT_EQ(Port_FindLot(f.portfolio.get(), 5, &made), kStatusOk);
    EXPECT_STREQ(made->identifier, "QMK0001");
    EXPECT_STREQ(made->death.shares, "1");
}

TEST_F(AdjustInventoriesTest, WithoutDateOfDeathNothingOpens) {
    // A date of 0 stands for no date of death. The dump is taken after this change, so the final
    // comparison covers only what the command does.
    f.portfolio->date = 0;
    const std::string before = Dump(f.portfolio.get(), true);
    test::ExpectModal([](test::ModalCtx& box) {
        EXPECT_EQ(box.item(20202).text(),
                  "You must enter a Date of Death before you can adjust inventories!");
        ui_checks::SaveShot(box.window, "adjust-inventories-no-date-of-death");
        box.end(IDOK);
    });
    // The refusal returns an error status of its own, distinct from the kStatusUserAbort of a
    // cancelled dialog.
    EXPECT_EQ(TvAdjustInventories(f.portfolio.get(), 1), kStatusAppError);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before);
}

}  // namespace
