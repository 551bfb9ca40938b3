// The query job: one evaluation, research or report run of a portfolio.
//
// The caller allocates the job zero-filled and has the report gate fill it; the engine reads it
// and writes only through the portfolio and the billing record it points to. The job owns its
// billing record (Query_FreeJob frees it) but not its portfolio, and belongs to the caller.
#pragma once

#include <cstdint>

#include "engine/portfolio.h"
#include "engine/report_types.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct BillRecord;

// Capacity of the pass-through text in bytes, and the most characters it holds.
inline constexpr int kQueryPassThroughSize = 260;
inline constexpr int kQueryPassThroughMax = 256;

struct QueryJob {
    std::uint32_t report_type;  // a ReportType code; others are accepted and do no engine work
    DateSerial date1;           // date of death, of gift or the basis date by type
    DateSerial date2;           // the alternate, distribution, appraisal or research date; or 0
    char pass_through[kQueryPassThroughSize];  // sent at log-on when not empty
    Portfolio* portfolio;                      // not owned
    BillRecord* bill;                          // owned: freed by Query_FreeJob
};

// An estimate run adds to such a counter the securities a real run would price or research.
using QueryEstimate = std::int32_t;

// Frees the job's billing record when it has one and nulls the pointer; nothing else changes
// (the job itself stays the caller's). 0; -202 for a null job.
[[nodiscard]] StatusCode Query_FreeJob(QueryJob* job);
