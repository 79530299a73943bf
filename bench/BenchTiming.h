#pragma once
// Timing for the benchmark programs that run two sides alternately in one
// process and report the median of their pairwise ratios; the clock and the
// median are the fresh-process runner's own.

#include "bench/BenchRun.h"

#include <functional>

namespace bench {

using benchrun::CpuSeconds;
using benchrun::Median;

inline double Seconds(const std::function<void()>& f) {
    const double t0 = CpuSeconds();
    f();
    return CpuSeconds() - t0;
}

}  // namespace bench
