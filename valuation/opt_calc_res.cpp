/*
 * Lays out the methodology dialog as constant data and registers it under its id.
 */
#include "valuation/opt_calc_res.h"

#include "valuation/opt_page_items.h"

namespace {

using namespace plat::res;
using namespace opt_items;

// Lines are 15 apart from 7 to 112. The first two labels have id 0 because the page never
// addresses them; from the coupon on, labels have ids so that the profile can move or hide them
// with their controls. The estate profile's positions, 37 to 97, equal the ones given here.
const DialogTemplate kCalc = {
    kDlgOptCalc,
    "Methodology",
    kPageStyle,
    {"MS Shell Dlg", 8},
    250,
    130,
    {
        Label(0, "Days For Stale Price: ", 7),
        Edit(kOptCalcStale, 7, 30),
        Label(0, "Mortgage-Backed Options: ", 22),
        List(kOptCalcMortgage, 22, 110),
        Label(kOptCalcCouponLabel, "Coupon on Evaluation Date: ", 37),
        List(kOptCalcCoupon, 37, 110),
        Label(kOptCalcTrustLabel, "Common Trust Fund Days: ", 52),
        List(kOptCalcTrust, 52, 110),
        Label(kOptCalcExtraLabel, "Extra Day Interest Accrual: ", 67),
        List(kOptCalcExtra, 67, 110),
        Label(kOptCalcHiloLabel, "Primary / Composite Pricing: ", 82),
        List(kOptCalcHilo, 82, 110),
        Label(kOptCalcUserLabel, "Default User-Defined Values: ", 97),
        List(kOptCalcUser, 97, 110),
        Label(kOptCalcPaymentLabel, "Default \"Payment\" Column: ", 112),
        List(kOptCalcPayment, 112, 110),
    },
};

}  // namespace

void OptCalcRes_Register() {
    Register(kCalc);
}
