// CTvFrame: the main window of the valuation programs; the framework frame with the program's
// minimum size, which grows with the screen's dpi and widens for the IRS columns.
#pragma once

#include "framework/frame.h"

class CTvFrame : public CFrame {
public:
    CTvFrame();
    ~CTvFrame() override;

    // In dialog units, with d the screen's pixels per logical inch: width 500 (600 with
    // Input/"IRS") + 40 x d / 96, height 200 + 25 x d / 96, each cut to a whole number. The
    // maxima stay as they come.
    void GetMinimumSize(int* min_width, int* min_height, int* max_width, int* max_height) override;
};
