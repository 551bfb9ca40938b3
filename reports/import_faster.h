// The FASTER reader (codes 3 "FASTER V8", 4 "FASTER ASP" and the Lackner vendor exchange's 103):
// a first line with the date of death, then one holding a line.
#pragma once

#include "foundation/status.h"

struct ImportJob;

// The first line is the date of death (m/d/y; an impossible date is none). Per further line the
// identifier up to the first comma or blank outside double quotes and the shares in the second
// field; lines without an identifier are skipped. For 3 and 4 the appraisal date becomes the date
// of death. An empty file reads nothing.
[[nodiscard]] StatusCode Import_ReadFaster(ImportJob* job, int code);
