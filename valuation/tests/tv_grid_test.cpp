// The portfolio grid in a small host dialog (offscreen, through the modal test hook): rows and
// their fill, Shift and Ctrl clicks, the context menu's Delete, Clear and sums, the Insert
// question, hints and the icon size.
#include "valuation/tv_grid.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "framework/clipboard_text.h"
#include "framework/dpi.h"
#include "framework/framework_res.h"
#include "framework/program_start.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tv_grid_cells.h"
#include "valuation/tv_grid_string.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <string>

using namespace plat::res;

namespace {

// Ties the read-only field in the template to the item that OnInitDialog hands to the grid for its
// lot count.
constexpr int kLotCount = 5022;

const DialogTemplate kForm = {64200,
                              "Portfolio",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                              {"MS Shell Dlg", 8},
                              420,
                              260,
                              {
                                  {Kind::LText, IDC_STATIC, "Lots:", 7, 7, 30, 10},
                                  {Kind::EditText, kLotCount, "", 40, 5, 40, 12, ES_READONLY},
                                  {Kind::Placeholder, kTvGridPlaceholder, "", 7, 22, 400, 210},
                                  {Kind::DefPush, IDOK, "OK", 360, 240, 50, 14, WS_TABSTOP},
                              }};

// Plays both the dialog around the grid and the form the grid reports to. Calls are recorded in
// order, and the row delete, copy and cut commands are passed back to the grid, as they reach it
// by way of the form. Other ids are just recorded, so Clear, Paste and the sums in the tests work
// without help from here.
class Form : public plat::Dialog, public CTvGridForm {
public:
    Form(Portfolio* portfolio, int rows) : Dialog(kForm), portfolio_(portfolio), rows_(rows) {}
    CTvGrid grid;
    std::vector<std::string> calls;

    void MarkAdjustInventories(bool on) override { calls.push_back(on ? "mark" : "unmark"); }
    void SetLookupActive(bool active) override { calls.push_back(active ? "resume" : "pause"); }
    void RunFormCommand(plat::CommandId id) override {
        calls.push_back("command " + std::to_string(plat::ToInt(id)));
        if (id == kCmdDeleteRow) grid.RemoveSelectedRows();
        if (id == ID_EDIT_COPY || id == ID_EDIT_CUT) grid.CopySelectedRows(id == ID_EDIT_CUT);
    }

protected:
    bool OnInitDialog() override {
        // The base class goes first: Setup is given the item of the lot count, which has to exist
        // by then.
        Dialog::OnInitDialog();
        grid.Setup(portfolio_, rows_, this, this, kTvGridPlaceholder, Item(kLotCount));
        return true;
    }

private:
    // Borrowed from the fixture, which must keep the portfolio alive as long as the form. Run sees
    // to this by holding the form on its stack.
    Portfolio* portfolio_;
    int rows_;
};

// Tests the grid on a bare portfolio, with no document. Each test gets new settings and an empty
// portfolio, adds lots with AddLots, and then works on the grid inside the act passed to Run.
class TvGridTest : public testing::Test {
protected:
    void SetUp() override {
        Program_RegisterResources();  // the message boxes' templates
        Setting_FreeAll();
        // The settings must exist before the flavor's defaults are installed into them. Tests that
        // need another setting change it after this and before Run, so that the grid is set up
        // with it.
        ASSERT_EQ(Setting_Create(), 1);
        const auto flavor = Defaults_ProgramFlavor(0);
        ASSERT_TRUE(flavor.has_value());
        ASSERT_EQ(Defaults_InstallFlavor(*flavor, "Tolvane", "1.0"), kStatusOk);
        Portfolio* p = nullptr;
        ASSERT_EQ(Port_Create(&p), kStatusOk);
        // The smart pointer takes the portfolio over at once, so it is released even when a later
        // assertion ends the test.
        portfolio.reset(p);
        portfolio->date = Date_Parse("2024-01-17", kDateYyyyMmDdAny);
    }
    void TearDown() override {
        portfolio.reset();
        Setting_FreeAll();
        // The modal hook collects its failures outside gtest; here they become failures of the
        // test. Taking them also empties the list, so a test that expects a refusal takes it
        // itself and nothing is left for this loop.
        for (const std::string& failure : plat::test::TakeFailures()) ADD_FAILURE() << failure;
    }
    // Lot i has number i and identifier "L" plus i, and shows on row i - 1: AddLots(3) puts L1, L2
    // and L3 on rows 0, 1 and 2.
    void AddLots(int count, const char* shares = "100") {
        for (int i = 1; i <= count; ++i) {
            PortLot* lot = nullptr;
            ASSERT_EQ(Lot_Create(&lot), kStatusOk);
            lot->number = i;
            Str_Copy(lot->identifier, ("L" + std::to_string(i)).c_str(), sizeof lot->identifier);
            Str_Copy(lot->death.shares, shares, sizeof lot->death.shares);
            ASSERT_EQ(Port_AddLot(portfolio.get(), lot), kStatusOk);
        }
    }
    // Opens the form with the grid and runs act inside it; the picture as ui-demo/<png>.
    void Run(int rows, const std::function<void(Form&, plat::test::ModalCtx&)>& act,
             const std::string& png = "") {
        // A new form for each call, on the same portfolio. A test may therefore call Run twice and
        // see in the second form what changed in between.
        Form form(portfolio.get(), rows);
        // Registered before DoModal, which does not return until the handler has ended the dialog.
        // Capturing by reference works here for that reason.
        plat::test::ExpectModal([&](plat::test::ModalCtx& ctx) {
            // A failed ASSERT inside act leaves act alone; the dialog is still ended below and the
            // test does not hang.
            act(form, ctx);
            if (!png.empty()) tv_test::SaveDemo(ctx.window, png);
            ctx.end(IDOK);
        });
        EXPECT_EQ(form.DoModal(), IDOK);
    }
    std::string Numbers() {
        // Sorts the portfolio itself, not a copy, so the result reads in row order however the
        // lots were added. Gaps show as missing numbers: "1 3" means row 1 is empty.
        EXPECT_EQ(Port_SortByNumber(portfolio.get()), kStatusOk);
        std::string out;
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
            out += (out.empty() ? "" : " ") + std::to_string(lot->number);
        return out;
    }
    // Gives the middle of a cell for mouse events. Rows and columns count from 0, so lot 4 is at
    // row 3.
    static QPoint At(CTvGrid& grid, int col, int row) { return grid.CellRect(col, row).center(); }

