// ReportListCtl: the list view in report form (columns of texts, an image per row).
#pragma once

#include "platform/ui/control.h"

#include <QPixmap>

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ReportListCtl : public Control {
public:
    ~ReportListCtl() override;
    // Columns (widths in pixels); alignment 0 left, 1 right, 2 centre.
    int InsertColumn(int column, std::string_view title, int width, int alignment = 0);
    int GetColumnCount() const;
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void DeleteAllColumns();
    // Rows: image is an index into the image list, -1 none.
    int InsertItem(int row, std::string_view text, int image = -1);
    void SetItemText(int row, int column, std::string_view text);
    std::string GetItemText(int row, int column) const;
    void SetItemImage(int row, int image);
    int GetItemCount() const;
    void DeleteItem(int row);
    void DeleteAllItems();
    // The selected row (-1 none); selecting -1 clears it. Changes notify as the user's do.
    int GetSelectedRow() const;
    void SetSelectedRow(int row);
    void EnsureVisible(int row);
    void SetImageList(const std::vector<QPixmap>& images);
    // Asked before a row becomes selected; false refuses it.
    virtual bool OnItemChanging(int row) { return true; }

private:
    std::vector<QPixmap> images_;
};

}  // namespace plat
