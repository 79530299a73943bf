// What a person does after a comparison, in random order over many seeds:
// another range, current or N for the next run, Rоп, temperatures and
// coefficients typed (some refused), the result stored through the tool
// button (a box's stage among them), printed or exported, the program closed
// and started again, a protocol taken back from the archive, another run.
// After every step the window shows the kept result or none; every protocol
// stored or printed is checked against the result worked out here again
// from its own stored (or printed) readings and values with the
// arithmetic of the comparison written out anew, and against the run it
// came from, corrected only by Rоп, the temperatures and the coefficients
// taken on its own range (or standing when that range is chosen again).
#include "tests/mainwin/RunResultFixture.h"

#include "platform/report/ReportOutput.h"
#include "ranges/Ranges.h"

#include <QFileInfo>

#include <cmath>
#include <random>

namespace {

using namespace TestHooks;

constexpr int Seeds = 16;
constexpr int Steps = 14;  // actions after the first run, per seed

// ------------------------------------------------------------ the arithmetic, written anew

String Trimmed(const String& t) {
    const QChar sep = FormatSettings().DecimalSeparator;
    String s = t;
    if (!s.contains(sep)) return s;
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(sep)) s.chop(1);
    return s;
}
String Fixed(double v, int precision, int digits) { return FloatToStrF(v, ffFixed, precision, digits); }

const TComp& RowOf(int range, int item) { return Comp[Dig[range].first + item]; }
bool KiloOhms(int range) { return Dig[range].pref == QStringLiteral("кОм"); }

// The two readings farthest from the mean of all when more than four were
// asked for, the first of equal ones.
std::vector<bool> Rejections(const std::vector<double>& u20, int count) {
    double z = 0;
    for (double u : u20) z += u;
    z /= double(u20.size());
    std::vector<double> dev;
    for (double u : u20) dev.push_back((u - z) / (z / 100 + 1));
    std::vector<bool> miss(u20.size(), false);
    if (count > 4)
        for (int pass = 0; pass < 2; ++pass) {
            int c = -1;
            for (int i = 0; i < int(u20.size()); ++i)
                if (!miss[i] && (c < 0 || std::fabs(dev[i]) > std::fabs(dev[c]))) c = i;
            miss[c] = true;
        }
    return miss;
}
double MeanKept(const std::vector<double>& u20, const std::vector<bool>& miss) {
    double s = 0;
    int n = 0;
    for (std::size_t i = 0; i < u20.size(); ++i)
        if (!miss[i]) {
            s += u20[i];
            ++n;
        }
    return s / n;
}
int Count(int n) { return n > 4 ? n + 2 : n; }

// Meter range and the error of one reading for a current row.
int MeterRangeOf(int range, int item, double* compError = nullptr) {
    const TComp& row = RowOf(range, item);
    double expected = 0, errorU = 0;
    if (row.mode == 0) {
        expected = errorU = row.Pow_Float / row.Curr_Float;
    } else {
        expected = errorU = row.Curr_Float / 2;
    }
    const int m = expected > 1.02 ? 2 : (expected > 0.102 ? 1 : 0);
    const TMeterAccuracy& a = MeterAccuracy[m];
    if (compError) *compError = (errorU * a.a + a.c * a.b) / errorU;
    return m;
}
double CompErrorOf(int range, int item) {
    double e = 0;
    MeterRangeOf(range, item, &e);
    return e;
}

// Decimals by which the leading digit lies right of the point.
int DigitPlace(double v) {
    if (!(v > 0)) return 0;
    const String t = Fixed(v, 20, 10);
    if (t.at(0) > u'0') {
        const int k = int(t.indexOf(FormatSettings().DecimalSeparator)) + 1 - 2;
        const double step = std::pow(10.0, k);
        return -int(std::nearbyint(std::log10(std::nearbyint(std::nearbyint(v / step) * step))));
    }
    int p = 1;
    while (std::pow(10.0, p) * v < 1) ++p;
    return p;
}

struct TThermal {
    double TempRref = 0, AlphaRref = 0, BetaRref = 0, TempRx = 0, AlphaRx = 0, BetaRx = 0;
};

double RxOf(double rref, bool thermal, const TThermal& t, double z) {
    double rx = rref;
    if (thermal) {
        const double dr = t.TempRref - 20, dx = t.TempRx - 20;
        rx *= 1 + t.AlphaRref * dr * 1e-6 + t.BetaRref * dr * dr * 1e-6;
        rx /= 1 + t.AlphaRx * dx * 1e-6 + t.BetaRx * dx * dx * 1e-6;
    }
    return rx * (1 + z / 100);
}

String UncertaintyOf(int range, int item, double rref, double rx, int count) {
    const TComp& row = RowOf(range, item);
    double ux = 0, uref = 0;
    if (row.mode == 1) {
        const double i = row.Curr_Float / (rref + rx);
        ux = rx * i;
        uref = rref * i;
    } else {
        const double f = KiloOhms(range) ? 1000 : 1;
        ux = rx * row.Curr_Float * f;
        uref = rref * row.Curr_Float * f;
    }
    const TMeterAccuracy& a = MeterAccuracy[MeterRangeOf(range, item)];
    const double ex = (ux * a.a + a.c * a.b) / ux, eref = (uref * a.a + a.c * a.b) / uref;
    double d = 0;
    if (ux > uref) d = ux / uref - 1 <= 0.001 ? eref : ex + eref;
    else d = uref / ux - 1 <= 0.001 ? ex : ex + eref;
    return Trimmed(Fixed(d / std::sqrt(double(count)), 4, 6)) + u'%';
}

