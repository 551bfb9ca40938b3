// Every import code on a hand-written file of its format: three or four holdings with a fraction
// of a share, a month-end date, a lower-case CUSIP and a name with a comma. The same file again
// with a byte-order mark in front, a line of binary garbage and a trailer line: exactly the same
// holdings and fields, the two extra lines counted as skipped where the format reads them as
// holdings.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "reports/exchange_types.h"
#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Pad;
using import_test::Place;
using import_test::Row;
using import_test::Settings;
using import_test::Texts;
using import_test::Want;

// There is no zero byte inside, so the conversion to std::string in Join keeps the whole text. The
// comma and the blanks let delimited readers find more than one field in it.
constexpr char kGarbage[] = "\x01\x02\x1b\x7f\xfe\xff nb,5 \x03";
constexpr char kTrailer[] = "*** END OF REPORT ***";
// The UTF-8 byte-order mark. It is put in front of the joined text without a line end, so it
// sticks to the first line, be that a header or a holding.
constexpr char kMark[] = "\xEF\xBB\xBF";

// One format's file: the lines before the holdings, the holdings, and the lines after them
// (Fidelity's total, ONESOURCE's footer), where the extra lines go in front of the last part.
struct Case {
    // Cases() leaves the row's text empty; each test joins the parts below into it, with its own
    // extra lines in between.
    Row row;
    std::vector<std::string> head;
    // One entry is one line of the file, not one holding: SEI Holdings and Trustware 11/98a use
    // two entries for each holding.
    std::vector<std::string> holdings;
    std::vector<std::string> tail;
    int skipped;  // extra lines the format reads as holding lines (and so counts)
};

// Ends each line with CR LF. An empty list gives an empty string, so a format without head or tail
// gets no stray blank line.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Cusip in columns 1-9 and shares in 11-26, which is the layout Columns(1, 11) writes; the two
// must change together.
const Settings kFixed = {{"Fixed Cusip Column", "1"},
                         {"Fixed Cusip Length", "9"},
                         {"Fixed Shares Column", "11"},
                         {"Fixed Shares Length", "16"}};

// The four holdings every file holds: 037833100 100, 17275RAD4 250.125, 459200101 12.5,
// 931142103 3.
const Texts kLots = {"1 037833100 100", "2 17275RAD4 250.125", "3 459200101 12.5", "4 931142103 3"};

// Holding lines of a fixed-column format: identifier at first, shares at shares_at.
std::vector<std::string> Columns(int first, int shares_at) {
    // The second identifier is written in lower case while kLots expects 17275RAD4, so each format
    // using these lines must also raise the case. With first 1 and shares_at 11, characters 0-8
    // are the identifier and the shares begin at index 10, which later code relies on when it cuts
    // these lines apart.
    return {Place({{first, "037833100"}, {shares_at, "100"}}),
            Place({{first, "17275rad4"}, {shares_at, "250.125"}}),
            Place({{first, "459200101"}, {shares_at, "12.5"}}),
            Place({{first, "931142103"}, {shares_at, "3"}})};
}

// The same four holdings as Columns, as two fields with the separator between them and no padding.
std::vector<std::string> Fields(const char* separator) {
    const std::string s = separator;
    return {"037833100" + s + "100", "17275rad4" + s + "250.125", "459200101" + s + "12.5",
            "931142103" + s + "3"};
}

