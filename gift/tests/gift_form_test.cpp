// brismel32's portfolio form offscreen: one date labelled "Date of Gift:" without the alternate
// date, the button "Edit Lot", the old-date warning, Copy and Cut of the gift line with a
// paste back, and the status column of the gift grid.
#include "gift/tv_grid_gift.h"
#include "gift/tv_viewform_gift.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <set>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "framework/interaction.h"
#include "gift/core/gift_grid_model.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/commands.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/text.h"
#include "testsupport/clock_override.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/viewform_host.h"

namespace {

using namespace plat::res;
namespace test = plat::test;

// Feeds typed dates, clipboard commands and cell edits to the gift form and reads the results back
// from the portfolio, the cell texts or, for the status column, the drawn pixels. The fixture's
// factory makes the gift view, and each test opens its portfolio before RunView shows it. Grid and
// CopyRows give the tests the typed grid and the clipboard text. TextOf reads a label or a button
// and gives an empty string for any other widget or null, so a wrong control fails a comparison
// instead of crashing.
std::string TextOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return plat::Ansi(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return plat::Ansi(button->text());
    return {};
}

class GiftFormTest : public tv_test::ViewformTest {
protected:
    void SetUp() override {
        ViewformTest::SetUp();
        make_view = [] {
            std::unique_ptr<plat::View> view = CTvViewformGift::CreateObject();
            // Ownership moves from the plat::View pointer to the CTvViewform pointer without a
            // copy; the static_cast holds as long as CreateObject makes a form view.
            return std::unique_ptr<CTvViewform>(static_cast<CTvViewform*>(view.release()));
        };
    }
    CTvGridGift& Grid(CTvViewform& view) {
        auto* grid = static_cast<CTvViewformGift&>(view).GiftGrid();
        // EXPECT rather than ASSERT, because ASSERT's bare return doesn't compile in a function
        // that returns a reference.
        EXPECT_NE(grid, nullptr);
        return *grid;
    }
    // Copies rows first..last through the view's Copy command; the clipboard's text.
    std::string CopyRows(CTvViewform& view, int first, int last,
                         plat::CommandId command = ID_EDIT_COPY) {
        CTvGridGift& grid = Grid(view);
        // The current cell on an empty row: no field selection takes the command.
        grid.GotoCell(0, last + 1);
        // The range covers columns 0 to 3 only, yet the line expected in the copy test also holds
        // the date of column 4: the command takes whole lots, not just the selected cells.
        grid.SelectRange(0, first, 3, last);
        EXPECT_TRUE(view.OnCmdMsg(command, nullptr));
        return plat::GetClipboardText().value_or("");
    }
};

TEST_F(GiftFormTest, NewPortfolioShowsTheDateOfGiftAndEditLot) {
    OpenPortfolio("Gift", "", 0, {});
    RunView([&](CTvViewform& view) {
        EXPECT_EQ(TextOf(Item(view, kFormDeathLabel)), "Date of Gift:");
        EXPECT_EQ(TextOf(Item(view, kFormAdjust)), "Edit Lot");
        // Run before and after a date is entered, since entering one must not bring these controls
        // back. isHidden asks about the control itself, while isVisible would also be false under
        // a parent that isn't shown.
        const auto hidden = [&] {
            for (int id :
                 {kFormAlternateLabel, kFormAlternate, kFormEditDates, kFormAsOfLabel, kFormAsOf})
                EXPECT_TRUE(Item(view, id)->isHidden()) << id;
        };
        hidden();
        // The label and the field span the left column, the field directly below the label.
        const QRect label = Item(view, kFormDeathLabel)->geometry();
        const QRect field = Item(view, kFormDeath)->geometry();
        // QRect's bottom() is the last row inside the rectangle: a label with top 10 and height 20
        // has bottom 29, so the field must start at 30.
        EXPECT_EQ(field.top(), label.bottom() + 1);
        EXPECT_EQ(field.width(), label.width());
        // Allows the field to be one pixel narrower than the name field, but no more.
        EXPECT_GT(field.width(), Item(view, kFormName)->width() - 2);
        CheckAndShoot(view, "gift_form_new");
        Type(view, kFormDeath, "03/15/2024");
        // Moving the focus away is what enters the typed date; processEvents then delivers
        // anything the change queued before the checks run.
        Item(view, kFormName)->setFocus();
        QApplication::processEvents();
        hidden();
        EXPECT_EQ(P()->date, Date_Parse("2024-03-15", kDateYyyyMmDdAny));
        // The basis date is entry 5 in the model's columns but column 4 in the grid's cell calls,
        // as the tests below use it.
        EXPECT_EQ(Grid(view).Model().Columns()[5].heading, std::string("Basis Date"));
        CheckAndShoot(view, "gift_form_dated");
    });
}

TEST_F(GiftFormTest, DateTenYearsBackWarnsOnce) {
    Popups_Enable(1);
    // With the clock fixed, 03/15/2016 is ten years back to the day, whatever day the test runs.
    qmk_test::ScopedClock clock(1773576000);  // noon UTC, 2026-03-15
    OpenPortfolio("Gift", "", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        Type(view, kFormDeath, "03/15/2016");
        // Registered before the focus moves, because that move opens the box. Answering IDCANCEL
        // does not take the date back: the portfolio holds 2016-03-15 below.
        tv_test::ExpectBox("over ten years old", IDCANCEL, "gift_form_old_date");
        Item(view, kFormName)->setFocus();
        QApplication::processEvents();
        // The same date again: no second warning (no box is expected).
        Type(view, kFormDeath, "03/15/2016");
        Item(view, kFormName)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(P()->date, Date_Parse("2016-03-15", kDateYyyyMmDdAny));
        // The rows were re-checked for the new date: the lot has its one status.
        PortLot* lot = Grid(view).Model().LotAt(0);
        ASSERT_NE(lot, nullptr);
        EXPECT_EQ(lot->price_status_death, kPriceNotEvaluated);
        // A gift has a single valuation date, so only the death status is used and the alternate
        // one stays at kPriceNone.
        EXPECT_EQ(lot->price_status_alternate, kPriceNone);
    });
}

