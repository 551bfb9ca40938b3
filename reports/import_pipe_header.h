// The pipe-header list (import codes 17 "TEdec", -1 "dbCAMS", -2 "Tolvane 4"): a first line
// "VERSION COUNT yymmdd NAME|TITLE", then one "IDENTIFIER SHARES" line per holding.
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Reads the header line (name, first title line, date of death) and the holdings; window
// messages are dispatched after each line. -202 for an empty file; -2 "Too many identifiers
// to import into the grid" past the lot maximum, the lots read so far kept.
[[nodiscard]] StatusCode Import_ReadPipeHeader(ImportJob* job);