// Builds one case for each import code; codes that share a file layout are made in a loop. The
// list is made anew on each call, so a test may change its cases freely.
std::vector<Case> Cases() {
    // base is const: the chained calls yield an extended expectation for one format and leave base
    // as it is for the next.
    const Want base = Want().Lots(kLots);
    std::vector<Case> cases;
    cases.push_back({{"Cusip/Shares", 0, "cusip.csv", "", nullptr, {}, base.File("cusip.qmk")},
                     {},
                     Fields(","),
                     {},
                     2});
    cases.push_back(
        {{"NCAS", 9, "ncas.in", "", nullptr, {}, base.File("ncas.qmk")}, {}, Fields(","), {}, 2});
    // A copy of the shared columns, because this format also needs the Header setting that makes
    // its first line a date and a name.
    Settings fixed = kFixed;
    fixed.push_back({"Header", "Date & Name"});
    cases.push_back({{"Custom (Fixed)", 1, "fixed.txt", "", nullptr, fixed,
                      base.Name("Smith, John").Date("2024-03-31").File("fixed.qmk")},
                     {"03/31/2024 Smith, John"},
                     Columns(1, 11),
                     {},
                     2});
    // The header line has a comma of its own, and the name must still come out whole as "Smith,
    // John": the Comma delimiter applies to the holding lines. No field numbers are set, so cusip
    // in field 1 and shares in field 2 rest on the defaults.
    cases.push_back({{"Custom (Field)",
                      2,
                      "field.csv",
                      "",
                      nullptr,
                      {{"Header", "Date & Name"}, {"Field Delimiter", "Comma"}},
                      base.Name("Smith, John").Date("2024-03-31").File("field.qmk")},
                     {"03/31/2024 Smith, John"},
                     Fields(","),
                     {},
                     2});
    // The three codes read the same file. They differ in that 3 and 4 also take the date as the
    // appraisal date, and 103 does not.
    for (const int code : {3, 4, 103}) {
        const Want faster = base.Date("2024-03-31").File("faster.qmk");
        cases.push_back({{Import_GetTypeName(code),
                          code,
                          "faster.txt",
                          "",
                          nullptr,
                          {},
                          code == 103 ? faster : faster.Appraisal("2024-03-31")},
                         {"03/31/2024"},
                         Fields(" "),
                         {},
                         2});
    }
    // The head holds a whole section of another estate, with its own date and holding; neither
    // 02/29/2024 nor 594918104 may reach the result. The first wanted line has blanks after its
    // commas, which must be dropped. The extra lines land before the Total line, inside the wanted
    // section.
    cases.push_back(
        {{"Fidelity",
          5,
          "fid.csv",
          "",
          "Smith John",
          {},
          base.Date("2024-03-31").File("Smith John.qmk")},
         {"******Doe Jane,02/29/2024,,", "Doe Jane,02/29/2024,594918104,7",
          "******Doe Jane Total,,,", "******Smith John,03/31/2024,,"},
         {"Smith John, 03/31/2024, 037833100, 100", "Smith John,03/31/2024,17275rad4,250.125",
          "Smith John,03/31/2024,459200101,12.5", "Smith John,03/31/2024,931142103,3"},
         {"******Smith John Total,,,"},
         0});
    // The same file layout as Custom (Fixed), but without settings, so the columns and the header
    // form are the reader's own.
    cases.push_back({{"FSS",
                      6,
                      "fss.txt",
                      "",
                      nullptr,
                      {},
                      base.Name("Smith, John").Date("2024-03-31").File("fss.qmk")},
                     {"03/31/2024 Smith, John"},
                     Columns(1, 11),
                     {},
                     2});
    {
        // The date is six digits here, mmddyy: 033124 must give 2024-03-31. Identifier and shares
        // stand at columns 46 and 59.
        std::vector<std::string> key;
        const char* ids[] = {"037833100", "17275rad4", "459200101", "931142103"};
        const char* shares[] = {"100", "250.125", "12.5", "3"};
        for (int n = 0; n < 4; ++n)
            key.push_back(Place({{1, "ACCT0001"},
                                 {12, "Smith, John"},
                                 {38, "033124"},
                                 {46, ids[n]},
                                 {59, shares[n]}}));
        // The estate given is an account number. The line of ACCT0002 comes first in the file, so
        // a reader that took the first line's account or name would fail.
        cases.push_back(
            {{"Key Trust",
              7,
              "key.txt",
              "",
              "ACCT0001",
              {},
              base.Name("Smith, John").Account("ACCT0001").Date("2024-03-31").File("ACCT0001.qmk")},
             {Place({{1, "ACCT0002"}, {12, "Other"}, {46, "594918104"}, {59, "9"}})},
             key,
             {},
             0});
    }
    {
        std::vector<std::string> mi;
        // Shares are 14 digits with three implied decimals: 00000000250125 is 250.125 and
        // 00000000012500 is 12.5.
        const char* ids[] = {"037833100", "17275rad4", "459200101", "931142103"};
        const char* shares[] = {"00000000100000", "00000000250125", "00000000012500",
                                "00000000003000"};
        // The identifier fills columns 140-148 and the shares follow at 149 with no gap, so an
        // identifier of any other length would break the line.
        for (int n = 0; n < 4; ++n)
            mi.push_back(Place({{1, "Smith, John"}, {140, ids[n]}, {149, shares[n]}}));
        cases.push_back({{"M & I", 8, "mi.txt", "", nullptr, {}, base.File("mi.qmk")},
                         {"M&I HOLDINGS"},
                         mi,
                         {},
                         0});
    }
    // The name comes from the ACCOUNT line, and the shares stand far to the right, at column 51.
    cases.push_back(
        {{"NCS11", 10, "ncs.txt", "", nullptr, {}, base.Name("Smith, John").File("ncs.qmk")},
         {"ACCOUNT Smith, John"},
         Columns(1, 51),
         {},
         0});
    // The quoted security names contain commas, which must not split the field. The estate picks
    // the EST1 lines and also gives the portfolio its name.
    cases.push_back(
        {{"Northern Unitrust", 11, "nu.csv", "", "EST1", {}, base.Name("EST1").File("EST1.qmk")},
         {"EST2,x,594918104,9,\"Other, Inc\""},
         {"EST1,x,037833100,100,\"Apple, Inc\"", "EST1,x,17275rad4,250.125,Cisco",
          "EST1,x,459200101,12.5,IBM", "EST1,x,931142103,3,Walmart"},
         {},
         0});
    // These lines carry no share count, so each lot is expected with 1 share.
    // A103783310003/31/2024 is two leading characters, the nine of the cusip and then the date,
    // with nothing between them. With three holdings it cannot build on base, and just one of the
    // two extra lines is counted as skipped.
    cases.push_back({{"PNC",
                      12,
                      "pnc.txt",
                      "",
                      nullptr,
                      {},
                      Want()
                          .Lots({"1 037833100 1", "2 17275RAD4 1", "3 459200101 1"})
                          .Date("2024-03-31")
                          .Appraisal("2024-03-31")
                          .File("pnc.qmk")},
                     {"Smith, John"},
                     {"A103783310003/31/2024", "A217275rad403/31/2024", "A345920010103/31/2024"},
                     {},
                     1});
    // The date has to be found inside the heading, after "AS OF", and it serves as the appraisal
    // date too.
    cases.push_back({{"SEI Assets", 13, "sei.txt", "", nullptr, kFixed,
                      base.Date("2024-03-31").Appraisal("2024-03-31").File("sei.qmk")},
                     {"HOLDINGS OF Smith, John AS OF 03/31/2024"},
                     Columns(1, 11),
                     {},
                     0});
    {
        std::vector<std::string> holdings;
        // A holding takes two lines: the identifier with a security name, then the shares alone.
        // "037833100 100" becomes "037833100 SECURITY NAME" and a line with 100 at column 11,
        // where the shares column setting points.
        for (const std::string& line : Columns(1, 11)) {
            holdings.push_back(line.substr(0, 9) + " SECURITY NAME");
            holdings.push_back(Place({{11, line.substr(10)}}));
        }
        cases.push_back(
            {{"SEI Holdings", 14, "seih.txt", "", nullptr, kFixed, base.File("seih.qmk")},
             {"** HOLDINGS OF SMITH **"},
             holdings,
             {},
             0});
    }
    // Blank-separated, with no settings: shares in field 2 is the default that kSunGard in the
    // custom reader tests overrides with 3.
    cases.push_back(
        {{"SunGard", 15, "sg.txt", "", nullptr, {}, base.File("sg.qmk")}, {}, Fields(" "), {}, 2});
    {
        std::vector<std::string> plus;
        const char* ids[] = {"037833100", "17275rad4", "459200101", "931142103"};
        const char* shares[] = {"100", "250.125", "12.5", "3"};
        // The shares come first and the identifier wanders: n % 3 puts it at column 65, 66, 67 and
        // 65 again, so a reader tied to one exact column would lose holdings.
        for (int n = 0; n < 4; ++n)
            plus.push_back(Place(
                {{1, Pad(std::string(shares[n]), 21)}, {25, "Smith, John"}, {65 + n % 3, ids[n]}}));
        cases.push_back({{"SunGard Global Plus",
                          16,
                          "sgp.txt",
                          "",
                          nullptr,
                          {},
                          base.Date("2024-03-31").File("sgp.qmk")},
                         {"PORTFOLIO AS OF 03/31/2024"},
                         plus,
                         {},
                         0});
    }
    // One header line feeds several fields: 240331 is yymmdd for 2024-03-31, and the quoted text
    // is cut at the bar into the name and the first title. The other two titles are expected
    // empty.
    for (const int code : {17, -1, -2}) {
        cases.push_back({{Import_GetTypeName(code),
                          code,
                          "pipe.txt",
                          "",
                          nullptr,
                          {},
                          base.Name("Smith, John")
                              .Date("2024-03-31")
                              .Titles({"Trust A", "", ""})
                              .File("pipe.qmk")},
                         {"V 4 240331 \"Smith, John|Trust A\""},
                         Fields(" "),
                         {},
                         2});
    }
    // The name is what follows the first word and its blanks; that word, HDR0001, must show up in
    // no expected field.
    cases.push_back({{"Trust/Rite", 18, "rite.txt", "", nullptr, kFixed,
                      base.Name("Smith, John").File("rite.qmk")},
                     {"HDR0001  Smith, John"},
                     Columns(1, 11),
                     {},
                     2});
    {
        std::vector<std::string> ware;
        // Two lines for each holding again, but with the shares at column 56 of the second line
        // and no settings to say so.
        for (const std::string& line : Columns(1, 11)) {
            ware.push_back(line.substr(0, 9) + " SECURITY NAME");
            ware.push_back(Place({{56, line.substr(10)}}));
        }
        // The text after ACCOUNT is expected as the account here, while NCS11 takes the same line
        // as the name.
        cases.push_back({{"Trustware 11/98a",
                          19,
                          "tw.txt",
                          "",
                          nullptr,
                          {},
                          base.Account("Smith, John").File("tw.qmk")},
                         {"ACCOUNT Smith, John"},
                         ware,
                         {},
                         0});
    }
    {
        // The first character tells the kind of record. In this one the date fills columns 3-10,
        // the name 19-50 and the account 51-65, so the pads must keep their widths.
        const std::string record1 =
            "1 03312024" + Pad("", 8) + Pad("Smith, John", 32) + Pad("ACCT-98B", 15);
        std::vector<std::string> records;
        // A holding record is "2", the identifier in columns 2-10 and the shares in 11-24, padded
        // to full length with no gap between.
        for (const std::string& line : Columns(1, 11))
            records.push_back("2" + line.substr(0, 9) + Pad(line.substr(10), 14));
        // Although an account is read, the portfolio keeps the title of the file, tw98b, because
        // no estate was given to name it.
        cases.push_back({{"Trustware 11/98b",
                          20,
                          "tw98b.txt",
                          "",
                          nullptr,
                          {},
                          base.Name("Smith, John")
                              .Account("ACCT-98B")
                              .Date("2024-03-31")
                              .Titles({"", "", ""})
                              .File("tw98b.qmk")},
                         {record1},
                         records,
                         {},
                         0});
    }
    {
        std::vector<std::string> bank;
        const char* ids[] = {"037833100", "17275rad4", "459200101", "931142103"};
        const char* shares[] = {"100", "250.125", "12.5", "3"};
        // The date ends in column 49 and the identifier starts right behind it at 50, so the
        // settings of this row say 50 and 60.
        for (int n = 0; n < 4; ++n)
            bank.push_back(Place(
                {{1, "X"}, {3, "Smith, John"}, {42, "03312024"}, {50, ids[n]}, {60, shares[n]}}));
        cases.push_back({{"U.S. Bank",
                          21,
                          "usb.txt",
                          "",
                          "Smith, John",
                          {{"Fixed Cusip Column", "50"},
                           {"Fixed Cusip Length", "9"},
                           {"Fixed Shares Column", "60"},
                           {"Fixed Shares Length", "16"}},
                          base.Name("Smith, John").Date("2024-03-31").File("Smith, John.qmk")},
                         {},
                         bank,
                         {},
                         0});
    }
    // Semicolons separate the fields, so the comma in the account is plain text even in a .csv
    // file, and it stays in the portfolio's file name.
    cases.push_back(
        {{"U.S. Trust",
          22,
          "ust.csv",
          "",
          nullptr,
          {},
          base.Account("Smith, John").Date("2024-03-31").File("Smith, John.qmk")},
         {},
         {"Smith, John;2024-03-31;037833100;100", "Smith, John;2024-03-31;17275rad4;250.125",
          "Smith, John;2024-03-31;459200101;12.5", "Smith, John;2024-03-31;931142103;3"},
         {},
         0});
    {
        std::vector<std::string> nbd;
        const char* ids[] = {"037833100", "17275rad4", "459200101", "931142103"};
        const char* shares[] = {"100", "250.125", "12.5", "3"};
        // The name is upper case in the file and in the estate alike, and no date is expected
        // because the lines have none.
        for (int n = 0; n < 4; ++n)
            nbd.push_back(
                Place({{1, "000000001"}, {12, "SMITH, JOHN"}, {50, ids[n]}, {60, shares[n]}}));
        cases.push_back({{"NBD",
                          -3,
                          "nbd.txt",
                          "",
                          "SMITH, JOHN",
                          {{"Fixed Cusip Column", "50"},
                           {"Fixed Cusip Length", "9"},
                           {"Fixed Shares Column", "60"},
                           {"Fixed Shares Length", "16"}},
                          base.Name("SMITH, JOHN").File("SMITH, JOHN.qmk")},
                         {},
                         nbd,
                         {},
                         0});
    }
    // Identifiers have eight characters and the lots keep them so, without a check digit; hence
    // its own list of lots instead of base. The one header date fills the date, the distribution
    // date and the appraisal date.
    cases.push_back(
        {{"Zane DOS",
          -4,
          "zane.txt",
          "",
          nullptr,
          {},
          Want()
              .Lots({"1 03783310 100", "2 17275RAD 250.125", "3 45920010 12.5", "4 93114210 3"})
              .Name("Smith, John")
              .Date("2024-03-31")
              .Distribution("2024-03-31")
              .Appraisal("2024-03-31")
              .File("zane.qmk")},
         {"03/31/2024 Smith, John"},
         {Place({{1, "03783310"}, {11, "100"}}), Place({{1, "17275rad"}, {11, "250.125"}}),
          Place({{1, "45920010"}, {11, "12.5"}}), Place({{1, "93114210"}, {11, "3"}})},
         {},
         2});
    // Also eight characters in the file, but here the lots get the ninth: 03783310 must become
    // 037833100. The date is three separate numbers, month, day and year.
    cases.push_back({{"Appraise",
                      -5,
                      "appr.txt",
                      "",
                      nullptr,
                      {},
                      base.Name("Smith, John").Date("2024-03-31").File("appr.qmk")},
                     {"A 1 \"Smith, John\" x 3 31 2024"},
                     {"03783310 100", "17275rad 250.125", "45920010 12.5", "93114210 3"},
                     {},
                     2});
    // So the 250.125 in the file becomes 25012.5, while the other three lots keep their numbers.
    // The portfolio's file is named by the second word of the header line, and 102 adds the
    // appraisal date.
    for (const int code : {101, 102}) {
        // 17275RAD4 is a debt CUSIP: its shares are par in hundreds.
        const Want gems = base.Lots({"1 037833100 100", "2 17275RAD4 25012.5", "3 459200101 12.5",
                                     "4 931142103 3"})
                              .Name("Smith, John")
                              .Date("2024-03-31")
                              .File("SMITHFILE.qmk");
        cases.push_back({{Import_GetTypeName(code),
                          code,
                          "gems.in",
                          "",
                          nullptr,
                          {},
                          code == 102 ? gems.Appraisal("2024-03-31") : gems},
                         {"03/31/2024 SMITHFILE Smith, John"},
                         Columns(1, 11),
                         {},
                         2});
    }
    // The header's second field, C1, names the portfolio's file. The extra lines go between the
    // last holding and the FOOT line, so the reader meets them before the footer.
    cases.push_back({{"ONESOURCE",
                      104,
                      "FTTS.DAT",
                      "",
                      nullptr,
                      {},
                      base.Name("Smith, John").Date("2024-03-31").File("C1.qmk")},
                     {"\"HEADER:\",\"C1\",\"Smith, John\",\"D\",\"03/31/2024\",\"\",\"I\""},
                     {"\"037833100\",\"100\",\"K1\"", "\"17275rad4\",\"250.125\",\"K2\"",
                      "\"459200101\",\"12.5\",\"K3\"", "\"931142103\",\"3\",\"K4\""},
                     {"\"FOOT:\""},
                     2});
    return cases;
}

