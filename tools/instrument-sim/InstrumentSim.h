#pragma once
// The simulated instruments: the calibrator of currents and voltages and the
// comparator-voltmeter, each behind its own line, speaking the instrument
// protocol with the same frame code as the program.
//
// A line carries no ninth bit here (a pseudo-terminal has no parity), so a
// request is framed by position: the address byte, N, then the rest of the
// blocks. A gap on the line drops a partial frame. Each device answers a good
// request addressed to it in one burst; faults can be put on demand.
//
// The bench is shared by the serving thread and the test that drives it, so
// every public call takes its lock.

#include "link/comm.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

enum TSimDevice { sdCalibrator = 0, sdMeter = 1 };

enum TSimFaultKind {
    sfSilent,          // no answer
    sfCut,             // only the first half of the answer
    sfWrongLength,     // one byte more than the answer's N says
    sfBadCheck,        // the check byte of block 0 spoiled
    sfWrongHost,       // answer address byte not the host's
    sfWrongResponder,  // responder address not the device's
    sfDeviceError,     // function code 0xAA with the error code Param
    sfLate,            // the answer comes Param ms late (600 when 0)
    sfShort,           // a well-formed answer without the command's data
    sfVanish,          // the device goes away: its line is closed
};

struct TSimFault {
    TSimFaultKind Kind = sfSilent;
    int Command = -1;  // the command it hits; -1 any
    int Count = -1;    // how many answers it hits; -1 all
    int Param = 0;
};

struct TSimSettings {
    Byte MeterAddress = 1;
    double Rx = 100.01;   // ohms
    double Rref = 100.0;  // ohms
    double Noise = 0;     // standard deviation of a reading, in units of 1e-8 of it
    unsigned Seed = 1;
    int ReadyAfterPolls = 1;  // exchange tests (command 8) until a new value is ready
    int MeterType = 0;        // device-name table index
    int CalibratorType = 1;
    int SerialYear = 24;  // the 3-digit part of the serial number
    int MeterSerial = 17;
    int CalibratorSerial = 42;
    std::vector<Byte> MeterErrors;  // error bytes listed by the parameters answer
};

struct TSimReply {
    std::vector<Byte> Bytes;  // the answer's address byte and body
    int DelayMs = 0;
    bool Vanish = false;
};

class TSimBench {
public:
    explicit TSimBench(const TSimSettings& s = TSimSettings());

    // A byte arrived on the device's line. True when it completed a frame;
    // reply then holds what to send back (nothing for a frame that is not
    // answered).
    bool Feed(TSimDevice d, Byte b, TSimReply& reply);
    // The line was quiet long enough to end a frame: a partial one is dropped.
    void LineGap(TSimDevice d);

    // Another measure Rx (ohms) put on the bench.
    void SetRx(double Rx);
    // Another reference measure (ohms) put on the bench.
    void SetRref(double Rref);

    void AddFault(TSimDevice d, const TSimFault& f);
    void ClearFaults();

    // Frames the device took (good ones, addressed to it); WaitFrames waits
    // until at least n were taken.
    int FramesTaken(TSimDevice d) const;
    bool WaitFrames(TSimDevice d, int n, int timeoutMs) const;
    std::vector<Byte> LastRequest(TSimDevice d) const;  // address, then the record bytes

    // Views of the state, for tests.
    Byte MeterAddress() const;
    bool CalibratorOn() const;
    int CalibratorBand() const;
    int CalibratorLevel() const;
    Byte MeterControl() const;  // range, input, modes as the control byte
    bool MeterOk(int input) const;
    // The value a reading would carry now (before noise).
    std::int32_t ExpectedX() const;

    // Output of the calibrator for a band and level: amperes, or volts on
    // band 5; false for a setting the calibrator refuses.
    static bool OutputValue(int band, int level, double& value);

private:
    struct TLine {
        std::vector<Byte> Frame;
        int Taken = 0;
        std::vector<Byte> Last;
        std::vector<TSimFault> Faults;
    };
    TSimSettings FSettings;
    TLine FLines[2];
    // Calibrator.
    bool FCalOn = false;
    int FCalBand = 0, FCalLevel = 0;
    bool FCalScreen = true;
    // Meter.
    Byte FMeterAddress = 1;
    Byte FD0 = 0, FD1 = 0, FD2 = 0;
    bool FScreen = true, FOk[2] = {false, false}, FInputTwo = false, FDiff = false, FRel = false, FBit5 = false;
    int FRange = 0;
    int FPolls = 0;
    std::mt19937 FRandom;

    mutable std::mutex FLock;
    mutable std::condition_variable FTaken;

    void Take(TSimDevice d, TSimReply& reply);
    bool Answer(TSimDevice d, Byte code, const Byte* data, int dataCount, Byte& flags, std::vector<Byte>& out);
    std::int32_t ReadingX(bool noisy, bool& overload);
    Byte ReadingStatus(bool overload) const;
    Byte DeviceAddress(TSimDevice d) const;
};

// Answer bytes (address byte 0, then the body with its check bytes).
std::vector<Byte> SimAnswerBytes(Byte flags, Byte responder, Byte fc, const std::vector<Byte>& data);
