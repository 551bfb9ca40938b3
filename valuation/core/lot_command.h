// The lot that a lot command of the form (Adjust Inventories, Edit Lot) works on, and how
// Cancel puts it back: the grid row's lot with a deep copy of it kept, or a lot made for an
// empty row. The restore swaps the kept contents into the lot object the list holds, so the
// order stays and neither the grid nor the name look-up is left holding a freed lot.
#pragma once

#include "engine/lots.h"
#include "foundation/status.h"

#include <functional>

struct Portfolio;

class LotCommandTarget {
public:
    LotCommandTarget() = default;
    LotCommandTarget(const LotCommandTarget&) = delete;
    LotCommandTarget& operator=(const LotCommandTarget&) = delete;

    // Takes the lot numbered number: the existing one (its contents copied), or a new one with
    // the next free placeholder identifier and shares "1", given to init, then appended to the
    // lots. 0; -100 when memory runs out; -202 for a null portfolio or a number below 1.
    [[nodiscard]] StatusCode Take(Portfolio* portfolio, int number,
                                  const std::function<void(PortLot*)>& init = {});
    // The lot taken (the portfolio's); null before Take.
    PortLot* Lot() const { return lot_; }
    // Cancel: a lot made by Take is removed and freed; an existing one gets its kept contents
    // back. What the command merged into the security list stays.
    void Restore();

private:
    Portfolio* portfolio_ = nullptr;
    PortLot* lot_ = nullptr;
    PortLotPtr copy_;
    int number_ = 0;
};
