// Fonts by Windows face name and Windows sizes.
//
// Face names of the programs are resolved to installed families: the dialog faces ("MS Shell
// Dlg", "MS Shell Dlg 2", "Tahoma", "Segoe UI", ...) become the desktop's UI font, the Windows
// core faces their metric-compatible Liberation fonts ("Courier New" is Liberation Mono, so
// print widths hold). Heights follow Win32: negative = character height in pixels, positive =
// cell height (with internal leading), 0 = the default size.
#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

namespace plat {

struct FontSpec {
    std::string face;  // Windows face name; empty = the dialog face
    int height = 0;    // Win32 height in pixels (see above)
    int width = 0;     // average character width in pixels; 0 = the face's own
    int weight = 400;  // 100-900; 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    bool fixed_pitch = false;  // when the face is unknown, choose a fixed-pitch family
};

// The installed family that stands for a Windows face name.
QString ResolveFace(std::string_view face);

// The family of the desktop's UI font (what the dialog faces resolve to).
QString DialogFamily();

// The font of a spec.
QFont MakeFont(const FontSpec& spec);

// Pixel height of a point size (in tenths) at a dpi, rounded as Win32 does: the negative
// Win32 height of a point font is minus this.
int PointTenthsToPixels(int tenths, int dpi);

// A point font (size in tenths of a point) of a face at a dpi.
QFont MakePointFont(int tenths, std::string_view face, int dpi);

// Dialog base units of a font: x = average width of the 52 letters a-z, A-Z (rounded as
// (extent / 26 + 1) / 2), y = the font's height. A dialog unit is x / 4 by y / 8 pixels.
struct BaseUnits {
    int x = 0;
    int y = 0;
};
BaseUnits MeasureBaseUnits(const QFont& font);

// Dialog units to pixels: truncation of (units x base / 4 + 0.5), resp. / 8.
int DluToPixelsX(int units, BaseUnits base);
int DluToPixelsY(int units, BaseUnits base);

// The stand-in text of a symbol-font ("Wingdings") character code, to be shown in an
// ordinary font; the code itself as text when there is no stand-in.
QString SymbolText(int code);

}  // namespace plat
