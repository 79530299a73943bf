#pragma once
// Serves a simulated bench on one pseudo-terminal per instrument: the
// program opens the device paths as it would open its COM ports.

#include "tools/instrument-sim/InstrumentSim.h"

#include <string>
#include <thread>

class TSimServer {
public:
    explicit TSimServer(TSimBench& bench);
    ~TSimServer();
    TSimServer(const TSimServer&) = delete;
    TSimServer& operator=(const TSimServer&) = delete;

    // Creates the two pseudo-terminals; false with a reason on failure.
    bool Open(std::string& error);
    // Path of the device's terminal (what a port is opened by).
    const std::string& DevicePath(TSimDevice d) const { return FPath[d]; }

    // Serves until stopFd becomes readable or Stop is called.
    void Serve(int stopFd = -1);
    // Serving on a thread of its own (for tests).
    void Start();
    void Stop();

    // A quiet line this long ends a partial frame.
    int GapMs = 100;

private:
    TSimBench& FBench;
    int FMaster[2] = {-1, -1};
    int FSlave[2] = {-1, -1};  // kept open so the line never hangs up between users
    std::string FPath[2];
    int FWake[2] = {-1, -1};
    std::thread FThread;

    void CloseLine(int d);
};
