/*
 * Sets the frame's smallest size by adding a dpi-scaled part to a fixed one: 560 by 237 at 144 dpi
 * without IRS.
 */
#include "valuation/tv_frame.h"

#include "foundation/settings.h"
#include "framework/dpi.h"

CTvFrame::CTvFrame() = default;
CTvFrame::~CTvFrame() = default;

void CTvFrame::GetMinimumSize(int* min_width, int* min_height, int*, int*) {
    const int dpi = Dpi_GetLogPixels(nullptr);
    const int base_width = Setting_GetBool("Input", "IRS") ? 600 : 500;
    *min_width = base_width + 40 * dpi / 96;
    *min_height = 200 + 25 * dpi / 96;
}
