// TreeCtl: the tree view.
#pragma once

#include "platform/ui/control.h"

#include <cstdint>
#include <string>
#include <string_view>

class QTreeWidgetItem;

namespace plat {

class TreeCtl : public Control {
public:
    using Item = QTreeWidgetItem*;
    // Adds an item under parent (null: at the top) after the last child; returns it.
    Item InsertItem(std::string_view text, Item parent = nullptr);
    void DeleteAllItems();
    int GetCount() const;
    Item GetSelectedItem() const;
    void SelectItem(Item item);
    std::string GetItemText(Item item) const;
    void SetItemData(Item item, intptr_t data);
    intptr_t GetItemData(Item item) const;
    Item GetParentItem(Item item) const;
    Item GetChildItem(Item item) const;  // first child
    Item GetNextSiblingItem(Item item) const;
    bool ItemHasChildren(Item item) const;
    void Expand(Item item, bool expand);
};

}  // namespace plat
