/*
 * Drives a portfolio through creation, clearing, reading, locking and saving, and checks its name
 * tables, report dates and evaluation history. The fixture installs in-memory format handlers for
 * each test, so Port_Read and Port_Save run against simple text files while their own work stays
 * real: choosing the reader, sorting, checking the maximum and locking. The handlers share static
 * fields with the tests, which read the recorded calls from them and inject failures through them.
 * Locks are checked on real files in a temporary folder, with a child process as the other program
 * where one is needed.
 */
#include "engine/portfolio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/lots.h"
#include "engine/maker_contact.h"
#include "engine/port_file.h"
#include "engine/product_defaults.h"
#include "engine/shortcuts.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "platform/core/files.h"
#include "testsupport/child_process.h"
#include "testsupport/locker.h"
#include "testsupport/test_env.h"

using engine_test::Day;
using engine_test::DayText;
using engine_test::EstateEngineTest;
using engine_test::Port;

namespace {

// A stand-in for the file formats: "number identifier" lines. A first line "LEGACY" makes the
// XML reader answer "not XML" so that the legacy reader takes over.
struct FakeFormats {
    // Holds one word per handler call in call order, so a test can tell that the legacy reader ran
    // after the XML reader and not instead of it.
    static inline std::vector<std::string> calls;
    // The info handed to the latest Write, recorded even when that Write then fails.
    static inline PortFileInfo written;
    // A value other than kStatusOk makes Write fail after its lock probe but before the file
    // changes, which is the moment the failed-save test needs.
    static inline StatusCode write_result = kStatusOk;

    // Takes pairs until one cannot be parsed, then reports success. A file with nothing after its
    // first line therefore loads as an empty portfolio, and a malformed pair ends the list without
    // an error.
    static StatusCode ReadLots(std::istream& in, Portfolio* portfolio) {
        int number = 0;
        std::string identifier;
        while (in >> number >> identifier) {
            PortLot* lot = nullptr;
            if (Lot_Create(&lot) != kStatusOk) return kStatusNoMemory;
            lot->number = number;
            // Cuts an identifier that is too long for the field and keeps it terminated.
            std::snprintf(lot->identifier, sizeof lot->identifier, "%s", identifier.c_str());
            // Lots go in as the file has them: "3 C, 5 E, 1 A" arrives as 3, 5, 1, so the
            // ascending order the read test expects has to come from Port_Read.
            List_Append(portfolio->lots, lot);  // readers do not check numbers
        }
        return kStatusOk;
    }

    // The status steers Port_Read: kStatusBadArgument sends it on to the legacy reader, while
    // kStatusAppError and kStatusSystemError end the read with that status.
    static StatusCode ReadXml(const char* path, PortFileInfo*, Portfolio* portfolio) {
        calls.push_back("xml");
        std::ifstream in(path);
        if (!in) return kStatusSystemError;
        std::string first;
        std::getline(in, first);
        if (first == "LEGACY") return kStatusBadArgument;
        if (first != "XML") {
            // The text has to be set before returning, because the read test fetches it afterwards
            // through Status_GetText(kStatusAppError).
            Status_SetMessage("damaged");
            return kStatusAppError;
        }
        return ReadLots(in, portfolio);
    }

    static StatusCode ReadLegacy(Portfolio* portfolio, const char* path) {
        calls.push_back("legacy");
        std::ifstream in(path);
        std::string first;
        // Skips the "LEGACY" marker. Left in the stream, it would fail the first number extraction
        // and the file would load with no lots.
        std::getline(in, first);
        return ReadLots(in, portfolio);
    }

    // Like the real writer, it needs the file free of other locks, then replaces it.
    static StatusCode Write(const char* path, const PortFileInfo& info, Portfolio* portfolio) {
        calls.push_back("write");
        written = info;
        // The exclusive lock cannot be had while the portfolio still holds its own lock on the
        // path, so this makes Port_Save fail unless it lets go first. ENOENT is accepted because
        // the first save of a new portfolio has no file yet.
        std::FILE* probe = plat::OpenLockedForRead(path, plat::LockMode::kExclusive);
        if (!probe && errno != ENOENT) return kStatusSystemError;
        if (probe) std::fclose(probe);
        if (write_result != kStatusOk) return write_result;
        std::ostringstream text;
        text << "XML\n";
        PortLot* lot = nullptr;
        // List_First already delivers a lot, so the loop writes before it advances. An empty list
        // skips the loop and leaves just the "XML" line.
        if (List_First(portfolio->lots, &lot) == 1) {
            do {
                text << lot->number << ' ' << lot->identifier << '\n';
            } while (List_Next(portfolio->lots, &lot) == 1);
        }
        // The rename puts a different file at the path, so a lock on the earlier file would not
        // cover the new one and Port_Save has to lock again afterwards.
        const std::string temp = std::string(path) + ".new";
        qmk_test::WriteFile(temp, text.str());
        return std::rename(temp.c_str(), path) == 0 ? kStatusOk : kStatusSystemError;
    }
};

// Installs the format handlers on top of the base fixture. The handler table is shared by the
// whole process, so TearDown has to undo it before another suite reads or writes portfolios.
class PortfolioTest : public EstateEngineTest {
protected:
    void SetUp() override {
        EstateEngineTest::SetUp();
        // The recorded fields are static and outlive a test. Without this reset a forced write
        // failure or old call entries would leak into the next one.
        FakeFormats::calls.clear();
        FakeFormats::written = {};
        FakeFormats::write_result = kStatusOk;
        const PortFileHandlers fake{FakeFormats::ReadXml, FakeFormats::ReadLegacy,
                                    FakeFormats::Write};
        PortFile_SetHandlers(&fake);
        folder_ = qmk_test::MakeTempDir("portfolio");
    }
    void TearDown() override {
        PortFile_SetHandlers(nullptr);
        EstateEngineTest::TearDown();
    }

