// The printed holdings reports: SEI Assets, SEI Holdings and SunGard Global Plus.
#include "reports/import_sei.h"

#include "reports/tests/import_fixture.h"

namespace {

using import_test::Expected;
using import_test::ImportTest;
using import_test::Place;
using import_test::Settings;
using import_test::Texts;

// Three report readers are tested from rows that carry the code, the settings, the report text and
// the expected outcome. The rows are gathered in one list, which is run twice: once as it is, and
// once with the lot maximum set one below each row's lots. A last test covers reports that break
// off in the middle of a holding.
class ImportSeiTest : public ImportTest {};

// Cusip in columns 1-9, shares in 11-25.
const Settings kSeiColumns = {{"Fixed Cusip Length", "9"}, {"Fixed Shares Length", "15"}};

// The date in the heading fills both the date and the appraisal date. A line gives a lot only with
// a usable identifier and a number: the TOTAL line, the N/A shares and the short "AB" are all
// passed over.
const Expected kSeiAssets = {
    "SEI Assets",
    13,
    nullptr,
    kSeiColumns,
    // 1234567890123456789012345
    "SEI TRUST COMPANY   HOLDINGS AS OF 05/31/2024   PAGE 1\n"
    "037833100 1,234.5\n"
    "TOTAL.... 99\n"
    "594918104 N/A\n"
    "AB        12\n"
    "459200101     300\n",
    kStatusOk,
    {"037833100 1234.5", "459200101 300"},
    "2024-05-31",
    "2024-05-31",
    "",
    "",
    "holdings",
};

// A holding spreads over several lines: the identifier opens it, and the first later line with a
// number in the shares columns completes it, so COMMON STOCK is skipped and 1,000 is taken. The
// identifier ending in 9 fails its check digit and opens nothing. The last holding never finds its
// shares and gets 1.
const Expected kSeiHoldings = {
    "SEI Holdings",
    14,
    nullptr,
    kSeiColumns,
    // 1234567890123456789012345
    "037833100 APPLE INC\n"
    "          COMMON STOCK\n"
    "          1,000\n"
    "594918104\n"
    "          250.5\n"
    "*** SUBTOTAL 7\n"
    "459200109 BAD CHECK DIGIT\n"
    "459200101 IBM CORP\n"
    "          NO SHARES LINE\n",
    kStatusOk,
    {"037833100 1000", "594918104 250.5", "459200101 1"},
    "",
    "",
    "",
    "",
    "holdings",
};

// Shares in 1-21, the cusip 9 characters starting at one of 65 to 69.
const Expected kSunGardGlobalPlus = {
    "SunGard Global Plus",
    16,
    nullptr,
    {},
    Place({{1, "PORTFOLIO HOLDINGS AS OF 04/30/2024"}}) + "\n" +
        Place({{1, "            1,234.000"}, {25, "APPLE INC"}, {65, "037833100"}}) + "\n" +
        Place({{1, "                  0.5"}, {25, "MICROSOFT"}, {67, "594918104"}}) + "\n" +
        Place({{1, "                    0"}, {25, "ZERO"}, {65, "459200101"}}) + "\n" +
        Place({{1, "                   12"}, {25, "TOO FAR"}, {70, "459200101"}}) + "\n" +
        Place({{1, "                   12"}, {25, "TOO EARLY"}, {64, "459200101"}}) + "\n",
    kStatusOk,
    {"037833100 1234", "594918104 0.5"},
    "2024-04-30",
    "",
    "",
    "",
    "holdings",
};

// Copies the rows, so it must stay below them: objects in one source file are initialized in the
// order they are defined.
const std::vector<Expected> kAll = {kSeiAssets, kSeiHoldings, kSunGardGlobalPlus};

TEST_F(ImportSeiTest, FixtureOfEachReader) {
    Check(kAll);
}

// Needs at least two lots in each row, as CheckMaximum lowers the limit to one less than the row's
// lots.
TEST_F(ImportSeiTest, LotMaximumStopsEachReaderWithTheLotsReadSoFar) {
    for (const Expected& row : kAll) CheckMaximum(row);
}

TEST_F(ImportSeiTest, SeiHoldingsEndingBeforeTheSharesLineKeepsTheLotWithOneShare) {
    // Import takes no settings, so the 9-character identifier column has to be set here first.
    Set(kSeiColumns);
    EXPECT_EQ(Import("037833100 APPLE INC\n          COMMON STOCK\n", 14).lots,
              Texts{"037833100 1"});
    // Here the file ends directly after the identifier line, without even a description.
    EXPECT_EQ(Import("037833100\n", 14).lots, Texts{"037833100 1"});
}

}  // namespace
