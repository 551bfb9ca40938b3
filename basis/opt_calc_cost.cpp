/*
 * Describes this page to its base class as one constant table of controls to hide, controls to
 * move and setting names.
 */
#include "basis/opt_calc_cost.h"

#include "valuation/opt_calc_res.h"

const OptionPageProfile& COptCalcCost::Profile() const {
    // Built on the first call and then shared by all pages of this class.
    static const OptionPageProfile kCost = {
        .hidden = {kOptCalcCouponLabel, kOptCalcCoupon, kOptCalcTrustLabel, kOptCalcTrust,
                   kOptCalcExtraLabel, kOptCalcExtra, kOptCalcPaymentLabel, kOptCalcPayment},
        .placed = {{kOptCalcHiloLabel, kOptCalcHilo, 37}, {kOptCalcUserLabel, kOptCalcUser, 52}},
        .written = std::vector<std::string>{"Stale Count", "Mortgage Input", "Hilo Mode",
                                            "User Defined Default"},
    };
    return kCost;
}
