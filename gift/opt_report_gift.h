// COptReportGift: brismel32's Report page: the end-note rows of omitted dividends and accruals
// shown; "Show 0 Shares: " and the research group hidden. OK writes every key as the estate
// page does, hidden ones with the values loaded.
#pragma once

#include "valuation/opt_report.h"

class COptReportGift : public COptReport {
public:
    const OptionPageProfile& Profile() const override;
};
