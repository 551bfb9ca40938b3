// The portfolio grid on the estate form view: set up in place of the placeholder for the
// document's portfolio, with the lot count, the row commands through the view's commands and
// the Adjust Inventories marker.
#include "valuation/tv_form_grid.h"

#include "engine/portfolio.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "platform/ui/clipboard.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/viewform_host.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>

namespace {

using tv_test::ViewformTest;

class TvFormGridTest : public ViewformTest {
protected:
    // Gives the lot numbers in the list's own order, without sorting: lots 1 and 5 give "1 5", no
    // lots give an empty string.
    std::string Numbers() {
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(P()->lots))
            out += (out.empty() ? "" : " ") + std::to_string(lot->number);
        return out;
    }
};

TEST_F(TvFormGridTest, TheFormShowsThePortfolioInItsGrid) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"IBM", "MSFT", "T"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        CTvGrid& g = grid.Grid();
        ASSERT_NE(g.widget(), nullptr);
        EXPECT_TRUE(g.widget()->isVisible());
        // The grid is a sibling of the placeholder, not its child; as a child it would be hidden
        // together with it.
        EXPECT_EQ(g.widget()->parentWidget(), view.GridPlaceholder()->parentWidget());
        EXPECT_FALSE(view.GridPlaceholder()->isVisible());
        EXPECT_EQ(g.GetCellText(0, 0), "IBM");
        EXPECT_EQ(g.GetCellText(0, 2), "T");
        EXPECT_EQ(view.CountText().widget() ? plat::Wnd(view.CountText().widget()).Text() : "",
                  "3");
        // The expected row count comes from the setting and passes through the same clamp, so the
        // test holds whatever default is installed.
        EXPECT_EQ(g.GetNumberRows(),
                  LotGridModel::ClampRows(Setting_GetInt("Input", "Portfolio Maximum")));
        CheckAndShoot(view, "tv_form_grid");
    });
}

TEST_F(TvFormGridTest, RowCommandsOfTheViewReachTheGrid) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"A", "B", "C", "D"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        CTvGrid& g = grid.Grid();
        g.GotoCell(0, 1);
        // A null second argument runs the command. The insert at row 1 pushes B, C and D down to
        // rows 2, 3 and 4.
        EXPECT_TRUE(view.OnCmdMsg(kCmdInsertRow, nullptr));
        EXPECT_EQ(g.GetCellText(0, 1), "");
        EXPECT_EQ(g.GetCellText(0, 2), "B");
        EXPECT_TRUE(view.OnCmdMsg(kCmdRowDown, nullptr));  // the empty row moves down
        EXPECT_EQ(g.GetCellText(0, 1), "B");
        // The current row follows the moved row: the empty row and B changed places, so the rows
        // now read A, B, empty, C, D.
        EXPECT_EQ(g.GetCurrentRow(), 2);
        // Arguments go column, row, column, row: this is rows 0 and 1, holding A and B. Deleting
        // them closes the gap, so the empty row comes up to row 0 and C to row 1.
        g.SelectRange(0, 0, 2, 1);
        EXPECT_TRUE(view.OnCmdMsg(kCmdDeleteRow, nullptr));
        EXPECT_EQ(g.GetCellText(0, 0), "");
        EXPECT_EQ(g.GetCellText(0, 1), "C");
        EXPECT_EQ(grid.LookupPauses(), 0);  // every pause was resumed
        // The empty row at the top is no lot; C and D remain.
        EXPECT_EQ(List_Count(P()->lots), 2);
    });
}

TEST_F(TvFormGridTest, ClearOfTheViewEmptiesTheSelectedRowsOnly) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"A", "B", "C", "D", "E"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        CTvGrid& g = grid.Grid();
        g.GotoCell(0, 1);
        plat::CmdUI none(ID_EDIT_CLEAR);
        // Passing a CmdUI asks whether the command is available. The run with nullptr below must
        // then leave the lots alone although the command is disabled.
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_CLEAR, &none));
        EXPECT_FALSE(none.enabled());  // no selection: nothing to clear
        EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_CLEAR, nullptr));
        EXPECT_EQ(Numbers(), "1 2 3 4 5");

        // Rows 1 to 3 hold lots 2, 3 and 4, so lots 1 and 5 are left and E stays on row 4.
        g.SelectRange(0, 1, 2, 3);
        plat::CmdUI some(ID_EDIT_CLEAR);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_CLEAR, &some));
        EXPECT_TRUE(some.enabled());
        EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_CLEAR, nullptr));
        // Cleared rows keep their place: the others are not renumbered.
        EXPECT_EQ(Numbers(), "1 5");
        EXPECT_EQ(g.GetCellText(0, 1), "");
        EXPECT_EQ(g.GetCellText(0, 4), "E");
        EXPECT_EQ(g.GetCurrentRow(), 1);
        EXPECT_EQ(grid.LookupPauses(), 0);
        plat::CmdUI after(ID_EDIT_CLEAR);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_CLEAR, &after));
        EXPECT_FALSE(after.enabled());  // the selection went with the lots
    });
}

TEST_F(TvFormGridTest, CopyCutAndPasteOfTheViewReachTheGridRows) {
    OpenPortfolio("Smith", "2024-01-17", 0, {"A", "B", "C"});
    RunWithGrid([&](CTvViewform& view, TvGridOnForm& grid) {
        CTvGrid& g = grid.Grid();
        g.GotoCell(0, 3);
        g.SelectRange(0, 0, 2, 1);
        plat::CmdUI copy(ID_EDIT_COPY);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_COPY, &copy));
        EXPECT_TRUE(copy.enabled());  // no field selection: the grid's rows
        EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_COPY, nullptr));
        const std::string copied = plat::GetClipboardText().value_or("");
        EXPECT_EQ(Numbers(), "1 2 3");
        // Cut must write the same text as the copy before it, then take lots 1 and 2 away without
        // renumbering C.
        EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_CUT, nullptr));
        EXPECT_EQ(plat::GetClipboardText().value_or(""), copied);
        EXPECT_EQ(copied.rfind("A,", 0), 0u);
        EXPECT_EQ(Numbers(), "3");
        EXPECT_EQ(g.GetCurrentRow(), 0);
        g.GotoCell(0, 3);
        // One selected row receives both copied lines: A goes to row 3 as lot 4 and B runs on to
        // row 4 as lot 5, past the end of the selection.
        g.SelectRange(0, 3, 2, 3);
        plat::CmdUI paste(ID_EDIT_PASTE);
        ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_PASTE, &paste));
        EXPECT_TRUE(paste.enabled());
        EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_PASTE, nullptr));
        EXPECT_EQ(Numbers(), "3 4 5");
        EXPECT_EQ(g.GetCellText(0, 4), "B");
        EXPECT_EQ(grid.LookupPauses(), 0);
    });
}

}  // namespace
