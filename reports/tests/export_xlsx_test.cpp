// The workbook of the valuation report, read back cell by cell: the heading block, the columns of
// each layout and report type, texts that look like formulas, the page footer and the rows
// repeated on each page.
#include "reports/export_xlsx.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/builtin_layouts.h"
#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/record_helpers.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/report_write.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"
#include "reports/tests/xlsx_reader.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::Day;
using engine_test::EstateEngineTest;
using engine_test::Port;
using xlsx_test::Book;
using xlsx_test::ReadBook;

// 2024-06-17 12:00:00 UTC.
constexpr std::time_t kProcessingNoon = 1718625600;

// One portfolio with a single lot, dated 03/10/2023, under a clock held at 06/17/2024, so every
// date in the headings is a fixed text. A case changes the portfolio or the settings and calls
// Write(), which exports to path_ and reads the file back. A second Write() in one case goes to
// the same path, so a Book has to be taken for each state that is compared.
class ExportXlsx : public EstateEngineTest {
protected:
    void SetUp() override {
        EstateEngineTest::SetUp();
        ASSERT_EQ(Setting_InstallDefaults("Input", {{"General Show", "TRUE"}}), 1);
        port_->date = Day(2023, 3, 10);
        Str_Copy(port_->name, "Fixture Estate", sizeof port_->name);
        // The "File ID" line is made from this path without its folder and extension:
        // "/data/fixture.qmk" gives "fixture".
        Str_Copy(port_->path, "/data/fixture.qmk", sizeof port_->path);
        port_.AddLot(1, "IBM", "120");
        port_.AddSecurity("IBM", "INTL BUSINESS MACHINES", "459200101", kSecTypeStock);
        path_ = qmk_test::MakeTempDir("xlsx") + "/book.xlsx";
    }
    // A case writes as the gift program: the later cases of the process value lots with the
    // estate program's rules again.
    void TearDown() override {
        (void)Appl_SetIdentity(kApplEstate, "Tolvane Estate", "Tolvane", "9.2.0", "9.2", "",
                               nullptr, "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
        EstateEngineTest::TearDown();
    }

    // Uses EXPECT because a function that returns a value cannot contain ASSERT. After a failed
    // export the case goes on with whatever could be read, so callers check a reference for
    // emptiness before they cut a row number out of it. The flag full picks between the two column
    // layouts, 1 without and 0 with an "Identifier" column.
    Book Write(ReportType type, int full) {
        EXPECT_EQ(Export_WriteXlsx(path_.c_str(), port_.get(), type, full), kStatusOk)
            << Status_GetText(kStatusAppError);
        Book book = ReadBook(path_);
        EXPECT_TRUE(book.ok);
        return book;
    }

    // A member rather than a local of SetUp(), so the fixed time holds from before SetUp() until
    // the test object is destroyed.
    qmk_test::ScopedClock clock_{kProcessingNoon};
    Port port_;
    std::string path_;
};

TEST_F(ExportXlsx, HeadingBlockOfTheDateOfDeath) {
    // These two settings add the "Report Type" and "File ID" lines, which makes the right block
    // four lines long. Other cases leave them alone and get a shorter block.
    ASSERT_EQ(Setting_SetString("Report", "Include Report Type", "TRUE"), 1);
    ASSERT_EQ(Setting_SetString("Report", "Include Filename", "TRUE"), 1);
    Str_Copy(port_->titles[0], "First & Title", sizeof port_->titles[0]);
    // Emptied titles take no rows. The one title left stands in row 1, row 2 is empty and both
    // heading blocks start in row 3. The right block ends in row 6, row 7 is empty, the column
    // headings begin in row 8 and the first lot is in row 10.
    port_->titles[1][0] = port_->titles[2][0] = '\0';
    const Book book = Write(kReportDeath, 1);
    EXPECT_EQ(book.Find("First & Title"), "A1");
    EXPECT_EQ(book.Find("Date of Death: 03/10/2023"), "A3");
    EXPECT_EQ(book.Find("Valuation Date: 03/10/2023"), "A4");
    EXPECT_EQ(book.Find("Processing Date: 06/17/2024"), "A5");
    EXPECT_EQ(book.Find("Estate of: Fixture Estate"), "D3");
    EXPECT_EQ(book.Find("Report Type: Date of Death"), "D4");
    EXPECT_EQ(book.Find("Number of Securities: 1"), "D5");
    EXPECT_EQ(book.Find("File ID: fixture"), "D6");
    EXPECT_EQ(book.Find("Shares or Par"), "B8") << "one empty row below the longer block";
    EXPECT_EQ(book.Find("1)"), "A10");
    EXPECT_EQ(book.Find("INTL BUSINESS MACHINES (459200101; IBM)"), "C10")
        << "an identifier that is not a CUSIP follows the CUSIP";
    // In a page footer "&C" starts the centre section and "&P" is the page number. The ampersands
    // are escaped once for XML, but not doubled, as they are codes here and not text.
    EXPECT_NE(book.sheet_xml.find("<oddFooter>&amp;CPage &amp;P\n\n</oddFooter>"),
              std::string::npos)
        << book.sheet_xml;
    // Fitting to the page with a height of 0 scales the sheet to the page width and leaves the
    // number of pages open, so a long portfolio is not squeezed onto one page.
    EXPECT_NE(book.sheet_xml.find("fitToPage=\"1\""), std::string::npos);
    EXPECT_NE(book.sheet_xml.find("fitToHeight=\"0\""), std::string::npos);
    // This reserved name holds the rows repeated on each page. They run from the heading block to
    // the row above the first lot, 3 to 9, so the title in row 1 is printed once.
    EXPECT_NE(book.workbook_xml.find("_xlnm.Print_Titles"), std::string::npos);
    EXPECT_NE(book.workbook_xml.find("$3:$9"), std::string::npos) << book.workbook_xml;
}

TEST_F(ExportXlsx, WithoutANameTheCountTakesTheFirstRow) {
    port_->name[0] = '\0';
    // With all titles empty nothing stands above the heading blocks, so both start in row 1. The
    // missing name drops the "Estate of" line, and the count moves up into its place.
    for (char* title : {port_->titles[0], port_->titles[1], port_->titles[2]}) title[0] = '\0';
    const Book book = Write(kReportDeath, 1);
    EXPECT_EQ(book.Find("Number of Securities: 1"), "D1");
    EXPECT_EQ(book.Find("Date of Death: 03/10/2023"), "A1");
}

TEST_F(ExportXlsx, CostBasisWithoutAsOfModeHasOnlyTheProcessingDate) {
    for (char* title : {port_->titles[0], port_->titles[1], port_->titles[2]}) title[0] = '\0';
    // In this mode the left block has one line, while the right one has two, the name and the
    // count. The longer block decides: rows 1 and 2 are used, row 3 is empty and the column
    // headings come in row 4. With the as-of mode set further down, the as-of date takes the first
    // row instead.
    port_->date_mode = kDateModePricing;
    Book book = Write(kReportBasis, 1);
    EXPECT_EQ(book.Find("Processing Date: 06/17/2024"), "A1");
    EXPECT_EQ(book.Find("Price"), "D4") << "one empty row below the two-line right block";
    EXPECT_EQ(book.Find("Security Value"), "E4");
    port_->date_mode = kDateModeAsOf;
    book = Write(kReportBasis, 1);
    EXPECT_EQ(book.Find("As-of Date: 03/10/2023"), "A1");
}

TEST_F(ExportXlsx, HeadingsOfEachLayoutAndReportType) {
    // A row names just the headings worth checking, not the whole layout. The columns close up
    // when a report type lacks one: in the full layout the date of death has accruals in H and the
    // value in I, while the distribution has no accruals and its value moves to H.
    const struct Row {
        ReportType type;
        int full;
        std::vector<std::pair<std::string, std::string>> cells;  // heading, column letter
    } rows[] = {
        {kReportDeath,
         1,
         {{"Shares or Par", "B"},
          {"Security Description", "C"},
          {"High/Ask", "D"},
          {"Low/Bid", "E"},
          {"Mean and/or\nAdjustments", "G"},
          {"Div and Int\nAccruals", "H"},
          {"Security Value", "I"}}},
        {kReportDistribution, 1, {{"Mean", "G"}, {"Security Value", "H"}}},
        {kReportAppraisal,
         1,
         {{"Close", "D"}, {"Indicated\nIncome", "E"}, {"Security Value", "F"}}},
        {kReportDeath,
         0,
         {{"Identifier", "B"},
          {"Shares or Par", "C"},
          {"Security Description", "D"},
          {"Mean", "E"},
          {"Accruals", "F"},
          {"Security Value", "G"}}},
        {kReportAppraisal, 0, {{"Indicated\nIncome", "E"}, {"Security Value", "F"}}},
        {kReportBasis, 0, {{"Security Description", "D"}, {"Security Value", "G"}}},
        {kReportGift, 0, {{"Mean", "E"}, {"Security Value", "G"}}},
    };
    for (const Row& row : rows) {
        const Book book = Write(row.type, row.full);
        for (const auto& [heading, column] : row.cells) {
            // The row is left open, since it depends on the heading block, and one letter is
            // enough as the columns stay below Z. A heading that is not found gives an empty text,
            // which fails the comparison with the column instead of throwing.
            const std::string ref = book.Find(heading);
            EXPECT_EQ(ref.substr(0, 1), column) << row.type << "/" << row.full << " " << heading;
        }
        if (row.type == kReportBasis) {
            EXPECT_EQ(book.Find("Mean"), "") << "type 4 has no mean heading";
            EXPECT_EQ(book.Find("Accruals"), "");
        }
    }
}

TEST_F(ExportXlsx, GiftBasisColumnsOnlyWhenALotHasItsOwnBasis) {
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(port_.get(), 1, &lot), kStatusOk);
    // The basis date equals the date of the gift and no basis amount is set, so the lot has no
    // basis of its own and the columns must stay away.
    lot->basis_date = port_->date;
    Book book = Write(kReportGift, 1);
    EXPECT_EQ(book.Find("Basis\nValue"), "");
    EXPECT_EQ(book.Find("Date of Gift: 03/10/2023"), "A1");
    Str_Copy(lot->gift_basis, "1500.25", sizeof lot->gift_basis);
    lot->basis_date = Day(2020, 5, 1);
    book = Write(kReportGift, 1);
    const std::string heading = book.Find("Basis\nValue");
    // Stops the case if the heading is missing, because substr(1) on an empty reference would
    // throw.
    ASSERT_EQ(heading.substr(0, 1), "D");
    const std::string row = heading.substr(1);
    // Column headings take two rows, so the first lot is two rows below the start of its heading,
    // as with B8 and A10 in the date of death report.
    const int lot_row = std::stoi(row) + 2;
    const xlsx_test::Cell* value = book.At("D" + std::to_string(lot_row));
    ASSERT_NE(value, nullptr);
    // The cell stores the plain number and leaves the thousands separator to the cell format, so
    // it is shown as 1,500.25 and can still be calculated with.
    EXPECT_EQ(value->text, "1500.25");
    EXPECT_EQ(value->format, "#,##0.00");
    EXPECT_EQ(book.Find("05/01/2020"), "E" + std::to_string(lot_row));
    // With one lot the total equals that lot's basis. It sits in the same column D, and its format
    // adds the dollar sign.
    const std::string total = book.Find("Total Basis:");
    ASSERT_EQ(total.substr(0, 1), "B");
    const xlsx_test::Cell* sum = book.At("D" + total.substr(1));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->text, "1500.25");
    EXPECT_EQ(sum->format, "$#,##0.00");
}

