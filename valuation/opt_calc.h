// COptCalc: the Methodology page of the Options sheet: the settings of section Calc that steer
// the valuation arithmetic (stale prices, mortgage-backed input, the coupon on the evaluation
// date, common trust fund days, the extra day of accrual, the price source, the default
// basis of user-defined values and the payment column of new lots).
#pragma once

#include "valuation/opt_profile_page.h"

#include <span>

class COptCalc : public COptProfilePage {
public:
    COptCalc();
    ~COptCalc() override;

    static std::span<const OptRow> Rows();

    // The estate program: the five list rows from the coupon to the user-defined values at
    // 37 to 97; the payment column filled and locked but hidden and never stored.
    const OptionPageProfile& Profile() const override;
};
