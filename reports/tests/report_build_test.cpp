// The report page builder on a small synthetic layout (40 columns, 20 lines, one-line margins):
// how rows, totals, the note and the disclaimers are paginated.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/query_job.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/record_helpers.h"
#include "foundation/list.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "reports/report_layout.h"
#include "reports/report_pages.h"
#include "testsupport/clock_override.h"

namespace {

using engine_test::Day;

// Stock() stores its price under this same date, so the valuation finds a price on the day itself.
const DateSerial kDeath = Day(2024, 3, 15);

// One setting of the layout section; SetUp writes them as text, numbers included.
struct Key {
    const char* key;
    const char* value;
};

// Usable area 38 x 18. Each lot row is three lines (name, cusip, value) and a blank.
constexpr Key kTiny[] = {
    {"Page.Width", "40"},
    {"Page.Height", "20"},
    {"Margin.Left", "1"},
    {"Margin.Right", "1"},
    {"Margin.Top", "1"},
    {"Margin.Bottom", "1"},
    {"Landscape", "FALSE"},
    {"Format", "Default"},
    {"Number.X", "0"},
    {"Number.Y", "0"},
    {"Number.Format", "%2d)"},
    {"Title.X", "center"},
    {"Title.Y", "0"},
    {"Head.Death.X", "0"},
    {"Head.Death.Y", "0"},
    {"Head.Death.Format", "Death: %s"},
    {"Head.Asof.X", "0"},
    {"Head.Asof.Y", "0"},
    {"Head.Asof.Format", "Asof: %s"},
    {"Head.Valuation.X", "0"},
    {"Head.Valuation.Y", "1"},
    {"Head.Valuation.Format", "Val: %s"},
    {"Head.Processing.X", "0"},
    {"Head.Processing.Y", "2"},
    {"Head.Processing.Format", "Run: %s"},
    {"Head.Count.X", "right"},
    {"Head.Count.Y", "0"},
    {"Head.Count.Format", "Lots: %d"},
    {"Foot.Page.X", "center"},
    {"Foot.Page.Y", "0"},
    {"Foot.Page.Format", "Page %d"},
    {"Column.Text.0.X", "4"},
    {"Column.Text.0.Y", "0"},
    {"Column.Text.0.Format", "Security"},
    {"0.X", "4"},
    {"0.Y", "0"},
    {"0.Z", "{Name}"},
    {"1.X", "4"},
    {"1.Y", "1"},
    {"1.Z", "{Cusip}"},
    {"2.X", "30"},
    {"2.Y", "2"},
    {"2.Z", "{%8s|Price.Val}"},
    {"Total.Space.X", "0"},
    {"Total.Space.Y", "0"},
    {"Total.Space.Format", ""},
    {"Total.Acc.Text.X", "0"},
    {"Total.Acc.Text.Y", "1"},
    {"Total.Acc.Text.Format", "Accrual:"},
    {"Total.Acc.Acc.X", "20"},
    {"Total.Acc.Acc.Y", "1"},
    {"Total.Val.Text.X", "0"},
    {"Total.Val.Text.Y", "2"},
    {"Total.Val.Text.Format", "Value:"},
    {"Total.Val.Val.X", "20"},
    {"Total.Val.Val.Y", "2"},
    {"Total.Total.Text.X", "0"},
    {"Total.Total.Text.Y", "3"},
    {"Total.Total.Text.Format", "Total:"},
    {"Total.Total.Total.X", "20"},
    {"Total.Total.Total.Y", "3"},
    {"Note.Title.X", "center"},
    {"Note.Title.Y", "0"},
    {"Note.Title.Format", "Notes"},
    {"Note.Text.X", "0"},
    {"Note.Text.Y", "1"},
    {"Extra.Disclaim.X", "0"},
    {"Extra.Disclaim.Y", "0"},
    {"Last.Disclaim.X", "0"},
    {"Last.Disclaim.Y", "0"},
    {"Bottom.Disclaim.X", "0"},
    {"Bottom.Disclaim.Y", "0"},
};

// Fixture for the page builder. SetUp stores the small layout and selects it by name. A test then
// adds lots, changes settings or portfolio fields, calls Generate, and reads the pages back
// through Pages or Find. Settings are read again on each Generate, so a test can change one
// between two runs.
class ReportBuild : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const Key& k : kTiny) ASSERT_EQ(Setting_SetString("Report.Tiny", k.key, k.value), 1);
        ASSERT_EQ(Setting_SetString("Report", "Print Driver", "Tiny"), 1);
        ASSERT_EQ(Setting_SetBool("Report", "Include Page Number", 1), 1);
        ASSERT_EQ(Setting_SetString("Report", "Title Default.0", "Estate of A"), 1);
        // The clock is pinned because the head prints the run date; the cost basis test expects
        // "Run: 06/17/2024".
        qmk_test::SetClock(1718625600);  // 2024-06-17, noon
        p_->date = kDeath;
        std::snprintf(p_->titles[0], sizeof p_->titles[0], "%s", "Estate of A");
        // Only the first title line has text, which keeps the title block at the two lines the
        // page sums below count on.
        p_->titles[1][0] = p_->titles[2][0] = '\0';
    }
    void TearDown() override {
        // The pages belong to the fixture and are freed here, whatever the last Generate returned.
        Report_FreePages(&pages_);
        qmk_test::ResetClock();
        EngineTest::TearDown();
    }

    // A stock priced 10 to 12 on the date of death (a mean of 11 a share).
    void Stock(const char* id, const char* name) {
        qmk_test::StoreRecord(p_->securities, id, kDeath, [&](Qsip& r) {
            r.sec_type = kSecTypeStock;
            std::snprintf(r.name, sizeof r.name, "%s", name);
            r.currency = kCurrencyUsd;
            r.price.currency = kCurrencyUsd;
            // High 12 and low 10 give the mean of 11, so the default 100 shares are worth 1,100.00
            // a row.
            r.price.last = {kDeath, 12, 10, 0, 0, 0};
        });
    }
    // The lots share one security and are numbered from 1. With the default shares the total is
    // the count times 1,100: three lots give 3,300.
    void Lots(int count, const char* shares = "100") {
        Stock("AAA", "ALPHA");
        for (int i = 1; i <= count; ++i) p_.AddLot(i, "AAA", shares);
    }

    StatusCode Generate(ReportType type = kReportDeath) {
        // Frees the pages of an earlier run first, so a test can generate twice without leaking
        // the first list.
        Report_FreePages(&pages_);
        // The rest of the job stays zero; this path sets the dates itself and does not go through
        // Report_Prepare.
        QueryJob job{};
        job.report_type = type;
        job.date1 = kDeath;
        job.portfolio = p_.get();
        return Report_Generate(&pages_, &job);
    }

    // Each page's usable lines, trailing blanks cut.
    std::vector<std::vector<std::string>> Pages() const {
        std::vector<std::vector<std::string>> out;
        for (const TextPage* page : List_Items<const TextPage>(pages_)) {
            std::vector<std::string> lines;
            for (int i = page->top_margin; i < page->line_count - page->bottom_margin; ++i) {
                // Cuts the left margin off, so column 0 of a result is layout column 0. The line
                // must be at least as long as the margin, or substr throws.
                std::string line = page->lines[i].substr(page->left_margin);
                // For a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the
                // whole line is erased and comes out empty.
                line.erase(line.find_last_not_of(' ') + 1);
                lines.push_back(line);
            }
            out.push_back(lines);
        }
        return out;
    }
    // The page (from 0) and line holding the text; {-1, -1} when none does.
    std::pair<int, int> Find(const std::string& text) const {
        // Searches page by page from the top and stops at the first match. Text that repeats, such
        // as a head line, is therefore reported on its earliest page only.
        const auto pages = Pages();
        for (std::size_t p = 0; p < pages.size(); ++p)
            for (std::size_t l = 0; l < pages[p].size(); ++l)
                if (pages[p][l].find(text) != std::string::npos)
                    return {static_cast<int>(p), static_cast<int>(l)};
        return {-1, -1};
    }
    std::string Dump() const {
        std::string out;
        int n = 0;
        for (const auto& page : Pages()) {
            out += "--- page " + std::to_string(++n) + "\n";
            // The bar marks where each line ends, for reading a failed layout.
            for (const std::string& line : page) out += line + "|\n";
        }
        return out;
    }

    engine_test::Port p_;
    List* pages_ = nullptr;
};

