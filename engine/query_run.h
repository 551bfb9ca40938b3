// The query run and the runners of long commands.
//
// Query_Run carries out one evaluation or research job on the calling thread (a worker): it
// sets the session's defaults, sorts the lots by number, runs the job's report type, logs off
// and records the run in the portfolio's history. The Thread_Run* runners start their target
// on one worker thread and wait for it through the waiting hook of platform/core (pumping the
// user interface; headless it is a join), then return the target's result unchanged.
//
// A quit requested while a runner waits is consumed by the wait; the runner issues it again
// once its worker has ended, so the program still closes. Runner failures of their own: -1 with
// "Could not start worker thread" when no worker can be created; -100 when the target ends by
// an exception (out of memory).
//
// Targets that belong to the reports and vendor exchange are not linked in yet: their runners
// return -2 with "<what> is not yet available".
#pragma once

#include "engine/query_job.h"
#include "foundation/dates.h"
#include "foundation/status.h"

struct List;
struct Portfolio;

// Runs the job on the calling thread: types 0 to 6 evaluate, 16 and 17 research, any other
// type does nothing (0). Logs "QUERY: ..." lines, holds the progress level "Querying..." for the
// run, logs off at the end and, after a real run (no estimate counter) that gave 0, adds the
// history record (type, date1, date2, today). 0 or the evaluation's or research's status; -202
// for a null job or portfolio.
[[nodiscard]] StatusCode Query_Run(QueryJob* job, QueryEstimate* estimate);

// Query_Run on a worker; its result.
[[nodiscard]] StatusCode Thread_RunQuery(QueryJob* job, QueryEstimate* estimate);

// The report pages of the job into *pages on a worker; its result.
[[nodiscard]] StatusCode Thread_RunReport(List** pages, QueryJob* job);

// Port_Export on a worker with the arguments unchanged; its result.
[[nodiscard]] StatusCode Thread_RunExport(Portfolio* portfolio, int export_type,
                                          ReportType report_type, const char* extra,
                                          const char* path, const char* method, char* skipped,
                                          int skipped_size);

// The vendor exchange's export of the portfolio on a worker; its result.
[[nodiscard]] StatusCode Thread_RunVendorExport(Portfolio* portfolio, int code,
                                                const char* output_path, const char* default_folder,
                                                ReportType report_type, const char* extra);

// The vendor exchange's import into *portfolio on a worker; its result.
[[nodiscard]] StatusCode Thread_RunVendorImport(Portfolio** portfolio, int code,
                                                const char* input_path, const char* default_folder,
                                                ReportType* report_type, DateSerial date);

// Test hook: while set, runners fail to create their worker as the system would.
void Thread_SetStartFailureForTest(bool fail);
