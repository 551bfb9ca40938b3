// ListBoxCtl: list boxes with single or multiple selection, tab stops or owner drawing.
#pragma once

#include "platform/ui/control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace plat {

class ListBoxCtl : public Control {
public:
    int GetCount() const;
    int AddString(std::string_view text);
    int InsertString(int index, std::string_view text);
    int DeleteString(int index);
    void ResetContent();
    // Selects index (single selection); -1 or a bad index removes the selection, returns -1.
    int SetCurSel(int index);
    int GetCurSel() const;
    std::string GetText(int index) const;
    int FindStringExact(int start, std::string_view text) const;
    // Multiple selection.
    void SetSel(int index, bool selected);
    std::vector<int> GetSelItems() const;
    void SetTopIndex(int index);
    int GetTopIndex() const;
    // Tab stops in dialog units of the list's font (tabs in row texts align to them).
    void SetTabStops(const std::vector<int>& dialog_units);
    void SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    // Owner drawing: paints one row (rect in the list's coordinates).
    using DrawItemFn =
        std::function<void(QPainter& painter, const QRect& rect, int row, bool selected)>;
    void SetDrawItem(DrawItemFn draw);
};

}  // namespace plat
