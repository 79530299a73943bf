// Whole comparisons run by the main window against the simulated instruments,
// on COM ports and on USB: the commands in the order the instruments took
// them, the readings stored in `data` (read back from the file), the result
// texts, the stops on faulty readings, the watchdog and the stop command.
#include "tests/mainwin/MainWinFixture.h"

#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Colors.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/serial/SerialPort.h"
#include "ranges/Ranges.h"

#include <QImage>

#include <mutex>
#include <set>

namespace {

// A command as an instrument took it: "U36:51" is the meter's control
// command with data byte 0x51; the poll and the reading that follows it are
// written "R".
struct TSeen {
    TSimDevice Device;
    Byte Code;
    Byte Data;
};

class TCommandLog {
public:
    void Add(TSimDevice d, Byte code, Byte data) {
        std::lock_guard<std::mutex> g(FLock);
        FSeen.push_back({d, code, data});
    }
    std::vector<TSeen> Seen() const {
        std::lock_guard<std::mutex> g(FLock);
        return FSeen;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(FLock);
        FSeen.clear();
    }
    // The commands as one text, polls and readings folded.
    std::string Text() const {
        std::string out;
        const std::vector<TSeen> seen = Seen();
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const TSeen& s = seen[i];
            if (!out.empty()) out += ' ';
            if (s.Device == sdMeter && s.Code == cmdExchangeTest && i + 1 < seen.size() &&
                seen[i + 1].Device == sdMeter && seen[i + 1].Code == cmdReadValue) {
                out += 'R';
                ++i;
                continue;
            }
            out += (s.Device == sdMeter ? "U" : "I") + std::to_string(s.Code);
            if (s.Code == cmdCalibratorOutput || s.Code == cmdMeterControl || s.Code == cmdCancelOk) {
                char hex[4];
                std::snprintf(hex, sizeof hex, ":%02X", s.Data);
                out += hex;
            }
        }
        return out;
    }

private:
    mutable std::mutex FLock;
    std::vector<TSeen> FSeen;
};

// The meter's port as the program opens it, noting each frame it sends.
class TLoggingPort : public TSerialPort {
public:
    TLoggingPort(TCommandLog& log, std::string meterPath) : FLog(log), FMeterPath(std::move(meterPath)) {}
    int Write(const Byte* data, int count) override {
        // The address byte goes alone; the rest of the frame follows:
        // N, type, source, command, data ...
        if (count >= 5)
            FLog.Add(Path().toStdString() == FMeterPath ? sdMeter : sdCalibrator, data[3], count > 5 ? data[4] : 0);
        return TSerialPort::Write(data, count);
    }

private:
    TCommandLog& FLog;
    std::string FMeterPath;
};

// The simulated instrument behind USB, noting each frame it takes.
class TLoggingEngine : public TSimUsbEngine {
public:
    TLoggingEngine(TSimBench& bench, TSimDevice d, TCommandLog& log) : FBench(bench), FDevice(d), FInner(bench, d), FLog(log) {}
    void LineByte(Byte b, const TSimLineSettings& line, TSimEngineOutput& out) override {
        const int before = FBench.FramesTaken(FDevice);
        FInner.LineByte(b, line, out);
        if (FBench.FramesTaken(FDevice) > before) {
            const std::vector<Byte> r = FBench.LastRequest(FDevice);
            FLog.Add(FDevice, r.at(4), r.size() > 5 ? r[5] : 0);
        }
    }
    void ChipReset() override { FInner.ChipReset(); }

private:
    TSimBench& FBench;
    TSimDevice FDevice;
    TSimBenchEngine FInner;
    TCommandLog& FLog;
};

struct TReadRow {
    int Num;
    double U20, Uizm;
    bool Miss;
};

