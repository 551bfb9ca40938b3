// COptCalc: the Methodology page of the Options sheet: the settings of section Calc that steer
// the valuation arithmetic (stale prices, mortgage-backed input, the coupon on the evaluation
// date, common trust fund days, the extra day of accrual, the price source and the default
// basis of user-defined values).
#pragma once

#include "framework/option_binder.h"

#include <span>

class COptCalc : public COptionPage {
public:
    COptCalc();
    ~COptCalc() override;

    static std::span<const OptRow> Rows();

protected:
    bool OnInitDialog() override;

private:
    CControlSpin payment_;
};