// Page 1: title (2), head (4), headings (2), foot (1): 9 lines for rows, two rows of 4 fit.
// Later pages have no title: 11 lines.
TEST_F(ReportBuild, ARowThatDoesNotFitMovesWholeWithItsNumber) {
    Lots(3);
    ASSERT_EQ(Generate(), kStatusOk);
    const auto pages = Pages();
    ASSERT_GE(pages.size(), 2u) << Dump();
    // The usable width is 38 and the title has 11 characters: (38 - 11) / 2 gives 13 blanks.
    EXPECT_EQ(pages[0][0], std::string(13, ' ') + "Estate of A") << Dump();
    // The date of death takes 17 columns and the count 7, which leaves 14 blanks between them in a
    // width of 38.
    EXPECT_EQ(pages[0][2], "Death: 03/15/2024" + std::string(14, ' ') + "Lots: 3") << Dump();
    EXPECT_EQ(pages[0][6], "    Security");
    EXPECT_EQ(pages[0][8], " 1) ALPHA");
    EXPECT_EQ(pages[0][9], "    AAA");
    // The value is 8 wide and starts at column 30, so it ends exactly at the right edge.
    EXPECT_EQ(pages[0][10], std::string(30, ' ') + "1,100.00");
    EXPECT_EQ(Find(" 2) ALPHA"), std::make_pair(0, 12)) << Dump();
    // The third row needs 4 lines and 1 is left: it starts page 2 with its number.
    EXPECT_EQ(Find(" 3) ALPHA"), std::make_pair(1, 6)) << Dump();
    EXPECT_EQ(Pages()[1][7], "    AAA");
    // Every page has its foot; the title only the first.
    EXPECT_EQ(pages[0][17], std::string(16, ' ') + "Page 1");
    EXPECT_EQ(pages[1][17], std::string(16, ' ') + "Page 2");
    EXPECT_EQ(Find("Estate of A").first, 0);
    // Page 2 opens with the head instead of the title.
    EXPECT_NE(pages[1][0], pages[0][0]);
}

