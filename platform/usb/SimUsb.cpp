// The simulated USB bus.
#include "platform/usb/SimUsb.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// A queue poll that finds nothing takes about this long, like a USB poll of
// a real chip; it keeps the wait loops of the transport from spinning.
constexpr auto PollLatency = std::chrono::milliseconds(1);
// Counted in 16-bit words, so the offsets ReadEE and WriteEE accept are 0 to 63.
constexpr DWORD EepromWords = 64;

}  // namespace

// State of one simulated device. The bus list and the handle table share ownership, so an
// unplugged device lives on until its handle is closed and calls on that handle can still be
// answered.
struct TSimUsbBus::TDevice {
    TSimUsbDeviceInfo Info;
    // May be null; bytes written to such a device are accepted and get no reply.
    std::shared_ptr<TSimUsbEngine> Engine;
    bool Present = true;
    bool Open = false;
    // Passed to the engine with each written byte, so a reply can depend on the settings in force
    // at that moment.
    TSimLineSettings Line;
    DWORD ReadTimeout = 0;
    std::deque<Byte> Queue;  // arrived, not yet read
    // One reply of the engine, held back until its arrival time.
    struct TPending {
        SteadyClock::time_point At;
        std::vector<Byte> Bytes;
    };
    std::vector<TPending> Pending;  // on their way, by arrival time
    // Status for the next call that goes through Use; FT_OK means no failure is planned.
    FT_STATUS FailNext = FT_OK;
    int Refused = 0;  // errno of a device the program may not read
    bool Rts = false, Dtr = false, Break = false;
    // These values, the EEPROM and the user area belong to the device and not to the handle: Open
    // does not reset them.
    Byte Latency = 16;
    Byte BitMode = 0;
    std::vector<Word> Eeprom = std::vector<Word>(EepromWords, 0xFFFF);
    std::vector<Byte> UserArea = std::vector<Byte>(FT_UserAreaSize, 0);
};

TSimUsbBus::TSimUsbBus() = default;
TSimUsbBus::~TSimUsbBus() = default;

// Adds a device at the end of the list, which gives it the highest index. Serial numbers are not
// checked for duplicates; the methods that go by serial number then act on the device plugged
// first.
void TSimUsbBus::Plug(const TSimUsbDeviceInfo& info, std::shared_ptr<TSimUsbEngine> engine) {
    auto d = std::make_shared<TDevice>();
    d->Info = info;
    // Location 0 in the description asks the bus to assign one.
    if (d->Info.Location == 0) d->Info.Location = FNextLocation++;
    d->Engine = std::move(engine);
    FDevices.push_back(std::move(d));
}

// Searches plugged devices only, since Unplug takes a device off the list.
std::shared_ptr<TSimUsbBus::TDevice> TSimUsbBus::Find(const std::string& serial) const {
    for (const auto& d : FDevices)
        if (d->Info.SerialNumber == serial) return d;
    return nullptr;
}

bool TSimUsbBus::Unplug(const std::string& serialNumber) {
    const auto d = Find(serialNumber);
    if (!d) return false;
    // An open handle still points to the device, so the flag is what tells Use to answer
    // FT_IO_ERROR. Erasing the list entry alone would hide the device from listings but leave its
    // handle working.
    d->Present = false;
    FDevices.erase(std::find(FDevices.begin(), FDevices.end(), d));
    return true;
}

bool TSimUsbBus::Plugged(const std::string& serialNumber) const { return Find(serialNumber) != nullptr; }

// The status waits until a call passes through Use. Listing, Open and Close do not go through it
// and so do not use it up. Setting FT_OK cancels a planned failure.
void TSimUsbBus::FailNextCall(const std::string& serialNumber, FT_STATUS status) {
    if (const auto d = Find(serialNumber)) d->FailNext = status;
}

// A non-zero Error makes DeviceNode and Open fail and is what DeviceProblem reports; 0 lifts the
// refusal. A handle that is already open keeps working.
void TSimUsbBus::Refuse(const std::string& serialNumber, int Error) {
    if (const auto d = Find(serialNumber)) d->Refused = Error;
}

