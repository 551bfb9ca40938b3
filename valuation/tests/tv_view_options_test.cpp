// The form view's Options command: the sheet runs, a lowered limit with a lot above it asks
// first, and afterwards the note captions and the grid follow their settings.
#include "engine/lots.h"
#include "foundation/settings.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "platform/ui/testing/tab_walk.h"
#include "valuation/opt_billing_res.h"
#include "valuation/opt_standard_res.h"
#include "valuation/tests/viewform_host.h"
#include "valuation/tv_form_grid.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>

namespace {

namespace test = plat::test;

// Opens the options sheet from a live form view, changes settings on its pages, and checks what
// the view shows once the sheet has closed. ShowOptions() runs the sheet modally, so a callback
// that works the pages is queued before the call and the view is examined after it. Starting
// values are stored before the portfolio is opened, so that the view begins from them and a later
// difference is due to the sheet. The last test also installs a real grid, since row count and
// column widths can be seen only there.
class ViewOptions : public tv_test::ViewformTest {};

constexpr int kNameColumn = 7;  // the security names

TEST_F(ViewOptions, OptionsCommandRunsTheSheetAndRefreshesTheNoteCaptions) {
    OpenPortfolio("Smith", "2024-03-15", 0, {"459200101"});
    RunView([&](CTvViewform& view) {
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Options");
            // Written while the sheet is open, after the view has built its captions, so the new
            // text can appear only if the view reads the setting again afterwards. Setting "1"
            // belongs to caption 0.
            ASSERT_EQ(Setting_SetString("Note", "1", "Sold before death"), 1);
            c.sheet->PressButton(plat::res::IDOK);
        });
        view.ShowOptions();
        EXPECT_EQ(view.NoteCaption(0), "Sold before death\tAlt+F1");
    });
}

// Tab reaches every control of every page in its place (the folder fields with their "..."
// buttons included), between the tabs and OK, Cancel, Help; with Ctrl the Support page too.
TEST_F(ViewOptions, TabWalksEveryPageInOrder) {
    OpenPortfolio("Smith", "2024-03-15", 0, {"459200101"});
    RunView([&](CTvViewform& view) {
        // Ctrl must be down before the sheet is built. It is released after ShowOptions() returns,
        // so that the simulated key does not stay down for later tests.
        test::SetKeyDown(plat::Key::Control, true);
        test::ExpectModal([&](test::ModalCtx& c) {
            test::ExpectModalTabOrder(c, "Options");
            c.sheet->PressButton(plat::res::IDCANCEL);
        });
        view.ShowOptions();
        test::SetKeyDown(plat::Key::Control, false);
    });
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The custom pass-through is checked only while the billing page asks for one: chosen there,
// the empty field turns yellow as the sheet closes, not when the user next types.
TEST_F(ViewOptions, FieldColoursFollowTheSheetsChecksAsItClosesWithOk) {
    // The field starts empty and below its minimum of 3, yet it passes, because the check counts
    // only while a custom pass-through is chosen.
    ASSERT_EQ(Setting_SetString("Billing", "Passthrough", "None"), 1);
    ASSERT_EQ(Setting_SetBool("Input", "Field Passthrough", 1), 1);
    ASSERT_EQ(Setting_SetInt("Input", "Min Passthrough", 3), 1);
    ASSERT_EQ(Setting_SetString("Input", "Error Passthrough", "Enter the billing code"), 1);
    OpenPortfolio("Smith", "2024-03-15", 0, {"459200101"});
    RunView([&](CTvViewform& view) {
        QWidget* pass = Item(view, kFormPass);
        const QColor yellow = plat::FromColorRef(plat::kMarkerYellow);
        EXPECT_FALSE(view.FieldFails(3));
        EXPECT_TRUE(pass->isHidden());
        test::ExpectModal([&](test::ModalCtx& c) {
            // Finds the page by its title, so the test does not depend on the order of the pages.
            for (int i = 0; i < c.sheet->GetPageCount(); ++i)
                if (c.sheet->GetPage(i)->Title() == "Billing") c.sheet->SetActivePage(i);
            // Choosing Custom brings up this box at once, so its answer has to be queued before
            // the selection.
            tv_test::ExpectBox("stored at Quenmark, Inc. unencrypted", plat::res::IDOK,
                               "view_options_custom_passthrough");
            c.item(kOptBillPassthrough).select("Custom");
            c.sheet->PressButton(plat::res::IDOK);
        });
        view.ShowOptions();
        EXPECT_FALSE(pass->isHidden());
        EXPECT_TRUE(view.FieldFails(3));
        // Names the Active group, so the colour read does not depend on whether the test window
        // has the focus.
        EXPECT_EQ(pass->palette().color(QPalette::Active, QPalette::Base), yellow);
        tv_test::SaveDemo(view.widget()->window(), "view_options_recheck");
    });
}

TEST_F(ViewOptions, LoweredLimitWithALotAboveItAsksAndNoDeletesTheLot) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 1000), 1);
    OpenPortfolio("Smith", "2024-03-15", 0, {"459200101"});
    PortLot* lot = nullptr;
    ASSERT_EQ(Lot_Create(&lot), kStatusOk);
    // Number 120 fits under the old maximum of 1000 but not under the new one of 100, so only the
    // change makes it a problem.
    lot->number = 120;
    ASSERT_EQ(Port_AddLot(P(), lot), kStatusOk);
    RunView([&](CTvViewform& view) {
        test::ExpectModal([&](test::ModalCtx& c) {
            c.item(kOptMaximum).setText("100");
            // IDCANCEL answers No to going back to the old maximum: the 100 stays and the lot
            // above it is deleted. Lot 1, within the limit, must survive.
            tv_test::ExpectBox("revert to the old maximum", plat::res::IDCANCEL,
                               "view_options_lowered_maximum");
            c.sheet->PressButton(plat::res::IDOK);
        });
        view.ShowOptions();
    });
    EXPECT_EQ(Setting_GetInt("Input", "Portfolio Maximum"), 100);
    EXPECT_EQ(Port_FindLot(P(), 120, nullptr), kStatusNotFound);
    EXPECT_EQ(Port_FindLot(P(), 1, nullptr), kStatusOk);
}

