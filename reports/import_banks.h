// The banks' holding lists: U.S. Bank (import code 21) and NBD (-3), fixed columns with the
// estate's name on every line, and U.S. Trust (22), fields of account, date, identifier and
// shares.
#pragma once

#include <string>

#include "foundation/status.h"

struct ImportJob;

// The estate name of a U.S. Bank line: the text after its first blank within its first 41
// characters, trailing blanks removed; "" for a line without a blank there.
std::string Import_UsBankName(const char* line);

// U.S. Bank: the lines of the estate (Import_UsBankName), the fixed cusip column ("USB0001",
// "USB0002", ... counting the estate's lines when it is empty) and shares column; characters
// 42-49 (mmddyyyy) give the date of death when it has none yet. The estate becomes the name.
[[nodiscard]] StatusCode Import_ReadUsBank(ImportJob* job);

// U.S. Trust: per line account, date (yyyy-mm-dd), identifier and shares, separated by tabs in
// a ".txt" file and by ";" otherwise. The first holding gives the account and the date of
// death; the portfolio's file is then named after the account (one safe file name).
[[nodiscard]] StatusCode Import_ReadUsTrust(ImportJob* job);

// NBD: the lines whose characters 12-43 name the estate, the fixed cusip column ("NBD" and the
// lot number as four digits when it is empty or "99999NBD") and shares column. The estate
// becomes the name.
[[nodiscard]] StatusCode Import_ReadNbd(ImportJob* job);

// All three: -2 "Too many identifiers to import into the grid" past the lot maximum, the lots
// read so far kept.