    // Returns the full path, which is also the text Port_Read is expected to store in port->path.
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = folder_ + "/" + name;
        qmk_test::WriteFile(path, text);
        return path;
    }

    // 0 when this process can lock the file now (the lock is released at once), else errno.
    static int LockError(const std::string& path) {
        std::FILE* stream = nullptr;
        // A lock held by a portfolio in this same process counts too and shows up as EACCES. The
        // value of errno is taken directly after the failed open, before another call can change
        // it.
        if (File_OpenText(&stream, path.c_str()) != kStatusOk) return errno;
        (void)File_CloseText(&stream);
        return 0;
    }

    std::string folder_;
};

}  // namespace

// Settings are read when the portfolio is created, so each Port is built after the values it
// should pick up. Changing a setting later needs a new Port, as the second half does.
TEST_F(PortfolioTest, NewPortfolioTakesTitlesAndKindFromSettings) {
    ASSERT_EQ(Setting_SetString("Report", "Title Default.1", "Second line"), 1);
    // Eighty characters are more than a title holds; the check below expects the first 64.
    ASSERT_EQ(Setting_SetString("Report", "Title Default.2", std::string(80, 't').c_str()), 1);
    // The note default is set here yet the new portfolio's note stays empty. Port_Clear is the
    // call that fills it, as the next test shows.
    ASSERT_EQ(Setting_SetString("Report", "Note", "a note"), 1);
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "training"), 1);
    Port port;
    ASSERT_NE(port.get(), nullptr);
    EXPECT_STREQ(port->titles[0], "Estate Valuation");
    EXPECT_STREQ(port->titles[1], "Second line");
    EXPECT_EQ(std::string(port->titles[2]), std::string(64, 't'));
    EXPECT_EQ(port->kind, kPortKindTraining);
    EXPECT_STREQ(port->name, "");
    EXPECT_STREQ(port->note, "");
    EXPECT_STREQ(port->path, "");
    EXPECT_EQ(port->file_lock, nullptr);
    EXPECT_EQ(port->date, 0);
    // These four lists exist from creation and start out empty, whereas report_lots stays null.
    for (List* list : {port->lots, port->securities, port->rates, port->history}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(List_Count(list), 0);
    }
    EXPECT_EQ(port->report_lots, nullptr);

    // The kind name is matched with its case: "training" selects the training kind, "Training"
    // falls back to normal.
    ASSERT_EQ(Setting_SetString("Input", "Portfolio Kind", "Training"), 1);
    Port normal;
    EXPECT_EQ(normal->kind, kPortKindNormal);
    EXPECT_EQ(Port_Create(nullptr), kStatusBadArgument);
    Portfolio* none = nullptr;
    // Destroying accepts both a null portfolio and a null address, so clean-up code may call it
    // without checks. Clearing null is an error instead.
    EXPECT_EQ(Port_Destroy(&none), kStatusOk);
    EXPECT_EQ(Port_Destroy(nullptr), kStatusOk);
    EXPECT_EQ(Port_Clear(nullptr), kStatusBadArgument);
}

