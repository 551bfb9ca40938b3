// The form's rules without widgets: the Extra history, the note captions and insertion, the
// old-date warning and the note's line ends.
#include "valuation/core/form_rules.h"

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "foundation/window_settings.h"
#include "valuation/core/tests/core_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The tests hand lists, texts and dates to the form's rule functions and compare what comes back,
// with no widget involved. Where a rule reads settings, the test writes them first, on the
// settings environment inherited from EstateSettings.
class FormRulesTest : public EstateSettings {};

TEST_F(FormRulesTest, ExtraHistoryMovesFoundEntriesToTheTopAsTyped) {
    const struct {
        const char* name;
        Strings before;
        const char* text;
        // The expected return value: 0 when the text was put at the top, -1 when the list stays as
        // it was.
        int select;
        Strings after;
    } rows[] = {
        {"new text goes on top", {"a", "b"}, "c", 0, {"c", "a", "b"}},
        {"found later moves up as typed", {"a", "Bee", "c"}, "  bEE ", 0, {"bEE", "a", "c"}},
        {"top entry stays", {"Aa", "b"}, "aa", -1, {"Aa", "b"}},
        {"blank text changes nothing", {"a"}, "   ", -1, {"a"}},
        {"empty list takes the text", {}, "x", 0, {"x"}},
    };
    for (const auto& row : rows) {
        // The history is changed in place, so each case works on a copy of its table row.
        Strings list = row.before;
        EXPECT_EQ(ExtraHistory_Apply(list, row.text), row.select) << row.name;
        EXPECT_EQ(list, row.after) << row.name;
    }
}

TEST_F(FormRulesTest, ExtraHistoryKeepsTwentyEntriesAndRoundTripsTheSettings) {
    Strings list;
    // The texts t0 to t20 are one more than the list keeps. Each goes on top, so the last one
    // typed ends up first.
    for (int i = 0; i < 21; ++i) ASSERT_EQ(ExtraHistory_Apply(list, "t" + std::to_string(i)), 0);
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), "t20");
    EXPECT_EQ(list.back(), "t1") << "the oldest entry t0 was pushed out";
    ExtraHistory_Save(list);
    EXPECT_STREQ(Setting_GetString("Input", "Default Extra.0"), "t20");
    EXPECT_STREQ(Setting_GetString("Input", "Default Extra.19"), "t1");
    EXPECT_EQ(ExtraHistory_Load(), list);
}

TEST_F(FormRulesTest, ExtraHistoryLoadSkipsMissingKeys) {
    ASSERT_EQ(Setting_SetString("Input", "Default Extra.0", "zero"), 1);
    ASSERT_EQ(Setting_SetString("Input", "Default Extra.3", "three"), 1);
    // Twenty entries use the keys 0 to 19, so key 20 is left out. The gap between 0 and 3 closes
    // up in the loaded list.
    ASSERT_EQ(Setting_SetString("Input", "Default Extra.20", "twenty"), 1);
    EXPECT_EQ(ExtraHistory_Load(), (Strings{"zero", "three"}));
}

TEST_F(FormRulesTest, NoteCaptions) {
    ASSERT_EQ(Setting_SetString("Note", "1", "Short note"), 1);
    ASSERT_EQ(Setting_SetString("Note", "2", "Exactly twenty chars"), 1);
    // This text has 21 characters, one too many. The caption keeps 17 and adds three dots, which
    // makes 20 again.
    ASSERT_EQ(Setting_SetString("Note", "3", "Twenty-one characters"), 1);
    // An empty text and a key that is not set, as for note 8, both give the numbered caption.
    ASSERT_EQ(Setting_SetString("Note", "4", ""), 1);
    EXPECT_EQ(NoteMenu_Caption(1), "Short note\tAlt+F1");
    EXPECT_EQ(NoteMenu_Caption(2), "Exactly twenty chars\tAlt+F2");
    EXPECT_EQ(NoteMenu_Caption(3), "Twenty-one charac...\tAlt+F3");
    EXPECT_EQ(NoteMenu_Caption(4), "Note 4\tAlt+F4");
    EXPECT_EQ(NoteMenu_Caption(8), "Note 8\tAlt+F8");
}

