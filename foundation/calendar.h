// Trading-day calendar: whether a security's market is open on a day, the neighbouring trading
// days, and day counts between dates.
//
// A day is closed, in this order of decision, by the user's overrides (settings section
// "Holidays", keys "mm/dd/yyyy[.source][.type]" or "mm/dd/yyyy[.country][.type]", value TRUE or
// Yes for open), by an exchange named in the record's source (New York/NASDAQ, Berlin,
// Frankfurt, Euronext), by the holidays of the United States, Canada and eighteen other
// countries (chosen by the record's country or currency), by Malaysia's Saturday rule and by the
// weekend. The record may be null: only the overrides of the bare date and the weekend apply.
// Easter days are known for 1900 to 2099, Lunar New Year for 1980 to 2030.
//
// The neighbour searches look at most kCalSearchDays days away and answer 0 when no trading day
// is found there (also for date 0). No state of its own; the overrides are read on every test.
#pragma once

#include "foundation/dates.h"

struct Qsip;

// How far the neighbour searches look (about ten years).
inline constexpr int kCalSearchDays = 3660;

// 1 when the record's market is open on day, 0 when it is closed (also for day 0 and for a
// serial outside the years 1 to 9999).
int Cal_IsTradingDay(const Qsip* record, DateSerial day);
// The first trading day after day; 0 when none within kCalSearchDays or for day 0.
DateSerial Cal_NextTradingDay(const Qsip* record, DateSerial day);
// The last trading day before day; 0 when none within kCalSearchDays or for day 0.
DateSerial Cal_PrevTradingDay(const Qsip* record, DateSerial day);
// The first trading day on or after the 1st of day's month; 0 when none or for day 0.
DateSerial Cal_FirstTradingDayOfMonth(const Qsip* record, DateSerial day);
// The last trading day on or before the last day of day's month; 0 when none or for day 0.
DateSerial Cal_LastTradingDayOfMonth(const Qsip* record, DateSerial day);
// Days between two dates in either order by basis: 0 actual, 1 trading days, 2 30/360 (US
// February rule), 3 actual without a 29 February, 4 30E/360; -1 for another basis. Bases 1, 2
// and 4 give 0 when either date is 0.
int Cal_CountDays(const Qsip* record, DateSerial date1, DateSerial date2, int basis);
