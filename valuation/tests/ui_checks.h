// Shared by the lot dialogs' tests: a screenshot of an open window under the build's ui-demo/
// folder, and the layout check that no visible text is cut off and no two visible controls
// overlap.
#pragma once

#include "platform/ui/testing/layout_check.h"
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

// The shared layout check; the lot dialogs' id-less children are parts of their controls.
inline void CheckLayout(QWidget* window) {
    plat::test::LayoutRules rules;
    rules.skip_unnamed = true;
    plat::test::CheckLayout(window, rules);
}

}  // namespace ui_checks
