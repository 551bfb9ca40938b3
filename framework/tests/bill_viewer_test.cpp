// The billing commands: file order, pick-list lines, the CSV export read back by a real CSV
// reader, and the view, print and export commands driven through the modal test hook.
#include "framework/bill_viewer.h"

#include "foundation/appl.h"
#include "foundation/bill_file.h"
#include "foundation/bill_record.h"
#include "foundation/framework_settings.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/text_page.h"
#include "framework/framework_res.h"
#include "framework/select.h"
#include "framework/tests/dpi_override.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/child_process.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QListWidget>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace plat::res;
namespace test = plat::test;

namespace {

// struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2. timegm
// reads the fields as UTC whatever the time zone is.
std::time_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

// A fake view: keeps the pages and what the commands asked of it.
class FakeView : public CBillPages {
public:
    // Frees pages that a command left behind, for instance when a test ends early.
    ~FakeView() override { ClearPages(); }
    // The view owns the page from here on; ClearPages frees it.
    void AddPage(TextPage* page) override { pages.push_back(page); }
    void ClearPages() override {
        // Page_Free gets the address of the loop's copy, so the vector still holds the old
        // pointers until it is emptied just below.
        for (TextPage* page : pages) (void)Page_Free(&page);
        pages.clear();
        ++clears;
    }
    void SetPrintTitle(const char* text) override { title = text ? text : ""; }
    void SetPrintWeight(int value) override { weight = value; }
    void SetPreviewMode(int value) override { mode = value; }
    void SetExportCallback(PreviewExportFn fn, int) override { export_fn = fn; }
    void PreviewPages() override {
        ++previews;
        // The text is copied at the moment of the preview or print, because the commands clear the
        // pages before they return.
        seen = Texts();
    }
    int PrintPages() override {
        ++prints;
        seen = Texts();
        return 0;
    }
    QWidget* MessageParent() override { return nullptr; }

    // Every line of every page, joined.
    std::string Texts() const {
        std::string all;
        for (const TextPage* page : pages) {
            for (const std::string& line : page->lines) all += line + "\n";
        }
        return all;
    }