TEST_F(ExportXlsx, TextsThatLookLikeFormulasStayText) {
    Str_Copy(port_->name, "Smith & \"Sons\"", sizeof port_->name);
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(port_.get(), 1, &lot), kStatusOk);
    Str_Copy(lot->description, "=1+2", sizeof lot->description);
    // The note is held in Latin-1 and the workbook in UTF-8, so the single byte E9 has to come
    // back as the two bytes C3 A9.
    Str_Copy(port_->note, "=HYPERLINK(\"http://x\")\nCaf\xE9", sizeof port_->note);
    for (const int full : {1, 0}) {
        const Book book = Write(kReportDeath, full);
        EXPECT_NE(book.Find("Estate of: Smith & \"Sons\""), "") << full;
        if (full) {
            EXPECT_NE(book.Find("=1+2"), "");
            EXPECT_NE(book.Find("=HYPERLINK(\"http://x\")\nCaf\xC3\xA9"), "");
            EXPECT_NE(book.Find("Portfolio Endnotes"), "");
        }
        // Looks at every cell in both layouts, so a text that became a formula is caught even
        // where no Find() asks for it.
        for (const auto& [ref, cell] : book.cells) EXPECT_NE(cell.kind, 'f') << ref;
    }
}

TEST_F(ExportXlsx, ZeroSharesShowOnlyTheNoSharesLine) {
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(port_.get(), 1, &lot), kStatusOk);
    // The lot keeps its number, but the shares cell in B is left out altogether rather than
    // written as 0, and the line that replaces the values follows one row below in the description
    // column.
    Str_Copy(lot->death.shares, "0", sizeof lot->death.shares);
    const Book book = Write(kReportDeath, 1);
    const std::string first = book.Find("1)");
    ASSERT_FALSE(first.empty());
    const int row = std::stoi(first.substr(1));
    EXPECT_EQ(book.Find("No shares on valuation date"), "C" + std::to_string(row + 1));
    EXPECT_EQ(book.At("B" + std::to_string(row)), nullptr) << "no shares cell";
}

