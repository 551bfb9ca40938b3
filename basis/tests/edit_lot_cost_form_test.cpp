// The cost-basis Edit Lot command on a form offscreen: it works on the grid's current row
// without any date, and after it the grid's identifier counts follow the lot's identifier
// (Advanced may expand a shortcut; Cancel puts the old one back).
#include "basis/core/basis_identity.h"
#include "basis/edit_lot_cost.h"
#include "basis/tv_lot_desc.h"

#include "engine/lots.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "valuation/core/lot_check.h"
#include "valuation/lot_dialogs_res.h"
#include "valuation/res/lot_dialog_ids.h"
#include "valuation/tests/viewform_host.h"
#include "valuation/tv_form_grid.h"
#include "valuation/tv_grid.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::res;
using tv_test::ViewformTest;
namespace test = plat::test;

class EditLotCostFormTest : public ViewformTest {
protected:
    // The bench runs as quorrin32: its identity, version and defaults.
    EditLotCostFormTest() { program = &ProgramIdentity_Cost(); }
    // Edit Lot on row 1 (lot 2, "IBMX"): Advanced expands the shortcut, then end.
    void EditSecondLot(CTvViewform& view, TvGridOnForm& grid, int end) {
        grid.Grid().GotoCell(0, 1);
        test::ExpectModal([end](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Lot 2 Information");
            test::ExpectModal([](test::ModalCtx& sec) { sec.item(IDOK).click(); });
            c.item(kLotDescAdvanced).click();
            c.item(end).click();
        });
        TvViewform_OnEditLotCost(view);
        EXPECT_EQ(grid.LookupPauses(), 0);
    }
    static PortLot* Lot(Portfolio* p, int number) {
        PortLot* lot = nullptr;
        EXPECT_EQ(Port_FindLot(p, number, &lot), kStatusOk);
        return lot;
    }
};

TEST_F(EditLotCostFormTest, CountsFollowTheIdentifierAfterOkAndAfterCancel) {
    OpenPortfolio("Cost", "", 0, {"459200101", "IBMX"});
    ASSERT_EQ(Setting_InstallDefaults("Shortcut", {{"ibmx", "459200101"}}), 1);
    Setting_SetBool("Input", "Use Shortcuts", 1);
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        IdentifierCountTable& counts = grid.Grid().Model().Counts();
        EXPECT_EQ(counts.Get("459200101"), 1);

        EditSecondLot(view, grid, IDCANCEL);
        EXPECT_STREQ(Lot(P(), 2)->identifier, "IBMX");
        EXPECT_EQ(counts.Get("459200101"), 1);
        EXPECT_EQ(counts.Get("IBMX"), 1);

        EditSecondLot(view, grid, IDOK);
        EXPECT_STREQ(Lot(P(), 2)->identifier, "459200101");
        EXPECT_EQ(counts.Get("459200101"), 2) << "the duplicate is counted";
        EXPECT_EQ(counts.Get("IBMX"), 0);
    });
}

TEST_F(EditLotCostFormTest, EmptyRowWithoutAnyDateCancelLeavesItEmpty) {
    OpenPortfolio("Cost", "", 0, {"459200101"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        grid.Grid().GotoCell(0, 2);
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Lot 3 Information");
            c.item(IDCANCEL).click();
        });
        TvViewform_OnEditLotCost(view);
        EXPECT_EQ(Port_FindLot(P(), 3, nullptr), kStatusNotFound);
        EXPECT_EQ(List_Count(P()->lots), 1);
    });
}

}  // namespace
