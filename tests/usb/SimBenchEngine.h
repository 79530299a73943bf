#pragma once
// The instrument simulator behind a simulated USB device: the device's line
// carries the ninth bit as parity, so a byte with mark parity starts a frame
// and bytes with space parity continue it; anything else, or a line not set
// to 57600 baud with 8 data bits and one stop bit, is noise the instrument
// does not take.

#include "platform/usb/SimUsb.h"
#include "tools/instrument-sim/InstrumentSim.h"

class TSimBenchEngine : public TSimUsbEngine {
public:
    TSimBenchEngine(TSimBench& bench, TSimDevice device) : FBench(bench), FDevice(device) {}

    void LineByte(Byte b, const TSimLineSettings& line, TSimEngineOutput& out) override {
        const bool lineRight =
            line.Baud == 57600 && line.DataBits == FT_BITS_8 && line.StopBits == FT_STOP_BITS_1;
        if (!lineRight || (line.Parity != FT_PARITY_MARK && line.Parity != FT_PARITY_SPACE)) {
            Drop();
            return;
        }
        if (line.Parity == FT_PARITY_MARK) {
            FBench.LineGap(FDevice);
            FInFrame = true;
        } else if (!FInFrame) {
            return;
        }
        TSimReply reply;
        if (!FBench.Feed(FDevice, b, reply)) return;
        FInFrame = false;
        out.Bytes = std::move(reply.Bytes);
        out.DelayMs = reply.DelayMs;
        out.Unplug = reply.Vanish;
    }

    void ChipReset() override { Drop(); }

private:
    TSimBench& FBench;
    TSimDevice FDevice;
    bool FInFrame = false;

    void Drop() {
        FBench.LineGap(FDevice);
        FInFrame = false;
    }
};
