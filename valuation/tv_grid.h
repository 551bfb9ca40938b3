// CTvGrid: the portfolio form's grid of lots. Row r shows the lot numbered r + 1.
//
// The grid carries its model's data (valuation/core: the lot check, the row fill, the row
// commands, the sums and the key rules) into the grid control and the control's events back.
// The form it serves is reached through CTvGridForm. Cells are edited in one field,
// CTvGridString; editing's and pasting's rules live in the model. Reading rows aloud, the
// background name look-up and dropped documents come in later: the name sink and OnDropFiles
// are where they attach.
#pragma once

#include "platform/grid/grid_ctrl.h"
#include "platform/ui/speech.h"
#include "valuation/core/lot_grid_model.h"
#include "valuation/res/command_ids.h"

#include <QFont>

#include <functional>
#include <memory>
#include <vector>

struct Portfolio;
struct PortLot;
class CTvGridDrop;
class CTvGridExtract;
class CTvGridMulti;
class CTvGridStatus;
class CTvGridString;

namespace plat {
class Dialog;
}

// What the grid asks of the form it sits on.
class CTvGridForm {
public:
    virtual ~CTvGridForm() = default;
    // The grid's width changed: lay the form out again.
    virtual void LayOutForGrid() {}
    // The Adjust Inventories marker (some lot has inventory or par warnings).
    virtual void MarkAdjustInventories(bool on) {}
    // Pause (false) and resume (true) the name look-up.
    virtual void SetLookupActive(bool active) {}
    // Shift+Tab: the form's previous control.
    virtual void FocusPreviousControl() {}
    // The form's commands the context menu reaches: Cut, Copy, Delete Row.
    virtual void RunFormCommand(plat::CommandId id) {}
    virtual bool IsTrainingPortfolio() const { return false; }
};

inline constexpr int kTvGridPlaceholder = 5021;

class CTvGrid : public plat::GridCtrl {
public:
    CTvGrid();
    ~CTvGrid() override;

    // Sets the grid up for a portfolio, in place of the form's placeholder (the first time)
    // with `rows` rows; lot_count is the form's lot-count field (may be empty).
    void Setup(Portfolio* portfolio, int rows, CTvGridForm* form, plat::Dialog* dialog,
               int placeholder_id, plat::Wnd lot_count);
    // The same inside a plain parent window (a host without a template).
    void SetupIn(Portfolio* portfolio, int rows, CTvGridForm* form, QWidget* parent,
                 plat::Wnd lot_count = {});
    void ShowColumns();
    void SetupRows(int count);

    void CheckLot(PortLot* lot) { model_->CheckLot(lot); }
    // The count of lots per identifier behind the duplicate marks: one lot more or fewer.
    void AddIdentifier(const char* identifier) { model_->Counts().Add(identifier); }
    void ReleaseIdentifier(const char* identifier) { model_->Counts().Release(identifier); }
    void UpdateRows() { model_->UpdateRows(); }
    void UpdateLotRow(int row) { model_->UpdateLotRow(row); }
    void SummarizeLots() { model_->SummarizeLots(); }
    // Every new or opened portfolio starts without the grid's default basis date.
    void ClearDefaultBasisDate() {
        if (model_) model_->ClearDefaultBasisDate();
    }

    void FillRow(PortLot* lot, bool repaint);
    void RefreshRow(int row, bool repaint);
    void RefreshAll();
    void ShowLotCount();

    // Moves the current cell (-1: the current column or row) and starts editing it.
    void GotoCell(int col, int row, bool skip_empty = false, bool read = false, char first_key = 0);
    // Stores a pending edit; false when the text was refused.
    bool CommitEdit();
    // The edit field (its window exists once a cell was edited).
    CTvGridString& EditField() { return *string_; }

    // Puts text (null: the clipboard's) into the grid from the start cell: a single value into
    // the edit field (into_field), else rows of lots or a column of shares. Lots written get
    // the extraction state.
    void PasteText(bool into_field, int col, int row, const char* text = nullptr,
                   int extraction = 0);
    // The grid half of Copy and Cut: the selected rows' lines onto the clipboard; Cut then
    // deletes their lots, only once the clipboard took the text. False without selected rows.
    virtual bool CopySelectedRows(bool cut);
    // What puts text on the clipboard (Clipboard_SetText; tests put a failing one).
    void SetClipboardWriter(std::function<int(const char*)> writer) {
        clipboard_writer_ = std::move(writer);
    }
    // While the edit field types: the ticker message, and the calculator on key.
    void ShowTickerMessage();
    void RunCalculator(char key);
    // True while a message or the calculator of the edit field shows (no second one opens,
    // no edit ends meanwhile).
    static bool IdentifierDialogShowing() { return dialog_showing_; }
    void GetCurrentCell(int* col, int* row) const;
    std::string GetCellText(int col, int row) const { return QuickGetText(col, row); }

