/*
 * Decides whether a date is a trading day for a security, and builds trading-day searches and day
 * counts on that answer. Holidays are constant tables of Clause entries, which Falls tests against
 * one date and Closes tests with the neighbouring days for moved holidays. Cal_IsTradingDay asks
 * in a fixed order, and the first definite answer wins: the user's setting, closings of the
 * exchange named in the source text, holidays of the country or currency, then the weekend. The
 * search functions and the trading-day basis of Cal_CountDays call it once per date. The Good
 * Friday table and the country codes are computed on first use and then only read.
 */
#include "foundation/calendar.h"

#include <array>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "foundation/qsip.h"
#include "foundation/reftables.h"
#include "foundation/settings.h"

namespace {

// These numbers are compared directly with the result of Date_Weekday, so they must keep its
// numbering.
enum Weekday : int {
    kSunday = 0,
    kMonday = 1,
    kTuesday = 2,
    kWednesday = 3,
    kThursday = 4,
    kFriday = 5,
    kSaturday = 6,
};

// Easter days, counted from Good Friday.
enum EasterDay : int {
    // Offsets are calendar days and may be negative. In 2024 Good Friday is 29 March, so -46 gives
    // Monday 12 February and 3 gives Easter Monday, 1 April.
    kCarnivalMonday = -46,
    kCarnivalTuesday = -45,
    kMaundyThursday = -1,
    kGoodFriday = 0,
    kEasterSunday = 2,
    kEasterMonday = 3,
    kAscensionDay = 41,
    kWhitMonday = 52,
    kCorpusChristi = 62,
};

// Selects the test in Falls and with it the Clause fields that count; the factory functions below
// fill the others with zero or a harmless value.
enum class When { kFixed, kWeekday, kEaster, kLunarNewYear };

// How a holiday that falls on a weekend moves: not at all; observed (Saturday on the Friday
// before unless that Friday ends its month, Sunday on the Monday after); or Sunday only.
enum class Shift { kNone, kObserved, kMondayAfter };

// One holiday: the day it falls on and the years it applies to.
struct Clause {
    const char* name;
    When when;
    // Stays 0 for Easter and Lunar New Year clauses, whose month follows from the year.
    int month;
    int first_day;  // fixed day, or the first day of a weekday's window
    int last_day;   // the last day of a weekday's window
    int weekday;    // Weekday, or the EasterDay offset
    // Both year limits are inclusive and are tested against the year of the holiday itself, not of
    // the day it moves to.
    int from_year;
    int to_year;
    Shift shift;

