// The routines every printed text goes through: measuring, drawing with
// alignment, layout and right-to-left mirroring, text widths, and the size
// of the check-box glyph.
#include "gridext/PrViewLx.h"
#include "gridext/PrnDbglx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

class PrintText : public ::testing::Test {
protected:
    PrintText() : Bmp(200, 60) {
        C = Bmp.Canvas();
        C->Font()->SetName(QStringLiteral("Arial"));
        C->Font()->SetHeight(-13);
        Clear();
    }
    void Clear() {
        C->Brush()->SetColor(clWhite);
        C->Brush()->SetStyle(bsSolid);
        C->FillRect(TRect(0, 0, 200, 60));
        C->Brush()->SetStyle(bsClear);
    }
    int LineHeight() {
        TTextMetric tm;
        GetTextMetrics(C, tm);
        return tm.tmHeight;
    }
    int ExternalLeading() {
        TTextMetric tm;
        GetTextMetrics(C, tm);
        return tm.tmExternalLeading;
    }
    // The extent of the dark pixels drawn so far.
    QRect Ink() {
        const QImage img = Bmp.ToQImage();
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
        return r;
    }
    int Draw(const TRect& R, const String& Text, TAlignment A, TTextLayout L, int Left = 0, int Right = 0,
             bool RtlAlign = false, int HorzInset = 0) {
        return WriteTextInRect(C, R, false, HorzInset, 0, Text, A, L, false, false, Left, Right, false, RtlAlign,
                               false);
    }
    TBitmap Bmp;
    TCanvas* C = nullptr;
};

}  // namespace

TEST(CheckBoxGlyph, IsOneCellOfTheSystemStrip) {
    EXPECT_EQ(CheckBoxWidth, 13);
    EXPECT_EQ(CheckBoxHeight, 13);
}

TEST_F(PrintText, MeasuringAddsExternalLeadingAndTwiceTheVerticalInset) {
    const int line = LineHeight(), lead = ExternalLeading();
    const struct {
        const char16_t* Text;
        int Width, VertInset;
        bool Wrap;
        int Expected;
    } cases[] = {
        {u"", 100, 0, false, lead},
        {u"", 100, 3, false, lead + 6},
        {u"Текст", 100, 2, false, line + lead + 4},
        {u"первое второе", 200, 0, false, line + lead},
        // Too narrow for both words: wrapped onto two lines.
        {u"первое второе", 60, 0, true, 2 * line + lead},
        {u"строка\nстрока", 200, 1, false, 2 * line + lead + 2},
    };
    for (const auto& c : cases) {
        const String text = String::fromUtf16(c.Text);
        EXPECT_EQ(WriteTextInRect(C, TRect(0, 0, c.Width, 60), false, 5, c.VertInset, text, taLeftJustify, tlTop,
                                  c.Wrap, false, 0, 0, true, false, false),
                  c.Expected)
            << text.toStdString();
    }
    EXPECT_EQ(Ink(), QRect());  // measuring draws nothing
}

TEST_F(PrintText, DrawingAnswersZeroAndFillsWhenAsked) {
    C->Brush()->SetColor(clBlack);
    EXPECT_EQ(WriteTextInRect(C, TRect(10, 10, 50, 30), true, 0, 0, QStringLiteral("x"), taLeftJustify, tlTop,
                              false, false, 0, 0, false, false, false),
              0);
    EXPECT_EQ(Ink(), QRect(10, 10, 40, 20));
}

TEST_F(PrintText, AlignmentMarginsAndRightToLeftMirroring) {
    Draw(TRect(0, 0, 200, 20), QStringLiteral("abc"), taRightJustify, tlTop);
    const QRect right = Ink();
    EXPECT_GE(right.right(), 190);
    Clear();
    // Mirrored: a right-aligned text is drawn at the left.
    Draw(TRect(0, 0, 200, 20), QStringLiteral("abc"), taRightJustify, tlTop, 0, 0, true);
    EXPECT_LE(Ink().left(), 3);
    Clear();
    // ...and its right margin becomes a left one.
    Draw(TRect(0, 0, 200, 20), QStringLiteral("abc"), taRightJustify, tlTop, 0, 30, true);
    EXPECT_GE(Ink().left(), 30);
    EXPECT_LE(Ink().left(), 33);
    Clear();
    Draw(TRect(0, 0, 200, 20), QStringLiteral("abc"), taCenter, tlTop, 0, 0, true);
    const QRect centre = Ink();
    EXPECT_NEAR(centre.center().x(), 100, 3);
}

TEST_F(PrintText, LayoutPlacesTheTextVertically) {
    const int line = LineHeight();
    Draw(TRect(0, 0, 200, 60), QStringLiteral("ЖЖ"), taLeftJustify, tlTop);
    const QRect top = Ink();
    Clear();
    Draw(TRect(0, 0, 200, 60), QStringLiteral("ЖЖ"), taLeftJustify, tlCenter);
    const QRect centre = Ink();
    Clear();
    Draw(TRect(0, 0, 200, 60), QStringLiteral("ЖЖ"), taLeftJustify, tlBottom);
    const QRect bottom = Ink();
    EXPECT_EQ(centre.top() - top.top(), 30 - line / 2);
    EXPECT_EQ(bottom.top() - top.top(), 60 - line);
}

TEST(PrintTextRecorded, AmpersandIsDrawnAsItIs) {
    TRecordedPage page(1000, 1000, 600);
    WriteTextInRect(page.Canvas(), TRect(0, 0, 1000, 200), false, 12, 0, QStringLiteral("А&Б"), taLeftJustify,
                    tlTop, false, false, 0, 0, false, false, false);
    page.Finish();
    EXPECT_EQ(page.Texts(), std::vector<String>{QStringLiteral("А&Б")});
}

TEST_F(PrintText, TextWidthIsTheWidestLine) {
    EXPECT_EQ(CalcTextWidth(C, QStringLiteral("abc")), C->TextWidth(QStringLiteral("abc")));
    EXPECT_EQ(CalcTextWidth(C, QStringLiteral("ab\nabcdefgh\nabc")), C->TextWidth(QStringLiteral("abcdefgh")));
    EXPECT_EQ(CalcTextWidth(C, QStringLiteral("a&b")), C->TextWidth(QStringLiteral("a&b")));
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
}
