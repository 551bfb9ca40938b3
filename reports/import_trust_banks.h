// The readers of the trust banks' holdings files: FSS, Key Trust, M & I, NCS11, Northern
// Unitrust and PNC. Each appends the file's lots to the job's portfolio and sets the portfolio's
// texts and dates its format carries. Positions are the formats' own, counted from 1 in the
// comments of the .cpp.
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Code 6: a "DATE NAME" first line (-202 when the file is empty), then fixed columns.
[[nodiscard]] StatusCode Import_ReadFss(ImportJob* job);

// Code 7: the lines of the estate (the account) only; the first gives name and date of death.
[[nodiscard]] StatusCode Import_ReadKeyTrust(ImportJob* job);

// Code 8: validated identifiers and shares with three implied decimals at the end of long lines.
[[nodiscard]] StatusCode Import_ReadMAndI(ImportJob* job);

// Code 10: an "ACCOUNT" line names the portfolio; other lines with a valid identifier are lots.
[[nodiscard]] StatusCode Import_ReadNcs11(ImportJob* job);

// Code 11: the lines of the estate (the portfolio name); a user-reserved identifier becomes a
// "Text and Shares" security named in the line, valued by hand.
[[nodiscard]] StatusCode Import_ReadNorthernUnitrust(ImportJob* job);

// Code 12: lines of exactly 21 characters: record key, identifier, date; one share each.
[[nodiscard]] StatusCode Import_ReadPnc(ImportJob* job);
