// ComboCtl: drop-down lists, with or without an edit field.
#pragma once

#include "platform/ui/control.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace plat {

class ComboCtl : public Control {
public:
    bool Create(QWidget* parent, int id, uint32_t style, const QRect& rect);
    bool IsEditable() const;
    int GetCount() const;
    // Adds (in sorted place with CBS_SORT, else at the end); returns the index.
    int AddString(std::string_view text);
    // Inserts at index (-1 appends); returns the index.
    int InsertString(int index, std::string_view text);
    // Returns the count left, -1 for a bad index.
    int DeleteString(int index);
    void ResetContent();
    // Selects index; -1 or an index outside the list removes the selection and returns -1.
    int SetCurSel(int index);
    int GetCurSel() const;
    std::string GetLBText(int index) const;  // empty for a bad index
    // First item after start (-1: from the top) whose whole text equals text, ignoring case,
    // searching round to start; -1 when none.
    int FindStringExact(int start, std::string_view text) const;
    // The same for the first item that begins with text.
    int FindString(int start, std::string_view text) const;
    // The window text: the edit field's text, or the selected item's.
    std::string GetText() const { return Window().Text(); }
    void SetText(std::string_view text) { Window().SetText(text); }
    // Edit-field selection [start, end) (-1 end = to the end); the caret twice when none.
    void SetEditSel(int start, int end);
    std::pair<int, int> GetEditSel() const;
    int GetDroppedWidth() const;
    void SetDroppedWidth(int pixels);
    void ShowDropDown(bool show);
    bool GetDroppedState() const;
    void SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    // Height of the selection field in pixels.
    void SetFieldHeight(int pixels);
};

}  // namespace plat
