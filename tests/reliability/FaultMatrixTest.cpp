// Every answer fault the simulator offers, and one in ten bytes spoiled on
// the line, against each instrument, on a COM port and over USB, in a short
// comparison (N = 2). Each run ends, within its time limit, either with the
// reading set the instruments sent or with a clear message and nothing
// stored; never a hang, never a stored reading the meter did not send.
#include "tests/mainwin/MainWinFixture.h"

#include "app/UnitMessage.h"
#include "archive/DataBase.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

#include <QRegularExpression>

#include <cmath>
#include <mutex>
#include <random>

namespace {

// One byte in ten of what the instrument sends, spoiled.
class TCorruption {
public:
    void Spoil(Byte* bytes, int count) {
        std::lock_guard<std::mutex> g(FLock);
        for (int i = 0; i < count; ++i)
            if (FRandom() % 10 == 0) bytes[i] ^= static_cast<Byte>(1 + FRandom() % 255);
    }

private:
    std::mutex FLock;
    std::mt19937 FRandom{2024};
};

class TSpoilingPort : public TSerialPort {
public:
    explicit TSpoilingPort(TCorruption& c) : FCorruption(c) {}
    int Read(Byte* buffer, int max, int& got) override {
        const int r = TSerialPort::Read(buffer, max, got);
        if (r == 0 && got > 0) FCorruption.Spoil(buffer, got);
        return r;
    }

private:
    TCorruption& FCorruption;
};

class TSpoilingEngine : public TSimUsbEngine {
public:
    TSpoilingEngine(TSimBench& bench, TSimDevice d, TCorruption& c) : FInner(bench, d), FCorruption(c) {}
    void LineByte(Byte b, const TSimLineSettings& line, TSimEngineOutput& out) override {
        FInner.LineByte(b, line, out);
        FCorruption.Spoil(out.Bytes.data(), static_cast<int>(out.Bytes.size()));
    }
    void ChipReset() override { FInner.ChipReset(); }

private:
    TSimBenchEngine FInner;
    TCorruption& FCorruption;
};

constexpr int Corrupt = -1;  // not a simulator fault: the line spoils bytes

struct TMatrixCase {
    int Kind;  // a TSimFaultKind, or Corrupt
    TSimDevice Device;
    TTransport Transport;
    bool Lasting;  // every answer hit; else only the first two
};

std::string KindName(int k) {
    static const char* const names[] = {"Silent",        "Cut",         "WrongLength", "BadCheck", "WrongHost",
                                        "WrongResponder", "DeviceError", "Late",        "Short",    "Vanish"};
    return k == Corrupt ? "Corrupt" : names[k];
}

std::string CaseName(const ::testing::TestParamInfo<TMatrixCase>& i) {
    const TMatrixCase& c = i.param;
    return KindName(c.Kind) + (c.Device == sdMeter ? "Meter" : "Calibrator") + (c.Transport == trCom ? "Com" : "Usb") +
           (c.Kind == Corrupt ? "" : (c.Lasting ? "Lasting" : "Twice"));
}

std::vector<TMatrixCase> Cases() {
    std::vector<TMatrixCase> out;
    for (TTransport t : {trCom, trUsb})
        for (TSimDevice d : {sdMeter, sdCalibrator}) {
            for (int k = sfSilent; k <= sfVanish; ++k)
                for (bool lasting : {false, true})
                    if (!(k == sfVanish && !lasting)) out.push_back({k, d, t, lasting});
            out.push_back({Corrupt, d, t, true});
        }
    return out;
}

class FaultMatrix : public MainWindowTest, public ::testing::WithParamInterface<TMatrixCase> {
protected:
    TCorruption Corruption;

    void TearDown() override {
        // A vanished line is closed at the simulator's end: no count of
        // its descriptors can hold.
        if (GetParam().Kind == sfVanish) Server.reset();
        MainWindowTest::TearDown();
        Server.reset();
        Bus.reset();
    }

    void Link(TTransport t, bool spoil) {
        if (t == trCom) {
            ServeComPorts();
            if (spoil) Comm.OnCreatePort = [this] { return std::make_unique<TSpoilingPort>(Corruption); };
            Main->COM_I1->Click();
            Main->COM_U2->Click();
        } else {
            for (TSimDevice d : {sdMeter, sdCalibrator}) {
                const bool meter = d == sdMeter;
                std::shared_ptr<TSimUsbEngine> engine;
                if (spoil) engine = std::make_shared<TSpoilingEngine>(Bench, d, Corruption);
                else engine = std::make_shared<TSimBenchEngine>(Bench, d);
                Bus->Plug({meter ? SerialU : SerialI, (meter ? DescriptionU : DescriptionI).toStdString()}, engine);
            }
            Main->NUSBFind->Click();
            UsbItem(sdCalibrator, Caption(DescriptionI, SerialI))->Click();
            UsbItem(sdMeter, Caption(DescriptionU, SerialU))->Click();
        }
        ASSERT_TRUE(WaitIdle());
    }

