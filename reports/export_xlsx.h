// The valuation report as a one-sheet Excel workbook (export types 4 and 5, and the print
// preview's Excel button): heading block, column headings repeated on every printed page, one
// block of lines per lot, the totals and the disclaimers.
//
// The full layout mirrors the printed report line by line; the simple layout puts each row on
// one line. Every text is a string cell (never a formula) in UTF-8.
// Threads: one export at a time (reports/export_file.h).
#pragma once

#include "engine/report_types.h"
#include "foundation/status.h"

struct Portfolio;

// Writes the workbook of the portfolio for report type 0 to 6 to path (a new file; replacing an
// existing one safely is Export_WriteFile's part). full: 1 the full layout, 0 the simple one.
// 0; -202 for a report type outside 0 to 6, a null argument or a workbook that cannot be
// started; -2 with "Could not open Excel file to write data" when the file cannot be created,
// or with the library's text for another failure of the write; a negative status of the report
// dates unchanged.
[[nodiscard]] StatusCode Export_WriteXlsx(const char* path, Portfolio* portfolio,
                                          ReportType report_type, int full);
