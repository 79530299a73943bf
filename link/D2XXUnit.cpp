// The FTDI USB transport.
#include "link/D2XXUnit.h"

#include "platform/core/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

TUSBWindowHooks USBWindow;
// Null until the first USBTransfer puts a device up. With no device the send returns at once and
// the receive answers FT_INVALID_HANDLE.
TUSB* CurrentUSB = nullptr;
// One flag for all receives, a nested one run by the window messages included, so each receive
// clears it before it starts to wait.
bool USBTimeOut = false;

TUSB::TUSB() = default;

// Hands the status back unchanged, so callers still have to test it. The reporter runs first: by
// the time the caller sees a failure, OnDeviceGone may already have closed the device.
FT_STATUS TUSB::Checked(FT_STATUS s) {
    if (s != FT_OK) Report_USB_Error(s);
    return s;
}

void TUSB::Report_USB_Error(FT_STATUS Status) {
    // A status that arrives while reporting is off is dropped without any callback, so a row of
    // failing calls is handled once. USBSendFrame switches reporting on again for each send.
    if (!FT_Enable_Error_Report || Status == FT_OK) return;
    // Off first: the handling closes the device, and that must not report.
    FT_Enable_Error_Report = false;
    // This runs inside the failing call, and callers go on using the object afterwards:
    // USBSendFrame still stores the status in it. The handler may close the device but must not
    // delete the TUSB.
    if (FT_DeviceGone(Status) && OnDeviceGone) OnDeviceGone(this);
    if (USBWindow.ResetCursor) USBWindow.ResetCursor();
}

// ------------------------------------------------------------------ listing

FT_STATUS TUSB::GetFTDeviceCount() {
    // With FT_LIST_NUMBER_ONLY the first argument is the place for the count, not an index as in
    // the listing calls below.
    return Checked(FT_ListDevices(&FT_Device_Count, FT_LIST_NUMBER_ONLY));
}

FT_STATUS TUSB::GetFTDeviceSerialNo(DWORD DeviceIndex) {
    // SerialNumber is also the array EERead hands out for the serial number in the EEPROM, so a
    // listing and an EEPROM read overwrite each other's text.
    const FT_STATUS s = FT_ListDevices(DeviceIndex, SerialNumber, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER);
    // Copied on success only: after a failed call the string is still that of the last good
    // listing.
    if (s == FT_OK) FT_Device_String = SerialNumber;
    return Checked(s);
}

FT_STATUS TUSB::GetFTDeviceDescription(DWORD DeviceIndex) {
    const FT_STATUS s = FT_ListDevices(DeviceIndex, Description, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION);
    // The same string receives serial numbers, so take it before the next listing call of either
    // kind.
    if (s == FT_OK) FT_Device_String = Description;
    return Checked(s);
}

FT_STATUS TUSB::GetFTDeviceProblem(DWORD DeviceIndex) {
    return Checked(FT_GetDeviceProblem(DeviceIndex, &USB_Device_Problem));
}

FT_STATUS TUSB::GetFTDeviceLocation(DWORD DeviceIndex) {
    const FT_STATUS s = FT_ListDevices(DeviceIndex, &LocID, FT_LIST_BY_INDEX | FT_OPEN_BY_LOCATION);
    // LocID is the target of the call itself; FT_Device_Location changes only when the call
    // succeeded.
    if (s == FT_OK) FT_Device_Location = LocID;
    return Checked(s);
}

// ------------------------------------------------------------------ open and close

FT_STATUS TUSB::Open_USB_Device() {
    // Index 0 is the first device of the list. With several connected, one of the calls below
    // picks a certain one.
    return Checked(FT_Open(0, &FT_HANDLE));
}

namespace {

void CopyOpenArgument(char* buffer, const String& text) {
    // The byte array needs a name of its own: it must stay alive while FT_CopyText reads through
    // the pointer into it.
    const QByteArray bytes = text.toLatin1();
    FT_CopyText(buffer, TUSB::DeviceStringBufferSize, bytes.constData());
}

}  // namespace

