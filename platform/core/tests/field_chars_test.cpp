/*
 * Checks which characters a text field lets in, both for pasted text, which is filtered down to
 * what fits, and for a single typed character. Each field is described by combined kind flags, a
 * number that decides about the minus sign, and two strings of additional characters.
 */
#include "platform/core/field_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FieldChars, PasteKeepsWhatTheKindTakes) {
    const struct {
        const char* name;
        plat::FieldChars field;
        // With the extra-first flag the start of the paste decides for the whole text: at 0 both
        // '#' of "#a#" stay, at 1 neither does.
        int sel_start;
        std::string text;
        std::string kept;
    } rows[] = {
        {"integer keeps operators",
         {plat::kStringInteger, 0, "", ""},
         0,
         "(12+3)*4 abc",
         "(12+3)*4"},
        {"line ends never pass", {plat::kStringText, 0, "", ""}, 0, "a\r\nb\tc\x7f", "abc"},
        {"identifier upper-cased",
         {plat::kStringIdentifier | plat::kStringUpper, 0, "", ""},
         0,
         "ibm 240119c00150000",
         "IBM240119C00150000"},
        {"path drops wildcards", {plat::kStringPath, 0, "", ""}, 0, "/a/*b?.qmk", "/a/b.qmk"},
        {"character set", {plat::kStringCharSet, 0, "AB", ""}, 0, "ABCab", "AB"},
        {"extra first only at 0",
         {plat::kStringAlnum | plat::kStringExtraFirst, 0, "", "#"},
         0,
         "#a#",
         "#a#"},
        {"extra not after 0",
         {plat::kStringAlnum | plat::kStringExtraFirst, 0, "", "#"},
         1,
         "#a#",
         "a"},
        {"space flag", {plat::kStringAlnum | plat::kStringSpace, 0, "", ""}, 0, "a b", "a b"},
        {"no kind takes nothing", {0, 0, "", ""}, 0, "abc", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(plat::FieldChars_FilterPaste(row.field, row.sel_start, row.text), row.kept)
            << row.name;
    }
}

TEST(FieldChars, NegativeOnlyBelowZero) {
    const plat::FieldChars positive{plat::kStringReal, 0, "", ""};
    // The -1 is what admits a leading minus here; with 0 it is refused unless the last argument
    // allows an expression.
    const plat::FieldChars negative{plat::kStringReal, -1, "", ""};
    EXPECT_FALSE(plat::FieldChars_Accepts(positive, 0, '-', false));
    EXPECT_TRUE(plat::FieldChars_Accepts(negative, 0, '-', false));
    EXPECT_TRUE(plat::FieldChars_Accepts(positive, 0, '-', true));  // an expression
}

}  // namespace