// Reads each file three times: as it is, with the extra lines, and once more directly for the
// counts. The first reading shows that a failure in the second comes from the extra lines and not
// from the format.
TEST_F(ImportTest, EveryCodeReadsExactlyItsHoldingsAlsoWithAMarkGarbageAndATrailer) {
    // Gathers the codes that have a case, so that the loops at the end can fail for a code without
    // a file.
    std::vector<int> covered;
    for (Case& c : Cases()) {
        covered.push_back(c.row.code);
        c.row.text = Join(c.head) + Join(c.holdings) + Join(c.tail);
        {
            // The trace, like the port, belongs to this block; it ends here so that a failure
            // further down is not reported under two traces.
            SCOPED_TRACE(c.row.what);
            ResetImport();
            engine_test::Port port;
            Check(c.row, port.get());
        }
        // A copy, so c.row keeps the plain text and the format's name, which the trace below uses
        // once what is overwritten.
        Row dirty = c.row;
        dirty.what = "with a mark, garbage and a trailer";
        dirty.text = std::string(kMark) + Join(c.head) + Join(c.holdings) +
                     Join({kGarbage, kTrailer}) + Join(c.tail);
        SCOPED_TRACE(c.row.what);
        ResetImport();
        engine_test::Port port;
        Check(dirty, port.get());
        // Each extra line the format reads as a holding line is counted, none became a lot.
        ImportCounts counts;
        // This reading calls Import_ReadFile itself, so the row's settings must be put back by
        // hand after the reset. The file is not written again: it is the one the check of the
        // dirty row left in the folder.
        ResetImport();
        for (const auto& [key, value] : dirty.import)
            ASSERT_EQ(Setting_SetString("Import", key, value), 1);
        // A fresh port, so that the lots of the reading before do not mix into this one.
        engine_test::Port again;
        ASSERT_EQ(Import_ReadFile((folder_ + "/" + dirty.file_name).c_str(), dirty.estate,
                                  dirty.code, nullptr, again.get(), nullptr, &counts),
                  dirty.want.status);
        EXPECT_EQ(counts.holdings, static_cast<int>(dirty.want.lots.size()));
        EXPECT_EQ(counts.skipped, c.skipped);
    }
    // Every code with a reader has its file.
    for (int code = 0; code <= 22; ++code)
        EXPECT_NE(std::find(covered.begin(), covered.end(), code), covered.end()) << code;
    for (const int code : {-1, -2, -3, -4, -5, 101, 102, 103, 104})
        EXPECT_NE(std::find(covered.begin(), covered.end(), code), covered.end()) << code;
}

