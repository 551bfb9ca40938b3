/*
 * Frees the billing record a query job owns, leaving the rest untouched.
 */
#include "engine/query_job.h"

#include "foundation/bill_record.h"

StatusCode Query_FreeJob(QueryJob* job) {
    if (job == nullptr) return kStatusBadArgument;
    if (job->bill != nullptr) (void)Bill_FreeRecord(&job->bill);
    job->bill = nullptr;
    return kStatusOk;
}
