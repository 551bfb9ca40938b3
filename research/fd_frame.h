// CFdFrame: fendral32's main window. It can be made as small as the user likes but is neither
// maximised nor resized by its border; its first size follows the details list's fixed font.
// Closing it ends the research session (log-off, the bill saved and sent), unless a print
// preview is open: then only the preview closes.
#pragma once

#include "framework/frame.h"

class CFdFrame : public CFrame {
public:
    CFdFrame();
    ~CFdFrame() override;

    // 1 by 1 up to 10,000 by 10,000 dialog units.
    void GetMinimumSize(int* min_width, int* min_height, int* max_width, int* max_height) override;
    // When no size is stored: width 70 x cx + 48 and height the menu bar, 20 x (cy + 2), the
    // details Print button and the two bars, with cx and cy the "X" of the details list's font.
    void GetDefaultSize(int* width, int* height) override;
    // Without the maximise box and the sizing border.
    uint32_t AdjustStyle(uint32_t style) override;

    // The width for an "X" of cx pixels.
    static int DefaultWidth(int cx) { return 70 * cx + 48; }

protected:
    void OnClose() override;
};
