// The title-bar buttons of boxes and dialogs: close only, as their window flags ask. Most
// window managers read that from the Motif hints Qt writes; openbox keeps minimise whatever
// those hints say (it drops maximise only for windows that cannot resize), and honours the
// window type alone: there a dialog is also typed a toolbar, which openbox gives neither
// button, with the dialog type behind it for everything else.
#pragma once

#include <string>

class QWidget;

namespace plat {

// From its next showing on, the top-level window offers no minimise or maximise button.
void OfferCloseOnly(QWidget* window);

// The running window manager's name as it gives it on the root window (empty without one or
// off X11).
std::string WindowManagerName();

}  // namespace plat
