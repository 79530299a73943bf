// The serial device calls over a pseudo-terminal whose other side the test
// holds.
#include "platform/serial/SerialPort.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <QDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

class SerialPortOnPty : public ::testing::Test {
protected:
    int Master = -1;
    String Path;
    TSerialPort Port;

    void SetUp() override {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(Master, 0);
        ASSERT_EQ(grantpt(Master), 0);
        ASSERT_EQ(unlockpt(Master), 0);
        Path = QString::fromLocal8Bit(ptsname(Master));
        ASSERT_EQ(Port.Open(Path), 0);
        ASSERT_EQ(Port.Configure(57600, spMark), 0);
    }
    void TearDown() override {
        Port.Close();
        if (Master >= 0) close(Master);
    }
    // What the program sent, as the other side reads it (waiting at most 2 s).
    std::vector<Byte> ReadMaster(std::size_t count) {
        std::vector<Byte> got;
        while (got.size() < count) {
            pollfd p{Master, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            Byte buf[64];
            const ssize_t n = read(Master, buf, sizeof buf);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
};

TEST_F(SerialPortOnPty, WritesAndReadsRawBytes) {
    // Bytes that a cooked line would change or swallow.
    const Byte out[] = {0x00, 0x03, 0x0A, 0x0D, 0x11, 0x13, 0x7F, 0xFF};
    ASSERT_EQ(Port.Write(out, sizeof out), 0);
    ASSERT_EQ(Port.Drain(), 0);
    EXPECT_EQ(ReadMaster(sizeof out), std::vector<Byte>(out, out + sizeof out));

    ASSERT_EQ(write(Master, out, sizeof out), static_cast<ssize_t>(sizeof out));
    std::vector<Byte> in;
    while (in.size() < sizeof out) {
        bool readable = false;
        ASSERT_EQ(Port.WaitReadable(2000, readable), 0);
        ASSERT_TRUE(readable);
        Byte buf[4];  // smaller than what is queued: reads are bounded
        int got = 0;
        ASSERT_EQ(Port.Read(buf, sizeof buf, got), 0);
        ASSERT_LE(got, 4);
        in.insert(in.end(), buf, buf + got);
    }
    EXPECT_EQ(in, std::vector<Byte>(out, out + sizeof out));
}

TEST_F(SerialPortOnPty, EmptyQueueReadsNothingAndWaitEnds) {
    int got = -1;
    Byte b = 0;
    EXPECT_EQ(Port.Read(&b, 1, got), 0);
    EXPECT_EQ(got, 0);
    bool readable = true;
    EXPECT_EQ(Port.WaitReadable(5, readable), 0);
    EXPECT_FALSE(readable);
}

TEST_F(SerialPortOnPty, PurgeDropsReceivedBytes) {
    const Byte out[] = {1, 2, 3};
    ASSERT_EQ(write(Master, out, sizeof out), 3);
    bool readable = false;
    ASSERT_EQ(Port.WaitReadable(2000, readable), 0);
    ASSERT_TRUE(readable);
    ASSERT_EQ(Port.PurgeInput(), 0);
    int got = -1;
    Byte buf[8];
    EXPECT_EQ(Port.Read(buf, sizeof buf, got), 0);
    EXPECT_EQ(got, 0);
}

TEST_F(SerialPortOnPty, ParityAndModemLinesOnADeviceWithoutThem) {
    EXPECT_EQ(Port.Parity(), spMark);
    EXPECT_FALSE(Port.HasModemLines());
    EXPECT_FALSE(Port.ParityKept());
    EXPECT_TRUE(Port.DTR());  // raised by the configuration, skipped on the wire
    for (TSerialParity p : {spSpace, spMark, spNone, spMark}) {
        EXPECT_EQ(Port.SetParity(p), 0);
        EXPECT_EQ(Port.Parity(), p);
    }
    for (bool on : {true, false, true}) {
        EXPECT_EQ(Port.SetRTS(on), 0);
        EXPECT_EQ(Port.RTS(), on);
        EXPECT_EQ(Port.SetDTR(on), 0);
        EXPECT_EQ(Port.DTR(), on);
    }
}

TEST_F(SerialPortOnPty, ConfiguresAgainAfterReopening) {
    // The device keeps the settings of the last user; a second configuration
    // (same process or a later open) must still succeed.
    for (TSerialParity p : {spMark, spSpace, spNone, spMark}) {
        EXPECT_EQ(Port.Configure(57600, p), 0);
        EXPECT_EQ(Port.Parity(), p);
    }
    Port.Close();
    ASSERT_EQ(Port.Open(Path), 0);
    EXPECT_EQ(Port.Configure(57600, spMark), 0);
    EXPECT_EQ(Port.SetParity(spSpace), 0);
    EXPECT_EQ(Port.SetParity(spMark), 0);
}

TEST_F(SerialPortOnPty, HangUpIsAnError) {
    close(Master);
    Master = -1;
    bool readable = false;
    ASSERT_EQ(Port.WaitReadable(2000, readable), 0);
    EXPECT_TRUE(readable);
    int got = 0;
    Byte b;
    EXPECT_EQ(Port.Read(&b, 1, got), EIO);
    EXPECT_NE(Port.Write(&b, 1), 0);
}

TEST_F(SerialPortOnPty, OneHolderAtATime) {
    TSerialPort second;
    EXPECT_EQ(second.Open(Path), EBUSY);
    EXPECT_FALSE(second.IsOpen());
    Port.Close();
    EXPECT_EQ(second.Open(Path), 0);
    EXPECT_EQ(Port.Open(Path), EBUSY);
}

// What another user's program gets when it opens the device plainly, as a
// terminal program does (no lock of any kind): 0 or its errno.
int OpenedByAnotherProgram(const String& path) {
    // The device made open to everyone, so that only a hold can refuse it.
    chmod(path.toLocal8Bit().constData(), 0666);
    const QByteArray said = InChildWithoutPrivileges([&] {
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        return QByteArray::number(fd >= 0 ? 0 : errno);
    });
    bool ok = false;
    const int result = said.toInt(&ok);
    EXPECT_TRUE(ok) << said.toStdString();
    return ok ? result : -1;
}

// A held line is held against programs that take no lock as well (a
// terminal program reading the meter's answers), and only while it is held.
TEST_F(SerialPortOnPty, ATerminalProgramCannotOpenTheHeldLine) {
    EXPECT_EQ(OpenedByAnotherProgram(Path), EBUSY);
    Port.Close();
    EXPECT_EQ(OpenedByAnotherProgram(Path), 0);
    ASSERT_EQ(Port.Open(Path), 0);
    EXPECT_EQ(OpenedByAnotherProgram(Path), EBUSY);
}

// A program ended by a signal (Ctrl+C in its terminal, a kill) lets its
// lines go: a pseudo-terminal outlives it with the simulator, and would keep
// the exclusive mode for ever otherwise.
TEST_F(SerialPortOnPty, ALineIsFreeAgainOnceItsHolderIsEndedBySignal) {
    Port.Close();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const pid_t holder = fork();
        if (holder == 0) {
            TSerialPort p;
            if (p.Open(Path) != 0) _exit(2);
            raise(signal);
            _exit(3);
        }
        ASSERT_GT(holder, 0);
        int status = 0;
        ASSERT_EQ(waitpid(holder, &status, 0), holder);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(OpenedByAnotherProgram(Path), 0);
    }
}

// A line that another program made its own alone (exclusive, without a lock
// file or an advisory lock) is held for this program too, also when it runs
// with the privilege that would let it open the line regardless; the other
// program keeps its line exclusive, and once it lets the line go the line
// opens.
TEST_F(SerialPortOnPty, ALineAnotherProgramHoldsAloneIsHeld) {
    Port.Close();
    // The other program's descriptor: what counts is the line's mode.
    const int other = ::open(Path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    TSerialPort p;
    EXPECT_EQ(p.Open(Path), EBUSY);
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(p.LastOpenFailure().Error, EBUSY);
    int exclusive = 0;
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0);
    ioctl(other, TIOCNXCL);
    close(other);
    EXPECT_EQ(p.Open(Path), 0);
}

// A UUCP lock file that another program left for the device, naming a
// process that lives, holds it; one whose process has ended, or that names
// this process, does not. The device is not opened while it is held.
TEST_F(SerialPortOnPty, AnotherProgramsLockFileHoldsTheDevice) {
    Port.Close();
    TTempFolder run, var;
    const QStringList savedFolders = TSerialPort::LockFolders();
    TSerialPort::LockFolders() = {run.Path(), var.Path()};
    // A process that lives until the test lets it go, and one that has ended.
    TLivingProcess holder, gone;
    const int living = holder.Pid(), ended = gone.Pid();
    ASSERT_GT(living, 0);
    gone.End();

    const String lockName = TSerialPort::LockFileName(Path);
    EXPECT_EQ(lockName, QStringLiteral("LCK..") + Path.mid(5).replace(u'/', u'_'));
    const int self = getpid();
    const QByteArray binary(reinterpret_cast<const char*>(&living), sizeof living);
    const struct {
        const char* Case;
        String Folder;
        QByteArray Content;
        int Error;
    } cases[] = {
        {"a living process, in /run/lock", run.Path(), QByteArray::number(living).rightJustified(10) + '\n', EBUSY},
        {"a living process, in /var/lock", var.Path(), QByteArray::number(living).rightJustified(10) + '\n', EBUSY},
        {"a living process, as an int", run.Path(), binary, EBUSY},
        {"an ended process", run.Path(), QByteArray::number(ended).rightJustified(10) + '\n', 0},
        {"this process", var.Path(), QByteArray::number(self).rightJustified(10) + '\n', 0},
        {"no process", run.Path(), QByteArray("garbage\n"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const String lockFile = QDir(c.Folder).filePath(lockName);
        {
            QFile f(lockFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Content);
        }
        TSerialPort p;
        EXPECT_EQ(p.Open(Path), c.Error);
        EXPECT_EQ(p.IsOpen(), c.Error == 0);
        const TSerialOpenFailure& f = p.LastOpenFailure();
        EXPECT_EQ(f.Error, c.Error);
        EXPECT_EQ(f.LockFile, c.Error ? lockFile : String());
        EXPECT_EQ(f.LockPid, c.Error ? int(living) : 0);
        if (c.Error) EXPECT_FALSE(f.LockProgram.isEmpty());
        p.Close();
        QFile::remove(lockFile);
    }
    holder.End();
    TSerialPort::LockFolders() = savedFolders;
    // Without a lock file the device opens.
    EXPECT_EQ(Port.Open(Path), 0);
}

TEST(SerialPort, LockFileNames) {
    const struct {
        const char* Device;
        const char* Lock;
    } cases[] = {{"/dev/ttyS0", "LCK..ttyS0"}, {"/dev/ttyUSB1", "LCK..ttyUSB1"}, {"/dev/pts/3", "LCK..pts_3"}};
    for (const auto& c : cases)
        EXPECT_EQ(TSerialPort::LockFileName(QString::fromLatin1(c.Device)), QString::fromLatin1(c.Lock)) << c.Device;
}

TEST(SerialPort, OpenFailures) {
    TTempFolder folder;
    const String regular = folder.File(QStringLiteral("file"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        String Path;
        int Error;
    } cases[] = {
        {QStringLiteral("/nonexistent/ttyS0"), ENOENT}, {String(), ENOENT}, {regular, ENOTTY}, {folder.Path(), EISDIR}};
    for (const auto& c : cases) {
        TSerialPort p;
        EXPECT_EQ(p.Open(c.Path), c.Error) << c.Path.toStdString();
        EXPECT_FALSE(p.IsOpen());
    }
    TSerialPort closed;
    int got = 0;
    Byte b = 0;
    EXPECT_EQ(closed.Read(&b, 1, got), EBADF);
    EXPECT_EQ(closed.Write(&b, 1), EBADF);
    EXPECT_EQ(closed.SetParity(spMark), EBADF);
    EXPECT_EQ(closed.Configure(57600, spMark), EBADF);
}

TEST_F(SerialPortOnPty, UnknownBaudRateIsRefused) {
    EXPECT_EQ(Port.Configure(12345, spMark), EINVAL);
}

}  // namespace
