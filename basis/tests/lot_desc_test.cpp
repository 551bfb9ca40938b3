// The cost-basis program's lot description dialog and its Edit Lot command offscreen: the
// caption of the lot number, Cancel leaving an empty row empty, the description cut at 64
// characters and kept by the portfolio file, and Advanced on the record of the lot's basis date
// whose typed values stay while Cancel brings the lot back.
#include "basis/edit_lot_cost.h"
#include "basis/tv_lot_desc.h"

#include "engine/lots.h"
#include "foundation/calendar.h"
#include "foundation/dates.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "valuation/core/tests/lot_fixture.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/tests/lot_dialog_helpers.h"
#include "valuation/tests/ui_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace test = plat::test;
using namespace plat::res;
using lot_dialog_helpers::Dump;
using lot_fixture::D;

namespace {

class LotDescTest : public testing::Test {
protected:
    void SetUp() override {
        // The DPI is fixed because the layout check and the screenshots depend on it, and the
        // resources are registered before a dialog is opened.
        qmk_test::SetDpiState(96, 100, 1.0);
        Program_RegisterResources();
        LotDialogs_RegisterResources();
        TvLotDesc_RegisterResources();
        Setting_SetInt("Input", "Portfolio Maximum", 100);
        f.lot->basis_date = D("2024-01-31");
    }

    // Takes lot 1 out, so row 0 is empty.
    void EmptyFirstRow() {
        // The lot is taken out of the list first and destroyed second, or the portfolio would keep
        // a pointer to a freed lot. f.lot must not be used after this.
        ASSERT_EQ(Port_RemoveLot(f.portfolio.get(), 1), kStatusOk);
        ASSERT_EQ(Lot_Destroy(&f.lot), kStatusOk);
    }

