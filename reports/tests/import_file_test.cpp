// The import dispatcher: line access, the estate scan, the shares rule and the first readers.
#include "reports/import_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/portfolio.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/exchange_types.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::DayText;
using engine_test::EstateEngineTest;
using engine_test::Port;

// Gives each test a temporary folder for its import files and turns scan results and lots into
// plain strings, so that a whole outcome can be compared in one EXPECT_EQ.
class ImportFileTest : public EstateEngineTest {
protected:
    // The base set-up runs first. The portfolio folder is set below the temporary one, so the
    // paths that imports put into a portfolio can be predicted from folder_.
    void SetUp() override {
        EstateEngineTest::SetUp();
        folder_ = qmk_test::MakeTempDir("import");
        ASSERT_EQ(Setting_SetString("File", "Path", (folder_ + "/portfolios").c_str()), 1);
    }
    // Binary mode keeps \r\n and byte order marks exactly as the test spells them. The unnamed
    // stream closes at the end of its statement, so the file is complete before its path is handed
    // out.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Folds a failure into a one-element list such as "ERROR -2 Nothing found to import", which
    // lets good and failing scans share one table. A failed scan must also leave the list pointer
    // null.
    std::vector<std::string> Scan(const std::string& path, int code) {
        List* list = nullptr;
        const StatusCode status = Import_ScanFile(path.c_str(), code, &list);
        if (status != kStatusOk) {
            EXPECT_EQ(list, nullptr);
            return {"ERROR " + std::to_string(status) + " " + Status_GetText(status)};
        }
        // The names are copied into strings before List_Free, because the pointers taken from the
        // list must not be used after it.
        std::vector<std::string> names;
        for (const char* name : List_Items<const char>(list)) names.emplace_back(name);
        List_Free(&list);
        return names;
    }
    // The lots as "identifier shares", one a string.
    static std::vector<std::string> Lots(Portfolio* portfolio) {
        // The lot number comes first in each string, so the tests also pin the numbering. A lot
        // without an identifier shows as two blanks in a row, as in "2  25.5".
        std::vector<std::string> lots;
        for (const PortLot* lot : List_Items<const PortLot>(portfolio->lots))
            lots.push_back(std::to_string(lot->number) + " " + lot->identifier + " " +
                           lot->death.shares);
        return lots;
    }

    std::string folder_;
};

using Texts = std::vector<std::string>;

// Indexes count from 0. Each delimiter ends a field, even a repeated blank: "a  b" holds "a", ""
// and "b". Quotes protect delimiters and are dropped, and trailing blanks go too. An index past
// the last field gives the same empty text as an empty field, so a caller cannot tell the two
// apart.
TEST_F(ImportFileTest, GetFieldSplitsByTheDelimiterOutsideQuotes) {
    const struct Row {
        const char* line;
        int index;
        int delimiter;
        const char* want;
    } rows[] = {
        {"037833100,\"Apple, Inc.\",100", 1, kImportComma, "Apple, Inc."},
        {"037833100,\"Apple, Inc.\",100", 2, kImportComma, "100"},
        {"a,,c", 1, kImportComma, ""},
        {"a,,c", 2, kImportComma, "c"},
        {"a,b", 5, kImportComma, ""},
        {"a b,c", 0, kImportComma, "a b"},
        {"a\tb c\td", 1, kImportTab, "b c"},
        {"a\t\tb", 2, kImportTab, "b"},
        {"a b,c d", 1, kImportBlank, "b,c"},
        {"a  b", 2, kImportBlank, "b"},
        {"a b,c", 2, kImportCommaOrBlank, "c"},
        {"\"x y\" 5", 1, kImportCommaOrBlank, "5"},
        {"\"x y\" 5", 0, kImportCommaOrBlank, "x y"},
        {"a,b   ", 1, kImportComma, "b"},
        {"a,b, ", 2, kImportComma, ""},
        {"", 0, kImportComma, ""},
    };
    for (const Row& row : rows) {
        // data() hands over a writable buffer, so every row works on its own copy of the constant
        // text.
        std::string line = row.line;
        EXPECT_STREQ(Import_GetField(line.data(), row.index, row.delimiter), row.want)
            << row.line << " #" << row.index << " d" << row.delimiter;
    }
    // A field longer than the buffer is cut, never overrun.
    std::string line(600, 'x');
    // With no delimiter in 600 characters the whole line is one field, and exactly kImportFieldMax
    // characters of it must come back. The check needs that limit to stay below 600.
    EXPECT_EQ(std::string(Import_GetField(line.data(), 0, kImportComma)).size(),
              static_cast<size_t>(kImportFieldMax));
}