    std::vector<TextPage*> pages;
    std::string title;
    std::string seen;
    // These start values are ones that the tests do not expect from a command, so a value that was
    // not set shows up as a failure.
    int weight = -1;
    int mode = -9;
    // Not null and not meant to be called: the view test expects null, which proves that the
    // command reset the callback.
    PreviewExportFn export_fn = reinterpret_cast<PreviewExportFn>(1);
    int previews = 0;
    int prints = 0;
    int clears = 0;
};

class BillViewerTest : public testing::Test {
protected:
    void SetUp() override {
        // The records show local time, so the zone is fixed to UTC to match the times made by Utc.
        // tzset makes the C library read the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        qmk_test::SetDpiState(96, 100, 1.0);
        FrameworkRes_Register();
        ASSERT_EQ(Setting_Create(), 1);
        dir_ = qmk_test::MakeTempDir("bills");
        // Printing and merging run inside the modal: give them time on a loaded machine.
        test::SetWatchdogMs(30000);
        Appl_SetProgramFolder(dir_.c_str());
        ASSERT_EQ(Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
        // Both the saved records and the search for billing files use this folder. It is itself a
        // setting, so the settings must have been created first.
        ASSERT_EQ(Setting_SetBillingPath(dir_.c_str()), 1);
    }
    void TearDown() override {
        // A dialog or message that was expected but did not appear fails the test here, even if
        // the test did not check for it.
        EXPECT_EQ(test::PendingExpectations(), 0);
        test::SetWatchdogMs(3000);
        Setting_FreeAll();
    }

    // Saves a record made at `when` with charges (identifier, line, maker price).
    struct Charge {
        const char* identifier;
        const char* line;
        double maker_price;
    };
    void Save(std::time_t when, const char* name, const char* portfolio, const char* account,
              const char* const* title_lines, const char* user_id, const char* user_name,
              const std::vector<Charge>& charges) {
        BillRecord* raw = nullptr;
        {
            // The record takes its time while it is created, so the clock is replaced just for
            // this block. The file it is saved to later follows the record's own time: the tests
            // find it under March 2024.
            qmk_test::ScopedClock clock(when);
            ASSERT_EQ(Bill_CreateRecord(&raw, "Tolvane Billing Record", title_lines, name, "A1B2",
                                        user_id, user_name, "Date of Death Report", nullptr,
                                        nullptr, "smith.qmk", portfolio, account, nullptr),
                      kStatusOk);
        }
        // Takes ownership at once, so that the record is freed even if an ASSERT below leaves the
        // function early.
        BillRecordPtr record(raw);
        for (const Charge& charge : charges) {
            BillItem item{};
            item.code = 16;
            // Kept apart from the maker price, so that the export test can tell which one is
            // written: the Charge column shows 4.25, not 9.5.
            item.user_price = 9.5;
            item.maker_price = charge.maker_price;
            // snprintf cuts a text that is too long and still ends it with a zero.
            std::snprintf(item.line, sizeof item.line, "%s", charge.line);
            std::snprintf(item.identifier, sizeof item.identifier, "%s", charge.identifier);
            item.date = 451545;  // 2000-01-01
            ASSERT_EQ(Bill_AppendItem(record.get(), &item), kStatusOk);
        }
        ASSERT_EQ(Bill_SaveRecord(record.get(), nullptr), kStatusOk);
    }

    // The charges are identical, since the callers care about the number of records and charges,
    // not about their content.
    void SaveSimple(std::time_t when, const char* name, int charges = 1) {
        std::vector<Charge> list;
        for (int i = 0; i < charges; ++i) list.push_back({"ID", "1) line", 4.0});
        Save(when, name, "Portfolio", "Account", nullptr, "jdoe", "", list);
    }

    std::string dir_;
};

TEST_F(BillViewerTest, FilesSortByYearAndMonthBothWays) {
    for (const char* name : {"TV-2412.QMB", "TV-9912.QMB", "TV-0001.QMB", "QR-2401.QMB",
                             "TV-abcd.QMB", "TV-2413.QMB", "notes.txt"}) {
        qmk_test::WriteFile(dir_ + "/" + name, "");
    }
    // Four of the seven names drop out: another program's prefix, letters in place of the number,
    // month 13, and a different kind of file. The files are empty, so the names alone decide. 99
    // means 1999 and 00 means 2000, so 9912 comes before 0001 although it is the larger number.
    const std::vector<std::string> oldest_first = {"TV-9912.QMB", "TV-0001.QMB", "TV-2412.QMB"};
    EXPECT_EQ(BillViewer_FindFiles(), oldest_first);
    std::vector<std::string> entries;
    for (const std::string& name : oldest_first) entries.push_back(BillViewer_MonthEntry(name));
    const std::vector<std::string> expected = {"December, 1999", "January, 2000", "December, 2024"};
    EXPECT_EQ(entries, expected);

    // Changes the order and not the selection: the same three names come back reversed.
    ASSERT_EQ(Setting_SetBool("Billing", "Sort Reverse", 1), 1);
    const std::vector<std::string> newest_first = {"TV-2412.QMB", "TV-0001.QMB", "TV-9912.QMB"};
    EXPECT_EQ(BillViewer_FindFiles(), newest_first);
}

TEST_F(BillViewerTest, CompareFileNamesTable) {
    struct Row {
        const char* name;
        const char* a;
        const char* b;
        int sign;
    } rows[] = {
        {"1999 before 2000", "TV-9912.QMB", "TV-0001.QMB", -1},
        {"5000 is still 2050", "TV-5001.QMB", "TV-5000.QMB", -1},
        {"equal names", "TV-2403.QMB", "TV-2403.QMB", 0},
        {"month order", "TV-2402.QMB", "TV-2401.QMB", 1},
    };
    // The second row marks the turn of the century rule: 5000 still counts as a year 2050 number,
    // while 5001 sorts before it and so belongs to 1950.
    for (const Row& row : rows) {
        const int got = Bill_CompareFileNames(row.a, row.b);
        // The size of the result is not fixed, just its sign, so it is reduced to -1, 0 or 1
        // before the comparison.
        EXPECT_EQ((got > 0) - (got < 0), row.sign) << row.name << " computed " << got;
    }
}

TEST_F(BillViewerTest, RecordLinesUseTheTwelveHourClock) {
    struct Row {
        const char* name;
        std::time_t when;
        const char* record_name;
        const char* expected;
    } rows[] = {
        {"just after midnight", Utc(2024, 3, 3, 0, 5, 0), "", "03\t12:05 am"},
        {"afternoon", Utc(2024, 3, 3, 13, 30, 0), "", "03\t01:30 pm"},
        {"noon is pm", Utc(2024, 3, 21, 12, 0, 0), "", "21\t12:00 pm"},
        {"with a name", Utc(2024, 3, 9, 11, 59, 0), "Smith Estate", "09\t11:59 am\t\tSmith Estate"},
    };
    // Hour 0 is written as 12 am, hour 12 as 12 pm, and hour 13 as 01 pm. The day and the time are
    // separated by one tab; a name follows after two more, and without a name the line ends at the
    // time.
    for (const Row& row : rows) {
        BillRecord* raw = nullptr;
        {
            qmk_test::ScopedClock clock(row.when);
            ASSERT_EQ(Bill_CreateRecord(&raw, nullptr, nullptr, row.record_name, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr),
                      kStatusOk);
        }
        BillRecordPtr record(raw);
        EXPECT_EQ(BillViewer_RecordLine(record.get()), row.expected) << row.name;
    }
}

// The CSV file as python's csv module reads it: one vector of fields per row.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    const std::string folder = qmk_test::MakeTempDir("py");
    const std::string script = folder + "/read.py";
    const std::string out = folder + "/rows.txt";
    // newline='' hands the CR LF ends to the csv module untouched, and strict=True turns malformed
    // quoting into an error, which the exit code below reveals. Latin-1 gives a character to every
    // byte, so decoding cannot fail. The fields are joined with the unit separator, which the test
    // data does not contain, so commas and quotes survive.
    qmk_test::WriteFile(script,
                        "import csv, sys\n"
                        "with open(sys.argv[1], newline='', encoding='latin-1') as f, \\\n"
                        "        open(sys.argv[2], 'w', encoding='latin-1') as o:\n"
                        "    for row in csv.reader(f, strict=True):\n"
                        "        o.write('\\x1f'.join(row) + '\\n')\n");
    qmk_test::ChildProcess python;
    std::vector<std::vector<std::string>> rows;
    // No rows come back if python cannot be started, and the callers then fail on the number of
    // rows.
    if (!python.Start({"python3", script, path, out})) return rows;
    python.CloseInput();
    // A loaded machine may take long to start python: wait for its end, not for each line.
    EXPECT_EQ(python.Wait(120000), 0);
    const std::string text = qmk_test::ReadFile(out);
    std::size_t line_start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', line_start)) {
        const std::string line = text.substr(line_start, end - line_start);
        line_start = end + 1;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t at = line.find('\x1f'); at != std::string::npos;
             at = line.find('\x1f', start)) {
            fields.push_back(line.substr(start, at - start));
            start = at + 1;
        }
        // The rest after the last separator is a field too, even when empty: "a", separator,
        // separator gives "a" and two empty fields.
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

TEST_F(BillViewerTest, CsvExportReadsBackWithAHostileNameIntact) {
    // An empty first title is replaced in the export by the report's name, "Date of Death Report";
    // the second record has a title of its own and keeps it.
    const char* const titles[] = {"", "Line 2, with comma", "@SUM(A1:A9)"};
    // A cell that begins with =, +, - or @ would be taken for a formula by a spreadsheet, so the
    // export puts an apostrophe in front. The minus in "2) -no identifier" is not at the start and
    // stays as it is. That charge has no identifier, so its line text fills the column.
    Save(Utc(2024, 3, 5, 0, 5, 7), "Smith", "=HYPERLINK(\"http://x\",\"y\")", "+1, \"Acct\"",
         titles, "jdoe", "John Doe",
         {{"12345\"678", "1) first", 4.25}, {"", "2) -no identifier", 12.5}});
    const char* const plain[] = {"Estate of Jones", "", ""};
    // Without a user id the User column holds the bare name, with no brackets.
    Save(Utc(2024, 3, 20, 15, 0, 0), "Jones", "Jones", "-42", plain, "", "Mary Roe",
         {{"ABC", "1) x", 3.0}});

    const std::string path = dir_ + "/export.csv";
    ASSERT_EQ(BillViewer_ExportCsv(2024, 3, path), 0);
    const std::string bytes = qmk_test::ReadFile(path);
    // The 8 characters are the quoted word File, a comma and the next opening quote: the file
    // begins with the header directly, and even plain words are quoted.
    EXPECT_EQ(bytes.substr(0, 8), "\"File\",\"");
    EXPECT_NE(bytes.find("\r\n"), std::string::npos) << "CR LF line ends";

    using Row = std::vector<std::string>;
    // The header is followed by one row for each charge, so the first record gives two rows that
    // repeat its columns.
    const std::vector<Row> expected = {
        {"File", "Processing Time", "Name", "Account", "Title (Line 1)", "Title (Line 2)",
         "Title (Line 3)", "Evaluation Date", "Identifier", "Charge", "Code", "User"},
        {"smith.qmk", "03/05/2024 00:05:07", "'=HYPERLINK(\"http://x\",\"y\")", "'+1, \"Acct\"",
         "Date of Death Report", "Line 2, with comma", "'@SUM(A1:A9)", "01/01/2000", "12345\"678",
         "4.25", "A1B2", "jdoe (John Doe)"},
        {"smith.qmk", "03/05/2024 00:05:07", "'=HYPERLINK(\"http://x\",\"y\")", "'+1, \"Acct\"",
         "Date of Death Report", "Line 2, with comma", "'@SUM(A1:A9)", "01/01/2000",
         "2) -no identifier", "12.5", "A1B2", "jdoe (John Doe)"},
        {"smith.qmk", "03/20/2024 15:00:00", "Jones", "'-42", "Estate of Jones", "", "",
         "01/01/2000", "ABC", "3", "A1B2", "Mary Roe"},
    };
    const std::vector<Row> rows = ReadCsv(path);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    }
}