TEST_F(ExportXlsx, DisclaimersInHeaderFooterAreEscapedAndCut) {
    // A single ampersand would start a code in a page header, so the one in the text is doubled
    // first and each of the two is then escaped for XML. {{NEWLINE}} becomes a line break.
    ASSERT_EQ(Setting_SetString("Report", "Disclaim.Head", "A & B{{NEWLINE}}C"), 1);
    // Longer than the 255 characters that Excel allows in a header or footer. The page number part
    // takes 13 of them, so at most 242 of these 300 can remain.
    ASSERT_EQ(Setting_SetString("Report", "Disclaim.Bottom", std::string(300, 'x').c_str()), 1);
    ASSERT_EQ(Setting_SetString("Report", "Disclaim.Top", "Top{{NEWLINE}}text"), 1);
    const Book book = Write(kReportDeath, 1);
    EXPECT_NE(book.sheet_xml.find("<oddHeader>A &amp;&amp; B\nC\n\n</oddHeader>"),
              std::string::npos)
        << book.sheet_xml;
    const size_t start = book.sheet_xml.find("<oddFooter>");
    const size_t stop = book.sheet_xml.find("</oddFooter>");
    ASSERT_NE(start, std::string::npos);
    // The 11 is the length of the opening tag. Escaping is undone before the length is measured,
    // because the limit counts characters of the text and not of its XML form.
    std::string footer = book.sheet_xml.substr(start + 11, stop - start - 11);
    for (size_t at = 0; (at = footer.find("&amp;", at)) != std::string::npos; ++at) {
        footer.replace(at, 5, "&");
    }
    EXPECT_LE(footer.size(), 255u);
    // The cut has to come out of the disclaimer: the page number must survive it whole.
    EXPECT_NE(footer.find("\n\n&CPage &P\n\n"), std::string::npos) << footer;
    // Unlike the other two, this disclaimer is written into a cell of the sheet, where its line
    // break is kept.
    EXPECT_NE(book.Find("Top\ntext"), "");
}

