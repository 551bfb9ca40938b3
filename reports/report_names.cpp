#include "reports/report_names.h"

#include <cstring>

namespace {

struct ReportNames {
    int type;
    const char* date_name;
    const char* title;
    const char* type_name;
    const char* suffix;
};

constexpr ReportNames kNames[] = {
    {0, "Date of Death", "Date of Death Evaluation", "Date of Death", ".Dod"},
    {1, "Alternate Date", "Alternate Date Evaluation", "Alternate Date", ".Alt"},
    {2, "Distribution Date", "Distribution Date Evaluation", "Distribution Date", ".Dst"},
    {3, "Appraisal Date", "Appraisal Date Evaluation", "Appraisal Date", ".Apr"},
    {4, "Basis Date", "Basis Date Evaluation", "Cost Basis", ".Cst"},
    {5, "Date of Gift", "Date of Gift Evaluation", "Date of Gift", ".Gft"},
    {6, "Date of Death with Close", "Date of Death with Close Evaluation",
     "Date of Death with Close", ".Dod.Close"},
    {16, "Date of Death", "Date of Death Research", "Unknown", ""},
    {17, "Alternate Date", "Alternate Date Research", "Unknown", ""},
};

constexpr ReportNames kOther{-1, "", " ", "Unknown", ""};

const ReportNames& NamesOf(int type) {
    for (const ReportNames& names : kNames) {
        if (names.type == type) return names;
    }
    return kOther;
}

}  // namespace

const char* Report_GetDateName(int type) {
    return NamesOf(type).date_name;
}

const char* Report_GetTitle(int type) {
    return NamesOf(type).title;
}

int Report_ParseTitle(const char* title) {
    if (!title) return -1;
    for (const ReportNames& names : kNames) {
        if (std::strcmp(names.title, title) == 0) return names.type;
    }
    return -1;
}

const char* Report_GetTypeName(int type) {
    return NamesOf(type).type_name;
}

const char* Report_GetKindSuffix(int type) {
    return NamesOf(type).suffix;
}