    // The four modifiers return a changed copy, so they chain inside the constexpr tables.
    // Observed and MondayAfter set the same field; in a chain the last one counts.
    constexpr Clause From(int year) const {
        Clause c = *this;
        c.from_year = year;
        return c;
    }
    constexpr Clause Until(int year) const {
        Clause c = *this;
        c.to_year = year;
        return c;
    }
    constexpr Clause Observed() const {
        Clause c = *this;
        c.shift = Shift::kObserved;
        return c;
    }
    constexpr Clause MondayAfter() const {
        Clause c = *this;
        c.shift = Shift::kMondayAfter;
        return c;
    }
};

// Equals the last year MakeDay accepts, so a clause without an end year applies to every later
// valid date.
constexpr int kNoLimit = 9999;

// last_day repeats the day only to fill the field; Falls reads first_day alone for a fixed date.
constexpr Clause Fixed(const char* name, int month, int day) {
    return Clause{name, When::kFixed, month, day, day, 0, 0, kNoLimit, Shift::kNone};
}
// The one given weekday whose day of month lies in [first, last].
constexpr Clause WeekdayIn(const char* name, int month, int weekday, int first, int last) {
    // A window of seven days holds each weekday exactly once: Monday in 15 to 21 is the third
    // Monday, Monday in 25 to 31 of May the last. A shorter window, such as 2 to 3 July for Canada
    // Day, finds no day in some years.
    return Clause{name, When::kWeekday, month, first, last, weekday, 0, kNoLimit, Shift::kNone};
}
// The offset travels in the weekday field, which Falls reads as a distance from Good Friday for
// this kind.
constexpr Clause Easter(const char* name, EasterDay offset) {
    return Clause{name, When::kEaster, 0, 0, 0, offset, 0, kNoLimit, Shift::kNone};
}
// Carries no date: Falls looks the day up in kLunarNewYear by year.
constexpr Clause LunarNewYear() {
    return Clause{"Lunar New Year", When::kLunarNewYear, 0, 0, 0, 0, 0, kNoLimit, Shift::kNone};
}
// A single closing: both year limits are the same, and without a shift it closes nothing but the
// given date.
constexpr Clause Once(const char* name, int year, int month, int day) {
    return Fixed(name, month, day).From(year).Until(year);
}

using Rules = std::span<const Clause>;

// United States, every security type.
constexpr Clause kUnitedStates[] = {
    Fixed("New Year's Day", 1, 1).Observed(),
    WeekdayIn("Washington's Birthday", 2, kMonday, 15, 21).Observed(),
    Easter("Good Friday", kGoodFriday).Observed(),
    WeekdayIn("Memorial Day", 5, kMonday, 25, 31).Observed(),
    Fixed("Juneteenth", 6, 19).From(2022).Observed(),
    Fixed("Independence Day", 7, 4).Observed(),
    WeekdayIn("Labor Day", 9, kMonday, 1, 7).Observed(),
    WeekdayIn("Thanksgiving Day", 11, kThursday, 22, 28).Observed(),
    Fixed("Christmas Day", 12, 25).Observed(),
};

// United States, stock markets.
constexpr Clause kUnitedStatesStock[] = {
    WeekdayIn("Martin Luther King Day", 1, kMonday, 15, 21).From(1997).Observed(),
    Once("Snow", 1969, 2, 10),
    Once("Funeral of Dwight Eisenhower", 1969, 3, 31),
    Once("First lunar landing", 1969, 7, 21),
    Once("Funeral of Harry Truman", 1972, 12, 28),
    Once("Funeral of Lyndon Johnson", 1973, 1, 25),
    Once("New York City blackout", 1977, 7, 14),
    Once("Funeral of Richard Nixon", 1994, 4, 27),
    Once("September 11", 2001, 9, 11),
    Once("September 11", 2001, 9, 12),
    Once("September 11", 2001, 9, 13),
    Once("September 11", 2001, 9, 14),
    Once("Funeral of Ronald Reagan", 2004, 6, 11),
    Once("Funeral of Gerald Ford", 2007, 1, 2),
    Once("Funeral of George H. W. Bush", 2018, 12, 5),
    Once("Funeral of Jimmy Carter", 2025, 1, 9),
};

// United States, bond markets. Veterans Day moved to a Monday in October from 1971 to 1977.
constexpr Clause kUnitedStatesBond[] = {
    WeekdayIn("Martin Luther King Day", 1, kMonday, 15, 21).From(1997).Observed(),
    WeekdayIn("Columbus Day", 10, kMonday, 8, 14).Observed(),
    Fixed("Veterans Day", 11, 11).From(1938).Until(1970).MondayAfter(),
    Once("Veterans Day", 1971, 10, 25),
    Once("Veterans Day", 1972, 10, 23),
    Once("Veterans Day", 1973, 10, 22),
    Once("Veterans Day", 1974, 10, 28),
    Once("Veterans Day", 1975, 10, 27),
    Once("Veterans Day", 1976, 10, 25),
    Once("Veterans Day", 1977, 10, 24),
    Fixed("Veterans Day", 11, 11).From(1978).MondayAfter(),
    Once("September 11", 2001, 9, 11),
    Once("September 11", 2001, 9, 12),
    Once("Funeral of Ronald Reagan", 2004, 6, 11),
    Once("Hurricane Sandy", 2012, 10, 29),
    Once("Hurricane Sandy", 2012, 10, 30),
    Once("Funeral of George H. W. Bush", 2018, 12, 5),
};

// Security types (SecType codes) that each United States rule set applies to.
constexpr unsigned TypeBits(std::initializer_list<int> types) {
    // Each type code becomes one bit, so codes must lie in 0 to 31; a larger one would make the
    // constant expression invalid and stop the build.
    unsigned bits = 0;
    for (int t : types) bits |= 1u << t;
    return bits;
}
// TypeIn recognises this value before looking at bits, so it also admits type codes beyond 31.
constexpr unsigned kAllTypes = ~0u;
// kSecTypeNone is in both the stock and the bond mask, so a record without a type closes on the
// special days of both markets.
constexpr unsigned kStockTypes =
    TypeBits({kSecTypeNone, kSecTypeStock, kSecTypeMutualFund, kSecTypeUnitTrust});
constexpr unsigned kBondTypes =
    TypeBits({kSecTypeNone, kSecTypeCorporateBond, kSecTypeMunicipalBond, kSecTypeTreasuryBond,
              kSecTypeMortgageBacked, kSecTypeTreasuryBill, kSecTypeLongTermCd});

// Clauses with the security types they apply to. A type may match several sets, and a holiday in
// one of them is enough to close the day.
struct RuleSet {
    Rules clauses;
    unsigned types;
};

// The general set applies to every type; the other two add to it and need not repeat its holidays.
constexpr RuleSet kUnitedStatesRules[] = {
    {kUnitedStates, kAllTypes},
    {kUnitedStatesStock, kStockTypes},
    {kUnitedStatesBond, kBondTypes},
};

// Canada Day is 1 July on a weekday, or 2 or 3 July when that is a Monday.
constexpr Clause kCanada[] = {
    Fixed("New Year's Day", 1, 1).Observed(),
    Easter("Good Friday", kGoodFriday).Observed(),
    WeekdayIn("Victoria Day", 5, kMonday, 15, 21).Observed(),
    Fixed("Canada Day", 7, 1),
    WeekdayIn("Canada Day", 7, kMonday, 2, 3),
    WeekdayIn("Civic Holiday", 8, kMonday, 1, 7).Observed(),
    WeekdayIn("Labour Day", 9, kMonday, 1, 7).Observed(),
    WeekdayIn("Thanksgiving Day", 10, kMonday, 8, 14).Observed(),
    Fixed("Christmas Day", 12, 25).Observed(),
    Fixed("Boxing Day", 12, 26).Observed(),
    Once("September 11", 2001, 9, 11),
    Once("September 11", 2001, 9, 12),
};

// CountryCloses reads the clauses of entry 0 directly, so further Canadian holidays belong in
// kCanada and not in a second entry.
constexpr RuleSet kCanadaRules[] = {{kCanada, kAllTypes}};

// Without a shift, a fixed holiday that falls on a weekend closes no weekday in its place. The
// same holds for the other tables below wherever an entry has no MondayAfter.
constexpr Clause kArgentina[] = {
    Fixed("New Year's Day", 1, 1),
    Fixed("Malvinas Day", 4, 2),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Sunday", kEasterSunday),
    Fixed("Labour Day", 5, 1),
    Fixed("May Revolution", 5, 25),
    WeekdayIn("Flag Day", 6, kMonday, 15, 21),
    Fixed("Independence Day", 7, 9),
    WeekdayIn("San Martin Day", 8, kMonday, 15, 21),
    WeekdayIn("Day of Respect for Cultural Diversity", 10, kMonday, 8, 14),
    Fixed("Immaculate Conception", 12, 8),
    Fixed("Christmas Day", 12, 25),
};

// Only Boxing Day moves. In 2021 it fell on a Sunday, so Monday 27 December is closed, while
// Christmas Day on the Saturday before is not made up.
constexpr Clause kAustralia[] = {
    Fixed("New Year's Day", 1, 1),      Fixed("Australia Day", 1, 26),
    Easter("Good Friday", kGoodFriday), Easter("Easter Monday", kEasterMonday),
    Fixed("Anzac Day", 4, 25),          WeekdayIn("King's Birthday", 6, kMonday, 8, 14),
    Fixed("Christmas Day", 12, 25),     Fixed("Boxing Day", 12, 26).MondayAfter(),
};

constexpr Clause kBelgium[] = {
    Fixed("New Year's Day", 1, 1),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday),
    Fixed("Labour Day", 5, 1),
    Easter("Ascension Day", kAscensionDay),
    Easter("Whit Monday", kWhitMonday),
    Fixed("Assumption", 8, 15),
    Fixed("All Saints' Day", 11, 1),
    Fixed("Christmas Eve", 12, 24),
    Fixed("Christmas Day", 12, 25),
    Fixed("Boxing Day", 12, 26),
};

