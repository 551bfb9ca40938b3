// A small demonstration grid in a dialog, driven as a user would: keys, block selection, the
// edit protocol, the drop list, the popup menu, hints and the wheel. The structural test shows
// that rows cost no widgets.
#include "platform/grid/grid_drop_list.h"
#include "platform/ui/control_map.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/masked_edit.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QDir>
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

using namespace plat;
using namespace plat::res;

namespace {

// The template's placeholder, the created grid, the probe and the "ctl5021.cell" text looked up in
// the control map all use this one number, so they must keep agreeing.
constexpr int kGridId = 5021;
constexpr CommandId kSum{19023};  // the demo's own command

const DialogTemplate kHost = {64100,
                              "Grid",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                              {"MS Shell Dlg", 8},
                              300,
                              200,
                              {
                                  {Kind::Placeholder, kGridId, "", 5, 5, 290, 170},
                                  {Kind::DefPush, IDOK, "OK", 245, 180, 50, 14, WS_TABSTOP},
                              }};

// Columns: 0 identifier, 1 shares, 2 a drop list of choices; row headings numbered.
class DemoGrid : public GridCtrl {
public:
    // The hooks below append to this in call order, and the tests mostly read only the last entry.
    std::vector<std::string> log;
    // One edit control serves every cell. OnEditStart lends its address to the grid, as Setup does
    // with drop, so both are members and not locals.
    MaskedEditCtl field;
    GridDropList drop;
    bool refuse_text = false;
    std::string hint_row2 = "Lot 3 needs attention.";

    // Index -1 stands for the headings: column -1 holds the row headings and row -1 the column
    // headings, while data cells count from 0.
    void Setup(int rows) {
        SetNumberCols(3);
        SetNumberRows(rows);
        SetRowHeight(18);
        SetHeadingHeight(18);
        SetColWidth(-1, 40);
        SetColWidth(0, 100);
        SetColWidth(1, 80);
        SetColWidth(2, 90);
        // The number returned here ties column 2 to drop, so the type has to be added before the
        // column default can name it.
        const int drop_type = AddCellType(&drop);
        ColumnDefault(2).SetCellType(drop_type);
        // The label carries the choices, each ended by a line break; these three lines become the
        // three list items that the drop list test counts.
        ColumnDefault(2).SetLabel("Default\nInclude\nOmit\n");
        SetCellText(0, -1, "Identifier");
        SetCellText(1, -1, "Shares");
        // Row 0 is headed "1", so headings run one ahead of the row numbers used in the tests.
        for (int r = 0; r < rows; ++r) SetCellText(-1, r, std::to_string(r + 1));
        SetMenu({{ID_EDIT_COPY, "Copy\tCtrl+C"},
                 {ID_SEPARATOR, nullptr},
                 {ID_EDIT_CLEAR, "Clear\tDel"},
                 {kSum, "Sum All"}});
    }

