/*
 * Runs one export or one import under a progress text that is pushed before the work and popped
 * after it, whether or not the work succeeds. An import first names the portfolio and reads the
 * file only if that worked.
 */
#include "reports/port_exchange.h"

#include <cerrno>
#include <string>

#include "engine/portfolio.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "reports/export_file.h"
#include "reports/import_file.h"

StatusCode Port_Export(Portfolio* portfolio, int export_type, ReportType report_type,
                       const char* extra, const char* path, const char* method, char* skipped,
                       int skipped_size) {
    // Checked before the push, so this early return leaves no progress text behind.
    if (!portfolio || !path) return kStatusBadArgument;
    (void)Progress_Push(kProgressKeepPercent, 0, "Exporting %s...", Path_GetTitle(path));
    const StatusCode status = Export_WriteFile(path, portfolio, export_type, report_type, extra,
                                               method, skipped, skipped_size);
    (void)Progress_Pop();
    return status;
}

StatusCode Port_Import(Portfolio* portfolio, ReportType* report_type, const char* path,
                       const char* name, int import_type, int usage_flag, const char* method,
                       ImportCounts* counts) {
    (void)usage_flag;
    if (!portfolio || !path) return kStatusBadArgument;
    // This one text serves as progress text, portfolio name and estate name for the reader.
    const std::string shown = name ? name : Path_GetTitle(path);
    (void)Progress_Push(kProgressKeepPercent, 0, "%s %s...", "Importing", shown.c_str());
    StatusCode status = Import_NamePortfolio(portfolio, shown.c_str());
    if (status == kStatusOk)
        status = Import_ReadFile(path, shown.c_str(), import_type, method, portfolio, report_type,
                                 counts);
    // The caller reads the cause of a -1 from errno.
    const int error = errno;
    (void)Progress_Pop();
    // Popping the progress text may change errno, so the value saved before it is put back.
    errno = error;
    return status;
}
