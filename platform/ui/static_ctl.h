// StaticCtl: a text label or picture item of a template.
#pragma once

#include "platform/ui/control.h"

#include <QPixmap>

#include <string>
#include <string_view>

namespace plat {

class StaticCtl : public Control {
public:
    void SetText(std::string_view text) { Window().SetText(text); }
    std::string GetText() const { return Window().Text(); }
    // Shows an image instead of text (a null pixmap clears it).
    void SetImage(const QPixmap& image);
};

}  // namespace plat