    // Each key is logged, whether or not it is consumed. Returning false lets the grid act on it,
    // which the arrow key tests depend on.
    bool OnKey(int vk) override {
        log.push_back("key " + std::to_string(vk));
        return vk == int(Key::Delete);  // consumed: the grid does not move
    }
    void OnCellClick(int col, int row, bool down) override {
        log.push_back(std::string(down ? "down " : "up ") + std::to_string(col) + "," +
                      std::to_string(row));
    }
    // The SetCellText here puts the choice into the cell, and the drop list test reads it back
    // from there.
    void OnCellTypeNotify(int col, int row, int msg, std::string_view text) override {
        log.push_back("chosen " + std::to_string(col) + "," + std::to_string(row) + " " +
                      std::string(text));
        SetCellText(col, row, text);
    }
    // Column 2 is refused before *edit is set. For the other columns the shared field is loaded
    // with the cell's present text, so nothing is carried over from an earlier edit.
    bool OnEditStart(int col, int row, MaskedEditCtl** edit) override {
        if (col == 2) return false;
        field.SetText(QuickGetText(col, row));
        *edit = &field;
        return true;
    }
    // Returning false keeps the edit open. The cancel check comes before the refusal, so a field
    // holding "BAD" can still be left with Escape, and a cancelled text is logged but not stored.
    bool OnEditFinish(int col, int row, MaskedEditCtl*, std::string_view text, bool cancel,
                      int last_key) override {
        log.push_back("finish " + std::string(text) + (cancel ? " cancel" : ""));
        if (cancel) return true;
        if (refuse_text && text == "BAD") return false;
        SetCellText(col, row, text);
        return true;
    }
    // GetSelectedRows returns 0 only when it has a row range to give, so Clear is enabled with a
    // selection and grey without one. Only the return value matters here; first_ and last_ just
    // receive the range.
    void OnMenuStart(int col, int row, CmdUI& ui) override {
        if (ui.Id() == ID_EDIT_CLEAR) ui.Enable(GetSelectedRows(&first_, &last_) == 0);
    }
    void OnMenuCommand(int col, int row, CommandId id) override {
        log.push_back("menu " + std::to_string(ToInt(id)) + " at " + std::to_string(row));
    }
    std::string GetHintText(int col, int row) override { return row == 2 ? hint_row2 : ""; }

private:
    int first_ = 0;
    int last_ = 0;
};

// The row count is kept until OnInitDialog, because the grid can be created only once the dialog
// has a widget to be its parent.
class Host : public Dialog {
public:
    explicit Host(int rows) : Dialog(kHost), rows_(rows) {}
    DemoGrid grid;

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        // Create gives the grid its widget, Setup fills it, and ReplaceItem then puts that widget
        // in the placeholder's place. The tests can so reach the grid through ctx.item(kGridId).
        grid.Create(widget(), kGridId);
        grid.Setup(rows_);
        ReplaceItem(kGridId, grid.widget());
        return true;
    }

private:
    int rows_;
};

// Runs act inside the open host dialog (offscreen, through the modal test hook).
void RunHost(int rows, const std::function<void(Host&, test::ModalCtx&)>& act,
             const std::string& png = "") {
    Host host(rows);
    // The handler is registered before DoModal, which does not return until the dialog ends; act
    // and the screenshot both run while it is open.
    test::ExpectModal([&](test::ModalCtx& ctx) {
        act(host, ctx);
        if (!png.empty()) {
            const QString dir = QStringLiteral(QMK_BUILD_DIR "/ui-demo");
            QDir().mkpath(dir);
            EXPECT_TRUE(ctx.window->grab().save(dir + "/" + QString::fromStdString(png)));
        }
        // An ASSERT that fails inside act returns from act alone, so this line is still reached
        // and the dialog does not stay open.
        ctx.end(IDOK);
    });
    EXPECT_EQ(host.DoModal(), IDOK);
    // A failure that a test expects from the modal hook must be taken inside act, as the menu test
    // does, or it is reported here.
    EXPECT_TRUE(test::TakeFailures().empty());
}

// The centre of a cell in viewport coordinates.
QPoint Centre(GridCtrl& grid, int col, int row) {
    return grid.CellRect(col, row).center();
}

test::Probe GridProbe(test::ModalCtx& ctx) {
    return ctx.item(kGridId);
}

}  // namespace

TEST(GridStructure, TenThousandRowsMakeNoMoreWidgetsThanTen) {
    int small = -1;
    int large = -1;
    RunHost(10, [&](Host& host, test::ModalCtx&) {
        // Counts all descendants of the grid's widget. If rows or cells had widgets of their own,
        // the second count would be far larger than the first.
        small = int(host.grid.widget()->findChildren<QWidget*>().size());
    });
    RunHost(20000, [&](Host& host, test::ModalCtx&) {
        EXPECT_EQ(host.grid.GetNumberRows(), 10000);  // the grid's limit
        for (int r = 0; r < 10000; ++r) host.grid.SetCellText(0, r, "R" + std::to_string(r));
        host.grid.GotoCell(0, 9999);
        // Top row plus visible rows less one is the last row in view: with 9 visible rows, a top
        // row of 9991 gives 9999.
        EXPECT_EQ(host.grid.GetTopRow() + host.grid.VisibleRows() - 1, 9999);
        large = int(host.grid.widget()->findChildren<QWidget*>().size());
    });
    // Two empty counts would also be equal, so this makes sure that there was something to
    // compare.
    EXPECT_GT(small, 0);
    EXPECT_EQ(large, small);
}

