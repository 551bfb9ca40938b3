// Dates typed into a date field: the text of the mask "##/##/####" (month, day, year) with '_'
// prompts, read leniently into a day serial.
//
// Month from positions 0-1, day from 3-4, year from 6-9; prompts skipped; a part whose digits
// give 0 is missing (a year part "00__" means 2000). No part at all: 0. Month 13+ with day 12 or
// less: swapped. Missing month or day: today's; missing year: this year, or last year when the
// month and day lie after today. Years 1-50 are 20yy, 51-99 19yy. The month is clamped to 1-12,
// the day to the month's days.
#pragma once

#include "foundation/dates.h"

// The serial of text with today as the reference; 0 for no date. Null text is no date.
DateSerial DateEntry_ToSerialAt(const char* text, DateSerial today);

// The same with Date_Today().
DateSerial DateEntry_ToSerial(const char* text);
