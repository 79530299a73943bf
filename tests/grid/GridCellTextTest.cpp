// The cell text routines as a cell shows them: a right-aligned line ends 3
// pixels before the cell's edge, a background the display would dither is
// always filled behind the text, a leaning face's vertical caption is
// measured longer, and the work bitmap lives as long as a grid does.

#include "GridFixture.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

namespace {

TColor PixelOf(TBitmap& B, int X, int Y) {
    const QRgb p = B.ToQImage().pixel(X, Y);
    return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// The right-most column holding a dark pixel inside R, -1 when none.
int LastInkColumn(TBitmap& B, const TRect& R) {
    const QImage img = B.ToQImage();
    for (int x = R.Right - 1; x >= R.Left; --x)
        for (int y = R.Top; y < R.Bottom; ++y)
            if (qGray(img.pixel(x, y)) < 128) return x;
    return -1;
}

// A display of 256 colours for the life of the object.
class TPaletteDisplay {
public:
    TPaletteDisplay() : FSaved(MetricsProfile()) {
        TMetricsProfile p = FSaved;
        p.BitsPerPixel = 8;
        SetMetricsProfile(p);
    }
    ~TPaletteDisplay() { SetMetricsProfile(FSaved); }

private:
    TMetricsProfile FSaved;
};

constexpr TColor Dithered = TColor(0xEACACA);  // no colour of a 16-colour palette

// A white bitmap with black text in the grid's font.
std::unique_ptr<TBitmap> WhiteCanvas(int W, int H) {
    auto b = std::make_unique<TBitmap>(W, H);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, W, H));
    c->Font()->SetColor(clBlack);
    return b;
}

}  // namespace

// Both one-line writers put a right-aligned text's end 3 pixels before the
// cell's right edge and fill the cell.
TEST(GridCellText, RightAlignedLineEndsThreePixelsBeforeTheEdge) {
    struct TCase {
        const char* Name;
        bool Simple;
    };
    for (const TCase& k : {TCase{"cell text", false}, TCase{"simple", true}}) {
        SCOPED_TRACE(k.Name);
        auto b = WhiteCanvas(120, 20);
        TCanvas* c = b->Canvas();
        c->Brush()->SetColor(clYellow);
        const TRect r(10, 2, 110, 18);
        if (k.Simple)
            WriteSimpleCellText(c, r, 2, 2, QStringLiteral("1234"), taRightJustify);
        else
            WriteCellText(c, r, true, 2, 2, QStringLiteral("1234"), taRightJustify, tlTop, false, false, 0, 0, false);
        const int last = LastInkColumn(*b, r);
        ASSERT_GE(last, 0);
        EXPECT_GE(last, r.Right - 3 - 2);
        EXPECT_LT(last, r.Right - 3);
        EXPECT_EQ(PixelOf(*b, r.Left + 1, r.Bottom - 1), TColor(clYellow));
        EXPECT_EQ(PixelOf(*b, r.Right - 1, r.Top), TColor(clYellow));
        EXPECT_EQ(PixelOf(*b, r.Right, r.Top), TColor(clWhite)) << "nothing outside the cell";
    }
}

// On a display of 256 colours a background it would dither goes through the
// work bitmap: filled even when the caller asked for a transparent text,
// with the text on it; a pure colour keeps the transparent text.
TEST(GridCellText, DitheredBackgroundIsAlwaysFilled) {
    TPaletteDisplay palette;
    ASSERT_NE(GetNearestColor(nullptr, Dithered), Dithered);
    struct TCase {
        const char* Name;
        TColor Brush;
        bool Wrap;
        TColor Expected;
    };
    for (const TCase& k : {TCase{"dithered, one line", Dithered, false, Dithered},
                           TCase{"dithered, wrapped", Dithered, true, Dithered},
                           TCase{"pure", clYellow, false, clWhite}}) {
        SCOPED_TRACE(k.Name);
        auto b = WhiteCanvas(120, 40);
        TCanvas* c = b->Canvas();
        c->Brush()->SetColor(k.Brush);
        const TRect r(10, 5, 110, 35);
        WriteCellText(c, r, false, 2, 2, QStringLiteral("Rx 100"), taLeftJustify, tlTop, k.Wrap, false, 0, 0, false);
        EXPECT_EQ(PixelOf(*b, r.Right - 2, r.Bottom - 2), k.Expected);
        EXPECT_GE(LastInkColumn(*b, r), r.Left + 2) << "the text is there";
        EXPECT_EQ(PixelOf(*b, r.Right, r.Bottom), TColor(clWhite));
        EXPECT_EQ(c->Brush()->Color(), k.Brush);
    }
    // The one-line writer and the vertical writer fill the same way.
    auto b = WhiteCanvas(60, 60);
    b->Canvas()->Brush()->SetColor(Dithered);
    WriteSimpleCellText(b->Canvas(), TRect(0, 0, 60, 20), 2, 2, QStringLiteral("ab"), taLeftJustify);
    EXPECT_EQ(PixelOf(*b, 58, 18), Dithered);
    DrawVerticalCellText(b->Canvas(), TRect(0, 20, 30, 60), true, 2, 2, QStringLiteral("ab"), taLeftJustify,
                         tlBottom, false, false);
    EXPECT_EQ(PixelOf(*b, 28, 22), Dithered);
    EXPECT_GE(LastInkColumn(*b, TRect(0, 20, 30, 60)), 0) << "the caption is there";
}