TSimLineSettings TSimUsbBus::Line(const std::string& serialNumber) const {
    const auto d = Find(serialNumber);
    return d ? d->Line : TSimLineSettings();
}

// 0 has two meanings here: no such device, or a read time-out that waits without end.
DWORD TSimUsbBus::ReadTimeout(const std::string& serialNumber) const {
    const auto d = Find(serialNumber);
    return d ? d->ReadTimeout : 0;
}

FT_STATUS TSimUsbBus::Use(DWORD Handle, const char* call, TDevice*& d) {
    // The hook runs before the handle is looked up, so it hears of calls that will fail too, and
    // if it unplugs the device this same call already sees it gone.
    if (OnCall) OnCall(call);
    const auto it = FHandles.find(Handle);
    if (it == FHandles.end()) return FT_INVALID_HANDLE;
    if (!it->second->Present) return FT_IO_ERROR;
    d = it->second.get();
    if (d->FailNext != FT_OK) {
        // Cleared before returning, so the failure strikes once. The caller gives up on any status
        // but FT_OK, so the failed call has no further effect on the device.
        const FT_STATUS s = d->FailNext;
        d->FailNext = FT_OK;
        return s;
    }
    return FT_OK;
}

// Moves replies that are due into the receive queue. Pending is sorted by arrival time, so the
// scan stops at the first future one: with replies due at 5, 10 and 20 ms and the clock at 12, the
// first two are moved and erased.
void TSimUsbBus::Deliver(TDevice& d) {
    const SteadyClock::time_point now = SteadyClock::now();
    auto it = d.Pending.begin();
    for (; it != d.Pending.end() && it->At <= now; ++it) d.Queue.insert(d.Queue.end(), it->Bytes.begin(), it->Bytes.end());
    d.Pending.erase(d.Pending.begin(), it);
}

// ------------------------------------------------------------------ listing

FT_STATUS TSimUsbBus::DeviceCount(DWORD& Count) {
    Count = static_cast<DWORD>(FDevices.size());
    return FT_OK;
}

FT_STATUS TSimUsbBus::DeviceNode(DWORD Index, FT_DEVICE_LIST_INFO_NODE& Node) {
    if (Index >= FDevices.size()) return FT_DEVICE_NOT_FOUND;
    const TDevice& d = *FDevices[Index];
    Node.Type = d.Info.Type;
    Node.ID = d.Info.ID;
    Node.LocId = d.Info.Location;
    // An open device is reported with its handle but without texts, as LibFtdiBackend does for a
    // device it holds.
    if (d.Open) {
        Node.Flags |= FT_FLAGS_OPENED;
        // Open refuses a device that is already open, so at most one handle matches.
        for (const auto& [h, dev] : FHandles)
            if (dev.get() == &d) Node.ftHandle = h;
        return FT_OK;
    }
    // Type, ID and LocId are filled in by now; only the texts are withheld from the caller.
    if (d.Refused != 0) return FT_OTHER_ERROR;
    FT_CopyText(Node.SerialNumber, FT_SerialNumberSize, d.Info.SerialNumber.c_str());
    FT_CopyText(Node.Description, FT_DescriptionSize, d.Info.Description.c_str());
    return FT_OK;
}

FT_STATUS TSimUsbBus::DeviceProblem(DWORD Index, FT_DEVICE_PROBLEM& Problem) {
    if (Index >= FDevices.size()) return FT_DEVICE_NOT_FOUND;
    const TDevice& d = *FDevices[Index];
    Problem.ID = d.Info.ID;
    // The node a bus of this number and a device of this address would have.
    std::snprintf(Problem.Path, sizeof Problem.Path, "/dev/bus/usb/%03u/%03u", unsigned((d.Info.Location >> 8) & 0xFF),
                  unsigned(d.Info.Location & 0xFF));
    // An open device has no problem to report, even if it was refused after it had been opened.
    Problem.Error = d.Open ? 0 : d.Refused;
    return FT_OK;
}

