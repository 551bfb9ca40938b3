// The portfolio grid's own cell types and selection rules: the Payments drop list, the status
// and extraction icons, and the Shift and Ctrl rules of row blocks.
#pragma once

#include "platform/grid/grid_drop_list.h"

#include <QPixmap>

class CTvGrid;

// The icon size of the status and extraction strips for a Dpi_Scale(100) value: up to 150
// gives 16 pixels, up to 200 24, up to 250 32, above that 48.
int TvGrid_IconSize(int scaled100);
// The strips: 6 status images (LotPriceStatus 0 to 5) and 4 extraction images (states 0 to 3),
// each size x size, side by side.
QPixmap TvGrid_StatusStrip(int size);
QPixmap TvGrid_ExtractStrip(int size);

// The text a status cell carries: the two statuses as digits ("31").
std::string TvGrid_StatusText(int death, int alternate);

// Payments (column 2): the choices under the cell, Space and typing step the lot's choice.
class CTvGridDrop : public plat::GridDropList {
public:
    explicit CTvGridDrop(CTvGrid* grid) : grid_(grid) {}
    void Draw(plat::GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
              const plat::GridCell& cell, const plat::GridDrawState& state) override;
    bool OnKeyDown(plat::GridCtrl& grid, int col, int row, int vk) override;
    bool OnCharDown(plat::GridCtrl& grid, int col, int row, char ch) override;
    void OnKillFocus(plat::GridCtrl& grid, int col, int row) override;

protected:
    bool CanOpen(plat::GridCtrl& grid, int col, int row) override;
    QFont ListFont(plat::GridCtrl& grid, const plat::GridCell& cell) override;

private:
    void StepChoice(int row);
    CTvGrid* grid_;
};

// Column 8: the date-of-death and alternate-date status icons of a lot, the summary's in the
// heading.
class CTvGridStatus : public plat::GridCellType {
public:
    explicit CTvGridStatus(CTvGrid* grid) : grid_(grid) {}
    const char* Name() const override { return "Status"; }
    void Draw(plat::GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
              const plat::GridCell& cell, const plat::GridDrawState& state) override;
    int IconSize() const { return size_; }
    void SetIconSize(int size);

private:
    CTvGrid* grid_;
    int size_ = 0;
    QPixmap strip_;
};

// Column 9: the extraction icon of a lot, the summary's in the heading.
class CTvGridExtract : public plat::GridCellType {
public:
    explicit CTvGridExtract(CTvGrid* grid) : grid_(grid) {}
    const char* Name() const override { return "Extract"; }
    void Draw(plat::GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
              const plat::GridCell& cell, const plat::GridDrawState& state) override;
    int IconSize() const { return size_; }
    void SetIconSize(int size);
    // The image shown for a state: pending shows the billed image while the maker's
    // extraction surcharge for today is 0.
    static int ImageOf(int state);

private:
    CTvGrid* grid_;
    int size_ = 0;
    QPixmap strip_;
};

// Row blocks: Shift extends from the current row, Ctrl adds blocks.
class CTvGridMulti : public plat::GridMultiSelect {
public:
    explicit CTvGridMulti(plat::GridCtrl* grid) : GridMultiSelect(grid) {}
    void StartBlock(int col, int row, int key_flags) override;
    void DragBlock(int col, int row, int key_flags) override;
    // Where the last block started.
    int StartRow() const { return start_row_; }
    int StartCol() const { return start_col_; }

private:
    int start_col_ = -1;
    int start_row_ = -1;
    int shift_row_ = -1;
};
