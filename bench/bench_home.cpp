#include "bench/bench_home.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

fs::path Bench_UseTemporaryHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qmk-bench-XXXXXX";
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
              const fs::path& folder) {
    int status = 0;
    if (!prepare()) {
        std::fprintf(stderr, "%s: %s could not be prepared\n", name, what);
        status = 1;
    } else {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            status = 1;
        } else {
            benchmark::RunSpecifiedBenchmarks();
        }
        benchmark::Shutdown();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
