// instrument-sim: the calibrator and the meter on two pseudo-terminals.
// Prints "I <path>" and "U <path>", then serves until SIGINT or SIGTERM.
// With --links the paths printed are stable links to the terminals.

#include "tools/instrument-sim/SimServer.h"

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Self-pipe that turns a signal into a readable descriptor: OnSignal writes to [1] and Serve
// watches [0]. It is global because a signal handler gets no argument of its own.
int StopPipe[2] = {-1, -1};

// Does nothing but write one byte, since a handler may use only async-signal-safe calls such as
// write; printing or destroying objects here could deadlock. The real shutdown happens in main
// once Serve returns.
void OnSignal(int) {
    const char c = 1;
    (void)!write(StopPipe[1], &c, 1);
}

const char* const Usage =
    "Usage: instrument-sim [options]\n"
    "Simulates the calibrator (I, address 251) and the meter (U) of the\n"
    "comparison workstation, each on its own pseudo-terminal. Prints two lines,\n"
    "\"I <device path>\" and \"U <device path>\", then serves until SIGINT or\n"
    "SIGTERM. Map the paths to ports in Comparison.ini, section [Ports]\n"
    "(e.g. COM1=/dev/pts/3).\n"
    "\n"
    "Options:\n"
    "  --address N        meter address, 0..240 (default 1)\n"
    "  --rx OHMS          resistance of the measure Rx (default 100.01)\n"
    "  --rref OHMS        resistance of the reference measure (default 100)\n"
    "  --noise SD         standard deviation of a reading, in units of 1e-8\n"
    "                     of it (default 0)\n"
    "  --seed N           seed of the noise (default 1)\n"
    "  --ready-after N    exchange tests (command 8) until a new value is\n"
    "                     ready (default 1)\n"
    "  --meter-type N     device-name index of the meter (default 0, TZ651K)\n"
    "  --calibrator-type N  device-name index of the calibrator (default 1)\n"
    "  --meter-errors L   comma-separated error bytes the parameters answer lists\n"
    "  --fault FAULT      put a fault on answers; repeatable. FAULT is\n"
    "                     KIND[:DEVICE[:COMMAND[:COUNT[:PARAM]]]] with\n"
    "                     KIND    silent | cut | length | check | host |\n"
    "                             responder | error | late | short | vanish\n"
    "                     DEVICE  I or U (default U)\n"
    "                     COMMAND code, or * for any (default *)\n"
    "                     COUNT   answers hit, or * for all (default *)\n"
    "                     PARAM   error code for error (default 16),\n"
    "                             delay in ms for late (default 600)\n"
    "  --links DIR        serve under stable names as well: DIR/I and DIR/U are\n"
    "                     made symbolic links to the two terminals (DIR is made\n"
    "                     when missing; links left by an earlier run are\n"
    "                     replaced) and printed instead of the terminals, so\n"
    "                     Comparison.ini names them once; they are removed at\n"
    "                     the end\n"
    "  --help             this text\n";

// Accepts s only if all of it is a decimal number within lo..hi. strtol reports overflow through
// errno alone and never clears it, hence the reset first. An empty string fails on end == s, "12x"
// on the leftover x. out is written even on failure: "241" against 0..240 returns false with out
// at 241.
bool ToInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s, &end, 10);
    return errno == 0 && end != s && *end == 0 && out >= lo && out <= hi;
}

// Checks the form only, not the range: strtod also takes "inf" and "nan", so limits are up to the
// caller.
bool ToDouble(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s && *end == 0;
}