// Finds the first device matching the chosen key: index for 0, otherwise serial number,
// description or location. For the two text keys Text must point to a string, as it is compared
// with a std::string.
FT_STATUS TSimUsbBus::Open(DWORD Which, const char* Text, DWORD Location, int Index, DWORD& Handle) {
    Handle = 0;
    std::shared_ptr<TDevice> found;
    for (std::size_t i = 0; i < FDevices.size() && !found; ++i) {
        const auto& d = FDevices[i];
        if ((Which == 0 && static_cast<int>(i) == Index) ||
            (Which == FT_OPEN_BY_SERIAL_NUMBER && d->Info.SerialNumber == Text) ||
            (Which == FT_OPEN_BY_DESCRIPTION && d->Info.Description == Text) ||
            (Which == FT_OPEN_BY_LOCATION && d->Info.Location == Location))
            found = d;
    }
    if (!found) return FT_DEVICE_NOT_FOUND;
    // The device exists but is in use or refused, which is told apart from FT_DEVICE_NOT_FOUND.
    if (found->Open || found->Refused != 0) return FT_DEVICE_NOT_OPENED;
    found->Open = true;
    // A new handle starts with default line settings and without bytes left over from an earlier
    // opening.
    found->Line = TSimLineSettings();
    found->ReadTimeout = 0;
    found->Queue.clear();
    found->Pending.clear();
    Handle = FNextHandle++;
    // The table shares ownership, which keeps the plain pointers given out by Use valid until
    // Close.
    FHandles[Handle] = found;
    return FT_OK;
}

FT_STATUS TSimUsbBus::Close(DWORD Handle) {
    // Does not go through Use, so it reports itself to the hook. This lets the handle of an
    // unplugged device be closed, and a failure planned with FailNextCall stays in store.
    if (OnCall) OnCall("Close");
    const auto it = FHandles.find(Handle);
    if (it == FHandles.end()) return FT_INVALID_HANDLE;
    it->second->Open = false;
    FHandles.erase(it);
    return FT_OK;
}

// ------------------------------------------------------------------ transfer

FT_STATUS TSimUsbBus::Read(DWORD Handle, Byte* Buffer, DWORD Count, DWORD& Returned) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "Read", d); s != FT_OK) return s;
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(d->ReadTimeout);
    // Each round takes over what is due, copies it out, and then either finishes or sleeps until
    // the next reply. Returned counts on from the caller's value, which therefore has to be 0 at
    // the start.
    for (;;) {
        Deliver(*d);
        while (Returned < Count && !d->Queue.empty()) {
            Buffer[Returned++] = d->Queue.front();
            d->Queue.pop_front();
        }
        if (Returned >= Count || d->Pending.empty()) return FT_OK;
        // More is on its way: wait for it within the read time-out (0 waits
        // without end). Bytes that nothing will send are not waited for.
        const SteadyClock::time_point next = d->Pending.front().At;
        // With a time-out of 100 ms, a reply due after 150 ms lets the call sleep 100 ms and
        // return what it has; one due after 40 ms is waited for and the loop goes round again.
        if (d->ReadTimeout != 0 && next > deadline) {
            std::this_thread::sleep_until(deadline);
            return FT_OK;
        }
        std::this_thread::sleep_until(next);
    }
}

