/*
 * Checks how report layout values are found in the settings: by driver, report type and IRS flag,
 * with "136 Columns, Portrait" as the fallback driver. Tests write sections through Put, read them
 * back through Value or the Report_ functions, and compare the results. Settings and the layout
 * cache are state shared by the tests, so the fixture rebuilds the first and closes the second
 * around each one.
 */
#include "reports/report_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/settings.h"

namespace {

class ReportLayout : public ::testing::Test {
protected:
    // Settings are freed before they are created, so that nothing left from earlier answers a
    // lookup. A failed create stops the test before its body runs.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
    }
    void TearDown() override {
        Report_CloseLayoutCache();
        Setting_FreeAll();
    }

    // A failed ASSERT here leaves only this helper; the calling test records the failure and runs
    // on.
    static void Put(const std::string& section, const char* key, const char* value) {
        ASSERT_EQ(Setting_SetString(section.c_str(), key, value), 1);
    }

    // Takes a plain int so that tests can pass a type such as -1. A null result becomes the text
    // "(null)", since a std::string must not be built from a null pointer.
    static std::string Value(const char* driver, int type, const char* key) {
        const char* value = Report_GetLayoutValue(driver, static_cast<ReportType>(type), key);
        return value ? value : "(null)";
    }
};

// The sections in look-up order (without repeats) for a type suffix and an IRS suffix.
std::vector<std::string> Chain(const std::string& driver, const std::string& kind,
                               const std::string& irs) {
    std::vector<std::string> chain;
    for (const std::string& name : {driver, std::string("136 Columns, Portrait")}) {
        const std::string base = "Report." + name;
        for (const std::string& section : {base + kind + irs, base + kind, base + irs, base}) {
            // An empty kind or irs makes names coincide: with both empty, each driver gives one
            // section, not four. A repeat would break the caller, which deletes each section and
            // expects the next entry to answer.
            if (std::find(chain.begin(), chain.end(), section) == chain.end()) {
                chain.push_back(section);
            }
        }
    }
    return chain;
}

}  // namespace

TEST_F(ReportLayout, FirstSectionOfTheChainAnswers) {
    const struct Row {
        int type;
        bool irs;
        const char* kind;
        // Differs from irs where the flag is set but the type ignores it, as in types 2, 3 and 4.
        bool irs_applies;
    } rows[] = {
        {0, true, ".Dod", true},       {1, true, ".Alt", true},   {2, true, ".Dst", false},
        {3, true, ".Apr", false},      {4, true, ".Cst", false},  {5, true, ".Gft", true},
        {6, true, ".Dod.Close", true}, {16, true, "", false},     {17, true, "", false},
        {0, false, ".Dod", false},     {5, false, ".Gft", false}, {-1, true, "", false},
    };
    for (const Row& row : rows) {
        // Sections outside the expected chain are never deleted below, so each row needs fresh
        // settings.
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        Put("Input", "IRS", row.irs ? "TRUE" : "FALSE");
        const std::string irs = row.irs_applies ? ".Irs" : "";
        const std::vector<std::string> chain = Chain("My Layout", row.kind, irs);
        // Every section of the longest chain holds its own name as the value; those outside the
        // expected chain must never answer.
        for (const std::string& section : Chain("My Layout", row.kind, ".Irs")) {
            Put(section, "Head.Name.X", section.c_str());
        }
        // Remove the expected sections front to back: each time the next one answers.
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(Value("My Layout", row.type, "Head.Name.X"), chain[i])
                << "type " << row.type << (row.irs ? " IRS" : "") << " step " << i;
            Setting_Delete(chain[i].c_str(), "Head.Name.X");
        }
        // For type 2 the ".Irs" sections still hold values here, so "(null)" shows that they are
        // not consulted.
        EXPECT_EQ(Value("My Layout", row.type, "Head.Name.X"), "(null)") << "type " << row.type;
    }
}

