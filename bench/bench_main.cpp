// qmk_bench: the speed of the engine on portfolios of real sizes (Google Benchmark).
//
// Build and run (an optimised build with symbols; the benchmarks are never part of ctest):
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_bench
//     build-bench/bench/qmk_bench [--benchmark_filter=REGEX]
//
// Each benchmark runs for 1,000 and 10,000 generated lots (bench/portfolio_gen.h):
//   Evaluate     report gate, estimate and Training Mode evaluation of a fresh portfolio (reply
//                pause 0); CPU is the whole process's, the run's worker included
//   Load         Port_Read of the file an evaluation saved (lots and security records)
//   LoadFirst    the same load as the first of a fresh process (a child per repetition): the
//                page faults of the memory the portfolio needs included; no goal, shown beside
//                Load
//   ExpatParse   Expat alone over the same file, read the same way: the reference for Load
//   Save         Port_WriteXml of that portfolio (temporary file, flush to disk, rename); the
//                bytes must equal the file it was read from
//   RawWrite     the same bytes written the same way (plat::WriteFileAtomic): the reference
//                for Save
//   MemoryWalk   one byte of every cache line of every lot and security record, in list order
//                and asked for one item ahead as the writer does: the least that any pass over
//                the whole portfolio costs, and how that grows once it no longer fits the cache
//                (the reference for Save and the sorts)
//   SortByName, SortByNumber   the lot sorts, each iteration from a new shuffled order
//   DocSortBy*   the valuation document's sort commands after the user's yes (the count of lots
//                without the key, then the sort under "Sorting..."), on 9,999 lots; the goal is
//                well under 1 s
//   Generate     the Date of Death report's pages laid out (bench/report_bench.cpp)
// The "per_lot" column is the CPU time divided by the lots. Everything the programs write goes
// to a temporary folder that stands in for HOME and the XDG folders.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "bench/portfolio_gen.h"
#include "engine/lots.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "engine/query_job.h"
#include "engine/query_run.h"
#include "foundation/list.h"
#include "foundation/progress.h"
#include "foundation/qsip.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "platform/core/atomic_file.h"
#include "reports/report_gate.h"
#include "valuation/core/sort_rules.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;  // the temporary folder of this run

bool InstallSettings();

PortfolioPtr NewPortfolio() {
    Portfolio* p = nullptr;
    if (Port_Create(&p) != kStatusOk) return nullptr;
    return PortfolioPtr(p);
}

PortfolioPtr Generated(int lots) {
    PortfolioPtr p = NewPortfolio();
    if (!p || Bench_FillPortfolio(p.get(), lots) != kStatusOk) return nullptr;
    const std::string path = (g_folder / ("estate-" + std::to_string(lots) + ".qmk")).string();
    Str_Copy(p->path, path.c_str(), sizeof p->path);
    return p;
}

// A date-of-death evaluation as the estate program runs it; false on any refusal or failure.
bool Evaluate(Portfolio* portfolio) {
    QueryJob job{};
    bool ok = Report_Prepare(&job, kReportDeath, 0, 0, portfolio, 1) == kStatusOk;
    QueryEstimate estimate = 0;
    ok = ok && Thread_RunQuery(&job, &estimate) == kStatusOk;
    ok = ok && Thread_RunQuery(&job, nullptr) == kStatusOk;
    (void)Query_FreeJob(&job);
    return ok;
}

PortFileInfo Info() {
    PortFileInfo info;
    info.creator = "Tolvane/9.2.0";
    info.company = "QMK Systems";
    return info;
}