// The start counts from 0 and the length is clipped at the end of the text: start 8, length 5
// gives "89". A start at or past the end, or below 0, gives an empty text; -1 is not moved up to
// 0.
TEST_F(ImportFileTest, GetColumnTakesAtMostTheLengthFromTheStart) {
    EXPECT_STREQ(Import_GetColumn("0123456789", 2, 3), "234");
    EXPECT_STREQ(Import_GetColumn("0123456789", 8, 5), "89");
    EXPECT_STREQ(Import_GetColumn("0123456789", 10, 5), "");
    EXPECT_STREQ(Import_GetColumn("0123", 40, 5), "");
    EXPECT_STREQ(Import_GetColumn("0123", -1, 5), "");
}

// Only the first three commas separate fields, so the unquoted "1,500" stays whole as the shares,
// without its trailing blanks. The stars stay part of the name.
TEST_F(ImportFileTest, ParseFidelityLine) {
    FidelityLine parts;
    ASSERT_TRUE(Import_ParseFidelityLine("******SMITH JOHN,01/15/2024,037833100,1,500   ", &parts));
    EXPECT_STREQ(parts.name, "******SMITH JOHN");
    EXPECT_STREQ(parts.date, "01/15/2024");
    EXPECT_STREQ(parts.cusip, "037833100");
    EXPECT_STREQ(parts.shares, "1,500");
    // Too few fields, or shares of 128 digits, refuse the whole line. An overlong name or CUSIP is
    // milder: the line still parses and just that field comes back empty, as the 27-character name
    // and the 10-digit CUSIP below show.
    EXPECT_FALSE(Import_ParseFidelityLine("a,b", &parts));
    EXPECT_FALSE(Import_ParseFidelityLine(("a,b,c," + std::string(128, '9')).c_str(), &parts));
    ASSERT_TRUE(
        Import_ParseFidelityLine("A NAME LONGER THAN 24 CHARS,1/1/2024,1234567890,5", &parts));
    EXPECT_STREQ(parts.name, "");
    EXPECT_STREQ(parts.cusip, "");
    EXPECT_STREQ(parts.date, "1/1/2024");
}

