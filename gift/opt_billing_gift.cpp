/*
 * Describes the gift Billing page as data: the rows to hide and the price rows to bind to
 * settings.
 */
#include "gift/opt_billing_gift.h"

#include "foundation/bill_record.h"
#include "valuation/opt_billing_res.h"

const OptionPageProfile& COptBillingGift::Profile() const {
    // After its label and field, a prices row has either a number and 0, as in 34, 0, "34", or 0
    // and a kBill constant, as in 0, kBillForeign, "Foreign Surcharge".
    static const OptionPageProfile kGift = {
        .hidden = {kOptBillDeathLabel, kOptBillDeath, kOptBillAlternateLabel, kOptBillAlternate,
                   kOptBillDistributionLabel, kOptBillDistribution, kOptBillUpdateLabel,
                   kOptBillUpdate, kOptBillBasisLabel, kOptBillBasis, kOptBillResearchLabel,
                   kOptBillResearch},
        .prices = {{kOptBillGiftLabel, kOptBillGift, 34, 0, "34"},
                   {kOptBillAppraisalLabel, kOptBillAppraisal, 19, 0, "19"},
                   {kOptBillCmoLabel, kOptBillCmo, 22, 0, "22"},
                   {kOptBillForeignLabel, kOptBillForeign, 0, kBillForeign, "Foreign Surcharge"},
                   {kOptBillExtractionLabel, kOptBillExtraction, 0, kBillExtraction,
                    "Extraction Surcharge"}},
    };
    return kGift;
}
