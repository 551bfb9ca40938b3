// The query run and the worker that runs long commands.
//
// Query_Run carries out one evaluation or research job on the calling thread (a worker): it
// sets the session's defaults, sorts the lots by number, runs the job's report type, logs off
// and records the run in the portfolio's history. Thread_RunOnWorker starts a target on one
// worker thread and waits for it through the waiting hook of platform/core (pumping the user
// interface; headless it is a join), then returns the target's result unchanged. Every runner
// of a long command is built on it: Thread_RunQuery here, the report, export and vendor runners
// in reports/runners.h.
//
// A quit requested while a runner waits is consumed by the wait; the runner issues it again
// once its worker has ended, so the program still closes. Runner failures of their own: -1 with
// "Could not start worker thread" when no worker can be created; -100 when the target ends by
// an exception (out of memory).
#pragma once

#include <functional>

#include "engine/query_job.h"
#include "foundation/status.h"

// Runs the job on the calling thread: types 0 to 6 evaluate, 16 and 17 research, any other
// type does nothing (0). Logs "QUERY: ..." lines, holds the progress level "Querying..." for the
// run, logs off at the end and, after a real run (no estimate counter) that gave 0, adds the
// history record (type, date1, date2, today). 0 or the evaluation's or research's status; -202
// for a null job or portfolio.
[[nodiscard]] StatusCode Query_Run(QueryJob* job, QueryEstimate* estimate);

// Runs the target on one worker thread and waits for it; the target's result, or a failure of
// the runner's own (above). The target runs while the caller waits, so it may use the caller's
// objects.
[[nodiscard]] StatusCode Thread_RunOnWorker(const std::function<StatusCode()>& target);

// Query_Run on a worker; its result.
[[nodiscard]] StatusCode Thread_RunQuery(QueryJob* job, QueryEstimate* estimate);

// Test hook: while set, runners fail to create their worker as the system would.
void Thread_SetStartFailureForTest(bool fail);
