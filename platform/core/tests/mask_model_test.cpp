/*
 * Pins down a text model with an input mask, in which input positions alternate with literals and
 * empty inputs show a prompt character. Most tests are tables that build a fresh model per row, so
 * no edit leaks into the next row. Positions count the literals too. Type, Backspace and Paste
 * return the new caret, or -1 when they refuse, and the raw text is compared afterwards to show
 * what really changed.
 */
#include "platform/core/mask_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::MaskModel;

// The layout behind most numbers below: digits at 0, 1, 3, 4 and 6 to 9, slashes at 2 and 5, and
// 10 as the caret position after the last character.
MaskModel Date() {
    MaskModel model;
    model.SetPrompt('_');
    model.SetMask("##/##/####");
    return model;
}

TEST(MaskModel, EmptyMaskShowsPromptsAndLiterals) {
    MaskModel model = Date();
    EXPECT_EQ(model.RawText(), "__/__/____");
    // InputChars leaves out the two slashes but keeps the prompts, hence eight characters.
    // EnteredText drops the prompts as well.
    EXPECT_EQ(model.InputChars(), "________");
    EXPECT_EQ(model.EnteredText(), "");
    EXPECT_EQ(model.Length(), 10);
    // A new prompt also changes how positions that are already empty are shown.
    model.SetPrompt(' ');
    EXPECT_EQ(model.RawText(), "  /  /    ");
}

struct SetRow {
    const char* name;
    const char* mask;
    const char* text;
    const char* raw;
    const char* entered;
};

// Characters that fit nowhere are skipped without using up a position: a1b2 gives 12. Prompts in
// the text do hold their position, so 03/__/2023 keeps the year in place, while the entered text
// closes the gap to 032023.
TEST(MaskModel, SetTextFillsInputPositions) {
    const SetRow rows[] = {
        {"digits only", "##/##/####", "07042023", "07/04/2023", "07042023"},
        {"with slashes", "##/##/####", "07/04/2023", "07/04/2023", "07042023"},
        {"short", "##/##/####", "0704", "07/04/____", "0704"},
        {"prompts keep gaps", "##/##/####", "03/__/2023", "03/__/2023", "032023"},
        {"letters dropped", "##/##/####", "a1b2", "12/__/____", "12"},
        {"too long cut", "##/##/####", "123456789012", "12/34/5678", "12345678"},
        {"phone", "(###) ###-####", "(555) 123-4567", "(555) 123-4567", "5551234567"},
        {"phone digits", "(###) ###-####", "5551234567", "(555) 123-4567", "5551234567"},
        {"letter code", "?\?-##", "AB12", "AB-12", "AB12"},
        {"letter code refuses digit", "?\?-##", "1AB12", "AB-12", "AB12"},
        {"alnum", "AAA", "a1-b", "a1b", "a1b"},
        {"any char", "&&&", "a-b", "a-b", "a-b"},
        {"escaped code is literal", "\\##", "#5", "#5", "5"},
        {"digit or space", "99", "1 ", "1 ", "1 "},
    };
    for (const SetRow& row : rows) {
        MaskModel model;
        model.SetPrompt('_');
        model.SetMask(row.mask);
        model.SetText(row.text);
        EXPECT_EQ(model.RawText(), row.raw) << row.name;
        EXPECT_EQ(model.EnteredText(), row.entered) << row.name;
    }
}

struct TypeRow {
    const char* name;
    const char* start;  // text shown first
    int pos;
    char ch;
    bool insert;
    int caret;        // expected result
    const char* raw;  // expected text
};

