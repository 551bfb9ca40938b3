// Fonts and DPI scaling: the dpi dialogs are laid out for, the scaling of pixel sizes and font
// heights, the shared dialog and symbol fonts and the zoom names.
//
// Three factors multiply into every scaled size: the screen dpi (read once, from the first
// window asked about, else the main window, else the screen), the text scale (the per-user
// registry value "TextScaleFactor" of "HKEY_CURRENT_USER\Software\Microsoft\Accessibility" in
// percent, clamped to 50..400, 100 when absent; read once) and the user scale (set at start,
// values <= 0.1 ignored). The last layout's stretch and pixels per dialog unit belong to the
// dialog laid out most recently by CSetDPI; before any layout they are -1. UI thread only.
#pragma once

#include <QFont>

class QWidget;

// The screen dpi, cached after the first call (later arguments are ignored).
int Dpi_GetLogPixels(QWidget* window);

// The text scale (percent / 100), read on the first call.
float Dpi_GetTextScale();

// Stores the user scale when it is greater than 0.1; otherwise nothing changes.
void Dpi_SetUserScale(double scale);
double Dpi_GetUserScale();

// The dpi dialogs are laid out for: truncation of (text scale x screen dpi, in single
// precision), times the user scale, truncated.
int Dpi_GetDialogDpi(QWidget* window);

// A size at 96 dpi scaled: truncation of (dpi x size / 96 x text scale x user scale + 0.5).
int Dpi_Scale(int size);

// A font height (Win32, in pixels) scaled: truncation of (text scale x height x user scale +
// 0.5); the dpi is not applied.
int Dpi_ScaleFontHeight(int height);

// Dialog units of the last layout in pixels: truncation of (units x pixels per unit + 0.5).
int Dpi_DialogUnitsToPixelsX(int units);
int Dpi_DialogUnitsToPixelsY(int units);

// A pixel coordinate stretched as the last layout stretched its dialog.
int Dpi_StretchX(int value);
int Dpi_StretchY(int value);

// Colour bits of the window's screen (or the primary screen's); not cached.
int Dpi_GetColorBits(QWidget* window);

// The dialog face of the running system, and the table it comes from (by Os_GetKind code).
const char* Dpi_GetDialogFaceName();
const char* Dpi_GetDialogFaceNameOf(int os_kind);

// The shared dialog font: 9 points of the dialog face at the screen dpi, height scaled by
// Dpi_ScaleFontHeight; made on the first call and kept (later scale changes do not reach it).
const QFont& Dpi_GetDialogFont();

// The shared symbol font ("Wingdings" on Windows). No such face exists here: it is the dialog
// face at the same size, and symbol codes are drawn through plat::SymbolText.
const QFont& Dpi_GetSymbolFont();

// "100%" below 1.25, "125%" below 1.5, "150%" below 1.75, "175%" below 2, else "200%".
const char* Dpi_GetZoomName(double scale);

// "100%", "125%", "150%", "175%", "200%", then null.
const char* const* Dpi_GetZoomNames();

// "125%" 1.25, "150%" 1.5, "175%" 1.75, "200%" 2.0; any other text (also "100%") 1.0. Exact,
// case-sensitive.
double Dpi_ParseZoomName(const char* text);

// For the re-layout helper: records the last layout's stretch and pixels per dialog unit.
void Dpi_SetLastLayout(double stretch_x, double stretch_y, double units_x, double units_y);