const String Unknown = QStringLiteral("???????");

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ComparisonTest : public MainWindowTest {
protected:
    TCommandLog Log;
    // The instruments of these tests, configured per test.
    std::unique_ptr<TSimBench> Sim = std::make_unique<TSimBench>();

    void TearDown() override {
        MainWindowTest::TearDown();
        // The server and the devices go before the bench they serve.
        Server.reset();
        Bus.reset();
    }

    // Both instruments linked, each frame they take noted.
    void Link(TTransport t) {
        if (t == trCom) {
            Server = std::make_unique<TSimServer>(*Sim);
            std::string error;
            ASSERT_TRUE(Server->Open(error)) << error;
            Server->Start();
            TIniFile ini(ProgramFolder() + QStringLiteral("Comparison.ini"));
            ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"),
                            QString::fromStdString(Server->DevicePath(sdCalibrator)));
            ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM2"),
                            QString::fromStdString(Server->DevicePath(sdMeter)));
            const std::string meterPath = Server->DevicePath(sdMeter);
            Comm.OnCreatePort = [this, meterPath] { return std::make_unique<TLoggingPort>(Log, meterPath); };
            Main->COM_I1->Click();
            Main->COM_U2->Click();
        } else {
            Bus->Plug({SerialU, DescriptionU.toStdString()}, std::make_shared<TLoggingEngine>(*Sim, sdMeter, Log));
            Bus->Plug({SerialI, DescriptionI.toStdString()},
                      std::make_shared<TLoggingEngine>(*Sim, sdCalibrator, Log));
            Main->NUSBFind->Click();
            UsbItem(sdCalibrator, Caption(DescriptionI, SerialI))->Click();
            UsbItem(sdMeter, Caption(DescriptionU, SerialU))->Click();
        }
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(Main->LinkState.LinkReadyI && Main->LinkState.LinkReadyU);
        // Linking asks the meter who it is; the comparison's log starts here.
        Log.Clear();
        Main->NStart_Compare->SetEnabled(true);
        Main->TB_Compare->SetEnabled(true);
        Main->SettlingPauseMs = 20;
    }

    // The range, the current row, Rоп and N, and what the settings of the
    // window derive from them for the sequence.
    void SetUpRun(int range, int item, double rref, int n) {
        Main->Combo_Res->SetItemIndex(range);
        Main->Combo_Current->Items()->Clear();
        for (int k = 0; k < CompRowCount(range); ++k)
            Main->Combo_Current->Items()->Add(Comp[Dig[range].first + k].Curr_Str);
        Main->Combo_Current->SetItemIndex(item);
        const TComp& row = Comp[CompRowIndex(range, item)];
        Main->FE_R20->SetDigits(Dig[range].decimal);
        Main->FE_R20->SetValue(rref);
        Main->IE_NumMeas->SetValue(n);
        Main->CurrentA = row.Curr_Float;
        Main->Sources.CalBand = row.band;
        Main->Sources.CalLevel = row.mul;
        Main->ComparisonState.ChosenLevel = row.mul;
        double expected = 0, errorU = 0;
        if (row.mode == 0) {
            expected = errorU = row.Pow_Float / row.Curr_Float;
        } else if (range == 9) {
            expected = row.Curr_Float / 1.01;
            errorU = 0.1;
        } else if (range == 10) {
            expected = row.Curr_Float / 1.001;
            errorU = 0.01;
        } else {
            expected = errorU = row.Curr_Float / 2;
        }
        Main->Sources.MeterRange = expected > 1.02 ? 2 : (expected > 0.102 ? 1 : 0);
        Main->CompError = MeterRelError(Main->Sources.MeterRange, errorU);
    }

    // Idle again: no exchange, no command armed, no polling, the last reset
    // of a stop answered.
    bool Settled() const {
        return Idle() && Main->Phase == 0 && !Main->TimerCommand->Enabled() && !Main->TimerQuery->Enabled() &&
               !Main->TimerReadADC->Enabled();
    }
    bool RunToEnd(int ms = 60000) {
        Main->NStart_Compare->Click();
        return TestHooks::WaitFor([this] { return Main->L_Sigma->Caption() != Unknown && Settled(); }, ms);
    }

    // The readings as the file holds them.
    std::vector<TReadRow> FileRows() const {
        TDataBase db(Main->DataBase().FileName());
        db.Open();
        TSqliteQuery* q = db.ADOQuery();
        q->Open();
        std::vector<TReadRow> rows;
        for (q->First(); !q->Eof(); q->Next())
            rows.push_back({q->FieldByName(QStringLiteral("num"))->AsInteger(),
                            q->FieldByName(QStringLiteral("U20"))->AsFloat(),
                            q->FieldByName(QStringLiteral("Uizm"))->AsFloat(),
                            q->FieldByName(QStringLiteral("miss"))->AsBoolean()});
        return rows;
    }

    static std::string Repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += (i ? " " : "") + s;
        return out;
    }
};

class ComparisonLink : public ComparisonTest, public ::testing::WithParamInterface<TTransport> {};

