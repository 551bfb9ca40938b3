/*
 * Turns calendar dates into day serials and back, and converts serials to and from text. Parts go
 * through SerialOf, which carries months over, shifts the year by whole 400-year cycles and
 * applies an integer formula; PartsOf runs the same way backwards. Checked stands between SerialOf
 * and every returned serial, so a result beyond the supported years becomes 0. Date_Parse first
 * cuts the text into Pieces by layout and then takes the same path. The only state kept is the
 * record of Date_ToParts, one for each thread.
 */
#include "foundation/dates.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/clock.h"

namespace {

// Years 1 to 9999: 0001-01-01 and 9999-12-31.
constexpr std::int64_t kFirstSerial = -278574;
constexpr std::int64_t kLastSerial = 3373484;

// Days of 400 Gregorian years: shifting by whole cycles keeps month and day, so the day-number
// formulas below only ever see years near 2000, where their integer arithmetic is exact.
constexpr std::int64_t kCycleDays = 146097;
constexpr std::int64_t kCycleYears = 400;
// 1 January 2000, the start of the cycle PartsOf shifts into: its formula then sees only serials
// 451545 to 597641, the years 2000 to 2399.
constexpr std::int64_t kSerial2000 = 451545;

// Parse work buffer and the copy of code 11 without blanks.
constexpr std::size_t kParseMax = 67;
// Counts the text of layout 11 after its blanks are gone, whereas kParseMax counts them too.
constexpr std::size_t kPiecesMax = 55;

// Numbers read from text stop growing here: far beyond any date, far below int64 overflow.
constexpr std::int64_t kNumberCap = 1'000'000'000'000;

constexpr std::size_t kFormatSize = 72;

// The value, 0 to 10^width - 1, as width digits with leading zeros (as "%0*d" writes it).
void PutDigits(char* out, int value, int width) {
    // Fills from the right and writes no terminator; a value wider than width would lose its
    // leading digits.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Division in C++ cuts toward zero, so a negative quotient with a remainder is lowered by one.
    // FloorDiv(-1, 12) is -1 and FloorMod(-1, 12) is 11, which is how month 0 becomes December of
    // the year before.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}

struct Ymd {
    std::int64_t year;
    int month;
    int day;
};

// Fliegel and Van Flandern, 2,000,000 folded into the constant; month 1 to 12, year near 2000.
std::int64_t FormulaSerial(std::int64_t year, std::int64_t month, std::int64_t day) {
    // k is -1 for January and February and 0 from March on, so these two months count with the
    // year before and a leap day falls at the end of the counted year. This relies on division
    // cutting toward zero: -12 / 12 is -1, but -11 / 12 is 0.
    const std::int64_t k = (month - 14) / 12;
    return day + ((month - 14) % 12 * 367 + 4404) / 12 + ((year + k + 4800) * 1461) / 4 -
           (((year + k + 4900) / 100) * 3) / 4 - 2032075;
}

// The inverse formula of the same authors; serial near 2000.
Ymd FormulaParts(std::int64_t serial) {
    // Traced for 451545: n is 68, l becomes 36465, i is 99, l becomes 337, j is 11 and day is 1. j
    // counts March as 1, so 11 is January; l is then 1, which takes the month back by 12 and the
    // year forward by one, giving 1 January 2000.
    std::int64_t l = serial + 2068569;
    const std::int64_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const std::int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const std::int64_t j = 80 * l / 2447;
    const std::int64_t day = l - 2447 * j / 80;
    l = j / 11;
    const std::int64_t month = j + 2 - 12 * l;
    const std::int64_t year = 100 * (n - 49) + i + l;
    return Ymd{year, static_cast<int>(month), static_cast<int>(day)};
}

// Serial of any month (carried into 1 to 12) and day, exact for every year.
std::int64_t SerialOf(std::int64_t year, std::int64_t month, std::int64_t day) {
    // The year must take the carry before the month is reduced. The day needs no carry, since the
    // formula simply adds it: 32 January gives the serial of 1 February.
    year += FloorDiv(month - 1, 12);
    month = FloorMod(month - 1, 12) + 1;
    // For 1900 cycles is -1: the formula works on the year 2300, and 146097 days are taken off
    // again.
    const std::int64_t cycles = FloorDiv(year - 2000, kCycleYears);
    return FormulaSerial(year - cycles * kCycleYears, month, day) + cycles * kCycleDays;
}

Ymd PartsOf(std::int64_t serial) {
    const std::int64_t cycles = FloorDiv(serial - kSerial2000, kCycleDays);
    Ymd ymd = FormulaParts(serial - cycles * kCycleDays);
    ymd.year += cycles * kCycleYears;
    return ymd;
}

bool InRange(std::int64_t serial) {
    return serial >= kFirstSerial && serial <= kLastSerial;
}

// The serial, or 0 outside years 1 to 9999.
DateSerial Checked(std::int64_t serial) {
    // The range is compared in 64 bits before the cast, so a far-off result cannot wrap into a
    // plausible serial.
    return InRange(serial) ? static_cast<DateSerial>(serial) : 0;
}

bool IsLeap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(std::int64_t year, std::int64_t month) {
    // The carry reaches the year before the leap test: month 14 of 2023 is February 2024 and has
    // 29 days.
    year += FloorDiv(month - 1, 12);
    month = FloorMod(month - 1, 12) + 1;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeap(year)) return 29;
    return kDays[month - 1];
}

std::int64_t ExpandedYear(std::int64_t year) {
    // A negative year passes unchanged, which lets the -1 of TwoDigitsAt reach the check in
    // Date_Parse. 49 gives 2049, 50 gives 1950.
    if (year < 0 || year >= 100) return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    // An empty text counts as all digits; the length tests that go with this one refuse it.
    for (const char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// The decimal number that begins in the field (leading blanks skipped, up to the first
// non-digit); 0 when there is none.
std::int64_t NumberIn(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    std::int64_t value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > kNumberCap) value = kNumberCap;
    }
    return value;
}

std::int64_t NumberAt(std::string_view text, std::size_t pos, std::size_t count) {
    // substr cuts count to what is left, so a caller may pass the whole length to mean the rest of
    // the text. pos must not lie beyond the end, or substr throws.
    return NumberIn(text.substr(pos, count));
}

// Two characters that must both be digits; -1 otherwise (refused as a part below 1).
std::int64_t TwoDigitsAt(std::string_view text, std::size_t pos) {
    // Both positions are read without a bounds check, so the caller has to test the length first.
    if (!IsDigit(text[pos]) || !IsDigit(text[pos + 1])) return -1;
    return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

struct Pieces {
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t year = 0;
};

// m/d/y: blanks dropped, split at '-' and '/'; empty pieces count (and read as 0).
bool ReadPiecesMDY(std::string_view text, Pieces* out) {
    std::string copy;
    for (const char c : text) {
        if (c != ' ' && c != '\t') copy.push_back(c);
    }
    if (copy.size() > kPiecesMax) return false;
    std::int64_t values[3] = {0, 0, 0};
    std::size_t count = 0;
    std::size_t start = 0;
    // The loop stops at the third piece, and text after a third separator is ignored. On a last
    // piece end is npos, and substr cuts the huge count to the rest. "3/4/" has an empty third
    // piece, which reads as 0 and expands to 2000.
    while (count < 3) {
        const std::size_t end = copy.find_first_of("-/", start);
        values[count++] = NumberIn(std::string_view(copy).substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (count < 3) return false;
    *out = Pieces{values[0], values[1], ExpandedYear(values[2])};
    return true;
}

// Reads the parts of a fixed layout; false when the text does not fit it.
bool ReadPieces(std::string_view text, int layout, Pieces* out) {
    const std::size_t len = text.size();
    const bool digits = AllDigits(text);
    Pieces p;
    // Each layout read by position tests the length before it reads. Separators are not looked at,
    // so any character may stand between the parts. Four-digit years stay as written: "03050024"
    // as mmddyyyy is the year 24, while two-digit years go through ExpandedYear.
    switch (layout) {
        case kDateMmddyyyy:
            if (!digits || len != 8) return false;
            p = {TwoDigitsAt(text, 0), TwoDigitsAt(text, 2), NumberAt(text, 4, len)};
            break;
        case kDateYymmdd:
            if (!digits || len != 6) return false;
            p = {TwoDigitsAt(text, 2), NumberAt(text, 4, len), ExpandedYear(TwoDigitsAt(text, 0))};
            break;
        case kDateYyyymmdd:
            if (!digits || len != 8) return false;
            p = {NumberAt(text, 4, 2), NumberAt(text, 6, 2), NumberAt(text, 0, 4)};
            break;
        case kDateDigits:
            if (len == 8) return ReadPieces(text, kDateYyyymmdd, out);
            if (len == 6) return ReadPieces(text, kDateYymmdd, out);
            return false;
        case kDateMmDdYyyy:
            if (len != 10) return false;
            p = {NumberAt(text, 0, 2), NumberAt(text, 3, 2), NumberAt(text, 6, len)};
            break;
        case kDateYymm:
            // The layout carries no day: the 1st of the month.
            if (!digits || len != 4) return false;
            p = {TwoDigitsAt(text, 2), 1, ExpandedYear(TwoDigitsAt(text, 0))};
            break;
        case kDateMmddyy:
            if (!digits || len != 6) return false;
            p = {TwoDigitsAt(text, 0), TwoDigitsAt(text, 2), ExpandedYear(TwoDigitsAt(text, 4))};
            break;
        case kDateYyMmDd:
            if (len != 8) return false;
            p = {TwoDigitsAt(text, 3), TwoDigitsAt(text, 6), ExpandedYear(TwoDigitsAt(text, 0))};
            break;
        case kDateMDY:
            return ReadPiecesMDY(text, out);
        case kDateYyyyMmDdAny:
            if (len != 10) return false;
            p = {NumberAt(text, 5, 2), NumberAt(text, 8, 2), NumberAt(text, 0, 4)};
            break;
        default:
            return false;
    }
    *out = p;
    return true;
}

}  // namespace

DateSerial Date_FromParts(const DateParts* parts) {
    if (parts == nullptr) return 0;
    return Checked(SerialOf(parts->year, parts->month, parts->day));
}

DateParts* Date_ToParts(DateSerial serial) {
    thread_local DateParts record{};
    if (serial == 0) return nullptr;
    // The range is not checked here: a serial beyond the year 9999 still gives its parts, whereas
    // Date_Format gives an empty text for it.
    const Ymd ymd = PartsOf(serial);
    // Every int32 serial lies within about 5.9 million years, so the year fits.
    record = DateParts{ymd.month, ymd.day, static_cast<std::int32_t>(ymd.year)};
    return &record;
}

int Date_Weekday(DateSerial serial) {
    // 451545, a Saturday, becomes 451541, which leaves 6 when divided by 7. Widening first keeps
    // the subtraction from overflowing at the lowest serial, and FloorMod keeps the result within
    // 0 to 6 for negative values. Serial 0 is not singled out and gives 3.
    return static_cast<int>(FloorMod(static_cast<std::int64_t>(serial) - 4, 7));
}

int Date_IsWeekend(DateSerial serial) {
    const int weekday = Date_Weekday(serial);
    return (weekday == 0 || weekday == 6) ? 1 : 0;
}

int Date_DaysInMonth(int year, int month) {
    return DaysIn(year, month);
}

int Date_IsMonthEnd(DateSerial serial) {
    if (serial == 0) return 0;
    const Ymd ymd = PartsOf(serial);
    return ymd.day == DaysIn(ymd.year, ymd.month) ? 1 : 0;
}

DateSerial Date_FirstOfMonth(DateSerial serial) {
    if (serial == 0) return 0;
    const Ymd ymd = PartsOf(serial);
    return Checked(SerialOf(ymd.year, ymd.month, 1));
}

DateSerial Date_LastOfMonth(DateSerial serial) {
    if (serial == 0) return 0;
    const Ymd ymd = PartsOf(serial);
    return Checked(SerialOf(ymd.year, ymd.month, DaysIn(ymd.year, ymd.month)));
}

DateSerial Date_AddMonths(DateSerial serial, int months, bool keep_month_end) {
    if (serial == 0) return 0;
    const Ymd ymd = PartsOf(serial);
    // The sum is made in 64 bits so that a large months cannot overflow it. From March, -3 gives a
    // total of 0: the year drops by one and the month is 12.
    const std::int64_t total = ymd.month + static_cast<std::int64_t>(months);
    const std::int64_t year = ymd.year + FloorDiv(total - 1, 12);
    const std::int64_t month = FloorMod(total - 1, 12) + 1;
    const int length = DaysIn(year, month);
    int day = ymd.day;
    // The month-end test looks at the source month, the cut after it at the target month. 29
    // February 2024 plus one month is 31 March with keep_month_end and 29 March without.
    if (keep_month_end && day == DaysIn(ymd.year, ymd.month)) day = length;
    if (day > length) day = length;
    return Checked(SerialOf(year, month, day));
}

DateSerial Date_AddHalfYear(DateSerial serial) {
    return Date_AddMonths(serial, 6, false);
}

int Date_SpansLeapDay(DateSerial start, DateSerial end) {
    if (start == 0 || end == 0) return 0;
    // Only the end's year is looked at: from January 2024 to March 2025 the answer is 0, because
    // 2025 has no leap day.
    const Ymd ymd = PartsOf(end);
    if (!IsLeap(ymd.year)) return 0;
    const std::int64_t leap_day = SerialOf(ymd.year, 2, 29);
    return (leap_day > start && leap_day <= end) ? 1 : 0;
}

DateSerial Date_Today() {
    return Date_FromTime(Clock_Now());
}

DateSerial Date_FromTime(std::int64_t seconds) {
    if (seconds == 0) return 0;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Comparing after the cast catches seconds that a narrower time_t cannot hold.
    if (static_cast<std::int64_t>(t) != seconds || !Clock_LocalTime(t, &local)) return 0;
    // tm counts its years from 1900 and its months from 0.
    return Checked(
        SerialOf(static_cast<std::int64_t>(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday));
}

const char* Date_MonthName(int month) {
    static constexpr const char* kNames[12] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    if (month < 1 || month > 12) return "";
    return kNames[month - 1];
}

void Date_ExpandYear(DateParts* parts) {
    if (parts == nullptr) return;
    parts->year = static_cast<std::int32_t>(ExpandedYear(parts->year));
}

std::string Date_Format(DateSerial serial, int layout) {
    char buffer[kFormatSize];
    buffer[0] = '\0';
    // The range test also limits the year to four digits, which PutDigits and the fixed columns
    // need.
    if (serial == 0 || !InRange(serial)) return buffer;
    const Ymd ymd = PartsOf(serial);
    const int y = static_cast<int>(ymd.year);
    // The century is lost here: 2050 written as yymmdd reads back as 1950.
    const int yy = y % 100;
    const int m = ymd.month;
    const int d = ymd.day;
    char* b = buffer;
    const std::size_t n = sizeof buffer;
    switch (layout) {
        case kDateMmddyyyy:
            std::snprintf(b, n, "%02d%02d%04d", m, d, y);
            break;
        case kDateYymmdd:
            std::snprintf(b, n, "%02d%02d%02d", yy, m, d);
            break;
        case kDateYyyymmdd:
            // The form every saved file writes for each date: digits without printf.
            PutDigits(b, y, 4);
            PutDigits(b + 4, m, 2);
            PutDigits(b + 6, d, 2);
            b[8] = '\0';
            break;
        case kDateMmDdYyyy:
            std::snprintf(b, n, "%02d/%02d/%04d", m, d, y);
            break;
        case kDateMmDdYy:
            std::snprintf(b, n, "%02d/%02d/%02d", m, d, yy);
            break;
        case kDateMmYyyy:
            std::snprintf(b, n, "%02d/%04d", m, y);
            break;
        case kDateYymm:
            std::snprintf(b, n, "%02d%02d", yy, m);
            break;
        case kDateDd:
            std::snprintf(b, n, "%02d", d);
            break;
        case kDateMDY:
            // The year is not padded, so 7 March 2005 becomes "3/7/5"; ReadPiecesMDY expands the 5
            // to 2005 again.
            std::snprintf(b, n, "%d/%d/%d", m, d, yy);
            break;
        case kDateMmDd:
            std::snprintf(b, n, "%02d/%02d", m, d);
            break;
        case kDateYyyymm:
            std::snprintf(b, n, "%04d%02d", y, m);
            break;
        case kDateYyyy:
            std::snprintf(b, n, "%04d", y);
            break;
        case kDateMmdd:
            std::snprintf(b, n, "%02d%02d", m, d);
            break;
        case kDateYyyyMmDdSlash:
            std::snprintf(b, n, "%04d/%02d/%02d", y, m, d);
            break;
        case kDateIso:
            std::snprintf(b, n, "%04d-%02d-%02d", y, m, d);
            break;
        default:
            break;
    }
    return buffer;
}

DateSerial Date_Parse(const char* text, int layout) {
    if (text == nullptr || text[0] == '\0') return 0;
    // Never read past the work buffer's length, even to measure.
    const std::size_t len = strnlen(text, kParseMax + 1);
    if (len > kParseMax) return 0;
    Pieces p;
    if (!ReadPieces(std::string_view(text, len), layout, &p)) return 0;
    // Only the lower bounds are tested. 30 February 2023 is carried to 2 March by SerialOf, and a
    // part as large as kNumberCap lands outside the range, where Checked refuses it.
    if (p.month < 1 || p.day < 1 || p.year < 1) return 0;
    return Checked(SerialOf(p.year, p.month, p.day));
}
