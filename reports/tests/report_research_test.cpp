// The research report: one entry per security, actions by the historical and additional
// switches, pointers to earlier entries and the page geometry.
#include "reports/report_research.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/query_job.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "reports/report_pages.h"
#include "testsupport/clock_override.h"

namespace {

using engine_test::Day;

// A month end is chosen on purpose: the research window starts six months earlier, and the step
// back has to land on 09/30/2023, the last day of a shorter month.
const DateSerial kDeath = Day(2024, 3, 31);

// Tests add research records and lots to one portfolio, generate the report and compare lines of
// its pages with the margins taken off, so expected columns count from the left margin.
class ReportResearch : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The head prints the current date, so the clock is held still to make that line
        // predictable.
        qmk_test::SetClock(1718625600);  // 2024-06-17
        p_->date = kDeath;
        std::snprintf(p_->titles[0], sizeof p_->titles[0], "%s", "Estate of A");
        // Both switches start on; tests of the filtering turn them off before they generate.
        ASSERT_EQ(Setting_SetBool("Report", "Research Historical", 1), 1);
        ASSERT_EQ(Setting_SetBool("Report", "Research Additional", 1), 1);
    }
    void TearDown() override {
        // The pages go before the engine is torn down, and a test that made none is fine because a
        // null list is accepted.
        Report_FreePages(&pages_);
        qmk_test::ResetClock();
        EngineTest::TearDown();
    }

    // The research record of the identifier on the date of death.
    Qsip* Record(const char* id, const char* name, const char* cusip) {
        // The record joins the portfolio's securities list, so the returned pointer is borrowed:
        // tests add actions through it and do not free it.
        Qsip* r = nullptr;
        EXPECT_EQ(Qsip_New(&r), kStatusOk);
        std::snprintf(r->identifier, sizeof r->identifier, "%s", id);
        std::snprintf(r->name, sizeof r->name, "%s", name);
        std::snprintf(r->cusip, sizeof r->cusip, "%s", cusip);
        r->date = kDeath;
        EXPECT_EQ(List_Append(p_->securities, r), 1);
        return r;
    }

    StatusCode Generate(ReportType type = kReportResearchDeath) {
        // Freeing the previous pages lets one test generate twice, but pointers taken from the
        // first list are dead afterwards.
        Report_FreePages(&pages_);
        QueryJob job{};
        job.report_type = type;
        job.date1 = kDeath;
        job.date2 = kDeath;
        job.portfolio = p_.get();
        return Report_Generate(&pages_, &job);
    }

    std::vector<std::string> Lines(std::size_t page_index = 0) const {
        std::vector<std::string> out;
        const auto pages = List_Items<const TextPage>(pages_);
        if (page_index >= pages.size()) return out;
        const TextPage* page = pages[page_index];
        // The margins are skipped on three sides, and a page index past the end gave an empty
        // result above instead of a bad access.
        for (int i = page->top_margin; i < page->line_count - page->bottom_margin; ++i) {
            std::string line = page->lines[i].substr(page->left_margin);
            // On a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
            // line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            out.push_back(line);
        }
        return out;
    }
    // The lines from the one holding text on, count of them.
    std::vector<std::string> From(const std::string& text, int count) const {
        // The search takes the first match on the first page and returns fewer lines when the page
        // ends early, or none without a match. Entry numbers are looked up with their leading
        // blanks, as in "   1) ", to avoid a hit inside other text.
        const auto lines = Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                return {lines.begin() + static_cast<long>(i),
                        lines.begin() + static_cast<long>(std::min(lines.size(), i + count))};
            }
        }
        return {};
    }
    std::string Dump() const {
        std::string out;
        for (const std::string& line : Lines()) out += line + "|\n";
        return out;
    }
    static std::string At(int column, const std::string& text) {
        return std::string(column, ' ') + text;
    }

    engine_test::Port p_;
    List* pages_ = nullptr;
};

