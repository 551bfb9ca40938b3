// What the form view's Adjust Inventories command runs for the lot of the grid's current row:
// the lot dialog with its inventory pages. On Cancel the lot comes back as it was, in place.
#pragma once

#include "foundation/status.h"

struct Portfolio;
class QWidget;

// Runs the lot dialog (valuation/lot_sheet.h) for the lot numbered number (the grid row + 1).
// Without a date of death it shows the error "You must enter a Date of Death before you can
// adjust inventories!" and changes nothing (-2). Without such a lot a new one is made (the next
// free placeholder identifier, shares "1") and appended first. OK keeps what the dialog did (0).
// Cancel (-4) restores the lot from a copy kept before the dialog opened: the contents are
// swapped into the lot object that stays in the list (order and pointer kept, so the grid and
// the name look-up never hold a freed lot), and a lot made for the command is removed again.
// Security records the dialog merged stay. -202 for a null portfolio or a number below 1.
[[nodiscard]] StatusCode TvAdjustInventories(Portfolio* portfolio, int number,
                                             QWidget* parent = nullptr);