TEST_F(ViewOptions, GridFollowsTheLotLimitAndTheColumnOptions) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 1000), 1);
    ASSERT_EQ(Setting_SetBool("Input", "Show Name", 0), 1);
    OpenPortfolio("Smith", "2024-03-15", 0, {"459200101"});
    // Set by the last callback, which RunView calls before this body. The view owns the grid, so
    // the pointer is used only inside RunView.
    TvGridOnForm* grid = nullptr;
    RunView(
        [&](CTvViewform& view) {
            CTvGrid& g = grid->Grid();
            ASSERT_EQ(g.GetNumberRows(), 1000);
            ASSERT_EQ(g.GetColWidth(kNameColumn), 0);
            // The width without the name column is the measure for both changes: showing the
            // column must widen the grid by exactly that column, and hiding it must bring this
            // width back.
            const int narrow = g.widget()->width();
            test::ExpectModal([&](test::ModalCtx& c) {
                c.item(kOptMaximum).setText("200");
                c.item(kOptName).select(1);  // No, Yes
                tv_test::SaveDemo(c.window, "view_options_grid");
                c.sheet->PressButton(plat::res::IDOK);
            });
            view.ShowOptions();
            // The limit sets the number of rows: 1000 before, 200 now. The lot in the first row
            // keeps its text through the change.
            EXPECT_EQ(g.GetNumberRows(), 200);
            EXPECT_GT(g.GetColWidth(kNameColumn), 0);
            EXPECT_EQ(g.widget()->width(), narrow + g.GetColWidth(kNameColumn));
            EXPECT_EQ(g.GetCellText(0, 0), "459200101");

            test::ExpectModal([&](test::ModalCtx& c) {
                c.item(kOptName).select(0);
                c.sheet->PressButton(plat::res::IDOK);
            });
            view.ShowOptions();
            EXPECT_EQ(g.GetColWidth(kNameColumn), 0);
            EXPECT_EQ(g.widget()->width(), narrow);
        },
        900, 560,
        [&](CTvViewform& view) {
            // The raw pointer is taken before the move, since the view owns the grid from then on.
            auto made = std::make_unique<TvGridOnForm>(view);
            grid = made.get();
            view.SetGrid(std::move(made));
        });
}

}  // namespace
