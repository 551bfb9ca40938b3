// What the gift form's Edit Lot command runs for the lot of the grid's current row: the
// inventory dialog on the lot's main inventory at the date of gift. On Cancel the lot comes
// back as it was, in place.
#pragma once

#include "foundation/status.h"

struct Portfolio;
class QWidget;

// Runs the inventory dialog (the gift profile, date kind 5, row 0) for the lot numbered number
// (the grid row + 1). Without a date of gift it shows the error "You must enter a Date of Gift
// before you can edit lots!" and changes nothing (-2). Without such a lot a new one is made
// (the next free placeholder identifier, shares "1") and appended first. OK (0) stores the
// main inventory and merges the name and first description line into the security's undated
// record with the user's marker. Cancel (-4) swaps the lot's kept contents back into the lot
// object the list holds (order and pointer kept) and removes a lot made for the command.
// -202 for a null portfolio or a number below 1.
[[nodiscard]] StatusCode TvEditLotGift(Portfolio* portfolio, int number, QWidget* parent = nullptr);