FT_STATUS TUSB::Open_USB_Device_By_Serial_Number(const String& Serial_Number) {
    CopyOpenArgument(FT_Device_String_Buffer, Serial_Number);
    return Checked(FT_OpenEx(FT_Device_String_Buffer, FT_OPEN_BY_SERIAL_NUMBER, &FT_HANDLE));
}

FT_STATUS TUSB::Open_USB_Device_By_Device_Description(const String& Device_Description) {
    CopyOpenArgument(FT_Device_String_Buffer, Device_Description);
    return Checked(FT_OpenEx(FT_Device_String_Buffer, FT_OPEN_BY_DESCRIPTION, &FT_HANDLE));
}

FT_STATUS TUSB::Open_USB_Device_By_Device_Location(DWORD Location) {
    return Checked(FT_OpenEx(Location, FT_OPEN_BY_LOCATION, &FT_HANDLE));
}

FT_STATUS TUSB::Close_USB_Device() {
    return Checked(FT_Close(FT_HANDLE));
}

// ------------------------------------------------------------------ transfer

FT_STATUS TUSB::Read_USB_Device_Buffer(int Read_Count, int& Bytes_Read) {
    // A negative count becomes 0 before the cast; cast directly, -1 would turn into a huge
    // unsigned number.
    const DWORD count = static_cast<DWORD>(std::clamp(Read_Count, 0, BufferSize));
    DWORD got = 0;
    const FT_STATUS s = FT_Read(FT_HANDLE, FT_In_Buffer, count, &got);
    // Held to the count asked for, because USBReceiveAnswer copies this many bytes out of
    // FT_In_Buffer without a check of its own.
    Bytes_Read = static_cast<int>(std::min<DWORD>(got, count));
    // Stored before Checked runs, so OnDeviceGone already finds the status of this read in the
    // field.
    FT_IO_Status = static_cast<std::int32_t>(s);
    return Checked(s);
}

FT_STATUS TUSB::Write_USB_Device_Buffer(int Write_Count, int& Bytes_Written) {
    const DWORD count = static_cast<DWORD>(std::clamp(Write_Count, 0, BufferSize));
    DWORD written = 0;
    const FT_STATUS s = FT_Write(FT_HANDLE, FT_Out_Buffer, count, &written);
    // An OK status alone does not prove that all bytes went out, which is why USBSendFrame
    // compares this number with what it asked for.
    Bytes_Written = static_cast<int>(written);
    FT_IO_Status = static_cast<std::int32_t>(s);
    return Checked(s);
}

FT_STATUS TUSB::Reset_USB_Device() { return Checked(FT_ResetDevice(FT_HANDLE)); }

// ------------------------------------------------------------------ line

FT_STATUS TUSB::Set_USB_Device_BaudRate() { return Checked(FT_SetBaudRate(FT_HANDLE, FT_Current_Baud)); }

FT_STATUS TUSB::Set_USB_Device_BaudRate_Divisor(DWORD Divisor) {
    // The cast keeps the low 16 bits only, so a divisor above 65535 would lose its upper part.
    return Checked(FT_SetDivisor(FT_HANDLE, static_cast<Word>(Divisor)));
}

FT_STATUS TUSB::Set_USB_Device_DataCharacteristics() {
    // The three values go to the driver as one setting. USBSendFrame changes only the parity, so
    // data bits and stop bits must already hold the right values before a transfer.
    return Checked(FT_SetDataCharacteristics(FT_HANDLE, FT_Current_DataBits, FT_Current_StopBits, FT_Current_Parity));
}

FT_STATUS TUSB::Set_USB_Device_FlowControl() {
    return Checked(FT_SetFlowControl(FT_HANDLE, FT_Current_FlowControl, FT_XON_Value, FT_XOFF_Value));
}

