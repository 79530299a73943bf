#pragma once
// Measuring in fresh processes and reporting ratios. A benchmark program
// runs itself again ("--child" and what to do) once per measurement, so that
// no side profits from memory the other freed or from a previous run's
// caches in the process; the two sides run in turn (A B, then B A), and
// each ratio quoted is the median of the pairwise ratios. A child prints
// "value NAME NUMBER" lines; its parent adds the child's processor time and
// peak memory as the kernel accounted them.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchrun {

// Processor time of this process (all threads), in seconds: on a shared,
// loaded machine it varies far less than the wall clock.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor time of one call of F.
inline double Seconds(const std::function<void()>& F) {
    const double t0 = CpuSeconds();
    F();
    return CpuSeconds() - t0;
}

inline double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Resident memory of this process now, in KiB.
inline double ResidentKiB() {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            double v = 0;
            f >> v;
            return v;
        }
        std::string rest;
        std::getline(f, rest);
    }
    return 0;
}

// A child's report line.
inline void Emit(const char* Name, double Value) {
    std::printf("value %s %.9g\n", Name, Value);
    std::fflush(stdout);
}

struct TChild {
    bool Ok = false;
    std::map<std::string, double> Values;  // what it emitted
    double Cpu = 0;                          // user + system seconds, whole process
    double PeakKiB = 0;                      // largest resident size
    double Value(const std::string& Name) const {
        auto it = Values.find(Name);
        return it == Values.end() ? 0 : it->second;
    }
};

// Runs this program again (or Program, another one) with "--child" and
// Args, and collects its report.
inline TChild RunChild(const std::vector<std::string>& Args, const std::string& Program = "/proc/self/exe") {
    TChild r;
    int fds[2];
    if (::pipe(fds) != 0) return r;
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<std::string> all = {Program, "--child"};
        all.insert(all.end(), Args.begin(), Args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(Program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    r.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.Cpu = double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) / 1e6 + double(use.ru_stime.tv_sec) +
            double(use.ru_stime.tv_usec) / 1e6;
    r.PeakKiB = double(use.ru_maxrss);
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        char name[128];
        double v = 0;
        if (std::sscanf(line.c_str(), "value %127s %lf", name, &v) == 2) r.Values[name] = v;
    }
    if (!r.Ok) std::fprintf(stderr, "child %s failed (status %d)\n", Args.empty() ? "" : Args[0].c_str(), status);
    return r;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One line of the summary: a ratio, how it was measured, and its goal.
inline void PrintRatio(const std::string& What, double Ratio, std::size_t Pairs, const char* Goal) {
    std::printf("ratio %-70s %6.3f  median of %zu pairs  (%s)\n", What.c_str(), Ratio, Pairs, Goal);
    std::fflush(stdout);
}

// Runs the two children in turn Rounds times (A B, B A, ...) and returns
// the pairs; each side may be another program.
inline std::vector<std::pair<TChild, TChild>> RunPairs(const std::vector<std::string>& A, const std::vector<std::string>& B,
                                                        int Rounds, const std::string& ProgramA = "/proc/self/exe",
                                                        const std::string& ProgramB = "/proc/self/exe") {
    std::vector<std::pair<TChild, TChild>> pairs;
    for (int k = 0; k < Rounds; ++k) {
        TChild a, b;
        if (k % 2 == 0) {
            a = RunChild(A, ProgramA);
            b = RunChild(B, ProgramB);
        } else {
            b = RunChild(B, ProgramB);
            a = RunChild(A, ProgramA);
        }
        if (a.Ok && b.Ok) pairs.emplace_back(a, b);
    }
    return pairs;
}

// A program beside this one (in the same folder).
inline std::string Sibling(const std::string& Name) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + Name;
}

template <typename F>
std::vector<double> Ratios(const std::vector<std::pair<TChild, TChild>>& Pairs, F Measure) {
    std::vector<double> r;
    for (const auto& [a, b] : Pairs) {
        const double mb = Measure(b);
        if (mb > 0) r.push_back(Measure(a) / mb);
    }
    return r;
}

// The machine's load over the last minute, for the report.
inline double LoadAverage() {
    double l[1] = {0};
    return ::getloadavg(l, 1) == 1 ? l[0] : 0;
}

}  // namespace benchrun
