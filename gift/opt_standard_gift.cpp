/*
 * Supplies the Standard page's profile, a shared constant that hides one row.
 */
#include "gift/opt_standard_gift.h"

#include "valuation/opt_standard_res.h"

const OptionPageProfile& COptStandardGift::Profile() const {
    static const OptionPageProfile kGift = {.hidden = {kOptIrsLabel, kOptIrs}};
    return kGift;
}
