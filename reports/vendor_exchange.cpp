#include "reports/vendor_exchange.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/bill_file.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/path_files.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/strings.h"
#include "reports/exchange_types.h"
#include "reports/import_file.h"
#include "reports/port_exchange.h"
#include "reports/report_gate.h"

namespace {

struct Vendor {
    const char* name;
    int import_type;
    const char* input_extension;
    int export_type;
    const char* output_extension;
};

// By VendorCode. EPSCOM imports with GEMS (Appraisal) for the report type 3.
constexpr Vendor kVendors[] = {
    {"LACKNER", kImportLackner, "LKI", 100, "LKO"},  {"FASTER", kImportFasterV8, "FAI", 6, "FAO"},
    {"PNC", kImportPnc, "PNI", 13, "PNO"},           {"NCAS", kImportNcas, "IN", 11, "OUT"},
    {"EPSCOM", kImportGemsDodAlt, "IN", 103, "OUT"}, {"FTTS", kImportOnesource, "DAT", 102, "VAL"},
};
constexpr int kVendorCount = static_cast<int>(sizeof kVendors / sizeof kVendors[0]);

const Vendor* FindVendor(int code) {
    return code >= 0 && code < kVendorCount ? &kVendors[code] : nullptr;
}

StatusCode UnknownVendor(int code) {
    Status_SetMessage("Unknown vendor: %d!", code);
    return kStatusAppError;
}

bool Fits(const std::string& path) {
    return path.size() < kPathCapacity;
}

// The folder, or the default folder when empty; an existing folder gets the name; a path
// without extension (or, forced, any path) gets the extension.
std::string BuildPath(const std::string& given, const std::string& folder, const char* name,
                      const char* extension, bool force_extension) {
    std::string path = given.empty() ? folder : given;
    if (!Fits(path)) return {};
    if (Path_IsFolder(path.c_str())) {
        const char* joined = Path_Join(path.c_str(), name);
        if (!joined) return {};
        path = joined;
    }
    if (force_extension || *Path_GetExtension(path.c_str()) == '\0') {
        const char* with = Path_AddExtension(path.c_str(), extension);
        if (!with) return {};
        path = with;
    }
    return path;
}

// The other program names its files in upper or lower case at will: when the exact name is
// missing, the one file of the folder whose name differs only in case. Else the path itself.
std::string MatchCase(const std::string& path) {
    if (File_Exists(path.c_str())) return path;
    const std::string name = Path_GetFileName(path.c_str());
    std::string folder = Path_GetFolder(path.c_str());
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return path;
    std::string found;
    int matches = 0;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        ++matches;
        found = entry->d_name;
    }
    closedir(dir);
    if (matches != 1) return path;
    const char* joined = folder.empty() ? found.c_str() : Path_Join(folder.c_str(), found.c_str());
    return joined ? joined : path;
}

StatusCode CreatePortfolio(Portfolio** portfolio) {
    const StatusCode status = Port_Create(portfolio);
    if (status == kStatusOk) return kStatusOk;
    const std::string reason = Status_GetText(status);
    Status_SetMessage("Could not create on-line pricing portfolio! (%s)", reason.c_str());
    return kStatusAppError;
}

// The text of a failure with errno's text taken now, on this thread: the caller may read the
// status on another thread, whose errno says nothing about this failure.
std::string ReasonNow(StatusCode status) {
    return status == kStatusSystemError ? std::strerror(errno) : Status_GetText(status);
}

StatusCode ImportFailed(const std::string& path, StatusCode status) {
    const std::string reason = ReasonNow(status);
    Status_SetMessage("Could not import '%s'! (%s)", path.c_str(), reason.c_str());
    return kStatusAppError;
}

// The answer has no row for a holding the file gave but the import refused: the whole exchange
// is refused, naming the first such line, rather than answered without it.
StatusCode RefusedHolding(const std::string& path, const ImportCounts& counts) {
    for (const ImportLine& line : counts.lines) {
        if (line.kind != ImportLineKind::kRefused) continue;
        Status_SetMessage("Could not import '%s'! (line %d \"%s\": %s)", path.c_str(), line.number,
                          line.start.c_str(), line.reason.c_str());
        return kStatusAppError;
    }
    return kStatusOk;
}

// The portfolio folder made when missing (a new installation has none) and writable, before
// anything is evaluated or charged: a run that could not keep its portfolio costs nothing.
StatusCode PreparePortfolioFolder(const std::string& portfolio_path) {
    const std::string folder = Path_GetFolder(portfolio_path.c_str());
    if (folder.empty()) return kStatusOk;
    if (!Path_MakeFolders(folder.c_str()) || access(folder.c_str(), W_OK | X_OK) != 0) {
        const std::string reason = std::strerror(errno);
        Status_SetMessage("Could not save '%s'! (%s)", portfolio_path.c_str(), reason.c_str());
        return kStatusAppError;
    }
    return kStatusOk;
}

