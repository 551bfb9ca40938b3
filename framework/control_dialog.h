// CControlDialog: the base of every framework dialog. Its window gets the framework's dialog
// font and is laid out again for the dialog dpi (CSetDPI) right after the controls are bound.
#pragma once

#include "framework/set_dpi.h"
#include "platform/ui/dialogs.h"

#include <QFont>

#include <optional>

class CControlDialog : public plat::Dialog {
public:
    // A null parent means the application's main window (none when there is none).
    explicit CControlDialog(int template_id, QWidget* parent = nullptr);
    ~CControlDialog() override;

protected:
    // The base dialog's (binding the controls), then the layout for the dialog dpi. Subclasses
    // set their caption before and fill their controls after calling it.
    bool OnInitDialog() override;
    // OK (by button or Enter) first limits every number field as leaving it would; a number
    // that changed stops OK once, with the focus on its field.
    bool OnCommand(int id, int code) override;

    // A font a subclass may make for its own use.
    std::optional<QFont> font_;
    CSetDPI set_dpi_;
};

// True on the system whose dialogs put a blank before their caption (never on Linux).
bool Framework_IsWindows11();
