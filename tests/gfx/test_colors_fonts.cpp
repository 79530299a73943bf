// Colours, the classic palette, fonts, pens and brushes.

#include "platform/gfx/Colors.h"
#include "platform/gfx/Graphics.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <gtest/gtest.h>

// Checks the colour values and conversions, then the font, pen and brush objects without drawing
// anything. Colours are followed from a TColor through ColorToRGB to plain red, green and blue,
// and to QColor and back. Fonts are followed from the name and height set on them to the QFont
// they produce. The last tests check what Assign copies, when the change event fires and which
// settings affect a font's handle.
TEST(Colors, SystemColoursAreNegativeAndIndexed) {
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0xFF00000F));
    EXPECT_LT(clBtnFace, 0);
    EXPECT_EQ(clScrollBar, static_cast<TColor>(0xFF000000));
    EXPECT_EQ(clMenuBar, static_cast<TColor>(0xFF00001E));
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
    EXPECT_TRUE(IsSystemColor(clWindow));
    EXPECT_FALSE(IsSystemColor(clRed));
}

TEST(Colors, ColorToRGBResolvesThePalette) {
    struct Case { TColor color; int r, g, b; };
    const Case cases[] = {
        {clBtnFace, 192, 192, 192}, {clBtnShadow, 128, 128, 128}, {clBtnHighlight, 255, 255, 255},
        {cl3DDkShadow, 0, 0, 0},    {cl3DLight, 192, 192, 192},   {clWindow, 255, 255, 255},
        {clWindowText, 0, 0, 0},    {clHighlight, 0, 0, 128},     {clHighlightText, 255, 255, 255},
        {clGrayText, 128, 128, 128}, {clInfoBk, 255, 255, 225},   {clInfoText, 0, 0, 0},
        {clActiveCaption, 0, 0, 128}, {clAppWorkSpace, 128, 128, 128}, {clHotLight, 0, 0, 255},
        {clRed, 255, 0, 0},         {clNavy, 0, 0, 128},          {clMoneyGreen, 192, 220, 192},
        {clSkyBlue, 166, 202, 240}, {clCream, 255, 251, 240},     {clMedGray, 160, 160, 164},
    };
    for (const Case& c : cases) {
        const TColorRef rgb = ColorToRGB(c.color);
        EXPECT_EQ(GetRValue(rgb), c.r) << std::hex << c.color;
        EXPECT_EQ(GetGValue(rgb), c.g) << std::hex << c.color;
        EXPECT_EQ(GetBValue(rgb), c.b) << std::hex << c.color;
    }
    // clNone is no palette entry and passes through unchanged, so callers cannot take the result
    // for a plain colour.
    EXPECT_EQ(ColorToRGB(clNone), static_cast<TColorRef>(clNone));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    // An index outside the palette gives 0, which is also the value of black, so the result alone
    // does not tell a bad index from a black entry.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(99), 0u);
}

TEST(Colors, QtConversionsKeepTheBgrOrder) {
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    // The low byte is red, so 0x00336699 has red 0x99 and blue 0x33. Swapped channels would show
    // at once, since the three values differ.
    const QColor q = ColorToQColor(static_cast<TColor>(0x00336699));
    EXPECT_EQ(q.red(), 0x99);
    EXPECT_EQ(q.green(), 0x66);
    EXPECT_EQ(q.blue(), 0x33);
    EXPECT_EQ(QColorToColor(q), 0x00336699);
    // A system colour comes back as its resolved value: highlight is (0, 0, 128), hence 0x800000.
    // The palette index is lost on the way.
    EXPECT_EQ(QColorToColor(ColorToQColor(clHighlight)), 0x800000);
}