// An earlier exchange's portfolio that cannot be read blocks every later exchange of the estate
// until the user moves it away.
StatusCode EarlierUnreadable(const std::string& portfolio_path, StatusCode status) {
    const std::string reason = ReasonNow(status);
    Status_SetMessage(
        "Could not read the portfolio '%s' of an earlier exchange of this estate (%s). Move it "
        "out of its folder and run the exchange again",
        portfolio_path.c_str(), reason.c_str());
    return kStatusAppError;
}

// Only the lots of this file are evaluated and answered: the ONESOURCE reader fills the report
// lot list; the other vendors' files replace every lot.
StatusCode ForgetEarlierRun(Portfolio* portfolio, int code) {
    if (code == kVendorFtts) {
        if (!portfolio->report_lots && List_Create(&portfolio->report_lots) != 1)
            return kStatusNoMemory;
        List_Clear(portfolio->report_lots);
    } else {
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) (void)Lot_Destroy(&lot);
        List_Clear(portfolio->lots);
    }
    List_Clear(portfolio->history);
    return kStatusOk;
}

// While it lives, a portfolio with a report lot list shows only those lots as its lots: an
// ONESOURCE estate keeps the lots of earlier files, which this run neither prices nor bills.
class ReportLotsOnly {
public:
    explicit ReportLotsOnly(Portfolio* portfolio) : portfolio_(portfolio) {
        if (!portfolio_->report_lots) return;
        all_ = portfolio_->lots;
        portfolio_->lots = portfolio_->report_lots;
    }
    ~ReportLotsOnly() {
        if (all_) portfolio_->lots = all_;
    }
    ReportLotsOnly(const ReportLotsOnly&) = delete;
    ReportLotsOnly& operator=(const ReportLotsOnly&) = delete;

private:
    Portfolio* portfolio_;
    List* all_ = nullptr;
};

// The report gate with the confirmation given, the evaluation, the billing record. The gate's
// or the evaluation's status.
StatusCode Evaluate(Portfolio* portfolio, ReportType report_type) {
    const ReportLotsOnly only(portfolio);
    QueryJob job{};
    StatusCode status = Report_Prepare(&job, report_type, 0, 0, portfolio, 1);
    if (status == kStatusOk) status = Query_Run(&job, nullptr);
    // The charges made stand also after a failed run; Training Mode charges nothing.
    if (job.bill && portfolio->kind != kPortKindTraining) {
        const StatusCode billed = Bill_SaveRecord(job.bill, nullptr);
        if (billed != kStatusOk)
            Log_Write(1, "VENDOR: Could not save billing record: %s", Status_GetText(billed));
    }
    (void)Query_FreeJob(&job);
    return status;
}

// Import steps 1 to 10 on the held portfolio; the status.
StatusCode ImportInto(Portfolio** held, int code, const std::string& path, ReportType* report_type,
                      DateSerial date, std::string* note) {
    int import_type = kVendors[code].import_type;
    if (code == kVendorEpscom && *report_type == kReportAppraisal)
        import_type = kImportGemsAppraisal;

    StatusCode status = CreatePortfolio(held);
    if (status != kStatusOk) return status;
    // The first read only names the portfolio after the file, and refuses a file with a holding
    // the answer could not give.
    ImportCounts counts;
    status =
        Port_Import(*held, report_type, path.c_str(), nullptr, import_type, 0, nullptr, &counts);
    if (status != kStatusOk) return ImportFailed(path, status);
    status = RefusedHolding(path, counts);
    if (status != kStatusOk) return status;
    const std::string portfolio_path = (*held)->path;
    (void)Port_Destroy(held);
    status = PreparePortfolioFolder(portfolio_path);
    if (status != kStatusOk) return status;

    status = CreatePortfolio(held);
    if (status != kStatusOk) return status;
    // An earlier exchange of the same estate keeps its security records and settings.
    if (File_Exists(portfolio_path.c_str())) {
        status = Port_Read(*held, portfolio_path.c_str());
        if (status != kStatusOk) return EarlierUnreadable(portfolio_path, status);
    }
    Str_Copy((*held)->path, portfolio_path.c_str(), sizeof(*held)->path);
    status = ForgetEarlierRun(*held, code);
    if (status != kStatusOk) return status;

    status = Port_Import(*held, report_type, path.c_str(), nullptr, import_type, 0, "automatic");
    if (status != kStatusOk) return ImportFailed(path, status);
    // An ONESOURCE file answers for the lots it names, whatever earlier files left.
    if (List_Count((*held)->report_lots ? (*held)->report_lots : (*held)->lots) < 1) {
        Status_SetMessage("Nothing found to import");
        return ImportFailed(path, kStatusAppError);
    }
    if (date != 0) {
        (*held)->date = date;
        (*held)->distribution_date = date;
        (*held)->appraisal_date = date;
    }

    status = Evaluate(*held, *report_type);
    const StatusCode saved = Port_Save(*held);
    if (saved != kStatusOk) {
        const std::string reason = ReasonNow(saved);
        const std::string text = Str_Format("The portfolio was not kept: could not save '%s' (%s)",
                                            portfolio_path.c_str(), reason.c_str());
        Log_Write(1, "VENDOR: %s", text.c_str());
        // The evaluation is done and charged: its answer is still written, with the note.
        if (status == kStatusOk) {
            if (note) *note = text;
        } else if (status == kStatusAppError) {
            const std::string failure = Status_GetText(kStatusAppError);
            Status_SetMessage("%s. %s", failure.c_str(), text.c_str());
        }
    }
    return status;
}

}  // namespace

