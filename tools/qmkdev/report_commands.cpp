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
#include "tools/qmkdev/estate_portfolio.h"
#include "tools/qmkdev/product_option.h"

namespace {

// Used twice: as the command's entry in the help and as the message for arguments that Parse
// refuses.
constexpr char kUsage[] =
    "  report FILE [--training] [--type N] [--settings INI] [--today YYYY-MM-DD] --text OUT\n"
    "       [--product estate|gift|cost]\n"
    "        the report's pages as plain text (CR LF, a rule line between pages); with a\n"
    "        product its identity, defaults and rules, its own report type by default\n";

// The starting values mean "not given": type -1, today 0, which leaves the clock alone, and empty
// texts, of which file and text make Parse fail.
struct Options {
    std::string file;
    bool training = false;
    long type = -1;
    const QmkdevProduct* product = nullptr;
    std::string settings;
    DateSerial today = 0;
    std::string text;
};

bool Parse(const QmkdevArgs& args, Options* o, std::string* error) {
    *error = kUsage;
    // The error already holds the usage text, so a bare "return false" in this loop reports it. An
    // option that lacks its value matches no branch and ends in the last one, as does a second
    // file name.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--training") {
            o->training = true;
        } else if (a == "--product") {
            // The index goes in by pointer, so that the helper can step over the value it uses.
            if (!Qmkdev_ParseProduct(args, &i, &o->product, error)) return false;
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
    // Any negative type counts as not given, even one typed as "--type -1". It becomes the
    // product's own type, or 0 without a product.
    if (o->type < 0) o->type = o->product != nullptr ? o->product->type : 0;
    return !o->file.empty() && !o->text.empty();
}

// Noon UTC of the day, as the clock's "now".
std::time_t NoonOf(DateSerial day) {
    // Subtracting the serial of 1 January 1970 gives days since the epoch. For 2 January 1970 that
    // is 1 * 86400 + 43200 = 129600. The cast comes before the multiplication, which is therefore
    // done in time_t.
    const DateParts epoch{1, 1, 1970};
    return static_cast<std::time_t>(day - Date_FromParts(&epoch)) * 86400 + 12 * 3600;
}

int ReportCommand(const QmkdevArgs& args) {
    Options o;
    std::string error;
    if (!Parse(args, &o, &error)) return Qmkdev_Fail(error);
    // The clock is set before the portfolio is read, so that reading and layout both run under the
    // chosen day.
    if (o.today != 0) qmk_test::SetClock(NoonOf(o.today));
    PortfolioPtr p = Qmkdev_ReadProductPortfolio(o.file, o.settings, o.training, o.product, &error);
    if (!p) return Qmkdev_Fail(error);

    QueryJob job{};
    job.report_type = static_cast<std::uint32_t>(o.type);
    // The job only borrows the portfolio; p keeps ownership and must outlive Report_Generate.
    job.portfolio = p.get();
    (void)Report_GetDates(&job.date1, &job.date2, static_cast<ReportType>(o.type), p.get());
    List* pages = nullptr;
    const StatusCode status = Report_Generate(&pages, &job);
    if (status != kStatusOk) {
        // The pages are released on failure as well, since the list may have been started before
        // the error.
        Report_FreePages(&pages);
        return Qmkdev_Fail(Status_GetText(status));
    }
    std::string text;
    (void)Report_WriteText(pages, &text, 0);
    Report_FreePages(&pages);
    // Binary mode keeps the CR LF line ends as they are in the text.
    std::FILE* out = std::fopen(o.text.c_str(), "wb");
    if (!out) return Qmkdev_Fail("cannot write " + o.text);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose is called first, so the file is closed even after a short write. Its result counts
    // because buffered data may only reach the disk at that moment.
    if (std::fclose(out) != 0 || !written) return Qmkdev_Fail("cannot write " + o.text);
    return 0;
}

const QmkdevRegistrar kRegistrar("report", kUsage, ReportCommand);

}  // namespace