// Typing 3 at the slash in position 2 lands in position 3 and returns 4, while typing the slash
// itself just moves the caret to 3. Inserting 9 at position 1 of 1234 pushes 2, 3 and 4 on across
// the slashes, giving 19/23/4. In a full mask the last digit would have nowhere to go, so the
// insert is refused.
TEST(MaskModel, Typing) {
    const TypeRow rows[] = {
        {"first digit", "", 0, '1', false, 1, "1_/__/____"},
        {"on literal skips to input", "12", 2, '3', false, 4, "12/3_/____"},
        {"literal typed passes it", "12", 2, '/', false, 3, "12/__/____"},
        {"letter refused", "", 0, 'a', false, -1, "__/__/____"},
        {"overtype replaces", "12/34/2023", 0, '9', false, 1, "92/34/2023"},
        {"overtype at end of year", "12/34/2023", 9, '9', false, 10, "12/34/2029"},
        {"past the end refused", "12/34/2023", 10, '1', false, -1, "12/34/2023"},
        {"insert shifts on", "3", 0, '0', true, 1, "03/__/____"},
        {"insert across literal", "1234", 1, '9', true, 2, "19/23/4___"},
        {"insert into full refused", "12/34/2023", 0, '9', true, -1, "12/34/2023"},
        {"negative position refused", "", -1, '1', false, -1, "__/__/____"},
    };
    for (const TypeRow& row : rows) {
        MaskModel model = Date();
        model.SetText(row.start);
        const int caret = model.Type(row.pos, row.ch, row.insert);
        EXPECT_EQ(caret, row.caret) << row.name;
        EXPECT_EQ(model.RawText(), row.raw) << row.name;
    }
}

TEST(MaskModel, InsertRefusedWhenShiftedCharWouldNotFit) {
    MaskModel model;
    model.SetPrompt('_');
    model.SetMask("?#");
    model.SetText("A");
    // Shifting 'A' into the digit position would break the mask.
    EXPECT_EQ(model.Type(0, 'B', true), -1);
    // The refusal must come before any character moves, so neither B nor a shifted A may show up.
    EXPECT_EQ(model.RawText(), "A_");
}

TEST(MaskModel, BackspaceAndDelete) {
    MaskModel model = Date();
    model.SetText("12/34/2023");
    EXPECT_EQ(model.Backspace(3), 1);  // the caret behind '/' removes the '2' before it
    EXPECT_EQ(model.RawText(), "1_/34/2023");
    EXPECT_EQ(model.Backspace(0), -1);
    // The end is exclusive: positions 3, 4, 6 and 7 are cleared and the slash at 5 stays. The last
    // two year digits do not move left into the gap.
    model.Delete(3, 8);
    EXPECT_EQ(model.RawText(), "1_/__/__23");
    // A range that reaches past both ends is cut to the text rather than refused.
    model.Delete(-5, 100);
    EXPECT_EQ(model.RawText(), "__/__/____");
}

struct PasteRow {
    const char* name;
    const char* start;
    int sel_start;
    int sel_end;
    const char* text;
    int caret;
    const char* raw;
};

// The selection is cleared first: pasting 05 over 3 to 10 empties day and year, fills 3 and 4 and
// returns 5. Text with no usable character returns the start position, not -1, which is kept for a
// start beyond the text, such as 11 here. Digits beyond the last position are dropped.
TEST(MaskModel, Pasting) {
    const PasteRow rows[] = {
        {"whole date", "", 0, 0, "07/04/2023", 10, "07/04/2023"},
        {"replaces from caret", "12/34/2023", 3, 10, "05", 5, "12/05/____"},
        {"junk skipped", "", 0, 10, "x1y2", 2, "12/__/____"},
        {"nothing fits", "12/34/2023", 0, 0, "abc", 0, "12/34/2023"},
        {"cut at the end", "", 6, 10, "2023999", 10, "__/__/2023"},
        {"start past end", "", 11, 11, "1", -1, "__/__/____"},
    };
    for (const PasteRow& row : rows) {
        MaskModel model = Date();
        model.SetText(row.start);
        EXPECT_EQ(model.Paste(row.sel_start, row.sel_end, row.text), row.caret) << row.name;
        EXPECT_EQ(model.RawText(), row.raw) << row.name;
    }
}

TEST(MaskModel, NoMaskRefusesEdits) {
    MaskModel model;
    EXPECT_FALSE(model.HasMask());
    EXPECT_EQ(model.Type(0, '1', false), -1);
    EXPECT_EQ(model.Backspace(1), -1);
    EXPECT_EQ(model.RawText(), "");
    model.SetMask("#");
    model.SetText("5");
    // Taking the mask away must also drop the text entered under it.
    model.SetMask("");
    EXPECT_EQ(model.RawText(), "");
}

}  // namespace
