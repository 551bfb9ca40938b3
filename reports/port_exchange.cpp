#include "reports/port_exchange.h"

#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/framework_settings.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/strings.h"
#include "reports/export_file.h"

StatusCode Port_Export(Portfolio* portfolio, int export_type, ReportType report_type,
                       const char* extra, const char* path, const char* method, char* skipped,
                       int skipped_size) {
    if (!portfolio || !path) return kStatusBadArgument;
    (void)Progress_Push(kProgressKeepPercent, 0, "Exporting %s...", Path_GetTitle(path));
    const StatusCode status = Export_WriteFile(path, portfolio, export_type, report_type, extra,
                                               method, skipped, skipped_size);
    (void)Progress_Pop();
    return status;
}

StatusCode Port_Import(Portfolio* portfolio, ReportType* report_type, const char* path,
                       const char* name, int import_type, int usage_flag, const char* method) {
    if (!portfolio || !path) return kStatusBadArgument;
    const std::string shown = name ? name : Path_GetTitle(path);
    const std::string file_name = SafeFileName(shown.c_str());
    (void)Progress_Push(kProgressKeepPercent, 0, "%s %s...", "Importing", shown.c_str());
    const char* folder_setting = Setting_GetFilePath(1);
    const std::string folder = folder_setting ? folder_setting : "";
    const char* joined = Path_Join(folder.c_str(), file_name.c_str());
    const char* full = joined ? Path_AddExtension(joined, Appl_GetFileExtension()) : nullptr;
    if (!full || std::strlen(full) >= sizeof portfolio->path) {
        (void)Progress_Pop();
        Status_SetMessage("The portfolio name \"%s\" makes a path that is too long", shown.c_str());
        return kStatusAppError;
    }
    Str_Copy(portfolio->path, full, sizeof portfolio->path);
    (void)Progress_Update(kProgressKeepPercent, "%s %s...", "Importing", shown.c_str());
    Status_SetMessage("Importing files is not yet available");
    (void)Progress_Pop();
    return kStatusAppError;
}
