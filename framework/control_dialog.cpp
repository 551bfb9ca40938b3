#include "framework/control_dialog.h"

#include "foundation/os_version.h"
#include "framework/dpi.h"
#include "platform/ui/app.h"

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
    set_dpi_.Detach();
}

bool CControlDialog::OnInitDialog() {
    if (Framework_IsWindows11()) SetCaption(" " + Caption());
    const bool result = plat::Dialog::OnInitDialog();
    if (!result) return result;
    set_dpi_.Attach(widget(), Template(), Dpi_GetDialogDpi(nullptr));
    return result;
}
