#pragma once
// The D2XX-style calls of the USB transport: FTDI USB-serial devices reached
// by index, serial number, description or location, each open device known by
// a 32-bit handle, every call answering with an FT_STATUS.
//
// The calls go to one back-end at a time: libftdi1 for real devices (the
// default) or a simulated bus for tests (SimUsb.h). Installing a back-end
// forgets the handles of the previous one.
//
// Text buffers are fixed: serial numbers take at most 16 bytes and
// descriptions at most 64, the terminating zero included; longer texts are
// cut to fit.

#include "platform/core/Types.h"

#include <memory>

using FT_STATUS = DWORD;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_NOT_SUPPORTED = 17,
    FT_OTHER_ERROR = 18,
};

// The statuses that mean the device has gone away (unplugged, or its handle
// no longer names an open device).
inline bool FT_DeviceGone(FT_STATUS s) {
    return s == FT_INVALID_HANDLE || s == FT_DEVICE_NOT_FOUND || s == FT_IO_ERROR || s == FT_FAILED_TO_WRITE_DEVICE;
}

// Listing and opening.
constexpr DWORD FT_LIST_NUMBER_ONLY = 0x80000000;
constexpr DWORD FT_LIST_BY_INDEX = 0x40000000;
constexpr DWORD FT_LIST_ALL = 0x20000000;
constexpr DWORD FT_OPEN_BY_SERIAL_NUMBER = 1;
constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
constexpr DWORD FT_OPEN_BY_LOCATION = 4;

constexpr int FT_SerialNumberSize = 16;
constexpr int FT_DescriptionSize = 64;

// Line settings.
constexpr Byte FT_BITS_7 = 7;
constexpr Byte FT_BITS_8 = 8;
constexpr Byte FT_STOP_BITS_1 = 0;
constexpr Byte FT_STOP_BITS_2 = 2;
constexpr Byte FT_PARITY_NONE = 0;
constexpr Byte FT_PARITY_ODD = 1;
constexpr Byte FT_PARITY_EVEN = 2;
constexpr Byte FT_PARITY_MARK = 3;
constexpr Byte FT_PARITY_SPACE = 4;
constexpr Word FT_FLOW_NONE = 0x0000;
constexpr Word FT_FLOW_RTS_CTS = 0x0100;
constexpr Word FT_FLOW_DTR_DSR = 0x0200;
constexpr Word FT_FLOW_XON_XOFF = 0x0400;

// Purge masks.
constexpr DWORD FT_PURGE_RX = 1;
constexpr DWORD FT_PURGE_TX = 2;

// Modem status bits (low byte of FT_GetModemStatus).
constexpr DWORD FT_MODEM_CTS = 0x10;
constexpr DWORD FT_MODEM_DSR = 0x20;
constexpr DWORD FT_MODEM_RI = 0x40;
constexpr DWORD FT_MODEM_DCD = 0x80;

// Device types of FT_GetDeviceInfo.
enum : DWORD {
    FT_DEVICE_BM = 0, FT_DEVICE_AM = 1, FT_DEVICE_100AX = 2, FT_DEVICE_UNKNOWN = 3, FT_DEVICE_2232C = 4,
    FT_DEVICE_232R = 5, FT_DEVICE_2232H = 6, FT_DEVICE_4232H = 7, FT_DEVICE_232H = 8, FT_DEVICE_X_SERIES = 9,
};

// Flags of a device-information node.
constexpr DWORD FT_FLAGS_OPENED = 1;

struct FT_DEVICE_LIST_INFO_NODE {
    DWORD Flags = 0;
    DWORD Type = 0;
    DWORD ID = 0;
    DWORD LocId = 0;
    char SerialNumber[FT_SerialNumberSize] = {};
    char Description[FT_DescriptionSize] = {};
    DWORD ftHandle = 0;
};

