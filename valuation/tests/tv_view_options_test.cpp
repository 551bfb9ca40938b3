// The form view's Options command: the sheet runs, a lowered limit with a lot above it asks
// first, and afterwards the note captions follow their settings.
#include "engine/lots.h"
#include "foundation/settings.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "valuation/opt_standard_res.h"
#include "valuation/tests/viewform_host.h"

#include <gtest/gtest.h>

namespace {

namespace test = plat::test;

class ViewOptions : public tv_test::ViewformTest {};

TEST_F(ViewOptions, OptionsCommandRunsTheSheetAndRefreshesTheNoteCaptions) {
    OpenPortfolio("Smith", "2024-03-15", 0, {"459200101"});
    RunView([&](CTvViewform& view) {
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Options");
            ASSERT_EQ(Setting_SetString("Note", "1", "Sold before death"), 1);
            c.sheet->PressButton(plat::res::IDOK);
        });
        view.ShowOptions();
        EXPECT_EQ(view.NoteCaption(0), "Sold before death\tAlt+F1");
    });
}

TEST_F(ViewOptions, LoweredLimitWithALotAboveItAsksAndNoDeletesTheLot) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 1000), 1);
    OpenPortfolio("Smith", "2024-03-15", 0, {"459200101"});
    PortLot* lot = nullptr;
    ASSERT_EQ(Lot_Create(&lot), kStatusOk);
    lot->number = 12;
    ASSERT_EQ(Port_AddLot(P(), lot), kStatusOk);
    RunView([&](CTvViewform& view) {
        test::ExpectModal([&](test::ModalCtx& c) {
            c.item(kOptMaximum).setText("10");
            tv_test::ExpectBox("revert to the old maximum", plat::res::IDCANCEL,
                               "view_options_lowered_maximum");
            c.sheet->PressButton(plat::res::IDOK);
        });
        view.ShowOptions();
    });
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 10);
    EXPECT_EQ(Port_FindLot(P(), 12, nullptr), kStatusNotFound);
    EXPECT_EQ(Port_FindLot(P(), 1, nullptr), kStatusOk);
}

}  // namespace
