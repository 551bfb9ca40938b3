// The wall clock of the procedural layer.
//
// Every "now" and "today" of the foundation goes through here, so that tests can fix the time
// (testsupport/clock_override.h). Production code cannot change it.
#pragma once

#include <ctime>

// Seconds since 1970 (UTC): the system time, or the time a test fixed.
std::time_t Clock_Now();

// The local broken-down time of t (localtime_r); false when t cannot be converted.
bool Clock_LocalTime(std::time_t t, std::tm* out);
