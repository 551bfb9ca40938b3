// qmkdev report: lays out the report of a portfolio file as the Report command does and writes
// its pages as plain text, as the print preview's Write button does.
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/report_write.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"
#include "testsupport/clock_override.h"
#include "tools/qmkdev/command.h"

namespace {

constexpr char kUsage[] =
    "  report FILE [--training] [--type N] [--settings INI] [--today YYYY-MM-DD] --text OUT\n"
    "        the report's pages as plain text (CR LF, a rule line between pages)\n";

struct Options {
    std::string file;
    bool training = false;
    long type = 0;
    std::string settings;
    DateSerial today = 0;
    std::string text;
};

bool Parse(const QmkdevArgs& args, Options* o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--training") {
            o->training = true;
        } else if (a == "--type" && has_value) {
            if (!Qmkdev_ParseLong(args[++i], &o->type)) return false;
        } else if (a == "--settings" && has_value) {
            o->settings = args[++i];
        } else if (a == "--today" && has_value) {
            o->today = Date_Parse(args[++i].c_str(), kDateYyyyMmDdAny);
            if (o->today == 0) return false;
        } else if (a == "--text" && has_value) {
            o->text = args[++i];
        } else if (a.rfind("--", 0) != 0 && o->file.empty()) {
            o->file = a;
        } else {
            return false;
        }
    }
    return !o->file.empty() && !o->text.empty();
}

// Noon UTC of the day, as the clock's "now".
std::time_t NoonOf(DateSerial day) {
    const DateParts epoch{1, 1, 1970};
    return static_cast<std::time_t>(day - Date_FromParts(&epoch)) * 86400 + 12 * 3600;
}

int ReportCommand(const QmkdevArgs& args) {
    Options o;
    if (!Parse(args, &o)) return Qmkdev_Fail(kUsage);
    if (o.today != 0) qmk_test::SetClock(NoonOf(o.today));
    Setting_FreeAll();
    if (Setting_Create() != 1) return Qmkdev_Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk)
        return Qmkdev_Fail("defaults could not be installed");
    if (!o.settings.empty() && Setting_LoadUser(o.settings.c_str()) != 1)
        return Qmkdev_Fail("cannot read " + o.settings);
    if (o.training) Setting_SetString("Input", "Portfolio Kind", "training");

    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) return Qmkdev_Fail("out of memory");
    PortfolioPtr p(raw);
    PortFileInfo info;
    StatusCode status = Port_ReadXml(o.file.c_str(), &info, p.get());
    if (status == kStatusBadArgument) status = Port_ReadLegacy(p.get(), o.file.c_str());
    if (status != kStatusOk)
        return Qmkdev_Fail("cannot read " + o.file + ": " + Status_GetText(status));
    Str_Copy(p->path, o.file.c_str(), sizeof p->path);

    QueryJob job{};
    job.report_type = static_cast<std::uint32_t>(o.type);
    job.portfolio = p.get();
    (void)Report_GetDates(&job.date1, &job.date2, static_cast<ReportType>(o.type), p.get());
    List* pages = nullptr;
    status = Report_Generate(&pages, &job);
    if (status != kStatusOk) {
        Report_FreePages(&pages);
        return Qmkdev_Fail(Status_GetText(status));
    }
    std::string text;
    (void)Report_WriteText(pages, &text, 0);
    Report_FreePages(&pages);
    std::FILE* out = std::fopen(o.text.c_str(), "wb");
    if (!out) return Qmkdev_Fail("cannot write " + o.text);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) return Qmkdev_Fail("cannot write " + o.text);
    return 0;
}

const QmkdevRegistrar kRegistrar("report", kUsage, ReportCommand);

}  // namespace