// An action with details prints them at column 52 with its number below. One without details
// prints a pointer instead: "additional" for 01/03/24, which lies inside the six months before
// death, and "historical" for 06/01/23, which is older.
TEST_F(ReportResearch, ActionsWithDetailsAndPointers) {
    Qsip* r = Record("IBM", "INTL BUSINESS MACHINES", "45920010");
    // The number line drops the last digit, 12345 giving 1234, while the pointers quote the number
    // whole.
    ASSERT_EQ(Qsip_AddResearch(r, 12345, Day(2024, 1, 2), "Split", "2 for 1  "), kStatusOk);
    ASSERT_EQ(Qsip_AddResearch(r, 12345, Day(2024, 1, 3), "Merger", nullptr), kStatusOk);
    ASSERT_EQ(Qsip_AddResearch(r, 777, Day(2023, 6, 1), "Name", nullptr), kStatusOk);
    p_.AddLot(1, "IBM");
    ASSERT_EQ(Generate(), kStatusOk);
    // The record holds eight characters of the CUSIP; the report adds the check digit, here 1, to
    // make nine.
    const std::string head = "   1) INTL BUSINESS MACHINES (459200101; IBM)";
    EXPECT_EQ(
        From("   1) ", 10),
        (std::vector<std::string>{
            head, "", At(28, "01/02/24  Split         2 for 1"), At(52, "Vornix Number: 1234"), "",
            At(28,
               "01/03/24  Merger        "
               "[ADDITIONAL RESEARCH AVAILABLE FROM FENDRAL VIA SEARCH \"#12345\".]"),
            "",
            At(28,
               "06/01/23  Name          "
               "[HISTORICAL RESEARCH AVAILABLE FROM FENDRAL VIA SEARCH \"#777\".]"),
            "", ""}))
        << Dump();
}

TEST_F(ReportResearch, TwoLotsOfOneSecurityPrintItOnce) {
    Qsip* r = Record("IBM", "IBM CORP", "");
    ASSERT_EQ(Qsip_AddResearch(r, 10, Day(2024, 1, 2), "Split", "2 for 1"), kStatusOk);
    p_.AddLot(4, "IBM");
    p_.AddLot(9, "IBM");
    ASSERT_EQ(Generate(), kStatusOk);
    // The pointer names the lot number of the first entry, 4, not its position. The text before it
    // is 20 characters long, so 32 blanks bring it to column 52.
    EXPECT_EQ(From("   9) ", 1),
              std::vector<std::string>{"   9) IBM CORP (IBM)" + At(32, "[SEE ENTRY 4.]")})
        << Dump();
    EXPECT_EQ(From("Split", 5).size(), 5u);
    // The count in the head is by lot: two lots of one security give 2.
    EXPECT_EQ(From("Number of Securities: 2", 1).size(), 1u) << Dump();
}

TEST_F(ReportResearch, ALongSecurityLineMovesThePointersBelowIt) {
    // "ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGH (XYZ12)" is 43 characters, with "ZZ" 45.
    Record("XYZ12", "ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHZZ", "");
    Record("XYZ13", "ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGH", "");
    p_.AddLot(1, "XYZ12");
    p_.AddLot(2, "XYZ12");
    p_.AddLot(3, "XYZ13");
    // The security text starts at column 6. With 43 characters it ends at 49 and leaves three
    // blanks before column 52, so the pointer stays on the line; with 45 it ends at 51, too close,
    // and the pointer moves two lines down at the same column.
    ASSERT_EQ(Generate(), kStatusOk);
    EXPECT_EQ(From("   1) ", 4),
              (std::vector<std::string>{"   1) ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHZZ (XYZ12)", "",
                                        At(52, "[NO RELEVANT RESEARCH FOUND.]"), ""}))
        << Dump();
    EXPECT_EQ(From("   2) ", 4),
              (std::vector<std::string>{"   2) ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGHZZ (XYZ12)", "",
                                        At(52, "[SEE ENTRY 1.]"), ""}))
        << Dump();
    EXPECT_EQ(From("   3) ", 1),
              std::vector<std::string>{"   3) ABCDEFGHIJKLMNOPQRSTUVWXYZ ABCDEFGH (XYZ13)" +
                                       At(3, "[NO RELEVANT RESEARCH FOUND.]")})
        << Dump();
}

