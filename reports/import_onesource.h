// The ONESOURCE column layout (import code 104, the WZANE vendor exchange): a header record, the
// transfer records of the holdings and a footer, their fields (comma or blank) named by the
// layout file "ZANEQMK.CFG" beside the import file or the built-in layout (reports/zane_layout.h).
#pragma once

#include "foundation/status.h"

struct ImportJob;

// Reads the header record (file name from CLIENTID as one safe file name in the portfolio
// folder, name from PORTFOLIOID, evaluation TYPE D, A or C as report type 0, 1 or 3 into
// job->report_type, DATE1 as the date of death) and one lot per transfer record (CUSIP with
// its check digit, PARSHARE, UKEY as the lot's description, the record key). When the
// portfolio keeps a report list, a record whose key an existing lot has updates that lot, and
// every lot read or updated joins the list. Errors: -2 with the layout's message or one of
// "Missing HEADER:FIELD# = HEADER definition", "Multiple header records", "Unknown evaluation
// type", "Only 'I' VALFLD is supported", "Unknown HEADER item", "Invalid DATE1", "Invalid DATE2
// for TYPE A", "DATE2 defined for TYPE D, C", "Unknown TRANS item", "No header record found",
// "Too many identifiers to import into the grid" (the lots read so far kept).
[[nodiscard]] StatusCode Import_ReadOnesource(ImportJob* job);
