// CTvFindGift: the Find dialog of the gift and cost-basis programs. A lot has one price status
// there, so the scope list gets no items and stays hidden, and for the price criteria the
// criteria list widens over its place.
#pragma once

#include "valuation/tv_find.h"

class CTvFindGift : public CTvFind {
public:
    using CTvFind::CTvFind;

    std::string DebugName() const override { return "CTvFindGift"; }

protected:
    const FindProfile& Profile() const override;
    void OnCriterionChange() override { OnSelchangeCriteriaGift(); }

private:
    // The search text only for the first criterion, the scope never; the criteria list as
    // wide as the gift rule says (the sizes measured once per run).
    void OnSelchangeCriteriaGift();
};
