#include "gift/core/gift_lot_edit.h"

const InventoryDialogProfile& GiftInv_Profile() {
    // The gift program has no inventory actions: the main inventory's action stays "Held".
    static const InventoryDialogProfile profile = {
        .caption = "Edit Lot", .hide_row0_action = true, .keep_action = true};
    return profile;
}
