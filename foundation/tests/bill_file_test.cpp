/*
 * Tests saving bill records to text files by month and reading them back, run against real files
 * in temporary folders. Most cases build a record under a fixed clock, save it, then check it
 * through the reader, or write raw bytes by hand to pin down the older line formats. The record's
 * own time and product pick the file, so the clock must be overridden before a record is created,
 * not when it is saved. Later cases bring in a second process holding a lock, a file-size limit,
 * symbolic links and other user ids, and check both the returned status and the exact detail text.
 * Records come back as raw pointers and are wrapped at once in BillRecordPtr, which owns them from
 * then on.
 */
#include "foundation/bill_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/framework_settings.h"
#include "foundation/numtext.h"
#include "foundation/settings.h"
#include "testsupport/child_process.h"
#include "testsupport/clock_override.h"
#include "testsupport/locker.h"
#include "testsupport/other_user.h"
#include "testsupport/test_env.h"

namespace {

// Days since 1970/01/01 times 86400, plus twelve hours. For 2100/01/01 this gives 4102444800 +
// 43200 = 4102488000, the number looked for in the round-trip and header tests. Noon keeps the
// time well clear of both midnights, so a date at the start of a month stays in that month.
std::time_t NoonOf(const char* yyyy_mm_dd) {
    const DateSerial serial = Date_Parse(yyyy_mm_dd, kDateYyyyMmDdAny);
    return static_cast<std::time_t>(serial - Date_Parse("1970/01/01", kDateYyyyMmDdAny)) * 86400 +
           12 * 3600;
}

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so neither a change of system time nor the clock override for records
// should disturb the waits measured in the lock tests.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Gives each test a fresh settings store and its own folder in dir_, so files of the same month
// name in different tests do not meet.
class BillFileTest : public testing::Test {
protected:
    void SetUp() override {
        // NoonOf counts in UTC, so the process is put in UTC too. A far-off local zone could
        // otherwise move a record's time to another day, and 2024/04/01 to another month's file.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_EQ(Setting_Create(), 1);
        dir_ = qmk_test::MakeTempDir("bills");
    }
    void TearDown() override { Setting_FreeAll(); }

