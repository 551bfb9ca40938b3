/*
 * Tests how billing records are priced, stored and laid out as printed pages. Prices come from
 * built-in tables or from the settings layers, depending on the day, so a test first sets up its
 * price keys and, where the day matters, a fixed clock. Charges are then added to a record and
 * keep the maker and user price worked out at that moment. Pagination turns the charges into page
 * start indexes and a total, and these go into the page builder, one call for each page. A price
 * key or clock set after a charge was added comes too late for that charge.
 */
#include "foundation/bill_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/settings.h"
#include "testsupport/clock_override.h"

namespace {

// Noon UTC of a date, so the local date is the same in any zone a test machine may use.
std::time_t NoonOf(const char* yyyy_mm_dd) {
    // Subtracting the serial of 1970/01/01 turns the calendar's day number into days since the
    // Unix epoch, so the result doesn't depend on where the serials start counting.
    const DateSerial serial = Date_Parse(yyyy_mm_dd, kDateYyyyMmDdAny);
    // The cast comes before the multiplication so that the product is worked out as a time_t;
    // 25,000 days would already pass the range of a 32-bit int. For 1970/01/02 the result is 1 *
    // 86400 + 43200 = 129600.
    return static_cast<std::time_t>(serial - Date_Parse("1970/01/01", kDateYyyyMmDdAny)) * 86400 +
           12 * 3600;
}

// Gives each test new settings layers and UTC as local time, and holds the helpers that build
// price keys, records and charges. Tests that don't call ResetPrices run on the layers made in
// SetUp, with no price keys installed by the fixture.
class BillRecordTest : public testing::Test {
protected:
    void SetUp() override {
        // The page heading prints a local time of day, and the golden page expects 13:02:03, so
        // the zone is pinned. tzset must follow setenv for the C library to take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_EQ(Setting_Create(), 1);
    }
    void TearDown() override { Setting_FreeAll(); }

    // Fresh layers holding only these maker ("Billing (QMK Price)") and user ("Billing") keys.
    static void ResetPrices(std::initializer_list<SettingPair> maker,
                            std::initializer_list<SettingPair> user) {
        // Everything is dropped first, so keys from an earlier row of a table can't reach the next
        // one. The ASSERT lines here leave just this helper on failure; the calling test goes on.
        Setting_FreeAll();
        ASSERT_EQ(Setting_Create(), 1);
        // An empty list installs nothing, so ResetPrices({}, {}) means that no price key exists in
        // either section.
        if (maker.size() > 0) {
            ASSERT_EQ(Setting_InstallDefaults("Billing (QMK Price)", maker), 1);
        }
        if (user.size() > 0) {
            ASSERT_EQ(Setting_InstallDefaults("Billing", user), 1);
        }
    }

    // Makes a record with code "A1B2", file "smith" and portfolio name "Smith Estate". The notes
    // array must end with a null pointer, as the column heads do; the returned pointer owns the
    // record.
    static BillRecordPtr MakeRecord(const char* user_id = "jdoe", const char* user_name = nullptr,
                                    const char* const* notes = nullptr) {
        static const char* const kHeads[] = {"Date        Identifier           ",
                                             "----------  ---------------------", nullptr};
        BillRecord* record = nullptr;
        // EXPECT and not ASSERT, because an ASSERT returns without a value and so can't be used in
        // a function that returns one.
        EXPECT_EQ(
            Bill_CreateRecordFor(&record, 0, "Tolvane 2.1 Billing Record", nullptr, "Smith Estate",
                                 "A1B2", user_id, user_name, "Date of Death Report", notes, kHeads,
                                 "smith", "Smith Estate", "Acct 77", nullptr),
            kStatusOk);
        return BillRecordPtr(record);
    }