    // Row commands (results: 0, -4 for a declined Insert).
    int InsertRow();
    void RemoveSelectedRows();
    void DeleteSelectedRows();
    void MoveRowUp();
    void MoveRowDown();
    // Sum Selected Shares (all false) or Sum All Shares: the information box.
    void SumShares(bool all);

    LotGridModel& Model() { return *model_; }
    const GridSummary& Summary() const { return model_->Summary(); }
    Portfolio* portfolio() const { return model_->portfolio(); }
    bool CellActive() const { return cell_active_; }
    const QFont& HeadingFont() const { return heading_font_; }
    const QFont& FixedFont() const { return fixed_font_; }
    int BaseWidth() const { return base_width_; }
    CTvGridStatus& StatusType() { return *status_; }
    CTvGridExtract& ExtractType() { return *extract_; }
    CTvGridDrop& DropType() { return *drop_; }
    CTvGridForm* Form() const { return form_; }

    // Notifications of the grid control.
    bool OnCanMove(int old_col, int old_row, int new_col, int new_row) override;
    void OnCellClick(int col, int row, bool down) override;
    void OnRClicked(int col, int row, bool down) override {}
    bool OnKey(int vk) override;
    void OnCharDown(char ch) override;
    void OnCellTypeNotify(int col, int row, int msg, std::string_view text) override;
    bool OnEditStart(int col, int row, plat::MaskedEditCtl** edit) override;
    bool OnEditFinish(int col, int row, plat::MaskedEditCtl* edit, std::string_view text,
                      bool cancel, int last_key) override;
    bool OnEditKey(int vk, int modifiers) override;
    void OnMenuStart(int col, int row, plat::CmdUI& ui) override;
    void OnMenuCommand(int col, int row, plat::CommandId id) override;
    std::string GetHintText(int col, int row) override;
    bool OnWheel(int delta) override;
    void OnSetFocus() override;
    // The name look-up's timer: results written into the lots, their rows repainted.
    void OnTimer(int id) override;
    // A document dropped on the grid is extracted into it.
    void OnDropFiles(const std::vector<std::string>& paths) override;

    // The voice of the read-aloud (the Read from Grid commands need one) and the last text
    // the grid read.
    bool HasVoice() { return speech_.HasVoice(); }
    const std::string& LastRead() const { return last_read_; }
    int ReadCount() const { return reads_; }

protected:
    // While the rows' portfolio is being replaced: an edit ending now is stored nowhere.
    bool Detached() const { return detached_; }
    // The product's model (the gift and cost-basis grids give their own).
    virtual std::unique_ptr<LotGridModel> MakeModel(Portfolio* portfolio);

private:
    // The selected rows, ascending, each once (empty without a selection).
    std::vector<int> SelectedRowList() const;
    void FirstSetup();
    void StartNameLookup();
    // Reading aloud: armed when forced or on arriving at another lot; then the row is read.
    bool ArmReading(int col, int row, bool force);
    void ReadRow(bool armed, int col, int row);
    void EverySetup(Portfolio* portfolio);
    // Ends what a cell had pending without storing it anywhere.
    void DropPendingEdit();
    void ColorHeadings();
    void RecheckAndRepaint();
    void ApplyFill(int row, const GridRowFill& fill, const PortLot& lot);
    void BlankRow(int row);
    int CharWidth(int chars) const;
    // Re-enters the cell after a dialog, the caret at the end (or at the former selection).
    void ReenterCell(int col, int row, int sel_start = -1, int sel_end = -1);
    // A letter or digit typed without an edit: the current cell's edit starts with it.
    void StartTypedEdit(char first_key);

    static bool dialog_showing_;

    std::unique_ptr<LotGridModel> model_;
    std::unique_ptr<CTvGridDrop> drop_;
    std::unique_ptr<CTvGridStatus> status_;
    std::unique_ptr<CTvGridExtract> extract_;
    std::unique_ptr<CTvGridString> string_;
    std::function<int(const char*)> clipboard_writer_;
    int to_shares_row_ = -1;
    bool committing_ = false;        // a user-reserved CUSIP was entered here: on to its shares
    CTvGridMulti* multi_ = nullptr;  // owned by the control
    CTvGridForm* form_ = nullptr;
    plat::Wnd lot_count_;
    QFont heading_font_;
    QFont fixed_font_;
    int saved_widths_[kGridColumns] = {};
    int base_width_ = 0;
    bool setup_done_ = false;
    bool cell_active_ = false;
    bool menu_moved_ = false;
    bool detached_ = false;  // the rows' portfolio is being replaced: no edit is stored
    plat::Speech speech_;
    int read_lot_ = 0;  // number of the lot last visited, 0 for none
    std::string last_read_;
    int reads_ = 0;
};
