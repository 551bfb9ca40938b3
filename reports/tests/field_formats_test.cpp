/*
 * Checks how a report field's number leads to its name and how that name, looked up in the
 * settings, leads to a printf format or a date layout. A format is searched in the named section,
 * then in "Format.Default", and at last replaced by a built-in one, with each candidate having to
 * pass Field_FormatFits() for the kind of value at hand. Date layouts take the same path through
 * the name with ".Option" added, but end at a default given by the caller. The settings are
 * process-wide, so they are built anew for each test and freed after it.
 */
#include "reports/field_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/settings.h"

namespace {

class FieldFormats : public ::testing::Test {
protected:
    void SetUp() override {
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        // "Small" below overrides just some of these entries, and the section "Tiny" that the
        // tests ask for is never installed, so it falls through to here. "Bond.Rate" holds a text
        // format, which does not fit when the field is asked for as a number.
        ASSERT_EQ(Setting_InstallDefaults("Format.Default", {{"Mean.Mean", "%.6f"},
                                                             {"Last.High", "%.5f"},
                                                             {"Bond.Rate", "%s"},
                                                             {"Mbs.Adj.Val", "%13s"},
                                                             {"Last.Date.Option", "4"}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Format.Small", {{"Divi.Adj.Ex.Option", "12"},
                                                           {"Divi.Adj.Pay.Option", "5"},
                                                           {"Mean.Mean", "%.2f"}}),
                  1);
        ASSERT_EQ(Setting_InstallDefaults("Format", {{"Zero", "0.00"}, {"NA", "N/A"}}), 1);
    }
    void TearDown() override { Setting_FreeAll(); }
};

DateSerial Day(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

}  // namespace

TEST_F(FieldFormats, NamesAndLookUp) {
    const struct Row {
        int field;
        const char* name;
    } rows[] = {
        {kFieldName, "Name"},
        {kFieldShares, "Shares"},
        {kFieldPriceVal, "Price.Val"},
        {kFieldLastHigh, "Last.High"},
        {kFieldMeanMean, "Mean.Mean"},
        {kFieldCloseClose, "Close.Close"},
        {kFieldDiviAccAcc, "Divi.Acc.Acc"},
        {kFieldMbsAccDateStart, "Mbs.Acc.Date.Start"},
        {kFieldIrsValDiff, "Irs.Val.Diff"},
        {kFieldCurrName, "Curr.Name"},
        {kFieldDiviValNote, "Divi.Val.Note"},
    };
    // Goes both ways, so the table of names and the look-up by name have to agree on the number.
    for (const Row& row : rows) {
        EXPECT_STREQ(Field_GetName(row.field), row.name) << row.field;
        EXPECT_EQ(Field_FindName(row.name), row.field) << row.name;
    }
    // Pins the last number of the table above, so a field inserted or removed before it is noticed
    // here.
    EXPECT_EQ(kFieldDiviValNote, 106);
    // Numbers just outside the range on either side give an empty text and not a null pointer, so
    // the result can be used as a string without a check.
    EXPECT_STREQ(Field_GetName(-1), "");
    EXPECT_STREQ(Field_GetName(kFieldCount), "");
    std::set<std::string> lower;
    for (int i = 0; i < kFieldCount; ++i) {
        std::string name = Field_GetName(i);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(name.find_first_of("{}|:"), std::string::npos) << name;
        // The cast to unsigned char is needed because tolower() is undefined for negative values,
        // which a plain char may have.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        lower.insert(name);
    }
    // The look-up ignores case, so two names that differ in case alone would make one of the
    // fields unreachable.
    EXPECT_EQ(lower.size(), static_cast<std::size_t>(kFieldCount));  // unique ignoring case
    EXPECT_EQ(Field_FindName("shares"), 1);
    EXPECT_EQ(Field_FindName("SHARES"), 1);
    // A name has to match as a whole: neither a shortened one nor one with a trailing space is
    // accepted.
    EXPECT_EQ(Field_FindName("Share"), -1);
    EXPECT_EQ(Field_FindName("Shares "), -1);
    EXPECT_EQ(Field_FindName(""), -1);
    EXPECT_EQ(Field_FindName(nullptr), -1);
}

TEST_F(FieldFormats, FormatsThatFitTheirValue) {
    // A format fits if printf could take it with the one value supplied, or with none, so plain
    // text such as "N/A" fits both kinds. Refused are a second conversion, a star, which would
    // take another argument, "%n", which writes to memory, and sizes such as "%ls" or "%Lf" that
    // expect another type. "%lf" means the same as "%f" to printf. A width may reach 9999, but
    // 99999 is too much.
    const struct Row {
        const char* format;
        int text;    // fits a text
        int number;  // fits a number
    } rows[] = {
        {"%s", 1, 0},     {"%13s", 1, 0}, {"%-11s", 1, 0}, {"Mat: %s ", 1, 0}, {"%.2f", 0, 1},
        {"%f", 0, 1},     {"%3f", 0, 1},  {"%g", 0, 1},    {"%12.5e", 0, 1},   {"%lf", 0, 1},
        {"%+.0f", 0, 1},  {"N/A", 1, 1},  {"", 1, 1},      {"100%%", 1, 1},    {"%%%s", 1, 0},
        {"%d", 0, 0},     {"%ls", 0, 0},  {"%Lf", 0, 0},   {"%n", 0, 0},       {"%s%n", 0, 0},
        {"%s%s", 0, 0},   {"%f%f", 0, 0}, {"%*s", 0, 0},   {"%.*f", 0, 0},     {"%99999s", 0, 0},
        {"%9999s", 1, 0}, {"%", 0, 0},    {"abc%", 0, 0},  {"%1$s", 0, 0},     {"%p", 0, 0},
        {"%c", 0, 0},     {"%.2s", 1, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Field_FormatFits(row.format, FieldValueKind::kText), row.text)
            << '"' << row.format << "\" as text";
        EXPECT_EQ(Field_FormatFits(row.format, FieldValueKind::kNumber), row.number)
            << '"' << row.format << "\" as number";
    }
    EXPECT_EQ(Field_FormatFits(nullptr, FieldValueKind::kText), 0);
}

// Report items with a whole number need exactly one "d" or "i"; items with several texts take
// up to that many "s".
TEST_F(FieldFormats, IntegerAndSeveralTextFormats) {
    // A whole number has to appear, so "Page" alone does not fit here, although it fits as text.
    // "%ld" is refused because it expects a long, and "%x" because only "d" and "i" count.
    const struct Row {
        const char* format;
        int integer;
        int two_texts;
    } rows[] = {
        {"%4d)", 1, 0},  {"Page %i", 1, 0}, {"Page", 0, 1},   {"%d %d", 0, 0},  {"%ld", 0, 0},
        {"%*d", 0, 0},   {"%n", 0, 0},      {"%s: %s", 0, 1}, {"%s%s%s", 0, 0}, {"100%%", 0, 1},
        {"%-5d|", 1, 0}, {"%x", 0, 0},      {"%s %d", 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Field_FormatFits(row.format, FieldValueKind::kInteger), row.integer)
            << '"' << row.format << "\" as integer";
        // The 2 is an upper limit: none, one or two texts fit, while the third in "%s%s%s" would
        // read an argument that is not there.
        EXPECT_EQ(Field_FormatFits(row.format, FieldValueKind::kText, 2), row.two_texts)
            << '"' << row.format << "\" as two texts";
    }
    EXPECT_EQ(Field_FormatFits(nullptr, FieldValueKind::kInteger), 0);
}

TEST_F(FieldFormats, FormatChainOfTheSettings) {
    // Both sections have this field, and the named one wins. "Tiny" has no entry and gets the one
    // from "Format.Default", as do a null or an empty section name. Where no section knows the
    // field, the kind of value decides between "%s" and "%g".
    EXPECT_STREQ(Field_GetFormat("Small", kFieldMeanMean, FieldValueKind::kNumber), "%.2f");
    EXPECT_STREQ(Field_GetFormat("Tiny", kFieldMeanMean, FieldValueKind::kNumber), "%.6f");
    EXPECT_STREQ(Field_GetFormat("Default", kFieldLastHigh, FieldValueKind::kNumber), "%.5f");
    EXPECT_STREQ(Field_GetFormat(nullptr, kFieldLastHigh, FieldValueKind::kNumber), "%.5f");
    EXPECT_STREQ(Field_GetFormat("", kFieldMbsAdjVal, FieldValueKind::kText), "%13s");
    EXPECT_STREQ(Field_GetFormat("Small", kFieldName, FieldValueKind::kText), "%s");
    EXPECT_STREQ(Field_GetFormat("Small", kFieldName, FieldValueKind::kNumber), "%g");
    EXPECT_STREQ(Field_GetFormat("Small", -1, FieldValueKind::kText), "%s");

    // A format that does not fit its value is passed over for the next in the chain.
    ASSERT_EQ(Setting_SetString("Format.Small", "Mean.Mean", "%s"), 1);
    EXPECT_STREQ(Field_GetFormat("Small", kFieldMeanMean, FieldValueKind::kNumber), "%.6f");
    // With the entry in "Small" already unfit, this spoils the next step of the chain too, so just
    // the built-in format is left.
    ASSERT_EQ(Setting_SetString("Format.Default", "Mean.Mean", "%n%f"), 1);
    EXPECT_STREQ(Field_GetFormat("Small", kFieldMeanMean, FieldValueKind::kNumber), "%g");
    // "%s" for a text field named "Bond.Rate" stays usable as text, not as a number.
    EXPECT_STREQ(Field_GetFormat("Small", kFieldBondRate, FieldValueKind::kText), "%s");
    EXPECT_STREQ(Field_GetFormat("Small", kFieldBondRate, FieldValueKind::kNumber), "%g");
}

TEST_F(FieldFormats, DateLayoutsOfTheSettings) {
    const DateSerial date = Day(2024, 3, 7);
    // The codes seen here are 12 for month and day, 5 for a two-digit year and 4 for a four-digit
    // year. "Tiny" and a null name find no entry for the ex date in "Format.Default" either, so
    // they end at the 4 passed in by the caller.
    const struct Row {
        const char* format_name;
        int field;
        int want_layout;
        const char* want_text;
    } rows[] = {
        {"Small", kFieldDiviAdjEx, 12, "03/07"},     {"Small", kFieldDiviAdjPay, 5, "03/07/24"},
        {"Small", kFieldLastDate, 4, "03/07/2024"},   // from "Format.Default"
        {"Small", kFieldCloseDate, 4, "03/07/2024"},  // the default layout
        {"Tiny", kFieldDiviAdjEx, 4, "03/07/2024"},  {nullptr, kFieldDiviAdjEx, 4, "03/07/2024"},
    };
    for (const Row& row : rows) {
        const std::string name = std::string(row.format_name ? row.format_name : "(none)") + "/" +
                                 Field_GetName(row.field);
        EXPECT_EQ(Field_GetDateLayout(row.format_name, row.field, 4), row.want_layout) << name;
        EXPECT_EQ(Field_DefaultFormat(date, row.format_name, row.field, 4), row.want_text) << name;
    }
    // A date of 0 stands for no date and gives an empty text, although the layout itself is valid.
    EXPECT_EQ(Field_DefaultFormat(0, "Small", kFieldDiviAdjEx, 4), "");
    // A layout code that does not format gives an empty text rather than something wrong.
    ASSERT_EQ(Setting_SetString("Format.Small", "Close.Date.Option", "99999999999"), 1);
    EXPECT_EQ(Field_DefaultFormat(date, "Small", kFieldCloseDate, 4), "");
}

TEST_F(FieldFormats, ZeroAndUnavailableTexts) {
    EXPECT_STREQ(Field_GetZeroText(), "0.00");
    EXPECT_STREQ(Field_GetNaText(), "N/A");
    // The installed texts equal the built-in ones, so it takes a different text to show that the
    // setting is read.
    ASSERT_EQ(Setting_SetString("Format", "NA", "n/a"), 1);
    EXPECT_STREQ(Field_GetNaText(), "n/a");
    Setting_FreeAll();
    // An empty set of settings leaves nothing to look up, and the built-in texts have to step in.
    ASSERT_EQ(Setting_Create(), 1);
    EXPECT_STREQ(Field_GetZeroText(), "0.00");
    EXPECT_STREQ(Field_GetNaText(), "N/A");
}