constexpr Clause kBrazil[] = {
    Fixed("New Year's Day", 1, 1),
    Easter("Carnival Monday", kCarnivalMonday),
    Easter("Carnival Tuesday", kCarnivalTuesday),
    Easter("Good Friday", kGoodFriday),
    Fixed("Tiradentes", 4, 21),
    Fixed("Labour Day", 5, 1),
    Easter("Corpus Christi", kCorpusChristi),
    Fixed("Constitutionalist Revolution", 7, 9),
    Fixed("Independence Day", 9, 7),
    Fixed("All Souls' Day", 11, 2),
    Fixed("Republic Day", 11, 15),
    Fixed("Christmas Day", 12, 25),
};

// Lunar New Year closes just the one tabulated date here; days after it need clauses of their own.
constexpr Clause kChina[] = {
    Fixed("New Year's Day", 1, 1),      LunarNewYear(),
    Easter("Good Friday", kGoodFriday), Easter("Easter Monday", kEasterMonday),
    Fixed("Labour Day", 5, 1),          Fixed("June 4", 6, 4),
    Fixed("Establishment Day", 7, 1),   Fixed("National Day", 10, 1),
    Fixed("October 4", 10, 4),          Fixed("Christmas Day", 12, 25),
    Fixed("Boxing Day", 12, 26),
};

constexpr Clause kFinland[] = {
    Fixed("New Year's Day", 1, 1),
    Fixed("Epiphany", 1, 6),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday),
    Fixed("May Day", 5, 1),
    Easter("Ascension Day", kAscensionDay),
    Fixed("Independence Day", 12, 6),
    Fixed("Christmas Eve", 12, 24),
    Fixed("Christmas Day", 12, 25),
    Fixed("Boxing Day", 12, 26),
};

constexpr Clause kFrance[] = {
    Fixed("New Year's Day", 1, 1),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday),
    Fixed("Labour Day", 5, 1),
    Fixed("Christmas Eve", 12, 24),
    Fixed("Christmas Day", 12, 25),
    Fixed("Boxing Day", 12, 26),
};