// Splits text at colons into up to five fields; a field left out or empty gets its default.
// "error:I:8:2:5" gives sfDeviceError on the calibrator, command 8, two answers, parameter 5,
// while plain "cut" gives the meter, command -1, count -1, parameter 0. On false, device and f may
// already be partly filled, so the caller must drop them.
bool ParseFault(const std::string& text, TSimDevice& device, TSimFault& f) {
    static const struct {
        const char* Name;
        TSimFaultKind Kind;
    } kinds[] = {{"silent", sfSilent},     {"cut", sfCut},        {"length", sfWrongLength},
                 {"check", sfBadCheck},    {"host", sfWrongHost}, {"responder", sfWrongResponder},
                 {"error", sfDeviceError}, {"late", sfLate},      {"short", sfShort},
                 {"vanish", sfVanish}};
    std::string parts[5];
    int count = 0;
    std::size_t start = 0;
    // Leaves by the break at the last field, or by the return when a colon follows the fifth. For
    // "cut::8" the colons at 3 and 4 yield "cut", "" and "8", so count ends at 3 and the empty
    // device field keeps its default.
    while (count < 5) {
        const std::size_t colon = text.find(':', start);
        parts[count++] = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (colon == std::string::npos) break;
        start = colon + 1;
        if (count == 5) return false;  // too many fields
    }
    bool known = false;
    for (const auto& k : kinds)
        if (parts[0] == k.Name) {
            f.Kind = k.Kind;
            known = true;
        }
    if (!known) return false;
    device = sdMeter;
    if (count > 1 && !parts[1].empty()) {
        if (parts[1] == "I" || parts[1] == "i")
            device = sdCalibrator;
        else if (parts[1] != "U" && parts[1] != "u")
            return false;
    }
    long v = 0;
    // -1 stands for any command, whether the field is missing, empty or "*"; Count below uses -1
    // for all answers in the same way.
    f.Command = -1;
    if (count > 2 && !parts[2].empty() && parts[2] != "*") {
        if (!ToInt(parts[2].c_str(), 0, 255, v)) return false;
        f.Command = static_cast<int>(v);
    }
    f.Count = -1;
    if (count > 3 && !parts[3].empty() && parts[3] != "*") {
        if (!ToInt(parts[3].c_str(), 1, 1000000, v)) return false;
        f.Count = static_cast<int>(v);
    }
    // Set after Kind is known, because only the error kind has a default other than 0 here.
    f.Param = f.Kind == sfDeviceError ? 16 : 0;
    if (count > 4 && !parts[4].empty()) {
        if (!ToInt(parts[4].c_str(), 0, 600000, v)) return false;
        f.Param = static_cast<int>(v);
    }
    return true;
}

// The stable name of a device's terminal: a symbolic link in the folder.
// Only a link is ever replaced or removed, never a file of someone else's.
struct TLink {
    // Path must be set before Make is called. Target is kept so that the destructor can tell
    // whether the link is still this run's own.
    std::filesystem::path Path, Target;
    bool Made = false;
    bool Make(const std::string& target, std::string& error) {
        namespace fs = std::filesystem;
        std::error_code ec;
        Target = target;
        // symlink_status looks at the link itself. Following it would make a link to a vanished
        // terminal look missing, and creating the new one would then fail because the name is
        // taken.
        const fs::file_status st = fs::symlink_status(Path, ec);
        if (fs::exists(st) && !fs::is_symlink(st)) {
            error = Path.string() + " exists and is no link";
            return false;
        }
        if (fs::is_symlink(st)) fs::remove(Path, ec);
        // Overwrites ec, so a failed removal above shows up here as a name that already exists.
        fs::create_symlink(Target, Path, ec);
        if (ec) {
            error = Path.string() + ": " + ec.message();
            return false;
        }
        Made = true;
        return true;
    }
    // Does nothing unless Make succeeded. The error_code overloads keep a link that has already
    // gone from throwing out of a destructor.
    ~TLink() {
        std::error_code ec;
        // Left alone when another simulator has taken the name meanwhile.
        if (Made && std::filesystem::read_symlink(Path, ec) == Target) std::filesystem::remove(Path, ec);
    }
};

