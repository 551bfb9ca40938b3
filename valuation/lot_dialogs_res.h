// The templates of the lot dialog, its inventory pages, the inventory dialog and the security
// dialog (ids in valuation/res/lot_dialog_ids.h).
#pragma once

#include "valuation/res/lot_dialog_ids.h"

// Registers them; call at start (again is harmless; each dialog also does it).
void LotDialogs_RegisterResources();
