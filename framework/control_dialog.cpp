/*
 * Gives framework dialogs a parent, a layout for the dialog dpi and a check of number fields
 * before OK. The constructor settles the parent; OnInitDialog attaches set_dpi_ once the base has
 * bound the controls.
 */
#include "framework/control_dialog.h"

#include "foundation/os_version.h"
#include "framework/control_string.h"
#include "framework/dpi.h"
#include "platform/ui/app.h"
#include "platform/ui/resources.h"

namespace {

QWidget* OwnerOrMainWindow(QWidget* parent) {
    if (parent) return parent;
    plat::Application* app = plat::Application::Instance();
    return app ? app->MainWindow() : nullptr;
}

constexpr int kOsWindows11 = 214;

}  // namespace

bool Framework_IsWindows11() {
    return Os_GetKind() == kOsWindows11;
}

CControlDialog::CControlDialog(int template_id, QWidget* parent)
    : plat::Dialog(template_id, OwnerOrMainWindow(parent)) {}

CControlDialog::~CControlDialog() {
    // Done in the destructor body, so the plat::Dialog part of the object still exists while the
    // layout lets go.
    set_dpi_.Detach();
}

bool CControlDialog::OnInitDialog() {
    if (Framework_IsWindows11()) SetCaption(" " + Caption());
    const bool result = plat::Dialog::OnInitDialog();
    if (!result) return result;
    set_dpi_.Attach(widget(), Template(), Dpi_GetDialogDpi(nullptr));
    return result;
}

bool CControlDialog::OnCommand(int id, int code) {
    if (id == plat::res::IDOK && code == plat::BN_CLICKED && !ControlString_ClampForOk(*this))
        return true;
    return plat::Dialog::OnCommand(id, code);
}
