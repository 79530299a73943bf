#pragma once
// Grid printing without a grid: a text engine of fixed metrics (every line
// 50 pixels, every character 10), a recording printer of fixed geometry and
// a printing component whose "grid" prints numbered rows of one height.

#include "gridext/PrViewLx.h"
#include "gridext/PrnDbglx.h"
#include "gridext/PrvFrmLx.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include "platform/core/Clock.h"
#include "platform/gfx/Graphics.h"

#include <QImage>
#include <QPainter>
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

// A recorded page drawn at a tenth of its size.
inline QImage PagePicture(TPrinterPreview& P, int Page) {
    QImage img(480, 660, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.scale(0.1, 0.1);
    P.Page(Page)->Play(&painter);
    painter.end();
    return img;
}

// A fixed "now": 5 March 2026, 14:07:09.
struct TFixedNow {
    TFixedNow() {
        Clock::SetNowSource([] { return EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0); });
    }
    ~TFixedNow() { Clock::SetNowSource(nullptr); }
};

// A grid print in the preview window at page width on page 2, with a page
// header (Heading at the left, the page count at the right, over a rule)
// and the date and time in the footer; the window's picture is saved as
// Name when snapshots are asked for. The recorded pages stay in the
// preview printer.
inline void PreviewPageTwoAtPageWidth(TPrintDBGridLx& G, const String& Heading, const String& Name) {
    G.PageHeader()->LeftText()->SetText(Heading);
    G.PageHeader()->RightText()->SetText(QStringLiteral("Страница &[Page] из &[Pages]"));
    G.PageHeader()->SetLineType(pcltSingleLine);
    G.PageFooter()->RightText()->SetText(QStringLiteral("&[Date] &[Time]"));
    G.Preview();
    TPrinterPreview* pp = GlobalPrinterPreview();
    ASSERT_GE(pp->RecordedCount(), 2);
    auto* window = dynamic_cast<TPreviewFormLx*>(GetParentForm(pp->Previewer()));
    ASSERT_NE(window, nullptr);
    window->PreviewLx1->SetViewMode(vmPageWidth);
    window->PreviewLx1->SetPageIndex(2);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->stbMain->SimpleText(), QStringLiteral("Страница 2 из %1").arg(pp->RecordedCount()));
    if (!SnapshotFolder().isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(window, SnapshotFolder(), Name).isEmpty());
    }
    window->Hide();
}