TEST_F(ReportBuild, TitleAllPutsTheTitleOnEveryPage) {
    Lots(3);
    ASSERT_EQ(Setting_SetBool("Report", "Title All", 1), 1);
    ASSERT_EQ(Generate(), kStatusOk);
    const auto pages = Pages();
    // Only a lower bound: the repeated title takes two lines from each later page, which can push
    // the totals further on.
    ASSERT_GE(pages.size(), 2u);
    for (const auto& page : pages) EXPECT_EQ(page[0], std::string(13, ' ') + "Estate of A");
}

TEST_F(ReportBuild, TotalsThatDoNotFitStartTheNextPage) {
    // Page 2 holds rows 3 and 4 (8 lines of its 11); the totals need 6.
    Lots(4);
    ASSERT_EQ(Generate(), kStatusOk);
    EXPECT_EQ(Find(" 4) ALPHA").first, 1) << Dump();
    // Label and amount are matched as one string: the label is at column 0 and the amount at
    // column 20. A stock adds nothing to the accrual.
    EXPECT_EQ(Find("Accrual:            $0.00"), std::make_pair(2, 6)) << Dump();
    EXPECT_EQ(Find("Value:              $4,400.00"), std::make_pair(2, 7)) << Dump();
    EXPECT_EQ(Find("Total:              $4,400.00"), std::make_pair(2, 8)) << Dump();
    EXPECT_EQ(Pages().size(), 3u) << "no Disclaim.Extra: no extra page\n" << Dump();
}

