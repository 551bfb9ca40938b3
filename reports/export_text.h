// The text export writers: an evaluated portfolio as the text file another program reads
// (export types 0 to 3, 6 to 17, 100, 102 and 103 of reports/exchange_types.h), field by field
// in the layout of that program. Export_WriteFile picks the writer and puts the text in place.
//
// Every writer sorts the lots by number, takes the field rows with its own format-section name
// and appends its records to a text in code page 1252 with "\r\n" line ends. Quotes inside a
// text that a writer puts between double quotes are doubled (removed in the ProBATE and FASTER
// layouts, which also drop commas); numbers are written in the C locale.
// Threads: one export at a time (reports/export_file.h).
#pragma once

#include <string>

#include "engine/report_types.h"
#include "foundation/status.h"

struct Portfolio;

// One export's inputs besides the type.
struct ExportTextJob {
    Portfolio* portfolio = nullptr;
    ReportType report_type = kReportDeath;
    const char* path = nullptr;   // the output file (names the ONESOURCE layout's folder)
    const char* extra = nullptr;  // GEMS: written into every lot record (null counts as "")
    char* skipped = nullptr;      // Trustware 11 and GEMS: the lots left out, the numbers too wide
    int skipped_size = 0;
};

// True when export_type has a text writer here.
bool Export_IsTextType(int export_type);

// Appends the file text of export_type to *out. 0; -202 for a type without a text writer, a
// report type the writer refuses or a null argument (nothing appended); -2 with a stored message
// for a layout error of the ONESOURCE column layout; -100 when memory runs out.
[[nodiscard]] StatusCode Export_WriteText(int export_type, const ExportTextJob& job,
                                          std::string* out);