TEST_F(ReportLayout, OverlongSectionNamesAreNotLookedUp) {
    const std::string fits(76, 'x');  // "Report." + 76 = 83 characters
    const std::string longer(77, 'y');
    Put("Report." + fits, "Title.X", "fits");
    Put("Report." + longer, "Title.X", "too long");
    Put("Report.136 Columns, Portrait", "Title.X", "fallback");
    EXPECT_EQ(Value(fits.c_str(), 2, "Title.X"), "fits");
    EXPECT_EQ(Value(longer.c_str(), 2, "Title.X"), "fallback");
    // A null driver gives null even though the fallback section holds this key.
    EXPECT_EQ(Value(nullptr, 2, "Title.X"), "(null)");
    EXPECT_EQ(Value(fits.c_str(), 2, nullptr), "(null)");
}

TEST_F(ReportLayout, CacheHoldsValuesPerDriverAndTypeUntilClosed) {
    Put("Report.A", "Number.X", "10");
    Put("Report.B", "Number.X", "20");
    Put("Report.A.Alt", "Number.X", "11");
    Report_OpenLayoutCache();
    EXPECT_EQ(Report_LayoutCacheSize(), 0);
    EXPECT_EQ(Value("A", 0, "Number.X"), "10");
    Put("Report.A", "Number.X", "99");
    EXPECT_EQ(Value("A", 0, "Number.X"), "10");  // cached for this run
    EXPECT_EQ(Value("B", 0, "Number.X"), "20");  // another driver is not served A's value
    EXPECT_EQ(Value("A", 1, "Number.X"), "11");  // nor another report type
    EXPECT_EQ(Value("A", 0, "Missing.X"), "(null)");
    Put("Report.A", "Missing.X", "late");
    EXPECT_EQ(Value("A", 0, "Missing.X"), "(null)") << "a missing key stays missing for the run";
    // Four different lookups came before, one of them for a missing key. Three is both the number
    // of values found and the number of driver and type pairs used.
    EXPECT_EQ(Report_LayoutCacheSize(), 3);
    Report_OpenLayoutCache();  // already open: keeps its values
    EXPECT_EQ(Value("A", 0, "Number.X"), "10");
    Report_CloseLayoutCache();
    EXPECT_EQ(Report_LayoutCacheSize(), 0);
    EXPECT_EQ(Value("A", 0, "Number.X"), "99");
    EXPECT_EQ(Value("A", 0, "Missing.X"), "late");
}

// The value is read from the key with ".Y" added. Fractions of a tenth are dropped (0.25 gives 2),
// a leading number counts (7x gives 70), and text, empty, missing or huge values give 0.
TEST_F(ReportLayout, RowsAreTenthsOfLines) {
    const struct Row {
        const char* value;  // null: missing
        int want;
    } rows[] = {{"1.5", 15}, {"3", 30}, {"0.25", 2}, {"-2", -20}, {"val", 0},
                {"acc", 0},  {"", 0},   {"7x", 70},  {"1e30", 0}, {nullptr, 0}};
    for (const Row& row : rows) {
        // Clears the previous row's value, or the null row would still find 1e30.
        Setting_Delete("Report.D", "Key.Y");
        if (row.value) Put("Report.D", "Key.Y", row.value);
        EXPECT_EQ(Report_GetLayoutRow("D", kReportDeath, "Key"), row.want)
            << (row.value ? row.value : "(missing)");
    }
}

TEST_F(ReportLayout, PrintDriverNeedsASectionWithKeys) {
    EXPECT_STREQ(Report_GetPrintDriver(), "136 Columns, Portrait");
    Put("Report", "Print Driver", "80 Columns, Portrait");
    // Naming a driver is not enough: until its section holds a key, the default is returned.
    EXPECT_STREQ(Report_GetPrintDriver(), "136 Columns, Portrait");
    Put("Report.80 Columns, Portrait", "Page.Width", "80");
    EXPECT_STREQ(Report_GetPrintDriver(), "80 Columns, Portrait");
}
