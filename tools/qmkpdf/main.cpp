// qmkpdf: lays out the report of a portfolio file as the Report command does and writes it as a
// PDF the way the print preview's PDF button does (the form view's printing on the PDF
// printer), without showing a window.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/text_page.h"
#include "framework/viewform.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"

namespace {

constexpr char kUsage[] = "usage: qmkpdf FILE [--training] [--type N] --pdf OUT\n";

// The fixed result 1 lets Run and main return the call itself as the exit code.
int Fail(const std::string& message) {
    std::fprintf(stderr, "qmkpdf: %s\n", message.c_str());
    return 1;
}

struct Options {
    std::string file;
    bool training = false;
    int type = 0;
    std::string pdf;
};

// An option that lacks its value matches no option branch and, as it starts with "--", not the
// file branch either, so it ends in false: "a.xml --pdf" is refused. A second file name is refused
// too, because the file branch needs o->file to be empty.
bool Parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--training") {
            o->training = true;
        } else if (a == "--type" && has_value) {
            char* end = nullptr;
            o->type = static_cast<int>(std::strtol(argv[++i], &end, 10));
            // The number must use up the whole argument: "12x" leaves end at the x and is refused.
            if (!end || *end != '\0') return false;
        } else if (a == "--pdf" && has_value) {
            o->pdf = argv[++i];
        } else if (a.rfind("--", 0) != 0 && o->file.empty()) {
            o->file = a;
        } else {
            return false;
        }
    }
    return !o->file.empty() && !o->pdf.empty();
}

int Run(const Options& o) {
    if (Setting_Create() != 1) return Fail("out of memory");
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk)
        return Fail("defaults could not be installed");
    // Set after the defaults are installed, so that installing them cannot overwrite the choice,
    // and before the portfolio is created and read.
    if (o.training) Setting_SetString("Input", "Portfolio Kind", "training");

    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) return Fail("out of memory");
    PortfolioPtr p(raw);
    PortFileInfo info;
    StatusCode status = Port_ReadXml(o.file.c_str(), &info, p.get());
    // Only kStatusBadArgument from the XML reader leads to the legacy reader. Another XML error is
    // reported as it is, without a second attempt.
    if (status == kStatusBadArgument) status = Port_ReadLegacy(p.get(), o.file.c_str());
    if (status != kStatusOk) return Fail("cannot read " + o.file + ": " + Status_GetText(status));
    Str_Copy(p->path, o.file.c_str(), sizeof p->path);

    QueryJob job{};
    job.report_type = static_cast<std::uint32_t>(o.type);
    // The job only borrows the portfolio; p keeps ownership and has to outlive the report
    // generation.
    job.portfolio = p.get();
    (void)Report_GetDates(&job.date1, &job.date2, static_cast<ReportType>(o.type), p.get());
    List* pages = nullptr;
    status = Report_Generate(&pages, &job);
    // Counted now because the list is freed before the last message prints the number.
    const int count = List_Count(pages);
    if (status != kStatusOk || count <= 0) {
        Report_FreePages(&pages);
        return Fail(status != kStatusOk ? Status_GetText(status) : "the report has no pages");
    }
    // The view prints its own copies, as it does for the preview.
    CViewform view;
    for (const TextPage* page : List_Items<const TextPage>(pages)) {
        TextPage* copy = nullptr;
        if (Page_Copy(&copy, page) == kStatusOk) view.AddPage(copy);
    }
    // The view has its own copies by now, so the report's list can go before printing starts.
    Report_FreePages(&pages);
    view.SetPrintWeight(Report_GetFontWeight(Setting_GetString("Report", "Font Weight")));
    view.SetPrintTitle(o.pdf.c_str());
    // PrintPages takes no arguments, so weight, title and PDF mode all have to be set on the view
    // before it is called.
    view.HostSetPdfMode(true);
    if (view.PrintPages() != kStatusOk) return Fail("cannot write " + o.pdf);
    std::printf("%s\t%d pages\n", o.pdf.c_str(), count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display the report is still printed: Qt draws offscreen.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Constructed after the environment is set, since Qt chooses its platform plugin while the
    // application object is being built.
    QApplication app(argc, argv);
    Options o;
    if (!Parse(argc, argv, &o)) return Fail(kUsage);
    // Run is a function of its own so that its portfolio and view are destroyed before
    // Setting_FreeAll releases the settings.
    const int result = Run(o);
    Setting_FreeAll();
    return result;
}
