// CControlList: a list box that keeps its selected row and its text after its window is gone,
// and turns a double-click into a command to its dialog.
#pragma once

#include "framework/control_font.h"
#include "platform/ui/list_box_ctl.h"

#include <string>
#include <vector>

class CControlList : public plat::ListBoxCtl {
public:
    // Refills the list (null-terminated row texts, or null to leave it empty), stores the
    // double-click command (-1 none) and, when rows were given, selects the row clamped to the
    // list (a negative row selects the first).
    void SetRows(const char* const* rows, int double_click_command, int row);
    void SetRows(const std::vector<std::string>& rows, int double_click_command, int row);
    // Adds one row; returns its index.
    int AddRow(const char* text);
    // Puts a font on the list (tenths of a point, face, weight; see CControlFont::Apply).
    void SetFont(int size, const char* face, int weight);
    // Selects the row clamped to the list.
    void SetCurSel(int row);
    // Window gone: the row it had; an empty list: -1; else the selected row.
    int GetCurSel() const;
    // The selected row's text (refreshed while the window exists, empty with no selection).
    std::string GetSelectedText();

    void OnWindowDestroying() override;
    bool OnReflect(int code) override;

protected:
    void OnAttached() override;

private:
    int cached_row_ = -1;
    std::string cached_text_;
    int row_count_ = 0;
    int double_click_command_ = -1;
    CControlFont font_;
};
