/*
 * Gives a benchmark program a throwaway home folder, runs its registered benchmarks and prints
 * ratios between their figures. Bench_UseTemporaryHome comes first, before anything reads HOME or
 * the XDG folders, and its result goes to Bench_Run, which deletes it whether or not the
 * benchmarks ran. While they run, RatioReporter collects seconds by run name; PrintRatios then
 * looks up both names of each ratio.
 */
#include "bench/bench_home.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// The console report, keeping each run's CPU and elapsed seconds by name: the median of a
// repeated run, else the run itself.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double cpu = 0;
        double real = 0;
        bool median = false;
    };
    std::map<std::string, Figure> figures;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate;
            // Aggregates share their run's name, so a mean or deviation let through here would
            // overwrite the median.
            if (median && run.aggregate_name != "median") continue;
            Figure& figure = figures[run.run_name.str()];
            // Once the median is stored, a single repetition cannot replace it; until then the
            // latest repetition stands.
            if (figure.median && !median) continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            // Adjusted times are per iteration in the run's own unit, so 250 ms / 1000 is stored
            // as 0.25 s and runs in different units compare directly.
            figure = {run.GetAdjustedCPUTime() / unit, run.GetAdjustedRealTime() / unit, median};
        }
    }
};

void PrintRatios(const RatioReporter& reporter, const std::vector<BenchRatio>& ratios) {
    for (const BenchRatio& ratio : ratios) {
        // The name must match in full, suffixes included, as in "BM_Load/1000/process_time". A run
        // that was filtered out or failed has no entry, and its ratio is skipped silently.
        const auto top = reporter.figures.find(ratio.numerator);
        const auto bottom = reporter.figures.find(ratio.denominator);
        if (top == reporter.figures.end() || bottom == reporter.figures.end()) continue;
        const double a = ratio.real_time ? top->second.real : top->second.cpu;
        const double b = ratio.real_time ? bottom->second.real : bottom->second.cpu;
        if (b <= 0) continue;
        std::printf("ratio %s = %.2f (%s %s / %s; ", ratio.name, a / b,
                    ratio.real_time ? "elapsed" : "CPU", ratio.numerator, ratio.denominator);
        // The goal is only printed; exceeding it leaves the exit status unchanged.
        if (ratio.goal > 0) {
            std::printf("goal at most %.1f)\n", ratio.goal);
        } else {
            std::printf("no goal)\n");
        }
    }
    std::fflush(stdout);
}

}  // namespace

fs::path Bench_UseTemporaryHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qmk-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's in pattern, so folder is taken from it only
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const fs::path folder = pattern;
    for (const char* sub : {"config", "data", "cache", "tmp"}) fs::create_directories(folder / sub);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    return folder;
}

int Bench_Run(int argc, char** argv, const char* name, const char* what, bool (*prepare)(),
              const fs::path& folder, const std::vector<BenchRatio>& ratios) {
    int status = 0;
    if (!prepare()) {
        std::fprintf(stderr, "%s: %s could not be prepared\n", name, what);
        status = 1;
    } else {
        // Initialize removes the flags it knows from argv, so whatever remains is reported as
        // unrecognised.
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            PrintRatios(reporter, ratios);
        }
        benchmark::Shutdown();
    }
    std::error_code ignored;
    // With an error code, a failed removal neither throws nor changes the status.
    fs::remove_all(folder, ignored);
    return status;
}
