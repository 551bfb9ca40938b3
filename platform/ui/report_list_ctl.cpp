/*
 * Drives a QTreeWidget as a flat list of rows and columns. MakeListView builds the widget with its
 * own selection model, which asks the bound ReportListCtl before a row becomes selected and
 * reports changes as LVN_ITEMCHANGED. Texts, widths and selection live in the widget, while the
 * control itself keeps just the image list. Methods look the widget up on each call and do
 * nothing, or return an empty value, 0 or -1, when there is none. Columns and the image list come
 * before the rows, since rows copy alignment and icons when they are filled.
 */
#include "platform/ui/report_list_ctl.h"

#include "platform/ui/control_kinds.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QTreeWidget>

namespace plat {
namespace {

using namespace kinds;

// Lets the bound report list refuse a row becoming selected.
class VetoSelectionModel : public QItemSelectionModel {
public:
    VetoSelectionModel(QAbstractItemModel* model, QAbstractItemView* view)
        : QItemSelectionModel(model, view), view_(view) {}

    // Forwards to the range overload so that both ways of selecting pass the same check.
    void select(const QModelIndex& index, SelectionFlags command) override {
        select(QItemSelection(index, index), command);
    }

    void select(const QItemSelection& selection, SelectionFlags command) override {
        // Commands that only clear or deselect are not asked about, so a selection can be removed
        // without consent.
        if ((command & Select) && !selection.isEmpty()) {
            auto* list = dynamic_cast<ReportListCtl*>(Control::FromWidget(view_));
            // A view with no ReportListCtl bound to it accepts every selection.
            if (list) {
                for (const QModelIndex& index : selection.indexes()) {
                    // Rows already selected are not asked about again. One refusal drops the whole
                    // command, including its clearing part, so with ClearAndSelect the old row
                    // stays selected. The loop goes by cell, so OnItemChanging may be called
                    // several times for one row and should give the same answer each time.
                    if (!isSelected(index.sibling(index.row(), 0)) &&
                        !list->OnItemChanging(index.row()))
                        return;
                }
            }
        }
        QItemSelectionModel::select(selection, command);
    }

private:
    QAbstractItemView* view_;
};

}  // namespace

using namespace kinds;

namespace kinds {

QWidget* MakeListView(QWidget* parent, const res::ItemTemplate& item) {
    auto* tree = new QTreeWidget(parent);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // A new QTreeWidget has one column; starting at none lets InsertColumn count from 0.
    tree->setColumnCount(0);
    tree->header()->setSectionsMovable(false);
    tree->header()->setSectionsClickable(false);
    tree->header()->setSectionResizeMode(QHeaderView::Fixed);
    tree->header()->setStretchLastSection(false);
    tree->setHeaderHidden(item.style & res::LVS_NOCOLUMNHEADER);
    auto* model = new VetoSelectionModel(tree->model(), tree);
    QItemSelectionModel* old = tree->selectionModel();
    tree->setSelectionModel(model);
    // setSelectionModel leaves the replaced model alive, so it is deleted here, once the view no
    // longer uses it.
    delete old;
    // Connected to the new model, so selections made by SetSelectedRow notify just as clicks do.
    QObject::connect(model, &QItemSelectionModel::selectionChanged, tree,
                     [tree] { Emit(tree, LVN_ITEMCHANGED); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [tree] { Emit(tree, LVN_DBLCLK); });
    tree->installEventFilter(new ControlFilter(tree, -1, -1));
    return tree;
}

}  // namespace kinds

ReportListCtl::~ReportListCtl() = default;

// A column outside 0..count is appended; the result is the index really used.
int ReportListCtl::InsertColumn(int column, std::string_view title, int width, int alignment) {
    auto* tree = AsTree(this);
    if (!tree) return -1;
    const int count = tree->columnCount();
    if (column < 0 || column > count) column = count;
    QTreeWidgetItem* header = tree->headerItem();
    // QTreeWidget appends columns only: shift the titles right of the new one.
    tree->setColumnCount(count + 1);
    // Goes from right to left so that each title is read before it is overwritten: inserting at 1
    // among three columns copies 2 to 3, then 1 to 2, which frees 1.
    for (int c = count; c > column; --c) {
        header->setText(c, header->text(c - 1));
        header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c - 1)));
        tree->setColumnWidth(c, tree->columnWidth(c - 1));
    }
    const Qt::Alignment align = alignment == 1   ? Qt::AlignRight
                                : alignment == 2 ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
    header->setText(column, Qs(title));
    // The header item holds the column's alignment, and InsertItem and SetItemText copy it from
    // there into the cells.
    header->setTextAlignment(column, align | Qt::AlignVCenter);
    tree->setColumnWidth(column, width);
    return column;
}