    // Range "10 Ом - 100 Ом", 10 mA, Rоп 100 Ом, N = 2.
    void SetUpComparison() {
        const int range = 5;
        Main->Combo_Res->SetItemIndex(range);
        Main->Combo_Current->Items()->Clear();
        for (int k = 0; k < CompRowCount(range); ++k)
            Main->Combo_Current->Items()->Add(Comp[Dig[range].first + k].Curr_Str);
        Main->Combo_Current->SetItemIndex(0);
        const TComp& row = Comp[CompRowIndex(range, 0)];
        Main->FE_R20->SetDigits(Dig[range].decimal);
        Main->FE_R20->SetValue(100);
        Main->IE_NumMeas->SetValue(2);
        Main->CurrentA = row.Curr_Float;
        Main->Sources.CalBand = row.band;
        Main->Sources.CalLevel = row.mul;
        Main->ComparisonState.ChosenLevel = row.mul;
        Main->Sources.MeterRange = 0;
        Main->NStart_Compare->SetEnabled(true);
        Main->TB_Compare->SetEnabled(true);
        Main->SettlingPauseMs = 20;
        Main->TimerTimeOutQuery->SetInterval(3000);
    }

    // Nothing runs or is armed any more. (A port that failed under an
    // exchange leaves its exchange flag set; nothing waits on it, and the
    // next send clears it.)
    bool Settled() const {
        return Main->Phase == 0 && !Main->TimerPrd->Enabled() && !Main->TimerPriem->Enabled() &&
               !Main->TimerCommand->Enabled() && !Main->TimerQuery->Enabled() && !Main->TimerReadADC->Enabled();
    }

    std::vector<double> StoredReadings() const {
        TDataBase db(Main->DataBase().FileName());
        db.Open();
        TSqliteQuery* q = db.ADOQuery();
        q->Open();
        std::vector<double> u20;
        for (q->First(); !q->Eof(); q->Next()) u20.push_back(q->FieldByName(QStringLiteral("U20"))->AsFloat());
        return u20;
    }
};

TEST_P(FaultMatrix, EndsWithTheReadingsOrAClearMessage) {
    const TMatrixCase& c = GetParam();
    Link(c.Transport, c.Kind == Corrupt);
    if (HasFatalFailure()) return;
    SetUpComparison();
    const int boxesBefore = Boxes.Count();
    const std::size_t portMessagesBefore = PortMessages.size();
    if (c.Kind != Corrupt) {
        // The meter's readings, or the calibrator's output setting.
        const int command = c.Device == sdMeter ? cmdReadValue : cmdCalibratorOutput;
        Bench.AddFault(c.Device, {static_cast<TSimFaultKind>(c.Kind), command, c.Lasting ? -1 : 2,
                                  c.Kind == sfDeviceError ? 16 : 0});
    }
    const String unknown = QStringLiteral("???????");
    Main->NStart_Compare->Click();
    const auto readingSet = [&] { return Main->L_Sigma->Caption() != unknown; };
    // A port's own failure is told by the port layer's box (recorded here).
    const auto told = [&] {
        return Boxes.Count() > boxesBefore || FormMessage->Visible() || PortMessages.size() > portMessagesBefore;
    };
    ASSERT_TRUE(TestHooks::WaitFor([&] { return (readingSet() || told()) && Settled(); }, 90000))
        << "neither a result nor a message: phase " << int(Main->Phase) << ", boxes " << Boxes.Count() - boxesBefore
        << ", exchanging I/U " << Main->LinkState.ExchangingI << Main->LinkState.ExchangingU << ", send/receive timers "
        << Main->TimerPrd->Enabled() << Main->TimerPriem->Enabled() << ", command timer " << Main->TimerCommand->Enabled() << ", query timer "
        << Main->TimerQuery->Enabled() << ", read timer " << Main->TimerReadADC->Enabled() << ", answer '"
        << Answer().toStdString() << "', port messages " << PortMessages.size()
        << (PortMessages.empty() ? std::string() : " '" + PortMessages.back().toStdString() + "'");

    const std::vector<double> stored = StoredReadings();
    if (readingSet() && Boxes.Count() > boxesBefore &&
        Boxes.Last().Text.startsWith(QStringLiteral("Компарирование закончено"))) {
        // The reading set: every stored reading is the 0,01 % the
        // simulated pair gives, as the meter sent it.
        ASSERT_EQ(stored.size(), 2u);
        for (double u : stored) EXPECT_NEAR(u, 0.01, 1e-12);
    } else {
        // A stop: said in words, nothing stored.
        const String text = Boxes.Count() > boxesBefore ? Boxes.Last().Text
                            : PortMessages.size() > portMessagesBefore
                                ? PortMessages.back()
                                : FormMessage->Label1->Caption() + u' ' + FormMessage->Label2->Caption();
        EXPECT_FALSE(text.trimmed().isEmpty()) << "boxes " << Boxes.Count() - boxesBefore << ", message window "
                                               << FormMessage->Visible() << " '"
                                               << FormMessage->Label1->Caption().toStdString() << "', sigma '"
                                               << Main->L_Sigma->Caption().toStdString() << "'";
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]")))) << text.toStdString();
        EXPECT_TRUE(stored.empty()) << stored.size();
        // A passing fault must not stop the comparison.
        if (c.Kind != Corrupt && !c.Lasting && c.Kind != sfVanish) ADD_FAILURE() << "stopped by a passing fault: " << text.toStdString();
    }
    // A late answer is a real one: the next attempt may take it (it answers
    // the same command). The calibrator's answer to its output setting has
    // no data, so a "short" one is whole. Every other lasting fault must
    // stop the run.
    const bool harmless = c.Kind == sfLate || (c.Kind == sfShort && c.Device == sdCalibrator);
    if (c.Kind != Corrupt && !harmless && c.Lasting)
        EXPECT_FALSE(readingSet() && stored.size() == 2u) << "a lasting fault went unnoticed";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
