#pragma once
// Grid printing without a grid: a text engine of fixed metrics (every line
// 50 pixels, every character 10), a recording printer of fixed geometry and
// a printing component whose "grid" prints numbered rows of one height.

#include "gridext/PrViewLx.h"
#include "gridext/PrnDbglx.h"
#include "platform/core/Clock.h"
#include "platform/gfx/Graphics.h"

#include <QTextBlock>
#include <QTextDocument>

class TFixedMetricsEngine : public TPrintTextEngine {
public:
    int Line = 50;
    int Char = 10;
    int WriteText(TCanvas* ACanvas, const TRect& ARect, bool, int HorzInset, int VertInset, const String& Text,
                  TAlignment, TTextLayout, bool, bool, int, int, bool MeasureOnly, bool, bool) override {
        const QStringList lines = Text.split(QLatin1Char('\n'));
        if (MeasureOnly) return Text.isEmpty() ? 2 * VertInset : static_cast<int>(lines.size()) * Line + 2 * VertInset;
        int y = ARect.Top + VertInset;
        for (const QString& l : lines) {
            ACanvas->TextOut(ARect.Left + HorzInset, y, l);
            y += Line;
        }
        return 0;
    }
    int TextWidth(TCanvas*, const String& Text) override {
        int w = 0;
        for (const QString& l : Text.split(QLatin1Char('\n'))) w = std::max(w, static_cast<int>(l.size()) * Char);
        return w;
    }
    // Every paragraph is one line.
    TRichTextRange FormatRichRange(TRichEditStrings* Text, int StartChar, const TRect& Rect, int, int,
                                   TCanvas* Render) override {
        ++Calls;
        TRichTextRange r{StartChar, 0};
        const int fit = Rect.Height() / Line;
        int n = 0;
        for (QTextBlock b = Text->Document()->findBlock(StartChar); b.isValid() && n < fit; b = b.next(), ++n) {
            if (Render) Render->TextOut(Rect.Left, Rect.Top + n * Line, b.text());
            r.NextChar = b.position() + b.length();
            r.UsedHeight += Line;
        }
        return r;
    }
    int Calls = 0;
};

// 600 dpi (or Dpi), printable 4800 x 6600 pixels at offsets of 100: a
// plain virtual printer or the recording one.
template <typename TBase>
class TFixedGeometry : public TBase {
public:
    int Dpi = 600;
    int PageWidth() override { return 4800; }
    int PageHeight() override { return 6600; }
    int FullPageWidth() override { return 5000; }
    int FullPageHeight() override { return 6800; }
    int PixelsPerInchX() override { return Dpi; }
    int PixelsPerInchY() override { return Dpi; }
};
using TFixedSheet = TFixedGeometry<TVirtualPrinter>;
using TFixedPreview = TFixedGeometry<TPrinterPreview>;

class TFakeGridPrint : public TPrintDBGridLx {
public:
    explicit TFakeGridPrint(TComponent* AOwner = nullptr) : TPrintDBGridLx(AOwner) {}
    bool Ready = true;
    int Rows = 0;
    int RowHeight = 1000;
    int FailAtRow = -1;
    int Saves = 0, Restores = 0, Rewinds = 0;
    std::vector<int> ScreenWidths;
    TPrintJobState Last;  // the job's state after the rows

protected:
    bool GridCanPrint() override { return Ready; }
    void GridSaveDataSet() override { ++Saves; }
    void GridRestoreDataSet() override { ++Restores; }
    void GridRewind(TPrintJobState&) override { ++Rewinds; }
    void GridPrepareColumns(TPrintJobState& S) override {
        for (int w : ScreenWidths) S.ColWidths.push_back(PrintColumnWidth(w, S.HorzScale));
    }
    void GridPrintRows(TPrintJobState& S) override {
        for (int i = 0; i < Rows; ++i) {
            if (S.VertOffset > 0 && S.RichTextArea.Top + S.VertOffset + RowHeight > S.PrintArea.Bottom) {
                StartNewPage(S);
                S.VertOffset = 0;
            }
            if (i == FailAtRow) throw Exception(QStringLiteral("Сбой печати"));
            if (!S.Counting)
                S.Canvas->TextOut(S.PrintArea.Left, S.RichTextArea.Top + S.VertOffset,
                                  QStringLiteral("Строка %1").arg(i + 1));
            S.VertOffset += RowHeight;
        }
        Last = S;
    }
};

// The texts recorded on one page, joined by line breaks.
inline QString PageText(TPrinterPreview& P, int Page) {
    const TRecordedPage* p = P.Page(Page);
    if (!p) return QString();
    QStringList all;
    for (const String& t : p->Texts()) all << t;
    return all.join(QLatin1Char('\n'));
}

// A fixed "now": 5 March 2026, 14:07:09.
struct TFixedNow {
    TFixedNow() {
        Clock::SetNowSource([] { return EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0); });
    }
    ~TFixedNow() { Clock::SetNowSource(nullptr); }
};