// Only New Year's Day moves: 1 January 2023 was a Sunday, so Monday 2 January 2023 is closed.
constexpr Clause kGermany[] = {
    Fixed("New Year's Day", 1, 1).MondayAfter(),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday),
    Fixed("Labour Day", 5, 1),
    Fixed("Christmas Day", 12, 25),
};

constexpr Clause kJapan[] = {
    Fixed("New Year's Day", 1, 1),
    Fixed("Bank Holiday", 1, 2),
    WeekdayIn("Coming of Age Day", 1, kMonday, 8, 14),
    Fixed("National Foundation Day", 2, 11),
    Fixed("Showa Day", 4, 29),
    Fixed("Constitution Day", 5, 3),
    Fixed("Children's Day", 5, 5),
    WeekdayIn("Marine Day", 7, kMonday, 15, 21),
    WeekdayIn("Respect for the Aged Day", 9, kMonday, 15, 21),
    WeekdayIn("Sports Day", 10, kMonday, 8, 14),
    Fixed("Culture Day", 11, 3),
    Fixed("Emperor's Birthday", 12, 23),
    Fixed("New Year's Eve", 12, 31),
};

// Holidays only. The working Saturdays of this country are decided in Cal_IsTradingDay, after
// these clauses have been tried.
constexpr Clause kMalaysia[] = {
    Fixed("New Year's Day", 1, 1),
    LunarNewYear(),
    Fixed("Labour Day", 5, 1),
    Fixed("Christmas Day", 12, 25),
};

constexpr Clause kMexico[] = {
    Fixed("New Year's Day", 1, 1),
    Fixed("Constitution Day", 2, 5),
    Fixed("Benito Juarez's Birthday", 3, 21),
    Easter("Maundy Thursday", kMaundyThursday),
    Easter("Good Friday", kGoodFriday),
    Fixed("Labour Day", 5, 1),
    Fixed("Independence Day", 9, 16),
    Fixed("Revolution Day", 11, 20),
    Fixed("Our Lady of Guadalupe", 12, 12),
    Fixed("Christmas Day", 12, 25),
};

constexpr Clause kPeru[] = {
    Fixed("New Year's Day", 1, 1),
    Easter("Maundy Thursday", kMaundyThursday),
    Easter("Good Friday", kGoodFriday),
    Fixed("Labour Day", 5, 1),
    Fixed("Saint Peter and Saint Paul", 6, 29),
    Fixed("Saint Rose of Lima", 8, 30),
    Fixed("Battle of Angamos", 10, 8),
    Fixed("All Saints' Day", 11, 1),
    Fixed("Immaculate Conception", 12, 8),
    Fixed("Christmas Day", 12, 25),
};

constexpr Clause kPhilippines[] = {
    Fixed("New Year's Day", 1, 1),
    Fixed("Day of Valour", 4, 9),
    Easter("Maundy Thursday", kMaundyThursday),
    Easter("Good Friday", kGoodFriday),
    Fixed("Labour Day", 5, 1),
    Fixed("Independence Day", 6, 12),
    Fixed("All Saints' Day", 11, 1),
    Fixed("Bonifacio Day", 11, 30),
    Fixed("Christmas Day", 12, 25),
    Fixed("Rizal Day", 12, 30),
    Fixed("New Year's Eve", 12, 31),
};

// A holiday on a Sunday closes the Monday, one on a Saturday is not made up. Lunar New Year on
// Sunday 22 January 2023 thus closes 23 January as well.
constexpr Clause kSingapore[] = {
    Fixed("New Year's Day", 1, 1).MondayAfter(),      LunarNewYear().MondayAfter(),
    Easter("Good Friday", kGoodFriday).MondayAfter(), Fixed("Labour Day", 5, 1).MondayAfter(),
    Fixed("National Day", 8, 9).MondayAfter(),        Fixed("Christmas Day", 12, 25).MondayAfter(),
};

constexpr Clause kSweden[] = {
    Fixed("New Year's Day", 1, 1),
    Fixed("Epiphany", 1, 6),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday),
    Fixed("May Day", 5, 1),
    Easter("Ascension Day", kAscensionDay),
    Easter("Whit Monday", kWhitMonday),
    WeekdayIn("Midsummer Eve", 6, kFriday, 15, 21),
    Fixed("All Saints' Day", 11, 1),
    Fixed("Christmas Eve", 12, 24),
    Fixed("Christmas Day", 12, 25),
    Fixed("Boxing Day", 12, 26),
    Fixed("New Year's Eve", 12, 31),
};

constexpr Clause kSwitzerland[] = {
    Fixed("New Year's Day", 1, 1).MondayAfter(),
    Fixed("Berchtoldstag", 1, 2),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday),
    Fixed("Labour Day", 5, 1),
    Easter("Ascension Day", kAscensionDay),
    Easter("Whit Monday", kWhitMonday),
    Fixed("National Day", 8, 1),
    Fixed("Christmas Day", 12, 25).MondayAfter(),
    Fixed("Saint Stephen's Day", 12, 26),
};

