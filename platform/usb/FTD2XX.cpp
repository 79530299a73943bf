// The D2XX-style calls: argument checks, then the installed back-end.
#include "platform/usb/FTD2XX.h"

#include <cstring>

namespace {

// Holds the one back-end pointer that every call in the program goes through. A function-local
// static is built on first use, so a back-end can be installed even while other static objects are
// still being constructed. It starts out null, and FT_Backend reads null as "make the default".
std::shared_ptr<TFtBackend>& Installed() {
    static std::shared_ptr<TFtBackend> backend;
    return backend;
}

}  // namespace

// Swaps the stored pointer without building anything. Ownership of the previous back-end passes to
// the caller, who can hand it back later to restore it; dropping the result destroys that back-end
// if nobody else shares it. The result is null when no back-end has been installed or used yet.
std::shared_ptr<TFtBackend> FT_SetBackend(std::shared_ptr<TFtBackend> Backend) {
    // Moving out of a shared_ptr leaves it null, so the old object is held by the local alone
    // before the new one is stored.
    std::shared_ptr<TFtBackend> old = std::move(Installed());
    Installed() = std::move(Backend);
    return old;
}

// The reference stays good only while that back-end is owned, so fetch it anew for each call, as
// the functions below do, instead of keeping it across FT_SetBackend.
TFtBackend& FT_Backend() {
    std::shared_ptr<TFtBackend>& b = Installed();
    // b refers to the static itself, so the default made here is kept for later calls. After
    // FT_SetBackend(nullptr) the next call lands here again and makes a fresh one.
    if (!b) b = MakeLibFtdiBackend();
    return *b;
}

// A null Text gives an empty string; a null Buffer or a Size below 1 leaves everything untouched,
// as there is no room even for the zero.
void FT_CopyText(char* Buffer, int Size, const char* Text) {
    if (!Buffer || Size <= 0) return;
    const std::size_t n = Text ? std::strlen(Text) : 0;
    // One byte is reserved for the terminator: a 20-character text with Size 16 gives k = 15, so
    // bytes 0 to 14 are copied and the zero goes to Buffer[15]. Size is at least 1 here, so Size -
    // 1 cannot go negative before the cast.
    const std::size_t k = n < static_cast<std::size_t>(Size - 1) ? n : static_cast<std::size_t>(Size - 1);
    // The test keeps a null Text away from memcpy, since k is 0 in that case.
    if (k > 0) std::memcpy(Buffer, Text, k);
    Buffer[k] = 0;
}

FT_STATUS FT_ListDevices(DWORD* NumDevs, DWORD Flags) {
    if (!NumDevs || (Flags & FT_LIST_NUMBER_ONLY) == 0) return FT_INVALID_PARAMETER;
    return FT_Backend().DeviceCount(*NumDevs);
}

FT_STATUS FT_ListDevices(DWORD Index, char* Buffer, DWORD Flags) {
    if (!Buffer || (Flags & FT_LIST_BY_INDEX) == 0) return FT_INVALID_PARAMETER;
    // Isolates the two text selectors. Asking for both gives 3 and asking for neither gives 0; the
    // next line refuses either, so exactly one text is chosen.
    const DWORD which = Flags & (FT_OPEN_BY_SERIAL_NUMBER | FT_OPEN_BY_DESCRIPTION);
    if (which != FT_OPEN_BY_SERIAL_NUMBER && which != FT_OPEN_BY_DESCRIPTION) return FT_INVALID_PARAMETER;
    FT_DEVICE_LIST_INFO_NODE node;
    const FT_STATUS s = FT_Backend().DeviceNode(Index, node);
    if (s != FT_OK) return s;
    // The texts of a device this program holds open cannot be read.
    if (node.Flags & FT_FLAGS_OPENED) return FT_DEVICE_NOT_OPENED;
    if (which == FT_OPEN_BY_SERIAL_NUMBER)
        FT_CopyText(Buffer, FT_SerialNumberSize, node.SerialNumber);
    else
        FT_CopyText(Buffer, FT_DescriptionSize, node.Description);
    return FT_OK;
}

// Unlike the text overload this does not look at FT_FLAGS_OPENED, so a device held open still
// reports its location. *Location is written only on success.
FT_STATUS FT_ListDevices(DWORD Index, DWORD* Location, DWORD Flags) {
    if (!Location || (Flags & FT_LIST_BY_INDEX) == 0 || (Flags & FT_OPEN_BY_LOCATION) == 0)
        return FT_INVALID_PARAMETER;
    FT_DEVICE_LIST_INFO_NODE node;
    const FT_STATUS s = FT_Backend().DeviceNode(Index, node);
    if (s == FT_OK) *Location = node.LocId;
    return s;
}

