// The trust-accounting systems' fixed-column lists: Trust/Rite (import code 18), Trustware
// 11/98a (19) and Trustware 11/98b (20, the layout the Trustware export writes).
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Trust/Rite: the portfolio name in characters 10-49 of the first line, then per line the
// fixed cusip and shares columns of the Import settings. -202 for an empty file.
[[nodiscard]] StatusCode Import_ReadTrustRite(ImportJob* job);

// Trustware 11/98a: an "ACCOUNT" line gives the account (characters 9-48); a line whose
// characters 1-9 are a valid identifier is a holding whose shares are characters 56-71 of the
// line after it (commas removed).
[[nodiscard]] StatusCode Import_ReadTrustware98a(ImportJob* job);

// Trustware 11/98b: record "1" (dates, name, account, titles, note) first, then one record "2"
// per holding (identifier 2-10, shares 11-24). -202 when the first line is not record "1".
[[nodiscard]] StatusCode Import_ReadTrustware98b(ImportJob* job);

// All three: -2 "Too many identifiers to import into the grid" past the lot maximum, the lots
// read so far kept.
