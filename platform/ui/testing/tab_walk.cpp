#include "platform/ui/testing/tab_walk.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/sheets.h"
#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace plat::test {
namespace {

bool Reachable(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(w->window()) &&
           w->isEnabled();
}

std::string Name(const QWidget* w) {
    if (!w) return "(none)";
    std::string name = w->metaObject()->className();
    if (w->property("plat.ctrlId").isValid()) name += " #" + std::to_string(CtrlIdOf(w));
    return name;
}

// The direct child of the window that holds the control (a compound control's item).
QWidget* ItemOf(QWidget* window, QWidget* w) {
    while (w && w->parentWidget() != window) w = w->parentWidget();
    return w;
}

// Whether b reads after a: on a later row (its top below the upper half of both), or on the
// same row further right.
bool ReadsAfter(const QRect& a, const QRect& b) {
    const int half = std::max(1, std::min(a.height(), b.height()) / 2);
    if (b.top() > a.top() + half) return true;
    return b.top() >= a.top() - half && b.left() > a.left();
}

// Each control reads after the one before it: top to bottom, each row left to right; within
// one compound item its parts left to right.
void ExpectItemOrder(const plat::Dialog& dialog, const std::vector<QWidget*>& walk,
                     const std::string& context) {
    QWidget* window = dialog.widget();
    for (size_t i = 1; i < walk.size(); ++i) {
        QWidget* a = ItemOf(window, walk[i - 1]);
        QWidget* b = ItemOf(window, walk[i]);
        if (!a || !b) {
            ADD_FAILURE() << context << ": Tab reaches " << Name(walk[i]) << " outside the page";
            continue;
        }
        const bool ordered =
            a == b ? walk[i]->mapTo(window, QPoint()).x() > walk[i - 1]->mapTo(window, QPoint()).x()
                   : ReadsAfter(a->geometry(), b->geometry());
        EXPECT_TRUE(ordered) << context << ": Tab goes from " << Name(walk[i - 1]) << " back to "
                             << Name(walk[i]);
    }
}

void ExpectEveryControlOnce(QWidget* root, const std::vector<QWidget*>& walk,
                            const std::string& context) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!Reachable(w) || w->window() != root->window()) continue;  // not a popup's list
        // A control's own inner parts (a combo box's field) go with it.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
            inner = inner || Reachable(p);
        if (inner) continue;
        EXPECT_EQ(std::count(walk.begin(), walk.end(), w), 1)
            << context << ": Tab reaches " << Name(w) << " "
            << std::count(walk.begin(), walk.end(), w) << " times";
    }
}

// The window's own OK and Cancel (a compound control's parts may reuse their ids).
void ExpectOkBeforeCancel(const QWidget* window, const std::vector<QWidget*>& walk,
                          const std::string& context) {
    auto at = [&](int id) {
        return std::find_if(walk.begin(), walk.end(), [id, window](const QWidget* w) {
            return w->parentWidget() == window && w->property("plat.ctrlId").isValid() &&
                   CtrlIdOf(w) == id;
        });
    };
    if (at(res::IDOK) != walk.end() && at(res::IDCANCEL) != walk.end()) {
        EXPECT_LT(at(res::IDOK), at(res::IDCANCEL)) << context << ": Cancel comes before OK";
    }
}

}  // namespace

std::vector<QWidget*> TabWalk(QWidget* window, int limit) {
    // The window's own focus: an offscreen window of a test need not be the active one.
    QWidget* start = window->focusWidget();
    if (!start || !window->isAncestorOf(start)) {
        start = window->nextInFocusChain();
        while (start && start != window && !Reachable(start)) start = start->nextInFocusChain();
        if (!start || start == window) return {};
        start->setFocus(Qt::TabFocusReason);
        start = window->focusWidget();
    }
    std::vector<QWidget*> walk;
    QWidget* focus = start;
    while (focus && static_cast<int>(walk.size()) < limit) {
        walk.push_back(focus);
        Probe(focus).key(Qt::Key_Tab);
        QWidget* next = window->focusWidget();
        // A control's inner field stands for the control.
        while (next && next->focusProxy()) next = next->focusProxy();
        if (!next || next == focus || next == start) break;
        if (std::find(walk.begin(), walk.end(), next) != walk.end()) break;
        focus = next;
    }
    // The walk's widgets as the controls they belong to.
    for (QWidget*& w : walk) {
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (Reachable(p)) w = p;
    }
    return walk;
}

void ExpectTabOrder(plat::Dialog& dialog, const std::string& context) {
    QWidget* window = dialog.widget();
    ASSERT_NE(window, nullptr) << context;
    const std::vector<QWidget*> walk = TabWalk(window);
    ExpectItemOrder(dialog, walk, context);
    ExpectEveryControlOnce(window, walk, context);
    ExpectOkBeforeCancel(window, walk, context);
}

void ExpectSheetTabOrder(plat::PropertySheet& sheet, const std::string& context) {
    QWidget* window = sheet.widget();
    QTabWidget* tabs = sheet.TabControl();
    plat::PropertyPage* page = sheet.GetActivePage();
    ASSERT_TRUE(window && tabs && page && page->widget()) << context;
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    const std::vector<QWidget*> walk = TabWalk(window);
    ASSERT_FALSE(walk.empty()) << context;
    EXPECT_EQ(walk.front(), tabs->tabBar()) << context << ": the walk starts at the tabs";
    std::vector<QWidget*> on_page;
    std::vector<QWidget*> after;
    for (size_t i = 1; i < walk.size(); ++i) {
        if (page->widget()->isAncestorOf(walk[i])) {
            EXPECT_TRUE(after.empty()) << context << ": " << Name(walk[i])
                                       << " of the page comes after the sheet's buttons";
            on_page.push_back(walk[i]);
        } else {
            after.push_back(walk[i]);
        }
    }
    ExpectItemOrder(*page, on_page, context);
    ExpectEveryControlOnce(page->widget(), on_page, context);
    ExpectOkBeforeCancel(window, after, context);
}

void ExpectModalTabOrder(const ModalCtx& c, const std::string& context) {
    if (c.sheet) {
        QTabWidget* tabs = c.sheet->TabControl();
        ASSERT_NE(tabs, nullptr) << context;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            ExpectSheetTabOrder(*c.sheet,
                                context + ", page \"" + tabs->tabText(i).toStdString() + "\"");
        }
    } else if (c.dialog) {
        ExpectTabOrder(*c.dialog, context);
    } else {
        ADD_FAILURE() << context << ": neither a dialog nor a sheet (" << c.kind << ")";
    }
}

}  // namespace plat::test
