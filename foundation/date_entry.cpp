/*
 * Reads a partly filled date mask into a day serial. Each part is taken by its position, missing
 * parts come from the reference day, and month and day are cut to valid values last, because the
 * length of February depends on the final year. DateEntry_ToSerialAt does the work;
 * DateEntry_ToSerial gives it today's date.
 */
#include "foundation/date_entry.h"

#include <string_view>

namespace {

// The digits of text[from, from + length), prompts and anything else skipped; -1 when there
// are none.
int PartValue(std::string_view text, size_t from, size_t length) {
    int value = -1;
    for (size_t i = from; i < from + length && i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') continue;
        value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
    return value;
}

}  // namespace

DateSerial DateEntry_ToSerialAt(const char* text, DateSerial today) {
    const std::string_view view = text ? std::string_view(text) : std::string_view();
    int month = PartValue(view, 0, 2);
    int day = PartValue(view, 3, 2);
    int year = PartValue(view, 6, 4);
    // PartValue gives 0 for "00__" just as for "0000", so only the raw text tells the year 2000
    // from a missing one.
    const bool year_2000 = view.size() >= 10 && view.substr(6, 4) == "00__";
    if (month <= 0) month = 0;
    if (day <= 0) day = 0;
    if (year <= 0) year = year_2000 ? 2000 : 0;
    if (month == 0 && day == 0 && year == 0) return 0;

    if (month >= 13 && day != 0 && day <= 12) {
        const int swap = month;
        month = day;
        day = swap;
    }
    const DateParts* today_parts = Date_ToParts(today);
    const DateParts now = today_parts ? *today_parts : DateParts{1, 1, 2000};
    if (month == 0) month = now.month;
    if (day == 0) day = now.day;
    if (year == 0) {
        // With 10 March 2024 as today, 03/11 becomes 2023 and 03/10 stays 2024.
        const bool after_today = month > now.month || (month == now.month && day > now.day);
        year = after_today ? now.year - 1 : now.year;
    }
    // The turn differs from ExpandedYear in dates.cpp: 50 is 2050 here and 1950 there.
    if (year <= 50)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    if (month > 12) month = 12;
    const int days = Date_DaysInMonth(year, month);
    if (day > days) day = days;
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

DateSerial DateEntry_ToSerial(const char* text) {
    return DateEntry_ToSerialAt(text, Date_Today());
}
