/*
 * Finds, counts and deletes the lots numbered above a maximum. One walk over the lot list collects
 * the matching numbers, and the test, the count and the deletion all start from it, so they agree
 * as long as the lots do not change in between.
 */
#include "valuation/core/lot_limit.h"

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "foundation/list.h"

#include <cstdio>
#include <vector>

namespace {

// The numbers are gathered before anything is removed, so a deletion never changes the list during
// its walk. With lots 3, 8 and 12 and a maximum of 8, only 12 is taken.
std::vector<int> NumbersAbove(Portfolio* portfolio, int maximum) {
    std::vector<int> numbers;
    if (!portfolio || !portfolio->lots) return numbers;
    PortLot* lot = nullptr;
    for (int more = List_First(portfolio->lots, &lot); more;
         more = List_Next(portfolio->lots, &lot))
        if (lot && lot->number > maximum) numbers.push_back(lot->number);
    return numbers;
}

}  // namespace

int LotLimit_CountAbove(Portfolio* portfolio, int maximum) {
    return static_cast<int>(NumbersAbove(portfolio, maximum).size());
}

std::string LotLimit_Question(int maximum, int count) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "The current portfolio has %d lot%s numbered higher than the new maximum of %d. "
                  "Making this change will cause %s to be destroyed.\r\rDo you want to revert "
                  "to the old maximum and preserve the lots?",
                  count, count == 1 ? "" : "s", maximum, count == 1 ? "that lot" : "those lots");
    return text;
}

bool LotLimit_HasLotAbove(Portfolio* portfolio, int maximum) {
    return !NumbersAbove(portfolio, maximum).empty();
}

int LotLimit_DeleteAbove(Portfolio* portfolio, int maximum) {
    int removed = 0;
    for (const int number : NumbersAbove(portfolio, maximum)) {
        PortLot* lot = nullptr;
        // The lot is looked up before its removal because removal goes by number and hands back no
        // pointer to free.
        if (Port_FindLot(portfolio, number, &lot) != kStatusOk) continue;
        if (Port_RemoveLot(portfolio, number) != kStatusOk) continue;
        (void)Lot_Destroy(&lot);
        ++removed;
    }
    return removed;
}
