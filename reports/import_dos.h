// Two lists written by older DOS programs, each a header line followed by one line per holding:
// Zane DOS (import code -4) and Appraise (-5).
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Zane DOS: "m/d/y NAME", the date becoming the date of death, distribution and appraisal date;
// per holding the identifier in characters 1-8 and the shares in 11-26. -202 for an empty file.
[[nodiscard]] StatusCode Import_ReadZaneDos(ImportJob* job);

// Appraise: a header of fields (comma or blank) whose third is the name and whose fifth to
// seventh are month, day and year of the date of death (a year below 100 in the 1900s); per
// holding fields identifier (the check digit added) and shares. -202 for an empty file.
[[nodiscard]] StatusCode Import_ReadAppraise(ImportJob* job);

// Both: -2 "Too many identifiers to import into the grid" past the lot maximum, the lots read
// so far kept.
