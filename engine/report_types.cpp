/*
 * Maps report types to fixed display names and back through one constant table, scanned from the
 * top in both directions. A miss either way ends in one shared fallback row.
 */
#include "engine/report_types.h"

#include <cstring>

namespace {

struct ReportTitle {
    ReportType type;
    const char* date_name;
    const char* title;
};

// Types 0 and 16 share a date name, as do 1 and 17, so only the title tells rows apart and each
// title must stay unique.
constexpr ReportTitle kTitles[] = {
    {kReportDeath, "Date of Death", "Date of Death Evaluation"},
    {kReportAlternate, "Alternate Date", "Alternate Date Evaluation"},
    {kReportDistribution, "Distribution Date", "Distribution Date Evaluation"},
    {kReportAppraisal, "Appraisal Date", "Appraisal Date Evaluation"},
    {kReportBasis, "Basis Date", "Basis Date Evaluation"},
    {kReportGift, "Date of Gift", "Date of Gift Evaluation"},
    {kReportDeathClose, "Date of Death with Close", "Date of Death with Close Evaluation"},
    {kReportResearchDeath, "Date of Death", "Date of Death Research"},
    {kReportResearchAlternate, "Alternate Date", "Alternate Date Research"},
};

// Its type matches no table row, so -1 from a failed parse leads back here.
constexpr ReportTitle kOther{static_cast<ReportType>(-1), "", " "};

const ReportTitle& TitleOf(ReportType type) {
    for (const ReportTitle& names : kTitles) {
        if (names.type == type) return names;
    }
    return kOther;
}

}  // namespace

const char* Report_GetDateName(ReportType type) {
    return TitleOf(type).date_name;
}

const char* Report_GetTitle(ReportType type) {
    return TitleOf(type).title;
}

ReportType Report_ParseTitle(const char* title) {
    if (!title) return kOther.type;
    for (const ReportTitle& names : kTitles) {
        if (std::strcmp(names.title, title) == 0) return names.type;
    }
    return kOther.type;
}
