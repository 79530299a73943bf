#pragma once
// The FTDI USB transport: TUSB wraps one device of the D2XX-style calls
// (platform/usb), one method per call, each keeping the call's status and
// handing a non-zero one to the error reporter; USBSendFrame and
// USBReceiveAnswer move one frame through the current TUSB.
//
// The ninth (address) bit is the parity setting, as on a COM port: mark for
// the address byte, space for the rest.
//
// The routines let the window messages run while they wait, through the
// hooks of USBWindow, which the main window fills in at start-up; with the
// hooks empty they still work (a time-out of their own stands in for the
// main window's timer).

#include "link/comm.h"
#include "platform/core/Classes.h"
#include "platform/usb/FTD2XX.h"

#include <functional>
#include <string>
#include <vector>

class TUSB : public TObject {
public:
    TUSB();

    DWORD FT_HANDLE = 0;
    DWORD FT_Current_Baud = 0;
    Byte FT_Current_DataBits = 0;
    Byte FT_Current_StopBits = 0;
    Byte FT_Current_Parity = 0;  // 0 none, 3 mark, 4 space
    Word FT_Current_FlowControl = 0;
    bool FT_RTS_On = false, FT_DTR_On = false, FT_Event_On = false, FT_Error_On = false;
    Byte FT_XON_Value = 17, FT_XOFF_Value = 19;
    Byte FT_EVENT_Value = 0, FT_ERROR_Value = 0;
    bool FT_SetupError = false;
    DWORD FT_Modem_Status = 0;
    DWORD FT_Q_Bytes = 0;
    DWORD FT_TxQ_Bytes = 0;
    DWORD FT_Event_Status = 0;
    bool FT_Enable_Error_Report = true;
    Byte FT_LatencyRd = 0;
    std::vector<FT_DEVICE_LIST_INFO_NODE> FT_DeviceInfoList;
    char Manufacturer[FT_ManufacturerSize] = {};
    char ManufacturerID[FT_ManufacturerIdSize] = {};
    char Description[FT_DescriptionSize] = {};
    char SerialNumber[FT_SerialNumberSize] = {};
    DWORD LocID = 0;
    FT_PROGRAM_DATA EEDataBuffer;
    Byte UserData[FT_UserAreaSize] = {};
    std::int32_t FT_UA_Size = 0;
    Word WordRead = 0;
    static constexpr int BufferSize = 32;
    Byte FT_In_Buffer[BufferSize] = {};
    Byte FT_Out_Buffer[BufferSize] = {};
    std::int32_t FT_TimeOut_Count = 0;
    std::int32_t FT_All_Bytes_Received = 0;
    std::int32_t FT_IO_Status = 0;  // status of the last read or write
    DWORD FT_Device_Count = 0;
    static constexpr int DeviceStringBufferSize = 50;
    char FT_Device_String_Buffer[DeviceStringBufferSize] = {};
    std::string FT_Device_String;  // last serial number or description listed
    DWORD FT_Device_Location = 0;
    FT_DEVICE_LIST_INFO_NODE USB_Device_Info_Node;
    FT_DEVICE_PROBLEM USB_Device_Problem;
    DWORD FT_Event_Handle = 0;

    // The device-gone handling of the instrument whose TUSB this is; run by
    // the error reporter for a status that means the device went away.
    std::function<void(TUSB* Sender)> OnDeviceGone;

