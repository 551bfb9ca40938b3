/*
 * Wraps a button window so that its check state can still be read after the window is destroyed:
 * OnWindowDestroying copies the state out while the window exists, and GetCheck answers from that
 * copy once IsWindow is false.
 */
#include "framework/control_button.h"

#include <QWidget>

bool CControlButton::Create(QWidget* parent, int id, uint32_t style, const char* label, int x,
                            int y, int width, int height) {
    plat::res::Kind kind = plat::res::Kind::PushButton;
    switch (style & 0xF) {
        case 1:
            kind = plat::res::Kind::DefPush;
            break;
        case 2:
        case 3:
        case 5:
        case 6:
            kind = plat::res::Kind::CheckBox;
            break;
        case 4:
        case 9:
            kind = plat::res::Kind::Radio;
            break;
        default:
            break;
    }
    // Only the low four bits choose the kind; they are cleared before the rest is passed on, so
    // style 0x50010003 makes a check box with style 0x50010000.
    return plat::ButtonCtl::Create(parent, id, kind, style & ~0xFu, label ? label : "",
                                   QRect(x, y, width, height));
}

int CControlButton::GetCheck() const {
    return IsWindow() ? plat::ButtonCtl::GetCheck() : cached_check_;
}

int CControlButton::SetCheck(int state) {
    plat::ButtonCtl::SetCheck(state);
    return 0;
}

int CControlButton::SetTextAndCheck(const char* label, int state) {
    if (label) SetText(label);
    SetCheck(state);
    return 0;
}

void CControlButton::SetFontObject(const QFont& font) {
    if (widget()) widget()->setFont(font);
}

void CControlButton::OnWindowDestroying() {
    cached_check_ = plat::ButtonCtl::GetCheck();
}

void CControlButton::OnAttached() {
    font_.Apply(widget(), 0, nullptr, -1);
}
