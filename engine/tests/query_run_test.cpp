// The query run and its runners: steps and log lines, history, the worker and the wait, a quit
// during the wait, failures of the runner itself.
#include "engine/query_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/charge_gather.h"
#include "engine/query_evaluate.h"
#include "engine/tests/engine_fixture.h"
#include "foundation/bill_record.h"
#include "foundation/log.h"
#include "foundation/progress.h"
#include "platform/core/threads.h"
#include "testsupport/clock_override.h"
#include "testsupport/test_env.h"

namespace {

using engine_test::Day;
using engine_test::EngineTest;
using engine_test::Port;

// This date of death becomes date1 of each job. It lies three months before kNow, so a history
// record that mixed up its date1 and its run date would fail the table test.
const DateSerial kDeath = Day(2024, 3, 15);
// Noon keeps the calendar day at 15 June for time zones from UTC-12 to just under UTC+12, so the
// run date checked below does not hang on the machine's zone.
constexpr std::time_t kNow = 1718452800;  // 2024-06-15 12:00 UTC

// What the passes saw, with an optional action per call.
struct Passes {
    std::vector<std::string> names;
    std::vector<std::string> progress_texts;
    // Left empty, a pass gets kStatusOk. A test that stores a lambda capturing its locals by
    // reference must reset this before it returns, because the fixture outlives the test body.
    std::function<StatusCode(const EvalPassCall&)> action;

    // Static, so that it fits a plain function pointer; the object comes back through the context.
    // Under Thread_RunQuery this runs on the worker and fills the vectors without a lock, so tests
    // read them after the run has returned.
    static StatusCode Hook(const EvalPassCall& call, void* context) {
        auto* self = static_cast<Passes*>(context);
        self->names.push_back(call.pass);
        self->progress_texts.push_back(Progress_GetLevel().text);
        return self->action ? self->action(call) : kStatusOk;
    }
};

// Routes the debug log to a file in a temporary directory and hooks the passes, so a test can
// judge a run by its log lines, its pass calls and the portfolio's history. The settings, the log
// and the hooks are global to the process, which is why TearDown puts them back.
class QueryRunTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(Setting_InstallDefaults("Request", {{"Security Count", "10"}}), 1);
        ASSERT_EQ(Setting_InstallDefaults("Interface", {{"Busy", "Progress"}}), 1);
        log_path_ = qmk_test::MakeTempDir("query-run") + "/debug.txt";
        Log_SetFile(log_path_.c_str());
        Log_SetLevel(3);
        Eval_SetPassHook(&Passes::Hook, &passes_);
    }
    // Runs even when an ASSERT leaves a test early, so a simulated start failure or a fake UI does
    // not leak into the next test. The pass hook goes first because it points into this fixture.
    void TearDown() override {
        Eval_SetPassHook(nullptr, nullptr);
        Thread_SetStartFailureForTest(false);
        plat::SetUiHooks({});
        Log_SetLevel(0);
        EngineTest::TearDown();
    }

    // The job borrows the portfolio, which must outlive the run. Members not set here stay zero
    // from the value initialization.
    QueryJob Job(Portfolio* p, std::uint32_t type) {
        QueryJob job{};
        job.report_type = type;
        job.date1 = kDeath;
        job.portfolio = p;
        return job;
    }

    // The "QUERY: " and "THREAD: " lines of the debug log, without their time.
    std::vector<std::string> RunLines() const {
        std::vector<std::string> out;
        std::istringstream in(qmk_test::ReadFile(log_path_));
        std::string line;
        while (std::getline(in, line)) {
            // getline splits at the line feed, so a log written with CRLF endings would leave a
            // carriage return that spoils the exact comparisons.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The text up to the first space is taken as the time: "T QUERY: Exit 0" gives "QUERY:
            // Exit 0". Lines without a space are skipped.
            const size_t at = line.find(' ');
            if (at == std::string::npos) continue;
            const std::string text = line.substr(at + 1);
            if (text.rfind("QUERY: ", 0) == 0 || text.rfind("THREAD: ", 0) == 0) {
                out.push_back(text);
            }
        }
        return out;
    }

    static int HistoryCount(Portfolio* p) { return List_Count(p->history); }

    Passes passes_;
    std::string log_path_;
};