// With both switches off, an action without details leaves no line at all. ALPHA keeps its split,
// BRAVO has nothing left and gets the same notice as CCC, a lot whose security has no record and
// so no name.
TEST_F(ReportResearch, BothSwitchesOffListOnlyActionsWithDetails) {
    ASSERT_EQ(Setting_SetBool("Report", "Research Historical", 0), 1);
    ASSERT_EQ(Setting_SetBool("Report", "Research Additional", 0), 1);
    Qsip* a = Record("AAA", "ALPHA", "");
    ASSERT_EQ(Qsip_AddResearch(a, 50, Day(2024, 1, 2), "Merger", nullptr), kStatusOk);
    ASSERT_EQ(Qsip_AddResearch(a, 60, Day(2024, 2, 2), "Split", "3 for 2"), kStatusOk);
    Qsip* b = Record("BBB", "BRAVO", "");
    ASSERT_EQ(Qsip_AddResearch(b, 70, Day(2020, 1, 2), "Name", nullptr), kStatusOk);
    p_.AddLot(1, "AAA");
    p_.AddLot(2, "BBB");
    p_.AddLot(3, "CCC");
    ASSERT_EQ(Generate(), kStatusOk);
    EXPECT_EQ(From("   1) ", 4),
              (std::vector<std::string>{"   1) ALPHA (AAA)", "",
                                        At(28, "02/02/24  Split         3 for 2"),
                                        At(52, "Vornix Number: 6")}))
        << Dump();
    EXPECT_TRUE(From("Merger", 1).empty());
    EXPECT_EQ(From("   2) ", 1), std::vector<std::string>{"   2) BRAVO (BBB)" +
                                                          At(35, "[NO RELEVANT RESEARCH FOUND.]")})
        << Dump();
    EXPECT_EQ(From("   3) ", 1), std::vector<std::string>{"   3) [UNKNOWN SECURITY] (CCC)" +
                                                          At(22, "[NO RELEVANT RESEARCH FOUND.]")})
        << Dump();
}

TEST_F(ReportResearch, AnActionExactlySixMonthsBackIsAdditional) {
    // Historical actions are hidden here, so whether a line prints shows on which side of the
    // limit its date fell: 09/30/2023 counts as inside, one day earlier does not.
    ASSERT_EQ(Setting_SetBool("Report", "Research Historical", 0), 1);
    Qsip* r = Record("AAA", "ALPHA", "");
    // Six months before 03/31/2024 keeping the month end: 09/30/2023.
    ASSERT_EQ(Qsip_AddResearch(r, 20, Day(2023, 9, 30), "Merger", nullptr), kStatusOk);
    ASSERT_EQ(Qsip_AddResearch(r, 30, Day(2023, 9, 29), "Split", nullptr), kStatusOk);
    p_.AddLot(1, "AAA");
    ASSERT_EQ(Generate(), kStatusOk);
    EXPECT_EQ(From("09/30/23", 1).size(), 1u) << Dump();
    EXPECT_NE(From("09/30/23", 1)[0].find("ADDITIONAL RESEARCH"), std::string::npos);
    EXPECT_TRUE(From("09/29/23", 1).empty()) << Dump();
}

