/*
 * Checks the fixed name lists behind the product options, the read speed lookup and the list of
 * report layouts. The name lists are constant tables, so those tests need no setup. The layout
 * tests depend on the process-wide settings store: the fixture empties and recreates it, the test
 * installs defaults or loads ini files into it, and Opt_ListReportDrivers then derives the names
 * from the section names found there. The order in which layers are filled decides the order of
 * the result, which is why whole vectors are compared.
 */
#include "engine/product_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/builtin_layouts.h"
#include "foundation/settings.h"
#include "testsupport/test_env.h"

namespace {

// Copies up to the null pointer that ends the list; an array without that terminator would be read
// past its end.
std::vector<std::string> Names(const char* const* list) {
    std::vector<std::string> names;
    for (; *list != nullptr; ++list) names.emplace_back(*list);
    return names;
}

TEST(ProductOptions, NameListsInCodeOrder) {
    struct Row {
        const char* name;
        const char* const* list;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"bill to", Opt_BillToNames(), {"None", "Printer", "Screen", "Printer and Screen"}},
        {"bell", Opt_BellNames(), {"None", "Attention", "Warning"}},
        {"passthrough",
         Opt_PassthroughNames(),
         {"None", "Filename", "Name", "Account", "Name, Account, Date, Report Type", "Custom"}},
        {"read field", Opt_ReadFieldNames(), {"Identifier and Shares", "Identifier", "Shares"}},
        {"read speed", Opt_ReadSpeedNames(), {"Slow", "Default", "Fast", "Faster"}},
    };
    for (const Row& row : rows) EXPECT_EQ(Names(row.list), row.expected) << row.name;
}

TEST(ProductOptions, ReadSpeedValues) {
    struct Row {
        const char* name;
        int rate;
    };
    // Matching is exact: "fast", "FASTER" and "Fast " with its trailing blank all miss. A miss, an
    // empty name and a null pointer give 0, the same rate as "Default", so the result alone cannot
    // tell them apart.
    const Row rows[] = {{"Slow", -3},  {"Default", 0}, {"Fast", 3},  {"Faster", 6}, {"fast", 0},
                        {"FASTER", 0}, {"", 0},        {"Fast ", 0}, {nullptr, 0},  {"Fastest", 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(Opt_ReadSpeedValue(row.name), row.rate) << (row.name ? row.name : "(null)");
    }
}

class ReportDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings outlive a single test, so layers left by an earlier one are dropped before new
        // ones are created.
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
    }
    void TearDown() override { Setting_FreeAll(); }
};

TEST_F(ReportDrivers, BuiltInLayoutsInOrder) {
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kAll), 0);
    const std::vector<std::string> expected = {
        "136 Columns, Portrait",          "136 Columns, Landscape",
        "136 Columns, Portrait (Simple)", "136 Columns, Landscape (Simple)",
        "136 Columns, Portrait (CUSIP)",  "136 Columns, Landscape (CUSIP)",
        "80 Columns, Portrait",
    };
    EXPECT_EQ(Opt_ListReportDrivers(), expected);
}

TEST_F(ReportDrivers, BasicSetOffersThreeLayouts) {
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kBasic), 0);
    const std::vector<std::string> expected = {"136 Columns, Portrait", "136 Columns, Landscape",
                                               "80 Columns, Portrait"};
    EXPECT_EQ(Opt_ListReportDrivers(), expected);
}

// Layouts added by files follow the built-in ones; variants, dotted names and sections whose
// prefix differs in letter case are not layouts.
TEST_F(ReportDrivers, LayoutsFromFiles) {
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kBasic), 0);
    const std::string folder = qmk_test::MakeTempDir("drivers");
    qmk_test::WriteFile(folder + "/main.ini",
                        "[Report.Wide]\r\nPage.Width=160\r\n"
                        "[Report.Wide.Apr]\r\nColumn.Text.6.X=None\r\n"
                        "[Report.v1.2 Layout]\r\nFormat=Small\r\n"
                        "[report.lower]\r\nFormat=Small\r\n"
                        "[Reports.Other]\r\nFormat=Small\r\n"
                        "[Report]\r\nPrint Driver=Wide\r\n");
    // REPORT.WIDE must neither add a second "Wide" nor move the first; only "Mine" is new from the
    // user layer.
    qmk_test::WriteFile(folder + "/user.ini",
                        "[Report.Mine]\r\nFormat=Tiny\r\n[REPORT.WIDE]\r\nFormat=Tiny\r\n");
    ASSERT_EQ(Setting_LoadMain((folder + "/main.ini").c_str()), 1);
    ASSERT_EQ(Setting_LoadUser((folder + "/user.ini").c_str()), 1);
    const std::vector<std::string> expected = {"136 Columns, Portrait", "136 Columns, Landscape",
                                               "80 Columns, Portrait", "Wide", "Mine"};
    EXPECT_EQ(Opt_ListReportDrivers(), expected);
}

TEST_F(ReportDrivers, AtMostFortyNineLayouts) {
    // Fifty sections go in and 49 names come out: the first 49 keep their order and "Layout 50" is
    // dropped.
    for (int i = 1; i <= 50; ++i) {
        const std::string section = "Report.Layout " + std::to_string(i);
        ASSERT_EQ(Setting_InstallDefaults(section.c_str(), {{"Format", "Small"}}), 1);
    }
    const std::vector<std::string> listed = Opt_ListReportDrivers();
    ASSERT_EQ(listed.size(), 49u);
    EXPECT_EQ(listed.front(), "Layout 1");
    EXPECT_EQ(listed.back(), "Layout 49");
}

TEST(ReportDriversNoLayers, NoLayouts) {
    // A plain TEST, because the fixture would create the layers whose absence is checked here.
    Setting_FreeAll();
    EXPECT_TRUE(Opt_ListReportDrivers().empty());
}

}  // namespace
