/*
 * Joins the lot grid to the form view, passing the view's requests to the grid and the grid's
 * requests to the view. Setup must come first, because it creates the grid's window; the
 * selection, copy and paste methods check for that window and report failure without it. Name
 * look-up pauses are counted in lookup_pauses_, so each pause needs its own resume.
 */
#include "valuation/tv_form_grid.h"

#include "engine/portfolio.h"
#include "framework/control_static.h"
#include "valuation/core/name_lookup.h"
#include "valuation/tv_grid_string.h"
#include "valuation/tv_viewform.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

void TvGridOnForm::Setup(Portfolio* portfolio, int rows, QWidget* placeholder,
                         CControlStatic& count) {
    // Read before SetupIn, which creates the widget; afterwards a first set-up could not be told
    // from a later one.
    const bool first = grid_->widget() == nullptr;
    QWidget* parent = placeholder ? placeholder->parentWidget() : nullptr;
    grid_->SetupIn(portfolio, rows, this, parent, count.Window());
    if (first && placeholder) {
        // The grid takes the placeholder's place, its height and its control id.
        const QRect place = placeholder->geometry();
        grid_->widget()->setGeometry(place.x(), place.y(), grid_->widget()->width(),
                                     place.height());
        placeholder->hide();
        grid_->widget()->show();
        LayOutForGrid();
    }
}

void TvGridOnForm::EnableNameLookup(bool active) {
    // A resume without its pause would leave the look-up counter above 0 for good.
    if (active && lookup_pauses_ == 0) return;
    // Pauses nest: two pauses bring the count to 2, and the first resume leaves it at 1.
    lookup_pauses_ += active ? -1 : 1;
    // The requests of lots still waiting went with the pause: check them again now, so that
    // each is asked once more.
    if (::EnableNameLookup(active, grid_->portfolio()) > 0) grid_->UpdateRows();
}

void TvGridOnForm::StopNameLookup() {
    lookup_stopped_ = true;
    NameLookup_Stop();
}

void TvGridOnForm::RefreshRow(int row) {
    grid_->UpdateLotRow(row);
    grid_->RefreshRow(row, true);
}

bool TvGridOnForm::RowCommand(plat::CommandId id) {
    // Commands that change lots pause the name look-up while they run.
    EnableNameLookup(false);
    // An unknown id still reaches the resume below, so the count stays balanced; the false result
    // tells the caller that nothing was done.
    bool known = true;
    switch (id) {
        case kCmdInsertRow:
            grid_->InsertRow();
            break;
        case kCmdDeleteRow:
            grid_->RemoveSelectedRows();
            break;
        case kCmdRowUp:
            grid_->MoveRowUp();
            break;
        case kCmdRowDown:
            grid_->MoveRowDown();
            break;
        case ID_EDIT_CLEAR:
            grid_->DeleteSelectedRows();
            break;
        default:
            known = false;
            break;
    }
    EnableNameLookup(true);
    return known;
}

bool TvGridOnForm::HasSelectedRows() const {
    int first = 0;
    int last = 0;
    // GetSelectedRows reports success as 0, hence the comparison.
    return grid_->widget() && grid_->GetSelectedRows(&first, &last) == 0;
}

bool TvGridOnForm::CopySelectedRows(bool cut) {
    return grid_->widget() && grid_->CopySelectedRows(cut);
}

bool TvGridOnForm::Paste(QWidget* focus) {
    if (!grid_->widget()) return false;
    // With the focus in the open cell field, the paste goes to the cell being edited and any row
    // selection is left alone.
    if (grid_->IsEditing() && focus && focus == grid_->EditField().widget()) {
        grid_->PasteText(true, grid_->GetCurrentCol(), grid_->GetCurrentRow());
        return true;
    }
    // Another field with the focus pastes itself.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) return false;
    int first = 0;
    int last = 0;
    if (grid_->GetSelectedRows(&first, &last) != 0) return false;
    // Column and first row are noted before the selection is cleared, since both the paste and the
    // final move need them.
    const int col = grid_->GetCurrentCol();
    grid_->ClearSelections();
    grid_->PasteText(true, col, first);
    grid_->RedrawAll();
    grid_->GotoCell(col, first);
    return true;
}

void TvGridOnForm::LayOutForGrid() {
    QWidget* window = view_.widget();
    if (window) view_.Layout(window->width(), window->height());
}

void TvGridOnForm::MarkAdjustInventories(bool on) {
    view_.MarkAdjustInventories(on);
}

void TvGridOnForm::FocusPreviousControl() {
    if (QWidget* window = grid_->widget())
        window->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
}

void TvGridOnForm::RunFormCommand(plat::CommandId id) {
    // Deleting is done here directly, with its look-up pause; other ids go through the view's
    // command routing.
    if (id == kCmdDeleteRow) {
        RowCommand(id);
        return;
    }
    view_.OnCmdMsg(id, nullptr);
}

bool TvGridOnForm::IsTrainingPortfolio() const {
    Portfolio* portfolio = grid_->portfolio();
    return portfolio && portfolio->kind == kPortKindTraining;
}

std::unique_ptr<TvFormGrid> TvGrid_MakeFormGrid(CTvViewform& view) {
    return std::make_unique<TvGridOnForm>(view);
}
