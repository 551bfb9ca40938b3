// qmk_cost_grid_bench: quorrin32's grid model beside tolvane32's on generated lots (Google
// Benchmark, no widgets).
//
// Build and run by hand (an optimised build; never part of ctest):
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_cost_grid_bench
//     build-bench/bench/qmk_cost_grid_bench [--benchmark_filter=REGEX]
//
//   Refresh/lots:N/cost:1   every lot re-checked and its row filled, as the grid's refresh runs
//                           them, on N lots in the mode Pricing Date without an as-of date (each
//                           refresh starts from date 0, so the latest basis date is derived and
//                           stored again); evaluated, each lot priced on its own basis date; the
//                           counter derivations_per_refresh must stay 1
//   Refresh/lots:N/cost:0   the same refresh of the same lots and records in tolvane32's model,
//                           evaluated at its date of death
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "basis/core/cost_grid_model.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

namespace {

constexpr int kSecurities = 5000;
// The lots' basis dates cycle through these; the last is the latest.
const char* const kBasisDates[] = {"2024-01-31", "2024-02-29", "2024-03-15"};

DateSerial Day(const char* iso) {
    return Date_Parse(iso, kDateYyyyMmDdAny);
}

bool Install(int kind, const char* name) {
    Setting_FreeAll();
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(kind);
    return flavor && Defaults_InstallFlavor(*flavor, name, "9.2.0") == kStatusOk &&
           Setting_SetString("Input", "Portfolio Maximum", "10000") == 1;
}

std::string Identifier(int n) {
    return "S" + std::to_string(n % kSecurities);
}

// A priced stock record of (identifier, date) closing on the date.
bool AddRecord(Portfolio* portfolio, const std::string& identifier, DateSerial date) {
    Qsip* record = Qsip_Make().release();
    if (!record) return false;
    Str_Copy(record->identifier, identifier.c_str(), sizeof record->identifier);
    record->date = date;
    if (date == 0) {
        record->sec_type = 1;
        Str_Copy(record->name, "Example Corp", sizeof record->name);
    } else {
        record->price.currency = 1;
        record->price.last = {date, 10.5, 10.0, 0, 0, 1.0};
    }
    return List_Append(portfolio->securities, record) == 1;
}

// N lots over 5,000 securities, each with records at the three basis dates; with `cost` each
// lot has one of the basis dates, else the portfolio's date of death is the latest of them.
PortfolioPtr MakePortfolio(int lots, bool cost) {
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return nullptr;
    PortfolioPtr portfolio(p);
    const DateSerial latest = Day(kBasisDates[2]);
    for (int s = 0; s < std::min(lots, kSecurities); ++s) {
        const std::string id = Identifier(s);
        if (!AddRecord(p, id, 0)) return nullptr;
        for (const char* date : kBasisDates)
            if (!AddRecord(p, id, Day(date))) return nullptr;
    }
    for (int n = 1; n <= lots; ++n) {
        PortLot* lot = nullptr;
        if (Lot_Create(&lot) != kStatusOk) return nullptr;
        lot->number = n;
        Str_Copy(lot->identifier, Identifier(n).c_str(), sizeof lot->identifier);
        Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
        if (cost) lot->basis_date = Day(kBasisDates[n % 3]);
        if (List_Append(p->lots, lot) != 1) return nullptr;
    }
    p->date_mode = kDateModePricing;
    p->date = cost ? 0 : latest;
    if (History_Add(cost ? kReportBasis : kReportDeath, latest, 0, latest, p) != kStatusOk)
        return nullptr;
    return portfolio;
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
    int refreshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every refresh starts without an as-of date, as a newly opened Pricing Date file.
        if (cost) portfolio->date = 0;
        state.ResumeTiming();
        model->UpdateRows();
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
            benchmark::DoNotOptimize(model->FillRow(*lot));
        ++refreshes;
    }
    // Both refreshes price every lot, so they do the same work.
    const PortLot* first = List_Items<PortLot>(portfolio->lots).front();
    if (first->price_status_death != kPricePriced) state.SkipWithError("lots not priced");
    if (cost) {
        const auto& costs = static_cast<const CostGridModel&>(*model);
        state.counters["derivations_per_refresh"] =
            double(costs.DateDerivations()) / std::max(refreshes, 1);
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

BENCHMARK_MAIN();
