// The gift program's Edit Lot offscreen: the inventory dialog captioned "Edit Lot" on the lot's
// main inventory at the date of gift, OK storing the shares and the typed security name, Cancel
// bringing the lot list back deep-equal (order and lot objects kept), and the refusal without a
// date of gift.
#include "gift/edit_lot_gift.h"

#include "engine/lots.h"
#include "foundation/qsip.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "framework/tests/dpi_override.h"
#include "gift/core/gift_lot_edit.h"
#include "platform/ui/modaltest.h"
#include "valuation/core/tests/lot_fixture.h"
#include "valuation/inventory_dialog.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/tests/lot_dialog_helpers.h"
#include "valuation/tests/ui_checks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test = plat::test;
using namespace plat::res;
using lot_dialog_helpers::Dump;
using lot_fixture::D;

namespace {

// Each test starts from a new portfolio with a date of gift and two lots: the fixture's own IBM
// lot as number 1 and MSFT as number 2. Googletest builds a new fixture object for every test, so
// edits don't carry over.
class EditLotGiftTest : public testing::Test {
protected:
    void SetUp() override {
        // Fixes the display scale so that the layout checks and screenshots don't depend on the
        // machine.
        qmk_test::SetDpiState(96, 100, 1.0);
        Program_RegisterResources();
        LotDialogs_RegisterResources();
        // With a date of 0 TvEditLotGift would refuse before opening the dialog.
        f.portfolio->date = D("2024-06-28");  // the date of gift
        PortLot* second = nullptr;
        // A second lot makes the order of the list visible to the Cancel tests, while numbers from
        // 3 up remain free for the tests that name a lot that doesn't exist.
        ASSERT_EQ(Lot_Create(&second), kStatusOk);
        second->number = 2;
        std::strcpy(second->identifier, "MSFT");
        ASSERT_EQ(Port_AddLot(f.portfolio.get(), second), kStatusOk);
    }

    // Advanced with a name typed into the security dialog and OK.
    static void AdvancedNamed(test::ModalCtx& c, const char* name) {
        // The handler is registered before the click because the click opens the security dialog
        // modally and returns only once that dialog has closed.
        test::ExpectModal([name](test::ModalCtx& sec) {
            EXPECT_EQ(sec.caption, "Security Information");
            sec.item(kSecName).setText(name);
            sec.item(IDOK).click();
        });
        c.item(kInvAdvanced).click();
    }

    lot_fixture::Fixture f;
};

TEST_F(EditLotGiftTest, EmptyRowOpensEditLotWithoutActionControlsAndCancelLeavesItEmpty) {
    const std::string before = Dump(f.portfolio.get(), true);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Edit Lot");
        // No lot is numbered 5, so the command has made one: the first free placeholder identifier
        // with one share.
        EXPECT_EQ(c.item(kInvIdentifier).text(), "QMK0001");
        EXPECT_FALSE(c.item(kInvIdentifier).isEnabled());
        EXPECT_EQ(c.item(kInvShares).text(), "1");
        for (int id : {kInvActionLabel, kInvAction, kInvAcqDateLabel, kInvAcqDate})
            EXPECT_FALSE(c.item(id).isVisible()) << id;
        EXPECT_EQ(c.item(kInvDate).text(), "06/28/2024");
        ui_checks::CheckLayout(c.window);
        ui_checks::SaveShot(c.window, "gift-edit-lot");
        // Changes the new lot's security through Advanced before cancelling, so Cancel has more to
        // undo than an untouched dialog.
        AdvancedNamed(c, "Placeholder Inc");
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(TvEditLotGift(f.portfolio.get(), 5), kStatusUserAbort);
    // The lot made for the command must be gone again, not just emptied.
    EXPECT_EQ(Port_FindLot(f.portfolio.get(), 5, nullptr), kStatusNotFound);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before);
}