    PortfolioPtr portfolio;
};

TEST_F(TvGridTest, ShowsTheLotsInTheirRowsAndTheLotCount) {
    AddLots(3);
    Run(
        1000,
        [&](Form& form, plat::test::ModalCtx& ctx) {
            CTvGrid& g = form.grid;
            EXPECT_EQ(g.GetNumberRows(), 1000);
            EXPECT_EQ(g.GetCellText(0, 0), "L1");
            EXPECT_EQ(g.GetCellText(1, 2), "100");
            EXPECT_EQ(g.GetCellText(0, 3), "");
            // Column -1 holds the row headings, which count from 1: the last of 1000 rows, row
            // 999, reads "1000".
            EXPECT_EQ(g.GetCellText(-1, 999), "1000");
            EXPECT_EQ(ctx.item(kLotCount).text(), "3");
            EXPECT_EQ(g.GetColWidth(2), 0);  // Payments: the other programs' column
            // Lots are present but nothing has been priced. NoLotsNoIconsAndPlainHeadings checks
            // the other case, where a grid without lots gives 0.
            EXPECT_EQ(g.Summary().death, kPriceNotEvaluated);
        },
        "tv_grid");
}

TEST_F(TvGridTest, RowCountsClampTo50And10000) {
    Run(10, [](Form& form, plat::test::ModalCtx&) { EXPECT_EQ(form.grid.GetNumberRows(), 50); });
    Run(20000,
        [](Form& form, plat::test::ModalCtx&) { EXPECT_EQ(form.grid.GetNumberRows(), 10000); });
}

TEST_F(TvGridTest, ShiftClickSelectsRowsFromTheCurrentOneCtrlClickAddsABlock) {
    AddLots(10);
    Run(
        100,
        [&](Form& form, plat::test::ModalCtx& ctx) {
            CTvGrid& g = form.grid;
            plat::test::Probe p = ctx.item(kTvGridPlaceholder);
            QPoint a = At(g, 0, 1);
            // The plain click makes row 1 current, and the Shift click starts its block from
            // there: a click on row 4 selects rows 1 to 4.
            p.mouseClick(a.x(), a.y());
            EXPECT_EQ(g.GetCurrentRow(), 1);
            QPoint b = At(g, 1, 4);
            p.mouseClick(b.x(), b.y(), Qt::LeftButton, Qt::ShiftModifier);
            int first = -1;
            int last = -1;
            ASSERT_EQ(g.GetSelectedRows(&first, &last), 0);
            EXPECT_EQ(first, 1);
            EXPECT_EQ(last, 4);
            // The block covers columns 0 to 2 (no IRS).
            EXPECT_TRUE(g.MultiSelect().IsSelected(2, 3));
            EXPECT_FALSE(g.MultiSelect().IsSelected(3, 3));
            QPoint c = At(g, 0, 7);
            p.mouseClick(c.x(), c.y(), Qt::LeftButton, Qt::ControlModifier);
            EXPECT_TRUE(g.MultiSelect().IsSelected(0, 2));
            EXPECT_TRUE(g.MultiSelect().IsSelected(0, 7));
            // With two blocks the range spans both: last becomes 7 although rows 5 and 6 were not
            // clicked. Code that works on the selection must ask MultiSelect about the single
            // rows.
            ASSERT_EQ(g.GetSelectedRows(&first, &last), 0);
            EXPECT_EQ(last, 7);
            // A plain click clears the selection.
            p.mouseClick(a.x(), a.y());
            // -202 is the answer when nothing is selected, where a selection gives 0.
            EXPECT_EQ(g.GetSelectedRows(&first, &last), -202);
        },
        "tv_grid_selection");
}

TEST_F(TvGridTest, ContextMenuDeleteClosesTheGapClearKeepsNumbers) {
    AddLots(10);
    Run(100, [&](Form& form, plat::test::ModalCtx& ctx) {
        CTvGrid& g = form.grid;
        plat::test::Probe p = ctx.item(kTvGridPlaceholder);
        g.SelectRange(0, 2, 2, 4);
        QPoint at = At(g, 0, 3);
        // The answer is set before the press, because the menu opens and is answered inside
        // mousePress.
        plat::test::AnswerPopupMenu(kCmdDeleteRow);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        // Rows 2 to 4 held lots 3, 4 and 5. Delete renumbers what follows, so L6 becomes lot 3 on
        // row 2 and the ten lots become 1 to 7 without a gap.
        EXPECT_EQ(Numbers(), "1 2 3 4 5 6 7");
        EXPECT_EQ(g.GetCellText(0, 2), "L6");
        EXPECT_EQ(g.GetCellText(0, 7), "");
        EXPECT_EQ(ctx.item(kLotCount).text(), "7");
        EXPECT_EQ(g.GetCurrentRow(), 2);
        // The same rows now hold L6, L7 and L8 as lots 3, 4 and 5. Clear takes them out but moves
        // nothing: numbers 6 and 7 stay, and L9 remains lot 6 on row 5.
        g.SelectRange(0, 2, 2, 4);
        plat::test::AnswerPopupMenu(ID_EDIT_CLEAR);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        EXPECT_EQ(Numbers(), "1 2 6 7");
        EXPECT_EQ(g.GetCellText(0, 2), "");
        EXPECT_EQ(g.GetCellText(0, 5), "L9");
        // Clear pauses the name look-up around its work.
        EXPECT_NE(std::find(form.calls.begin(), form.calls.end(), "pause"), form.calls.end());
        // Without a selection Clear and Delete are grey: choosing one is refused.
        plat::test::AnswerPopupMenu(ID_EDIT_CLEAR);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        // The hook notes the refused choice as a failure. Taking it here checks that there was
        // exactly one and keeps TearDown from reporting it.
        EXPECT_EQ(plat::test::TakeFailures().size(), 1u);
        EXPECT_EQ(Numbers(), "1 2 6 7");
    });
}

// Click row 2, Shift-click row 3, Ctrl-click row 8 (lots numbered as the rows show them).
void SelectTwoBlocks(CTvGrid& g, plat::test::Probe& p) {
    const QPoint two = g.CellRect(0, 1).center();
    const QPoint three = g.CellRect(0, 2).center();
    const QPoint eight = g.CellRect(0, 7).center();
    // The plain click drops any earlier selection and sets the row the Shift click extends from.
    // The result is grid rows 1 and 2 as one block and row 7 as another, which hold lots 2, 3 and
    // 8.
    p.mouseClick(two.x(), two.y());
    p.mouseClick(three.x(), three.y(), Qt::LeftButton, Qt::ShiftModifier);
    p.mouseClick(eight.x(), eight.y(), Qt::LeftButton, Qt::ControlModifier);
}

TEST_F(TvGridTest, DeleteKeyClearsOnlyTheSelectedBlocks) {
    AddLots(10);
    Run(
        100,
        [&](Form& form, plat::test::ModalCtx& ctx) {
            CTvGrid& g = form.grid;
            plat::test::Probe p = ctx.item(kTvGridPlaceholder);
            SelectTwoBlocks(g, p);
            // Row 4 lies between the blocks; it would count as selected if the two were treated as
            // one range from 1 to 7.
            EXPECT_FALSE(g.MultiSelect().IsSelected(0, 4));
            tv_test::SaveDemo(ctx.window, "tv_grid_two_blocks");
            p.key(Qt::Key_Delete);
            // The Delete key clears, unlike the Delete Row command: lots 2, 3 and 8 go, and the
            // others keep their numbers and rows.
            EXPECT_EQ(Numbers(), "1 4 5 6 7 9 10");
            EXPECT_EQ(g.GetCellText(0, 3), "L4");
            EXPECT_EQ(g.GetCellText(0, 7), "");
            // L5 was between the blocks, so its entry in the identifier counts must not have been
            // taken down with the cleared lots.
            EXPECT_EQ(g.Model().Counts().Get("L5"), 1);
            EXPECT_EQ(g.GetCurrentRow(), 1);
        },
        "tv_grid_blocks_cleared");
}

TEST_F(TvGridTest, DeleteRowOfTwoBlocksKeepsTheRowsBetween) {
    AddLots(10);
    Run(100, [&](Form& form, plat::test::ModalCtx& ctx) {
        CTvGrid& g = form.grid;
        plat::test::Probe p = ctx.item(kTvGridPlaceholder);
        SelectTwoBlocks(g, p);
        // The right click lands in the second block, yet the command must act on both.
        const QPoint at = g.CellRect(0, 7).center();
        plat::test::AnswerPopupMenu(kCmdDeleteRow);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        // Lots 2, 3 and 8 go; the others close up in their order.
        EXPECT_EQ(Numbers(), "1 2 3 4 5 6 7");
        const char* const want[] = {"L1", "L4", "L5", "L6", "L7", "L9", "L10"};
        for (int row = 0; row < 7; ++row) EXPECT_EQ(g.GetCellText(0, row), want[row]) << row;
        EXPECT_EQ(g.GetCellText(0, 7), "");
        // The counts follow the lots. An entry left behind for L8 would make the identifier look
        // used if it were entered again.
        EXPECT_EQ(g.Model().Counts().Get("L8"), 0);
        // The current row goes to the first deleted row, here row 1.
        EXPECT_EQ(g.GetCurrentRow(), 1);
    });
}

TEST_F(TvGridTest, CopyCutAndSumOfTwoBlocksTakeOnlyTheirRows) {
    AddLots(10);
    Run(100, [&](Form& form, plat::test::ModalCtx& ctx) {
        CTvGrid& g = form.grid;
        plat::test::Probe p = ctx.item(kTvGridPlaceholder);
        // Blocks added out of order, row 3 twice: each row is written once, in row order.
        for (int row : {7, 2, 1, 2}) {
            // The second Ctrl click on row 2 leaves it selected: it adds a block once more and
            // does not switch the row off.
            const QPoint at = g.CellRect(0, row).center();
            p.mouseClick(at.x(), at.y(), Qt::LeftButton, Qt::ControlModifier);
        }
        const QPoint at = g.CellRect(0, 2).center();
        plat::test::AnswerPopupMenu(kCmdSumSelected);
        // Rows 1, 2 and 7 with 100 shares each make 300; counting row 2 once per block would give
        // 400. The box is expected before the press, since it opens while the press is being
        // handled.
        tv_test::ExpectBox("The sum of the shares in the selected rows is 300.", IDCANCEL,
                           "tv_grid_sum_blocks");
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        plat::test::AnswerPopupMenu(ID_EDIT_COPY);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        EXPECT_EQ(*plat::GetClipboardText(), "L2,100\r\nL3,100\r\nL8,100\r\n");
        // Cut finds the selection still in place after the sum and the copy, so it writes the same
        // three lines and then clears those rows, leaving gaps at 2, 3 and 8.
        plat::test::AnswerPopupMenu(ID_EDIT_CUT);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        EXPECT_EQ(*plat::GetClipboardText(), "L2,100\r\nL3,100\r\nL8,100\r\n");
        EXPECT_EQ(Numbers(), "1 4 5 6 7 9 10");
    });
}

TEST_F(TvGridTest, SumAllSharesIsExact) {
    AddLots(2);
    Str_Copy(static_cast<PortLot*>(List_Data(portfolio->lots)[0])->death.shares, "0.1",
             kPortSharesMax + 1);
    Str_Copy(static_cast<PortLot*>(List_Data(portfolio->lots)[1])->death.shares, "0.2",
             kPortSharesMax + 1);
    Run(100, [&](Form& form, plat::test::ModalCtx& ctx) {
        plat::test::Probe p = ctx.item(kTvGridPlaceholder);
        QPoint at = At(form.grid, 0, 0);
        plat::test::AnswerPopupMenu(kCmdSumAll);
        // Adding 0.1 and 0.2 as binary doubles gives 0.30000000000000004, so this text shows that
        // the sum is formed on decimals or rounded back to them.
        tv_test::ExpectBox("The sum of all the shares is 0.3.", IDCANCEL, "tv_grid_sum");
        p.mousePress(at.x(), at.y(), Qt::RightButton);
    });
}

TEST_F(TvGridTest, DeclinedInsertIntoAFullGridChangesNothing) {
    // Fills all 50 rows, the smallest grid there is. Inserting at row 3 would push lot 50 off the
    // end, which is why the grid asks first.
    AddLots(50);
    Run(50, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        g.GotoCell(0, 3);
        tv_test::ExpectBox(
            "Lot 50 is in use.  Do you want to delete it in order to insert a new one?", IDCANCEL,
            "tv_grid_insert");
        // InsertRow opens the question itself and returns -4 when it is declined.
        EXPECT_EQ(g.InsertRow(), -4);
        // The first eight characters are enough to show that no gap was opened at row 3; the cells
        // below check both ends of what would have moved.
        EXPECT_EQ(Numbers().substr(0, 8), "1 2 3 4 ");
        EXPECT_EQ(g.GetCellText(0, 3), "L4");
        EXPECT_EQ(g.GetCellText(0, 49), "L50");
    });
}

