// open_bench: tolvane32 already started offscreen opens a portfolio of 1,000 and of 10,000 lots
// through its document template (read, form and grid set up, every row checked, the grid
// filled and the repaint it asked for done) (Google Benchmark, elapsed time).
//
// Build and run by hand (an optimised build; never part of ctest):
//     cmake -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMK_TESTS=OFF
//     cmake --build build-bench --target open_bench
//     build-bench/bench/grid/open_bench
//
// Each iteration opens the other of two copies of the portfolio, so that every open reads its
// file. The goal: the 10,000-lot open costs at most 3x the 1,000-lot one (the ratio is printed
// after the report).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "bench/bench_home.h"
#include "bench/portfolio_gen.h"
#include "engine/port_file.h"
#include "engine/portfolio.h"
#include "foundation/appl.h"
#include "foundation/list.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "platform/ui/doc_view.h"
#include "platform/ui/frame_window.h"
#include "valuation/tv_app.h"
#include "valuation/tv_doc.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;

// tolvane32's application on a program folder inside the run's temporary folder.
class BenchApp : public CTvApp {
public:
    explicit BenchApp(std::string folder) : folder_(std::move(folder)) {}
    StatusCode InitIdentity(std::unique_ptr<CSwitch>* command_line) override {
        Appl_SetProgramFolder(folder_.c_str());
        return CTvApp::InitIdentity(command_line);
    }

private:
    std::string folder_;
};

std::unique_ptr<BenchApp> g_app;

std::string CopyPath(int lots, int copy) {
    return (g_folder / ("estate-" + std::to_string(lots) + "-" + std::to_string(copy) + ".qmk"))
        .string();
}

// Two copies of a normal (not Training Mode) portfolio of that many lots, written by the
// program itself.
bool WritePortfolios(int lots) {
    for (int copy = 0; copy < 2; ++copy) {
        Portfolio* raw = nullptr;
        if (Port_Create(&raw) != kStatusOk) return false;
        PortfolioPtr portfolio(raw);
        if (Bench_FillPortfolio(portfolio.get(), lots) != kStatusOk) return false;
        portfolio->kind = kPortKindNormal;
        const std::string path = CopyPath(lots, copy);
        Str_Copy(portfolio->path, path.c_str(), sizeof portfolio->path);
        if (Port_Save(portfolio.get()) != kStatusOk) return false;
    }
    return true;
}

bool Prepare() {
    const fs::path program = g_folder / "program";
    fs::create_directories(program);
    g_app = std::make_unique<BenchApp>(program.string());
    if (!g_app->InitInstance()) return false;
    // Room in the grid for the largest portfolio.
    if (Setting_SetInt("Input", "Portfolio Maximum", 10000) != 1) return false;
    return WritePortfolios(1000) && WritePortfolios(10000);
}

// The copy the next open reads. It alternates across runs and repetitions too: the template
// hands back a document already open from its own path without reading it.
int g_copy = 0;

void BM_OpenPortfolio(benchmark::State& state) {
    const int lots = static_cast<int>(state.range(0));
    plat::SingleDocTemplate* docs = g_app->DocTemplate();
    for (auto _ : state) {
        const std::string path = CopyPath(lots, g_copy);
        g_copy = 1 - g_copy;
        const auto start = std::chrono::steady_clock::now();
        auto* doc = dynamic_cast<CTvDoc*>(docs->OpenFile(path));
        // The repaint the open asked for; the look-up's timer is no part of the open.
        QCoreApplication::sendPostedEvents();
        const auto end = std::chrono::steady_clock::now();
        if (!doc || List_Count(doc->GetPortfolio()->lots) != lots) {
            state.SkipWithError("the portfolio was not opened");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_OpenPortfolio)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "open_bench: no temporary folder\n");
        return 1;
    }
    const std::vector<BenchRatio> ratios = {{"open 10,000 lots / 1,000 lots",
                                             "BM_OpenPortfolio/10000/manual_time",
                                             "BM_OpenPortfolio/1000/manual_time", 3.0, true}};
    const int status = Bench_Run(argc, argv, "open_bench", "tolvane32", Prepare, g_folder, ratios);
    if (g_app) {
        if (plat::FrameWindow* frame = g_app->MainFrame()) frame->Close();
        (void)g_app->ExitInstance(0);
        g_app.reset();
    }
    return status;
}
