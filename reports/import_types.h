// The import formats as one table: each code with its display name, the import settings it uses
// and its reader. The names and options of exchange_types.h and the reader dispatch below both
// read it, so a format is added or renamed in one row.
#pragma once

#include "foundation/status.h"
#include "reports/exchange_types.h"

struct ImportJob;

// One import format. A code without a reader (kImportReserved) has a null read.
struct ImportFormat {
    int code;
    const char* name;
    bool custom;         // uses "Import"/"Name" and "Header"
    bool fixed_columns;  // reads fixed columns
    bool fields;         // reads delimited fields
    StatusCode (*read)(ImportJob* job);
};

// The format of the code; null for a code the table lacks.
const ImportFormat* Import_FindFormat(int code);

// Whether the code has a reader (every code of the table but kImportReserved).
bool Import_HasReader(int code);

// Runs the reader of the code; -202 for a code without one.
[[nodiscard]] StatusCode Import_RunReader(ImportJob* job, int code);
