/*
 * Wires the valuation program's startup: its identity, command line, document template and form
 * view. InitIdentity supplies the switch object that ProcessSwitches later casts back to read the
 * vendor arguments. ProcessSwitches then picks one of three paths: a vendor exchange, printing the
 * holdings, or a normal start. The first two post their result as the quit code and return
 * kStatusUserAbort, even when they succeed. The small functions at the end supply the estate
 * program's choices, which the other methods ask for instead of naming them directly.
 */
#include "valuation/tv_app.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/appl.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "foundation/window_settings.h"
#include "framework/crash_report.h"
#include "framework/interaction.h"
#include "platform/core/threads.h"
#include "platform/ui/doc_view.h"
#include "valuation/core/program_identity.h"
#include "valuation/tv_doc.h"
#include "valuation/tv_frame.h"
#include "valuation/tv_import.h"
#include "valuation/tv_res.h"
#include "valuation/tv_switch.h"
#include "valuation/tv_viewform.h"

namespace {

// The first view of the first document, when it is the form view.
CTvViewform* FormView(CApp& app) {
    // Each step may come up empty: no template, no document, or no views yet. The cast also gives
    // null for a view of another type, so callers must test the result.
    plat::SingleDocTemplate* doc_template = app.DocTemplate();
    plat::Document* doc = doc_template ? doc_template->GetDocument() : nullptr;
    if (!doc || doc->Views().empty()) return nullptr;
    return dynamic_cast<CTvViewform*>(doc->Views().front());
}

// A person may be there to read a message box: a display, and not the offscreen platform.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // rfind with position 0 matches only at the start, so "offscreen" followed by options counts
    // as offscreen too, while "xcb" goes on to the display check.
    if (platform && std::string(platform).rfind("offscreen", 0) == 0) return false;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

CTvApp::CTvApp() {
    OnCommand(ID_IMPORT_TOLVANE, [this] { TvImport_ToTolvane(DocTemplate()); });
    OnCommand(ID_IMPORT_FILES, [] { TvImport_ToFiles(); });
}

CTvApp::~CTvApp() = default;

// The switch object must be a CTvSwitch, or ProcessSwitches finds no vendor arguments and passes
// over the exchange.
StatusCode CTvApp::InitIdentity(std::unique_ptr<CSwitch>* command_line) {
    (void)ProgramIdentity_Register(Identity());
    *command_line = std::make_unique<CTvSwitch>();
    return kStatusOk;
}

StatusCode CTvApp::ProcessSwitches(CSwitch& command_line) {
    CrashReport_UseSettings();
    auto* tv_switch = dynamic_cast<CTvSwitch*>(&command_line);
    // Tested before the print commands, so a command line that asks for both runs only the
    // exchange.
    if (tv_switch && tv_switch->vendor.vendor != kVendorNone && RunsVendorExchange())
        return RunVendorExchange(tv_switch->vendor);
    using Shell = plat::CommandLineInfo::Shell;
    // Anything other than the two print commands leaves here with kStatusOk and starts normally.
    if (command_line.shell_command != Shell::FilePrint &&
        command_line.shell_command != Shell::FilePrintTo)
        return kStatusOk;
    CTvViewform* view = FormView(*this);
    // An empty name means that the command line named no printer, as with FilePrint.
    const std::string printer =
        command_line.shell_command == Shell::FilePrintTo ? command_line.printer_name : "";
    // Without a form view nothing is printed and kStatusNotFound becomes the quit code.
    const StatusCode printed = view ? view->PrintHoldingsTo(printer) : kStatusNotFound;
    Log_Write(3, "INIT: Printed holdings: %d", printed);
    plat::PostQuit(printed);
    return kStatusUserAbort;
}

// Runs unattended: the failure always reaches standard error and the debug log; a box only
// when pop-ups are on and someone can see it. The window is never shown.
StatusCode CTvApp::RunVendorExchange(const VendorArgs& vendor) {
    Log_Write(3, "INIT: Running the %s vendor exchange", Vendor_GetName(vendor.vendor));
    // Nobody watches the exchange: a long step shows no busy window either.
    (void)Progress_SetWindow(nullptr);
    const VendorRunResult result = VendorArgs_Run(vendor, Appl_GetProgramFolder());
    if (result.status != kStatusOk) {
        // The text goes through "%s" here and in the box below, so a percent sign in it is not
        // read as a format.
        std::fprintf(stderr, "%s: %s (status %d)\n", Appl_GetShortName(), result.text.c_str(),
                     result.status);
        if (Popups_IsEnabled(nullptr) && HasDisplay())
            CInteraction().Error("%s", result.text.c_str());
    }
    // The exchange's own status travels in the quit code, since the return value is the same for
    // success and failure.
    plat::PostQuit(result.status);
    return kStatusUserAbort;
}

std::unique_ptr<plat::SingleDocTemplate> CTvApp::CreateDocTemplate() {
    // Registers the resources before the template that refers to them by kTvResource is made.
    TvRes_Register(Resources());
    // The lambdas make the document, frame and view when the template calls them. The last one
    // holds this, so the application object must outlive the template's use of it.
    return std::make_unique<plat::SingleDocTemplate>(
        kTvResource, [] { return std::make_unique<CTvDoc>(); },
        [] { return std::make_unique<CTvFrame>(); }, [this] { return CreateFormView(); });
}

void CTvApp::ShowOptions() {
    // Does nothing when the first view is not the form view.
    if (CTvViewform* view = FormView(*this)) view->ShowOptions();
}

TvOptionPages CTvApp::CreateOptionPages() const {
    return TvOptions_EstatePages();
}

std::unique_ptr<plat::View> CTvApp::CreateFormView() const {
    return CTvViewform::CreateObject();
}

const ProgramIdentity& CTvApp::Identity() const {
    return ProgramIdentity_Estate();
}

// Goes by the identity's kind; where this is false, ProcessSwitches ignores a vendor switch and
// carries on to the print check.
bool CTvApp::RunsVendorExchange() const {
    return Identity().kind == kApplEstate;
}

const TvResProfile& CTvApp::Resources() const {
    return TvRes_EstateProfile();
}
