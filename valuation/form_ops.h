// What the valuation document asks of its form view (the first view of its view list): copying
// the form into the portfolio, pausing the grid's name look-up, refreshing the grid, and the
// printing the preview and bills go through. The form view implements it; a document without
// such a view (headless, or while its views are gone) uses a stand-in that reads the portfolio
// and does nothing else.
#pragma once

#include "framework/preview.h"
#include "valuation/core/input_check.h"

struct BillRecord;
struct List;

class ValuationFormOps {
public:
    virtual ~ValuationFormOps() = default;

    // Copies the form's fields into the portfolio.
    virtual void SaveToPortfolio() = 0;
    // The form's field texts for the input check (prompt characters removed).
    virtual InputFields FormFields() = 0;
    // Pauses (false) and resumes (true) the grid's name look-up; calls nest.
    virtual void SetLookupActive(bool active) = 0;
    // Stops the name look-up for good (before the portfolio goes).
    virtual void StopLookup() = 0;
    // Redraws the grid's rows from the portfolio.
    virtual void RefreshGrid() = 0;
    // Forgets the grid's default basis date (a new portfolio).
    virtual void ClearDefaultBasisDate() = 0;
    // Sets the form's date field from the portfolio's date of death.
    virtual void SetDateFromPortfolio() = 0;
    // The grid's count of lots per identifier (its duplicate marks): one lot more or fewer.
    virtual void AddIdentifier(const char* identifier) {}
    virtual void ReleaseIdentifier(const char* identifier) {}
    // Before the document closes: keeps the Extra history and frees the view's tool windows.
    virtual void CloseTools() = 0;

    // The view's printing (CViewform): previews the pages (the caller keeps them) with the
    // Excel command bound to fn; prints or previews a billing record.
    virtual void PreviewReport(List* pages, int preview_mode, int weight, const char* title,
                               PreviewExportFn fn, int data) = 0;
    virtual void PrintBill(BillRecord* record) = 0;
    virtual void PreviewBill(BillRecord* record) = 0;
};
