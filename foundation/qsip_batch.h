#pragma once
// Security-record look-ups and sorts over a whole list at once: a large portfolio's records lie
// far apart in memory, so one walk over them costs less than a look-up per lot.
#include <vector>

#include "foundation/qsip.h"
#include "foundation/status.h"

struct List;

// Qsip_Find(securities, identifiers[i], 0) for every i, reading no record but the ones found.
// Gives the list its index by key when it has none yet, as a look-up does. Throws
// std::bad_alloc; the list's cursor is unmoved.
std::vector<const Qsip*> Qsip_FindUndated(List* securities,
                                          const std::vector<const char*>& identifiers);
// Qsip_SortByKey that also hands over the records in their new order in sorted (which saves
// the caller a second walk). 0 (-100 when out of memory, the order unchanged and sorted empty).
[[nodiscard]] StatusCode Qsip_SortByKey(List* securities, std::vector<const Qsip*>* sorted);
