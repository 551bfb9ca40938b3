// What the import readers share: the custom formats' header lines, the exact dates of the import
// boundary and the file names a file's content gives.
#include "reports/import_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/portfolio.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/import_formats.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::DayText;
using engine_test::EstateEngineTest;
using engine_test::Port;

// Calls the shared import helpers directly instead of importing a whole file. Run writes a text to
// disk, gives a header reader a job built around it, and reports the status and the first line the
// reader left over. The header tests combine that with the date, name and path stored in the
// portfolio, to show both what was taken and where the holdings begin. The remaining tests pass
// texts straight to the date, share and identifier helpers.
class ImportSupportTest : public EstateEngineTest {
protected:
    void SetUp() override {
        EstateEngineTest::SetUp();
        folder_ = qmk_test::MakeTempDir("import_support");
    }
    // Runs the reader on a file of that text with the portfolio in <folder>/portfolios; the
    // status, and in *next the line after what the reader took ("<end>" for none).
    StatusCode Run(StatusCode (*reader)(ImportJob*), const std::string& text, Portfolio* port,
                   std::string* next) {
        // One name for all runs; each call overwrites the previous text.
        const std::string path = folder_ + "/header.txt";
        // Binary mode keeps "\r\n" and "\n" as the test wrote them. The temporary stream closes at
        // the end of the statement, so the text is on disk before fopen reads it.
        std::ofstream(path, std::ios::binary) << text;
        // The path is set before the reader runs, because a header may replace the file name in
        // it. The title "estate" afterwards means that the header gave none.
        Str_Copy(port->path, (folder_ + "/portfolios/estate.qmk").c_str(), sizeof port->path);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void.
        EXPECT_NE(file, nullptr);
        ImportLines lines(file);
        // Filled by position, so the values must follow the order of ImportJob's members. The job
        // points to lines and path, which both outlive the reader's call.
        ImportJob job{&lines, path.c_str(), "estate", port, nullptr, 1, 1000, {}, 0, {}};
        const StatusCode status = reader(&job);
        // Asked for after the reader and before fclose, as the lines come from the open file.
        const char* after = lines.Next();
        *next = after ? after : "<end>";
        std::fclose(file);
        return status;
    }

    std::string folder_;
};

// Each setting is judged by what it takes from the first line. "None" and an unknown word leave
// the line for the holdings, "Skip" drops it, and the others store its parts. With an empty file,
// the settings that expect a header return kStatusBadArgument.
TEST_F(ImportSupportTest, HeaderSettingChoosesTheHeaderLine) {
    // The same line is split in two ways. "Date & Name" makes everything after the date the name,
    // "ESTATEFILE Estate of Smith"; "Date, File & Name" takes ESTATEFILE as the file title and
    // only the rest as the name. The trailing blanks are dropped in both.
    const std::string file = "12/31/2023 ESTATEFILE Estate of Smith  \r\n037833100 10\r\n";
    const struct Row {
        const char* header;  // "Import"/"Header"
        std::string text;
        StatusCode status;
        const char* date;
        const char* file_title;
        const char* name;
        // The line left for the holdings. "Date & Name" with only a date stores nothing but still
        // uses up the line, while "Date, File & Name" with "1/2/24 JONES" keeps date and file
        // without a name.
        const char* next;
    } rows[] = {
        {"None", file, kStatusOk, "", "estate", "", "12/31/2023 ESTATEFILE Estate of Smith  "},
        {"Unknown", file, kStatusOk, "", "estate", "", "12/31/2023 ESTATEFILE Estate of Smith  "},
        {"Skip", file, kStatusOk, "", "estate", "", "037833100 10"},
        {"Skip", "", kStatusBadArgument, "", "estate", "", "<end>"},
        {"Date & Name", file, kStatusOk, "2023-12-31", "estate", "ESTATEFILE Estate of Smith",
         "037833100 10"},
        {"Date & Name", "12/31/2023\n", kStatusOk, "", "estate", "", "<end>"},
        {"Date & Name", "", kStatusBadArgument, "", "estate", "", "<end>"},
        {"File & Name", "SMITH01 Estate of Smith \n1\n", kStatusOk, "", "SMITH01",
         "Estate of Smith", "1"},
        {"File & Name", "SMITH01\n1\n", kStatusOk, "", "estate", "", "1"},
        {"File & Name", "", kStatusBadArgument, "", "estate", "", "<end>"},
        {"Date, File & Name", file, kStatusOk, "2023-12-31", "ESTATEFILE", "Estate of Smith",
         "037833100 10"},
        {"Date, File & Name", "1/2/24 JONES\n", kStatusOk, "2024-01-02", "JONES", "", "<end>"},
        {"Date, File & Name", "", kStatusBadArgument, "", "estate", "", "<end>"},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(Setting_SetString("Import", "Header", row.header), 1);
        // A new portfolio for each row, so that an expected empty date or name cannot be hidden by
        // the row before.
        Port port;
        std::string next;
        EXPECT_EQ(Run(&Import_ReadHeader, row.text, port.get(), &next), row.status) << row.header;
        EXPECT_EQ(DayText(port->date), row.date) << row.header;
        EXPECT_STREQ(Path_GetTitle(port->path), row.file_title) << row.header;
        EXPECT_STREQ(port->name, row.name) << row.header;
        EXPECT_EQ(next, row.next) << row.header;
    }
}