TEST_F(BillViewerTest, CsvExportFailuresLeaveNoFile) {
    // Runs before any record is saved, so there is no billing file to read.
    EXPECT_EQ(BillViewer_ExportCsv(2024, 3, dir_ + "/none.csv"), kStatusNotFound);
    SaveSimple(Utc(2024, 3, 5, 9, 0, 0), "A");
    // A path that cannot be opened gives a different status from a month without records.
    EXPECT_EQ(BillViewer_ExportCsv(2024, 3, dir_ + "/no/folder/x.csv"), kStatusAppError);
    // A file that already exists is replaced by a successful export.
    qmk_test::WriteFile(dir_ + "/old.csv", "previous");
    ASSERT_EQ(BillViewer_ExportCsv(2024, 3, dir_ + "/old.csv"), 0);
    EXPECT_NE(qmk_test::ReadFile(dir_ + "/old.csv"), "previous");
}

TEST_F(BillViewerTest, ViewRecordInReverseOrderReadsTheNewestRecord) {
    SaveSimple(Utc(2024, 3, 1, 9, 0, 0), "Oldest");
    SaveSimple(Utc(2024, 3, 2, 9, 0, 0), "Middle");
    SaveSimple(Utc(2024, 3, 3, 9, 0, 0), "Newest");
    ASSERT_EQ(Setting_SetBool("Billing", "Sort Reverse", 1), 1);
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.caption, "Billing Information");
        EXPECT_EQ(c.item(kSelectInstructions).text(), "Select a month:");
        // OK without a choice takes the first entry of the list, which in reverse order is the
        // newest; the record list below is answered the same way.
        c.item(IDOK).click();
    });
    test::ExpectModal([](test::ModalCtx& c) {
        EXPECT_EQ(c.item(kSelectInstructions).text(), "Select a record from March, 2024:");
        auto* list = qobject_cast<QListWidget*>(c.item(kSelectList).widget());
        // An ASSERT in here leaves just the lambda, not the test; it protects the list reads that
        // follow.
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text().toStdString(), "03\t09:00 am\t\tNewest");
        EXPECT_EQ(list->item(2)->text().toStdString(), "01\t09:00 am\t\tOldest");
        c.item(IDOK).click();
    });
    FakeView view;
    CBillViewer(view).OnBillingViewRecord();
    EXPECT_EQ(view.previews, 1);
    // Checked in the copied text, because the view's pages have been cleared by now.
    EXPECT_NE(view.seen.find("Processed on: 03/03/2024"), std::string::npos) << view.seen;
    EXPECT_EQ(view.title, "Tolvane Billing Record");
    EXPECT_EQ(view.mode, 1);
    EXPECT_EQ(view.weight, 0);
    EXPECT_EQ(view.export_fn, nullptr);
    EXPECT_TRUE(view.pages.empty()) << "pages cleared after the preview";
}

