/*
 * Plays the calibrator and the meter at the level of protocol bytes. Feed gathers a line's bytes
 * until N shows the frame is complete, Take checks and records it, Answer changes the device state
 * and yields the data, and SimAnswerBytes frames the reply. The two devices meet in ReadingX,
 * where the meter's voltage readings follow from the calibrator's last accepted output and the two
 * resistances. The private methods expect FLock to be held already; the mutex is not recursive, so
 * they must not call a public method that locks.
 */
#include "tools/instrument-sim/InstrumentSim.h"

#include "link/Protocol.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// Answer flags: instrument type 4, bit 4 a new value is ready.
constexpr Byte TypeFlags = 0x04;
constexpr Byte ValueReadyFlag = 0x10;

// Whole length of a frame on the line, from its N. N and its bytes fill blocks of up to 15, each
// with its own check byte: N = 14 gives 1 + 15 + 1 = 17 bytes, N = 20 gives 1 + 21 + 2 = 24.
int FrameTotal(int n) {
    // Address byte, then N and its N bytes, then one check byte per block.
    return 1 + (n + 1) + 1 + (n > 14 ? 1 : 0) + (n > 29 ? 1 : 0);
}

}  // namespace

// Builds the answer in a request record, so that BuildFrame splits it into blocks and adds the
// check bytes just as it does for a request. N counts flags, responder and function code besides
// the data, hence the 3.
std::vector<Byte> SimAnswerBytes(Byte flags, Byte responder, Byte fc, const std::vector<Byte>& data) {
    RequestRecord r;
    const int n = 3 + static_cast<int>(data.size());
    r.Bytes[0] = HostAddressValue;
    r.Bytes[1] = static_cast<Byte>(n);
    r.Bytes[2] = flags;
    r.Bytes[3] = responder;
    r.Bytes[4] = fc;
    for (std::size_t i = 0; i < data.size() && 5 + i < sizeof r.Bytes; ++i) r.Bytes[5 + i] = data[i];
    TransmitFrame f;
    BuildFrame(r, f);
    std::vector<Byte> out(1 + std::size_t(f.Length));
    out[0] = f.Address;
    // The slots lie back to back: a block before another is always full.
    std::copy(f.Block, f.Block + f.Length, out.begin() + 1);
    return out;
}

TSimBench::TSimBench(const TSimSettings& s) : FSettings(s), FRandom(s.Seed) {
    // Kept apart from the settings because cmdSetParameters moves the meter while the simulation
    // runs.
    FMeterAddress = s.MeterAddress;
    MeterParameters defaults;
    FD0 = ParametersByte0(defaults);
    FD1 = ParametersByte1(defaults);
    FD2 = 0;
}

// A false return leaves value untouched. Band 2 with level 3 gives 0.1 * 0.5 = 0.05 A; band 0
// takes levels 1 and 5 only, band 1 all but level 2.
bool TSimBench::OutputValue(int band, int level, double& value) {
    // Level 1 is sent before the zeroing on the two highest ranges; it has no
    // row of its own, so it gives a tenth of the band's top level.
    static const double top[6] = {1e-3, 10e-3, 100e-3, 1.0, 10.0, 20.0};
    static const double ratio[6] = {0, 0.1, 0.3, 0.5, 0.7, 1.0};  // by level
    if (band < 0 || band > 5 || level < 1 || level > 5) return false;
    if (band == 0 && level != 5 && level != 1) return false;
    if (band == 1 && level == 2) return false;
    // Band 5 is a voltage and has its own three steps, so it returns before the table is used.
    if (band == 5) {
        if (level == 5) {
            value = 20.0;
            return true;
        }
        if (level == 3) {
            value = 10.0;
            return true;
        }
        if (level == 1) {
            value = 2.0;
            return true;
        }
        return false;
    }
    value = top[band] * ratio[level];
    return true;
}

// Reads FMeterAddress without locking; Take calls it with FLock already held.
Byte TSimBench::DeviceAddress(TSimDevice d) const {
    return d == sdCalibrator ? CalibratorAddress : FMeterAddress;
}

// Only the partial frame goes; the count, the last request and the pending faults of the line
// stay.
void TSimBench::LineGap(TSimDevice d) {
    std::lock_guard<std::mutex> g(FLock);
    FLines[d].Frame.clear();
}

void TSimBench::SetRx(double Rx) {
    std::lock_guard<std::mutex> g(FLock);
    FSettings.Rx = Rx;
}

void TSimBench::SetRref(double Rref) {
    std::lock_guard<std::mutex> g(FLock);
    FSettings.Rref = Rref;
}

void TSimBench::AddFault(TSimDevice d, const TSimFault& f) {
    std::lock_guard<std::mutex> g(FLock);
    FLines[d].Faults.push_back(f);
}

