#include "basis/opt_report_cost.h"

#include "valuation/opt_report_res.h"

const OptionPageProfile& COptReportCost::Profile() const {
    static const OptionPageProfile kCost = {
        .hidden = {kOptReportDividendsLabel, kOptReportDividends, kOptReportAccrualsLabel,
                   kOptReportAccruals, kOptReportZeroLabel, kOptReportZero, kOptReportResearchGroup,
                   kOptReportStyleLabel, kOptReportStyle, kOptReportAdditionalLabel,
                   kOptReportAdditional, kOptReportHistoricalLabel, kOptReportHistorical},
    };
    return kCost;
}
