/*
 * Tests which days count as trading days for a security, and the functions built on that answer:
 * neighbouring trading days, first and last of a month, and day counts. The rules are chosen by
 * the security's type, country, currency and source text, so most tests build a small record and
 * compare the calendar with written-out dates. Keys in the "Holidays" settings section override
 * the rules, which is why each test starts with new settings. Several tests use weekends and days
 * near a holiday, where moved holidays and search limits matter.
 */
#include "foundation/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"

namespace {

// The date parts are listed month first, then day, then year, unlike the order of the parameters.
DateSerial D(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

// Year first with fixed widths, so a set of these texts is also in date order and can be compared
// directly with the lists below.
std::string Iso(DateSerial day) {
    return Date_Format(day, kDateIso);
}

// A security as the calendar sees it.
Qsip Security(int type, const char* country_iso, int currency = 0, const char* source = "") {
    // The braces set all fields to zero first, so anything not filled in here counts as not given.
    Qsip record{};
    record.sec_type = type;
    // A null country leaves the code at 0, which lets a test identify a security by its currency
    // or source alone.
    record.country = country_iso != nullptr ? Country_FromText(country_iso) : 0;
    record.currency = currency;
    // Copies at most what the field can hold and ends it with a zero, so a long source name would
    // be cut short.
    std::snprintf(record.source, sizeof record.source, "%s", source);
    return record;
}

// These numbers must agree with the type codes the calendar uses. The override test depends on it
// too: type 1 has to be named "Stock" and type 2 "Mutual Fund" in the keys.
constexpr int kStock = 1;
constexpr int kMutualFund = 2;
constexpr int kCorporateBond = 3;
constexpr int kTreasuryBond = 5;
constexpr int kText = 15;

// The weekdays of a year on which the calendar closes the market.
std::set<std::string> ClosedWeekdays(const Qsip* record, int year) {
    // Goes through the year from 1 January to 31 December, both included. Weekends are left out,
    // so a holiday that falls on one and isn't moved mustn't be in an expected list.
    std::set<std::string> closed;
    for (DateSerial day = D(year, 1, 1); day <= D(year, 12, 31); ++day) {
        if (!Date_IsWeekend(day) && Cal_IsTradingDay(record, day) == 0) closed.insert(Iso(day));
    }
    return closed;
}

// Compares a year's closed weekdays with the expected list both ways, naming each difference.
void CheckHolidays(const Qsip* record, int year, const std::vector<std::string>& expected,
                   const char* what) {
    // Two passes are needed: the first finds expected holidays on which the market is open, the
    // second finds closed days nobody listed. A holiday on the wrong day therefore gives two
    // messages.
    const std::set<std::string> computed = ClosedWeekdays(record, year);
    const std::set<std::string> wanted(expected.begin(), expected.end());
    for (const std::string& day : wanted) {
        EXPECT_TRUE(computed.count(day)) << what << " " << year << ": " << day << " is open";
    }
    for (const std::string& day : computed) {
        EXPECT_TRUE(wanted.count(day)) << what << " " << year << ": " << day << " is closed";
    }
}

// New settings for each test keep override keys from leaking into the next one, where they would
// open or close days without any visible cause.
class Calendar : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Setting_Create(), 1); }
    void TearDown() override { Setting_FreeAll(); }
};

}  // namespace

