/*
 * Describes the methodology page almost wholly as data: a table binds eight controls to settings
 * of one section, and a profile says which of them this program hides, moves and stores. The
 * constructor passes the table to the base page and registers the template; the shared page
 * classes do the rest, with no event handling here.
 */
#include "valuation/opt_calc.h"

#include "engine/product_options.h"
#include "foundation/reftables.h"
#include "valuation/opt_calc_res.h"

namespace {

constexpr const char* kCalc = "Calc";

// The list ends at the null pointer instead of carrying a count, so a new name must go before it.
// The array is static, which keeps the returned pointer valid.
const char* const* PaymentNames() {
    static const char* const kNames[] = {"Default", "Include", "Omit", nullptr};
    return kNames;
}

// The names are passed as a function that is not called here, so building the table does not need
// the lists.
constexpr OptRow Index(int id, const char* key, const char* const* (*names)()) {
    return {.id = id, .section = kCalc, .key = key, .form = OptForm::kIndex, .names = names};
}

// The stale count takes 0 through 999, and its length of three just fits the upper limit.
const OptRow kRows[] = {
    {.id = kOptCalcStale,
     .section = kCalc,
     .key = "Stale Count",
     .form = OptForm::kInteger,
     .minimum = 0,
     .maximum = 999,
     .max_length = 3,
     .default_text = "0"},
    Index(kOptCalcMortgage, "Mortgage Input", Opt_MortgageInputNames),
    Index(kOptCalcCoupon, "Full Coupon", Opt_FullCouponNames),
    Index(kOptCalcTrust, "Trust Fund Days", Opt_TrustFundDayNames),
    Index(kOptCalcExtra, "Extra Day Accrual", Opt_ExtraDayNames),
    {.id = kOptCalcHilo,
     .section = kCalc,
     .key = "Hilo Mode",
     .form = OptForm::kText,
     .names = HiloMode_GetNameList},
    {.id = kOptCalcUser,
     .section = kCalc,
     .key = "User Defined Default",
     .form = OptForm::kText,
     .names = UserDefaultBasis_GetNameList},
    {.id = kOptCalcPayment,
     .section = kCalc,
     .key = "Payment Column",
     .form = OptForm::kText,
     .names = PaymentNames},
};

}  // namespace

COptCalc::COptCalc() : COptProfilePage(kDlgOptCalc, kRows, "/help/tv/options/methodology.html") {
    OptCalcRes_Register();
}

COptCalc::~COptCalc() = default;

std::span<const OptRow> COptCalc::Rows() {
    return kRows;
}

// The keys under written must match those in kRows letter for letter. A new row needs its key here
// too, or it would be shown but not stored, as is intended for "Payment Column".
const OptionPageProfile& COptCalc::Profile() const {
    static const OptionPageProfile kEstate = {
        .hidden = {kOptCalcPaymentLabel, kOptCalcPayment},
        .placed = {{kOptCalcCouponLabel, kOptCalcCoupon, 37},
                   {kOptCalcTrustLabel, kOptCalcTrust, 52},
                   {kOptCalcExtraLabel, kOptCalcExtra, 67},
                   {kOptCalcHiloLabel, kOptCalcHilo, 82},
                   {kOptCalcUserLabel, kOptCalcUser, 97}},
        // The payment column belongs to the gift program.
        .written = std::vector<std::string>{"Stale Count", "Mortgage Input", "Full Coupon",
                                            "Trust Fund Days", "Extra Day Accrual", "Hilo Mode",
                                            "User Defined Default"},
    };
    return kEstate;
}
