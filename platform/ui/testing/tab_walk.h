// Tab pressed through a dialog, page or sheet as a user would, and the check that it reaches
// every control in its place: top to bottom, each row left to right (a compound control's own
// parts together), OK before Cancel, the sheet's pages between its tabs and buttons.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace plat {
class Dialog;
class PropertySheet;
}  // namespace plat

namespace plat::test {

struct ModalCtx;

// The widgets the focus visits, one Tab key at a time on the focused widget, from the focused
// widget of the window (the first that takes the focus when none has it) until it comes back
// or stops; at most limit.
std::vector<QWidget*> TabWalk(QWidget* window, int limit = 200);

// Tab through the open dialog or page: every visible, enabled control that Tab may reach comes
// once, each after the one before as the page reads (top to bottom, each row left to right,
// by the controls' places, not by the focus chain), OK before Cancel. Failures name the
// context.
void ExpectTabOrder(plat::Dialog& dialog, const std::string& context);

// The same for the open sheet and its active page: the tabs, the page's controls in their
// order, then OK, Cancel and Help.
void ExpectSheetTabOrder(plat::PropertySheet& sheet, const std::string& context);

// The open modal window: a dialog as ExpectTabOrder, a sheet page by page (each shown in
// turn) as ExpectSheetTabOrder.
void ExpectModalTabOrder(const ModalCtx& c, const std::string& context);

}  // namespace plat::test
