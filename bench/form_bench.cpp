// qmk_form_bench: the portfolio form's rules on large inputs (run by hand, as qmk_bench).
//   PassTreeBuild    a pass-through list of 10,000 lines (CR LF, four levels sharing
//                    prefixes) into the picker's tree; the goal is well under 0.2 s
//   HoldingsLayout   the holdings pages of 9,999 lots; the goal is well under 1 s
//   FindWalk         one press of Find over 9,999 lots, each with its security record, that
//                    finds nothing (every row examined): text, then any problem; goal 20 ms
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "bench/bench_home.h"
#include "bench/portfolio_gen.h"
#include "engine/product_defaults.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "valuation/core/find_rules.h"
#include "valuation/core/holdings_pages.h"
#include "valuation/core/lot_check.h"
#include "valuation/core/passthrough_tree.h"

namespace {

// Set in main before Bench_Run, which takes it as an argument; empty means that no temporary
// folder could be made.
std::filesystem::path g_folder;

std::string PassList(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "Region " + std::to_string(i % 7) + "|Office " + std::to_string(i % 97) + "|Team " +
                std::to_string(i % 1009) + "|Code " + std::to_string(i) + "\r\n";
    }
    return text;
}

void BM_PassTreeBuild(benchmark::State& state) {
    // Built ahead of the loop, so that only the parsing is timed and not the making of the text.
    const std::string text = PassList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto root = PassTree_Build(text, false, nullptr);
        benchmark::DoNotOptimize(root.get());
    }
}

void BM_HoldingsLayout(benchmark::State& state) {
    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) {
        state.SkipWithError("no portfolio");
        return;
    }
    // Owns the portfolio from here on, so the early return below frees it too.
    PortfolioPtr portfolio(raw);
    if (Bench_FillPortfolio(portfolio.get(), static_cast<int>(state.range(0))) != kStatusOk) {
        state.SkipWithError("no lots");
        return;
    }
    for (auto _ : state) {
        auto pages = Holdings_Layout(portfolio.get(), "Bench");
        benchmark::DoNotOptimize(pages.data());
    }
}

// The first benchmark argument is the number of lots, the second the find criterion. The set-up
// before the loop gives the search a text chosen to match nothing and lots already marked as
// priced, so that it doesn't stop early.
void BM_FindWalk(benchmark::State& state) {
    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) {
        state.SkipWithError("no portfolio");
        return;
    }
    PortfolioPtr portfolio(raw);
    const int count = static_cast<int>(state.range(0));
    if (Bench_FillPortfolio(portfolio.get(), count) != kStatusOk) {
        state.SkipWithError("no lots");
        return;
    }
    IdentifierCountTable counts;
    std::unordered_set<std::string> recorded;
    for (PortLot* lot : List_Items<PortLot>(portfolio->lots)) {
        // Counted before the duplicate test below, so that lots sharing an identifier are all in
        // the table.
        counts.Add(lot->identifier);
        lot->price_status_death = kPricePriced;
        lot->price_status_alternate = kPricePriced;
        // One security record per distinct identifier: later lots with the same one share the
        // first lot's record.
        if (!recorded.insert(lot->identifier).second) continue;
        Qsip* record = Qsip_Make().release();
        Str_Copy(record->identifier, lot->identifier, sizeof record->identifier);
        Str_Copy(record->name, "Generated Security Holdings Inc", sizeof record->name);
        (void)List_Append(portfolio->securities, record);
    }
    FindRequest request;
    request.criterion = static_cast<int>(state.range(1));
    request.text = "no such text";
    request.rows = count;
    for (auto _ : state) {
        // Set anew for each pass, since the search gets a pointer to it and could leave it
        // changed.
        bool restart = true;
        const FindResult result = Find_Search(portfolio.get(), counts, request, 0, &restart);
        benchmark::DoNotOptimize(result.row);
    }
}

bool Prepare() {
    // Setting_Create reports success as 1, unlike the calls compared with kStatusOk. The settings
    // must exist before the defaults are installed into them.
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(0);
    return flavor && Defaults_InstallFlavor(*flavor, "Tolvane", "1.0") == kStatusOk;
}

}  // namespace

BENCHMARK(BM_PassTreeBuild)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoldingsLayout)->Arg(9999)->Unit(benchmark::kMillisecond);
// Each pair is the lot count, read as range(0), and the criterion, read as range(1).
BENCHMARK(BM_FindWalk)
    ->Args({9999, kFindText})
    ->Args({9999, kFindAnyProblem})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_form_bench: no temporary folder\n");
        return 1;
    }
    return Bench_Run(argc, argv, "qmk_form_bench", "the settings", Prepare, g_folder);
}
