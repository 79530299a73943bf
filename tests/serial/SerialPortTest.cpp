// The serial device calls over a pseudo-terminal whose other side the test
// holds.
#include "platform/serial/SerialPort.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>
#include <cerrno>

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
