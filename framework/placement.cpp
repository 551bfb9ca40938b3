/*
 * Reads the main window's stored place from the settings and shifts a position that would leave
 * too little of the window on the desktop, without changing its size.
 */
#include "framework/placement.h"

#include "foundation/settings.h"

#include <algorithm>

int Placement_VisibleMargin(int desktop_width) {
    return std::max(150, desktop_width / 5);
}

MainPlacement Placement_KeepVisible(MainPlacement p, int desktop_width, int desktop_height) {
    if (!p.has_position) return p;
    // One margin, taken from the width, serves both directions.
    const int m = Placement_VisibleMargin(desktop_width);
    // On a desktop 1920 wide the margin is 384: a window 400 wide at x = -300 moves to -16, so its
    // right edge lies at 384.
    if (p.x + p.width < m) p.x = m - p.width;
    if (p.y + p.height < m) p.y = m - p.height;
    p.x = std::min(p.x, desktop_width - m);
    p.y = std::min(p.y, desktop_height - m);
    return p;
}

MainPlacement Placement_Read() {
    MainPlacement p;
    if (Setting_Exists("Windows", "Main.X")) {
        p.has_position = true;
        p.x = Setting_GetInt("Windows", "Main.X");
        p.y = Setting_GetInt("Windows", "Main.Y");
    }
    if (Setting_Exists("Windows", "Main.Width")) {
        p.width = Setting_GetInt("Windows", "Main.Width");
        p.height = Setting_GetInt("Windows", "Main.Height");
    } else {
        p.width = -1;
        p.height = -1;
    }
    return p;
}
