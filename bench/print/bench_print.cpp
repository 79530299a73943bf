// Grid printing against a plain QPainter loop over the same cells: 10^4
// records of four columns printed to a PDF at 600 dpi. The loop draws each
// cell's display text into the same rectangle with the same font and
// alignment, the titles on every page and the grid lines in one call a
// page, on pages of the same geometry and rows per page; it measures
// nothing, as a one-line cell needs no measuring. The two sides run
// alternately and the median of the pairwise ratios of processor time is
// printed with its goal. BENCH_PRINT_ROUNDS sets the number of pairs (7);
// BENCH_PRINT_FOLDER keeps the two PDFs there to be looked at.

#include "bench/BenchTiming.h"
#include "grid/DBGridLx.h"
#include "gridext/PrnDbglx.h"
#include "gridext/PrntsLx.h"
#include "platform/db/MemDataSet.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

const int Records = 10000;
QString Folder;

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
        return h;
    }
};

struct TData {
    TData() {
        Set = std::make_unique<TMemDataSet>(nullptr);
        Set->FieldDefs()->Add("n", ftInteger);
        Set->FieldDefs()->Add("name", ftWideString, 40);
        Set->FieldDefs()->Add("rx", ftFloat);
        Set->FieldDefs()->Add("d", ftDateTime);
        Set->Open();
        std::mt19937 rng(12345);
        const char* letters = "abcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < Records; ++i) {
            QString word;
            for (int k = 0, len = 8 + int(rng() % 20); k < len; ++k) word += QChar(letters[rng() % 26]);
            Set->Append();
            Set->FieldByName("n")->SetAsInteger(i + 1);
            Set->FieldByName("name")->SetAsString(word);
            Set->FieldByName("rx")->SetAsFloat(100 + (rng() % 100000) / 1000.0);
            Set->FieldByName("d")->SetAsDateTime(EncodeDate(2020, 1, 1) + (rng() % 1500));
            Set->Post();
        }
        Set->First();
        Form = std::make_unique<TForm>(nullptr);
        auto* source = new TDataSource(Form.get());
        source->SetDataSet(Set.get());
        Grid = new TDBGridLx(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 800, 600);
        Grid->SetDataSource(source);
        const std::pair<const char*, int> cols[] = {{"n", 60}, {"name", 220}, {"rx", 100}, {"d", 90}};
        for (const auto& [field, width] : cols) {
            TColumnLx* c = Grid->Columns()->Add();
            c->SetFieldName(QString::fromLatin1(field));
            c->SetWidth(width);
        }
    }
    std::unique_ptr<TMemDataSet> Set;
    std::unique_ptr<TForm> Form;
    TDBGridLx* Grid = nullptr;
};

TData* Data = nullptr;
TPrintJobState Geometry;  // of the grid's print, for the plain loop
int PrintedPages = 0;

// The grid printed by the printing component.
void PrintGrid(const QString& File, TPrintJobState* Job = nullptr) {
    TPrinter printer;
    printer.SetOutputFileName(File);
    TCurrentPrinterScope use(&printer);
    TProbedPrint g;
    g.SetDBGridLx(Data->Grid);
    g.Print();
    if (Job) *Job = g.Job;
}

