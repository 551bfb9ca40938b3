// COptBillingCost: quorrin32's Billing page: user prices for the basis date, CMOs, the foreign
// surcharge and, while the maker charges it, the extraction surcharge; the other programs'
// date prices and the research price are neither shown nor written.
#pragma once

#include "valuation/opt_billing.h"

class COptBillingCost : public COptBilling {
public:
    const OptionPageProfile& Profile() const override;
};