FT_STATUS FT_Open(int Index, DWORD* Handle) {
    if (!Handle || Index < 0) return FT_INVALID_PARAMETER;
    // A first argument of 0 tells the back-end to select by Index and ignore Text and Location.
    return FT_Backend().Open(0, nullptr, 0, Index, *Handle);
}

FT_STATUS FT_OpenEx(const char* Text, DWORD Flags, DWORD* Handle) {
    // Flags must equal one selector exactly; extra bits such as FT_LIST_BY_INDEX, which the
    // listing calls expect, are refused here.
    if (!Handle || !Text || (Flags != FT_OPEN_BY_SERIAL_NUMBER && Flags != FT_OPEN_BY_DESCRIPTION))
        return FT_INVALID_PARAMETER;
    return FT_Backend().Open(Flags, Text, 0, 0, *Handle);
}

FT_STATUS FT_OpenEx(DWORD Location, DWORD Flags, DWORD* Handle) {
    if (!Handle || Flags != FT_OPEN_BY_LOCATION) return FT_INVALID_PARAMETER;
    return FT_Backend().Open(Flags, nullptr, Location, 0, *Handle);
}

FT_STATUS FT_Close(DWORD Handle) {
    return FT_Backend().Close(Handle);
}

FT_STATUS FT_Read(DWORD Handle, void* Buffer, DWORD Count, DWORD* Returned) {
    // The count pointer is checked first so that the count can be zeroed before any other failure;
    // a caller that ignores the status then sees 0 bytes, not a stale number.
    if (!Returned) return FT_INVALID_PARAMETER;
    *Returned = 0;
    // A null Buffer is accepted with a Count of 0, and the call still reaches the back-end.
    // FT_Write follows the same rule.
    if (!Buffer && Count > 0) return FT_INVALID_PARAMETER;
    return FT_Backend().Read(Handle, static_cast<Byte*>(Buffer), Count, *Returned);
}

FT_STATUS FT_Write(DWORD Handle, const void* Buffer, DWORD Count, DWORD* Written) {
    if (!Written) return FT_INVALID_PARAMETER;
    *Written = 0;
    if (!Buffer && Count > 0) return FT_INVALID_PARAMETER;
    return FT_Backend().Write(Handle, static_cast<const Byte*>(Buffer), Count, *Written);
}

FT_STATUS FT_ResetDevice(DWORD Handle) { return FT_Backend().ResetDevice(Handle); }

FT_STATUS FT_Purge(DWORD Handle, DWORD Mask) {
    // Refuses any bit outside the two purge masks: 4 & ~3 leaves 4 and fails. A Mask of 0 passes.
    if ((Mask & ~(FT_PURGE_RX | FT_PURGE_TX)) != 0) return FT_INVALID_PARAMETER;
    return FT_Backend().Purge(Handle, Mask);
}

FT_STATUS FT_SetBaudRate(DWORD Handle, DWORD Baud) { return FT_Backend().SetBaudRate(Handle, Baud); }
FT_STATUS FT_SetDivisor(DWORD Handle, Word Divisor) { return FT_Backend().SetDivisor(Handle, Divisor); }

FT_STATUS FT_SetDataCharacteristics(DWORD Handle, Byte WordLength, Byte StopBits, Byte Parity) {
    // Stop bits are coded 0 and 2, so a value of 1 is refused. The single parity comparison relies
    // on the parity constants running without gaps from 0 to FT_PARITY_SPACE.
    if ((WordLength != FT_BITS_7 && WordLength != FT_BITS_8) ||
        (StopBits != FT_STOP_BITS_1 && StopBits != FT_STOP_BITS_2) || Parity > FT_PARITY_SPACE)
        return FT_INVALID_PARAMETER;
    return FT_Backend().SetDataCharacteristics(Handle, WordLength, StopBits, Parity);
}

FT_STATUS FT_SetFlowControl(DWORD Handle, Word FlowControl, Byte XonChar, Byte XoffChar) {
    // The modes exclude one another although their values look like bits: 0x0300, RTS/CTS with
    // DTR/DSR, is refused.
    if (FlowControl != FT_FLOW_NONE && FlowControl != FT_FLOW_RTS_CTS && FlowControl != FT_FLOW_DTR_DSR &&
        FlowControl != FT_FLOW_XON_XOFF)
        return FT_INVALID_PARAMETER;
    return FT_Backend().SetFlowControl(Handle, FlowControl, XonChar, XoffChar);
}

// The four calls share one back-end method; its second argument picks the line, 0 for RTS and 1
// for DTR, and the third its new state.
FT_STATUS FT_SetRts(DWORD Handle) { return FT_Backend().SetModemLine(Handle, 0, true); }
FT_STATUS FT_ClrRts(DWORD Handle) { return FT_Backend().SetModemLine(Handle, 0, false); }
FT_STATUS FT_SetDtr(DWORD Handle) { return FT_Backend().SetModemLine(Handle, 1, true); }
FT_STATUS FT_ClrDtr(DWORD Handle) { return FT_Backend().SetModemLine(Handle, 1, false); }

