// Report types and the names the portfolio file and its history give them.
//
// Report types: 0 Date of Death, 1 Alternate Date, 2 Distribution Date, 3 Appraisal Date,
// 4 Cost Basis, 5 Date of Gift, 6 Date of Death with Close, 16 and 17 research for the date of
// death and the alternate date. Every text returned is a constant.
#pragma once

// Report types (evaluation and report kinds).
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

// "Date of Death" (0, 16), "Alternate Date" (1, 17), "Distribution Date", "Appraisal Date",
// "Basis Date", "Date of Gift", "Date of Death with Close" (2 to 6); "" for any other type.
const char* Report_GetDateName(ReportType type);

// The date name and "Evaluation" (0 to 6) or "Research" (16, 17) joined by one blank; a single
// blank for any other type.
const char* Report_GetTitle(ReportType type);

// The type whose title equals the text exactly (letter case counts); -1 for any other text
// and for null.
ReportType Report_ParseTitle(const char* title);
