/*
 * Checks that Query_FreeJob releases a job's billing record, sets the pointer to null and leaves
 * the other fields as they were. That makes a second call and a job without a record harmless,
 * while a null job gets an error status.
 */
#include "engine/query_job.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/bill_record.h"

namespace {

TEST(QueryJob, FreeJobFreesTheBillingRecordOnly) {
    QueryJob job{};
    job.report_type = kReportAlternate;
    job.date1 = 460385;
    job.date2 = 460569;
    std::strcpy(job.pass_through, "matter 42");
    auto* portfolio = reinterpret_cast<Portfolio*>(&job);  // only carried, never read
    job.portfolio = portfolio;
    ASSERT_EQ(Bill_CreateRecordFor(&job.bill, 0, "Title", nullptr, "Name", "ABCD", "user",
                                   "User Name", "Alternate Date", nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
              kStatusOk);
    // With a charge inside, the free has to deal with the record's contents as well as the record
    // itself.
    ASSERT_EQ(Bill_AddCharge(job.bill, 17, 0, "1)  03/15/2024  IBM", 460385, "IBM"), kStatusOk);

    EXPECT_EQ(Query_FreeJob(&job), kStatusOk);
    EXPECT_EQ(job.bill, nullptr);  // the sanitizer's leak check sees the record freed
    EXPECT_EQ(job.report_type, static_cast<std::uint32_t>(kReportAlternate));
    EXPECT_EQ(job.date1, 460385);
    EXPECT_EQ(job.date2, 460569);
    EXPECT_STREQ(job.pass_through, "matter 42");
    EXPECT_EQ(job.portfolio, portfolio);

    EXPECT_EQ(Query_FreeJob(&job), kStatusOk) << "a second free does nothing";
    EXPECT_EQ(job.bill, nullptr);
}

TEST(QueryJob, FreeJobWithoutBillingRecordDoesNothing) {
    QueryJob job{};
    job.report_type = 99;  // outside the codes: accepted
    EXPECT_EQ(Query_FreeJob(&job), kStatusOk);
    QueryJob zero{};
    zero.report_type = 99;
    // Comparing the whole struct catches a write to any field, including ones not named in this
    // test.
    EXPECT_EQ(std::memcmp(&job, &zero, sizeof job), 0);
    EXPECT_EQ(Query_FreeJob(nullptr), kStatusBadArgument);
}

}  // namespace
