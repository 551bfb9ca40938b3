/*
 * Take either keeps a deep copy of a found lot or builds and appends a new one, and Restore undoes
 * whichever happened. An empty copy_ is what marks the lot as new, so Take must come first.
 */
#include "valuation/core/lot_command.h"

#include "engine/portfolio.h"

#include <cstring>
#include <utility>

StatusCode LotCommandTarget::Take(Portfolio* portfolio, int number,
                                  const std::function<void(PortLot*)>& init) {
    if (!portfolio || number < 1) return kStatusBadArgument;
    portfolio_ = portfolio;
    number_ = number;
    PortLot* lot = nullptr;
    if (Port_FindLot(portfolio, number, &lot) == kStatusOk) {
        PortLot* kept = nullptr;
        // Copied before lot_ is set, so on a fresh target a failed copy leaves Restore nothing to
        // undo.
        if (Lot_Copy(&kept, lot) != kStatusOk) return kStatusNoMemory;
        copy_.reset(kept);
        lot_ = lot;
        return kStatusOk;
    }
    PortLot* made = nullptr;
    if (Lot_Create(&made) != kStatusOk) return kStatusNoMemory;
    made->number = number;
    std::strcpy(made->identifier, Port_NextPlaceholderId(portfolio->lots));
    std::strcpy(made->death.shares, "1");
    if (init) init(made);
    // The list holds the lot only after a successful add; until then it is freed here.
    if (const StatusCode added = Port_AddLot(portfolio, made); added != kStatusOk) {
        (void)Lot_Destroy(&made);
        return added;
    }
    lot_ = made;
    return kStatusOk;
}

void LotCommandTarget::Restore() {
    if (!lot_) return;
    if (copy_) {
        // The copy then holds what the command did and is freed with it.
        std::swap(*lot_, *copy_);
        return;
    }
    (void)Port_RemoveLot(portfolio_, number_);
    (void)Lot_Destroy(&lot_);
}