// Full-day closures of the New York Stock Exchange as published by the exchange, 2019-2025.
// The rules make no difference to them in these years.
TEST_F(Calendar, UsStockMatchesPublishedNyseClosures) {
    // The lists show how a weekend holiday moves: 4 July 2020 was a Saturday and closes Friday 3
    // July, 25 December 2022 was a Sunday and closes Monday 26. New Year's Day on a Saturday is
    // the exception, so 2021 has no 31 December and 2022 starts with 17 January.
    const Qsip stock = Security(kStock, "US", kCurrencyUsd, "New York Stock Exchange");
    const struct {
        int year;
        std::vector<std::string> days;
    } years[] = {
        {2019,
         {"2019-01-01", "2019-01-21", "2019-02-18", "2019-04-19", "2019-05-27", "2019-07-04",
          "2019-09-02", "2019-11-28", "2019-12-25"}},
        {2020,
         {"2020-01-01", "2020-01-20", "2020-02-17", "2020-04-10", "2020-05-25", "2020-07-03",
          "2020-09-07", "2020-11-26", "2020-12-25"}},
        {2021,
         {"2021-01-01", "2021-01-18", "2021-02-15", "2021-04-02", "2021-05-31", "2021-07-05",
          "2021-09-06", "2021-11-25", "2021-12-24"}},
        {2022,
         {"2022-01-17", "2022-02-21", "2022-04-15", "2022-05-30", "2022-06-20", "2022-07-04",
          "2022-09-05", "2022-11-24", "2022-12-26"}},
        {2023,
         {"2023-01-02", "2023-01-16", "2023-02-20", "2023-04-07", "2023-05-29", "2023-06-19",
          "2023-07-04", "2023-09-04", "2023-11-23", "2023-12-25"}},
        {2024,
         {"2024-01-01", "2024-01-15", "2024-02-19", "2024-03-29", "2024-05-27", "2024-06-19",
          "2024-07-04", "2024-09-02", "2024-11-28", "2024-12-25"}},
        {2025,
         {"2025-01-01", "2025-01-09", "2025-01-20", "2025-02-17", "2025-04-18", "2025-05-26",
          "2025-06-19", "2025-07-04", "2025-09-01", "2025-11-27", "2025-12-25"}},
    };
    for (const auto& y : years) CheckHolidays(&stock, y.year, y.days, "NYSE stock");
    // A stock known only by its currency follows the same calendar.
    const Qsip by_currency = Security(kStock, nullptr, kCurrencyUsd);
    // Index 3 is the year 2022, counted from 2019. Adding a year at the front of the table would
    // shift it.
    CheckHolidays(&by_currency, 2022, years[3].days, "USD stock");
}

// Bond markets add Columbus Day and Veterans Day; a Veterans Day on a Saturday is not moved.
// (The bond market's own calendar closes only early on Good Friday; these rules close all day.)
TEST_F(Calendar, UsTreasuryBondYears) {
    // The bond has a country but no source, so its type alone selects these rules. In 2023
    // Veterans Day was a Saturday and is missing from the list; in 2018 it was a Sunday and closes
    // Monday the 12th. 5 December 2018 is a closing for that one year.
    const Qsip bond = Security(kTreasuryBond, "US");
    CheckHolidays(
        &bond, 2023,
        {"2023-01-02", "2023-01-16", "2023-02-20", "2023-04-07", "2023-05-29", "2023-06-19",
         "2023-07-04", "2023-09-04", "2023-10-09", "2023-11-23", "2023-12-25"},
        "treasury");
    CheckHolidays(
        &bond, 2024,
        {"2024-01-01", "2024-01-15", "2024-02-19", "2024-03-29", "2024-05-27", "2024-06-19",
         "2024-07-04", "2024-09-02", "2024-10-14", "2024-11-11", "2024-11-28", "2024-12-25"},
        "treasury");
    // 11 November 2018 was a Sunday.
    CheckHolidays(
        &bond, 2018,
        {"2018-01-01", "2018-01-15", "2018-02-19", "2018-03-30", "2018-05-28", "2018-07-04",
         "2018-09-03", "2018-10-08", "2018-11-12", "2018-11-22", "2018-12-05", "2018-12-25"},
        "treasury");
    // 1971 to 1977 Veterans Day fell on a Monday in October.
    CheckHolidays(&bond, 1975,
                  {"1975-01-01", "1975-02-17", "1975-03-28", "1975-05-26", "1975-07-04",
                   "1975-09-01", "1975-10-13", "1975-10-27", "1975-11-27", "1975-12-25"},
                  "treasury");
}

