// The cost-basis form's Edit Lot command (button 5024): the lot description dialog for the
// lot of the grid's current row. No date is needed, in either date mode. On Cancel the lot
// comes back as it was, in place.
#pragma once

#include "foundation/status.h"

class CTvViewform;
struct Portfolio;
class QWidget;

// Runs CTvLotDesc for the lot numbered number (the grid row + 1) at the lot's basis date.
// Without such a lot a new one is made first (the next free placeholder identifier, shares
// "1", the last trading day before today as basis date). OK (0) keeps the description. Cancel
// (-4) swaps the lot's kept contents back into the lot object the list holds (identifier,
// description, looked-up name, look-up state; order and pointer kept) and removes a lot made
// for the command; a security record merged through Advanced stays. -202 for a null
// portfolio or a number below 1.
[[nodiscard]] StatusCode TvEditLotCost(Portfolio* portfolio, int number, QWidget* parent = nullptr);

// The command on the view: TvEditLotCost on the current row with the look-up paused, the form
// saved first, the rows re-checked and the identifier counts rebuilt after.
void TvViewform_OnEditLotCost(CTvViewform& view);