// Runs one job per row and compares the logged steps, the status and the history. The rows pin
// these rules: types 0 and 5 log an evaluation, 16 logs research, 9 and 12 log neither. A history
// record appears after a successful run without an estimate, so the timeout of type 5 leaves none.
TEST_F(QueryRunTest, StepsLogHistoryAndSortTable) {
    qmk_test::ScopedClock clock(kNow);
    struct Row {
        const char* name;
        std::uint32_t type;
        bool estimate;
        StatusCode pass_result;
        StatusCode result;
        std::vector<std::string> lines;
        int history;
    };
    const Row rows[] = {
        {"real evaluation",
         0,
         false,
         kStatusOk,
         kStatusOk,
         {"QUERY: Start", "QUERY: Log-on", "QUERY: Sort", "QUERY: Evaluation", "QUERY: Add history",
          "QUERY: Exit 0"},
         1},
        {"estimate",
         0,
         true,
         kStatusOk,
         kStatusOk,
         {"QUERY: Start", "QUERY: Log-on", "QUERY: Sort", "QUERY: Evaluation", "QUERY: Exit 0"},
         0},
        {"failed evaluation",
         5,
         false,
         kStatusTimeout,
         kStatusTimeout,
         {"QUERY: Start", "QUERY: Log-on", "QUERY: Sort", "QUERY: Evaluation", "QUERY: Exit -200"},
         0},
        {"research",
         16,
         true,
         kStatusOk,
         kStatusOk,
         {"QUERY: Start", "QUERY: Log-on", "QUERY: Sort", "QUERY: Research", "QUERY: Exit 0"},
         0},
        {"type outside the runs",
         9,
         false,
         kStatusOk,
         kStatusOk,
         {"QUERY: Start", "QUERY: Log-on", "QUERY: Sort", "QUERY: Add history", "QUERY: Exit 0"},
         1},
        {"type outside, estimate",
         12,
         true,
         kStatusOk,
         kStatusOk,
         {"QUERY: Start", "QUERY: Log-on", "QUERY: Sort", "QUERY: Exit 0"},
         0},
    };
    for (const Row& row : rows) {
        Log_SetFile(log_path_.c_str());
        // Empties the log so that RunLines returns the lines of this row alone.
        qmk_test::WriteFile(log_path_, "");
        passes_.names.clear();
        passes_.progress_texts.clear();
        passes_.action = [&](const EvalPassCall&) { return row.pass_result; };
        Port p;
        // Added as 3, 1, 2 on purpose: the lots can come out as 1, 2, 3 below only if the run
        // sorted them.
        p.AddLot(3, "MSFT");
        p.AddLot(1, "IBM");
        p.AddLot(2, "VFINX");
        QueryJob job = Job(p.get(), row.type);
        QueryEstimate count = 0;
        const int depth = Progress_GetDepth();
        // A non-null count pointer is what makes the run an estimate; the job itself is the same
        // in both cases.
        EXPECT_EQ(Query_Run(&job, row.estimate ? &count : nullptr), row.result) << row.name;
        EXPECT_EQ(RunLines(), row.lines) << row.name;
        EXPECT_EQ(HistoryCount(p.get()), row.history) << row.name;
        if (row.history == 1) {
            PortHistory* h = nullptr;
            // The wanted types end with -1, since 0 is itself a report type: row one searches with
            // {0, -1}.
            const int types[] = {static_cast<int>(row.type), -1};
            ASSERT_EQ(History_FindNth(&h, types, 0, p.get()), kStatusOk) << row.name;
            EXPECT_EQ(h->date1, kDeath) << row.name;
            EXPECT_EQ(h->run_date, Day(2024, 6, 15)) << row.name << ": today";
        }
        EXPECT_EQ(p.Lots(), (std::vector<std::string>{"1:IBM", "2:VFINX", "3:MSFT"}))
            << row.name << ": sorted by number, numbers kept";
        EXPECT_EQ(Progress_GetDepth(), depth) << row.name << ": its level closed";
        // The text is compared for as many passes as the hook saw; a row whose run calls no pass
        // checks nothing here.
        for (const std::string& text : passes_.progress_texts) {
            EXPECT_EQ(text, "Querying...") << row.name;
        }
        if (row.estimate) {
            for (const std::string& name : passes_.names) {
                EXPECT_EQ(name, "GetQsipPric") << row.name << ": only the counting pass";
            }
        }
    }
    // The last lambda refers to the loop's row, which no longer exists.
    passes_.action = nullptr;
}

