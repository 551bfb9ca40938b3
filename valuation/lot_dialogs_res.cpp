/*
 * Registers the four templates from which the lot, page, inventory and security dialogs are built.
 */
#include "valuation/lot_dialogs_res.h"

#include "valuation/res/lot_dialog_templates.h"

void LotDialogs_RegisterResources() {
    plat::res::Register(lot_dialog_res::kLot);
    plat::res::Register(lot_dialog_res::kLotPage);
    plat::res::Register(lot_dialog_res::kInv);
    plat::res::Register(lot_dialog_res::kSec);
}