TEST(Font, DefaultsAndSizeHeightRelation) {
    TFont f;
    EXPECT_EQ(f.Name(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Color(), clWindowText);
    struct Case { int size, height; };
    // The pairs fit a height of size * 4 / 3, rounded and made negative: size 8 gives 10.67, so
    // -11, and size 10 gives 13.33, so -13. Going back, 11 * 3 / 4 is 8.25, which rounds to 8
    // again.
    for (const Case& c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{12, -16}, Case{14, -19}, Case{24, -32}}) {
        f.SetSize(c.size);
        EXPECT_EQ(f.Height(), c.height) << c.size;
        EXPECT_EQ(f.Size(), c.size) << c.size;
    }
    // A negative height is the em size itself and reaches the QFont unchanged as 13 pixels.
    f.SetHeight(-13);
    EXPECT_EQ(f.ToQFont().pixelSize(), 13);
    f.SetHeight(16);  // a positive height is the cell: a smaller em
    EXPECT_LT(f.ToQFont().pixelSize(), 16);
    EXPECT_GE(f.ToQFont().pixelSize(), 12);
}

TEST(Font, NameMapping) {
    struct Case { const char* from; const char* to; };
    const Case cases[] = {
        {"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"}, {"Tahoma", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"}, {"Segoe UI", "Liberation Sans"}, {"tahoma", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"Liberation Mono", "Liberation Mono"},
    };
    // The lower-case entry shows that letter case does not matter, and the last entry that a name
    // already mapped stays as it is.
    for (const Case& c : cases) EXPECT_EQ(TFont::MapFontName(QString::fromLatin1(c.from)), QString::fromLatin1(c.to)) << c.from;
    TFont f;
    f.SetName(QStringLiteral("Courier New"));
    // QFontInfo reports the font really matched, not the one requested, so this passes only where
    // the Liberation fonts are installed.
    EXPECT_EQ(QFontInfo(f.ToQFont()).family(), QStringLiteral("Liberation Mono"));
    f.SetName(QStringLiteral("Arial"));
    EXPECT_EQ(QFontInfo(f.ToQFont()).family(), QStringLiteral("Liberation Sans"));
}

TEST(Font, AssignOnChangeAndHandleEquality) {
    TFont a, b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    a.SetName(QStringLiteral("Arial"));
    a.SetStyle({fsBold, fsItalic});
    a.SetColor(clRed);
    a.SetOrientation(900);
    b.Assign(&a);
    // Assign copies several differing properties but fires once. Changes made to a do not count,
    // as only b has the handler.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(b.IsEqual(a));
    EXPECT_EQ(b.Handle(), a.Handle());
    EXPECT_EQ(b.Color(), clRed);
    EXPECT_TRUE(b.ToQFont().bold());
    EXPECT_TRUE(b.ToQFont().italic());
    b.SetColor(clBlue);  // colour is not part of the handle
    EXPECT_EQ(b.Handle(), a.Handle());
    b.SetHeight(-20);
    EXPECT_NE(b.Handle(), a.Handle());
    EXPECT_FALSE(b.IsEqual(a));
    b.SetHeight(-20);  // no change, no event
    // The three events are the Assign, the new colour and the first height change. The colour
    // fires even though it leaves the handle the same; repeating height -20 does not.
    EXPECT_EQ(changes, 3);
}

TEST(PenBrush, AssignAndBrushColourLeavesClear) {
    TPen p, q;
    p.SetColor(clRed);
    p.SetWidth(3);
    p.SetStyle(psDot);
    p.SetMode(pmXor);
    q.Assign(&p);
    EXPECT_EQ(q.Color(), clRed);
    EXPECT_EQ(q.Width(), 3);
    EXPECT_EQ(q.Style(), psDot);
    EXPECT_EQ(q.Mode(), pmXor);
    TBrush b;
    b.SetStyle(bsClear);
    b.SetColor(clYellow);
    // Setting a colour turns a clear brush solid, so code that wants a coloured but clear brush
    // must set the style last.
    EXPECT_EQ(b.Style(), bsSolid);
    TFont f;
    // A brush accepts no font as its source; the mismatch throws rather than being ignored.
    EXPECT_THROW(b.Assign(&f), EConvertError);
}