// The same cells drawn by a plain loop.
void PrintPlain(const QString& File) {
    TPrinter geometry;  // the page layout a PDF printer has
    QPdfWriter w(File);
    w.setResolution(TPrinter::PdfResolution);
    w.setPageLayout(geometry.PageLayout());
    QPainter p(&w);
    const TPrintJobState& S = Geometry;
    QFont font(TFont::MapFontName(Data->Grid->Font()->Name()));
    font.setPointSize(Data->Grid->Font()->Size());
    p.setFont(font);
    QPen pen(Qt::black);
    pen.setWidth(S.LineWidth);
    p.setPen(pen);
    TDBGridColumnsLx* cols = Data->Grid->Columns();
    const int n = cols->Count();
    std::vector<TField*> fields;
    std::vector<int> align;
    for (int i = 0; i < n; ++i) {
        TColumnLx* c = cols->GetColumn(i);
        fields.push_back(c->Field());
        const TAlignment a = c->Alignment();
        align.push_back((a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) |
                        Qt::AlignTop | Qt::TextSingleLine);
    }
    const int rowH = S.MinRowHeight, in = S.HorzTextInset, vin = S.VertTextInset;
    std::vector<QLine> lines;
    TDataSet* ds = Data->Set.get();
    ds->DisableControls();
    ds->First();
    bool first = true;
    int pages = 0;
    while (!ds->Eof()) {
        if (!first) w.newPage();
        first = false;
        ++pages;
        lines.clear();
        int y = S.PrintArea.Top - S.TitleRowHeight;
        int x = S.PrintArea.Left;
        for (int i = 0; i < n; ++i) {
            const int cw = S.PageColWidths[std::size_t(i)];
            p.drawText(QRect(x + in, y + vin, cw - 2 * in, S.TitleRowHeight - 2 * vin), align[std::size_t(i)],
                       cols->GetColumn(i)->Title()->Caption());
            lines.emplace_back(x + cw, y, x + cw, y + S.TitleRowHeight);
            x += cw;
        }
        lines.emplace_back(S.PrintArea.Left, y, x, y);
        lines.emplace_back(S.PrintArea.Left, y, S.PrintArea.Left, y + S.TitleRowHeight);
        y += S.TitleRowHeight;
        lines.emplace_back(S.PrintArea.Left, y, x, y);
        for (; !ds->Eof() && y + rowH <= S.PrintArea.Bottom; ds->Next()) {
            x = S.PrintArea.Left;
            for (int i = 0; i < n; ++i) {
                const int cw = S.PageColWidths[std::size_t(i)];
                p.drawText(QRect(x + in, y + vin, cw - 2 * in, rowH - 2 * vin), align[std::size_t(i)],
                           fields[std::size_t(i)]->DisplayText());
                lines.emplace_back(x + cw, y, x + cw, y + rowH);
                x += cw;
            }
            lines.emplace_back(S.PrintArea.Left, y, S.PrintArea.Left, y + rowH);
            y += rowH;
            lines.emplace_back(S.PrintArea.Left, y, x, y);
        }
        p.drawLines(lines.data(), int(lines.size()));
    }
    ds->EnableControls();
    p.end();
    PrintedPages = pages;
}

void BM_GridPrint(benchmark::State& state) {
    for (auto _ : state) PrintGrid(Folder + QStringLiteral("/grid.pdf"));
}
void BM_PlainPrint(benchmark::State& state) {
    for (auto _ : state) PrintPlain(Folder + QStringLiteral("/plain.pdf"));
}
BENCHMARK(BM_GridPrint)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainPrint)->Unit(benchmark::kMillisecond)->Iterations(2);

using bench::CpuSeconds;
using bench::Median;
using bench::Seconds;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    QTemporaryDir dir;
    Folder = qEnvironmentVariableIsEmpty("BENCH_PRINT_FOLDER") ? dir.path() : qEnvironmentVariable("BENCH_PRINT_FOLDER");
    TData data;
    Data = &data;
    PrintGrid(Folder + QStringLiteral("/probe.pdf"), &Geometry);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int rounds = 7;
    if (const QByteArray r = qgetenv("BENCH_PRINT_ROUNDS"); !r.isEmpty()) rounds = std::max(0, r.toInt());
    std::vector<double> ratios;
    for (int k = 0; k < rounds; ++k) {
        // Each round starts with the other side, so neither always has the
        // warmer caches.
        double g = 0, q = 0;
        if (k % 2 == 0) {
            g = Seconds([] { PrintGrid(Folder + QStringLiteral("/grid.pdf")); });
            q = Seconds([] { PrintPlain(Folder + QStringLiteral("/plain.pdf")); });
        } else {
            q = Seconds([] { PrintPlain(Folder + QStringLiteral("/plain.pdf")); });
            g = Seconds([] { PrintGrid(Folder + QStringLiteral("/grid.pdf")); });
        }
        ratios.push_back(g / q);
    }
    std::printf("pages: %d of %d records each side\n", PrintedPages, Records);
    if (!ratios.empty())
        std::printf("ratio grid-print-pdf %d records print/plain QPainter median %.3f of processor time over %zu "
                    "pairs (goal <= 1.2)\n",
                    Records, Median(ratios), ratios.size());
    return 0;
}
