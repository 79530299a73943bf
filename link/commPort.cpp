// The serial half of the link: opening a COM port for an instrument and
// moving one frame over it with the ninth bit made by the parity setting.
#include "link/ComPorts.h"
#include "link/comm.h"

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

TDataComm* DataComm = nullptr;

namespace {

using SteadyClock = std::chrono::steady_clock;

int ElapsedMs(SteadyClock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

// Command 6 rewrites the meter's settings; the meter needs longer before RTS
// drops (the longer pause of the original's NT family, which this is).
constexpr Byte SetParametersCode = 6;

}  // namespace

TDataComm::TDataComm() : FPortStatus(QStringLiteral("отсутствует")) {
    OnPortPath = [](int n) { return ComPortDevice(n); };
    OnCreatePort = [] { return std::make_unique<TSerialPort>(); };
}

TDataComm::~TDataComm() = default;

void TDataComm::SetPortStatus(const String& s, const String& Problem) {
    FPortProblem = Problem;
    if (s == FPortStatus) return;
    FPortStatus = s;
    if (OnPortStatusChange) OnPortStatusChange(FPortStatus);
}

void TDataComm::ShowMessage(const String& text) {
    if (OnMessage) {
        OnMessage(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void TDataComm::Fail(const String& text) {
    ShowMessage(text);
    throw EAbort();
}

TSerialPort* TDataComm::Port(THandle h) const {
    const auto it = FPorts.find(h);
    return it == FPorts.end() ? nullptr : it->second.get();
}

void TDataComm::ClosePort(THandle h) {
    FPorts.erase(h);
}

TSerialPort& TDataComm::CurrentPort(const char16_t* failText) {
    TSerialPort* port = Port(FCurrentHandle);
    // A call on no port fails like a write on an invalid handle would.
    if (!port) Fail(String::fromUtf16(failText));
    return *port;
}

bool TDataComm::OpenPort(Byte n) {
    FCurrentHandle = INVALID_HANDLE_VALUE;
    const String path = n == 0 || !OnPortPath ? String() : OnPortPath(n);
    std::unique_ptr<TSerialPort> port = OnCreatePort();
    const int err = path.isEmpty() ? ENOENT : port->Open(path);
    if (err != 0) {
        // No port chosen is no problem to explain.
        TSerialOpenFailure failure = port->LastOpenFailure();
        failure.Error = err;
        bool heldHere = false;
        for (const auto& [h, open] : FPorts)
            heldHere = heldHere || open->DevicePath() == failure.Path;
        const String problem = n == 0 ? String() : PortProblemText(n, path, failure, err == EBUSY && heldHere);
        // EIO: the device node is there but no port hardware answers behind
        // it (a /dev/ttyS without a UART), which is a missing port to the
        // operator, as it would be on a machine that has no such port.
        if (err == ENOENT || err == ENODEV || err == ENXIO || err == EIO)
            SetPortStatus(QStringLiteral("отсутствует"), problem);
        else if (err == EBUSY)
            SetPortStatus(QStringLiteral("занят"), problem);
        else
            SetPortStatus(Format(QStringLiteral("Error=%d"), {err}), problem);
        return false;
    }
    // Timeouts, queue sizes and the event mask have no counterpart here: the
    // reception below waits with its own limits, and draining replaces the
    // transmitter-empty event. What remains is the line itself.
    if (port->Configure(BaudRate, spMark) != 0) {
        // The handle is not kept: the caller's copy of the cell is skipped by
        // the abort, so a kept handle could never be closed.
        port->Close();
        Fail(QStringLiteral("Порт не настроен"));
    }
    if (port->SetRTS(true) != 0) ShowMessage(QStringLiteral("Ошибка установки RTS"));
    const THandle h = FNextHandle++;
    FPorts[h] = std::move(port);
    FCurrentHandle = h;
    SetPortStatus(QStringLiteral("готов"));
    return true;
}

bool TDataComm::ReopenPort(Byte n) {
    if (FCurrentHandle != INVALID_HANDLE_VALUE) {
        ClosePort(FCurrentHandle);
        FCurrentHandle = INVALID_HANDLE_VALUE;
    }
    return OpenPort(n);
}

namespace {

// Leaves the line ready for the next address byte however the exchange ends:
// mark parity and RTS raised. Used on the failure paths, where the step's own
// message is what the operator must see.
void RestoreLine(TSerialPort& port) {
    port.SetParity(spMark);
    port.SetRTS(true);
}

}  // namespace

void TDataComm::SendFrame(const TransmitFrame& frame) {
    if (!frame.Ready || frame.Length == 0) return;
    TSerialPort& port = CurrentPort(u"Ошибка передачи");
    auto fail = [&](const char16_t* text) {
        RestoreLine(port);
        Fail(String::fromUtf16(text));
    };
    port.PurgeInput();  // a failure here only leaves stale bytes, which the checks catch
    // Line errors of bytes that were never this exchange's are dropped with
    // them; a failure to read them shows in the reception's own reading.
    unsigned stale = 0;
    port.LineErrors(stale);
    // Mark parity for the address byte is set here rather than assumed, so
    // that one interrupted exchange cannot spoil every later one.
    if (port.SetParity(spMark) != 0) fail(u"Не установлен Маркер (1)");
    if (port.Write(&frame.Address, 1) != 0) fail(u"Ошибка передачи");
    if (port.Drain() != 0) fail(u"Ошибка ожидания");
    Sleep(1);
    if (port.SetParity(spSpace) != 0) fail(u"Не установлен Пробел (0)");
    if (port.SetRTS(true) != 0) fail(u"Ошибка установки RTS");
    if (port.Write(frame.Block, frame.Length) != 0) fail(u"Ошибка передачи");
    if (port.Drain() != 0) fail(u"Ошибка ожидания");
    Sleep(frame.Length > 3 && frame.Block[3] == SetParametersCode ? 15 : 1);
    if (port.SetRTS(false) != 0) fail(u"Ошибка сброса RST");
}

int TDataComm::ReceiveAnswer(AnswerRecord& answer) {
    answer.AddressCount = 0;
    answer.BodyCount = 0;
    // Without a port the first step, reading the line status, is what fails.
    TSerialPort& port = CurrentPort(u"Ошибка чтения статуса");
    auto fail = [&](const char16_t* text) {
        RestoreLine(port);
        Fail(String::fromUtf16(text));
    };
    const SteadyClock::time_point start = SteadyClock::now();
    bool first = false;
    Byte scratch[64];
    unsigned lineError = 0;
    for (;;) {
        // The line status first: a parity error is the ninth bit of every
        // answer's address byte and tells nothing; any other line error ends
        // the reception, and the error word is its outcome.
        unsigned errors = 0;
        if (port.LineErrors(errors) != 0) fail(u"Ошибка чтения статуса");
        if ((errors & ~CE_RXPARITY) != 0) {
            lineError = errors;
            break;
        }
        // Read whatever is queued now.
        int got = 0;
        if (!first) {
            if (port.Read(&answer.Address, 1, got) != 0) fail(u"Ошибка приема");
            if (got > 0) {
                answer.AddressCount = 1;
                first = true;
                continue;
            }
        } else {
            const int room = AnswerRecord::BodySize - answer.BodyCount;
            Byte* into = room > 0 ? answer.Body + answer.BodyCount : scratch;
            const int max = room > 0 ? room : static_cast<int>(sizeof scratch);
            if (port.Read(into, max, got) != 0) fail(u"Ошибка приема");
            if (got > 0) {
                // Bytes past the body are dropped; a full body is never a
                // valid length, so the answer is refused as a wrong length.
                if (room > 0) answer.BodyCount = static_cast<Byte>(answer.BodyCount + got);
                continue;
            }
        }
        // The queue is empty: stop when the limit measured from the start has
        // passed, otherwise wait for more until that limit.
        const int limit = first ? AnswerLimitMs : FirstByteLimitMs;
        const int elapsed = ElapsedMs(start);
        if (elapsed > limit) break;
        bool readable = false;
        if (port.WaitReadable(limit - elapsed + 1, readable) != 0) fail(u"Ошибка чтения статуса");
    }
    if (port.SetParity(spMark) != 0) {
        port.SetRTS(true);
        Fail(QStringLiteral("Не установлен Маркер (1)"));
    }
    if (port.SetRTS(true) != 0) Fail(QStringLiteral("Ошибка установки RTS"));
    return static_cast<int>(lineError);
}
