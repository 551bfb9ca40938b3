// The portfolio grid on the estate form view: CTvGrid set up in place of the form's
// placeholder, answering what the view asks of its grid (TvFormGrid) and asking the view what
// the grid needs of its form (CTvGridForm).
#pragma once

#include "valuation/form_grid.h"
#include "valuation/tv_grid.h"

#include <QPointer>

#include <memory>

class CTvViewform;

class TvGridOnForm : public TvFormGrid, public CTvGridForm {
public:
    // The estate grid, or a product's grid derived from it.
    explicit TvGridOnForm(CTvViewform& view,
                          std::unique_ptr<CTvGrid> grid = std::make_unique<CTvGrid>())
        : view_(view), grid_(std::move(grid)) {}

    CTvGrid& Grid() { return *grid_; }

    // TvFormGrid.
    void Setup(Portfolio* portfolio, int rows, QWidget* placeholder,
               CControlStatic& count) override;
    QWidget* Window() const override { return grid_->widget(); }
    void CommitEdit() override { grid_->CommitEdit(); }
    void EnableNameLookup(bool active) override;
    void StopNameLookup() override;
    void UpdateRows() override { grid_->UpdateRows(); }
    void RefreshAll() override { grid_->RefreshAll(); }
    void ClearDefaultBasisDate() override { grid_->ClearDefaultBasisDate(); }
    int CurrentRow() const override { return grid_->GetCurrentRow(); }
    void RefreshRow(int row) override;
    bool RowCommand(plat::CommandId id) override;
    bool HasSelectedRows() const override;
    bool CopySelectedRows(bool cut) override;
    bool Paste(QWidget* focus) override;
    void SetupRows(int rows) override { grid_->SetupRows(rows); }
    void ShowColumns() override { grid_->ShowColumns(); }
    CTvGrid* LotGrid() override { return grid_.get(); }
    bool HasVoice() override { return grid_->HasVoice(); }

    // CTvGridForm.
    void LayOutForGrid() override;
    void MarkAdjustInventories(bool on) override;
    void SetLookupActive(bool active) override { EnableNameLookup(active); }
    void FocusPreviousControl() override;
    void RunFormCommand(plat::CommandId id) override;
    bool IsTrainingPortfolio() const override;

    // The look-up's pauses still open (the name look-up thread reads them) and whether it
    // stopped for good.
    int LookupPauses() const { return lookup_pauses_; }
    bool LookupStopped() const { return lookup_stopped_; }

private:
    CTvViewform& view_;
    std::unique_ptr<CTvGrid> grid_;
    int lookup_pauses_ = 0;
    bool lookup_stopped_ = false;
};

// The estate form's grid.
std::unique_ptr<TvFormGrid> TvGrid_MakeFormGrid(CTvViewform& view);
