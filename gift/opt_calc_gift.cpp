#include "gift/opt_calc_gift.h"

#include "valuation/opt_calc_res.h"

const OptionPageProfile& COptCalcGift::Profile() const {
    // Every row is written: with no stored payment column nothing is selected, and the key
    // then stays absent.
    static const OptionPageProfile kGift = {
        .placed = {{kOptCalcCouponLabel, kOptCalcCoupon, 37},
                   {kOptCalcTrustLabel, kOptCalcTrust, 52},
                   {kOptCalcExtraLabel, kOptCalcExtra, 67},
                   {kOptCalcHiloLabel, kOptCalcHilo, 82},
                   {kOptCalcUserLabel, kOptCalcUser, 97},
                   {kOptCalcPaymentLabel, kOptCalcPayment, 112}},
    };
    return kGift;
}
