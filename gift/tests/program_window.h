// Shared by the gift and cost-basis programs' start-up tests: the program's application started
// in this process on a folder of the test's own, and the checks of what its main window shows
// against a table of the program's own values.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "framework/frame.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "testsupport/test_env.h"
#include "valuation/tests/test_app.h"
#include "valuation/tests/ui_checks.h"
#include "valuation/tv_app.h"

namespace program_test {

// What one program's window and settings must show.
struct ProgramLook {
    const char* name;                         // product and short name
    int kind;                                 // ApplKind
    std::string web_path;                     // the product page's path
    std::vector<std::string> menus;           // the menu bar's titles
    std::vector<std::string> import_items;    // File, Import
    std::vector<std::string> export_program;  // File, Export, first submenu title, items
    std::vector<std::string> evaluate;        // Evaluate's items
    std::vector<std::string> report;          // Report's items
    std::vector<std::string> help;            // Help's items
    int ctrl_e;                               // the command of Ctrl+E
    std::vector<int> tool_bar;                // the tool bar's buttons, 0 a gap
    std::vector<int> no_prompts;              // commands without a status prompt
    std::string web_tip;                      // string 19100
    const char* title_default;                // Report/"Title Default.0"
    std::string form_label = {};              // a label only the program's form shows
    // What typing 03152024 straight after the start leaves in the field with the focus.
    std::string typed_at_start = "03/15/2024";
};

using tv_test::TestApp;

inline std::string Text(const QAction* action) {
    return action->text().toStdString();
}

// The items of a menu, separators as "-".
inline std::vector<std::string> Items(const QMenu* menu) {
    std::vector<std::string> items;
    for (const QAction* action : menu->actions())
        items.push_back(action->isSeparator() ? "-" : Text(action));
    return items;
}

inline QMenu* SubMenu(const QMenu* menu, const std::string& title) {
    for (QAction* action : menu->actions()) {
        if (action->menu() && Text(action) == title) return action->menu();
    }
    return nullptr;
}

inline QMenu* TopMenu(QMainWindow* window, const std::string& title) {
    for (QAction* action : window->menuBar()->actions()) {
        if (action->menu() && Text(action) == title) return action->menu();
    }
    return nullptr;
}

// The actions anywhere in the menus, by command id.
inline void Collect(const QMenu* menu, std::vector<QAction*>* out) {
    for (QAction* action : menu->actions()) {
        if (action->menu())
            Collect(action->menu(), out);
        else if (!action->isSeparator())
            out->push_back(action);
    }
}

inline int CountShortcut(QMainWindow* window, const char* keys) {
    int count = 0;
    for (const QAction* action : window->actions()) {
        if (action->shortcut() == QKeySequence(keys)) ++count;
    }
    return count;
}

inline std::string Setting(const char* section, const char* key) {
    const char* value = Setting_GetString(section, key);
    return value ? value : "";
}

// Starts the program, checks its window and settings against the look and closes it.
template <class App>
void CheckProgram(const ProgramLook& look, const std::string& shot) {
    const std::string folder = qmk_test::MakeTempDir(shot);
    {
        TestApp<App> app(folder);
        ASSERT_TRUE(app.InitInstance());
        plat::FrameWindow* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        QMainWindow* window = frame->widget();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_NE(window->windowTitle().toStdString().find(look.name), std::string::npos)
            << window->windowTitle().toStdString();

        // Typing straight after the start goes into the field the form chose.
        // Where the keys go once the window system has activated the window.
        QWidget* focus = window->focusWidget();
        auto* field = qobject_cast<QLineEdit*>(focus);
        ASSERT_NE(field, nullptr) << (focus ? focus->metaObject()->className() : "no focus");
        EXPECT_TRUE(window->isAncestorOf(field));
        plat::test::Probe(field).type("03152024");
        EXPECT_EQ(field->text().toStdString(), look.typed_at_start);
        // The check's typing is taken back, so closing asks nothing about it.
        plat::test::Probe(field).key(Qt::Key_A, Qt::ControlModifier);
        plat::test::Probe(field).key(Qt::Key_Delete);
        if (plat::Document* doc = frame->GetActiveDocument()) doc->SetModifiedFlag(false);

        // Identity.
        EXPECT_EQ(Appl_GetKind(), look.kind);
        EXPECT_STREQ(Appl_GetProductName(), look.name);
        // The path as it stands after the host, with its slashes.
        const std::string page = Appl_GetWebAddress(1);
        ASSERT_EQ(page.rfind("https://", 0), 0u) << page;
        EXPECT_EQ(page.substr(page.find('/', 8)), look.web_path + "?VERSION=9.2.0");

        // Menus.
        std::vector<std::string> menus;
        for (const QAction* action : window->menuBar()->actions()) menus.push_back(Text(action));
        EXPECT_EQ(menus, look.menus);
        QMenu* file = TopMenu(window, "&File");
        ASSERT_NE(file, nullptr);
        ASSERT_NE(SubMenu(file, "&Import"), nullptr);
        EXPECT_EQ(Items(SubMenu(file, "&Import")), look.import_items);
        QMenu* exports = SubMenu(file, "&Export");
        ASSERT_NE(exports, nullptr);
        QMenu* from_program = SubMenu(exports, look.export_program.front());
        ASSERT_NE(from_program, nullptr) << look.export_program.front();
        EXPECT_EQ(Items(from_program), std::vector<std::string>(look.export_program.begin() + 1,
                                                                look.export_program.end()));
        ASSERT_NE(TopMenu(window, "Ev&aluate"), nullptr);
        EXPECT_EQ(Items(TopMenu(window, "Ev&aluate")), look.evaluate);
        ASSERT_NE(TopMenu(window, "Re&port"), nullptr);
        EXPECT_EQ(Items(TopMenu(window, "Re&port")), look.report);
        ASSERT_NE(TopMenu(window, "&Help"), nullptr);
        EXPECT_EQ(Items(TopMenu(window, "&Help")), look.help);

        // Status prompts: none for the commands the program leaves without.
        std::vector<QAction*> actions;
        for (const QAction* top : window->menuBar()->actions()) {
            if (top->menu()) Collect(top->menu(), &actions);
        }
        for (int id : look.no_prompts) {
            EXPECT_EQ(plat::res::LoadString(id), "") << id;
            for (const QAction* action : actions) {
                if (action->data().toInt() == id) {
                    EXPECT_TRUE(action->statusTip().isEmpty()) << id << " " << Text(action);
                }
            }
        }
        EXPECT_EQ(plat::res::LoadString(kCmdWebPage), look.web_tip);

        // Accelerators: Ctrl+E for the program's date, no Ctrl+A.
        const plat::AccelTable* keys = plat::FindAccelerators(100);
        ASSERT_NE(keys, nullptr);
        int ctrl_e = 0;
        for (const plat::res::Accel& key : keys->keys) {
            const bool ctrl = key.flags == (plat::res::FVIRTKEY | plat::res::FCONTROL);
            if (ctrl && key.key == 'E') ctrl_e = plat::ToInt(key.command);
            EXPECT_FALSE(ctrl && key.key == 'A') << "Ctrl+A gives " << key.command;
        }
        EXPECT_EQ(ctrl_e, look.ctrl_e);
        EXPECT_EQ(CountShortcut(window, "Ctrl+E"), 1);
        EXPECT_EQ(CountShortcut(window, "Ctrl+A"), 0);

        // Tool bar: the template and the buttons shown.
        const plat::ToolBarTemplate* bar = plat::FindToolBar(kFrameToolBarId);
        ASSERT_NE(bar, nullptr);
        std::vector<int> template_ids;
        for (plat::CommandId id : bar->buttons) template_ids.push_back(plat::ToInt(id));
        EXPECT_EQ(template_ids, look.tool_bar);
        QToolBar* shown = window->findChild<QToolBar*>();
        ASSERT_NE(shown, nullptr);
        std::vector<int> shown_ids;
        for (const QAction* action : shown->actions())
            shown_ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
        EXPECT_EQ(shown_ids, look.tool_bar);

        // The defaults the identity installed.
        EXPECT_EQ(Setting("Export", "Type"), "Excel (XLSX)");
        EXPECT_EQ(Setting("Report", "Title Default.0"), look.title_default);
        EXPECT_EQ(Setting("Report", "Name Text"), "Portfolio of");
        EXPECT_EQ(Setting("Report", "Disclaim.Foot"), Defaults_FooterNotice(look.name, "9.2.0"));

        // The program's own portfolio form.
        if (!look.form_label.empty()) {
            bool shown = false;
            for (const QLabel* label : window->findChildren<QLabel*>())
                shown =
                    shown || (label->isVisible() && label->text().toStdString() == look.form_label);
            EXPECT_TRUE(shown) << look.form_label;
        }

        // The form beside the grid: whole labels, a whole date, no control over another.
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() != QStringLiteral("Name:")) continue;
            plat::test::LayoutRules rules;
            rules.skip_unnamed = true;
            rules.context = shot;
            plat::test::CheckLayout(label->parentWidget(), rules);
        }
        ui_checks::SaveShot(window, shot);
        frame->Close();
        app.ExitInstance(0);
    }
    const std::vector<std::string> failures = plat::test::TakeFailures();
    EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace program_test