FT_STATUS TUSB::Set_USB_Device_RTS() { return Checked(FT_SetRts(FT_HANDLE)); }
FT_STATUS TUSB::Clr_USB_Device_RTS() { return Checked(FT_ClrRts(FT_HANDLE)); }
FT_STATUS TUSB::Set_USB_Device_DTR() { return Checked(FT_SetDtr(FT_HANDLE)); }
FT_STATUS TUSB::Clr_USB_Device_DTR() { return Checked(FT_ClrDtr(FT_HANDLE)); }

FT_STATUS TUSB::Get_USB_Device_ModemStatus() { return Checked(FT_GetModemStatus(FT_HANDLE, &FT_Modem_Status)); }

FT_STATUS TUSB::Set_USB_Device_Chars() {
    return Checked(FT_SetChars(FT_HANDLE, FT_EVENT_Value, FT_Event_On ? 1 : 0, FT_ERROR_Value, FT_Error_On ? 1 : 0));
}

FT_STATUS TUSB::Purge_USB_Device_Out() { return Checked(FT_Purge(FT_HANDLE, FT_PURGE_RX)); }
FT_STATUS TUSB::Purge_USB_Device_In() { return Checked(FT_Purge(FT_HANDLE, FT_PURGE_TX)); }

FT_STATUS TUSB::Set_USB_Device_TimeOuts(DWORD ReadTimeOut, DWORD WriteTimeOut) {
    return Checked(FT_SetTimeouts(FT_HANDLE, ReadTimeOut, WriteTimeOut));
}

FT_STATUS TUSB::Get_USB_Device_QueueStatus() { return Checked(FT_GetQueueStatus(FT_HANDLE, &FT_Q_Bytes)); }
FT_STATUS TUSB::Set_USB_Device_Break_On() { return Checked(FT_SetBreakOn(FT_HANDLE)); }
FT_STATUS TUSB::Set_USB_Device_Break_Off() { return Checked(FT_SetBreakOff(FT_HANDLE)); }

FT_STATUS TUSB::Get_USB_Device_Status() {
    // Also overwrites FT_Q_Bytes, the field USBReceiveAnswer polls through the queue status call.
    return Checked(FT_GetStatus(FT_HANDLE, &FT_Q_Bytes, &FT_TxQ_Bytes, &FT_Event_Status));
}

FT_STATUS TUSB::Set_USB_Device_Event_Notification(DWORD EventMask) {
    return Checked(FT_SetEventNotification(FT_HANDLE, EventMask, FT_Event_Handle));
}

FT_STATUS TUSB::USB_FT_GetDeviceInfo(DWORD DevType, DWORD ID, char* SerialBuffer, char* DescriptionBuffer) {
    return Checked(FT_GetDeviceInfo(FT_HANDLE, &DevType, &ID, SerialBuffer, DescriptionBuffer));
}

FT_STATUS TUSB::Set_USB_Device_Reset_Pipe_Retry_Count(DWORD RetryCount) {
    return Checked(FT_SetResetPipeRetryCount(FT_HANDLE, RetryCount));
}

FT_STATUS TUSB::Stop_USB_Device_InTask() { return Checked(FT_StopInTask(FT_HANDLE)); }
FT_STATUS TUSB::Restart_USB_Device_InTask() { return Checked(FT_RestartInTask(FT_HANDLE)); }
FT_STATUS TUSB::Reset_USB_Port() { return Checked(FT_ResetPort(FT_HANDLE)); }
FT_STATUS TUSB::Cycle_USB_Port() { return Checked(FT_CyclePort(FT_HANDLE)); }

FT_STATUS TUSB::Create_USB_Device_List() { return Checked(FT_CreateDeviceInfoList(&FT_Device_Count)); }

