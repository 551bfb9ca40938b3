// A valuation program (tolvane32, brismel32 or quorrin32) started in this process and used
// through real input: typing into the grid, the menus opened with their letters, every
// accelerator pressed with the focus on each kind of control, and File > Exit.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/registry.h"
#include "foundation/settings.h"
#include "framework/app.h"
#include "platform/ui/app.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/frame_input.h"
#include "platform/ui/wnd.h"
#include "testsupport/test_env.h"
#include "valuation/tests/test_app.h"
#include "valuation/tests/tv_fixture.h"
#include "valuation/tests/ui_checks.h"
#include "valuation/tv_app.h"
#include "valuation/tv_form_grid.h"
#include "valuation/tv_grid.h"
#include "valuation/tv_viewform.h"

namespace program_use {

inline constexpr int kNameField = 5010;
inline constexpr int kNotesField = 5020;
inline constexpr int kAdjustButton = 5024;
inline constexpr int kPassthroughButton = 5027;

using tv_test::TestApp;

// Qt's warnings while one lives.
class QtMessages {
public:
    QtMessages() {
        Lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                Lines().push_back(text.toStdString());
            });
    }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

inline QWidget* FormItem(plat::FrameWindow& frame, int id) {
    for (QWidget* widget : frame.widget()->findChildren<QWidget*>())
        if (plat::CtrlIdOf(widget) == id && widget->isVisible()) return widget;
    return nullptr;
}

inline CTvViewform* View(plat::FrameWindow& frame) {
    return dynamic_cast<CTvViewform*>(frame.GetActiveView());
}

inline CTvGrid* LotGrid(plat::FrameWindow& frame) {
    CTvViewform* view = View(frame);
    auto* grid = view ? dynamic_cast<TvGridOnForm*>(view->Grid()) : nullptr;
    return grid ? &grid->Grid() : nullptr;
}

// Types text key by key into the focused control, letting the window repaint after each key
// as a real display does.
inline void TypeSlowly(const std::string& text) {
    for (char c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        plat::test::Probe(focus).type(std::string(1, c));
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
}

inline void Press(int key, int modifiers = 0) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    plat::test::Probe(focus).key(key, modifiers);
    QCoreApplication::processEvents();
}

inline void ClickCell(plat::FrameWindow& frame, int col, int row) {
    CTvGrid* grid = LotGrid(frame);
    ASSERT_NE(grid, nullptr);
    const QPoint at = grid->CellRect(col, row).center();
    plat::test::Probe(grid->widget()).mouseClick(at.x(), at.y());
    QCoreApplication::processEvents();
}

inline void ClickField(plat::FrameWindow& frame, int id) {
    QWidget* field = FormItem(frame, id);
    ASSERT_NE(field, nullptr) << id;
    // The text field itself when the control wraps one.
    if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field)) {
        if (auto* line = field->findChild<QLineEdit*>())
            field = line;
        else if (auto* plain = field->findChild<QPlainTextEdit*>())
            field = plain;
    }
    // A click sent by a program gives no focus by itself: the focus moves as the click's would.
    field->setFocus(Qt::MouseFocusReason);
    plat::test::Probe(field).mouseClick(5, 5);
    QCoreApplication::processEvents();
}

// The lots of the open portfolio as "identifier/shares" in list order.
inline std::vector<std::string> Lots(plat::FrameWindow& frame) {
    std::vector<std::string> lots;
    CTvViewform* view = View(frame);
    Portfolio* portfolio = view ? view->GetPortfolio() : nullptr;
    if (!portfolio) return lots;
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
        lots.push_back(std::string(lot->identifier) + "/" + lot->death.shares);
    return lots;
}

// Runs act on the program started on a new portfolio, then closes it without saving.
template <class App>
void WithProgram(const std::string& name, const std::function<void(plat::FrameWindow&)>& act) {
    const std::string folder = qmk_test::MakeTempDir(name);
    {
        TestApp<App> app(folder);
        ASSERT_TRUE(app.InitInstance());
        plat::FrameWindow* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        plat::test::ActivateFrame(*frame);
        act(*frame);
        if (frame->IsWindow()) {
            // Whatever the test typed is left unsaved: the save question goes unanswered.
            frame->Close();
            (void)plat::test::TakeFailures();
        }
        app.ExitInstance(0);
    }
    // The main window's close posted the program's quit; the test process goes on.
    plat::Application::Instance()->ForgetQuit();
}