TEST_F(TvGridTest, DuplicatesMarkTheCellsAndTheirHint) {
    AddLots(3);
    // Set before the form opens, so that the grid is filled with the marking on.
    ASSERT_EQ(Setting_SetBool("Input", "Duplicate Cusip Color", 1), 1);
    // The third lot now repeats the first one's identifier. Rows 0 and 2 are marked and row 1 is
    // not.
    Str_Copy(static_cast<PortLot*>(List_Data(portfolio->lots)[2])->identifier, "L1",
             kPortIdentifierMax + 1);
    Run(
        100,
        [&](Form& form, plat::test::ModalCtx&) {
            CTvGrid& g = form.grid;
            EXPECT_EQ(g.GetCell(0, 0).back_color, plat::kMarkerYellow);
            EXPECT_EQ(g.GetCell(0, 2).back_color, plat::kMarkerYellow);
            EXPECT_NE(g.GetCell(0, 1).back_color, plat::kMarkerYellow);
            EXPECT_EQ(g.GetCell(0, -1).back_color, plat::kMarkerYellow);  // the Identifier heading
            // Asked over the Shares cell: the hint holds for the row and not just for the marked
            // identifier cell.
            EXPECT_EQ(g.HintAt(At(g, 1, 2)), "Identifier appears multiple times.");
            EXPECT_EQ(g.HintAt(At(g, 1, 1)), "");
        },
        "tv_grid_duplicates");
}

