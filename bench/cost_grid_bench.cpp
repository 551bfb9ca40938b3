// qmk_cost_grid_bench: quorrin32's grid model beside tolvane32's on generated lots (Google
// Benchmark, no widgets).
//
// Build and run by hand (an optimised build; never part of ctest):
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_cost_grid_bench
//     build-bench/bench/qmk_cost_grid_bench [--benchmark_filter=REGEX]
//
//   Refresh/lots:N/cost:1   every lot re-checked and its row filled, as the grid's refresh runs
//                           them, on N generated lots in the mode Pricing Date without an as-of
//                           date (each refresh starts from date 0, so the latest basis date is
//                           derived and stored again), after a real cost-basis evaluation
//                           (Training Mode) that priced each lot on its own basis date; a
//                           refresh that requests the date more than once stops the run with
//                           an error (counter date_requests_per_refresh: 1); priced_lots is
//                           the lots the refresh shows priced (none stops the run)
//   Refresh/lots:N/cost:0   the same refresh of the same lots in tolvane32's model, after the
//                           estate evaluation at the latest basis date
#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "basis/core/cost_grid_model.h"
#include "bench/bench_home.h"
#include "bench/portfolio_gen.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "reports/report_gate.h"

namespace {

// The lots' basis dates cycle through these; the last is the latest.
const char* const kBasisDates[] = {"2024-01-31", "2024-02-29", "2024-03-15"};

std::filesystem::path g_folder;

DateSerial Day(const char* iso) {
    return Date_Parse(iso, kDateYyyyMmDdAny);
}

// The program's defaults, evaluating in Training Mode without reply pauses, room for the
// largest portfolio.
bool Install(int kind, const char* name) {
    Setting_FreeAll();
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(kind);
    return flavor && Defaults_InstallFlavor(*flavor, name, "9.2.0") == kStatusOk &&
           Setting_SetString("Input", "Portfolio Maximum", "10000") == 1 &&
           Setting_SetString("Input", "Portfolio Kind", "training") == 1 &&
           Setting_SetString("Training", "Reply Delay", "0") == 1;
}

// N generated lots evaluated as the program evaluates them (Training Mode): with `cost` each lot
// has one of the basis dates and the cost-basis evaluation prices it on its own date in the
// mode Pricing Date, else the estate evaluation prices every lot at the latest of those dates.
PortfolioPtr MakePortfolio(int lots, bool cost) {
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return nullptr;
    PortfolioPtr portfolio(p);
    if (Bench_FillPortfolio(p, lots) != kStatusOk) return nullptr;
    const std::string path = (g_folder / (cost ? "cost.qmk" : "estate.qmk")).string();
    Str_Copy(p->path, path.c_str(), sizeof p->path);
    const DateSerial latest = Day(kBasisDates[2]);
    int n = 0;
    if (cost) {
        for (PortLot* lot : List_Items<PortLot>(p->lots))
            lot->basis_date = Day(kBasisDates[n++ % 3]);
    }
    p->date_mode = kDateModePricing;
    p->date = cost ? 0 : latest;
    QueryJob job{};
    const StatusCode prepared = cost ? Report_PrepareCost(&job, kReportBasis, 0, 0, p, 1)
                                     : Report_Prepare(&job, kReportDeath, 0, 0, p, 1);
    const StatusCode run = prepared == kStatusOk ? Query_Run(&job, nullptr) : prepared;
    (void)Query_FreeJob(&job);
    return run == kStatusOk ? std::move(portfolio) : nullptr;
}

// The lots the last refresh showed as priced.
int PricedLots(const Portfolio* portfolio) {
    int priced = 0;
    for (const PortLot* lot : List_Items<PortLot>(portfolio->lots))
        priced += lot->price_status_death == kPricePriced ? 1 : 0;
    return priced;
}

void Refresh(benchmark::State& state) {
    const bool cost = state.range(1) != 0;
    if (!Install(cost ? kApplBasis : kApplEstate, cost ? "Quorrin" : "Tolvane"))
        return state.SkipWithError("settings");
    const int lots = int(state.range(0));
    PortfolioPtr portfolio = MakePortfolio(lots, cost);
    if (!portfolio) return state.SkipWithError("portfolio");
    std::unique_ptr<LotGridModel> model;
    if (cost)
        model = std::make_unique<CostGridModel>(portfolio.get());
    else
        model = std::make_unique<LotGridModel>(portfolio.get());
    model->CountIdentifiers();
    const auto* costs = cost ? static_cast<const CostGridModel*>(model.get()) : nullptr;
    int refreshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every refresh starts without an as-of date, as a newly opened Pricing Date file.
        if (cost) portfolio->date = 0;
        const int requests_before = costs ? costs->DateRequests() : 0;
        state.ResumeTiming();
        model->UpdateRows();
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
            benchmark::DoNotOptimize(model->FillRow(*lot));
        ++refreshes;
        // A refresh that asks for the date per lot walks every lot per lot: no figure for it.
        if (costs && costs->DateRequests() - requests_before > 1) {
            state.SkipWithError("a refresh asked for the cost-basis date more than once");
            break;
        }
    }
    // Both refreshes show the evaluated lots as priced, so they do the same work.
    const int priced = PricedLots(portfolio.get());
    state.counters["priced_lots"] = priced;
    if (priced == 0) state.SkipWithError("lots not priced");
    if (costs) {
        state.counters["date_requests_per_refresh"] =
            double(costs->DateRequests()) / std::max(refreshes, 1);
        if (portfolio->date != Day(kBasisDates[2])) state.SkipWithError("date not stored");
    }
    Setting_FreeAll();
}
BENCHMARK(Refresh)
    ->ArgNames({"lots", "cost"})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_cost_grid_bench: no temporary folder\n");
        return 1;
    }
    return Bench_Run(
        argc, argv, "qmk_cost_grid_bench", "the folder", [] { return true; }, g_folder);
}