FT_STATUS FT_GetModemStatus(DWORD Handle, DWORD* ModemStatus) {
    if (!ModemStatus) return FT_INVALID_PARAMETER;
    return FT_Backend().GetModemStatus(Handle, *ModemStatus);
}

FT_STATUS FT_SetChars(DWORD Handle, Byte EventChar, Byte EventCharEnabled, Byte ErrorChar, Byte ErrorCharEnabled) {
    return FT_Backend().SetChars(Handle, EventChar, EventCharEnabled, ErrorChar, ErrorCharEnabled);
}

FT_STATUS FT_SetTimeouts(DWORD Handle, DWORD ReadTimeout, DWORD WriteTimeout) {
    return FT_Backend().SetTimeouts(Handle, ReadTimeout, WriteTimeout);
}

FT_STATUS FT_GetQueueStatus(DWORD Handle, DWORD* RxBytes) {
    if (!RxBytes) return FT_INVALID_PARAMETER;
    *RxBytes = 0;
    return FT_Backend().GetQueueStatus(Handle, *RxBytes);
}

FT_STATUS FT_SetBreakOn(DWORD Handle) { return FT_Backend().SetBreak(Handle, true); }
FT_STATUS FT_SetBreakOff(DWORD Handle) { return FT_Backend().SetBreak(Handle, false); }

FT_STATUS FT_GetStatus(DWORD Handle, DWORD* RxBytes, DWORD* TxBytes, DWORD* EventStatus) {
    // All three outputs are required. A back-end that does not override GetStatus fills only the
    // receive count, through GetQueueStatus, and reports 0 for the other two.
    if (!RxBytes || !TxBytes || !EventStatus) return FT_INVALID_PARAMETER;
    *RxBytes = *TxBytes = *EventStatus = 0;
    return FT_Backend().GetStatus(Handle, *RxBytes, *TxBytes, *EventStatus);
}

FT_STATUS FT_SetEventNotification(DWORD Handle, DWORD Mask, DWORD Param) {
    return FT_Backend().SetEventNotification(Handle, Mask, Param);
}

FT_STATUS FT_GetDeviceInfo(DWORD Handle, DWORD* Type, DWORD* ID, char* SerialNumber, char* Description) {
    // The back-end writes into locals because it expects real storage for every output, while
    // callers here may pass null for any of them. It also leaves the caller's variables unchanged
    // when the call fails.
    DWORD type = 0, id = 0;
    char serial[FT_SerialNumberSize] = {};
    char description[FT_DescriptionSize] = {};
    const FT_STATUS s = FT_Backend().GetDeviceInfo(Handle, type, id, serial, description);
    if (s != FT_OK) return s;
    if (Type) *Type = type;
    if (ID) *ID = id;
    if (SerialNumber) FT_CopyText(SerialNumber, FT_SerialNumberSize, serial);
    if (Description) FT_CopyText(Description, FT_DescriptionSize, description);
    return FT_OK;
}

FT_STATUS FT_SetResetPipeRetryCount(DWORD Handle, DWORD Count) {
    return FT_Backend().SetResetPipeRetryCount(Handle, Count);
}
// The last argument is the operation code that PortControl defines, so these numbers must stay in
// step with the back-ends.
FT_STATUS FT_StopInTask(DWORD Handle) { return FT_Backend().PortControl(Handle, 0); }
FT_STATUS FT_RestartInTask(DWORD Handle) { return FT_Backend().PortControl(Handle, 1); }
FT_STATUS FT_ResetPort(DWORD Handle) { return FT_Backend().PortControl(Handle, 2); }
FT_STATUS FT_CyclePort(DWORD Handle) { return FT_Backend().PortControl(Handle, 3); }

FT_STATUS FT_CreateDeviceInfoList(DWORD* NumDevs) {
    if (!NumDevs) return FT_INVALID_PARAMETER;
    return FT_Backend().DeviceCount(*NumDevs);
}

