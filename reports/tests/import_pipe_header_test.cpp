// The pipe-header list and the DOS programs' lists (Zane DOS, Appraise).
#include "reports/import_pipe_header.h"

#include "reports/import_dos.h"
#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Row;
using import_test::Want;

// Three codes, 17, -1 and -2, are checked against one layout: a header line, then one holding on
// each line. Each row gives the code, the file name, the file's text, a null estate, no settings
// and the expected outcome, and CheckAll works through them in order. Even a failing import is
// expected to name the portfolio after the import file, as "empty.qmk" from empty.txt shows.
TEST_F(ImportTest, PipeHeaderListsReadTheHeaderLineAndTheHoldings) {
    // Header fields (comma or blank): 1 version, 2 count, 3 date yymmdd, 4 "NAME|TITLE".
    // Holdings: field 1 identifier, field 2 shares.
    const std::string pipe =
        "VER3.4 4 240415 \"Estate of Pipe|First Title\"\r\n"
        "037833100 100\r\n"
        "594918104,25.5\r\n"
        "\r\n"
        "459200101 0\r\n"
        "17275rad4 \"1,000\"\r\n";
    // The quotes keep "1,000" in one field although the comma is also a separator, and it is
    // stored as 1000. Shares of 0 become 1, the blank line uses up no lot number, and 17275rad4 is
    // stored in capitals. The two-digit years fall in different centuries: 991231 is 1999-12-31,
    // 240415 is 2024-04-15. In the last but one row the impossible date 240230 leaves no date, yet
    // the lot, the name and the title cut from 70 to 64 characters still arrive.
    CheckAll({
        {"TEdec",
         17,
         "pipe.txt",
         pipe,
         nullptr,
         {},
         Want()
             .Lots({"1 037833100 100", "2 594918104 25.5", "3 459200101 1", "4 17275RAD4 1000"})
             .Name("Estate of Pipe")
             .Date("2024-04-15")
             .Titles({"First Title", "", ""})
             .File("pipe.qmk")},
        {"dbCAMS, a name without a title cut to 40",
         -1,
         "cams.txt",
         "V2 1 991231 \"A Plain Estate Name Longer Than Forty Characters\"\n037833100 5\n",
         nullptr,
         {},
         Want()
             .Lots({"1 037833100 5"})
             .Name("A Plain Estate Name Longer Than Forty Ch")
             .Date("1999-12-31")
             .File("cams.qmk")},
        {"Tolvane 4, 30 February is no date",
         -2,
         "t4.txt",
         "V4 1 240230 \"X|" + std::string(70, 'T') + "\"\n594918104 2\n",
         nullptr,
         {},
         Want()
             .Lots({"1 594918104 2"})
             .Name("X")
             .Titles({std::string(64, 'T'), "", ""})
             .File("t4.qmk")},
        {"an empty file",
         17,
         "empty.txt",
         "",
         nullptr,
         {},
         Want().Status(kStatusAppError).File("empty.qmk")},
    });
}

// The two readers treat an identifier of 8 characters differently: the Zane DOS rows keep 03783310
// as it stands, while the Appraise rows expect 037833100, with the check digit added.
TEST_F(ImportTest, ZaneDosAndAppraiseReadTheirHeaderAndHoldings) {
    // Zane DOS holdings, columns from 1: identifier 1-8, shares 11-26.
    //          1         2
    // 123456789012345678901234567
    // 03783310  100
    const std::string zane =
        "4/15/2024 ESTATE OF ZANE  \r\n"
        "03783310  100\r\n"
        "59491810        25.25\r\n";
    // Appraise header fields: 3 name, 5 month, 6 day, 7 year (below 100: 19yy).
    const std::string appraise =
        "A1 X \"ESTATE OF APPRAISE\" 2 4 15 24\r\n"
        "03783310 100\r\n"
        "594918104,7\r\n";
    // The single date of the first header fills the portfolio, distribution and appraisal dates
    // alike. Its second holding has 25.25 at column 17, still inside columns 11-26. In the other
    // header the year 24 becomes 1924, and month 13 costs the date only, not the name or the lot.
    CheckAll({
        {"Zane DOS",
         -4,
         "zane.dat",
         zane,
         nullptr,
         {},
         Want()
             .Lots({"1 03783310 100", "2 59491810 25.25"})
             .Name("ESTATE OF ZANE")
             .Date("2024-04-15")
             .Distribution("2024-04-15")
             .Appraisal("2024-04-15")
             .File("zane.qmk")},
        {"Zane DOS, an empty file",
         -4,
         "zane0.dat",
         "",
         nullptr,
         {},
         Want().Status(kStatusAppError).File("zane0.qmk")},
        {"Appraise",
         -5,
         "appr.dat",
         appraise,
         nullptr,
         {},
         Want()
             .Lots({"1 037833100 100", "2 594918104 7"})
             .Name("ESTATE OF APPRAISE")
             .Date("1924-04-15")
             .File("appr.qmk")},
        {"Appraise, month 13 is no date",
         -5,
         "appr13.dat",
         "A1 X NAME 2 13 1 2024\n03783310 1\n",
         nullptr,
         {},
         Want().Lots({"1 037833100 1"}).Name("NAME").File("appr13.qmk")},
        {"Appraise, an empty file",
         -5,
         "appr0.dat",
         "",
         nullptr,
         {},
         Want().Status(kStatusAppError).File("appr0.qmk")},
    });
}

}  // namespace
