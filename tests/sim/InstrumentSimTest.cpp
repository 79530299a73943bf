// The simulated instruments: framing by position, every command's answer,
// the meter's readings, faults on demand, and the program around them.
#include "tools/instrument-sim/InstrumentSim.h"

#include "link/Protocol.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

using Bytes = std::vector<Byte>;

// Builds the request with the same header and frame calls the program uses. TransmitFrame keeps
// the address apart from the block, so the address goes in front here; the result is the whole
// frame as sent, check byte included.
Bytes RequestBytes(Byte address, Byte code, const Bytes& data = {}) {
    RequestRecord r;
    SetRequestHeader(r, address, code);
    // Runs after the header is set. Nothing here bounds the copy, so the data must fit the
    // record's data area.
    for (std::size_t i = 0; i < data.size(); ++i) r.Data()[i] = data[i];
    TransmitFrame f;
    BuildFrame(r, f);
    Bytes out{f.Address};
    out.insert(out.end(), f.Block, f.Block + f.Length);
    return out;
}

// Feeds the bytes; the reply of the frame they complete (if any).
struct Fed {
    // Frames completed by the bytes, counting those the bench takes without answering, so a count
    // of 1 can go with an empty reply.
    int Frames = 0;
    TSimReply Reply;
};
// The bench keeps a partly received frame between calls, so bytes may be split over several sends.
// If the bytes complete more than one frame, the last reply replaces the earlier ones.
Fed Send(TSimBench& bench, TSimDevice d, const Bytes& bytes) {
    Fed f;
    for (Byte b : bytes) {
        TSimReply r;
        if (bench.Feed(d, b, r)) {
            ++f.Frames;
            f.Reply = r;
        }
    }
    return f;
}

// Lays a simulated reply out as a received answer: the first byte is the address, the rest, from
// the length byte on, goes to the body, and bytes beyond BodySize are dropped. An empty reply
// gives an untouched record, which CheckAnswer reports as no answer at all.
AnswerRecord AsAnswer(const Bytes& reply) {
    AnswerRecord a;
    if (reply.empty()) return a;
    a.AddressCount = 1;
    a.Address = reply[0];
    for (std::size_t i = 1; i < reply.size() && i <= AnswerRecord::BodySize; ++i) a.Body[a.BodyCount++] = reply[i];
    return a;
}

// One full exchange judged by the program's own CheckAnswer: request bytes in, reply out, reply
// checked against the code and address asked. The calibrator has a fixed address, so meterAddress
// counts for the meter alone. A reply's delay is not waited for.
TAnswerCheck Ask(TSimBench& bench, TSimDevice d, Byte code, const Bytes& data = {}, Byte meterAddress = 1) {
    const Byte dest = d == sdCalibrator ? CalibratorAddress : meterAddress;
    const Fed f = Send(bench, d, RequestBytes(dest, code, data));
    return CheckAnswer(AsAnswer(f.Reply.Bytes), code, dest);
}

// Fixes the wire layout with literal bytes: address 0, length, status, sender, code, data, check
// byte. The length covers what lies between itself and the check byte: with five data bytes it is
// 3 + 5 = 8.
TEST(SimAnswers, ExamplesCarryTheirCheckBytes) {
    EXPECT_EQ(SimAnswerBytes(0x04, 1, 1, {}), (Bytes{0x00, 0x03, 0x04, 0x01, 0x01, 0x78}));
    EXPECT_EQ(SimAnswerBytes(0x14, 1, 8, {}), (Bytes{0x00, 0x03, 0x14, 0x01, 0x08, 0xB4}));
    EXPECT_EQ(SimAnswerBytes(0x04, 1, 0x21, {0, 0, 0x27, 0x10, 0x59}),
              (Bytes{0x00, 0x08, 0x04, 0x01, 0x21, 0x00, 0x00, 0x27, 0x10, 0x59, 0x9D}));
    // A sender address above 127 goes out as one unsigned byte: 251 is 0xFB.
    EXPECT_EQ(SimAnswerBytes(0x04, 251, 1, {}), (Bytes{0x00, 0x03, 0x04, 0xFB, 0x01, 0x3A}));
}

