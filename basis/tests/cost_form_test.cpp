// quorrin32's portfolio form offscreen: the date mode under "Inventory is as-of:" (the as-of
// date shown beside the narrowed combo only in the mode As-of Date), the mode and a hidden
// date kept through save and reopen, the Copy line of the cost-basis grid, and button 5024
// opening the lot description dialog.
#include "basis/core/basis_identity.h"
#include "basis/tv_grid_cost.h"
#include "basis/tv_lot_desc.h"
#include "basis/tv_viewform_cost.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "engine/portfolio.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/commands.h"
#include "platform/ui/text.h"
#include "testsupport/clock_override.h"
#include "valuation/res/viewform_ids.h"
#include "valuation/tests/viewform_host.h"

namespace {

using namespace plat::res;
namespace test = plat::test;

// Turns a literal such as "2024-03-15" into the serial form the portfolio stores, so that expected
// dates compare as numbers and not as formatted text.
DateSerial Day(const char* yyyy_mm_dd) {
    return Date_Parse(yyyy_mm_dd, kDateYyyyMmDdAny);
}

// The base fixture hosts the document and view; this one swaps in the program identity and the
// view factory and adds readers for the controls. A test opens a portfolio first and then does its
// checks inside RunView, where the view exists.
class CostFormTest : public tv_test::ViewformTest {
protected:
    // The bench runs as quorrin32: its identity, version and defaults.
    CostFormTest() { program = &ProgramIdentity_Cost(); }
    void SetUp() override {
        ViewformTest::SetUp();
        // CreateObject returns an owner of the plain plat::View type. Ownership is released and
        // taken up at once as a CTvViewform, which holds because the object made is a
        // CTvViewformCost.
        make_view = [] {
            std::unique_ptr<plat::View> view = CTvViewformCost::CreateObject();
            return std::unique_ptr<CTvViewform>(static_cast<CTvViewform*>(view.release()));
        };
    }
    // The cast is unchecked and relies on make_view above: a factory that built another view class
    // would make it invalid.
    static CTvViewformCost& Cost(CTvViewform& view) { return static_cast<CTvViewformCost&>(view); }
    static CTvGridCost& Grid(CTvViewform& view) {
        CTvGridCost* grid = Cost(view).CostGrid();
        EXPECT_NE(grid, nullptr);
        return *grid;
    }
    // Reads what the user sees in a control, whatever its class. Labels, buttons and combos are
    // asked directly; anything else, such as an edit field, goes through the test probe.
    std::string Text(CTvViewform& view, int id) {
        QWidget* widget = Item(view, id);
        if (auto* label = qobject_cast<QLabel*>(widget)) return plat::Ansi(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return plat::Ansi(button->text());
        if (auto* combo = qobject_cast<QComboBox*>(widget)) return plat::Ansi(combo->currentText());
        return test::Probe(widget).text();
    }
    // Selects by the visible text. The events are processed before returning so that layout work
    // queued by the change is done when the caller reads geometry.
    void ChooseMode(CTvViewform& view, const char* mode) {
        test::Probe(Item(view, kFormAsOf)).select(mode);
        QApplication::processEvents();
    }
    // The date label and field must appear and vanish together, so a mismatch fails here in
    // whichever test asks. isHidden reads the widget's own flag and does not depend on whether the
    // parent window is on screen.
    bool DateShown(CTvViewform& view) {
        const bool label = !Item(view, kFormDeathLabel)->isHidden();
        EXPECT_EQ(!Item(view, kFormDeath)->isHidden(), label);
        return label;
    }
    // Copies rows first..last through the view's command; the clipboard's text.
    std::string CopyRows(CTvViewform& view, int first, int last,
                         plat::CommandId command = ID_EDIT_COPY) {
        CTvGridCost& grid = Grid(view);
        // The current cell on an empty row: no field selection takes the command.
        grid.GotoCell(0, 5);
        // Selects columns 0 to 3 of the rows asked for. The command then goes through the view's
        // own dispatch, which must report it as handled even when the copy itself fails.
        grid.SelectRange(0, first, 3, last);
        EXPECT_TRUE(view.OnCmdMsg(command, nullptr));
        return plat::GetClipboardText().value_or("");
    }
};

// An empty portfolio without a date starts in the mode Pricing Date, so neither the date field nor
// the alternate date controls may show.
TEST_F(CostFormTest, NewPortfolioShowsPricingDateAndTheComboAcrossTheColumn) {
    OpenPortfolio("Cost", "", 0, {});
    RunView([&](CTvViewform& view) {
        EXPECT_EQ(Text(view, kFormAsOfLabel), "Inventory is as-of:");
        EXPECT_EQ(Text(view, kFormAsOf), "Pricing Date");
        EXPECT_EQ(Text(view, kFormAdjust), "Edit Lot");
        EXPECT_FALSE(Item(view, kFormAsOfLabel)->isHidden());
        EXPECT_FALSE(Item(view, kFormAsOf)->isHidden());
        EXPECT_FALSE(DateShown(view));
        for (int id : {kFormAlternateLabel, kFormAlternate, kFormEditDates})
            EXPECT_TRUE(Item(view, id)->isHidden()) << id;
        // The combo spans the left column, as the name field does.
        const QRect combo = Item(view, kFormAsOf)->geometry();
        const QRect name = Item(view, kFormName)->geometry();
        EXPECT_EQ(combo.left(), name.left());
        EXPECT_EQ(combo.width(), name.width());
        // QRect::bottom is top + height - 1, so the + 1 demands that the combo touch its label: a
        // label at top 10 with height 20 has bottom 29, and the combo must start at 30.
        EXPECT_EQ(combo.top(), Item(view, kFormAsOfLabel)->geometry().bottom() + 1);
        EXPECT_NE(QApplication::focusWidget(), Item(view, kFormDeath))
            << "the hidden date field does not take the keys";
        CheckAndShoot(view, "cost_form_pricing_date");
    });
}

TEST_F(CostFormTest, AsOfDateShowsTheFieldBesideTheNarrowedComboAndBack) {
    OpenPortfolio("Cost", "", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        // Taken before the mode changes, as the reference for the narrowing and for the way back,
        // which must restore the same rectangle to the pixel.
        const QRect wide = Item(view, kFormAsOf)->geometry();
        const QRect name = Item(view, kFormName)->geometry();
        ChooseMode(view, "As-of Date");
        EXPECT_TRUE(DateShown(view));
        EXPECT_EQ(Text(view, kFormDeathLabel), "As-of Date:");
        const QRect combo = Item(view, kFormAsOf)->geometry();
        const QRect label = Item(view, kFormDeathLabel)->geometry();
        const QRect field = Item(view, kFormDeath)->geometry();
        EXPECT_LT(combo.width(), wide.width());
        EXPECT_LT(combo.right(), field.left()) << "the field stands right of the combo";
        EXPECT_EQ(field.right(), name.right());
        EXPECT_EQ(label.left(), field.left());
        EXPECT_EQ(field.top(), label.bottom() + 1);
        // The combo and the date field may end at different heights, so the name field is held
        // against the lower of the two.
        EXPECT_GT(name.top(), std::max(field.bottom(), combo.bottom()));
        EXPECT_EQ(P()->date_mode, kDateModePricing) << "the choice waits for the next copy";
        CheckAndShoot(view, "cost_form_as_of_date");

        ChooseMode(view, "Pricing Date");
        EXPECT_FALSE(DateShown(view));
        EXPECT_EQ(Item(view, kFormAsOf)->geometry(), wide);
        CheckAndShoot(view, "cost_form_pricing_date_again");
    });
}

TEST_F(CostFormTest, ProgramWindowSizeCutsNoTextInEitherMode) {
    OpenPortfolio("Cost", "2024-03-15", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        // The client area of quorrin32's main window at its first start leaves the left column
        // too narrow for the date field's own width beside the label and the combo.
        view.widget()->setGeometry(0, 0, 796, 560);
        QApplication::processEvents();
        const int column = Item(view, kFormName)->width();
        CheckAndShoot(view, "cost_form_narrow_pricing_date");
        EXPECT_EQ(Item(view, kFormAsOfLabel)->width(), column);
        ChooseMode(view, "As-of Date");
        const QRect combo = Item(view, kFormAsOf)->geometry();
        const QRect field = Item(view, kFormDeath)->geometry();
        EXPECT_LT(combo.right(), field.left());
        EXPECT_EQ(field.right(), Item(view, kFormName)->geometry().right());
        // The date comes from the opened portfolio, so this shows that squeezing the field has not
        // changed its value.
        EXPECT_EQ(Cost(view).DeathField().GetDate(), Day("2024-03-15"));
        CheckAndShoot(view, "cost_form_narrow_as_of_date");
    });
}

