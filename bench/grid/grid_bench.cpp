// grid_bench N: the portfolio grid's speed on N generated lots (Google Benchmark, offscreen).
//
// Build and run by hand (an optimised build; never part of ctest):
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target grid_bench
//     QT_QPA_PLATFORM=offscreen build-bench/bin/grid_bench 10000 [--benchmark_filter=REGEX]
//
// The portfolio: N lots over about N/2 securities, each with an undated and a date-of-death
// record, evaluated for the date of death and the alternate date. After the library's report
// come "NAME<TAB>value" lines, each the median of five runs:
//   check             UpdateRows and SummarizeLots, ms
//   fill              RefreshAll, ms
//   scroll            the mean ms to page and paint, top to bottom
//   sort_identifier   the portfolio sort by identifier, then RefreshAll, ms
//   sort_name         the same by name
//   widgets           the grid's descendant widgets
//   paste             N lines of identifier and shares pasted into an empty grid, the
//                     re-check and the refresh included, ms
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "engine/lots.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/list.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "valuation/tv_grid.h"

namespace {

int g_lots = 10000;
PortfolioPtr g_portfolio;
std::unique_ptr<QWidget> g_host;
std::unique_ptr<CTvGrid> g_grid;

DateSerial Day(const char* iso) {
    return Date_Parse(iso, kDateYyyyMmDdAny);
}

bool MakePortfolio() {
    Setting_FreeAll();
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "Tolvane", "1.0") != kStatusOk) return false;
    Setting_SetBool("Input", "Show Name", 1);
    Setting_SetBool("Input", "Show Status", 1);
    Setting_SetBool("Input", "Duplicate Cusip Color", 1);
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return false;
    g_portfolio.reset(p);
    p->date = Day("2024-03-13");
    DateSerial alternate = 0;
    (void)Port_ReportDate(p, kReportAlternate, &alternate);
    const int securities = std::max(1, g_lots / 2);
    for (int s = 0; s < securities; ++s) {
        char id[16];
        std::snprintf(id, sizeof id, "S%06d", (s * 7919) % 1000003);
        Qsip* info = Qsip_Make().release();
        Str_Copy(info->identifier, id, sizeof info->identifier);
        info->sec_type = s % 10 == 0 ? 3 : 1;
        std::snprintf(info->name, sizeof info->name, "Security %06d Corp", (s * 104729) % 999983);
        List_Append(p->securities, info);
        Qsip* priced = Qsip_Make().release();
        Str_Copy(priced->identifier, id, sizeof priced->identifier);
        priced->date = p->date;
        priced->price.currency = 1;
        priced->price.last = {p->date - (s % 3), 10.5, 10.0, 0, 0, 1.0};
        List_Append(p->securities, priced);
    }
    for (int i = 0; i < g_lots; ++i) {
        PortLot* lot = nullptr;
        if (Lot_Create(&lot) != kStatusOk) return false;
        lot->number = i + 1;
        std::snprintf(lot->identifier, sizeof lot->identifier, "S%06d",
                      ((i % securities) * 7919) % 1000003);
        const std::string shares = std::to_string(100 + i) + ".25";
        Str_Copy(lot->death.shares, shares.c_str(), sizeof lot->death.shares);
        if (Port_AddLot(p, lot) != kStatusOk) return false;
    }
    if (History_Add(kReportDeath, p->date, 0, p->date, p) != kStatusOk) return false;
    if (History_Add(kReportAlternate, p->date, alternate, p->date, p) != kStatusOk) return false;
    g_host = std::make_unique<QWidget>();
    g_host->resize(900, 700);
    g_grid = std::make_unique<CTvGrid>();
    g_grid->SetupIn(p, g_lots, nullptr, g_host.get());
    g_grid->widget()->resize(g_grid->widget()->width(), 680);
    g_host->show();
    QApplication::processEvents();
    return true;
}

void Shuffle() {
    std::vector<PortLot*> lots = List_Items<PortLot>(g_portfolio->lots);
    std::vector<int> numbers(lots.size());
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = int(i) + 1;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
    for (size_t i = 0; i < lots.size(); ++i) lots[i]->number = numbers[i];
}