TEST(SimBench, EachDeviceAnswersItsCommandsAndRefusesTheOthers) {
    // One bench serves the whole table, so state set by one case carries into the next.
    TSimBench bench;
    const struct {
        TSimDevice D;
        Byte Code;
        Bytes Data;
        // akNone means CheckAnswer accepted the answer; akDevice means the device did answer, but
        // with an error of its own.
        TAnswerErrorKind Kind;
    } cases[] = {
        {sdMeter, cmdReset, {}, akNone},
        {sdMeter, cmdGetID, {}, akNone},
        {sdMeter, cmdStatus, {}, akNone},
        {sdMeter, cmdReadParameters, {}, akNone},
        {sdMeter, cmdSetParameters, {0x1E, 0x50, 1}, akNone},
        {sdMeter, cmdScreen, {1}, akNone},
        {sdMeter, cmdExchangeTest, {}, akNone},
        {sdMeter, cmdDCVoltage, {}, akNone},
        {sdMeter, cmdReadValue, {}, akNone},
        {sdMeter, cmdMeterZero, {}, akNone},
        {sdMeter, cmdMeterControl, {0x5A}, akNone},
        {sdMeter, cmdCancelOk, {1}, akNone},
        {sdMeter, cmdCalibrate, {0}, akNone},
        {sdMeter, cmdUserCalibration, {}, akNone},
        {sdMeter, cmdAddressed, {}, akNone},
        {sdMeter, cmdSetZeros, {}, akNone},
        {sdMeter, cmd51, {}, akNone},
        {sdMeter, cmdCalibratorOutput, {0x25}, akDevice},
        {sdMeter, cmdCalibratorRead, {}, akDevice},
        {sdCalibrator, cmdReset, {}, akNone},
        {sdCalibrator, cmdGetID, {}, akNone},
        {sdCalibrator, cmdScreen, {0}, akNone},
        {sdCalibrator, cmdCalibratorOutput, {0x25}, akNone},
        {sdCalibrator, cmdCalibratorRead, {}, akNone},
        {sdCalibrator, cmdCalibratorZero, {}, akNone},
        {sdCalibrator, cmdReadValue, {}, akDevice},
        {sdCalibrator, cmdMeterControl, {0}, akDevice},
    };
    for (const auto& c : cases) {
        const TAnswerCheck r = Ask(bench, c.D, c.Code, c.Data);
        EXPECT_EQ(r.Kind, c.Kind) << "device " << c.D << " code " << int(c.Code) << ": " << r.Text.toStdString();
        if (c.Kind == akDevice) {
            EXPECT_EQ(r.Text, QStringLiteral("Прибор находится в другом режиме!"));
        }
    }
}

TEST(SimBench, FramingByPosition) {
    TSimBench bench;
    const Bytes reset = RequestBytes(1, cmdReset);
    // Junk before a frame: a byte that cannot be followed by a valid N.
    Bytes junk = {0x01, 0x01};
    // The line now carries 01 01 01 03 and so on. The first two bytes tried as an address are
    // followed by a length of 1, which is too short; the third is followed by 3, and the frame
    // starts there.
    junk.insert(junk.end(), reset.begin(), reset.end());
    EXPECT_EQ(Send(bench, sdMeter, junk).Frames, 1);
    EXPECT_EQ(bench.FramesTaken(sdMeter), 1);

    // A partial frame, then a quiet line: the partial one is dropped.
    Send(bench, sdMeter, Bytes(reset.begin(), reset.begin() + 3));
    // The bench is told of the pause. Without this call the three bytes kept (01 03 44) would be
    // completed by the first three of the next request, and that request would be lost.
    bench.LineGap(sdMeter);
    const Fed f = Send(bench, sdMeter, reset);
    EXPECT_EQ(f.Frames, 1);
    EXPECT_EQ(CheckAnswer(AsAnswer(f.Reply.Bytes), cmdReset, 1).Kind, akNone);

    // A bad check byte and another address: taken as frames, never answered.
    Bytes bad = reset;
    // Flipping one bit of the check byte leaves the length as it was, so the frame still completes
    // at the same byte and fails on its check alone.
    bad.back() ^= 1;
    Fed g = Send(bench, sdMeter, bad);
    EXPECT_EQ(g.Frames, 1);
    EXPECT_TRUE(g.Reply.Bytes.empty());
    g = Send(bench, sdMeter, RequestBytes(2, cmdReset));
    EXPECT_TRUE(g.Reply.Bytes.empty());
    // The two are the reset after the junk and the reset after the gap.
    EXPECT_EQ(bench.FramesTaken(sdMeter), 2);  // only the good ones count
    // The request is kept without its check byte. It still starts with address 1, so the frame for
    // address 2 did not replace it.
    EXPECT_EQ(bench.LastRequest(sdMeter), (Bytes{1, 3, 0x44, 0, 1}));
}

