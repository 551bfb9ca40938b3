// CTvAppGift: brismel32's application, the estate program's application with the gift
// program's identity (product code 3, "Brismel") and main-window resources.
#pragma once

#include "valuation/tv_app.h"

class CTvAppGift : public CTvApp {
public:
    // The gift Standard, Methodology, Export, Report and Billing pages.
    TvOptionPages CreateOptionPages() const override;

protected:
    const ProgramIdentity& Identity() const override;
    const TvResProfile& Resources() const override;
};