FT_STATUS TUSB::Get_USB_Device_List() {
    // Sized by FT_Device_Count, so Create_USB_Device_List or GetFTDeviceCount has to run first.
    // The old entries are gone even when the call below fails; default nodes stand in their place.
    FT_DeviceInfoList.assign(FT_Device_Count, FT_DEVICE_LIST_INFO_NODE());
    // No devices counts as success, and the driver is not handed the data pointer of an empty
    // vector.
    if (FT_DeviceInfoList.empty()) return FT_OK;
    DWORD n = FT_Device_Count;
    const FT_STATUS s = FT_GetDeviceInfoList(FT_DeviceInfoList.data(), &n);
    // The driver may fill fewer nodes than were counted: with a count of 3 and n back as 2, the
    // last, still default, node is cut off.
    if (s == FT_OK) FT_DeviceInfoList.resize(n);
    return Checked(s);
}

FT_STATUS TUSB::Get_USB_Driver_Version(DWORD& DrVersion) { return Checked(FT_GetDriverVersion(FT_HANDLE, &DrVersion)); }
FT_STATUS TUSB::Get_USB_Library_Version(DWORD& LbVersion) { return Checked(FT_GetLibraryVersion(&LbVersion)); }

FT_STATUS TUSB::Get_USB_Device_List_Detail(DWORD Index) {
    // Cleared first, so that the details of a device asked for earlier do not remain after a
    // failure.
    USB_Device_Info_Node = FT_DEVICE_LIST_INFO_NODE();
    return Checked(FT_GetDeviceInfoDetail(Index, USB_Device_Info_Node));
}

// ------------------------------------------------------------------ EEPROM

FT_STATUS TUSB::EERead(DWORD version) {
    // Starts from an empty structure, so changes a caller made to EEDataBuffer before the read are
    // lost.
    EEDataBuffer = FT_PROGRAM_DATA();
    EEDataBuffer.Signature1 = 0;
    // The library expects this pair of signatures in the header of the structure; the version
    // after it tells which chip family's fields the structure carries.
    EEDataBuffer.Signature2 = 0xFFFFFFFF;
    EEDataBuffer.Version = version;
    // The four texts are pointers to arrays of this object. A copy of EEDataBuffer shares them and
    // must not outlive the TUSB.
    EEDataBuffer.Manufacturer = Manufacturer;
    EEDataBuffer.ManufacturerId = ManufacturerID;
    EEDataBuffer.Description = Description;
    EEDataBuffer.SerialNumber = SerialNumber;
    return Checked(FT_EE_Read(FT_HANDLE, &EEDataBuffer));
}

FT_STATUS TUSB::USB_FT_EE_Read() { return EERead(0); }
FT_STATUS TUSB::USB_FT_C_EE_Read() { return EERead(1); }
FT_STATUS TUSB::USB_FT_R_EE_Read() { return EERead(2); }
// Writes EEDataBuffer as it stands. EERead is what sets the signatures and the text pointers, so
// the order is read, change the fields, then program.
FT_STATUS TUSB::USB_FT_EE_Program() { return Checked(FT_EE_Program(FT_HANDLE, &EEDataBuffer)); }

// These three go round Checked: a device that goes away here does not start OnDeviceGone, and the
// returned status is the only sign.
FT_STATUS TUSB::USB_FT_WriteEE(DWORD WordAddr, Word WordData) { return FT_WriteEE(FT_HANDLE, WordAddr, WordData); }
FT_STATUS TUSB::USB_FT_ReadEE(DWORD WordAddr) { return FT_ReadEE(FT_HANDLE, WordAddr, &WordRead); }
FT_STATUS TUSB::USB_FT_EraseEE() { return FT_EraseEE(FT_HANDLE); }

FT_STATUS TUSB::USB_FT_EE_UARead() {
    DWORD read = 0;
    const FT_STATUS s = FT_EE_UARead(FT_HANDLE, UserData, sizeof UserData, &read);
    // Stored whatever the status. Since read starts at 0, a call that fails without setting it
    // leaves size 0, and a write after that would send no bytes.
    FT_UA_Size = static_cast<std::int32_t>(std::min<DWORD>(read, sizeof UserData));
    return Checked(s);
}