// Range "10 Ом - 100 Ом", Rоп 100 Ом, "10мА", N = 5 against Rx = 100,01 Ом:
// every reading is 0,01 %.
TEST_P(ComparisonLink, WholeComparisonInOrderStoredAndShown) {
    Link(GetParam());
    SetUpRun(5, 0, 100, 5);
    ASSERT_TRUE(RunToEnd());
    // Reset U and I, status, DC mode, input 1 (range 1), four discarded and
    // one zeroing reading, zero; input 2 likewise; the calibrator at band 1
    // level 5; relative difference mode; two discarded, seven stored; the
    // stop's resets.
    const std::string expected = "U5 U1 I1 U10 U32 U36:01 " + Repeat("R", 5) + " U34 U36:09 " + Repeat("R", 5) +
                                 " U34 I16:15 U36:59 " + Repeat("R", 2 + 7) + " U1 I1";
    EXPECT_EQ(Log.Text(), expected);

    const std::vector<TReadRow> rows = FileRows();
    ASSERT_EQ(rows.size(), 7u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Num, int(i) + 1);
        EXPECT_NEAR(rows[i].U20, 0.01, 1e-15);
        EXPECT_NEAR(rows[i].Uizm, 0.0, 1e-12);
        // All equal: the first two in table order are the ones rejected.
        EXPECT_EQ(rows[i].Miss, i < 2) << i;
    }
    EXPECT_NEAR(Main->ResultZ, 0.01, 1e-15);
    EXPECT_EQ(Main->L_Sigma->Caption(), QStringLiteral("0,01%"));
    EXPECT_EQ(Main->L_Rx->Caption(), QStringLiteral("100,01Ом"));
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), QStringLiteral("0,000042%"));
    EXPECT_EQ(Main->L_ErrorN->Caption(), QStringLiteral("0,0000492%"));

    // The end asks whether the protocol goes into the archive, "Нет" first.
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?"));
    ASSERT_EQ(Boxes.Last().Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
    EXPECT_EQ(Boxes.Last().DefaultButton, 1);
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
    EXPECT_TRUE(Main->TB_Params->Enabled());

    if (!SnapshotFolder().isEmpty()) {
        Main->Show();
        TestHooks::SaveWindowPicture(Main, SnapshotFolder(),
                                     GetParam() == trCom ? QStringLiteral("mainwin-result-com")
                                                         : QStringLiteral("mainwin-result-usb"));
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, ComparisonLink, ::testing::Values(trCom, trUsb), TransportName);

// With noise on the readings, the two readings farthest from the first mean
// are rejected and Z is the mean of the rest; a second comparison cancels
// the zeros the first one left set before zeroing again, and repeats the
// zeroing every two readings.
TEST_F(ComparisonTest, RejectionAndRepeatedZeroing) {
    TSimSettings s;
    s.Noise = 3000;
    s.Seed = 7;
    Sim = std::make_unique<TSimBench>(s);
    Link(trUsb);
    SetUpRun(5, 0, 100, 5);
    ASSERT_TRUE(RunToEnd());
    std::vector<TReadRow> rows = FileRows();
    ASSERT_EQ(rows.size(), 7u);
    double z1 = 0;
    for (const TReadRow& r : rows) z1 += r.U20 / 7;
    std::vector<double> dev;
    for (const TReadRow& r : rows) dev.push_back(std::fabs(r.U20 - z1));
    std::vector<std::size_t> order = {0, 1, 2, 3, 4, 5, 6};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return dev[a] > dev[b]; });
    double z = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool rejected = i == order[0] || i == order[1];
        EXPECT_EQ(rows[i].Miss, rejected) << i;
        if (!rejected) z += rows[i].U20 / 5;
    }
    EXPECT_NEAR(Main->ResultZ, z, 1e-12);
    EXPECT_EQ(Main->L_Sigma->Caption(), TFormMain::CutZero(FloatToStrF(z, ffFixed, 12, 7)) + u'%');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Miss) {
            EXPECT_NEAR(rows[i].Uizm, (rows[i].U20 - z) / (z / 100 + 1), 1e-12);
        }
    }

    // Again, zeroing every two readings of N = 3.
    Log.Clear();
    Main->CB_SetZero->SetChecked(false);
    Main->IE_Interval->SetValue(2);
    SetUpRun(5, 0, 100, 3);
    ASSERT_TRUE(RunToEnd());
    const std::string zeroing = "U36:01 U49:01 " + Repeat("R", 5) + " U34 U36:09 U49:01 " + Repeat("R", 5) +
                                " U34 I16:15 U36:59";
    const std::string cycle = "U1 I1 U32 " + zeroing;
    EXPECT_EQ(Log.Text(), "U5 U1 I1 U10 U32 " + zeroing + " " + Repeat("R", 2 + 2) + " " + cycle + " " +
                              Repeat("R", 2 + 1) + " U1 I1");
    rows = FileRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Num, 3);
}

// Range "100кОм - 1МОм": the calibrator is a voltage source; the meter reads
// input 2 and input 1 in turn and each pair is one reading (U2 - U1)/U1.
TEST_F(ComparisonTest, HighRangeReadsBothInputsInTurn) {
    TSimSettings s;
    s.Rx = 500000;
    s.Rref = 10000;
    Sim = std::make_unique<TSimBench>(s);
    Link(trUsb);
    SetUpRun(9, 0, 10, 2);
    ASSERT_TRUE(RunToEnd());
    // After the zeroing the calibrator goes to the chosen level and input 2
    // is read at once; then input 1 (stored), input 2, input 1 (stored).
    EXPECT_EQ(Log.Text(), "U5 U1 I1 U10 I16:51 U32 U36:02 " + Repeat("R", 5) + " U34 U36:0A " + Repeat("R", 5) +
                              " U34 I16:53 " + Repeat("R", 5) + " U36:02 " + Repeat("R", 4) + " U36:0A " +
                              Repeat("R", 4) + " U36:02 " + Repeat("R", 4) + " U1 I1");
    const std::vector<TReadRow> rows = FileRows();
    ASSERT_EQ(rows.size(), 2u);
    // Voltages over Rx and Rоп with one current: (U2 - U1)/U1 = Rx/Rоп - 1.
    EXPECT_NEAR(rows[0].U20, 4900, 1e-3);
    EXPECT_EQ(Main->L_Rx->Caption().right(3), QStringLiteral("кОм"));
    EXPECT_NEAR(Main->ResultRx, 500, 1e-3);
}

struct TFaultRun {
    const char* Name;
    double Rx;
    int Item;  // current row of range 5
    const char16_t* Text;
    bool Buttons;  // the stop ran and enabled the start again
};

void PrintTo(const TFaultRun& r, std::ostream* os) {
    *os << r.Name;
}

const char16_t PolarityText[] =
    u"Неверное подключение входов\nкомпаратора к мерам Rx и Rоп.\nПроверьте полярность подключения входов!";

const TFaultRun FaultRuns[] = {
    {"Reversed", -1, 0, PolarityText, true},
    // A shorted Rx reads exactly -100 %.
    {"Shorted", 0, 0, PolarityText, true},
    // 1 mA keeps the zeroing voltages in range; the difference is 1000 %.
    {"Difference1000", 1100, 3, u"Разница сопротивлений больше 1000%! Компарирование остановлено.", false},
    // 30 V over Rx at 10 mA: the meter overloads on input 2.
    {"Overload", 3000, 0, u"Перегрузка по входу! Компарирование остановлено.", false},
};

