/*
 * Turns typing and keys in the editor of the current cell into actions of the grid. A typed
 * character is judged by GridEdit_TypedChar first, and only an accepted one reaches the base
 * field. Keys work on the grid's current column and row, read anew at each event, and move the
 * cell through grid_. Extending rows with Shift commits the edit before the selection is touched,
 * so a failed commit leaves both cell and selection as they were.
 */
#include "valuation/tv_grid_string.h"

#include "foundation/settings.h"
#include "platform/ui/keys.h"
#include "valuation/tv_grid.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// Left and right text margins in pixels: the first without the focus, the second with it.
constexpr int kMargin = 5;
constexpr int kFocusMargin = 1;

}  // namespace

void CTvGridString::OnAttached() {
    CControlString::OnAttached();
    SetMargins(kMargin);
}

void CTvGridString::SetMargins(int pixels) {
    // Text margins exist only on a QLineEdit; with any other widget the cast gives null and
    // nothing is set.
    if (auto* line = qobject_cast<QLineEdit*>(widget())) line->setTextMargins(pixels, 0, pixels, 0);
}

void CTvGridString::OnFocusIn(FocusFrom from) {
    CControlString::OnFocusIn(from);
    SetMargins(kFocusMargin);
}

void CTvGridString::OnFocusOut() {
    CControlString::OnFocusOut();
    SetMargins(kMargin);
}

void CTvGridString::OnChar(char ch) {
    // Tab and Enter move the cell (OnKeyDown).
    if (ch == '\t' || ch == '\r' || ch == '\n') return;
    const int col = grid_->GetCurrentCol();
    const int row = grid_->GetCurrentRow();
    switch (GridEdit_TypedChar(col, GetRawText(), GetSel().first, ch)) {
        case GridCharAction::kRefuse:
            return;
        case GridCharAction::kTickerMessage:
            grid_->ShowTickerMessage();
            return;
        case GridCharAction::kCalculator:
            grid_->RunCalculator(ch);
            return;
        case GridCharAction::kAccept:
            break;
    }
    CControlString::OnChar(ch);
    // Tested after the base call, so the text and caret already include the new character, while
    // col and row still name the cell it was typed in.
    if (col == EstateCol::kIdentifier && Setting_GetBool("Input", "Cusip Advance") &&
        GridEdit_AdvanceAfter(GetRawText(), GetSel().first)) {
        // A negative result means no column is left in the row: from row 4 the cell goes to the
        // identifier of row 5.
        const int next = grid_->Model().NextColumn(EstateCol::kIdentifier);
        grid_->GotoCell(next < 0 ? int(EstateCol::kIdentifier) : next, next < 0 ? row + 1 : row);
    }
}

void CTvGridString::OnPasteCommand() {
    grid_->PasteText(true, grid_->GetCurrentCol(), grid_->GetCurrentRow());
}

bool CTvGridString::OnKeyDown(int vk, int modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const int col = grid_->GetCurrentCol();
    const int row = grid_->GetCurrentRow();
    const int last_row = grid_->GetNumberRows() - 1;
    LotGridModel& model = grid_->Model();
    switch (plat::Key(vk)) {
        case plat::Key::Tab:
            if (shift) {
                if (!grid_->Form()) return false;
                grid_->CommitEdit();
                grid_->Form()->FocusPreviousControl();
                return true;
            }
            // Plain Tab moves exactly as Return does.
            [[fallthrough]];
        case plat::Key::Return: {
            int next = model.NextColumn(col);
            int next_row = row;
            if (next < 0) {
                next = 0;
                // On the last row the cell wraps to column 0 of the same row: with 10 rows, row 9
                // gives min(10, 9) = 9.
                next_row = std::min(row + 1, last_row);
            }
            // A row left without a lot (its identifier just emptied) is passed over.
            grid_->GotoCell(next, next_row, next_row == row);
            return true;
        }
        case plat::Key::Prior:
        case plat::Key::Next: {
            const bool up = vk == int(plat::Key::Prior);
            if ((up && row == 0) || (!up && row == last_row)) return true;
            // One row less than is visible, and at least 1. With 20 visible of 100 rows, Next from
            // row 5 goes to 24, and Prior gives -14, clamped to 0.
            const int page = std::max(grid_->VisibleRows() - 1, 1);
            const int target = std::clamp(up ? row - page : row + page, 0, last_row);
            if (!shift) {
                grid_->GotoCell(col, target);
                return true;
            }
            if (!grid_->CommitEdit()) return true;
            grid_->ClearSelections();
            grid_->SelectRange(EstateCol::kIdentifier, row, model.RowSelectLastColumn(), target);
            // The qualified name calls the base grid's GotoCell directly, past any override in
            // CTvGrid.
            grid_->plat::GridCtrl::GotoCell(col, target);
            grid_->RedrawAll();
            return true;
        }
        case plat::Key::End:
        case plat::Key::Home:
            if (!ctrl) return false;
            if (vk == int(plat::Key::Home)) {
                if (row != 0) grid_->GotoCell(col, 0);
            } else {
                grid_->GotoCell(col, std::min(model.HighestNumber(), last_row));
            }
            return true;
        case plat::Key::Up:
        case plat::Key::Down: {
            const int target = vk == int(plat::Key::Up) ? row - 1 : row + 1;
            if (target < 0 || target > last_row) return true;
            if (!shift) {
                grid_->GotoCell(col, target);
                return true;
            }
            if (!grid_->CommitEdit()) return true;
            plat::GridMultiSelect& select = grid_->MultiSelect();
            // A block is added, at the row being left, only when there is none; otherwise the last
            // block's end moves to the target.
            if (!select.Any()) select.AddBlock(0, row);
            select.ExtendLast(model.RowSelectLastColumn(), target);
            grid_->plat::GridCtrl::GotoCell(col, target);
            grid_->RedrawAll();
            return true;
        }
        default:
            return false;
    }
}