// Hands the bytes to the engine one at a time, so a reply can be triggered in the middle of a
// block. The call does not wait for replies; they are only scheduled.
FT_STATUS TSimUsbBus::Write(DWORD Handle, const Byte* Buffer, DWORD Count, DWORD& Written) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "Write", d); s != FT_OK) return s;
    for (DWORD i = 0; i < Count; ++i) {
        TSimEngineOutput out;
        if (d->Engine) d->Engine->LineByte(Buffer[i], d->Line, out);
        Written = i + 1;
        if (!out.Bytes.empty()) {
            const SteadyClock::time_point at = SteadyClock::now() + std::chrono::milliseconds(out.DelayMs);
            // Finds the place that keeps Pending sorted, which Deliver and Read rely on. Taking
            // the upper bound puts a reply behind others with the same time, so equal delays keep
            // the order in which they were caused.
            auto pos = std::upper_bound(d->Pending.begin(), d->Pending.end(), at,
                                        [](SteadyClock::time_point t, const TDevice::TPending& p) { return t < p.At; });
            d->Pending.insert(pos, TDevice::TPending{at, std::move(out.Bytes)});
        }
        // The engine can pull the plug on a byte. That byte counts as written, the rest of the
        // block is not sent, and the call still returns FT_OK; the next call on the handle gets
        // FT_IO_ERROR. The handle table keeps d alive across Unplug.
        if (out.Unplug) {
            Unplug(d->Info.SerialNumber);
            break;
        }
    }
    return FT_OK;
}

FT_STATUS TSimUsbBus::ResetDevice(DWORD Handle) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "ResetDevice", d); s != FT_OK) return s;
    // A reset chip loses what it held and what was still coming in.
    d->Queue.clear();
    d->Pending.clear();
    // The engine is told last, when the old replies are gone. Line settings and the read time-out
    // survive the reset.
    if (d->Engine) d->Engine->ChipReset();
    return FT_OK;
}

FT_STATUS TSimUsbBus::Purge(DWORD Handle, DWORD Mask) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "Purge", d); s != FT_OK) return s;
    // Replies still on their way are kept and arrive later, unlike in ResetDevice. There is
    // nothing to purge for sending, as Write passes each byte on at once.
    if (Mask & FT_PURGE_RX) d->Queue.clear();
    return FT_OK;
}

FT_STATUS TSimUsbBus::SetBaudRate(DWORD Handle, DWORD Baud) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetBaudRate", d); s != FT_OK) return s;
    // Rates from 183 to 3000000 are accepted, both ends included; a refused rate leaves the former
    // one in force.
    if (Baud < 183 || Baud > 3000000) return FT_INVALID_BAUD_RATE;
    d->Line.Baud = Baud;
    return FT_OK;
}

// The values are stored as given, without a range check, and reach the engine with the next
// written byte.
FT_STATUS TSimUsbBus::SetDataCharacteristics(DWORD Handle, Byte WordLength, Byte StopBits, Byte Parity) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetDataCharacteristics", d); s != FT_OK) return s;
    d->Line.DataBits = WordLength;
    d->Line.StopBits = StopBits;
    d->Line.Parity = Parity;
    return FT_OK;
}

// The write time-out is ignored because Write does not wait for anything.
FT_STATUS TSimUsbBus::SetTimeouts(DWORD Handle, DWORD ReadTimeout, DWORD) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetTimeouts", d); s != FT_OK) return s;
    d->ReadTimeout = ReadTimeout;
    return FT_OK;
}

FT_STATUS TSimUsbBus::GetQueueStatus(DWORD Handle, DWORD& RxBytes) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "GetQueueStatus", d); s != FT_OK) return s;
    Deliver(*d);
    // Only an empty queue costs the wait. Delivering again afterwards lets a reply that fell due
    // during the sleep count in this call.
    if (d->Queue.empty()) {
        std::this_thread::sleep_for(PollLatency);
        Deliver(*d);
    }
    RxBytes = static_cast<DWORD>(d->Queue.size());
    return FT_OK;
}

FT_STATUS TSimUsbBus::GetDeviceInfo(DWORD Handle, DWORD& Type, DWORD& ID, char* SerialNumber, char* Description) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "GetDeviceInfo", d); s != FT_OK) return s;
    Type = d->Info.Type;
    ID = d->Info.ID;
    FT_CopyText(SerialNumber, FT_SerialNumberSize, d->Info.SerialNumber.c_str());
    FT_CopyText(Description, FT_DescriptionSize, d->Info.Description.c_str());
    return FT_OK;
}

// ------------------------------------------------------------------ line and chip

