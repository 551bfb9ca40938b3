// CControlPage: the base of every framework property page: never asks for the Help button,
// laid out for the dialog dpi when its window is made.
#pragma once

#include "framework/set_dpi.h"
#include "platform/ui/sheets.h"

class CControlPage : public plat::PropertyPage {
public:
    // caption_id: string id of the tab title (0: the template's caption).
    explicit CControlPage(int template_id, int caption_id = 0);
    ~CControlPage() override;

protected:
    // The base page's, then the layout for the dialog dpi whatever the base returned.
    bool OnInitDialog() override;

    CSetDPI set_dpi_;
};
