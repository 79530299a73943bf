#pragma once
// The instrument link's frame and serial transport.
//
// Frame: a request record becomes an address byte plus blocks of at most 15
// bytes, each followed by its check byte (an inverted CRC-7 with a parity
// bit); the same block rule cuts an answer, and the block checks here verify
// it.
//
// Transport: TDataComm opens a COM port for an instrument and moves one frame
// over it. The ninth (address) bit is the parity slot: mark parity for the
// address byte, space parity for the rest. One current-handle cell serves
// both instruments; the caller puts the instrument's handle into it before
// every call and copies it back after ReopenPort.
//
// A failing port step shows its message through OnMessage and then raises the
// silent abort (EAbort). Whatever way SendFrame or ReceiveAnswer ends, the
// port is left in mark parity with RTS raised, so that the next address byte
// goes out right.

#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class TSerialPort;

// ------------------------------------------------------------------ frame

constexpr Byte HostAddressValue = 0;  // the computer's own address
constexpr Byte CalibratorAddress = 251;
constexpr Byte RequestTypeByte = 0x44;
constexpr int MaxRequestN = 44;

// The request the exchange fills in; persistent, so that data bytes a
// command does not set keep what an earlier request put there.
struct RequestRecord {
    Byte Bytes[46] = {};
    Byte Address() const { return Bytes[0]; }
    Byte N() const { return Bytes[1]; }
    Byte Command() const { return Bytes[4]; }
    Byte* Data() { return Bytes + 5; }
    const Byte* Data() const { return Bytes + 5; }
};

struct TransmitFrame {
    Byte Address = 0;
    Byte Block[48] = {};  // three 16-byte slots
    Byte Length = 0;      // bytes to send after the address byte
    bool Ready = false;
};

struct AnswerRecord {
    static constexpr int BodySize = 33;
    Byte AddressCount = 0;  // 1 when the answer's address byte came
    Byte Address = 0;
    Byte BodyCount = 0;
    Byte Body[BodySize] = {};
    Byte N() const { return Body[0]; }
};

// N of a command code: the bytes after N in the request (3 + data bytes).
// 0 for a code outside the table: such a request is neither built nor sent.
Byte RequestLength(Byte code);

// Fills bytes 0..4 of the record (address, N, type, source, code) and leaves
// the data bytes as they are. False, with the record untouched, for a code
// without N.
bool SetRequestHeader(RequestRecord& record, Byte destination, Byte code);

// Check byte of a block of k bytes (k = 1..15).
Byte BlockCheckByte(const Byte* block, int k);

// Builds the frame of the record. A record whose N is outside 1..44 builds
// nothing: the frame stays not ready with length 0.
void BuildFrame(const RequestRecord& record, TransmitFrame& frame);

// Body count an answer must have by its own N: N + 2, +1 when N > 14, +1
// more when N > 29.
int ExpectedBodyCount(const AnswerRecord& answer);
// Check bytes of the answer's blocks; a block the body does not reach is
// right by definition.
bool Block0CheckOk(const AnswerRecord& answer);
bool Block1CheckOk(const AnswerRecord& answer);
bool Block2CheckOk(const AnswerRecord& answer);

// "XX " per byte, upper-case: the exchange monitor's lines.
String SendLine(const TransmitFrame& frame);
String ReceiveLine(const AnswerRecord& answer);

// -------------------------------------------------------------- transport

using THandle = std::intptr_t;
constexpr THandle INVALID_HANDLE_VALUE = -1;

class TDataComm {
public:
    TDataComm();
    ~TDataComm();
    TDataComm(const TDataComm&) = delete;
    TDataComm& operator=(const TDataComm&) = delete;

    // The cell: -1 means no port.
    THandle CurrentHandle() const { return FCurrentHandle; }
    void SetCurrentHandle(THandle h) { FCurrentHandle = h; }

    // Outcome of the last open: "отсутствует", "занят", "Error=<errno>" or
    // "готов" (the link is ready).
    const String& PortStatus() const { return FPortStatus; }
    // A new status; Problem says which device failed and why (the status
    // texts alone do not), empty for a port that opened.
    void SetPortStatus(const String& s, const String& Problem = String());
    const String& PortProblem() const { return FPortProblem; }

    // Opens port n ("COM"n through the port table) into the current cell.
    // False only when the port cannot be opened; a configuration step that
    // fails shows its message, closes the port, leaves -1 in the cell and
    // raises the silent abort.
    bool OpenPort(Byte n);
    // Closes the port of the cell (if any), then opens port n; n = 0 selects
    // no port.
    bool ReopenPort(Byte n);
    // Sends the frame on the port of the cell; a frame that is not ready
    // sends nothing.
    void SendFrame(const TransmitFrame& frame);
    // Receives an answer: the address byte within 200 ms of the start, the
    // body until the queue is found empty after 50 ms from the same start.
    // Bytes beyond the body's 33 are read and dropped. Returns 0, or the
    // error word (CE_ bits) of a line error other than parity, which ends
    // the reception at once: the exchange counts it as a failed attempt.
    int ReceiveAnswer(AnswerRecord& answer);

    // The port behind a handle, or nullptr.
    TSerialPort* Port(THandle h) const;

    // Error dialog of a failing step (empty: written to stderr).
    std::function<void(const String&)> OnMessage;
    // Fired when the port status text changes (the status bar reads it).
    std::function<void(const String&)> OnPortStatusChange;
    // Device path of port n; empty when n names no device. Defaults to the
    // port table over the settings file (ComPorts.h).
    std::function<String(int)> OnPortPath;
    // Makes the port object; tests put a failing one in its place.
    std::function<std::unique_ptr<TSerialPort>()> OnCreatePort;

    static constexpr int BaudRate = 57600;
    static constexpr int FirstByteLimitMs = 200;
    static constexpr int AnswerLimitMs = 50;

private:
    THandle FCurrentHandle = INVALID_HANDLE_VALUE;
    String FPortStatus;
    String FPortProblem;
    THandle FNextHandle = 1;
    std::map<THandle, std::unique_ptr<TSerialPort>> FPorts;

    TSerialPort& CurrentPort(const char16_t* failText);
    [[noreturn]] void Fail(const String& text);
    void ShowMessage(const String& text);
    void ClosePort(THandle h);
};

// The one instance the program creates at start-up (after the main window).
extern TDataComm* DataComm;
