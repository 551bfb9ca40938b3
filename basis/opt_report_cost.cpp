/*
 * Describes this page to its base class as one constant table of controls to hide, a row to move
 * and a group box to place.
 */
#include "basis/opt_report_cost.h"

#include "valuation/opt_report_res.h"

const OptionPageProfile& COptReportCost::Profile() const {
    // The static is built on the first call, so the returned reference stays valid after the page
    // is gone.
    static const OptionPageProfile kCost = {
        .hidden = {kOptReportDividendsLabel, kOptReportDividends, kOptReportAccrualsLabel,
                   kOptReportAccruals, kOptReportZeroLabel, kOptReportZero, kOptReportResearchGroup,
                   kOptReportStyleLabel, kOptReportStyle, kOptReportAdditionalLabel,
                   kOptReportAdditional, kOptReportHistoricalLabel, kOptReportHistorical},
        // The whole-dollar row closes the gap the zero-share row leaves.
        .placed = {{kOptReportWholeLabel, kOptReportWhole, 185}},
        .boxes = {{kOptReportEvaluationGroup, 5, 144, 310, 59}},
    };
    return kCost;
}
