#pragma once
// Timing shared by the benchmark programs that run two sides alternately and
// report the median of their pairwise ratios.

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

// Processor time of the whole process (all its threads): on a shared,
// loaded machine it varies far less than the wall clock.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

inline double Seconds(const std::function<void()>& f) {
    const double t0 = CpuSeconds();
    f();
    return CpuSeconds() - t0;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
