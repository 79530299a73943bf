#pragma once
// Timing for the benchmark programs that run two sides alternately in one
// process and report the median of their pairwise ratios; the clock and the
// median are the fresh-process runner's own.

#include "bench/BenchRun.h"

namespace bench {

using benchrun::CpuSeconds;
using benchrun::Median;
using benchrun::Seconds;

}  // namespace bench