    // Listing.
    FT_STATUS GetFTDeviceCount();
    FT_STATUS GetFTDeviceSerialNo(DWORD DeviceIndex);
    FT_STATUS GetFTDeviceDescription(DWORD DeviceIndex);
    FT_STATUS GetFTDeviceLocation(DWORD DeviceIndex);
    // Why device DeviceIndex cannot be listed or opened, into
    // USB_Device_Problem (the status is that of the asking).
    FT_STATUS GetFTDeviceProblem(DWORD DeviceIndex);
    // Opening and closing.
    FT_STATUS Open_USB_Device();
    // At most 49 characters of the serial number are used.
    FT_STATUS Open_USB_Device_By_Serial_Number(const String& Serial_Number);
    FT_STATUS Open_USB_Device_By_Device_Description(const String& Device_Description);
    FT_STATUS Open_USB_Device_By_Device_Location(DWORD Location);
    FT_STATUS Close_USB_Device();
    // Transfer through the 32-byte buffers; a count beyond them is cut to 32.
    FT_STATUS Read_USB_Device_Buffer(int Read_Count, int& Bytes_Read);
    FT_STATUS Write_USB_Device_Buffer(int Write_Count, int& Bytes_Written);
    FT_STATUS Reset_USB_Device();
    // Line.
    FT_STATUS Set_USB_Device_BaudRate();
    FT_STATUS Set_USB_Device_BaudRate_Divisor(DWORD Divisor);
    FT_STATUS Set_USB_Device_DataCharacteristics();
    FT_STATUS Set_USB_Device_FlowControl();
    FT_STATUS Set_USB_Device_RTS();
    FT_STATUS Clr_USB_Device_RTS();
    FT_STATUS Set_USB_Device_DTR();
    FT_STATUS Clr_USB_Device_DTR();
    FT_STATUS Get_USB_Device_ModemStatus();
    FT_STATUS Set_USB_Device_Chars();
    FT_STATUS Purge_USB_Device_Out();  // the receive queue
    FT_STATUS Purge_USB_Device_In();   // the transmit queue
    FT_STATUS Set_USB_Device_TimeOuts(DWORD ReadTimeOut, DWORD WriteTimeOut);
    FT_STATUS Get_USB_Device_QueueStatus();
    FT_STATUS Set_USB_Device_Break_On();
    FT_STATUS Set_USB_Device_Break_Off();
    FT_STATUS Get_USB_Device_Status();
    FT_STATUS Set_USB_Device_Event_Notification(DWORD EventMask);
    // Fills the given 16- and 64-character buffers; type and id are not
    // returned.
    FT_STATUS USB_FT_GetDeviceInfo(DWORD DevType, DWORD ID, char* SerialBuffer, char* DescriptionBuffer);
    FT_STATUS Set_USB_Device_Reset_Pipe_Retry_Count(DWORD RetryCount);
    FT_STATUS Stop_USB_Device_InTask();
    FT_STATUS Restart_USB_Device_InTask();
    FT_STATUS Reset_USB_Port();
    FT_STATUS Cycle_USB_Port();
    FT_STATUS Create_USB_Device_List();
    FT_STATUS Get_USB_Device_List();
    FT_STATUS Get_USB_Driver_Version(DWORD& DrVersion);
    FT_STATUS Get_USB_Library_Version(DWORD& LbVersion);
    FT_STATUS Get_USB_Device_List_Detail(DWORD Index);
    // EEPROM.
    FT_STATUS USB_FT_EE_Read();
    FT_STATUS USB_FT_C_EE_Read();
    FT_STATUS USB_FT_R_EE_Read();
    FT_STATUS USB_FT_EE_Program();
    FT_STATUS USB_FT_WriteEE(DWORD WordAddr, Word WordData);  // no report
    FT_STATUS USB_FT_ReadEE(DWORD WordAddr);                   // no report
    FT_STATUS USB_FT_EraseEE();                                // no report
    FT_STATUS USB_FT_EE_UARead();
    FT_STATUS USB_FT_EE_UAWrite();
    FT_STATUS USB_FT_EE_UASize();
    FT_STATUS Get_USB_Device_LatencyTimer();
    FT_STATUS Set_USB_Device_LatencyTimer(Byte Latency);
    FT_STATUS Get_USB_Device_BitMode(Byte& BitMode);
    FT_STATUS Set_USB_Device_BitMode(Byte Mask, Byte Enable);
    FT_STATUS Set_USB_Parameters(DWORD InSize, DWORD OutSize);

    // Does nothing while reporting is off or the status is 0. Otherwise
    // switches reporting off (one report per device until it is switched on
    // again), runs OnDeviceGone for a status that means the device went
    // away, and sets the screen cursor back to the default.
    void Report_USB_Error(FT_STATUS Status);

private:
    FT_STATUS Checked(FT_STATUS s);
    FT_STATUS EERead(DWORD version);
};

// What the USB routines need of the main window.
struct TUSBWindowHooks {
    std::function<void()> ProcessMessages;  // let the window messages run once
    std::function<void()> ResetCursor;      // the screen cursor back to the default
    // The settings window's check box "Отображать обмен по USB".
    std::function<bool()> ShowExchange;
    // The first panel of the main window's lower status bar.
    std::function<void(const String&)> StatusText;
    // TimerTimeOutUSB on or off; its handler calls USBTimeOutElapsed. The
    // routines keep the 300 ms limit by the clock as well, so a wait ends
    // even when this is empty or a nested receive switched the timer off.
    std::function<void(bool)> SetTimeOutTimer;
};
extern TUSBWindowHooks USBWindow;

// The TUSB the exchange put up for the next transfer.
extern TUSB* CurrentUSB;
// Set when the wait for the first answer byte has lasted 300 ms.
extern bool USBTimeOut;
constexpr int USBTimeOutMs = 300;
constexpr int USBReadTimeOutMs = 20;  // set when a device is opened

// The handler of TimerTimeOutUSB.
void USBTimeOutElapsed();

// Sends the frame through CurrentUSB; the caller then reads its
// FT_IO_Status. A step that fails ends the send with its status in
// FT_IO_Status, so a half-sent frame is never taken for a sent one.
void USBSendFrame(const TransmitFrame& frame);
// Receives an answer through CurrentUSB: nothing (address count 0) when no
// byte came within 300 ms; else reads of up to 32 bytes in all until one
// brings nothing. Returns 0, or the status of a failed queue-status call.
int USBReceiveAnswer(AnswerRecord& answer);

// One transfer for the exchange: puts usb up as CurrentUSB, sends, and
// receives when the send went out. Status is the first failure (0 when
// none); Gone tells a device that went away (the reporter has run its
// handling) from a failure the exchange counts as a failed attempt: it
// hands Status to CheckAnswer as the port status, retries and reports.
struct TUSBTransfer {
    FT_STATUS Status = FT_OK;
    bool Gone = false;
};
TUSBTransfer USBTransfer(TUSB& usb, const TransmitFrame& frame, AnswerRecord& answer);

// The message of the device-gone handling: "Устройство <caption> отключено!".
String USBDeviceGoneText(const String& itemCaption);

// What the device search says of a device it found but cannot read: that it
// is there, the node it is reached by, and why it does not open (Status: of
// asking for the problem). Empty when it has no problem after all (it
// reads now, or this program holds it).
String USBDeviceProblemText(FT_STATUS Status, const FT_DEVICE_PROBLEM& Problem);
