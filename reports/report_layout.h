// Report layouts (report drivers): the settings sections that place every item of a printed
// report, and the look-up of one key through the sections that vary it by report type and by
// IRS mode.
//
// A driver name D selects the section "Report." + D. A key is looked up in the first of
// "Report." + D + T + I, + T, + I, "Report." + D alone, then the same four for the driver
// "136 Columns, Portrait", where T is the report type's suffix (".Dod" ... ".Dod.Close", empty
// for other types) and I is ".Irs" for report types 0, 1, 5 and 6 while "Input"/"IRS" is true.
// Section names longer than 83 characters are never looked up.
//
// While a report is built the resolved values are cached (Report_OpenLayoutCache to
// Report_CloseLayoutCache); one report is built at a time.
#pragma once

#include "engine/report_types.h"

// The value of the key for the driver and report type, or null when no section holds it. A
// cached value stays valid until the cache is closed; an uncached one until the setting is
// written.
const char* Report_GetLayoutValue(const char* driver, ReportType type, const char* key);

// The whole part of the number in the key + ".Y" value times 10 (rows in tenths of lines); 0
// when the value is missing or not a number.
int Report_GetLayoutRow(const char* driver, ReportType type, const char* key);

// "Report"/"Print Driver" when a section "Report." + that name holds at least one key, else
// "136 Columns, Portrait". The text is valid until that setting is written.
const char* Report_GetPrintDriver();

// Opens the cache of resolved values (nothing when it is open).
void Report_OpenLayoutCache();
// Closes the cache and frees its values.
void Report_CloseLayoutCache();
// Number of values the open cache holds; 0 when it is closed.
int Report_LayoutCacheSize();