TEST_F(GiftFormTest, CopyGivesTheGiftLineAndPastesBackUnchanged) {
    for (bool irs : {false, true}) {
        SCOPED_TRACE(irs);
        ASSERT_EQ(Setting_SetString("Input", "IRS", irs ? "TRUE" : "FALSE"), 1);
        OpenPortfolio("Gift", "2024-06-30", 0, {"ID"});
        // Set on the lot itself so that the line's third field carries a value the paste has to
        // bring back.
        List_Items<PortLot>(P()->lots)[0]->gift_accrual = kGiftAccrualInclude;
        RunView([&](CTvViewform& view) {
            CTvGridGift& grid = Grid(view);
            grid.ClearDefaultBasisDate();
            // The IRS setting adds two fields at the end, making seven instead of five.
            const std::string line =
                irs ? "ID,100,Include,0,06/30/2024,0,0\r\n" : "ID,100,Include,0,06/30/2024\r\n";
            EXPECT_EQ(CopyRows(view, 0, 0), line);
            tv_test::SaveDemo(view.widget()->window(),
                              irs ? "gift_form_copy_irs" : "gift_form_copy");
            // Cut must put the same line on the clipboard as Copy and then remove the lot, which
            // leaves the list empty for the paste.
            EXPECT_EQ(CopyRows(view, 0, 0, ID_EDIT_CUT), line);
            EXPECT_EQ(List_Count(P()->lots), 0);
            grid.GotoCell(0, 0);  // the emptied row: the paste starts there
            grid.SelectRange(0, 0, 3, 0);
            EXPECT_TRUE(view.OnCmdMsg(ID_EDIT_PASTE, nullptr));
            // Copying the pasted lot again shows that the whole line survives the round trip, not
            // just the two cells read below.
            EXPECT_EQ(CopyRows(view, 0, 0), line);
            EXPECT_EQ(grid.GetCellText(2, 0), "Include");
            EXPECT_EQ(grid.GetCellText(4, 0), "06/30/2024");
        });
    }
}

