// COptBillingGift: brismel32's Billing page: user prices for the date of gift, the appraisal
// date, CMOs, the foreign surcharge and, while the maker charges it, the extraction surcharge;
// the estate program's date-of-death, alternate, distribution and research prices are neither
// shown nor written.
#pragma once

#include "valuation/opt_billing.h"

class COptBillingGift : public COptBilling {
public:
    const OptionPageProfile& Profile() const override;
};
