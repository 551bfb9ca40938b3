// GridDropList: a cell type that offers the cell's label ("A\nB\nC\n") as a list opened under
// the cell. A choice reaches the grid as OnCellTypeNotify(kGridNotifyDropSelected, text).
#pragma once

#include "platform/grid/grid_ctrl.h"

#include <QPointer>

class QListWidget;

namespace plat {

class GridDropList : public GridCellType {
public:
    ~GridDropList() override;
    const char* Name() const override { return "DropList"; }
    void Draw(GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
              const GridCell& cell, const GridDrawState& state) override;
    bool OnLClicked(GridCtrl& grid, int col, int row, bool down, const QPoint& point) override;
    void OnKillFocus(GridCtrl& grid, int col, int row) override;
    int BestWidth(GridCtrl& grid, int col, int row, const GridCell& cell) override;

    // Opens the list of the cell's choices under it (font: the cell's, else the grid's);
    // false when the cell has none.
    bool OpenList(GridCtrl& grid, int col, int row);
    void CloseList();
    bool IsOpen() const { return !list_.isNull(); }
    QListWidget* List() const;
    int OpenCol() const { return open_col_; }
    int OpenRow() const { return open_row_; }

    // The button at the right of a cell rectangle.
    QRect ButtonRect(GridCtrl& grid, const QRect& cell) const;
    // The choices of a label.
    static std::vector<std::string> Choices(const std::string& label);

protected:
    // May the list open for this cell? (The default: always.)
    virtual bool CanOpen(GridCtrl& grid, int col, int row) { return true; }
    // The font of the list for a cell.
    virtual QFont ListFont(GridCtrl& grid, const GridCell& cell);
    bool pressed_ = false;
    QRect button_;

private:
    void Choose(GridCtrl& grid, int index);
    QPointer<QListWidget> list_;
    int open_col_ = -1;
    int open_row_ = -1;
};

}  // namespace plat
