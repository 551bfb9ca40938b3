// The portfolio's lot limit (Input/"Portfolio Maximum"): lots numbered above a lowered limit
// are found and removed when the user agrees to lose them.
#pragma once

#include <string>

struct Portfolio;

// True when some lot of the portfolio is numbered above maximum.
bool LotLimit_HasLotAbove(Portfolio* portfolio, int maximum);

// Removes and frees every lot numbered above maximum; the number of lots removed.
int LotLimit_DeleteAbove(Portfolio* portfolio, int maximum);

// The number of lots numbered above maximum.
int LotLimit_CountAbove(Portfolio* portfolio, int maximum);

// The question asked before lots above a lowered maximum are deleted (yes keeps the old
// maximum): it names the new maximum and how many lots the change would destroy.
std::string LotLimit_Question(int maximum, int count);
