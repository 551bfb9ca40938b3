/*
 * Runs the lot description dialog on the portfolio's own lot object and undoes the edits unless
 * the dialog returns OK. The view command passes the current row's lot through RunLotCommand and
 * drops the status.
 */
#include "basis/edit_lot_cost.h"

#include "basis/tv_lot_desc.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/calendar.h"
#include "foundation/dates.h"
#include "valuation/core/lot_command.h"
#include "valuation/tv_viewform.h"

StatusCode TvEditLotCost(Portfolio* portfolio, int number, QWidget* parent) {
    if (!portfolio || number < 1) return kStatusBadArgument;
    LotCommandTarget target;
    const StatusCode taken = target.Take(portfolio, number, [](PortLot* made) {
        made->basis_date = Cal_PrevTradingDay(nullptr, Date_Today());
    });
    if (taken != kStatusOk) return taken;
    PortLot* lot = target.Lot();

    CTvLotDesc dialog(parent);
    if (dialog.Run(portfolio, lot, number, lot->basis_date) == kStatusOk) return kStatusOk;

    // Every dialog result other than OK ends here, so a failure is also rolled back and reported
    // as a user abort.
    target.Restore();
    return kStatusUserAbort;
}

void TvViewform_OnEditLotCost(CTvViewform& view) {
    view.RunLotCommand([&view](Portfolio* portfolio, int number) {
        (void)TvEditLotCost(portfolio, number, view.widget());
    });
}