// Each row checks a whole year, so extra closed days fail as well as missing ones. Many dates hang
// on Easter, which was 31 March in 2024: Good Friday is 2 days before, Easter Monday 1 day after,
// and 9 May and 20 May are 39 and 50 days after. The German rows show that the source text can
// change the rules within one country.
TEST_F(Calendar, CountryYears) {
    const struct {
        const char* what;
        // Held by value, because the check below passes on its address and the record has to live
        // as long as the table.
        Qsip record;
        int year;
        // An empty list isn't skipped: it demands that every weekday of the year is open.
        std::vector<std::string> days;
    } rows[] = {
        {"United Kingdom",
         Security(kStock, "GB"),
         2024,
         {"2024-01-01", "2024-03-29", "2024-04-01", "2024-12-25", "2024-12-26"}},
        {"Germany",
         Security(kStock, "DE"),
         2023,  // 1 January a Sunday: the Monday after
         {"2023-01-02", "2023-04-07", "2023-04-10", "2023-05-01", "2023-12-25"}},
        {"Germany via Frankfurt",
         Security(kStock, "DE", 0, "Boerse Frankfurt"),
         2024,
         {"2024-01-01", "2024-03-29", "2024-04-01", "2024-05-01", "2024-12-24", "2024-12-25",
          "2024-12-26", "2024-12-31"}},
        {"Germany via Berlin",
         Security(kStock, "DE", 0, "BERLIN"),
         2024,
         {"2024-01-01", "2024-03-29", "2024-04-01", "2024-05-01", "2024-05-09", "2024-05-20",
          "2024-10-03", "2024-12-25"}},
        {"Japan",
         Security(kStock, "JP"),
         2024,
         {"2024-01-01", "2024-01-02", "2024-01-08", "2024-04-29", "2024-05-03", "2024-07-15",
          "2024-09-16", "2024-10-14", "2024-12-23", "2024-12-31"}},
        // The Monday from 15 to 21 May, as the rules have it (the statutory day was 23 May).
        {"Canada",
         Security(kStock, "CA"),
         2022,
         {"2022-04-15", "2022-05-16", "2022-07-01", "2022-08-01", "2022-09-05", "2022-10-10",
          "2022-12-26"}},
        {"Canada",
         Security(kStock, nullptr, kCurrencyCad),
         2021,
         {"2021-01-01", "2021-04-02", "2021-05-17", "2021-07-01", "2021-08-02", "2021-09-06",
          "2021-10-11", "2021-12-24", "2021-12-27"}},
        {"Canada",
         Security(kStock, "CA"),
         2023,
         {"2023-01-02", "2023-04-07", "2023-05-15", "2023-07-03", "2023-08-07", "2023-09-04",
          "2023-10-09", "2023-12-25", "2023-12-26"}},
        {"Singapore",
         Security(kStock, "SG"),
         2023,  // Lunar New Year 22 January, a Sunday
         {"2023-01-02", "2023-01-23", "2023-04-07", "2023-05-01", "2023-08-09", "2023-12-25"}},
        {"Brazil",
         Security(kStock, "BR"),
         2024,
         {"2024-01-01", "2024-02-12", "2024-02-13", "2024-03-29", "2024-05-01", "2024-05-30",
          "2024-07-09", "2024-11-15", "2024-12-25"}},
        {"Sweden",
         Security(kStock, "SE"),
         2024,
         {"2024-01-01", "2024-03-29", "2024-04-01", "2024-05-01", "2024-05-09", "2024-05-20",
          "2024-06-21", "2024-11-01", "2024-12-24", "2024-12-25", "2024-12-26", "2024-12-31"}},
        {"Switzerland",
         Security(kStock, "CH"),
         2022,  // 25 December a Sunday
         {"2022-04-15", "2022-04-18", "2022-05-26", "2022-06-06", "2022-08-01", "2022-12-26"}},
        {"China",
         Security(kStock, "CN"),
         2020,
         {"2020-01-01", "2020-04-10", "2020-04-13", "2020-05-01", "2020-06-04", "2020-07-01",
          "2020-10-01", "2020-12-25"}},
        {"Mexico",
         Security(kStock, "MX"),
         2024,
         {"2024-01-01", "2024-02-05", "2024-03-21", "2024-03-28", "2024-03-29", "2024-05-01",
          "2024-09-16", "2024-11-20", "2024-12-12", "2024-12-25"}},
        {"Euronext",
         Security(kStock, "FR", 50, "Euronext Paris"),
         2024,
         {"2024-01-01", "2024-03-29", "2024-04-01", "2024-05-01", "2024-12-25", "2024-12-26"}},
        {"no rules", Security(kStock, "IT", 50), 2024, {}},
        {"no record", Security(0, nullptr), 2024, {}},
    };
    // In Canada 25 December 2021 was a Saturday, and both Friday 24 and Monday 27 close. In 2022
    // it was a Sunday, and the two holidays share Monday 26.
    for (const auto& row : rows) CheckHolidays(&row.record, row.year, row.days, row.what);
    // A null record is allowed and has no holidays, so no weekday of the year is closed.
    CheckHolidays(nullptr, 2024, {}, "null record");
}

