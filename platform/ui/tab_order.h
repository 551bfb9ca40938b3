// The Tab order of a dialog or sheet as the user reads it: a control made at run time (a path
// field with its "..." button inside the host that took a placeholder's place, a sheet's page
// made when first shown) joins the focus chain at its end; these put it back in its place.
#pragma once

#include <vector>

class QWidget;

namespace plat {

class Dialog;
class PropertySheet;

// The direct children of a dialog's window that carry a control id (its items), in creation
// (stacking) order.
std::vector<QWidget*> ItemWindows(QWidget* window);

// Appends the widgets of a dialog item that Tab reaches: the item itself when it takes the
// focus, else its descendants in their focus-chain order (a compound control, a sheet's page).
void AppendTabStops(QWidget* item, std::vector<QWidget*>* chain);

// The items of the dialog's window as the page reads, top to bottom and each row left to right,
// each compound item's own controls in its place.
void OrderTabChain(Dialog& dialog);

// The sheet's tabs, each page's controls, then OK, Cancel and Help.
void OrderSheetTabChain(PropertySheet& sheet);

}  // namespace plat
