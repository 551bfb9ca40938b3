// Display names of the enumerated settings of the valuation programs, and the report layouts a
// user can choose. The name lists are static and null-terminated; a name's code is its
// position.
#pragma once

#include <string>
#include <vector>

// "Output"/"Bill To" (stored as the code): "None", "Printer", "Screen", "Printer and Screen".
const char* const* Opt_BillToNames();

// "Input"/"Bad Cusip Bell", "Duplicate Cusip Bell", "User Cusip Bell" (stored as the code):
// "None", "Attention", "Warning".
const char* const* Opt_BellNames();

// "Billing"/"Passthrough" (stored as the name): "None", "Filename", "Name", "Account",
// "Name, Account, Date, Report Type", "Custom".
const char* const* Opt_PassthroughNames();

// "Calc"/"Mortgage Input" (stored as the code): "Input Face Amount", "Input Remaining Principal".
const char* const* Opt_MortgageInputNames();

// "Calc"/"Full Coupon" (stored as the code): "Amount", "Comment".
const char* const* Opt_FullCouponNames();

// "Calc"/"Trust Fund Days" (stored as the code): "Actual Days", "Trading Days".
const char* const* Opt_TrustFundDayNames();

// "Calc"/"Extra Day Accrual" (stored as the code): "Default", "Extra Day".
const char* const* Opt_ExtraDayNames();

// "Input"/"Read Field" (stored as the name): "Identifier and Shares", "Identifier", "Shares".
const char* const* Opt_ReadFieldNames();

// "Input"/"Read Speed" (stored as the name): "Slow", "Default", "Fast", "Faster".
const char* const* Opt_ReadSpeedNames();

// The speaking rate of a "Read Speed" name, compared with case: -3, 0, 3, 6; 0 for any other
// text or null.
int Opt_ReadSpeedValue(const char* name);

// Most layouts Opt_ListReportDrivers lists.
inline constexpr int kOptMaxReportDrivers = 49;

// The report layout names: of every settings section (main layer in order, then the user
// layer's new ones) named "Report." (with case) followed by a name without a further dot, that
// name; at most kOptMaxReportDrivers, in the order found. Empty before Setting_Create.
std::vector<std::string> Opt_ListReportDrivers();
