#include "valuation/adjust_inventories.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "framework/interaction.h"
#include "valuation/lot_sheet.h"

#include <cstring>
#include <utility>

StatusCode TvAdjustInventories(Portfolio* portfolio, int number, QWidget* parent) {
    if (!portfolio || number < 1) return kStatusBadArgument;
    if (portfolio->date == 0) {
        const char* text = "You must enter a Date of Death before you can adjust inventories!";
        Status_SetMessage("%s", text);
        CInteraction(parent).Error("%s", text);
        return kStatusAppError;
    }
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
        if (Port_AddLot(portfolio, made) != kStatusOk) {
            (void)Lot_Destroy(&made);
            return kStatusBadArgument;
        }
        lot = made;
        created = true;
    }

    if (CTvLot(parent).Run(portfolio, lot, number) == kStatusOk) return kStatusOk;

    if (created) {
        (void)Port_RemoveLot(portfolio, number);
        (void)Lot_Destroy(&lot);
    } else {
        // The list keeps its lot object; only its contents go back. The copy then holds what
        // the dialog did and is freed with it.
        std::swap(*lot, *copy);
    }
    return kStatusUserAbort;
}