TEST_F(GiftFormTest, CutWithAFailingClipboardKeepsEveryLot) {
    OpenPortfolio("Gift", "2024-06-30", 0, {"IBM", "MSFT", "T"});
    RunView([&](CTvViewform& view) {
        CTvGridGift& grid = Grid(view);
        // Stands in for the clipboard and reports failure with a negative result. Cut may delete
        // lots only after the text has been written, or they would be lost.
        grid.SetClipboardWriter([](const char*) { return -2; });
        // Cuts MSFT and T, so a wrong deletion would leave one lot. CopyRows still expects
        // OnCmdMsg to return true: the command counts as handled even though the write fails.
        CopyRows(view, 1, 2, ID_EDIT_CUT);
        EXPECT_EQ(List_Count(P()->lots), 3);
        EXPECT_EQ(grid.GetCellText(0, 1), "MSFT");
        EXPECT_EQ(grid.GetCellText(0, 2), "T");
    });
}

TEST_F(GiftFormTest, StatusColumnDrawsOneIconAndNothingWithoutLots) {
    ASSERT_EQ(Setting_SetString("Input", "Show Status", "TRUE"), 1);
    // Counts the distinct colours inside a status cell: 1 means a plain background, more means
    // that something is drawn there. Row -1 is the heading.
    const auto status_colours = [](CTvGridGift& grid, int row) {
        grid.RedrawAll();
        QApplication::processEvents();
        auto* area = qobject_cast<QAbstractScrollArea*>(grid.widget());
        const QImage image = area->viewport()->grab().toImage();
        // Taking one pixel off each side keeps the grid lines out of the count.
        const QRect cell = grid.CellRect(8, row).adjusted(1, 1, -1, -1);
        std::set<QRgb> colours;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) colours.insert(image.pixel(x, y));
        return colours.size();
    };
    OpenPortfolio("Gift", "2024-06-30", 0, {});
    RunView([&](CTvViewform& view) {
        CTvGridGift& grid = Grid(view);
        EXPECT_EQ(grid.Summary().death, kPriceNone);
        EXPECT_EQ(status_colours(grid, -1), 1u);  // the heading: plain face
        tv_test::SaveDemo(view.widget()->window(), "gift_form_no_lots");
    });
    OpenPortfolio("Gift", "2024-06-30", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        CTvGridGift& grid = Grid(view);
        EXPECT_EQ(grid.Summary().death, kPriceNotEvaluated);
        EXPECT_GT(status_colours(grid, -1), 1u);
        EXPECT_GT(status_colours(grid, 0), 1u);
        EXPECT_EQ(status_colours(grid, 1), 1u);  // an empty row
        tv_test::SaveDemo(view.widget()->window(), "gift_form_status");
    });
}

TEST_F(GiftFormTest, UnreadableTypedBasisDateMarksTheCell) {
    OpenPortfolio("Gift", "2024-06-30", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        CTvGridGift& grid = Grid(view);
        EXPECT_EQ(grid.GetCellText(4, 0), "06/30/2024");
        // Month 13 and day 45 can't be read as a date, so the cell keeps its former text and only
        // the yellow marker and the hint report the entry.
        grid.OnEditFinish(4, 0, nullptr, "13/45/2024", false, 0);
        EXPECT_EQ(grid.GetCellText(4, 0), "06/30/2024");
        EXPECT_EQ(grid.GetCell(4, 0).back_color, plat::kMarkerYellow);
        EXPECT_EQ(grid.GetHintText(4, 0), kGiftUnreadableDate);
        tv_test::SaveDemo(view.widget()->window(), "gift_form_unreadable_date");
        // A readable date replaces the text and also takes the marker away.
        grid.OnEditFinish(4, 0, nullptr, "12/31/2023", false, 0);
        EXPECT_EQ(grid.GetCellText(4, 0), "12/31/2023");
        EXPECT_NE(grid.GetCell(4, 0).back_color, plat::kMarkerYellow);
    });
}

TEST_F(GiftFormTest, ClearingTheDocumentClearsTheDefaultBasisDate) {
    OpenPortfolio("Gift", "2024-06-30", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        GiftGridModel& model = Grid(view).GiftModel();
        EXPECT_EQ(Date_Format(model.DefaultBasisDate(), kDateMmDdYyyy), "06/30/2024");
        doc->ClearContents();
        // 0 stands for no date. The default came from the portfolio's date of gift, so it must not
        // outlast the cleared document.
        EXPECT_EQ(model.DefaultBasisDate(), 0);
    });
}

}  // namespace