constexpr Clause kThailand[] = {
    Fixed("New Year's Day", 1, 1),
    Fixed("Chakri Day", 4, 6),
    Fixed("Labour Day", 5, 1),
    Fixed("Coronation Day", 5, 5),
    Fixed("Mid-year Bank Holiday", 7, 1),
    Fixed("Queen's Birthday", 8, 12),
    Fixed("Chulalongkorn Day", 10, 23),
    Fixed("King's Birthday", 12, 5),
    Fixed("Constitution Day", 12, 10),
    Fixed("New Year's Eve", 12, 31),
};

constexpr Clause kUnitedKingdom[] = {
    Fixed("New Year's Day", 1, 1),
    Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday),
    Fixed("Christmas Day", 12, 25),
    Fixed("Boxing Day", 12, 26),
};

// Joins a country to its clauses; the text is turned into a country code by CountryClauses.
struct CountryRules {
    const char* iso;
    Rules clauses;
};

// The United States and Canada are absent because CountryCloses handles them before it consults
// this table. The position of an entry is also its index in the code array of CountryClauses.
constexpr CountryRules kCountries[] = {
    {"AR", kArgentina},   {"AU", kAustralia},     {"BE", kBelgium}, {"BR", kBrazil},
    {"CN", kChina},       {"FI", kFinland},       {"FR", kFrance},  {"DE", kGermany},
    {"JP", kJapan},       {"MY", kMalaysia},      {"MX", kMexico},  {"PE", kPeru},
    {"PH", kPhilippines}, {"SG", kSingapore},     {"SE", kSweden},  {"CH", kSwitzerland},
    {"TH", kThailand},    {"GB", kUnitedKingdom},
};

// Exchanges named in a record's source text; the first listed exchange found decides.
constexpr Clause kNewYorkClosings[] = {
    Once("Hurricane Sandy", 2012, 10, 29),
    Once("Hurricane Sandy", 2012, 10, 30),
};
// These closings are added to the holidays of the record's own country, which need not be Germany.
constexpr Clause kBerlinClosings[] = {
    Easter("Ascension Day", kAscensionDay),
    Easter("Whit Monday", kWhitMonday),
    Fixed("Day of German Unity", 10, 3).MondayAfter(),
};
constexpr Clause kFrankfurtClosings[] = {
    Fixed("Christmas Eve", 12, 24),
    Fixed("Boxing Day", 12, 26),
    Fixed("New Year's Eve", 12, 31),
};
// Has to be complete in itself, since the Euronext entry turns the country's holidays off.
constexpr Clause kEuronextClosings[] = {
    Fixed("New Year's Day", 1, 1),          Easter("Good Friday", kGoodFriday),
    Easter("Easter Monday", kEasterMonday), Fixed("Labour Day", 5, 1),
    Fixed("Christmas Day", 12, 25),         Fixed("Boxing Day", 12, 26),
};

// The name must be written in lower case, because it is searched for in a source text that
// Describe has lowered.
struct Exchange {
    const char* name;
    Rules closings;
    bool country_rules;  // false: only the weekend rule follows
};

// The order matters: the search stops at the first name contained in the source text, so a name
// that is part of another has to come after it.
constexpr Exchange kExchanges[] = {
    {"new york stock exchange", kNewYorkClosings, true},
    {"nasdaq", kNewYorkClosings, true},
    {"berlin", kBerlinClosings, true},
    {"frankfurt", kFrankfurtClosings, true},
    {"euronext", kEuronextClosings, false},
};

// Lunar New Year, 1980 to 2030, as month * 100 + day.
constexpr int kLunarFirstYear = 1980;
// One entry per year without gaps, as Falls indexes by year: the first, 216, is 16 February 1980.
// Years before or after the table have no Lunar New Year; extending it needs only more entries at
// the end.
constexpr int kLunarNewYear[] = {
    216, 205, 125, 213, 202, 220, 209, 129, 217, 206,  // 1980
    127, 215, 204, 123, 210, 131, 219, 207, 128, 216,  // 1990
    205, 124, 212, 201, 122, 209, 129, 218, 207, 126,  // 2000
    214, 203, 123, 210, 131, 219, 208, 128, 216, 205,  // 2010
    125, 212, 201, 122, 210, 129, 217, 206, 126, 213,  // 2020
    203,                                               // 2030
};

// These limits size the table in GoodFriday; outside them no clause tied to Easter closes a day.
constexpr int kEasterFirstYear = 1900;
constexpr int kEasterLastYear = 2099;

