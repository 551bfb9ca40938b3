/*
 * Draws a cell with an arrow button and, on a press, opens a child list widget of the cell's
 * choices below it. OpenList takes the label from the grid, splits it with Choices, then fills,
 * places and focuses the widget. Enter or a click leads to Choose, which closes the list before it
 * tells the grid; Escape and loss of focus just close it. An object holds one open list at a time,
 * with its cell in open_col_ and open_row_.
 */
#include "platform/grid/grid_drop_list.h"

#include "platform/ui/text.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>

namespace plat {

namespace {

// Enter picks the row, Escape and focus loss close the list.
class ListKeys : public QObject {
public:
    ListKeys(GridDropList* owner, std::function<void(int)> choose)
        : owner_(owner), choose_(std::move(choose)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* list = static_cast<QListWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // currentRow is -1 when no row is current; Choose ignores that and the list stays
                // open.
                choose_(list->currentRow());
                return true;
            }
            if (key == Qt::Key_Escape) {
                owner_->CloseList();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            owner_->CloseList();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    GridDropList* owner_;
    std::function<void(int)> choose_;
};

}  // namespace

GridDropList::~GridDropList() {
    CloseList();
}

QListWidget* GridDropList::List() const {
    return list_.data();
}

std::vector<std::string> GridDropList::Choices(const std::string& label) {
    std::vector<std::string> out;
    size_t start = 0;
    // A choice ends at a newline or at the end of the label: "A\nB\n" gives A and B with no empty
    // third, while "A\n\nB" keeps the empty middle one.
    while (start < label.size()) {
        size_t end = label.find('\n', start);
        if (end == std::string::npos) end = label.size();
        out.push_back(label.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

QRect GridDropList::ButtonRect(GridCtrl& grid, const QRect& cell) const {
    // A column narrower than the scroll bar is all button. QRect::right() is the last pixel
    // inside, hence the + 1: a cell at x 100 of width 80 ends at 179, so a button of width 17
    // starts at 163.
    const int width = std::min(grid.ScrollBarWidth(), cell.width());
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void GridDropList::Draw(GridCtrl& grid, QPainter& painter, const QRect& rect, int col, int row,
                        const GridCell& cell, const GridDrawState& state) {
    if ((cell.options & kGridCellTypeButtonCurrentOnly) && !state.current) {
        DrawText(grid, painter, rect, cell, state);
        return;
    }
    const QRect button = ButtonRect(grid, rect);
    DrawText(grid, painter, rect.adjusted(0, 0, -button.width() - 1, 0), cell, state);
    painter.fillRect(button, FromColorRef(SysColor(COLOR_BTNFACE)));
    const int w = 7;
    const QPoint c = button.center();
    QPolygon arrow;
    arrow << QPoint(c.x() - w / 2, c.y() - 1) << QPoint(c.x() + w / 2, c.y() - 1)
          << QPoint(c.x(), c.y() + w / 2 - 1);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(arrow);
}

int GridDropList::BestWidth(GridCtrl& grid, int col, int row, const GridCell& cell) {
    const int base = GridCellType::BestWidth(grid, col, row, cell);
    return (cell.options & kGridCellTypeButtonCurrentOnly) ? base : base + grid.ScrollBarWidth();
}

QFont GridDropList::ListFont(GridCtrl& grid, const GridCell& cell) {
    return (cell.set & GridCell::kFont) ? cell.font : grid.widget()->font();
}

bool GridDropList::OnLClicked(GridCtrl& grid, int col, int row, bool down, const QPoint& point) {
    if (!down) {
        if (!pressed_) return false;
        pressed_ = false;
        grid.RedrawCell(col, row);
        return true;
    }
    // The point is not tested: a press anywhere in the cell works the list, not just one on the
    // button.
    if (!CanOpen(grid, col, row)) return false;
    grid.GotoCell(col, row);
    if (IsOpen() && open_col_ == col && open_row_ == row) {
        CloseList();
        return true;
    }
    button_ = ButtonRect(grid, grid.CellRect(col, row));
    pressed_ = true;
    OpenList(grid, col, row);
    grid.RedrawCell(col, row);
    return true;
}

bool GridDropList::OpenList(GridCtrl& grid, int col, int row) {
    CloseList();
    const GridCell cell = grid.GetCell(col, row);
    const std::vector<std::string> choices = Choices(cell.label);
    auto* area = qobject_cast<QAbstractScrollArea*>(grid.widget());
    if (choices.empty() || !area) return false;
    auto* list = new QListWidget(area->viewport());
    list->setFont(ListFont(grid, cell));
    for (const std::string& choice : choices) list->addItem(Qs(choice));
    // There is no break: when choices repeat, the last one equal to the cell's text becomes
    // current.
    for (int i = 0; i < list->count(); ++i)
        if (Ansi(list->item(i)->text()) == cell.text) list->setCurrentRow(i);
    const QRect rect = grid.CellRect(col, row);
    const int height = list->sizeHintForRow(0) * list->count() + 2 * list->frameWidth();
    list->setGeometry(rect.left(), rect.bottom() + 1, std::max(rect.width(), 60), height);
    // Must be set before setFocus below: the grid then loses the focus, and OnKillFocus spares the
    // list only if it finds it here.
    list_ = list;
    open_col_ = col;
    open_row_ = row;
    GridCtrl* g = &grid;
    auto* keys = new ListKeys(this, [this, g](int index) { Choose(*g, index); });
    // The filter is the list's child and the list is the connection's context, so both end with
    // it.
    keys->setParent(list);
    list->installEventFilter(keys);
    QObject::connect(list, &QListWidget::itemClicked, list,
                     [this, g, list](QListWidgetItem* item) { Choose(*g, list->row(item)); });
    list->show();
    list->raise();
    list->setFocus(Qt::PopupFocusReason);
    return true;
}

void GridDropList::Choose(GridCtrl& grid, int index) {
    if (!list_ || index < 0 || index >= list_->count()) return;
    // Text and cell are copied out first, since CloseList drops the list and sets both indices to
    // -1.
    const std::string text = Ansi(list_->item(index)->text());
    const int col = open_col_;
    const int row = open_row_;
    CloseList();
    grid.widget()->setFocus(Qt::OtherFocusReason);
    grid.OnCellTypeNotify(col, row, kGridNotifyDropSelected, text);
    grid.RedrawRow(row);
}

void GridDropList::OnKillFocus(GridCtrl& grid, int col, int row) {
    if (IsOpen() && list_->hasFocus()) return;  // the focus went to our own list
    CloseList();
}

void GridDropList::CloseList() {
    // Not a plain delete: Choose and the key filter get here from within the list's own events, so
    // the widget must outlive the call.
    if (list_) list_->deleteLater();
    if (list_) list_->hide();
    list_ = nullptr;
    open_col_ = open_row_ = -1;
}

}  // namespace plat
