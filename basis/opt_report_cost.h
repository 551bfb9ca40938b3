// COptReportCost: quorrin32's Report page: besides the estate page's hidden end-note rows,
// "Show 0 Shares: " and the research group are hidden. OK writes every key as the estate page
// does, hidden ones with the values loaded.
#pragma once

#include "valuation/opt_report.h"

class COptReportCost : public COptReport {
public:
    const OptionPageProfile& Profile() const override;
};
