// Shared by the lot dialogs' tests: a screenshot of an open window under the build's ui-demo/
// folder, and the layout check that no visible text is cut off and no two visible controls
// overlap.
#pragma once

#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include <string>

namespace ui_checks {

// Saves the window as ui-demo/NAME.png beside the build's program folders and checks the file.
inline void SaveShot(QWidget* window, const std::string& name) {
    // The test program lives in build/valuation/.
    const QString dir = QCoreApplication::applicationDirPath() + "/../ui-demo";
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 1000) << path.toStdString();
}

// Texts fit their controls and visible controls neither overlap nor leave the window; checks
// the direct children of window (a page's or sheet's window is checked by its own call).
inline void CheckLayout(QWidget* window) {
    const QRect client = window->rect();
    const auto widgets = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::vector<QWidget*> shown;
    for (QWidget* w : widgets) {
        if (w->isHidden() || w->isWindow() || plat::CtrlIdOf(w) == 0) continue;
        shown.push_back(w);
        const int id = plat::CtrlIdOf(w);
        EXPECT_TRUE(client.contains(w->geometry())) << "item " << id << " leaves the window";
        QString text;
        int room = w->width();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap())
            text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text().remove('&');
            room -= qobject_cast<QCheckBox*>(w) ? 22 : 8;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            text = combo->currentText();
            room -= 22;
        }
        if (!text.isEmpty()) {
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room)
                << "item " << id << " \"" << text.toStdString() << "\" is cut off";
        }
    }
    for (QWidget* a : shown) {
        for (QWidget* b : shown) {
            if (a >= b) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                << "items " << plat::CtrlIdOf(a) << " and " << plat::CtrlIdOf(b) << " overlap";
        }
    }
}

}  // namespace ui_checks
