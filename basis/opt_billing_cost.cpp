/*
 * Describes this page to its base class as data: one table names the controls to hide and the
 * price rows, and no behaviour is overridden.
 */
#include "basis/opt_billing_cost.h"

#include "foundation/bill_record.h"
#include "valuation/opt_billing_res.h"

const OptionPageProfile& COptBillingCost::Profile() const {
    // A price row carries either a number or a kBill flag, with the other left 0: the basis row
    // has 23 and 0, the foreign row 0 and kBillForeign.
    static const OptionPageProfile kCost = {
        .hidden = {kOptBillDeathLabel, kOptBillDeath, kOptBillAlternateLabel, kOptBillAlternate,
                   kOptBillDistributionLabel, kOptBillDistribution, kOptBillAppraisalLabel,
                   kOptBillAppraisal, kOptBillUpdateLabel, kOptBillUpdate, kOptBillGiftLabel,
                   kOptBillGift, kOptBillResearchLabel, kOptBillResearch},
        .prices = {{kOptBillBasisLabel, kOptBillBasis, 23, 0, "23"},
                   {kOptBillCmoLabel, kOptBillCmo, 22, 0, "22"},
                   {kOptBillForeignLabel, kOptBillForeign, 0, kBillForeign, "Foreign Surcharge"},
                   {kOptBillExtractionLabel, kOptBillExtraction, 0, kBillExtraction,
                    "Extraction Surcharge"}},
    };
    return kCost;
}