FT_STATUS TUSB::USB_FT_EE_UAWrite() {
    // The size is a field anyone may set; never more than the buffer holds.
    const DWORD n = static_cast<DWORD>(std::clamp<std::int32_t>(FT_UA_Size, 0, sizeof UserData));
    return Checked(FT_EE_UAWrite(FT_HANDLE, UserData, n));
}

FT_STATUS TUSB::USB_FT_EE_UASize() {
    DWORD size = 0;
    const FT_STATUS s = FT_EE_UASize(FT_HANDLE, &size);
    // The size the device tells is kept uncut and may exceed UserData; USB_FT_EE_UAWrite does the
    // limiting.
    if (s == FT_OK) FT_UA_Size = static_cast<std::int32_t>(size);
    return Checked(s);
}

FT_STATUS TUSB::Get_USB_Device_LatencyTimer() { return Checked(FT_GetLatencyTimer(FT_HANDLE, &FT_LatencyRd)); }
FT_STATUS TUSB::Set_USB_Device_LatencyTimer(Byte Latency) { return Checked(FT_SetLatencyTimer(FT_HANDLE, Latency)); }
FT_STATUS TUSB::Get_USB_Device_BitMode(Byte& BitMode) { return Checked(FT_GetBitMode(FT_HANDLE, &BitMode)); }

FT_STATUS TUSB::Set_USB_Device_BitMode(Byte Mask, Byte Enable) {
    return Checked(FT_SetBitMode(FT_HANDLE, Mask, Enable));
}

FT_STATUS TUSB::Set_USB_Parameters(DWORD InSize, DWORD OutSize) {
    return Checked(FT_SetUSBParameters(FT_HANDLE, InSize, OutSize));
}

// ------------------------------------------------------------------ routines

namespace {

// A handler run from here may do a whole exchange of its own. For that reason USBSendFrame works
// from a copy of the frame, and both routines hold on to their own usb pointer.
void LetMessagesRun() {
    if (USBWindow.ProcessMessages) USBWindow.ProcessMessages();
}

void ShowStatus(const String& text) {
    // The check box is asked on each call, so a change during an exchange takes effect with the
    // next text.
    if (USBWindow.StatusText && USBWindow.ShowExchange && USBWindow.ShowExchange()) USBWindow.StatusText(text);
}

void ClearStatus() {
    // Not tied to ShowExchange: the box may be unticked during a wait, and the text already shown
    // still has to go.
    if (USBWindow.StatusText) USBWindow.StatusText(String());
}

void TimeOutTimer(bool on) {
    if (USBWindow.SetTimeOutTimer) USBWindow.SetTimeOutTimer(on);
}

}  // namespace

void USBTimeOutElapsed() {
    // Only sets the flag. The wait loop in USBReceiveAnswer acts on it after the message call in
    // which this ran.
    USBTimeOut = true;
}

