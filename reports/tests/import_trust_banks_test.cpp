// The trust banks' readers: FSS, Key Trust, M & I, NCS11, Northern Unitrust and PNC.
#include "reports/import_trust_banks.h"

#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "reports/tests/import_fixture.h"

namespace {

using import_test::Expected;
using import_test::ImportTest;
using import_test::Place;
using import_test::Texts;

// Six readers are tested from rows holding the code, the estate, the text and the expected
// outcome. The rows are collected in one list that serves both the plain comparison and the lot
// maximum test. The tests after it reuse two of the rows or an empty text to check what the common
// comparison does not cover: an error message, lot descriptions, and the security records and
// overrides stored along with the lots.
class ImportTrustBanksTest : public ImportTest {};

// "DATE NAME", then cusip 1-9 and shares 11-26.
const Expected kFss = {
    "FSS",
    6,
    nullptr,
    {},
    // 12345678901234567890123456
    "6/30/2024 Estate of Fss Client  \n"
    "037833100 1000\n"
    "594918104           12.75\n",
    kStatusOk,
    {"037833100 1000", "594918104 12.75"},
    "2024-06-30",
    "",
    "Estate of Fss Client",
    "",
    "holdings",
};

// Account 1-8, name 12-36, date 38-43 (mmddyy), cusip 46-54, shares 59-69.
std::string KeyTrustLine(const char* account, const char* name, const char* cusip,
                         const char* shares) {
    // The date is the same in each line: 010224, read as 2024-01-02. Place counts columns from 1
    // and fills the gaps with blanks.
    return Place({{1, account}, {12, name}, {38, "010224"}, {46, cusip}, {59, shares}}) + "\n";
}
// The estate selects the lines by account, so the first line is skipped along with its name. The
// name comes from the first matching line and a later one does not replace it. The account also
// becomes the file title.
const Expected kKeyTrust = {
    "Key Trust",
    7,
    "ACCT0001",
    {},
    KeyTrustLine("ACCT0002", "ESTATE OF OTHER", "459200101", "5") +
        KeyTrustLine("ACCT0001", "ESTATE OF KEY", "037833100", "100") +
        KeyTrustLine("ACCT0001", "IGNORED LATER NAME", "594918104", "2,500.5"),
    kStatusOk,
    {"037833100 100", "594918104 2500.5"},
    "2024-01-02",
    "",
    "ESTATE OF KEY",
    "ACCT0001",
    "ACCT0001",
};

// Cusip 140-148 (validated), shares 149-162 with three implied decimals.
std::string MAndILine(const char* cusip, const char* shares) {
    // The shares must be 14 digits long to fill columns 149-162, because the decimal point is
    // implied by position.
    return Place({{1, "M&I TRUST HOLDINGS"}, {140, cusip}, {149, shares}}) + "\n";
}
// The last three digits are the fraction: 00000001234567 is 1234.567 and 00000000250000 is 250.
// The identifier 037833109 has a wrong check digit and gives no lot, nor does the line too short
// to reach the columns.
const Expected kMAndI = {
    "M & I",
    8,
    nullptr,
    {},
    MAndILine("037833100", "00000001234567") + MAndILine("037833109", "00000000001000") +
        MAndILine("594918104", "00000000250000") + "short line\n",
    kStatusOk,
    {"037833100 1234.567", "594918104 250"},
    "",
    "",
    "",
    "",
    "holdings",
};

// "ACCOUNT" names the portfolio (9-48); cusip 1-9 (validated), shares 51-66.
const Expected kNcs11 = {
    "NCS11",
    10,
    nullptr,
    {},
    Place({{1, "ACCOUNT"}, {9, "ESTATE OF NCS"}}) + "\n" +
        Place({{1, "037833100"}, {11, "APPLE INC"}, {51, "1,234.5"}}) + "\n" +
        Place({{1, "ACCOUNT"}, {9, "NOT A SECOND NAME"}}) + "\n" +
        Place({{1, "---------"}, {51, "99"}}) + "\n" + Place({{1, "594918104"}, {51, "10"}}) + "\n",
    kStatusOk,
    {"037833100 1234.5", "594918104 10"},
    "",
    "",
    "ESTATE OF NCS",
    "",
    "holdings",
};

// Fields (comma or blank): estate, kind, cusip, shares, security name.
const Expected kNorthernUnitrust = {
    "Northern Unitrust",
    11,
    "NU TRUST",
    {},
    "\"NU TRUST\",S,037833100,100,\"APPLE INC\"\n"
    "OTHER,S,594918104,5,MSFT\n"
    "\"NU TRUST\",R,123456907,1,\"FAMILY FARM LAND\"\n"
    "\"NU TRUST\" R 665162814 2 \"NOTE RECEIVABLE\"\n",
    kStatusOk,
    {"037833100 100", "123456907 1", "665162814 2"},
    "",
    "",
    "NU TRUST",
    "",
    "NU TRUST",
};

// Exactly 21 characters: record key 1-2, cusip 3-11, date 12-21.
const Expected kPnc = {
    "PNC",
    12,
    nullptr,
    {},
    // 123456789012345678901
    "01037833100 3/15/2024\n"
    "02594918104 3/15/24\n"  // 19 characters: ignored
    "03594918104 4/30/2024   \n"
    "04459200101 3/5/2024\n",  // 20 characters: ignored
    kStatusOk,
    {"037833100 1", "594918104 1"},
    "2024-03-15",
    "2024-03-15",
    "",
    "",
    "holdings",
};

// Must follow the rows it copies, since initialization runs from top to bottom.
const std::vector<Expected> kAll = {kFss, kKeyTrust, kMAndI, kNcs11, kNorthernUnitrust, kPnc};

TEST_F(ImportTrustBanksTest, FixtureOfEachReader) {
    Check(kAll);
}

// Works only while each row expects two lots or more. The row with three lots runs with a maximum
// of 2, the others with 1.
TEST_F(ImportTrustBanksTest, LotMaximumStopsEachReaderWithTheLotsReadSoFar) {
    for (const Expected& row : kAll) CheckMaximum(row);
}

// An empty file is an error for this reader, because its first line carries the date and the name.
TEST_F(ImportTrustBanksTest, FssWithoutItsFirstLineSaysSo) {
    EXPECT_EQ(Import("", 6).status, kStatusAppError);
    // The message quotes the full path, which is the fixed file name that Import writes in the
    // test folder.
    EXPECT_EQ(std::string(Status_GetText(kStatusAppError)),
              "'" + folder_ + "/holdings.txt' is empty or lacks the first line of a FSS file");
}

// Only the lines of exactly 21 characters count once trailing blanks are gone, so keys 02 and 04
// are missing. The lots keep file order.
TEST_F(ImportTrustBanksTest, PncKeepsTheRecordKeyAsTheLotDescription) {
    ASSERT_EQ(Import(kPnc.text, 12).status, kStatusOk);
    const Texts keys = {"01", "03"};
    Texts got;
    for (const PortLot* lot : List_Items<const PortLot>((*port_)->lots))
        got.emplace_back(lot->description);
    EXPECT_EQ(got, keys);
}

// Beyond the lots, the two lines of kind R must leave a security record named after the line's
// last field and a lot marked for manual values. The S line must leave neither.
TEST_F(ImportTrustBanksTest, NorthernUnitrustReservedCusipBecomesTextAndSharesValuedByHand) {
    // The estate has to be passed here as in the table row, since it picks the lines to import.
    ASSERT_EQ(Import(kNorthernUnitrust.text, 11, "NU TRUST").status, kStatusOk);
    Portfolio* portfolio = port_->get();
    const struct Row {
        const char* identifier;
        int sec_type;  // of the undated record; 0: none stored
        const char* name;
        int manual;
    } rows[] = {
        {"037833100", 0, "", 0},
        {"123456907", kSecTypeTextAndShares, "FAMILY FARM LAND", 1},
        {"665162814", kSecTypeTextAndShares, "NOTE RECEIVABLE", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        // Looked up with date 0, the undated record. Null is the expected answer for 037833100, so
        // the comparisons below turn it into 0 and an empty name.
        const Qsip* record = Qsip_Find(portfolio->securities, row.identifier, 0);
        EXPECT_EQ(record ? record->sec_type : 0, row.sec_type);
        EXPECT_STREQ(record ? record->name : "", row.name);
        if (record) {
            // Both the type and the name must carry the user's mark, not just the values.
            EXPECT_EQ(record->markers[kQsipFieldType], kQsipMarkUser);
            EXPECT_EQ(record->markers[kQsipFieldName], kQsipMarkUser);
        }
        const PortLot* lot = nullptr;
        for (const PortLot* each : List_Items<const PortLot>(portfolio->lots))
            if (std::string(each->identifier) == row.identifier) lot = each;
        // ASSERT, because the next lines read through the pointer.
        ASSERT_NE(lot, nullptr);
        EXPECT_EQ(lot->death.override.manual, row.manual);
        // A lot without the manual mark has no override to compare.
        if (row.manual == 0) continue;
        EXPECT_EQ(lot->death.override.value_basis, 1);
        EXPECT_EQ(lot->death.override.accrual_basis, 1);
        // The import supplies no amounts: value and accrual are both 0.
        EXPECT_EQ(lot->death.override.value, 0.0);
        EXPECT_EQ(lot->death.override.accrual, 0.0);
    }
}

}  // namespace
