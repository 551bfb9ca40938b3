/*
 * Compares the date functions with the C++20 chrono calendar, over long ranges of days and through
 * tables of named rows. Serial and OracleParts convert between calendar dates and day serials with
 * chrono alone, so expected dates do not come from the functions under test. Serial 0 stands for
 * no date, and years 1 to 9999 are the range in which dates can be built, parsed and formatted.
 * Date_ToParts hands out a pointer to a record kept per thread, so tests that compare two results
 * copy the first before asking for the second. The clock and the time zone are process state, set
 * only in the tests that need them.
 */
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/clock_override.h"

namespace {

namespace chr = std::chrono;

// The oracle: the C++20 calendar. A day serial is the sys_days count moved by a constant.
constexpr long kSysDaysOffset = 440588;

// chrono counts days from 1970-01-01, so 2000-01-01 is 10957 there and 10957 + 440588 = 451545
// here. Pass only real dates: chrono does not report an invalid one, it just yields some other
// count.
DateSerial Serial(int y, unsigned m, unsigned d) {
    const chr::year_month_day ymd{chr::year{y}, chr::month{m}, chr::day{d}};
    return static_cast<DateSerial>(chr::sys_days{ymd}.time_since_epoch().count() + kSysDaysOffset);
}

// Inverse of Serial: taking the offset off first gives the count from 1970-01-01 that chrono
// splits into year, month and day.
chr::year_month_day OracleParts(DateSerial serial) {
    return chr::year_month_day{chr::sys_days{chr::days{serial - kSysDaysOffset}}};
}

std::string Show(DateSerial serial) {
    // Serial 0 has to be answered here, because Date_ToParts returns null for it and the pointer
    // is dereferenced below.
    if (serial == 0) return "0 (none)";
    const DateParts* p = Date_ToParts(serial);
    char text[64];
    // Four ints of at most 11 characters, the punctuation and the terminator come to 50 bytes, so
    // 64 holds even the parts of an extreme serial.
    std::snprintf(text, sizeof text, "%d (%04d-%02d-%02d)", serial, p->year, p->month, p->day);
    return text;
}

// Sets the local time zone for this test process (each test runs as its own process).
void SetZone(const char* tz) {
    // Changing TZ alters only the environment; tzset makes the C library read it again. Without
    // that call localtime_r may go on using the zone loaded earlier.
    setenv("TZ", tz, 1);
    tzset();
}

TEST(Dates, AgreesWithCalendarOracleForEveryDay1600To2400) {
    const chr::sys_days first{chr::year{1600} / 1 / 1};
    const chr::sys_days last{chr::year{2400} / 12 / 31};
    int failures = 0;
    // The failure cap ends the walk after ten bad days, so one broken rule does not print a
    // message for each of some 290,000 days.
    for (chr::sys_days day = first; day <= last && failures < 10; day += chr::days{1}) {
        const chr::year_month_day ymd{day};
        const DateSerial serial =
            static_cast<DateSerial>(day.time_since_epoch().count() + kSysDaysOffset);
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
        // c_encoding numbers Sunday 0 to Saturday 6, the numbering Date_Weekday is held to; the
        // weekend is therefore 0 or 6.
        const int weekday = static_cast<int>(chr::weekday{day}.c_encoding());
        // chr::last resolves to the month's final day, 29 for February 2000 and 28 for February
        // 2100, so the leap year rule is chrono's own.
        const int month_days = static_cast<int>(static_cast<unsigned>(
            chr::year_month_day_last{ymd.year() / ymd.month() / chr::last}.day()));

        const DateParts parts{m, d, y};
        const DateSerial from_parts = Date_FromParts(&parts);
        const DateParts* to_parts = Date_ToParts(serial);
        // The null test comes first so that the fields can be read, and they are read before the
        // other Date_ calls, which might refill the shared record. The month bounds follow from
        // the day: for 2024-02-10 the first is serial - 9 and the last is serial + 19.
        const bool ok = from_parts == serial && to_parts != nullptr && to_parts->year == y &&
                        to_parts->month == m && to_parts->day == d &&
                        Date_Weekday(serial) == weekday &&
                        Date_IsWeekend(serial) == (weekday == 0 || weekday == 6 ? 1 : 0) &&
                        Date_DaysInMonth(y, m) == month_days &&
                        Date_IsMonthEnd(serial) == (d == month_days ? 1 : 0) &&
                        Date_FirstOfMonth(serial) == serial - (d - 1) &&
                        Date_LastOfMonth(serial) == serial + (month_days - d);
        if (!ok) {
            ++failures;
            // The parts are fetched anew for the message because the calls in the check above may
            // have overwritten the record behind to_parts.
            const DateParts* again = Date_ToParts(serial);
            ADD_FAILURE() << y << "-" << m << "-" << d << " oracle serial " << serial
                          << ": from parts " << from_parts << ", to parts " << again->year << "-"
                          << again->month << "-" << again->day << ", weekday "
                          << Date_Weekday(serial) << " (oracle " << weekday << "), days in month "
                          << Date_DaysInMonth(y, m) << " (oracle " << month_days << ")";
        }
    }
    EXPECT_EQ(failures, 0);
}

// Ties the numbering to literal values. The range tests take their offset from kSysDaysOffset, so
// these literals are what fixes where the count starts.
TEST(Dates, FixedPointsOfTheSerial) {
    const DateParts y2k{1, 1, 2000};
    EXPECT_EQ(Date_FromParts(&y2k), 451545);
    EXPECT_EQ(Date_Weekday(451545), 6);
    EXPECT_EQ(Date_IsWeekend(451545), 1);
    EXPECT_EQ(Date_FromParts(nullptr), 0);
    EXPECT_EQ(Date_ToParts(0), nullptr);
    // These two lines check the Serial helper itself, at both ends of the supported range. Early
    // dates have negative serials, so a serial below 0 is a real date and only 0 means none.
    EXPECT_EQ(Serial(1, 1, 1), -278574);
    EXPECT_EQ(Serial(9999, 12, 31), 3373484);
}

TEST(Dates, WholeRangeOfYears1To9999AgreesWithOracle) {
    // Stepping by a prime number of days visits every month and weekday many times.
    int failures = 0;
    // 97 leaves remainder 6 when divided by 7, so each step moves the weekday back by one and
    // seven steps visit them all. The whole range takes about 37,650 steps.
    for (long s = Serial(1, 1, 1); s <= Serial(9999, 12, 31) && failures < 10; s += 97) {
        const auto serial = static_cast<DateSerial>(s);
        // Date_ToParts(0) is null and is dereferenced below. With this start and step the loop
        // goes from -87 to 10 and misses 0, but another step or start could land on it.
        if (serial == 0) continue;
        const chr::year_month_day ymd = OracleParts(serial);
        const DateParts expected{static_cast<int>(static_cast<unsigned>(ymd.month())),
                                 static_cast<int>(static_cast<unsigned>(ymd.day())),
                                 static_cast<int>(ymd.year())};
        // Copied by value, since the calls in the check below might refill the record before the
        // failure message reads it.
        const DateParts got = *Date_ToParts(serial);
        if (got.year != expected.year || got.month != expected.month || got.day != expected.day ||
            Date_FromParts(&expected) != serial ||
            Date_Weekday(serial) != static_cast<int>(chr::weekday{ymd}.c_encoding())) {
            ++failures;
            ADD_FAILURE() << "serial " << serial << ": got " << got.year << "-" << got.month << "-"
                          << got.day << ", oracle " << expected.year << "-" << expected.month << "-"
                          << expected.day;
        }
    }
    EXPECT_EQ(failures, 0);
}

// A date outside the range is refused with serial 0 or an empty text; it is not moved to the
// nearest valid date.
TEST(Dates, DatesOutsideYears1To9999AreRefused) {
    const DateParts year0{12, 31, 0};
    const DateParts year10000{1, 1, 10000};
    const DateParts carried_into_range{12, 32, 0};  // 0000-12-32 is 0001-01-01
    const DateParts huge{INT_MAX, INT_MAX, INT_MAX};
    const DateParts tiny{INT_MIN, INT_MIN, INT_MIN};
    EXPECT_EQ(Date_FromParts(&year0), 0);
    EXPECT_EQ(Date_FromParts(&year10000), 0);
    // The range applies to the date after carrying, not to the year passed in: year 0 is accepted
    // here because day 32 of December moves into year 1.
    EXPECT_EQ(Date_FromParts(&carried_into_range), Serial(1, 1, 1));
    // All three fields at the int limits must end as no date, so the carry arithmetic needs a type
    // wider than int.
    EXPECT_EQ(Date_FromParts(&huge), 0);
    EXPECT_EQ(Date_FromParts(&tiny), 0);
    // One day past either end is still a valid serial that Date_ToParts can split, but Date_Format
    // gives an empty text for it.
    EXPECT_EQ(Date_Format(Serial(9999, 12, 31) + 1, kDateIso), "");
    EXPECT_EQ(Date_Format(Serial(1, 1, 1) - 1, kDateIso), "");
    EXPECT_EQ(Date_Format(INT_MIN, kDateIso), "");
    EXPECT_EQ(Date_AddMonths(Serial(9999, 12, 15), 1, false), 0);
    EXPECT_EQ(Date_AddMonths(Serial(1, 1, 15), -1, false), 0);
    // The month count alone can leave the range, so adding it to the start month must not overflow
    // before the range is tested.
    EXPECT_EQ(Date_AddMonths(Serial(2024, 1, 15), INT_MAX, false), 0);
    EXPECT_EQ(Date_AddMonths(Serial(2024, 1, 15), INT_MIN, true), 0);
}

TEST(Dates, PartsOfExtremeSerialsRepeatEvery400Years) {
    // Beyond the oracle's years the calendar still repeats exactly every 146,097 days.
    const DateSerial cycle = 146097;
    for (const DateSerial s :
         {INT_MIN, INT_MIN + 5 * cycle + 59, -2068570, INT_MAX - cycle, INT_MAX - cycle - 300}) {
        // Both results are copied, because the second call may reuse the record the first pointer
        // refers to. A cycle is 400 * 365 + 97 leap days = 146097, and the largest start is
        // INT_MAX - cycle, so s + cycle stays within int.
        const DateParts a = *Date_ToParts(s);
        const DateParts b = *Date_ToParts(s + cycle);
        EXPECT_EQ(b.year, a.year + 400) << "serial " << s;
        EXPECT_EQ(b.month, a.month) << "serial " << s;
        EXPECT_EQ(b.day, a.day) << "serial " << s;
        EXPECT_GE(a.month, 1);
        EXPECT_LE(a.month, 12);
        EXPECT_GE(a.day, 1);
        EXPECT_LE(a.day, Date_DaysInMonth(a.year, a.month));
    }
    // Either side of the range the parts stay exact.
    EXPECT_EQ(Date_ToParts(Serial(1, 1, 1) - 1)->year, 0);
    // Splitting a serial is not limited to years 1 to 9999, unlike building or formatting a date.
    EXPECT_EQ(Date_ToParts(Serial(9999, 12, 31) + 1)->year, 10000);
    // Weekdays keep stepping one a day down to the smallest serial.
    for (const DateSerial s : {INT_MIN, -7, -1, INT_MAX - 1}) {
        EXPECT_GE(Date_Weekday(s), 0) << "serial " << s;
        EXPECT_LE(Date_Weekday(s), 6) << "serial " << s;
        EXPECT_EQ(Date_Weekday(s + 1), (Date_Weekday(s) + 1) % 7) << "serial " << s;
    }
}

// The parts are written in DateParts order, month, day, year, so {0, 15, 2024} is the 15th of
// month 0 of 2024.
struct CarryRow {
    const char* name;
    DateParts parts;
    DateSerial expected;
};

// Expected days by the oracle's own month arithmetic: first of (year/January + month-1), then days.
DateSerial OracleCarry(int year, int month, int day) {
    // Months are added to a year and month without a day, so no day can be invalid on the way.
    // Month -5 of 2020 is January 2020 less 6 months, July 2019; day 1000 is then 999 days after
    // 2019-07-01, which is 2022-03-26.
    const chr::year_month ym = chr::year{year} / chr::January + chr::months{month - 1};
    const chr::sys_days first{ym / 1};
    return static_cast<DateSerial>((first + chr::days{day - 1}).time_since_epoch().count() +
                                   kSysDaysOffset);
}

TEST(Dates, FromPartsCarriesMonthsAndDays) {
    // The month is carried into the year first and the day is counted from that month's 1st. {14,
    // 29, 2023} becomes February 2024, where day 29 exists, and {2, 30, 2023} is 29 days after
    // 2023-02-01, March 2. Day 0 is the day before the 1st, so {3, 0, 2024} gives 2024-02-29.
    const CarryRow rows[] = {
        {"month 0 is December before", {0, 15, 2024}, Serial(2023, 12, 15)},
        {"month -1 is November before", {-1, 15, 2024}, Serial(2023, 11, 15)},
        {"month -11 is January before", {-11, 15, 2024}, Serial(2023, 1, 15)},
        {"month -12 is December two before", {-12, 15, 2024}, Serial(2022, 12, 15)},
        {"month 13 is January after", {13, 15, 2023}, Serial(2024, 1, 15)},
        {"month 14 is February after", {14, 29, 2023}, Serial(2024, 2, 29)},
        {"month 15 is March after", {15, 1, 2023}, Serial(2024, 3, 1)},
        {"month 27 is March two after", {27, 1, 2023}, Serial(2025, 3, 1)},
        {"month 120 is December nine after", {120, 1, 2000}, Serial(2009, 12, 1)},
        {"day 0 is last of month before", {3, 0, 2024}, Serial(2024, 2, 29)},
        {"day 0 of January", {1, 0, 2024}, Serial(2023, 12, 31)},
        {"day -1", {3, -1, 2023}, Serial(2023, 2, 27)},
        {"day 30 of February", {2, 30, 2023}, Serial(2023, 3, 2)},
        {"day 366 of a January", {1, 366, 2023}, Serial(2024, 1, 1)},
        {"day 1000 of month -5", {-5, 1000, 2020}, OracleCarry(2020, -5, 1000)},
        {"day -400 of month 40", {40, -400, 1999}, OracleCarry(1999, 40, -400)},
    };
    for (const auto& row : rows) {
        const DateSerial got = Date_FromParts(&row.parts);
        EXPECT_EQ(got, row.expected)
            << row.name << ": got " << Show(got) << ", expected " << Show(row.expected);
    }
}

// The layout is a plain int so that rows can hold codes that have no layout, such as -1 and 19.
struct FormatRow {
    const char* name;
    DateSerial serial;
    int layout;
    const char* expected;
};

TEST(Dates, FormatEveryLayout) {
    const DateSerial y2k = Serial(2000, 1, 1);
    const DateSerial d = Serial(2024, 2, 9);
    // Layout 11 pads nothing, so the year 2000 prints as a single 0, while layouts 1, 5 and 7 keep
    // two digits. Codes that only parse, unknown codes and serial 0 all give an empty text. The
    // year 5 row shows that four-digit layouts pad with zeros.
    const FormatRow rows[] = {
        {"0 mmddyyyy", d, 0, "02092024"},
        {"1 yymmdd", d, 1, "240209"},
        {"2 yyyymmdd", d, 2, "20240209"},
        {"4 mm/dd/yyyy", d, 4, "02/09/2024"},
        {"5 mm/dd/yy", d, 5, "02/09/24"},
        {"6 mm/yyyy", d, 6, "02/2024"},
        {"7 yymm", d, 7, "2402"},
        {"8 dd", d, 8, "09"},
        {"11 m/d/yy", d, 11, "2/9/24"},
        {"12 mm/dd", d, 12, "02/09"},
        {"13 yyyymm", d, 13, "202402"},
        {"15 yyyy", d, 15, "2024"},
        {"16 mmdd", d, 16, "0209"},
        {"17 yyyy/mm/dd", d, 17, "2024/02/09"},
        {"18 yyyy-mm-dd", d, 18, "2024-02-09"},
        {"11 of 2000-01-01", y2k, 11, "1/1/0"},
        {"5 of 2000-01-01", y2k, 5, "01/01/00"},
        {"2 of 2000-01-01", y2k, 2, "20000101"},
        {"1 of 2000-01-01", y2k, 1, "000101"},
        {"7 of 2000-01-01", y2k, 7, "0001"},
        {"11 of 1999-12-31", Serial(1999, 12, 31), 11, "12/31/99"},
        {"0 of year 5", Serial(5, 7, 4), 0, "07040005"},
        {"1 of year 1905", Serial(1905, 3, 4), 1, "050304"},
        {"18 of 9999-12-31", Serial(9999, 12, 31), 18, "9999-12-31"},
        {"18 of 0001-01-01", Serial(1, 1, 1), 18, "0001-01-01"},
        {"3 parses only", d, 3, ""},
        {"9 parses only", d, 9, ""},
        {"10 parses only", d, 10, ""},
        {"14 parses only", d, 14, ""},
        {"code -1", d, -1, ""},
        {"code 19", d, 19, ""},
        {"code 1000", d, 1000, ""},
        {"serial 0", 0, 2, ""},
        {"serial 0 code 11", 0, 11, ""},
    };
    for (const auto& row : rows) {
        const std::string got = Date_Format(row.serial, row.layout);
        EXPECT_EQ(got, row.expected) << row.name;
    }
}

struct ParseRow {
    const char* name;
    const char* text;
    int layout;
    DateSerial expected;
};

// Covers three kinds of refusal: a text of the wrong shape, a zero month, day or four-digit year,
// and a code that has no parsing. A month or day that is too large is not refused but carried, as
// in Date_FromParts, so 02/30/2023 gives March 2.
TEST(Dates, ParseEveryLayout) {
    // Layouts made of digits need the exact length and nothing but digits; code 3 takes either 8
    // or 6. Code 4 needs ten characters, accepts any separator and blanks before a number, and
    // keeps year 99 as it is. Code 11 drops blanks, splits at / or -, ignores what follows the
    // third piece and expands years below 100, so 1-2-3 is 2003-01-02. Code 7 has no day and gives
    // the 1st.
    const ParseRow rows[] = {
        {"0 mmddyyyy", "12311999", 0, Serial(1999, 12, 31)},
        {"0 carries Feb 29 of 2023", "02292023", 0, Serial(2023, 3, 1)},
        {"0 seven digits", "1231199", 0, 0},
        {"0 nine digits", "123119999", 0, 0},
        {"0 a letter", "1231199a", 0, 0},
        {"0 a blank", "12 31999", 0, 0},
        {"0 a sign", "+1231999", 0, 0},
        {"0 month 00", "00311999", 0, 0},
        {"1 yymmdd 000229", "000229", 1, Serial(2000, 2, 29)},
        {"1 yymmdd 500101", "500101", 1, Serial(1950, 1, 1)},
        {"1 yymmdd 491231", "491231", 1, Serial(2049, 12, 31)},
        {"1 day 00", "240100", 1, 0},
        {"2 yyyymmdd", "20240229", 2, Serial(2024, 2, 29)},
        {"2 day 00", "20230100", 2, 0},
        {"2 year 0000", "00000101", 2, 0},
        {"2 year 0001", "00010101", 2, Serial(1, 1, 1)},
        {"2 last day", "99991231", 2, Serial(9999, 12, 31)},
        {"2 carries past 9999", "99991232", 2, 0},
        {"2 dashes", "2024-02-", 2, 0},
        {"3 eight digits", "19991231", 3, Serial(1999, 12, 31)},
        {"3 six digits", "991231", 3, Serial(1999, 12, 31)},
        {"3 seven digits", "1999123", 3, 0},
        {"4 mm/dd/yyyy", "12/31/1999", 4, Serial(1999, 12, 31)},
        {"4 carries 02/30/2023", "02/30/2023", 4, Serial(2023, 3, 2)},
        {"4 any separators", "12-31.1999", 4, Serial(1999, 12, 31)},
        {"4 blanks before numbers", " 1/ 2/2023", 4, Serial(2023, 1, 2)},
        {"4 number ends at separator", "1//2//2023", 4, Serial(2023, 1, 2)},
        {"4 month 13 carries", "13/01/2023", 4, Serial(2024, 1, 1)},
        {"4 month 00", "00/10/2023", 4, 0},
        {"4 short", "1/31/1999", 4, 0},
        {"4 two-digit year", "12/31/99  ", 4, Serial(99, 12, 31)},
        {"4 letters", "ab/cd/efgh", 4, 0},
        {"7 yymm: the 1st", "2402", 7, Serial(2024, 2, 1)},
        {"7 yymm 1950", "5012", 7, Serial(1950, 12, 1)},
        {"7 month 00", "2400", 7, 0},
        {"9 mmddyy", "022924", 9, Serial(2024, 2, 29)},
        {"9 mmddyy 1999", "123199", 9, Serial(1999, 12, 31)},
        {"9 eight digits", "02292024", 9, 0},
        {"10 yy-mm-dd", "24-02-29", 10, Serial(2024, 2, 29)},
        {"10 any separators", "99/12 31", 10, Serial(1999, 12, 31)},
        {"10 letter in the year", "2a-02-29", 10, 0},
        {"10 blank in the day", "24-02- 9", 10, 0},
        {"10 length 9", "24-02-290", 10, 0},
        {"11 1-2-3", "1-2-3", 11, Serial(2003, 1, 2)},
        {"11 12/31/99", "12/31/99", 11, Serial(1999, 12, 31)},
        {"11 four-digit year", "2/29/2024", 11, Serial(2024, 2, 29)},
        {"11 year 0", "1/1/0", 11, Serial(2000, 1, 1)},
        {"11 blanks anywhere", " 1 2 / 3 1 / 9 9 ", 11, Serial(1999, 12, 31)},
        {"11 further pieces ignored", "1/2/3/4", 11, Serial(2003, 1, 2)},
        {"11 mixed separators", "1-2/2003", 11, Serial(2003, 1, 2)},
        {"11 carries 2/30/2023", "2/30/2023", 11, Serial(2023, 3, 2)},
        {"11 two pieces", "1/2", 11, 0},
        {"11 empty middle piece", "1//2/3", 11, 0},
        {"11 leading separator", "/1/2/3", 11, 0},
        {"11 letters", "a/b/c", 11, 0},
        {"11 digits then letters", "1x/2y/3z", 11, Serial(2003, 1, 2)},
        {"11 sign", "-1/2/3", 11, 0},
        {"11 overlong year", "1/1/99999999999", 11, 0},
        {"11 overlong month", "99999999999/1/2000", 11, 0},
        {"11 overlong day", "1/99999999999999999999/2000", 11, 0},
        {"11 year 10000", "1/1/10000", 11, 0},
        {"11 year 9999", "12/31/9999", 11, Serial(9999, 12, 31)},
        {"11 year 100 stays", "1/1/100", 11, Serial(100, 1, 1)},
        {"14 yyyy-mm-dd", "2024-02-29", 14, Serial(2024, 2, 29)},
        {"14 any separators", "2024/02.29", 14, Serial(2024, 2, 29)},
        {"14 short", "2024-2-29", 14, 0},
        {"14 year 0", "0000-01-01", 14, 0},
        {"14 day 00", "2024-02-00", 14, 0},
        {"5 formats only", "01/01/00", 5, 0},
        {"6 formats only", "01/2000", 6, 0},
        {"8 formats only", "01", 8, 0},
        {"12 formats only", "01/01", 12, 0},
        {"13 formats only", "200001", 13, 0},
        {"15 formats only", "2000", 15, 0},
        {"16 formats only", "0101", 16, 0},
        {"17 formats only", "2000/01/01", 17, 0},
        {"18 formats only", "2000-01-01", 18, 0},
        {"code -1", "20000101", -1, 0},
        {"code 19", "20000101", 19, 0},
        {"empty text", "", 2, 0},
        {"empty text code 11", "", 11, 0},
    };
    for (const auto& row : rows) {
        const DateSerial got = Date_Parse(row.text, row.layout);
        EXPECT_EQ(got, row.expected)
            << row.name << " [" << row.text << "] code " << row.layout << ": got " << Show(got)
            << ", expected " << Show(row.expected);
    }
    // Null gives no date for a fixed-width layout and for the split layout 11 alike.
    EXPECT_EQ(Date_Parse(nullptr, 2), 0);
    EXPECT_EQ(Date_Parse(nullptr, 11), 0);
}

TEST(Dates, ParseRefusesTextsLongerThanTheWorkBuffer) {
    // 67 characters fit; code 11's copy without blanks holds 55.
    const std::string at_limit = "1/2/2003" + std::string(59, ' ');
    // ASSERT ends the test if the length is off, because the limit checks after it would then
    // prove nothing.
    ASSERT_EQ(at_limit.size(), 67u);
    // The 59 blanks are dropped before splitting, leaving 8 characters, so only the 67 limit is
    // tested here and not the 55 one.
    EXPECT_EQ(Date_Parse(at_limit.c_str(), kDateMDY), Serial(2003, 1, 2));
    // One more blank is refused although it would be dropped anyway: the first limit applies to
    // the raw text.
    EXPECT_EQ(Date_Parse((at_limit + " ").c_str(), kDateMDY), 0);

    // The 46 sevens form a fourth piece that is ignored as a value but still counts towards the 55
    // characters, 9 + 46. There are no blanks, so this reaches the second limit while staying
    // under the first.
    const std::string pieces55 = "1/2/2003/" + std::string(46, '7');
    ASSERT_EQ(pieces55.size(), 55u);
    EXPECT_EQ(Date_Parse(pieces55.c_str(), kDateMDY), Serial(2003, 1, 2));
    EXPECT_EQ(Date_Parse((pieces55 + "7").c_str(), kDateMDY), 0);

    const std::string long_digits(1000, '1');
    // Runs from one below the lowest code to one above the highest, so unknown codes meet the long
    // text as well.
    for (int layout = -1; layout <= 19; ++layout) {
        EXPECT_EQ(Date_Parse(long_digits.c_str(), layout), 0) << "code " << layout;
    }
}

TEST(Dates, ParseLeavesTheCallersTextUnchanged) {
    char text[] = " 1 / 2 / 3 ";
    // Layout 11 drops blanks while parsing, so this copy reveals whether that was done in the
    // caller's array.
    const std::string before = text;
    EXPECT_EQ(Date_Parse(text, kDateMDY), Serial(2003, 1, 2));
    EXPECT_EQ(before, text);
}

TEST(Dates, ParseReadsWhatFormatWrites) {
    struct Pair {
        int format;
        int parse;
    };
    // Two-digit years only round-trip within the expansion window 1950-2049.
    const Pair pairs[] = {{0, 0},  {1, 1},   {2, 2},   {2, 3},   {1, 3}, {4, 4},
                          {5, 11}, {11, 11}, {18, 14}, {17, 14}, {4, 11}};
    int failures = 0;
    // The loop covers exactly the expansion window. One day later, 2050-01-01 would be written
    // with year 50 and read back as 1950.
    for (DateSerial s = Serial(1950, 1, 1); s <= Serial(2049, 12, 31); s += 13) {
        for (const auto& pair : pairs) {
            const std::string text = Date_Format(s, pair.format);
            const DateSerial back = Date_Parse(text.c_str(), pair.parse);
            // The increment sits behind the comparison, so each mismatch is counted but only the
            // first nine are printed. The loop still runs to its end, and the final check shows
            // the full count.
            if (back != s && ++failures < 10) {
                ADD_FAILURE() << "format " << pair.format << " parse " << pair.parse << ": "
                              << Show(s) << " -> [" << text << "] -> " << Show(back);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// keep_month_end matters only when start is the last day of its month; the result is then the last
// day of the target month.
struct AddMonthsRow {
    const char* name;
    DateSerial start;
    int months;
    bool keep_month_end;
    DateSerial expected;
};

TEST(Dates, AddMonths) {
    // A day the target month lacks is cut to its last day, not carried as in Date_FromParts:
    // January 31 plus 1 is February 29 in 2024. From 2023-02-28 one month on is March 28, or March
    // 31 with keep_month_end. Going back 13 months from January 2024 crosses two year ends and
    // lands in December 2022.
    const AddMonthsRow rows[] = {
        {"Jan 31 +1 cut to leap Feb", Serial(2024, 1, 31), 1, false, Serial(2024, 2, 29)},
        {"Feb 28 2023 +1", Serial(2023, 2, 28), 1, false, Serial(2023, 3, 28)},
        {"Feb 28 2023 +1 keep end", Serial(2023, 2, 28), 1, true, Serial(2023, 3, 31)},
        {"Jan 15 -13", Serial(2024, 1, 15), -13, false, Serial(2022, 12, 15)},
        {"Mar 31 -1", Serial(2024, 3, 31), -1, false, Serial(2024, 2, 29)},
        {"Mar 31 2023 -1", Serial(2023, 3, 31), -1, false, Serial(2023, 2, 28)},
        {"Jan -1 is December before", Serial(2023, 1, 15), -1, false, Serial(2022, 12, 15)},
        {"Dec +1 is January after", Serial(2023, 12, 15), 1, false, Serial(2024, 1, 15)},
        {"leap day +12", Serial(2024, 2, 29), 12, false, Serial(2025, 2, 28)},
        {"leap day +12 keep end", Serial(2024, 2, 29), 12, true, Serial(2025, 2, 28)},
        {"Feb 28 2023 +12 keep end", Serial(2023, 2, 28), 12, true, Serial(2024, 2, 29)},
        {"Apr 30 +1", Serial(2023, 4, 30), 1, false, Serial(2023, 5, 30)},
        {"Apr 30 +1 keep end", Serial(2023, 4, 30), 1, true, Serial(2023, 5, 31)},
        {"mid-month keep end has no effect", Serial(2023, 4, 29), 1, true, Serial(2023, 5, 29)},
        {"zero months", Serial(2023, 4, 30), 0, true, Serial(2023, 4, 30)},
        {"-24", Serial(2024, 2, 29), -24, false, Serial(2022, 2, 28)},
        {"+1200", Serial(2000, 6, 15), 1200, false, Serial(2100, 6, 15)},
        {"-1200", Serial(2000, 6, 15), -1200, false, Serial(1900, 6, 15)},
        {"no date", 0, 5, true, 0},
    };
    for (const auto& row : rows) {
        const DateSerial got = Date_AddMonths(row.start, row.months, row.keep_month_end);
        EXPECT_EQ(got, row.expected)
            << row.name << ": got " << Show(got) << ", expected " << Show(row.expected);
    }
}

// Behaves like adding six months without keeping the month end: February 28 gives August 28, not
// August 31, while August 31 is cut to the length of February in the following year.
TEST(Dates, AddHalfYear) {
    const struct {
        const char* name;
        DateSerial start;
        DateSerial expected;
    } rows[] = {
        {"Aug 31 2023 to leap Feb", Serial(2023, 8, 31), Serial(2024, 2, 29)},
        {"Aug 31 2024 to Feb 28", Serial(2024, 8, 31), Serial(2025, 2, 28)},
        {"Feb 28 is not kept at month end", Serial(2023, 2, 28), Serial(2023, 8, 28)},
        {"Dec 31", Serial(2023, 12, 31), Serial(2024, 6, 30)},
        {"Jul 15", Serial(2023, 7, 15), Serial(2024, 1, 15)},
        {"no date", 0, 0},
    };
    for (const auto& row : rows) {
        const DateSerial got = Date_AddHalfYear(row.start);
        EXPECT_EQ(got, row.expected)
            << row.name << ": got " << Show(got) << ", expected " << Show(row.expected);
    }
}

// The start day is excluded and the end day included, so a span ending on February 29 counts and
// one starting there does not. Only February 29 of the end date's year is considered, which is why
// 2024-01-01 to 2025-03-01 expects 0. A missing start or end gives 0.
TEST(Dates, SpansLeapDay) {
    const struct {
        const char* name;
        DateSerial start;
        DateSerial end;
        int expected;
    } rows[] = {
        {"Jan 1 to Mar 1 2024", Serial(2024, 1, 1), Serial(2024, 3, 1), 1},
        {"Mar 1 to Jun 1 2024", Serial(2024, 3, 1), Serial(2024, 6, 1), 0},
        {"from the leap day", Serial(2024, 2, 29), Serial(2024, 3, 1), 0},
        {"to the leap day", Serial(2024, 2, 28), Serial(2024, 2, 29), 1},
        {"Mar 1 to Jun 1 2023", Serial(2023, 3, 1), Serial(2023, 6, 1), 0},
        {"equal dates on the leap day", Serial(2024, 2, 29), Serial(2024, 2, 29), 0},
        {"year before to after", Serial(2023, 6, 1), Serial(2024, 6, 1), 1},
        {"end before the leap day", Serial(2023, 6, 1), Serial(2024, 2, 28), 0},
        {"end in a common year", Serial(2024, 1, 1), Serial(2025, 3, 1), 0},
        {"2000 is leap", Serial(2000, 1, 1), Serial(2000, 12, 31), 1},
        {"1900 is not", Serial(1900, 1, 1), Serial(1900, 12, 31), 0},
        {"no start", 0, Serial(2024, 3, 1), 0},
        {"no end", Serial(2024, 1, 1), 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Date_SpansLeapDay(row.start, row.end), row.expected) << row.name;
    }
}

// A month outside 1 to 12 moves the year, which matters for February: month 14 of 2023 is February
// 2024 with 29 days, and month -10 of 2024 is February 2023 with 28. INT_MAX works out as a July
// and INT_MIN as an April, hence 31 and 30; for INT_MIN, month - 1 would overflow a plain int.
TEST(Dates, DaysInMonthCarriesTheMonth) {
    const struct {
        int year;
        int month;
        int expected;
    } rows[] = {
        {2024, 2, 29},          {2023, 2, 28},          {1900, 2, 28},   {2000, 2, 29},
        {2023, 0, 31},          {2024, -10, 28},        {2023, 13, 31},  {2023, 14, 29},
        {2023, 15, 31},         {2023, 16, 30},         {2025, -10, 29}, {2023, 4, 30},
        {INT_MAX, INT_MAX, 31}, {INT_MIN, INT_MIN, 30},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Date_DaysInMonth(row.year, row.month), row.expected)
            << "year " << row.year << " month " << row.month;
    }
}

TEST(Dates, NoDateGivesNoDate) {
    EXPECT_EQ(Date_FirstOfMonth(0), 0);
    EXPECT_EQ(Date_LastOfMonth(0), 0);
    EXPECT_EQ(Date_IsMonthEnd(0), 0);
    EXPECT_EQ(Date_AddHalfYear(0), 0);
    // Time 0 counts as not set, so it gives no date and not 1970-01-01.
    EXPECT_EQ(Date_FromTime(0), 0);
}

TEST(Dates, MonthNames) {
    const struct {
        int month;
        const char* expected;
    } rows[] = {{1, "January"}, {2, "February"}, {9, "September"}, {12, "December"},
                {0, ""},        {13, ""},        {-1, ""},         {INT_MIN, ""}};
    for (const auto& row : rows) {
        // EXPECT_STREQ compares the characters, not the pointers, and fails on null, so a month
        // out of range has to return an empty string.
        EXPECT_STREQ(Date_MonthName(row.month), row.expected) << "month " << row.month;
    }
}

// Years 0 to 49 gain 2000 and 50 to 99 gain 1900; all others, negative ones included, stay as they
// are. Month and day must not be touched.
TEST(Dates, ExpandYear) {
    const struct {
        int year;
        int expected;
    } rows[] = {{0, 2000}, {49, 2049}, {50, 1950}, {99, 1999}, {100, 100}, {1999, 1999}, {-1, -1}};
    for (const auto& row : rows) {
        DateParts parts{3, 4, row.year};
        Date_ExpandYear(&parts);
        EXPECT_EQ(parts.year, row.expected) << "year " << row.year;
        EXPECT_EQ(parts.month, 3);
        EXPECT_EQ(parts.day, 4);
    }
    // There is nothing to compare here: the check is that a null pointer is accepted without a
    // crash.
    Date_ExpandYear(nullptr);
}

// The record is writable and may be passed straight back, so Date_FromParts has to cope with an
// argument that is the library's own record. January 31 becomes February 31, which carries past
// the 29 days of February 2024 to March 2.
TEST(Dates, ToPartsRecordCanBeChangedAndPassedBack) {
    DateParts* parts = Date_ToParts(Serial(2024, 1, 31));
    ASSERT_NE(parts, nullptr);
    parts->month += 1;
    EXPECT_EQ(Date_FromParts(parts), Serial(2024, 3, 2));
}

TEST(Dates, TodayIsTheLocalDateOfTheFixedClock) {
    // 2024-03-01 03:00:00 UTC.
    const std::time_t now = 1709262000;
    // The override lasts as long as this object, so it needs a name; an unnamed temporary would
    // release the clock at the end of the statement.
    qmk_test::ScopedClock clock(now);
    SetZone("UTC0");
    EXPECT_EQ(Date_Today(), Serial(2024, 3, 1));
    // A POSIX zone offset is what must be added to local time to reach UTC, so +5 lies west of it.
    // 03:00 UTC is 22:00 on February 29 there.
    SetZone("XYZ+5");  // five hours behind: still the evening of the leap day
    EXPECT_EQ(Date_Today(), Serial(2024, 2, 29));
    EXPECT_EQ(Date_FromTime(now), Serial(2024, 2, 29));
    SetZone("XYZ-10");  // ten hours ahead: 20:00 UTC on the leap day is already March
    // Seven hours before the fixed time is 20:00 UTC on February 29, and ten hours ahead of that
    // it is 06:00 on March 1.
    EXPECT_EQ(Date_FromTime(now - 7 * 3600), Serial(2024, 3, 1));
}

TEST(Dates, FromTimeOutsideTheRangeIsNoDate) {
    // With no offset from UTC, the two times around the end of year 9999 fall exactly on the local
    // day boundary.
    SetZone("UTC0");
    // A negative time is an ordinary moment before 1970; it is not read as an error value.
    EXPECT_EQ(Date_FromTime(-1), Serial(1969, 12, 31));
    EXPECT_EQ(Date_FromTime(253402300799), Serial(9999, 12, 31));
    EXPECT_EQ(Date_FromTime(253402300800), 0);                  // 10000-01-01
    // This many seconds is about 31.7 billion years, more than the int year of struct tm can hold,
    // so the conversion itself fails and must be turned into no date.
    EXPECT_EQ(Date_FromTime(INT64_C(1000000000000000000)), 0);  // beyond the C library's years
    EXPECT_EQ(Date_FromTime(INT64_MIN), 0);
}

TEST(Dates, EachThreadHasItsOwnRecordAndText) {
    // The pointer is kept, not a copy, so a record shared between threads would show the worker's
    // 1999 here after the join.
    const DateParts* main_parts = Date_ToParts(Serial(2001, 2, 3));
    const std::string main_text = Date_Format(Serial(2001, 2, 3), kDateIso);
    std::string other_text;
    int other_year = 0;
    std::thread worker([&] {
        other_year = Date_ToParts(Serial(1999, 12, 31))->year;
        other_text = Date_Format(Serial(1999, 12, 31), kDateIso);
    });
    // Joining puts the worker's writes before the reads below and keeps the captured locals alive
    // for as long as the thread uses them.
    worker.join();
    EXPECT_EQ(other_year, 1999);
    EXPECT_EQ(other_text, "1999-12-31");
    EXPECT_EQ(main_parts->year, 2001);
    EXPECT_EQ(main_text, "2001-02-03");
}

}  // namespace