// *NumDevs is both input and output: the capacity of List going in, the number of valid nodes
// coming out. With 3 devices and room for 2, the first 2 are filled and *NumDevs stays 2. If
// counting fails, neither is changed.
FT_STATUS FT_GetDeviceInfoList(FT_DEVICE_LIST_INFO_NODE* List, DWORD* NumDevs) {
    if (!List || !NumDevs) return FT_INVALID_PARAMETER;
    DWORD count = 0;
    FT_STATUS s = FT_Backend().DeviceCount(count);
    if (s != FT_OK) return s;
    const DWORD room = *NumDevs;
    DWORD filled = 0;
    for (DWORD i = 0; i < count && filled < room; ++i) {
        // Clears whatever the caller's array held, so fields the back-end does not set read as
        // zero.
        List[filled] = FT_DEVICE_LIST_INFO_NODE();
        s = FT_Backend().DeviceNode(i, List[filled]);
        // Ends the list but not the call: if node 1 of 3 fails, *NumDevs becomes 1 and the result
        // is still FT_OK. The slot that failed is not counted and should not be read.
        if (s != FT_OK) break;  // the device went away while listing
        ++filled;
    }
    *NumDevs = filled;
    return FT_OK;
}

FT_STATUS FT_GetDeviceInfoDetail(DWORD Index, FT_DEVICE_LIST_INFO_NODE& Node) {
    // Reset first, so a failed call does not leave the details of an earlier device in Node.
    Node = FT_DEVICE_LIST_INFO_NODE();
    return FT_Backend().DeviceNode(Index, Node);
}

FT_STATUS FT_GetDeviceProblem(DWORD Index, FT_DEVICE_PROBLEM* Problem) {
    if (!Problem) return FT_INVALID_PARAMETER;
    *Problem = FT_DEVICE_PROBLEM();
    return FT_Backend().DeviceProblem(Index, *Problem);
}

FT_STATUS FT_GetDriverVersion(DWORD Handle, DWORD* Version) {
    if (!Version) return FT_INVALID_PARAMETER;
    return FT_Backend().DriverVersion(Handle, *Version);
}

FT_STATUS FT_GetLibraryVersion(DWORD* Version) {
    if (!Version) return FT_INVALID_PARAMETER;
    return FT_Backend().LibraryVersion(*Version);
}

// The string pointers inside Data reach the back-end just as the caller set them; they are null by
// default.
FT_STATUS FT_EE_Read(DWORD Handle, FT_PROGRAM_DATA* Data) {
    if (!Data) return FT_INVALID_PARAMETER;
    return FT_Backend().EERead(Handle, *Data);
}

FT_STATUS FT_EE_Program(DWORD Handle, FT_PROGRAM_DATA* Data) {
    if (!Data) return FT_INVALID_PARAMETER;
    return FT_Backend().EEProgram(Handle, *Data);
}

FT_STATUS FT_WriteEE(DWORD Handle, DWORD Offset, Word Value) { return FT_Backend().WriteEE(Handle, Offset, Value); }

FT_STATUS FT_ReadEE(DWORD Handle, DWORD Offset, Word* Value) {
    if (!Value) return FT_INVALID_PARAMETER;
    return FT_Backend().ReadEE(Handle, Offset, *Value);
}

FT_STATUS FT_EraseEE(DWORD Handle) { return FT_Backend().EraseEE(Handle); }

FT_STATUS FT_EE_UARead(DWORD Handle, Byte* Data, DWORD Length, DWORD* Read) {
    // Data is required here even for a Length of 0, whereas FT_EE_UAWrite accepts null in that
    // case.
    if (!Data || !Read) return FT_INVALID_PARAMETER;
    *Read = 0;
    return FT_Backend().UARead(Handle, Data, Length, *Read);
}

FT_STATUS FT_EE_UAWrite(DWORD Handle, const Byte* Data, DWORD Length) {
    if (!Data && Length > 0) return FT_INVALID_PARAMETER;
    return FT_Backend().UAWrite(Handle, Data, Length);
}

FT_STATUS FT_EE_UASize(DWORD Handle, DWORD* Size) {
    if (!Size) return FT_INVALID_PARAMETER;
    return FT_Backend().UASize(Handle, *Size);
}

FT_STATUS FT_GetLatencyTimer(DWORD Handle, Byte* Latency) {
    if (!Latency) return FT_INVALID_PARAMETER;
    return FT_Backend().GetLatencyTimer(Handle, *Latency);
}

FT_STATUS FT_SetLatencyTimer(DWORD Handle, Byte Latency) { return FT_Backend().SetLatencyTimer(Handle, Latency); }

FT_STATUS FT_GetBitMode(DWORD Handle, Byte* Mode) {
    if (!Mode) return FT_INVALID_PARAMETER;
    return FT_Backend().GetBitMode(Handle, *Mode);
}

// Mask and Enable are passed on unexamined; which values are acceptable is left to the back-end,
// as with the latency and transfer sizes.
FT_STATUS FT_SetBitMode(DWORD Handle, Byte Mask, Byte Enable) { return FT_Backend().SetBitMode(Handle, Mask, Enable); }

FT_STATUS FT_SetUSBParameters(DWORD Handle, DWORD InTransferSize, DWORD OutTransferSize) {
    return FT_Backend().SetUSBParameters(Handle, InTransferSize, OutTransferSize);
}
