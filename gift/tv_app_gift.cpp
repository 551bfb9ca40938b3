/*
 * Answers the shared application's requests for program-specific parts with gift ones: identity
 * and resource profile come back as references, option pages by value, and the form view as a new
 * object that the caller owns.
 */
#include "gift/tv_app_gift.h"

#include "gift/core/gift_identity.h"
#include "gift/gift_res.h"
#include "gift/opt_billing_gift.h"
#include "gift/opt_calc_gift.h"
#include "gift/opt_export_gift.h"
#include "gift/opt_report_gift.h"
#include "gift/opt_standard_gift.h"
#include "gift/tv_viewform_gift.h"

const ProgramIdentity& CTvAppGift::Identity() const {
    return ProgramIdentity_Gift();
}

const TvResProfile& CTvAppGift::Resources() const {
    return GiftRes_Profile();
}

TvOptionPages CTvAppGift::CreateOptionPages() const {
    return TvOptions_MakePages<COptStandardGift, COptCalcGift, COptExportGift, COptReportGift,
                               COptBillingGift>();
}

std::unique_ptr<plat::View> CTvAppGift::CreateFormView() const {
    return CTvViewformGift::CreateObject();
}