void USBSendFrame(const TransmitFrame& frame) {
    TUSB* usb = CurrentUSB;
    if (!usb) return;
    // Done even for a frame that is not ready, so each send allows one new report.
    usb->FT_Enable_Error_Report = true;
    if (!frame.Ready) return;
    // Reset, purge and line settings do not touch FT_IO_Status themselves, so the status is put
    // there here. True means failure, which lets the chain below stop at the first step that
    // fails.
    auto failed = [usb](FT_STATUS s) {
        if (s == FT_OK) return false;
        usb->FT_IO_Status = static_cast<std::int32_t>(s);
        return true;
    };
    // Both queues are emptied before the send; otherwise bytes left from an earlier exchange would
    // be read as the start of this answer.
    if (failed(usb->Reset_USB_Device()) || failed(usb->Purge_USB_Device_Out()) || failed(usb->Purge_USB_Device_In()))
        return;
    // The mark bit has to be set before the address byte is written, since it is what tells that
    // byte from the data.
    usb->FT_Current_Parity = FT_PARITY_MARK;
    if (failed(usb->Set_USB_Device_DataCharacteristics())) return;
    Sleep(1);
    usb->FT_Out_Buffer[0] = frame.Address;
    int written = 0;
    if (failed(usb->Write_USB_Device_Buffer(1, written))) return;
    // A short write can come with an OK status. Without this FT_IO_Status would stay 0 and
    // USBTransfer would go on to wait for an answer.
    if (written != 1) {
        failed(FT_OTHER_ERROR);
        return;
    }
    // Gives the address byte time to leave: if the parity changed too early, the byte could go out
    // with the space bit.
    Sleep(1);
    usb->FT_Current_Parity = FT_PARITY_SPACE;
    if (failed(usb->Set_USB_Device_DataCharacteristics())) return;
    Sleep(1);
    // The frame is taken before the window messages run: a handler that
    // builds the next request meanwhile must not change the bytes that follow
    // this address byte. The command set's frames fit the buffer at once; a
    // longer frame goes out in pieces rather than past the buffer's end.
    const int length = std::min<int>(frame.Length, sizeof frame.Block);
    Byte block[sizeof frame.Block];
    std::memcpy(block, frame.Block, static_cast<std::size_t>(length));
    std::memcpy(usb->FT_Out_Buffer, block, static_cast<std::size_t>(std::min(length, TUSB::BufferSize)));
    LetMessagesRun();
    // A length of 40 would go out as 32 and 8 bytes. With length 0 the loop does not run and only
    // the address byte is sent.
    for (int at = 0; at < length; at += TUSB::BufferSize) {
        const int n = std::min(length - at, TUSB::BufferSize);
        // Again from the taken copy: an exchange run by the messages may have
        // used this object's buffer.
        std::memcpy(usb->FT_Out_Buffer, block + at, static_cast<std::size_t>(n));
        if (failed(usb->Write_USB_Device_Buffer(n, written))) return;
        if (written != n) {
            failed(FT_OTHER_ERROR);
            return;
        }
    }
    // The parity stays space: the next send sets mark again.
}

int USBReceiveAnswer(AnswerRecord& answer) {
    // Cleared first, so each early return leaves an empty answer. The old bytes stay in Body, so a
    // reader must go by the counts.
    answer.AddressCount = 0;
    answer.BodyCount = 0;
    TUSB* usb = CurrentUSB;
    if (!usb) return FT_INVALID_HANDLE;
    ShowStatus(QStringLiteral("Ожидание данных..."));
    // A flag left set by an earlier wait would end this one on its first pass with an empty queue.
    USBTimeOut = false;
    TimeOutTimer(true);
    const std::uint64_t start = GetTickCount64();
    for (;;) {
        LetMessagesRun();
        const FT_STATUS s = usb->Get_USB_Device_QueueStatus();
        if (s != FT_OK) {
            TimeOutTimer(false);
            ClearStatus();
            // This status does not get into FT_IO_Status, so the return value carries it to
            // USBTransfer.
            return static_cast<int>(s);
        }
        // Looked at before the time limit: a byte that came while a slow message handler ran is
        // still taken, even if the 300 ms are over.
        if (usb->FT_Q_Bytes > 0) break;
        // The clock keeps the limit too: the window's timer and the flag are
        // shared, and a receive run by the messages in between (an exchange
        // with the other instrument) switches the timer off when it ends.
        if (GetTickCount64() - start >= static_cast<std::uint64_t>(USBTimeOutMs)) USBTimeOut = true;
        if (USBTimeOut) {
            TimeOutTimer(false);
            ClearStatus();
            // Silence is not a port failure. CheckAnswer recognises it by the address count of 0.
            return 0;
        }
    }
    TimeOutTimer(false);
    // At most 32 bytes in all: each read asks only for what is still room.
    Byte all[TUSB::BufferSize];
    int total = 0;
    for (;;) {
        LetMessagesRun();
        int got = 0;
        // After 9 bytes the next read asks for 23. A read that fails without bringing bytes ends
        // the loop, and its status stays in FT_IO_Status for USBTransfer.
        usb->Read_USB_Device_Buffer(TUSB::BufferSize - total, got);
        std::memcpy(all + total, usb->FT_In_Buffer, static_cast<std::size_t>(got));
        total += got;
        ShowStatus(QStringLiteral("Байт принято = ") + QString::number(total));
        if (total >= TUSB::BufferSize || got == 0) break;
    }
    if (total > 0) {
        // Of 9 bytes received, the first is the address and 8 are the body. A single byte gives a
        // body count of 0.
        answer.Address = all[0];
        answer.AddressCount = 1;
        answer.BodyCount = static_cast<Byte>(total - 1);
        std::memcpy(answer.Body, all + 1, static_cast<std::size_t>(total - 1));
    }
    return 0;
}

