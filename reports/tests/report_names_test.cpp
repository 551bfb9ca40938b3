/*
 * Feeds a table of report type numbers to Report_GetTypeName and Report_GetKindSuffix and compares
 * both answers with the row's two strings.
 */
#include "reports/report_names.h"

#include <gtest/gtest.h>

TEST(ReportNames, EveryTypeAndTheOthers) {
    const struct Row {
        int type;
        const char* type_name;
        const char* suffix;
    } rows[] = {
        {0, "Date of Death", ".Dod"},
        {1, "Alternate Date", ".Alt"},
        {2, "Distribution Date", ".Dst"},
        {3, "Appraisal Date", ".Apr"},
        {4, "Cost Basis", ".Cst"},
        {5, "Date of Gift", ".Gft"},
        {6, "Date of Death with Close", ".Dod.Close"},
        {16, "Unknown", ""},
        {17, "Unknown", ""},
        {-1, "Unknown", ""},
        {7, "Unknown", ""},
        {15, "Unknown", ""},
        {18, "Unknown", ""},
    };
    for (const Row& row : rows) {
        // The cast lets numbers without a name, such as -1 or 7, reach both functions; they must
        // answer "Unknown" and an empty string, since EXPECT_STREQ fails on null.
        const auto type = static_cast<ReportType>(row.type);
        EXPECT_STREQ(Report_GetTypeName(type), row.type_name) << "type " << row.type;
        EXPECT_STREQ(Report_GetKindSuffix(type), row.suffix) << "type " << row.type;
    }
}
