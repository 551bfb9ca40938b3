// CControlCols: a report list of tab-separated rows under column titles. Columns keep pixel
// widths or shares of the width left over (recomputed whenever the list changes size); the
// user can neither sort nor resize them. Rows may carry a warning sign in the first cell, the
// list may refuse every selection, and it tells its dialog about selection changes (its own
// id, code 1) and double-clicks on a row (the double-click command, code 0). The selected row
// is kept after the window has gone.
#pragma once

#include "platform/ui/report_list_ctl.h"

#include <QPointer>

#include <vector>

class QObject;

class CControlCols : public plat::ReportListCtl {
public:
    // row_icons: the list holds the warning sign and shows it on marked rows. item_state:
    // kept for callers that pass a state with each row (unused). no_selection: no row can be
    // selected.
    CControlCols(bool row_icons, bool item_state, bool no_selection);
    ~CControlCols() override;

    // Refills the list without icons: titles and rows are null-terminated lists (rows may be
    // null); widths has one value per title: 0 or more is pixels, -p is p percent of the
    // width the fixed columns leave. The double-click command becomes -1.
    void SetRows(const char* const* titles, const int* widths, const char* const* rows);

    // As SetRows with icons (one code per row, or null for none: code 1 shows the warning
    // sign, 0 nothing), the double-click command (-1 none) and the row to select (clamped to
    // the list; the requested row is scrolled into view when it exists).
    void SetCheckedRows(const char* const* titles, const int* widths, const char* const* rows,
                        const unsigned char* icons, int double_click_command, int row);

    // Window gone: the row selected when it went; an empty list: -1; else the selected row.
    int GetCurSel() const;
    // Selects the row clamped to 0..count-1 (negative gives 0).
    void SetCurSel(int row);

    // Column widths for the width values in a list whose client area is client_width wide.
    static std::vector<int> ColumnWidths(const std::vector<int>& values, int client_width);

    // Sizes the columns for the current client width.
    void SizeColumns();

    int RowCount() const { return row_count_; }
    int DoubleClickCommand() const { return double_click_command_; }

    bool OnItemChanging(int row) override;
    bool OnReflect(int code) override;
    void OnWindowDestroying() override;

protected:
    void OnAttached() override;

private:
    void Fill(const char* const* titles, const int* widths, const char* const* rows,
              const unsigned char* icons);

    bool row_icons_;
    bool item_state_;
    bool no_selection_;
    std::vector<int> widths_;
    int cached_row_ = -1;
    int double_click_command_ = -1;
    int row_count_ = 0;
    QPointer<QObject> filter_;
};
