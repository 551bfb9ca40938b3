#include "engine/report_types.h"

#include <cstring>

namespace {

struct ReportTitle {
    int type;
    const char* date_name;
    const char* title;
};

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

constexpr ReportTitle kOther{-1, "", " "};

const ReportTitle& TitleOf(int type) {
    for (const ReportTitle& names : kTitles) {
        if (names.type == type) return names;
    }
    return kOther;
}

}  // namespace

const char* Report_GetDateName(int type) {
    return TitleOf(type).date_name;
}

const char* Report_GetTitle(int type) {
    return TitleOf(type).title;
}

int Report_ParseTitle(const char* title) {
    if (!title) return -1;
    for (const ReportTitle& names : kTitles) {
        if (std::strcmp(names.title, title) == 0) return names.type;
    }
    return -1;
}