// Both runs have the same type and date, so the second must find the first one's record instead of
// adding its own. A null job is refused with a status rather than dereferenced.
TEST_F(QueryRunTest, ARepeatedRunAddsNoSecondHistoryRecord) {
    Port p;
    p.AddLot(1, "IBM");
    QueryJob job = Job(p.get(), 0);
    ASSERT_EQ(Query_Run(&job, nullptr), kStatusOk);
    ASSERT_EQ(Query_Run(&job, nullptr), kStatusOk);
    EXPECT_EQ(HistoryCount(p.get()), 1);
    EXPECT_EQ(Query_Run(nullptr, nullptr), kStatusBadArgument);
}

// A stand-in for the UI's hooks: a waiter that counts its calls and a quit queue that the
// waiter drains as the UI thread would, consuming what arrives while it waits.
struct FakeUi {
    // The hooks are plain functions without a context, so their state is static, and Install must
    // reset it at the start of each test that uses it.
    static inline int waits = 0;
    static inline bool worker_done_at_first_look = false;
    static inline int sleep_before_look_ms = 0;
    // Guards queued, which the worker may fill through PostQuit while the waiting thread empties
    // it in Drain.
    static inline std::mutex mutex;
    static inline std::vector<int> queued;
    static inline std::vector<int> delivered;

    static void PostQuit(int code) {
        std::lock_guard<std::mutex> lock(mutex);
        queued.push_back(code);
    }
    // Delivers queued quits on the UI thread: inside a pumping wait they are consumed.
    static void Drain() {
        // The codes are swapped out under the lock and handled after it is released, so PostQuit
        // is not held up; a code posted meanwhile stays for the next Drain.
        std::vector<int> codes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            codes.swap(queued);
        }
        for (int code : codes) {
            if (plat::InPumpingWait()) {
                plat::NoteConsumedQuit(code);
            } else {
                delivered.push_back(code);
            }
        }
    }
    // Returns once the worker is done. It polls every millisecond, so the wake-up callback has
    // nothing to do, and arming it serves to learn whether the worker had already ended.
    static void Wait(plat::Worker& worker) {
        ++waits;
        if (sleep_before_look_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(sleep_before_look_ms));
        }
        worker_done_at_first_look = !worker.ArmWakeUp([] {});
        while (!worker.Done()) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.ArmWakeUp({});
        // Catches a quit posted after the loop's last Drain, for example during its final sleep
        // just before the worker ended.
        Drain();
    }
    static void Install() {
        waits = 0;
        worker_done_at_first_look = false;
        sleep_before_look_ms = 0;
        queued.clear();
        delivered.clear();
        plat::UiHooks hooks;
        hooks.wait_pumping = &FakeUi::Wait;
        hooks.post_quit = &FakeUi::PostQuit;
        plat::SetUiHooks(hooks);
    }
};

TEST_F(QueryRunTest, RunQueryWaitsThroughTheHookAndLogsTheWorker) {
    FakeUi::Install();
    Port p;
    p.AddLot(1, "IBM");
    QueryJob job = Job(p.get(), 0);
    std::thread::id pass_thread;
    passes_.action = [&](const EvalPassCall&) {
        pass_thread = std::this_thread::get_id();
        return kStatusOk;
    };
    // Drops whatever was logged so far, so that the first line found is the runner's own start
    // line.
    qmk_test::WriteFile(log_path_, "");
    EXPECT_EQ(Thread_RunQuery(&job, nullptr), kStatusOk);
    EXPECT_EQ(FakeUi::waits, 1);
    EXPECT_NE(pass_thread, std::this_thread::get_id()) << "the passes ran on the worker";
    const std::vector<std::string> lines = RunLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "THREAD: Query start");
    EXPECT_EQ(lines[1], "THREAD: Query do");
    // The number is the run's status, here kStatusOk. The QUERY lines of the run itself stand
    // between the worker's first line and this one.
    EXPECT_EQ(lines.back(), "THREAD: Query done: 0");
    EXPECT_EQ(HistoryCount(p.get()), 1);
    passes_.action = nullptr;
}