    lot_fixture::Fixture f;
};

TEST_F(LotDescTest, EmptyRowShowsItsLotNumberAndCancelLeavesTheRowEmpty) {
    EmptyFirstRow();
    const std::string before = Dump(f.portfolio.get(), true);
    test::ExpectModal([&](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Lot 1 Information");
        PortLot* made = nullptr;
        // While the dialog is open the lot already exists in the portfolio: the command makes it
        // up front with default values, so Cancel has to remove it again.
        ASSERT_EQ(Port_FindLot(f.portfolio.get(), 1, &made), kStatusOk);
        EXPECT_STREQ(made->identifier, "QMK0001");
        EXPECT_STREQ(made->death.shares, "1");
        EXPECT_EQ(made->basis_date, Cal_PrevTradingDay(nullptr, Date_Today()));
        EXPECT_EQ(c.item(kLotDescField).text(), "");
        EXPECT_EQ(c.window->focusWidget(), c.item(kLotDescField).widget());
        ui_checks::CheckLayout(c.window);
        ui_checks::SaveShot(c.window, "lot-description");
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(TvEditLotCost(f.portfolio.get(), 1), kStatusUserAbort);
    EXPECT_EQ(Port_FindLot(f.portfolio.get(), 1, nullptr), kStatusNotFound);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before);
}

TEST_F(LotDescTest, DescriptionIsCutAt64AndSurvivesSaveAndReopen) {
    // The text has 67 characters, so three x make it 70, and the cut at 64 falls right after
    // "1990". The <, > and & must come back from the file unchanged.
    const std::string typed = "Bought <via> Smith & Sons for the trust, lot held since the 1990s!!";
    const std::string typed70 = typed + std::string(70 - typed.size(), 'x');
    ASSERT_EQ(typed70.size(), 70u);
    test::ExpectModal([&](test::ModalCtx& c) {
        c.item(kLotDescField).widget()->setFocus();
        // Typed as keystrokes, so the limit is met while typing and not first at OK.
        c.item(kLotDescField).type(typed70);
        EXPECT_EQ(c.item(kLotDescField).text(), typed70.substr(0, 64));
        ui_checks::SaveShot(c.window, "lot-description-typed");
        c.item(IDOK).click();
    });
    EXPECT_EQ(TvEditLotCost(f.portfolio.get(), 1), kStatusOk);
    EXPECT_EQ(std::string(f.lot->description), typed70.substr(0, 64));

    const std::string path = testing::TempDir() + "lot_desc.qmk";
    // Port_Save is given no path of its own; the file is named by the portfolio's path field.
    Str_Copy(f.portfolio->path, path.c_str(), sizeof f.portfolio->path);
    ASSERT_EQ(Port_Save(f.portfolio.get()), kStatusOk);
    f.portfolio.reset();  // its lock goes with it
    Portfolio* p = nullptr;
    ASSERT_EQ(Port_Create(&p), kStatusOk);
    // Owned from here on, so that a failed ASSERT below still frees the portfolio.
    PortfolioPtr reopened(p);
    ASSERT_EQ(Port_Read(reopened.get(), path.c_str()), kStatusOk);
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(reopened.get(), 1, &lot), kStatusOk);
    EXPECT_EQ(std::string(lot->description), typed70.substr(0, 64));
}

TEST_F(LotDescTest, AdvancedEditsTheBasisDateRecordAndCancelRestoresTheLot) {
    // The shortcut is stored in lower case while the lot holds it in upper case, so the expansion
    // expected below has to ignore case.
    ASSERT_EQ(Setting_InstallDefaults("Shortcut", {{"ibmx", "459200101"}}), 1);
    Setting_SetBool("Input", "Use Shortcuts", 1);
    std::strcpy(f.lot->identifier, "IBMX");
    std::strcpy(f.lot->name, "Looked up");
    // A name and a found state give Advanced something to clear and Cancel something to bring
    // back.
    f.lot->lookup_state = kLookupFound;
    PortLot* second = nullptr;
    ASSERT_EQ(Lot_Create(&second), kStatusOk);
    second->number = 2;
    std::strcpy(second->identifier, "MSFT");
    // With a second lot in the list, a first lot that was removed and appended again would show as
    // a changed order in the dump.
    ASSERT_EQ(Port_AddLot(f.portfolio.get(), second), kStatusOk);
    const std::string before = Dump(f.portfolio.get(), true);
    PortLot* const kept = f.lot;

    test::ExpectModal([&](test::ModalCtx& c) {
        c.item(kLotDescField).setText("not kept");
        // Queued inside the outer script, because the click on Advanced below runs the second
        // dialog to its end before it returns.
        test::ExpectModal([](test::ModalCtx& sec) {
            EXPECT_EQ(sec.caption, "Security Information");
            EXPECT_EQ(sec.item(kSecDate).text(), "01/31/2024");
            sec.item(kSecName).setText("IBM Corp");
            ui_checks::SaveShot(sec.window, "lot-description-advanced");
            sec.item(IDOK).click();
        });
        c.item(kLotDescAdvanced).click();
        // The shortcut was expanded in place, and the name is looked up again.
        EXPECT_STREQ(f.lot->identifier, "459200101");
        EXPECT_STREQ(f.lot->name, "");
        EXPECT_EQ(f.lot->lookup_state, kLookupIdle);
        c.item(IDCANCEL).click();
    });
    EXPECT_EQ(TvEditLotCost(f.portfolio.get(), 1), kStatusUserAbort);
    EXPECT_EQ(Dump(f.portfolio.get(), true), before) << "identifier, name, state and order";
    PortLot* first = nullptr;
    ASSERT_EQ(List_GetAt(f.portfolio->lots, 0, &first), 1);
    EXPECT_EQ(first, kept) << "the list still holds the same lot object";
    // What was typed in Advanced stays, as typed by the user, at the basis date.
    EXPECT_NE(Qsip_Find(f.portfolio->securities, "459200101", D("2024-01-31")), nullptr);
    // The name is kept in the record with date 0, marked as the user's, beside the record of
    // 2024-01-31. Cancel in the outer dialog takes neither back: it restores the lot and leaves
    // the securities alone.
    const Qsip* undated = Qsip_Find(f.portfolio->securities, "459200101", 0);
    ASSERT_NE(undated, nullptr);
    EXPECT_STREQ(undated->name, "IBM Corp");
    EXPECT_EQ(undated->markers[kQsipFieldName], kQsipMarkUser);
}

TEST_F(LotDescTest, SecurityDialogCancelMergesNothingButClearsTheLookUp) {
    std::strcpy(f.lot->name, "Looked up");
    f.lot->lookup_state = kLookupFound;
    test::ExpectModal([&](test::ModalCtx& c) {
        test::ExpectModal([](test::ModalCtx& sec) {
            sec.item(kSecName).setText("Not merged");
            sec.item(IDCANCEL).click();
        });
        c.item(kLotDescAdvanced).click();
        // Closing the Security dialog resets the look-up state even on its Cancel. OK in the outer
        // dialog then keeps that reset, so the old name is gone at the end.
        EXPECT_EQ(f.lot->lookup_state, kLookupIdle);
        c.item(IDOK).click();
    });
    EXPECT_EQ(TvEditLotCost(f.portfolio.get(), 1), kStatusOk);
    // The search uses the lot's identifier and basis date; finding nothing shows that opening and
    // cancelling the Security dialog creates no dated record.
    EXPECT_EQ(Qsip_Find(f.portfolio->securities, "IBM", D("2024-01-31")), nullptr);
    EXPECT_STREQ(f.lot->name, "");
    EXPECT_EQ(f.lot->lookup_state, kLookupIdle);
}

}  // namespace