// The word after the date becomes the portfolio's file name and comes from the imported file, so
// path separators, ".." and an absolute path in it must not move the portfolio elsewhere.
TEST_F(ImportSupportTest, FileNamesFromTheFileStayInsideThePortfolioFolder) {
    const std::string inside = folder_ + "/portfolios";
    for (const char* word : {"../../etc/passwd", "..", "/tmp/x", "a\\..\\b"}) {
        Port port;
        std::string next;
        ASSERT_EQ(Run(&Import_ReadDateFileName, std::string("1/1/2024 ") + word + " Name\n",
                      port.get(), &next),
                  kStatusOk);
        // Compares the folder exactly, so a subfolder would fail as well.
        EXPECT_STREQ(Path_GetFolder(port->path), inside.c_str()) << word;
        EXPECT_EQ(Path_IsInside(inside.c_str(), port->path), 1) << word;
    }
}

// A day the month does not have gives no date rather than rolling over: 02/30/2024 must not become
// 1 March. 2/29/2024 stays valid because 2024 is a leap year.
TEST_F(ImportSupportTest, ImpossibleDatesAreNoDateInsteadOfTheNextMonth) {
    const struct Row {
        const char* text;
        int layout;
        const char* want;
    } rows[] = {
        {"02/30/2024", kDateMDY, ""},          {"2/29/2024", kDateMDY, "2024-02-29"},
        {"13/1/2024", kDateMDY, ""},           {"04312024", kDateMmddyyyy, ""},
        {"093024", kDateMmddyy, "2024-09-30"}, {"", kDateMDY, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DayText(Import_ParseDate(row.text, row.layout)), row.want) << row.text;
    // In a header line the lines after it are still read.
    Port port;
    std::string next;
    EXPECT_EQ(Run(&Import_ReadDateName, "02/30/2024 Estate\n037833100 1\n", port.get(), &next),
              kStatusOk);
    // 0 stands for no date. The name behind the bad date is still taken, and the holdings line is
    // next.
    EXPECT_EQ(port->date, 0);
    EXPECT_STREQ(port->name, "Estate");
    EXPECT_EQ(next, "037833100 1");
}

TEST_F(ImportSupportTest, SharesAndTextHelpers) {
    EXPECT_EQ(Import_MakeShares("  17"), "17");
    EXPECT_EQ(Import_MakeShares(" 1,234,567.25 "), "1234567.25");
    // The shares a lot stores: the file's number exactly, or no lot when it cannot hold it.
    const struct Exact {
        const char* text;
        // False when the number cannot be stored exactly; such a row's want is not compared.
        // 10000000000 fits, with one more zero it does not, and an exponent is written out: 1.5E-2
        // becomes 0.015.
        bool fits;
        const char* want;
    } exact[] = {
        {"1234.5000", true, "1234.5"},
        {"  17", true, "17"},
        {"+0100.50", true, "100.5"},
        {"-5", true, "-5"},
        {"0", true, "0"},
        {"x", true, "x"},  // no number: the import makes it 1
        {"", true, ""},
        {"1e3", true, "1000"},
        {"1.5E-2", true, "0.015"},
        {"10000000000", true, "10000000000"},
        {"0.123456789", true, "0.123456789"},
        {"100000000000", false, ""},
        {"123456789012", false, ""},
        {"0.0000123456789", false, ""},
        {"1e400", false, ""},
    };
    for (const Exact& row : exact) {
        std::string shares;
        EXPECT_EQ(Import_ExactShares(row.text, &shares), row.fits) << row.text;
        if (row.fits) {
            EXPECT_EQ(shares, row.want) << row.text;
        }
    }
    // Moves the decimal point two places and drops zeros no longer needed: 0.001 gives 0.1, not
    // 000.1.
    EXPECT_EQ(Import_TimesHundred("1.2345"), "123.45");
    EXPECT_EQ(Import_TimesHundred("5"), "500");
    EXPECT_EQ(Import_TimesHundred("0.001"), "0.1");
    const struct Row {
        const char* text;
        // The number of last digits that form the fraction. With 3, "5" is filled up to 0.005 and
        // "00001234567" becomes 00001234.567, leading zeros kept. A text that already has a point,
        // like 12.5, stays as it is.
        int decimals;
        const char* want;
    } implied[] = {
        {"12345", 2, "123.45"},
        {"123", 2, "1.23"},
        {"12", 2, "0.12"},
        {"5", 3, "0.005"},
        {"  1234", 0, "1234"},
        {"00001234567", 3, "00001234.567"},
        {"", 2, ""},
        {"12.5", 2, "12.5"},
    };
    for (const Row& row : implied)
        EXPECT_EQ(Import_ImpliedDecimals(row.text, row.decimals), row.want) << row.text;
    EXPECT_TRUE(Import_IsDigitsAndPoints("1234.5"));
    EXPECT_FALSE(Import_IsDigitsAndPoints(""));
    EXPECT_FALSE(Import_IsDigitsAndPoints("12A"));
    EXPECT_EQ(Import_TrimRight("a b  "), "a b");
    // The second argument is a set of characters, not a text to find: comma and blank each go,
    // although ", " never occurs here.
    EXPECT_EQ(Import_Remove("1,234 567", ", "), "1234567");
}

// The check digit of 037833100 by the CUSIP rule: double every second of the first eight digits
// and add the digits of the results, 0+6+7+7+3+6+1+0 = 30, so the ninth must be 0 and a final 1 is
// refused.
TEST_F(ImportSupportTest, ValidIdentifierTable) {
    const struct Row {
        const char* identifier;
        bool valid;
    } rows[] = {
        {"037833100", true},   // a CUSIP with its check digit
        {"037833101", false},  // the wrong check digit
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Import_IsValidIdentifier(row.identifier), row.valid) << row.identifier;
}

}  // namespace
