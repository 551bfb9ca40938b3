// The ONESOURCE column layout: the header record's checks, the transfer records and the
// record-key update of the vendor exchange's report list.
#include "reports/import_onesource.h"

#include <filesystem>

#include "foundation/strings.h"
#include "reports/tests/import_fixture.h"

namespace {

using import_test::ImportTest;
using import_test::Texts;

// Fields (comma or blank) of the built-in layout: header record HEADER, CLIENTID, PORTFOLIOID,
// TYPE, DATE1, DATE2, VALFLD; transfer record CUSIP, PARSHARE, UKEY; footer "FOOT:".
std::string Header(const char* type, const char* date1, const char* date2,
                   const char* client = "C1", const char* valfld = "I") {
    // Every field is quoted because "ESTATE ONE" contains a blank, which would otherwise split it
    // in two and shift TYPE and the dates behind it.
    return std::string("\"HEADER:\",\"") + client + "\",\"ESTATE ONE\",\"" + type + "\",\"" +
           date1 + "\",\"" + date2 + "\",\"" + valfld + "\"\r\n";
}

// The first identifier has eight characters; the reader is expected to complete it to nine,
// 037833100. K1 and K2 are the record keys.
constexpr char kLots[] = "\"03783310\",\"100\",\"K1\"\r\n\"594918104\",\"2.5\",\"K2\"\r\n";
// Ends the records: what follows it is not read. A file may also end without it, as the test of
// types A and C shows.
constexpr char kFooter[] = "\"FOOT:\"\r\n";

// Read places the data file and an optional layout file in the same folder, because the reader
// looks for ZANEQMK.CFG beside its data. Without one the built-in layout applies.
class OnesourceTest : public ImportTest {
protected:
    // Imports the text from a folder of its own, with the layout file when one is given.
    StatusCode Read(const std::string& folder, const std::string& text, const std::string& cfg,
                    Portfolio* p, ReportType* type) {
        // A folder per import keeps the layout file of one case away from a later case that
        // expects the built-in layout.
        std::filesystem::create_directories(folder_ + "/" + folder);
        if (!cfg.empty()) Write(folder + "/ZANEQMK.CFG", cfg);
        const std::string path = Write(folder + "/FTTS.DAT", text);
        return Import_ReadFile(path.c_str(), nullptr, 104, nullptr, p, type);
    }
};

TEST_F(OnesourceTest, TypeDReadsBothLotsAndSavesOneFileInsideThePortfolioFolder) {
    engine_test::Port port;
    // Starts as a type the file does not ask for, so that kReportDeath below can come from the
    // reader alone.
    ReportType type = kReportGift;
    ASSERT_EQ(Read("d", Header("D", "04/15/2024", "", "CLIENT/../1") + kLots + kFooter, "",
                   port.get(), &type),
              kStatusOk)
        << Status_GetText(kStatusAppError);
    EXPECT_EQ(Lots(port.get()), (Texts{"1 037833100 100", "2 594918104 2.5"}));
    EXPECT_EQ(type, kReportDeath);
    EXPECT_STREQ(port->name, "ESTATE ONE");
    EXPECT_EQ(engine_test::DayText(port->date), "2024-04-15");
    EXPECT_EQ(engine_test::DayText(port->appraisal_date), "");
    // The record key is kept in the lot's description, where a later import finds it again.
    Texts keys;
    for (const PortLot* lot : List_Items<const PortLot>(port->lots))
        keys.emplace_back(lot->description);
    EXPECT_EQ(keys, (Texts{"K1", "K2"}));

    std::filesystem::create_directories(portfolios_);
    ASSERT_EQ(Port_Save(port.get()), kStatusOk);
    Texts saved;
    // Walks the whole temporary folder and not just portfolios_, so a file saved beside the
    // portfolio folder would show up as well.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        if (entry.is_regular_file() && entry.path().extension() == ".qmk")
            saved.push_back(entry.path().string());
    // The client id "CLIENT/../1" names the file. Its slashes become underscores and its dots
    // stay, so it cannot lead to another folder.
    EXPECT_EQ(saved, (Texts{portfolios_ + "/CLIENT_.._1.qmk"}));
}

TEST_F(OnesourceTest, TypesAAndCGiveTheirReportTypes) {
    // The lower-case "a" shows that the type letter is read in either case. DATE2 is needed for
    // type A and must be empty for C, and C takes its appraisal date from DATE1.
    const struct Row {
        const char* type;
        const char* date2;
        ReportType report;
        const char* appraisal;
    } rows[] = {
        {"a", "10/15/2024", kReportAlternate, ""},
        {"C", "", kReportAppraisal, "2024-04-15"},
    };
    for (const Row& row : rows) {
        engine_test::Port port;
        ReportType type = kReportDeath;
        ASSERT_EQ(Read(row.type, Header(row.type, "04/15/2024", row.date2) + kLots, "", port.get(),
                       &type),
                  kStatusOk)
            << row.type << ": " << Status_GetText(kStatusAppError);
        EXPECT_EQ(type, row.report) << row.type;
        EXPECT_EQ(engine_test::DayText(port->date), "2024-04-15") << row.type;
        EXPECT_EQ(engine_test::DayText(port->appraisal_date), row.appraisal) << row.type;
        EXPECT_EQ(Lots(port.get()).size(), 2u) << row.type;
    }
}

TEST_F(OnesourceTest, EachCheckOfTheLayoutAndTheRecordsHasItsMessage) {
    const std::string d = Header("D", "04/15/2024", "");
    // lots is the number already added when the check fails, since an error does not remove them.
    // Two headers give 2, because the lots stand between them; type A without DATE2 gives 0,
    // because the header is checked before the lots behind it are read. In the row with the early
    // footer, reading stops there, so the header after it is not seen.
    const struct Row {
        const char* what;
        std::string cfg;  // "" the built-in layout
        std::string text;
        const char* message;
        size_t lots;
    } rows[] = {
        {"no HEADER field in the layout",
         "[HEADER]\nFIELDS=2\nFIELD1=CLIENTID\nFIELD2=TYPE\n[TRANS]\nFIELDS=1\nFIELD1=CUSIP\n"
         "[CONST]\nHeader=HEADER:\nFooter=FOOT:\n",
         d, "Missing HEADER:FIELD# = HEADER definition", 0},
        {"two header records", "", d + kLots + d, "Multiple header records", 2},
        {"type X", "", Header("X", "04/15/2024", "") + kLots, "Unknown evaluation type", 0},
        {"VALFLD V", "", Header("D", "04/15/2024", "", "C1", "V"), "Only 'I' VALFLD is supported",
         0},
        {"an unknown header field",
         "[HEADER]\nFIELDS=2\nFIELD1=HEADER\nFIELD2=COLOR\n[TRANS]\nFIELDS=1\nFIELD1=CUSIP\n"
         "[CONST]\nHeader=HEADER:\nFooter=FOOT:\n",
         "HEADER:,RED\n", "Unknown HEADER item", 0},
        {"no DATE1", "", Header("D", "", ""), "Invalid DATE1", 0},
        {"DATE1 on 30 February", "", Header("D", "02/30/2024", ""), "Invalid DATE1", 0},
        {"type A without DATE2", "", Header("A", "04/15/2024", "") + kLots,
         "Invalid DATE2 for TYPE A", 0},
        {"type D with DATE2", "", Header("D", "04/15/2024", "10/15/2024"),
         "DATE2 defined for TYPE D, C", 0},
        {"type C with DATE2", "", Header("C", "04/15/2024", "10/15/2024"),
         "DATE2 defined for TYPE D, C", 0},
        {"the footer before any header", "", std::string(kLots) + kFooter + d,
         "No header record found", 2},
        {"an unknown transfer field",
         "[HEADER]\nFIELDS=3\nFIELD1=HEADER\nFIELD2=TYPE\nFIELD3=DATE1\n[TRANS]\nFIELDS=2\n"
         "FIELD1=CUSIP\nFIELD2=PRICE\n[CONST]\nHeader=HEADER:\nFooter=FOOT:\n",
         "HEADER: D 04/15/2024\n037833100 5\n", "Unknown TRANS item", 0},
        {"a header without a type",
         "[HEADER]\nFIELDS=2\nFIELD1=HEADER\nFIELD2=DATE1\n[TRANS]\n"
         "FIELDS=1\nFIELD1=CUSIP\n[CONST]\nHeader=HEADER:\nFooter=FOOT:\n",
         "HEADER: 04/15/2024\n", "Unknown evaluation type", 0},
        {"the end without a header", "", kLots, "No header record found", 2},
    };
    int n = 0;
    for (const Row& row : rows) {
        engine_test::Port port;
        // The running number gives the folders m0, m1 and so on. A null report type is allowed:
        // the caller then does not learn the type.
        EXPECT_EQ(Read("m" + std::to_string(n++), row.text, row.cfg, port.get(), nullptr),
                  kStatusAppError)
            << row.what;
        // All these failures share one status code, so the message is what tells the checks apart.
        EXPECT_STREQ(Status_GetText(kStatusAppError), row.message) << row.what;
        EXPECT_EQ(Lots(port.get()).size(), row.lots) << row.what;
    }
}

TEST_F(OnesourceTest, RecordKeysUpdateTheirLotsAndEveryLotReadJoinsTheReportList) {
    engine_test::Port port;
    // Lot 1 has a key that the file repeats, lot 2 one that the file lacks; lot 2 must come out
    // unchanged and stay off the report list.
    PortLot* kept = port.AddLot(1, "459200101", "9");
    Str_Copy(kept->description, "K1", sizeof kept->description);
    PortLot* other = port.AddLot(2, "17275RAD4", "4");
    Str_Copy(other->description, "K9", sizeof other->description);
    ListPtr report = List_Make();
    port->report_lots = report.get();
    // K1 first turns lot 1 into 037833100 with 100, and its second record into 594918104 with 7.
    // K3 is new and adds lot 3, which its second record changes to 912828ZQ6 with 3. K4 stands
    // after the footer and adds nothing.
    const std::string text = Header("D", "04/15/2024", "") +
                             "\"03783310\",\"100\",\"K1\"\r\n"
                             "\"594918104\",\"2.5\",\"K3\"\r\n"
                             "\"594918104\",\"7\",\"K1\"\r\n" +
                             "\"912828ZQ6\",\"3\",\"K3\"\r\n" + kFooter +
                             "\"912828ZQ6\",\"1\",\"K4\"\r\n";
    ASSERT_EQ(Read("keys", text, "", port.get(), nullptr), kStatusOk);
    // The list belongs to the test and is destroyed before the portfolio, so the pointer is taken
    // back first.
    port->report_lots = nullptr;
    // The last record of a key wins. The 3 of 912828ZQ6 stays 3: this format does not multiply
    // debt by 100 as GEMS does.
    EXPECT_EQ(Lots(port.get()), (Texts{"1 594918104 7", "2 17275RAD4 4", "3 912828ZQ6 3"}));
    Texts reported;
    for (const PortLot* lot : List_Items<const PortLot>(report.get()))
        reported.push_back(std::to_string(lot->number) + " " + lot->description);
    // Lots 1 and 3 were each met twice but are listed once.
    EXPECT_EQ(reported, (Texts{"1 K1", "3 K3"}));
}

// A keyed record without identifier is no holding: it neither blanks the lot of its key nor adds
// one, and is counted as skipped.
TEST_F(OnesourceTest, AKeyedRecordWithoutIdentifierKeepsTheLotsIdentifier) {
    engine_test::Port port;
    PortLot* kept = port.AddLot(1, "459200101", "9");
    Str_Copy(kept->description, "K1", sizeof kept->description);
    ListPtr report = List_Make();
    port->report_lots = report.get();
    // "***" holds no character of an identifier and "" is empty. The first has the key of an
    // existing lot, the second a new key, so both the update and the adding of a lot are covered.
    const std::string text = Header("D", "04/15/2024", "") +
                             "\"***\",\"100\",\"K1\"\r\n"
                             "\"\",\"5\",\"K2\"\r\n"
                             "\"594918104\",\"7\",\"K3\"\r\n" +
                             kFooter;
    std::filesystem::create_directories(folder_ + "/blank");
    const std::string path = Write("blank/FTTS.DAT", text);
    // Calls the import directly because Read does not pass counts on.
    ImportCounts counts;
    ASSERT_EQ(Import_ReadFile(path.c_str(), nullptr, 104, nullptr, port.get(), nullptr, &counts),
              kStatusOk);
    port->report_lots = nullptr;
    // The new lot gets number 2, so the skipped K2 record used up no number. Lot 1 keeps its 9
    // shares as well as its identifier.
    EXPECT_EQ(Lots(port.get()), (Texts{"1 459200101 9", "2 594918104 7"}));
    EXPECT_EQ(counts.holdings, 1);
    EXPECT_EQ(counts.skipped, 2);
    // The kept lot is not reported although its key was in the file, because its record was
    // skipped.
    EXPECT_EQ(List_Count(report.get()), 1);
}

// A layout file saved with a byte-order mark keeps its first section.
TEST_F(OnesourceTest, ALayoutFileWithAByteOrderMarkKeepsItsFirstSection) {
    engine_test::Port port;
    // If the mark stayed in front of "[HEADER]", that section would not be recognised and its
    // fields would be missing. START and STOP differ from the built-in words, so a successful
    // import also proves that this layout was the one used.
    const std::string cfg =
        "\xEF\xBB\xBF[HEADER]\r\nFIELDS=3\r\nFIELD1=HEADER\r\nFIELD2=TYPE\r\nFIELD3=DATE1\r\n"
        "[TRANS]\r\nFIELDS=2\r\nFIELD1=CUSIP\r\nFIELD2=PARSHARE\r\n[CONST]\r\nHeader=START\r\n"
        "Footer=STOP\r\n";
    ASSERT_EQ(
        Read("mark", "START D 03/31/2024\r\n037833100 5\r\nSTOP\r\n", cfg, port.get(), nullptr),
        kStatusOk)
        << Status_GetText(kStatusAppError);
    EXPECT_EQ(Lots(port.get()), (Texts{"1 037833100 5"}));
    EXPECT_EQ(engine_test::DayText(port->date), "2024-03-31");
}

}  // namespace
