// brismel32's portfolio form: the estate form with one date, the date of gift (no alternate
// date, no Edit Dates, no date mode), the button "Edit Lot" in place of Adjust Inventories and
// the gift grid. Copy, Cut and Paste carry the gift line through the gift grid's model; the
// Put/Call look-up moves on by the gift grid's next column (Shares to Payments).
#pragma once

#include "valuation/tv_viewform.h"

class CTvGridGift;

class CTvViewformGift : public CTvViewform {
public:
    // The document template's factory: the gift form with the gift grid.
    static std::unique_ptr<plat::View> CreateObject();

    const FormProfile& Profile() const override;
    // The date of gift changed: the form is copied into the portfolio; there is no alternate
    // date to show.
    void ShowDateChange() override;
    void OnLotButton() override { OnEditLotGift(); }
    // Edit Lot: the inventory dialog on the current lot at the date of gift.
    virtual void OnEditLotGift();

    CTvGridGift* GiftGrid() const;

protected:
    // The gift Find: one price status, no scope list.
    CTvFind* NewFind() override;
    // The date of gift's label at the top of the left column, its field directly below, both
    // as wide as the column.
    int LayOutDateBlock(int left, int column, int m, int s) override;
    // Whole labels, a whole date and the titles' texts.
    int LeastColumn() const override;
};
