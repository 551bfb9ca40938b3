/*
 * Runs a query job from start to end, directly or on a worker thread. Query_Run sets up the
 * session, sorts the lots, hands the job to evaluation or research by its report type and adds
 * successful real runs to the history. RunScope ties the progress level and the log-off to the
 * engine part of the run. Thread_RunQuery passes Query_Run to Thread_RunOnWorker, which waits for
 * the worker and turns standard exceptions into status codes.
 */
#include "engine/query_run.h"

#include <atomic>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "comm/session.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/query_evaluate.h"
#include "engine/query_research.h"
#include "foundation/account.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "foundation/settings.h"
#include "platform/core/threads.h"

namespace {

// While set, Thread_RunOnWorker acts as if the worker could not start; it stays set until cleared
// through Thread_SetStartFailureForTest.
std::atomic<bool> g_fail_start{false};

// Holds the run's progress level and logs off on every way out, exceptions included.
class RunScope {
public:
    RunScope() { (void)Progress_Push(-1, 0, "Querying..."); }
    ~RunScope() {
        (void)Talk_LogOff(1);
        (void)Progress_Pop();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
};

}  // namespace

StatusCode Query_Run(QueryJob* job, QueryEstimate* estimate) {
    if (job == nullptr || job->portfolio == nullptr) return kStatusBadArgument;
    StatusCode result = kStatusOk;
    Log_Write(3, "QUERY: Start");
    {
        RunScope scope;
        const std::string account = Account_GetCode();
        Log_Write(3, "QUERY: Log-on");
        const char* busy = Setting_GetString("Interface", "Busy");
        (void)Talk_SetSession(account.c_str(), 0,
                              busy != nullptr && busy[0] != '\0' ? busy : nullptr,
                              job->pass_through[0] != '\0' ? job->pass_through : nullptr);
        Log_Write(3, "QUERY: Sort");
        (void)Port_SortByNumber(job->portfolio);
        switch (job->report_type) {
            case kReportDeath:
            case kReportAlternate:
            case kReportDistribution:
            case kReportAppraisal:
            case kReportBasis:
            case kReportGift:
            case kReportDeathClose:
                Log_Write(3, "QUERY: Evaluation");
                result = Query_Evaluate(job, estimate);
                break;
            case kReportResearchDeath:
            case kReportResearchAlternate:
                Log_Write(3, "QUERY: Research");
                result = Query_Research(job, estimate);
                break;
            default:
                break;
        }
    }
    // RunScope has ended by now, so the log-off and the pop of the progress level come before the
    // history entry. A report type the switch does not know arrives here with kStatusOk and is
    // recorded as well.
    if (result == kStatusOk && estimate == nullptr) {
        Log_Write(3, "QUERY: Add history");
        (void)History_Add(static_cast<ReportType>(job->report_type), job->date1, job->date2,
                          Date_Today(), job->portfolio);
    }
    Log_Write(3, "QUERY: Exit %d", result);
    return result;
}

// A quit the wait consumed is issued again after the worker has ended (plat::WaitPumping).
StatusCode Thread_RunOnWorker(const std::function<StatusCode()>& target) {
    plat::Worker worker;
    // The flag is tested first, so a forced failure starts no thread. The target is captured by
    // reference, which requires that this function waits for the worker before it returns.
    const bool started = !g_fail_start.load() && worker.Start([&target]() -> int {
        try {
            return target();
        } catch (const std::bad_alloc&) {
            // Caught ahead of std::exception, its base class, so that running out of memory keeps
            // its own status.
            Log_Write(3, "THREAD: out of memory");
            return kStatusNoMemory;
        } catch (const std::exception& e) {
            Log_Write(3, "THREAD: exception: %s", e.what());
            return kStatusUnknown;
        }
    });
    if (!started) {
        Log_Write(3, "THREAD: Could not start worker thread");
        Status_SetMessage("%s", "Could not start worker thread");
        return kStatusSystemError;
    }
    (void)plat::WaitPumping(worker);
    return worker.Result();
}

StatusCode Thread_RunQuery(QueryJob* job, QueryEstimate* estimate) {
    Log_Write(3, "THREAD: Query start");
    return Thread_RunOnWorker([job, estimate]() -> StatusCode {
        Log_Write(3, "THREAD: Query do");
        const StatusCode result = Query_Run(job, estimate);
        Log_Write(3, "THREAD: Query done: %d", result);
        return result;
    });
}

void Thread_SetStartFailureForTest(bool fail) {
    g_fail_start.store(fail);
}