// Checks the output table twice for each pair: directly through OutputValue, in amperes, and over
// the wire as a command. Both must agree on which pairs are refused.
TEST(SimBench, CalibratorOutputsAndRefusals) {
    const struct {
        int Band, Level;
        bool Ok;
        double Value;
    } cases[] = {{4, 5, true, 10},   {4, 2, true, 3},    {3, 4, true, 0.7}, {2, 3, true, 0.05},
                 {1, 3, true, 5e-3}, {0, 5, true, 1e-3}, {5, 5, true, 20},  {5, 3, true, 10},
                 {5, 1, true, 2},    {2, 1, true, 0.01}, {0, 4, false, 0},  {1, 2, false, 0},
                 {5, 4, false, 0},   {6, 5, false, 0},   {3, 0, false, 0},  {3, 6, false, 0}};
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(TSimBench::OutputValue(c.Band, c.Level, v), c.Ok) << c.Band << "/" << c.Level;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(v, c.Value) << c.Band << "/" << c.Level;
        }
        // A fresh bench starts with its output off, so CalibratorOn below shows the effect of this
        // one command. A shared bench could still be on from an earlier case.
        TSimBench bench;
        // The band goes in the high four bits and the level in the low four: band 5, level 3 is
        // sent as 0x53.
        const TAnswerCheck r = Ask(bench, sdCalibrator, cmdCalibratorOutput, {Byte(c.Band * 16 + c.Level)});
        EXPECT_EQ(r.Kind, c.Ok ? akNone : akDevice);
        if (!c.Ok) {
            EXPECT_EQ(r.Text, QStringLiteral("Недопустимое значение в устанавливаемом I"));
        }
        EXPECT_EQ(bench.CalibratorOn(), c.Ok);
    }
}

TEST(SimBench, MeterReadings) {
    TSimSettings s;
    s.Rx = 1001.0;
    s.Rref = 1000.0;
    TSimBench bench(s);
    auto reading = [&] {
        const Fed f = Send(bench, sdMeter, RequestBytes(1, cmdReadValue));
        return DecodeReading(AsAnswer(f.Reply.Bytes));
    };
    // Relative: (Rx / Rref - 1) in 1e-8, whatever the current.
    Ask(bench, sdMeter, cmdMeterControl, {0x52});
    TReading r = reading();
    // 1001 / 1000 - 1 = 0.001, which is 100000 steps of 1e-8. The calibrator has not been switched
    // on yet, and the relative reading does not need it.
    EXPECT_EQ(r.X, 100000);
    EXPECT_EQ(r.Status, 0x52);
    // Voltages of each input at 1 mA on range 1 (1e9 per volt).
    Ask(bench, sdCalibrator, cmdCalibratorOutput, {0x05});
    Ask(bench, sdMeter, cmdMeterControl, {0x01});
    r = reading();
    // Input 1 sees the reference: 1 mA through 1000 ohm is 1 V, so 1e9 counts.
    EXPECT_EQ(r.X, 1000000000);
    EXPECT_EQ(r.Status, 0x01);
    Ask(bench, sdMeter, cmdMeterControl, {0x09});
    // Bit 0x08 selects input 2, which sees Rx: 1 mA through 1001 ohm is 1.001 V.
    EXPECT_EQ(reading().X, 1001000000);
    // Beyond the 32-bit count: overload.
    Ask(bench, sdCalibrator, cmdCalibratorOutput, {0x25});  // 100 mA
    // 0.1 A through 1001 ohm is 100.1 V, or 1.001e11 counts against a limit of 2147483647. The
    // reading is held at that limit and flagged, not wrapped round.
    r = reading();
    EXPECT_TRUE(r.Overload());
    EXPECT_EQ(r.X, INT32_MAX);
    // Output off after a reset of the calibrator: nothing to read.
    Ask(bench, sdCalibrator, cmdReset);
    // The meter is still in its voltage mode, so the zero comes from the missing current and not
    // from a changed mode.
    EXPECT_EQ(reading().X, 0);
}