// Returns 2, the exit code for a bad command line; failures in setting up return 1.
int Fail(const std::string& text) {
    std::fprintf(stderr, "instrument-sim: %s\n%s", text.c_str(), "Try 'instrument-sim --help'.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    TSimSettings settings;
    // Collected first, because the bench is built only after all options have been read.
    std::vector<std::pair<TSimDevice, TSimFault>> faults;
    std::string linksDir;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        // Every option but help takes a value, so even an unknown one in last place is reported as
        // missing its value.
        if (i + 1 >= argc) return Fail("missing value of " + opt);
        const char* val = argv[++i];
        long n = 0;
        double x = 0;
        if (opt == "--address") {
            if (!ToInt(val, 0, 240, n)) return Fail("bad address: " + std::string(val));
            settings.MeterAddress = static_cast<Byte>(n);
        } else if (opt == "--rx" || opt == "--rref") {
            // Written as !(x > 0) so that NaN, for which every comparison is false, is refused as
            // well.
            if (!ToDouble(val, x) || !(x > 0)) return Fail("bad resistance: " + std::string(val));
            (opt == "--rx" ? settings.Rx : settings.Rref) = x;
        } else if (opt == "--noise") {
            if (!ToDouble(val, x) || x < 0) return Fail("bad noise: " + std::string(val));
            settings.Noise = x;
        } else if (opt == "--seed") {
            if (!ToInt(val, 0, 0x7FFFFFFF, n)) return Fail("bad seed: " + std::string(val));
            settings.Seed = static_cast<unsigned>(n);
        } else if (opt == "--ready-after") {
            if (!ToInt(val, 1, 1000000, n)) return Fail("bad count: " + std::string(val));
            settings.ReadyAfterPolls = static_cast<int>(n);
        } else if (opt == "--meter-type" || opt == "--calibrator-type") {
            if (!ToInt(val, 0, 255, n)) return Fail("bad type: " + std::string(val));
            (opt == "--meter-type" ? settings.MeterType : settings.CalibratorType) = static_cast<int>(n);
        } else if (opt == "--meter-errors") {
            std::string list = val;
            std::size_t start = 0;
            // Using <= lets an empty last item reach ToInt and be refused: for "16," start becomes
            // 3, equal to the size, and the item is "". An empty list fails the same way.
            while (start <= list.size()) {
                const std::size_t comma = list.find(',', start);
                const std::string item =
                    list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!ToInt(item.c_str(), 0, 255, n)) return Fail("bad error list: " + list);
                settings.MeterErrors.push_back(static_cast<Byte>(n));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (opt == "--fault") {
            TSimDevice d = sdMeter;
            TSimFault f;
            if (!ParseFault(val, d, f)) return Fail("bad fault: " + std::string(val));
            faults.emplace_back(d, f);
        } else if (opt == "--links") {
            linksDir = val;
            if (linksDir.empty()) return Fail("bad folder: " + linksDir);
        } else {
            return Fail("unknown option " + opt);
        }
    }

    TSimBench bench(settings);
    for (const auto& [d, f] : faults) bench.AddFault(d, f);
    // The server keeps a reference to the bench, so the bench must be declared first and outlive
    // it.
    TSimServer server(bench);
    std::string error;
    // If pipe2 fails, Open is not run and error stays empty; the message then comes from errno.
    if (pipe2(StopPipe, O_CLOEXEC) != 0 || !server.Open(error)) {
        std::fprintf(stderr, "instrument-sim: %s\n", error.empty() ? std::strerror(errno) : error.c_str());
        return 1;
    }
    // Index 0 is the calibrator (I) and 1 the meter (U); the link names and the printout below
    // rely on this order.
    std::string shown[2] = {server.DevicePath(sdCalibrator), server.DevicePath(sdMeter)};
    // Declared after server, so the links are removed before the server is destroyed. If the
    // second link fails, returning from main also removes the first.
    TLink links[2];
    if (!linksDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(linksDir, ec);
        if (ec) {
            std::fprintf(stderr, "instrument-sim: %s: %s\n", linksDir.c_str(), ec.message().c_str());
            return 1;
        }
        for (int i = 0; i < 2; ++i) {
            // Made absolute so that the printed path also works for a program started in another
            // folder.
            links[i].Path = std::filesystem::absolute(std::filesystem::path(linksDir) / (i == 0 ? "I" : "U"), ec);
            if (!links[i].Make(shown[i], error)) {
                std::fprintf(stderr, "instrument-sim: %s\n", error.c_str());
                return 1;
            }
            shown[i] = links[i].Path.string();
        }
    }
    // Installed before the paths are printed, so a caller may send a signal as soon as it has read
    // them. The pipe must exist by now, as the handler writes to it.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("I %s\nU %s\n", shown[0].c_str(), shown[1].c_str());
    // Output to a pipe or file is buffered, and Serve blocks: without the flush a waiting reader
    // would not see the paths.
    std::fflush(stdout);
    // A signal that arrives just before this call is not lost, as its byte waits in the pipe.
    // Returning normally afterwards lets the destructors remove the links.
    server.Serve(StopPipe[0]);
    return 0;
}
