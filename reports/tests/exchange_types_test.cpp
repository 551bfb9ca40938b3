/*
 * Pins the code, name and extension tables of the export and import types, which callers use to go
 * from a list choice to a code and back. Each test starts from an empty settings store, because a
 * custom import name and extension are read from it. The tables are checked by code first, then
 * the name lists are walked to prove that position and code agree.
 */
#include "reports/exchange_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings.h"

namespace {

class ExchangeTypes : public ::testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
    }
    void TearDown() override { Setting_FreeAll(); }
};

// The lists end with a null pointer, which this loop relies on to stop.
std::vector<std::string> Names(const char* const* list) {
    std::vector<std::string> out;
    for (; *list; ++list) out.emplace_back(*list);
    return out;
}

}  // namespace

TEST_F(ExchangeTypes, ExportNamesAndExtensions) {
    // Codes 0 to 19 are the listed types and 100 to 103 have a name but no extension. The last
    // four rows sit just outside these ranges and must give empty texts, not null.
    const struct Row {
        int code;
        const char* name;
        const char* extension;
    } rows[] = {
        {0, "BNA 706", "prn"},
        {1, "Cusip/Shares", "txt"},
        {2, "EstateWorks", "prn"},
        {3, "Excel (CSV)", "csv"},
        {4, "Excel (XLSX)", "xlsx"},
        {5, "Excel (XLSX, Simple)", "xlsx"},
        {6, "FASTER V8", "fao"},
        {7, "FASTER ASP", "prn"},
        {8, "GEMS", "out"},
        {9, "Market Value", "prn"},
        {10, "Merrill Lynch", "csv"},
        {11, "NCAS", "out"},
        {12, "ONESOURCE", "prn"},
        {13, "PNC", "dat"},
        {14, "PNC Accrual", "prn"},
        {15, "ProBATE", "prn"},
        {16, "TEdec", "rsp"},
        {17, "Trustware 11", "dat"},
        {18, "XML Report", "xml"},
        {19, "XML Report (Foreign Prices)", "xml"},
        {100, "Lackner", ""},
        {101, "EPScom", ""},
        {102, "ONESOURCE", ""},
        {103, "GEMS", ""},
        {-1, "", ""},
        {20, "", ""},
        {99, "", ""},
        {104, "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Export_GetTypeName(row.code), row.name) << "code " << row.code;
        EXPECT_STREQ(Export_GetExtension(row.code), row.extension) << "code " << row.code;
    }
    const std::vector<std::string> names = Names(Export_GetTypeNames());
    // An ASSERT, because the loop below indexes the list by code and must not run on a shorter
    // one.
    ASSERT_EQ(names.size(), 20u);
    for (int code = 0; code < kExportTypeCount; ++code) {
        EXPECT_EQ(names[code], Export_GetTypeName(code));
        // "ONESOURCE" and "GEMS" also name codes 102 and 103; the search has to return the listed
        // codes 12 and 8.
        EXPECT_EQ(Export_FindType(names[code].c_str()), code);
    }
    // Names outside the list are not found, the case of the letters counts, and null is accepted.
    EXPECT_EQ(Export_FindType("Lackner"), -1);
    EXPECT_EQ(Export_FindType("cusip/shares"), -1);
    EXPECT_EQ(Export_FindType(nullptr), -1);
}

TEST_F(ExchangeTypes, GiftListHoldsTheTwoWorkbookFormatsInCodeOrder) {
    EXPECT_EQ(Names(Export_GetTypeNamesGift()),
              (std::vector<std::string>{"Excel (XLSX)", "Excel (XLSX, Simple)"}));
    // A position in this short list is not a code: entry 0 is code 4. Callers have to go through
    // the name.
    EXPECT_EQ(Export_FindType(Export_GetTypeNamesGift()[0]), 4);
    EXPECT_EQ(Export_FindType(Export_GetTypeNamesGift()[1]), 5);
}

TEST_F(ExchangeTypes, ImportNamesWithTheCustomName) {
    // Besides the listed codes 0 to 23, the negative codes -1 to -5 and the codes 101 to 104 have
    // names. The last four rows are the neighbours of those ranges.
    const struct Row {
        int code;
        const char* name;
    } rows[] = {
        {0, "Cusip/Shares"},
        {1, "Custom (Fixed)"},
        {2, "Custom (Field)"},
        {3, "FASTER V8"},
        {4, "FASTER ASP"},
        {5, "Fidelity"},
        {6, "FSS"},
        {7, "Key Trust"},
        {8, "M & I"},
        {9, "NCAS"},
        {10, "NCS11"},
        {11, "Northern Unitrust"},
        {12, "PNC"},
        {13, "SEI Assets"},
        {14, "SEI Holdings"},
        {15, "SunGard"},
        {16, "SunGard Global Plus"},
        {17, "TEdec"},
        {18, "Trust/Rite"},
        {19, "Trustware 11/98a"},
        {20, "Trustware 11/98b"},
        {21, "U.S. Bank"},
        {22, "U.S. Trust"},
        {23, "[Reserved]"},
        {-1, "dbCAMS"},
        {-2, "Tolvane 4"},
        {-3, "NBD"},
        {-4, "Zane DOS"},
        {-5, "Appraise"},
        {101, "GEMS (DOD/Alt)"},
        {102, "GEMS (Appraisal)"},
        {103, "Lackner"},
        {104, "ONESOURCE"},
        {-6, ""},
        {24, ""},
        {100, ""},
        {105, ""},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Import_GetTypeName(row.code), row.name) << "code " << row.code;
    }
    const std::vector<std::string> names = Names(Import_GetTypeNames());
    ASSERT_EQ(names.size(), 24u);
    for (int code = 0; code < kImportTypeCount; ++code) {
        // Holds for "[Reserved]" as well: it keeps its place in the list, so that position and
        // code stay equal.
        EXPECT_EQ(Import_FindType(names[code].c_str()), code) << names[code];
    }

    // A custom name stands for both custom formats only.
    ASSERT_EQ(Setting_SetString("Import", "Name", "Bank Feed"), 1);
    EXPECT_STREQ(Import_GetTypeName(1), "Bank Feed");
    EXPECT_STREQ(Import_GetTypeName(2), "Bank Feed");
    EXPECT_STREQ(Import_GetTypeName(0), "Cusip/Shares");
    EXPECT_STREQ(Import_GetTypeName(3), "FASTER V8");
    // An empty custom name counts as none and brings the built-in name back.
    ASSERT_EQ(Setting_SetString("Import", "Name", ""), 1);
    EXPECT_STREQ(Import_GetTypeName(2), "Custom (Field)");
}