TEST(SimBench, NoiseIsSeededAndCentred) {
    TSimSettings s;
    s.Noise = 50;
    // A fixed seed makes the run repeatable, so the bound on the mean below cannot fail by chance
    // from one run to the next.
    s.Seed = 7;
    TSimBench a(s), b(s);
    Ask(a, sdMeter, cmdMeterControl, {0x52});
    Ask(b, sdMeter, cmdMeterControl, {0x52});
    double sum = 0;
    bool varied = false;
    std::int32_t first = 0;
    for (int i = 0; i < 200; ++i) {
        // Both benches get the same requests in the same order, which keeps their noise in step;
        // an extra request to one of them could break the equality.
        const TReading ra = DecodeReading(AsAnswer(Send(a, sdMeter, RequestBytes(1, cmdReadValue)).Reply.Bytes));
        const TReading rb = DecodeReading(AsAnswer(Send(b, sdMeter, RequestBytes(1, cmdReadValue)).Reply.Bytes));
        EXPECT_EQ(ra.X, rb.X);
        if (i == 0) first = ra.X;
        varied = varied || ra.X != first;
        // 10000 is the noise-free reading with the default resistances, so the sum collects the
        // deviations alone.
        sum += ra.X - 10000;
    }
    EXPECT_TRUE(varied);
    // With a spread of 50, the mean of 200 readings has a standard error of 50 / sqrt(200), about
    // 3.5.
    EXPECT_LT(std::abs(sum / 200), 20.0);  // mean within ~5 standard errors
}

TEST(SimBench, ValueReadyAfterPollsAndClearedByARead) {
    TSimSettings s;
    s.ReadyAfterPolls = 3;
    TSimBench bench(s);
    auto ready = [&] {
        const Fed f = Send(bench, sdMeter, RequestBytes(1, cmdExchangeTest));
        // Byte 2 is the status byte, after address and length; 0x10 in it says a value is ready,
        // so 0x14 is ready and 0x04 is not. With an empty reply, at() throws instead of reading
        // past the end.
        return (f.Reply.Bytes.at(2) & 0x10) != 0;
    };
    EXPECT_FALSE(ready());
    EXPECT_FALSE(ready());
    EXPECT_TRUE(ready());
    Send(bench, sdMeter, RequestBytes(1, cmdReadValue));
    // The read takes the value away and the count starts again, so this poll is the first of a new
    // three.
    EXPECT_FALSE(ready());
}

TEST(SimBench, ZerosStatusAndReset) {
    TSimBench bench;
    Ask(bench, sdMeter, cmdMeterControl, {0x08});  // input 2
    Ask(bench, sdMeter, cmdMeterZero);
    // MeterOk counts inputs from 0, so index 1 is input 2. The zero was taken with input 2
    // selected and must not mark input 1.
    EXPECT_TRUE(bench.MeterOk(1));
    EXPECT_FALSE(bench.MeterOk(0));
    Ask(bench, sdMeter, cmdMeterControl, {0x5A});
    MeterStatus st;
    DecodeStatus(AsAnswer(Send(bench, sdMeter, RequestBytes(1, cmdStatus)).Reply.Bytes), st);
    EXPECT_TRUE(st.OkSet[1]);
    EXPECT_TRUE(st.InputTwo);
    EXPECT_TRUE(st.DiffMode);
    EXPECT_TRUE(st.RelMode);
    // A reset ends the modes; the zeros survive it.
    Ask(bench, sdMeter, cmdReset);
    // 0x02 lacks the 0x08 bit, so the reset has also gone back to input 1. That is why input 2 is
    // selected again before its zero is cancelled.
    EXPECT_EQ(bench.MeterControl(), 0x02);
    EXPECT_TRUE(bench.MeterOk(1));
    Ask(bench, sdMeter, cmdMeterControl, {0x08});
    Ask(bench, sdMeter, cmdCancelOk, {1});
    EXPECT_FALSE(bench.MeterOk(1));
}

TEST(SimBench, ParametersAndErrorList) {
    TSimSettings s;
    // 200 lies above 127, so it also shows that error numbers travel as unsigned bytes; read as
    // signed it would come back as -56.
    s.MeterErrors = {7, 200};
    TSimBench bench(s);
    Ask(bench, sdMeter, cmdSetParameters, {0x1F, 0xEE, 1});
    MeterParameters p;
    std::vector<String> errors;
    DecodeParameters(AsAnswer(Send(bench, sdMeter, RequestBytes(1, cmdReadParameters)).Reply.Bytes), p, errors);
    EXPECT_TRUE(p.Sound);
    EXPECT_EQ(p.Filter, 2);
    EXPECT_EQ(errors, (std::vector<String>{QStringLiteral("7"), QStringLiteral("200")}));
}