TEST_F(TvGridTest, IconsAre24PixelsAt175Percent) {
    const double before = Dpi_GetUserScale();
    // Divides out the scale already in force. If Dpi_Scale(96) gives 96 the factor is 1.75; if it
    // gives 144 the factor is about 1.167, and 1.5 times that is 1.75 again.
    Dpi_SetUserScale(1.75 * 96.0 / Dpi_Scale(96));
    AddLots(1);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        EXPECT_EQ(Dpi_Scale(100), 175);
        EXPECT_EQ(form.grid.StatusType().IconSize(), 24);
        EXPECT_EQ(form.grid.ExtractType().IconSize(), 24);
    });
    // The scale outlives the test, so it is put back for the tests after this one.
    Dpi_SetUserScale(before);
    // Pairs of scale in percent and icon size. The limits belong to the smaller size: 150 still
    // gives 16 and 151 gives 24, 250 gives 32 and 251 gives 48.
    const int sizes[][2] = {{100, 16}, {150, 16}, {151, 24}, {200, 24}, {250, 32}, {251, 48}};
    for (const auto& s : sizes) EXPECT_EQ(TvGrid_IconSize(s[0]), s[1]);
}

// True when the status cell of the row paints nothing but the face colour.
bool StatusCellIsBlank(CTvGrid& grid, int row) {
    // QImage does not fill its memory, so the cell has to paint its whole background for the
    // comparison below to hold.
    QImage image(40, 24, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Column 8 is the status column. Row -1 draws its heading, which carries the summary's icons.
    grid.StatusType().Draw(grid, painter, image.rect(), 8, row, grid.GetCell(8, row), {});
    // Painting must be finished before the pixels are read.
    painter.end();
    const QRgb face = plat::FromColorRef(plat::SysColor(plat::COLOR_BTNFACE)).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != face) return false;
    return true;
}

