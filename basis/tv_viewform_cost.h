// quorrin32's portfolio form: the gift form (one date, no alternate date, the gift Find, the
// rows filled before Copy) with the per-portfolio date mode. Under "Inventory is as-of:" the
// combo picks "Pricing Date" (the date field hidden: each lot's basis date stands for the
// portfolio's date) or "As-of Date" (the field "As-of Date:" shown beside the narrowed combo).
// The grid is the cost-basis grid, whose model gives Copy and Cut their line; button 5024
// "Edit Lot" opens the lot description dialog; the Put/Call look-up needs no date.
//
// The combo's choice belongs to the form until the form is next copied into the portfolio,
// which every command that works on the portfolio does first.
#pragma once

#include "gift/tv_viewform_gift.h"

class CTvGridCost;

class CTvViewformCost : public CTvViewformGift {
public:
    // The document template's factory: the cost-basis form with the cost-basis grid.
    static std::unique_ptr<plat::View> CreateObject();

    const FormProfile& Profile() const override;
    // The form copied into the portfolio, with the combo's index as the portfolio's date mode.
    // A hidden date is copied all the same.
    void SaveToPortfolio() override { SaveToPortfolioCost(); }
    void SaveToPortfolioCost();
    // The date changed (and the initial update): the gift form's copy, and the date fields
    // shown by the combo's mode.
    void ShowDateChange() override;
    // The combo's new mode shows or hides the date fields and lays the form out; the
    // portfolio's mode waits for the next copy of the form.
    void OnDateModeChange() override;
    void OnLotButton() override { OnEditLotCost(); }
    // Edit Lot: the lot description dialog on the current row's lot; no date is needed.
    void OnEditLotCost();

    // The combo's mode: kDateModePricing or kDateModeAsOf.
    int DateModeShown();
    CTvGridCost* CostGrid() const;

protected:
    // Label 5006 with the combo below it on the left; label 5001 with the date field below it at
    // the right end of the column. Label and combo span the column in the mode Pricing Date and
    // stop a margin short of the date field in the mode As-of Date; a column too narrow for
    // both side by side puts the date below the combo.
    int LayOutDateBlock(int left, int column, int m, int s) override;

private:
    void ShowDateFields();
    // The width label 5006 and the combo need to show their texts whole.
    int ModeColumnNeed() const;
    // Field 5002's own width: its template width at the field's current font.
    int DateFieldWidth() const;
    // The least width of field 5002 and its label: a whole "00/00/0000" and "As-of Date:".
    int DateFieldLeast() const;
};