void TSimBench::ClearFaults() {
    std::lock_guard<std::mutex> g(FLock);
    for (TLine& l : FLines) l.Faults.clear();
}

int TSimBench::FramesTaken(TSimDevice d) const {
    std::lock_guard<std::mutex> g(FLock);
    return FLines[d].Taken;
}

bool TSimBench::WaitFrames(TSimDevice d, int n, int timeoutMs) const {
    std::unique_lock<std::mutex> g(FLock);
    // The wait releases FLock, so Feed can run meanwhile. Take notifies with the lock held, so a
    // woken caller sees the state after the command has been carried out, though its answer may
    // not be written yet.
    return FTaken.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return FLines[d].Taken >= n; });
}

std::vector<Byte> TSimBench::LastRequest(TSimDevice d) const {
    std::lock_guard<std::mutex> g(FLock);
    return FLines[d].Last;
}

Byte TSimBench::MeterAddress() const {
    std::lock_guard<std::mutex> g(FLock);
    return FMeterAddress;
}
bool TSimBench::CalibratorOn() const {
    std::lock_guard<std::mutex> g(FLock);
    return FCalOn;
}
int TSimBench::CalibratorBand() const {
    std::lock_guard<std::mutex> g(FLock);
    return FCalBand;
}
int TSimBench::CalibratorLevel() const {
    std::lock_guard<std::mutex> g(FLock);
    return FCalLevel;
}
bool TSimBench::MeterOk(int input) const {
    std::lock_guard<std::mutex> g(FLock);
    return FOk[input ? 1 : 0];
}

Byte TSimBench::MeterControl() const {
    std::lock_guard<std::mutex> g(FLock);
    // The same layout cmdMeterControl takes apart: range 2, input two and relative mode give 2 + 8
    // + 64 = 74.
    return static_cast<Byte>(FRange + (FInputTwo ? 8 : 0) + (FDiff ? 16 : 0) + (FBit5 ? 32 : 0) + (FRel ? 64 : 0));
}

std::int32_t TSimBench::ExpectedX() const {
    std::lock_guard<std::mutex> g(FLock);
    bool overload = false;
    // ReadingX is not const because noise draws from FRandom. With noisy false nothing is drawn,
    // so asking for the expected value does not shift the random sequence of later readings.
    return const_cast<TSimBench*>(this)->ReadingX(false, overload);
}

// True means a frame ended, not that it was good: a frame with a bad check byte or another address
// also returns true, with an empty reply.
bool TSimBench::Feed(TSimDevice d, Byte b, TSimReply& reply) {
    std::lock_guard<std::mutex> g(FLock);
    reply = TSimReply();
    std::vector<Byte>& f = FLines[d].Frame;
    f.push_back(b);
    // N is tested as soon as it arrives, so a stray byte cannot make the line wait for a wrong
    // length. After 0x55, 1 the 0x55 is dropped and 1 stays as the possible address byte.
    if (f.size() == 2 && (f[1] < 3 || f[1] > MaxRequestN)) {
        // No request has this N: the first byte was not an address byte.
        // Take the second as a new start.
        f.erase(f.begin());
        return false;
    }
    if (f.size() < 2 || static_cast<int>(f.size()) < FrameTotal(f[1])) return false;
    // Take reads the frame in place, so it can be cleared only afterwards.
    Take(d, reply);
    f.clear();
    return true;
}

