// The runners of the long report commands: each runs its target on a worker through the shared
// waiting mechanism and returns the target's result.
#include "reports/runners.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/query_job.h"
#include "engine/query_run.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/list.h"
#include "platform/core/threads.h"
#include "reports/report_pages.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::EngineTest;
using engine_test::Port;

// A stand-in for the UI's wait: counts its calls and waits until the worker has ended.
struct CountingWait {
    // The hook receives a function without an object, so the count is static and has to be set
    // back before each measured run.
    static inline int waits = 0;
    // Returning before the worker is done would break the hook's purpose, as the runner goes on to
    // use the worker's result.
    static void Wait(plat::Worker& worker) {
        ++waits;
        while (!worker.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// The wait hook and the start-failure switch are shared by the whole process, so TearDown resets
// both; otherwise later tests would inherit them.
class RunnersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        CountingWait::waits = 0;
        plat::UiHooks hooks;
        hooks.wait_pumping = &CountingWait::Wait;
        plat::SetUiHooks(hooks);
        job_.report_type = kReportDeath;
        job_.portfolio = port_.get();
    }
    void TearDown() override {
        Report_FreePages(&pages_);
        Thread_SetStartFailureForTest(false);
        plat::SetUiHooks({});
        EngineTest::TearDown();
    }

    // A row keeps its call as a function, so building the table runs nothing and each test sets
    // its own conditions first.
    struct Row {
        const char* name;
        std::function<StatusCode()> run;
        StatusCode status;    // what the target answers today
        const char* message;  // null: no message to check
    };

    // Every runner with the message its target answers today.
    std::vector<Row> Rows() {
        // The calls capture the fixture and write to its members, so they may be run only while it
        // lives. Their arguments are ones the targets refuse, which gives each runner a known
        // result without real output.
        return {
            {"report",
             [this] {
                 job_.report_type = kReportDeathClose;  // no report of its own
                 return Thread_RunReport(&pages_, &job_);
             },
             kStatusBadArgument, nullptr},
            {"export",
             [this] {
                 return Thread_RunExport(port_.get(), 9, kReportDeath, "", out_.c_str(), "",
                                         skipped_, sizeof skipped_);
             },
             kStatusBadArgument, nullptr},  // Market Value takes only the Appraisal Date
            {"vendor export",
             [this] {
                 return Thread_RunVendorExport(port_.get(), 99, "out", ".", kReportDeath, "B");
             },
             kStatusAppError, "Unknown vendor: 99!"},
            {"vendor import",
             [this] { return Thread_RunVendorImport(&imported_, 99, "in", ".", &type_, 0); },
             kStatusAppError, "Unknown vendor: 99!"},
        };
    }

    Port port_;
    QueryJob job_{};
    List* pages_ = nullptr;
    Portfolio* imported_ = nullptr;
    ReportType type_ = kReportDeath;
    char skipped_[64] = "";
    const std::string out_ = qmk_test::MakeTempDir("runners") + "/x.csv";
};

TEST_F(RunnersTest, EachRunnerWaitsForItsWorkerAndReturnsItsTargetsResult) {
    for (const Row& row : Rows()) {
        CountingWait::waits = 0;
        // Clearing the message first keeps a text left by the previous row from passing for this
        // one's.
        Status_SetMessage("%s", "");
        EXPECT_EQ(row.run(), row.status) << row.name;
        if (row.message) {
            EXPECT_STREQ(Status_GetText(kStatusAppError), row.message) << row.name;
        }
        EXPECT_EQ(CountingWait::waits, 1) << row.name << " waited through the hook";
    }
    // Refused work leaves the output pointers null, so there is nothing to free.
    EXPECT_EQ(pages_, nullptr);
    EXPECT_EQ(imported_, nullptr);
}

// The success path: the list built on the worker arrives in pages_ and now belongs to the caller,
// who frees it with Report_FreePages.
TEST_F(RunnersTest, TheReportRunnerHandsOverThePagesOfItsWorker) {
    port_.AddLot(1, "IBM");
    job_.report_type = kReportResearchDeath;
    job_.date1 = job_.date2 = 739000;
    ASSERT_EQ(Thread_RunReport(&pages_, &job_), kStatusOk);
    EXPECT_EQ(CountingWait::waits, 1);
    EXPECT_EQ(List_Count(pages_), 1);
    Report_FreePages(&pages_);
}

// If no worker starts, the runner must report a system error with its message and skip the wait,
// since there is nothing that could end it. The switch stays on for all rows.
TEST_F(RunnersTest, AWorkerThatCannotStartFailsEveryRunner) {
    Thread_SetStartFailureForTest(true);
    for (const Row& row : Rows()) {
        CountingWait::waits = 0;
        EXPECT_EQ(row.run(), kStatusSystemError) << row.name;
        EXPECT_STREQ(Status_GetText(kStatusAppError), "Could not start worker thread") << row.name;
        EXPECT_EQ(CountingWait::waits, 0) << row.name;
    }
}

}  // namespace
