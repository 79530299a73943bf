#pragma once
// Measuring in fresh processes and reporting ratios. A benchmark program
// runs itself again ("--child" and what to do) once per measurement, so that
// no side profits from memory the other freed or from a previous run's
// caches in the process; the two sides run in turn (A B, then B A), and
// each ratio quoted is the median of the pairwise ratios with their
// interquartile range, of at least MinPairs pairs. A child prints
// "value NAME NUMBER" lines; its parent adds the child's processor time and
// peak memory as the kernel accounted them.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <clocale>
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

// A Qt application takes the desktop's language for the C library too,
// which would write "0,832" in the reports and in the values a child hands
// its parent: their numbers are written and read alike whatever the
// language (the program's own formatting does not go through the C library).
inline void NumbersAsWritten() { std::setlocale(LC_NUMERIC, "C"); }
Q_COREAPP_STARTUP_FUNCTION(NumbersAsWritten)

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

// An action repeated in a process: the time of its first run (the
// process's first, its memory still to be taken from the system) and the
// median of the runs after it, as a program that does it again meets it.
struct TRepeated {
    double First = 0, Again = 0;
};

// How many times a child runs an action whose repeated time is asked for:
// fewer over a million rows, where one run lasts long enough.
inline int RepeatRuns(long Rows) { return Rows > 100000 ? 2 : 4; }

// Runs Action Runs times (given the run's index), Before each run untimed.
inline TRepeated Repeated(int Runs, const std::function<void(int)>& Action,
                          const std::function<void(int)>& Before = nullptr);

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

// The processor time a process spent since it was made, in user and
// system time, and the page faults it took, emitted as "user", "system"
// and "faults" (what the kernel did for it shows apart).
struct TUsageSince {
    rusage Start{};
    TUsageSince() { ::getrusage(RUSAGE_SELF, &Start); }
    void Emit() const;
};

// A child's report line.
inline void Emit(const char* Name, double Value) {
    std::printf("value %s %.9g\n", Name, Value);
    std::fflush(stdout);
}

inline void TUsageSince::Emit() const {
    rusage now{};
    ::getrusage(RUSAGE_SELF, &now);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    benchrun::Emit("user", seconds(now.ru_utime) - seconds(Start.ru_utime));
    benchrun::Emit("system", seconds(now.ru_stime) - seconds(Start.ru_stime));
    benchrun::Emit("faults", double(now.ru_minflt - Start.ru_minflt) + double(now.ru_majflt - Start.ru_majflt));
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

// The value below which a share Q of the values lie, between the two
// nearest when it falls between them.
inline double Quantile(std::vector<double> v, double Q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = Q * double(v.size() - 1);
    const std::size_t i = std::size_t(at);
    return i + 1 < v.size() ? v[i] + (at - double(i)) * (v[i + 1] - v[i]) : v[i];
}

inline double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

// A ratio is held to its goal only over this many pairs at least: fewer
// move with a single pause of a busy machine.
constexpr int MinPairs = 15;

// The number of pairs (or rounds) a benchmark runs: the environment
// variable Name when set, else Default; never fewer than MinPairs unless
// the variable asks for fewer (a quick look, which the summary marks).
inline int PairCount(const char* Name, int Default = MinPairs) {
    const char* v = std::getenv(Name);
    if (v && *v) return std::max(1, std::atoi(v));
    return std::max(Default, MinPairs);
}

inline TRepeated Repeated(int Runs, const std::function<void(int)>& Action, const std::function<void(int)>& Before) {
    TRepeated r;
    std::vector<double> again;
    for (int i = 0; i < Runs; ++i) {
        if (Before) Before(i);
        const double t = Seconds([&] { Action(i); });
        if (i == 0) r.First = t;
        else again.push_back(t);
    }
    r.Again = again.empty() ? r.First : Median(again);
    return r;
}

// A median with its interquartile range.
struct TSpread {
    double Median = 0, Low = 0, High = 0;
    std::size_t Count = 0;
};

inline TSpread Spread(const std::vector<double>& v) {
    return {Quantile(v, 0.5), Quantile(v, 0.25), Quantile(v, 0.75), v.size()};
}

// One line of the summary: a ratio as the median (interquartile range) of
// its pairwise ratios, how many, and its goal.
inline void PrintRatio(const std::string& What, const std::vector<double>& Ratios, const char* Goal) {
    const TSpread s = Spread(Ratios);
    std::printf("ratio %-70s %6.3f (%.3f-%.3f)  median (IQR) of %zu pairs  (%s)%s\n", What.c_str(), s.Median, s.Low,
                s.High, s.Count, Goal, s.Count < std::size_t(MinPairs) ? "  [fewer than 15 pairs]" : "");
    std::fflush(stdout);
}

// One side of a round: what a child is asked to do, and by which program.
struct TSide {
    std::vector<std::string> Args;
    std::string Program = "/proc/self/exe";
};

// Runs the sides in turn Rounds times, the order turned round every other
// round (A B C, C B A, ...), so that any two of them form pairs run in
// turn; a round in which a side failed is left out.
inline std::vector<std::vector<TChild>> RunRounds(const std::vector<TSide>& Sides, int Rounds) {
    std::vector<std::vector<TChild>> rounds;
    const std::size_t n = Sides.size();
    for (int k = 0; k < Rounds; ++k) {
        std::vector<TChild> r(n);
        bool ok = true;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t s = k % 2 == 0 ? i : n - 1 - i;
            r[s] = RunChild(Sides[s].Args, Sides[s].Program);
            ok = ok && r[s].Ok;
        }
        if (ok) rounds.push_back(std::move(r));
    }
    return rounds;
}

// The ratios of side A's Measure to side B's, a round each.
template <typename F>
std::vector<double> RoundRatios(const std::vector<std::vector<TChild>>& Rounds, std::size_t A, std::size_t B, F Measure) {
    std::vector<double> r;
    for (const std::vector<TChild>& round : Rounds) {
        const double mb = Measure(round[B]);
        if (mb > 0) r.push_back(Measure(round[A]) / mb);
    }
    return r;
}

// Side S's Measure, a round each.
template <typename F>
std::vector<double> RoundValues(const std::vector<std::vector<TChild>>& Rounds, std::size_t S, F Measure) {
    std::vector<double> v;
    for (const std::vector<TChild>& round : Rounds) v.push_back(Measure(round[S]));
    return v;
}

// Runs the two children in turn Rounds times (A B, B A, ...) and returns
// the pairs; each side may be another program.
inline std::vector<std::pair<TChild, TChild>> RunPairs(const std::vector<std::string>& A, const std::vector<std::string>& B,
                                                        int Rounds, const std::string& ProgramA = "/proc/self/exe",
                                                        const std::string& ProgramB = "/proc/self/exe") {
    std::vector<std::pair<TChild, TChild>> pairs;
    for (std::vector<TChild>& r : RunRounds({{A, ProgramA}, {B, ProgramB}}, Rounds)) pairs.emplace_back(r[0], r[1]);
    return pairs;
}

// The value a child emitted, for the ratio helpers.
inline auto ValueOf(const std::string& Name) {
    return [Name](const TChild& c) { return c.Value(Name); };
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
