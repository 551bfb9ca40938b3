// qmk_gift_grid_bench: brismel32's grid model on generated lots (Google Benchmark, no widgets).
//
// Build and run by hand (an optimised build; never part of ctest):
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_gift_grid_bench
//     build-bench/bench/qmk_gift_grid_bench [--benchmark_filter=REGEX]
//
//   FillAndCheck/N/dated   every lot's check and row fill, as the grid's refresh runs them, on
//                          N undated lots (dated 1: the last lot in the list has a basis date,
//                          so the one walk for the default goes through every lot); the
//                          counter walks_per_refresh must stay at most 1
//   Paste/N                N five-field gift lines pasted into an empty grid
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "gift/core/gift_grid_model.h"

namespace {

class QuietPrompt : public GridPrompt {
public:
    bool AskSkip(const std::string&) override { return false; }
    void Box(GridBoxKind, const std::string&) override {}
    void Bell(int) override {}
};

bool GiftSettings() {
    Setting_FreeAll();
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(kApplGift);
    return flavor && Defaults_InstallFlavor(*flavor, "Brismel", "9.2.0") == kStatusOk &&
           Setting_SetString("Input", "Portfolio Maximum", "10000") == 1;
}

PortfolioPtr MakePortfolio(int lots, bool last_dated) {
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return nullptr;
    PortfolioPtr portfolio(p);
    portfolio->date = Date_Parse("2024-03-15", kDateYyyyMmDdAny);
    for (int n = 1; n <= lots; ++n) {
        PortLot* lot = nullptr;
        if (Lot_Create(&lot) != kStatusOk) return nullptr;
        lot->number = n;
        Str_Copy(lot->identifier, ("L" + std::to_string(n % 5000)).c_str(), sizeof lot->identifier);
        Str_Copy(lot->death.shares, "100", sizeof lot->death.shares);
        if (last_dated && n == lots) lot->basis_date = Date_Parse("2020-01-02", kDateYyyyMmDdAny);
        if (List_Append(portfolio->lots, lot) != 1) return nullptr;
    }
    return portfolio;
}

void FillAndCheck(benchmark::State& state) {
    if (!GiftSettings()) return state.SkipWithError("settings");
    const int lots = int(state.range(0));
    PortfolioPtr portfolio = MakePortfolio(lots, state.range(1) != 0);
    if (!portfolio) return state.SkipWithError("portfolio");
    GiftGridModel model(portfolio.get());
    model.CountIdentifiers();
    const DateSerial last_date = List_Items<PortLot>(portfolio->lots).back()->basis_date;
    int refreshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every refresh starts from undated lots and no default, as for a newly opened file.
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) lot->basis_date = 0;
        List_Items<PortLot>(portfolio->lots).back()->basis_date = last_date;
        model.ClearDefaultBasisDate();
        state.ResumeTiming();
        model.UpdateRows();
        for (PortLot* lot : List_Items<PortLot>(portfolio->lots))
            benchmark::DoNotOptimize(model.FillRow(*lot));
        ++refreshes;
    }
    state.counters["walks_per_refresh"] = double(model.DefaultWalks()) / std::max(refreshes, 1);
    Setting_FreeAll();
}
BENCHMARK(FillAndCheck)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void Paste(benchmark::State& state) {
    if (!GiftSettings()) return state.SkipWithError("settings");
    const int lines = int(state.range(0));
    std::string text;
    for (int n = 1; n <= lines; ++n)
        text += "C" + std::to_string(n) + ",10,omit,250.5,2024-01-31\r\n";
    QuietPrompt prompt;
    for (auto _ : state) {
        state.PauseTiming();
        PortfolioPtr portfolio = MakePortfolio(0, false);
        GiftGridModel model(portfolio.get());
        GridPasteRequest request;
        request.text = text;
        request.row_count = 10000;
        state.ResumeTiming();
        const GridPasteResult result = model.PasteText(request, prompt);
        benchmark::DoNotOptimize(result.written);
        state.PauseTiming();
        if (List_Count(portfolio->lots) != lines) state.SkipWithError("lines lost");
        portfolio.reset();
        state.ResumeTiming();
    }
    Setting_FreeAll();
}
BENCHMARK(Paste)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
