/*
 * Gives a property page its dpi layout once the base class has initialised the dialog, and lets
 * the number fields be limited before the base decides whether the page may be left.
 */
#include "framework/control_page.h"

#include "framework/control_string.h"
#include "framework/dpi.h"

CControlPage::CControlPage(int template_id, int caption_id)
    : plat::PropertyPage(template_id, caption_id) {
    SetHasHelp(false);
}

CControlPage::~CControlPage() {
    set_dpi_.Detach();
}

bool CControlPage::OnInitDialog() {
    const bool result = plat::PropertyPage::OnInitDialog();
    set_dpi_.Attach(widget(), Template(), Dpi_GetDialogDpi(nullptr));
    return result;
}

bool CControlPage::OnKillActive() {
    if (!ControlString_ClampForOk(*this)) return false;
    return plat::PropertyPage::OnKillActive();
}