// The first holding line with its identifier (the first lot's, as the file writes it) replaced
// by the text, cut or padded to the identifier's width so fixed columns stay in place.
std::string AsHoldingLine(const Case& c, const std::string& text) {
    // In a format with two lines for a holding this is the identifier line, without the shares.
    std::string line = c.holdings.front();
    const std::string lot = c.row.want.lots.front();
    // Cuts the identifier out of a lot such as "1 037833100 100": it starts at index 2 and the
    // next blank is at 11, so 9 characters are taken. This needs a lot number of one digit.
    std::string identifier = lot.substr(2, lot.find(' ', 2) - 2);
    // A CUSIP base the reader gives its check digit.
    if (line.find(identifier) == std::string::npos) identifier.pop_back();
    std::string lower = identifier;
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast
    // to unsigned char first.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::size_t at = line.find(identifier);
    if (at == std::string::npos) at = line.find(lower);
    // An empty result means that the identifier was not found; the caller asserts against it, so a
    // bad case stops the test.
    if (at == std::string::npos) return "";
    // "Page 1 of 1" is cut to "Page 1 of" and "CUSIP" gets four blanks. What follows the
    // identifier stays as it was, so where the line has a share count it is still a good one, and
    // the identifier's text alone must give the line away.
    line.replace(at, identifier.size(), Pad(text, identifier.size()));
    return line;
}

