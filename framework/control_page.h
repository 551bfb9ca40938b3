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

    // The sheet's OK asks this of every page whose window was made, before any page keeps its
    // values; false keeps the sheet open on this page (which has told the user why).
    virtual bool OnQueryOk() { return true; }
    // Leaving the page (its tab or the sheet's OK) first limits every number field as leaving
    // the field would; a number that changed keeps the page once, with the focus on its field.
    bool OnKillActive() override;

protected:
    // The base page's, then the layout for the dialog dpi whatever the base returned.
    bool OnInitDialog() override;

    CSetDPI set_dpi_;
};