class FaultyReadings : public ComparisonTest, public ::testing::WithParamInterface<TFaultRun> {};

// Faulty readings stop the comparison with their message; nothing is stored.
TEST_P(FaultyReadings, StopTheComparison) {
    const TFaultRun& run = GetParam();
    TSimSettings s;
    s.Rx = run.Rx;
    Sim = std::make_unique<TSimBench>(s);
    Link(trUsb);
    SetUpRun(5, run.Item, 100, 3);
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() > 0 && Settled(); }, 60000));
    EXPECT_EQ(Boxes.Last().Text, String::fromUtf16(run.Text));
    EXPECT_EQ(Boxes.Count(), 1);
    EXPECT_TRUE(FileRows().empty());
    EXPECT_EQ(Main->L_Sigma->Caption(), Unknown);
    // The meter and then the calibrator were reset.
    const std::string log = Log.Text();
    EXPECT_TRUE(EndsWith(log, " U1 I1")) << log;
    EXPECT_EQ(Main->NStart_Compare->Enabled(), run.Buttons);
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultyReadings, ::testing::ValuesIn(FaultRuns),
                         [](const ::testing::TestParamInfo<TFaultRun>& i) { return std::string(i.param.Name); });

// No value comes from the meter: the watchdog stops the comparison and says so.
TEST_F(ComparisonTest, WatchdogStopsWhenNoValueComes) {
    TSimSettings s;
    s.ReadyAfterPolls = 1000000;
    Sim = std::make_unique<TSimBench>(s);
    Link(trCom);
    SetUpRun(5, 0, 100, 3);
    Main->TimerTimeOutQuery->SetInterval(600);
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return FormMessage->Visible() && Settled(); }, 30000));
    EXPECT_EQ(FormMessage->Label1->Caption(), QStringLiteral("Компарирование НЕ завершено!"));
    EXPECT_EQ(FormMessage->Label2->Caption(), QStringLiteral("Данные от измерителя не поступают."));
    const std::string log = Log.Text();
    EXPECT_EQ(log.rfind("U5 U1 I1 U10 U32 U36:01 U8 U8", 0), 0u) << log;
    EXPECT_TRUE(EndsWith(log, " U8 U1 I1")) << log;
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
    EXPECT_EQ(Boxes.Count(), 0);
}

struct THandCase {
    const char* Name;
    TSimDevice Target;
    Byte Code;
    const char* Next;  // the commands the instruments take from it on, data bytes left out
    int Phase;         // the phase the answer leaves
    bool Polling;      // the answer starts polling (with the watchdog) and nothing takes it further
};

// The commands of a log text without their data bytes.
std::string Codes(const std::string& Log) {
    std::string out;
    for (std::size_t i = 0; i < Log.size(); ++i) {
        if (Log[i] == ':') {
            while (i < Log.size() && Log[i] != ' ') ++i;
            if (i == Log.size()) break;
        }
        out += Log[i];
    }
    return out;
}

// Answers that come while no comparison runs, to commands sent by hand, are
// taken as the sequence's state machine says: a reset of the meter is
// followed by the calibrator's, the status answer begins the zeroing, the
// calibrator's output leads to the DC mode, and the DC mode, the control
// command and the cancelled zero start polling.
TEST_F(ComparisonTest, AnswersOutsideAComparisonTakeTheSequencesSteps) {
    Link(trUsb);
    SetUpRun(5, 0, 100, 2);
    const THandCase cases[] = {
        {"a reset of the meter resets the calibrator too", sdMeter, cmdReset, "U1 I1", 0, false},
        {"the status begins the zeroing", sdMeter, cmdStatus, "U10 U32", 1, false},
        {"the calibrator's output leads to the DC mode", sdCalibrator, cmdCalibratorOutput, "I16 U32", 0, false},
        {"the DC mode starts polling", sdMeter, cmdDCVoltage, "U32 U8", 0, true},
        {"the control command zeroes input 2", sdMeter, cmdMeterControl, "U36 ", 2, false},
        {"the cancelled zero starts polling", sdMeter, cmdCancelOk, "U49 U8", 0, true},
    };
    for (const THandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
        Log.Clear();
        Main->Ok_Reset->SetHint(QStringLiteral("1"));
        Start(c.Target, c.Code);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Main->Phase, c.Phase);
        // The instruments take what the answer armed or started.
        ASSERT_TRUE(TestHooks::WaitFor([this] { return Log.Seen().size() >= 2; }, 10000)) << Log.Text();
        const std::string log = Codes(Log.Text());
        EXPECT_EQ(log.rfind(c.Next, 0), 0u) << log;
        if (c.Polling) {
            EXPECT_TRUE(Main->TimerTimeOutQuery->Enabled());
            EXPECT_EQ(Main->ComparisonState.SkipCount, 4);
        }
        Main->NStop->Click();
    }
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_EQ(Boxes.Count(), 0);
}

