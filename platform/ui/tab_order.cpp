/*
 * Rebuilds Qt's focus chain from where the controls stand. Both public ordering functions gather a
 * flat list of Tab stops in the wanted order, and SetChain links it pair by pair. A dialog is
 * sorted by geometry, so its items need their final places before the call; a sheet goes by tab
 * index, then by its buttons. AppendTabStops reads the present chain within a compound item, so
 * its parts keep their relative order.
 */
#include "platform/ui/tab_order.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "platform/ui/wnd.h"

#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace plat {
namespace {

bool TakesTab(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// The items from the top down, each row from the left: an item whose top lies within the
// upper half of a row's first item joins that row.
std::vector<QWidget*> InReadingOrder(std::vector<QWidget*> items) {
    // Sorting by top first puts the members of a row next to each other, which the row scan below
    // relies on.
    std::stable_sort(items.begin(), items.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    size_t row = 0;
    while (row < items.size()) {
        const QRect first = items[row]->geometry();
        size_t end = row + 1;
        // Measured from the row's first item, so a row cannot drift downwards: with top 10 and
        // height 20 it takes tops up to 20, and 21 starts a new row.
        while (end < items.size() &&
               items[end]->geometry().top() <= first.top() + std::max(1, first.height() / 2))
            ++end;
        std::stable_sort(items.begin() + static_cast<long>(row),
                         items.begin() + static_cast<long>(end),
                         [](const QWidget* a, const QWidget* b) {
                             return a->geometry().left() < b->geometry().left();
                         });
        row = end;
    }
    return items;
}

void SetChain(const std::vector<QWidget*>& chain) {
    // Runs front to back, because each call places the second widget right after the first.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace

std::vector<QWidget*> ItemWindows(QWidget* window) {
    std::vector<QWidget*> items;
    for (QObject* child : window->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->property("plat.ctrlId").isValid()) items.push_back(w);
    }
    return items;
}

void AppendTabStops(QWidget* item, std::vector<QWidget*>* chain) {
    if (TakesTab(item)) {
        chain->push_back(item);
        return;
    }
    std::vector<QWidget*> inside;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // item.
    for (QWidget* w = item->nextInFocusChain(); w && w != item; w = w->nextInFocusChain()) {
        if (!item->isAncestorOf(w) || !TakesTab(w)) continue;
        const bool covered = std::any_of(inside.begin(), inside.end(), [w](const QWidget* outer) {
            return outer->isAncestorOf(w);
        });
        if (!covered) inside.push_back(w);
    }
    chain->insert(chain->end(), inside.begin(), inside.end());
}

void OrderTabChain(Dialog& dialog) {
    QWidget* window = dialog.widget();
    if (!dialog.Template() || !window) return;
    // As the page reads: a row a program moved, or a control made in a placeholder's place
    // after the window was built, comes in its place.
    std::vector<QWidget*> chain;
    for (QWidget* item : InReadingOrder(ItemWindows(window))) AppendTabStops(item, &chain);
    SetChain(chain);
}

void OrderSheetTabChain(PropertySheet& sheet) {
    QTabWidget* tabs = sheet.TabControl();
    QWidget* window = sheet.widget();
    if (!tabs || !window) return;
    std::vector<QWidget*> chain = {tabs->tabBar()};
    for (int i = 0; i < tabs->count(); ++i) AppendTabStops(tabs->widget(i), &chain);
    for (const int id : {res::IDOK, res::IDCANCEL, res::IDHELP}) {
        // A button inside the tab widget belongs to a page; adding it here would pull it out of
        // that page's order.
        QWidget* button = sheet.Item(id).widget();
        if (button && !tabs->isAncestorOf(button)) chain.push_back(button);
    }
    SetChain(chain);
}

}  // namespace plat