TEST(GridKeys, ArrowsMoveShiftExtendsConsumedKeysStay) {
    RunHost(50, [](Host& host, test::ModalCtx& ctx) {
        DemoGrid& g = host.grid;
        test::Probe p = GridProbe(ctx);
        g.GotoCell(0, 0);
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Right);
        EXPECT_EQ(g.GetCurrentRow(), 2);
        EXPECT_EQ(g.GetCurrentCol(), 1);
        int first = -1;
        int last = -1;
        // Moving with plain arrows selects nothing, and GetSelectedRows reports that with -202,
        // not with an empty range.
        EXPECT_EQ(g.GetSelectedRows(&first, &last), -202);
        EXPECT_TRUE(g.GetSelectedRowBlocks().empty());
        // The selection is anchored at row 2, where the first Shift+Down is pressed; two steps
        // give rows 2 to 4 and take the current row along to 4.
        p.key(Qt::Key_Down, Qt::ShiftModifier);
        p.key(Qt::Key_Down, Qt::ShiftModifier);
        ASSERT_EQ(g.GetSelectedRows(&first, &last), 0);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(last, 4);
        p.key(Qt::Key_Delete);  // OnKey consumes it
        EXPECT_EQ(g.GetCurrentRow(), 4);
        EXPECT_EQ(g.log.back(), "key " + std::to_string(int(Key::Delete)));
        // Four of the six presses lead from row 4 to row 0; the other two must have no effect.
        p.key(Qt::Key_Up);
        p.key(Qt::Key_Up);
        p.key(Qt::Key_Up);
        p.key(Qt::Key_Up);
        p.key(Qt::Key_Up);
        p.key(Qt::Key_Up);  // not above the first row
        EXPECT_EQ(g.GetCurrentRow(), 0);
        // A page is as many rows as are visible, so from row 0 the current row becomes
        // VisibleRows() itself.
        p.key(Qt::Key_PageDown);
        EXPECT_EQ(g.GetCurrentRow(), g.VisibleRows());
    });
}

