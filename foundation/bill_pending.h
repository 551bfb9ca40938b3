// Records waiting for the bill file (the research program's pending charges): a file in the
// bill file's format, in the user's own data folder, emptied into the month's bill files.
//
// Moving works from the file's end so that a full disk can never count a charge twice: a file
// can always be shortened, while a new copy of the rest may not fit. Each run of records of one
// month at the end is appended to its bill file in one write (all or nothing), then the pending
// file is cut back to where the run began; when a run does not fit, its last record alone is
// tried. The file's lock is held throughout, so no record is parked meanwhile.
#pragma once

#include "foundation/status.h"

// Moves every record of the file at path to its month's bill file as above; the file is removed
// once empty. 0 when nothing is left (or there was no file); at the first failure the records
// not moved stay in the file and the save's failure is the result (-2 with its detail), or -2
// with "Could not read %s (%d)" when the file cannot be opened or read.
[[nodiscard]] StatusCode Bill_MovePending(const char* path);