// Each field is first given a value different from its default, so a field that Clear forgets
// would show up below.
TEST_F(PortfolioTest, ClearResetsTextsFreesItemsAndKeepsListsUsable) {
    // Clear turns each {{NEWLINE}} mark into a line break, so this setting becomes
    // "First\nSecond\n" in the note.
    ASSERT_EQ(Setting_SetString("Report", "Note", "First{{NEWLINE}}Second{{NEWLINE}}"), 1);
    Port port;
    std::strcpy(port->name, "Estate of Smith");
    std::strcpy(port->titles[0], "Changed");
    std::strcpy(port->account, "ACC-1");
    std::strcpy(port->extra, "extra");
    std::strcpy(port->passthrough, "pass");
    // Set by hand, without reading a file, so Clear also meets a path that has no lock to go with
    // it.
    std::strcpy(port->path, "/somewhere/smith.qmk");
    port->kind = kPortKindTraining;
    port->date = Day(2023, 3, 15);
    port->distribution_date = Day(2023, 4, 1);
    port->appraisal_date = Day(2023, 5, 1);
    port->date_mode = kDateModeAsOf;
    port->report_type = 3;
    port->report_date = Day(2023, 5, 1);
    PortLot* lot = port.AddLot(1, "037833100");
    // Two actions below the lot make Clear release nested items and not just a flat list of lots.
    ASSERT_EQ(Lot_AddAction(lot, kReportAlternate), kStatusOk);
    ASSERT_EQ(Lot_AddAction(lot, kReportAppraisal), kStatusOk);
    port.AddLot(2, "594918104");
    port.AddSecurity("037833100", "Apple", "037833100", 1);
    const CurrRate rate{5, Day(2023, 3, 15), 1.25};
    ASSERT_EQ(CurrRate_Store(&rate, port->rates), kStatusOk);
    ASSERT_EQ(History_Add(kReportDeath, Day(2023, 3, 15), 0, Day(2024, 1, 1), port.get()),
              kStatusOk);

    ASSERT_EQ(Port_Clear(port.get()), kStatusOk);
    EXPECT_STREQ(port->name, "");
    EXPECT_STREQ(port->account, "");
    EXPECT_STREQ(port->extra, "");
    EXPECT_STREQ(port->passthrough, "");
    EXPECT_STREQ(port->path, "");
    EXPECT_STREQ(port->titles[0], "Estate Valuation");
    EXPECT_STREQ(port->note, "First\nSecond\n");
    EXPECT_EQ(port->kind, kPortKindNormal);
    EXPECT_EQ(port->date, 0);
    EXPECT_EQ(port->distribution_date, 0);
    EXPECT_EQ(port->appraisal_date, 0);
    EXPECT_EQ(port->date_mode, kDateModePricing);
    EXPECT_EQ(port->report_type, 3);  // the reports' own fields stay
    EXPECT_EQ(port->report_date, Day(2023, 5, 1));
    for (List* list : {port->lots, port->securities, port->rates, port->history}) {
        EXPECT_EQ(List_Count(list), 0);
    }
    // The lists are still usable.
    port.AddLot(1, "NEW");
    port.AddSecurity("NEW", "New Co", "", 1);
    ASSERT_EQ(CurrRate_Store(&rate, port->rates), kStatusOk);
    // The dates are arbitrary serials; what counts is that the emptied history accepts a record.
    ASSERT_EQ(History_Add(kReportAlternate, 1, 2, 3, port.get()), kStatusOk);
    EXPECT_EQ(port.Lots(), std::vector<std::string>{"1:NEW"});

    // A note longer than the field is cut.
    ASSERT_EQ(Setting_SetString("Report", "Note", std::string(9000, 'n').c_str()), 1);
    ASSERT_EQ(Port_Clear(port.get()), kStatusOk);
    // The length comes out as exactly kPortNoteMax, so that limit counts the characters without
    // the terminator.
    EXPECT_EQ(std::strlen(port->note), static_cast<std::size_t>(kPortNoteMax));
}

// Checks both directions of the three tables. Codes outside a table give an empty string and not
// null, and text that is null, unknown or in another case gives 0. For date modes 0 is also
// "Pricing Date", so an index of 0 does not prove that the text was recognised.
TEST_F(PortfolioTest, NameTables) {
    const struct KindRow {
        int code;
        const char* kind;
        const char* extraction;
        const char* mode;
    } codes[] = {
        {0, "", "", "Pricing Date"},
        {1, "training", "pending", "As-of Date"},
        {2, "", "billed", ""},
        {3, "", "failed", ""},
        {4, "", "", ""},
        {-1, "", "", ""},
    };
    for (const KindRow& row : codes) {
        EXPECT_STREQ(Port_KindName(row.code), row.kind) << row.code;
        EXPECT_STREQ(Port_ExtractionName(row.code), row.extraction) << row.code;
        EXPECT_STREQ(Port_DateModeName(row.code), row.mode) << row.code;
    }
    const struct IndexRow {
        const char* text;
        int kind;
        int extraction;
        int mode;
    } texts[] = {
        {nullptr, 0, 0, 0},        {"", 0, 0, 0},           {"training", 1, 0, 0},
        {"Training", 0, 0, 0},     {"billed", 0, 2, 0},     {"failed", 0, 3, 0},
        {"Billed", 0, 0, 0},       {"As-of Date", 0, 0, 1}, {"as-of date", 0, 0, 0},
        {"Pricing Date", 0, 0, 0},
    };
    for (const IndexRow& row : texts) {
        // Building a std::string from a null pointer is undefined, so the null row gets a
        // printable name for its failure message.
        const std::string name = row.text ? row.text : "(null)";
        EXPECT_EQ(Port_KindIndex(row.text), row.kind) << name;
        EXPECT_EQ(Port_ExtractionIndex(row.text), row.extraction) << name;
        EXPECT_EQ(Port_DateModeIndex(row.text), row.mode) << name;
    }
    const char* const* lists[] = {Port_GetKindNames(), Port_GetExtractionNames(),
                                  Port_GetDateModeNames()};
    // The name lists end with a null pointer. The sizes fit codes 0 and up, so the empty name of
    // code 0 counts: two kinds, four extraction states, two date modes.
    const int sizes[] = {2, 4, 2};
    for (int i = 0; i < 3; ++i) {
        int count = 0;
        while (lists[i][count]) ++count;
        EXPECT_EQ(count, sizes[i]);
    }
}