TEST_F(ExportXlsx, SiblingProgramsSayPortfolioOf) {
    ASSERT_EQ(Appl_SetIdentity(kApplGift, "Brismel Gift", "Brismel", "9.2.0", "9.2", "", nullptr,
                               "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              kStatusOk);
    const Book book = Write(kReportGift, 0);
    // Both wordings are looked up, so the gift program has to replace the line and not add a
    // second one.
    EXPECT_NE(book.Find("Portfolio of: Fixture Estate"), "");
    EXPECT_EQ(book.Find("Estate of: Fixture Estate"), "");
}

// The gift program notes a lot's own basis in the workbook only: the printed report of the
// same portfolio and dates leaves the note out.
TEST_F(ExportXlsx, GiftLotBasisNotedInTheWorkbookNotInThePrintedReport) {
    ASSERT_EQ(Appl_SetIdentity(kApplGift, "Brismel Gift", "Brismel", "9.2.0", "9.2", "", nullptr,
                               "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              kStatusOk);
    PortLot* lot = nullptr;
    ASSERT_EQ(Port_FindLot(port_.get(), 1, &lot), kStatusOk);
    Str_Copy(lot->gift_basis, "1500", sizeof lot->gift_basis);
    lot->basis_date = Day(2020, 5, 1);
    // Made from the two fields above: "1500" gains the dollar sign, the separator and two
    // decimals, and the date is written month first.
    const std::string note = "Lot basis: $1,500.00 as-of 05/01/2020";

    const Book book = Write(kReportGift, 1);
    EXPECT_NE(book.Find(note), "") << "the workbook notes the basis";

    QueryJob job{};
    job.report_type = kReportGift;
    job.portfolio = port_.get();
    // Takes the dates from the same portfolio and report type as the workbook, so the two outputs
    // differ in nothing but their form.
    ASSERT_EQ(Report_GetDates(&job.date1, &job.date2, kReportGift, port_.get()), kStatusOk);
    ASSERT_EQ(Layouts_InstallDefaults(LayoutSet::kBasic), kStatusOk);
    List* pages = nullptr;
    // The result is kept and checked only after the pages are freed, because a failing ASSERT
    // leaves the test at once and would leak them.
    const StatusCode built = Report_Generate(&pages, &job);
    std::string text;
    if (built == kStatusOk) (void)Report_WriteText(pages, &text, 0);
    Report_FreePages(&pages);
    ASSERT_EQ(built, kStatusOk) << Status_GetText(kStatusAppError);
    // Shows that the lot did reach the printed report, so the missing note is not just the sign of
    // an empty text.
    EXPECT_NE(text.find("INTL BUSINESS MACHINES"), std::string::npos) << text;
    EXPECT_EQ(text.find("Lot basis"), std::string::npos) << text;

    // A basis text that is not wholly a number gives no basis and no note.
    Str_Copy(lot->gift_basis, "1,500", sizeof lot->gift_basis);
    const Book unread = Write(kReportGift, 1);
    // Searches for the start of the note instead of the full text, so a note with a wrongly read
    // amount such as $1.00 would be found too.
    for (const auto& [ref, cell] : unread.cells) {
        EXPECT_EQ(cell.text.find("Lot basis"), std::string::npos) << ref << ": " << cell.text;
    }
}

TEST_F(ExportXlsx, RefusedReportTypesAndPaths) {
    EXPECT_EQ(Export_WriteXlsx(path_.c_str(), port_.get(), kReportResearchDeath, 1),
              kStatusBadArgument);
    EXPECT_EQ(Export_WriteXlsx(nullptr, port_.get(), kReportDeath, 1), kStatusBadArgument);
    // The folder in this path does not exist, so opening the file fails after the arguments have
    // been accepted. That is why the status differs from the two calls above.
    const std::string nowhere = path_ + ".missing/book.xlsx";
    EXPECT_EQ(Export_WriteXlsx(nowhere.c_str(), port_.get(), kReportDeath, 1), kStatusAppError);
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Could not open Excel file to write data");
}

// Only a mortgage-backed security has the pool line; a bond that carries pool fields has none.
TEST_F(ExportXlsx, PoolLineOnlyForMortgageBackedSecurities) {
    for (const int type : {kSecTypeCorporateBond, kSecTypeMortgageBacked}) {
        SCOPED_TRACE(type);
        // The type is changed both in the securities already listed and in the record stored next,
        // so the two cannot disagree about it.
        for (Qsip* r : List_Items<Qsip>(port_->securities)) r->sec_type = type;
        qmk_test::StoreRecord(port_->securities, "IBM", port_->date, [&](Qsip& r) {
            r.sec_type = type;
            r.currency = kCurrencyUsd;
            r.price.currency = kCurrencyUsd;
            r.price.last = {port_->date, 101, 99, 0, 0, 0};
            r.maturity_date = Day(2030, 1, 15);
            r.rate = 5.125;
            // The pool type and the factor are filled in for both rounds, which leaves the
            // security type as the only thing that can decide about the line.
            r.pool_type = 1;
            r.factors[0] = 0.5;
        });
        const Book book = Write(kReportDeath, 1);
        bool pool_line = false;
        for (const auto& [ref, c] : book.cells) {
            pool_line = pool_line || c.text.find("Fact: ") != std::string::npos;
        }
        EXPECT_EQ(pool_line, type == kSecTypeMortgageBacked);
    }
}

}  // namespace
