// COptCalcCost: quorrin32's Methodology page: without the coupon, trust-fund-days and extra-day
// rows, whose settings OK leaves as the preference files hold them; the price source and the
// user-defined values move up to 37 and 52; the payment column stays hidden.
#pragma once

#include "valuation/opt_calc.h"

class COptCalcCost : public COptCalc {
public:
    const OptionPageProfile& Profile() const override;
};