// What a result shows, worked out from its readings and values.
struct TShown {
    double Z = 0, Rx = 0;  // Rx in the range's unit
    String ZText, RxText, Uncertainty;
};

// A result and everything it stands on.
struct TRecord {
    int Range = 5, Item = 0, N = 5;
    double Rref = 100;
    bool Thermal = false;
    TThermal T;
    std::vector<double> U20;
    std::vector<bool> Miss;

    TShown Shown() const {
        TShown s;
        s.Z = MeanKept(U20, Miss);
        s.Rx = RxOf(Rref, Thermal, T, s.Z);
        const int count = Count(N);
        s.ZText = Trimmed(Fixed(s.Z, 12, 7)) + u'%';
        const int p = DigitPlace(s.Rx), q = DigitPlace(CompErrorOf(Range, Item) / std::sqrt(double(count)));
        s.RxText = Trimmed(Fixed(s.Rx, 20, p + q + 3)) + Dig[Range].pref;
        s.Uncertainty = UncertaintyOf(Range, Item, Rref, s.Rx, count);
        return s;
    }
    double RxOhms() const { return Shown().Rx * (KiloOhms(Range) ? 1000 : 1); }
};

const char* const DecadeTexts[RangeCount] = {"0,001 Ом", "0,01 Ом", "0,1 Ом", "1 Ом",   "10 Ом", "100 Ом",
                                             "1кОм",     "10кОм",   "100кОм", "1МОм", "10МОм"};

// ------------------------------------------------------------ the person and the model

class RunResultModel : public RunResultTest, public ::testing::WithParamInterface<int> {
protected:
    TRussianProfile Ru;
    std::mt19937 Random;
    TTempFolder Exports;

    TSimSettings BenchSettings() const override {
        TSimSettings s;
        s.Noise = 3000;
        s.Seed = unsigned(GetParam());
        return s;
    }

