// COptSupport: the Support page of the Options sheet, added only while Ctrl is held as the
// Options command starts: privacy, warning, file-dialog, certificate-checking and
// extraction-cache switches, and three actions for support cases: clearing the pricing data of
// the portfolio or of the current lot (the sheet then closes as with OK) and loading a
// preference file into the user's settings. No locks, no help page.
#pragma once

#include "framework/option_binder.h"

#include <span>

struct Portfolio;

class COptSupport : public COptionPage {
public:
    COptSupport();
    ~COptSupport() override;

    static std::span<const OptRow> Rows();

    // The portfolio the clear actions work on and the grid's current row (from 0).
    void SetPortfolio(Portfolio* portfolio, int current_row) {
        portfolio_ = portfolio;
        current_row_ = current_row;
    }

    void OnClearPortfolio();
    void OnClearLot();
    void OnLoadPreferences();

protected:
    bool OnCommand(int id, int code) override;

private:
    // Closes the sheet as its OK button would, after the caller has returned.
    void PostOk();

    Portfolio* portfolio_ = nullptr;
    int current_row_ = 0;
};