// Codes 0 to 14 have their own names, and codes outside that range read as "Held", the same as
// code 0. The second argument picks the long name with 1 and the short one with 0.
TEST_F(PortfolioTest, ActionNames) {
    const struct Row {
        int kind;
        const char* long_name;
        const char* short_name;
    } rows[] = {
        {0, "Held", "Held"},
        {1, "Sold", "Sold"},
        {2, "Held (via Spin-Off)", "Spun-Off"},
        {3, "Held (via Merger)", "Merged"},
        {4, "Held (via Name Change)", "Renamed"},
        {5, "Held (via Transfer In)", "Transfer In"},
        {6, "Held (via Exchange)", "Exchanged"},
        {7, "Distributed", "Distributed"},
        {8, "Redeemed", "Redeemed"},
        {9, "Called", "Called"},
        {10, "Matured", "Matured"},
        {11, "Liquidated", "Liquidated"},
        {12, "Transferred Out", "Trans'd Out"},
        {13, "Transferred Out (within Estate)", "Trans'd Within"},
        {14, "Other", "Other"},
        {15, "Held", "Held"},
        {-1, "Held", "Held"},
        {1000, "Held", "Held"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Port_ActionName(row.kind, 1), row.long_name) << row.kind;
        EXPECT_STREQ(Port_ActionName(row.kind, 0), row.short_name) << row.kind;
    }
}

// Types 0, 5 and 6 answer with the date of death, and type 1 with the date six months later, held
// to the last day of a shorter month: 2023-08-31 gives 2024-02-29, and 2022-08-31 gives
// 2023-02-28. Types 2 and 3 use the portfolio's own distribution and appraisal dates.
TEST_F(PortfolioTest, ReportDates) {
    const struct Row {
        const char* name;
        DateSerial death;
        int type;
        StatusCode want_status;
        const char* want;  // the date written, or the untouched one
    } rows[] = {
        {"death", Day(2023, 8, 31), 0, kStatusOk, "2023-08-31"},
        {"gift", Day(2023, 8, 31), 5, kStatusOk, "2023-08-31"},
        {"death with close", Day(2023, 8, 31), 6, kStatusOk, "2023-08-31"},
        {"alternate into a leap February", Day(2023, 8, 31), 1, kStatusOk, "2024-02-29"},
        {"alternate into a plain February", Day(2022, 8, 31), 1, kStatusOk, "2023-02-28"},
        {"alternate across the year", Day(2023, 7, 15), 1, kStatusOk, "2024-01-15"},
        {"alternate without a date of death", 0, 1, kStatusOk, ""},
        {"distribution", Day(2023, 8, 31), 2, kStatusOk, "2024-01-10"},
        {"appraisal", Day(2023, 8, 31), 3, kStatusOk, "2024-05-20"},
        {"cost basis", Day(2023, 8, 31), 4, kStatusBadArgument, "1999-12-31"},
        {"research", Day(2023, 8, 31), 16, kStatusBadArgument, "1999-12-31"},
        {"type 7", Day(2023, 8, 31), 7, kStatusBadArgument, "1999-12-31"},
        {"type -1", Day(2023, 8, 31), -1, kStatusBadArgument, "1999-12-31"},
    };
    // One portfolio serves all rows. Only the date of death changes from row to row, so the
    // distribution and appraisal dates set here stay valid throughout.
    Port port;
    port->distribution_date = Day(2024, 1, 10);
    port->appraisal_date = Day(2024, 5, 20);
    for (const Row& row : rows) {
        port->date = row.death;
        // A marker date that no successful row expects. Rows wanting kStatusBadArgument must still
        // show it, which proves that a failed call leaves the output alone. Without a date of
        // death the alternate row succeeds and must replace it with an empty date.
        DateSerial date = Day(1999, 12, 31);
        EXPECT_EQ(Port_ReportDate(port.get(), static_cast<ReportType>(row.type), &date),
                  row.want_status)
            << row.name;
        EXPECT_EQ(DayText(date), row.want) << row.name;
    }
    EXPECT_EQ(Port_ReportDate(port.get(), kReportDeath, nullptr), kStatusBadArgument);
}

