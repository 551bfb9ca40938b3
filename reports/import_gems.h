// The GEMS list (import codes 101 "GEMS (DOD/Alt)" and 102 "GEMS (Appraisal)", the EPSCOM
// vendor exchange): a "DATE FILE NAME" header line, then one line per holding.
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Reads the header (date of death, file name, portfolio name; for appraisal also the appraisal
// date) and per holding the identifier in characters 1-9 and the shares in 11-26 (digits and
// points only, times 100 for a debt CUSIP).
// -202 for an empty file; -2 "Too many identifiers to import into the grid" past the lot
// maximum, the lots read so far kept.
[[nodiscard]] StatusCode Import_ReadGems(ImportJob* job, bool appraisal);