// Identifier and shares typed key by key into the grid, with the window repainting between
// keys, make one whole lot; Qt reports no painting out of turn on the way.
template <class App>
void TypeLotsIntoTheGrid(const std::string& shot, int shares_col = 1) {
    WithProgram<App>(shot, [&](plat::FrameWindow& frame) {
        QtMessages messages;
        ClickCell(frame, 0, 0);
        TypeSlowly("459200101");
        Press(Qt::Key_Tab);
        EXPECT_EQ(LotGrid(frame)->GetCurrentCol(), shares_col);
        Press(Qt::Key_Backspace);
        TypeSlowly("250");
        Press(Qt::Key_Return);
        ClickCell(frame, 0, 1);
        TypeSlowly("037833100");
        Press(Qt::Key_Return);
        ui_checks::SaveShot(frame.widget(), shot);
        EXPECT_EQ(Lots(frame), (std::vector<std::string>{"459200101/250", "037833100/1"}));
        for (const std::string& line : QtMessages::Lines()) {
            EXPECT_EQ(line.find("Recursive repaint"), std::string::npos) << line;
            EXPECT_EQ(line.find("engine == 0"), std::string::npos) << line;
        }
    });
}

// Types two lots' identifiers into the first two rows, as a user starts a portfolio.
inline void TypeTwoLots(plat::FrameWindow& frame) {
    ClickCell(frame, 0, 0);
    TypeSlowly("459200101");
    Press(Qt::Key_Return);
    ClickCell(frame, 0, 1);
    TypeSlowly("037833100");
    Press(Qt::Key_Return);
}

// Numbers pasted with Ctrl+V into the Shares cell of the second lot (both typed first): a
// number as people write it becomes the lot's shares; digits, one comma and digits that are no
// number are refused with the column's warning and change nothing; the lot keeps its identifier.
template <class App>
void PasteNumbersIntoTheShares(const std::string& shot, int shares_col = 1) {
    WithProgram<App>(shot, [&](plat::FrameWindow& frame) {
        TypeTwoLots(frame);
        ASSERT_EQ(Lots(frame).size(), 2u);
        const struct Case {
            const char* text;
            const char* shares;  // null: refused
        } cases[] = {
            {"+1,234", "1234"},   {"(1,234)", "-1234"},  {"1,234-", "-1234"}, {"12,5", nullptr},
            {"0,5", nullptr},     {"100,25", nullptr},   {"1,5-", nullptr},   {"1234,5", nullptr},
            {"+1234,5", nullptr}, {"1.234,56", nullptr},
        };
        std::string shares = Lots(frame)[1].substr(Lots(frame)[1].find('/') + 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // The window the user returns to after a refusal's box.
            plat::test::ActivateFrame(frame);
            ClickCell(frame, shares_col, 1);
            ASSERT_TRUE(plat::SetClipboardText(c.text));
            if (!c.shares)
                tv_test::ExpectBox("You cannot insert data into this column of the grid.",
                                   plat::res::IDCANCEL, shot + "-refused");
            Press(Qt::Key_V, Qt::ControlModifier);
            if (c.shares) {
                Press(Qt::Key_Return);
                shares = c.shares;
            }
            EXPECT_EQ(plat::test::TakeFailures(), std::vector<std::string>());
            const std::vector<std::string> lots = Lots(frame);
            ASSERT_EQ(lots.size(), 2u);
            EXPECT_EQ(lots[0].substr(0, 10), "459200101/");
            EXPECT_EQ(lots[1], "037833100/" + shares);
        }
        ui_checks::SaveShot(frame.widget(), shot);
    });
}

// A menu item that its rule may disable: the rule's words and when it enables the item.
struct EnableRule {
    std::string rule;
    std::function<bool()> enabled_when;
};