// A caption of an italic face leans over its advance: measured along its
// baseline it is longer by the slope over the letters' height; measuring
// draws nothing.
TEST(GridCellText, ItalicVerticalCaptionIsMeasuredWithItsSlope) {
    auto b = WhiteCanvas(40, 100);
    TCanvas* c = b->Canvas();
    c->Font()->SetName(QStringLiteral("Arial"));
    c->Font()->SetHeight(-16);
    const QImage before = b->ToQImage();
    const int upright = DrawVerticalCellText(c, TRect(0, 0, 40, 100), true, 2, 2, QStringLiteral("Rоп"),
                                             taLeftJustify, tlTop, false, true);
    EXPECT_EQ(upright, c->TextWidth(QStringLiteral("Rоп")));
    c->Font()->SetStyle(TFontStyles{fsItalic});
    TOutlineTextMetric otm;
    ASSERT_TRUE(GetOutlineTextMetrics(c->Handle(), otm));
    ASSERT_GT(otm.otmsCharSlopeRun, 0) << "an italic face leans";
    const TTextMetric& tm = otm.otmTextMetrics;
    const int slope = (tm.tmHeight - tm.tmInternalLeading) * otm.otmsCharSlopeRun / otm.otmsCharSlopeRise;
    EXPECT_GT(slope, 0);
    const int italic = DrawVerticalCellText(c, TRect(0, 0, 40, 100), true, 2, 2, QStringLiteral("Rоп"),
                                            taLeftJustify, tlTop, false, true);
    EXPECT_EQ(italic, c->TextWidth(QStringLiteral("Rоп")) + slope);
    EXPECT_EQ(b->ToQImage(), before) << "measuring draws nothing";
    // A face named "Default" is measured in the library's default face and
    // keeps its name.
    c->Font()->SetStyle(TFontStyles());
    c->Font()->SetName(QStringLiteral("default"));
    const int byDefault = DrawVerticalCellText(c, TRect(0, 0, 40, 100), true, 2, 2, QStringLiteral("Rоп"),
                                               taLeftJustify, tlTop, false, true);
    EXPECT_EQ(c->Font()->Name(), QStringLiteral("default"));
    c->Font()->SetName(TFont().Name());
    EXPECT_EQ(byDefault, c->TextWidth(QStringLiteral("Rоп")));
}

// Every grid holds the shared work bitmap while it lives.
TEST_F(TGridTest, GridsHoldTheWorkBitmapWhileTheyLive) {
    const int before = WorkBitmapUsers();
    MakeData(2);
    MakeGrid(200, 100);
    EXPECT_EQ(WorkBitmapUsers(), before + 1);
    {
        auto second = std::make_unique<TDBGridLx>(nullptr);
        EXPECT_EQ(WorkBitmapUsers(), before + 2);
    }
    EXPECT_EQ(WorkBitmapUsers(), before + 1);
    delete Form;
    Form = nullptr;
    Grid = nullptr;
    EXPECT_EQ(WorkBitmapUsers(), before);
}

