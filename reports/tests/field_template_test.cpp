// Field templates: one table of (template, row, line) -> text or none with both flags, the
// number and "valued on" formatters, and storing values into a row.
#include "reports/field_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/portfolio.h"
#include "foundation/settings.h"

namespace {

// Checks how a template with references in braces becomes a line of text, and how the values it
// draws on get into a row. The fixture installs two named sets of field formats, and rows are
// filled through Field_SetValue, so stored text has already passed through its field's format
// before a template sees it. Expansion then reads the row, applies any format written in the
// template, and reports through two flags whether a value or an accrual field was counted. The
// settings are global, so they must exist before a row is filled.
DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

class FieldTemplate : public ::testing::Test {
protected:
    // Some formats are unfit on purpose: "%d" for a field that takes a floating-point number and
    // "%s%s%n" for one that takes a single text. Passing either to printf would be undefined
    // behaviour, so the tests can check that such formats are skipped. The "Small" set overrides a
    // single field.
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        ASSERT_EQ(Setting_InstallDefaults("Format.Default", {{"Mean.Mean", "%.6f"},
                                                             {"Last.High", "%d"},
                                                             {"Name", "%s%s%n"},
                                                             {"Desc.Lot", "[%s]"}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Format.Small", {{"Mean.Mean", "%.2f"}}), 1);
    }
    void TearDown() override { Setting_FreeAll(); }

    // An ASSERT returns only from this helper, so a failed store is reported but does not stop the
    // calling test.
    static void Put(FieldRow* row, int field, int line, const char* text) {
        ASSERT_EQ(Field_SetValue(row, nullptr, field, line, text), kStatusOk);
    }

    // Name, Shares empty, Last.Type "Bid", Mean.Mean and Acc.Acc, two description lines, an
    // empty dividend text beside its amount.
    static FieldRow SampleRow() {
        FieldRow row;
        Put(&row, kFieldName, 0, "APPLE INC");
        Put(&row, kFieldLastType, 0, "Bid");
        Put(&row, kFieldMeanMean, 0, "149.750000");
        Put(&row, kFieldAccAcc, 0, "60.00");
        Put(&row, kFieldDescSec, 0, "COMMON");
        Put(&row, kFieldDescSec, 1, "CLASS A");
        Put(&row, kFieldDiviAdjText, 0, "");
        Put(&row, kFieldDiviAdjDivi, 0, "0.46");
        return row;
    }
};

}  // namespace

TEST_F(FieldTemplate, ExpandsEveryCaseOfTheLanguage) {
    FieldRow shares = SampleRow();
    Put(&shares, kFieldShares, 0, "120");
    const FieldRow plain = SampleRow();
    const std::string long_name(300, 'x');
    FieldRow long_row;
    Put(&long_row, kFieldName, 0, long_name.c_str());
    // The reference begins after 270 characters, beyond the 259 that a line keeps. The cut removes
    // it, and a template without a reference gives no text.
    const std::string long_template = std::string(270, 'a') + "{Name}";

    const struct Case {
        const char* name;
        const FieldRow* row;
        // A reference is a field name in braces, with an optional format before "|" and an
        // optional modifier after the last colon. For "{%11s|Last.High:+} {Last.Type}" the empty
        // field still fills its 11 columns, and the literal space makes 12 before "Bid".
        std::string templ;
        int line;
        // No value means that nothing is to be printed, which is not the same as an empty line:
        // "{Shares}" gives none for an empty field, while "{Shares:!}" gives "".
        std::optional<std::string> text;
        // Set when a value field is counted. The "-" modifier prints the field without counting
        // it, while "!" counts it even when it is empty.
        int value_flag;
        int accrual_flag;
    } cases[] = {
        {"empty counted field gives none", &plain, "{Shares}", 0, std::nullopt, 0, 0},
        {"! prints an empty value", &plain, "{Shares:!}", 0, "", 0, 0},
        {"+ alone counts nothing", &plain, "{Shares:+}", 0, std::nullopt, 0, 0},
        {"own width on an empty +", &plain, "{%11s|Last.High:+} {Last.Type}", 0,
         std::string(12, ' ') + "Bid", 0, 0},
        {"names without case", &shares, "{shares} {SHARES}", 0, "120 120", 0, 0},
        {"unknown name alone", &plain, "Total {Nope}", 0, std::nullopt, 0, 0},
        {"unknown name beside a name", &plain, "Total {Nope}{Name}", 0, "Total APPLE INC", 0, 0},
        {"only brace unclosed", &plain, "{Name", 0, std::nullopt, 0, 0},
        {"unclosed brace after a name", &plain, "{Name} {Mean.Mean", 0, "APPLE INC Mean.Mean", 0,
         0},
        {"value field counted", &plain, "{Mean.Mean}", 0, "149.750000", 1, 0},
        {"value field with - sets no flag", &plain, "{Mean.Mean:-} {Name}", 0,
         "149.750000 APPLE INC", 0, 0},
        {"value field with ! sets the flag when empty", &shares, "{Close.Close:!}{Shares}", 0,
         "120", 1, 0},
        {"accrual field counted", &plain, "{Acc.Acc}", 0, "60.00", 0, 1},
        {"accrual field with + sets no flag", &plain, "{Acc.Acc:+} {Name}", 0, "60.00 APPLE INC", 0,
         0},
        {"literal text around an empty - reference", &plain, "{Divi.Adj.Text:-}: {Divi.Adj.Divi}",
         0, ": 0.46", 0, 0},
        {"second line", &plain, "{Desc.Sec}", 1, "CLASS A", 0, 0},
        {"missing line", &plain, "{Desc.Sec}", 2, std::nullopt, 0, 0},
        {"format with a colon", &plain, "{Mat: %s |Name}", 0, "Mat: APPLE INC ", 0, 0},
        {"format with %%", &shares, "{%s%%|Shares}", 0, "120%", 0, 0},
        {"unfit format prints the text", &shares, "{%d|Shares}", 0, "120", 0, 0},
        {"two conversions print the text", &plain, "{%s%s%n|Name}", 0, "APPLE INC", 0, 0},
        {"star width refused", &plain, "{%*s|Name}", 0, "APPLE INC", 0, 0},
        {"modifier's first character counts", &plain, "{Shares:+x}{Name}", 0, "APPLE INC", 0, 0},
        {"long value cut to a line", &long_row, "{Name}", 0, long_name.substr(0, 259), 0, 0},
        {"long template cut before its reference", &long_row, long_template, 0, std::nullopt, 0, 0},
        {"no references", &plain, "just text", 0, std::nullopt, 0, 0},
    };
    // Each template expanded the first time, again (kept parsed), and parsed by the caller.
    const auto expand = [&](const Case& c, int way, int* value_flag, int* accrual_flag) {
        // The outer loop below finishes one way for all cases before starting the next, so by way
        // 1 each template has been expanded before.
        if (way < 2) return Field_Expand(*c.row, c.templ.c_str(), c.line, value_flag, accrual_flag);
        const ParsedTemplate parsed = Field_ParseTemplate(c.templ.c_str());
        return Field_ExpandParsed(*c.row, parsed, c.line, value_flag, accrual_flag);
    };
    for (int way = 0; way < 3; ++way) {
        for (const Case& c : cases) {
            // Starts from a number that expansion does not produce, so a flag that was never
            // written cannot pass for a 0.
            int value_flag = 7;
            int accrual_flag = 7;
            const auto text = expand(c, way, &value_flag, &accrual_flag);
            EXPECT_EQ(text, c.text) << c.name << " way " << way;
            EXPECT_EQ(value_flag, c.value_flag) << c.name << " way " << way;
            EXPECT_EQ(accrual_flag, c.accrual_flag) << c.name << " way " << way;
        }
    }
}

// A template kept parsed is known by its text: the same buffer edited expands the new text.
TEST_F(FieldTemplate, EditedTemplateExpandsItsNewText) {
    const FieldRow row = SampleRow();
    char templ[32] = "{Name}";
    EXPECT_EQ(Field_Expand(row, templ, 0, nullptr, nullptr),
              std::optional<std::string>("APPLE INC"));
    // The address stays the same and only the characters change, so a lookup by pointer would
    // wrongly return the first template's result.
    std::snprintf(templ, sizeof templ, "%s", "{Last.Type}!");
    EXPECT_EQ(Field_Expand(row, templ, 0, nullptr, nullptr), std::optional<std::string>("Bid!"));
}

// A null template returns before the flags are touched, whereas a template that merely gives no
// text resets them to 0. Callers may also pass null for either flag.
TEST_F(FieldTemplate, NullTemplateLeavesTheFlags) {
    const FieldRow row = SampleRow();
    int value_flag = 7;
    int accrual_flag = 7;
    EXPECT_EQ(Field_Expand(row, nullptr, 0, &value_flag, &accrual_flag), std::nullopt);
    EXPECT_EQ(value_flag, 7);
    EXPECT_EQ(accrual_flag, 7);
    EXPECT_EQ(Field_Expand(row, "{Mean.Mean}", 0, nullptr, nullptr), "149.750000");
}

// The format's own precision rounds first, and a result without decimals then gets ".00": 0.5 with
// "%.0f" becomes 0 and prints as 0.00, not 0.50. Formats that do not take a floating-point number
// give an empty text. The last argument switches the separators on or off.
TEST_F(FieldTemplate, FormatNumberWithAndWithoutSeparators) {
    const struct {
        double value;
        const char* format;
        const char* grouped;
        const char* plain;
    } cases[] = {
        {1234567.5, "%.2f", "1,234,567.50", "1234567.50"},
        {-1234, "%.0f", "-1,234.00", "-1234.00"},
        {999, "%.2f", "999.00", "999.00"},
        {0.5, "%.0f", "0.00", "0.00"},
        {5, "%d", "", ""},
        {5, "%s", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Field_FormatNumber(c.value, c.format, 1), c.grouped) << c.value << c.format;
        EXPECT_EQ(Field_FormatNumber(c.value, c.format, 0), c.plain) << c.value << c.format;
    }
}

// Only the "other" kind uses the caller's text, with "Valued" as the fallback when it is empty or
// null. The remaining kinds bring their own wording and ignore the text.
TEST_F(FieldTemplate, ValuedOnTextByKind) {
    const DateSerial date = Day(2020, 12, 31);
    EXPECT_EQ(Field_ValuedOnText(kActionOther, "", date), "Valued on 12/31/2020");
    EXPECT_EQ(Field_ValuedOnText(kActionOther, nullptr, date), "Valued on 12/31/2020");
    EXPECT_EQ(Field_ValuedOnText(kActionOther, "Gift to son", date), "Gift to son on 12/31/2020");
    EXPECT_EQ(Field_ValuedOnText(kActionSold, "ignored", date), "Sold on 12/31/2020");
    EXPECT_EQ(Field_ValuedOnText(kActionTransferredWithin, "", date),
              "Transferred Out (within Estate) on 12/31/2020");
}

TEST_F(FieldTemplate, SetValuePadsTheListAndUsesTheFieldsFormat) {
    FieldRow row;
    EXPECT_EQ(Field_LineCount(row, kFieldNote), 0);
    EXPECT_EQ(Field_GetLine(row, kFieldNote, 0), nullptr);
    ASSERT_EQ(Field_SetValue(&row, nullptr, kFieldNote, 2, "third"), kStatusOk);
    ASSERT_EQ(Field_LineCount(row, kFieldNote), 3);
    EXPECT_EQ(*Field_GetLine(row, kFieldNote, 0), "");
    EXPECT_EQ(*Field_GetLine(row, kFieldNote, 2), "third");
    ASSERT_EQ(Field_SetValue(&row, nullptr, kFieldNote, 0, "first"), kStatusOk);
    EXPECT_EQ(*Field_GetLine(row, kFieldNote, 0), "first");
    EXPECT_EQ(Field_LineCount(row, kFieldNote), 3);

    // A null format name selects the "Default" set, whose format for this field adds the brackets.
    // The stored text already contains them.
    ASSERT_EQ(Field_SetValue(&row, nullptr, kFieldDescLot, 0, "Painting"), kStatusOk);
    EXPECT_EQ(*Field_GetLine(row, kFieldDescLot, 0), "[Painting]");
    // Formats that do not fit the value are passed over.
    ASSERT_EQ(Field_SetValue(&row, nullptr, kFieldName, 0, "APPLE INC"), kStatusOk);
    EXPECT_EQ(*Field_GetLine(row, kFieldName, 0), "APPLE INC");
    ASSERT_EQ(Field_SetNumber(&row, nullptr, kFieldLastHigh, 0, 151), kStatusOk);
    EXPECT_EQ(*Field_GetLine(row, kFieldLastHigh, 0), "151");
    // The named set rounds 149.756 to 149.76. The same call without a name goes back to six
    // decimals, so the choice is made on each call and is not remembered by the row.
    ASSERT_EQ(Field_SetNumber(&row, "Small", kFieldMeanMean, 0, 149.756), kStatusOk);
    EXPECT_EQ(*Field_GetLine(row, kFieldMeanMean, 0), "149.76");
    ASSERT_EQ(Field_SetNumber(&row, nullptr, kFieldMeanMean, 0, 149.756), kStatusOk);
    EXPECT_EQ(*Field_GetLine(row, kFieldMeanMean, 0), "149.756000");

    const std::string huge(2000, 'y');
    // A text of 2000 characters is cut to 1023 and still reported as stored, so the status does
    // not tell the caller about the cut.
    ASSERT_EQ(Field_SetValue(&row, nullptr, kFieldNote, 0, huge.c_str()), kStatusOk);
    EXPECT_EQ(Field_GetLine(row, kFieldNote, 0)->size(), 1023u);

    EXPECT_EQ(Field_SetValue(nullptr, nullptr, kFieldNote, 0, "x"), kStatusBadArgument);
    // kFieldCount is one past the last field and is therefore refused, as are a null row and a
    // negative line.
    EXPECT_EQ(Field_SetValue(&row, nullptr, kFieldCount, 0, "x"), kStatusBadArgument);
    EXPECT_EQ(Field_SetValue(&row, nullptr, kFieldNote, -1, "x"), kStatusBadArgument);
}