TEST_F(TvGridTest, NoLotsNoIconsAndPlainHeadings) {
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        EXPECT_EQ(g.Summary().death, 0);
        EXPECT_EQ(g.GetCell(-1, -1).back_color, plat::SysColor(plat::COLOR_BTNFACE));
        EXPECT_EQ(g.GetCell(0, -1).back_color, plat::SysColor(plat::COLOR_BTNFACE));
        EXPECT_TRUE(StatusCellIsBlank(g, -1));
    });
    // The first form is closed by now; the second one is set up on the portfolio with its new lot.
    AddLots(1);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        EXPECT_FALSE(StatusCellIsBlank(form.grid, -1));  // the summary's icons
        EXPECT_FALSE(StatusCellIsBlank(form.grid, 0));
        EXPECT_TRUE(StatusCellIsBlank(form.grid, 1));  // an empty row
    });
}

// ---- cell editing and the clipboard ---------------------------------------------------------

PortLot* LotNumbered(Portfolio* portfolio, int number) {
    PortLot* lot = nullptr;
    // Gives null when no lot has the number, so a test that creates the lot by typing checks for
    // null before reading from it.
    return Port_FindLot(portfolio, number, &lot) == kStatusOk ? lot : nullptr;
}

TEST_F(TvGridTest, TypingIdentifierTabSharesEnterMakesALotAndMovesOn) {
    Run(
        100,
        [&](Form& form, plat::test::ModalCtx& ctx) {
            CTvGrid& g = form.grid;
            g.GotoCell(0, 0);
            ASSERT_TRUE(g.IsEditing());
            plat::test::Probe field(g.EditField().widget());
            field.type("IBM");
            // Tab stores the identifier, which creates the lot, and goes on to Shares in the same
            // row. The probe stays valid because the same field widget is used for the next cell.
            field.key(Qt::Key_Tab);
            EXPECT_EQ(g.GetCurrentCol(), 1);
            EXPECT_EQ(g.GetCurrentRow(), 0);
            // The new lot's shares field holds its one share: it goes, and the shares are typed.
            field.key(Qt::Key_Backspace);
            field.type("100");
            field.key(Qt::Key_Return);
            PortLot* lot = LotNumbered(portfolio.get(), 1);
            ASSERT_NE(lot, nullptr);
            EXPECT_STREQ(lot->identifier, "IBM");
            EXPECT_STREQ(lot->death.shares, "100");
            // Enter in Shares goes back to the Identifier column one row down, ready for the next
            // lot.
            EXPECT_EQ(g.GetCurrentCol(), 0);
            EXPECT_EQ(g.GetCurrentRow(), 1);
            EXPECT_EQ(g.GetCellText(0, 0), "IBM");
            EXPECT_EQ(ctx.item(kLotCount).text(), "1");
        },
        "tv_grid_edit");
}

TEST_F(TvGridTest, ShiftThreeStartsTheIdentifierWithNumberSign) {
    Run(100, [&](Form& form, plat::test::ModalCtx& ctx) {
        CTvGrid& g = form.grid;
        g.widget()->setFocus();
        // Closes the open edit, so that the key reaches the grid itself and has to start a new
        // one.
        g.CommitEdit();
        ctx.item(kTvGridPlaceholder).key(Qt::Key_3, Qt::ShiftModifier);
        ASSERT_TRUE(g.IsEditing());
        EXPECT_EQ(g.GetCurrentCol(), 0);
        EXPECT_EQ(g.EditField().GetRawText(), "#");
    });
}