TEST_F(EditLotGiftTest, CancelAfterAdvancedRestoresTheLotInPlace) {
    // Gives the lot contents that a careless Cancel would lose; the found look-up state in
    // particular is cleared by Advanced.
    std::strcpy(f.lot->name, "Intl Business Machines");
    f.lot->lookup_state = kLookupFound;
    f.lot->basis_date = D("2020-03-02");
    const std::string before = Dump(f.portfolio.get(), true);
    PortLot* const kept = f.lot;
    test::ExpectModal([&](test::ModalCtx& c) {
        c.item(kInvShares).setText("250");
        AdvancedNamed(c, "IBM Corp");
        // Checked while the dialog is still open: it proves that Advanced works on the live lot
        // and not on a copy. Without this the comparison after Cancel could pass with nothing to
        // restore.
        EXPECT_EQ(f.lot->lookup_state, kLookupIdle) << "Advanced clears the look-up at once";
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(TvEditLotGift(f.portfolio.get(), 1), kStatusUserAbort);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before) << "deep-equal, order and objects kept";
    PortLot* first = nullptr;
    // List_GetAt returns 1 here rather than a StatusCode, and index 0 is lot number 1. Comparing
    // pointers catches a restore that puts an equal but different object into the list.
    ASSERT_EQ(List_GetAt(f.portfolio->lots, 0, &first), 1);
    EXPECT_EQ(first, kept);
    // The record typed through Advanced stays merged.
    const Qsip* undated = Qsip_Find(f.portfolio->securities, "IBM", 0);
    ASSERT_NE(undated, nullptr);
    EXPECT_STREQ(undated->name, "IBM Corp");
}

TEST_F(EditLotGiftTest, SharesTypedWithOkReachTheMainInventory) {
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kInvShares).text(), "100");
        c.item(kInvShares).setText("250");
        c.item(IDOK).click();
    });
    EXPECT_EQ(TvEditLotGift(f.portfolio.get(), 1), kStatusOk);
    // The gift's main inventory is kept in the lot's death member. The test reads both that field
    // and Lot_GetInventory, so the storage and the lookup by kReportGift must agree.
    EXPECT_STREQ(f.lot->death.shares, "250");
    InventoryEdit edit{};
    ASSERT_EQ(Lot_GetInventory(f.lot, f.portfolio.get(), kReportGift, 0, &edit), kStatusOk);
    EXPECT_STREQ(edit.shares, "250");
}

TEST_F(EditLotGiftTest, TypedNameLandsInTheUndatedRecordAsTypedByTheUser) {
    test::ExpectModal([](test::ModalCtx& c) {
        c.item(kInvUseUserDefined).check(true);
        c.item(kInvName).setText("International Business Machines");
        c.item(kInvSecDescription).setText("Common stock");
        c.item(kInvValue).setText("182.5");
        ui_checks::SaveShot(c.window, "gift-edit-lot-user-defined");
        c.item(IDOK).click();
    });
    EXPECT_EQ(TvEditLotGift(f.portfolio.get(), 1), kStatusOk);
    const Qsip* undated = Qsip_Find(f.portfolio->securities, "IBM", 0);
    ASSERT_NE(undated, nullptr);
    EXPECT_STREQ(undated->name, "International Business Machines");
    EXPECT_STREQ(undated->description[0], "Common stock");
    // The marker comes from the kQsipMarkUser passed to Qsip_Merge and records that the user
    // supplied the name.
    EXPECT_EQ(undated->markers[kQsipFieldName], kQsipMarkUser);
    EXPECT_EQ(f.lot->death.override.manual, 1);
    EXPECT_DOUBLE_EQ(f.lot->death.override.value, 182.5);
}

TEST_F(EditLotGiftTest, WithoutDateOfGiftNothingOpens) {
    f.portfolio->date = 0;
    const std::string before = Dump(f.portfolio.get(), true);
    test::ExpectModal([](test::ModalCtx& box) {
        EXPECT_EQ(box.item(20202).text(), kGiftEditLotNoDate);
        ui_checks::SaveShot(box.window, "gift-edit-lot-no-date");
        box.end(IDOK);
    });
    // Lot 3 doesn't exist, so a date check made after Take would leave an appended lot behind and
    // change the dump.
    EXPECT_EQ(TvEditLotGift(f.portfolio.get(), 3), kStatusAppError);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before);
}

// The gift profile leaves the record's action as it was: the gift program has no actions.
TEST_F(EditLotGiftTest, OkKeepsTheActionKindAndText) {
    // Runs the dialog directly instead of through TvEditLotGift, because the test has to set the
    // action in the record beforehand and read the same record afterwards.
    InventoryEdit edit{};
    ASSERT_EQ(Lot_GetInventory(f.lot, f.portfolio.get(), kReportGift, 0, &edit), kStatusOk);
    // A kind and a text set on purpose, so that a dialog writing its hidden action controls back
    // would be noticed.
    edit.kind = kActionOther;
    std::strcpy(edit.other, "kept text");
    std::string name;
    std::string description;
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    CTvInv dialog(nullptr, GiftInv_Profile());
    ASSERT_EQ(dialog.Run(&edit, &name, &description, f.portfolio->date, kReportGift, false,
                         f.portfolio.get(), f.lot),
              kStatusOk);
    EXPECT_EQ(edit.kind, kActionOther);
    EXPECT_STREQ(edit.other, "kept text");
}

}  // namespace