TEST_F(ReportBuild, TotalsThatFitFollowTheLastRow) {
    Lots(3);
    ASSERT_EQ(Generate(), kStatusOk);
    // Row 3 takes 4 of the 11 lines on page 2, which leaves 7 for the 6 lines of totals.
    EXPECT_EQ(Find("Total:              $3,300.00").first, 1) << Dump();
    EXPECT_EQ(Pages().size(), 2u);
}

TEST_F(ReportBuild, AnExtraDisclaimerGetsAPageOfItsOwn) {
    Lots(3);
    ASSERT_EQ(Setting_SetString("Report", "Disclaim.Extra", "Last words"), 1);
    ASSERT_EQ(Generate(), kStatusOk);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 3u) << Dump();
    EXPECT_EQ(Find("Last words"), std::make_pair(2, 4)) << Dump();
    EXPECT_EQ(Find("Total:").first, 1);
}

TEST_F(ReportBuild, NoteFeedPutsTheNoteOnItsOwnPage) {
    // Two rows fill page 1; the totals start page 2 and the note of 4 lines fits under them.
    Lots(2);
    // The line break splits the note, so with its title and a blank it takes 4 lines.
    std::snprintf(p_->note, sizeof p_->note, "%s", "First line\nSecond");
    ASSERT_EQ(Generate(), kStatusOk);
    EXPECT_EQ(Find("Total:").first, 1) << Dump();
    EXPECT_EQ(Find("Notes"), std::make_pair(1, 10)) << Dump();
    EXPECT_EQ(Find("First line"), std::make_pair(1, 12));
    EXPECT_EQ(Pages().size(), 2u);

    // The same portfolio again. The note would still fit under the totals, so only the setting can
    // move it to page 3.
    ASSERT_EQ(Setting_SetBool("Report", "Note Feed", 1), 1);
    ASSERT_EQ(Generate(), kStatusOk);
    ASSERT_EQ(Pages().size(), 3u) << Dump();
    EXPECT_EQ(Find("Total:").first, 1) << Dump();
    EXPECT_EQ(Find("Notes"), std::make_pair(2, 4)) << Dump();
    EXPECT_EQ(Find("First line"), std::make_pair(2, 6));
    EXPECT_EQ(Find("Second"), std::make_pair(2, 7));
}

TEST_F(ReportBuild, ANoteThatDoesNotFitAfterTheTotalsMovesToAPageCutToTheLinesLeft) {
    Lots(3);
    std::string note;
    // With title and blank the note needs 22 lines, more than any page of this layout can give.
    for (int i = 1; i <= 20; ++i) note += "Note " + std::to_string(i) + "\n";
    std::snprintf(p_->note, sizeof p_->note, "%s", note.c_str());
    ASSERT_EQ(Setting_SetString("Report", "Disclaim.Last", "The end"), 1);
    ASSERT_EQ(Generate(), kStatusOk);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 3u) << Dump();
    EXPECT_EQ(Find("Total:").first, 1) << Dump();
    EXPECT_EQ(Find("Notes"), std::make_pair(2, 4)) << Dump();
    // 13 lines under head and foot; the last disclaimer and its blank take 2: the title, its
    // blank and 9 note lines.
    EXPECT_EQ(Find("Note 9"), std::make_pair(2, 14)) << Dump();
    // The rest of the note is dropped, not carried on to a fourth page.
    EXPECT_EQ(Find("Note 10").first, -1) << Dump();
    EXPECT_EQ(Find("The end"), std::make_pair(2, 15)) << Dump();
}

TEST_F(ReportBuild, ZeroShareRowsFollowShowZeroShares) {
    Stock("AAA", "ALPHA");
    Stock("BBB", "BRAVO");
    p_.AddLot(1, "AAA", "0");
    p_.AddLot(2, "BBB", "10");
    ASSERT_EQ(Generate(), kStatusOk);
    EXPECT_EQ(Find("ALPHA").first, -1) << Dump();
    // The hidden lot still counts in the numbering: BRAVO keeps the number 2 of its lot although
    // it is the first row printed.
    EXPECT_EQ(Find(" 2) BRAVO").first, 0) << Dump();

    ASSERT_EQ(Setting_SetBool("Report", "Show Zero Shares", 1), 1);
    ASSERT_EQ(Generate(), kStatusOk);
    EXPECT_EQ(Find(" 1) ALPHA").first, 0) << Dump();
}

