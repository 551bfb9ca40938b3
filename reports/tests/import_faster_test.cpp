// The FASTER reader: FASTER V8, FASTER ASP and the Lackner exchange's files.
#include "reports/import_faster.h"

#include "reports/tests/import_fixture.h"

namespace {

using import_test::Expected;
using import_test::ImportTest;
using import_test::Texts;

// Adds nothing to ImportTest; the separate name makes these tests a suite of their own while Check
// and CheckMaximum come from the shared fixture.
class ImportFasterTest : public ImportTest {};

// The first line is the date; the holdings mix a bare pair split by a blank with a quoted pair
// split by a comma. The empty line must give no lot.
const std::string kFaster =
    "1/31/2024\r\n"
    "037833100 100\r\n"
    "\"594918104\",\"1,250.5\"\r\n"
    "\r\n"
    "459200101 7\r\n";

// Codes 3 and 4 copy the date of death into the appraisal date, code 103 leaves it empty. A file
// without any line still succeeds, with no lots and no dates.
TEST_F(ImportFasterTest, FixtureOfEachCode) {
    const Texts lots = {"037833100 100", "594918104 1250.5", "459200101 7"};
    Check({
        {"FASTER V8",
         3,
         nullptr,
         {},
         kFaster,
         kStatusOk,
         lots,
         "2024-01-31",
         "2024-01-31",
         "",
         "",
         "holdings"},
        {"FASTER ASP",
         4,
         nullptr,
         {},
         kFaster,
         kStatusOk,
         lots,
         "2024-01-31",
         "2024-01-31",
         "",
         "",
         "holdings"},
        {"Lackner keeps no appraisal date",
         103,
         nullptr,
         {},
         kFaster,
         kStatusOk,
         lots,
         "2024-01-31",
         "",
         "",
         "",
         "holdings"},
        {"empty file", 3, nullptr, {}, "", kStatusOk, {}, "", "", "", "", "holdings"},
    });
}

// The substr keeps everything after the first newline, so only the date line differs from kFaster.
TEST_F(ImportFasterTest, ImpossibleDateOfDeathIsNoDateAndTheLotsAreStillRead) {
    const Texts lots = {"037833100 100", "594918104 1250.5", "459200101 7"};
    Check({{"02/30/2024",
            3,
            nullptr,
            {},
            "02/30/2024\r\n" + kFaster.substr(kFaster.find('\n') + 1),
            kStatusOk,
            lots,
            "",
            "",
            "",
            "",
            "holdings"}});
}

// CheckMaximum sets the limit to 2 and compares only the status, the message and the first two
// lots; the row's kStatusOk and empty texts go unread.
TEST_F(ImportFasterTest, LotMaximumStopsWithTheLotsReadSoFar) {
    CheckMaximum({"FASTER V8",
                  3,
                  nullptr,
                  {},
                  kFaster,
                  kStatusOk,
                  {"037833100 100", "594918104 1250.5", "459200101 7"},
                  "",
                  "",
                  "",
                  "",
                  ""});
}

}  // namespace
