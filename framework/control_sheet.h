// CControlSheet: the base of every framework property sheet: Help but no Apply button, a tab
// image (a warning sign) that pages can show, and a layout stretched like its pages'.
#pragma once

#include "platform/ui/sheets.h"

#include <string>

class CControlSheet : public plat::PropertySheet {
public:
    // with_buttons off: the sheet is embedded as a child window (made with Create), without
    // a button row.
    CControlSheet(std::string caption, QWidget* parent, int start_page, bool with_buttons);

    // Shows the warning sign on a tab (on) or nothing (off).
    void SetTabImage(int tab, bool on);

    // The size of the tab images for the current scale: 16, 24, 32 or 48 pixels.
    static int TabImageSize();

protected:
    // Font on the direct children, tab control and buttons stretched as the pages were, the
    // sheet sized around them, page 0 active, centred on its owner.
    bool OnInitDialog() override;
    // OK asks every framework page whose window was made (CControlPage::OnQueryOk) before any
    // page keeps its values; a page that refuses becomes the active one and the sheet stays.
    bool OnCommand(int id, int code) override;

private:
    bool with_buttons_;
};