// "Остановить" during the readings: polling ends, both instruments are reset,
// the rows read so far are not written, and a new start runs again.
TEST_F(ComparisonTest, StopEndsTheComparisonWithoutWriting) {
    Link(trCom);
    SetUpRun(5, 0, 100, 20);
    Main->NStart_Compare->Click();
    // Stopped between two readings: the last poll's value taken, the next
    // poll not yet sent. (A late thread can let the next poll go out before
    // the count is looked at; a stop then ends on that poll.)
    ASSERT_TRUE(TestHooks::WaitFor(
        [this] {
            return Main->ComparisonState.NextNum > 3 && Main->TimerQuery->Enabled() &&
                   !Main->TimerReadADC->Enabled() && !Main->LinkState.ExchangingU;
        },
        30000));
    // A start while measuring changes nothing; the settings it runs with
    // cannot be changed meanwhile.
    Main->NStart_Compare->Click();
    EXPECT_EQ(Main->Phase, 3);
    EXPECT_FALSE(Main->Combo_Res->Enabled() || Main->Combo_Current->Enabled() || Main->FE_R20->Enabled() ||
                 Main->IE_NumMeas->Enabled() || Main->IE_Interval->Enabled() || Main->CB_SetZero->Enabled());
    Main->TB_Stop->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_TRUE(Main->Combo_Res->Enabled() && Main->FE_R20->Enabled() && Main->IE_NumMeas->Enabled());
    const std::string log = Log.Text();
    EXPECT_TRUE(EndsWith(log, " R U1 I1")) << log;
    EXPECT_EQ(log.find("U5", 1), std::string::npos) << log;
    EXPECT_TRUE(FileRows().empty());
    EXPECT_EQ(Main->L_Rx->Caption(), Unknown);
    EXPECT_TRUE(Main->NStart_Compare->Enabled() && Main->TB_Compare->Enabled() && Main->TB_Test->Enabled());
    EXPECT_EQ(Boxes.Count(), 0);

    // A start during the stopped state runs a comparison of its own.
    SetUpRun(5, 0, 100, 2);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(FileRows().size(), 2u);
}

// The link to the meter lost while reading: the link error, then the stop;
// the rows read so far are not written. The error is read at leisure:
// however long it stays up, the run it stopped tells nothing more (no "no
// data" from the watchdog, which waited for the readings that no longer
// come), and the operator has one message to close.
TEST_F(ComparisonTest, LostLinkStopsTheComparison) {
    Link(trCom);
    SetUpRun(5, 0, 100, 20);
    const TMessageBoxHook recorder = SetMessageBoxHook({});
    bool toldMoreWhileUp = false;
    SetMessageBoxHook([&](const TMessageBoxInfo& box) {
        // Longer than the watchdog waits: its time runs out while the box
        // is up.
        Main->TimerTimeOutQuery->SetInterval(1);
        toldMoreWhileUp = TestHooks::WaitFor([] { return FormMessage->Visible(); }, 1000);
        return recorder(box);
    });
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->ComparisonState.NextNum > 2; }, 30000));
    Sim->AddFault(sdMeter, {sfSilent, cmdReadValue, -1, 0});
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() > 0 && Settled(); }, 30000));
    TestHooks::ProcessEvents();
    SetMessageBoxHook(recorder);
    EXPECT_FALSE(toldMoreWhileUp);
    EXPECT_FALSE(FormMessage->Visible());
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Ошибка связи с измерителем!\nПроверьте кабель связи, сверьте "
                                                "адрес прибора.\nКомпарирование остановлено."));
    // Four attempts (the first folded with its poll), then the resets of
    // one stop.
    const std::string log = Log.Text();
    EXPECT_TRUE(EndsWith(log, " R U33 U33 U33 U1 I1")) << log;
    EXPECT_TRUE(FileRows().empty());
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
}

// The simulator ended (its lines vanish) before or during a run: one
// message says what failed, on which instruments and that the run stopped;
// the status bar shows both lines as they are now and the start waits for
// a line; the readings taken stay in the table, marked as unfinished, and
// nothing is written.
class LostInstrument : public ComparisonTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LostInstrument, StopsTheRunWithOneMessageAndShowsTheLines) {
    const bool duringRun = GetParam();
    Link(trCom);
    SetUpRun(5, 0, 100, 20);
    Main->Show();
    // What the window's numbers read while the message is up: the regional
    // comma, as before and after it.
    std::vector<String> whileUp;
    const TMessageBoxHook recorder = SetMessageBoxHook({});
    SetMessageBoxHook([&](const TMessageBoxInfo& box) {
        whileUp = {Main->L_Error->Caption(), Main->L_ErrorN->Caption()};
        return recorder(box);
    });
    if (duringRun) {
        TestHooks::Click(Main->TB_Compare);
        ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->ComparisonState.NextNum > 3; }, 30000));
        Server.reset();  // as when its process ends: both lines vanish
    } else {
        Server.reset();
        TestHooks::Click(Main->TB_Compare);
    }
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() > 0 && Settled(); }, 60000));
    // No exchange is left that could tell of the failure once more.
    ASSERT_TRUE(TestHooks::WaitFor([this] {
        return !Main->TimerPrd->Enabled() && !Main->TimerPriem->Enabled() && !Main->TimerTimeOutQuery->Enabled();
    }));
    TestHooks::ProcessEvents();
    SetMessageBoxHook(recorder);
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Type, mtError);
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Ошибка передачи\nИзмеритель: COM2 - отсутствует.\n"
                                                "Калибратор: COM1 - отсутствует.\nКомпарирование остановлено."));
    EXPECT_EQ(whileUp, (std::vector<String>{QStringLiteral("0,00011%"), QStringLiteral("0,0000246%")}));
    EXPECT_EQ(Main->L_Error->Caption(), QStringLiteral("0,00011%"));
    EXPECT_TRUE(PortMessages.empty());
    EXPECT_EQ(Panel(0), QStringLiteral("COM1 - отсутствует"));
    EXPECT_EQ(Panel(1), QStringLiteral("COM2 - отсутствует"));
    EXPECT_FALSE(Main->NStart_Compare->Enabled() || Main->TB_Compare->Enabled() || Main->TB_Meter->Enabled());
    EXPECT_EQ(Main->Phase, 0);
    EXPECT_TRUE(Main->FE_R20->Enabled() && Main->CB_magazine->Enabled());
    EXPECT_TRUE(Main->L_Unfinished->Visible());
    EXPECT_EQ(Main->L_Rx->Caption(), Unknown);
    EXPECT_EQ(Main->DataBase().ADOQuery()->RecordCount() >= 3, duringRun);
    EXPECT_TRUE(FileRows().empty());
    if (duringRun && !SnapshotFolder().isEmpty())
        TestHooks::SaveWindowPicture(Main, SnapshotFolder(), QStringLiteral("mainwin-instrument-lost"));
    Main->Hide();
}

