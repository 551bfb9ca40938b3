#include "basis/edit_lot_cost.h"

#include "basis/tv_lot_desc.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/calendar.h"
#include "foundation/dates.h"
#include "valuation/tv_viewform.h"

#include <cstring>
#include <utility>

StatusCode TvEditLotCost(Portfolio* portfolio, int number, QWidget* parent) {
    if (!portfolio || number < 1) return kStatusBadArgument;
    PortLot* lot = nullptr;
    PortLotPtr copy;
    bool created = false;
    if (Port_FindLot(portfolio, number, &lot) == kStatusOk) {
        PortLot* kept = nullptr;
        if (Lot_Copy(&kept, lot) != kStatusOk) return kStatusNoMemory;
        copy.reset(kept);
    } else {
        PortLot* made = nullptr;
        if (Lot_Create(&made) != kStatusOk) return kStatusNoMemory;
        made->number = number;
        std::strcpy(made->identifier, Port_NextPlaceholderId(portfolio->lots));
        std::strcpy(made->death.shares, "1");
        made->basis_date = Cal_PrevTradingDay(nullptr, Date_Today());
        if (Port_AddLot(portfolio, made) != kStatusOk) {
            (void)Lot_Destroy(&made);
            return kStatusBadArgument;
        }
        lot = made;
        created = true;
    }

    CTvLotDesc dialog(parent);
    if (dialog.Run(portfolio, lot, number, lot->basis_date) == kStatusOk) return kStatusOk;

    if (created) {
        (void)Port_RemoveLot(portfolio, number);
        (void)Lot_Destroy(&lot);
    } else {
        // The list keeps its lot object, so the grid and the name look-up never hold a freed
        // lot; only its contents go back.
        std::swap(*lot, *copy);
    }
    return kStatusUserAbort;
}

void TvViewform_OnEditLotCost(CTvViewform& view) {
    view.RunLotCommand([&view](Portfolio* portfolio, int number) {
        (void)TvEditLotCost(portfolio, number, view.widget());
    });
}
