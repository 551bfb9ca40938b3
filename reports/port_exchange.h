// A portfolio's exchange with other programs' files: one export file written from it, one file
// imported into it.
//
// Both run on the user-interface thread or on the worker of an export, import or vendor exchange
// (reports/runners.h), which then owns the portfolio. Results: 0 success, -2 with a stored
// message, -202 for a null portfolio or path.
#pragma once

#include "engine/report_types.h"
#include "foundation/status.h"

struct ImportCounts;
struct Portfolio;

// Writes one export file of the portfolio under the progress text "Exporting <file title>...":
// Export_WriteFile (reports/export_file.h) with the arguments unchanged; its result.
[[nodiscard]] StatusCode Port_Export(Portfolio* portfolio, int export_type, ReportType report_type,
                                     const char* extra, const char* path, const char* method,
                                     char* skipped, int skipped_size);

// Imports the file into the portfolio under the progress text "Importing <name>...": the name
// (null: the file's title) names the portfolio in the portfolio folder (Import_NamePortfolio),
// then Import_ReadFile with the name as the estate and the method as the usage text; its status.
// usage_flag is kept for the callers' message choice and not read here. *counts (may be null)
// receives the counts and listed lines of the file (Import_ReadFile).
[[nodiscard]] StatusCode Port_Import(Portfolio* portfolio, ReportType* report_type,
                                     const char* path, const char* name, int import_type,
                                     int usage_flag, const char* method,
                                     ImportCounts* counts = nullptr);
