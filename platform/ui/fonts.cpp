/*
 * Turns Windows font descriptions into Qt fonts and dialog units into pixels. MakeFont does the
 * main work: ResolveFace picks the family, then size, style and width are applied in that order,
 * because the width is measured on the otherwise finished font. MakePointFont only converts its
 * size and goes through MakeFont. MeasureBaseUnits supplies the base that both Dlu functions scale
 * by.
 */
#include "platform/ui/fonts.h"

#include "platform/ui/text.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <cctype>

namespace plat {
namespace {

bool SameFace(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for negative values, which a plain
        // char above 127 can have.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

constexpr const char* kDialogFaces[] = {
    "MS Shell Dlg",           "MS Shell Dlg 2", "Tahoma", "Segoe UI",
    "Segoe UI Variable Text", "MS Sans Serif",  "System",
};

struct Alias {
    const char* face;
    const char* family;
};

// Windows core faces and their metric-compatible stand-ins.
constexpr Alias kAliases[] = {
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Consolas", "DejaVu Sans Mono"},
    {"Lucida Console", "DejaVu Sans Mono"},
};

bool Installed(const QString& family) {
    return QFontDatabase::families().contains(family);
}

}  // namespace

QString DialogFamily() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString ResolveFace(std::string_view face) {
    if (face.empty()) return DialogFamily();
    for (const char* dialog_face : kDialogFaces)
        if (SameFace(face, dialog_face)) return DialogFamily();
    for (const auto& alias : kAliases) {
        if (SameFace(face, alias.face)) {
            QString family = QString::fromLatin1(alias.family);
            if (Installed(family)) return family;
            return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        }
    }
    // An unlisted face is passed on by name, and Qt picks a substitute if it is not installed.
    return Qs(face);
}

QFont MakeFont(const FontSpec& spec) {
    QFont font(ResolveFace(spec.face));
    // Asks about the font Qt really matched, not the requested name. The replacement comes before
    // the sizing so that it gets the size and style below.
    if (spec.fixed_pitch && !QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (spec.height < 0) {
        font.setPixelSize(-spec.height);
    } else if (spec.height > 0) {
        // Cell height: shrink the character height by the face's leading.
        font.setPixelSize(spec.height);
        const int cell = QFontMetrics(font).height();
        // With height 20 and a measured cell of 24, the size becomes 20 * 20 / 24 = 16. The lower
        // bound of 1 is there because a pixel size must be positive.
        if (cell > spec.height) font.setPixelSize(std::max(1, spec.height * spec.height / cell));
    } else {
        font.setPointSizeF(QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF());
    }
    // A weight of 0 means unspecified and becomes 400.
    font.setWeight(QFont::Weight(std::clamp(spec.weight == 0 ? 400 : spec.weight, 100, 900)));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strike_out);
    if (spec.width > 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        // Stretch is a percentage: a wanted width of 6 against a natural 8 gives 75. The limits
        // are the range Qt accepts.
        if (natural > 0) font.setStretch(std::clamp(spec.width * 100 / natural, 1, 4000));
    }
    return font;
}

int PointTenthsToPixels(int tenths, int dpi) {
    // MulDiv(tenths, dpi, 720): rounds half away from zero.
    const long long num = static_cast<long long>(tenths) * dpi;
    // Integer division cuts toward zero, so the half added takes the sign of the product: 100
    // tenths at 96 dpi give (9600 + 360) / 720 = 13.
    return static_cast<int>((num + (num >= 0 ? 360 : -360)) / 720);
}

QFont MakePointFont(int tenths, std::string_view face, int dpi) {
    FontSpec spec;
    spec.face = std::string(face);
    spec.height = -PointTenthsToPixels(tenths, dpi);
    return MakeFont(spec);
}

BaseUnits MeasureBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int extent = metrics.horizontalAdvance(
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // An extent of 350 gives 350 / 26 = 13, then (13 + 1) / 2 = 7.
    return BaseUnits{(extent / 26 + 1) / 2, metrics.height()};
}

// With a base x of 7, 50 units are 87.5 pixels and become 88.
int DluToPixelsX(int units, BaseUnits base) {
    return static_cast<int>(units * base.x * 0.25 + 0.5);
}

int DluToPixelsY(int units, BaseUnits base) {
    return static_cast<int>(units * base.y * 0.125 + 0.5);
}

QString SymbolText(int code) {
    switch (code) {
        case 241:
            return QString(QChar(0x21E7));  // up white arrow
        case 242:
            return QString(QChar(0x21E9));  // down white arrow
        default:
            return QString(QChar(code));
    }
}

}  // namespace plat
