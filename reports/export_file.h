// Writing an evaluated portfolio as another program's file: the dispatcher that picks the writer
// of an export type, and the pieces several writers share (XML escape, dividend elements, the
// fixed-width number field). The currency notes are reports/field_fill.h's.
//
// A failed or refused export never costs the user an existing file: the dispatcher checks the
// export and report type first, then the writer fills a temporary file in the target's folder
// that replaces the target only on success.
//
// Threads: the export worker (Port_Export), the user-interface thread of the print preview, or
// the vendor exchange; one export at a time (the field rows keep module-wide state).
#pragma once

#include <string>
#include <vector>

#include "engine/report_types.h"
#include "foundation/status.h"

struct Portfolio;
struct DivItem;

// Writes the portfolio as export type export_type (reports/exchange_types.h) for the report
// type to path, replacing it. extra: the text types 8 and 103 write into every lot record, also
// reported; method: how the export was started, only reported (null counts as ""). skipped and
// its size: the lots type 17 left out (ignored by the others).
// Results: 0; -2 with a stored message ("An account number is required" for Merrill Lynch
// without an account; a file that cannot be written or replaced); -202 for a report type the writer
// does not accept, type 101, an unknown type or a null argument; the writer's own status otherwise.
// Only a success touches path. When Privacy/"Send Usage" is on, one usage report per export that
// got past the account check. The writers: reports/export_text.h, export_xlsx.h, export_xml.h.
[[nodiscard]] StatusCode Export_WriteFile(const char* path, Portfolio* portfolio, int export_type,
                                          ReportType report_type, const char* extra,
                                          const char* method, char* skipped, int skipped_size);

// What the programs tell the user when Export_WriteFile refuses or fails with status: for
// kStatusBadArgument "Exporting <report title>s to <export type> is not supported!", for any
// other status "Could not export portfolio!", a blank and the status text with "!".
std::string Export_FailureText(StatusCode status, ReportType report_type, int export_type);

// True when the writer of the export type accepts the report type.
bool Export_AcceptsReport(int export_type, ReportType report_type);

// The text with "&", "<" and '"' written as entities; nothing else changed (the XML report's
// bytes depend on it). Null counts as "". Valid until the calling thread's next call.
const char* Export_XmlEscape(const char* text);

// A number of the XML report: up to 11 decimals as far as a double holds them (15 significant
// digits), trailing zeros and point dropped, never cut: 12345678901.23 stays whole where
// Num_ToText's 11 characters would give 12345678901.
std::string Export_XmlNumber(double value);

// A code page 1252 text as an XML value: the control characters XML 1.0 cannot carry (below
// 0x20 but tab, line feed and carriage return) dropped, converted to UTF-8, then escaped as
// Export_XmlEscape does. Null counts as "".
std::string Export_XmlText(const char* ansi);

// Appends one "      <dividend .../>" line with CR LF per dividend to out: "ex-date",
// "record-date", "pay-date" (yyyymmdd, when set), "dividend" (11 decimals, always), "currency"
// (ISO code, when the dividend has one), "currency-rate" (when not 0), "note" (Export_XmlText,
// when not empty) and, with_total set, "total" (the dividend's amount for the lot).
void Export_XmlDividends(std::string* out, const std::vector<DivItem>& dividends, bool with_total);

// The value as a field of exactly width characters: as many decimals as fit, left-justified;
// width "#" characters when the integer part does not fit, the width is above 30 or the value's
// magnitude above 1e30. Returns buffer, or null when buffer is null, size is 0 or less, width
// is below 1 or above size - 1.
char* Export_FormatFixed(char* buffer, int size, int width, double value);
