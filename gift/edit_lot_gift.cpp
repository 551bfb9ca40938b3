/*
 * Edits one lot so that the result is either stored whole or undone. The arguments and the date
 * are checked first, then LotCommandTarget takes the lot, and its inventory and security name are
 * copied into locals for the dialog. OK writes the locals back to the lot and the security record;
 * any other result goes through Restore.
 */
#include "gift/edit_lot_gift.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/qsip.h"
#include "foundation/strings.h"
#include "framework/interaction.h"
#include "gift/core/gift_lot_edit.h"
#include "valuation/core/lot_command.h"
#include "valuation/inventory_dialog.h"

#include <string>

namespace {

// The security's undated record of the identifier (an empty one when there is none).
QsipPtr UndatedRecord(Portfolio* portfolio, const char* identifier) {
    // Null only when Qsip_Make gives nothing. A failed fetch is ignored, so a non-null result
    // doesn't mean that a record was found.
    QsipPtr record = Qsip_Make();
    if (record) (void)Qsip_Fetch(record.get(), portfolio->securities, identifier, 0);
    return record;
}

}  // namespace

StatusCode TvEditLotGift(Portfolio* portfolio, int number, QWidget* parent) {
    if (!portfolio || number < 1) return kStatusBadArgument;
    // This must come before Take, which may append a new lot; a refusal here leaves the list
    // untouched.
    if (portfolio->date == 0) {
        Status_SetMessage("%s", kGiftEditLotNoDate);
        CInteraction(parent).Error("%s", kGiftEditLotNoDate);
        return kStatusAppError;
    }
    LotCommandTarget target;
    if (const StatusCode taken = target.Take(portfolio, number); taken != kStatusOk) return taken;
    PortLot* lot = target.Lot();

    DateSerial date = 0;
    (void)Port_ReportDate(portfolio, kReportGift, &date);
    InventoryEdit edit{};
    (void)Lot_GetInventory(lot, portfolio, kReportGift, 0, &edit);
    std::string name;
    std::string description;
    if (QsipPtr record = UndatedRecord(portfolio, lot->identifier)) {
        name = record->name;
        description = record->description[0];
    }

    CTvInv dialog(parent, GiftInv_Profile());
    if (dialog.Run(&edit, &name, &description, date, kReportGift, false, portfolio, lot) ==
        kStatusOk) {
        (void)Lot_SetInventory(lot, kReportGift, 0, &edit);
        // Fetched again because the dialog may have changed the lot's identifier or the stored
        // record since the first fetch.
        if (QsipPtr record = UndatedRecord(portfolio, lot->identifier)) {
            Str_Copy(record->name, name.c_str(), sizeof record->name);
            Str_Copy(record->description[0], description.c_str(), sizeof record->description[0]);
            (void)Qsip_Merge(record.get(), portfolio->securities, kQsipMarkUser);
        }
        return kStatusOk;
    }

    // Advanced may have changed the identifier and the look-up state.
    target.Restore();
    return kStatusUserAbort;
}