INSTANTIATE_TEST_SUITE_P(When, LostInstrument, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DuringARun" : "BeforeAStart"; });

// The ohmmeter runs the same sequence but stores nothing and leaves the
// readings of the last comparison where they are; it runs until stopped.
TEST_F(ComparisonTest, OhmmeterRunLeavesTheReadingsAlone) {
    Link(trUsb);
    SetUpRun(5, 0, 100, 2);
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(FileRows().size(), 2u);
    Main->ResultZ = 0;
    Main->ComparisonState.OhmmeterMode = true;
    Main->IE_NumMeas->SetValue(2);
    Main->NStart_Compare->Click();
    // More readings than N have come and gone.
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->Phase == 3 && Main->ResultZ != 0; }, 30000));
    const int polls = Sim->FramesTaken(sdMeter);
    ASSERT_TRUE(TestHooks::WaitFor([&] { return Sim->FramesTaken(sdMeter) > polls + 8; }, 30000));
    EXPECT_NEAR(Main->ResultZ, 0.01, 1e-15);
    EXPECT_EQ(Main->ComparisonState.NextNum, 1);
    Main->NStop->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_FALSE(Main->ComparisonState.OhmmeterMode);
    EXPECT_EQ(FileRows().size(), 2u);
    EXPECT_EQ(Boxes.Count(), 1);  // only the first comparison's question
}

// On the highest ranges an input that reads no voltage gives no reading;
// three in a row stop the comparison.
TEST_F(ComparisonTest, HighRangeStopsOnAnInputWithoutVoltage) {
    TSimSettings s;
    s.Rx = 500000;
    s.Rref = 0;
    Sim = std::make_unique<TSimBench>(s);
    Link(trUsb);
    SetUpRun(9, 0, 10, 2);
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Boxes.Count() > 0 && Settled(); }, 60000));
    EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Нет напряжения на входе 1 измерителя! Компарирование остановлено."));
    const std::string log = Log.Text();
    // Input 2 read, input 1 selected, three discarded and three zero readings.
    EXPECT_TRUE(EndsWith(log, " R U36:02 R R R R R R U1 I1")) << log;
    EXPECT_TRUE(FileRows().empty());
    EXPECT_TRUE(Main->NStart_Compare->Enabled());
}

// A start with Rоп outside the range's window only says so.
TEST_F(ComparisonTest, ReferenceOutsideItsWindowIsRefused) {
    Link(trCom);
    SetUpRun(3, 0, 1.02, 3);
    Main->NStart_Compare->Click();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Text,
              QStringLiteral("Rоп действительное должно находиться\nв пределах от 0,09Ом до 1,01Ом"));
    EXPECT_EQ(Main->Phase, 0);
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(Log.Text(), "");
}

// Every way a run ends other than with its result: the run's own message
// tells why (a box, or the message window), the result labels keep
// "???????", the settings the run held are free again, and the window is
// idle, so that a next start is taken.
struct TEndRun {
    const char* Name;
    TTransport Transport;
    double Rx;
    int Item;
    // What ends it: an instrument silent from the start, the readings
    // themselves, or what is done once the readings come.
    enum { Silent, Readings, Unplug, StopWithLinkDown } Action;
    TSimDevice Device;
    const char16_t* Text;  // the box, or the message window's first line
};

void PrintTo(const TEndRun& r, std::ostream* os) {
    *os << r.Name;
}

const TEndRun EndRuns[] = {
    {"SilentMeterAtStart", trCom, 100.01, 0, TEndRun::Silent, sdMeter,
     u"Ошибка связи с измерителем!\nПроверьте кабель связи, сверьте адрес прибора.\nКомпарирование остановлено."},
    {"SilentCalibratorAtStart", trCom, 100.01, 0, TEndRun::Silent, sdCalibrator,
     u"Ошибка связи с калибратором номинальных токов\nи напряжений TZ651С!\nКомпарирование остановлено."},
    {"Overload", trUsb, 3000, 0, TEndRun::Readings, sdMeter, u"Перегрузка по входу! Компарирование остановлено."},
    {"Difference1000", trUsb, 1100, 3, TEndRun::Readings, sdMeter,
     u"Разница сопротивлений больше 1000%! Компарирование остановлено."},
    {"DeviceGone", trUsb, 100.01, 0, TEndRun::Unplug, sdMeter, u"Устройство TZ651K USB (№ TZ2024U17) отключено!"},
    {"StopWithTheMeterUnlinked", trCom, 100.01, 0, TEndRun::StopWithLinkDown, sdMeter, nullptr},
};

