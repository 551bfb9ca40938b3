// qmkdev scan and qmkdev import: an import file's estate names, and one estate imported the way
// the estate-valuation program's import commands do it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "reports/import_file.h"
#include "reports/port_exchange.h"
#include "tools/qmkdev/command.h"

namespace {

// Lists the estate names in an import file, or imports one estate into a new portfolio and reports
// on it. Both commands parse their options the same way, then build the settings, and only then
// call the import code. The import prints its result lines even when the import or save fails,
// with the outcome in the last line and in the exit code. Failures before the import starts print
// only an error.
constexpr char kScanUsage[] =
    "  scan FILE --type T [--settings INI]   the estate names of an import file\n";
constexpr char kImportUsage[] =
    "  import FILE --type T [--estate NAME] --folder DIR [--settings INI] [--save]\n"
    "         imports one estate as the program does and prints its lots, the counts of\n"
    "         holdings, the format's other lines, skipped lines and refused holdings, and each\n"
    "         skipped or refused line; --save writes the portfolio (DIR from the working\n"
    "         folder when relative)\n";

struct Options {
    std::string file;
    // -1000 marks a type that was not given; Parse refuses the options while it is still there, so
    // passing -1000 itself is refused too.
    long type = -1000;
    std::string estate;
    // Tells an estate named with an empty string from no --estate at all, which is passed on as
    // null.
    bool has_estate = false;
    std::string folder;
    std::string settings;
    bool save = false;
};

// Fills the options in a single pass, with options and the file name in any order. An option's
// value is consumed together with it, so "--type -1" reads -1 as the type and not as another
// argument. Returns false on an unknown option, a missing value, a second file name, or when the
// file or type is absent.
bool Parse(const QmkdevArgs& args, Options* o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--type" && has_value) {
            if (!Qmkdev_ParseLong(args[++i], &o->type)) return false;
        } else if (a == "--estate" && has_value) {
            o->estate = args[++i];
            o->has_estate = true;
        } else if (a == "--folder" && has_value) {
            o->folder = args[++i];
        } else if (a == "--settings" && has_value) {
            o->settings = args[++i];
        } else if (a == "--save") {
            // The first argument without a leading "--" is the file; once that is set, another one
            // falls through to the failure below.
            o->save = true;
        } else if (a.rfind("--", 0) != 0 && o->file.empty()) {
            o->file = a;
        } else {
            return false;
        }
    }
    return !o->file.empty() && o->type != -1000;
}

// The estate program's identity and defaults, then the user layer.
bool Setup(const Options& o, std::string* error) {
    // Old settings are dropped first. The layers then go on in order: defaults, the user's file,
    // and last the --folder path.
    Setting_FreeAll();
    const auto flavor = Defaults_ProgramFlavor(0);
    if (Setting_Create() != 1 || !flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk) {
        *error = "defaults could not be installed";
        return false;
    }
    (void)Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "1.0", "1.0", "", "qmk.hlp", "qmk",
                           "QMK Portfolio", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr);
    // A settings file that cannot be read stops the command instead of leaving it to run on
    // defaults alone.
    if (!o.settings.empty() && Setting_LoadUser(o.settings.c_str()) != 1) {
        *error = "cannot read " + o.settings;
        return false;
    }
    if (!o.folder.empty()) {
        // A relative folder is the working folder's, not one of the settings' own folders.
        const char* full = Path_GetFullPath(o.folder.c_str());
        // Set after the user file is loaded, so --folder wins over a path given there. If no full
        // path can be made, the folder is used as typed.
        Setting_SetString("File", "Path", full ? full : o.folder.c_str());
    }
    return true;
}

// Date 0 means no date and prints as an empty column, which keeps the column count of the line
// fixed.
std::string DayText(DateSerial date) {
    return date ? Date_Format(date, kDateIso) : "";
}

int ScanCommand(const QmkdevArgs& args) {
    Options o;
    if (!Parse(args, &o)) return Qmkdev_Fail(kScanUsage);
    std::string error;
    if (!Setup(o, &error)) return Qmkdev_Fail(error);
    List* list = nullptr;
    const StatusCode status = Import_ScanFile(o.file.c_str(), static_cast<int>(o.type), &list);
    if (status != kStatusOk) return Qmkdev_Fail(Status_GetText(status));
    for (const char* name : List_Items<const char>(list)) std::printf("%s\n", name);
    // The list belongs to this command once the scan succeeds, and the names are pointers into it,
    // so it is freed only after printing.
    List_Free(&list);
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

int ImportCommand(const QmkdevArgs& args) {
    Options o;
    // The folder is optional to Parse because scan shares it, so import checks for it here.
    if (!Parse(args, &o) || o.folder.empty()) return Qmkdev_Fail(kImportUsage);
    std::string error;
    if (!Setup(o, &error)) return Qmkdev_Fail(error);
    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) return Qmkdev_Fail("out of memory");
    // Takes ownership at once, so each later return releases the portfolio.
    const PortfolioPtr p(raw);
    ReportType report_type = kReportDeath;
    ImportCounts counts;
    StatusCode status = Port_Import(p.get(), &report_type, o.file.c_str(),
                                    o.has_estate ? o.estate.c_str() : nullptr,
                                    static_cast<int>(o.type), 0, nullptr, &counts);
    // Saving is tried only after a successful import, so a failed import writes nothing here.
    if (status == kStatusOk && o.save) {
        status = Port_Save(p.get());
        if (status != kStatusOk) {
            // The reason is taken before any other call can change errno. A system error is worded
            // from errno, any other from its status code.
            const std::string reason =
                status == kStatusSystemError ? std::strerror(errno) : Status_GetText(status);
            Status_SetMessage("Could not save '%s' (%s)", p->path, reason.c_str());
            // Replaces the save's own code, so the STATUS line and the exit code report an
            // application error with the message just set.
            status = kStatusAppError;
        }
    }
    std::printf("PATH\t%s\n", p->path);
    std::printf("PORTFOLIO\t%s\t%s\t%s\t%s\n", p->name, p->account, DayText(p->date).c_str(),
                DayText(p->appraisal_date).c_str());
    // The shares column is read from the lot's death record, whatever report type the import
    // handed back.
    for (const PortLot* lot : List_Items<const PortLot>(p->lots))
        std::printf("LOT\t%d\t%s\t%s\n", lot->number, lot->identifier, lot->death.shares);
    std::printf("COUNTS\t%d holdings\t%d other lines\t%d skipped\t%d refused\n", counts.holdings,
                counts.not_holdings, counts.skipped, counts.refused);
    for (const ImportLine& line : counts.lines) {
        const char* kind = line.kind == ImportLineKind::kRefused    ? "REFUSED"
                           : line.kind == ImportLineKind::kNoShares ? "NOSHARES"
                                                                    : "SKIPPED";
        std::printf("%s\t%d\t%s\t%s\n", kind, line.number, line.start.c_str(), line.reason.c_str());
    }
    std::printf("STATUS\t%d\t%s\n", status, Status_GetText(status));
    if (std::fflush(stdout) != 0) return Qmkdev_Fail("cannot write standard output");
    // The full report is already on standard output by now, so a caller must check this code or
    // the STATUS line to notice a failure.
    return status == kStatusOk ? 0 : 1;
}

const QmkdevRegistrar kScan("scan", kScanUsage, ScanCommand);
const QmkdevRegistrar kImport("import", kImportUsage, ImportCommand);

}  // namespace