TEST(GridSelection, ShiftClickSelectsRowsCtrlClickAddsABlock) {
    RunHost(
        50,
        [](Host& host, test::ModalCtx& ctx) {
            DemoGrid& g = host.grid;
            test::Probe p = GridProbe(ctx);
            const QPoint r1 = Centre(g, 0, 1);
            p.mouseClick(r1.x(), r1.y());
            EXPECT_EQ(g.GetCurrentRow(), 1);
            EXPECT_EQ(g.log.back(), "up 0,1");
            const QPoint r4 = Centre(g, 1, 4);
            // The block runs from the current row 1 to the clicked row 4, although the click is in
            // another column.
            p.mouseClick(r4.x(), r4.y(), Qt::LeftButton, Qt::ShiftModifier);
            EXPECT_EQ(g.GetCurrentRow(), 1);  // Shift extends, the current cell stays
            int first = -1;
            int last = -1;
            ASSERT_EQ(g.GetSelectedRows(&first, &last), 0);
            EXPECT_EQ(first, 1);
            EXPECT_EQ(last, 4);
            const QPoint r8 = Centre(g, 0, 8);
            // Ctrl keeps rows 1 to 4 and adds row 8 as a block of its own, which leaves rows 5 to
            // 7 unselected.
            p.mouseClick(r8.x(), r8.y(), Qt::LeftButton, Qt::ControlModifier);
            EXPECT_EQ(g.MultiSelect().Blocks().size(), 2u);
            EXPECT_TRUE(g.MultiSelect().IsSelected(0, 3));
            EXPECT_TRUE(g.MultiSelect().IsSelected(0, 8));
            EXPECT_FALSE(g.MultiSelect().IsSelected(0, 6));
            // The selection as row blocks: the rows between the blocks are not in it.
            std::vector<GridRowSpan> blocks = g.GetSelectedRowBlocks();
            ASSERT_EQ(blocks.size(), 2u);
            EXPECT_EQ(blocks[0].first, 1);
            EXPECT_EQ(blocks[0].last, 4);
            EXPECT_EQ(blocks[1].first, 8);
            EXPECT_EQ(blocks[1].last, 8);
            // A block that touches another joins it; one inside another adds nothing.
            const QPoint r5 = Centre(g, 0, 5);
            p.mouseClick(r5.x(), r5.y(), Qt::LeftButton, Qt::ControlModifier);
            const QPoint r3 = Centre(g, 0, 3);
            p.mouseClick(r3.x(), r3.y(), Qt::LeftButton, Qt::ControlModifier);
            // Row 5 touches the block 1 to 4 and makes it 1 to 5; row 3 already lies inside it.
            // Two row blocks remain, 1 to 5 and 8 to 8.
            blocks = g.GetSelectedRowBlocks();
            ASSERT_EQ(blocks.size(), 2u);
            EXPECT_EQ(blocks[0].first, 1);
            EXPECT_EQ(blocks[0].last, 5);
            EXPECT_EQ(blocks[1].first, 8);
            // A plain click starts over with one block.
            p.mouseClick(r1.x(), r1.y());
            EXPECT_EQ(g.MultiSelect().Blocks().size(), 1u);
            // A drag from row 1 to row 5 moves the current row along.
            p.mousePress(r1.x(), r1.y());
            // Unlike the Shift click above, which left the current cell at row 1, a drag extends
            // the selection and moves the current row to 5.
            p.mouseMove(r5.x(), r5.y());
            p.mouseRelease(r5.x(), r5.y());
            ASSERT_EQ(g.GetSelectedRows(&first, &last), 0);
            EXPECT_EQ(first, 1);
            EXPECT_EQ(last, 5);
            EXPECT_EQ(g.GetCurrentRow(), 5);
        },
        "grid_selection.png");
}

TEST(GridEdit, EnterStoresTabMovesEscapeCancelsRefusalKeepsTheField) {
    RunHost(50, [](Host& host, test::ModalCtx& ctx) {
        DemoGrid& g = host.grid;
        g.SetCellText(0, 3, "OLD");
        g.GotoCell(0, 3);
        ASSERT_TRUE(g.StartEdit(0, 3, 'X'));
        ASSERT_TRUE(g.IsEditing());
        // The grid is lent the same field for each edit, so this one probe serves the later edits
        // too.
        test::Probe field(g.field.widget());
        EXPECT_TRUE(field.isVisible());
        // The field lies exactly over the cell, in the same coordinates that CellRect uses.
        EXPECT_EQ(g.CellRect(0, 3), g.field.widget()->geometry());
        EXPECT_EQ(field.text(), "X");  // the first key replaces the text
        field.type("YZ");
        field.key(Qt::Key_Return);
        EXPECT_FALSE(g.IsEditing());
        EXPECT_EQ(g.QuickGetText(0, 3), "XYZ");
        EXPECT_EQ(g.log.back(), "finish XYZ");

        ASSERT_TRUE(g.StartEdit(0, 3));
        field.setText("GONE");
        // Escape reaches OnEditFinish with cancel set, so "GONE" is dropped and the cell keeps
        // "XYZ".
        field.key(Qt::Key_Escape);
        EXPECT_FALSE(g.IsEditing());
        EXPECT_EQ(g.QuickGetText(0, 3), "XYZ");

        g.refuse_text = true;
        ASSERT_TRUE(g.StartEdit(0, 3));
        field.setText("BAD");
        field.key(Qt::Key_Return);
        EXPECT_TRUE(g.IsEditing());  // refused: the field stays
        field.setText("GOOD");
        // Down ends the edit as Return does, storing "GOOD", and then moves the current row from 3
        // to 4.
        field.key(Qt::Key_Down);  // ends the edit and moves on
        EXPECT_FALSE(g.IsEditing());
        EXPECT_EQ(g.QuickGetText(0, 3), "GOOD");
        EXPECT_EQ(g.GetCurrentRow(), 4);

        EXPECT_FALSE(g.StartEdit(2, 3));  // the owner refuses column 2
    });
}