TEST_F(TvGridTest, CalculatorKeyInSharesStoresTheResult) {
    AddLots(1);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        g.GotoCell(1, 0);
        plat::test::Probe field(g.EditField().widget());
        field.setText("5");
        // Registered before the key below, because typing "*" opens the calculator at once. The
        // expression is then replaced as a whole: 5*2 gives the 10 expected in the lot.
        plat::test::ExpectModal([](plat::test::ModalCtx& calc) {
            calc.item(kCalcExpression).setText("5*2");
            tv_test::SaveDemo(calc.window, "tv_grid_calculator");
            calc.item(IDOK).click();
        });
        field.type("*");
        // The result is already in the lot while the field is still open. The commit at the end
        // stores the same 10 again and must not change it.
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->death.shares, "10");
        EXPECT_EQ(g.GetCellText(1, 0), "10");
        ASSERT_TRUE(g.IsEditing());
        EXPECT_EQ(g.EditField().GetRawText(), "10");
        g.CommitEdit();
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->death.shares, "10");
    });
}

TEST_F(TvGridTest, TabThroughAnOptionSymbolKeepsItWhole) {
    const char* symbol = "IBM   250117C00150000";
    AddLots(1);
    Str_Copy(LotNumbered(portfolio.get(), 1)->identifier, symbol, kPortIdentifierMax + 1);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        g.GotoCell(0, 0);
        EXPECT_EQ(g.EditField().GetRawText(), symbol);
        // Nothing was typed, but Tab still commits the field. The blanks inside the symbol belong
        // to it, so the commit must not split the text there.
        plat::test::Probe(g.EditField().widget()).key(Qt::Key_Tab);
        EXPECT_EQ(g.GetCurrentCol(), 1);
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->identifier, symbol);
    });
}

TEST_F(TvGridTest, InvalidIdentifierKeepsTheLotAndTheCell) {
    AddLots(1);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        g.GotoCell(0, 0);
        plat::test::Probe field(g.EditField().widget());
        field.setText("459200102");
        tv_test::ExpectBox("You have entered an incorrect identifier.", IDCANCEL, "tv_grid_bad_id");
        field.key(Qt::Key_Tab);
        // The refused text is not stored: the lot keeps L1, and Tab does not leave the column, so
        // the entry can be corrected in place.
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->identifier, "L1");
        EXPECT_TRUE(g.IsEditing());
        EXPECT_EQ(g.GetCurrentCol(), 0);
    });
}

TEST_F(TvGridTest, ReturnValueSurvivesTheEditASaveAndAReopen) {
    // Comes before Run because the grid needs this setting for columns 5 and 6.
    Setting_SetString("Input", "IRS", "TRUE");
    AddLots(1);
    const std::string path = testing::TempDir() + "tv_grid_irs.qmk";
    Str_Copy(portfolio->path, path.c_str(), sizeof portfolio->path);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        g.GotoCell(5, 0);
        plat::test::Probe field(g.EditField().widget());
        // Ten digits with a cent at the end: a single-precision float would round this to 50000000
        // and fail the comparisons below.
        field.setText("50000000.01");
        field.key(Qt::Key_Tab);
        EXPECT_EQ(g.GetCurrentCol(), 6);
        g.CommitEdit();
    });
    EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->irs_value, "50000000.01");
    ASSERT_EQ(Port_Save(portfolio.get()), kStatusOk);
    portfolio.reset();  // its lock goes with it
    Portfolio* p = nullptr;
    ASSERT_EQ(Port_Create(&p), kStatusOk);
    // Owned from here on, so the assertions below can end the test without leaking the portfolio.
    PortfolioPtr reopened(p);
    ASSERT_EQ(Port_Read(reopened.get(), path.c_str()), kStatusOk);
    ASSERT_NE(LotNumbered(reopened.get(), 1), nullptr);
    EXPECT_STREQ(LotNumbered(reopened.get(), 1)->irs_value, "50000000.01");
}

TEST_F(TvGridTest, CopyGivesALinePerRowAndPastesBackAsTheSameLots) {
    AddLots(3);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        // Clears through the model, past the grid, so the grid has to be refreshed afterwards.
        g.Model().ClearRows(1, 1);  // rows 0 and 2 keep their lots
        g.RefreshAll();
        g.SelectRange(0, 0, 2, 2);
        ASSERT_TRUE(g.CopySelectedRows(false));
        const auto copied = plat::GetClipboardText();
        ASSERT_TRUE(copied.has_value());
        // The empty row is written as an empty line. Without it L3 would come back on row 1
        // instead of row 2.
        EXPECT_EQ(*copied, "L1,100\r\n\r\nL3,100\r\n");
        EXPECT_EQ(Numbers(), "1 3");
        // Into an emptied grid: the empty row kept.
        g.Model().ClearRows(0, 2);
        // The empty line brings up the question. The IDCANCEL button keeps the row empty, so the
        // lots return as numbers 1 and 3.
        tv_test::ExpectBox("The data you are pasting has empty rows.", IDCANCEL,
                           "tv_grid_paste_question");
        g.PasteText(false, 0, 0);
        EXPECT_EQ(Numbers(), "1 3");
        EXPECT_EQ(g.GetCellText(0, 2), "L3");
        // The count fell to 0 with the clearing and rose again with the paste; 2 would mark the
        // lot as its own duplicate.
        EXPECT_EQ(g.Model().Counts().Get("L1"), 1);
    });
}

