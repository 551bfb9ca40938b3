/*
 * Puts a list box interface over a QListWidget. MakeListBox turns the template's style bits into
 * widget settings and installs a RowDelegate, which paints each row by the owner's function, in
 * tab columns or in Qt's standard way. The ListBoxCtl methods keep no state of their own: they
 * find the widget again on each call, and rows, selection, item data and the sorted flag live in
 * it. Calls that change rows or selection block the list's signals, so LBN_SELCHANGE reports the
 * user's changes and not the program's.
 */
#include "platform/ui/list_box_ctl.h"

#include "platform/ui/control_kinds.h"

#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include "platform/ui/fonts.h"

namespace plat {
namespace {

using namespace kinds;

// Rows of a list box: tab stops, or the owner's drawing.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The owner's drawing comes before tabs and standard painting. Saving and restoring the
        // painter keeps a pen, font or clip set for one row from leaking into the next.
        if (draw_) {
            painter->save();
            draw_(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
            painter->restore();
            return;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!use_tabs_ || !text.contains(QLatin1Char('\t'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style draws the row with its text emptied, which gives the background and selection
        // without the raw tabbed text. The parts are then painted on top.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringList parts = text.split(QLatin1Char('\t'));
        const QFontMetrics metrics(opt.font);
        // Each part in its column: a part longer than its column is cut with an ellipsis, so
        // the columns after it stay under their headings.
        for (int i = 0; i < parts.size(); ++i) {
            const int x = ColumnStart(i, opt.font);
            QString shown = parts[i];
            if (i + 1 < parts.size()) {
                // One average character width is kept free before the next column. Stops closer
                // together than that would make the room negative, so it is held at 0.
                const int room = ColumnStart(i + 1, opt.font) - x - metrics.averageCharWidth();
                shown = metrics.elidedText(parts[i], Qt::ElideRight, std::max(0, room));
            }
            QRect r = opt.rect.adjusted(x, 0, 0, 0);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
        painter->restore();
    }

    // Rows with tabs are as wide as their parts at their stops.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (draw_ || !use_tabs_ || !text.contains(QLatin1Char('\t'))) return size;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QFontMetrics metrics(opt.font);
        const QStringList parts = text.split(QLatin1Char('\t'));
        const int last = static_cast<int>(parts.size()) - 1;
        // The last part is never elided when painted, so its full width counts from its column
        // start, plus 4 pixels of margin.
        size.setWidth(ColumnStart(last, opt.font) + metrics.horizontalAdvance(parts[last]) + 4);
        return size;
    }

    void SetTabStops(std::vector<int> units) {
        tab_units_ = std::move(units);
        // Setting stops turns tabs on even for a list made without LBS_USETABSTOPS.
        use_tabs_ = true;
    }
    void UseTabs(bool on) { use_tabs_ = on; }
    void SetDraw(ListBoxCtl::DrawItemFn draw) { draw_ = std::move(draw); }

private:
    // Where the part after the column-th tab starts: its stop (stops past the list repeat the
    // last interval; one stop is an interval of its own).
    int ColumnStart(int column, const QFont& font) const {
        // The text before the first tab has no stop and starts 2 pixels in from the row's edge.
        if (column <= 0) return 2;
        const BaseUnits base = MeasureBaseUnits(font);
        std::vector<int> units = tab_units_;
        // With no stops set, columns repeat every 32 dialog units.
        if (units.empty()) units = {32};
        if (units.size() == 1) return column * std::max(1, DluToPixelsX(units[0], base));
        const int count = static_cast<int>(units.size());
        if (column <= count) return DluToPixelsX(units[column - 1], base);
        const int last = DluToPixelsX(units[count - 1], base);
        // With stops 40 and 100, column 3 is one past the list and starts one more interval along,
        // at about 160 units. The step is at least 1 pixel, so equal or falling stops still move
        // later columns to the right.
        const int step = std::max(1, last - DluToPixelsX(units[count - 2], base));
        return last + (column - count) * step;
    }

    std::vector<int> tab_units_;
    bool use_tabs_ = false;
    ListBoxCtl::DrawItemFn draw_;
};

// Null when the control has no widget or its widget is not a QListWidget. The methods below test
// for this and return -1, 0 or an empty result.
QListWidget* AsList(const Control* c) {
    return qobject_cast<QListWidget*>(c->widget());
}

}  // namespace

using namespace kinds;

namespace kinds {

QWidget* MakeListBox(QWidget* parent, const res::ItemTemplate& item) {
    auto* list = new QListWidget(parent);
    // Extended selection wins when the style has both multiple-selection bits.
    if (item.style & res::LBS_EXTENDEDSEL)
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (item.style & res::LBS_MULTIPLESEL)
        list->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Kept as a property on the widget, where AddString reads it for each new row.
    list->setProperty(kSorted, bool(item.style & res::LBS_SORT));
    const bool scrolls = item.style & res::WS_HSCROLL;
    // A list that scrolls sideways sizes each row by its own text, so the widest row sets the
    // scroll range and no row is cut short.
    list->setUniformItemSizes(!scrolls);
    if (scrolls) list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // setItemDelegate does not take ownership, so the list is made the delegate's parent and
    // deletes it.
    auto* rows = new RowDelegate(list);
    rows->UseTabs(item.style & res::LBS_USETABSTOPS);
    list->setItemDelegate(rows);
    QObject::connect(list, &QListWidget::currentRowChanged, list,
                     [list] { Emit(list, LBN_SELCHANGE); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     [list] { Emit(list, LBN_DBLCLK); });
    list->installEventFilter(new ControlFilter(list, -1, -1));
    return list;
}

}  // namespace kinds

int ListBoxCtl::GetCount() const {
    auto* list = AsList(this);
    return list ? list->count() : 0;
}

int ListBoxCtl::AddString(std::string_view text) {
    auto* list = AsList(this);
    if (!list) return -1;
    int index = list->count();
    // Only AddString looks for the sorted place. InsertString puts a row where it is told, even in
    // a sorted list, so mixing the two can break the order that SortedPlace searches.
    if (list->property(kSorted).toBool())
        index =
            SortedPlace(list->count(), Qs(text), [list](int i) { return list->item(i)->text(); });
    return InsertString(index, text);
}

int ListBoxCtl::InsertString(int index, std::string_view text) {
    auto* list = AsList(this);
    if (!list) return -1;
    // A bad index appends: with 3 rows, both -1 and 5 become 3. The returned index is the place
    // really used.
    if (index < 0 || index > list->count()) index = list->count();
    const QSignalBlocker block(list);
    list->insertItem(index, Qs(text));
    return index;
}

int ListBoxCtl::DeleteString(int index) {
    auto* list = AsList(this);
    if (!list || index < 0 || index >= list->count()) return -1;
    const QSignalBlocker block(list);
    // takeItem gives the item up to the caller, so it must be deleted here. Taking the current row
    // moves the current row elsewhere, which would send LBN_SELCHANGE without the blocker. The
    // result is the number of rows left, not the index.
    delete list->takeItem(index);
    return list->count();
}

void ListBoxCtl::ResetContent() {
    auto* list = AsList(this);
    if (!list) return;
    const QSignalBlocker block(list);
    list->clear();
}

int ListBoxCtl::SetCurSel(int index) {
    auto* list = AsList(this);
    if (!list) return -1;
    const QSignalBlocker block(list);
    if (index < 0 || index >= list->count()) {
        // Qt keeps the current row and the selection apart, so both are cleared.
        list->setCurrentRow(-1);
        list->clearSelection();
        return -1;
    }
    // ClearAndSelect drops other selected rows in the multiple-selection modes too, leaving just
    // this one.
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(index));
    return index;
}

int ListBoxCtl::GetCurSel() const {
    auto* list = AsList(this);
    if (!list) return -1;
    // A single-selection list can have a current row that is not selected, for example after
    // SetSel(-1, false), so the selection decides there. In the other modes the result is the
    // current row, selected or not.
    const auto selected = list->selectedItems();
    if (list->selectionMode() == QAbstractItemView::SingleSelection)
        return selected.isEmpty() ? -1 : list->row(selected.first());
    return list->currentRow();
}

std::string ListBoxCtl::GetText(int index) const {
    auto* list = AsList(this);
    if (!list || index < 0 || index >= list->count()) return {};
    return Ansi(list->item(index)->text());
}

int ListBoxCtl::FindStringExact(int start, std::string_view text) const {
    auto* list = AsList(this);
    if (!list) return -1;
    return FindIn(list->count(), start, text, true,
                  [list](int i) { return list->item(i)->text(); });
}

void ListBoxCtl::SetSel(int index, bool selected) {
    auto* list = AsList(this);
    if (!list) return;
    const QSignalBlocker block(list);
    // A negative index applies the state to every row, while one past the end changes nothing.
    if (index < 0) {
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(selected);
    } else if (index < list->count()) {
        list->item(index)->setSelected(selected);
    }
}

std::vector<int> ListBoxCtl::GetSelItems() const {
    std::vector<int> rows;
    auto* list = AsList(this);
    if (!list) return rows;
    // Walking the rows in order gives ascending indexes, whatever order they were selected in.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

void ListBoxCtl::SetTopIndex(int index) {
    auto* list = AsList(this);
    if (list && index >= 0 && index < list->count())
        list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

int ListBoxCtl::GetTopIndex() const {
    auto* list = AsList(this);
    if (!list || list->count() == 0) return 0;
    // Finds the row under a point just inside the viewport's top left corner. An empty list, or no
    // row at that point, gives 0, the same answer as for the first row.
    QListWidgetItem* top = list->itemAt(2, 2);
    return top ? list->row(top) : 0;
}

void ListBoxCtl::SetTabStops(const std::vector<int>& dialog_units) {
    auto* list = AsList(this);
    if (!list) return;
    // RowDelegate has no Q_OBJECT macro, so qobject_cast cannot identify it and dynamic_cast is
    // used.
    if (auto* rows = dynamic_cast<RowDelegate*>(list->itemDelegate()))
        rows->SetTabStops(dialog_units);
    // Changing the delegate's fields does not make the view repaint, so a repaint is requested
    // here.
    list->viewport()->update();
}

void ListBoxCtl::SetItemData(int index, intptr_t data) {
    auto* list = AsList(this);
    if (list && index >= 0 && index < list->count())
        list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

intptr_t ListBoxCtl::GetItemData(int index) const {
    auto* list = AsList(this);
    if (!list || index < 0 || index >= list->count()) return 0;
    // A row whose data was never set holds an invalid QVariant, which converts to 0. A caller
    // cannot tell that from a stored 0 or a bad index.
    return static_cast<intptr_t>(list->item(index)->data(Qt::UserRole).toLongLong());
}

void ListBoxCtl::SetDrawItem(DrawItemFn draw) {
    auto* list = AsList(this);
    if (!list) return;
    // An empty function returns the rows to tab or standard painting, since paint tests draw_
    // before calling it.
    if (auto* rows = dynamic_cast<RowDelegate*>(list->itemDelegate()))
        rows->SetDraw(std::move(draw));
    list->viewport()->update();
}

}  // namespace plat
