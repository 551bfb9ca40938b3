/*
 * Turns a report type into its printed name and its layout suffix by searching one constant table;
 * a type without an entry gets a shared fallback, so neither function returns null.
 */
#include "reports/report_names.h"

#include "engine/report_types.h"

namespace {

struct ReportNames {
    ReportType type;
    const char* type_name;
    const char* suffix;
};

// Research (16, 17) has no report of its own: it takes the names of any other type.
constexpr ReportNames kNames[] = {
    {kReportDeath, "Date of Death", ".Dod"},
    {kReportAlternate, "Alternate Date", ".Alt"},
    {kReportDistribution, "Distribution Date", ".Dst"},
    {kReportAppraisal, "Appraisal Date", ".Apr"},
    {kReportBasis, "Cost Basis", ".Cst"},
    {kReportGift, "Date of Gift", ".Gft"},
    {kReportDeathClose, "Date of Death with Close", ".Dod.Close"},
};

// Returned only when the search finds no match, so its type is never compared. The empty suffix
// leads such a type to the layout sections without a type part.
constexpr ReportNames kOther{static_cast<ReportType>(-1), "Unknown", ""};

const ReportNames& NamesOf(ReportType type) {
    for (const ReportNames& names : kNames) {
        if (names.type == type) return names;
    }
    return kOther;
}

}  // namespace

const char* Report_GetTypeName(ReportType type) {
    return NamesOf(type).type_name;
}

const char* Report_GetKindSuffix(ReportType type) {
    return NamesOf(type).suffix;
}