FT_STATUS TSimUsbBus::SetDivisor(DWORD Handle, Word Divisor) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetDivisor", d); s != FT_OK) return s;
    // Refused before the division below, which would otherwise divide by zero.
    if (Divisor == 0) return FT_INVALID_BAUD_RATE;
    // Whole-number division, so the recorded rate is rounded down: divisor 26 gives 115384,
    // divisor 312 gives 9615.
    d->Line.Baud = 3000000 / Divisor;
    return FT_OK;
}

// Accepted without effect on the simulation. Going through Use still reports the call to the hook,
// checks the handle and lets a planned failure strike; the other calls that only return Use work
// alike.
FT_STATUS TSimUsbBus::SetFlowControl(DWORD Handle, Word, Byte, Byte) {
    TDevice* d = nullptr;
    return Use(Handle, "SetFlowControl", d);
}

// Which 0 sets RTS, any other value DTR; GetModemStatus derives the incoming lines from them.
FT_STATUS TSimUsbBus::SetModemLine(DWORD Handle, int Which, bool On) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetModemLine", d); s != FT_OK) return s;
    (Which == 0 ? d->Rts : d->Dtr) = On;
    return FT_OK;
}

FT_STATUS TSimUsbBus::GetModemStatus(DWORD Handle, DWORD& Status) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "GetModemStatus", d); s != FT_OK) return s;
    // The instrument holds its side ready: CTS follows RTS, DSR follows DTR.
    Status = (d->Rts ? FT_MODEM_CTS : 0) | (d->Dtr ? FT_MODEM_DSR : 0);
    return FT_OK;
}

FT_STATUS TSimUsbBus::SetChars(DWORD Handle, Byte, Byte, Byte, Byte) {
    TDevice* d = nullptr;
    return Use(Handle, "SetChars", d);
}

FT_STATUS TSimUsbBus::SetBreak(DWORD Handle, bool On) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetBreak", d); s != FT_OK) return s;
    d->Break = On;
    return FT_OK;
}

FT_STATUS TSimUsbBus::SetEventNotification(DWORD Handle, DWORD, DWORD) {
    TDevice* d = nullptr;
    return Use(Handle, "SetEventNotification", d);
}

FT_STATUS TSimUsbBus::SetResetPipeRetryCount(DWORD Handle, DWORD) {
    TDevice* d = nullptr;
    return Use(Handle, "SetResetPipeRetryCount", d);
}

// Accepts any request and changes nothing, whereas LibFtdiBackend carries out request 2 and
// refuses the others.
FT_STATUS TSimUsbBus::PortControl(DWORD Handle, int) {
    TDevice* d = nullptr;
    return Use(Handle, "PortControl", d);
}

FT_STATUS TSimUsbBus::DriverVersion(DWORD Handle, DWORD& Version) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "DriverVersion", d); s != FT_OK) return s;
    Version = 0x00010000;
    return FT_OK;
}

FT_STATUS TSimUsbBus::LibraryVersion(DWORD& Version) {
    Version = 0x00010000;
    return FT_OK;
}

FT_STATUS TSimUsbBus::GetLatencyTimer(DWORD Handle, Byte& Latency) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "GetLatencyTimer", d); s != FT_OK) return s;
    Latency = d->Latency;
    return FT_OK;
}

FT_STATUS TSimUsbBus::SetLatencyTimer(DWORD Handle, Byte Latency) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetLatencyTimer", d); s != FT_OK) return s;
    // 0 is refused and the former value kept; the remaining values of a byte, 1 to 255, are
    // accepted.
    if (Latency < 1) return FT_INVALID_PARAMETER;
    d->Latency = Latency;
    return FT_OK;
}

FT_STATUS TSimUsbBus::GetBitMode(DWORD Handle, Byte& Mode) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "GetBitMode", d); s != FT_OK) return s;
    Mode = d->BitMode;
    return FT_OK;
}

FT_STATUS TSimUsbBus::SetBitMode(DWORD Handle, Byte Mask, Byte Enable) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "SetBitMode", d); s != FT_OK) return s;
    // Enable serves as an on/off switch: mask 0x0F with a non-zero Enable makes GetBitMode return
    // 0x0F, and an Enable of 0 makes it return 0.
    d->BitMode = Enable ? Mask : 0;
    return FT_OK;
}

