// The document's four lot sorts: the question each asks and the sort it runs.
//
// Sorts on security data (CUSIP/SEDOL/ISIN, name, type) read the lots' undated security records;
// a lot whose record lacks the key (no record, an empty CUSIP or name, type 0) has not been
// evaluated yet, and the question counts such lots.
#pragma once

#include <string>

#include "foundation/status.h"

struct Portfolio;

enum class LotSortKey : int { kIdentifier, kCusip, kName, kType };

// Lots whose undated record lacks the key; 0 for kIdentifier and for null.
int Valuation_CountUnsorted(Portfolio* portfolio, LotSortKey key);

// The confirmation question of the sort, for count lots without the key.
std::string Valuation_SortQuestion(LotSortKey key, int count);

// Runs the engine's sort of the key (the lots renumbered from 1); its status.
[[nodiscard]] StatusCode Valuation_Sort(Portfolio* portfolio, LotSortKey key);
