#pragma once
// A simulated USB bus for the D2XX-style calls: devices that tests plug in
// and pull out on demand, each running an engine in-process that hears every
// byte written with the line settings it went out with and answers with
// bytes that arrive in the device's receive queue (at once or after a delay).
//
// A device pulled out while open leaves its handle dead: every call on it
// answers FT_IO_ERROR until it is closed. Plugging a device with the same
// serial number in again makes a new device that a new open reaches.
//
// Single-threaded: the engine runs inside FT_Write.

#include "platform/usb/FTD2XX.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TSimLineSettings {
    DWORD Baud = 9600;
    Byte DataBits = FT_BITS_8;
    Byte StopBits = FT_STOP_BITS_1;
    Byte Parity = FT_PARITY_NONE;
};

struct TSimEngineOutput {
    std::vector<Byte> Bytes;  // what the device sends back
    int DelayMs = 0;          // after this long
    bool Unplug = false;      // the device goes away
};

class TSimUsbEngine {
public:
    virtual ~TSimUsbEngine() = default;
    // A byte went out on the line.
    virtual void LineByte(Byte b, const TSimLineSettings& line, TSimEngineOutput& out) = 0;
    // The chip was reset: whatever was half-heard is forgotten.
    virtual void ChipReset() {}
};

struct TSimUsbDeviceInfo {
    std::string SerialNumber;
    std::string Description;
    std::string Manufacturer = "FTDI";
    std::string ManufacturerId = "FT";
    DWORD Location = 0;  // 0: given by the bus
    DWORD Type = FT_DEVICE_232R;
    DWORD ID = 0x04036001;
};

class TSimUsbBus : public TFtBackend {
public:
    TSimUsbBus();
    ~TSimUsbBus() override;

    void Plug(const TSimUsbDeviceInfo& info, std::shared_ptr<TSimUsbEngine> engine);
    // False when no device with this serial number is plugged in.
    bool Unplug(const std::string& serialNumber);
    bool Plugged(const std::string& serialNumber) const;
    // The next call on the open device answers this status instead of
    // working (a failure that is not the device going away, for example).
    void FailNextCall(const std::string& serialNumber, FT_STATUS status);
    // A device the system will not let the program read: listing its texts
    // and opening it fail, and its problem is Error (an errno value, EACCES
    // for a device node without permission). 0 lets it be read again.
    void Refuse(const std::string& serialNumber, int Error);
    // Line settings of the open device (tests read what the program set).
    TSimLineSettings Line(const std::string& serialNumber) const;
    DWORD ReadTimeout(const std::string& serialNumber) const;
    // Runs before every call on an open handle (tests pull devices out in
    // the middle of an exchange with it).
    std::function<void(const char* call)> OnCall;

    FT_STATUS DeviceCount(DWORD& Count) override;
    FT_STATUS DeviceNode(DWORD Index, FT_DEVICE_LIST_INFO_NODE& Node) override;
    FT_STATUS DeviceProblem(DWORD Index, FT_DEVICE_PROBLEM& Problem) override;
    FT_STATUS Open(DWORD Which, const char* Text, DWORD Location, int Index, DWORD& Handle) override;
    FT_STATUS Close(DWORD Handle) override;
    FT_STATUS Read(DWORD Handle, Byte* Buffer, DWORD Count, DWORD& Returned) override;
    FT_STATUS Write(DWORD Handle, const Byte* Buffer, DWORD Count, DWORD& Written) override;
    FT_STATUS ResetDevice(DWORD Handle) override;
    FT_STATUS Purge(DWORD Handle, DWORD Mask) override;
    FT_STATUS SetBaudRate(DWORD Handle, DWORD Baud) override;
    FT_STATUS SetDataCharacteristics(DWORD Handle, Byte WordLength, Byte StopBits, Byte Parity) override;
    FT_STATUS SetTimeouts(DWORD Handle, DWORD ReadTimeout, DWORD WriteTimeout) override;
    FT_STATUS GetQueueStatus(DWORD Handle, DWORD& RxBytes) override;
    FT_STATUS GetDeviceInfo(DWORD Handle, DWORD& Type, DWORD& ID, char* SerialNumber, char* Description) override;
    FT_STATUS SetDivisor(DWORD Handle, Word Divisor) override;
    FT_STATUS SetFlowControl(DWORD Handle, Word Flow, Byte Xon, Byte Xoff) override;
    FT_STATUS SetModemLine(DWORD Handle, int Which, bool On) override;
    FT_STATUS GetModemStatus(DWORD Handle, DWORD& Status) override;
    FT_STATUS SetChars(DWORD Handle, Byte Ev, Byte EvOn, Byte Err, Byte ErrOn) override;
    FT_STATUS SetBreak(DWORD Handle, bool On) override;
    FT_STATUS SetEventNotification(DWORD Handle, DWORD Mask, DWORD Param) override;
    FT_STATUS SetResetPipeRetryCount(DWORD Handle, DWORD Count) override;
    FT_STATUS PortControl(DWORD Handle, int Which) override;
    FT_STATUS DriverVersion(DWORD Handle, DWORD& Version) override;
    FT_STATUS LibraryVersion(DWORD& Version) override;
    FT_STATUS EERead(DWORD Handle, FT_PROGRAM_DATA& Data) override;
    FT_STATUS EEProgram(DWORD Handle, const FT_PROGRAM_DATA& Data) override;
    FT_STATUS WriteEE(DWORD Handle, DWORD Offset, Word Value) override;
    FT_STATUS ReadEE(DWORD Handle, DWORD Offset, Word& Value) override;
    FT_STATUS EraseEE(DWORD Handle) override;
    FT_STATUS UARead(DWORD Handle, Byte* Data, DWORD Length, DWORD& Read) override;
    FT_STATUS UAWrite(DWORD Handle, const Byte* Data, DWORD Length) override;
    FT_STATUS UASize(DWORD Handle, DWORD& Size) override;
    FT_STATUS GetLatencyTimer(DWORD Handle, Byte& Latency) override;
    FT_STATUS SetLatencyTimer(DWORD Handle, Byte Latency) override;
    FT_STATUS GetBitMode(DWORD Handle, Byte& Mode) override;
    FT_STATUS SetBitMode(DWORD Handle, Byte Mask, Byte Enable) override;
    FT_STATUS SetUSBParameters(DWORD Handle, DWORD In, DWORD Out) override;

private:
    struct TDevice;
    std::vector<std::shared_ptr<TDevice>> FDevices;  // plugged in, in plug order
    std::map<DWORD, std::shared_ptr<TDevice>> FHandles;
    DWORD FNextHandle = 1;
    DWORD FNextLocation = 0x11;

    std::shared_ptr<TDevice> Find(const std::string& serial) const;
    // The device of an open handle, ready for a call; else the status.
    FT_STATUS Use(DWORD Handle, const char* call, TDevice*& d);
    static void Deliver(TDevice& d);
};
