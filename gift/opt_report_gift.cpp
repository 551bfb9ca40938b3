#include "gift/opt_report_gift.h"

#include "valuation/opt_report_res.h"

const OptionPageProfile& COptReportGift::Profile() const {
    static const OptionPageProfile kGift = {
        .hidden = {kOptReportZeroLabel, kOptReportZero, kOptReportResearchGroup,
                   kOptReportStyleLabel, kOptReportStyle, kOptReportAdditionalLabel,
                   kOptReportAdditional, kOptReportHistoricalLabel, kOptReportHistorical},
        // The two end-note rows take the zero-share row's place and push the whole-dollar row
        // down into the room the research group leaves.
        .placed = {{kOptReportDividendsLabel, kOptReportDividends, 185},
                   {kOptReportAccrualsLabel, kOptReportAccruals, 200},
                   {kOptReportWholeLabel, kOptReportWhole, 215}},
        .boxes = {{kOptReportEvaluationGroup, 5, 144, 310, 89}},
    };
    return kGift;
}
