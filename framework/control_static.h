// CControlStatic: a static text that remembers the last text given through it.
#pragma once

#include "framework/control_font.h"
#include "platform/ui/static_ctl.h"

#include <string>

class CControlStatic : public plat::StaticCtl {
public:
    // Sets the window text and keeps it (null is empty).
    void SetText(const char* text);
    // Formats by the printf rules (the result cut to 1,023 characters) and sets it.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The window's text while it exists, else the last text set through this object.
    std::string GetText() const;
    // Puts a point font (size in tenths, face or null, weight or -1) on the text.
    void SetFont(int size, const char* face, int weight);

protected:
    void OnAttached() override;

private:
    std::string cached_;
    CControlFont font_;
};
