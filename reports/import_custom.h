// The readers of the formats a user lays out in the Import settings: Custom (Fixed) by character
// columns, Custom (Field) and SunGard by field numbers. Each appends the file's lots to the job's
// portfolio; lines without an identifier are skipped; no identifier is validated.
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Code 1: the header (Import_ReadHeader), then per line the "Fixed Cusip" and "Fixed Shares"
// columns (counted from 1), the shares with "Fixed Shares Decimal" implied decimals.
[[nodiscard]] StatusCode Import_ReadCustomFixed(ImportJob* job);

// Code 2: the header, then per line the fields "Field Cusip" and "Field Shares" (counted from 1)
// split by the "Field Delimiter" named (comma when none is).
[[nodiscard]] StatusCode Import_ReadCustomField(ImportJob* job);

// Code 15: per line the fields "Field Cusip" and "Field Shares" split at commas or blanks.
[[nodiscard]] StatusCode Import_ReadSunGard(ImportJob* job);
