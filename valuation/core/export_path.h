// The proposed output of an export: the export type the setting "Export"/"Type" names, its
// default extension and the file the export would write, in the folder "Export"/"Path".
//
// Trustware 11 (type 17) files are named for the account and today, "tvi_<account from its
// sixth digit>_<yyyymmdd>.dat", with ";n" versions when "Export"/"Use Version" is on; every
// other type is named for the portfolio file, the XLSX types with the report's date name.
#pragma once

#include <functional>
#include <string>

#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"
#include "reports/exchange_types.h"

struct Portfolio;

struct ExportTarget {
    int type = -1;          // export code (reports/exchange_types.h); -1 when the name is unknown
    std::string extension;  // without the point
    std::string path;       // the proposed output file
};

// What the rule reads of the world: today's date and whether a file exists.
struct ExportPathEnv {
    DateSerial today = 0;
    std::function<bool(const std::string& path)> exists;
    // Set: the export folder is the first that exists of "Export"/"Path", the portfolio's own
    // folder and the documents folder (Folder_Proposed); unset: "Export"/"Path" as it is.
    std::function<bool(const std::string& folder)> is_folder;
};

// Fills *target for the portfolio and report type. 0; -2 with a stored message when
// "Export"/"Type" names no export format (target->type -1, nothing else filled), a Trustware
// account is not exactly fifteen digits or the path is too long; -202 for a null argument.
[[nodiscard]] StatusCode ExportPath_Build(const Portfolio* portfolio, ReportType type,
                                          const ExportPathEnv& env, ExportTarget* target);

// "<n> portfolio(s) ha(s|ve) been exported." for the count of Export from Files.
std::string ExportPath_CountText(int count);