TEST_F(PortfolioTest, ExtractionStateOfAnyLot) {
    Port port;
    EXPECT_EQ(Port_HasExtraction(port.get()), 0);
    port.AddLot(1, "A");
    PortLot* second = port.AddLot(2, "B");
    EXPECT_EQ(Port_HasExtraction(port.get()), 0);
    // The state is set on the second lot, so a check that looked at the first lot alone would fail
    // here.
    second->extraction = kExtractionFailed;
    EXPECT_EQ(Port_HasExtraction(port.get()), 1);
    // A null portfolio counts as having no extraction; the function has no status with which to
    // report an error.
    EXPECT_EQ(Port_HasExtraction(nullptr), 0);
}

// A record is identified by its type and both dates. The run date is not part of that, so adding
// the same evaluation again succeeds but changes nothing.
TEST_F(PortfolioTest, HistoryKeepsTheFirstRunOfAnEvaluation) {
    Port port;
    const DateSerial death = Day(2023, 3, 15);
    ASSERT_EQ(History_Add(kReportDeath, death, 0, Day(2024, 1, 1), port.get()), kStatusOk);
    ASSERT_EQ(History_Add(kReportDeath, death, 0, Day(2024, 2, 2), port.get()), kStatusOk);
    ASSERT_EQ(List_Count(port->history), 1);
    PortHistory* first = nullptr;
    ASSERT_EQ(List_First(port->history, &first), 1);
    // The second Add carried 2024-02-02; the earlier run date must survive it.
    EXPECT_EQ(DayText(first->run_date), "2024-01-01");

    // Another second date, or another type with the same dates, makes a new record, which brings
    // the count from one to three.
    ASSERT_EQ(History_Add(kReportDeath, death, Day(2023, 9, 15), Day(2024, 3, 3), port.get()),
              kStatusOk);
    ASSERT_EQ(History_Add(kReportGift, death, 0, Day(2024, 3, 3), port.get()), kStatusOk);
    EXPECT_EQ(List_Count(port->history), 3);

    // Each row that is not found departs from a stored record in a single part: the type, the
    // first date or the second date.
    const struct Row {
        int type;
        DateSerial date1;
        DateSerial date2;
        StatusCode want;
    } rows[] = {
        {0, death, 0, kStatusOk},           {0, death, Day(2023, 9, 15), kStatusOk},
        {5, death, 0, kStatusOk},           {1, death, 0, kStatusNotFound},
        {0, death + 1, 0, kStatusNotFound}, {5, death, 1, kStatusNotFound},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(History_Find(static_cast<ReportType>(row.type), row.date1, row.date2, port.get()),
                  row.want)
            << row.type << " " << DayText(row.date1) << " " << DayText(row.date2);
    }
    EXPECT_EQ(History_Add(kReportDeath, 1, 2, 3, nullptr), kStatusBadArgument);
}

// The position counts from 0 and runs over matching records alone. With types 0, 1, 16, 17, 1, 3
// on January 1 to 6, the list {1, 17} matches days 2, 4 and 5, so position 2 is day 5 and position
// 3 is not found.
TEST_F(PortfolioTest, HistoryFindNthCountsOnlyListedTypes) {
    Port port;
    const int types[] = {0, 1, 16, 17, 1, 3};
    for (int i = 0; i < 6; ++i) {
        // The dates must differ, because a second type 1 record with the same dates would be taken
        // for a repeat and dropped. They also tell the records apart in the checks.
        ASSERT_EQ(History_Add(static_cast<ReportType>(types[i]), Day(2020, 1, 1 + i), 0,
                              Day(2024, 1, 1), port.get()),
                  kStatusOk);
    }
    // A type list ends with -1, so one that starts with -1 is empty and matches nothing.
    const int alternate[] = {1, 17, -1};
    const struct Row {
        int n;
        StatusCode want;
        int want_day;  // day of January 2020 of the record found
    } rows[] = {{0, kStatusOk, 2},
                {1, kStatusOk, 4},
                {2, kStatusOk, 5},
                {3, kStatusNotFound, 0},
                {-1, kStatusNotFound, 0}};
    for (const Row& row : rows) {
        PortHistory* record = nullptr;
        EXPECT_EQ(History_FindNth(&record, alternate, row.n, port.get()), row.want) << row.n;
        if (row.want == kStatusOk) {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->date1, Day(2020, 1, row.want_day)) << row.n;
        }
    }
    const int none[] = {-1};
    PortHistory* record = nullptr;
    EXPECT_EQ(History_FindNth(&record, none, 0, port.get()), kStatusNotFound);
    EXPECT_EQ(History_FindNth(nullptr, alternate, 0, port.get()), kStatusBadArgument);
}