TEST_F(FormRulesTest, NoteInsertionStartsAfterOneEmptyLine) {
    const struct {
        const char* name;
        const char* field;
        const char* note;
        const char* text;
        // Offsets into the resulting text. Equal values put the caret at the end: abc, two line
        // ends and N make 8. In the case with two lines, the first line and its line end take 11
        // characters and "Date: " six, so the underscore selected is 17 to 18.
        int sel_start, sel_end;
    } rows[] = {
        {"empty field", "", "Note", "Note", 4, 4},
        {"no line end", "abc", "N", "abc\r\n\r\nN", 8, 8},
        {"one CR LF adds one more", "abc\r\n", "N", "abc\r\n\r\nN", 8, 8},
        {"empty line adds none", "abc\r\n\r\n", "N", "abc\r\n\r\nN", 8, 8},
        {"blank to type over after the last CR", "", "Name: ___\r\nDate: _x",
         "Name: ___\r\nDate: _x", 17, 18},
        {"blank before the last CR only", "", "a_\r\nb", "a_\r\nb", 5, 5},
    };
    for (const auto& row : rows) {
        const NoteInsertion out = Note_Insert(row.field, row.note);
        EXPECT_EQ(out.text, row.text) << row.name;
        EXPECT_EQ(out.sel_start, row.sel_start) << row.name;
        EXPECT_EQ(out.sel_end, row.sel_end) << row.name;
    }
}

TEST_F(FormRulesTest, NoteInsertionCutsTheFieldTo8192) {
    // With two line ends and the nine characters of the note the text would be 8203 long. The cut
    // at 8192 leaves room for just the first CR LF.
    const NoteInsertion out = Note_Insert(std::string(8190, 'x'), "long note");
    EXPECT_EQ(out.text.size(), 8192u);
    EXPECT_EQ(out.text.substr(8190), "\r\n");
}

TEST_F(FormRulesTest, OldDateWarnsFromExactlyTenYearsBack) {
    const DateSerial today = Date_Parse("2026-03-31", kDateYyyyMmDdAny);
    const DateSerial limit = Date_Parse("2016-03-31", kDateYyyyMmDdAny);
    Popups_Enable(1);
    ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 1), 1);
    EXPECT_TRUE(OldDate_Warns(limit, today));
    EXPECT_TRUE(OldDate_Warns(limit - 400, today));
    EXPECT_FALSE(OldDate_Warns(limit + 1, today));
    // Zero is smaller than the limit but does not count as an old date.
    EXPECT_FALSE(OldDate_Warns(0, today));
    // A month end goes to the month end ten years back.
    EXPECT_TRUE(OldDate_Warns(Date_Parse("2014-02-28", kDateYyyyMmDdAny),
                              Date_Parse("2024-02-29", kDateYyyyMmDdAny)));
    // Popups as a whole are still enabled here. Turning off this one setting is enough to silence
    // the warning.
    ASSERT_EQ(Setting_SetBool("Popups", "Old Date", 0), 1);
    EXPECT_FALSE(OldDate_Warns(limit, today));
}

TEST_F(FormRulesTest, NoteLineEndsBetweenPortfolioAndField) {
    EXPECT_EQ(Note_ToField("a\nb\n\nc"), "a\r\nb\r\n\r\nc");
    EXPECT_EQ(Note_FromField("a\r\nb\r\n\r\nc"), "a\nb\n\nc");
    EXPECT_EQ(Note_FromField(Note_ToField("x\ny")), "x\ny");
    // Only the pair CR LF becomes LF. A CR on its own stays in the note.
    EXPECT_EQ(Note_FromField("lone\rcr"), "lone\rcr");
}

}  // namespace
