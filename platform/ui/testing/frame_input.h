// A main window driven as the user drives it: its menus opened with Alt and their letters, its
// accelerator keys pressed on the focused control, and the commands the frame was asked to run.
#pragma once

#include "platform/ui/command_ids.h"

#include <QKeySequence>

#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace plat {
class FrameWindow;
}

namespace plat::test {

// One menu item as the opened menu shows it.
struct MenuItemState {
    std::string path;  // "&File > &Export > From &Tolvane > &Date of Death..."
    CommandId id = kNoCommand;
    bool enabled = false;
    bool handled = false;  // some target of the frame's route has a handler for it
};

// The underlined letter of a menu text (0 when it has none).
char MnemonicOf(const std::string& text);

// Opens every top-level menu with Alt and its letter, and every submenu with its letter, as the
// user would, and reads each item as it is shown. A menu that does not open is recorded with
// an ADD_FAILURE.
std::vector<MenuItemState> WalkMenus(plat::FrameWindow& frame);

// The top-level menu that Alt with letter opens (null when none opens).
QMenu* OpenMenuByKey(plat::FrameWindow& frame, char letter);

// The frame's accelerator keys with their commands.
struct AccelKey {
    QKeyCombination keys;
    CommandId command = kNoCommand;
    std::string name;  // "Ctrl+E"
};
std::vector<AccelKey> AcceleratorKeys(const plat::FrameWindow& frame);

// Presses the keys on the focused widget of the frame's window and answers which commands the
// frame was asked to run meanwhile (they do not run).
std::vector<CommandId> CommandsOfKey(plat::FrameWindow& frame, QKeyCombination keys);

// Activates the frame's window so that its keys and menus take real input.
void ActivateFrame(plat::FrameWindow& frame);

}  // namespace plat::test