// Good Friday of each year 1900..2099, computed once (Gregorian computus of Meeus, Jones and
// Butcher); 0 outside those years.
DateSerial GoodFriday(int year) {
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together; afterwards it is only read.
    static const auto table = [] {
        std::array<DateSerial, kEasterLastYear - kEasterFirstYear + 1> serials{};
        for (int y = kEasterFirstYear; y <= kEasterLastYear; ++y) {
            // For 2024: a=10, b=20, c=24, d=5, e=0, f=1, g=6, h=4, i=6, k=0, l=5, m=0 and n=123.
            // Then 123/31 gives month 3 and 123%31+1 gives day 31, so Easter Sunday is 31 March.
            // All divisions must stay integer divisions.
            const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
            const int f = (b + 8) / 25, g = (b - f + 1) / 3;
            const int h = (19 * a + b - d - g + 15) % 30;
            const int i = c / 4, k = c % 4;
            const int l = (32 + 2 * e + 2 * i - h - k) % 7;
            const int m = (a + 11 * h + 22 * l) / 451;
            const int n = h + l - 7 * m + 114;
            const DateParts sunday{n / 31, n % 31 + 1, y};
            // Stored two days before Easter Sunday, which relies on serials counting consecutive
            // days.
            serials[y - kEasterFirstYear] = Date_FromParts(&sunday) - 2;
        }
        return serials;
    }();
    if (year < kEasterFirstYear || year > kEasterLastYear) return 0;
    return table[year - kEasterFirstYear];
}

// A date taken apart once, so that many clauses can be tested without converting it again. While
// valid is false the year, month and day stay 0.
struct Day {
    DateSerial serial = 0;
    bool valid = false;
    int year = 0, month = 0, day = 0, weekday = 0;
};

// The weekday is set even for a date that turns out invalid; Falls therefore checks valid first.
// The parts are copied, so the result does not depend on the pointer from Date_ToParts.
Day MakeDay(DateSerial serial) {
    Day d;
    d.serial = serial;
    d.weekday = Date_Weekday(serial);
    const DateParts* parts = Date_ToParts(serial);
    if (parts != nullptr && parts->year >= 1 && parts->year <= 9999) {
        d.valid = true;
        d.year = parts->year;
        d.month = parts->month;
        d.day = parts->day;
    }
    return d;
}

// Tests the nominal date only; moves away from a weekend are left to Closes.
bool Falls(const Clause& c, const Day& d) {
    if (!d.valid || d.year < c.from_year || d.year > c.to_year) return false;
    switch (c.when) {
        case When::kFixed:
            return d.month == c.month && d.day == c.first_day;
        case When::kWeekday:
            return d.month == c.month && d.weekday == c.weekday && d.day >= c.first_day &&
                   d.day <= c.last_day;
        case When::kEaster: {
            const DateSerial good_friday = GoodFriday(d.year);
            // The zero check keeps years without a table entry from being measured against serial
            // 0.
            return good_friday != 0 && d.serial - good_friday == c.weekday;
        }
        case When::kLunarNewYear: {
            const int index = d.year - kLunarFirstYear;
            // Keeps years before 1980 or after the last entry from reading outside the table.
            if (index < 0 || index >= static_cast<int>(std::size(kLunarNewYear))) return false;
            return d.month * 100 + d.day == kLunarNewYear[index];
        }
    }
    return false;
}

// The day and its two neighbours, which the moved holidays look at.
struct Around {
    // The neighbours are full dates with their own year and month, so a holiday is recognised
    // across the end of a month or year.
    Day today, yesterday, tomorrow;
};

// Asks whether the holiday closes today, so a moved holiday is found by looking at the
// neighbouring day. Friday 3 July 2020 is closed because 4 July is a Saturday, and Monday 5 July
// 2021 because 4 July is a Sunday.
bool Closes(const Clause& c, const Around& a) {
    if (Falls(c, a.today)) return true;
    switch (c.shift) {
        case Shift::kNone:
            return false;
        case Shift::kObserved:
            // The month-end test keeps the last day of a month open: 1 January 2022 was a
            // Saturday, yet Friday 31 December 2021 is not closed for it.
            if (a.today.weekday == kFriday && !Date_IsMonthEnd(a.today.serial) &&
                Falls(c, a.tomorrow)) {
                return true;
            }
            return a.today.weekday == kMonday && Falls(c, a.yesterday);
        case Shift::kMondayAfter:
            return a.today.weekday == kMonday && Falls(c, a.yesterday);
    }
    return false;
}

// An empty rule list closes nothing, which is how countries without a table pass through.
bool AnyCloses(Rules clauses, const Around& a) {
    for (const Clause& c : clauses) {
        if (Closes(c, a)) return true;
    }
    return false;
}

// The range check must come before the shift, as shifting by a negative count or by 32 and more is
// undefined.
bool TypeIn(unsigned types, int type) {
    if (types == kAllTypes) return true;
    return type >= 0 && type < 32 && (types & (1u << type)) != 0;
}

// What the calendar reads of a record.
struct Security {
    int type = 0;
    int country = 0;
    int currency = 0;
    std::string source;  // lower case
};

