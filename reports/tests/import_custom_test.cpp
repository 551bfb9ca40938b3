// The readers the Import settings lay out: Custom (Fixed), Custom (Field) and SunGard.
#include "reports/import_custom.h"
#include "reports/exchange_types.h"

#include "reports/tests/import_fixture.h"

namespace {

using import_test::Expected;
using import_test::ImportTest;
using import_test::Texts;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ImportCustomTest : public ImportTest {};

// Cusip in columns 1-9, shares in 11-20 with two implied decimals, after a "Date, File & Name"
// header line.
const Expected kCustomFixed = {
    "Custom (Fixed)",
    1,
    nullptr,
    {{"Header", "Date, File & Name"},
     {"Fixed Cusip Length", "9"},
     {"Fixed Shares Length", "10"},
     {"Fixed Shares Decimal", "2"}},
    // 1234567890123456789012
    "03/15/2024 SMITH01 Estate of John Smith\r\n"
    "037833100 12345\r\n"
    "594918104 123\r\n"
    "459200101 0000050000\r\n"
    "\r\n",
    kStatusOk,
    {"037833100 123.45", "594918104 1.23", "459200101 500"},
    "2024-03-15",
    "",
    "Estate of John Smith",
    "",
    "SMITH01",
};

// Tab-separated, cusip in field 2, shares in field 3, after a "Date & Name" header line.
const Expected kCustomField = {
    "Custom (Field)",
    2,
    nullptr,
    {{"Header", "Date & Name"},
     {"Field Delimiter", "Tab"},
     {"Field Cusip", "2"},
     {"Field Shares", "3"}},
    "12/31/2023 Estate of Jane Doe\n"
    "A\t037833100\t1,500\n"
    "B\t\"594918104\"\t25.5\n"
    "C\t\t7\n",
    kStatusOk,
    {"037833100 1500", "594918104 25.5"},
    "2023-12-31",
    "",
    "Estate of Jane Doe",
    "",
    "holdings",
};

// Fields split at commas or blanks: cusip in field 1, shares in field 3.
const Expected kSunGard = {
    "SunGard",
    15,
    nullptr,
    {{"Field Shares", "3"}},
    "037833100 APPLE 100\n"
    "594918104,MSFT,2.5\n"
    "\"459200101\" \"IBM CORP\" 12\n",
    kStatusOk,
    {"037833100 100", "594918104 2.5", "459200101 12"},
    "",
    "",
    "",
    "",
    "holdings",
};

TEST_F(ImportCustomTest, FixtureOfEachReader) {
    // In the fixed row two implied decimals turn 12345 into 123.45 and 0000050000 into 500, and
    // the blank last line gives no lot. In the field row the line with an empty cusip field gives
    // none either. Just the fixed row's header carries a file name, SMITH01; the other two expect
    // "holdings".
    Check({kCustomFixed, kCustomField, kSunGard});
}

TEST_F(ImportCustomTest, LotMaximumStopsEachReaderWithTheLotsReadSoFar) {
    for (const Expected& row : {kCustomFixed, kCustomField, kSunGard}) CheckMaximum(row);
}

TEST_F(ImportCustomTest, FixedSharesDecimalPlacesThePointBeforeTheLastDigits) {
    // The implied decimals count from the right over the digits alone: "5" with 2 gives 0.05, and
    // "1,234567" with 3 loses its comma and gives 1234.567. Leading blanks change nothing, and a
    // point written in the file wins over the setting, so "17.5" stays 17.5.
    const struct Row {
        const char* decimals;
        const char* shares;  // columns 11-26
        const char* want;
    } rows[] = {
        {"2", "12345", "123.45"}, {"2", "123", "1.23"},    {"2", "  12345", "123.45"},
        {"2", "5", "0.05"},       {"0", "12345", "12345"}, {"3", "1,234567", "1234.567"},
        {"2", "17.5", "17.5"},
    };
    for (const Row& row : rows) {
        // The settings have to be in place before the import that reads them, so they are set anew
        // for each row.
        Set({{"Fixed Cusip Length", "9"}, {"Fixed Shares Decimal", row.decimals}});
        // 1234567890123456
        const Texts lots = Import(std::string("037833100 ") + row.shares + "\n", 1).lots;
        // The shares text is added to the message because all rows share this one check.
        EXPECT_EQ(lots, Texts{std::string("037833100 ") + row.want}) << row.shares;
    }
}

// An empty file is an error here, not an import with no lots, even though the header line would
// just be skipped.
TEST_F(ImportCustomTest, HeaderWithoutALineSaysTheFileLacksItsFirstLine) {
    Set({{"Header", "Skip"}});
    for (const int code : {1, 2}) {
        // The import must run first: Status_GetText is given no more than the status, yet its text
        // names the file and type of the import that just failed.
        EXPECT_EQ(Import("", code).status, kStatusAppError);
        EXPECT_EQ(std::string(Status_GetText(kStatusAppError)),
                  "'" + folder_ + "/holdings.txt' is empty or lacks the first line of a " +
                      Import_GetTypeName(code) + " file");
    }
}

}  // namespace
