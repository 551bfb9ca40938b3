/*
 * Drives a frame's menus and accelerators with key events and reports what they show or ask for.
 * WalkMenus opens the top-level menus through OpenMenuByKey, and Walk goes down the submenus,
 * comparing the popup that came up with the one the action owns, so a wrong or shared letter
 * becomes a test failure. CommandsOfKey presses a key while a spy collects the commands. Qt has
 * one active popup per process, so an opened menu is closed before its neighbour is tried.
 */
#include "platform/ui/testing/frame_input.h"

#include "platform/ui/frame_window.h"
#include "platform/ui/modaltest.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cctype>

namespace plat::test {
namespace {

bool Handled(const plat::FrameWindow& frame, CommandId id) {
    for (const plat::CmdTarget* target : frame.RouteChain())
        if (target->HasCommand(id)) return true;
    return false;
}

// Qt numbers its letter and digit keys in sequence: 'f' becomes 'F', 5 past 'A', hence Key_A + 5.
// The cast to unsigned char is needed because toupper is undefined for negative values. A 0 from
// MnemonicOf ends as Key_unknown.
Qt::Key LetterKey(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper >= 'A' && upper <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (upper - 'A'));
    if (upper >= '0' && upper <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (upper - '0'));
    return Qt::Key_unknown;
}

// The popup the last key opened, once its opening (which may wait for a timer) is done.
QMenu* ActivePopup(QWidget* before = nullptr) {
    // The parent menu stays the active popup until its submenu opens, so the loop must not stop at
    // before. When the rounds run out, the last popup seen is returned, which may be before
    // itself; callers therefore compare the result with the menu they expect.
    QWidget* popup = nullptr;
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        popup = QApplication::activePopupWidget();
        if (popup && popup != before) break;
    }
    return qobject_cast<QMenu*>(popup);
}

void Walk(plat::FrameWindow& frame, QMenu* menu, const std::string& path,
          std::vector<MenuItemState>* out) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const std::string text = action->text().toStdString();
        const std::string item_path = path + " > " + text;
        if (!action->menu()) {
            // An action without a number in its data gives id 0.
            const CommandId id{action->data().toInt()};
            out->push_back({item_path, id, action->isEnabled(), Handled(frame, id)});
            continue;
        }
        // The submenu opens with its letter, as the user opens it.
        const char letter = MnemonicOf(text);
        if (!letter) {
            ADD_FAILURE() << item_path << " has no letter";
            continue;
        }
        Probe(menu).type(std::string(1, letter));
        QMenu* sub = ActivePopup(menu);
        if (sub != action->menu()) {
            ADD_FAILURE() << item_path << " did not open with its letter";
            continue;
        }
        Walk(frame, sub, item_path, out);
        // Escape closes this submenu and leaves its parent open for the next action's letter.
        Probe(sub).key(Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

}  // namespace

char MnemonicOf(const std::string& text) {
    // "Save && E&xit" gives 'x': the doubled ampersand is a literal one and is skipped as a pair.
    // Writing the bound as i + 1 keeps an empty text from wrapping below zero and passes over an
    // ampersand at the very end.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1] == ' ' ? 0 : text[i + 1];
    }
    return 0;
}

void ActivateFrame(plat::FrameWindow& frame) {
    QMainWindow* window = frame.widget();
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

QMenu* OpenMenuByKey(plat::FrameWindow& frame, char letter) {
    QMainWindow* window = frame.widget();
    if (!window) return nullptr;
    ActivateFrame(frame);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    Probe(target).key(LetterKey(letter), Qt::AltModifier);
    return ActivePopup();
}

std::vector<MenuItemState> WalkMenus(plat::FrameWindow& frame) {
    std::vector<MenuItemState> items;
    QMainWindow* window = frame.widget();
    if (!window) return items;
    for (QAction* top : window->menuBar()->actions()) {
        if (!top->menu()) continue;
        const std::string title = top->text().toStdString();
        QMenu* menu = OpenMenuByKey(frame, MnemonicOf(title));
        if (menu != top->menu()) {
            ADD_FAILURE() << title << " did not open with Alt and its letter";
            // A wrong popup left open would take the next menu's key.
            if (menu) menu->close();
            continue;
        }
        Walk(frame, menu, title, &items);
        menu->close();
        QCoreApplication::processEvents();
    }
    return items;
}

std::vector<AccelKey> AcceleratorKeys(const plat::FrameWindow& frame) {
    std::vector<AccelKey> keys;
    const plat::AccelTable* table = plat::FindAccelerators(frame.ResourceId());
    if (!table) return keys;
    for (const plat::res::Accel& accel : table->keys) {
        const QKeySequence sequence = plat::res::ToKeySequence(accel);
        // An empty sequence has no first combination to read below.
        if (sequence.isEmpty()) continue;
        keys.push_back({sequence[0], accel.command, sequence.toString().toStdString()});
    }
    return keys;
}

std::vector<CommandId> CommandsOfKey(plat::FrameWindow& frame, QKeyCombination keys) {
    std::vector<CommandId> seen;
    // The spy holds a reference to the local list, so it has to be removed before this function
    // returns. Events are processed before that, so that commands queued by the key are still
    // seen.
    frame.SetCommandSpy([&seen](CommandId id) {
        seen.push_back(id);
        return true;
    });
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus ? focus : frame.widget();
    Probe(target).key(keys.key(), keys.keyboardModifiers().toInt());
    QCoreApplication::processEvents();
    frame.SetCommandSpy(nullptr);
    return seen;
}

}  // namespace plat::test
