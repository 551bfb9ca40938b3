// The look-ups against the layouts and formats the valuation programs install.
#include <gtest/gtest.h>

#include <string>

#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "reports/field_formats.h"
#include "reports/report_layout.h"

namespace {

// Installs the built-in defaults afresh for each test, so that the look-ups read shipped values
// and nothing a previous test has set.
class BuiltInLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Appl_SetIdentity(0, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Defaults_Install(0), kStatusOk);
    }
    void TearDown() override { Setting_FreeAll(); }

    static std::string Value(const char* driver, int type, const char* key) {
        const char* value = Report_GetLayoutValue(driver, static_cast<ReportType>(type), key);
        // A missing key shows up as "(null)" in a failed comparison instead of crashing the string
        // constructor.
        return value ? value : "(null)";
    }
};

}  // namespace

TEST_F(BuiltInLayouts, PageKeysAndFormatsResolve) {
    EXPECT_STREQ(Report_GetPrintDriver(), "136 Columns, Portrait");
    EXPECT_EQ(Value("136 Columns, Portrait", 2, "Page.Width"), "136");
    EXPECT_EQ(Value("80 Columns, Portrait", 0, "Page.Width"), "80");
    EXPECT_EQ(Value("80 Columns, Portrait", 0, "Format"), "Small");
    // A layout without its own page height takes the base layout's.
    EXPECT_EQ(Value("No Such Layout", 0, "Page.Height"), "96");
    // 12 and 5 differ from the 4 passed in, so these results cannot be that argument handed back.
    EXPECT_EQ(Field_GetDateLayout("Small", kFieldDiviAdjEx, 4), 12);
    EXPECT_EQ(Field_GetDateLayout("Small", kFieldDiviAdjPay, 4), 5);
    EXPECT_EQ(Field_GetDateLayout("Tiny", kFieldLastDate, 4), 5);
    EXPECT_EQ(Field_GetDateLayout("Default", kFieldLastDate, 4), 4);
    EXPECT_STREQ(Field_GetFormat("Small", kFieldMeanMean, FieldValueKind::kNumber), "%.6f");
    EXPECT_STREQ(Field_GetFormat("Default", kFieldMbsRate, FieldValueKind::kNumber), "%.3f");
    EXPECT_STREQ(Field_GetZeroText(), "0.00");
    EXPECT_STREQ(Field_GetNaText(), "N/A");
}

TEST_F(BuiltInLayouts, NoBuiltInFieldFormatIsPassedOver) {
    int checked = 0;
    for (const std::string& line : Setting_GetSectionLines("Format.Default")) {
        // Split at the first equals sign; a further one would stay in the format.
        const std::size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        const std::string key = line.substr(0, equals);
        // Option keys hold no format and would fail the checks below.
        if (key.find(".Option") != std::string::npos) continue;
        ASSERT_GE(Field_FindName(key.c_str()), 0) << key;
        const std::string format = line.substr(equals + 1);
        // The key does not tell which kind of value it formats, so fitting either kind is enough.
        EXPECT_TRUE(Field_FormatFits(format.c_str(), FieldValueKind::kText) ||
                    Field_FormatFits(format.c_str(), FieldValueKind::kNumber))
            << key << "=" << format;
        ++checked;
    }
    // Without this count an empty section would pass, as the loop would check nothing.
    EXPECT_GT(checked, 10);
}