TEST(SimBench, FaultsHitTheirCommandAndCount) {
    TSimBench bench;
    // The fields are the kind of fault, the command it applies to, how many times it strikes, and
    // the device's error number where the kind uses one.
    bench.AddFault(sdMeter, {sfSilent, cmdExchangeTest, 2, 0});
    // A command the fault is not meant for passes normally and does not use up the count: two
    // silent answers still follow.
    EXPECT_EQ(Ask(bench, sdMeter, cmdReset).Kind, akNone);  // another command
    EXPECT_EQ(Ask(bench, sdMeter, cmdExchangeTest).Text, QStringLiteral("Нет ответа!"));
    EXPECT_EQ(Ask(bench, sdMeter, cmdExchangeTest).Text, QStringLiteral("Нет ответа!"));
    EXPECT_EQ(Ask(bench, sdMeter, cmdExchangeTest).Kind, akNone);  // used up

    // -1 stands for any command and for no limit on the count, so this fault lasts until
    // ClearFaults.
    bench.AddFault(sdCalibrator, {sfDeviceError, -1, -1, 17});
    for (Byte code : {cmdReset, cmdGetID, cmdReset})
        EXPECT_EQ(Ask(bench, sdCalibrator, code).Text, QStringLiteral("Недопустимое значение в устанавливаемом I"));
    bench.ClearFaults();
    EXPECT_EQ(Ask(bench, sdCalibrator, cmdReset).Kind, akNone);

    bench.AddFault(sdMeter, {sfLate, -1, 1, 0});
    Fed f = Send(bench, sdMeter, RequestBytes(1, cmdReset));
    // The bench does not wait; it reports the delay with the reply, and whoever serves the line
    // has to apply it.
    EXPECT_EQ(f.Reply.DelayMs, 600);
    EXPECT_EQ(CheckAnswer(AsAnswer(f.Reply.Bytes), cmdReset, 1).Kind, akNone);  // right, only late
    bench.AddFault(sdMeter, {sfVanish, -1, 1, 0});
    f = Send(bench, sdMeter, RequestBytes(1, cmdReset));
    EXPECT_TRUE(f.Reply.Vanish);
    EXPECT_TRUE(f.Reply.Bytes.empty());
}

// ---------------------------------------------------------------- program

