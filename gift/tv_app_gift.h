// CTvAppGift: brismel32's application, the estate program's application with the gift
// program's identity (product code 3, "Brismel"), main-window resources and portfolio form.
#pragma once

#include "valuation/tv_app.h"

class CTvAppGift : public CTvApp {
public:
    // The gift Standard, Methodology, Export, Report and Billing pages.
    TvOptionPages CreateOptionPages() const override;

protected:
    const ProgramIdentity& Identity() const override;
    const TvResProfile& Resources() const override;
    // The gift form with the gift grid.
    std::unique_ptr<plat::View> CreateFormView() const override;
};