FT_STATUS TSimUsbBus::SetUSBParameters(DWORD Handle, DWORD, DWORD) {
    TDevice* d = nullptr;
    return Use(Handle, "SetUSBParameters", d);
}

// ------------------------------------------------------------------ EEPROM

FT_STATUS TSimUsbBus::EERead(DWORD Handle, FT_PROGRAM_DATA& Data) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "EERead", d); s != FT_OK) return s;
    Data.VendorId = static_cast<Word>(d->Info.ID >> 16);
    Data.ProductId = static_cast<Word>(d->Info.ID & 0xFFFF);
    FT_CopyText(Data.Manufacturer, FT_ManufacturerSize, d->Info.Manufacturer.c_str());
    FT_CopyText(Data.ManufacturerId, FT_ManufacturerIdSize, d->Info.ManufacturerId.c_str());
    FT_CopyText(Data.Description, FT_DescriptionSize, d->Info.Description.c_str());
    FT_CopyText(Data.SerialNumber, FT_SerialNumberSize, d->Info.SerialNumber.c_str());
    Data.MaxPower = 90;
    Data.PnP = 1;
    return FT_OK;
}

FT_STATUS TSimUsbBus::EEProgram(DWORD Handle, const FT_PROGRAM_DATA& Data) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "EEProgram", d); s != FT_OK) return s;
    auto text = [](const char* p, int size) {
        std::string s;
        for (int i = 0; p && i < size - 1 && p[i]; ++i) s += p[i];
        return s;
    };
    d->Info.ID = (static_cast<DWORD>(Data.VendorId) << 16) | Data.ProductId;
    d->Info.Manufacturer = text(Data.Manufacturer, FT_ManufacturerSize);
    d->Info.ManufacturerId = text(Data.ManufacturerId, FT_ManufacturerIdSize);
    d->Info.Description = text(Data.Description, FT_DescriptionSize);
    d->Info.SerialNumber = text(Data.SerialNumber, FT_SerialNumberSize);
    return FT_OK;
}

FT_STATUS TSimUsbBus::WriteEE(DWORD Handle, DWORD Offset, Word Value) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "WriteEE", d); s != FT_OK) return s;
    if (Offset >= EepromWords) return FT_INVALID_PARAMETER;
    d->Eeprom[Offset] = Value;
    return FT_OK;
}

FT_STATUS TSimUsbBus::ReadEE(DWORD Handle, DWORD Offset, Word& Value) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "ReadEE", d); s != FT_OK) return s;
    if (Offset >= EepromWords) return FT_INVALID_PARAMETER;
    Value = d->Eeprom[Offset];
    return FT_OK;
}

FT_STATUS TSimUsbBus::EraseEE(DWORD Handle) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "EraseEE", d); s != FT_OK) return s;
    std::fill(d->Eeprom.begin(), d->Eeprom.end(), Word(0xFFFF));
    return FT_OK;
}

FT_STATUS TSimUsbBus::UARead(DWORD Handle, Byte* Data, DWORD Length, DWORD& Read) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "UARead", d); s != FT_OK) return s;
    Read = std::min<DWORD>(Length, static_cast<DWORD>(d->UserArea.size()));
    std::copy_n(d->UserArea.begin(), Read, Data);
    return FT_OK;
}

FT_STATUS TSimUsbBus::UAWrite(DWORD Handle, const Byte* Data, DWORD Length) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "UAWrite", d); s != FT_OK) return s;
    if (Length > d->UserArea.size()) return FT_INVALID_PARAMETER;
    std::copy_n(Data, Length, d->UserArea.begin());
    return FT_OK;
}

FT_STATUS TSimUsbBus::UASize(DWORD Handle, DWORD& Size) {
    TDevice* d = nullptr;
    if (const FT_STATUS s = Use(Handle, "UASize", d); s != FT_OK) return s;
    Size = static_cast<DWORD>(d->UserArea.size());
    return FT_OK;
}
