// What a product's lot grid shows, as data: the columns with their headings and widths, which
// of the lot columns 2 to 6 have their widths, and how the status cell draws. The estate, gift
// and cost-basis grids' models each return one (LotGridModel::Profile).
#pragma once

#include <vector>

#include "valuation/core/grid_columns.h"

// One column of the grid: a width in characters of the fixed font, or in pixels.
struct GridColumnSpec {
    int col;
    const char* heading;
    int chars;   // 0: the width is in pixels
    int pixels;  // before scaling
    bool counted;
};

struct GridProfile {
    std::vector<GridColumnSpec> columns;  // -1 to 9
    // Of Payments, Basis Value and Basis Date (2 to 4), the columns that always have their
    // widths (the estate grid none).
    std::vector<int> lot_columns;
    // The return columns (5, 6) have their widths while Input/"IRS" is TRUE.
    bool return_columns = true;
    // Column 8 draws one status icon, centred, in place of the two dates' icons side by side.
    bool one_status = false;
};

// The profile with column 8 drawing one status icon: 20 pixels wide, centred.
inline GridProfile GridProfile_OneStatus(GridProfile profile) {
    for (GridColumnSpec& column : profile.columns)
        if (column.col == GridCol::kStatus) column.pixels = 20;
    profile.one_status = true;
    return profile;
}