TEST_F(TvGridTest, CutWithAFailingClipboardKeepsEveryLot) {
    AddLots(3);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        // Replaces the clipboard writer with one that fails. A cut must write first and remove the
        // lots after that succeeded, or they would be lost from both places.
        g.SetClipboardWriter([](const char*) { return -2; });
        g.SelectRange(0, 0, 2, 1);
        // The result is true even though nothing was written, so a failed cut shows in the lots
        // that remain and not in this value.
        ASSERT_TRUE(g.CopySelectedRows(true));
        EXPECT_EQ(Numbers(), "1 2 3");
        EXPECT_EQ(g.Model().Counts().Get("L1"), 1);
        g.SetClipboardWriter(Clipboard_SetText);
        g.SelectRange(0, 0, 2, 1);
        ASSERT_TRUE(g.CopySelectedRows(true));
        EXPECT_EQ(Numbers(), "3");
        EXPECT_EQ(g.Model().Counts().Get("L1"), 0);
        EXPECT_EQ(g.Model().Counts().Get("L2"), 0);
        EXPECT_EQ(g.GetCurrentRow(), 0);
        EXPECT_EQ(g.GetCurrentCol(), 0);
        EXPECT_EQ(*plat::GetClipboardText(), "L1,100\r\nL2,100\r\n");
    });
}

TEST_F(TvGridTest, CtrlVInTheSharesFieldTakesTheNumber) {
    AddLots(1);
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        g.GotoCell(1, 0);
        ASSERT_TRUE(plat::SetClipboardText("1,234,567"));
        plat::test::Probe(g.EditField().widget()).key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(g.IsEditing());
        // The commas are read as grouping, "1,234,567" as 1234567, and not as separators between
        // columns of a pasted row.
        EXPECT_EQ(g.EditField().GetRawText(), "1234567");
        g.CommitEdit();
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->death.shares, "1234567");
    });
}

TEST_F(TvGridTest, CtrlVOfASignedNumberInSharesKeepsTheLotsIdentifier) {
    AddLots(2, "50");
    Run(100, [&](Form& form, plat::test::ModalCtx& ctx) {
        CTvGrid& g = form.grid;
        // Three ways to write a negative number, in brackets, with a leading and with a trailing
        // minus; all must come out as -1234.
        for (const char* text : {"(1,234)", "-1,234", "1234-"}) {
            g.GotoCell(1, 1);
            ASSERT_TRUE(plat::SetClipboardText(text));
            plat::test::Probe field(g.EditField().widget());
            field.key(Qt::Key_V, Qt::ControlModifier);
            ASSERT_TRUE(g.IsEditing()) << text;
            EXPECT_EQ(g.EditField().GetRawText(), "-1234") << text;
            field.key(Qt::Key_Return);
            PortLot* lot = LotNumbered(portfolio.get(), 2);
            ASSERT_NE(lot, nullptr);
            // The comma in the text could also be read as the end of an Identifier column, which
            // would rename the lot; the name must still be L2.
            EXPECT_STREQ(lot->identifier, "L2") << text;
            EXPECT_STREQ(lot->death.shares, "-1234") << text;
            EXPECT_EQ(Numbers(), "1 2") << text;
            // Puts the lot back for the next text. The change goes straight to the portfolio, so
            // the grid is refreshed to show it.
            Str_Copy(lot->death.shares, "50", sizeof lot->death.shares);
            g.RefreshAll();
        }
        // A decimal comma is refused with the column's warning, and nothing changes.
        g.GotoCell(1, 1);
        ASSERT_TRUE(plat::SetClipboardText("1.234,56"));
        tv_test::ExpectBox("You cannot insert data into this column of the grid.", IDCANCEL,
                           "tv_grid_paste_decimal_comma");
        plat::test::Probe(g.EditField().widget()).key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Numbers(), "1 2");
        EXPECT_STREQ(LotNumbered(portfolio.get(), 2)->identifier, "L2");
        EXPECT_STREQ(LotNumbered(portfolio.get(), 2)->death.shares, "50");
        EXPECT_EQ(g.GetCellText(0, 1), "L2");
        (void)ctx;
    });
}

// Ctrl+V into the IRS value and accrual fields reads numbers as the Shares field does: brackets
// and a "+" are signs, never a row that renames the lot; a decimal comma is refused.
TEST_F(TvGridTest, CtrlVIntoTheIrsFieldsReadsNumbersAndRefusesADecimalComma) {
    Setting_SetString("Input", "IRS", "TRUE");
    AddLots(2, "50");
    Run(100, [&](Form& form, plat::test::ModalCtx&) {
        CTvGrid& g = form.grid;
        for (const int col : {5, 6}) {
            for (const char* text : {"(1,234)", "+1,234", "12,5", "1234,5"}) {
                SCOPED_TRACE(std::to_string(col) + " " + text);
                // The two texts that begin with a sign or bracket are numbers with proper groups
                // of three. In "12,5" and "1234,5" one digit follows the comma, so it cannot be
                // grouping.
                const bool number = text[0] == '(' || text[0] == '+';
                g.GotoCell(col, 1);
                ASSERT_TRUE(plat::SetClipboardText(text));
                if (!number)
                    tv_test::ExpectBox("You cannot insert data into this column of the grid.",
                                       IDCANCEL, "tv_grid_paste_irs_refused");
                plat::test::Probe field(g.EditField().widget());
                field.key(Qt::Key_V, Qt::ControlModifier);
                if (number) {
                    ASSERT_TRUE(g.IsEditing());
                    EXPECT_EQ(g.EditField().GetRawText(), text[0] == '(' ? "-1234" : "1234");
                    g.CommitEdit();
                }
                // Checked in each round, so that a box that failed to open is reported under its
                // own column and text by the trace above.
                EXPECT_TRUE(plat::test::TakeFailures().empty());
                PortLot* lot = LotNumbered(portfolio.get(), 2);
                ASSERT_NE(lot, nullptr);
                EXPECT_STREQ(lot->identifier, "L2");
                EXPECT_STREQ(lot->death.shares, "50");
                EXPECT_EQ(Numbers(), "1 2");
            }
        }
        // The last accepted text was "+1,234", which replaced the -1234 from the brackets. The two
        // refused texts after it left the value alone.
        EXPECT_STREQ(LotNumbered(portfolio.get(), 2)->irs_value, "1234");
        EXPECT_STREQ(LotNumbered(portfolio.get(), 2)->irs_accrual, "1234");
    });
}

