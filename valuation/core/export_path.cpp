/*
 * Turns the export settings and a portfolio into a proposed output path. ExportPath_Build first
 * finds the export type, whose code selects one of two naming rules, then joins the name to a
 * folder and checks the length. The clock and the file system are reached only through
 * ExportPathEnv, so the caller decides what today is and which files exist. Failures past the
 * argument check leave their reason in the status message.
 */
#include "valuation/core/export_path.h"

#include <cctype>

#include "engine/portfolio.h"
#include "foundation/framework_settings.h"
#include "foundation/paths.h"
#include "foundation/proposed_folder.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/exchange_types.h"

namespace {

// The account checks of the Trustware name; 0 or -2 with the reason stored.
StatusCode CheckTrustwareAccount(const std::string& account) {
    // An empty account passes this loop and is refused by the length check below. The cast is
    // needed because isdigit is undefined for negative char values.
    for (const char c : account) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            Status_SetMessage("Account Number must contain digits only");
            return kStatusAppError;
        }
    }
    if (account.size() != 15) {
        Status_SetMessage("Account Number must be fifteen digits long");
        return kStatusAppError;
    }
    return kStatusOk;
}

// The account must have passed CheckTrustwareAccount, as substr throws on a text shorter than five
// characters. Account 123456789012345 on 9 March 2024 gives "tvi_6789012345_20240309.dat".
std::string TrustwareName(const std::string& account, DateSerial today) {
    return Str_Format("tvi_%s_%s.dat", account.substr(5).c_str(),
                      Date_Format(today, kDateYyyymmdd).c_str());
}

std::string DocumentName(const Portfolio* portfolio, ReportType type, const ExportTarget& target) {
    std::string name = portfolio->path[0] ? Str_OrEmpty(Path_GetTitle(portfolio->path)) : "";
    if (name.empty()) name = "Untitled";
    if (target.type == kExportXlsx || target.type == kExportXlsxSimple)
        name += Str_Format(" (%s Evaluation)", Report_GetDateName(type));
    return name + "." + target.extension;
}

}  // namespace

StatusCode ExportPath_Build(const Portfolio* portfolio, ReportType type, const ExportPathEnv& env,
                            ExportTarget* target) {
    if (!portfolio || !target) return kStatusBadArgument;
    const char* type_name = Setting_GetString("Export", "Type");
    target->type = Export_FindType(type_name);
    if (target->type < 0) {
        // Nothing to propose: no format of that name, no extension to filter by.
        Status_SetMessage("The export type \"%s\" is not known", Str_OrEmpty(type_name).c_str());
        return kStatusAppError;
    }
    target->extension = Export_GetExtension(target->type);
    std::string name;
    if (target->type == kExportTrustware) {
        const std::string account = portfolio->account;
        const StatusCode status = CheckTrustwareAccount(account);
        if (status != kStatusOk) return status;
        name = TrustwareName(account, env.today);
    } else {
        name = DocumentName(portfolio, type, *target);
    }
    std::string folder = Str_OrEmpty(Setting_GetExportPath(1));
    if (env.is_folder) folder = Folder_Proposed(folder, portfolio->path, env.is_folder);
    const char* joined = Path_Combine(folder.c_str(), name.c_str());
    std::string path = joined ? joined : "";
    if (joined && target->type == kExportTrustware && Setting_GetBool("Export", "Use Version")) {
        // The first version that does not exist yet.
        int version = 1;
        while (env.exists && env.exists(Str_Format("%s;%d", path.c_str(), version))) ++version;
        path += Str_Format(";%d", version);
    }
    // Checked after the version is added, so the suffix counts towards the limit. A path of
    // exactly kPathCapacity characters is refused as well, which leaves room for a terminating
    // null.
    if (!joined || path.size() >= kPathCapacity) {
        Status_SetMessage("The path is too long");
        return kStatusAppError;
    }
    target->path = path;
    return kStatusOk;
}

std::string ExportPath_CountText(int count) {
    const bool plural = count > 1;
    return Str_Format("%d portfolio%s ha%s been exported.", count, plural ? "s" : "",
                      plural ? "ve" : "s");
}
