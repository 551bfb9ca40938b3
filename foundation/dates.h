// Day-serial dates: every date of the system is a DateSerial.
//
// Day serial = Julian day number - 2,000,000 (1 January 2000 is 451545); 0 means no date, and
// every function gives 0 or an empty text for it. Consecutive days differ by 1. The calendar is
// the proleptic Gregorian one; serials are exact for 0001-01-01 (-278,574) to 9999-12-31
// (3,373,484), and a date outside those years is refused as 0.
//
// Date_ToParts hands back a record that belongs to the calling thread and stays valid until
// its next call.
#pragma once

#include <cstdint>
#include <string>

using DateSerial = std::int32_t;

// Calendar parts in this order; Date_FromParts carries out-of-range months and days over.
struct DateParts {
    std::int32_t month;  // 1 to 12
    std::int32_t day;    // 1 to 31
    std::int32_t year;   // four digits
};

// Layout codes of Date_Format and Date_Parse. Codes 3, 9, 10 and 14 only parse; 5, 6, 8, 12,
// 13 and 15 to 18 only format.
enum DateLayout : int {
    kDateMmddyyyy = 0,        // mmddyyyy
    kDateYymmdd = 1,          // yymmdd
    kDateYyyymmdd = 2,        // yyyymmdd
    kDateDigits = 3,          // parse: yyyymmdd or yymmdd by length
    kDateMmDdYyyy = 4,        // mm/dd/yyyy (parse: any separators)
    kDateMmDdYy = 5,          // mm/dd/yy
    kDateMmYyyy = 6,          // mm/yyyy
    kDateYymm = 7,            // yymm
    kDateDd = 8,              // dd
    kDateMmddyy = 9,          // parse: mmddyy
    kDateYyMmDd = 10,         // parse: yy?mm?dd
    kDateMDY = 11,            // m/d/yy (parse: pieces split at '-' and '/')
    kDateMmDd = 12,           // mm/dd
    kDateYyyymm = 13,         // yyyymm
    kDateYyyyMmDdAny = 14,    // parse: yyyy?mm?dd
    kDateYyyy = 15,           // yyyy
    kDateMmdd = 16,           // mmdd
    kDateYyyyMmDdSlash = 17,  // yyyy/mm/dd
    kDateIso = 18,            // yyyy-mm-dd
};

// The serial of the parts, months up to any value and days carried over (month 0 is December of
// the year before, day 0 the last day of the month before); 0 for null or a date outside years
// 1 to 9999.
DateSerial Date_FromParts(const DateParts* parts);

// The parts of a serial in the calling thread's record (overwritten by its next call; the caller
// may change it and pass it to Date_FromParts); null for 0.
DateParts* Date_ToParts(DateSerial serial);

// 0 Sunday, 1 Monday to 6 Saturday.
int Date_Weekday(DateSerial serial);

// 1 for Saturday and Sunday, else 0.
int Date_IsWeekend(DateSerial serial);

// Days of the month, the month carried over as Date_FromParts carries it.
int Date_DaysInMonth(int year, int month);

// 1 when the next day lies in another month; 0 otherwise and for 0.
int Date_IsMonthEnd(DateSerial serial);

// The 1st of the serial's month; 0 for 0.
DateSerial Date_FirstOfMonth(DateSerial serial);

// The last day of the serial's month; 0 for 0.
DateSerial Date_LastOfMonth(DateSerial serial);

// Months calendar months later (earlier when negative), the day cut to the target month's
// length; with keep_month_end a month's last day goes to the target's last day. 0 for 0 and for
// a result outside years 1 to 9999.
DateSerial Date_AddMonths(DateSerial serial, int months, bool keep_month_end);

// Six months later, the day cut to the target month's length; 0 for 0.
DateSerial Date_AddHalfYear(DateSerial serial);

// 1 when 29 February of the end's year lies after start and on or before end; else 0 (also for
// equal dates and for 0).
int Date_SpansLeapDay(DateSerial start, DateSerial end);

// Today's local date (through Clock_Now); 0 when the clock cannot be converted.
DateSerial Date_Today();

// The local date of a time in seconds since 1970; 0 for 0 or a time that cannot be converted.
DateSerial Date_FromTime(std::int64_t seconds);

// "January" to "December" for 1 to 12, "" otherwise; a constant text.
const char* Date_MonthName(int month);

// A year 0 to 99 becomes 20yy below 50 and 19yy from 50; other years and null stay as they are.
void Date_ExpandYear(DateParts* parts);

// The text of a serial in a layout; "" for 0, for a serial outside years 1 to 9999 and for a
// code that does not format.
std::string Date_Format(DateSerial serial, int layout);

// The serial a text gives in a layout; 0 for null, empty, over-long (above 67 characters) or
// malformed text, a part below 1, a date outside years 1 to 9999 or a code that does not parse.
// Days and months beyond their range carry over. The text is not changed.
DateSerial Date_Parse(const char* text, int layout);