// In code 5 only the starred header lines name an estate: Total lines, a repeated header and the
// overlong name add nothing, and a file without any header is an error. The other formats skip
// blank or short lines, and code -3 also skips the record numbered all zeros. Codes 0 and 9 list
// the file's title, even for an empty file.
TEST_F(ImportFileTest, ScanListsTheEstateNamesOfEachFormat) {
    const std::string fidelity =
        "******SMITH JOHN,01/15/2024,,\r\n"
        "SMITH JOHN,01/15/2024,037833100,100\r\n"
        "******SMITH JOHN Total,,,\r\n"
        "******DOE JANE,02/01/2024,,\r\n"
        "DOE JANE,02/01/2024,594918104,0\r\n"
        "******DOE JANE Total,,,\r\n"
        "******SMITH JOHN,01/15/2024,,\r\n"
        "******A NAME FAR LONGER THAN 24,01/15/2024,,\r\n";
    const struct Row {
        int code;
        std::string text;
        Texts want;
    } rows[] = {
        {5, fidelity, {"SMITH JOHN", "DOE JANE"}},
        {5, "SMITH JOHN,01/15/2024,037833100,100\n", {"ERROR -2 Nothing found to import"}},
        {7, "ACCT0001   x\nACCT0001   y\nACCT02     z\n", {"ACCT0001", "ACCT02"}},
        {11, "\"TRUST A\",x,1\nB,y\n  \n", {"TRUST A", "B"}},
        {21, "0001 ESTATE OF JONES" + std::string(21, ' ') + "20240101\nX\n", {"ESTATE OF JONES"}},
        {-3,
         "000000001  BROWN TRUST                     rest\n000000000  ZERO\n12345\n",
         {"BROWN TRUST"}},
        {0, "anything\n", {"holdings"}},
        {9, "", {"holdings"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Scan(Write("holdings.csv", row.text), row.code), row.want) << row.code;
    // The rest of the message comes from the system, so only the start is compared: rfind with
    // position 0 returns 0 exactly when the text begins with the prefix.
    EXPECT_EQ(Scan(folder_ + "/missing.csv", 0)[0].rfind("ERROR -1 ", 0), 0u);
}

// More estates than the file's size promises, coming back out of order, names that begin
// other names ("K1", "K10", "K100"): each listed once, in order of first appearance.
TEST_F(ImportFileTest, ScanListsEachOfManyEstatesOnceInOrderOfFirstAppearance) {
    // 7919 and 1000 share no factor, so the first 1000 lines give every number from 0 to 999 once,
    // in scattered order (K0, K919, K838), and the other 2000 lines repeat that sequence twice.
    constexpr int kLines = 3000;
    constexpr int kEstates = 1000;
    std::string text;
    Texts want;
    for (int n = 0; n < kLines; ++n) {
        const std::string name = "K" + std::to_string(n * 7919 % kEstates);
        // The name is padded to eight columns, the width code 7 takes as the estate. A name above
        // eight characters would make the unsigned subtraction wrap; the longest here is "K999".
        text += name + std::string(8 - name.size(), ' ') + " x\n";
        if (std::find(want.begin(), want.end(), name) == want.end()) want.push_back(name);
    }
    // Guards the generator itself: if the constants changed and no longer reached every estate,
    // the test would stop here instead of passing with fewer names.
    ASSERT_EQ(want.size(), static_cast<std::size_t>(kEstates));
    EXPECT_EQ(Scan(Write("estates.txt", text), 7), want);
}

// Shares come out without thousands separators and trailing zeros, so "1,234.50" becomes 1234.5.
// Zero and empty both become 1, a negative number is kept, and a text that only starts like a
// number, such as 12abc, gives no lot.
TEST_F(ImportFileTest, SharesBecomeNumbersZeroOrEmptyOneAndWordsOrJunkNoLot) {
    const struct Row {
        const char* shares;
        const char* want;
    } rows[] = {
        {"100", "100"},
        {"\"1,234\"", "1234"},
        {"123456789", "123456789"},
        {"0.123456789", "0.123456789"},
        {"\"1,234.50\"", "1234.5"},
        {"0", "1"},
        {"", "1"},
        {"abc", ""},
        {"12abc", ""},
        {" 7.125 ", "7.125"},
        {"0.00000001", "0.00000001"},
        {"-5", "-5"},
        {"nan", ""},
        {".", ""},
        {"1-2", ""},
    };
    std::string text;
    // Rows whose shares contain a comma carry their own quotes, since the comma would otherwise
    // end the field.
    for (const Row& row : rows) text += std::string("037833100,") + row.shares + "\n";
    Port port;
    ASSERT_EQ(
        Import_ReadFile(Write("h.csv", text).c_str(), nullptr, 0, nullptr, port.get(), nullptr),
        kStatusOk);
    // A word is no holding; digits that are no number a refused holding: neither gives a lot.
    Texts want;
    // A row without a lot uses up no number: seven lots come before "abc" and "12abc", and 7.125
    // follows them as number 8.
    for (const Row& row : rows)
        if (*row.want) want.push_back(std::to_string(want.size() + 1) + " 037833100 " + row.want);
    EXPECT_EQ(Lots(port.get()), want);
}

// The eight characters 03783310 are completed with their check digit 0 to 037833100, and ZZZZZZZZZ
// gives no lot without failing the import. With no estate given, the portfolio path takes the
// title of the import file.
TEST_F(ImportFileTest, CusipSharesValidatesAndAddsTheCheckDigit) {
    Port port;
    const std::string path =
        Write("estate.txt", "03783310,\"1,234\"\r\n594918104,0\r\nZZZZZZZZZ,5\r\n\r\n");
    ReportType type = kReportDeath;
    ASSERT_EQ(Import_ReadFile(path.c_str(), nullptr, 0, nullptr, port.get(), &type), kStatusOk);
    EXPECT_EQ(Lots(port.get()), (Texts{"1 037833100 1234", "2 594918104 1"}));
    EXPECT_EQ(std::string(port->path), folder_ + "/portfolios/estate.qmk");
}

// The limit is inclusive: three lines with a maximum of 3 succeed, and the fourth fails the import
// but leaves the first three lots in the portfolio. The two calls use codes 0 and 9, so more than
// one format is held to it.
TEST_F(ImportFileTest, LotMaximumStopsWithTheLotsReadSoFar) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 3), 1);
    const std::string three = "037833100,1\n594918104,2\n459200101,3\n";
    Port full;
    EXPECT_EQ(
        Import_ReadFile(Write("a.csv", three).c_str(), nullptr, 0, nullptr, full.get(), nullptr),
        kStatusOk);
    EXPECT_EQ(Lots(full.get()).size(), 3u);
    Port over;
    EXPECT_EQ(Import_ReadFile(Write("b.csv", three + "037833100,4\n").c_str(), nullptr, 9, nullptr,
                              over.get(), nullptr),
              kStatusAppError);
    // The text behind kStatusAppError depends on the latest failure, so it has to be read before
    // another import runs.
    EXPECT_STREQ(Status_GetText(kStatusAppError), "Too many identifiers to import into the grid");
    EXPECT_EQ(Lots(over.get()).size(), 3u);
}

