// qmk_import_bench: a Cusip/Shares file of 1,000 and 10,000 lines imported into a new portfolio
// (Google Benchmark). Built with the project, run by hand like qmk_bench:
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target qmk_import_bench
//     build-bench/bench/qmk_import_bench
//
//   CusipShares   Port_Import of the file: every line an 8-character CUSIP base (the check digit
//                 added and validated) and a grouped shares number in quotes, then the shares
//                 made numbers; the goal is 10,000 lines well under 0.2 s
// Everything goes to a temporary folder that stands in for HOME and the XDG folders.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_home.h"
#include "engine/portfolio.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "reports/port_exchange.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;

// The file of that many lines, written once per size.
std::string CusipSharesFile(int lines) {
    const fs::path path = g_folder / ("holdings-" + std::to_string(lines) + ".csv");
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        for (int n = 0; n < lines; ++n) {
            char line[64];
            std::snprintf(line, sizeof line, "%08d,\"%d,%03d.5\"\r\n", 10000000 + n * 7,
                          1 + n % 900, n % 1000);
            out << line;
        }
    }
    return path.string();
}

void BM_CusipShares(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string path = CusipSharesFile(lines);
    for (auto _ : state) {
        Portfolio* raw = nullptr;
        if (Port_Create(&raw) != kStatusOk) {
            state.SkipWithError("no portfolio");
            return;
        }
        const PortfolioPtr portfolio(raw);
        ReportType type = kReportDeath;
        if (Port_Import(portfolio.get(), &type, path.c_str(), nullptr, 0, 0, nullptr) !=
                kStatusOk ||
            List_Count(portfolio->lots) != lines) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    state.counters["per_line"] = benchmark::Counter(
        static_cast<double>(lines),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CusipShares)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The estate program's defaults with room for the largest file, portfolios in the temporary
// folder.
bool InstallSettings() {
    const auto flavor = Defaults_ProgramFlavor(0);
    bool ok = Setting_Create() == 1 && flavor && Defaults_InstallFlavor(*flavor, "", "") == 0;
    ok = ok && Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "1.0", "1.0", "", "qmk.hlp",
                                "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr) == kStatusOk;
    ok = ok && Setting_SetString("Input", "Portfolio Maximum", "10000") == 1;
    ok = ok && Setting_SetString("File", "Path", g_folder.c_str()) == 1;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_import_bench: no temporary folder\n");
        return 1;
    }
    const int status =
        Bench_Run(argc, argv, "qmk_import_bench", "the settings", &InstallSettings, g_folder);
    Setting_FreeAll();
    return status;
}