void Check() {
    g_grid->UpdateRows();
}

void Fill() {
    g_grid->RefreshAll();
}

// Pages from the top to the bottom, painting each page; the mean per page.
double Scroll() {
    auto* area = qobject_cast<QAbstractScrollArea*>(g_grid->widget());
    const int page = g_grid->VisibleRows();
    int pages = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int top = 0; top < g_grid->GetNumberRows(); top += page, ++pages) {
        g_grid->SetTopRow(top);
        area->viewport()->repaint();
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return pages ? spent.count() / pages : 0.0;
}

void SortByIdentifier() {
    Shuffle();
    (void)Port_SortByIdentifier(g_portfolio.get());
    g_grid->RefreshAll();
}

void SortByName() {
    Shuffle();
    (void)Port_SortByName(g_portfolio.get());
    g_grid->RefreshAll();
}

void BM_Check(benchmark::State& state) {
    for (auto _ : state) Check();
}
void BM_Fill(benchmark::State& state) {
    for (auto _ : state) Fill();
}
void BM_Scroll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Scroll());
}
void BM_SortByIdentifier(benchmark::State& state) {
    for (auto _ : state) SortByIdentifier();
}
void BM_SortByName(benchmark::State& state) {
    for (auto _ : state) SortByName();
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByIdentifier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond);

// Pastes N lines into the grid over an empty portfolio, then gives the grid its lots back.
double Paste() {
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return 0.0;
    PortfolioPtr empty(p);
    (void)Setting_SetString("Input", "Portfolio Maximum", std::to_string(g_lots).c_str());
    std::string text;
    for (int i = 0; i < g_lots; ++i) {
        // Five letters: no checked identifier form, so no question stops the paste.
        char id[6] = {'Q', 'A', 'A', 'A', 'A', '\0'};
        for (int k = 4, n = i; k > 0; --k, n /= 26) id[k] = char('A' + n % 26);
        text += std::string(id) + "\t" + std::to_string(i + 1) + "\r\n";
    }
    g_grid->SetupIn(empty.get(), g_lots, nullptr, g_host.get());
    const auto start = std::chrono::steady_clock::now();
    g_grid->PasteText(false, 0, 0, text.c_str());
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    const bool complete = List_Count(empty->lots) == g_lots;
    g_grid->SetupIn(g_portfolio.get(), g_lots, nullptr, g_host.get());
    return complete ? spent.count() : -1.0;
}

double MedianMs(const std::function<void()>& run) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

void PrintFigures() {
    std::printf("check\t%.2f\n", MedianMs(Check));
    std::printf("fill\t%.2f\n", MedianMs(Fill));
    std::vector<double> scrolls;
    for (int i = 0; i < 5; ++i) scrolls.push_back(Scroll());
    std::sort(scrolls.begin(), scrolls.end());
    std::printf("scroll\t%.3f\n", scrolls[2]);
    std::printf("sort_identifier\t%.2f\n", MedianMs(SortByIdentifier));
    std::printf("sort_name\t%.2f\n", MedianMs(SortByName));
    std::printf("widgets\t%d\n", int(g_grid->widget()->findChildren<QWidget*>().size()));
    std::vector<double> pastes;
    for (int i = 0; i < 5; ++i) pastes.push_back(Paste());
    std::sort(pastes.begin(), pastes.end());
    std::printf("paste\t%.2f\n", pastes[2]);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The first argument that is a number is N; the rest go to the library.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        char* end = nullptr;
        const long n = i > 0 ? std::strtol(argv[i], &end, 10) : 0;
        if (i > 0 && end && *end == '\0' && n > 0)
            g_lots = int(std::min(n, 10000L));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    QApplication app(count, args.data());
    const auto folder = Bench_UseTemporaryHome();
    if (folder.empty()) return 1;
    const int status =
        Bench_Run(count, args.data(), "grid_bench", "the portfolio", MakePortfolio, folder);
    if (status == 0) PrintFigures();
    g_grid.reset();
    g_host.reset();
    g_portfolio.reset();
    return status;
}