// New numbers start above the highest one present, not at the count of lots: after 1 and 5 come 6
// and 7, and the gap stays open. An identifier that is already there gets a second lot instead of
// being merged.
TEST_F(ImportFileTest, LotsReadIntoAPortfolioWithLotsNumberAboveThemAll) {
    Port port;
    port.AddLot(1, "037833100");
    port.AddLot(5, "594918104");
    ASSERT_EQ(Import_ReadFile(Write("more.csv", "459200101,3\n037833100,4\n").c_str(), nullptr, 0,
                              nullptr, port.get(), nullptr),
              kStatusOk);
    EXPECT_EQ(Lots(port.get()),
              (Texts{"1 037833100 100", "5 594918104 100", "6 459200101 3", "7 037833100 4"}));
}

// The first line is 1111 characters long before its newline, nearly all of them blanks, yet its
// holding at the start must still be read.
TEST_F(ImportFileTest, LongLinesAreCutAndNeverBecomeASecondLine) {
    // The tail of the long line holds a valid identifier: it must not be read as a line.
    const std::string line = "037833100,5" + std::string(1100, ' ') + "\n594918104,7\n";
    // This overlong line has no holding at all. It must give no lot, and reading must resume right
    // after its newline, so that the holding of 9 shares is found.
    const std::string tail = std::string(1030, 'x') + "\n";
    Port port;
    ASSERT_EQ(Import_ReadFile(Write("long.csv", line + tail + "459200101,9\r\n").c_str(), nullptr,
                              0, nullptr, port.get(), nullptr),
              kStatusOk);
    EXPECT_EQ(Lots(port.get()), (Texts{"1 037833100 5", "2 594918104 7", "3 459200101 9"}));
}

// Reading starts at the header of DOE JANE and ends at her Total line, so the later line with 99
// shares is left out although it bears her name. Lot numbers start at 1 regardless of the estate
// before hers. The header's two-digit year 24 and the lines' 2024 stand for the same date.
TEST_F(ImportFileTest, FidelityReadsOnlyTheChosenEstateUpToItsTotal) {
    const std::string path = Write("fid.csv",
                                   "******SMITH JOHN,01/15/2024,,\n"
                                   "SMITH JOHN,01/15/2024,037833100,100\n"
                                   "******SMITH JOHN Total,,,\n"
                                   "******DOE JANE,2/1/24,,\n"
                                   "DOE JANE,02/01/2024,594918104,0\n"
                                   "DOE JANE,02/01/2024,459200101,25.5\n"
                                   "******DOE JANE Total,,,\n"
                                   "DOE JANE,02/01/2024,037833100,99\n");
    Port port;
    ASSERT_EQ(Import_ReadFile(path.c_str(), "DOE JANE", 5, nullptr, port.get(), nullptr), 0);
    EXPECT_EQ(Lots(port.get()), (Texts{"1 594918104 1", "2 459200101 25.5"}));
    EXPECT_EQ(DayText(port->date), "2024-02-01");
    EXPECT_EQ(std::string(port->path), folder_ + "/portfolios/DOE JANE.qmk");
}