class RunEnds : public ComparisonTest, public ::testing::WithParamInterface<TEndRun> {};

TEST_P(RunEnds, FreeTheSettingsAndSayWhy) {
    const TEndRun& run = GetParam();
    TSimSettings s;
    s.Rx = run.Rx;
    Sim = std::make_unique<TSimBench>(s);
    Link(run.Transport);
    SetUpRun(5, run.Item, 100, 20);
    if (run.Action == TEndRun::Silent) Sim->AddFault(run.Device, {sfSilent, -1, -1, 0});
    Main->NStart_Compare->Click();
    if (run.Action == TEndRun::Unplug || run.Action == TEndRun::StopWithLinkDown) {
        ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->ComparisonState.NextNum > 2; }, 30000));
        if (run.Action == TEndRun::Unplug) {
            Bus->Unplug(SerialU);
        } else {
            Main->NoPortU->Click();
            Main->TB_Stop->Click();
        }
    }
    ASSERT_TRUE(TestHooks::WaitFor(
        [this] { return (Boxes.Count() > 0 || FormMessage->Visible() || Main->Phase == 0) && Settled(); }, 60000));
    if (run.Text) {
        const String text = String::fromUtf16(run.Text);
        if (run.Action == TEndRun::Unplug) {
            EXPECT_TRUE(FormMessage->Visible());
            EXPECT_EQ(FormMessage->Label1->Caption(), text);
        } else {
            // One message for the failure: a silent meter fails the
            // start's first request, and the start goes no further.
            ASSERT_EQ(Boxes.Count(), 1);
            EXPECT_EQ(Boxes.Last().Text, text);
        }
    }
    EXPECT_EQ(Main->Phase, 0);
    EXPECT_FALSE(Main->StartPending);
    EXPECT_EQ(Main->L_Sigma->Caption(), Unknown);
    EXPECT_EQ(Main->L_Rx->Caption(), Unknown);
    EXPECT_EQ(Main->L_SigmaCompare->Caption(), Unknown);
    for (TWinControl* c : std::initializer_list<TWinControl*>{Main->Combo_Res, Main->Combo_Current, Main->Combo_Power,
                                                              Main->FE_R20, Main->IE_NumMeas, Main->IE_Interval,
                                                              Main->CB_SetZero, Main->CB_Termostated})
        EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();
    EXPECT_TRUE(FileRows().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, RunEnds, ::testing::ValuesIn(EndRuns),
                         [](const ::testing::TestParamInfo<TEndRun>& i) { return std::string(i.param.Name); });

// While a run holds the settings they look as unavailable as they are:
// their texts grey, "магазины" held with them; a disabled tool button
// still shows its own picture (in greys, with its inner lines), not a
// blob of one colour.
TEST_F(ComparisonTest, HeldSettingsLookDisabledAndToolPicturesStayReadable) {
    Link(trUsb);
    SetUpRun(5, 0, 100, 20);
    Main->Show();
    TestHooks::ProcessEvents();
    // The inside of a control as the screen shows it, its frame (and a drop
    // list's button) left out.
    auto inside = [](TControl* c, int right) {
        const TPoint o = c->ClientToScreen(TPoint(0, 0));
        return TestHooks::GrabScreen(TRect(o.X + 3, o.Y + 3, o.X + c->Width() - right, o.Y + c->Height() - 3));
    };
    auto darkest = [](const QImage& img) {
        int d = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) d = std::min(d, qGray(img.pixel(x, y)));
        return d;
    };
    const struct {
        TWinControl* Control;
        int Right;
    } held[] = {{Main->FE_R20, 3}, {Main->IE_NumMeas, 3}, {Main->Combo_Res, 22}, {Main->Combo_Current, 22}};
    for (const auto& h : held) EXPECT_LT(darkest(inside(h.Control, h.Right)), 0x40) << h.Control->Name().toStdString();

    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->Phase == 3; }, 30000));
    TestHooks::ProcessEvents();
    for (const auto& h : held) {
        EXPECT_FALSE(h.Control->Enabled());
        // Grey text, nothing near black.
        EXPECT_GE(darkest(inside(h.Control, h.Right)), 0x70) << h.Control->Name().toStdString();
    }
    EXPECT_FALSE(Main->CB_magazine->Enabled());
    TestHooks::Click(Main->CB_magazine, TPoint(6, 8));
    EXPECT_FALSE(Main->CB_magazine->Checked());
    // The measures' types and numbers name the run's protocol: held, and
    // typing into them changes nothing.
    for (TEdit* e : {Main->Rref_Type, Main->Rref_Number, Main->Rx_Type, Main->Rx_Number}) {
        EXPECT_FALSE(e->Enabled()) << e->Name().toStdString();
        const String before = e->Text();
        TestHooks::Click(e, TPoint(10, 8));
        TestHooks::TypeText(QStringLiteral("7"));
        EXPECT_EQ(e->Text(), before) << e->Name().toStdString();
    }

    for (TToolButton* b : {Main->TB_Compare, Main->TB_Params, Main->TB_Test, Main->TB_Meter}) {
        ASSERT_FALSE(b->Enabled());
        const TPoint o = b->ClientToScreen(TPoint(0, 0));
        const QImage img = TestHooks::GrabScreen(TRect(o.X + 2, o.Y + 2, o.X + b->Width() - 2, o.Y + b->Height() - 2));
        const QRgb face = ColorToQColor(clBtnFace).rgb();
        std::set<int> greys;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y) | 0xFF000000;
                if (c == face) continue;
                EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << b->Name().toStdString();
                greys.insert(qGray(c));
            }
        EXPECT_GE(greys.size(), 4u) << b->Name().toStdString();
    }
    if (!SnapshotFolder().isEmpty()) TestHooks::SaveWindowPicture(Main, SnapshotFolder(), QStringLiteral("mainwin-during-run"));
    Main->NStop->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_TRUE(Main->CB_magazine->Enabled() && Main->FE_R20->Enabled());
    EXPECT_TRUE(Main->Rx_Type->Enabled() && Main->Rref_Number->Enabled());
    Main->Hide();
}

