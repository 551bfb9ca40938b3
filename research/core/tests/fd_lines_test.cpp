// The display lines of the three lists and their clipboard text.
#include "research/core/fd_lines.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/dates.h"
#include "foundation/list.h"
#include "research/core/fd_queries.h"

namespace {

// The zeroed record leaves a terminator behind a field that strncpy fills completely, as the eight
// characters of "45920010" do. The record is a local, so the list has to take its bytes, not its
// address.
void AddResult(List* list, const char* identifier, const char* name) {
    FdQueryRecord record{};
    std::strncpy(record.identifier, identifier, kFdIdentChars);
    std::strncpy(record.name, name, kFdNameChars);
    ASSERT_EQ(List_AppendCopy(list, &record, sizeof record), 1);
}

// 90 bytes are 8 + 80 characters with a terminator for each field; 24 are a four-byte number, a
// four-byte date and 16 bytes of text.
TEST(FdLines, RecordsHaveTheirWidths) {
    EXPECT_EQ(sizeof(FdQueryRecord), 90u);
    EXPECT_EQ(sizeof(FdActionRecord), 24u);
}

// Names start at column 10: "IBM" gets five blanks to fill eight columns and two more as the gap,
// so an empty identifier gives ten.
TEST(FdLines, ResultsPadTheIdentifierToEightColumns) {
    ListPtr list = List_Make();
    AddResult(list.get(), "IBM", "INTL BUSINESS MACHINES");
    AddResult(list.get(), "45920010", "AT&T Inc");
    AddResult(list.get(), "", "NO IDENTIFIER");
    const FdLines expected = {"IBM       INTL BUSINESS MACHINES", "45920010  AT&T Inc",
                              "          NO IDENTIFIER"};
    EXPECT_EQ(Research_FormatResults(list.get()), expected);
}

// A date of 0 prints as nothing, but the two blanks of the gap stay in front of the text.
TEST(FdLines, ActionsShowTheDateAsMonthDayYear) {
    ListPtr list = List_Make();
    FdActionRecord split{48213, Date_Parse("20240315", kDateYyyymmdd), "Split 2-for-1"};
    FdActionRecord undated{7, 0, "Name Change"};
    ASSERT_EQ(List_AppendCopy(list.get(), &split, sizeof split), 1);
    ASSERT_EQ(List_AppendCopy(list.get(), &undated, sizeof undated), 1);
    const FdLines expected = {"03/15/2024  Split 2-for-1", "  Name Change"};
    EXPECT_EQ(Research_FormatActions(list.get()), expected);
}

TEST(FdLines, DetailsSplitAtLineFeeds) {
    struct Case {
        const char* name;
        std::string text;
        FdLines lines;
    };
    // Empty lines vanish, and a CR is removed where it ends a line. In the CR LF case the second
    // line is a lone CR, so it becomes empty and is dropped too.
    const Case cases[] = {
        {"two words, two line feeds", "Split\n\nEffective", {"Split", "Effective"}},
        {"leading and trailing feeds", "\n\nA\nB\n\n", {"A", "B"}},
        {"empty", "", {}},
        {"ampersand kept", "AT&T Inc", {"AT&T Inc"}},
        {"CR LF line ends", "Split\r\n\r\nEffective\r\n", {"Split", "Effective"}},
        {"CR inside a line kept", "A\rB\nC", {"A\rB", "C"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Research_SplitDetails(c.text), c.lines) << c.name;
}

TEST(FdLines, DetailsKeepTheFirst99Lines) {
    std::string text;
    for (int i = 1; i <= 150; ++i) text += "line " + std::to_string(i) + "\n";
    const FdLines lines = Research_SplitDetails(text);
    ASSERT_EQ(lines.size(), 99u);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "line 99");
}

// The shorter line gets 30 - 20 = 10 blanks. CR LF follows the last line as well, while an empty
// list gives no text at all.
TEST(FdLines, CopyPadsEveryLineToTheLongest) {
    const FdLines lines = {std::string(20, 'a'), std::string(30, 'b')};
    EXPECT_EQ(Research_CopyText(lines),
              std::string(20, 'a') + std::string(10, ' ') + "\r\n" + std::string(30, 'b') + "\r\n");
    EXPECT_EQ(Research_CopyText({}), "");
}

// The closing null counts in the size, so two lines give three entries.
TEST(FdLines, PointersEndWithNull) {
    const FdLines lines = {"one", "two"};
    const std::vector<const char*> pointers = Research_LinePointers(lines);
    ASSERT_EQ(pointers.size(), 3u);
    EXPECT_STREQ(pointers[1], "two");
    EXPECT_EQ(pointers[2], nullptr);
}

}  // namespace