    // A record with every text filled, made at a fixed time, with the given charges.
    static BillRecordPtr FullRecord(int product, std::time_t when, int charges) {
        // Held for the whole function, so the record is stamped with the given time.
        // ExpectSameRecord and the month file names both rely on that stamp.
        qmk_test::ScopedClock clock(when);
        // The title lines are passed as a bare array of three with no null at its end, while the
        // notes and heads below do end in a null pointer. A change here must keep each array in
        // its own form.
        const char* const title_lines[] = {"Estate of John Smith", "Deceased 03/01/2024",
                                           "Executor: Jane Smith"};
        const char* const notes[] = {"File: smith",    "Title: Estate", "Name: Smith",
                                     "Account: 42-17", "Ref: 9",        nullptr};
        const char* const heads[] = {"Date        Identifier", "----------  ----------", nullptr};
        BillRecord* record = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a record.
        EXPECT_EQ(Bill_CreateRecordFor(&record, product, "Tolvane 2.1 Billing Record", title_lines,
                                       "Smith Estate", "A1B2", "jdoe", "John Doe",
                                       "Date of Death Report", notes, heads, "smith.qmk",
                                       "Smith Portfolio", "Account 42-17", "pass-through 7"),
                  kStatusOk);
        // Each charge differs in every field, so swapped or repeated items show up. For i = 2 the
        // code is 18, the flags 2, the user price 3.55, the maker price 4.5 and the identifier
        // 123456782. Flags run from 0 to 3 and start again at the fifth charge.
        for (int i = 0; i < charges; ++i) {
            BillItem item{};
            item.code = 16 + i;
            item.flags = i % 4;
            item.user_price = 1.55 + i;
            item.maker_price = 4.0 + i * 0.25;
            std::snprintf(item.line, sizeof item.line, "%d) 03/01/2024  12345678%d", i + 1, i);
            item.date = 451545 + i;
            std::snprintf(item.identifier, sizeof item.identifier, "12345678%d", i);
            EXPECT_EQ(Bill_AppendItem(record, &item), kStatusOk);
        }
        return BillRecordPtr(record);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// Every text and number of two records, compared field by field with names in the message.
void ExpectSameRecord(const BillRecord& got, const BillRecord& want, const std::string& what) {
    // Fields are checked one by one with EXPECT, so a single run reports every field that differs.
    // The caller's text in the message tells which record or product was being compared.
    EXPECT_EQ(got.product, want.product) << what;
    EXPECT_STREQ(got.title, want.title) << what;
    for (int i = 0; i < kBillTitleLines; ++i) {
        EXPECT_STREQ(got.title_lines[i], want.title_lines[i]) << what << ": title line " << i;
    }
    EXPECT_STREQ(got.name, want.name) << what;
    EXPECT_STREQ(got.code, want.code) << what;
    EXPECT_STREQ(got.user_id, want.user_id) << what;
    EXPECT_STREQ(got.user_name, want.user_name) << what;
    EXPECT_STREQ(got.report, want.report) << what;
    for (int i = 0; i < kBillNotes; ++i) {
        EXPECT_STREQ(got.notes[i], want.notes[i]) << what << ": note " << i;
    }
    for (int i = 0; i < kBillHeads; ++i) {
        EXPECT_STREQ(got.heads[i], want.heads[i]) << what << ": head " << i;
    }
    EXPECT_EQ(got.time, want.time) << what;
    EXPECT_STREQ(got.file, want.file) << what;
    EXPECT_STREQ(got.portfolio_name, want.portfolio_name) << what;
    EXPECT_STREQ(got.account, want.account) << what;
    EXPECT_STREQ(got.extra, want.extra) << what;
    // ASSERT here, since the loop below asks both records for the same item numbers and would run
    // past the end of the shorter one. It leaves only this helper; the calling test goes on.
    ASSERT_EQ(Bill_CountItems(&got), Bill_CountItems(&want)) << what;
    for (int i = 0; i < Bill_CountItems(&want); ++i) {
        const BillItem* g = Bill_GetItem(&got, i);
        const BillItem* w = Bill_GetItem(&want, i);
        EXPECT_EQ(g->code, w->code) << what << ": item " << i;
        EXPECT_EQ(g->flags, w->flags) << what << ": item " << i;
        // Prices pass through decimal text in the file, so they are compared as doubles within a
        // few units in the last place rather than bit for bit.
        EXPECT_DOUBLE_EQ(g->user_price, w->user_price) << what << ": item " << i;
        EXPECT_DOUBLE_EQ(g->maker_price, w->maker_price) << what << ": item " << i;
        EXPECT_STREQ(g->line, w->line) << what << ": item " << i;
        EXPECT_EQ(g->date, w->date) << what << ": item " << i;
        EXPECT_STREQ(g->identifier, w->identifier) << what << ": item " << i;
    }
}

// Reads the n-th record of the given product, counted from 0 among that product's records only. On
// failure the result is an empty pointer, and the status tells a missing record from a missing
// file when the caller asks for it.
BillRecordPtr ReadAt(const std::string& path, int product, int n, StatusCode* status = nullptr) {
    BillRecord* record = nullptr;
    const StatusCode got = Bill_ReadRecordAt(&record, path.c_str(), product, n);
    if (status != nullptr) *status = got;
    return BillRecordPtr(record);
}

TEST_F(BillFileTest, ProductCodesAndFileNames) {
    struct Row {
        int product;
        int year;
        int month;
        const char* code;
        const char* name;
    };
    // The file name is the product code, the last two digits of the year and a two-digit month. So
    // 24 and 2024 both give 2403, and 2100 gives 00. An unknown product, above or below the range,
    // falls back to XX instead of failing, while a month outside 1 to 12 gives an empty name.
    const Row rows[] = {
        {0, 2024, 3, "TV", "TV-2403.QMB"},
        {1, 1999, 12, "QR", "QR-9912.QMB"},
        {2, 2049, 1, "FD", "FD-4901.QMB"},
        {3, 2024, 3, "BM", "BM-2403.QMB"},
        {4, 2000, 10, "XX", "XX-0010.QMB"},
        {-1, 2100, 7, "XX", "XX-0007.QMB"},
        {0, 24, 3, "TV", "TV-2403.QMB"},
        {0, 2024, 13, "TV", ""},
        {0, 2024, 0, "TV", ""},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(Bill_GetProductCodeFor(row.product), row.code) << row.product;
        EXPECT_EQ(Bill_GetFileName(row.product, row.year, row.month), row.name)
            << row.product << " " << row.year << "/" << row.month;
    }
}

TEST_F(BillFileTest, ParseFileName) {
    struct Row {
        const char* name;
        StatusCode status;
        int year;
        int month;
    };
    // Two-digit years turn over between 49 and 50: 4901 is read as January 2049 and 5001 as
    // January 1950. The pattern must match to the end, so one letter too many or too few is
    // refused, as are a letter among the digits and the months 00 and 13.
    const Row rows[] = {
        {"TV-9912.QMB", kStatusOk, 1999, 12},      {"TV-4901.QMB", kStatusOk, 2049, 1},
        {"TV-5001.QMB", kStatusOk, 1950, 1},       {"TV-0001.QMB", kStatusOk, 2000, 1},
        {"BM-2403.QMB", kStatusOk, 2024, 3},  // only the code's length is checked
        {"TV-24A3.QMB", kStatusBadArgument, 0, 0}, {"TV-2403.QMBX", kStatusBadArgument, 0, 0},
        {"TV-2403.QM", kStatusBadArgument, 0, 0},  {"TV-2413.QMB", kStatusBadArgument, 0, 0},
        {"TV-2400.QMB", kStatusBadArgument, 0, 0}, {"", kStatusBadArgument, 0, 0},
    };
    for (const Row& row : rows) {
        int year = 0;
        int month = 0;
        EXPECT_EQ(Bill_ParseFileNameFor(0, row.name, &year, &month), row.status) << row.name;
        // The year and month are looked at only on success; for a refused name the test asks
        // nothing of them.
        if (row.status == kStatusOk) {
            EXPECT_EQ(year, row.year) << row.name;
            EXPECT_EQ(month, row.month) << row.name;
        }
    }
    int year = 0;
    int month = 0;
    EXPECT_EQ(Bill_ParseFileNameFor(0, nullptr, &year, &month), kStatusBadArgument);
}

TEST_F(BillFileTest, SaveGoesToTheMonthsFileOfTheProduct) {
    // Neither level of this folder exists yet. Setting the path does not make it, as the link test
    // can still call mkdir after setting its own path, so the save with no path given has to
    // create both levels.
    const std::string folder = Path("billing/deeper");
    ASSERT_EQ(Setting_SetBillingPath(folder.c_str()), 1);
    // Two products in the same month and one product in two months: three saves must end in three
    // files. One record in each file shows that neither the product nor the month was mixed up.
    BillRecordPtr estate = FullRecord(0, NoonOf("2024/03/05"), 1);
    BillRecordPtr gift = FullRecord(3, NoonOf("2024/03/05"), 2);
    BillRecordPtr april = FullRecord(0, NoonOf("2024/04/01"), 1);
    ASSERT_EQ(Bill_SaveRecord(estate.get(), nullptr), kStatusOk) << Status_GetText(-2);
    ASSERT_EQ(Bill_SaveRecord(gift.get(), nullptr), kStatusOk);
    ASSERT_EQ(Bill_SaveRecord(april.get(), nullptr), kStatusOk);

    struct Row {
        const char* name;
        int product;
        int items;
    };
    const Row rows[] = {{"TV-2403.QMB", 0, 1}, {"BM-2403.QMB", 3, 2}, {"TV-2404.QMB", 0, 1}};
    for (const Row& row : rows) {
        const std::string path = folder + "/" + row.name;
        // Starts at -1 so that a count left unset cannot pass for a real one.
        int count = -1;
        ASSERT_EQ(Bill_CountRecordsAt(path.c_str(), &count), kStatusOk) << row.name;
        EXPECT_EQ(count, 1) << row.name;
        BillRecordPtr back = ReadAt(path, row.product, 0);
        ASSERT_TRUE(back) << row.name;
        EXPECT_EQ(Bill_CountItems(back.get()), row.items) << row.name;
    }
}

TEST_F(BillFileTest, RunningProgramUsesItsOwnMonthFile) {
    struct Row {
        int kind;
        const char* code;
        const char* file;
    };
    const Row rows[] = {{kApplEstate, "TV", "TV-2403.QMB"},
                        {kApplGift, "BM", "BM-2403.QMB"},
                        {kApplBasis, "QR", "QR-2403.QMB"},
                        {kApplChanges, "FD", "FD-2403.QMB"}};
    // One folder serves all four programs in turn. The counts of 2 below hold only because each
    // program writes to a file of its own, even though the others' files for the same month lie
    // beside it.
    const std::string folder = Path("shared billing");
    for (const Row& row : rows) {
        Appl_SetProgramFolder(dir_.c_str());
        // The calls without a product argument, such as Bill_GetProductCode, Bill_CreateRecord and
        // Bill_CountRecords, take the product from this identity, so it has to be set before them
        // in each round.
        ASSERT_EQ(Appl_SetIdentity(row.kind, "Program", "Program", "9.2.0", "9.2", "", nullptr,
                                   "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  kStatusOk);
        ASSERT_EQ(Setting_SetBillingPath(folder.c_str()), 1);
        EXPECT_STREQ(Bill_GetProductCode(), row.code);

        BillRecord* raw = nullptr;
        {
            // The override ends with this block, before the saves. The records still land in the
            // March 2024 file, which shows that the month comes from the time in the record and
            // not from the clock at saving.
            qmk_test::ScopedClock clock(NoonOf("2024/03/05"));
            ASSERT_EQ(
                Bill_CreateRecord(&raw, "Title", nullptr, "Name", "A1B2", nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                kStatusOk);
        }
        BillRecordPtr record(raw);
        EXPECT_EQ(record->product, row.kind);
        ASSERT_EQ(Bill_AddCharge(record.get(), 16, 0, "1) x", 451545, "ID"), kStatusOk);
        ASSERT_EQ(Bill_SaveRecord(record.get(), nullptr), kStatusOk) << Status_GetText(-2);
        // Saving the same record again appends a second copy; it does not replace the first. That
        // is why the count below is 2 and record number 1 exists.
        ASSERT_EQ(Bill_SaveRecord(record.get(), nullptr), kStatusOk);

        struct stat st {};
        EXPECT_EQ(stat((folder + "/" + row.file).c_str(), &st), 0) << row.file;
        int year = 0;
        int month = 0;
        EXPECT_EQ(Bill_ParseFileName(row.file, &year, &month), kStatusOk) << row.file;
        // Year and month in one number: 2024 * 100 + 3 = 202403.
        EXPECT_EQ(year * 100 + month, 202403) << row.file;
        int count = 0;
        ASSERT_EQ(Bill_CountRecords(2024, 3, &count), kStatusOk) << row.file;
        EXPECT_EQ(count, 2) << row.file;
        BillRecord* back = nullptr;
        ASSERT_EQ(Bill_ReadRecord(&back, 2024, 3, 1), kStatusOk) << row.file;
        BillRecordPtr owned(back);
        ExpectSameRecord(*owned, *record, row.file);
        // Records 0 and 1 exist, so 2 is one past the end. The pointer still holds the record now
        // owned by the line above, and the failed call must set it to null, or a caller could free
        // that record twice.
        EXPECT_EQ(Bill_ReadRecord(&back, 2024, 3, 2), kStatusNotFound) << row.file;
        EXPECT_EQ(back, nullptr);
        // A month without a file is a system error, unlike a record number that is too high in a
        // file that exists, which is reported as not found.
        EXPECT_EQ(Bill_ReadRecord(&back, 2024, 4, 0), kStatusSystemError) << "no April file";
        EXPECT_EQ(Bill_CountRecords(2024, 4, &count), kStatusSystemError);
        std::FILE* stream = Bill_OpenFile(2024, 3);
        ASSERT_NE(stream, nullptr);
        // The header may be read with no place to put it, just to check or pass over it. The
        // stream belongs to the caller, who closes it.
        EXPECT_EQ(Bill_ReadHeader(stream, nullptr), kStatusOk);
        std::fclose(stream);
    }
}

TEST_F(BillFileTest, RoundTripOfEveryField) {
    const std::string path = Path("TV-2403.QMB");
    // Records of four, one and one charges, so that a reader that miscounts items while skipping
    // to record 1 or 2 would return the wrong one.
    BillRecordPtr first = FullRecord(0, NoonOf("2024/03/05"), 4);
    BillRecordPtr second = FullRecord(0, NoonOf("2024/03/06"), 1);
    // Beyond 2038: the time must not wrap at 32 bits.
    BillRecordPtr far = FullRecord(0, NoonOf("2100/01/01"), 1);
    ASSERT_EQ(Bill_SaveRecord(first.get(), path.c_str()), kStatusOk);
    ASSERT_EQ(Bill_SaveRecord(second.get(), path.c_str()), kStatusOk);
    ASSERT_EQ(Bill_SaveRecord(far.get(), path.c_str()), kStatusOk);

    const BillRecord* expected[] = {first.get(), second.get(), far.get()};
    for (int n = 0; n < 3; ++n) {
        BillRecordPtr back = ReadAt(path, 0, n);
        ASSERT_TRUE(back) << "record " << n;
        ExpectSameRecord(*back, *expected[n], "record " + std::to_string(n));
    }
    StatusCode status = 0;
    // One past the last record and a negative number are both not found; neither is treated as a
    // bad argument.
    EXPECT_FALSE(ReadAt(path, 0, 3, &status));
    EXPECT_EQ(status, kStatusNotFound);
    EXPECT_FALSE(ReadAt(path, 0, -1, &status));
    EXPECT_EQ(status, kStatusNotFound);

    // The bytes: version letters, CR LF ends, the 64-bit time.
    const std::string bytes = qmk_test::ReadFile(path);
    EXPECT_EQ(bytes.rfind("I|A|Tolvane 2.1 Billing Record|Smith Estate|A1B2|jdoe|John Doe|", 0),
              0u);
    // Header lines close every field with a bar, the last one included, while the item line
    // checked below ends straight after its identifier.
    EXPECT_NE(bytes.find("|Ref: 9|Date        Identifier|----------  ----------|\r\n"),
              std::string::npos);
    // An item line starts with a tab and its version letter H. The flags take two digits and
    // prices are written as short as they can be, so 4.0 appears as 4.
    EXPECT_NE(bytes.find("\tH|16|00|1.55|4|1) 03/01/2024  123456780|451545|123456780\r\n"),
              std::string::npos);
    // Noon on 2100/01/01 in seconds, about twice 2147483647, the largest signed 32-bit value.
    EXPECT_NE(bytes.find("|4102488000|"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        ++lines;
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "line " << lines << " ends in CR LF";
    }
    // Three headers and the four, one and one items make nine lines, with no blank lines between
    // records.
    EXPECT_EQ(lines, 3u + 4u + 1u + 1u);
}

TEST_F(BillFileTest, PricesKeepFifteenCharactersOfPrecision) {
    struct Row {
        const char* name;
        double price;
        double expected;
    };
    // A price is written in at most fifteen characters, counting the zero and the point:
    // 0.123456789012345 has seventeen and comes back as 0.1234567890123. The same limit drops the
    // stray last digit of 0.1 + 0.2, which is 0.30000000000000004 in binary and comes back as 0.3.
    const Row rows[] = {
        {"two places", 1.55, 1.55},
        {"whole", 12, 12},
        {"sum with binary noise", 0.1 + 0.2, 0.3},
        {"many places", 0.123456789012345, 0.1234567890123},
        {"negative", -2.45, -2.45},
        {"zero", 0, 0},
    };
    const std::string path = Path("prices.QMB");
    BillRecordPtr record = FullRecord(0, NoonOf("2024/03/05"), 0);
    for (const Row& row : rows) {
        BillItem item{};
        item.code = 16;
        item.user_price = row.price;
        item.maker_price = row.price;
        // The row's name is stored as the charge text, so the loop at the end can also check that
        // the items kept their order.
        std::snprintf(item.line, sizeof item.line, "%s", row.name);
        ASSERT_EQ(Bill_AppendItem(record.get(), &item), kStatusOk);
    }
    ASSERT_EQ(Bill_SaveRecord(record.get(), path.c_str()), kStatusOk);
    BillRecordPtr back = ReadAt(path, 0, 0);
    ASSERT_TRUE(back);
    ASSERT_EQ(Bill_CountItems(back.get()), static_cast<int>(std::size(rows)));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const BillItem* item = Bill_GetItem(back.get(), static_cast<int>(i));
        EXPECT_DOUBLE_EQ(item->user_price, rows[i].expected) << rows[i].name;
        EXPECT_DOUBLE_EQ(item->maker_price, rows[i].expected) << rows[i].name;
        EXPECT_STREQ(item->line, rows[i].name);
    }
}

TEST_F(BillFileTest, SeparatorsAndLineBreaksInTextsDoNotShiftFields) {
    const std::string path = Path("typed.QMB");
    qmk_test::ScopedClock clock(NoonOf("2024/03/05"));
    // A bar inside a text becomes a slash, and a tab, CR or LF becomes one space each. So the CR
    // LF in the second title line comes back as two spaces, not one. Unchanged, a bar would start
    // a new field and a line break a new line.
    const char* const title_lines[] = {"Line|one", "two\r\nthree", "tab\there"};
    const char* const notes[] = {"File: a|b.qmk", nullptr};
    BillRecord* raw = nullptr;
    ASSERT_EQ(Bill_CreateRecordFor(&raw, 0, "Title | with bars", title_lines, "Na|me", "A|1",
                                   "us|er", "Jo\nhn", "Rep\rort", notes, nullptr, "f|ile",
                                   "Port|folio", "Acc|ount", "ex|tra"),
              kStatusOk);
    BillRecordPtr record(raw);
    ASSERT_EQ(Bill_AddCharge(record.get(), 16, 1, "1) a|b\r\nc", 451600, "ID|2\tx"), 0);
    // An empty text, an empty identifier and a text of spaces only. The blanks come back as an
    // empty text, and the date and identifier after it must stay in their own places.
    ASSERT_EQ(Bill_AddCharge(record.get(), 17, 0, "", 451601, ""), 0);
    ASSERT_EQ(Bill_AddCharge(record.get(), 18, 0, "   ", 451602, "ID3"), 0);
    ASSERT_EQ(Bill_SaveRecord(record.get(), path.c_str()), kStatusOk);

    BillRecordPtr back = ReadAt(path, 0, 0);
    ASSERT_TRUE(back);
    struct Row {
        const char* name;
        const char* got;
        const char* expected;
    };
    const Row rows[] = {
        {"title", back->title, "Title / with bars"},
        {"name", back->name, "Na/me"},
        {"code", back->code, "A/1"},
        {"user id", back->user_id, "us/er"},
        {"user name", back->user_name, "Jo hn"},
        {"report", back->report, "Rep ort"},
        {"file", back->file, "f/ile"},
        {"portfolio name", back->portfolio_name, "Port/folio"},
        {"account", back->account, "Acc/ount"},
        {"extra", back->extra, "ex/tra"},
        {"title line 1", back->title_lines[0], "Line/one"},
        {"title line 2", back->title_lines[1], "two  three"},
        {"title line 3", back->title_lines[2], "tab here"},
        {"note 1", back->notes[0], "File: a/b.qmk"},
        {"note 2", back->notes[1], ""},
    };
    for (const Row& row : rows) EXPECT_STREQ(row.got, row.expected) << row.name;
    // The time stands in the middle of the header, so a single extra bar in a text before it would
    // put some other field here.
    EXPECT_EQ(back->time, static_cast<std::int64_t>(NoonOf("2024/03/05")));
    ASSERT_EQ(Bill_CountItems(back.get()), 3);
    const BillItem* typed = Bill_GetItem(back.get(), 0);
    EXPECT_STREQ(typed->line, "1) a/b  c");
    EXPECT_EQ(typed->date, 451600);
    EXPECT_STREQ(typed->identifier, "ID/2 x");
    const BillItem* empty = Bill_GetItem(back.get(), 1);
    EXPECT_STREQ(empty->line, "");
    EXPECT_EQ(empty->date, 451601) << "an empty text must not let the date slide into its place";
    EXPECT_STREQ(empty->identifier, "");
    const BillItem* blank = Bill_GetItem(back.get(), 2);
    EXPECT_STREQ(blank->line, "");
    EXPECT_EQ(blank->date, 451602);
    EXPECT_STREQ(blank->identifier, "ID3");
}

TEST_F(BillFileTest, HeaderVersions) {
    struct Row {
        const char* name;
        const char* line;
        int product;
        // title, name, code, user id, user name, report, file, portfolio, account, extra,
        // title lines 1-3, notes 1-5, heads 1-2
        std::vector<std::string> texts;
        std::int64_t time;
    };
    // What each header letter brings. A has no product and is read as product 0. B has a
    // two-letter code, of which QR gives 1 and TV gives 0. From C on a single letter A to D gives
    // 0 to 3. D adds the user name, E the file, portfolio and account, F three title lines, G the
    // extra text and H the fifth note. Fields a version lacks must come back empty, not filled
    // from their neighbours.
    const std::vector<Row> rows = {
        {"A",
         "A|T|N|C|U|1000|R|n1|n2|n3|n4|h1|h2|",
         0,
         {"T", "N", "C", "U",  "",   "R",  "",   "", "",   "",
          "",  "",  "",  "n1", "n2", "n3", "n4", "", "h1", "h2"},
         1000},
        {"B cost basis",
         "B|QR|T|N|C|U|1000|R|n1|n2|n3|n4|h1|h2|",
         1,
         {"T", "N", "C", "U",  "",   "R",  "",   "", "",   "",
          "",  "",  "",  "n1", "n2", "n3", "n4", "", "h1", "h2"},
         1000},
        {"B other letter",
         "B|TV|T|N|C|U|1000|R|||||h1|h2|",
         0,
         {"T", "N", "C", "U", "", "R", "", "", "", "", "", "", "", "", "", "", "", "", "h1", "h2"},
         1000},
        {"C",
         "C|D|T|N|C|U|1000|R|n1|n2|n3|n4|h1|h2|",
         3,
         {"T", "N", "C", "U",  "",   "R",  "",   "", "",   "",
          "",  "",  "",  "n1", "n2", "n3", "n4", "", "h1", "h2"},
         1000},
        {"D",
         "D|B|T|N|C|U|UN|1000|R|n1|n2|n3|n4|h1|h2|",
         1,
         {"T", "N", "C", "U",  "UN", "R",  "",   "", "",   "",
          "",  "",  "",  "n1", "n2", "n3", "n4", "", "h1", "h2"},
         1000},
        {"E",
         "E|A|T|N|C|U|UN|1000|R|F|P|Ac|n1|n2|n3|n4|h1|h2|",
         0,
         {"T", "N", "C", "U",  "UN", "R",  "F",  "P", "Ac", "",
          "",  "",  "",  "n1", "n2", "n3", "n4", "",  "h1", "h2"},
         1000},
        {"F",
         "F|A|T|N|C|U|UN|1000|R|F|P|Ac|t1|t2|t3|n1|n2|n3|n4|h1|h2|",
         0,
         {"T",  "N",  "C",  "U",  "UN", "R",  "F",  "P", "Ac", "",
          "t1", "t2", "t3", "n1", "n2", "n3", "n4", "",  "h1", "h2"},
         1000},
        {"G",
         "G|A|T|N|C|U|UN|1000|R|F|P|Ac|X|t1|t2|t3|n1|n2|n3|n4|h1|h2|",
         0,
         {"T",  "N",  "C",  "U",  "UN", "R",  "F",  "P", "Ac", "X",
          "t1", "t2", "t3", "n1", "n2", "n3", "n4", "",  "h1", "h2"},
         1000},
        {"H",
         "H|A|T|N|C|U|UN|1000|R|F|P|Ac|X|t1|t2|t3|n1|n2|n3|n4|n5|h1|h2|",
         0,
         {"T",  "N",  "C",  "U",  "UN", "R",  "F",  "P",  "Ac", "X",
          "t1", "t2", "t3", "n1", "n2", "n3", "n4", "n5", "h1", "h2"},
         1000},
        {"I with empty fields",
         "I|C|T||C|||4102488000|R|||Ac||||t3|n1||||n5||h2|",
         2,
         {"T", "", "C",  "",   "", "R", "", "",   "Ac", "",
          "",  "", "t3", "n1", "", "",  "", "n5", "",   "h2"},
         4102488000},
        {"I cut short",
         "I|A|T|N",
         0,
         {"T", "N", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
         0},
    };
    for (const Row& row : rows) {
        const std::string path = Path(std::string("v") + row.name + ".QMB");
        qmk_test::WriteFile(path, std::string(row.line) + "\r\n");
        // Opened and read directly instead of through ReadAt, so the record is returned whatever
        // its product and the product read from the header can itself be checked.
        std::FILE* stream = Bill_OpenPath(path.c_str());
        ASSERT_NE(stream, nullptr) << row.name;
        BillRecord* raw = nullptr;
        ASSERT_EQ(Bill_ReadNextRecord(stream, &raw), kStatusOk) << row.name;
        BillRecordPtr back(raw);
        // The header alone is a complete record without items. The next read finds nothing more
        // and reports a bad argument, which is how a loop over the file learns that it has reached
        // the end.
        EXPECT_EQ(Bill_ReadNextRecord(stream, &raw), kStatusBadArgument) << row.name;
        std::fclose(stream);
        // The order must match the texts of the rows, as laid down in the comment on that field.
        // The size check below keeps both in step when a field is added.
        const char* got[] = {
            back->title,          back->name,     back->code,           back->user_id,
            back->user_name,      back->report,   back->file,           back->portfolio_name,
            back->account,        back->extra,    back->title_lines[0], back->title_lines[1],
            back->title_lines[2], back->notes[0], back->notes[1],       back->notes[2],
            back->notes[3],       back->notes[4], back->heads[0],       back->heads[1]};
        ASSERT_EQ(row.texts.size(), std::size(got)) << row.name;
        for (std::size_t i = 0; i < row.texts.size(); ++i) {
            // One side is a std::string, so this compares the characters and not the addresses.
            EXPECT_EQ(got[i], row.texts[i]) << row.name << ": text " << i;
        }
        EXPECT_EQ(back->product, row.product) << row.name;
        EXPECT_EQ(back->time, row.time) << row.name;
    }
}

TEST_F(BillFileTest, OldItemVersionsTakeMakerPricesFromTheRecordDate) {
    // A version C header of 2005 (product 0) with items of every version; LF-only line ends.
    const std::string time_2005 = std::to_string(NoonOf("2005/06/01"));
    const std::string path = Path("TV-0506.QMB");
    qmk_test::WriteFile(path, "C|A|Title|Name|AB12|user|" + time_2005 +
                                  "|Report|n1|n2|n3|n4|h1|h2|\n"
                                  "\tA|20|   1) only a code\n"
                                  "\tB|16|2.00|2) user price\n"
                                  "\tC|16|01|3.00|3) foreign\n"
                                  "\tD|22|01|5.00|6.45|4) as written\n"
                                  "\tZ|16|00|9|9|unknown version|451545|X\n"
                                  "\tE|17|02|1.5|1.25|5) with date|451600|CUSIP1\n"
                                  "\tH|18|00|0.7|0.7|6) no identifier|451601\n"
                                  "\tB||16||2.5||7) runs of bars\n");
    BillRecordPtr back = ReadAt(path, 0, 0);
    ASSERT_TRUE(back);
    struct Row {
        int code;
        int flags;
        double user;
        double maker;
        const char* line;
        DateSerial date;
        const char* identifier;
    };
    // Code 20 in version A has no prices at all, so both become 0.30. Code 16 takes a maker price
    // of 1.55 with flags 0 and 4.00 with flags 1. Version D and later keep both prices as written.
    // Leading spaces of the text are dropped, and in the last row doubled bars count as one
    // separator, so 16 and 2.5 are still found.
    const Row rows[] = {
        {20, 0, 0.30, 0.30, "1) only a code", 0, ""},
        {16, 0, 2.00, 1.55, "2) user price", 0, ""},
        {16, 1, 3.00, 4.00, "3) foreign", 0, ""},
        {22, 1, 5.00, 6.45, "4) as written", 0, ""},
        {17, 2, 1.50, 1.25, "5) with date", 451600, "CUSIP1"},
        {18, 0, 0.70, 0.70, "6) no identifier", 451601, ""},
        {16, 0, 2.50, 1.55, "7) runs of bars", 0, ""},
    };
    // Eight item lines give seven items: version Z is skipped without ending the record, so the E,
    // H and B lines after it are still read.
    ASSERT_EQ(Bill_CountItems(back.get()), static_cast<int>(std::size(rows)))
        << "the unknown version is passed over";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const BillItem* item = Bill_GetItem(back.get(), static_cast<int>(i));
        const Row& row = rows[i];
        EXPECT_EQ(item->code, row.code) << row.line;
        EXPECT_EQ(item->flags, row.flags) << row.line;
        EXPECT_DOUBLE_EQ(item->user_price, row.user) << row.line;
        EXPECT_DOUBLE_EQ(item->maker_price, row.maker) << row.line;
        EXPECT_STREQ(item->line, row.line);
        EXPECT_EQ(item->date, row.date) << row.line;
        EXPECT_STREQ(item->identifier, row.identifier) << row.line;
    }
}

TEST_F(BillFileTest, OtherProductsAreSkippedButCounted) {
    const std::string path = Path("mixed.QMB");
    // Two records of product 0 with one of product 3 between them, followed by a line that is no
    // record and a blank line. Neither of those may end the reading or be counted.
    qmk_test::WriteFile(path,
                        "I|A|first|||||1000||||||||||||||||\r\n"
                        "\tH|16|00|1|1|1) a|451545|X\r\n"
                        "I|D|gift|||||1000||||||||||||||||\r\n"
                        "\tH|16|00|2|2|1) b|451545|Y\r\n"
                        "\tH|16|00|2|2|2) b|451545|Y\r\n"
                        "not a record line\r\n"
                        "\r\n"
                        "I|A|second|||||1000||||||||||||||||\r\n"
                        "\tH|17|00|3|3|1) c|451545|Z\r\n");
    int count = 0;
    ASSERT_EQ(Bill_CountRecordsAt(path.c_str(), &count), kStatusOk);
    // The count takes in every product, so it can be higher than the number of records that can be
    // read for one of them.
    EXPECT_EQ(count, 3);

    struct Row {
        int product;
        int n;
        StatusCode status;
        const char* title;
        int items;
    };
    // Numbers run within a product: for product 0, record 1 is the third header in the file. The
    // gift record keeps its own two items, which shows that items of a skipped record do not leak
    // into the next one.
    const Row rows[] = {
        {0, 0, kStatusOk, "first", 1},  {0, 1, kStatusOk, "second", 1},
        {0, 2, kStatusNotFound, "", 0}, {3, 0, kStatusOk, "gift", 2},
        {3, 1, kStatusNotFound, "", 0}, {1, 0, kStatusNotFound, "", 0},
    };
    for (const Row& row : rows) {
        StatusCode status = 0;
        BillRecordPtr back = ReadAt(path, row.product, row.n, &status);
        EXPECT_EQ(status, row.status) << row.product << "/" << row.n;
        if (row.status != kStatusOk) {
            EXPECT_FALSE(back);
            continue;
        }
        ASSERT_TRUE(back);
        EXPECT_EQ(back->product, row.product);
        EXPECT_STREQ(back->title, row.title);
        EXPECT_EQ(Bill_CountItems(back.get()), row.items) << row.title;
    }
    StatusCode status = 0;
    EXPECT_FALSE(ReadAt(Path("missing.QMB"), 0, 0, &status));
    EXPECT_EQ(status, kStatusSystemError);
    EXPECT_EQ(Bill_CountRecordsAt(Path("missing.QMB").c_str(), &count), kStatusSystemError);
}

TEST_F(BillFileTest, LongLinesAreReadWholeNotSplitIntoHeaders) {
    // Old readers took 2,048 (headers) and 1,024 (items) characters at a time: the rest of a
    // longer line came back as a line of its own and, starting with a capital, as a header.
    std::string long_title(3000, 'x');
    long_title[2047] = 'C';
    long_title[2048] = 'C';
    std::string long_text(1500, 'y');
    long_text[1022] = 'A';
    long_text[1023] = 'B';
    const std::string path = Path("long.QMB");
    qmk_test::WriteFile(path, "I|A|" + long_title + "|name||||1000|||||||||||||||\r\n" +
                                  "\tH|16|00|1|1|" + long_text + "|451545|ID\r\n");
    int count = 0;
    ASSERT_EQ(Bill_CountRecordsAt(path.c_str(), &count), kStatusOk);
    EXPECT_EQ(count, 1);
    BillRecordPtr back = ReadAt(path, 0, 0);
    ASSERT_TRUE(back);
    // The title is cut to kBillTitleChars when stored, but the line is still read to its end, as
    // the name and time after the long title show. The item's date and identifier show the same
    // for the long charge text.
    EXPECT_EQ(std::string(back->title), long_title.substr(0, kBillTitleChars));
    EXPECT_STREQ(back->name, "name");
    EXPECT_EQ(back->time, 1000);
    ASSERT_EQ(Bill_CountItems(back.get()), 1);
    const BillItem* item = Bill_GetItem(back.get(), 0);
    EXPECT_EQ(std::string(item->line), long_text.substr(0, kBillLineChars));
    EXPECT_EQ(item->date, 451545);
    EXPECT_STREQ(item->identifier, "ID");
}

TEST_F(BillFileTest, RecordWithoutChargesLeavesTheFileUnchanged) {
    const std::string path = Path("TV-2403.QMB");
    BillRecordPtr empty = FullRecord(0, NoonOf("2024/03/05"), 0);
    // Saving a record without charges succeeds and does nothing. It neither creates the file nor
    // appends to one that exists, so a caller need not check for charges first.
    ASSERT_EQ(Bill_SaveRecord(empty.get(), path.c_str()), kStatusOk);
    struct stat st {};
    EXPECT_NE(stat(path.c_str(), &st), 0) << "no file is made for nothing";
    qmk_test::WriteFile(path, "I|A|old|||||1000||||||||||||||||\r\n");
    ASSERT_EQ(Bill_SaveRecord(empty.get(), path.c_str()), kStatusOk);
    EXPECT_EQ(qmk_test::ReadFile(path), "I|A|old|||||1000||||||||||||||||\r\n");
}

TEST_F(BillFileTest, TornLastLineDoesNotSwallowTheNextRecord) {
    const std::string path = Path("torn.QMB");
    // The last item has no line end, as if a write had been broken off. The save must start on a
    // new line, or its header would become part of the cut item and the record could not be found.
    qmk_test::WriteFile(path, "I|A|whole|||||1000||||||||||||||||\r\n\tH|16|00|1|1|1) cut");
    BillRecordPtr record = FullRecord(0, NoonOf("2024/03/05"), 2);
    ASSERT_EQ(Bill_SaveRecord(record.get(), path.c_str()), kStatusOk);
    int count = 0;
    ASSERT_EQ(Bill_CountRecordsAt(path.c_str(), &count), kStatusOk);
    EXPECT_EQ(count, 2);
    BillRecordPtr back = ReadAt(path, 0, 1);
    ASSERT_TRUE(back);
    ExpectSameRecord(*back, *record, "record after the torn line");
}

TEST_F(BillFileTest, OpenFailuresAreReportedAtOnce) {
    const std::string folder = Path("a-folder.QMB");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string read_only = Path("read-only.QMB");
    qmk_test::WriteFile(read_only, "");
    ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
    struct Row {
        const char* name;
        std::string path;
        int err;
        std::string reason;
    };
    // The numbers are Linux error codes: 2 for a missing path, 21 for a folder, 13 for no
    // permission. A missing folder in a path given by the caller is an error, while the billing
    // folder from the settings is made when needed.
    std::vector<Row> rows = {
        {"missing folder", Path("no/such/TV-2403.QMB"), 2, "the bill file's folder does not exist"},
        {"a folder", folder, 21, "a folder has the bill file's name"},
    };
    // Permission is not checked for the superuser.
    if (geteuid() != 0)
        rows.push_back(
            {"no write permission", read_only, 13, "the bill file is not writable by you"});
    BillRecordPtr record = FullRecord(0, NoonOf("2024/03/05"), 1);
    for (const Row& row : rows) {
        const auto start = Clock::now();
        EXPECT_EQ(Bill_SaveRecord(record.get(), row.path.c_str()), kStatusAppError) << row.name;
        // Attempts are about a second apart, so even one retry would take longer than 0.9 seconds.
        EXPECT_LT(SecondsSince(start), 0.9) << row.name << ": only a held lock is retried";
        EXPECT_EQ(
            std::string(Status_GetText(kStatusAppError)),
            "Failed to open file " + row.path + " (" + std::to_string(row.err) + "): " + row.reason)
            << row.name;
    }
}

TEST_F(BillFileTest, FailedWriteLeavesTheFileAsItWas) {
    const std::string path = Path("full.QMB");
    const std::string before = "I|A|old|||||1000||||||||||||||||\r\n\tH|16|00|1|1|1) a|1|X\r\n";
    qmk_test::WriteFile(path, before);
    BillRecordPtr record = FullRecord(0, NoonOf("2024/03/05"), 3);
    // A file-size limit just above the old size makes the append fail part-way (EFBIG).
    struct sigaction ignore {};
    struct sigaction old_action {};
    // Going over the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write fails with error 27 instead, and the save can report it.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old_action), 0);
    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit limit = old_limit;
    // Forty bytes more than the old content are not enough for even the new header line, so the
    // append starts but cannot finish. Only the soft limit is lowered, so it can be raised again
    // without special rights.
    limit.rlim_cur = before.size() + 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const StatusCode status = Bill_SaveRecord(record.get(), path.c_str());
    // The detail text is copied before anything else runs that might set a new one.
    const std::string detail = Status_GetText(kStatusAppError);
    // The limit and the signal handling apply to the whole process, so both are put back before
    // the checks, whose output may itself go to a file.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);

    EXPECT_EQ(status, kStatusAppError);
    EXPECT_EQ(detail, "Failed to write file " + path + " (27)");
    // The bytes that did fit must be taken out again; otherwise the file would end in a torn line.
    EXPECT_EQ(qmk_test::ReadFile(path), before);
}

TEST_F(BillFileTest, SaveWaitsForAnotherProgramsLock) {
    const std::string path = Path("TV-2403.QMB");
    BillRecordPtr first = FullRecord(0, NoonOf("2024/03/05"), 1);
    ASSERT_EQ(Bill_SaveRecord(first.get(), path.c_str()), kStatusOk);

    qmk_test::ChildProcess locker;
    // The child process reports that it holds the lock before the save begins, so the save is
    // certain to find the file locked. The last argument asks for an exclusive lock; false asks
    // for a shared one.
    ASSERT_EQ(qmk_test::StartLocker(locker, path, true), "locked");
    BillRecordPtr second = FullRecord(0, NoonOf("2024/03/06"), 2);
    // The save blocks this thread, so a second one has to tell the child to let go. Closing the
    // child's input after three seconds is the signal for that.
    std::thread release([&locker] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        locker.CloseInput();
    });
    const auto start = Clock::now();
    const StatusCode status = Bill_SaveRecord(second.get(), path.c_str());
    const double waited = SecondsSince(start);
    // Joined before the first ASSERT: leaving the test with a thread still joinable would end the
    // whole program.
    release.join();
    EXPECT_EQ(locker.Wait(10000), 0);
    ASSERT_EQ(status, kStatusOk) << Status_GetText(kStatusAppError);
    // Half a second under the three of the sleep, because the release thread starts slightly
    // before the time is taken.
    EXPECT_GE(waited, 2.5) << "the save waited for the lock";
    int count = 0;
    ASSERT_EQ(Bill_CountRecordsAt(path.c_str(), &count), kStatusOk);
    EXPECT_EQ(count, 2) << "no record lost";
    BillRecordPtr back = ReadAt(path, 0, 1);
    ASSERT_TRUE(back);
    ExpectSameRecord(*back, *second, "record saved after the wait");
}

TEST_F(BillFileTest, ReaderWaitsForAnotherProgramsLock) {
    const std::string path = Path("TV-2403.QMB");
    BillRecordPtr first = FullRecord(0, NoonOf("2024/03/05"), 1);
    ASSERT_EQ(Bill_SaveRecord(first.get(), path.c_str()), kStatusOk);
    qmk_test::ChildProcess locker;
    ASSERT_EQ(qmk_test::StartLocker(locker, path, true), "locked");
    std::thread release([&locker] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        locker.CloseInput();
    });
    const auto start = Clock::now();
    int count = 0;
    // Even counting takes the lock, so a reader does not see a record that another program has
    // only half written. It waits and tries again as a save does, instead of failing at once.
    const StatusCode status = Bill_CountRecordsAt(path.c_str(), &count);
    const double waited = SecondsSince(start);
    release.join();
    EXPECT_EQ(locker.Wait(10000), 0);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(count, 1);
    EXPECT_GE(waited, 1.5);

    // Two readers share the file.
    qmk_test::ChildProcess shared_locker;
    ASSERT_EQ(qmk_test::StartLocker(shared_locker, path, false), "locked");
    const auto again = Clock::now();
    ASSERT_EQ(Bill_CountRecordsAt(path.c_str(), &count), kStatusOk);
    // With a shared lock held by the other process, the count gets through on its first attempt;
    // one retry would already take about a second.
    EXPECT_LT(SecondsSince(again), 0.9);
    shared_locker.CloseInput();
    EXPECT_EQ(shared_locker.Wait(10000), 0);
}

// The records of a bill file counted by their header lines, read without the bill file reader.
int HeaderLines(const std::string& path) {
    const std::string bytes = qmk_test::ReadFile(path);
    int count = 0;
    for (std::size_t at = 0; at < bytes.size(); at = bytes.find('\n', at) + 1) {
        if (bytes.compare(at, 2, "I|") == 0) ++count;
        // Needed for a last line without a line end: find would return npos, adding 1 would wrap
        // to 0, and the loop would begin again at the start of the file.
        if (bytes.find('\n', at) == std::string::npos) break;
    }
    return count;
}

mode_t ModeOf(const std::string& path) {
    // The mask keeps the permission, set-ID and sticky bits and drops the file type. A missing
    // file gives 0, which equals none of the modes expected here.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A link planted in a shared folder must not send the records, or the reading, elsewhere.
TEST_F(BillFileTest, BillFilesAreNeverOpenedThroughALink) {
    const std::string folder = Path("shared");
    ASSERT_EQ(Setting_SetBillingPath(folder.c_str()), 1);
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    const std::string victim = Path("victim.txt");
    qmk_test::WriteFile(victim, "the victim's own text\n");
    BillRecordPtr record = FullRecord(0, NoonOf("2024/03/05"), 1);
    const std::string month = folder + "/TV-2403.QMB";
    const std::string named = folder + "/named.QMB";
    const std::string pending = folder + "/pending.QMB";
    struct Row {
        const char* name;
        std::string link;
        std::string target;
        std::function<StatusCode()> save;
    };
    // The three ways to name a file, each pointed at an existing file, and then a link to a name
    // that does not exist. In that last case an ordinary open for writing would create the target
    // through the link.
    const Row rows[] = {
        {"the month's file", month, victim, [&] { return Bill_SaveRecord(record.get(), nullptr); }},
        {"a named file", named, victim,
         [&] { return Bill_SaveRecord(record.get(), named.c_str()); }},
        {"a private file", pending, victim,
         [&] { return Bill_SavePrivateRecord(record.get(), pending.c_str()); }},
        {"a link to a name not there yet", month, Path("made-by-the-link.QMB"),
         [&] { return Bill_SaveRecord(record.get(), nullptr); }},
    };
    for (const Row& row : rows) {
        // The first and last rows use the same name, so the old link is removed first. For a name
        // not used yet the call fails, which does no harm.
        std::remove(row.link.c_str());
        ASSERT_EQ(symlink(row.target.c_str(), row.link.c_str()), 0) << row.name;
        EXPECT_EQ(row.save(), kStatusAppError) << row.name;
        // Error 40 is what Linux gives for a link where links are not followed. The text names the
        // link itself and not its target.
        EXPECT_EQ(std::string(Status_GetText(kStatusAppError)),
                  "Failed to open file " + row.link +
                      " (40): the bill file is a link, and bill files are not opened through links")
            << row.name;
        EXPECT_EQ(qmk_test::ReadFile(victim), "the victim's own text\n") << row.name;
        struct stat st {};
        // Uses lstat, so anything made under that name would be noticed, even a dangling link.
        EXPECT_NE(lstat(Path("made-by-the-link.QMB").c_str(), &st), 0) << row.name;
        int count = -1;
        // Reading is refused too, for counting and for opening, so text from elsewhere is not
        // taken for bill records.
        EXPECT_EQ(Bill_CountRecordsAt(row.link.c_str(), &count), kStatusSystemError) << row.name;
        std::FILE* stream = Bill_OpenPath(row.link.c_str());
        EXPECT_EQ(stream, nullptr) << row.name;
        if (stream != nullptr) std::fclose(stream);
    }
}

TEST_F(BillFileTest, PrivateFileIsTheOwnersAlone) {
    BillRecordPtr record = FullRecord(2, NoonOf("2024/03/05"), 1);
    const std::string made = Path("FD-pending.QMB");
    // With this mask an ordinary new file would be readable by everyone, as 0644. The 0600 below
    // therefore comes from the private save and not from the mask in force.
    const mode_t old_mask = umask(022);
    ASSERT_EQ(Bill_SavePrivateRecord(record.get(), made.c_str()), kStatusOk);
    EXPECT_EQ(ModeOf(made), 0600u) << "made for its owner only";
    // One left readable by an earlier build is narrowed when next saved to.
    ASSERT_EQ(chmod(made.c_str(), 0644), 0);
    ASSERT_EQ(Bill_SavePrivateRecord(record.get(), made.c_str()), kStatusOk);
    umask(old_mask);
    EXPECT_EQ(ModeOf(made), 0600u);
    // Narrowing the mode must not replace the file: both saved records are still in it.
    EXPECT_EQ(HeaderLines(made), 2);
}

// For tests in which several users share one billing folder. It must run as root to act as those
// users; otherwise the tests are skipped.
class SharedBillFolder : public BillFileTest {
protected:
    void SetUp() override {
        BillFileTest::SetUp();
        // The skip returns from SetUp, so record_ stays empty and the test body is not run. The
        // settings made by the base class are still freed in TearDown.
        if (!qmk_test::CanSwitchUser()) GTEST_SKIP() << "only root can act as other users";
        record_ = FullRecord(0, NoonOf("2024/03/05"), 1);
    }

    // A billing folder owned by root with that group and mode.
    std::string MakeFolder(const std::string& name, gid_t group, mode_t mode) {
        const std::string folder = Path(name);
        // Made narrow first and given its final mode by chmod, because the mode passed to mkdir is
        // reduced by the process's mask, which would take away the group's or everybody's write
        // right.
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        EXPECT_EQ(chown(folder.c_str(), 0, group), 0);
        EXPECT_EQ(chmod(folder.c_str(), mode), 0);
        qmk_test::OpenWayTo(dir_);
        EXPECT_EQ(Setting_SetBillingPath(folder.c_str()), 1);
        return folder;
    }

    // The user saves the record to the month's file: 0, or 1 with the detail in *detail.
    int SaveAs(uid_t user, const std::vector<gid_t>& groups, std::string* detail = nullptr) {
        int pipe_fds[2];
        // Besides 0 and 1 the result can be -1 when no pipe could be made and 2 when the detail
        // could not be written, so a broken test setup is not mistaken for a refused save.
        if (pipe(pipe_fds) != 0) return -1;
        // The same number serves as user id and group id, so a file made without a change of group
        // has the user's number as its group. The detail is read where the save ran and handed
        // back through the pipe, after a successful save as well.
        const int rc = qmk_test::RunAsUser(user, user, groups, [&] {
            const StatusCode saved = Bill_SaveRecord(record_.get(), nullptr);
            const std::string text = Status_GetText(kStatusAppError);
            if (write(pipe_fds[1], text.data(), text.size()) < 0) return 2;
            return saved == kStatusOk ? 0 : 1;
        });
        // This copy of the writing end must be closed first; while it is open, the read loop below
        // would wait for an end that does not come.
        close(pipe_fds[1]);
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
        close(pipe_fds[0]);
        if (detail != nullptr) *detail = text;
        return rc;
    }

    BillRecordPtr record_;
};

// Both users are in the folder's group, in a folder set up for sharing: each appends.
TEST_F(SharedBillFolder, EveryUserOfTheFolderAppends) {
    using qmk_test::kGroupShared;
    const struct {
        const char* name;
        mode_t folder_mode;
        std::vector<gid_t> groups;  // of both users
        mode_t file_mode;
    } rows[] = {
        {"set-group-ID folder of the group", 02770, {kGroupShared}, 0664},
        {"group-writable folder without set-group-ID", 0770, {kGroupShared}, 0664},
        {"folder everybody writes", 01777, {}, 0666},
    };
    // Ann's save makes the file and Bob's appends to it, so Bob's success depends on the mode and
    // group that Ann's save gave it.
    for (const auto& row : rows) {
        const std::string folder = MakeFolder(row.name, kGroupShared, row.folder_mode);
        const std::string month = folder + "/TV-2403.QMB";
        std::string detail;
        EXPECT_EQ(SaveAs(qmk_test::kUserAnn, row.groups, &detail), 0) << row.name << ": " << detail;
        EXPECT_EQ(SaveAs(qmk_test::kUserBob, row.groups, &detail), 0) << row.name << ": " << detail;
        EXPECT_EQ(HeaderLines(month), 2) << row.name;
        EXPECT_EQ(ModeOf(month), row.file_mode) << row.name;
        struct stat st {};
        ASSERT_EQ(stat(month.c_str(), &st), 0);
        // Still Ann's after Bob's save: he added to the file and did not put a new one in its
        // place.
        EXPECT_EQ(st.st_uid, qmk_test::kUserAnn) << row.name;
        // In the second row the folder has no set-group-ID bit, so the system would give the file
        // Ann's own group, and the save itself has to change it to the folder's. For the folder
        // open to everybody the users share no group, and the mode 0666 lets Bob in instead.
        if (!row.groups.empty()) {
            EXPECT_EQ(st.st_gid, kGroupShared) << row.name << ": its group";
        }
    }
}

// A month's file an earlier build made 0644: its owner's next save opens it to the group.
TEST_F(SharedBillFolder, AnOwnFileLeftNarrowIsWidenedOnItsNextSave) {
    const std::vector<gid_t> groups = {qmk_test::kGroupShared};
    const std::string folder = MakeFolder("narrow", qmk_test::kGroupShared, 02775);
    const std::string month = folder + "/TV-2403.QMB";
    ASSERT_EQ(SaveAs(qmk_test::kUserAnn, groups), 0);
    ASSERT_EQ(chmod(month.c_str(), 0644), 0);
    std::string detail;
    // Bob is in the group, but 0644 gives the group no right to write, and only the owner or root
    // may change a mode. The message therefore says whose file it is, unlike the plain text for a
    // file of one's own.
    EXPECT_EQ(SaveAs(qmk_test::kUserBob, groups, &detail), 1);
    EXPECT_EQ(detail,
              "Failed to open file " + month +
                  " (13): the bill file belongs to another user and is not writable by you");
    // Ann's save does two things: it appends her second record and widens the mode to 0664, after
    // which the same call by Bob succeeds.
    EXPECT_EQ(SaveAs(qmk_test::kUserAnn, groups), 0);
    EXPECT_EQ(ModeOf(month), 0664u);
    EXPECT_EQ(SaveAs(qmk_test::kUserBob, groups, &detail), 0) << detail;
    EXPECT_EQ(HeaderLines(month), 3) << "Ann's two and Bob's second";
}

// A group the saver may not give (not one of theirs) is logged, and the record still saved.
TEST_F(SharedBillFolder, ARefusedGroupChangeDoesNotFailTheSave) {
    const std::string folder = MakeFolder("foreign group", qmk_test::kGroupShared, 0777);
    const std::string month = folder + "/TV-2403.QMB";
    std::string detail;
    // Ann has no further groups here, and the system lets an owner give a file only to a group
    // they belong to. The save still returns success, with the file left in the group numbered
    // like her user id.
    EXPECT_EQ(SaveAs(qmk_test::kUserAnn, {}, &detail), 0) << detail;
    struct stat st {};
    ASSERT_EQ(stat(month.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, qmk_test::kUserAnn) << "the group stays the saver's own";
    EXPECT_EQ(HeaderLines(month), 1);
}

// Takes about fourteen seconds, so it stands in a suite of its own that can be filtered out. It
// gives the path itself and needs no settings, hence no fixture.
TEST(BillFileSlow, LockHeldPastTheRetriesFails) {
    const std::string dir = qmk_test::MakeTempDir("bills");
    const std::string path = dir + "/TV-2403.QMB";
    const std::string before = "I|A|old|||||1000||||||||||||||||\r\n\tH|16|00|1|1|1) a|1|X\r\n";
    qmk_test::WriteFile(path, before);
    BillRecord* raw = nullptr;
    ASSERT_EQ(Bill_CreateRecordFor(&raw, 0, "t", nullptr, "n", "c", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kStatusOk);
    BillRecordPtr record(raw);
    ASSERT_EQ(Bill_AddCharge(record.get(), 16, 0, "1) x", 0, "y"), kStatusOk);

    qmk_test::ChildProcess locker;
    ASSERT_EQ(qmk_test::StartLocker(locker, path, true), "locked");
    const auto start = Clock::now();
    const StatusCode status = Bill_SaveRecord(record.get(), path.c_str());
    const double waited = SecondsSince(start);
    // The child is released only after the save has given up, so the lock was held during every
    // attempt.
    locker.CloseInput();
    EXPECT_EQ(locker.Wait(10000), 0);

    EXPECT_EQ(status, kStatusAppError);
    // The number 13 is the same as for missing write permission; the text after it is what tells a
    // held lock from a file one may not write.
    EXPECT_EQ(std::string(Status_GetText(kStatusAppError)),
              "Failed to open file " + path + " (13): another program is writing the bill file");
    // Fifteen attempts have fourteen pauses between them, about 14 seconds. The lower limit of
    // 13.5 leaves half a second of slack, and the upper one leaves room for a slow machine.
    EXPECT_GE(waited, kBillOpenAttempts - 1.5) << "15 attempts, a second apart";
    EXPECT_LT(waited, kBillOpenAttempts + 10.0);
    EXPECT_EQ(qmk_test::ReadFile(path), before);
}

}  // namespace