// The codes whose every line reads as a holding line: a report line there used to become a lot.
bool ReadsEveryLine(int code) {
    // Not the same set as the cases with skipped above zero: 10, 14 and 19 count nothing for
    // garbage, yet do count a line with text in the identifier's place.
    for (const int every :
         {0, 1, 2, 3, 4, 103, 6, 9, 10, 14, 15, 17, -1, -2, 18, 19, -4, -5, 101, 102})
        if (code == every) return true;
    return false;
}

// The three report lines are shaped like holding lines, with the headings before the holdings and
// the total after them.
TEST_F(ImportTest, APageHeadingAColumnHeadingAndATotalAreNeverHoldingsAndAreListed) {
    for (Case& c : Cases()) {
        SCOPED_TRACE(c.row.what);
        const std::string page = AsHoldingLine(c, "Page 1 of 1");
        const std::string heading = AsHoldingLine(c, "CUSIP");
        const std::string total = AsHoldingLine(c, "Total 3 holdings");
        ASSERT_FALSE(page.empty() || heading.empty() || total.empty());
        const int first = static_cast<int>(c.head.size()) + 1;
        const int last = first + 2 + static_cast<int>(c.holdings.size());
        c.row.text =
            Join(c.head) + Join({page, heading}) + Join(c.holdings) + Join({total}) + Join(c.tail);
        ResetImport();
        for (const auto& [key, value] : c.row.import)
            ASSERT_EQ(Setting_SetString("Import", key, value), 1);
        const std::string path = Write(c.row.file_name, c.row.text);
        engine_test::Port port;
        ImportCounts counts;
        ASSERT_EQ(Import_ReadFile(path.c_str(), c.row.estate, c.row.code, nullptr, port.get(),
                                  nullptr, &counts),
                  kStatusOk)
            << Status_GetText(kStatusAppError);
        // Comparing the whole list also checks the numbering, which would shift if a heading
        // became a lot.
        EXPECT_EQ(Lots(port.get()), c.row.want.lots);
        EXPECT_EQ(counts.holdings, static_cast<int>(c.row.want.lots.size()));
        std::vector<int> listed;
        for (const ImportLine& line : counts.lines) {
            EXPECT_EQ(line.kind, ImportLineKind::kSkipped) << line.number;
            listed.push_back(line.number);
        }
        // These codes must list exactly the three extra lines, in file order. The others may pass
        // over some or all of them silently, but must not list a real holding or a header line.
        if (ReadsEveryLine(c.row.code)) {
            EXPECT_EQ(listed, (std::vector<int>{first, first + 1, last}));
            EXPECT_EQ(counts.skipped, 3);
        } else {
            for (const int number : listed)
                EXPECT_TRUE(number == first || number == first + 1 || number == last) << number;
        }
    }
}