TEST_F(PortfolioTest, HistoryTextsForTheReportList) {
    Port port;
    const DateSerial death = Day(2023, 3, 15);
    const DateSerial run = Day(2024, 4, 1);
    // Types 1, 2, 3 and 17 lead with the second date and mention the first after it. The others
    // print the first date alone, even type 16, whose record has a second date here.
    const struct Row {
        int type;
        DateSerial date2;
        const char* want;
    } rows[] = {
        {0, 0, "Date of Death Evaluation: 03/15/2023, run on 04/01/2024"},
        {1, Day(2023, 9, 15),
         "Alternate Date Evaluation: 09/15/2023 for DOD 03/15/2023, run on 04/01/2024"},
        {2, Day(2024, 1, 10),
         "Distribution Date Evaluation: 01/10/2024 as of 03/15/2023, run on 04/01/2024"},
        {3, Day(2024, 2, 20),
         "Appraisal Date Evaluation: 02/20/2024 as of 03/15/2023, run on 04/01/2024"},
        {4, 0, "Basis Date Evaluation: 03/15/2023, run on 04/01/2024"},
        {5, 0, "Date of Gift Evaluation: 03/15/2023, run on 04/01/2024"},
        {6, 0, "Date of Death with Close Evaluation: 03/15/2023, run on 04/01/2024"},
        {16, death, "Date of Death Research: 03/15/2023, run on 04/01/2024"},
        {17, Day(2023, 9, 15),
         "Alternate Date Research: 09/15/2023 for DOD 03/15/2023, run on 04/01/2024"},
    };
    std::vector<int> all;
    for (const Row& row : rows) {
        ASSERT_EQ(History_Add(static_cast<ReportType>(row.type), death, row.date2, run, port.get()),
                  kStatusOk);
        all.push_back(row.type);
    }
    // History_ListReports takes no length, so the list needs its -1 before data() is passed on.
    all.push_back(-1);
    List* texts = nullptr;
    ASSERT_EQ(History_ListReports(all.data(), port.get(), &texts), kStatusOk);
    ASSERT_EQ(List_Count(texts), 9);
    for (int i = 0; i < 9; ++i) {
        char* text = nullptr;
        ASSERT_EQ(List_PeekAt(texts, i, &text), 1);
        EXPECT_STREQ(text, rows[i].want) << "type " << rows[i].type;
    }
    List_Free(&texts);

    // Type 3 is asked for before type 2, but the history holds type 2 first, so the first text
    // must be that of rows[2].
    const int some[] = {3, 2, -1};
    ASSERT_EQ(History_ListReports(some, port.get(), &texts), kStatusOk);
    ASSERT_EQ(List_Count(texts), 2);
    char* text = nullptr;
    ASSERT_EQ(List_PeekAt(texts, 0, &text), 1);
    EXPECT_STREQ(text, rows[2].want);  // history order, not list order
    List_Free(&texts);
    const int none[] = {-1};
    // A request that matches nothing still succeeds and hands back an empty list, which the caller
    // frees like a filled one.
    ASSERT_EQ(History_ListReports(none, port.get(), &texts), kStatusOk);
    EXPECT_EQ(List_Count(texts), 0);
    List_Free(&texts);
}

