// Where the main window opens: the stored size (or the frame's default, else 400 x 300) and the
// stored position kept so far on the desktop that at least a margin of the larger of 150 pixels
// and a fifth of the desktop width stays visible in both directions.
#pragma once

struct MainPlacement {
    bool has_position = false;
    int x = 0;
    int y = 0;
    int width = 400;
    int height = 300;
};

// The visible margin of a desktop width: max(150, width / 5).
int Placement_VisibleMargin(int desktop_width);

// The position moved so that the margin stays visible (a placement without position is
// unchanged).
MainPlacement Placement_KeepVisible(MainPlacement placement, int desktop_width, int desktop_height);

// The placement stored in section "Windows" ("Main.X", "Main.Y", "Main.Width", "Main.Height");
// without a stored size the size is -1 x -1 (the frame's default decides, else 400 x 300).
MainPlacement Placement_Read();
