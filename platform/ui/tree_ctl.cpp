/*
 * Wraps a QTreeWidget as a Win32-like tree control. MakeTree builds the widget and reports
 * selection changes and double clicks through Emit; the TreeCtl methods that need the widget fetch
 * it with AsTree, and give an empty result or do nothing when there is no tree. Items are plain
 * pointers owned by the tree, so those held by a caller are dead after DeleteAllItems.
 */
#include "platform/ui/tree_ctl.h"

#include "platform/ui/control_kinds.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace plat {

using namespace kinds;

namespace kinds {

QWidget* MakeTree(QWidget* parent, const res::ItemTemplate& item) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Either style bit brings the expand marks at the top level.
    tree->setRootIsDecorated(item.style & (res::TVS_LINESATROOT | res::TVS_HASBUTTONS));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [tree] { Emit(tree, TVN_SELCHANGED); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [tree] { Emit(tree, TVN_DBLCLK); });
    tree->installEventFilter(new ControlFilter(tree, -1, -1));
    return tree;
}

}  // namespace kinds

TreeCtl::Item TreeCtl::InsertItem(std::string_view text, Item parent) {
    auto* tree = AsTree(this);
    if (!tree) return nullptr;
    auto* item = new QTreeWidgetItem(QStringList(Qs(text)));
    if (parent)
        parent->addChild(item);
    else
        tree->addTopLevelItem(item);
    return item;
}

void TreeCtl::DeleteAllItems() {
    if (auto* tree = AsTree(this)) tree->clear();
}

int TreeCtl::GetCount() const {
    auto* tree = AsTree(this);
    if (!tree) return 0;
    int count = 0;
    // The iterator walks the tree at every depth, collapsed branches included, so the cost grows
    // with the number of items.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++count;
    return count;
}

TreeCtl::Item TreeCtl::GetSelectedItem() const {
    auto* tree = AsTree(this);
    return tree ? tree->currentItem() : nullptr;
}

void TreeCtl::SelectItem(Item item) {
    if (auto* tree = AsTree(this)) tree->setCurrentItem(item);
}

std::string TreeCtl::GetItemText(Item item) const {
    return item ? Ansi(item->text(0)) : std::string();
}

void TreeCtl::SetItemData(Item item, intptr_t data) {
    // Stored as a 64-bit number under Qt::UserRole, where GetItemData reads it; an item without
    // data gives 0.
    if (item) item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(data));
}

intptr_t TreeCtl::GetItemData(Item item) const {
    return item ? static_cast<intptr_t>(item->data(0, Qt::UserRole).toLongLong()) : 0;
}

TreeCtl::Item TreeCtl::GetParentItem(Item item) const {
    return item ? item->parent() : nullptr;
}

TreeCtl::Item TreeCtl::GetChildItem(Item item) const {
    // A null item stands for the root, so a walk starts with GetChildItem(nullptr) and goes on
    // with GetNextSiblingItem.
    if (!item) {
        auto* tree = AsTree(this);
        return tree && tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
    }
    return item->childCount() > 0 ? item->child(0) : nullptr;
}

TreeCtl::Item TreeCtl::GetNextSiblingItem(Item item) const {
    if (!item) return nullptr;
    if (QTreeWidgetItem* parent = item->parent()) {
        const int i = parent->indexOfChild(item);
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    // A top-level item has no parent item, so its place is looked up in the tree itself; -1 means
    // it is not at the top of this tree.
    auto* tree = AsTree(this);
    if (!tree) return nullptr;
    const int i = tree->indexOfTopLevelItem(item);
    return i >= 0 && i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

bool TreeCtl::ItemHasChildren(Item item) const {
    return item && item->childCount() > 0;
}

void TreeCtl::Expand(Item item, bool expand) {
    if (item) item->setExpanded(expand);
}

}  // namespace plat
