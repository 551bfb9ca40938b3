/*
 * Runs the main window and passes its buttons on to the editors. The installation editor is called
 * directly; the others are looked up by command id in editors_, which SetEditor fills and
 * OnInitDialog consults to enable the buttons. While the window exists it is the application's
 * main window and owns the busy window that long work reports to. OnDestroy undoes both, so
 * whatever OnInitDialog registers outside the dialog has to be withdrawn there.
 */
#include "admin/qa_main.h"

#include "admin/admin_res.h"
#include "admin/core/admin_app.h"
#include "admin/qa_inst.h"
#include "foundation/appl.h"
#include "foundation/progress.h"
#include "platform/core/threads.h"
#include "platform/ui/app.h"

#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace {

// The date the release was built, shown under the logo.
constexpr const char* kBuildDate = "May 14 2026";

constexpr const char* kCaption = "QMK Administrator";

}  // namespace

CQaMain::CQaMain() : CControlDialog(kDlgAdminMain, nullptr) {
    AdminRes_Register();
}

CQaMain::~CQaMain() = default;

void CQaMain::SetEditor(int command, Editor editor) {
    editors_[command] = std::move(editor);
    // Before the dialog is open the editor is just stored and OnInitDialog sets the button; with
    // the window up the button follows at once. An empty editor disables it.
    if (IsWindow()) Item(command).Enable(static_cast<bool>(editors_[command]));
}

void CQaMain::DoDataExchange() {
    Bind(logo_, kAdminLogo);
    Bind(version_, kAdminVersion);
    Bind(date_, kAdminDate);
}

bool CQaMain::OnInitDialog() {
    CControlDialog::OnInitDialog();
    QWidget* window = widget();
    window->setWindowIcon(QIcon(plat::res::LoadImage(kAdminIconImage)));
    // The logo sits on the window colour, drawn to the picture's inner size.
    if (auto* label = qobject_cast<QLabel*>(logo_.widget())) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, plat::FromColorRef(plat::SysColor(plat::COLOR_WINDOW)));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        label->setPixmap(AdminRes_Logo(label->contentsRect().size()));
    }
    (void)Admin_SetApplication(kApplEstate);
    version_.Format("Version %s", Appl_GetVersion(1));
    date_.SetText(kBuildDate);
    SetCaption(kCaption);
    for (int command : {kAdminEditApplication, kAdminEditGroups, kAdminEditUsers}) {
        const auto it = editors_.find(command);
        // An entry that holds an empty function counts as not registered.
        Item(command).Enable(it != editors_.end() && it->second);
    }
    Window().Center();
    if (plat::Application* app = plat::Application::Instance()) app->SetMainWindow(window);
    // Long saves (old passwords to protect) show the busy window over this dialog.
    busy_ = std::make_unique<CBusy>();
    if (busy_->CreateWindow(window)) (void)Progress_SetWindow(busy_.get());
    return false;
}

bool CQaMain::OnCommand(int id, int code) {
    switch (id) {
        case kAdminEditInstallation:
            OnInstallation();
            return true;
        case kAdminEditApplication:
        case kAdminEditGroups:
        case kAdminEditUsers: {
            const auto it = editors_.find(id);
            // Calling an empty std::function throws, so the entry is tested here as well and not
            // left to the disabled button.
            if (it != editors_.end() && it->second) it->second(widget());
            return true;
        }
        case kAdminExit:
            plat::PostQuit(0);
            return true;
        default:
            return CControlDialog::OnCommand(id, code);
    }
}

void CQaMain::OnDestroy() {
    // Progress holds a plain pointer to the busy window. It is detached first, then the window is
    // destroyed and the object freed, so that no progress report can reach a dead window.
    if (busy_) {
        (void)Progress_SetWindow(nullptr);
        busy_->DestroyWindow();
        busy_.reset();
    }
    if (plat::Application* app = plat::Application::Instance()) {
        // Cleared just when it is still this window, so a main window set by someone else in the
        // meantime stays.
        if (app->MainWindow() == widget()) app->SetMainWindow(nullptr);
    }
}

void CQaMain::OnInstallation() {
    (void)Admin_EditInstallation(widget());
}
