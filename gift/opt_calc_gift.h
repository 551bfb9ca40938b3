// COptCalcGift: brismel32's Methodology page: the estate page with the payment column of new
// lots shown below the user-defined values and stored by OK (Calc/"Payment Column", which
// Lot_Create reads).
#pragma once

#include "valuation/opt_calc.h"

class COptCalcGift : public COptCalc {
public:
    const OptionPageProfile& Profile() const override;
};