// The saved file of an evaluated generated portfolio of that many lots, made once per size.
const std::string& SavedFile(int lots) {
    static std::map<int, std::string> files;
    auto found = files.find(lots);
    if (found != files.end()) return found->second;
    std::string path;
    PortfolioPtr p = Generated(lots);
    if (p && Evaluate(p.get())) {
        path = (g_folder / ("saved-" + std::to_string(lots) + ".qmk")).string();
        if (Port_WriteXml(path.c_str(), Info(), p.get()) != kStatusOk) path.clear();
    }
    return files.emplace(lots, path).first->second;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void SetPerLot(benchmark::State& state) {
    state.counters["per_lot"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Evaluate(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PortfolioPtr p = Generated(lots);
        state.ResumeTiming();
        if (!p || !Evaluate(p.get())) {
            state.SkipWithError("evaluation failed");
            break;
        }
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    SetPerLot(state);
}

void BM_Load(benchmark::State& state) {
    const std::string& path = SavedFile(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("no saved file");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        PortfolioPtr p = NewPortfolio();
        state.ResumeTiming();
        if (!p || Port_Read(p.get(), path.c_str()) != kStatusOk) {
            state.SkipWithError("load failed");
            break;
        }
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(path)));
    SetPerLot(state);
}

constexpr char kFirstLoadWord[] = "--first-load";  // the child's command: time one load

// The child's side: one Port_Read of the file, the first in its process; prints the elapsed and
// the CPU seconds. 0 on success.
int FirstLoadChild(const char* path) {
    if (!InstallSettings()) return 1;
    timespec cpu_start{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
    const auto start = std::chrono::steady_clock::now();
    PortfolioPtr p = NewPortfolio();
    const bool read = p && Port_Read(p.get(), path) == kStatusOk;
    const auto end = std::chrono::steady_clock::now();
    timespec cpu_end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_end);
    if (!read) return 1;
    const double cpu = double(cpu_end.tv_sec - cpu_start.tv_sec) +
                       double(cpu_end.tv_nsec - cpu_start.tv_nsec) / 1e9;
    std::printf("%.9f %.9f\n", std::chrono::duration<double>(end - start).count(), cpu);
    return 0;
}

// Port_Read as the first load of a fresh process: each repetition runs this program again as a
// child that loads the file once, so the load pays the first touch of every page the portfolio
// needs (BM_Load reuses the heap its previous iteration freed). Elapsed time of the load alone,
// the child's start not counted; counter cpu_ms the child's CPU time of the load.
void BM_LoadFirst(benchmark::State& state) {
    const std::string& path = SavedFile(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("no saved file");
        return;
    }
    double cpu_total = 0;
    for (auto _ : state) {
        const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' " +
                                    kFirstLoadWord + " '" + path + "'";
        std::FILE* child = popen(command.c_str(), "r");
        double elapsed = 0;
        double cpu = 0;
        const bool answered = child && std::fscanf(child, "%lf %lf", &elapsed, &cpu) == 2;
        const int status = child ? pclose(child) : -1;
        if (!answered || status != 0) {
            state.SkipWithError("the child did not load the file");
            break;
        }
        state.SetIterationTime(elapsed);
        cpu_total += cpu;
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(cpu_total * 1000.0, benchmark::Counter::kAvgIterations);
    SetPerLot(state);
}

// Expat with no handlers over the file, read in the reader's piece size.
void BM_ExpatParse(benchmark::State& state) {
    const std::string& path = SavedFile(static_cast<int>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("no saved file");
        return;
    }
    constexpr int kPiece = 4096;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        XML_Parser parser = XML_ParserCreate(nullptr);
        bool ok = file != nullptr && parser != nullptr;
        for (bool last = false; ok && !last;) {
            void* buffer = XML_GetBuffer(parser, kPiece);
            const size_t count = std::fread(buffer, 1, kPiece, file);
            last = count == 0;
            ok = XML_ParseBuffer(parser, static_cast<int>(count), last) == XML_STATUS_OK;
        }
        if (parser) XML_ParserFree(parser);
        if (file) std::fclose(file);
        if (!ok) {
            state.SkipWithError("Expat failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(path)));
    SetPerLot(state);
}

PortfolioPtr Loaded(int lots) {
    const std::string& path = SavedFile(lots);
    PortfolioPtr p = NewPortfolio();
    if (path.empty() || !p || Port_Read(p.get(), path.c_str()) != kStatusOk) return nullptr;
    return p;
}

void BM_Save(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    PortfolioPtr p = Loaded(lots);
    if (!p) {
        state.SkipWithError("no portfolio");
        return;
    }
    const std::string path = (g_folder / ("save-" + std::to_string(lots) + ".qmk")).string();
    const PortFileInfo info = Info();
    for (auto _ : state) {
        if (Port_WriteXml(path.c_str(), info, p.get()) != kStatusOk) {
            state.SkipWithError("save failed");
            break;
        }
    }
    // The portfolio was read from a saved file: written again, it gives the same bytes.
    if (ReadBytes(path) != ReadBytes(SavedFile(lots))) {
        state.SkipWithError("the save differs from the file it was read from");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(path)));
    SetPerLot(state);
}

// The sum of one byte of every cache line of the list's items.
template <typename T>
std::uint64_t WalkItems(List* list) {
    std::uint64_t sum = 0;
    const std::vector<const T*> items = List_Items<const T>(list);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(items[i]);
        if (i + 1 < items.size()) {
            const auto* next = reinterpret_cast<const char*>(items[i + 1]);
            for (std::size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(next + at);
        }
        for (std::size_t at = 0; at < sizeof(T); at += 64) sum += bytes[at];
    }
    return sum;
}

void BM_MemoryWalk(benchmark::State& state) {
    PortfolioPtr p = Loaded(static_cast<int>(state.range(0)));
    if (!p) {
        state.SkipWithError("no portfolio");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(WalkItems<PortLot>(p->lots) + WalkItems<Qsip>(p->securities));
    }
    SetPerLot(state);
}

void BM_RawWrite(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    const std::string& saved = SavedFile(lots);
    const std::string bytes = saved.empty() ? std::string() : ReadBytes(saved);
    if (bytes.empty()) {
        state.SkipWithError("no saved file");
        return;
    }
    const std::string path = (g_folder / ("raw-" + std::to_string(lots) + ".qmk")).string();
    for (auto _ : state) {
        if (!plat::WriteFileAtomic(path, bytes, 0644)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
    SetPerLot(state);
}

// Puts the lots in the next shuffled order of random, outside the timing. Each iteration sorts
// a new order (the same series on every run): sorting one order over and over lets the
// processor's branch predictor learn the whole sort of 1,000 lots, which no user's sort enjoys,
// and would flatter the small size against the large one.
void Shuffle(Portfolio* p, std::mt19937& random) {
    const int count = List_Count(p->lots);
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    (void)List_Reorder(p->lots, order.data(), count);
}

template <StatusCode (*Sort)(Portfolio*)>
void BM_Sort(benchmark::State& state) {
    PortfolioPtr p = Loaded(static_cast<int>(state.range(0)));
    if (!p) {
        state.SkipWithError("no portfolio");
        return;
    }
    std::mt19937 random(20240315);
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(p.get(), random);
        state.ResumeTiming();
        if (Sort(p.get()) != kStatusOk) {
            state.SkipWithError("sort failed");
            break;
        }
    }
    SetPerLot(state);
}

// The document's sort path: what CTvDoc::SortLots runs besides its question and the grid.
template <LotSortKey Key>
StatusCode DocSort(Portfolio* p) {
    benchmark::DoNotOptimize(Valuation_CountUnsorted(p, Key));
    (void)Progress_Push(kProgressKeepPercent, 0, "%s", "Sorting...");
    const StatusCode sorted = Valuation_Sort(p, Key);
    (void)Progress_Pop();
    return sorted;
}

void DocSize(benchmark::internal::Benchmark* b) {
    b->Arg(9999)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK(BM_Evaluate)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_LoadFirst)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ExpatParse)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_RawWrite)->Apply(Sizes);
BENCHMARK(BM_MemoryWalk)->Apply(Sizes);
BENCHMARK(BM_Sort<Port_SortByName>)->Name("BM_SortByName")->Apply(Sizes);
BENCHMARK(BM_Sort<Port_SortByNumber>)->Name("BM_SortByNumber")->Apply(Sizes);
BENCHMARK(BM_Sort<DocSort<LotSortKey::kIdentifier>>)
    ->Name("BM_DocSortByIdentifier")
    ->Apply(DocSize);
BENCHMARK(BM_Sort<DocSort<LotSortKey::kCusip>>)->Name("BM_DocSortByCusip")->Apply(DocSize);
BENCHMARK(BM_Sort<DocSort<LotSortKey::kName>>)->Name("BM_DocSortByName")->Apply(DocSize);
BENCHMARK(BM_Sort<DocSort<LotSortKey::kType>>)->Name("BM_DocSortByType")->Apply(DocSize);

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
    if (argc == 3 && std::strcmp(argv[1], kFirstLoadWord) == 0) return FirstLoadChild(argv[2]);
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_bench: no temporary folder\n");
        return 1;
    }
    const int status = Bench_Run(
        argc, argv, "qmk_bench", "the settings", InstallSettings, g_folder,
        {{"report pages / rows, 1,000 lots", "BM_Generate/1000", "BM_ReportRows/1000", 1.5, false},
         {"report pages / rows, 10,000 lots", "BM_Generate/10000", "BM_ReportRows/10000", 1.5,
          false},
         {"first load in a fresh process / load, 1,000 lots",
          "BM_LoadFirst/1000/iterations:1/manual_time", "BM_Load/1000/process_time", 0, true},
         {"first load in a fresh process / load, 10,000 lots",
          "BM_LoadFirst/10000/iterations:1/manual_time", "BM_Load/10000/process_time", 0, true}});
    Setting_FreeAll();
    return status;
}
