// qmkdev export: writes a portfolio file as an export file through the export dispatcher, the way
// the estate-valuation program's export command does.
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/dates.h"
#include "foundation/status.h"
#include "reports/export_file.h"
#include "testsupport/clock_override.h"
#include "tools/qmkdev/command.h"
#include "tools/qmkdev/estate_portfolio.h"
#include "tools/qmkdev/product_option.h"

namespace {

constexpr char kUsage[] =
    "  export FILE [--training] --type T [--report N] --out PATH [--extra TEXT]\n"
    "         [--settings INI] [--today YYYY-MM-DD] [--product estate|gift|cost]\n"
    "         writes the export file (with a product: its identity, defaults and rules, its\n"
    "         own report type by default)\n";

// The values of -1 mark numbers not given: a report falls back to a default, while the export type
// must be named.
struct Options {
    std::string file;
    bool training = false;
    long type = -1;
    long report = -1;
    const QmkdevProduct* product = nullptr;
    std::string out;
    std::string extra;
    std::string settings;
    DateSerial today = 0;
};

// The usage is the error text from the start, so most refusals just return false; only a bad
// product replaces it with a message of its own.
bool Parse(const QmkdevArgs& args, Options* o, std::string* error) {
    *error = kUsage;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--training") {
            o->training = true;
        } else if (a == "--product") {
            // No test for a value is needed here, since the helper checks for one and moves the
            // index past it.
            if (!Qmkdev_ParseProduct(args, &i, &o->product, error)) return false;
        } else if (a == "--type" && has_value) {
            if (!Qmkdev_ParseLong(args[++i], &o->type)) return false;
        } else if (a == "--report" && has_value) {
            if (!Qmkdev_ParseLong(args[++i], &o->report)) return false;
        } else if (a == "--out" && has_value) {
            o->out = args[++i];
        } else if (a == "--extra" && has_value) {
            o->extra = args[++i];
        } else if (a == "--settings" && has_value) {
            o->settings = args[++i];
        } else if (a == "--today" && has_value) {
            o->today = Date_Parse(args[++i].c_str(), kDateYyyyMmDdAny);
            // A refused date gives 0, which must not pass, because 0 later means that no day was
            // asked for.
            if (o->today == 0) return false;
        } else if (a.rfind("--", 0) != 0 && o->file.empty()) {
            o->file = a;
        } else {
            return false;
        }
    }
    // Decided after all words are read, so --report wins over the product's type in either order.
    // A negative number given by hand counts as not given.
    if (o->report < 0) o->report = o->product != nullptr ? o->product->type : 0;
    // File, output path and export type are all required; a missing one returns false with the
    // usage still in *error.
    return !o->file.empty() && !o->out.empty() && o->type >= 0;
}

// Noon UTC of the day: the same date in every time zone.
std::time_t NoonOf(DateSerial day) {
    // Days since 1 January 1970 in seconds, plus twelve hours: 1 January 2024 is day 19723, so
    // 19723 * 86400 + 43200 = 1704110400.
    const DateParts epoch{1, 1, 1970};
    return static_cast<std::time_t>(day - Date_FromParts(&epoch)) * 86400 + 12 * 3600;
}

int ExportCommand(const QmkdevArgs& args) {
    Options o;
    std::string error;
    if (!Parse(args, &o, &error)) return Qmkdev_Fail(error);
    // Done before the settings and the file are read, so everything after it runs on the chosen
    // day.
    if (o.today != 0) qmk_test::SetClock(NoonOf(o.today));
    // The estate program's identity, which the XML report names as its application; a
    // product registers its own.
    if (o.product == nullptr) {
        (void)Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "1.0", "1.0", "", "qmk.hlp",
                               "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    }
    // The reader installs the defaults and the settings file before it reads the portfolio; on
    // failure the reason is already in error.
    PortfolioPtr p = Qmkdev_ReadProductPortfolio(o.file, o.settings, o.training, o.product, &error);
    if (!p) return Qmkdev_Fail(error);
    // Starts as an empty text, so the test after the call also holds when the export writes
    // nothing into it.
    char skipped[1024] = "";
    const StatusCode status = Export_WriteFile(o.out.c_str(), p.get(), static_cast<int>(o.type),
                                               static_cast<ReportType>(o.report), o.extra.c_str(),
                                               "qmkdev", skipped, static_cast<int>(sizeof skipped));
    // Printed before the status is looked at, so the text also appears when the export failed.
    if (skipped[0]) std::printf("%s\n", skipped);
    if (status != kStatusOk) {
        // The failure text depends on the report and the export type, so both are passed along
        // with the status.
        return Qmkdev_Fail(Export_FailureText(status, static_cast<ReportType>(o.report),
                                              static_cast<int>(o.type)));
    }
    // This covers only the standard output; the export file's own errors came back in the status.
    return std::fflush(stdout) == 0 ? 0 : Qmkdev_Fail("cannot write standard output");
}

const QmkdevRegistrar kRegistrar("export", kUsage, ExportCommand);

}  // namespace