// The width a line field has for its text, found as QLineEdit places it.
int TextRoom(QLineEdit* field) {
    // Rebuilds the style option a line edit uses for its own drawing, because the room for text
    // depends on the style's frame and not on the widget's width alone.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    // Besides the text margins, QLineEdit keeps two pixels free at each end: contents 80 pixels
    // wide with zero margins leave 76 for the text.
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

TEST_F(CostFormTest, VeryNarrowWindowPutsTheWholeAsOfDateBelowTheCombo) {
    OpenPortfolio("Cost", "2024-03-15", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        ChooseMode(view, "As-of Date");
        // The grid keeps its width: the left column narrows with the window, here to 150
        // pixels, too narrow for "Inventory is as-of:" and a whole date side by side.
        const int shrink = Item(view, kFormName)->width() - 150;
        view.widget()->setGeometry(0, 0, view.widget()->width() - shrink, 560);
        QApplication::processEvents();
        const QRect name = Item(view, kFormName)->geometry();
        // An assertion that stops the test, since the checks below mean nothing if the column did
        // not reach the intended width.
        ASSERT_EQ(name.width(), 150);
        auto* mode_label = qobject_cast<QLabel*>(Item(view, kFormAsOfLabel));
        ASSERT_NE(mode_label, nullptr);
        EXPECT_GE(mode_label->width(),
                  mode_label->fontMetrics().horizontalAdvance(mode_label->text()));
        const QRect combo = Item(view, kFormAsOf)->geometry();
        EXPECT_EQ(combo.width(), name.width());
        auto* field = qobject_cast<QLineEdit*>(Item(view, kFormDeath));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(DateShown(view));
        EXPECT_GT(Item(view, kFormDeathLabel)->geometry().top(), combo.bottom());
        EXPECT_EQ(field->geometry().left(), name.left());
        EXPECT_LE(field->geometry().right(), name.right());
        EXPECT_LT(field->geometry().bottom(), name.top());
        EXPECT_EQ(plat::Ansi(field->text()), "03/15/2024");
        // Measured with zeros instead of the date shown, so the result does not hang on which
        // digits the test date happens to have.
        EXPECT_GE(TextRoom(field), field->fontMetrics().horizontalAdvance("00/00/0000"));
        auto* label = qobject_cast<QLabel*>(Item(view, kFormDeathLabel));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        CheckAndShoot(view, "cost_form_very_narrow_as_of_date");
    });
}

