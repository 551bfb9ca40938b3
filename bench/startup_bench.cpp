// qmk_startup_bench: tolvane32 started offscreen on a portfolio of 1,000 lots named on its
// command line, timed from the start until the debug log says the window is shown ("INIT:
// Showing window"); the goal is under 2 s. Run by hand, as qmk_bench:
//   build/bench/qmk_startup_bench --benchmark_min_time=1x
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_home.h"
#include "bench/portfolio_gen.h"
#include "engine/port_file.h"
#include "engine/product_defaults.h"
#include "foundation/appl.h"
#include "foundation/settings.h"
#include "foundation/status.h"
#include "foundation/strings.h"

extern char** environ;

namespace {

std::filesystem::path g_folder;
std::string g_portfolio;
std::string g_program;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The debug log the program writes below TMPDIR (empty until it exists).
std::filesystem::path FindLog() {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(g_folder, error)) {
        if (entry.path().filename().string().rfind("QMKDEBUG_", 0) == 0) return entry.path();
    }
    return {};
}

void BM_StartupShowsWindow(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (auto _ : state) {
        const std::filesystem::path old_log = FindLog();
        if (!old_log.empty()) std::filesystem::remove(old_log);
        std::string program = g_program;
        char* argv[] = {program.data(), g_portfolio.data(), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("tolvane32 did not start");
            return;
        }
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            const std::filesystem::path log = FindLog();
            shown = !log.empty() && ReadAll(log).find("INIT: Showing window") != std::string::npos;
            if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto end = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!shown) {
            const std::filesystem::path log = FindLog();
            std::fprintf(stderr, "%s\n", log.empty() ? "(no debug log)" : ReadAll(log).c_str());
            state.SkipWithError("the window was not shown within 60 s");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

bool Prepare() {
    // A copy of its own: the program keeps its data beside itself when that folder is writable.
    g_program = (g_folder / "tolvane32").string();
    std::error_code error;
    if (!std::filesystem::copy_file(QMK_TOLVANE_PROGRAM, g_program, error)) return false;
    // The file names the program that wrote it: tolvane32 opens only its own portfolios.
    (void)Appl_SetIdentity(kApplEstate, "Tolvane", "Tolvane", "9.2.0", "9.2.0", nullptr, nullptr,
                           "qmk", "QMK Portfolio", nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr);
    if (Setting_Create() != 1) return false;
    const auto flavor = Defaults_ProgramFlavor(0);
    if (!flavor || Defaults_InstallFlavor(*flavor, "Tolvane", "9.2.0") != kStatusOk) return false;
    Portfolio* raw = nullptr;
    if (Port_Create(&raw) != kStatusOk) return false;
    PortfolioPtr portfolio(raw);
    if (Bench_FillPortfolio(portfolio.get(), 1000) != kStatusOk) return false;
    portfolio->kind = 0;  // a normal portfolio: the program opens it outside Training Mode
    g_portfolio = (g_folder / "Thousand Lots.qmk").string();
    Str_Copy(portfolio->path, g_portfolio.c_str(), sizeof portfolio->path);
    if (Port_Save(portfolio.get()) != kStatusOk) return false;
    portfolio.reset();  // its lock on the file goes with it
    // The program must be able to open it, or it would wait on an error box.
    Portfolio* check = nullptr;
    if (Port_Create(&check) != kStatusOk) return false;
    PortfolioPtr read_back(check);
    const StatusCode read = Port_Read(read_back.get(), g_portfolio.c_str());
    if (read != kStatusOk) std::fprintf(stderr, "read back: %s\n", Status_GetText(read));
    return read == kStatusOk;
}

}  // namespace

BENCHMARK(BM_StartupShowsWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    g_folder = Bench_UseTemporaryHome();
    if (g_folder.empty()) {
        std::fprintf(stderr, "qmk_startup_bench: no temporary folder\n");
        return 1;
    }
    return Bench_Run(argc, argv, "qmk_startup_bench", "the 1,000-lot portfolio", Prepare, g_folder);
}
