// The portfolio's lot limit (Input/"Portfolio Maximum"): lots numbered above a lowered limit
// are found and removed when the user agrees to lose them.
#pragma once

struct Portfolio;

// True when some lot of the portfolio is numbered above maximum.
bool LotLimit_HasLotAbove(Portfolio* portfolio, int maximum);

// Removes and frees every lot numbered above maximum; the number of lots removed.
int LotLimit_DeleteAbove(Portfolio* portfolio, int maximum);

// The question asked before lots above a lowered maximum are deleted (yes keeps the old
// maximum).
inline constexpr char kLotLimitQuestion[] =
    "The current portfolio has lots numbered higher the new maximum allowed. Making this change "
    "will cause those lots to be destroyed.\r\rDo you want to revert to the old maximum and "
    "preserve the lots?";