    // Adds charges of code 16 without surcharges. Each is priced for the day the clock shows
    // during the call, so a test that checks the total must hold a ScopedClock around it.
    static void AddCharges(BillRecord* record, int count) {
        for (int i = 1; i <= count; ++i) {
            char line[64];
            // Gives for example "1) 03/04/2024  123456789", 24 characters. Even the 5926 charges
            // of the largest bill add just three digits to that, well within the 64 bytes.
            std::snprintf(line, sizeof line, "%d) %10s  %-9s", i, "03/04/2024", "123456789");
            ASSERT_EQ(Bill_AddCharge(record, 16, 0, line, 451545 + i, "123456789"), kStatusOk);
        }
    }
};

// Ends every line with a newline, the last one included, and keeps trailing blanks. The expected
// text of the golden test is joined the same way, so a missing blank at a line end shows up as a
// difference.
std::string PageText(const TextPage& page) {
    std::string out;
    for (const std::string& line : page.lines) out += line + "\n";
    return out;
}

// Covers the two built-in price periods, up to 2001/10/31 and from 2001/11/01 to 2013/10/31, with
// the rows placed on the days where one gives way to the next.
TEST_F(BillRecordTest, MakerPriceAtTheDateBoundaries) {
    struct Row {
        const char* name;
        const char* date;
        int code;
        int flags;
        double expected;
    };
    // A foreign charge adds 2.45 in the second period: code 16 costs 1.55 + 2.45 = 4.00, and code
    // 33 costs 0.50 + 2.45 = 2.95. The extraction flag adds nothing in either period, and before
    // 2001/11/01 the foreign flag doesn't either.
    const Row rows[] = {
        {"16 on the last old day", "2001/10/31", 16, 0, 1.30},
        {"16 on the first new day", "2001/11/01", 16, 0, 1.55},
        {"16 foreign from 2001", "2001/11/01", 16, kBillForeign, 4.00},
        {"16 extraction only from 2001", "2001/11/01", 16, kBillExtraction, 1.55},
        {"16 foreign before 2001 has no surcharge", "2001/10/31", 16, kBillForeign, 1.30},
        {"17 old", "1999/05/05", 17, 0, 1.30},
        {"18 old", "2001/10/31", 18, 0, 0.60},
        {"19 new", "2005/01/01", 19, 0, 0.70},
        {"23 new", "2013/10/31", 23, 0, 0.70},
        {"20 old and new", "2001/10/31", 20, 0, 0.25},
        {"20 new", "2001/11/01", 20, 0, 0.30},
        {"21 both columns", "2001/11/01", 21, 0, 12.00},
        {"22 old", "2001/10/31", 22, 0, 2.60},
        {"22 new", "2013/10/31", 22, 0, 4.00},
        {"24 new", "2010/01/01", 24, 0, 0.50},
        {"32 old", "2000/01/01", 32, 0, 0.50},
        {"33 new with both flags", "2010/01/01", 33, kBillForeign | kBillExtraction, 2.95},
        {"unknown code", "2010/01/01", 99, 0, 0.00},
        {"code 0 costs nothing", "2010/01/01", 0, 0, 0.00},
        {"foreign surcharge alone", "2013/10/31", 0, kBillForeign, 2.45},
        {"extraction surcharge alone before 2013", "2013/10/31", 0, kBillExtraction, 0.00},
        {"no date counts as old", "", 16, 0, 1.30},
    };
    // With no keys at all, a price other than zero can come just from the built-in tables.
    ResetPrices({}, {});
    for (const Row& row : rows) {
        // An empty date text becomes serial 0 without going through the parser; that serial is
        // priced like the oldest period.
        const DateSerial date = row.date[0] ? Date_Parse(row.date, kDateYyyyMmDdAny) : 0;
        EXPECT_DOUBLE_EQ(Bill_GetMakerPrice(date, row.code, row.flags), row.expected)
            << row.name << " (" << row.date << ", code " << row.code << ", flags " << row.flags
            << ")";
    }
}

// From 2013/11/01 the maker price is the sum of settings keys: one named by the code, plus one for
// each surcharge flag that is set. A missing key counts as 0, so code 17 costs 0.00 although the
// older tables had a price for it.
TEST_F(BillRecordTest, MakerPriceFromSettingsSince2013) {
    struct Row {
        const char* name;
        bool with_keys;
        int code;
        int flags;
        double expected;
    };
    const Row rows[] = {
        {"no key for the code", false, 16, 0, 0.00},
        {"no keys at all, foreign", false, 16, kBillForeign, 0.00},
        {"code key", true, 16, 0, 1.75},
        {"code and foreign", true, 16, kBillForeign, 1.75 + 3.10},
        {"code and extraction", true, 16, kBillExtraction, 1.75 + 0.80},
        {"code and both", true, 16, kBillForeign | kBillExtraction, 1.75 + 3.10 + 0.80},
        {"code without a key", true, 17, 0, 0.00},
        {"surcharge alone", true, 0, kBillForeign, 3.10},
    };
    // The day after the last built-in day of the boundary test, so together the two tests pin the
    // change to the exact date.
    const DateSerial first_day = Date_Parse("2013/11/01", kDateYyyyMmDdAny);
    for (const Row& row : rows) {
        if (row.with_keys) {
            ResetPrices(
                {{"16", "1.75"}, {"Foreign Surcharge", "3.10"}, {"Extraction Surcharge", "0.80"}},
                {});
        } else {
            // The row without flags runs with a foreign surcharge key present, which shows that
            // the key alone doesn't raise the price: 0.00, not 3.10.
            ResetPrices({{"Foreign Surcharge", "3.10"}}, {});
            // The row with the foreign flag needs even that key gone, so the layers are made again
            // without keys.
            if (row.flags != 0) ResetPrices({}, {});
        }
        EXPECT_DOUBLE_EQ(Bill_GetMakerPrice(first_day, row.code, row.flags), row.expected)
            << row.name;
    }
}

// The user price is put together part by part: code price, foreign and extraction surcharge each
// come from the user key if there is one, otherwise from the maker price of today. With a user
// code key alone, a foreign charge in 2010 costs 5.00 + 2.45 = 7.45, and in 2020 it costs 5.00 +
// 3.10 = 8.10.
TEST_F(BillRecordTest, UserPriceFallsBackPerPart) {
    struct Row {
        const char* name;
        const char* today;
        bool user_code_key;
        bool user_foreign_key;
        bool user_extraction_key;
        int code;
        int flags;
        double expected;
    };
    const Row rows[] = {
        {"user code key", "2010/06/01", true, false, false, 16, 0, 5.00},
        {"user key plus maker foreign of 2010", "2010/06/01", true, false, false, 16, kBillForeign,
         5.00 + 2.45},
        {"user key plus user foreign", "2010/06/01", true, true, false, 16, kBillForeign,
         5.00 + 1.00},
        {"maker price of 2010 when no user key", "2010/06/01", false, false, false, 16, 0, 1.55},
        {"maker price and maker foreign of 2010", "2010/06/01", false, false, false, 16,
         kBillForeign, 4.00},
        {"maker price of 2000", "2000/06/01", false, false, false, 16, kBillForeign, 1.30},
        {"user key plus maker foreign of 2020", "2020/06/01", true, false, false, 16, kBillForeign,
         5.00 + 3.10},
        {"maker extraction of 2020", "2020/06/01", true, false, false, 16, kBillExtraction,
         5.00 + 0.80},
        {"user extraction", "2020/06/01", true, false, true, 16, kBillExtraction, 5.00 + 0.25},
        {"all from the maker in 2020", "2020/06/01", false, false, false, 16,
         kBillForeign | kBillExtraction, 1.75 + 3.10 + 0.80},
    };
    for (const Row& row : rows) {
        // The maker keys are present in every row, yet rows dated 2000 and 2010 must ignore them:
        // code 16 then costs 1.30 or 1.55, not the 1.75 of the key.
        ResetPrices(
            {{"16", "1.75"}, {"Foreign Surcharge", "3.10"}, {"Extraction Surcharge", "0.80"}}, {});
        if (row.user_code_key) {
            ASSERT_EQ(Setting_SetString("Billing", "16", "5.00"), 1);
        }
        if (row.user_foreign_key) {
            ASSERT_EQ(Setting_SetString("Billing", "Foreign Surcharge", "1.00"), 1);
        }
        if (row.user_extraction_key) {
            ASSERT_EQ(Setting_SetString("Billing", "Extraction Surcharge", "0.25"), 1);
        }
        // Bill_GetUserPrice takes no date and goes by the clock. The override lives until the end
        // of the loop body, so each row gets its own day.
        qmk_test::ScopedClock clock(NoonOf(row.today));
        EXPECT_DOUBLE_EQ(Bill_GetUserPrice(row.code, row.flags), row.expected) << row.name;
    }
}

// Adds the same foreign charge on either side of the 2001 change and then reads both items back,
// after the clocks are gone, to show that prices are fixed when a charge is added.
TEST_F(BillRecordTest, AddChargePricesForTodayAndCutsTexts) {
    ResetPrices({}, {{"16", "2.00"}});
    BillRecordPtr record = MakeRecord();
    {
        // The inner block ends this clock before the next one starts, so the two overrides don't
        // overlap.
        qmk_test::ScopedClock clock(NoonOf("2001/10/31"));
        ASSERT_EQ(Bill_AddCharge(record.get(), 16, kBillForeign, "1) short", 451600, "ID1"), 0);
    }
    {
        qmk_test::ScopedClock clock(NoonOf("2001/11/01"));
        // Both texts must be longer than the fields they go into, or the checks below would no
        // longer show any cutting. If the field sizes grow past 80 or 90, these lengths must grow
        // too.
        const std::string long_line(80, 'L');
        const std::string long_ident(90, 'I');
        ASSERT_EQ(Bill_AddCharge(record.get(), 16, kBillForeign, long_line.c_str(), 451601,
                                 long_ident.c_str()),
                  0);
    }
    ASSERT_EQ(Bill_CountItems(record.get()), 2);
    const BillItem* old_item = Bill_GetItem(record.get(), 0);
    const BillItem* new_item = Bill_GetItem(record.get(), 1);
    ASSERT_NE(old_item, nullptr);
    ASSERT_NE(new_item, nullptr);
    EXPECT_DOUBLE_EQ(old_item->maker_price, 1.30);
    EXPECT_DOUBLE_EQ(old_item->user_price, 2.00) << "user key, no foreign surcharge in 2001";
    EXPECT_DOUBLE_EQ(new_item->maker_price, 4.00);
    EXPECT_DOUBLE_EQ(new_item->user_price, 2.00 + 2.45);
    EXPECT_STREQ(old_item->line, "1) short");
    EXPECT_EQ(old_item->date, 451600);
    EXPECT_EQ(std::string(new_item->line), std::string(kBillLineChars, 'L'));
    EXPECT_EQ(std::string(new_item->identifier), std::string(kBillIdentChars, 'I'));
    // Indexes start at 0, so with two items index 2 is the first one past the end and gives null.
    EXPECT_EQ(Bill_GetItem(record.get(), 2), nullptr);
    EXPECT_EQ(Bill_AddCharge(nullptr, 16, 0, "x", 0, "y"), kStatusBadArgument);
}

TEST_F(BillRecordTest, CreateRecordCutsTextsAndStampsTheTime) {
    qmk_test::ScopedClock clock(NoonOf("2024/03/05"));
    const std::string long_text(300, 'x');
    // This array has no terminator. A null entry stands for an empty line, and the text after it
    // is still read, while notes and heads below end at their first null.
    const char* const title_lines[] = {"Line one", nullptr, long_text.c_str()};
    const char* const notes[] = {"n1", "n2", "n3", "n4", "n5", "n6", nullptr};
    const char* const heads[] = {long_text.c_str(), "h2", "h3", nullptr};
    BillRecord* raw = nullptr;
    ASSERT_EQ(Bill_CreateRecordFor(&raw, 3, long_text.c_str(), title_lines, long_text.c_str(),
                                   "ABCDEFG", long_text.c_str(), long_text.c_str(), nullptr, notes,
                                   heads, long_text.c_str(), long_text.c_str(), long_text.c_str(),
                                   long_text.c_str()),
              kStatusOk);
    BillRecordPtr record(raw);
    // Each row points into the record itself, so the table is built after the record exists and
    // mustn't outlive it.
    struct Row {
        const char* name;
        const char* text;
        // Characters without the terminating zero: a cut field must hold exactly this many. The
        // 300-character source text has to stay longer than the largest of them.
        std::size_t capacity;
    };
    const Row rows[] = {
        {"title", record->title, kBillTitleChars},
        {"title line 3", record->title_lines[2], kBillTitleChars},
        {"name", record->name, kBillNameChars},
        {"user id", record->user_id, kBillUserIdChars},
        {"user name", record->user_name, kBillUserNameChars},
        {"column head 1", record->heads[0], kBillHeadChars},
        {"file", record->file, kBillFileChars},
        {"portfolio name", record->portfolio_name, kBillPortNameChars},
        {"account", record->account, kBillAccountChars},
        {"extra", record->extra, kBillExtraChars},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(std::string(row.text), std::string(row.capacity, 'x')) << row.name;
    }
    // The code field keeps four characters, so "ABCDEFG" loses its last three.
    EXPECT_STREQ(record->code, "ABCD");
    EXPECT_STREQ(record->title_lines[0], "Line one");
    EXPECT_STREQ(record->title_lines[1], "");
    EXPECT_STREQ(record->report, "") << "a null report text is empty";
    EXPECT_STREQ(record->notes[4], "n5");
    EXPECT_STREQ(record->heads[1], "h2");
    EXPECT_EQ(record->product, 3);
    EXPECT_EQ(record->time, static_cast<std::int64_t>(NoonOf("2024/03/05")));
    EXPECT_EQ(Bill_CountItems(record.get()), 0);

    // A second record with nearly all optional texts null: creation must still succeed, and the
    // file name must be dropped.
    BillRecord* no_name = nullptr;
    ASSERT_EQ(Bill_CreateRecordFor(&no_name, 0, "t", nullptr, "n", "c", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, "file.qmk", nullptr, nullptr, nullptr),
              kStatusOk);
    BillRecordPtr owned(no_name);
    EXPECT_STREQ(owned->file, "") << "the file is kept only with a portfolio name";
    EXPECT_EQ(Bill_CreateRecordFor(nullptr, 0, "t", nullptr, "n", "c", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kStatusBadArgument);
}

// Checks how the line is joined when the user id, the name or both are missing: the brackets
// appear just when there are both, and the comma goes away when there is neither.
TEST_F(BillRecordTest, ProcessedByLine) {
    struct Row {
        const char* name;
        const char* user_id;
        const char* user_name;
        const char* expected;
    };
    const Row rows[] = {
        {"id and name", "jdoe", "John Doe", "Processed by: A1B2, jdoe (John Doe)"},
        {"id only", "jdoe", nullptr, "Processed by: A1B2, jdoe"},
        {"name only", nullptr, "John Doe", "Processed by: A1B2, John Doe"},
        {"neither", nullptr, nullptr, "Processed by: A1B2"},
    };
    for (const Row& row : rows) {
        BillRecordPtr record = MakeRecord(row.user_id, row.user_name);
        TextBlock* block = nullptr;
        ASSERT_EQ(Bill_BuildHeaderBlock(&block, record.get()), kStatusOk);
        ASSERT_GE(block->rows[0].size(), 7u);
        EXPECT_EQ(block->rows[0][6], row.expected) << row.name;
        (void)TextBlock_Free(&block);
    }
}

// The amount is a dollar sign and a number padded to nine characters, so 1234.5 gives "$
// 1,234.50". A larger number isn't cut but runs on to the right, as with 1,234,567.89.
TEST_F(BillRecordTest, TotalBlockGroupsThousands) {
    struct Row {
        double total;
        const char* expected;
    };
    const Row rows[] = {
        {1234.5, "$ 1,234.50"},
        {0, "$     0.00"},
        {1234567.891, "$1,234,567.89"},
    };
    for (const Row& row : rows) {
        TextBlock* block = nullptr;
        ASSERT_EQ(Bill_BuildTotalBlock(&block, row.total), kStatusOk);
        ASSERT_EQ(block->rows.size(), 1u);
        ASSERT_EQ(block->rows[0].size(), 2u);
        EXPECT_EQ(block->rows[0][0], std::string(50, ' ') + "----------");
        EXPECT_EQ(block->rows[0][1], std::string(43, ' ') + "Total  " + row.expected) << row.total;
        (void)TextBlock_Free(&block);
    }
}

// Compares one complete page character by character, which fixes the margins, the alignment and
// the order of the blocks together. Any wanted change of the layout has to be made here as well.
TEST_F(BillRecordTest, GoldenOneChargeBill) {
    ResetPrices({}, {{"16", "5.00"}});
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds after noon.
    qmk_test::ScopedClock clock(NoonOf("2024/03/05") + 3723);  // 13:02:03
    static const char* const kNotes[] = {"File: smith", "Title: Estate of J. Smith", nullptr};
    BillRecordPtr record = MakeRecord("jdoe", "John Doe", kNotes);
    ASSERT_EQ(
        Bill_AddCharge(record.get(), 16, kBillForeign, "1) 03/01/2024  123456789", 0, "123456789"),
        0);
    const int* starts = nullptr;
    int pages = 0;
    double total = 0;
    ASSERT_EQ(Bill_Paginate(record.get(), &starts, &pages, &total, nullptr), kStatusOk);
    ASSERT_EQ(pages, 1);
    EXPECT_EQ(starts[0], 0);
    // The array has one entry more than there are pages. Page i holds the charges from starts[i]
    // up to but not including starts[i + 1], so the last entry equals the number of charges.
    EXPECT_EQ(starts[1], 1);
    EXPECT_DOUBLE_EQ(total, 0.0) << "maker prices from settings: no key for 16 after 2013";

    // The item already holds both prices; this setting picks which of them the total adds up.
    // Paginating again is enough to change the total, without adding the charge anew.
    ASSERT_EQ(Setting_SetString("Billing", "Show User Prices", "TRUE"), 1);
    ASSERT_EQ(Bill_Paginate(record.get(), &starts, &pages, &total, nullptr), kStatusOk);
    EXPECT_DOUBLE_EQ(total, 5.00) << "user price; the user foreign surcharge falls back to 0";

    TextPage* raw = nullptr;
    ASSERT_EQ(Bill_BuildPage(&raw, record.get(), starts[0], starts[1], 0, pages, total, nullptr),
              kStatusOk);
    TextPagePtr page(raw);
    // A page is 66 lines of 80 characters, filled with blanks so that text in an unexpected place
    // also fails the comparison.
    std::vector<std::string> expected(66, std::string(80, ' '));
    // Positions count from inside a margin of four lines and four columns, which leaves 58 lines
    // of 72 characters. As many characters are replaced as are written, so the line stays 80 long
    // if the text fits.
    auto at = [&](int line, int column, const std::string& text) {
        expected[static_cast<std::size_t>(4 + line)].replace(static_cast<std::size_t>(4 + column),
                                                             text.size(), text);
    };
    // Titles are centred in the 72 columns: 26 characters leave 46, half of which is 23. The notes
    // further down are right-aligned instead, as in 72 - 11 = 61 for "File: smith".
    at(0, 23, "Tolvane 2.1 Billing Record");
    at(1, 23, "--------------------------");
    at(2, 26, "Date of Death Report");
    at(4, 0, "Processed on: 03/05/2024");
    at(4, 61, "File: smith");
    at(5, 0, "Processed at: 13:02:03");
    at(5, 47, "Title: Estate of J. Smith");
    at(6, 0, "Processed by: A1B2, jdoe (John Doe)");
    at(8, 15, "Date        Identifier");
    at(8, 50, "Cost");
    at(9, 15, "----------  ---------------------");
    at(9, 50, "----------");
    at(10, 24, "1) 03/01/2024  123456789");
    // The 24 characters end at column 48, where the 33-character column heads starting at 15 end
    // too; two blanks separate them from the amount.
    at(10, 50, "$     5.00");
    at(11, 50, "----------");
    at(12, 43, "Total");
    at(12, 50, "$     5.00");
    // Without a record label the page number is centred: (72 - 6) / 2 = 33.
    at(57, 33, "Page 1");
    std::string want;
    for (const std::string& line : expected) want += line + "\n";
    EXPECT_EQ(PageText(*page), want);
}

// With 44 charges, 43 lines and the 3 for the last charge and the total make 46, which just fits.
// With 45 they make 47, so page 1 stops after 44 charges and the last one moves on with the total.
TEST_F(BillRecordTest, PaginationKeepsTheTotalWithTheLastCharge) {
    // Heading 10 lines (no notes), footer 2: page 1 holds 46 lines, later pages 56. The last
    // charge needs 3 lines (its own and the total block's).
    struct Row {
        const char* name;
        int charges;
        std::vector<int> starts;
    };
    const Row rows[] = {
        {"no charges, no pages", 0, {0}},
        {"one charge", 1, {0, 1}},
        {"last charge and total just fit", 44, {0, 44}},
        {"total no longer fits: last charge moves", 45, {0, 44, 45}},
        {"first page full of charges", 47, {0, 46, 47}},
        {"second page exactly full", 46 + 54, {0, 46, 100}},
        {"second page one over", 46 + 55, {0, 46, 100, 101}},
    };
    qmk_test::ScopedClock clock(NoonOf("2010/06/01"));
    for (const Row& row : rows) {
        BillRecordPtr record = MakeRecord();
        AddCharges(record.get(), row.charges);
        const int* starts = nullptr;
        // Starting at -1 makes sure the row without charges can't pass on values the call didn't
        // write, since its right answers are both 0.
        int pages = -1;
        double total = -1;
        ASSERT_EQ(Bill_Paginate(record.get(), &starts, &pages, &total, "Record 1 (of 1)"),
                  kStatusOk);
        const std::vector<int> got(starts, starts + pages + 1);
        EXPECT_EQ(got, row.starts) << row.name;
        // A tolerance is used because adding 1.55 many times gathers small rounding errors that a
        // single multiplication doesn't have.
        EXPECT_NEAR(total, 1.55 * row.charges, 1e-9) << row.name;
    }
}

// The notes stand beside the three "Processed" lines, so up to three of them take no extra room.
// Five notes need two more lines, and the heading grows from 10 to 12.
TEST_F(BillRecordTest, NotesLengthenTheHeadingOfPageOne) {
    static const char* const kNotes[] = {"a", "b", "c", "d", "e", nullptr};
    BillRecordPtr record = MakeRecord("jdoe", nullptr, kNotes);
    AddCharges(record.get(), 43);
    const int* starts = nullptr;
    int pages = 0;
    double total = 0;
    ASSERT_EQ(Bill_Paginate(record.get(), &starts, &pages, &total, nullptr), kStatusOk);
    // Heading of 12 lines leaves 44: 42 charges, then the last one with its total (3) moves.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(starts[1], 42);
}

TEST_F(BillRecordTest, BillOfMoreThanNinetyNinePagesLaysOut) {
    ResetPrices({}, {});
    qmk_test::ScopedClock clock(NoonOf("2010/06/01"));
    BillRecordPtr record = MakeRecord();
    // 5926 charges. They would fill page 1 with 46 and 105 more pages with 56 each, but the total
    // doesn't fit under the last one, so page 106 ends with 55 charges and the final charge opens
    // page 107.
    const int charges = 46 + 56 * 105;
    AddCharges(record.get(), charges);
    const int* starts = nullptr;
    int pages = 0;
    double total = 0;
    ASSERT_EQ(Bill_Paginate(record.get(), &starts, &pages, &total, "Record 3 (of 9)"), kStatusOk);
    ASSERT_GT(pages, 99);
    EXPECT_EQ(pages, 107) << "the last charge and its total open page 107";
    // The loop below works on a copy, so it doesn't depend on the returned array staying unchanged
    // while pages are built.
    const std::vector<int> copy(starts, starts + pages + 1);
    EXPECT_EQ(copy.front(), 0);
    EXPECT_EQ(copy.back(), charges);
    EXPECT_NEAR(total, 1.55 * charges, 1e-6);

    int charge_lines = 0;
    int total_lines = 0;
    for (int i = 0; i < pages; ++i) {
        // Each page must hold at least one charge, even the one that carries the total.
        ASSERT_LT(copy[static_cast<std::size_t>(i)], copy[static_cast<std::size_t>(i) + 1]);
        TextPage* raw = nullptr;
        ASSERT_EQ(Bill_BuildPage(&raw, record.get(), copy[static_cast<std::size_t>(i)],
                                 copy[static_cast<std::size_t>(i) + 1], i, pages, total,
                                 "Record 3 (of 9)"),
                  kStatusOk);
        TextPagePtr page(raw);
        for (int l = 0; l < 66; ++l) {
            const std::string& line = page->lines[static_cast<std::size_t>(l)];
            // The total is 9,185.30, so its line doesn't contain this text and isn't counted as a
            // charge.
            if (line.find("$     1.55") != std::string::npos) ++charge_lines;
            if (line.find("Total") != std::string::npos) ++total_lines;
        }
        char footer[32];
        std::snprintf(footer, sizeof footer, "Page %d", i + 1);
        // The last line inside the margin: 4 + 57 = 61.
        const std::string& last = page->lines[61];
        EXPECT_EQ(last.substr(4, 15), "Record 3 (of 9)") << "page " << i + 1;
        // With a record label the page number moves to the right edge, column 76. "Page 107" has
        // eight characters and so starts at column 68; the width must follow the number of digits.
        EXPECT_EQ(last.substr(76 - std::strlen(footer), std::strlen(footer)), footer);
    }
    EXPECT_EQ(charge_lines, charges) << "every charge on exactly one page";
    EXPECT_EQ(total_lines, 1);
}

TEST_F(BillRecordTest, BuildPageRefusesARangeOutsideTheRecord) {
    BillRecordPtr record = MakeRecord();
    AddCharges(record.get(), 3);
    TextPage* page = nullptr;
    // Ranges exclude their end, so with three charges 3 is the highest end allowed. The calls try
    // an end past it, a negative start and a start after the end, and none of them may hand out a
    // page.
    EXPECT_EQ(Bill_BuildPage(&page, record.get(), 0, 4, 0, 1, 0, nullptr), kStatusBadArgument);
    EXPECT_EQ(Bill_BuildPage(&page, record.get(), -1, 2, 0, 1, 0, nullptr), kStatusBadArgument);
    EXPECT_EQ(Bill_BuildPage(&page, record.get(), 2, 1, 0, 1, 0, nullptr), kStatusBadArgument);
    EXPECT_EQ(page, nullptr);
}

}  // namespace
