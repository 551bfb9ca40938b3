/*
 * Registers the program's menus, keys, tool bar and strings, and supplies its startup hooks and
 * Options dialog. CreateDocTemplate registers the resources first, then returns a template that
 * can build the document, frame and view. ShowOptions runs the option pages in one modal sheet
 * and, if Send User was switched on there, requests news and refreshes the main frame.
 */
#include "research/fd_app.h"

#include "comm/news.h"
#include "foundation/settings.h"
#include "framework/command_images.h"
#include "framework/control_sheet.h"
#include "framework/frame.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/resources.h"
#include "research/core/fd_identity.h"
#include "research/fd_doc.h"
#include "research/fd_frame.h"
#include "research/fd_options.h"
#include "research/fd_res.h"
#include "research/fd_viewform.h"

#include <QMainWindow>

namespace {

// The menu, the accelerators, the document string and the template all carry this number, which is
// what ties them together, so they must change as one.
constexpr int kResource = 100;

}  // namespace

void FdApp_RegisterResources() {
    using plat::kNoCommand;
    using plat::res::MenuItem;
    // The text after a tab is only the label of a shortcut. The key itself is bound in the
    // accelerator table below, so a change to one needs the same change in the other.
    static const plat::res::MenuTemplate kMenu = {
        kResource,
        {{kNoCommand, "&File", 0, {{plat::ID_APP_EXIT, "E&xit"}}},
         {kNoCommand,
          "&Edit",
          0,
          {{ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
           {ID_SEPARATOR, ""},
           {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
           {ID_EDIT_COPY, "&Copy\tCtrl+C"},
           {ID_EDIT_PASTE, "&Paste\tCtrl+V"}}},
         {kNoCommand,
          "&View",
          0,
          {{plat::ID_VIEW_TOOLBAR, "&Toolbar"}, {plat::ID_VIEW_STATUS_BAR, "&Status Bar"}}},
         {kNoCommand, "&Connection", 0, {{kFdCmdConnect, "&Connect"}}},
         {kNoCommand,
          "&Billing",
          0,
          {{kCmdBillingViewRecord, "&View Record..."},
           {kCmdBillingPrintMonth, "&Print Month..."},
           {kCmdBillingExportMonth, "&Export Month..."}}},
         {kNoCommand,
          "&Tools",
          0,
          {{kCmdOptions, "&Options..."},
           {ID_SEPARATOR, ""},
           {kCmdIdentity, "&Identity..."},
           {ID_SEPARATOR, ""},
           {kCmdUpdateUser, "Update User..."}}},
         {kNoCommand,
          "&Help",
          0,
          {{kFdCmdDisclaimer, "Disclaimer..."},
           {ID_SEPARATOR, ""},
           {kCmdWebPage, "Fendral on the &Web..."},
           {kCmdContact, "&Contact Us"},
           {ID_SEPARATOR, ""},
           {plat::ID_APP_ABOUT, "&About Fendral"}}}}};
    plat::res::Register(kMenu);
    // The keys the Edit menu shows run its commands: a focused list would otherwise take
    // Ctrl+C for its own copy of the current row.
    constexpr uint16_t kCtrl = plat::res::FVIRTKEY | plat::res::FCONTROL;
    plat::RegisterAccelerators({kResource,
                                {{kCtrl, 'Z', ID_EDIT_UNDO},
                                 {kCtrl, 'X', ID_EDIT_CUT},
                                 {kCtrl, 'C', ID_EDIT_COPY},
                                 {kCtrl, 'V', ID_EDIT_PASTE}}});
    plat::RegisterToolBar(
        {kFrameToolBarId,
         {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR, kCmdMessageCenter, kCmdUpgrade}});
    // Every listed command is a shared one: the framework draws them all. Cut, Copy and Paste
    // lead the list, so the tool bar's buttons take the strip's first three squares.
    CommandImages_Register(kFdMenuBitmapIds, {});
    // Seven fields split by newlines and told apart by position, as in an MFC document string. The
    // second is empty but keeps its newline; without it "Qmk" and all that follows would move up
    // one place.
    plat::res::RegisterStrings(std::vector<plat::res::StringEntry>{
        {kResource, "Fendral\n\nQmk\nQMK Portfolio (*.qmk)\n.qmk\nQmk.Portfolio\nQMK Portfolio"}});
    // The part before the newline is the longer status bar prompt, the part after it the short
    // tool tip.
    plat::res::RegisterStrings(std::vector<plat::res::CommandString>{
        {kFdCmdConnect, "Connect to or disconnect from the server\nToggle Connection"},
        {kFdCmdDisclaimer, "View the disclaimer\nView Disclaimer"}});
    FdRes_Register();
}

CFdApp::CFdApp() = default;
CFdApp::~CFdApp() = default;

// Reports success whatever Fd_SetIdentity returns, and hands the caller ownership of a new, empty
// switch object.
StatusCode CFdApp::InitIdentity(std::unique_ptr<CSwitch>* command_line) {
    (void)Fd_SetIdentity();
    *command_line = std::make_unique<CSwitch>();
    return kStatusOk;
}

StatusCode CFdApp::ProcessSwitches(CSwitch&) {
    return kStatusOk;
}

std::unique_ptr<plat::SingleDocTemplate> CFdApp::CreateDocTemplate() {
    FdApp_RegisterResources();
    // The lambdas only tell the template how to make each object; none is created here.
    return std::make_unique<plat::SingleDocTemplate>(
        kResource, [] { return std::make_unique<CFdDoc>(); },
        [] { return std::make_unique<CFdFrame>(); },
        [] { return std::make_unique<CFdViewform>(); });
}

void CFdApp::ShowOptions() {
    FdOptions_Register();
    // Read before the sheet opens, because the pages can change the setting and the old value is
    // needed for the comparison afterwards.
    const bool send_user = Setting_GetBool("Privacy", "Send User") != 0;
    // The pages outlive the sheet's window.
    CFdOptionsStandard standard;
    CFdOptionsComm comm;
    CFdOptionsBilling billing;
    CFdOptionsSupport support;
    plat::FrameWindow* frame = MainFrame();
    {
        QWidget* parent = frame ? frame->widget() : nullptr;
        // The inner block destroys the sheet before the news request starts, while the pages,
        // declared outside it, live until the function returns.
        CControlSheet sheet("Options", parent, 0, true);
        sheet.AddPage(&standard);
        sheet.AddPage(&comm);
        sheet.AddPage(&billing);
        // The support page is shown only if Control is held down at the moment the sheet is built.
        if (plat::IsKeyDown(plat::Key::Control)) sheet.AddPage(&support);
        (void)sheet.DoModal();
    }
    // Goes on only when the setting went from off to on. On before, or still off now, returns
    // here, and the sheet's own result plays no part.
    if (send_user || Setting_GetBool("Privacy", "Send User") == 0) return;
    (void)News_Request(0, "Getting news...", nullptr);
    // The cast gives null for a missing frame or one of another type; the news is still requested,
    // but nothing is refreshed.
    if (auto* main = dynamic_cast<CFrame*>(frame)) {
        main->UpdateMessageCenter(0);
        main->UpdateUpgradeButton();
    }
}