TEST_F(ReportBuild, CostBasisInPricingDateModeHasNoAsOfOrValuationDate) {
    Lots(1);
    p_->date_mode = kDateModePricing;
    ASSERT_EQ(Generate(kReportBasis), kStatusOk);
    EXPECT_EQ(Find("Asof:").first, -1) << Dump();
    EXPECT_EQ(Find("Val:").first, -1) << Dump();
    EXPECT_EQ(Find("Run: 06/17/2024"), std::make_pair(0, 2)) << Dump();

    p_->date_mode = kDateModeAsOf;
    ASSERT_EQ(Generate(kReportBasis), kStatusOk);
    EXPECT_EQ(Find("Asof: 03/15/2024"), std::make_pair(0, 2)) << Dump();
    // The as-of date comes back in this mode; the valuation date stays out of a cost basis report
    // in both.
    EXPECT_EQ(Find("Val:").first, -1) << Dump();
}

TEST_F(ReportBuild, ARowTallerThanAnEmptyPageIsCutNotRepeated) {
    Lots(3);
    // 10 lines: head, headings and foot leave 3 for rows of 4 after the first page.
    ASSERT_EQ(Setting_SetString("Report.Tiny", "Page.Height", "12"), 1);
    ASSERT_EQ(Generate(), kStatusOk);
    // A row of 4 lines can never fit in 3, so moving it on would go on without end. Each row is
    // cut to the room there is, and the next one starts a new page.
    EXPECT_EQ(Pages().size(), 5u) << Dump();
    EXPECT_EQ(Find(" 1) ALPHA").first, 0) << Dump();
    EXPECT_EQ(Find(" 2) ALPHA").first, 1) << Dump();
    EXPECT_EQ(Find(" 3) ALPHA").first, 2) << Dump();
    EXPECT_EQ(Find("Total:").first, 4) << "totals cut to the page of their own\n" << Dump();
}

TEST_F(ReportBuild, APageWithoutRoomForRowsIsRefused) {
    Lots(3);
    // Height 10 has 8 usable lines, while title, head, headings and foot take 9, so page 1 has no
    // line for a row. Height 12 in the test before has 10 and leaves one.
    for (const char* height : {"10", "9", "5", "0"}) {
        ASSERT_EQ(Setting_SetString("Report.Tiny", "Page.Height", height), 1);
        EXPECT_EQ(Generate(), kStatusAppError) << height;
        EXPECT_STREQ(Status_GetText(kStatusAppError),
                     "The report layout \"Tiny\" leaves no room for lot rows on a page");
        // At most 0, so the check holds whether a missing list counts as 0 or as a negative
        // number.
        EXPECT_LE(List_Count(pages_), 0) << height;
    }
}

TEST_F(ReportBuild, TypesOutsideTheReportsAreRefused) {
    Lots(1);
    // The gate knows kReportDeathClose and has a message for it, but the page builder refuses it
    // just like the unknown value 7.
    for (ReportType type : {kReportDeathClose, static_cast<ReportType>(7)}) {
        EXPECT_EQ(Generate(type), kStatusBadArgument);
        EXPECT_EQ(pages_, nullptr);
    }
}

TEST_F(ReportBuild, BuildPageRefusesTheTotalsPlacedState) {
    Lots(1);
    FieldRowCursor cursor;
    // The cursor's lot index also carries the builder's state. This value says the totals are
    // already on a page, so there is nothing left to build.
    cursor.lot_index = kReportStateTotalsPlaced;
    ReportTotals totals;
    TextPage* page = nullptr;
    EXPECT_EQ(
        Report_BuildPage(&page, p_.get(), kReportDeath, &cursor, 0, "Tiny", kDeath, 0, &totals),
        kStatusBadArgument);
    // A refused call must not hand out a page the caller would have to free.
    EXPECT_EQ(page, nullptr);
}

}  // namespace
