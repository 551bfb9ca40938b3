// The banks' lists: U.S. Bank, U.S. Trust and NBD.
#include "reports/import_banks.h"

#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Pad;
using import_test::Want;

// The bank files hold lines of more than one estate, and the name given as the estate picks the
// lines that become lots. A picked line without a usable cusip still becomes a lot, under a
// placeholder made of the bank's letters and four digits. Those digits follow the lot's place in
// the result, not the line's place in the file.
TEST_F(ImportTest, UsBankAndNbdReadTheEstatesLinesWithPlaceholders) {
    // U.S. Bank, columns from 1: 1-41 "number name", 42-49 date (mmddyyyy), cusip 51-59, shares
    // 61-76 (the row's fixed columns).
    //          1         2         3         4         5         6         7
    // 1234567890123456789012345678901234567890123456789012345678901234567890
    // 0001 ESTATE OF BANK                      03152024 037833100 100
    auto bank = [](const char* name, const char* date, const char* cusip, const char* shares) {
        // The name filled to 41 columns puts the date in 42-49; the single blank is column 50, and
        // the cusip filled to 10 puts the shares at 61.
        return Pad(name, 41) + date + " " + Pad(cusip, 10) + shares + "\r\n";
    };
    const std::string us_bank = bank("0001 ESTATE OF BANK", "03152024", "037833100", "100") +
                                bank("0002 OTHER ESTATE", "01012020", "594918104", "5") +
                                bank("0003 ESTATE OF BANK", "03162024", "", "7") +
                                bank("0004 ESTATE OF BANK", "03172024", "459200101", "1,500");
    // NBD, columns from 1: 1-9 number, 12-43 estate, cusip 45-53, shares 55-70 (the row's
    // fixed columns).
    //          1         2         3         4         5         6
    // 1234567890123456789012345678901234567890123456789012345678901234
    // 000000001  BROWN TRUST                      037833100 100
    auto nbd = [](const char* number, const char* name, const char* cusip, const char* shares) {
        // 11 and 32 characters and one blank fill columns 1-44, so the cusip starts at 45 and the
        // shares at 55.
        return Pad(number, 11) + Pad(name, 32) + " " + Pad(cusip, 10) + shares + "\r\n";
    };
    // Both an identifier that is no cusip, "99999NBD", and an empty one must end as placeholders:
    // they are lots 2 and 3, hence NBD0002 and NBD0003.
    const std::string nbd_file = nbd("000000001", "BROWN TRUST", "037833100", "100") +
                                 nbd("000000002", "OTHER TRUST", "594918104", "5") +
                                 nbd("000000003", "BROWN TRUST", "99999NBD", "7") +
                                 nbd("000000004", "BROWN TRUST", "", "8");
    // The column settings in each row must agree with the lambda that built its file; move one and
    // the other has to follow.
    CheckAll({
        {"U.S. Bank",
         21,
         "usb.txt",
         us_bank,
         "ESTATE OF BANK",
         {{"Fixed Cusip Column", "51"},
          {"Fixed Cusip Length", "9"},
          {"Fixed Shares Column", "61"},
          {"Fixed Shares Length", "16"}},
         Want()
             .Lots({"1 037833100 100", "2 USB0002 7", "3 459200101 1500"})
             .Name("ESTATE OF BANK")
             .Date("2024-03-15")
             .File("ESTATE OF BANK.qmk")},
        {"NBD",
         -3,
         "nbd.txt",
         nbd_file,
         "BROWN TRUST",
         {{"Fixed Cusip Column", "45"},
          {"Fixed Cusip Length", "9"},
          {"Fixed Shares Column", "55"},
          {"Fixed Shares Length", "16"}},
         Want()
             .Lots({"1 037833100 100", "2 NBD0002 7", "3 NBD0003 8"})
             .Name("BROWN TRUST")
             .File("BROWN TRUST.qmk")},
    });
}

// With no estate given, lines of different accounts all become lots, while the first holding's
// account and date name the portfolio.
TEST_F(ImportTest, UsTrustNamesThePortfolioAfterTheAccountInsideTheFolder) {
    // Fields: account, date (yyyy-mm-dd), identifier, shares; ";" apart, tabs in a .txt file.
    const std::string semicolons =
        "Account;Date;Cusip;Shares\r\n"
        " ACCT 77 ;2024-04-30; 037833100 ;150\r\n"
        "ACCT 78;2024-05-01;594918104;2.5\r\n"
        "ACCT 77;;459200101;3\r\n"
        "ACCT 77;2024-05-01;459200101;\r\n";
    // In the tab file the second line is split by semicolons and so must not become a lot. For
    // "../../evil" the account itself is kept as written, but each slash turns into an underscore
    // in the file name, so the path cannot climb out of the folder. Without a holding there is no
    // account to use, and the name comes from none.csv.
    CheckAll({
        {"U.S. Trust, semicolons",
         22,
         "ustrust.csv",
         semicolons,
         nullptr,
         {},
         Want()
             .Lots({"1 037833100 150", "2 594918104 2.5"})
             .Account("ACCT 77")
             .Date("2024-04-30")
             .File("ACCT 77.qmk")},
        {"U.S. Trust, tabs in a .txt file",
         22,
         "ustrust.TXT",
         "X9\t2024-01-02\t037833100\t4\r\nX9;2024-01-02;594918104;5\r\n",
         nullptr,
         {},
         Want().Lots({"1 037833100 4"}).Account("X9").Date("2024-01-02").File("X9.qmk")},
        {"U.S. Trust, an account that would leave the folder",
         22,
         "evil.csv",
         "../../evil;2024-01-02;037833100;1\r\n",
         nullptr,
         {},
         Want()
             .Lots({"1 037833100 1"})
             .Account("../../evil")
             .Date("2024-01-02")
             .File(".._.._evil.qmk")},
        {"U.S. Trust, no holding keeps the file's title",
         22,
         "none.csv",
         "a;b;c;d\r\n",
         nullptr,
         {},
         Want().File("none.qmk")},
    });
}

}  // namespace
