// qmk_report_bench: the report page builder on an evaluated portfolio of 1,000 and 10,000
// generated lots with stored records (Google Benchmark; run by hand as qmk_bench is, see the
// top of bench_main.cpp):
//     build-bench/bench/qmk_report_bench [--benchmark_filter=REGEX]
//   Generate   Report_Generate of the Date of Death report, every page laid out and freed; the
//              "pages" counter is the report's length, "per_lot" the CPU time per lot. The goal
//              is under 2 s for 10,000 lots on one core, with memory flat (rows are freed as
//              they are placed).
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_home.h"
#include "bench/portfolio_gen.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/list.h"
#include "foundation/settings.h"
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

// The estate program's defaults in Training Mode, with room for 10,000 lots and no reply pause.
bool InstallSettings() {
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "", "") != kStatusOk) return false;
    return Setting_SetString("Input", "Portfolio Kind", "training") == 1 &&
           Setting_SetInt("Input", "Portfolio Maximum", 10000) == 1 &&
           Setting_SetInt("Training", "Reply Delay", 0) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    const std::filesystem::path folder = Bench_UseTemporaryHome();
    if (folder.empty()) {
        std::fprintf(stderr, "qmk_report_bench: no temporary folder\n");
        return 1;
    }
    const int status =
        Bench_Run(argc, argv, "qmk_report_bench", "the settings", InstallSettings, folder);
    Setting_FreeAll();
    return status;
}
