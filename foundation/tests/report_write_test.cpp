/*
 * Checks how a list of text pages is written out as plain text or as rich text, and how page
 * measures become rich text header values. PageList builds pages from short texts, and its list is
 * handed to Report_WriteText, whose output is compared with golden files or searched for single
 * marks. The layout table goes straight to Report_RtfLayout, which needs just one page. Measures
 * are counted in characters and lines on the page side, and in twips, 1440 to the inch, for paper
 * and margins.
 */
#include "foundation/report_write.h"

#include "foundation/list.h"
#include "foundation/text_page.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns the pages of a page list for one test.
class PageList {
public:
    // The expectation reports a failed List_Make here, before a page is added to a null list.
    PageList() : list_(List_Make()) { EXPECT_NE(list_, nullptr); }
    // A page whose lines are the given texts padded with blanks to the width.
    TextPage* Add(int width, int lines, int landscape, int left, int right, int top, int bottom,
                  const std::vector<std::string>& texts) {
        TextPage* page = nullptr;
        EXPECT_EQ(Page_Create(&page, width, lines, landscape, left, right, top, bottom, nullptr),
                  0);
        // Texts beyond the page's line count are dropped, and lines without a text stay as
        // Page_Create left them. A text must not be longer than the width: the subtraction is
        // unsigned and would wrap to a huge count.
        for (std::size_t i = 0; i < texts.size() && i < page->lines.size(); ++i) {
            page->lines[i] = texts[i] + std::string(width - texts[i].size(), ' ');
        }
        // Ownership goes to pages_ and the list is given the same pointer, so the returned page is
        // valid as long as this object lives.
        pages_.emplace_back(page);
        List_Append(list_.get(), page);
        return page;
    }
    List* list() { return list_.get(); }

private:
    // Members are destroyed in reverse order, so the pages are freed before the list that was
    // given their pointers.
    ListPtr list_;
    std::vector<TextPagePtr> pages_;
};

// Two pages of 30 by 8 with side margins of 2 and one margin line above and below. The first has
// braces and backslashes, which rich text must escape, as well as trailing blanks, empty lines and
// an indent beyond the margin.
void AddFixturePages(PageList& pages) {
    pages.Add(
        30, 8, 0, 2, 2, 1, 1,
        {
            std::string(30, 'X'),  // top margin: not written
            "  Estate of {Smith}", "  Path C:\\Data\\x   ", "", "  Total                 $1.00",
            "    indented", "", std::string(30, 'Z'),  // bottom margin: not written
        });
    pages.Add(30, 8, 0, 2, 2, 1, 1, {"top", "  Page two", "", "", "", "", "", "bottom"});
}

std::string Golden(const char* name) {
    return qmk_test::ReadFile(std::string(QMK_FOUNDATION_TEST_DATA) + "/" + name);
}

TEST(ReportWriteText, TwoPagesAsPlainTextEqualTheGoldenFile) {
    PageList pages;
    AddFixturePages(pages);
    std::string out;
    ASSERT_EQ(Report_WriteText(pages.list(), &out, 0), 0);
    const std::string golden = Golden("report_two_pages.txt");
    // ReadFile's result is checked first, so an empty golden text cannot match an empty output.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(out, golden);
}

TEST(ReportWriteText, TwoPagesAsRichTextEqualTheGoldenFile) {
    PageList pages;
    AddFixturePages(pages);
    std::string out;
    ASSERT_EQ(Report_WriteText(pages.list(), &out, 1), 0);
    const std::string golden = Golden("report_two_pages.rtf");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(out, golden);
}

// The rule is as wide as the printed area: 12 columns less margins of 1 and 1 give the 10 dashes
// searched for. Three pages therefore hold two rules.
TEST(ReportWriteText, RuleLineOnlyBetweenPages) {
    struct Row {
        const char* name;
        int page_count;
        std::size_t rules;
    } rows[] = {{"one page", 1, 0}, {"two pages", 2, 1}, {"three pages", 3, 2}};
    for (const Row& row : rows) {
        PageList pages;
        for (int i = 0; i < row.page_count; ++i) pages.Add(12, 3, 0, 1, 1, 0, 0, {" body"});
        std::string out;
        ASSERT_EQ(Report_WriteText(pages.list(), &out, 0), 0);
        std::size_t rules = 0;
        for (std::size_t at = out.find("----------\r\n"); at != std::string::npos;
             at = out.find("----------\r\n", at + 1)) {
            ++rules;
        }
        EXPECT_EQ(rules, row.rules) << row.name << "\n" << out;
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // The left margin and the padding of " body" are both gone.
        EXPECT_EQ(out.rfind("body\r\n", 0), 0u) << row.name << ": no rule before the first page";
    }
}