void TSimBench::Take(TSimDevice d, TSimReply& reply) {
    TLine& line = FLines[d];
    const std::vector<Byte>& f = line.Frame;
    const int n = f[1];
    // The record is the frame without its check bytes; each block is checked.
    RequestRecord r;
    r.Bytes[0] = f[0];
    int at = 1, rec = 1;
    // Bytes per block without the check byte, N itself being in the first. N = 20 gives 15, 6, 0;
    // N = 30 gives 15, 15, 1.
    const int counts[3] = {n + 1 < 15 ? n + 1 : 15, n > 14 ? (n <= 29 ? n - 14 : 15) : 0, n > 29 ? n - 29 : 0};
    for (int c : counts) {
        if (c == 0) break;
        // A spoiled block ends the matter in silence: nothing is counted, no fault is used up and
        // no state changes.
        if (BlockCheckByte(&f[static_cast<std::size_t>(at)], c) != f[static_cast<std::size_t>(at + c)]) return;
        for (int i = 0; i < c; ++i) r.Bytes[rec++] = f[static_cast<std::size_t>(at + i)];
        // Steps over the block and its check byte.
        at += c + 1;
    }
    if (r.Bytes[0] != DeviceAddress(d) || r.Bytes[2] != RequestTypeByte) return;
    // Counted before faults are looked at, so a request that gets no answer still counts as taken.
    ++line.Taken;
    line.Last.assign(r.Bytes, r.Bytes + 2 + n);
    FTaken.notify_all();

    const Byte code = r.Command();
    const Byte responder = DeviceAddress(d);  // before command 6 moves the meter

    // The fault that hits this answer, if any.
    TSimFault fault;
    bool faulty = false;
    // The first fault in order of adding that fits the command wins, and one request uses one
    // fault at most.
    for (std::size_t i = 0; i < line.Faults.size(); ++i) {
        TSimFault& lf = line.Faults[i];
        if (lf.Command >= 0 && lf.Command != code) continue;
        // Copied, because the erase below would leave the reference dangling.
        fault = lf;
        faulty = true;
        // A Count of 2 hits two answers and is then removed; zero or less is never counted down
        // and stays until ClearFaults.
        if (lf.Count > 0 && --lf.Count == 0) line.Faults.erase(line.Faults.begin() + static_cast<long>(i));
        break;
    }
    if (faulty && fault.Kind == sfDeviceError) {
        // The device refuses: nothing changes.
        reply.Bytes = SimAnswerBytes(TypeFlags, responder, ErrorFunctionCode, {static_cast<Byte>(fault.Param)});
        return;
    }

    Byte flags = TypeFlags;
    std::vector<Byte> data;
    // Runs before the remaining faults are applied, so a command whose answer is lost or damaged
    // has still taken effect in the device.
    if (!Answer(d, code, r.Data(), n - 3, flags, data)) {
        // A refusal of the device itself (error code in data[0]).
        reply.Bytes = SimAnswerBytes(TypeFlags, responder, ErrorFunctionCode, data);
        return;
    }
    if (!faulty) {
        reply.Bytes = SimAnswerBytes(flags, responder, code, data);
        return;
    }
    switch (fault.Kind) {
        case sfSilent:
            break;
        case sfVanish:
            reply.Vanish = true;
            break;
        case sfShort:
            reply.Bytes = SimAnswerBytes(flags, responder, code, {});
            break;
        case sfWrongResponder:
            reply.Bytes = SimAnswerBytes(flags, static_cast<Byte>(responder + 1), code, data);
            break;
        default: {
            reply.Bytes = SimAnswerBytes(flags, responder, code, data);
            std::vector<Byte>& out = reply.Bytes;
            // Keeps the address byte and half the body: a reading's answer has a body of 10 bytes,
            // so 1 + 5 are sent.
            if (fault.Kind == sfCut) out.resize(1 + (out.size() - 1) / 2);
            if (fault.Kind == sfWrongLength) out.push_back(0);
            if (fault.Kind == sfBadCheck) out.back() ^= 0x01;  // one block: its check byte is last
            if (fault.Kind == sfWrongHost) out[0] = 1;
            if (fault.Kind == sfLate) reply.DelayMs = fault.Param > 0 ? fault.Param : 600;
            break;
        }
    }
}

