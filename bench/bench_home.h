// What every benchmark program does around its runs: a private home and temporary folder, so a
// run never touches the user's settings, and the Google Benchmark main loop.
#pragma once

#include <filesystem>
#include <vector>

#include "bench/bench_ratio.h"

// Makes a fresh folder below TMPDIR and points HOME, the XDG folders and TMPDIR into it. Gives
// the folder, or an empty path when it cannot be made.
std::filesystem::path Bench_UseTemporaryHome();

// Runs the benchmarks named on the command line after prepare() succeeded, then removes folder.
// name and what make the error line ("NAME: WHAT could not be prepared"). After the report, each
// ratio whose two runs ran is printed. Gives the exit status.
int Bench_Run(int argc, char** argv, const char* name, const char* what, bool (*prepare)(),
              const std::filesystem::path& folder, const std::vector<BenchRatio>& ratios = {});
