// The valuation programs' resources: the menu, accelerators, tool bar and strings of the main
// window (resource 100), the images of the tool bar and menus, and the Standard option page's
// template. The three programs share them but for a profile of data: the window title, the
// program's name and date commands in the menus, the Ctrl+E and Ctrl+A keys, the tool bar's date
// group, the Help texts and the strings of those commands.
#pragma once

#include <vector>

#include "framework/command_images.h"
#include "platform/ui/resources.h"
#include "valuation/core/program_identity.h"
#include "valuation/res/command_ids.h"

// The main window's resource id (menu, accelerators, tool bar, document string).
inline constexpr int kTvResource = 100;

// The estate program's document string: title, file type, filter and type ids.
inline constexpr char kTvDocString[] =
    "Tolvane\n\nQmkPort\nQMK Portfolio (*.qmk)\n.qmk\nQMK.Portfolio\nQMK Portfolio";

// What one program's resources hold of their own.
struct TvResProfile {
    const char* doc_string;   // string 100; its first field is the window title
    const char* import_item;  // File, Import: the program's own item (ID_IMPORT_TOLVANE)
    const char* export_from;  // File, Export: the first submenu's title
    std::vector<plat::res::MenuItem> export_program;  // its items
    std::vector<plat::res::MenuItem> export_files;    // the "From &Files" submenu's items
    bool research_menu;                               // the Research menu is shown
    std::vector<plat::res::MenuItem> evaluate;        // the Evaluate menu
    std::vector<plat::res::MenuItem> report_dates;    // the Report menu before "&List..."
    const char* web_item;                             // Help: the web-site command (kCmdWebPage)
    const char* about_item;                           // Help: About (ID_APP_ABOUT)
    std::vector<plat::res::Accel> date_keys;          // the keys of the date commands
    // Tool-bar buttons between Paste and the look-ups, ID_SEPARATOR a gap.
    std::vector<plat::CommandId> tool_dates;
    std::vector<plat::res::CommandString> texts;  // the program's own prompts and tool tips
    std::vector<CommandMark> date_marks;          // images of the tool bar's date commands
    const int* menu_bitmaps;                      // commands drawn with images, ended by -1
};

// tolvane32's resources.
const TvResProfile& TvRes_EstateProfile();

// Registers everything above for the profile (again is harmless).
void TvRes_Register(const TvResProfile& profile);