TEST(SimProgram, HelpListsTheOptions) {
    QProcess p;
    p.start(QStringLiteral(INSTRUMENT_SIM_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* opt : {"--address", "--rx", "--rref", "--noise", "--fault", "--links", "--help"})
        EXPECT_TRUE(out.contains(QLatin1String(opt))) << opt;
}

TEST(SimProgram, BadOptionsAreRefused) {
    // A fault that cannot be parsed, and an option whose value is missing. Both end with 2, while
    // a link name that is already taken ends with 1.
    for (const char* arg : {"--fault=x", "--address"}) {
        QProcess p;
        QStringList args{QString::fromLatin1(arg)};
        p.start(QStringLiteral(INSTRUMENT_SIM_PROGRAM), args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << arg;
    }
    QProcess p;
    // Here the fault has a line name, but its kind is unknown.
    p.start(QStringLiteral(INSTRUMENT_SIM_PROGRAM), {QStringLiteral("--fault"), QStringLiteral("bogus:U")});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
}

TEST(SimProgram, PrintsBothDevicesAndServesUntilStopped) {
    // Both signals must lead to an orderly end. Left unhandled, either would kill the process, and
    // QProcess would report a crash instead of NormalExit.
    for (int sig : {SIGTERM, SIGINT}) {
        QProcess p;
        p.start(QStringLiteral(INSTRUMENT_SIM_PROGRAM), {QStringLiteral("--address"), QStringLiteral("5"),
                                                         QStringLiteral("--fault"), QStringLiteral("error:U:36:*:34")});
        ASSERT_TRUE(p.waitForStarted(10000));
        QByteArray out;
        while (out.count('\n') < 2 && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        // Two lines that both end in a newline split into three parts, the last one empty.
        // Checking the size first keeps the indexing below in range.
        ASSERT_GE(lines.size(), 3) << out.toStdString();
        ASSERT_TRUE(lines[0].startsWith("I /")) << out.toStdString();
        ASSERT_TRUE(lines[1].startsWith("U /")) << out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(lines[0].mid(2))));
        EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(lines[1].mid(2))));
        EXPECT_TRUE(lines[2].isEmpty());  // exactly two lines
        EXPECT_EQ(p.state(), QProcess::Running);
        if (sig == SIGTERM) {
            // The meter at address 5 answers on its line, with the fault asked for.
            TDataComm comm;
            // The port number is ignored: whichever port is asked for, the meter's terminal is
            // opened, its path being the line without the leading "U ".
            comm.OnPortPath = [&](int) { return QString::fromLocal8Bit(lines[1].mid(2)); };
            ASSERT_TRUE(comm.OpenPort(1));
            // The fault was asked for command 36 alone, so the reset passes with an empty text,
            // and the meter control comes back with the text for error 34.
            for (const auto& [code, text] : std::vector<std::pair<Byte, QString>>{
                     {cmdReset, QString()}, {cmdMeterControl, QStringLiteral("Предел не установлен")}}) {
                RequestRecord r;
                ASSERT_TRUE(PrepareRequest(r, 5, code, TRequestSources()));
                TransmitFrame f;
                BuildFrame(r, f);
                comm.SendFrame(f);
                AnswerRecord a;
                comm.ReceiveAnswer(a);
                EXPECT_EQ(CheckAnswer(a, code, 5).Text, text) << int(code);
            }
        }
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

// With --links the simulator serves under the same two names whatever
// terminals it gets, so the settings name them once: a link a killed run
// left behind is replaced, the links go at a normal end, and a file of
// another kind under the name is never touched.
TEST(SimProgram, StableLinkNames) {
    TTempFolder dir;
    const QString folder = dir.File(QStringLiteral("линии"));
    const QString linkI = folder + QStringLiteral("/I"), linkU = folder + QStringLiteral("/U");
    // Succeeds once exactly two lines have come. The count covers all of out, so the caller must
    // pass it in empty; if the program stays quiet for 10 s the loop gives up.
    const auto start = [&](QProcess& p, QByteArray& out) {
        p.start(QStringLiteral(INSTRUMENT_SIM_PROGRAM), {QStringLiteral("--links"), folder});
        if (!p.waitForStarted(10000)) return false;
        while (out.count('\n') < 2 && p.waitForReadyRead(10000)) out += p.readAllStandardOutput();
        return out.count('\n') == 2;
    };
    // The first run is killed and leaves its links; the second must start over them, serve, and
    // clear them away.
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        QByteArray out;
        ASSERT_TRUE(start(p, out)) << out.toStdString();
        // With links in use, the program prints the link names and not the terminals behind them.
        EXPECT_EQ(QString::fromLocal8Bit(out), QStringLiteral("I %1\nU %2\n").arg(linkI, linkU));
        const QFileInfo u(linkU);
        ASSERT_TRUE(u.isSymLink());
        EXPECT_TRUE(u.symLinkTarget().startsWith(QStringLiteral("/dev/pts/"))) << u.symLinkTarget().toStdString();
        EXPECT_TRUE(QFileInfo(linkI).isSymLink());
        if (run == 0) {
            // Killed: its links stay behind, pointing nowhere that serves.
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            ASSERT_TRUE(p.waitForFinished(10000));
            // isSymLink looks at the link itself, so it holds even when the target is gone.
            EXPECT_TRUE(QFileInfo(linkU).isSymLink());
            continue;
        }
        // The meter answers through its link.
        TDataComm comm;
        comm.OnPortPath = [&](int) { return linkU; };
        ASSERT_TRUE(comm.OpenPort(1));
        RequestRecord r;
        ASSERT_TRUE(PrepareRequest(r, 1, cmdReset, TRequestSources()));
        TransmitFrame f;
        BuildFrame(r, f);
        comm.SendFrame(f);
        AnswerRecord a;
        comm.ReceiveAnswer(a);
        EXPECT_EQ(CheckAnswer(a, cmdReset, 1).Text, QString());
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
        // Both tests are needed: exists() follows the link and would miss one left dangling, while
        // isSymLink would miss an ordinary file.
        EXPECT_FALSE(QFileInfo(linkU).isSymLink() || QFileInfo::exists(linkU));
        EXPECT_FALSE(QFileInfo(linkI).isSymLink() || QFileInfo::exists(linkI));
    }
    // A file of its own under the name: refused, and the file stays.
    QFile own(linkI);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("мой");
    // Closing writes the bytes out before the simulator meets the file, and lets the same object
    // be opened again for reading below.
    own.close();
    QProcess p;
    p.start(QStringLiteral(INSTRUMENT_SIM_PROGRAM), {QStringLiteral("--links"), folder});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(QStringLiteral("exists and is no link")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("мой"));
    EXPECT_FALSE(QFileInfo::exists(linkU));
}

}  // namespace