// EEPROM contents. The string pointers name the caller's buffers: 64 bytes
// for Manufacturer and Description, 16 for ManufacturerId and SerialNumber.
struct FT_PROGRAM_DATA {
    DWORD Signature1 = 0;
    DWORD Signature2 = 0xFFFFFFFF;
    DWORD Version = 0;
    Word VendorId = 0;
    Word ProductId = 0;
    char* Manufacturer = nullptr;
    char* ManufacturerId = nullptr;
    char* Description = nullptr;
    char* SerialNumber = nullptr;
    Word MaxPower = 0;
    Word PnP = 0;
    Word SelfPowered = 0;
    Word RemoteWakeup = 0;
};
constexpr int FT_ManufacturerSize = 64;
constexpr int FT_ManufacturerIdSize = 16;
constexpr int FT_UserAreaSize = 64;

// ------------------------------------------------------------------ calls

// Number of devices (Flags FT_LIST_NUMBER_ONLY).
FT_STATUS FT_ListDevices(DWORD* NumDevs, DWORD Flags);
// Serial number or description of device Index (Flags FT_LIST_BY_INDEX with
// FT_OPEN_BY_SERIAL_NUMBER or FT_OPEN_BY_DESCRIPTION). Buffer must hold the
// size of the asked text. A device this program holds open cannot be listed.
FT_STATUS FT_ListDevices(DWORD Index, char* Buffer, DWORD Flags);
// Location of device Index (FT_LIST_BY_INDEX | FT_OPEN_BY_LOCATION).
FT_STATUS FT_ListDevices(DWORD Index, DWORD* Location, DWORD Flags);

FT_STATUS FT_Open(int Index, DWORD* Handle);
// Text is a serial number (FT_OPEN_BY_SERIAL_NUMBER) or a description
// (FT_OPEN_BY_DESCRIPTION). A device not present gives FT_DEVICE_NOT_FOUND.
FT_STATUS FT_OpenEx(const char* Text, DWORD Flags, DWORD* Handle);
FT_STATUS FT_OpenEx(DWORD Location, DWORD Flags, DWORD* Handle);
FT_STATUS FT_Close(DWORD Handle);