TEST_F(BillViewerTest, PrintMonthNumbersEveryRecord) {
    SaveSimple(Utc(2024, 3, 1, 9, 0, 0), "One");
    // With two charges in this record there are four in all; the footers must still say 3, as they
    // count records.
    SaveSimple(Utc(2024, 3, 2, 9, 0, 0), "Two", 2);
    SaveSimple(Utc(2024, 3, 3, 9, 0, 0), "Three");
    // Printing a month asks for the month alone, so a single dialog is queued.
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    FakeView view;
    CBillViewer(view).OnBillingPrintMonth();
    EXPECT_EQ(view.prints, 1);
    for (const char* footer : {"Record 1 (of 3)", "Record 2 (of 3)", "Record 3 (of 3)"}) {
        EXPECT_NE(view.seen.find(footer), std::string::npos) << footer;
    }
    EXPECT_TRUE(view.pages.empty());
}

TEST_F(BillViewerTest, CommandsWithoutBillFilesSayWhy) {
    struct Row {
        const char* name;
        void (CBillViewer::*command)();
    } rows[] = {
        {"view", &CBillViewer::OnBillingViewRecord},
        {"print", &CBillViewer::OnBillingPrintMonth},
        {"export", &CBillViewer::OnBillingExportMonth},
    };
    for (const Row& row : rows) {
        test::ExpectMessage("No billing files found!", IDOK);
        FakeView view;
        CBillViewer viewer(view);
        (viewer.*row.command)();
        // Checked inside the loop, so that a missing message is reported with the name of its
        // command.
        EXPECT_EQ(test::PendingExpectations(), 0) << row.name;
        EXPECT_EQ(view.previews + view.prints, 0) << row.name;
    }
}