// The limit applies to the highest lot number and not to the number of lots: with a maximum of 5,
// the three lots 3, 5, 1 load, while 3, 6, 1 are refused. A refused or damaged file must leave the
// portfolio empty, without a path and without a lock.
TEST_F(PortfolioTest, ReadSortsLotsUpToTheMaximumAndLocksTheFile) {
    ASSERT_EQ(Setting_SetInt("Input", "Portfolio Maximum", 5), 1);
    const char* kTooHigh = "The portfolio has lots numbered higher than Tolvane currently allows";
    const struct Row {
        const char* name;
        std::string text;
        StatusCode want;
        std::vector<std::string> want_lots;
        std::vector<std::string> want_calls;
        const char* want_message;  // null: no message wanted
    } rows[] = {
        {"highest lot at the maximum",
         "XML\n3 C\n5 E\n1 A\n",
         kStatusOk,
         {"1:A", "3:C", "5:E"},
         {"xml"},
         nullptr},
        {"one above the maximum", "XML\n3 C\n6 F\n1 A\n", kStatusAppError, {}, {"xml"}, kTooHigh},
        {"legacy file",
         "LEGACY\n2 B\n1 A\n",
         kStatusOk,
         {"1:A", "2:B"},
         {"xml", "legacy"},
         nullptr},
        {"legacy above the maximum",
         "LEGACY\n7 G\n",
         kStatusAppError,
         {},
         {"xml", "legacy"},
         kTooHigh},
        {"no lots", "XML\n", kStatusOk, {}, {"xml"}, nullptr},
        {"damaged", "garbage\n", kStatusAppError, {}, {"xml"}, "damaged"},
    };
    for (const Row& row : rows) {
        // Cleared for each row, since want_calls lists the handler calls of a single read.
        FakeFormats::calls.clear();
        const std::string path = File("read.qmk", row.text);
        // Created inside the loop so that its lock on read.qmk is gone before the next row writes
        // the same file.
        Port port;
        EXPECT_EQ(Port_Read(port.get(), path.c_str()), row.want) << row.name;
        EXPECT_EQ(port.Lots(), row.want_lots) << row.name;
        EXPECT_EQ(FakeFormats::calls, row.want_calls) << row.name;
        if (row.want == kStatusOk) {
            EXPECT_EQ(std::string(port->path), path) << row.name;
            EXPECT_NE(port->file_lock, nullptr) << row.name;
            EXPECT_EQ(LockError(path), EACCES) << row.name;
        } else {
            EXPECT_STREQ(port->path, "") << row.name;
            EXPECT_EQ(port->file_lock, nullptr) << row.name;
            EXPECT_EQ(LockError(path), 0) << row.name;
        }
        if (row.want_message) {
            // The reader's own "damaged" must come through unchanged, while the maximum check
            // supplies its own text.
            EXPECT_STREQ(Status_GetText(kStatusAppError), row.want_message) << row.name;
        }
    }
    Port port;
    EXPECT_EQ(Port_Read(port.get(), (folder_ + "/missing.qmk").c_str()), kStatusSystemError);
    EXPECT_EQ(Port_Read(port.get(), ""), kStatusBadArgument);
    EXPECT_EQ(Port_Read(port.get(), nullptr), kStatusBadArgument);
    // A path of kPathCapacity characters leaves no room for the terminator, so it is refused and
    // not cut.
    EXPECT_EQ(Port_Read(port.get(), std::string(kPathCapacity, 'p').c_str()), kStatusBadArgument);
    EXPECT_EQ(Port_Read(nullptr, "x"), kStatusBadArgument);
}

TEST_F(PortfolioTest, ReadWritesItsStepsToTheDebugLog) {
    const std::string log = folder_ + "/debug.txt";
    Log_SetFile(log.c_str());
    Log_SetLevel(3);
    const std::string path = File("logged.qmk", "LEGACY\n1 A\n");
    {
        Port port;
        ASSERT_EQ(Port_Read(port.get(), path.c_str()), kStatusOk);
    }
    // Logging is switched off and the file let go before the log is read back, which also keeps
    // the log settings from reaching later tests.
    Log_SetLevel(0);
    Log_SetFile(nullptr);
    std::istringstream lines(qmk_test::ReadFile(log));
    std::vector<std::string> messages;
    for (std::string line; std::getline(lines, line);) {
        // Drops whatever the log puts ahead of the message on each line, and skips lines from
        // other sources.
        const std::size_t start = line.find("PORT READ: ");
        if (start != std::string::npos) messages.push_back(line.substr(start));
    }
    // The status -202 belongs to the XML handler's refusal of the "LEGACY" line and leads to the
    // old format. The lock is taken before the lots are sorted and counted, so a portfolio that
    // fails the count has a lock to give back.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "PORT READ: Starting with file \"" + path + "\"",
                            "PORT READ: Verified with status -202",
                            "PORT READ: Loading old format",
                            "PORT READ: Old loaded with status 0",
                            "PORT READ: Loaded, locking",
                            "PORT READ: Sorting",
                            "PORT READ: Counting",
                            "PORT READ: Completed with status 0",
                        }));
}

TEST_F(PortfolioTest, LockKeepsOtherProgramsOutUntilClearedOrFreed) {
    const std::string path = File("locked.qmk", "XML\n1 A\n");
    // A plain pointer is used here because the test itself destroys the portfolio and checks that
    // the pointer is reset.
    Portfolio* portfolio = nullptr;
    ASSERT_EQ(Port_Create(&portfolio), kStatusOk);
    ASSERT_EQ(Port_Read(portfolio, path.c_str()), kStatusOk);
    {
        // The inner scope ends the child before the lock is tested again below. The answer is
        // compared by its beginning only, as more text may follow "busy".
        qmk_test::ChildProcess other;
        const std::string answer = qmk_test::StartLocker(other, path, false);
        EXPECT_EQ(answer.rfind("busy", 0), 0u) << answer;
    }
    // Clearing gives up the lock but keeps the portfolio, so the same object can read and lock the
    // file again.
    ASSERT_EQ(Port_Clear(portfolio), kStatusOk);
    EXPECT_EQ(LockError(path), 0);
    ASSERT_EQ(Port_Read(portfolio, path.c_str()), kStatusOk);
    EXPECT_EQ(LockError(path), EACCES);
    ASSERT_EQ(Port_Destroy(&portfolio), kStatusOk);
    EXPECT_EQ(portfolio, nullptr);
    EXPECT_EQ(LockError(path), 0);
}