TEST(ReportWriteText, NullArgumentsAreRefused) {
    PageList pages;
    std::string out;
    EXPECT_EQ(Report_WriteText(nullptr, &out, 0), -202);
    EXPECT_EQ(Report_WriteText(pages.list(), nullptr, 1), -202);
    // An empty list is no error: it succeeds and yields no text.
    EXPECT_EQ(Report_WriteText(pages.list(), &out, 0), 0);
    EXPECT_EQ(out, "");
}

TEST(ReportRtfLayout, HeaderValuesOfTheReportSizes) {
    // Here g is the width of a column and e the height of a line, both rounded down. A margin is
    // half of the amount subtracted from the paper plus its columns or lines: in the first row
    // margl = 1000 + 5 * 128 = 1640 and margt = 50 + 3 * 238 = 764.
    struct Row {
        const char* name;
        int width, lines, landscape, left, right, top, bottom;
        int fs, margl, margr, margt, margb, paperw, paperh;
    } rows[] = {
        // g = (12240 - 2000) / 80 = 128, e = (15840 - 100) / 66 = 238
        {"80x66 portrait", 80, 66, 0, 5, 5, 3, 3, 21, 1640, 1640, 764, 764, 12240, 15840},
        // g = (15840 - 180) / 136 = 115, e = (12240 - 300) / 55 = 217
        {"136x55 landscape", 136, 55, 1, 2, 3, 1, 2, 19, 320, 435, 367, 584, 15840, 12240},
        // g = (15840 - 720) / 136 = 111, e = (12240 - 484) / 96 = 122
        {"136x96 landscape", 136, 96, 1, 1, 0, 2, 0, 14, 471, 360, 486, 242, 15840, 12240},
        // g = (12240 - 1440) / 100 = 108, e = (15840 - 1440) / 60 = 240
        {"other size", 100, 60, 0, 1, 2, 1, 2, 24, 828, 936, 960, 1200, 12240, 15840},
    };
    for (const Row& row : rows) {
        PageList pages;
        // No texts are needed, since the expected values follow from the page's measures.
        TextPage* page = pages.Add(row.width, row.lines, row.landscape, row.left, row.right,
                                   row.top, row.bottom, {});
        const ReportRtfLayout got = Report_RtfLayout(page);
        EXPECT_EQ(got.font_size, row.fs) << row.name;
        EXPECT_EQ(got.margl, row.margl) << row.name;
        EXPECT_EQ(got.margr, row.margr) << row.name;
        EXPECT_EQ(got.margt, row.margt) << row.name;
        EXPECT_EQ(got.margb, row.margb) << row.name;
        EXPECT_EQ(got.paperw, row.paperw) << row.name;
        EXPECT_EQ(got.paperh, row.paperh) << row.name;
        EXPECT_EQ(got.landscape, row.landscape != 0) << row.name;
    }
}

TEST(ReportWriteText, LandscapeHeaderNamesTheOrientation) {
    PageList pages;
    pages.Add(136, 55, 1, 0, 0, 0, 0, {"x"});
    std::string out;
    ASSERT_EQ(Report_WriteText(pages.list(), &out, 1), 0);
    // Landscape swaps the paper's sides, and the orientation word follows them directly.
    EXPECT_NE(out.find("\\paperw15840\\paperh12240\\landscape\\viewkind1"), std::string::npos)
        << out.substr(0, 200);
    // The font size is 19, as in the 136x55 row of the layout table, although the margins here are
    // zero.
    EXPECT_NE(out.find("{\\f1\\fs19{x}\r\n"), std::string::npos) << out.substr(0, 200);
}

}  // namespace
