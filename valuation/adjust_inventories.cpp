/*
 * Checks the portfolio, takes the lot into a LotCommandTarget, runs the lot dialog on it and keeps
 * or undoes the result.
 */
#include "valuation/adjust_inventories.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "framework/interaction.h"
#include "valuation/core/lot_command.h"
#include "valuation/lot_sheet.h"

StatusCode TvAdjustInventories(Portfolio* portfolio, int number, QWidget* parent) {
    if (!portfolio || number < 1) return kStatusBadArgument;
    if (portfolio->date == 0) {
        const char* text = "You must enter a Date of Death before you can adjust inventories!";
        Status_SetMessage("%s", text);
        CInteraction(parent).Error("%s", text);
        return kStatusAppError;
    }
    LotCommandTarget target;
    if (const StatusCode taken = target.Take(portfolio, number); taken != kStatusOk) return taken;

    if (CTvLot(parent).Run(portfolio, target.Lot(), number) == kStatusOk) return kStatusOk;
    // Every dialog result other than kStatusOk ends here, so the caller gets kStatusUserAbort
    // whatever the dialog returned.
    target.Restore();
    return kStatusUserAbort;
}
