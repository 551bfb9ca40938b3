// The names reports give the report types: type names and layout suffixes.
//
// Report types are the ReportType codes of engine/report_types.h (whose date names and titles
// the portfolio file uses). Every text returned is a constant.
#pragma once

#include "engine/report_types.h"

// "Date of Death", "Alternate Date", "Distribution Date", "Appraisal Date", "Cost Basis",
// "Date of Gift", "Date of Death with Close" for 0 to 6; "Unknown" for any other type.
const char* Report_GetTypeName(ReportType type);

// The layout key suffix ".Dod", ".Alt", ".Dst", ".Apr", ".Cst", ".Gft", ".Dod.Close" for 0 to
// 6; "" for any other type.
const char* Report_GetKindSuffix(ReportType type);
