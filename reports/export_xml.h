// The XML report (export types 18 and 19): an evaluated portfolio as an XML document that
// carries what the valuation report shows: the report's dates and identity, one lot element per
// lot with one inventory element per row (prices, dividends, bond, pool and trust data, notes
// and subtotals), the totals and the disclaimers.
//
// UTF-8, CR LF line ends, the indentation part of the format. Texts lose the control characters
// XML 1.0 cannot carry; notes and disclaimers go into CDATA sections.
// Threads: one export at a time (reports/export_file.h).
#pragma once

#include <string>

#include "engine/report_types.h"
#include "foundation/status.h"

struct Portfolio;

// Appends the XML report of the portfolio for report type 0 to 6 to *out. version: "1.0"
// (also for null), "1.1" or "1.2" (which adds the identifier kinds). convert: 1 prices
// converted to the valuation currency (type 18), 0 prices in the security's currency with the
// currency notes (type 19). 0; -2 with "Unknown report version: %s" (nothing appended); -202
// for a null argument or another report type; -100 when memory runs out.
[[nodiscard]] StatusCode Export_WriteXmlReport(std::string* out, Portfolio* portfolio,
                                               ReportType report_type, const char* version,
                                               int convert);
