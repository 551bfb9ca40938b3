// The goals a benchmark program checks in one run: each the ratio of two of its figures (medians
// when the run repeats), printed after the library's report as
//   "ratio NAME = R (goal at most G)".
#pragma once

#include <vector>

struct BenchRatio {
    const char* name;         // what the ratio measures
    const char* numerator;    // a run's name, e.g. "BM_Generate/10000"
    const char* denominator;  // its reference
    double goal;              // the most the ratio may be; 0: shown without a goal
    bool real_time;           // compare elapsed (manual) time instead of CPU time
};