// Single days where two rules meet or a rule begins or ends. The same day often appears with
// different types, because the answer depends on both: on 13 September 2001 a corporate bond
// trades, while a stock is closed on the 11th and the 14th.
TEST_F(Calendar, EdgeCases) {
    const Qsip stock = Security(kStock, "US");
    const Qsip fund = Security(kMutualFund, "US");
    const Qsip corporate = Security(kCorporateBond, "US");
    const Qsip treasury = Security(kTreasuryBond, "US");
    const Qsip text = Security(kText, "US");
    const Qsip malaysian = Security(kStock, "MY");
    // Neither this record nor the next has a country or currency, so the source text alone must
    // lead to the rules. The capitals differ from "Euronext Paris" above, yet the holidays must be
    // found.
    const Qsip euronext = Security(kStock, nullptr, 0, "EURONEXT Amsterdam");
    const Qsip nasdaq = Security(kStock, nullptr, 0, "Nasdaq");
    const Qsip british = Security(kStock, "GB");
    const struct {
        const char* what;
        // Points to the records above, or is null for the rows without one.
        const Qsip* record;
        DateSerial day;
        // 1 for a trading day and 0 for a closed one. Serial 0, which stands for no date, counts
        // as closed.
        int open;
    } rows[] = {
        {"month-end Friday before a Saturday New Year", &stock, D(2021, 12, 31), 1},
        {"Friday before a Saturday Independence Day", &stock, D(2020, 7, 3), 0},
        {"Monday after a Sunday Christmas", &stock, D(2022, 12, 26), 0},
        {"Columbus Day, stock", &stock, D(2024, 10, 14), 1},
        {"Columbus Day, treasury", &treasury, D(2024, 10, 14), 0},
        {"11 Sep 2001, stock", &stock, D(2001, 9, 11), 0},
        {"14 Sep 2001, stock", &stock, D(2001, 9, 14), 0},
        {"12 Sep 2001, corporate", &corporate, D(2001, 9, 12), 0},
        {"13 Sep 2001, corporate", &corporate, D(2001, 9, 13), 1},
        {"14 Sep 2001, corporate", &corporate, D(2001, 9, 14), 1},
        {"MLK 1996, stock", &stock, D(1996, 1, 15), 1},
        {"MLK 1996, treasury", &treasury, D(1996, 1, 15), 1},
        {"MLK 1997, stock", &stock, D(1997, 1, 20), 0},
        {"MLK 1997, fund", &fund, D(1997, 1, 20), 0},
        {"MLK 1997, treasury", &treasury, D(1997, 1, 20), 0},
        {"MLK 1997, text", &text, D(1997, 1, 20), 1},
        {"Christmas, no record", nullptr, D(2024, 12, 25), 1},
        {"Saturday, no record", nullptr, D(2024, 12, 28), 0},
        {"Malaysia Saturday 17 Feb 2024", &malaysian, D(2024, 2, 17), 1},
        {"Malaysia Saturday 3 Feb 2024", &malaysian, D(2024, 2, 3), 0},
        {"Malaysia Lunar New Year Saturday", &malaysian, D(2024, 2, 10), 0},
        {"Malaysia Saturday 24 Feb 2024", &malaysian, D(2024, 2, 24), 0},
        {"Malaysia Saturday 29 Jun 2024", &malaysian, D(2024, 6, 29), 1},
        {"Malaysia Sunday", &malaysian, D(2024, 2, 18), 0},
        {"Malaysia Lunar New Year 2019", &malaysian, D(2019, 2, 5), 0},
        {"Malaysia Lunar New Year 2020 (Saturday 25 Jan)", &malaysian, D(2020, 1, 25), 0},
        {"Malaysia 2031, past the Lunar New Year table", &malaysian, D(2031, 1, 23), 1},
        {"Euronext Saturday", &euronext, D(2024, 6, 1), 0},
        {"Euronext Sunday", &euronext, D(2024, 6, 2), 0},
        {"Euronext Good Friday", &euronext, D(2024, 3, 29), 0},
        {"Euronext Christmas Eve", &euronext, D(2024, 12, 24), 1},
        {"Nasdaq, Hurricane Sandy", &nasdaq, D(2012, 10, 29), 0},
        // Only the exchange names and the bond rules carry the storm closing.
        {"stock without source, Hurricane Sandy", &stock, D(2012, 10, 30), 1},
        {"treasury, Hurricane Sandy", &treasury, D(2012, 10, 30), 0},
        {"Good Friday 2099", &british, D(2099, 4, 10), 0},
        {"day 0", &stock, 0, 0},
    };
    // For Malaysia some Saturdays are open: 17 February 2024 is the third of its month and 29 June
    // the fifth. The first and fourth Saturdays tried here are closed, and so is 10 February, the
    // Lunar New Year. Without a record, weekends still close but Christmas doesn't.
    for (const auto& row : rows) {
        EXPECT_EQ(Cal_IsTradingDay(row.record, row.day), row.open) << row.what;
    }
}