// A code without a reader is a bad argument even though the file exists, while a missing file
// under a valid code is a system error. Callers can tell the two apart by the status.
TEST_F(ImportFileTest, CodesWithoutAReader) {
    const std::string path = Write("x.csv", "037833100,1\n");
    Port port;
    EXPECT_EQ(Import_ReadFile(path.c_str(), nullptr, 23, nullptr, port.get(), nullptr),
              kStatusBadArgument);
    EXPECT_EQ(Import_ReadFile(path.c_str(), nullptr, 77, nullptr, port.get(), nullptr),
              kStatusBadArgument);
    EXPECT_EQ(
        Import_ReadFile((folder_ + "/none.csv").c_str(), nullptr, 0, nullptr, port.get(), nullptr),
        kStatusSystemError);
}

// The estate name becomes part of the portfolio's path, so "../../x" must not lead out of the
// configured folder. Only the folder is compared; the file name it turns into is left open.
TEST_F(ImportFileTest, EstateNamesStayInsideThePortfolioFolder) {
    Port port;
    const std::string path = Write("x.csv", "037833100,1\n");
    ASSERT_EQ(Import_ReadFile(path.c_str(), "../../x", 0, nullptr, port.get(), nullptr), 0);
    EXPECT_STREQ(Path_GetFolder(port->path), (folder_ + "/portfolios").c_str());
}

// A free path comes back unchanged. Otherwise the count starts at 2, because the existing file
// counts as the first, and rises until a name is free.
TEST_F(ImportFileTest, FreePathCountsPastExistingFiles) {
    const std::string first = folder_ + "/Smith.qmk";
    EXPECT_EQ(std::string(Import_FreePath(first.c_str())), first);
    Write("Smith.qmk", "x");
    EXPECT_EQ(std::string(Import_FreePath(first.c_str())), folder_ + "/Smith (2).qmk");
    Write("Smith (2).qmk", "x");
    EXPECT_EQ(std::string(Import_FreePath(first.c_str())), folder_ + "/Smith (3).qmk");
}

}  // namespace

