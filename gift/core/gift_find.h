// The gift program's Find rules without widgets: one price status per lot (the date of gift)
// and no scope list, whose place the criteria list takes for the price criteria. The cost-basis
// program uses the same rules.
#pragma once

#include "valuation/core/find_rules.h"

// No scope items; statuses tested on the one status, results without " for DOD"/" for Alt".
const FindProfile& GiftFind_Profile();

// Pixels between the criteria list and the scope list that the widened list also covers.
inline constexpr int kGiftFindScopeGap = 9;

// The criteria list's width for the criterion: the width it was made with, widened for every
// criterion but the first (which shows the search text beside it) by the scope list's width
// plus the gap, so it covers the place of the hidden controls.
int GiftFind_CriteriaWidth(int criterion, int criteria_width, int scope_width);