// Takes the mode through the file in both directions. Each reopening is followed by a new RunView,
// so the second view is filled from the loaded portfolio and not from controls left over from the
// first.
TEST_F(CostFormTest, PortfolioSavedInAsOfDateReopensInThatModeWithTheDateShown) {
    OpenPortfolio("Cost", "", 0, {"IBM"});
    const std::string path = Path();
    RunView([&](CTvViewform& view) {
        ChooseMode(view, "As-of Date");
        Type(view, kFormDeath, "03/15/2024");
        // Save copies what the form shows, the mode with it.
        ASSERT_TRUE(doc->DoFileSave());
        EXPECT_EQ(P()->date_mode, kDateModeAsOf);
    });
    ASSERT_TRUE(doc->OnOpenDocument(path));
    doc->SetPathName(path, false);
    EXPECT_EQ(P()->date_mode, kDateModeAsOf);
    RunView([&](CTvViewform& view) {
        EXPECT_EQ(Text(view, kFormAsOf), "As-of Date");
        EXPECT_TRUE(DateShown(view));
        EXPECT_EQ(Cost(view).DeathField().GetDate(), Day("2024-03-15"));
        CheckAndShoot(view, "cost_form_reopened_as_of_date");
        // And back: saved in the mode Pricing Date, it reopens without the field.
        ChooseMode(view, "Pricing Date");
        ASSERT_TRUE(doc->DoFileSave());
    });
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(P()->date_mode, kDateModePricing);
    RunView([&](CTvViewform& view) {
        EXPECT_EQ(Text(view, kFormAsOf), "Pricing Date");
        EXPECT_FALSE(DateShown(view));
    });
}

// The date is typed while its field is visible and saved while it is hidden. Saving must therefore
// read the field in both modes, or switching the mode would lose the entry.
TEST_F(CostFormTest, DateEnteredBeforeSwitchingToPricingDateStaysInThePortfolio) {
    OpenPortfolio("Cost", "", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        ChooseMode(view, "As-of Date");
        Type(view, kFormDeath, "01/31/2024");
        ChooseMode(view, "Pricing Date");
        EXPECT_FALSE(DateShown(view));
        view.SaveToPortfolio();
        EXPECT_EQ(P()->date, Day("2024-01-31"));
        EXPECT_EQ(P()->date_mode, kDateModePricing);
    });
}

