/*
 * Lays out the billing dialog as constant data and registers it under its id, from which the page
 * is then created. The positions of the price rows are only starting points, because the page
 * places the rows it uses again when it opens.
 */
#include "valuation/opt_billing_res.h"

#include "valuation/opt_page_items.h"

namespace {

using namespace plat::res;
using namespace opt_items;

constexpr int kPrice = 30;  // a price field's width

const DialogTemplate kBilling = {
    kDlgOptBilling,
    "Billing",
    kPageStyle,
    {"MS Shell Dlg", 8},
    320,
    205,
    {
        Label(0, "Billing Data Path: ", 7),
        {Kind::Placeholder, kOptBillPath, "[Path]", kFieldX, 7, 205, 12},
        Label(0, "Send Billing Records to: ", 22),
        List(kOptBillTo, 22, 90),
        Label(0, "Sort Reverse Chronologically: ", 37),
        List(kOptBillReverse, 37, 50),
        Label(0, "Send Passthrough Data: ", 52),
        List(kOptBillPassthrough, 52, 150),
        Label(0, "Print User-Defined Prices: ", 67),
        List(kOptBillShowPrices, 67, 50),
        Label(kOptBillDeathLabel, "Date of Death Evaluation: ", 82),
        Edit(kOptBillDeath, 82, kPrice),
        Label(kOptBillAlternateLabel, "Alternate Date Evaluation: ", 97),
        Edit(kOptBillAlternate, 97, kPrice),
        Label(kOptBillDistributionLabel, "Distribution Date Evaluation: ", 112),
        Edit(kOptBillDistribution, 112, kPrice),
        Label(kOptBillAppraisalLabel, "Appraisal Date Evaluation: ", 127),
        Edit(kOptBillAppraisal, 127, kPrice),
        // The other programs' rows, hidden here.
        Label(kOptBillUpdateLabel, "Appraisal Date Update: ", 127),
        Edit(kOptBillUpdate, 127, kPrice),
        Label(kOptBillBasisLabel, "Basis Date Evaluation: ", 127),
        Edit(kOptBillBasis, 127, kPrice),
        Label(kOptBillGiftLabel, "Date of Gift Evaluation: ", 127),
        Edit(kOptBillGift, 127, kPrice),
        Label(kOptBillCmoLabel, "CMO Evaluation: ", 142),
        Edit(kOptBillCmo, 142, kPrice),
        Label(kOptBillForeignLabel, "Foreign Surcharge: ", 157),
        Edit(kOptBillForeign, 157, kPrice),
        Label(kOptBillExtractionLabel, "Lot Extraction Surcharge: ", 172),
        Edit(kOptBillExtraction, 172, kPrice),
        Label(kOptBillResearchLabel, "Research Query: ", 187),
        Edit(kOptBillResearch, 187, kPrice),
    },
};

}  // namespace

void OptBillingRes_Register() {
    // The template has static storage, so it outlives the pages created from it, whether or not
    // Register makes a copy.
    Register(kBilling);
}
