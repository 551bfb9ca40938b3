// COptStandardGift: the Standard page of brismel32 and quorrin32: the estate page without the
// row "IRS Mode: ", whose setting OK still writes back as loaded.
#pragma once

#include "valuation/opt_standard.h"

class COptStandardGift : public COptStandard {
public:
    const OptionPageProfile& Profile() const override;
};