const char* Vendor_GetName(int code) {
    const Vendor* vendor = FindVendor(code);
    return vendor ? vendor->name : "UNKNOWN";
}

std::string Vendor_InputPath(int code, const std::string& input, const std::string& folder) {
    const Vendor* vendor = FindVendor(code);
    if (!vendor) return {};
    const std::string path = BuildPath(input, folder, vendor->name, vendor->input_extension, false);
    return path.empty() ? path : MatchCase(path);
}

std::string Vendor_OutputPath(int code, const std::string& output, const std::string& folder,
                              const char* portfolio_path) {
    const Vendor* vendor = FindVendor(code);
    if (!vendor) return {};
    const bool ftts = code == kVendorFtts;
    const std::string name = ftts ? Path_GetTitle(portfolio_path) : vendor->name;
    return BuildPath(output, folder, name.c_str(), vendor->output_extension, ftts);
}

StatusCode Vendor_Import(Portfolio** portfolio, int code, const std::string& input,
                         const std::string& folder, ReportType* report_type, DateSerial date,
                         std::string* note) {
    if (note) note->clear();
    if (!portfolio || !report_type) return kStatusBadArgument;
    *portfolio = nullptr;
    if (!FindVendor(code)) return UnknownVendor(code);
    const std::string path = Vendor_InputPath(code, input, folder);
    if (path.empty()) {
        Status_SetMessage("Could not import '%s'! (%s)", input.substr(0, 255).c_str(),
                          "The path is too long");
        return kStatusAppError;
    }
    Log_Write(3, "VENDOR: Importing %s from %s", Vendor_GetName(code), path.c_str());

    (void)Progress_Push(kProgressKeepPercent, 0, "Loading...");
    Portfolio* held = nullptr;
    const StatusCode status = ImportInto(&held, code, path, report_type, date, note);
    (void)Progress_Pop();
    if (status != kStatusOk) {
        (void)Port_Destroy(&held);
        return status;
    }
    *portfolio = held;
    return kStatusOk;
}

StatusCode Vendor_Export(Portfolio* portfolio, int code, const std::string& output,
                         const std::string& folder, ReportType report_type, const char* extra) {
    if (!portfolio) return kStatusBadArgument;
    const Vendor* vendor = FindVendor(code);
    if (!vendor) return UnknownVendor(code);
    std::string path = Vendor_OutputPath(code, output, folder, portfolio->path);
    if (path.empty()) {
        Status_SetMessage("Could not export '%s'! (%s)", output.substr(0, 255).c_str(),
                          "The path is too long");
        return kStatusAppError;
    }
    Log_Write(3, "VENDOR: Exporting %s to %s", vendor->name, path.c_str());
    char skipped[256] = "";
    StatusCode status = Port_Export(portfolio, vendor->export_type, report_type, extra,
                                    path.c_str(), "automatic", skipped, sizeof skipped);
    if (status == kStatusOk && code == kVendorPnc) {
        const char* copy = Path_AddExtension(Path_RemoveExtension(path.c_str()), "NOT");
        if (copy) {
            path = copy;
            status = Port_Export(portfolio, vendor->export_type, report_type, "", path.c_str(),
                                 nullptr, skipped, sizeof skipped);
        } else {
            status = kStatusBadArgument;
        }
    }
    if (status == kStatusOk) return kStatusOk;
    const std::string reason = Status_GetText(status);
    Status_SetMessage("Could not export '%s'! (%s)", path.c_str(), reason.c_str());
    return kStatusAppError;
}
