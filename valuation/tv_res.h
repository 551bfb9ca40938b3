// The estate-valuation program's resources: the menu, accelerators, tool bar and strings of the
// main window (resource 100), the images of the tool bar and menus, and the Standard option
// page's template.
#pragma once

// The main window's resource id (menu, accelerators, tool bar, document string).
inline constexpr int kTvResource = 100;

// The document string of the template: title, file type, filter and type ids.
inline constexpr char kTvDocString[] =
    "Tolvane\n\nQmkPort\nQMK Portfolio (*.qmk)\n.qmk\nQMK.Portfolio\nQMK Portfolio";

// Commands of the application and the form that the menus name.
inline constexpr int ID_IMPORT_TOLVANE = 1000;
inline constexpr int ID_IMPORT_FILES = 1010;
inline constexpr int ID_TRAINING_MODE = 1600;

// The menu commands drawn with small images, ended by -1 (the order of the image strips).
extern const int kTvMenuBitmaps[];
// The status-bar panes: separator, Caps Lock, Num Lock, ended by -1.
extern const int kTvIndicators[];

// Registers everything above (again is harmless).
void TvRes_Register();