// Waits up to the read time-out for Count bytes; fewer are not an error.
FT_STATUS FT_Read(DWORD Handle, void* Buffer, DWORD Count, DWORD* Returned);
FT_STATUS FT_Write(DWORD Handle, const void* Buffer, DWORD Count, DWORD* Written);
FT_STATUS FT_ResetDevice(DWORD Handle);
FT_STATUS FT_Purge(DWORD Handle, DWORD Mask);
FT_STATUS FT_SetBaudRate(DWORD Handle, DWORD Baud);
FT_STATUS FT_SetDivisor(DWORD Handle, Word Divisor);
FT_STATUS FT_SetDataCharacteristics(DWORD Handle, Byte WordLength, Byte StopBits, Byte Parity);
FT_STATUS FT_SetFlowControl(DWORD Handle, Word FlowControl, Byte XonChar, Byte XoffChar);
FT_STATUS FT_SetRts(DWORD Handle);
FT_STATUS FT_ClrRts(DWORD Handle);
FT_STATUS FT_SetDtr(DWORD Handle);
FT_STATUS FT_ClrDtr(DWORD Handle);
FT_STATUS FT_GetModemStatus(DWORD Handle, DWORD* ModemStatus);
FT_STATUS FT_SetChars(DWORD Handle, Byte EventChar, Byte EventCharEnabled, Byte ErrorChar, Byte ErrorCharEnabled);
FT_STATUS FT_SetTimeouts(DWORD Handle, DWORD ReadTimeout, DWORD WriteTimeout);
FT_STATUS FT_GetQueueStatus(DWORD Handle, DWORD* RxBytes);
FT_STATUS FT_SetBreakOn(DWORD Handle);
FT_STATUS FT_SetBreakOff(DWORD Handle);
FT_STATUS FT_GetStatus(DWORD Handle, DWORD* RxBytes, DWORD* TxBytes, DWORD* EventStatus);
FT_STATUS FT_SetEventNotification(DWORD Handle, DWORD Mask, DWORD Param);
// Serial (16 bytes) and description (64 bytes) of the open device; either
// buffer may be null.
FT_STATUS FT_GetDeviceInfo(DWORD Handle, DWORD* Type, DWORD* ID, char* SerialNumber, char* Description);
FT_STATUS FT_SetResetPipeRetryCount(DWORD Handle, DWORD Count);
FT_STATUS FT_StopInTask(DWORD Handle);
FT_STATUS FT_RestartInTask(DWORD Handle);
FT_STATUS FT_ResetPort(DWORD Handle);
FT_STATUS FT_CyclePort(DWORD Handle);
FT_STATUS FT_CreateDeviceInfoList(DWORD* NumDevs);
// Fills at most *NumDevs nodes of List and sets *NumDevs to the number filled.
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* List, DWORD* NumDevs);
FT_STATUS FT_GetDeviceInfoDetail(DWORD Index, FT_DEVICE_LIST_INFO_NODE& Node);
// Not a D2XX call: why device Index cannot be listed (its texts read) or
// opened, as far as the system tells. Error is an errno value (EACCES: no
// right to the device's node, EBUSY: another program or driver has it,
// ENODEV: it has gone, EIO: it does not answer), 0 when it can be read now
// or this program holds it open; Path is the node the system reaches it by.
struct FT_DEVICE_PROBLEM {
    int Error = 0;
    DWORD ID = 0;  // vendor id << 16 | product id
    char Path[64] = {};
};
FT_STATUS FT_GetDeviceProblem(DWORD Index, FT_DEVICE_PROBLEM* Problem);
FT_STATUS FT_GetDriverVersion(DWORD Handle, DWORD* Version);
FT_STATUS FT_GetLibraryVersion(DWORD* Version);
FT_STATUS FT_EE_Read(DWORD Handle, FT_PROGRAM_DATA* Data);
FT_STATUS FT_EE_Program(DWORD Handle, FT_PROGRAM_DATA* Data);
FT_STATUS FT_WriteEE(DWORD Handle, DWORD Offset, Word Value);
FT_STATUS FT_ReadEE(DWORD Handle, DWORD Offset, Word* Value);
FT_STATUS FT_EraseEE(DWORD Handle);
FT_STATUS FT_EE_UARead(DWORD Handle, Byte* Data, DWORD Length, DWORD* Read);
FT_STATUS FT_EE_UAWrite(DWORD Handle, const Byte* Data, DWORD Length);
FT_STATUS FT_EE_UASize(DWORD Handle, DWORD* Size);
FT_STATUS FT_GetLatencyTimer(DWORD Handle, Byte* Latency);
FT_STATUS FT_SetLatencyTimer(DWORD Handle, Byte Latency);
FT_STATUS FT_GetBitMode(DWORD Handle, Byte* Mode);
FT_STATUS FT_SetBitMode(DWORD Handle, Byte Mask, Byte Enable);
FT_STATUS FT_SetUSBParameters(DWORD Handle, DWORD InTransferSize, DWORD OutTransferSize);

// ------------------------------------------------------------------ back-ends

// What a back-end does for the calls above. Every call a back-end leaves out
// answers FT_NOT_SUPPORTED. Arguments are checked before they get here: the
// pointers are not null.
class TFtBackend {
public:
    virtual ~TFtBackend() = default;

