// CTvAppCost: quorrin32's application, built on the gift program's (whose pieces both variants
// share) with the cost-basis identity (product code 1, "Quorrin"), main-window resources and
// portfolio form.
#pragma once

#include "gift/tv_app_gift.h"

class CTvAppCost : public CTvAppGift {
public:
    // The gift Standard and Export pages with the cost-basis Methodology, Report and Billing
    // pages.
    TvOptionPages CreateOptionPages() const override;

protected:
    const ProgramIdentity& Identity() const override;
    const TvResProfile& Resources() const override;
    // The cost-basis form with the date mode and the cost-basis grid.
    std::unique_ptr<plat::View> CreateFormView() const override;
};