// A wrapped text taller than its cell stays inside the cell shrunk by the
// margins: a top one shows its beginning, a bottom one its end, a centred
// one its middle.
TEST(GridCellText, TallTextStaysInsideItsCell) {
    struct TCase {
        TTextLayout Layout;
        const char* Shown;  // the line whose ink must show
    };
    const String lines = QStringLiteral("A\nB\nC\nD\nE\nF\nG");
    for (const TCase& k : {TCase{tlTop, "A"}, TCase{tlBottom, "G"}, TCase{tlCenter, "D"}}) {
        SCOPED_TRACE(k.Shown);
        auto b = WhiteCanvas(60, 60);
        TCanvas* c = b->Canvas();
        c->Brush()->SetColor(clYellow);
        const TRect r(5, 10, 55, 40);
        WriteCellText(c, r, true, 2, 2, lines, taLeftJustify, k.Layout, true, false, 0, 0, false);
        const QImage img = b->ToQImage();
        int top = 60, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (qGray(img.pixel(x, y)) < 128) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_GE(bottom, 0);
        EXPECT_GE(top, r.Top + 2);
        EXPECT_LE(bottom, r.Bottom - 2);
        // The line that must show is drawn where the layout puts it: the
        // same line written alone at that place gives the same ink.
        auto alone = WhiteCanvas(60, 60);
        alone->Canvas()->Brush()->SetColor(clYellow);
        const int lh = c->TextHeight(QStringLiteral("A"));
        const int index = String(QString::fromLatin1(k.Shown)).at(0).unicode() - 'A';
        int lineTop = r.Top + 2;
        if (k.Layout == tlBottom) lineTop = r.Bottom - 2 - 7 * lh;
        if (k.Layout == tlCenter) lineTop = r.Top + 2 + (r.Height() - 4 - 7 * lh) / 2;
        lineTop += index * lh;
        ASSERT_GE(lineTop, r.Top + 2);
        ASSERT_LE(lineTop + lh, r.Bottom - 2);
        WriteCellText(alone->Canvas(), TRect(r.Left, lineTop - 2, r.Right, lineTop + lh + 2), true, 2, 2,
                      QString::fromLatin1(k.Shown), taLeftJustify, tlTop, false, false, 0, 0, false);
        const QImage one = alone->ToQImage();
        int same = 0, ink = 0;
        for (int y = lineTop; y < lineTop + lh; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (qGray(one.pixel(x, y)) < 128) ++ink, same += qGray(img.pixel(x, y)) < 128;
        EXPECT_GT(ink, 5);
        EXPECT_EQ(same, ink) << "line " << k.Shown << " shows where it belongs";
    }
}

// A word-wrapped cell shows the lines of its whole text that its layout asks
// for: the end at the bottom, the middle in the centre, the start at the
// top (a long word before them does not push them out). Each cell is
// compared with a record holding only the lines that must show there.
TEST_F(TGridTest, WrappedCellShowsTheLinesItsLayoutAsksFor) {
    auto lines = [](int From, int To) {
        QStringList l;
        for (int i = From; i <= To; ++i) l << QStringLiteral("L%1").arg(i);
        return l.join(QLatin1Char('\n'));
    };
    struct TCase {
        const char* Name;
        TTextLayout Layout;
        String Whole, Shown;
    };
    const TCase cases[] = {
        {"bottom", tlBottom, lines(1, 300), lines(281, 300)},
        {"centre", tlCenter, lines(1, 300), lines(141, 160)},
        {"top", tlTop, lines(1, 300), lines(1, 20)},
        {"top after a long word", tlTop, String(700, QLatin1Char('x')) + QStringLiteral(" yyy"),
         String(200, QLatin1Char('x')) + QStringLiteral(" yyy")},
        {"bottom after a long paragraph", tlBottom, String(5000, QLatin1Char('x')) + QStringLiteral("\nL2\nL3"),
         String(300, QLatin1Char('x')) + QStringLiteral("\nL2\nL3")},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Data = new TMemDataSet(nullptr);
        Data->FieldDefs()->Add("id", ftInteger);
        Data->FieldDefs()->Add("name", ftWideString, 100000);
        Data->Open();
        int id = 0;
        for (const String& t : {k.Whole, k.Shown, String(QStringLiteral("x"))}) {
            Data->Append();
            Data->FieldByName("id")->SetAsInteger(++id);
            Data->FieldByName("name")->SetAsString(t);
            Data->Post();
        }
        Data->First();
        MakeGrid(300, 200);
        TColumnLx* c = Grid->Columns()->GetColumn(1);
        c->SetWidth(150);
        c->SetWordWrap(true);
        c->SetLayout(k.Layout);
        Grid->SetRowLines(3);
        // The third record becomes the current one: the two compared cells
        // are painted alike.
        TestHooks::Click(Grid, Cell(0, 2));
        ASSERT_EQ(Data->FieldByName("id")->AsInteger(), 3);
        const QImage img = Picture();
        Snapshot(k.Name);
        const TRect a = Grid->CellBoundsRect(1 + Grid->IndicatorOffset(), Grid->TopDataOffset());
        const TRect b = Grid->CellBoundsRect(1 + Grid->IndicatorOffset(), Grid->TopDataOffset() + 1);
        ASSERT_EQ(a.Height(), b.Height());
        int ink = 0, differ = 0;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = a.Left; x < a.Right; ++x) {
                const bool inkA = qGray(img.pixel(x, a.Top + y)) < 128;
                ink += inkA;
                differ += inkA != (qGray(img.pixel(x, b.Top + y)) < 128);
            }
        EXPECT_GT(ink, 20);
        EXPECT_EQ(differ, 0);
        TearDown();
    }
}

// A right-to-left line alone is written as a left-to-right one: at the
// bottom of its cell less the vertical margin.
TEST(GridCellText, RightToLeftLineStaysOnThePlainPath) {
    auto inkRows = [](bool RightToLeft) {
        auto b = WhiteCanvas(120, 40);
        WriteCellText(b->Canvas(), TRect(5, 5, 115, 35), true, 2, 2, QStringLiteral("Abc"), taLeftJustify, tlBottom,
                      false, false, 0, 0, RightToLeft);
        const QImage img = b->ToQImage();
        int top = 40, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (qGray(img.pixel(x, y)) < 128) top = std::min(top, y), bottom = std::max(bottom, y);
        return std::make_pair(top, bottom);
    };
    const auto ltr = inkRows(false);
    ASSERT_GE(ltr.second, 0);
    EXPECT_EQ(inkRows(true), ltr);
}