TUSBTransfer USBTransfer(TUSB& usb, const TransmitFrame& frame, AnswerRecord& answer) {
    CurrentUSB = &usb;
    // USBSendFrame returns nothing, so this field alone tells how the send went; an old failure
    // left in it would suppress the receive.
    usb.FT_IO_Status = 0;
    // Needed here as well: after a failed send USBReceiveAnswer is not called, and the previous
    // answer would otherwise remain.
    answer.AddressCount = 0;
    answer.BodyCount = 0;
    TUSBTransfer t;
    USBSendFrame(frame);
    if (usb.FT_IO_Status == 0) {
        const int r = USBReceiveAnswer(answer);
        // A failed read is found in FT_IO_Status while r is 0; a failed queue status is found only
        // in r. The field goes first, and r counts when it is 0.
        t.Status = usb.FT_IO_Status != 0 ? static_cast<FT_STATUS>(usb.FT_IO_Status) : static_cast<FT_STATUS>(r);
    } else {
        t.Status = static_cast<FT_STATUS>(usb.FT_IO_Status);
    }
    t.Gone = FT_DeviceGone(t.Status);
    return t;
}

String USBDeviceGoneText(const String& itemCaption) {
    return QStringLiteral("Устройство ") + itemCaption + QStringLiteral(" отключено!");
}

String USBDeviceProblemText(FT_STATUS Status, const FT_DEVICE_PROBLEM& Problem) {
    const String found = QStringLiteral("Найдено устройство USB");
    if (Status != FT_OK) return found + QStringLiteral(", но открыть его нельзя (причина неизвестна).");
    if (Problem.Error == 0) return String();
    const String node = QString::fromLocal8Bit(Problem.Path);
    // The upper 16 bits and the lower 16 bits as four hex digits each: 0x04036001 becomes
    // "0403:6001".
    const String id = QStringLiteral("%1:%2")
                          .arg(Problem.ID >> 16, 4, 16, QChar(u'0'))
                          .arg(Problem.ID & 0xFFFF, 4, 16, QChar(u'0'));
    String s = found + u' ' + id + QStringLiteral(" (") + node + QStringLiteral("), но открыть его нельзя: ");
    // The error is an errno value. Causes the user can act on have their own text; the rest get
    // the system's text with the number.
    switch (Problem.Error) {
        case EACCES:
        case EPERM:
            return s + QStringLiteral("нет прав на ") + node +
                   QStringLiteral(" (нужно правило udev или группа с доступом к /dev/bus/usb).");
        case EBUSY:
            return s + QStringLiteral("его заняла другая программа.");
        case ENODEV:
        case ENOENT:
            return s + QStringLiteral("оно уже отключено.");
        case EIO:
            return s + QStringLiteral("оно не отвечает.");
        default:
            return s + QString::fromLocal8Bit(std::strerror(Problem.Error)) + QStringLiteral(" (код ") +
                   QString::number(Problem.Error) + QStringLiteral(").");
    }
}