// A letter chosen by mistake is no file of the format in every code that reads each line.
TEST_F(ImportTest, ALetterIsNoFileOfAnyFormat) {
    // Written once, before the loop: the same file is read under each code, and its path is part
    // of the expected message.
    const std::string path = Write(
        "letter.txt",
        "Dear Sir,\r\nPlease find enclosed the statement of the estate.\r\nRegards, Bank\r\n");
    for (const Case& c : Cases()) {
        // The other codes are left out, since nothing here says that they take such lines for
        // holdings.
        if (!ReadsEveryLine(c.row.code)) continue;
        SCOPED_TRACE(c.row.what);
        ResetImport();
        for (const auto& [key, value] : c.row.import)
            ASSERT_EQ(Setting_SetString("Import", key, value), 1);
        engine_test::Port port;
        ImportCounts counts;
        EXPECT_EQ(Import_ReadFile(path.c_str(), c.row.estate, c.row.code, nullptr, port.get(),
                                  nullptr, &counts),
                  kStatusAppError);
        EXPECT_EQ(Status_GetText(kStatusAppError), "'" + path + "' is no " +
                                                       Import_GetTypeName(c.row.code) +
                                                       " file: none of its lines is a holding");
        // The failed import must leave the port without lots, not with part of a result.
        EXPECT_EQ(List_Count(port->lots), 0);
        EXPECT_EQ(counts.holdings, 0);
        // No exact number is asked for, because some of these formats use up the first line as a
        // header and others do not.
        EXPECT_GT(counts.skipped, 0);
    }
}

}  // namespace
