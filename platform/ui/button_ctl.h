// ButtonCtl: push buttons, check boxes and radio buttons.
#pragma once

#include "platform/ui/control.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class ButtonCtl : public Control {
public:
    bool Create(QWidget* parent, int id, res::Kind kind, uint32_t style, std::string_view label,
                const QRect& rect);
    // 0 unchecked, 1 checked, 2 indeterminate.
    int GetCheck() const;
    void SetCheck(int state);
    void SetText(std::string_view text) { Window().SetText(text); }
    std::string GetText() const { return Window().Text(); }
    // Clicks it as the user would (notifications included).
    void Click();
};

}  // namespace plat