// A comparison stopped before its last reading keeps the readings it took
// in the table, says that it did not finish, and makes no protocol: the
// print and the archive refuse it with the reason, and nothing is stored.
TEST_F(ComparisonTest, AStoppedComparisonIsMarkedAndMakesNoProtocol) {
    Link(trUsb);
    SetUpRun(5, 0, 100, 20);
    EXPECT_FALSE(Main->L_Unfinished->Visible());
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->ComparisonState.NextNum > 3; }, 30000));
    Main->TB_Stop->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_TRUE(Main->L_Unfinished->Visible());
    EXPECT_EQ(Main->L_Unfinished->Caption(), QStringLiteral("Компарирование не завершено"));
    EXPECT_GE(Main->DataBase().ADOQuery()->RecordCount(), 3);
    EXPECT_EQ(Main->L_Rx->Caption(), Unknown);

    std::vector<report::TPreparedReport> shown;
    report::TReportPreview::ShowHook = [&](report::TReportPreview& p) { shown.push_back(p.Prepared()); };
    const struct {
        TToolButton* Button;
        const char16_t* Text;
    } refusals[] = {
        {Main->TB_Print, u"Нет результатов завершённого компарирования.\nПротокол нельзя напечатать."},
        {Main->TB_PutInArchive, u"Нет результатов завершённого компарирования.\nПротокол нельзя поместить в архив."},
    };
    for (const auto& r : refusals) {
        const int before = Boxes.Count();
        Boxes.Answers = {mrYes};
        TestHooks::Click(r.Button);
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_EQ(Boxes.Last().Text, String::fromUtf16(r.Text));
        EXPECT_EQ(Boxes.Last().Type, mtError);
        Boxes.Answers.clear();
    }
    report::TReportPreview::ShowHook = nullptr;
    EXPECT_TRUE(shown.empty());
    TDataBase db(Main->DataBase().FileName());
    db.Open();
    db.DataSet_Archive()->Open();
    EXPECT_TRUE(db.DataSet_Archive()->IsEmpty());

    // The next comparison to its end clears the mark and makes a protocol.
    SetUpRun(5, 0, 100, 2);
    ASSERT_TRUE(RunToEnd());
    EXPECT_FALSE(Main->L_Unfinished->Visible());
    EXPECT_TRUE(Main->RunResult.Complete);
}

// The power list is held with the other settings while a run goes; and a
// run uses what the window shows at its start, whatever an earlier run
// left in its state.
TEST_F(ComparisonTest, RunUsesTheSettingsShownAtItsStart) {
    Link(trCom);
    Main->Combo_Res->SetItemIndex(5);
    Main->Combo_ResChange(Main->Combo_Res);
    Main->Combo_Current->SetItemIndex(0);  // 10 mA
    Main->Combo_CurrentChange(Main->Combo_Current);
    Main->FE_R20->SetValue(100);
    Main->IE_NumMeas->SetValue(20);
    Main->FE_R20Change(Main->FE_R20);
    Main->NStart_Compare->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Main->Phase == 3; }, 30000));
    EXPECT_FALSE(Main->Combo_Power->Enabled());
    // What the power list's handler does if it is reached all the same.
    Main->Combo_Power->SetItemIndex(3);
    Main->Combo_PowerChange(Main->Combo_Power);
    EXPECT_EQ(Main->Sources.CalLevel, Comp[CompRowIndex(5, 0)].mul);
    Main->NStop->Click();
    ASSERT_TRUE(TestHooks::WaitFor([this] { return Settled(); }, 10000));
    EXPECT_TRUE(Main->Combo_Power->Enabled());
    ASSERT_EQ(Main->Combo_Current->ItemIndex(), 3);

    // The next run sets the calibrator to the row shown: 1 mA.
    Log.Clear();
    Main->IE_NumMeas->SetValue(2);
    ASSERT_TRUE(RunToEnd());
    const TComp& shown = Comp[CompRowIndex(5, 3)];
    char output[8];
    std::snprintf(output, sizeof output, "I16:%02X", shown.band * 16 + shown.mul);
    EXPECT_NE(Log.Text().find(output), std::string::npos) << Log.Text();
    const double u = shown.Pow_Float / shown.Curr_Float;
    EXPECT_EQ(Main->L_BandU->Caption(), u > 1.02 ? QStringLiteral("10V") : u > 0.102 ? QStringLiteral("1V") : QStringLiteral("100mV"));
    EXPECT_DOUBLE_EQ(Main->CurrentA, shown.Curr_Float);
}

}  // namespace