int ReportListCtl::GetColumnCount() const {
    auto* tree = AsTree(this);
    return tree ? tree->columnCount() : 0;
}

void ReportListCtl::SetColumnWidth(int column, int width) {
    auto* tree = AsTree(this);
    if (tree && column >= 0 && column < tree->columnCount()) tree->setColumnWidth(column, width);
}

int ReportListCtl::GetColumnWidth(int column) const {
    auto* tree = AsTree(this);
    return tree && column >= 0 && column < tree->columnCount() ? tree->columnWidth(column) : 0;
}

void ReportListCtl::DeleteAllColumns() {
    auto* tree = AsTree(this);
    if (!tree) return;
    // clear() removes the rows but keeps the header, so the columns go separately.
    tree->clear();
    tree->setColumnCount(0);
}

// A row outside 0..count is appended; the result is the row really used.
int ReportListCtl::InsertItem(int row, std::string_view text, int image) {
    auto* tree = AsTree(this);
    if (!tree) return -1;
    const int count = tree->topLevelItemCount();
    if (row < 0 || row > count) row = count;
    auto* item = new QTreeWidgetItem();
    item->setText(0, Qs(text));
    item->setTextAlignment(0, Qt::Alignment(tree->headerItem()->textAlignment(0)));
    tree->insertTopLevelItem(row, item);
    // Has to follow the insertion, because SetItemImage finds the item by its row.
    SetItemImage(row, image);
    return row;
}

void ReportListCtl::SetItemText(int row, int column, std::string_view text) {
    auto* tree = AsTree(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount()) return;
    QTreeWidgetItem* item = tree->topLevelItem(row);
    item->setText(column, Qs(text));
    // Cells follow their column's alignment.
    item->setTextAlignment(column, Qt::Alignment(tree->headerItem()->textAlignment(column)));
}

std::string ReportListCtl::GetItemText(int row, int column) const {
    auto* tree = AsTree(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount()) return {};
    return Ansi(tree->topLevelItem(row)->text(column));
}

void ReportListCtl::SetItemImage(int row, int image) {
    auto* tree = AsTree(this);
    if (!tree || row < 0 || row >= tree->topLevelItemCount()) return;
    QTreeWidgetItem* item = tree->topLevelItem(row);
    if (image >= 0 && image < static_cast<int>(images_.size())) {
        item->setIcon(0, QIcon(images_[image]));
        // The icon size belongs to the whole tree, not to one row, so the last image set decides
        // it for all rows; images of one size keep the rows even.
        tree->setIconSize(images_[image].size());
    } else {
        item->setIcon(0, QIcon());
    }
}

int ReportListCtl::GetItemCount() const {
    auto* tree = AsTree(this);
    return tree ? tree->topLevelItemCount() : 0;
}

void ReportListCtl::DeleteItem(int row) {
    auto* tree = AsTree(this);
    // takeTopLevelItem hands the item's ownership back to the caller, hence the delete.
    if (tree && row >= 0 && row < tree->topLevelItemCount()) delete tree->takeTopLevelItem(row);
}

void ReportListCtl::DeleteAllItems() {
    if (auto* tree = AsTree(this)) tree->clear();
}

int ReportListCtl::GetSelectedRow() const {
    auto* tree = AsTree(this);
    if (!tree) return -1;
    const auto rows = tree->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A row outside the list clears the selection. OnItemChanging may refuse a valid one, so
// GetSelectedRow can still give the old row afterwards.
void ReportListCtl::SetSelectedRow(int row) {
    auto* tree = AsTree(this);
    if (!tree) return;
    if (row < 0 || row >= tree->topLevelItemCount()) {
        tree->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = tree->model()->index(row, 0);
    tree->selectionModel()->select(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the keyboard's current row along; NoUpdate leaves the selection as the step above left
    // it.
    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void ReportListCtl::EnsureVisible(int row) {
    auto* tree = AsTree(this);
    if (tree && row >= 0 && row < tree->topLevelItemCount())
        tree->scrollToItem(tree->topLevelItem(row));
}

// Rows take their icon when SetItemImage runs, so those already filled keep their old images.
void ReportListCtl::SetImageList(const std::vector<QPixmap>& images) {
    images_ = images;
}

}  // namespace plat
