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

constexpr int kResource = 100;
constexpr int kCmdBillView = 19010;
constexpr int kCmdBillPrint = 19011;
constexpr int kCmdBillExport = 19012;

}  // namespace

void FdApp_RegisterResources() {
    using plat::res::MenuItem;
    static const plat::res::MenuTemplate kMenu = {
        kResource,
        {{0, "&File", 0, {{plat::ID_APP_EXIT, "E&xit"}}},
         {0,
          "&Edit",
          0,
          {{kCmdEditUndo, "&Undo\tCtrl+Z"},
           {0, ""},
           {kCmdEditCut, "Cu&t\tCtrl+X"},
           {kCmdEditCopy, "&Copy\tCtrl+C"},
           {kCmdEditPaste, "&Paste\tCtrl+V"}}},
         {0,
          "&View",
          0,
          {{plat::ID_VIEW_TOOLBAR, "&Toolbar"}, {plat::ID_VIEW_STATUS_BAR, "&Status Bar"}}},
         {0, "&Connection", 0, {{kFdCmdConnect, "&Connect"}}},
         {0,
          "&Billing",
          0,
          {{kCmdBillView, "&View Record..."},
           {kCmdBillPrint, "&Print Month..."},
           {kCmdBillExport, "&Export Month..."}}},
         {0,
          "&Tools",
          0,
          {{kCmdOptions, "&Options..."},
           {0, ""},
           {kCmdIdentity, "&Identity..."},
           {0, ""},
           {kCmdUpdateUser, "Update User..."}}},
         {0,
          "&Help",
          0,
          {{kFdCmdDisclaimer, "Disclaimer..."},
           {0, ""},
           {kCmdWebPage, "Fendral on the &Web..."},
           {kCmdContact, "&Contact Us"},
           {0, ""},
           {plat::ID_APP_ABOUT, "&About Fendral"}}}}};
    plat::res::Register(kMenu);
    // The keys the Edit menu shows run its commands: a focused list would otherwise take
    // Ctrl+C for its own copy of the current row.
    constexpr uint16_t kCtrl = plat::res::FVIRTKEY | plat::res::FCONTROL;
    plat::RegisterAccelerators({kResource,
                                {{kCtrl, 'Z', kCmdEditUndo},
                                 {kCtrl, 'X', kCmdEditCut},
                                 {kCtrl, 'C', kCmdEditCopy},
                                 {kCtrl, 'V', kCmdEditPaste}}});
    plat::RegisterToolBar(
        {kFrameToolBarId,
         {kCmdEditCut, kCmdEditCopy, kCmdEditPaste, 0, ID_NEWS_BUTTON, ID_UPGRADE_BUTTON}});
    // Every listed command is a shared one: the framework draws them all. Cut, Copy and Paste
    // lead the list, so the tool bar's buttons take the strip's first three squares.
    CommandImages_Register(kFdMenuBitmapIds, {});
    plat::res::RegisterStrings(
        {{kResource, "Fendral\n\nQmk\nQMK Portfolio (*.qmk)\n.qmk\nQmk.Portfolio\nQMK Portfolio"},
         {kFdCmdConnect, "Connect to or disconnect from the server\nToggle Connection"},
         {kFdCmdDisclaimer, "View the disclaimer\nView Disclaimer"}});
    FdRes_Register();
}

CFdApp::CFdApp() = default;
CFdApp::~CFdApp() = default;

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
    return std::make_unique<plat::SingleDocTemplate>(
        kResource, [] { return std::make_unique<CFdDoc>(); },
        [] { return std::make_unique<CFdFrame>(); },
        [] { return std::make_unique<CFdViewform>(); });
}

void CFdApp::ShowOptions() {
    FdOptions_Register();
    const bool send_user = Setting_GetBool("Privacy", "Send User") != 0;
    // The pages outlive the sheet's window.
    CFdOptionsStandard standard;
    CFdOptionsComm comm;
    CFdOptionsBilling billing;
    CFdOptionsSupport support;
    plat::FrameWindow* frame = MainFrame();
    {
        QWidget* parent = frame ? frame->widget() : nullptr;
        CControlSheet sheet("Options", parent, 0, true);
        sheet.AddPage(&standard);
        sheet.AddPage(&comm);
        sheet.AddPage(&billing);
        if (plat::IsKeyDown(plat::Key::Control)) sheet.AddPage(&support);
        (void)sheet.DoModal();
    }
    if (send_user || Setting_GetBool("Privacy", "Send User") == 0) return;
    (void)News_Request(0, "Getting news...", nullptr);
    if (auto* main = dynamic_cast<CFrame*>(frame)) {
        main->UpdateMessageCenter(0);
        main->UpdateUpgradeButton();
    }
}