TEST(GridDropList, ClickOpensTheChoicesAndAChoiceReachesTheOwner) {
    RunHost(
        50,
        [](Host& host, test::ModalCtx& ctx) {
            DemoGrid& g = host.grid;
            test::Probe p = GridProbe(ctx);
            const QPoint cell = Centre(g, 2, 1);
            // The press alone opens the list; the release comes later and must leave it open for
            // the keys.
            p.mousePress(cell.x(), cell.y());
            ASSERT_TRUE(g.drop.IsOpen());
            EXPECT_EQ(g.drop.OpenRow(), 1);
            QListWidget* list = g.drop.List();
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(list->item(2)->text(), "Omit");
            p.mouseRelease(cell.x(), cell.y());
            // Two Downs end on the second choice, so the list opens with none current: the first
            // Down takes "Default", the second "Include".
            test::Probe(list).key(Qt::Key_Down);
            test::Probe(list).key(Qt::Key_Down);
            test::Probe(list).key(Qt::Key_Return);
            EXPECT_FALSE(g.drop.IsOpen());
            EXPECT_EQ(g.log.back(), "chosen 2,1 Include");
            EXPECT_EQ(g.QuickGetText(2, 1), "Include");
            // A second press on the open cell closes the list.
            p.mousePress(cell.x(), cell.y());
            p.mousePress(cell.x(), cell.y());
            EXPECT_FALSE(g.drop.IsOpen());
        },
        "grid_drop_list.png");
}

TEST(GridMenu, RightClickRunsTheChosenItemAndGreysWhatOnMenuStartGreys) {
    RunHost(50, [](Host& host, test::ModalCtx& ctx) {
        DemoGrid& g = host.grid;
        test::Probe p = GridProbe(ctx);
        const QPoint cell = Centre(g, 0, 6);
        // The answer is set before the press, because the menu opens and is answered while the
        // press is being handled.
        test::AnswerPopupMenu(kSum);
        p.mousePress(cell.x(), cell.y(), Qt::RightButton);
        EXPECT_EQ(g.log.back(), "menu " + std::to_string(ToInt(kSum)) + " at 6");
        // Clear is grey without a selection: choosing it is refused.
        test::AnswerPopupMenu(ID_EDIT_CLEAR);
        p.mousePress(cell.x(), cell.y(), Qt::RightButton);
        // Choosing a grey item is recorded as a failure. Taking it here checks the refusal and
        // leaves the list empty for RunHost's own check.
        EXPECT_EQ(test::TakeFailures().size(), 1u);
        EXPECT_EQ(g.log.back(), "menu " + std::to_string(ToInt(kSum)) + " at 6");
        // With a range selected, GetSelectedRows returns 0, so OnMenuStart enables Clear and the
        // same answer now reaches OnMenuCommand.
        g.SelectRange(0, 5, 2, 6);
        test::AnswerPopupMenu(ID_EDIT_CLEAR);
        p.mousePress(cell.x(), cell.y(), Qt::RightButton);
        EXPECT_EQ(g.log.back(), "menu " + std::to_string(ToInt(ID_EDIT_CLEAR)) + " at 6");
    });
}