// Computes the reading as the integer the meter sends. A result outside 32 bits is clamped to the
// nearer limit and reported through overload.
std::int32_t TSimBench::ReadingX(bool noisy, bool& overload) {
    overload = false;
    // The noise is drawn only when asked for and set above zero, so a given Seed and the same
    // sequence of noisy readings repeat the same values.
    const double noise =
        noisy && FSettings.Noise > 0 ? std::normal_distribution<double>(0.0, FSettings.Noise)(FRandom) : 0.0;
    double x = 0;
    if (FRel) {
        // Input 1 lies across the reference, input 2 across Rx, with one
        // current through both: (U2 - U1) / U1 in units of 1e-8.
        x = (FSettings.Rx / FSettings.Rref - 1.0) * 1e8 + noise;
    } else {
        double out = 0;
        const bool on = FCalOn && OutputValue(FCalBand, FCalLevel, out);
        double current = on ? out : 0.0;
        // On band 5 the output is a voltage over both resistors in series, so the current is
        // derived: 20 V over 200.01 ohms is about 0.1 A.
        if (on && FCalBand == 5) current = out / (FSettings.Rx + FSettings.Rref);
        const double u = current * (FInputTwo ? FSettings.Rx : FSettings.Rref);
        static const double divisor[3] = {1e7, 1e9, 1e8};
        // 0.1 A through 100 ohms is 10 V: 1e8 on range 0, but 1e10 on range 1, which overflows.
        // Here the noise is relative, so a zero voltage stays exactly zero.
        x = u * (FRange <= 2 ? divisor[FRange] : 1.0) * (1.0 + noise * 1e-8);
    }
    x = std::nearbyint(x);
    // Tested while still a double, since converting an out-of-range value to an integer is
    // undefined.
    if (x > std::numeric_limits<std::int32_t>::max() || x < std::numeric_limits<std::int32_t>::min()) {
        overload = true;
        return x > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(x);
}

Byte TSimBench::ReadingStatus(bool overload) const {
    return static_cast<Byte>(FRange + (FInputTwo ? 0x08 : 0) + (FDiff ? 0x10 : 0) + (FRel ? 0x40 : 0) +
                             (overload ? 0x80 : 0));
}

// Carries out one command. On true, out holds the answer's data, which may be empty; on false it
// holds the single error code. Commands common to both devices are handled first, then the
// calibrator's own, and what remains belongs to the meter.
bool TSimBench::Answer(TSimDevice d, Byte code, const Byte* data, int dataCount, Byte& flags, std::vector<Byte>& out) {
    auto refuse = [&](Byte err) {
        out = {err};
        return false;
    };
    // Commands of either device.
    switch (code) {
        case cmdReset:
            if (d == sdCalibrator) {
                FCalOn = false;
            } else {
                // The zeros survive a reset; the modes do not.
                FDiff = FRel = FInputTwo = FBit5 = false;
                FPolls = 0;
            }
            return true;
        case cmdGetID: {
            const int type = d == sdCalibrator ? FSettings.CalibratorType : FSettings.MeterType;
            const int serial = d == sdCalibrator ? FSettings.CalibratorSerial : FSettings.MeterSerial;
            out = {static_cast<Byte>(type), static_cast<Byte>(FSettings.SerialYear), static_cast<Byte>(serial >> 8),
                   static_cast<Byte>(serial & 0xFF)};
            return true;
        }
        case cmdScreen:
            (d == sdCalibrator ? FCalScreen : FScreen) = dataCount > 0 && data[0] != 0;
            return true;
        case cmdAddressed:
        case cmdSetZeros:
        case cmdCalibrate:
        case cmd51:
        case cmdUserCalibration:
            return true;
        default:
            break;
    }
    if (d == sdCalibrator) {
        switch (code) {
            case cmdCalibratorOutput: {
                // High half is the band, low half the level: 0x25 is band 2, level 5.
                const int band = data[0] >> 4, level = data[0] & 15;
                double v = 0;
                // Refused before anything is stored, so the earlier output stays as it was.
                if (!OutputValue(band, level, v)) return refuse(17);
                FCalBand = band;
                FCalLevel = level;
                FCalOn = true;
                return true;
            }
            case cmdCalibratorRead:
                out = {static_cast<Byte>(FCalOn ? 255 : 0)};
                return true;
            case cmdCalibratorZero:
                return true;
            default:
                return refuse(16);  // a meter's command
        }
    }
    switch (code) {
        case cmdReadParameters:
            out = {FD0, FD1, FD2};
            for (std::size_t i = 0; i < FSettings.MeterErrors.size() && i < 8; ++i)
                out.push_back(FSettings.MeterErrors[i]);
            return true;
        case cmdSetParameters:
            // Checked first, so a refused address leaves the other parameters unchanged too.
            if (data[2] > 240) return refuse(1);
            FD0 = data[0];
            FD1 = data[1];
            // The answer still comes from the old address; the new one holds
            // from the next request on.
            FMeterAddress = data[2];
            return true;
        case cmdExchangeTest:
            // With ReadyAfterPolls = 3 the third poll and those after it carry the flag, until a
            // reading or a reset starts the count again.
            if (++FPolls >= FSettings.ReadyAfterPolls) flags |= ValueReadyFlag;
            return true;
        case cmdStatus:
            out = {static_cast<Byte>((FScreen ? 0x01 : 0) + (FOk[0] ? 0x04 : 0) + (FOk[1] ? 0x08 : 0) +
                                     (FInputTwo ? 0x10 : 0) + (FDiff ? 0x40 : 0) + (FRel ? 0x80 : 0))};
            return true;
        case cmdDCVoltage:
            return true;
        case cmdReadValue: {
            bool overload = false;
            const std::int32_t x = ReadingX(true, overload);
            // Unsigned, so that the shifts give the two's complement bytes, high byte first: -2
            // goes out as FF FF FF FE.
            const std::uint32_t u = static_cast<std::uint32_t>(x);
            out = {static_cast<Byte>(u >> 24), static_cast<Byte>(u >> 16), static_cast<Byte>(u >> 8),
                   static_cast<Byte>(u), ReadingStatus(overload)};
            FPolls = 0;
            return true;
        }
        case cmdMeterZero:
            // Each input keeps its own mark, so the input chosen by the last cmdMeterControl
            // decides which one is set.
            FOk[FInputTwo ? 1 : 0] = true;
            return true;
        case cmdMeterControl:
            FRange = data[0] & 7;
            FInputTwo = (data[0] & 8) != 0;
            FDiff = (data[0] & 16) != 0;
            FBit5 = (data[0] & 32) != 0;
            FRel = (data[0] & 64) != 0;
            return true;
        case cmdCancelOk:
            if (data[0] & 1) FOk[FInputTwo ? 1 : 0] = false;
            return true;
        default:
            return refuse(16);  // a calibrator's command
    }
}
