/*
 * Computes scaled sizes and fonts from one process-wide State. Screen dpi, text scale and the two
 * fonts are filled in on first use and then kept, so the first caller fixes them. The user scale
 * should therefore be set before a shared font is asked for. The dialog unit and stretch functions
 * depend instead on Dpi_SetLastLayout and give meaningful pixels only after it has run.
 */
#include "framework/dpi.h"

#include "foundation/os_version.h"
#include "foundation/registry.h"
#include "platform/ui/app.h"
#include "platform/ui/fonts.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The face table compares these codes as a range, so the codes from Vista to Windows 10 must stay
// contiguous.
constexpr int kOsWindowsXp = 207;
constexpr int kOsWindowsXp64 = 208;
constexpr int kOsWindows10 = 213;
constexpr int kOsWindows11 = 214;
constexpr int kOsWindowsVista = 209;

// A negative dpi or percent means not read yet, and an empty optional means the font is not made
// yet.
struct State {
    int screen_dpi = -1;
    int text_percent = -1;
    double user_scale = 1.0;
    double stretch_x = -1.0;
    double stretch_y = -1.0;
    double units_x = -1.0;
    double units_y = -1.0;
    std::optional<QFont> dialog_font;
    std::optional<QFont> symbol_font;
};

State& S() {
    static State state;
    return state;
}

int ReadScreenDpi(QWidget* window) {
    if (!window && plat::Application::Instance())
        window = plat::Application::Instance()->MainWindow();
    if (window) return window->logicalDpiX();
    QScreen* screen = QApplication::primaryScreen();
    // 96 is the dpi at which Dpi_Scale leaves sizes unchanged, so a missing screen means no
    // scaling.
    return screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
}

int ReadTextScalePercent() {
    const char* value =
        Reg_GetValue("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility", "TextScaleFactor");
    if (!value || !*value) return 100;
    char* end = nullptr;
    const long percent = std::strtol(value, &end, 10);
    // Text without leading digits counts as absent. "150x" still reads as 150, and "20" is raised
    // to 50.
    if (end == value) return 100;
    return static_cast<int>(std::clamp(percent, 50L, 400L));
}

QFont MakeSharedFont() {
    // 9 points as the screen makes a point font, then the height scaled.
    const int height = -plat::PointTenthsToPixels(90, Dpi_GetLogPixels(nullptr));
    // The dpi is already in height through the point conversion; Dpi_ScaleFontHeight adds the text
    // and user scales, so no factor counts twice.
    plat::FontSpec spec;
    spec.face = Dpi_GetDialogFaceName();
    spec.height = Dpi_ScaleFontHeight(height);
    return plat::MakeFont(spec);
}

constexpr const char* kZoomNames[] = {"100%", "125%", "150%", "175%", "200%", nullptr};

}  // namespace

int Dpi_GetLogPixels(QWidget* window) {
    if (S().screen_dpi < 0) S().screen_dpi = ReadScreenDpi(window);
    return S().screen_dpi;
}

float Dpi_GetTextScale() {
    if (S().text_percent < 0) S().text_percent = ReadTextScalePercent();
    return static_cast<float>(S().text_percent) / 100.0f;
}

void Dpi_SetUserScale(double scale) {
    if (scale > 0.1) S().user_scale = scale;
}

double Dpi_GetUserScale() {
    return S().user_scale;
}

int Dpi_GetDialogDpi(QWidget* window) {
    // The product is truncated before the user scale applies. Text scale 1.25 at 96 dpi gives 120,
    // and a user scale of 1.5 then gives 180.
    const float product = Dpi_GetTextScale() * static_cast<float>(Dpi_GetLogPixels(window));
    return static_cast<int>(static_cast<int>(product) * S().user_scale);
}

int Dpi_Scale(int size) {
    // Adding 0.5 before truncation rounds positive sizes to the nearest pixel. Size 100 at 120 dpi
    // with both scales at 1 gives 125.5, so 125.
    const double value = static_cast<double>(Dpi_GetLogPixels(nullptr)) * size / 96.0 *
                             Dpi_GetTextScale() * S().user_scale +
                         0.5;
    return static_cast<int>(value);
}

int Dpi_ScaleFontHeight(int height) {
    return static_cast<int>(Dpi_GetTextScale() * height * S().user_scale + 0.5);
}

int Dpi_DialogUnitsToPixelsX(int units) {
    return static_cast<int>(units * S().units_x + 0.5);
}

int Dpi_DialogUnitsToPixelsY(int units) {
    return static_cast<int>(units * S().units_y + 0.5);
}

int Dpi_StretchX(int value) {
    return static_cast<int>(value * S().stretch_x + 0.5);
}

int Dpi_StretchY(int value) {
    return static_cast<int>(value * S().stretch_y + 0.5);
}

int Dpi_GetColorBits(QWidget* window) {
    QScreen* screen = window ? window->screen() : QApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

// Codes outside the table, including unknown systems, fall through to "MS Shell Dlg 2".
const char* Dpi_GetDialogFaceNameOf(int os_kind) {
    if (os_kind == kOsWindowsXp || os_kind == kOsWindowsXp64) return "Tahoma";
    if (os_kind >= kOsWindowsVista && os_kind <= kOsWindows10) return "Segoe UI";
    if (os_kind == kOsWindows11) return "Segoe UI Variable Text";
    return "MS Shell Dlg 2";
}

const char* Dpi_GetDialogFaceName() {
    return Dpi_GetDialogFaceNameOf(Os_GetKind());
}

const QFont& Dpi_GetDialogFont() {
    // The returned reference points into the shared State, so it stays valid until that State is
    // reset.
    if (!S().dialog_font) S().dialog_font = MakeSharedFont();
    return *S().dialog_font;
}

const QFont& Dpi_GetSymbolFont() {
    if (!S().symbol_font) S().symbol_font = MakeSharedFont();
    return *S().symbol_font;
}

const char* Dpi_GetZoomName(double scale) {
    // Scales between two steps take the lower name: 1.3 gives "125%".
    if (scale < 1.25) return kZoomNames[0];
    if (scale < 1.5) return kZoomNames[1];
    if (scale < 1.75) return kZoomNames[2];
    if (scale < 2.0) return kZoomNames[3];
    return kZoomNames[4];
}

const char* const* Dpi_GetZoomNames() {
    return kZoomNames;
}

double Dpi_ParseZoomName(const char* text) {
    if (!text) return 1.0;
    if (std::strcmp(text, "125%") == 0) return 1.25;
    if (std::strcmp(text, "150%") == 0) return 1.5;
    if (std::strcmp(text, "175%") == 0) return 1.75;
    if (std::strcmp(text, "200%") == 0) return 2.0;
    return 1.0;
}

void Dpi_SetLastLayout(double stretch_x, double stretch_y, double units_x, double units_y) {
    S().stretch_x = stretch_x;
    S().stretch_y = stretch_y;
    S().units_x = units_x;
    S().units_y = units_y;
}

// Declared only in framework/tests/dpi_override.h: tests start from a chosen screen.
namespace qmk_test {
void SetDpiState(int screen_dpi, int text_percent, double user_scale) {
    // A fresh State also drops the fonts and the last layout, so nothing cached under the former
    // scale survives. The user scale is then stored without the check in Dpi_SetUserScale.
    S() = State();
    S().screen_dpi = screen_dpi;
    S().text_percent = text_percent;
    S().user_scale = user_scale;
}
}  // namespace qmk_test
