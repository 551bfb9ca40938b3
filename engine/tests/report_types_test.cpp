/*
 * Pins down the mapping between numeric report types, their date names and their titles. One test
 * lists the expected texts by hand, including codes just outside the known ranges. The other walks
 * a wide range of codes and feeds each title back through the parser, so the two directions cannot
 * drift apart.
 */
#include "engine/report_types.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReportTypes, DateNamesAndTitlesOfEveryTypeAndTheOthers) {
    // Codes 0 to 6 and 16 to 17 have texts. The rows -1, 7, 15 and 18 sit right beside those
    // ranges: there the date name is empty, but the title is a single blank.
    const struct Row {
        int type;
        const char* date_name;
        const char* title;
    } rows[] = {
        {0, "Date of Death", "Date of Death Evaluation"},
        {1, "Alternate Date", "Alternate Date Evaluation"},
        {2, "Distribution Date", "Distribution Date Evaluation"},
        {3, "Appraisal Date", "Appraisal Date Evaluation"},
        {4, "Basis Date", "Basis Date Evaluation"},
        {5, "Date of Gift", "Date of Gift Evaluation"},
        {6, "Date of Death with Close", "Date of Death with Close Evaluation"},
        {16, "Date of Death", "Date of Death Research"},
        {17, "Alternate Date", "Alternate Date Research"},
        {-1, "", " "},
        {7, "", " "},
        {15, "", " "},
        {18, "", " "},
    };
    for (const Row& row : rows) {
        const auto type = static_cast<ReportType>(row.type);
        EXPECT_STREQ(Report_GetDateName(type), row.date_name) << "type " << row.type;
        EXPECT_STREQ(Report_GetTitle(type), row.title) << "type " << row.type;
    }
}

TEST(ReportTypes, ParseTitleIsTheExactInverseOfGetTitle) {
    int titled = 0;
    for (int code = -5; code <= 40; ++code) {
        const auto type = static_cast<ReportType>(code);
        const std::string title = Report_GetTitle(type);
        if (title == " ") {
            EXPECT_EQ(Report_ParseTitle(title.c_str()), -1) << "type " << type;
            continue;
        }
        ++titled;
        EXPECT_EQ(Report_ParseTitle(title.c_str()), type) << title;
        EXPECT_EQ(title, std::string(Report_GetDateName(type)) + " " +
                             (type >= 16 ? "Research" : "Evaluation"));
    }
    // Seven codes from 0 to 6 plus 16 and 17. Without this count the loop would also pass if each
    // title came back blank.
    EXPECT_EQ(titled, 9);
    // Near misses in case, outer blanks and completeness. The last one joins a real date name to
    // an ending that its type does not use.
    const char* others[] = {"date of death evaluation",
                            "Date of Death Evaluation ",
                            " Date of Death Evaluation",
                            "Date of Death",
                            "",
                            "Evaluation",
                            "DATE OF GIFT EVALUATION",
                            "Basis Date Research"};
    for (const char* text : others) EXPECT_EQ(Report_ParseTitle(text), -1) << '"' << text << '"';
    EXPECT_EQ(Report_ParseTitle(nullptr), -1);
}
