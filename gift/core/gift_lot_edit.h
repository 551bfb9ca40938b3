// The gift program's Edit Lot without widgets: the inventory dialog opened on a lot's main
// inventory at the date of gift, captioned "Edit Lot", without the action controls, and the
// refusal without a date of gift.
#pragma once

#include "valuation/core/inventory_rules.h"

// "Edit Lot"; row 0's action label and list hidden; OK keeps the action kind and text.
const InventoryDialogProfile& GiftInv_Profile();

inline constexpr const char* kGiftEditLotNoDate =
    "You must enter a Date of Gift before you can edit lots!";
