// CTvFind: the form view's modeless Find dialog (command 1500). Each press of Find walks the
// grid's rows from the current one, wrapping around, for the chosen criterion (the rules in
// valuation/core/find_rules.h), moves the grid to the lot found and shows one result line.
#pragma once

#include "framework/control_button.h"
#include "framework/control_dialog.h"
#include "framework/control_spin.h"
#include "framework/control_static.h"
#include "framework/control_string.h"

class CTvGrid;
struct FindProfile;
struct Portfolio;

// Registers the templates of the Find dialog and the identifier look-ups.
void TvLookup_RegisterResources();

class CTvFind : public CControlDialog {
public:
    explicit CTvFind(QWidget* parent = nullptr);
    ~CTvFind() override;

    // Makes the window, hidden (the view does it once).
    bool CreateHidden();
    // The portfolio and the grid searched (every initial update of the view).
    void SetPortfolio(Portfolio* portfolio, CTvGrid* grid);
    // The Find command: shows the dialog in front, applies the criterion, selects the text.
    void ShowFind();
    // The Find button.
    void OnFind();
    // Destroys the window and deletes the dialog.
    static void Destroy(CTvFind* find);

    CControlSpin& Criterion() { return criterion_; }
    CControlSpin& Scope() { return scope_; }
    CControlString& Text() { return text_; }
    std::string ResultLine() const { return result_.GetText(); }
    bool RestartPending() const { return restart_; }
    std::string DebugName() const override { return "CTvFind"; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override { OnFind(); }
    // The program's scope list and how it judges prices (the estate program's by default).
    virtual const FindProfile& Profile() const;
    // The criterion or scope change: shows the search text or the scope, empties the result
    // line and restarts the walk at the current row.
    virtual void OnCriterionChange();
    void ClearResult();

private:
    CControlSpin criterion_;
    CControlString text_;
    CControlSpin scope_;
    CControlStatic result_;
    CControlButton find_;
    Portfolio* portfolio_ = nullptr;
    CTvGrid* grid_ = nullptr;
    bool restart_ = true;
};
