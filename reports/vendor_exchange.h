// The vendor exchange: another program writes its holdings into a file, starts the estate program
// with a vendor word, and reads back an answer file with the valuation. Vendor_Import reads the
// file into the estate's portfolio, evaluates and saves it; Vendor_Export writes the answer.
//
// Both run on the vendor worker (reports/runners.h) while the user-interface thread waits, or on
// the calling thread of a headless driver; one exchange at a time (the field rows keep
// module-wide state). Results: 0; -2 with a stored message; the report gate's or the
// evaluation's status.
#pragma once

#include <string>

#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct Portfolio;

// The vendors, by the code the command line gives them.
enum VendorCode : int {
    kVendorNone = -1,
    kVendorLackner = 0,
    kVendorFaster = 1,
    kVendorPnc = 2,
    kVendorNcas = 3,
    kVendorEpscom = 4,  // command-line word "FETCOM"
    kVendorFtts = 5,    // command-line word "WZANE"
};

// "LACKNER", "FASTER", "PNC", "NCAS", "EPSCOM", "FTTS"; "UNKNOWN" for any other code.
const char* Vendor_GetName(int code);

// The file Vendor_Import reads: the input path (the default folder when empty); an existing
// folder gets the vendor name as the file name; a name without extension gets the vendor's
// input extension. When no file has that exact name but exactly one file of the folder matches
// it without regard to case, that file. Empty for an unknown code or a path over the capacity.
std::string Vendor_InputPath(int code, const std::string& input, const std::string& folder);

// The file Vendor_Export writes: the output path (the default folder when empty); an existing
// folder gets the vendor name (FTTS: the title of the portfolio file) as the file name; a name
// without extension, and every FTTS name, gets the vendor's output extension. Empty for an
// unknown code or a path over the capacity.
std::string Vendor_OutputPath(int code, const std::string& output, const std::string& folder,
                              const char* portfolio_path);

// Imports the vendor's file into a new portfolio named after it in the portfolio folder (reusing
// an earlier exchange's portfolio file of that name with its records and settings), sets the
// date (0: the file's) as date of death, distribution and appraisal date, evaluates the report
// type (an ONESOURCE file may replace *report_type), appends the run's billing record unless the
// portfolio is a Training Mode one, and saves it, also after a refused or failed evaluation.
// The portfolio folder is made when missing before the evaluation; a folder that cannot be
// made or written fails the run before anything is charged.
// On 0 *portfolio holds the evaluated portfolio (the caller frees it); on failure it stays null.
// When the save after a successful evaluation fails, the run still succeeds (its answer is owed)
// and *note (when given) says that the portfolio was not kept, naming the path and the cause.
// -2 "Unknown vendor: %d!", "Could not create on-line pricing portfolio! (%s)", "Could not
// import '%s'! (%s)" (also for a file without a single holding), "Could not save '%s'! (%s)"
// (the portfolio folder), or the earlier portfolio that cannot be read, named with the advice to
// move it away.
[[nodiscard]] StatusCode Vendor_Import(Portfolio** portfolio, int code, const std::string& input,
                                       const std::string& folder, ReportType* report_type,
                                       DateSerial date, std::string* note = nullptr);

// Writes the answer file of the portfolio (Vendor_OutputPath) with the vendor's export type,
// extra the Export/"Schedule" text; PNC writes the same answer again with the extension "NOT".
// -2 "Unknown vendor: %d!" or "Could not export '%s'! (%s)".
[[nodiscard]] StatusCode Vendor_Export(Portfolio* portfolio, int code, const std::string& output,
                                       const std::string& folder, ReportType report_type,
                                       const char* extra);
