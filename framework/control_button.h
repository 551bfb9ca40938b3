// CControlButton: a push button, check box or radio button that keeps its check state after
// its window is gone.
#pragma once

#include "framework/control_font.h"
#include "platform/ui/button_ctl.h"

#include <cstdint>

class QFont;

class CControlButton : public plat::ButtonCtl {
public:
    // Makes the window at a pixel rectangle (x, y, width, height) inside parent and binds to
    // it; style's low four bits choose the kind as Win32 BS_ codes do (0/1 push, 2/3/5/6 check
    // box, 4/9 radio button). True when made.
    bool Create(QWidget* parent, int id, uint32_t style, const char* label, int x, int y, int width,
                int height);

    // The check state: the window's while it exists, else the one it had when it went.
    int GetCheck() const;
    // Sets the check state; returns 0.
    int SetCheck(int state);
    // Sets the label when one is given, then the check state; returns 0.
    int SetTextAndCheck(const char* label, int state);
    // Puts a font on the button (the button does not keep it).
    void SetFontObject(const QFont& font);

    void OnWindowDestroying() override;

protected:
    void OnAttached() override;

private:
    int cached_check_ = 0;
    CControlFont font_;
};
