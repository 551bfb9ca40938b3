// The report page builder in qmk_bench (see the top of bench_main.cpp for building and running):
// an evaluated portfolio of 1,000 and 10,000 generated lots with stored records.
//   Generate   Report_Generate of the Date of Death report, every page laid out and freed; the
//              "pages" counter is the report's length, "per_lot" the CPU time per lot. The goal
//              is under 2 s for 10,000 lots on one core, with memory flat (rows are freed as
//              they are placed).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "bench/portfolio_gen.h"
#include "engine/calc.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "reports/field_rows.h"
#include "reports/report_gate.h"
#include "reports/report_pages.h"

namespace {

// An evaluated generated portfolio of that many lots, made once per size.
Portfolio* Evaluated(int lots) {
    static std::map<int, PortfolioPtr> made;
    auto found = made.find(lots);
    if (found != made.end()) return found->second.get();
    Portfolio* raw = nullptr;
    PortfolioPtr p;
    if (Port_Create(&raw) == kStatusOk) p.reset(raw);
    bool ok = p && Bench_FillPortfolio(p.get(), lots) == kStatusOk;
    if (ok) {
        // The report gate wants a file name; the run's home is a temporary folder.
        const char* folder = std::getenv("TMPDIR");
        const std::string path =
            std::string(folder ? folder : "/tmp") + "/report-" + std::to_string(lots) + ".qmk";
        Str_Copy(p->path, path.c_str(), sizeof p->path);
    }
    QueryJob job{};
    ok = ok && Report_Prepare(&job, kReportDeath, 0, 0, p.get(), 1) == kStatusOk;
    ok = ok && Thread_RunQuery(&job, nullptr) == kStatusOk;
    (void)Query_FreeJob(&job);
    if (!ok) p.reset();
    return made.emplace(lots, std::move(p)).first->second.get();
}

void BM_Generate(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    Portfolio* p = Evaluated(lots);
    if (!p) {
        state.SkipWithError("evaluation failed");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        QueryJob job{};
        job.report_type = kReportDeath;
        job.portfolio = p;
        (void)Report_GetDates(&job.date1, &job.date2, kReportDeath, p);
        List* list = nullptr;
        const StatusCode status = Report_Generate(&list, &job);
        pages = List_Count(list);
        Report_FreePages(&list);
        if (status != kStatusOk) {
            state.SkipWithError("the report failed");
            break;
        }
    }
    state.counters["pages"] = pages;
    state.counters["per_lot"] = benchmark::Counter(
        static_cast<double>(lots),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Generate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference for Generate: the report's rows alone, walked and freed.
void BM_ReportRows(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    Portfolio* p = Evaluated(lots);
    if (!p) {
        state.SkipWithError("evaluation failed");
        return;
    }
    for (auto _ : state) {
        const CalcSettingsScope settings;  // as every row path reads them: once per run
        FieldRowRequest request;
        request.type = kReportDeath;
        request.date1 = p->date;
        request.thousands = 1;
        request.convert = 0;
        FieldRowCursor cursor;
        int number = 0;
        FieldRow* row = nullptr;
        while (Field_NextRow(&row, request, p, &cursor, &number) == kStatusOk)
            (void)Field_FreeRow(&row);
    }
}
BENCHMARK(BM_ReportRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