TEST_F(PortfolioTest, FileHeldByAnotherProgramLoadsWithoutLock) {
    const std::string path = File("held.qmk", "XML\n1 A\n");
    qmk_test::ChildProcess other;
    // Waiting for "locked" makes sure the other process holds the file before the read starts.
    ASSERT_EQ(qmk_test::StartLocker(other, path, true), "locked");
    Port port;
    ASSERT_EQ(Port_Read(port.get(), path.c_str()), kStatusOk);
    // Failing to get the lock does not fail the read. The null file_lock is how a caller can tell
    // that the file is not protected.
    EXPECT_EQ(port->file_lock, nullptr);
    EXPECT_EQ(port.Lots(), std::vector<std::string>{"1:A"});
}

TEST_F(PortfolioTest, SaveReleasesTheLockForTheWriteAndTakesItAgain) {
    const std::string path = File("saved.qmk", "XML\n2 B\n1 A\n");
    Port port;
    ASSERT_EQ(Port_Read(port.get(), path.c_str()), kStatusOk);
    port.AddLot(3, "C");
    ASSERT_EQ(Port_Save(port.get()), kStatusOk);
    // The file began as 2, 1; the read sorted it and lot 3 was added at the end, so the save
    // writes 1, 2, 3.
    EXPECT_EQ(qmk_test::ReadFile(path), "XML\n1 A\n2 B\n3 C\n");
    // The creator joins the running program's name and version with a slash.
    EXPECT_EQ(FakeFormats::written.creator, "Tolvane/9.2.0");
    EXPECT_EQ(FakeFormats::written.company, kMakerCompany);
    EXPECT_EQ(FakeFormats::written.phone, kMakerPhone);
    EXPECT_EQ(FakeFormats::written.href, kMakerWebAddress);
    EXPECT_NE(port->file_lock, nullptr);
    EXPECT_EQ(LockError(path), EACCES);

    // A failed write leaves the portfolio locked as before.
    FakeFormats::write_result = kStatusSystemError;
    EXPECT_EQ(Port_Save(port.get()), kStatusSystemError);
    EXPECT_EQ(LockError(path), EACCES);

    // A new portfolio given a path is written there and locked from then on.
    Port fresh;
    const std::string target = folder_ + "/fresh.qmk";
    std::snprintf(fresh->path, sizeof fresh->path, "%s", target.c_str());
    // Must be reset before this save, or the failure forced above would hit it as well.
    FakeFormats::write_result = kStatusOk;
    ASSERT_EQ(Port_Save(fresh.get()), kStatusOk);
    EXPECT_EQ(LockError(target), EACCES);
    // Without a path there is nowhere to write, and the save is refused.
    Port unnamed;
    EXPECT_EQ(Port_Save(unnamed.get()), kStatusBadArgument);
}

TEST_F(PortfolioTest, WorksOnTheEstateProgramsInstalledDefaults) {
    // Replaces the fixture's settings with the defaults the estate program installs, so the values
    // below come from the installer and not from the test set-up.
    Setting_FreeAll();
    ASSERT_EQ(Setting_Create(), 1);
    ASSERT_EQ(Defaults_Install(0), kStatusOk);
    Port port;
    EXPECT_STREQ(port->titles[0], "Estate Valuation");
    EXPECT_EQ(port->kind, kPortKindNormal);
    PortLot* lot = port.AddLot(1, "E6901");
    EXPECT_EQ(lot->death.override.value_basis, 3);
    EXPECT_EQ(lot->gift_accrual, kGiftAccrualDefault);
    // The expansion overwrites the identifier in place, replacing the shortcut with the full one.
    EXPECT_EQ(Port_ExpandShortcut(lot->identifier), kStatusOk);
    EXPECT_STREQ(lot->identifier, "912537PY7");

    // The installed maximum is 1000: a lot numbered 1000 still loads and 1001 is refused, although
    // each file holds a single lot.
    const std::string fits = File("fits.qmk", "XML\n1000 A\n");
    const std::string over = File("over.qmk", "XML\n1001 A\n");
    Port reader;
    EXPECT_EQ(Port_Read(reader.get(), fits.c_str()), kStatusOk);
    ASSERT_EQ(Port_Clear(reader.get()), kStatusOk);
    EXPECT_EQ(Port_Read(reader.get(), over.c_str()), kStatusAppError);
}
