/*
 * Checks how a masked date text becomes a serial when today is passed in, so the results do not
 * depend on the clock. Blank or zero parts are filled in from today, and a day past the month's
 * end is pulled back to it instead of carried over. A text with nothing filled in, or null, gives
 * 0.
 */
#include "foundation/date_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// DateParts lists month, day, year, so the arguments are reordered here; the compiler would not
// notice a mix-up of three ints.
DateSerial Ymd(int year, int month, int day) {
    const DateParts parts{month, day, year};
    return Date_FromParts(&parts);
}

struct Row {
    const char* name;
    const char* text;
    DateSerial expected;
};

TEST(DateEntry, ReadsTypedTexts) {
    // Today is 2023-06-15 for every row.
    const DateSerial today = Ymd(2023, 6, 15);
    // A missing year becomes this year, or last year if that would fall after today: 07/04 is past
    // 2023-06-15, so it gives 2022, while 06/15 stays in 2023. Two-digit 50 means 2050 here,
    // whereas Date_ExpandYear makes it 1950.
    const Row rows[] = {
        {"full date", "05/13/2023", Ymd(2023, 5, 13)},
        {"day and month swapped", "13/05/2023", Ymd(2023, 5, 13)},
        {"both above twelve stay and clamp", "13/14/2023", Ymd(2023, 12, 14)},
        {"day past month end", "02/30/2023", Ymd(2023, 2, 28)},
        {"leap day kept", "02/29/2024", Ymd(2024, 2, 29)},
        {"leap day clamped", "02/29/2023", Ymd(2023, 2, 28)},
        {"missing year before today", "03/04/____", Ymd(2023, 3, 4)},
        {"missing year after today", "07/04/____", Ymd(2022, 7, 4)},
        {"missing year is today", "06/15/____", Ymd(2023, 6, 15)},
        {"two-digit 49", "01/01/49__", Ymd(2049, 1, 1)},
        {"two-digit 50", "01/01/50__", Ymd(2050, 1, 1)},
        {"two-digit 51", "01/01/51__", Ymd(1951, 1, 1)},
        {"year 00 prompt", "01/01/00__", Ymd(2000, 1, 1)},
        {"year 0000 is missing", "01/01/0000", Ymd(2023, 1, 1)},
        {"missing month", "__/10/2020", Ymd(2020, 6, 10)},
        {"missing day", "09/__/2020", Ymd(2020, 9, 15)},
        {"month 00 missing", "00/10/2020", Ymd(2020, 6, 10)},
        {"one digit month", "3_/04/2021", Ymd(2021, 3, 4)},
        {"empty mask", "__/__/____", 0},
        {"empty text", "", 0},
        {"all zero", "00/00/0000", 0},
        {"month 99 clamps", "99/20/2020", Ymd(2020, 12, 20)},
        {"short text year only missing", "12/31", Ymd(2022, 12, 31)},
    };
    for (const Row& row : rows) {
        const DateSerial got = DateEntry_ToSerialAt(row.text, today);
        EXPECT_EQ(got, row.expected)
            << row.name << ": \"" << row.text << "\" gave " << Date_Format(got, kDateIso)
            << ", expected " << Date_Format(row.expected, kDateIso);
    }
}

TEST(DateEntry, NullIsNoDate) {
    EXPECT_EQ(DateEntry_ToSerialAt(nullptr, Ymd(2023, 6, 15)), 0);
}

}  // namespace