TEST_F(CostFormTest, CopyGivesIdentifierSharesAndBasisDate) {
    for (bool irs : {false, true}) {
        SCOPED_TRACE(irs);
        ASSERT_EQ(Setting_SetString("Input", "IRS", irs ? "TRUE" : "FALSE"), 1);
        OpenPortfolio("Cost", "", 0, {"ID", "UNDATED"});
        // Only the first lot is dated, and before the view exists, so that filling the grid finds
        // one date to pass on to the undated lot.
        List_Items<PortLot>(P()->lots)[0]->basis_date = Day("2024-01-31");
        RunView([&](CTvViewform& view) {
            // The default is dropped only after the grid has been filled, so the date expected for
            // UNDATED below must already be stored on the lot.
            Grid(view).ClearDefaultBasisDate();
            // With the IRS setting on, a line has two more fields, both 0 here:
            // "ID,100,01/31/2024,0,0" instead of "ID,100,01/31/2024".
            const std::string tail = irs ? ",0,0\r\n" : "\r\n";
            EXPECT_EQ(CopyRows(view, 0, 0), "ID,100,01/31/2024" + tail);
            // The undated lot shows, and keeps, the default basis date the refresh gave it.
            EXPECT_EQ(CopyRows(view, 1, 2), "UNDATED,100,01/31/2024" + tail + "\r\n");
            EXPECT_EQ(List_Items<PortLot>(P()->lots)[1]->basis_date, Day("2024-01-31"));
            tv_test::SaveDemo(view.widget()->window(),
                              irs ? "cost_form_copy_irs" : "cost_form_copy");
            // Cut gives the same line and then lets the lot go.
            EXPECT_EQ(CopyRows(view, 0, 0, ID_EDIT_CUT), "ID,100,01/31/2024" + tail);
            EXPECT_EQ(List_Count(P()->lots), 1);
        });
    }
}

TEST_F(CostFormTest, CutWithAFailingClipboardKeepsEveryLot) {
    OpenPortfolio("Cost", "", 0, {"IBM", "MSFT"});
    RunView([&](CTvViewform& view) {
        // The replaced writer reports failure with a negative status. Cut may remove lots only
        // after the text has reached the clipboard, otherwise they would be gone from both places.
        Grid(view).SetClipboardWriter([](const char*) { return -2; });
        CopyRows(view, 0, 1, ID_EDIT_CUT);
        EXPECT_EQ(List_Count(P()->lots), 2);
        EXPECT_EQ(Grid(view).GetCellText(0, 1), "MSFT");
    });
}

TEST_F(CostFormTest, AsOfDateTenYearsBackWarnsAsTheGiftFormDoes) {
    Popups_Enable(1);
    qmk_test::ScopedClock clock(1773576000);  // noon UTC, 2026-03-15
    OpenPortfolio("Cost", "", 0, {"IBM"});
    RunView([&](CTvViewform& view) {
        ChooseMode(view, "As-of Date");
        // Exactly ten years before the fixed clock, so the test pins the boundary: the tenth
        // anniversary itself already warns.
        Type(view, kFormDeath, "03/15/2016");
        // Registered before the focus moves, because leaving the date field is what raises the
        // box. Answering Cancel still leaves the entered date in the portfolio, as the check below
        // shows.
        tv_test::ExpectBox("over ten years old", IDCANCEL, "cost_form_old_date");
        Item(view, kFormName)->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(P()->date, Day("2016-03-15"));
        EXPECT_TRUE(Item(view, kFormAlternate)->isHidden());
    });
}

TEST_F(CostFormTest, EditLotOnAnEmptyRowOpensLotOneInformationAndCancelLeavesItEmpty) {
    OpenPortfolio("Cost", "", 0, {});
    RunView([&](CTvViewform& view) {
        // The mode chosen is copied with the form before the dialog opens.
        ChooseMode(view, "As-of Date");
        Grid(view).GotoCell(0, 0);
        // The expectation must stand before the click: the dialog runs modally inside click(),
        // which returns only once this handler has pressed Cancel. The placeholder lot thus counts
        // 1 inside the handler and 0 after the click.
        test::ExpectModal([&](test::ModalCtx& c) {
            EXPECT_EQ(c.caption, "Lot 1 Information");
            EXPECT_EQ(List_Count(P()->lots), 1) << "a placeholder lot for the empty row";
            tv_test::SaveDemo(c.window, "cost_form_edit_lot");
            c.item(IDCANCEL).click();
        });
        auto* button = qobject_cast<QAbstractButton*>(Item(view, kFormAdjust));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(List_Count(P()->lots), 0);
        EXPECT_EQ(Grid(view).GetCellText(0, 0), "");
        EXPECT_EQ(P()->date_mode, kDateModeAsOf);
        // Zero means that every look-up pause taken for the command was released again, on the
        // Cancel path too; one left over would keep look-ups paused.
        EXPECT_EQ(static_cast<TvGridOnForm*>(view.Grid())->LookupPauses(), 0);
    });
}

}  // namespace
