// Report types: what an evaluation or report run values, by the code stored in portfolio
// histories, query jobs and valuation contexts. Codes outside these are carried as they are.
#pragma once

enum ReportType : int {
    kReportDeath = 0,
    kReportAlternate = 1,
    kReportDistribution = 2,
    kReportAppraisal = 3,
    kReportBasis = 4,
    kReportGift = 5,
    kReportDeathClose = 6,
    kReportResearchDeath = 16,
    kReportResearchAlternate = 17,
};
