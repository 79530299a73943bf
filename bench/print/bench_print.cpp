// Grid printing against a plain QPainter loop: 10^4 records of the
// archive's own kind of columns (texts, a date, numbers: seven columns)
// read from an SQLite file and printed to a PDF at 600 dpi. The grid prints
// through its printing component over a query of the file; the loop reads
// the rows with sqlite3, formats the numbers and dates with QLocale and
// draws each cell's text into the same rectangle with the same font and
// alignment, the titles on every page and the grid lines in one call a
// page, on pages of the same geometry and rows per page; it measures
// nothing, as a one-line cell needs no measuring. Each side prints in a
// fresh process of its own, the two in turn, from a process that has
// touched no font: each side's font set-up (the font database, the font
// and its metrics) is inside its timing, and so is the grid's own making
// over its query; the grid's process has the heap the program sets at its
// start (SetUpProgramHeap), the loop's the system's own unless
// BENCH_PRINT_PEER_HEAP=program gives it the same, to see how much of the
// difference the heap makes. The median and interquartile range of the pairwise
// ratios of processor time are printed with the goal. BENCH_PRINT_ROUNDS
// sets the number of pairs (15); BENCH_PRINT_FOLDER keeps the two PDFs and
// the file there to be looked at, and the loop's geometry is printed, so
// that either side can be run alone ("--child grid FILE PDF", "--child
// plain FILE PDF GEOMETRY").

#include "bench/BenchRun.h"
#include "grid/DBGridLx.h"
#include "gridext/PrnDbglx.h"
#include "gridext/PrntsLx.h"
#include "platform/core/Heap.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace benchrun;