// Every menu item opened by its letters has a handler and is enabled, unless its rule (named
// in rules) says otherwise at this moment.
inline void CheckEveryMenuItem(plat::FrameWindow& frame,
                               const std::map<std::string, EnableRule>& rules) {
    const std::vector<plat::test::MenuItemState> items = plat::test::WalkMenus(frame);
    EXPECT_GT(items.size(), 10u);
    std::set<std::string> seen;
    for (const plat::test::MenuItemState& item : items) {
        seen.insert(item.path);
        EXPECT_TRUE(item.handled) << item.path << " (" << item.id << ") has no handler";
        const auto rule = rules.find(item.path);
        const bool expected = rule == rules.end() || rule->second.enabled_when();
        EXPECT_EQ(item.enabled, expected)
            << item.path << " (" << item.id << ")"
            << (rule == rules.end() ? std::string() : ": " + rule->second.rule);
    }
    for (const auto& [path, rule] : rules)
        EXPECT_TRUE(seen.count(path)) << path << " (" << rule.rule << ") is not in the menus";
}

// The rules that disable items of a valuation program's menus on a new portfolio with the
// focus in no text field; web_item is the Help menu's web-page item.
inline std::map<std::string, EnableRule> ValuationMenuRules(const std::string& web_item) {
    const auto never = [] { return false; };
    std::map<std::string, EnableRule> rules = {
        {"&File > Recent File",
         {"no file opened or saved yet", [] { return !CApp::Instance()->RecentFiles().empty(); }}},
        {"&Edit > &Undo\tCtrl+Z", {"nothing to undo in a focused field", never}},
        {"&Edit > Cu&t\tCtrl+X", {"no selection in a field and no grid rows", never}},
        {"&Edit > &Copy\tCtrl+C", {"no selection in a field and no grid rows", never}},
        {"&Edit > &Paste\tCtrl+V", {"the clipboard holds text", plat::ClipboardHasText}},
        {"&Tools > &Identity...",
         {"an enterprise user is logged in", [] { return Appl_GetEnterpriseUser() != nullptr; }}},
        {"&Tools > Update User...", {"the status service offered the user information", never}},
        {"&Help > " + web_item,
         {"a browser command exists", [] { return *Appl_GetBrowserCommand(nullptr) != 0; }}},
    };
    for (int n = 1; n <= 8; ++n) {
        const std::string key = std::to_string(n);
        rules["&Edit > &Notes > Note " + key + "\tAlt+F" + key] = {
            "the Note setting " + key + " is not empty", [key] {
                const char* note = Setting_GetString("Note", key.c_str());
                return note && *note;
            }};
    }
    // The placeholder stands only while the list is empty: a program that has recent files (an
    // earlier program of this test process may have left one) lists them in its place.
    if (!CApp::Instance()->RecentFiles().empty()) rules.erase("&File > Recent File");
    return rules;
}

// The menus' texts as the user opens them, item by item.
inline std::vector<std::string> MenuPaths(plat::FrameWindow& frame) {
    std::vector<std::string> paths;
    for (const plat::test::MenuItemState& item : plat::test::WalkMenus(frame))
        paths.push_back(item.path);
    return paths;
}

// Each top-level menu's letter is its own.
inline void CheckTopLetters(plat::FrameWindow& frame) {
    std::map<char, std::string> letters;
    for (QAction* top : frame.widget()->menuBar()->actions()) {
        const std::string title = top->text().toStdString();
        const char letter = static_cast<char>(std::tolower(plat::test::MnemonicOf(title)));
        EXPECT_NE(letter, 0) << title;
        EXPECT_FALSE(letters.count(letter)) << title << " and " << letters[letter];
        letters[letter] = title;
    }
}

// Where the focus is when an accelerator is pressed.
enum class Place { kField, kNotes, kGrid, kButton };

inline const char* PlaceName(Place place) {
    switch (place) {
        case Place::kField:
            return "Name field";
        case Place::kNotes:
            return "Notes";
        case Place::kGrid:
            return "grid cell";
        case Place::kButton:
            return "button";
    }
    return "";
}

inline bool KeptByField(QKeyCombination keys) {
    const Qt::KeyboardModifiers mods = keys.keyboardModifiers();
    const int key = keys.key();
    if (mods == Qt::ControlModifier)
        return key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_V || key == Qt::Key_Z;
    return false;
}

