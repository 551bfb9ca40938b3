// The research report: security by security, the corporate actions the research query stored
// for the portfolio's lots, as fixed 136-column text pages for the print preview.
//
// Each lot's security record of the research date (the job's date 2, else its date 1) is
// printed once: a later lot of the same security points to the entry of the first. An action is
// listed when it has details, or, as a pointer to the research program, when it lies before the
// research date's six months ("Research Historical") or after ("Research Additional").
//
// Threads: the report worker; the portfolio's thread.
#pragma once

#include "foundation/status.h"

struct List;
struct QueryJob;

// The pages of the research report of the job into *pages (a new list, the caller's; empty for
// a portfolio without lots). 0; -202 for a null argument; -100 when memory runs out.
[[nodiscard]] StatusCode Report_Research(List** pages, QueryJob* job);