// A null record yields the default fields and an empty source, so neither exchange closings nor
// source-specific settings apply to it.
Security Describe(const Qsip* record) {
    Security s;
    if (record == nullptr) return s;
    s.type = record->sec_type;
    s.country = record->country;
    s.currency = record->currency;
    // The length is bounded by the array, so a source that fills it without a terminator is not
    // read past its end.
    s.source.assign(record->source, strnlen(record->source, sizeof record->source));
    for (char& c : s.source) {
        // Changes A to Z only and independently of the locale; other bytes stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The user's override of the day: 1 open, 0 closed, -1 none.
int Override(const Security& s, DateSerial serial) {
    static constexpr char kSection[] = "Holidays";
    const std::string date = Date_Format(serial, kDateMmDdYyyy);
    const bool has_type = s.type != kSecTypeNone;
    // A type outside the known range gets a fixed text instead of a lookup, so its settings key is
    // still well formed.
    const std::string type = s.type >= kSecTypeStock && s.type <= kSecTypeMax
                                 ? SecType_GetName(s.type, "")
                                 : "[Unknown]";
    const std::string country = Country_GetName(s.country, "[Unknown]");
    std::string keys[5];
    int count = 0;
    // Keys run from the most specific to the most general: date.source.type, date.source,
    // date.country.type, date.country, date. Parts the record lacks are left out. At most five
    // arise, the size of the array, so another form of key needs a larger one.
    if (!s.source.empty() && has_type) keys[count++] = date + "." + s.source + "." + type;
    if (!s.source.empty()) keys[count++] = date + "." + s.source;
    if (s.country != 0 && has_type) keys[count++] = date + "." + country + "." + type;
    if (s.country != 0) keys[count++] = date + "." + country;
    keys[count++] = date;
    // Taken after the keys are built and held until the return, so that it spans both the
    // existence test and the read of the value.
    auto lock = Setting_Lock();
    for (int i = 0; i < count; ++i) {
        // Existence is tested separately because a false value means closed, while a missing key
        // passes the question on to the next, more general one.
        if (Setting_Exists(kSection, keys[i].c_str())) {
            return Setting_GetBool(kSection, keys[i].c_str()) ? 1 : 0;
        }
    }
    return -1;
}

// Translates the table's country texts to codes once and then compares numbers. An unlisted
// country gets an empty list, leaving the day to the weekend rule.
Rules CountryClauses(int country) {
    static const auto codes = [] {
        std::array<int, std::size(kCountries)> found{};
        for (size_t i = 0; i < std::size(kCountries); ++i) {
            found[i] = Country_FromText(kCountries[i].iso);
        }
        return found;
    }();
    for (size_t i = 0; i < std::size(kCountries); ++i) {
        // Country 0 is excluded so that a record without a country cannot match an entry whose
        // text gave no code.
        if (country != 0 && codes[i] == country) return kCountries[i].clauses;
    }
    return {};
}

// Step 3: the holidays of the security's country; true when one closes the day.
bool CountryCloses(const Security& s, const Around& a) {
    // Currency counts as much as country: a security in US dollars follows the United States rules
    // whatever its country, and does not get its own country's holidays as well. As this test
    // comes first, a Canadian security in US dollars is treated as American.
    if (s.country == kCountryUnitedStates || s.currency == kCurrencyUsd) {
        for (const RuleSet& set : kUnitedStatesRules) {
            if (TypeIn(set.types, s.type) && AnyCloses(set.clauses, a)) return true;
        }
        // Ends here without trying other countries; false means only that no holiday was found,
        // and the weekend is still to be checked.
        return false;
    }
    if (s.country == kCountryCanada || s.currency == kCurrencyCad) {
        return AnyCloses(kCanadaRules[0].clauses, a);
    }
    return AnyCloses(CountryClauses(s.country), a);
}

// Gives the answer in the form Cal_IsTradingDay returns: 0 closed, 1 open.
int WeekendRule(const Day& d) {
    return d.weekday == kSaturday || d.weekday == kSunday ? 0 : 1;
}

// Searches up to kCalSearchDays steps from start (start itself first when inclusive).
DateSerial Search(const Qsip* record, DateSerial start, int step, bool inclusive) {
    // step is 1 or -1. The limit ends the search when, for example, settings close every day in
    // reach; 0 then means that no trading day was found.
    for (int i = inclusive ? 0 : 1; i <= kCalSearchDays; ++i) {
        const DateSerial day = start + step * i;
        if (Cal_IsTradingDay(record, day) == 1) return day;
    }
    return 0;
}

}  // namespace

int Cal_IsTradingDay(const Qsip* record, DateSerial day) {
    // No date, or a serial outside the calendar's years, is never a trading day.
    const Around a{MakeDay(day), MakeDay(day - 1), MakeDay(day + 1)};
    // Comes before the settings are read, so a user's entry cannot open an impossible date.
    if (day == 0 || !a.today.valid) return 0;
    const Security s = Describe(record);

    // The user's setting outranks everything below and works both ways: it can open a Sunday or a
    // holiday as well as close a normal weekday.
    const int user = Override(s, day);
    if (user >= 0) return user;

    // Stays true when no listed exchange is named, so such records follow their country.
    bool country_rules = true;
    if (!s.source.empty()) {
        for (const Exchange& exchange : kExchanges) {
            if (s.source.find(exchange.name) == std::string::npos) continue;
            // An exchange closing is final. If there is none, the exchange only decides whether
            // the country's holidays are tried too.
            if (AnyCloses(exchange.closings, a)) return 0;
            country_rules = exchange.country_rules;
            break;
        }
    }
    if (country_rules) {
        if (CountryCloses(s, a)) return 0;
        // For Malaysia the first and fourth Saturday of a month are closed and the others open. In
        // June 2024 that closes the 1st and 22nd and opens the 8th, 15th and 29th. Holidays were
        // tested before, so one on a working Saturday still closes it; Sundays go on to the
        // weekend rule.
        if (s.country == kCountryMalaysia && a.today.weekday == kSaturday) {
            const int d = a.today.day;
            return (d >= 1 && d <= 7) || (d >= 22 && d <= 28) ? 0 : 1;
        }
    }
    return WeekendRule(a.today);
}

// Strictly after the given day, even if that is itself a trading day; 0 for no date or when the
// search finds nothing.
DateSerial Cal_NextTradingDay(const Qsip* record, DateSerial day) {
    if (day == 0) return 0;
    return Search(record, day, 1, false);
}

DateSerial Cal_PrevTradingDay(const Qsip* record, DateSerial day) {
    if (day == 0) return 0;
    return Search(record, day, -1, false);
}

// Begins with the first of the month itself. The search is not bound to the month, so if every day
// of it were closed the result could lie in the next one.
DateSerial Cal_FirstTradingDayOfMonth(const Qsip* record, DateSerial day) {
    const DateSerial first = Date_FirstOfMonth(day);
    if (first == 0) return 0;
    return Search(record, first, 1, true);
}

// Searches backwards from the last day of the month, that day included.
DateSerial Cal_LastTradingDayOfMonth(const Qsip* record, DateSerial day) {
    const DateSerial last = Date_LastOfMonth(day);
    if (last == 0) return 0;
    return Search(record, last, -1, true);
}

// The basis selects the count: 0 calendar days, 1 trading days, 2 months of 30 days with special
// treatment of the end of February, 3 calendar days less a leap day, 4 months of 30 days with both
// ends cut to 30. The dates are put in order first, so swapping them changes nothing. An unknown
// basis gives -1, which no date can cause by being missing.
int Cal_CountDays(const Qsip* record, DateSerial date1, DateSerial date2, int basis) {
    if (basis < 0 || basis > 4) return -1;
    const DateSerial start = date1 < date2 ? date1 : date2;
    const DateSerial end = date1 < date2 ? date2 : date1;
    if (basis == 0) return end - start;
    if (basis == 3) {
        // Equal dates are answered first, so that a leap day is never taken off a span of zero.
        if (start == end) return 0;
        return end - start - (Date_SpansLeapDay(start, end) ? 1 : 0);
    }
    // The other bases need real dates: a missing date counts no days.
    if (start == 0 || end == 0) return 0;
    if (basis == 1) {
        // The two end dates count as one day together if either is a trading day, and the loop
        // adds the days strictly between. Monday to Friday of a week without holidays gives 1 + 3
        // = 4, Friday to the next Monday gives 1.
        int count = Cal_IsTradingDay(record, start) || Cal_IsTradingDay(record, end) ? 1 : 0;
        for (DateSerial d = start + 1; d < end; ++d) count += Cal_IsTradingDay(record, d);
        return count;
    }
    const Day a = MakeDay(start);
    const Day b = MakeDay(end);
    if (!a.valid || !b.valid) return 0;
    int d1 = a.day;
    int d2 = b.day;
    if (basis == 2) {
        // The end of February counts as day 30, for the later date only if the earlier one is a
        // February end too. From 28 February 2022 to 28 February 2023 this gives 360; without
        // raising both it would be 358.
        if (a.month == 2 && Date_IsMonthEnd(start)) {
            d1 = 30;
            if (b.month == 2 && Date_IsMonthEnd(end)) d2 = 30;
        }
        // Has to follow the February step, which may have raised d1 to 30. A later date on the
        // 31st is cut only when the earlier one is at 30 or 31: 29 January to 31 March gives 60 +
        // 2 = 62.
        if (d2 == 31 && d1 >= 30) d2 = 30;
        if (d1 == 31) d1 = 30;
    } else {
        // Here each end is cut on its own, so 29 January to 31 March gives 60 + 1 = 61, and the
        // end of February keeps its real day number.
        if (d1 == 31) d1 = 30;
        if (d2 == 31) d2 = 30;
    }
    return ((b.year - a.year) * 12 + b.month - a.month) * 30 + d2 - d1;
}