TEST(GridHints, TheOwnersTextForTheCellUnderThePointer) {
    RunHost(50, [](Host& host, test::ModalCtx&) {
        DemoGrid& g = host.grid;
        EXPECT_EQ(g.HintAt(Centre(g, 1, 2)), "Lot 3 needs attention.");
        EXPECT_EQ(g.HintAt(Centre(g, 1, 3)), "");
        // A point below the grid's widget lies on no cell and gives an empty text.
        EXPECT_EQ(g.HintAt(QPoint(5, g.widget()->height() + 50)), "");
    });
}

TEST(GridWheel, ANotchScrollsOneRowNotPastTheEnds) {
    RunHost(200, [](Host& host, test::ModalCtx& ctx) {
        DemoGrid& g = host.grid;
        test::Probe p = GridProbe(ctx);
        // A wheel notch is 120 units and a negative delta scrolls down, so three notches bring row
        // 3 to the top.
        p.wheel(-120 * 3, 10, 40);
        EXPECT_EQ(g.GetTopRow(), 3);
        // Ten notches up from row 3 would pass the start; the top row stops at 0.
        p.wheel(120 * 10, 10, 40);
        EXPECT_EQ(g.GetTopRow(), 0);
        // The painted rows follow the top row.
        const QPoint first = Centre(g, 0, 0);
        int col = -1;
        int row = -1;
        ASSERT_TRUE(g.CellAt(first, &col, &row));
        EXPECT_EQ(row, 0);
        // The point stays where row 0 was painted. After five notches down, CellAt must find row 5
        // there.
        p.wheel(-120 * 5, 10, 40);
        ASSERT_TRUE(g.CellAt(first, &col, &row));
        EXPECT_EQ(row, 5);
    });
}

// The desktop scenarios aim at the current cell through the control map: its line follows the
// cell as the keys move it, in screen pixels, also once the grid has scrolled.
TEST(GridControlMap, TheCurrentCellIsMappedWhereItIsOnTheScreen) {
    RunHost(
        60,
        [](Host& host, test::ModalCtx& ctx) {
            DemoGrid& g = host.grid;
            test::Probe p = GridProbe(ctx);
            // Builds the expected "x y width height" from the grid's own geometry. CellRect is
            // relative to the viewport, so the viewport, not the outer widget, maps it to the
            // screen.
            const auto screen_cell = [&] {
                auto* area = qobject_cast<QAbstractScrollArea*>(g.widget());
                const QRect cell = g.CellRect(g.GetCurrentCol(), g.GetCurrentRow());
                const QPoint origin = area->viewport()->mapToGlobal(cell.topLeft());
                return std::to_string(origin.x()) + " " + std::to_string(origin.y()) + " " +
                       std::to_string(cell.width()) + " " + std::to_string(cell.height());
            };
            // Finds the line with " ctl5021.cell ", skips the 6 characters of ".cell " and cuts
            // off the last word, which leaves four numbers to compare with screen_cell.
            const auto mapped_cell = [] {
                for (const std::string& line : test::ControlMapLines(1, "focus")) {
                    const auto at = line.find(" ctl" + std::to_string(kGridId) + ".cell ");
                    if (at != std::string::npos) {
                        const std::string rest = line.substr(line.find(".cell ", at) + 6);
                        return rest.substr(0, rest.rfind(' '));
                    }
                }
                // This cannot equal four numbers, so a missing line fails the comparison.
                return std::string("none");
            };
            g.GotoCell(0, 0);
            EXPECT_EQ(mapped_cell(), screen_cell());
            p.key(Qt::Key_Right);
            p.key(Qt::Key_Down);
            p.key(Qt::Key_Down);
            ASSERT_EQ(g.GetCurrentCol(), 1);
            ASSERT_EQ(g.GetCurrentRow(), 2);
            EXPECT_EQ(mapped_cell(), screen_cell());
            // Forty Downs lead from row 2 to row 42. The check on the top row proves that the grid
            // has scrolled, so a position worked out without scrolling would be wrong.
            for (int i = 0; i < 40; ++i) p.key(Qt::Key_Down);
            ASSERT_GT(g.GetTopRow(), 0);
            EXPECT_EQ(mapped_cell(), screen_cell());
        },
        "grid_control_map.png");
}
