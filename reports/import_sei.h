// The readers of printed holdings reports: SEI Assets and SEI Holdings (by the fixed columns of
// the Import settings) and SunGard Global Plus. Each takes the date of death from an "AS OF "
// line and appends the holdings it recognises; every other line is skipped.
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Code 13: "AS OF m/d/y" gives the date of death and the appraisal date; a holding line has a
// valid identifier in the cusip column and a number in the shares column.
[[nodiscard]] StatusCode Import_ReadSeiAssets(ImportJob* job);

// Code 14: a valid identifier in the cusip column starts a holding whose shares are the first
// number in the shares column of the lines after it (none before the end: shares 1).
[[nodiscard]] StatusCode Import_ReadSeiHoldings(ImportJob* job);

// Code 16: "AS OF mm/dd/yyyy" gives the date of death; a holding line has a valid 9-character
// identifier starting at one of the characters 65 to 69 and its shares in its first 21.
[[nodiscard]] StatusCode Import_ReadSunGardGlobalPlus(ImportJob* job);
