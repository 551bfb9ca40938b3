// Names of the report types: date names, titles, type names and layout suffixes.
//
// Report types: 0 Date of Death, 1 Alternate Date, 2 Distribution Date, 3 Appraisal Date,
// 4 Cost Basis, 5 Date of Gift, 6 Date of Death with Close, 16 and 17 research for the date of
// death and the alternate date. Every text returned is a constant.
#pragma once

#include "engine/report_type.h"

// "Date of Death" (0, 16), "Alternate Date" (1, 17), "Distribution Date", "Appraisal Date",
// "Basis Date", "Date of Gift", "Date of Death with Close" (2 to 6); "" for any other type.
const char* Report_GetDateName(ReportType type);

// The date name and "Evaluation" (0 to 6) or "Research" (16, 17) joined by one blank; a single
// blank for any other type.
const char* Report_GetTitle(ReportType type);

// The type whose title equals the text exactly (letter case counts); -1 for any other text
// and for null.
ReportType Report_ParseTitle(const char* title);

// "Date of Death", "Alternate Date", "Distribution Date", "Appraisal Date", "Cost Basis",
// "Date of Gift", "Date of Death with Close" for 0 to 6; "Unknown" for any other type.
const char* Report_GetTypeName(ReportType type);

// The layout key suffix ".Dod", ".Alt", ".Dst", ".Apr", ".Cst", ".Gft", ".Dod.Close" for 0 to
// 6; "" for any other type.
const char* Report_GetKindSuffix(ReportType type);
