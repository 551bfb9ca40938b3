/*
 * Supplies what sets the cost-basis program apart from the gift program it derives from: identity,
 * resources, option pages and form, each through a virtual override.
 */
#include "basis/tv_app_cost.h"

#include "basis/basis_res.h"
#include "basis/core/basis_identity.h"
#include "basis/opt_billing_cost.h"
#include "basis/opt_calc_cost.h"
#include "basis/opt_report_cost.h"
#include "basis/tv_viewform_cost.h"
#include "gift/opt_export_gift.h"
#include "gift/opt_standard_gift.h"

const ProgramIdentity& CTvAppCost::Identity() const {
    return ProgramIdentity_Cost();
}

const TvResProfile& CTvAppCost::Resources() const {
    return BasisRes_Profile();
}

TvOptionPages CTvAppCost::CreateOptionPages() const {
    // The Standard and Export pages are the gift program's.
    return TvOptions_MakePages<COptStandardGift, COptCalcCost, COptExportGift, COptReportCost,
                               COptBillingCost>();
}

// Goes through CreateObject rather than the constructor because CreateObject also puts the
// cost-basis grid on the view.
std::unique_ptr<plat::View> CTvAppCost::CreateFormView() const {
    return CTvViewformCost::CreateObject();
}