namespace {

const int Records = 10000;
// The archive window's kinds of columns, at widths that fit one page across.
const std::pair<const char*, int> Columns[] = {{"numb", 45},  {"date1", 65},        {"Rx_type", 75}, {"Rx", 93},
                                               {"Rx_temp", 50}, {"description", 190}, {"name", 80}};
constexpr int ColumnCount = int(std::size(Columns));

void CreateFile(const QString& Path) {
    sqlite3* db = nullptr;
    sqlite3_open(Path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE p (numb TEXT(10), date1 DATETIME, Rx_type TEXT(12), Rx DOUBLE, Rx_temp DOUBLE, "
                 "description TEXT(255), name TEXT(30)); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO p VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    std::mt19937 rng(12345);
    const char* types[] = {"МС3006", "Р331", "Р321", "МС3050", "Р4030"};
    const char* owners[] = {"ООО Ромашка, лаборатория ", "ФБУ ЦСМ, отдел ", "АО Прибор, цех ", "НИИ Метрологии, сектор "};
    const char* names[] = {"Петров", "Иванова", "Сидоренко", "Кузнецов", "Смирнова"};
    for (int i = 0; i < Records; ++i) {
        const std::string numb = std::to_string(1 + i % 1000);
        const QByteArray d = QDate(2015, 1, 1).addDays(i / 5).toString(Qt::ISODate).toLatin1();
        const std::string owner = owners[rng() % 4] + std::to_string(1 + rng() % 40);
        sqlite3_bind_text(st, 1, numb.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, d.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, types[rng() % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 4, 100 + (rng() % 10000000) / 1000.0);
        sqlite3_bind_double(st, 5, 20 + (rng() % 40) / 10.0);
        sqlite3_bind_text(st, 6, owner.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, names[rng() % 5], -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The printing component with the job's geometry kept, so that the plain
// loop can use the same.
class TProbedPrint : public TPrintDBGridLx {
public:
    TProbedPrint() : TPrintDBGridLx(nullptr) {}
    TPrintJobState Job;
protected:
    int GridMeasureTitles(TPrintJobState& S) override {
        const int h = TPrintDBGridLx::GridMeasureTitles(S);
        Job = S;
        // Where the rows start, below the titles, as the job goes on to set.
        Job.PrintArea.Top += h;
        return h;
    }
};

// The grid over a query of the file, as a window shows it.
struct TGridData {
    explicit TGridData(const QString& Path) {
        Form = std::make_unique<TForm>(nullptr);
        auto* conn = new TSqliteConnection(Form.get());
        conn->Open(Path);
        Query = new TSqliteQuery(Form.get());
        Query->SetConnection(conn);
        Query->SetSQL("select * from p");
        Query->Open();
        auto* source = new TDataSource(Form.get());
        source->SetDataSet(Query);
        Grid = new TDBGridLx(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 800, 600);
        Grid->SetDataSource(source);
        for (const auto& [field, width] : Columns) {
            TColumnLx* c = Grid->Columns()->Add();
            c->SetFieldName(QString::fromLatin1(field));
            c->SetWidth(width);
        }
    }
    std::unique_ptr<TForm> Form;
    TSqliteQuery* Query = nullptr;
    TDBGridLx* Grid = nullptr;
};

// The grid printed by the printing component.
void PrintGrid(TGridData& Data, const QString& File, TPrintJobState* Job = nullptr) {
    TPrinter printer;
    printer.SetOutputFileName(File);
    TCurrentPrinterScope use(&printer);
    TProbedPrint g;
    g.SetDBGridLx(Data.Grid);
    g.Print();
    if (Job) *Job = g.Job;
}

// What the plain loop takes from the grid's print: the page geometry, the
// font, and each column's width, alignment and title.
struct TPlainGeometry {
    int Left = 0, Top = 0, Bottom = 0, TitleRowHeight = 0, RowHeight = 0, HorzInset = 0, VertInset = 0, LineWidth = 1;
    int FontSize = 8;
    QString FontName;
    int Pages = 1;  // across
    std::vector<int> Widths, Aligns, TitleAligns;
    QStringList Titles;

    std::string Save() const {
        QStringList l = {QString::number(Left), QString::number(Top), QString::number(Bottom), QString::number(TitleRowHeight),
                         QString::number(RowHeight), QString::number(HorzInset), QString::number(VertInset),
                         QString::number(LineWidth), QString::number(FontSize), FontName};
        for (std::size_t i = 0; i < Widths.size(); ++i)
            l << QString::number(Widths[i]) << QString::number(Aligns[i]) << QString::number(TitleAligns[i]) << Titles[int(i)];
        return l.join(u'|').toStdString();
    }
    static TPlainGeometry Load(const std::string& Text) {
        const QStringList l = QString::fromStdString(Text).split(u'|');
        TPlainGeometry g;
        int k = 0;
        for (int* v : {&g.Left, &g.Top, &g.Bottom, &g.TitleRowHeight, &g.RowHeight, &g.HorzInset, &g.VertInset, &g.LineWidth,
                       &g.FontSize})
            *v = l[k++].toInt();
        g.FontName = l[k++];
        while (k + 3 < l.size()) {
            g.Widths.push_back(l[k++].toInt());
            g.Aligns.push_back(l[k++].toInt());
            g.TitleAligns.push_back(l[k++].toInt());
            g.Titles << l[k++];
        }
        return g;
    }
};

TPlainGeometry Probe(const QString& Path, const QString& Folder) {
    TGridData data(Path);
    TPrintJobState S;
    PrintGrid(data, Folder + QStringLiteral("/probe.pdf"), &S);
    TPlainGeometry g;
    g.Left = S.PrintArea.Left;
    g.Top = S.PrintArea.Top;
    g.Bottom = S.PrintArea.Bottom;
    g.TitleRowHeight = S.TitleRowHeight;
    g.RowHeight = S.MinRowHeight;
    g.HorzInset = S.HorzTextInset;
    g.VertInset = S.VertTextInset;
    g.LineWidth = S.LineWidth;
    g.FontName = TFont::MapFontName(data.Grid->Font()->Name());
    g.FontSize = data.Grid->Font()->Size();
    g.Pages = int(S.PageEnds.size());
    TDBGridColumnsLx* cols = data.Grid->Columns();
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnLx* c = cols->GetColumn(i);
        auto align = [](TAlignment a) {
            return (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop |
                   Qt::TextSingleLine;
        };
        g.Widths.push_back(S.PageColWidths[std::size_t(i)]);
        g.Aligns.push_back(align(c->Alignment()));
        g.TitleAligns.push_back(align(c->Title()->Alignment()));
        g.Titles << c->Title()->Caption();
    }
    return g;
}

// The rows read with sqlite3, formatted with QLocale and drawn by a plain
// loop.
int PrintPlain(const QString& Path, const QString& File, const TPlainGeometry& S) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select numb, date1, Rx_type, Rx, Rx_temp, description, name from p", -1, &st, nullptr);
    QLocale locale(QLocale::Russian, QLocale::Russia);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const TPrinter geometry;  // the page layout a PDF printer has
    QPdfWriter w(File);
    w.setResolution(TPrinter::PdfResolution);
    w.setPageLayout(geometry.PageLayout());
    QPainter p(&w);
    QFont font(S.FontName);
    font.setPointSize(S.FontSize);
    p.setFont(font);
    QPen pen(Qt::black);
    pen.setWidth(S.LineWidth);
    p.setPen(pen);
    const int n = int(S.Widths.size());
    const int rowH = S.RowHeight, in = S.HorzInset, vin = S.VertInset;
    std::vector<QLine> lines;
    QString texts[ColumnCount];
    auto text = [&](int Col) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, Col)), sqlite3_column_bytes(st, Col));
    };
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    bool more = sqlite3_step(st) == SQLITE_ROW, first = true;
    int pages = 0;
    while (more) {
        if (!first) w.newPage();
        first = false;
        ++pages;
        lines.clear();
        int y = S.Top - S.TitleRowHeight;
        int x = S.Left;
        for (int i = 0; i < n; ++i) {
            const int cw = S.Widths[std::size_t(i)];
            p.drawText(QRect(x + in, y + vin, cw - 2 * in, S.TitleRowHeight - 2 * vin), S.TitleAligns[std::size_t(i)],
                       S.Titles[i]);
            lines.emplace_back(x + cw, y, x + cw, y + S.TitleRowHeight);
            x += cw;
        }
        lines.emplace_back(S.Left, y, x, y);
        lines.emplace_back(S.Left, y, S.Left, y + S.TitleRowHeight);
        y += S.TitleRowHeight;
        lines.emplace_back(S.Left, y, x, y);
        for (; more && y + rowH <= S.Bottom; more = sqlite3_step(st) == SQLITE_ROW) {
            texts[0] = text(0);
            texts[1] = locale.toString(QDate::fromString(text(1), Qt::ISODate), dateFormat);
            texts[2] = text(2);
            texts[3] = locale.toString(sqlite3_column_double(st, 3), 'g', 15);
            texts[4] = locale.toString(sqlite3_column_double(st, 4), 'g', 15);
            texts[5] = text(5);
            texts[6] = text(6);
            x = S.Left;
            for (int i = 0; i < n; ++i) {
                const int cw = S.Widths[std::size_t(i)];
                p.drawText(QRect(x + in, y + vin, cw - 2 * in, rowH - 2 * vin), S.Aligns[std::size_t(i)], texts[i]);
                lines.emplace_back(x + cw, y, x + cw, y + rowH);
                x += cw;
            }
            lines.emplace_back(S.Left, y, S.Left, y + rowH);
            y += rowH;
            lines.emplace_back(S.Left, y, x, y);
        }
        p.drawLines(lines.data(), int(lines.size()));
    }
    p.end();
    sqlite3_finalize(st);
    sqlite3_close(db);
    return pages;
}

// One side's print in a process of its own that has touched no font yet:
// the grid made over its query (as a window has it, not shown) and
// printed, the loop from nothing.
int Child(int argc, char** argv) {
    const std::string side = argv[2];
    const QString path = QString::fromUtf8(argv[3]), out = QString::fromUtf8(argv[4]);
    if (side == "grid") {
        // The heap as the program sets it at its start.
        SetUpProgramHeap();
        const TUsageSince usage;
        const double c0 = CpuSeconds();
        TGridData data(path);
        const double made = CpuSeconds() - c0;
        PrintGrid(data, out);
        Emit("cpu", CpuSeconds() - c0);
        usage.Emit();
        Emit("made", made);
    } else {
        const TPlainGeometry g = TPlainGeometry::Load(argv[5]);
        if (qEnvironmentVariable("BENCH_PRINT_PEER_HEAP") == QLatin1String("program")) SetUpProgramHeap();
        const TUsageSince usage;
        const double c0 = CpuSeconds();
        const int pages = PrintPlain(path, out, g);
        Emit("cpu", CpuSeconds() - c0);
        usage.Emit();
        Emit("pages", pages);
    }
    return 0;
}

QString DataPath, Folder;
TPlainGeometry Geometry;

void BM_GridPrint(benchmark::State& state) {
    TGridData data(DataPath);
    for (auto _ : state) PrintGrid(data, Folder + QStringLiteral("/grid.pdf"));
}
void BM_PlainPrint(benchmark::State& state) {
    for (auto _ : state) PrintPlain(DataPath, Folder + QStringLiteral("/plain.pdf"), Geometry);
}
BENCHMARK(BM_GridPrint)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainPrint)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    if (argc > 4 && std::string(argv[1]) == "--child") return Child(argc, argv);
    QTemporaryDir dir;
    Folder = qEnvironmentVariableIsEmpty("BENCH_PRINT_FOLDER") ? dir.path() : qEnvironmentVariable("BENCH_PRINT_FOLDER");
    DataPath = Folder + QStringLiteral("/print.sqlite");
    QFile::remove(DataPath);
    CreateFile(DataPath);
    Geometry = Probe(DataPath, Folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int rounds = PairCount("BENCH_PRINT_ROUNDS");
    std::printf("machine load (1 min) at the start: %.1f\n", LoadAverage());
    const std::string path = DataPath.toStdString(), folder = Folder.toStdString();
    std::printf("plain loop geometry: %s\n", Geometry.Save().c_str());
    if (Geometry.Pages != 1) std::printf("THE COLUMNS DO NOT FIT ONE PAGE ACROSS: the plain loop prints one\n");
    const auto pairs = RunPairs({"grid", path, folder + "/grid.pdf"}, {"plain", path, folder + "/plain.pdf", Geometry.Save()}, rounds);
    const auto r = Ratios(pairs, ValueOf("cpu"));
    std::vector<double> gridMs, plainMs, madeMs;
    for (const auto& [a, b] : pairs) {
        gridMs.push_back(a.Value("cpu") * 1000);
        madeMs.push_back(a.Value("made") * 1000);
        plainMs.push_back(b.Value("cpu") * 1000);
    }
    auto median = [&](bool Grid, const char* Name, double Scale) {
        std::vector<double> v;
        for (const auto& [a, b] : pairs) v.push_back((Grid ? a : b).Value(Name) * Scale);
        return Median(v);
    };
    std::printf("pages: %.0f of %d records each side; grid %.1f ms of processor time (%.1f ms of it making the grid over "
                "its query; %.0f ms user, %.0f ms system, %.0f page faults), plain loop %.1f ms (%.0f ms user, %.0f ms "
                "system, %.0f page faults) (medians)\n",
                pairs.empty() ? 0.0 : pairs.front().second.Value("pages"), Records, Median(gridMs), Median(madeMs),
                median(true, "user", 1000), median(true, "system", 1000), median(true, "faults", 1), Median(plainMs),
                median(false, "user", 1000), median(false, "system", 1000), median(false, "faults", 1));
    PrintRatio("grid print 10^4 archive rows (7 columns) to PDF / plain QPainter loop over sqlite3 rows formatted by QLocale",
               r, "goal <= 1.0");
    return 0;
}