// Easter Sunday falls between 22 March and 25 April, so these two months hold every possible Good
// Friday and Easter Monday. If all their weekdays are open, no Easter holiday was worked out for
// 2100; the edge cases show that 2099 still has one.
TEST_F(Calendar, NoEasterDaysAfter2099) {
    const Qsip british = Security(kStock, "GB");
    for (DateSerial day = D(2100, 3, 1); day <= D(2100, 4, 30); ++day) {
        if (!Date_IsWeekend(day)) {
            EXPECT_EQ(Cal_IsTradingDay(&british, day), 1) << Iso(day);
        }
    }
}

// A key begins with the date as month/day/year, may go on with a source or country name, and may
// end with a type name. Keys are added step by step and stay in place, so the later checks depend
// on the earlier ones and on their order.
TEST_F(Calendar, OverrideKeysNarrowByDateSourceCountryAndType) {
    const Qsip arca = Security(kStock, "US", 0, "NYSE Arca");
    const Qsip plain = Security(kStock, "US");
    const Qsip fund = Security(kMutualFund, "GB");
    const Qsip bond = Security(kTreasuryBond, "GB");

    // The key is in small letters and the record's source isn't, so the match must ignore case.
    Setting_SetString("Holidays", "12/24/2024.nyse arca", "FALSE");
    EXPECT_EQ(Cal_IsTradingDay(&arca, D(2024, 12, 24)), 0);
    EXPECT_EQ(Cal_IsTradingDay(&plain, D(2024, 12, 24)), 1);

    // A key with just the date reaches every security, even a null record.
    Setting_SetString("Holidays", "12/24/2024", "FALSE");
    EXPECT_EQ(Cal_IsTradingDay(nullptr, D(2024, 12, 24)), 0);
    EXPECT_EQ(Cal_IsTradingDay(&plain, D(2024, 12, 24)), 0);
    EXPECT_EQ(Cal_IsTradingDay(&bond, D(2024, 12, 24)), 0);

    // The narrower key wins: source and type, then source, then country and type, then country.
    Setting_SetString("Holidays", "12/24/2024.NYSE ARCA.Stock", "Yes");
    // Two keys with "FALSE" also match this record by now, the one for its source and the one for
    // the date, and the key with source and type must beat both.
    EXPECT_EQ(Cal_IsTradingDay(&arca, D(2024, 12, 24)), 1);
    Setting_SetString("Holidays", "12/24/2024.United Kingdom.Mutual Fund", "true");
    Setting_SetString("Holidays", "12/24/2024.United Kingdom", "FALSE");
    EXPECT_EQ(Cal_IsTradingDay(&fund, D(2024, 12, 24)), 1);
    // The bond shares the country with the fund but not the type, so the country key decides.
    EXPECT_EQ(Cal_IsTradingDay(&bond, D(2024, 12, 24)), 0);

    // An override opens a weekend day and a holiday; any other value closes.
    Setting_SetString("Holidays", "12/28/2024.United Kingdom", "TRUE");
    // 28 December 2024 is a Saturday, closed by the weekend rule until the key opens it.
    EXPECT_EQ(Cal_IsTradingDay(&bond, D(2024, 12, 28)), 1);
    Setting_SetString("Holidays", "12/25/2024", "TRUE");
    EXPECT_EQ(Cal_IsTradingDay(&plain, D(2024, 12, 25)), 1);
    Setting_SetString("Holidays", "12/27/2024", "1");
    // A Friday that would otherwise be open. Of the values tried, "Yes", "true" and "TRUE" open a
    // day in any case of letters shown here, while "1" closes it.
    EXPECT_EQ(Cal_IsTradingDay(&plain, D(2024, 12, 27)), 0);

    // A type code outside the list is named "[Unknown]".
    Qsip odd = Security(25, "US");
    Setting_SetString("Holidays", "12/30/2024.United States.[Unknown]", "FALSE");
    EXPECT_EQ(Cal_IsTradingDay(&odd, D(2024, 12, 30)), 0);
    EXPECT_EQ(Cal_IsTradingDay(&plain, D(2024, 12, 30)), 1);
    // The override lookup must not change the shared placeholder of the type names.
    const char* const* names = SecType_GetNameList("[Type]");
    Cal_IsTradingDay(&odd, D(2024, 12, 31));
    Cal_IsTradingDay(&arca, D(2024, 12, 31));
    EXPECT_STREQ(names[0], "[Type]");
}

