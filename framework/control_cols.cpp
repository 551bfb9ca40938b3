/*
 * Fills a multi-column list from null-ended arrays of titles and tab-separated rows, and keeps its
 * columns fitted to the width. Fill stores the wanted widths in widths_, and SizeColumns turns
 * them into pixels, both at the end of a fill and whenever the filter sees the viewport resize.
 * Selection changes and double clicks go to the parent through OnReflect, and the selected row is
 * cached when the window goes so that GetCurSel can still answer.
 */
#include "framework/control_cols.h"

#include "framework/dpi.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>
#include <string>

namespace {

// Size changes resize the columns; presses on empty space keep the selection.
class ColsFilter : public QObject {
public:
    // The tree is the parent, so the filter is freed with it at the latest.
    ColsFilter(QTreeWidget* tree, CControlCols* list)
        : QObject(tree), tree_(tree), viewport_(tree->viewport()), list_(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compared by the pointer kept: the tree may be half destroyed by now.
        if (watched == viewport_ && event->type() != QEvent::Destroy) {
            switch (event->type()) {
                case QEvent::Resize:
                    list_->SizeColumns();
                    break;
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonDblClick: {
                    auto* mouse = static_cast<QMouseEvent*>(event);
                    const bool left = mouse->button() == Qt::LeftButton;
                    const bool right = mouse->button() == Qt::RightButton;
                    // Swallowing the press keeps Qt from clearing the selection when the click
                    // hits no row.
                    if ((left || right) && !tree_->indexAt(mouse->position().toPoint()).isValid())
                        return true;
                    break;
                }
                default:
                    break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeWidget* tree_;
    QObject* viewport_;
    CControlCols* list_;
};

QTreeWidget* Tree(const plat::Control* c) {
    return qobject_cast<QTreeWidget*>(c->widget());
}

// The warning sign at the size the screen wants.
QPixmap WarningImage() {
    if (Dpi_GetColorBits(nullptr) < 16) return plat::res::LoadImage(25010);
    // Scaling 100 gives the screen's scale in percent: 125 picks image 25011, 150 picks 25012, 200
    // picks 25013 and 250 picks 25014.
    const int scale = Dpi_Scale(100);
    const int index = scale <= 125 ? 0 : scale < 176 ? 1 : scale < 226 ? 2 : 3;
    return plat::res::LoadImage(25011 + index);
}

}  // namespace

CControlCols::CControlCols(bool row_icons, bool item_state, bool no_selection)
    : row_icons_(row_icons), item_state_(item_state), no_selection_(no_selection) {}

// The filter points back at this list, so it must go with the list even when the tree lives on.
CControlCols::~CControlCols() {
    delete filter_.data();
}

void CControlCols::OnAttached() {
    QTreeWidget* tree = Tree(this);
    if (!tree) return;
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSortingEnabled(false);
    QHeaderView* header = tree->header();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    delete filter_.data();
    auto* filter = new ColsFilter(tree, this);
    tree->viewport()->installEventFilter(filter);
    filter_ = filter;
    if (row_icons_) {
        const QPixmap sign = WarningImage();
        SetImageList(sign.isNull() ? std::vector<QPixmap>() : std::vector<QPixmap>{sign});
    }
}

// Values from 0 up are pixels; a negative one is a percentage of what the pixel columns leave, so
// these are subtracted first. With {120, -25, -75} and a width of 400, 280 is left and the result
// is 120, 70 and 210. Fractions are cut off, and the shares come out negative when the pixel
// columns are wider than the client, which SizeColumns raises to 0.
std::vector<int> CControlCols::ColumnWidths(const std::vector<int>& values, int client_width) {
    std::vector<int> out(values.size(), 0);
    int left = client_width;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] >= 0) {
            out[i] = values[i];
            left -= values[i];
        }
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0) out[i] = static_cast<int>(-values[i] / 100.0 * left);
    }
    return out;
}

void CControlCols::SizeColumns() {
    QTreeWidget* tree = Tree(this);
    if (!tree || widths_.empty()) return;
    const std::vector<int> sizes = ColumnWidths(widths_, tree->viewport()->width());
    // widths_ can be longer than the column list while Fill rebuilds it, hence the second bound.
    for (size_t i = 0; i < sizes.size() && static_cast<int>(i) < GetColumnCount(); ++i)
        SetColumnWidth(static_cast<int>(i), std::max(0, sizes[i]));
}

void CControlCols::Fill(const char* const* titles, const int* widths, const char* const* rows,
                        const unsigned char* icons) {
    plat::Wnd window = Window();
    if (!window.IsWindow()) return;
    window.SetRedraw(false);
    DeleteAllColumns();
    widths_.clear();
    for (int c = 0; titles && titles[c]; ++c) {
        InsertColumn(c, titles[c], 100);
        widths_.push_back(widths ? widths[c] : 100);
    }
    DeleteAllItems();
    row_count_ = 0;
    for (int r = 0; rows && rows[r]; ++r) {
        const std::string text = rows[r];
        const int code = icons ? icons[r] : 0;
        size_t start = 0;
        size_t tab = text.find('\t');
        // Icon codes count from 1, with 0 for no icon: code 1 is image 0, the warning sign.
        const int image = row_icons_ && code > 0 ? code - 1 : -1;
        const int row = InsertItem(row_count_, text.substr(0, tab), image);
        int column = 1;
        // Each tab starts the next column, and two tabs in a row leave one empty: "a", tab, "b",
        // tab, tab, "c" gives a, b, an empty cell and c.
        while (tab != std::string::npos) {
            start = tab + 1;
            tab = text.find('\t', start);
            SetItemText(
                row, column++,
                text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        }
        ++row_count_;
    }
    SizeColumns();
    window.SetFont(Dpi_GetDialogFont());
    window.SetRedraw(true);
}

void CControlCols::SetRows(const char* const* titles, const int* widths, const char* const* rows) {
    Fill(titles, widths, rows, nullptr);
    // Clears a command left by an earlier SetCheckedRows, so double clicks send nothing.
    double_click_command_ = -1;
}

void CControlCols::SetCheckedRows(const char* const* titles, const int* widths,
                                  const char* const* rows, const unsigned char* icons,
                                  int double_click_command, int row) {
    Fill(titles, widths, rows, icons);
    double_click_command_ = double_click_command;
    SetCurSel(row);
    EnsureVisible(row);
}

int CControlCols::GetCurSel() const {
    if (!IsWindow()) return cached_row_;
    if (GetItemCount() == 0) return -1;
    return GetSelectedRow();
}

void CControlCols::SetCurSel(int row) {
    const int count = GetItemCount();
    if (count <= 0) return;
    // Rows out of range go to the nearest end: with five rows, 9 selects row 4 and -1 selects row
    // 0, so this cannot clear the selection.
    SetSelectedRow(std::clamp(row, 0, count - 1));
}

bool CControlCols::OnItemChanging(int) {
    return !no_selection_;
}

bool CControlCols::OnReflect(int code) {
    if (code == plat::LVN_ITEMCHANGED) {
        NotifyParent(Id(), 1);
        return true;
    }
    if (code == plat::LVN_DBLCLK) {
        // With no command set, the double click is still reported as handled.
        if (double_click_command_ != -1) NotifyParent(double_click_command_, 0);
        return true;
    }
    return false;
}

void CControlCols::OnWindowDestroying() {
    cached_row_ = GetItemCount() == 0 ? -1 : GetSelectedRow();
}