TEST_F(QueryRunTest, AWorkerThatEndsBeforeTheWaitStillGivesItsResult) {
    FakeUi::Install();
    // Holds back the waiter for 100 ms so that the worker can finish first. ArmWakeUp then reports
    // that there is nothing left to wait for, and the worker's status must still reach the caller.
    FakeUi::sleep_before_look_ms = 100;
    passes_.action = [](const EvalPassCall&) { return kStatusDown; };
    Port p;
    p.AddLot(1, "IBM");
    QueryJob job = Job(p.get(), 0);
    EXPECT_EQ(Thread_RunQuery(&job, nullptr), kStatusDown);
    EXPECT_TRUE(FakeUi::worker_done_at_first_look);
    EXPECT_EQ(FakeUi::waits, 1);
    passes_.action = nullptr;
}

// A quit taken out of the queue during the wait would be lost if nobody kept it. The path tested
// is PostQuit on the worker, Drain noting code 7 as consumed, and the runner queuing it again once
// the worker has ended.
TEST_F(QueryRunTest, AQuitDuringTheWaitIsIssuedAgainAfterTheWorker) {
    FakeUi::Install();
    bool worker_running_at_quit = false;
    passes_.action = [&](const EvalPassCall& call) {
        // One named pass posts the quit, so that a single 7 is expected at the end.
        if (std::strcmp(call.pass, "GetQsipBase") == 0) {
            plat::PostQuit(7);  // the user closes the program meanwhile
            // The waiter drains about once a millisecond, so 20 ms leaves it time to take the quit
            // while this pass is still running.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            worker_running_at_quit = FakeUi::delivered.empty();
        }
        return kStatusOk;
    };
    Port p;
    p.AddLot(1, "IBM");
    QueryJob job = Job(p.get(), 0);
    EXPECT_EQ(Thread_RunQuery(&job, nullptr), kStatusOk) << "the run completes";
    EXPECT_TRUE(worker_running_at_quit) << "not delivered while the worker ran";
    EXPECT_TRUE(FakeUi::delivered.empty()) << "queued again, not delivered within the wait";
    FakeUi::Drain();  // the main loop after the command
    EXPECT_EQ(FakeUi::delivered, std::vector<int>{7});
    int code = 0;
    EXPECT_FALSE(plat::TakeConsumedQuit(&code)) << "issued once";
    passes_.action = nullptr;
}

TEST_F(QueryRunTest, RunnerFailuresOfItsOwn) {
    Port p;
    p.AddLot(1, "IBM");
    QueryJob job = Job(p.get(), 0);

    Thread_SetStartFailureForTest(true);
    EXPECT_EQ(Thread_RunQuery(&job, nullptr), kStatusSystemError);
    // The explanation is stored under kStatusAppError although the call returned
    // kStatusSystemError.
    EXPECT_NE(std::string(Status_GetText(kStatusAppError)).find("Could not start worker thread"),
              std::string::npos);
    EXPECT_TRUE(passes_.names.empty());
    Thread_SetStartFailureForTest(false);

    const int depth = Progress_GetDepth();
    // An exception that left a thread's function would end the process, so the runner has to turn
    // it into a status on the worker.
    passes_.action = [](const EvalPassCall&) -> StatusCode { throw std::bad_alloc(); };
    EXPECT_EQ(Thread_RunQuery(&job, nullptr), kStatusNoMemory);
    EXPECT_EQ(Progress_GetDepth(), depth) << "the run's level was closed on the way out";
    // The gather list must not remain set after the run was unwound by the exception.
    EXPECT_EQ(Eval_GetGatherList(), nullptr);
    EXPECT_EQ(HistoryCount(p.get()), 0);
    passes_.action = nullptr;

    // Afterwards the runner works again.
    EXPECT_EQ(Thread_RunQuery(&job, nullptr), kStatusOk);
    // The failed runs left no record, so this one comes from the last run.
    EXPECT_EQ(HistoryCount(p.get()), 1);
}

}  // namespace
