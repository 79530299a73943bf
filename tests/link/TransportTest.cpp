// The serial transport over pseudo-terminals: round trips to the simulated
// instruments, the faults they put on demand, port status texts, and the line
// state after an aborted exchange.
#include "link/ComPorts.h"
#include "link/Protocol.h"
#include "link/comm.h"

#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/serial/SerialPort.h"
#include "tests/support/FaultCases.h"
#include "tests/support/TestSupport.h"
#include "tools/instrument-sim/SimServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

namespace {

constexpr Byte PortI = 1, PortU = 2;

// The program's side of both links, with the simulator serving on a thread.
class LinkToSimulator : public ::testing::Test {
protected:
    TSimBench Bench;
    TSimServer Server{Bench};
    TDataComm Comm;
    std::vector<String> Messages;
    THandle HandleI = INVALID_HANDLE_VALUE, HandleU = INVALID_HANDLE_VALUE;
    RequestRecord Request;
    TransmitFrame Frame;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Server.Open(error)) << error;
        Server.Start();
        Comm.OnMessage = [this](const String& m) { Messages.push_back(m); };
        Comm.OnPortPath = [this](int n) -> String {
            if (n == PortI) return QString::fromStdString(Server.DevicePath(sdCalibrator));
            if (n == PortU) return QString::fromStdString(Server.DevicePath(sdMeter));
            return QStringLiteral("/nonexistent/tty");
        };
        ASSERT_TRUE(Comm.ReopenPort(PortI));
        HandleI = Comm.CurrentHandle();
        Comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
        ASSERT_TRUE(Comm.ReopenPort(PortU));
        HandleU = Comm.CurrentHandle();
        EXPECT_EQ(Comm.PortStatus(), QStringLiteral("готов"));
    }

    static Byte Destination(TSimDevice d, Byte meterAddress = 1) {
        return d == sdCalibrator ? CalibratorAddress : meterAddress;
    }

    AnswerRecord Exchange(TSimDevice d, Byte code, const TRequestSources& s = TRequestSources(),
                          Byte meterAddress = 1) {
        EXPECT_TRUE(PrepareRequest(Request, Destination(d, meterAddress), code, s)) << int(code);
        BuildFrame(Request, Frame);
        Comm.SetCurrentHandle(d == sdCalibrator ? HandleI : HandleU);
        Comm.SendFrame(Frame);
        AnswerRecord a;
        EXPECT_EQ(Comm.ReceiveAnswer(a), 0);
        return a;
    }
};