TEST_F(ExchangeTypes, ImportOptionFlags) {
    // The three flags are independent outputs. Code 1 is custom and fixed, code 2 custom with
    // fields, and code 13 fixed without being custom.
    const struct Row {
        int code;
        int custom;
        int fixed;
        int fields;
    } rows[] = {
        {0, 0, 0, 0},   {1, 1, 1, 0},  {2, 1, 0, 1},  {13, 0, 1, 0}, {14, 0, 1, 0},
        {15, 0, 0, 1},  {18, 0, 1, 0}, {21, 0, 1, 0}, {-3, 0, 1, 0}, {-1, 0, 0, 0},
        {104, 0, 0, 0}, {9, 0, 0, 0},  {22, 0, 0, 0},
    };
    for (const Row& row : rows) {
        // 7 is neither 0 nor 1, so a flag that the call left unwritten would fail the comparison.
        int custom = 7, fixed = 7, fields = 7;
        EXPECT_EQ(Import_GetTypeOptions(row.code, &custom, &fixed, &fields), 0);
        EXPECT_EQ(custom, row.custom) << "code " << row.code;
        EXPECT_EQ(fixed, row.fixed) << "code " << row.code;
        EXPECT_EQ(fields, row.fields) << "code " << row.code;
    }
    // Null outputs are allowed.
    EXPECT_EQ(Import_GetTypeOptions(1, nullptr, nullptr, nullptr), 0);
}

TEST_F(ExchangeTypes, ImportListsAndExtension) {
    EXPECT_EQ(Names(Import_GetDelimiterNames()),
              (std::vector<std::string>{"Comma", "Tab", "Space", "Comma or Space"}));
    EXPECT_EQ(Names(Import_GetHeaderNames()),
              (std::vector<std::string>{"None", "Skip", "Date & Name", "File & Name",
                                        "Date, File & Name"}));
    EXPECT_STREQ(Import_GetExtension(), "*");  // missing
    ASSERT_EQ(Setting_SetString("Import", "Extension", ""), 1);
    EXPECT_STREQ(Import_GetExtension(), "*");
    // The setting comes back as written, capitals included.
    ASSERT_EQ(Setting_SetString("Import", "Extension", "CSV"), 1);
    EXPECT_STREQ(Import_GetExtension(), "CSV");
}