// Uses no list of dates: the results are held against Cal_IsTradingDay itself over six years. A
// neighbour is right if it lies on the proper side, is a trading day, and has just closed days in
// between. From 24 December 2025 the next is the 26th, with the 25th between.
TEST_F(Calendar, NeighbourDaysAreTheNearestTradingDays) {
    const Qsip stock = Security(kStock, "US");
    for (DateSerial day = D(2020, 1, 1); day <= D(2025, 12, 31); ++day) {
        const DateSerial next = Cal_NextTradingDay(&stock, day);
        const DateSerial prev = Cal_PrevTradingDay(&stock, day);
        // Also catches the result 0, which means that no day was found.
        ASSERT_GT(next, day) << Iso(day);
        ASSERT_LT(prev, day) << Iso(day);
        ASSERT_EQ(Cal_IsTradingDay(&stock, next), 1) << Iso(day);
        // A previous day of 0 would pass the comparison above but fails here, before the loop
        // below could start from the beginning of the calendar.
        ASSERT_EQ(Cal_IsTradingDay(&stock, prev), 1) << Iso(day);
        for (DateSerial between = day + 1; between < next; ++between) {
            ASSERT_EQ(Cal_IsTradingDay(&stock, between), 0) << Iso(day) << " " << Iso(between);
        }
        for (DateSerial between = prev + 1; between < day; ++between) {
            ASSERT_EQ(Cal_IsTradingDay(&stock, between), 0) << Iso(day) << " " << Iso(between);
        }
    }
}

