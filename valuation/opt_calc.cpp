#include "valuation/opt_calc.h"

#include "engine/product_options.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "valuation/opt_calc_res.h"
#include "valuation/opt_place.h"

namespace {

constexpr const char* kCalc = "Calc";

const char* const* PaymentNames() {
    static const char* const kNames[] = {"Default", "Include", "Omit", nullptr};
    return kNames;
}

constexpr OptRow Index(int id, const char* key, const char* const* (*names)()) {
    return {.id = id, .section = kCalc, .key = key, .form = OptForm::kIndex, .names = names};
}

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
    // Filled and locked by the page, never stored here: the column belongs to other programs.
    {.id = kOptCalcPayment, .section = kCalc, .key = "Payment Column", .form = OptForm::kCustom},
};

// The five list rows from the coupon to the user-defined values, each its label then its list.
constexpr int kPlaced[][2] = {{kOptCalcCouponLabel, kOptCalcCoupon},
                              {kOptCalcTrustLabel, kOptCalcTrust},
                              {kOptCalcExtraLabel, kOptCalcExtra},
                              {kOptCalcHiloLabel, kOptCalcHilo},
                              {kOptCalcUserLabel, kOptCalcUser}};

}  // namespace

COptCalc::COptCalc() : COptionPage(kDlgOptCalc, kRows, "/help/tv/options/methodology.html") {
    OptCalcRes_Register();
}

COptCalc::~COptCalc() {
    // The window goes while the payment list bound to it still exists.
    DestroyWindow();
}

std::span<const OptRow> COptCalc::Rows() {
    return kRows;
}

bool COptCalc::OnInitDialog() {
    const bool result = COptionPage::OnInitDialog();
    // The rows move up where a variant's rows between them are not used; sizes stay.
    int top = 37;
    for (const auto& [label_id, list_id] : kPlaced) {
        OptPage_PlaceRow(*this, label_id, list_id, top);
        top += 15;
    }
    // The payment column: filled and locked as the others, hidden in this program.
    if (Bind(payment_, kOptCalcPayment)) {
        const char* stored = Setting_GetString(kCalc, "Payment Column");
        payment_.SetItems(PaymentNames());
        if (!payment_.SelectText(stored ? stored : "")) payment_.plat::ComboCtl::SetCurSel(-1);
    }
    if (Binder().IsLocked(kOptCalcPayment)) Item(kOptCalcPayment).Enable(false);
    Item(kOptCalcPaymentLabel).Show(false);
    Item(kOptCalcPayment).Show(false);
    return result;
}
