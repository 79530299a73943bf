#pragma once
// One serial device opened by its path, with the few line controls the
// instrument link needs: 8 data bits, 1 stop bit, a chosen baud rate, mark,
// space or no parity (the ninth address bit), DTR and RTS, waiting for the
// transmitter to empty, purging the input and non-blocking reads with a
// waiting call that has a time limit.
//
// Every call answers 0 on success or the system error number, so that the
// transport above can name the failure the way its operator texts require.
//
// Two processes (or two opens in one process) never share a device. The open
// counts a UUCP lock file another program left for the device (LCK..name in
// the lock folders, naming a live process) as held, before it touches the
// device; then it takes an advisory exclusive lock, and makes the line
// exclusive, so that a program that neither looks at lock files nor locks
// (a terminal program) cannot open it meanwhile. The advisory lock stays
// because the exclusive line does not stop a privileged process; for the
// same reason a line that another program made exclusive is looked at, and
// counts as held, when the open gets through. A device held in any of these
// ways answers EBUSY. A signal that ends the program (interrupt, terminate,
// hang-up, quit, where still at their default) lets the exclusive lines go
// before it ends it: a pseudo-terminal would keep the mode after the program.
//
// Pseudo-terminals have neither modem lines nor parity. Raising or dropping
// DTR and RTS is skipped on a device without modem lines. A device that does
// not keep the parity bits (found when the line is configured) has its parity
// only remembered, not set; Parity() always tells the parity last set.
//
// The methods are virtual so that a test can put a failing step in the way of
// a real device.

#include "platform/core/Types.h"

#include <QStringList>

#include <cstdint>

enum TSerialParity { spNone, spMark, spSpace };

// Line errors, as bits of one error word: receive buffer overrun, hardware
// overrun, parity, framing, break.
constexpr unsigned CE_RXOVER = 0x01, CE_OVERRUN = 0x02, CE_RXPARITY = 0x04, CE_FRAME = 0x08, CE_BREAK = 0x10;

// Why the last Open failed, as far as the system tells.
struct TSerialOpenFailure {
    int Error = 0;  // what Open answered; 0 when it opened
    String Path;    // the device, symbolic links followed
    // Held through a UUCP lock file: the file and the process it names (its
    // program's name when the system tells it). Empty and 0 when the device
    // is held otherwise (an exclusive line, an advisory lock).
    String LockFile;
    int LockPid = 0;
    String LockProgram;
    // No right to open it (EACCES): the device's owner, group and permission
    // bits, the user, whether the user belongs to the group at all, and
    // whether this process has the group (a group given after the session
    // began is not the session's until the next login).
    String Owner;
    String Group;
    unsigned Mode = 0;
    String User;
    bool UserInGroup = false;
    bool ProcessInGroup = false;
};

class TSerialPort {
public:
    TSerialPort() = default;
    virtual ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens the device read-write without making it the controlling terminal
    // and holds it. ENOENT for a missing device, EBUSY when held elsewhere,
    // ENOTTY for a file that is not a terminal; LastOpenFailure tells more.
    virtual int Open(const String& path);
    virtual void Close();
    const TSerialOpenFailure& LastOpenFailure() const { return FFailure; }
    // Where UUCP lock files are looked for ("/run/lock" and "/var/lock").
    static QStringList& LockFolders();
    // The name of a device's lock file: "LCK.." and the device's path below
    // /dev with its slashes as '_' ("LCK..ttyS0", "LCK..pts_3").
    static String LockFileName(const String& devicePath);
    bool IsOpen() const { return FFd >= 0; }
    int Handle() const { return FFd; }
    const String& Path() const { return FPath; }
    // The device itself, symbolic links followed (as LastOpenFailure names it).
    const String& DevicePath() const { return FDevice; }

    // Raw line: the baud rate, 8 data bits, 1 stop bit, receiver on, no flow
    // control, no input parity checking (the address bit would be flagged),
    // the given parity, and DTR raised where the device has modem lines.
    virtual int Configure(int baud, TSerialParity parity);
    virtual int SetParity(TSerialParity parity);
    TSerialParity Parity() const { return FParity; }
    // False on a device that drops the parity setting (a pseudo-terminal).
    bool ParityKept() const { return FParityKept; }

    bool HasModemLines() const { return FModemLines; }
    virtual int SetRTS(bool on);
    virtual int SetDTR(bool on);
    // The state last set (true after a skipped call on a device without lines).
    bool RTS() const { return FRTS; }
    bool DTR() const { return FDTR; }

    // Blocks until every written byte has left the transmitter.
    virtual int Drain();
    // Drops whatever has been received and not read yet.
    virtual int PurgeInput();
    // Writes all count bytes (waiting while the output queue is full).
    virtual int Write(const Byte* data, int count);
    // Waits at most timeoutMs for input; readable tells whether there is
    // some (or the line hung up, which the next Read reports as EIO).
    virtual int WaitReadable(int timeoutMs, bool& readable);
    // Reads what is queued, at most max bytes, without waiting; got may be
    // 0. A device that hung up answers EIO.
    virtual int Read(Byte* buffer, int max, int& got);
    // The line errors the driver has counted since the last call (or since
    // the open): an error word of CE_ bits. A device whose driver counts
    // none (a pseudo-terminal) always answers an empty word.
    virtual int LineErrors(unsigned& errors);
    // The other end has gone (a pseudo-terminal's master closed, a USB
    // adapter pulled out): the line is hung up for good. Reads nothing.
    virtual bool HungUp();

private:
    int FFd = -1;
    String FPath;
    String FDevice;
    TSerialOpenFailure FFailure;
    int Refuse(int error);
    TSerialParity FParity = spNone;
    bool FParityKept = true;
    bool FModemLines = false;
    bool FRTS = false;
    bool FDTR = false;
    // The driver's error counts as last read; FCounts false when it keeps
    // none.
    bool FCounts = false;
    int FCountOverrun = 0, FCountBufOverrun = 0, FCountParity = 0, FCountFrame = 0, FCountBreak = 0;
    int SetLine(int bit, bool on, bool& state);
};
