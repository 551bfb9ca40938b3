// The printed reports as pages: the footer and headings, the actions report's page break with
// its last line on the footer's first line, and the details report paginated like it, each
// against a golden page file (FD_UPDATE_GOLDEN=1 rewrites them).
#include "research/core/fd_reports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/text_page.h"
#include "research/core/fd_identity.h"
#include "research/core/fd_queries.h"

namespace {

// Binary mode keeps line ends as they are stored. A file that cannot be opened gives an empty
// string, so a missing golden page shows up as a failed comparison.
std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(FD_GOLDEN_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ExpectGolden(const List* pages, const std::string& name) {
    const std::string text = Research_PagesText(pages);
    // Setting the variable is enough, whatever its value. The temporary stream is closed at the
    // end of its statement, so the comparison below already reads the new file and passes.
    if (std::getenv("FD_UPDATE_GOLDEN")) {
        std::ofstream(std::string(FD_GOLDEN_DIR) + "/" + name, std::ios::binary) << text;
    }
    EXPECT_EQ(text, ReadGolden(name)) << name;
}

// n actions, one a day from 01/02/2024, numbered from 1.
ListPtr Actions(int n) {
    ListPtr list = List_Make();
    const DateSerial first = Date_Parse("20240102", kDateYyyymmdd);
    for (int i = 0; i < n; ++i) {
        FdActionRecord record{i + 1, first + i, ""};
        // The remainder keeps the number to three digits, so the longest text, "Dividend 999", is
        // 12 characters and fits the 16-byte field.
        std::snprintf(record.text, sizeof record.text, "Dividend %d", (i + 1) % 1000);
        List_AppendCopy(list.get(), &record, sizeof record);
    }
    return list;
}

std::string DetailsText(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "Detail line " + std::to_string(i) + "\n";
    return text;
}

// The page's line (0-based, counted from the page's top), without trailing blanks.
std::string Line(const List* pages, int page, int line) {
    void* data = nullptr;
    if (!List_PeekAt(pages, page, &data)) return "(no page)";
    std::string text = static_cast<TextPage*>(data)->lines.at(line);
    // On a line of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class FdReportsTest : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test's body.
    void SetUp() override { ASSERT_EQ(Fd_SetIdentity(), kStatusOk); }
    // The pages are freed through the list while the list still exists. Research_FreePages also
    // empties the list, so a test may call it earlier and this call then finds nothing left.
    void TearDown() override { Research_FreePages(pages_.get()); }
    ListPtr pages_ = List_Make();
};

TEST_F(FdReportsTest, StartPageHasTheFooterAndTheCentredHeadings) {
    const char* headings[] = {"Title", "Abcdef", nullptr};
    TextPage* page = nullptr;
    int line = -1;
    int body_left = 0;
    ASSERT_EQ(Research_StartPage(&page, &line, &body_left, 7, headings), kStatusOk);
    // Ownership is taken at once, so the page is freed even when a later assertion leaves the
    // test.
    TextPagePtr owned(page);
    EXPECT_EQ(page->width, 88);
    EXPECT_EQ(page->line_count, 66);
    EXPECT_EQ(line, 3) << "two headings and the empty line";
    // The bare page below has 56 body lines; two headings and their empty line take three of them,
    // and 56 - 3 = 53.
    EXPECT_EQ(body_left, 53);
    // Usable line 0 is page line 3; columns count from the left margin of 8.
    EXPECT_EQ(page->lines[3].find("Title"), 8u + 36 - 2);
    // Text is centred on column 36 by taking off half its length, rounded down: "Title" starts at
    // 36 - 2 and "Abcdef" at 36 - 3. "Page 7" has six characters too and so starts at 33.
    EXPECT_EQ(page->lines[4].find("Abcdef"), 8u + 36 - 3);
    EXPECT_EQ(page->lines[3 + 57].find("Page 7"), 8u + 33);
    const std::string notice = kFdPartnerNotice;
    EXPECT_EQ(page->lines[3 + 59].find(notice), 8u + 36 - notice.size() / 2);

    TextPage* bare = nullptr;
    ASSERT_EQ(Research_StartPage(&bare, &line, &body_left, 1, nullptr), kStatusOk);
    TextPagePtr owned_bare(bare);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(body_left, 56);
}

TEST_F(FdReportsTest, ActionsOneMoreThanTheBodyEndOnTheFootersFirstLine) {
    const ListPtr actions = Actions(49);
    ASSERT_EQ(Research_ActionsReport(actions.get(), "INTL BUSINESS MACHINES", "IBM", "Smith Estate",
                                     pages_.get()),
              kStatusOk);
    ASSERT_EQ(List_Count(pages_.get()), 1);
    // substr(8) drops the left margin and leaves the report's own indent of 24 blanks. The 49th
    // action lies 48 days after 01/02/2024, which is 02/19/2024.
    EXPECT_EQ(Line(pages_.get(), 0, 3 + 56).substr(8),
              std::string(24, ' ') + "02/19/2024  Dividend 49");
    ExpectGolden(pages_.get(), "actions-49.txt");
}

TEST_F(FdReportsTest, ActionsTwoMoreThanTheBodyTakeTwoNumberedPages) {
    const ListPtr actions = Actions(50);
    ASSERT_EQ(Research_ActionsReport(actions.get(), "AT&T INC", "", "", pages_.get()), kStatusOk);
    ASSERT_EQ(List_Count(pages_.get()), 2);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(Line(pages_.get(), page, 3 + 57).substr(8),
                  std::string(33, ' ') + "Page " + std::to_string(page + 1));
        EXPECT_EQ(Line(pages_.get(), page, 3 + 6).substr(8 + 24), "__________  ____________");
    }
    ExpectGolden(pages_.get(), "actions-50.txt");
}

TEST_F(FdReportsTest, DetailsPastThePageGoOnAPageOfTheirOwn) {
    ASSERT_EQ(Research_DetailsReport(DetailsText(70), "INTL BUSINESS MACHINES", "IBM",
                                     "Smith Estate", pages_.get()),
              kStatusOk);
    ASSERT_EQ(List_Count(pages_.get()), 2) << "a 70-line text prints whole";
    const std::string all = Research_PagesText(pages_.get());
    for (int i = 1; i <= 70; ++i) {
        EXPECT_NE(all.find("\t        Detail line " + std::to_string(i) + "\n"), std::string::npos)
            << i;
    }
    for (int page = 0; page < 2; ++page) {
        EXPECT_NE(Line(pages_.get(), page, 3 + 57).find("Page " + std::to_string(page + 1)),
                  std::string::npos);
        EXPECT_NE(Line(pages_.get(), page, 3 + 59).find(kFdPartnerNotice), std::string::npos);
    }
    ExpectGolden(pages_.get(), "details-70.txt");
}

TEST_F(FdReportsTest, PageCountsFollowTheBody) {
    // Details: 4 headings and an empty line leave 51 body lines, the last may take the 52nd.
    const struct {
        int lines;
        int pages;
    } kCases[] = {{0, 1}, {1, 1}, {51, 1}, {52, 1}, {53, 2}, {99, 2}, {120, 2}};
    // An empty text still prints a page. 52 lines use the spare footer line and 53 need a second
    // page. 120 lines would not fit on two pages of at most 52, but the 99-line limit of the
    // details leaves 99, which do.
    for (const auto& c : kCases) {
        ASSERT_EQ(Research_DetailsReport(DetailsText(c.lines), "Acme Corp", "", "T", pages_.get()),
                  kStatusOk);
        EXPECT_EQ(List_Count(pages_.get()), c.pages) << c.lines << " lines";
        // Emptying the list between cases keeps the next count to the pages of one report.
        Research_FreePages(pages_.get());
        EXPECT_EQ(List_Count(pages_.get()), 0);
    }
}

}  // namespace