// The text is 122 columns wide. The 11-character title is centred at (122 - 11) / 2 = 55, and the
// right-hand parts end at 122: 26 + 75 + 21 for the report type, 39 + 60 + 23 for the count.
TEST_F(ReportResearch, HeadAndPageGeometry) {
    Record("AAA", "ALPHA", "");
    p_.AddLot(1, "AAA");
    ASSERT_EQ(Setting_SetBool("Report", "Include Report Type", 1), 1);
    ASSERT_EQ(Generate(), kStatusOk);
    const auto pages = List_Items<const TextPage>(pages_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->line_count, 96);
    EXPECT_EQ(pages[0]->landscape, 0);
    const auto lines = Lines();
    EXPECT_EQ(lines[0], At(55, "Estate of A")) << Dump();
    EXPECT_EQ(lines[2], "Date of Death:  03/31/2024" + At(75, "Report: Date of Death")) << Dump();
    EXPECT_EQ(lines[3],
              "Research Dates: 09/30/2023 - 03/31/2024" + At(60, "Number of Securities: 1"))
        << Dump();
    EXPECT_EQ(lines[4], "Printing Date:  06/17/2024");
    // These headings set the columns the entries use: name at 6, date at 28, action at 38 and
    // details at 52.
    EXPECT_EQ(lines[6], "      Name                  Date      Action        Details");
    EXPECT_EQ(lines[7].substr(0, 28), "      ____________________  ");
    // The foot's notice ends the page and names the maker.
    EXPECT_NE(lines.back().find("QMK Systems"), std::string::npos) << Dump();

    ASSERT_EQ(Setting_SetString("Report", "Research Style", "136 Columns, Landscape"), 1);
    // This call frees the first report, so the pages vector above must not be used from here on.
    // Of the 55 landscape lines, 47 remain between the margins.
    ASSERT_EQ(Generate(kReportResearchAlternate), kStatusOk);
    const auto landscape = List_Items<const TextPage>(pages_);
    ASSERT_EQ(landscape.size(), 1u);
    EXPECT_EQ(landscape[0]->line_count, 55);
    EXPECT_EQ(landscape[0]->landscape, 1);
    EXPECT_EQ(static_cast<int>(Lines().size()), 47);
}

// Thirty entries in the short landscape format force several page breaks. An entry's action stands
// two lines below its name, so finding both on one page shows that the break did not fall between
// them.
TEST_F(ReportResearch, SecuritiesFillPagesAndNeverStraddleThem) {
    ASSERT_EQ(Setting_SetString("Report", "Research Style", "136 Columns, Landscape"), 1);
    for (int i = 1; i <= 30; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "S%02d", i);
        Qsip* r = Record(id, "NAME", "");
        ASSERT_EQ(Qsip_AddResearch(r, 10, Day(2024, 1, 2), "Split", "2 for 1"), kStatusOk);
        p_.AddLot(i, id);
    }
    ASSERT_EQ(Generate(), kStatusOk);
    const auto pages = List_Items<const TextPage>(pages_);
    ASSERT_GE(pages.size(), 3u);
    int entries = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto lines = Lines(p);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(") NAME (S") == std::string::npos) continue;
            ++entries;
            ASSERT_LT(i + 2, lines.size());
            EXPECT_NE(lines[i + 2].find("Split"), std::string::npos) << "page " << p + 1;
        }
        const std::string page_text = "Page " + std::to_string(p + 1);
        // The page number is centred in the same 122 columns: "Page 1" has 6 characters and starts
        // at 58.
        const std::string page_line = At((122 - static_cast<int>(page_text.size())) / 2, page_text);
        EXPECT_NE(std::find(lines.begin(), lines.end(), page_line), lines.end()) << p + 1;
    }
    // The total over the pages shows that no entry was lost or printed twice at a break.
    EXPECT_EQ(entries, 30);
}

TEST_F(ReportResearch, APortfolioWithoutLotsHasNoPages) {
    ASSERT_EQ(Generate(), kStatusOk);
    // Without lots the call still succeeds and hands back an empty list, so callers have to look
    // at the count and not at the pointer.
    ASSERT_NE(pages_, nullptr);
    EXPECT_EQ(List_Count(pages_), 0);
}

}  // namespace