TEST_F(LinkToSimulator, EveryCommandRoundTrips) {
    TRequestSources s;
    s.CalBand = 2;
    s.CalLevel = 5;
    s.CancelOkHint = QStringLiteral("1");
    s.CalibrationMode = 1;
    for (const TCommandInfo& c : CommandSet()) {
        std::vector<TSimDevice> devices;
        if (c.Target != ctCalibrator) devices.push_back(sdMeter);
        if (c.Target != ctMeter) devices.push_back(sdCalibrator);
        for (TSimDevice d : devices) {
            const int before = Bench.FramesTaken(d);
            const AnswerRecord a = Exchange(d, c.Code, s);
            const TAnswerCheck check = CheckAnswer(a, c.Code, Destination(d));
            EXPECT_EQ(check.Kind, akNone)
                << "code " << int(c.Code) << " device " << d << ": " << check.Text.toStdString();
            EXPECT_EQ(Bench.FramesTaken(d), before + 1);
            // The instrument got exactly the record's bytes.
            const std::vector<Byte> sent(Request.Bytes, Request.Bytes + 2 + Request.N());
            EXPECT_EQ(Bench.LastRequest(d), sent) << "code " << int(c.Code);
            EXPECT_EQ(Comm.Port(Comm.CurrentHandle())->Parity(), spMark);
        }
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(LinkToSimulator, AnswersDecodeToTheInstrumentsState) {
    AnswerRecord a = Exchange(sdMeter, cmdGetID);
    ASSERT_EQ(CheckAnswer(a, cmdGetID, 1).Kind, akNone);
    EXPECT_EQ(IdentificationText(a), QStringLiteral("TZ651К №20240017"));
    a = Exchange(sdCalibrator, cmdGetID);
    EXPECT_EQ(IdentificationText(a), QStringLiteral("TZ651С №20240042"));

    TRequestSources s;
    s.CalBand = 2;
    s.CalLevel = 5;
    Exchange(sdCalibrator, cmdCalibratorOutput, s);
    a = Exchange(sdCalibrator, cmdCalibratorRead);
    EXPECT_EQ(AnswerText(cmdCalibratorRead, a, {}), QStringLiteral("Считано состояние TZ651C"));

    // Relative reading on range 2 with both modes: (Rx / Rref - 1) in 1e-8.
    s.MeterRange = 2;
    s.Status.DiffMode = s.Status.RelMode = true;
    Exchange(sdMeter, cmdMeterControl, s);
    EXPECT_EQ(Bench.MeterControl(), 0x52);
    a = Exchange(sdMeter, cmdExchangeTest);
    EXPECT_EQ(a.Body[1] & 0x10, 0x10);  // a value is ready
    a = Exchange(sdMeter, cmdReadValue);
    ASSERT_EQ(CheckAnswer(a, cmdReadValue, 1).Kind, akNone);
    const TReading r = DecodeReading(a);
    EXPECT_EQ(r.X, 10000);
    EXPECT_EQ(r.X, Bench.ExpectedX());
    EXPECT_TRUE(r.Relative());
    EXPECT_EQ(r.RangeCode(), 2);
    TRussianProfile russian;
    EXPECT_EQ(ReadingText(r, false), QStringLiteral("Uизм(1)=0,01%"));

    Exchange(sdMeter, cmdMeterZero);
    a = Exchange(sdMeter, cmdStatus);
    MeterStatus st;
    DecodeStatus(a, st);
    EXPECT_TRUE(st.OkSet[0]);
    EXPECT_TRUE(st.DiffMode);
    EXPECT_TRUE(st.RelMode);

    a = Exchange(sdMeter, cmdReadParameters);
    MeterParameters p;
    std::vector<String> errors;
    DecodeParameters(a, p, errors);
    EXPECT_EQ(p.Brightness, 8);
    EXPECT_EQ(p.TimeIndex, 1);
    EXPECT_EQ(errors, std::vector<String>{QStringLiteral("отсутствуют")});
}

TEST_F(LinkToSimulator, NewMeterAddressHoldsFromTheNextRequest) {
    TRequestSources s;
    s.NewAddress = 7;
    AnswerRecord a = Exchange(sdMeter, cmdSetParameters, s);
    EXPECT_EQ(CheckAnswer(a, cmdSetParameters, 1).Kind, akNone);  // from the old address
    EXPECT_EQ(Bench.MeterAddress(), 7);
    a = Exchange(sdMeter, cmdReset, s, 7);
    EXPECT_EQ(CheckAnswer(a, cmdReset, 7).Kind, akNone);
    a = Exchange(sdMeter, cmdReset, s, 1);
    EXPECT_EQ(CheckAnswer(a, cmdReset, 1).Text, QStringLiteral("Нет ответа!"));

    s.NewAddress = 241;
    a = Exchange(sdMeter, cmdSetParameters, s, 7);
    const TAnswerCheck c = CheckAnswer(a, cmdSetParameters, 7);
    EXPECT_EQ(c.Kind, akDevice);
    EXPECT_EQ(c.Text, QStringLiteral("Допустимый адрес от 0 до 240"));
    EXPECT_EQ(Bench.MeterAddress(), 7);
}

TEST_F(LinkToSimulator, FaultsGiveTheirOutcomes) {
    for (const TFaultCase& c : FaultCases) {
        Bench.AddFault(sdMeter, {c.Kind, c.Code, 1, c.Param});
        AnswerRecord a = Exchange(sdMeter, c.Code);
        const TAnswerCheck r = CheckAnswer(a, c.Code, 1);
        EXPECT_EQ(r.Kind, c.Outcome) << c.Text;
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(Comm.Port(HandleU)->Parity(), spMark);
        // The fault hit one answer only; the next exchange is clean.
        a = Exchange(sdMeter, c.Code);
        EXPECT_EQ(CheckAnswer(a, c.Code, 1).Kind, akNone) << c.Text;
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(LinkToSimulator, VanishedInstrumentAbortsWithAMessage) {
    Bench.AddFault(sdMeter, {sfVanish, cmdExchangeTest, 1, 0});
    EXPECT_THROW(Exchange(sdMeter, cmdExchangeTest), EAbort);
    ASSERT_EQ(Messages.size(), 1u);
    // The line hangs up while the request drains or while the answer is
    // awaited, depending on how fast the instrument goes.
    EXPECT_TRUE(Messages[0] == QStringLiteral("Ошибка приема") || Messages[0] == QStringLiteral("Ошибка ожидания"))
        << Messages[0].toStdString();
}

TEST_F(LinkToSimulator, FrameNotBuiltSendsNothing) {
    RequestRecord r;
    ASSERT_FALSE(PrepareRequest(r, 1, 3, TRequestSources()));
    TransmitFrame f;
    BuildFrame(r, f);
    Comm.SetCurrentHandle(HandleU);
    Comm.SendFrame(f);
    // Had anything gone out, the next request would reach the meter spoiled.
    const AnswerRecord a = Exchange(sdMeter, cmdReset);
    EXPECT_EQ(CheckAnswer(a, cmdReset, 1).Kind, akNone);
    EXPECT_EQ(Bench.FramesTaken(sdMeter), 1);
}

TEST_F(LinkToSimulator, ReopenReleasesTheOldPort) {
    Comm.SetCurrentHandle(HandleU);
    EXPECT_FALSE(Comm.ReopenPort(0));
    EXPECT_EQ(Comm.CurrentHandle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(Comm.Port(HandleU), nullptr);
    EXPECT_EQ(Comm.PortStatus(), QStringLiteral("отсутствует"));
    // The device is free again: it opens, and it answers.
    ASSERT_TRUE(Comm.ReopenPort(PortU));
    HandleU = Comm.CurrentHandle();
    EXPECT_EQ(CheckAnswer(Exchange(sdMeter, cmdReset), cmdReset, 1).Kind, akNone);
}

// ------------------------------------------------------------ port status

// A pseudo-terminal of the test's own; the program opens its other side.
class PtyPair {
public:
    PtyPair() {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0)
            Path = QString::fromLocal8Bit(ptsname(Master));
        fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (Master >= 0) close(Master);
    }
    int Master = -1;
    String Path;
};

TEST(PortStatus, OpenOutcomes) {
    TTempFolder folder;
    PtyPair pty;
    ASSERT_FALSE(pty.Path.isEmpty());
    const String regular = folder.File(QStringLiteral("not-a-tty"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another process holds the device (flock(1) keeps its lock while cat
    // waits on its input).
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-n"), pty.Path, QStringLiteral("-c"), QStringLiteral("echo locked; exec cat")});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("locked") && holder.waitForReadyRead(10000)) said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("locked"));

    const std::map<int, String> paths = {{1, QStringLiteral("/nonexistent/ttyS0")}, {2, pty.Path}, {3, regular}};
    TDataComm comm;
    std::vector<String> messages, statuses;
    comm.OnMessage = [&](const String& m) { messages.push_back(m); };
    comm.OnPortStatusChange = [&](const String& s) { statuses.push_back(s); };
    comm.OnPortPath = [&](int n) {
        const auto it = paths.find(n);
        return it == paths.end() ? String() : it->second;
    };
    EXPECT_EQ(comm.PortStatus(), QStringLiteral("отсутствует"));

    const struct {
        Byte N;
        const char* Status;
    } cases[] = {{1, "отсутствует"}, {0, "отсутствует"}, {2, "занят"}, {3, "Error=25"}, {9, "отсутствует"}};
    for (const auto& c : cases) {
        comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
        EXPECT_FALSE(comm.ReopenPort(c.N)) << int(c.N);
        EXPECT_EQ(comm.PortStatus(), QString::fromUtf8(c.Status)) << int(c.N);
        EXPECT_EQ(comm.CurrentHandle(), INVALID_HANDLE_VALUE);
    }
    EXPECT_TRUE(messages.empty());  // no dialog for any of them
    EXPECT_EQ(statuses, (std::vector<String>{QStringLiteral("занят"), QStringLiteral("Error=25"),
                                             QStringLiteral("отсутствует")}));

    // Released by its holder, the device opens.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(comm.ReopenPort(2));
    EXPECT_EQ(comm.PortStatus(), QStringLiteral("готов"));
    TSerialPort* port = comm.Port(comm.CurrentHandle());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Parity(), spMark);
    EXPECT_TRUE(port->RTS());
    EXPECT_TRUE(port->DTR());
    // A second open of the same device is refused while this one holds it.
    const THandle first = comm.CurrentHandle();
    comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(comm.ReopenPort(2));
    EXPECT_EQ(comm.PortStatus(), QStringLiteral("занят"));
    EXPECT_NE(comm.Port(first), nullptr);
}

// A device the user may not open: the status keeps its code, and the
// problem names the port, the device, who may open it and why this user may
// not (as another user where the tests run as root).
TEST(PortStatus, NoRightToOpenSaysWhoMayOpenIt) {
    TTempFolder folder;
    chmod(folder.Path().toLocal8Bit().constData(), 0755);  // everyone may look in
    const String device = folder.File(QStringLiteral("ttyLab"));
    {
        QFile f(device);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray name = device.toLocal8Bit();
    String expected;
    if (geteuid() == 0) {
        // As a lab's serial device is: root's, its group dialout, 0660.
        const group* dialout = getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        ASSERT_EQ(chown(name.constData(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(chmod(name.constData(), 0660), 0);
        expected = QStringLiteral("COM1: нет прав на открытие %1 (владелец root, группа dialout, права rw-rw----): "
                                  "пользователь nobody не входит в группу dialout (добавить: sudo usermod -aG "
                                  "dialout nobody, затем войти в систему заново).")
                       .arg(device);
    } else {
        ASSERT_EQ(chmod(name.constData(), 0), 0);
        struct stat st {};
        ASSERT_EQ(stat(name.constData(), &st), 0);
        const group* own = getgrgid(st.st_gid);
        ASSERT_NE(own, nullptr);
        expected = QStringLiteral("у группы %1 нет прав на чтение и запись.").arg(QString::fromLocal8Bit(own->gr_name));
    }
    const QByteArray said = InChildWithoutPrivileges([&] {
        TDataComm comm;
        comm.OnPortPath = [&](int) { return device; };
        comm.ReopenPort(1);
        return (comm.PortStatus() + u'\n' + comm.PortProblem()).toUtf8();
    });
    const QStringList lines = QString::fromUtf8(said).split(u'\n');
    ASSERT_EQ(lines.size(), 2) << said.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Error=13"));
    EXPECT_TRUE(lines[1].endsWith(expected)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("COM1: нет прав на открытие ") + device)) << lines[1].toStdString();
}

TEST(PortTable, DefaultsAndSettings) {
    TTempFolder folder;
    const String ini = folder.File(QStringLiteral("Comparison.ini"));
    {
        TIniFile settings(ini);
        settings.WriteString(QStringLiteral("Ports"), QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"));
        settings.WriteString(QStringLiteral("ports"), QStringLiteral("com12"), QStringLiteral("/dev/pts/7"));
    }
    TMemIniFile settings(ini);
    const struct {
        int N;
        const char* Path;
    } cases[] = {{0, ""},
                 {-1, ""},
                 {1, "/dev/ttyS0"},
                 {2, "/dev/ttyS1"},
                 {3, "/dev/ttyUSB0"},
                 {12, "/dev/pts/7"},
                 {10, "/dev/ttyS9"},
                 {255, "/dev/ttyS254"}};
    for (const auto& c : cases) EXPECT_EQ(ComPortDevice(c.N, settings), QString::fromUtf8(c.Path)) << c.N;
    EXPECT_EQ(ComPortName(12), QStringLiteral("COM12"));

    // Without a settings object the program folder's file is read.
    const QByteArray saved = qgetenv("COMPARISON_HOME");
    qputenv("COMPARISON_HOME", folder.Path().toLocal8Bit());
    EXPECT_EQ(ComPortDevice(3), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ComPortDevice(4), QStringLiteral("/dev/ttyS3"));
    qputenv("COMPARISON_HOME", saved);
}

// ---------------------------------------------------- aborted exchanges

// A real pseudo-terminal with one chosen call failing: the n-th call of the
// named step answers EIO.
class TFailingPort : public TSerialPort {
public:
    std::string FailStep;
    int FailCall = 0;
    std::map<std::string, int> Calls;
    int OpenError = 0;  // answered by Open instead of opening

    int Open(const String& path) override { return OpenError != 0 ? OpenError : TSerialPort::Open(path); }
    int Configure(int baud, TSerialParity parity) override {
        return Hit("Configure") ? EIO : TSerialPort::Configure(baud, parity);
    }
    int SetParity(TSerialParity p) override { return Hit("SetParity") ? EIO : TSerialPort::SetParity(p); }
    int SetRTS(bool on) override { return Hit("SetRTS") ? EIO : TSerialPort::SetRTS(on); }
    int Drain() override { return Hit("Drain") ? EIO : TSerialPort::Drain(); }
    int Write(const Byte* d, int n) override { return Hit("Write") ? EIO : TSerialPort::Write(d, n); }
    int WaitReadable(int ms, bool& r) override { return Hit("WaitReadable") ? EIO : TSerialPort::WaitReadable(ms, r); }
    int Read(Byte* b, int max, int& got) override { return Hit("Read") ? EIO : TSerialPort::Read(b, max, got); }
    // The line status: EIO on the chosen call, else the driver's word with
    // the error word of LineError added on the LineErrorCall-th call.
    unsigned LineError = 0;
    int LineErrorCall = 0;
    int LineErrors(unsigned& e) override {
        if (Hit("LineErrors")) return EIO;
        const int r = TSerialPort::LineErrors(e);
        if (Calls["LineErrors"] == LineErrorCall) e |= LineError;
        return r;
    }

private:
    bool Hit(const std::string& step) { return ++Calls[step] == FailCall && step == FailStep; }
};

class AbortedExchange : public ::testing::Test {
protected:
    PtyPair Pty;
    TDataComm Comm;
    TFailingPort* Port = nullptr;
    std::vector<String> Messages;

    void SetUp() override {
        ASSERT_FALSE(Pty.Path.isEmpty());
        Comm.OnMessage = [this](const String& m) { Messages.push_back(m); };
        Comm.OnPortPath = [this](int) { return Pty.Path; };
        Comm.OnCreatePort = [this] {
            auto p = std::make_unique<TFailingPort>();
            Port = p.get();
            return p;
        };
    }

    TransmitFrame ResetFrame() {
        RequestRecord r;
        SetRequestHeader(r, 1, cmdReset);
        TransmitFrame f;
        BuildFrame(r, f);
        return f;
    }
};

TEST_F(AbortedExchange, EveryFailingStepLeavesMarkParity) {
    const struct {
        const char* Step;
        int Call;  // counted from the start of the exchange
        const char* Message;
        bool RtsRaised;
    } cases[] = {
        {"SetParity", 1, "Не установлен Маркер (1)", true},  // mark before the address byte
        {"Write", 1, "Ошибка передачи", true},               // the address byte
        {"Drain", 1, "Ошибка ожидания", true},
        {"SetParity", 2, "Не установлен Пробел (0)", true},
        {"SetRTS", 1, "Ошибка установки RTS", true},
        {"Write", 2, "Ошибка передачи", true},  // the blocks
        {"Drain", 2, "Ошибка ожидания", true},
        {"SetRTS", 2, "Ошибка сброса RST", true},
        {"Read", 1, "Ошибка приема", true},
        {"WaitReadable", 1, "Ошибка чтения статуса", true},
        {"SetRTS", 3, "Ошибка установки RTS", false},  // after receiving: RTS stays low, parity is back
    };
    for (const auto& c : cases) {
        Messages.clear();
        Comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
        ASSERT_TRUE(Comm.ReopenPort(1));
        Port->Calls.clear();
        Port->FailStep = c.Step;
        Port->FailCall = c.Call;
        const TransmitFrame f = ResetFrame();
        AnswerRecord a;
        EXPECT_THROW(
            {
                Comm.SendFrame(f);
                Comm.ReceiveAnswer(a);
            },
            EAbort)
            << c.Step << c.Call;
        EXPECT_EQ(Messages, std::vector<String>{QString::fromUtf8(c.Message)}) << c.Step << c.Call;
        EXPECT_EQ(Port->Parity(), spMark) << c.Step << c.Call;
        EXPECT_EQ(Port->RTS(), c.RtsRaised) << c.Step << c.Call;
        EXPECT_FALSE(Comm.ReopenPort(0));  // closes it for the next case
    }
}

TEST_F(AbortedExchange, OpenErrorsGiveTheirStatusTexts) {
    const struct {
        int Error;
        const char* Status;
    } cases[] = {
        {ENOENT, "отсутствует"}, {ENODEV, "отсутствует"}, {ENXIO, "отсутствует"},
        {EIO, "отсутствует"},  // a device node without port hardware behind it
        {EBUSY, "занят"},        {EACCES, "Error=13"},    {ENOTTY, "Error=25"},
    };
    for (const auto& c : cases) {
        Comm.OnCreatePort = [&c] {
            auto p = std::make_unique<TFailingPort>();
            p->OpenError = c.Error;
            return p;
        };
        Comm.SetPortStatus(QStringLiteral("готов"));
        Comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
        EXPECT_FALSE(Comm.ReopenPort(1)) << c.Error;
        EXPECT_EQ(Comm.PortStatus(), QString::fromUtf8(c.Status)) << c.Error;
        EXPECT_EQ(Comm.CurrentHandle(), INVALID_HANDLE_VALUE);
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(AbortedExchange, CallsWithoutAPortAbortWithTheFirstFailingStep) {
    // The cell holds no port: the send fails at its first write, the
    // reception at its first reading of the line status.
    Comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
    EXPECT_THROW(Comm.SendFrame(ResetFrame()), EAbort);
    AnswerRecord a;
    a.AddressCount = 1;
    a.BodyCount = 5;
    EXPECT_THROW(Comm.ReceiveAnswer(a), EAbort);
    EXPECT_EQ(a.AddressCount, 0);
    EXPECT_EQ(a.BodyCount, 0);
    EXPECT_EQ(Messages,
              (std::vector<String>{QStringLiteral("Ошибка передачи"), QStringLiteral("Ошибка чтения статуса")}));
}

TEST_F(AbortedExchange, ConfigurationFailureClosesThePort) {
    Comm.OnCreatePort = [this] {
        auto p = std::make_unique<TFailingPort>();
        p->FailStep = "Configure";
        p->FailCall = 1;
        Port = p.get();
        return p;
    };
    EXPECT_THROW(Comm.OpenPort(1), EAbort);
    EXPECT_EQ(Messages, std::vector<String>{QStringLiteral("Порт не настроен")});
    EXPECT_EQ(Comm.CurrentHandle(), INVALID_HANDLE_VALUE);
    // Not left locked: the device opens again.
    Comm.OnCreatePort = [] { return std::make_unique<TSerialPort>(); };
    EXPECT_TRUE(Comm.OpenPort(1));
}

TEST_F(AbortedExchange, RtsFailureOnOpenOnlyShowsItsMessage) {
    Comm.OnCreatePort = [this] {
        auto p = std::make_unique<TFailingPort>();
        p->FailStep = "SetRTS";
        p->FailCall = 1;
        Port = p.get();
        return p;
    };
    EXPECT_TRUE(Comm.OpenPort(1));
    EXPECT_EQ(Messages, std::vector<String>{QStringLiteral("Ошибка установки RTS")});
    EXPECT_EQ(Comm.PortStatus(), QStringLiteral("готов"));
}

TEST_F(AbortedExchange, OverlongAnswerStaysInItsBody) {
    ASSERT_TRUE(Comm.OpenPort(1));
    Comm.SendFrame(ResetFrame());
    // 1 address byte and 40 body bytes, all queued before reception starts.
    std::vector<Byte> answer(41, 0x03);
    answer[0] = 0;
    ASSERT_EQ(write(Pty.Master, answer.data(), answer.size()), 41);
    AnswerRecord a;
    Comm.ReceiveAnswer(a);
    EXPECT_EQ(a.AddressCount, 1);
    EXPECT_EQ(a.BodyCount, AnswerRecord::BodySize);
    EXPECT_EQ(CheckAnswer(a, cmdReset, 1).Text, QStringLiteral("Неверная длина посылки."));
    EXPECT_EQ(Port->Parity(), spMark);
    EXPECT_TRUE(Port->RTS());
}

// The line status is read before every look at the input queue: a line
// error other than parity ends the reception at once with the error word as
// its outcome (no message; the exchange counts it as a failed attempt); a
// parity error alone, which every answer's address byte makes, is ignored;
// a status that cannot be read is the reception's failure.
TEST_F(AbortedExchange, LineErrorsEndTheReceptionParityErrorsDoNot) {
    const struct {
        const char* Name;
        unsigned Error;
        int Call;  // of LineErrors, counted from the open
        int Outcome;
        int AddressCount, BodyCount;
    } cases[] = {
        {"framing, before the first byte", CE_FRAME, 3, CE_FRAME, 0, 0},
        {"overrun after the address byte", CE_OVERRUN, 4, CE_OVERRUN, 1, 0},
        {"break with parity", CE_BREAK | CE_RXPARITY, 3, CE_BREAK | CE_RXPARITY, 0, 0},
        {"parity alone", CE_RXPARITY, 3, 0, 1, 5},
        {"none", 0, 0, 0, 1, 5},
    };
    const Byte answer[] = {0x00, 0x03, 0x04, 0x01, 0x01, 0x78};  // a reset answered by the meter
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        Comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
        ASSERT_TRUE(Comm.ReopenPort(1));  // the open's own reading is call 1
        Port->LineError = c.Error;
        Port->LineErrorCall = c.Call;
        Comm.SendFrame(ResetFrame());  // call 2 drops what came before
        ASSERT_EQ(write(Pty.Master, answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
        AnswerRecord a;
        EXPECT_EQ(Comm.ReceiveAnswer(a), c.Outcome);
        EXPECT_EQ(a.AddressCount, c.AddressCount);
        EXPECT_EQ(a.BodyCount, c.BodyCount);
        EXPECT_TRUE(Messages.empty());
        EXPECT_EQ(Port->Parity(), spMark);
        EXPECT_TRUE(Port->RTS());
        if (c.Outcome != 0) {
            const TAnswerCheck check = CheckAnswer(a, cmdReset, 1, HostAddressValue, c.Outcome);
            EXPECT_EQ(check.Kind, akInvalid);
            EXPECT_EQ(check.Text, QStringLiteral("Ошибка порта - ") + IntToHex(c.Outcome, 2) + QStringLiteral("h."));
        }
        EXPECT_FALSE(Comm.ReopenPort(0));
    }

    Comm.SetCurrentHandle(INVALID_HANDLE_VALUE);
    ASSERT_TRUE(Comm.ReopenPort(1));
    Port->Calls.clear();
    Port->FailStep = "LineErrors";
    Port->FailCall = 2;  // the first reading of the reception
    Comm.SendFrame(ResetFrame());
    AnswerRecord a;
    EXPECT_THROW(Comm.ReceiveAnswer(a), EAbort);
    EXPECT_EQ(Messages, std::vector<String>{QStringLiteral("Ошибка чтения статуса")});
    EXPECT_EQ(Port->Parity(), spMark);
    EXPECT_TRUE(Port->RTS());
}

TEST_F(AbortedExchange, NoAnswerLeavesCountsZeroAndLineReady) {
    ASSERT_TRUE(Comm.OpenPort(1));
    Comm.SendFrame(ResetFrame());
    EXPECT_EQ(Port->Parity(), spSpace);  // awaiting the answer
    EXPECT_FALSE(Port->RTS());
    AnswerRecord a;
    a.AddressCount = 1;
    a.BodyCount = 5;
    EXPECT_EQ(Comm.ReceiveAnswer(a), 0);
    EXPECT_EQ(a.AddressCount, 0);
    EXPECT_EQ(a.BodyCount, 0);
    EXPECT_EQ(Port->Parity(), spMark);
    EXPECT_TRUE(Port->RTS());
    EXPECT_TRUE(Messages.empty());
}

}  // namespace