TEST_F(BillViewerTest, ExportMonthSuggestsTheMonthsNameAndReportsSuccess) {
    SaveSimple(Utc(2024, 3, 1, 9, 0, 0), "One");
    const std::string path = dir_ + "/chosen.csv";
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    test::AnswerFileDialog([&](const test::FileDialogRequest& request) {
        EXPECT_EQ(request.title, "Export Billing");
        EXPECT_EQ(request.ok_text, "&Export");
        // The suggestion is the name of the month's billing file with the extension changed:
        // TV-2403.QMB gives TV-2403.csv.
        EXPECT_EQ(request.initial_name, "TV-2403.csv");
        EXPECT_EQ(request.default_ext, "csv");
        EXPECT_FALSE(request.open);
        return test::FileDialogAnswer{true, {path}, 0};
    });
    test::ExpectMessage("Billing exported.", IDOK);
    FakeView view;
    CBillViewer(view).OnBillingExportMonth();
    // Two rows: the header and the single charge.
    EXPECT_EQ(ReadCsv(path).size(), 2u);
}

// An export into a folder that does not exist: the dialog says so and stays open, and the
// next choice is written.
TEST_F(BillViewerTest, ExportIntoAMissingFolderKeepsTheDialogOpen) {
    SaveSimple(Utc(2024, 3, 1, 9, 0, 0), "One");
    const std::string missing = dir_ + "/nodir/x.csv";
    const std::string path = dir_ + "/x.csv";
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDOK).click(); });
    test::AnswerFileDialog({missing});
    test::ExpectMessage("The folder does not exist.", IDOK);
    // The queue follows the user's way: the month, the missing folder, the message, the second
    // choice, and the report of success. The month is not asked for again.
    test::AnswerFileDialog({path});
    test::ExpectMessage("Billing exported.", IDOK);
    FakeView view;
    CBillViewer(view).OnBillingExportMonth();
    EXPECT_EQ(test::PendingExpectations(), 0);
    EXPECT_EQ(ReadCsv(path).size(), 2u);
    struct stat info {};
    EXPECT_NE(stat((dir_ + "/nodir").c_str(), &info), 0) << "no folder made";
}

// Needs no fixture, as the menu items depend neither on settings nor on billing files.
TEST(BillViewerMenu, ItemsAndTheirCommands) {
    const std::vector<plat::res::MenuItem> items = BillViewer_MenuItems();
    ASSERT_EQ(items.size(), 3u);
    const struct {
        int id;
        const char* text;
    } expected[] = {
        {19010, "View &Record..."}, {19011, "Print &Month..."}, {19012, "&Export Month..."}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(plat::ToInt(items[i].id), expected[i].id) << i;
        EXPECT_STREQ(items[i].text, expected[i].text) << i;
    }
}

TEST_F(BillViewerTest, CancelledMonthEndsQuietly) {
    SaveSimple(Utc(2024, 3, 1, 9, 0, 0), "One");
    test::ExpectModal([](test::ModalCtx& c) { c.item(IDCANCEL).click(); });
    FakeView view;
    CBillViewer(view).OnBillingPrintMonth();
    EXPECT_EQ(view.prints, 0);
    // Cancelling must not bring up a message; one that no step expected would be among these
    // failures.
    EXPECT_TRUE(test::Failures().empty());
}

}  // namespace