namespace {

using Texts = std::vector<std::string>;

// The debug log of the test, at the import's level, while it lives.
class LogFile {
public:
    // The file is set before the level is raised, so no message is enabled without its
    // destination. The path is passed from the member, which lives as long as the log is in use.
    explicit LogFile(const std::string& path) : path_(path) {
        Log_SetFile(path_.c_str());
        Log_SetLevel(3);
    }
    // Undoes the constructor in reverse order. The log functions take no object, so their state
    // outlives the test, and without this later tests would go on logging into this test's folder.
    ~LogFile() {
        Log_SetLevel(0);
        Log_SetFile(nullptr);
    }
    // Reads the file anew on each call, so the text holds what has been written up to that moment.
    std::string Text() const { return qmk_test::ReadFile(path_); }

private:
    std::string path_;
};

// Neither path may be read as a file, whatever the format. The folder fails with the system's own
// error, the pipe with an application error that names it, and both the import and the scan must
// refuse them.
TEST_F(ImportFileTest, AFolderOrAPipeAsTheFileIsNotFoundOrUnreadable) {
    const std::string folder = folder_ + "/a-folder.csv";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string pipe = folder_ + "/a-pipe.csv";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A sample of formats, among them code 0, whose scan otherwise lists just the file's title: it
    // too must look at what the path is before answering.
    for (const int code : {0, 5, 10, 17, 22, 103}) {
        Port port;
        EXPECT_EQ(Import_ReadFile(folder.c_str(), nullptr, code, nullptr, port.get(), nullptr),
                  kStatusSystemError)
            << code;
        // Checked before the pipe is tried, since the next failure may replace the text.
        EXPECT_STREQ(Status_GetText(kStatusSystemError), "Is a directory") << code;
        // A pipe without a writer would block the open and every read for ever.
        EXPECT_EQ(Import_ReadFile(pipe.c_str(), nullptr, code, nullptr, port.get(), nullptr),
                  kStatusAppError)
            << code;
        EXPECT_EQ(Status_GetText(kStatusAppError), "'" + pipe + "' is not a regular file") << code;
        EXPECT_EQ(List_Count(port->lots), 0);
        // Shared by both failing scans. It must still be null after them, so there is nothing to
        // free.
        List* names = nullptr;
        EXPECT_EQ(Import_ScanFile(folder.c_str(), code, &names), kStatusSystemError) << code;
        EXPECT_EQ(Import_ScanFile(pipe.c_str(), code, &names), kStatusAppError) << code;
        EXPECT_EQ(names, nullptr);
    }
}

TEST_F(ImportFileTest, AByteOrderMarkHidesNeitherTheFirstLotNorTheDateOfDeath) {
    Port cusips;
    // The mark is a string literal of its own because a hex escape takes every hex digit that
    // follows: joined to 037833100, \xBF would run on into the CUSIP.
    ASSERT_EQ(Import_ReadFile(Write("bom.csv",
                                    "\xEF\xBB\xBF"
                                    "037833100,5\r\n594918104,7\r\n")
                                  .c_str(),
                              nullptr, 0, nullptr, cusips.get(), nullptr),
              kStatusOk);
    EXPECT_EQ(Lots(cusips.get()), (Texts{"1 037833100 5", "2 594918104 7"}));
    Port faster;
    // Here the first line is the date of death; a mark left in front of it would spoil the date
    // rather than a lot.
    ASSERT_EQ(Import_ReadFile(Write("bom.LKI",
                                    "\xEF\xBB\xBF"
                                    "03/31/2024\r\n037833100,5\r\n")
                                  .c_str(),
                              nullptr, 103, nullptr, faster.get(), nullptr),
              kStatusOk);
    EXPECT_EQ(DayText(faster->date), "2024-03-31");
    // A mark anywhere else is no mark: that line names no security.
    ImportCounts counts;
    // The same three bytes before the second line stay part of its identifier, so the line is
    // counted as skipped and only the first lot arrives.
    Port later;
    ASSERT_EQ(Import_ReadFile(Write("late.csv",
                                    "037833100,5\r\n\xEF\xBB\xBF"
                                    "594918104,7\r\n")
                                  .c_str(),
                              nullptr, 0, nullptr, later.get(), nullptr, &counts),
              kStatusOk);
    EXPECT_EQ(Lots(later.get()), (Texts{"1 037833100 5"}));
    EXPECT_EQ(counts.skipped, 1);
}

// Shares must be held exactly or not at all: 12 digits are refused, 11 fit. What counts is the
// plain number and not its spelling, so 1.5e3 is stored as 1500. A refused line takes no lot
// number, which makes the fourth and fifth lines lots 1 and 2.
TEST_F(ImportFileTest, SharesThatDoNotFitTheLotAreRefusedNeverShortened) {
    const LogFile log(folder_ + "/debug.txt");
    const std::string text =
        "037833100,100000000000\n"        // 12 digits
        "594918104,123456789012\n"        // 12 digits
        "459200101,0.0000123456789\n"     // 15 characters
        "931142103,\"10,000,000,000\"\n"  // 11 digits: fits
        "17275R102,1.5e3\n";
    for (const int code : {0, 17}) {
        Port port;
        ImportCounts counts;
        std::string file = text;
        // Code 17 needs a header line and blanks between its fields. The replacement also reaches
        // inside the quotes, so there the fourth amount reads "10 000 000 000" and must still give
        // 10000000000.
        if (code == 17)
            file = std::string("V 1 240331 NAME\n") + Str_ReplaceAll(text.c_str(), ",", " ");
        ASSERT_EQ(Import_ReadFile(Write("big.csv", file).c_str(), nullptr, code, nullptr,
                                  port.get(), nullptr, &counts),
                  kStatusOk)
            << code;
        EXPECT_EQ(Lots(port.get()), (Texts{"1 931142103 10000000000", "2 17275R102 1500"})) << code;
        // Refused and skipped are separate counts: these lines are holdings whose shares do not
        // fit, not lines without a holding.
        EXPECT_EQ(counts.refused, 3) << code;
        EXPECT_EQ(counts.skipped, 0) << code;
    }
    EXPECT_NE(log.Text().find("Line 1 (037833100,100000000000): shares that the lot cannot hold "
                              "exactly, refused"),
              std::string::npos)
        << log.Text();
}

// Lines that hold no holding are skipped, counted and named, in the formats that take every
// further line as a holding; a file without a single holding line is no file of the format.
TEST_F(ImportFileTest, TrailerLinesAreSkippedCountedAndNamedInTheLog) {
    const LogFile log(folder_ + "/debug.txt");
    const std::string body = "037833100 100\r\n*** END OF REPORT ***\r\n";
    for (const int code : {17, -1, -2, -5}) {
        Port port;
        ImportCounts counts;
        ASSERT_EQ(Import_ReadFile(Write("trailer.txt", "V 1 240331 NAME\r\n" + body).c_str(),
                                  nullptr, code, nullptr, port.get(), nullptr, &counts),
                  kStatusOk)
            << code;
        EXPECT_EQ(Lots(port.get()), (Texts{"1 037833100 100"})) << code;
        EXPECT_EQ(counts.holdings, 1) << code;
        EXPECT_EQ(counts.skipped, 1) << code;
    }
    EXPECT_NE(log.Text().find("IMPORT: Line 3 (*** END OF REPORT ***): shares that are a word, not "
                              "a holding, skipped"),
              std::string::npos)
        << log.Text();
}

// A file of noise must fail as a whole and leave the portfolio empty, not import the odd line that
// happens to look like a holding.
TEST_F(ImportFileTest, BinaryGarbageIsRefusedNamingTheFormatAndTheFile) {
    std::string garbage;
    unsigned state = 12345;
    for (int n = 0; n < 3000; ++n) {
        // A fixed seed and wrapping unsigned arithmetic give the same bytes on every run, so a
        // failure can be repeated. The byte is taken from bits 16 to 23 because the low bits of
        // such a generator repeat after short periods.
        state = state * 1103515245 + 12345;
        garbage += static_cast<char>((state >> 16) & 0xFF);
    }
    // Short runs of letters between the bytes are no tickers.
    garbage += "\nnb\x93,5\n5\x01,1\n";
    const std::string path = Write("garbage.in", garbage);
    Port port;
    EXPECT_EQ(Import_ReadFile(path.c_str(), nullptr, 9, nullptr, port.get(), nullptr),
              kStatusAppError);
    EXPECT_EQ(std::string(Status_GetText(kStatusAppError)),
              "'" + path + "' is no NCAS file: none of its lines is a holding");
    EXPECT_EQ(List_Count(port->lots), 0);
}

// Blanks after the commas belong to no field: names, dates, CUSIPs and shares must come out the
// same with or without them, even when one line mixes both styles, and the scan must still
// recognize the header.
TEST_F(ImportFileTest, FidelityKeepsLongCusipLinesAndReadsCommaBlankSeparators) {
    const std::string path = Write("fid2.csv",
                                   "******SMITH JOHN, 03/31/2024, ,\n"
                                   "SMITH JOHN, 03/31/2024, 037833100, 100\n"
                                   "SMITH JOHN, 03/31/2024, US5949181045, 25.5\n"
                                   "SMITH JOHN,03/31/2024, 594918104,7\n"
                                   "******SMITH JOHN Total, , ,\n");
    EXPECT_EQ(Scan(path, 5), (Texts{"SMITH JOHN"}));
    Port port;
    ASSERT_EQ(Import_ReadFile(path.c_str(), "SMITH JOHN", 5, nullptr, port.get(), nullptr),
              kStatusOk);
    // The ISIN is too long for the CUSIP field: its lot has no identifier, for the user to mend.
    EXPECT_EQ(Lots(port.get()), (Texts{"1 037833100 100", "2  25.5", "3 594918104 7"}));
    EXPECT_EQ(DayText(port->date), "2024-03-31");
}

// These formats need a first line, so an empty file is an error that names the path and the
// format, unlike the FASTER codes, where it gives an import without lots. The type name is looked
// up by code, so the expected text follows any renaming of a format.
TEST_F(ImportFileTest, AnEmptyFileSaysItLacksItsFirstLine) {
    const std::string path = Write("empty.txt", "");
    for (const int code : {17, -1, -2, -4, -5, 6, 18, 101}) {
        Port port;
        EXPECT_EQ(Import_ReadFile(path.c_str(), nullptr, code, nullptr, port.get(), nullptr),
                  kStatusAppError)
            << code;
        EXPECT_EQ(std::string(Status_GetText(kStatusAppError)),
                  "'" + path + "' is empty or lacks the first line of a " +
                      Import_GetTypeName(code) + " file")
            << code;
    }
}

}  // namespace