    virtual FT_STATUS DeviceCount(DWORD& Count) = 0;
    // Node of device Index as listing sees it; a device this program holds
    // open has FT_FLAGS_OPENED and empty texts.
    virtual FT_STATUS DeviceNode(DWORD Index, FT_DEVICE_LIST_INFO_NODE& Node) = 0;
    // Which: FT_OPEN_BY_SERIAL_NUMBER, FT_OPEN_BY_DESCRIPTION, or
    // FT_OPEN_BY_LOCATION (then Location is used), or 0 (then Index).
    virtual FT_STATUS Open(DWORD Which, const char* Text, DWORD Location, int Index, DWORD& Handle) = 0;
    virtual FT_STATUS Close(DWORD Handle) = 0;
    virtual FT_STATUS Read(DWORD Handle, Byte* Buffer, DWORD Count, DWORD& Returned) = 0;
    virtual FT_STATUS Write(DWORD Handle, const Byte* Buffer, DWORD Count, DWORD& Written) = 0;
    virtual FT_STATUS ResetDevice(DWORD Handle) = 0;
    virtual FT_STATUS Purge(DWORD Handle, DWORD Mask) = 0;
    virtual FT_STATUS SetBaudRate(DWORD Handle, DWORD Baud) = 0;
    virtual FT_STATUS SetDataCharacteristics(DWORD Handle, Byte WordLength, Byte StopBits, Byte Parity) = 0;
    virtual FT_STATUS SetTimeouts(DWORD Handle, DWORD ReadTimeout, DWORD WriteTimeout) = 0;
    virtual FT_STATUS GetQueueStatus(DWORD Handle, DWORD& RxBytes) = 0;
    virtual FT_STATUS GetDeviceInfo(DWORD Handle, DWORD& Type, DWORD& ID, char* SerialNumber, char* Description) = 0;

    virtual FT_STATUS DeviceProblem(DWORD, FT_DEVICE_PROBLEM&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetDivisor(DWORD, Word) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetFlowControl(DWORD, Word, Byte, Byte) { return FT_NOT_SUPPORTED; }
    // Which: 0 RTS, 1 DTR.
    virtual FT_STATUS SetModemLine(DWORD, int, bool) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS GetModemStatus(DWORD, DWORD&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetChars(DWORD, Byte, Byte, Byte, Byte) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetBreak(DWORD, bool) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS GetStatus(DWORD h, DWORD& Rx, DWORD& Tx, DWORD& Event) {
        Tx = Event = 0;
        return GetQueueStatus(h, Rx);
    }
    virtual FT_STATUS SetEventNotification(DWORD, DWORD, DWORD) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetResetPipeRetryCount(DWORD, DWORD) { return FT_NOT_SUPPORTED; }
    // Which: 0 stop the in-task, 1 restart it, 2 reset the port, 3 cycle it.
    virtual FT_STATUS PortControl(DWORD, int) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS DriverVersion(DWORD, DWORD&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS LibraryVersion(DWORD&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS EERead(DWORD, FT_PROGRAM_DATA&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS EEProgram(DWORD, const FT_PROGRAM_DATA&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS WriteEE(DWORD, DWORD, Word) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS ReadEE(DWORD, DWORD, Word&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS EraseEE(DWORD) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS UARead(DWORD, Byte*, DWORD, DWORD&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS UAWrite(DWORD, const Byte*, DWORD) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS UASize(DWORD, DWORD&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS GetLatencyTimer(DWORD, Byte&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetLatencyTimer(DWORD, Byte) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS GetBitMode(DWORD, Byte&) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetBitMode(DWORD, Byte, Byte) { return FT_NOT_SUPPORTED; }
    virtual FT_STATUS SetUSBParameters(DWORD, DWORD, DWORD) { return FT_NOT_SUPPORTED; }
};

// The back-end over libftdi1 (real devices).
std::shared_ptr<TFtBackend> MakeLibFtdiBackend();

// Installs a back-end; null restores libftdi1. Returns the previous one.
std::shared_ptr<TFtBackend> FT_SetBackend(std::shared_ptr<TFtBackend> Backend);
TFtBackend& FT_Backend();

// Copies Text into a buffer of Size bytes, cut to fit and zero-terminated.
void FT_CopyText(char* Buffer, int Size, const char* Text);
