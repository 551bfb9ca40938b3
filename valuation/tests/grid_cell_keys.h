// The keys of the grid on each of its cell types, as the user types them into a valuation
// program: a key changes the current cell only (a drop list steps its lot's choice, a field
// takes the key as its own typing), never another column of the row.
#pragma once

#include "valuation/tests/program_use.h"

#include <QKeyEvent>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace grid_cell_keys {

using program_use::ClickCell;
using program_use::LotGrid;
using program_use::Press;
using program_use::TypeSlowly;

// Every lot's values by (row, grid column): 0 identifier to 6 return accrual.
inline std::map<std::pair<int, int>, std::string> Values(plat::FrameWindow& frame) {
    std::map<std::pair<int, int>, std::string> values;
    CTvViewform* view = program_use::View(frame);
    Portfolio* portfolio = view ? view->GetPortfolio() : nullptr;
    if (!portfolio) return values;
    for (const PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        const int row = lot->number - 1;
        values[{row, 0}] = lot->identifier;
        values[{row, 1}] = lot->death.shares;
        values[{row, 2}] = std::to_string(lot->gift_accrual);
        values[{row, 3}] = lot->gift_basis;
        values[{row, 4}] = std::to_string(lot->basis_date);
        values[{row, 5}] = lot->irs_value;
        values[{row, 6}] = lot->irs_accrual;
    }
    return values;
}

// A key that types a character, as the keyboard sends it. The number fields' calculator keys
// are left out: they open the calculator, a dialog of the current cell's own.
struct TypedKey {
    int qt_key;
    int modifiers;
    const char* text;
};

// Presses and releases the key on the widget.
inline void TypeKey(QWidget* widget, const TypedKey& key) {
    const auto modifiers = Qt::KeyboardModifiers(key.modifiers);
    QKeyEvent press(QEvent::KeyPress, key.qt_key, modifiers, QString::fromLatin1(key.text));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key.qt_key, modifiers, QString::fromLatin1(key.text));
    QCoreApplication::sendEvent(widget, &release);
    QCoreApplication::processEvents();
}

inline const std::vector<TypedKey>& Keys() {
    static const std::vector<TypedKey> keys = {
        {Qt::Key_V, 0, "v"},
        {Qt::Key_V, Qt::ShiftModifier, "V"},
        {Qt::Key_7, 0, "7"},
        {Qt::Key_Period, 0, "."},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!"},
        {Qt::Key_NumberSign, Qt::ShiftModifier, "#"},
        {Qt::Key_Space, 0, " "},
    };
    return keys;
}

enum class CellKind {
    kField,     // edited in the in-cell field: identifier, numbers, dates
    kDrop,      // the Payments drop list
    kReadOnly,  // the name, the status and extraction icons
};

struct CellCase {
    int col;
    CellKind kind;
    const char* name;
};

// The cells of every program's grid (identifier, shares, name and icons) with the program's
// own between them.
inline std::vector<CellCase> Cells(const std::vector<CellCase>& own) {
    std::vector<CellCase> cells = {{0, CellKind::kField, "identifier"},
                                   {1, CellKind::kField, "shares"}};
    cells.insert(cells.end(), own.begin(), own.end());
    cells.insert(cells.end(), {{7, CellKind::kReadOnly, "name"},
                               {8, CellKind::kReadOnly, "status"},
                               {9, CellKind::kReadOnly, "extraction"}});
    return cells;
}

// Makes (col, row) the current cell: a click on the row's identifier, then Tab as the user
// goes on; the cells Tab never reaches (name, icons) by the grid's own move, the focus on it.
inline void MakeCurrent(plat::FrameWindow& frame, const CellCase& cell, int row) {
    CTvGrid* grid = LotGrid(frame);
    ClickCell(frame, 0, row);
    if (cell.kind == CellKind::kReadOnly) {
        ASSERT_TRUE(grid->CommitEdit());
        grid->plat::GridCtrl::GotoCell(cell.col, row);
        grid->widget()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        return;
    }
    for (int tabs = 0; tabs < 8 && grid->GetCurrentCol() != cell.col; ++tabs) Press(Qt::Key_Tab);
}

// The program's grid with two lots typed; every key of Keys() on every cell of cells (in the
// second lot's row) changes what the cell's kind lets it change, and nothing else.
template <class App>
void CheckKeysChangeOnlyTheCurrentCell(const std::string& shot,
                                       const std::vector<CellCase>& cells) {
    program_use::WithProgram<App>(shot, [&](plat::FrameWindow& frame) {
        CTvGrid* grid = LotGrid(frame);
        ASSERT_NE(grid, nullptr);
        program_use::TypeTwoLots(frame);
        ASSERT_EQ(program_use::Lots(frame).size(), 2u);
        for (const CellCase& cell : cells) {
            for (const TypedKey& key : Keys()) {
                SCOPED_TRACE(std::string(cell.name) + ", key \"" + key.text + "\"");
                MakeCurrent(frame, cell, 1);
                ASSERT_EQ(grid->GetCurrentCol(), cell.col);
                std::map<std::pair<int, int>, std::string> expected = Values(frame);
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                TypeKey(focus, key);
                EXPECT_EQ(grid->GetCurrentCol(), cell.col);
                EXPECT_EQ(grid->GetCurrentRow(), 1);
                // Any character steps the drop list's choice, as Space does.
                if (cell.kind == CellKind::kDrop)
                    expected[{1, 2}] = std::to_string((std::stoi(expected[{1, 2}]) + 1) % 3);
                EXPECT_EQ(Values(frame), expected);
                // A field holds the key as its own typing until its edit ends; Escape drops it.
                EXPECT_EQ(grid->IsEditing(), cell.kind == CellKind::kField);
                if (grid->IsEditing()) Press(Qt::Key_Escape);
                EXPECT_EQ(Values(frame), expected);
            }
        }
        ui_checks::SaveShot(frame.widget(), shot);
        EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
    });
}

}  // namespace grid_cell_keys
