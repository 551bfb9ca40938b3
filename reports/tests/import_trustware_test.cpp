// The trust-accounting lists: Trust/Rite, Trustware 11/98a and Trustware 11/98b.
#include "reports/import_trustware.h"

#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Pad;
using import_test::Want;

TEST_F(ImportTest, TrustRiteAndTrustware98aReadTheirColumns) {
    // Trust/Rite, columns from 1: the name 10-49 of the first line; holdings in the fixed
    // columns of the row's settings (cusip 1-9, shares 11-26).
    //          1         2         3         4         5
    // 12345678901234567890123456789012345678901234567890
    // HDR0001  ESTATE OF RITE
    // 037833100 100.5
    const std::string rite =
        "HDR0001  ESTATE OF RITE\r\n"
        "037833100 100.5\r\n"
        "594918104 \r\n";
    // Trustware 11/98a, columns from 1: "ACCOUNT" line account 9-48; a holding line's
    // identifier 1-9; the shares 56-71 of the line after it.
    //          1         2         3         4         5         6         7
    // 1234567890123456789012345678901234567890123456789012345678901234567890123
    // ACCOUNT 1234-5678 TRUST
    // 037833100 APPLE INC
    //                                                        1,234.5
    const std::string ware =
        "ACCOUNT 1234-5678 TRUST\r\n"
        "037833100 APPLE INC\r\n" +
        std::string(55, ' ') + "1,234.5\r\n" +
        "--- other holdings ---\r\n"
        "594918104 MICROSOFT\r\n" +
        std::string(55, ' ') + "     250\r\n" + "459200101 IBM\r\n";
    const import_test::Settings columns = {{"Fixed Cusip Column", "1"},
                                           {"Fixed Cusip Length", "9"},
                                           {"Fixed Shares Column", "11"},
                                           {"Fixed Shares Length", "16"}};
    CheckAll({
        {"Trust/Rite", 18, "rite.txt", rite, nullptr, columns,
         Want()
             .Lots({"1 037833100 100.5", "2 594918104 1"})
             .Name("ESTATE OF RITE")
             .File("rite.qmk")},
        {"Trust/Rite, an empty file", 18, "rite0.txt", "", nullptr, columns,
         Want().Status(kStatusAppError).File("rite0.qmk")},
        {"Trustware 11/98a, the last holding without its shares line",
         19,
         "tw.txt",
         ware,
         nullptr,
         {},
         Want()
             .Lots({"1 037833100 1234.5", "2 594918104 250", "3 459200101 1"})
             .Account("1234-5678 TRUST")
             .File("tw.qmk")},
    });
}

TEST_F(ImportTest, Trustware98bReadsItsRecordsByPosition) {
    // Record 1, columns from 1: 1 "1", 2 type, 3-10 date of death, 11-18 second date
    // (mmddyyyy), 19-50 name, 51-65 account, 66-97, 98-129, 130-161 titles, 162-193 and
    // 194-225 the note. Record 2: 1 "2", 2-10 identifier, 11-24 shares (a number the lot cannot
    // hold whole gives no lot rather than a shortened one).
    //          1         2         3         4         5         6
    // 1234567890123456789012345678901234567890123456789012345678901234567890
    // 1E0315202409152024ESTATE OF WARE                  ACCT-98B       Title One...
    // 2037833100100.5
    const std::string record1 =
        "1E" + std::string("03152024") + "09152024" + Pad("ESTATE OF WARE", 32) +
        Pad("ACCT-98B", 15) + Pad("Title One", 32) + Pad("Title Two", 32) + Pad("Title Three", 32) +
        Pad("Held for the he", 32) + Pad("irs of the estate", 32) + "0002";
    const std::string ware = record1 + "\r\n" +  //
                             "2" + Pad("037833100", 9) + Pad("100.5", 14) + "APPLE\r\n" +
                             "3037833100 value record\r\n" +  //
                             "2" + Pad("594918104", 9) + "12345678901234" + "MSFT\r\n";
    CheckAll({
        {"Trustware 11/98b",
         20,
         "tw98b.txt",
         ware,
         nullptr,
         {},
         Want()
             .Lots({"1 037833100 100.5"})
             .Name("ESTATE OF WARE")
             .Account("ACCT-98B")
             .Date("2024-03-15")
             .Distribution("2024-09-15")
             .Appraisal("2024-09-15")
             .Titles({"Title One", "Title Two", "Title Three"})
             .Note("Held for the heirs of the estate")
             .File("tw98b.qmk")},
        {"Trustware 11/98b, a first line that is not record 1",
         20,
         "tw98b2.txt",
         "2037833100100\r\n",
         nullptr,
         {},
         Want().Status(kStatusAppError).File("tw98b2.qmk")},
        {"Trustware 11/98b, an empty file",
         20,
         "tw98b3.txt",
         "",
         nullptr,
         {},
         Want().Status(kStatusAppError).File("tw98b3.qmk")},
    });
}

}  // namespace