// Any day of the month may be given, and the answer can lie before or after it. January 2023
// begins with a Sunday and the moved New Year holiday, so its first trading day is the 3rd; March
// 2024 ends with Good Friday and a weekend, so its last is the 28th.
TEST_F(Calendar, TradingDaysOfAMonth) {
    const Qsip stock = Security(kStock, "US");
    const struct {
        const char* what;
        // Worked out while the table is being built, so the settings from SetUp must already be in
        // place.
        DateSerial computed;
        DateSerial expected;
    } rows[] = {
        {"first of Jan 2023", Cal_FirstTradingDayOfMonth(&stock, D(2023, 1, 20)), D(2023, 1, 3)},
        {"first of Sep 2024", Cal_FirstTradingDayOfMonth(&stock, D(2024, 9, 30)), D(2024, 9, 3)},
        {"first of Jul 2024", Cal_FirstTradingDayOfMonth(&stock, D(2024, 7, 4)), D(2024, 7, 1)},
        {"last of Dec 2022", Cal_LastTradingDayOfMonth(&stock, D(2022, 12, 1)), D(2022, 12, 30)},
        {"last of Mar 2024", Cal_LastTradingDayOfMonth(&stock, D(2024, 3, 31)), D(2024, 3, 28)},
        {"last of Dec 2021", Cal_LastTradingDayOfMonth(&stock, D(2021, 12, 5)), D(2021, 12, 31)},
        {"next of Wed 24 Dec 2025", Cal_NextTradingDay(&stock, D(2025, 12, 24)), D(2025, 12, 26)},
        {"prev of Mon 2 Jan 2023", Cal_PrevTradingDay(&stock, D(2023, 1, 2)), D(2022, 12, 30)},
        {"last of month, day 0", Cal_LastTradingDayOfMonth(&stock, 0), 0},
        {"first of month, day 0", Cal_FirstTradingDayOfMonth(&stock, 0), 0},
        {"next of day 0", Cal_NextTradingDay(&stock, 0), 0},
        {"prev of day 0", Cal_PrevTradingDay(nullptr, 0), 0},
        {"next after the last calendar day", Cal_NextTradingDay(nullptr, D(9999, 12, 31)), 0},
        {"prev before the first calendar day", Cal_PrevTradingDay(nullptr, D(1, 1, 1)), 0},
    };
    // 0 is the answer when there is none: for a missing date, and when the search would leave the
    // calendar after 31 December 9999 or before 1 January of year 1.
    for (const auto& row : rows) {
        EXPECT_EQ(row.computed, row.expected)
            << row.what << ": " << Iso(row.computed) << " / " << Iso(row.expected);
    }
}

// Overrides that close every day must not make the search run on for ever.
TEST_F(Calendar, NeighbourSearchStopsAfterTenYears) {
    const DateSerial start = D(2024, 1, 1);
    // One key for each day the search may look at, from the day after the start up to and
    // including the bound.
    for (int i = 1; i <= kCalSearchDays; ++i) {
        // The key text must have the same date form the override lookup uses. The temporary string
        // lives until the whole call is done, so the pointer into it stays valid that long.
        ASSERT_EQ(Setting_InstallDefaults(
                      "Holidays", {{Date_Format(start + i, kDateMmDdYyyy).c_str(), "FALSE"}}),
                  1);
    }
    // The steady clock isn't moved by changes to the system time, so the measured span is real.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(Cal_NextTradingDay(nullptr, start), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    // The day just past the bound is open, but out of reach; the last day in reach is found.
    EXPECT_EQ(Cal_IsTradingDay(nullptr, start + kCalSearchDays + 1), 1);
    // The value set here must win over the default "FALSE" installed for the same key in the loop.
    Setting_SetString("Holidays", Date_Format(start + kCalSearchDays, kDateMmDdYyyy).c_str(),
                      "TRUE");
    // The bound itself is included: a day exactly kCalSearchDays after the start is found.
    EXPECT_EQ(Cal_NextTradingDay(nullptr, start), start + kCalSearchDays);
}

