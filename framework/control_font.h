// CControlFont: the font a framework control puts on itself.
#pragma once

#include <QFont>

#include <optional>

class QWidget;

class CControlFont {
public:
    // Puts a font on the control: a point font of size (tenths of a point) and face when
    // either is given, else the shared dialog font; then, when weight is 0 or more, the
    // control's font with that weight. Returns 0. Nothing without a control.
    int Apply(QWidget* control, int size, const char* face, int weight);

    // The font the holder made last (none when it put the shared dialog font).
    const std::optional<QFont>& Owned() const { return owned_; }

private:
    std::optional<QFont> owned_;
};