    // What the window holds, as far as the result cares.
    int Range = 5, Item = 0;
    double Rnom[RangeCount] = {};
    double Rref = 100;  // the Rоп the edit last took on the range shown
    bool Thermostat = false, Magazine = false;
    TThermal T;         // the values the six edits last took
    // A result is kept (shown only on its own range).
    bool Complete = false;
    TRecord Result;
    int Stored = 0, PrintedCount = 0, Extracted = 0, Restarts = 0, RunsDone = 0, Refusals = 0, Returns = 0;

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }
    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(Random); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    static String Number(double v, int decimals) { return Trimmed(Fixed(v, 15, decimals)); }

    void SetUp() override {
        RunResultTest::SetUp();
        Random.seed(unsigned(GetParam()) * 7919u);
        for (int r = 0; r < RangeCount; ++r) Rnom[r] = Dig[r].nom;
        WriteSettings({{QStringLiteral("Resistance"), QStringLiteral("5")},
                       {QStringLiteral("R20 Value"), QStringLiteral("100")},
                       {QStringLiteral("NumMeas"), QStringLiteral("5")}});
        TMemIniFile ini(SettingsFileName());
        ini.WriteString(QStringLiteral("Rx"), QStringLiteral("Rx type"), QStringLiteral("Р4834"));
        ini.WriteString(QStringLiteral("Rx"), QStringLiteral("Rx number"), QStringLiteral("117"));
        ini.UpdateFile();
    }

    // ------------------------------------------------------------ what is shown

    void ExpectShown(const char* After) {
        SCOPED_TRACE(After);
        TFormMain* m = Main();
        if (!OnResultsRange()) {
            EXPECT_EQ(m->L_Rx->Caption(), QStringLiteral("???????"));
            EXPECT_EQ(m->L_Sigma->Caption(), QStringLiteral("???????"));
            return;
        }
        const TShown s = Result.Shown();
        EXPECT_EQ(m->L_Sigma->Caption(), s.ZText);
        EXPECT_EQ(m->L_Rx->Caption(), s.RxText);
        EXPECT_EQ(m->L_SigmaCompare->Caption(), s.Uncertainty);
    }

    // ------------------------------------------------------------ a stored protocol

    struct TStoredRow {
        long long Id = 0;
        TRecord R;
        bool RoRow = false;
        String Decade;
        int Stage = -1;
        QStringList Row;
    };

    // The protocol as stored, checked against the result worked out again
    // from its own readings and values.
    TStoredRow CheckStored(long long id) {
        SCOPED_TRACE(QStringLiteral("protocol %1").arg(id).toStdString());
        TSqlProbe p(DataBaseFileName());
        const std::vector<QStringList> rows = p.Rows(QStringLiteral(
            "SELECT Combo_Res, Combo_Current, Rref, num_meas, without_term, Rref_temp, Rref_alpha, Rref_beta, "
            "Rx_temp, Rx_alpha, Rx_beta, sigma, sigmacompare, Rx, Rx_power, decade, stage, error, correction "
            "FROM archive WHERE id = %1")
                                                              .arg(id));
        TStoredRow s;
        s.Id = id;
        if (rows.size() != 1) {
            ADD_FAILURE() << "no protocol " << id;
            return s;
        }
        const QStringList& a = rows[0];
        s.Row = a;
        s.Decade = a[15];
        s.RoRow = a[15] == QStringLiteral("Ro");
        s.Stage = a[16] == QStringLiteral("NULL") ? -1 : a[16].toInt();
        TRecord& r = s.R;
        r.Range = a[0].toInt();
        r.Item = a[1].toInt();
        r.Rref = a[2].toDouble();
        r.N = a[3].toInt();
        r.Thermal = a[4].toInt() != 0;
        r.T = {a[5].toDouble(), a[6].toDouble(), a[7].toDouble(), a[8].toDouble(), a[9].toDouble(), a[10].toDouble()};
        for (const QStringList& d :
             p.Rows(QStringLiteral("SELECT U20, miss FROM data_archive WHERE id_archive = %1 ORDER BY num").arg(id))) {
            r.U20.push_back(d[0].toDouble());
            r.Miss.push_back(d[1].toInt() != 0);
        }
        if (s.RoRow) return s;  // no range of its own
        // Rоп is one its range's window takes; the coefficients belong to the
        // temperature correction only.
        EXPECT_TRUE(r.Rref >= 0.09 * Dig[r.Range].nom && r.Rref <= 1.01 * Dig[r.Range].nom) << r.Rref;
        if (!r.Thermal)
            for (double v : {r.T.AlphaRref, r.T.BetaRref, r.T.AlphaRx, r.T.BetaRx}) EXPECT_EQ(v, 0);
        EXPECT_EQ(int(r.U20.size()), Count(r.N));
        EXPECT_EQ(r.Miss, Rejections(r.U20, Count(r.N)));
        const TShown shown = r.Shown();
        EXPECT_EQ(a[11], shown.ZText);
        EXPECT_EQ(a[12], shown.Uncertainty);
        const double ohms = shown.Rx * (KiloOhms(r.Range) ? 1000 : 1);
        EXPECT_NEAR(a[13].toDouble(), ohms, std::fabs(ohms) * 1e-12);
        EXPECT_EQ(a[14], RowOf(r.Range, r.Item).Pow_Str);
        if (a[15] != QStringLiteral("NULL")) {
            // A box's stage: the stage measured, its deviation from its nominal.
            String decade = QString::fromUtf8(DecadeTexts[r.Range]);
            EXPECT_EQ(a[15], decade.replace(u',', u'.'));
            EXPECT_EQ(s.Stage, int(std::nearbyint(ohms / Dig[r.Range].decade * 10)));
            const double q = s.Stage * Dig[r.Range].decade / 10;
            if (s.Stage == 0)
                EXPECT_EQ(a[17], QStringLiteral("NULL"));
            else
                EXPECT_NEAR(a[17].toDouble(), (ohms - q) / q * 100, 1e-9);
            EXPECT_NEAR(a[18].toDouble(), q - ohms, 1e-9 * std::max(1.0, ohms));
        }
        return s;
    }

    // The last protocol stored is the kept result's, as the model has it.
    void ExpectStoredFromResult(bool RoRow) {
        ASSERT_EQ(Sql("SELECT count(*) FROM archive").toInt(), Stored);
        const TStoredRow s = CheckStored(Sql("SELECT max(id) FROM archive").toLongLong());
        EXPECT_EQ(s.RoRow, RoRow);
        EXPECT_EQ(s.R.U20, Result.U20);
        EXPECT_EQ(s.R.Miss, Result.Miss);
        EXPECT_EQ(s.R.N, Result.N);
        EXPECT_NEAR(s.R.Rref, Result.Rref, 1e-12 * Result.Rref);
        EXPECT_EQ(s.R.Thermal, Result.Thermal);
        EXPECT_DOUBLE_EQ(s.R.T.TempRref, Result.T.TempRref);
        EXPECT_DOUBLE_EQ(s.R.T.TempRx, Result.T.TempRx);
        if (Result.Thermal) {
            EXPECT_DOUBLE_EQ(s.R.T.AlphaRref, Result.T.AlphaRref);
            EXPECT_DOUBLE_EQ(s.R.T.BetaRref, Result.T.BetaRref);
            EXPECT_DOUBLE_EQ(s.R.T.AlphaRx, Result.T.AlphaRx);
            EXPECT_DOUBLE_EQ(s.R.T.BetaRx, Result.T.BetaRx);
        }
        if (!RoRow) {
            EXPECT_EQ(s.R.Range, Result.Range);
            EXPECT_EQ(s.R.Item, Result.Item);
        }
    }

    // ------------------------------------------------------------ a printed protocol

    void CheckPrinted(const report::TPreparedReport& p) {
        // Its own values as printed ...
        const String r20 = Text(p, "MemoR20");
        const int range = Result.Range;
        const String unit = u' ' + Dig[range].pref;
        ASSERT_TRUE(r20.startsWith(QStringLiteral("Rоп=")) && r20.endsWith(unit)) << r20.toStdString();
        double rref = 0;
        ASSERT_TRUE(TryStrToFloat(r20.mid(4, r20.size() - 4 - unit.size()), rref)) << r20.toStdString();
        const String current = Text(p, "MemoCurrent").section(u'=', 1);
        int item = -1;
        for (int k = 0; k < CompRowCount(range); ++k)
            if (RowOf(range, k).Curr_Str == current) item = k;
        ASSERT_GE(item, 0) << current.toStdString();
        const int n = Text(p, "MemoNumMeas").section(u'=', 1).toInt();
        const bool thermal = Text(p, "MemoTempRx") != QStringLiteral("<none>");
        TThermal t;
        if (thermal) {
            auto value = [&](const char* name, const char* unitText) {
                String v = Text(p, name).section(u'=', 1);
                EXPECT_TRUE(v.endsWith(QString::fromUtf8(unitText))) << v.toStdString();
                v.chop(QString::fromUtf8(unitText).size());
                double d = 0;
                EXPECT_TRUE(TryStrToFloat(v, d)) << v.toStdString();
                return d;
            };
            t = {value("MemoTempRref", "°C"),     value("MemoAlphaRref", "ppm/°C"), value("MemoBetaRref", "ppm/°C²"),
                 value("MemoTempRx", "°C"),       value("MemoAlphaRx", "ppm/°C"),   value("MemoBetaRx", "ppm/°C²")};
        }
        // ... and its readings: the ones kept, in order.
        std::vector<double> listed;
        std::vector<int> nums;
        for (const report::TPage& page : p.Pages)
            for (const report::TPlacedText& x : page.Texts) {
                if (x.Name == QStringLiteral("DataNum")) nums.push_back(x.Text().toInt());
                if (x.Name == QStringLiteral("DataU20")) listed.push_back(x.Text().chopped(1).replace(u',', u'.').toDouble());
            }
        std::vector<int> kept;
        for (std::size_t i = 0; i < Result.U20.size(); ++i)
            if (!Result.Miss[i]) kept.push_back(int(i) + 1);
        EXPECT_EQ(nums, kept);
        ASSERT_EQ(listed.size(), kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_NEAR(listed[i], Result.U20[kept[i] - 1], 0.5e-5);

        // The result worked out from them, and the kept result's own.
        TRecord printed;
        printed.Range = range;
        printed.Item = item;
        printed.N = n;
        printed.Rref = rref;
        printed.Thermal = thermal;
        printed.T = t;
        printed.U20 = Result.U20;
        printed.Miss = Result.Miss;
        const TShown s = printed.Shown();
        EXPECT_EQ(Text(p, "MemoSigmaX"), QStringLiteral("Z=") + s.ZText);
        EXPECT_EQ(Text(p, "MemoResultRx"), QStringLiteral("Rx=") + s.RxText);
        EXPECT_EQ(Text(p, "MemoSigmaCompare"), QStringLiteral("δк=") + s.Uncertainty);
        EXPECT_EQ(Text(p, "MemoPower"), QStringLiteral("Рном=") + RowOf(range, item).Pow_Str);
        const double e = CompErrorOf(range, item);
        EXPECT_EQ(Text(p, "MemoError"), QStringLiteral("Погрешность компарирования ") + Trimmed(Fixed(e, 4, 5)) + u'%');
        EXPECT_EQ(Text(p, "MemoErrorN"), QStringLiteral("Погрешность компарирования при N измерениях ") +
                                             Trimmed(Fixed(e / std::sqrt(double(n)), 4, 7)) + u'%');
        EXPECT_EQ(item, Result.Item);
        EXPECT_EQ(n, Result.N);
        EXPECT_NEAR(rref, Result.Rref, 0.5 * std::pow(10.0, -Dig[range].decimal));
        EXPECT_EQ(thermal, Result.Thermal);
        if (Result.Thermal) {
            EXPECT_NEAR(t.TempRx, Result.T.TempRx, 1e-9);
            EXPECT_NEAR(t.AlphaRx, Result.T.AlphaRx, 1e-9);
        }
        EXPECT_EQ(s.RxText, Result.Shown().RxText);
    }

    // The box's protocol lists every stage stored of the box, each as
    // stored and checked.
    void CheckBoxPrinted(const report::TPreparedReport& p) {
        TSqlProbe probe(DataBaseFileName());
        std::vector<TStoredRow> rows;
        for (const QStringList& id : probe.Rows(
                 QStringLiteral("SELECT id FROM archive WHERE decade IS NOT NULL AND decade <> 'Ro' ORDER BY id")))
            rows.push_back(CheckStored(id[0].toLongLong()));
        // Ordered by the decade's value, then the stage, then as stored.
        std::stable_sort(rows.begin(), rows.end(), [](const TStoredRow& a, const TStoredRow& b) {
            const double da = Dig[a.R.Range].decade, db = Dig[b.R.Range].decade;
            return da != db ? da < db : a.Stage < b.Stage;
        });
        for (std::size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE(k);
            auto cell = [&](int c) {
                return Text(p, QStringLiteral("Cross.%1.%2").arg(k).arg(c).toLatin1().constData()).trimmed();
            };
            auto number = [](String v) { return v.replace(u',', u'.').toDouble(); };
            const TStoredRow& r = rows[k];
            String decade = QString::fromUtf8(DecadeTexts[r.R.Range]);
            // The first of equal neighbours carries the decade.
            if (k == 0 || rows[k - 1].R.Range != r.R.Range) EXPECT_EQ(cell(0), decade);
            // So does the first of equal stages of a decade.
            if (k == 0 || rows[k - 1].R.Range != r.R.Range || rows[k - 1].Stage != r.Stage)
                EXPECT_EQ(cell(1), QString::number(r.Stage));
            const double ohms = r.Row[13].toDouble();
            EXPECT_NEAR(number(cell(2)), ohms, std::fabs(ohms) * 1e-7);
            const double q = r.Stage * Dig[r.R.Range].decade / 10;
            if (r.Stage > 0) EXPECT_NEAR(number(cell(3)), (ohms - q) / q * 100, 1e-3 * std::max(1e-3, std::fabs((ohms - q) / q * 100)));
            EXPECT_NEAR(number(cell(4)), q - ohms, 1e-3 * std::max(1e-3, std::fabs(q - ohms)));
        }
        EXPECT_EQ(Text(p, QStringLiteral("Cross.%1.1").arg(rows.size()).toLatin1().constData()), QStringLiteral("<none>"));
    }

    // ------------------------------------------------------------ the actions

    // The result's range is the range shown while it is kept.
    bool OnResultsRange() const { return Complete && Range == Result.Range; }

    void ChooseRange(int r) {
        if (r == Range) return;
        Choose(Main()->Combo_Res, r);
        Rnom[Range] = Rref;
        const int items = CompRowCount(r);
        if (Item >= items) Item = 0;
        Range = r;
        Rref = Rnom[r];
        if (TwentyVoltsRefused()) Item = 1;
        // Its own range again: the result takes the Rоп the range keeps and
        // the temperatures and coefficients as they stand.
        if (OnResultsRange()) {
            Result.Rref = Rref;
            Result.T = T;
            ++Returns;
        }
    }
    // On "1кОм - 10кОм" and "10кОм - 100кОм" an Rоп below 9,6 кОм (96 кОм)
    // takes 10 В rather than 20 В (item 1); every Rоп typed there passes one
    // such on the way (its first digit).
    bool TwentyVoltsRefused() const { return (Range == 7 && Rref < 9.6) || (Range == 8 && Rref < 96); }
    static bool TwentyVoltsRange(int r) { return r == 7 || r == 8; }
    void ChooseItem(int k) {
        if (k == 0 && TwentyVoltsRefused()) k = 1;
        Choose(Main()->Combo_Current, k);
        Item = k;
    }
    // A valid Rоп typed and left; the result of the range takes it.
    void TypeRref(double v) {
        TypeInto(Main()->FE_R20, Number(v, Dig[Range].decimal));
        if (TwentyVoltsRange(Range)) Item = 1;
        Leave();
        Rref = std::round(v * std::pow(10.0, Dig[Range].decimal)) / std::pow(10.0, Dig[Range].decimal);
        if (OnResultsRange()) Result.Rref = Rref;
    }
    String RefusalText() const {
        const TDig& d = Dig[Range];
        return QStringLiteral("Rоп действительное должно находиться\nв пределах от ") + FloatToStr(0.09 * d.nom) +
               d.pref + QStringLiteral(" до ") + FloatToStr(1.01 * d.nom) + d.pref;
    }
    String NoResult(const char* Then) const {
        return (Complete && !OnResultsRange() ? QStringLiteral("Для предела «") + RangeNames[Range] +
                            QStringLiteral("» нет результата компарирования.\n")
                      : QStringLiteral("Нет результатов завершённого компарирования.\n")) +
               QString::fromUtf8(Then);
    }
    TFloatEdit* ThermalEdit(int k) const {
        TFloatEdit* e[] = {Main()->FE_TempRref, Main()->FE_AlphaRref, Main()->FE_BetaRref,
                           Main()->FE_TempRx,   Main()->FE_AlphaRx,   Main()->FE_BetaRx};
        return e[k];
    }
    static double& ThermalField(TThermal& t, int k) {
        double* f[] = {&t.TempRref, &t.AlphaRref, &t.BetaRref, &t.TempRx, &t.AlphaRx, &t.BetaRx};
        return *f[k];
    }
    void ShowThermalPanel() {
        if (Thermostat) return;
        Press(Main()->CB_Termostated);
        Thermostat = true;
    }
    // Typed, and left or not: the result follows each value typed that
    // the edit takes, before the edit is left.
    void TypeThermal(int k, double v, bool Left = true) {
        ShowThermalPanel();
        const int decimals = k == 0 || k == 3 ? 2 : 5;
        TypeInto(ThermalEdit(k), Number(v, decimals));
        if (Left) Leave();
        const double taken = std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        ThermalField(T, k) = taken;
        if (OnResultsRange()) ThermalField(Result.T, k) = taken;
    }

    // The store button; Box chooses what the box's dialog does when it shows.
    void Store() {
        const int before = Boxes.Count();
        if (!OnResultsRange()) {
            Press(Main()->TB_PutInArchive);
            ASSERT_EQ(Boxes.Count(), before + 1);
            EXPECT_EQ(Boxes.Last().Text, NoResult("Протокол нельзя поместить в архив."));
            ++Refusals;
            return;
        }
        if (Magazine) {
            const int stage = int(std::nearbyint(Result.RxOhms() / Dig[Result.Range].decade * 10));
            // Stage 0 goes in as the box's Ro now and then; a stage beyond the
            // list cannot go in.
            const int shown = BoxShown;
            bool asRo = false, yes = false;
            TFormPutInArchiveMagazine* box = FormPutInArchiveMagazine;
            TCustomForm::ModalFormHook = [&](TCustomForm* f) {
                if (f != box) return;
                ++BoxShown;
                EXPECT_EQ(box->CB_Decades->ItemIndex(), Result.Range);
                EXPECT_EQ(box->CB_Stage->ItemIndex(), stage >= 0 && stage <= 11 ? stage : -1);
                if (stage == 0 && Chance(0.5)) {
                    asRo = true;
                    Press(box->B_AddAsRo);
                } else if (stage >= 0 && stage <= 11) {
                    yes = true;
                    Press(box->B_Yes);
                } else {
                    Press(box->B_No);
                }
            };
            Press(Main()->TB_PutInArchive);
            TCustomForm::ModalFormHook = nullptr;
            ASSERT_EQ(BoxShown, shown + 1);
            EXPECT_EQ(Boxes.Count(), before);
            if (asRo || yes) {
                ++Stored;
                ExpectStoredFromResult(asRo);
            }
            return;
        }
        Boxes.Answers.push_back(mrYes);
        Press(Main()->TB_PutInArchive);
        ASSERT_EQ(Boxes.Count(), before + 1);
        ASSERT_EQ(Boxes.Last().Text, QStringLiteral("Поместить протокол в архив?"));
        ++Stored;
        ExpectStoredFromResult(false);
    }

    void Print(bool ExportToo) {
        const int before = Boxes.Count();
        const std::size_t shown = Printed.size();
        if (Magazine) {
            const bool hasRo = Sql("SELECT count(*) FROM archive WHERE decade = 'Ro'").toInt() > 0;
            Boxes.Answers.push_back(hasRo ? mrNo : mrYes);  // "без учета Ro" / "Да"
            Press(Main()->TB_Print);
            ASSERT_EQ(Boxes.Count(), before + 1);
            ASSERT_EQ(Printed.size(), shown + 1);
            CheckBoxPrinted(Printed.back());
            ++PrintedCount;
            return;
        }
        Press(Main()->TB_Print);
        if (!OnResultsRange()) {
            ASSERT_EQ(Boxes.Count(), before + 1);
            EXPECT_EQ(Boxes.Last().Text, NoResult("Протокол нельзя напечатать."));
            EXPECT_EQ(Printed.size(), shown);
            ++Refusals;
            return;
        }
        ASSERT_EQ(Boxes.Count(), before);
        ASSERT_EQ(Printed.size(), shown + 1);
        CheckPrinted(Printed.back());
        ++PrintedCount;
        if (ExportToo) {
            // The preview's export writes the pages shown.
            const String file = Exports.File(QStringLiteral("Протокол %1.pdf").arg(PrintedCount));
            report::ExportPdf(Printed.back(), file);
            EXPECT_GT(QFileInfo(file).size(), 1000);
        }
    }

    // Rоп its range refuses, typed and left; then the store or the print
    // (or a close) while it stands, and at last a value it takes.
    void RefusedRref() {
        const double refused = Chance(0.5) ? 0 : 0.05 * Dig[Range].nom;
        TypeInto(Main()->FE_R20, Number(refused, Dig[Range].decimal));
        if (TwentyVoltsRange(Range)) Item = 1;
        const int before = Boxes.Count();
        Leave();
        ASSERT_EQ(Boxes.Count(), before + 1);
        ASSERT_EQ(Boxes.Last().Text, RefusalText());
        ASSERT_TRUE(Main()->FE_R20->Focused());
        ++Refusals;
        const int what = Pick(3);
        if (what == 2) {
            Restart();
            ++Restarts;
            // The refused value was not kept; the one taken before is shown.
            EXPECT_NEAR(Main()->FE_R20->Value(), Rref, 1e-12);
            return;
        }
        // The store refuses the value (or, without a result, says so); the
        // print too, but a box's protocol, which takes nothing of the edits.
        const int at = Boxes.Count();
        const std::size_t printed = Printed.size();
        Press(what == 0 ? Main()->TB_PutInArchive : Main()->TB_Print);
        ASSERT_EQ(Boxes.Count(), at + 1);
        if (what == 0 || !Magazine)
            EXPECT_EQ(Boxes.Last().Text, OnResultsRange() ? RefusalText()
                                                  : NoResult(what == 0 ? "Протокол нельзя поместить в архив."
                                                                       : "Протокол нельзя напечатать."));
        EXPECT_EQ(Sql("SELECT count(*) FROM archive").toInt(), Stored);
        if (what == 0 || !Magazine) EXPECT_EQ(Printed.size(), printed);
        Boxes.Answers.clear();
        TypeRref(Dig[Range].nom * Uniform(0.95, 1.005));
    }

    // A temperature below its limit typed and not left, the store pressed;
    // then a value the edit takes typed over it, or the program closed.
    void RefusedTemperature() {
        ShowThermalPanel();
        const int k = Pick(2) * 3;
        // The edit entered afresh (from another field): leaving it with a
        // value it refuses brings back the one it had then.
        Press(Main()->Rx_Type);
        const double entry = ThermalField(T, k);
        TypeInto(ThermalEdit(k), QStringLiteral("-60"));
        // On the way "-0" and "-6" were taken, and the result with them;
        // "-60" is not.
        ThermalField(T, k) = -6;
        if (OnResultsRange()) ThermalField(Result.T, k) = -6;
        ExpectShown("-60 typed");
        const int before = Boxes.Count();
        Press(Main()->TB_PutInArchive);
        ASSERT_EQ(Boxes.Count(), before + 1);
        EXPECT_EQ(Boxes.Last().Text, OnResultsRange() ? QStringLiteral("Введите число от -50 до 50.")
                                                      : NoResult("Протокол нельзя поместить в архив."));
        EXPECT_EQ(Sql("SELECT count(*) FROM archive").toInt(), Stored);
        ++Refusals;
        if (Chance(0.3)) {
            // The close keeps it as leaving the edit makes it.
            Restart();
            ++Restarts;
            ThermalField(T, k) = entry;
            if (OnResultsRange()) ThermalField(Result.T, k) = entry;
            EXPECT_DOUBLE_EQ(ThermalEdit(k)->Value(), entry);
            return;
        }
        TypeThermal(k, Uniform(15, 30));
    }

    // A protocol of the archive (not a box's Ro) taken back.
    void Extract() {
        TSqlProbe p(DataBaseFileName());
        const std::vector<QStringList> ids = p.Rows(QStringLiteral("SELECT id, decade FROM archive ORDER BY id"));
        std::vector<int> rows;
        for (int i = 0; i < int(ids.size()) && i < 8; ++i)
            if (ids[i][1] != QStringLiteral("Ro")) rows.push_back(i);
        if (rows.empty()) return;
        const int k = rows[Pick(int(rows.size()))];
        Press(Main()->TB_Archive);
        ASSERT_TRUE(FormArchive->Visible());
        TDBGridLx* grid = FormArchive->DBGridLx;
        const TRect cell = grid->CellRect(grid->DataToGridColumn(0), grid->TopDataOffset() + k);
        ASSERT_TRUE(ClickScreen(grid->ClientToScreen(TPoint(cell.Left + 5, cell.Top + cell.Height() / 2))));
        ProcessEvents();
        const long long id = ids[k][0].toLongLong();
        ASSERT_EQ(FormArchive->DataSet_Archive()->FieldByName(QStringLiteral("id"))->AsLargeInt(), id);
        const TStoredRow s = CheckStored(id);
        Boxes.Answers.push_back(mrYes);
        Press(FormArchive->TB_FromArchive);
        ASSERT_FALSE(FormArchive->Visible());
        // The protocol is the result now, with its own rejections.
        Rnom[Range] = Rref;
        Result = s.R;
        Complete = true;
        Range = s.R.Range;
        Item = s.R.Item;
        Rref = s.R.Rref;
        Thermostat = s.R.Thermal;
        T = s.R.T;
        ++Extracted;
        String flags;
        for (bool m : s.R.Miss) flags += m ? u'1' : u'0';
        EXPECT_EQ(Sql("SELECT group_concat(miss, '') FROM (SELECT miss FROM data ORDER BY num)"), flags);
    }

    // A comparison set up as a person sets it up, then run.
    void NewRun() {
        const int r = 3 + Pick(6);
        ChooseRange(r);
        TypeRref(Dig[r].nom * Uniform(0.995, 1.005));
        ChooseItem(Pick(CompRowCount(r)));
        const int n = 2 + Pick(4);
        TypeInto(Main()->IE_NumMeas, QString::number(n));
        Leave();
        if (Chance(0.3)) {
            Press(Main()->CB_Termostated);
            Thermostat = !Thermostat;
        }
        if (Thermostat && Chance(0.5)) TypeThermal(Pick(6), Uniform(-5, 5));
        const double ohms = Rref * (KiloOhms(r) ? 1000 : 1);
        Bench.SetRref(ohms);
        Bench.SetRx(ohms * (1 + Uniform(-3e-4, 3e-4)));

        // The end offers the protocol: "Да" or "Нет" to the question, or the
        // box's dialog answered as the store button's.
        const bool yes = Chance(0.4);
        const int shownBefore = BoxShown;
        int stage = -2;
        bool stored = false;
        TFormPutInArchiveMagazine* box = FormPutInArchiveMagazine;
        TCustomForm::ModalFormHook = [&](TCustomForm* f) {
            if (f != box) return;
            ++BoxShown;
            stage = box->CB_Stage->ItemIndex();
            stored = yes && stage > 0;
            Press(stored ? box->B_Yes : box->B_No);
        };
        const int before = Boxes.Count();
        ASSERT_TRUE(Run(yes ? mrYes : mrNo));
        TCustomForm::ModalFormHook = nullptr;
        ++RunsDone;
        if (Magazine) {
            ASSERT_EQ(BoxShown, shownBefore + 1);
            Boxes.Answers.clear();
        } else {
            ASSERT_EQ(Boxes.Count(), before + 1);
            ASSERT_EQ(Boxes.Last().Text, QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?"));
            stored = yes;
        }
        Result = TRecord();
        Result.Range = r;
        Result.Item = Item;
        Result.N = n;
        Result.Rref = Rref;
        Result.Thermal = Thermostat;
        Result.T = T;
        for (const QStringList& d : TSqlProbe(DataBaseFileName()).Rows(QStringLiteral("SELECT U20, miss FROM data ORDER BY num"))) {
            Result.U20.push_back(d[0].toDouble());
            Result.Miss.push_back(d[1].toInt() != 0);
        }
        ASSERT_EQ(int(Result.U20.size()), Count(n));
        Complete = true;
        if (stored) {
            ++Stored;
            ExpectStoredFromResult(false);
        }
    }

    void Step(int action) {
        switch (action) {
        case 0:  // another range for the next run, or the result's own again
            ChooseRange(Complete && Range != Result.Range && Chance(0.5) ? Result.Range : Pick(RangeCount - 2));
            break;
        case 1:  // another current
            ChooseItem(Pick(CompRowCount(Range)));
            break;
        case 2:  // another N
            TypeInto(Main()->IE_NumMeas, QString::number(2 + Pick(9)));
            Leave();
            break;
        case 3:  // Rоп corrected
            TypeRref(Dig[Range].nom * Uniform(0.95, 1.005));
            break;
        case 4:  // a temperature or coefficient
        {
            const int k = Pick(6);
            TypeThermal(k, k == 0 || k == 3 ? Uniform(-10, 40) : Uniform(-50, 50), Chance(0.5));
            break;
        }
        case 5:  // "без термостата"
            Press(Main()->CB_Termostated);
            Thermostat = !Thermostat;
            break;
        case 6:
            RefusedRref();
            break;
        case 7:
            RefusedTemperature();
            break;
        case 8:
        case 9:
            Store();
            break;
        case 10:  // a box's stage: "магазины", then the store button
            if (!Magazine) {
                Press(Main()->CB_magazine);
                Magazine = true;
            }
            Store();
            break;
        case 11:  // "магазины" changed
            Press(Main()->CB_magazine);
            Magazine = !Magazine;
            break;
        case 12:
        case 13:
            Print(Chance(0.3));
            break;
        case 14:
            Restart();
            ++Restarts;
            break;
        case 15:
            Extract();
            break;
        default:
            NewRun();
            break;
        }
    }
};

TEST_P(RunResultModel, EveryProtocolIsItsRunsOwn) {
    Start();
    if (HasFatalFailure()) return;
    NewRun();
    if (HasFatalFailure()) return;
    ExpectShown("the run");
    static const char* const Names[] = {"range",  "current", "N",         "Rоп",    "temperature", "thermostat",
                                        "refused Rоп", "refused t", "store", "store", "box stage", "магазины",
                                        "print",  "print",   "restart",   "extract", "run"};
    for (int i = 0; i < Steps; ++i) {
        // A range chosen weighs more: a result put aside is to come back.
        int action = Pick(21);
        if (action >= 17) action = 0;
        SCOPED_TRACE(QStringLiteral("step %1: %2").arg(i).arg(QString::fromUtf8(Names[action])).toStdString());
        // RUN_RESULT_MODEL_TRACE set: each step is written out, to follow a
        // seed that fails.
        if (std::getenv("RUN_RESULT_MODEL_TRACE"))
            std::fprintf(stderr, "step %d: %s (range %d, item %d, complete %d, thermostat %d/%d, magazine %d)\n", i,
                         Names[action], Range, Item, int(Complete), int(Thermostat),
                         int(Main()->CB_Termostated->Checked()), int(Magazine));
        Step(action);
        if (HasFatalFailure()) return;
        ExpectShown(Names[action]);
    }
    // Every protocol stored, whole and its own.
    for (const QStringList& id : TSqlProbe(DataBaseFileName()).Rows(QStringLiteral("SELECT id FROM archive")))
        CheckStored(id[0].toLongLong());
    RecordProperty("stored", Stored);
    RecordProperty("printed", PrintedCount);
    RecordProperty("runs", RunsDone);
    RecordProperty("restarts", Restarts);
    RecordProperty("extracted", Extracted);
    RecordProperty("refusals", Refusals);
    RecordProperty("returns", Returns);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunResultModel, ::testing::Range(1, Seeds + 1));

}  // namespace