// Covers the five bases: 0 counts actual days, 1 trading days, 2 is 30/360, 3 leaves out 29
// February and 4 is 30E/360. The two 30-day bases differ at the end of February and when the
// second date is a 31st.
TEST_F(Calendar, CountDays) {
    const Qsip stock = Security(kStock, "US");
    const struct {
        const char* what;
        // The dates may come in either order; the result is the same and not negative.
        DateSerial from;
        DateSerial to;
        // From 28 February to 31 March 2023, basis 2 treats both ends as day 30 and gives 30.
        // Basis 4 keeps the 28th and turns just the 31st into 30, which gives 30 + 2 = 32.
        int basis;
        // -1 marks an unknown basis and 0 a missing date, so the two cases can be told apart.
        int expected;
    } rows[] = {
        {"30/360 end of Feb to 31 Mar", D(2023, 2, 28), D(2023, 3, 31), 2, 30},
        {"30E/360 end of Feb to 31 Mar", D(2023, 2, 28), D(2023, 3, 31), 4, 32},
        {"actual end of Feb to 31 Mar", D(2023, 2, 28), D(2023, 3, 31), 0, 31},
        {"no leap day, over 29 Feb", D(2024, 1, 1), D(2024, 3, 1), 3, 59},
        {"actual over 29 Feb", D(2024, 1, 1), D(2024, 3, 1), 0, 60},
        {"no leap day, from 29 Feb", D(2024, 2, 29), D(2024, 3, 1), 3, 1},
        {"no leap day, year to end of 2024", D(2023, 12, 31), D(2024, 12, 31), 3, 365},
        {"no leap day, equal dates", D(2024, 2, 29), D(2024, 2, 29), 3, 0},
        {"30/360 31 Jan to 31 Mar", D(2023, 1, 31), D(2023, 3, 31), 2, 60},
        {"30/360 29 Feb to 31 Mar", D(2024, 2, 29), D(2024, 3, 31), 2, 30},
        {"30/360 28 Feb 2024 (not month end) to 31 Mar", D(2024, 2, 28), D(2024, 3, 31), 2, 33},
        {"30E/360 28 Feb 2024 to 31 Mar", D(2024, 2, 28), D(2024, 3, 31), 4, 32},
        {"30/360 Feb end to Feb end", D(2023, 2, 28), D(2024, 2, 29), 2, 360},
        {"30/360 15 Jan to 31 Jan", D(2024, 1, 15), D(2024, 1, 31), 2, 16},
        {"30E/360 15 Jan to 31 Jan", D(2024, 1, 15), D(2024, 1, 31), 4, 15},
        {"trading days Monday to Friday", D(2024, 6, 3), D(2024, 6, 7), 1, 4},
        {"trading days over the holidays", D(2024, 12, 20), D(2025, 1, 3), 1, 8},
        {"trading days Saturday to Sunday", D(2024, 6, 1), D(2024, 6, 2), 1, 0},
        {"trading days Saturday to Monday", D(2024, 6, 1), D(2024, 6, 3), 1, 1},
        {"either order", D(2023, 3, 31), D(2023, 2, 28), 2, 30},
        {"either order, actual", D(2023, 3, 31), D(2023, 2, 28), 0, 31},
        {"unknown basis", D(2023, 1, 1), D(2023, 2, 1), 5, -1},
        {"negative basis", D(2023, 1, 1), D(2023, 2, 1), -1, -1},
        {"30/360 without a date", 0, D(2023, 2, 1), 2, 0},
        {"trading days without a date", D(2023, 2, 1), 0, 1, 0},
    };
    for (const auto& row : rows) {
        // Trading days leave out the first date and include the last: Monday to Friday gives 4,
        // Saturday to Monday gives 1. From 20 December 2024 to 3 January 2025 the days are 23, 24,
        // 26, 27, 30 and 31 December and 2 and 3 January, so 8.
        EXPECT_EQ(Cal_CountDays(&stock, row.from, row.to, row.basis), row.expected) << row.what;
    }
}