// Every accelerator of the program, pressed with the focus in a field, the Notes, a grid
// cell being edited and on a button, asks the frame for its command (a text field keeps its
// editing keys) and leaves the field's text as it was.
inline void CheckAcceleratorsEverywhere(plat::FrameWindow& frame) {
    const std::vector<plat::test::AccelKey> keys = plat::test::AcceleratorKeys(frame);
    ASSERT_GT(keys.size(), 20u);
    for (Place place : {Place::kField, Place::kNotes, Place::kGrid, Place::kButton}) {
        plat::test::ActivateFrame(frame);
        switch (place) {
            case Place::kField:
                ClickField(frame, kNameField);
                TypeSlowly("SMITH");
                break;
            case Place::kNotes:
                ClickField(frame, kNotesField);
                TypeSlowly("abc");
                break;
            case Place::kGrid:
                ClickCell(frame, 0, 3);
                TypeSlowly("4592");
                break;
            case Place::kButton: {
                // A button of the form that can take the focus now.
                QWidget* button = nullptr;
                for (int id : {kAdjustButton, kPassthroughButton}) {
                    QWidget* item = FormItem(frame, id);
                    if (!button && item && item->isEnabled() && item->focusPolicy() != Qt::NoFocus)
                        button = item;
                }
                ASSERT_NE(button, nullptr);
                button->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                break;
            }
        }
        // The window's activation, and with it the focus, may arrive a few events late on a
        // busy machine.
        for (int round = 0; round < 200 && !QApplication::focusWidget(); ++round) {
            plat::test::ActivateFrame(frame);
            QThread::msleep(10);
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << PlaceName(place) << " active "
                                  << (QApplication::activeWindow()
                                          ? QApplication::activeWindow()->metaObject()->className()
                                          : "none")
                                  << " popup " << (QApplication::activePopupWidget() != nullptr)
                                  << " modal " << (QApplication::activeModalWidget() != nullptr);
        const bool text_field = place != Place::kButton;
        if (text_field) {
            ASSERT_TRUE(qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
                << PlaceName(place);
        }
        const auto text = [focus] {
            if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->text().toStdString();
            if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
                return plain->toPlainText().toStdString();
            return std::string();
        };
        for (const plat::test::AccelKey& key : keys) {
            const std::string before = text();
            const std::vector<plat::CommandId> commands =
                plat::test::CommandsOfKey(frame, key.keys);
            const bool kept = text_field && KeptByField(key.keys);
            EXPECT_EQ(commands, kept ? std::vector<plat::CommandId>()
                                     : std::vector<plat::CommandId>{key.command})
                << key.name << " in the " << PlaceName(place);
            EXPECT_EQ(QApplication::focusWidget(), focus)
                << key.name << " in the " << PlaceName(place);
            if (!kept) {
                EXPECT_EQ(text(), before) << key.name << " in the " << PlaceName(place);
            }
        }
    }
}

// Without a Ctrl+A command, Ctrl+A in a field selects the field's text and asks the frame for
// nothing.
inline void CtrlASelectsAllInAField(plat::FrameWindow& frame) {
    ClickField(frame, kNameField);
    TypeSlowly("SMITH");
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(plat::test::CommandsOfKey(frame, QKeyCombination(Qt::ControlModifier, Qt::Key_A)),
              std::vector<plat::CommandId>());
    EXPECT_EQ(field->selectedText().toStdString(), field->text().toStdString());
    EXPECT_NE(field->text().toStdString().find("SMITH"), std::string::npos);
}

// File > Exit, chosen with the keys, asks to save the typed portfolio and ends the program.
inline void ExitThroughTheFileMenu(plat::FrameWindow& frame) {
    ClickField(frame, kNameField);
    TypeSlowly("SMITH");
    QMenu* file = plat::test::OpenMenuByKey(frame, 'f');
    ASSERT_NE(file, nullptr);
    QAction* exit = frame.MenuAction(plat::ID_APP_EXIT);
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isEnabled());
    plat::test::ExpectMessage("Do you want to save the current portfolio?", plat::res::IDNO);
    plat::test::Probe(file).type("x");
    for (int i = 0; i < 5 && frame.IsWindow(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(frame.IsWindow());
    EXPECT_TRUE(plat::test::TakeFailures().empty());
}

}  // namespace program_use
