#include "reports/report_names.h"

#include <cstring>

namespace {

struct ReportNames {
    ReportType type;
    const char* date_name;
    const char* title;
    const char* type_name;
    const char* suffix;
};

constexpr ReportNames kNames[] = {
    {kReportDeath, "Date of Death", "Date of Death Evaluation", "Date of Death", ".Dod"},
    {kReportAlternate, "Alternate Date", "Alternate Date Evaluation", "Alternate Date", ".Alt"},
    {kReportDistribution, "Distribution Date", "Distribution Date Evaluation", "Distribution Date",
     ".Dst"},
    {kReportAppraisal, "Appraisal Date", "Appraisal Date Evaluation", "Appraisal Date", ".Apr"},
    {kReportBasis, "Basis Date", "Basis Date Evaluation", "Cost Basis", ".Cst"},
    {kReportGift, "Date of Gift", "Date of Gift Evaluation", "Date of Gift", ".Gft"},
    {kReportDeathClose, "Date of Death with Close", "Date of Death with Close Evaluation",
     "Date of Death with Close", ".Dod.Close"},
    {kReportResearchDeath, "Date of Death", "Date of Death Research", "Unknown", ""},
    {kReportResearchAlternate, "Alternate Date", "Alternate Date Research", "Unknown", ""},
};

constexpr ReportNames kOther{static_cast<ReportType>(-1), "", " ", "Unknown", ""};

const ReportNames& NamesOf(ReportType type) {
    for (const ReportNames& names : kNames) {
        if (names.type == type) return names;
    }
    return kOther;
}

}  // namespace

const char* Report_GetDateName(ReportType type) {
    return NamesOf(type).date_name;
}

const char* Report_GetTitle(ReportType type) {
    return NamesOf(type).title;
}

ReportType Report_ParseTitle(const char* title) {
    if (!title) return kOther.type;
    for (const ReportNames& names : kNames) {
        if (std::strcmp(names.title, title) == 0) return names.type;
    }
    return kOther.type;
}

const char* Report_GetTypeName(ReportType type) {
    return NamesOf(type).type_name;
}

const char* Report_GetKindSuffix(ReportType type) {
    return NamesOf(type).suffix;
}