TEST_F(TvGridTest, PastedOptionSymbolStaysWholeThroughCutAndPaste) {
    const char* symbol = "SPY   250620C00450500";
    Run(100, [&](Form& form, plat::test::ModalCtx& ctx) {
        CTvGrid& g = form.grid;
        // Ctrl+V of the symbol alone in the Identifier field of an empty row, then Enter.
        g.GotoCell(0, 0);
        ASSERT_TRUE(plat::SetClipboardText(symbol));
        plat::test::Probe field(g.EditField().widget());
        field.key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(g.EditField().GetRawText(), symbol);
        // Enter in the Identifier column stays in the row and goes on to Shares, unlike Enter in
        // Shares.
        field.key(Qt::Key_Return);
        ASSERT_NE(LotNumbered(portfolio.get(), 1), nullptr);
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->identifier, symbol);
        // On to its shares.
        ASSERT_TRUE(g.IsEditing());
        EXPECT_EQ(g.GetCurrentCol(), 1);
        plat::test::Probe shares(g.EditField().widget());
        // Removes the one share a new lot starts with, so that the field ends up as 3 and not 13.
        shares.key(Qt::Key_Backspace);
        shares.type("3");
        shares.key(Qt::Key_Return);
        // Cut of the option lot from the context menu, then its Paste back: the same lot.
        plat::test::Probe p = ctx.item(kTvGridPlaceholder);
        const QPoint at = g.CellRect(0, 0).center();
        p.mouseClick(at.x(), at.y(), Qt::LeftButton, Qt::ControlModifier);
        plat::test::AnswerPopupMenu(ID_EDIT_CUT);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        EXPECT_EQ(Numbers(), "");
        // The blanks in the symbol are kept in the copied line, and the one comma separates it
        // from the shares.
        EXPECT_EQ(*plat::GetClipboardText(), std::string(symbol) + ",3\r\n");
        // The cut took the lot and its selection, so the row is selected again before pasting.
        p.mouseClick(at.x(), at.y(), Qt::LeftButton, Qt::ControlModifier);
        plat::test::AnswerPopupMenu(ID_EDIT_PASTE);
        p.mousePress(at.x(), at.y(), Qt::RightButton);
        ASSERT_NE(LotNumbered(portfolio.get(), 1), nullptr);
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->identifier, symbol);
        EXPECT_STREQ(LotNumbered(portfolio.get(), 1)->death.shares, "3");
        // Cut and paste together must leave the count where it was, at 1.
        EXPECT_EQ(g.Model().Counts().Get(symbol), 1);
        EXPECT_EQ(g.GetCellText(0, 0), symbol);
    });
}

TEST_F(TvGridTest, ContextMenuPastesIntoTheClickedCellNotTheSelectedRow) {
    AddLots(6);
    Run(
        100,
        [&](Form& form, plat::test::ModalCtx& ctx) {
            CTvGrid& g = form.grid;
            plat::test::Probe p = ctx.item(kTvGridPlaceholder);
            // A row selected further down, with the current cell in the Identifier column.
            const QPoint five = g.CellRect(0, 4).center();
            // Selects row 4, lot 5. If Paste went by the selection, the numbers would land there.
            p.mouseClick(five.x(), five.y(), Qt::LeftButton, Qt::ControlModifier);
            // A column of numbers pasted on the Shares cell of row 2.
            ASSERT_TRUE(plat::SetClipboardText("7\r\n8\r\n"));
            const QPoint shares = g.CellRect(1, 1).center();
            plat::test::AnswerPopupMenu(ID_EDIT_PASTE);
            // The two lines run down from the clicked cell in column 1: 7 goes to row 1, lot 2,
            // and 8 to row 2, lot 3.
            p.mousePress(shares.x(), shares.y(), Qt::RightButton);
            EXPECT_STREQ(LotNumbered(portfolio.get(), 2)->death.shares, "7");
            EXPECT_STREQ(LotNumbered(portfolio.get(), 3)->death.shares, "8");
            // Lot 5 is among these, so the loop also shows that the selected row was left alone.
            for (int number : {1, 4, 5, 6}) {
                EXPECT_EQ(LotNumbered(portfolio.get(), number)->identifier,
                          "L" + std::to_string(number));
                EXPECT_STREQ(LotNumbered(portfolio.get(), number)->death.shares, "100");
            }
            EXPECT_EQ(g.GetCurrentCol(), 1);
            EXPECT_EQ(g.GetCurrentRow(), 1);
            int first = 0;
            int last = 0;
            // The right click outside the selected row moved the current cell, and after the paste
            // no selection is left.
            EXPECT_EQ(g.GetSelectedRows(&first, &last), -202);
        },
        "tv_grid_paste_clicked_cell");
}

}  // namespace
