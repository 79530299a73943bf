// The RTF subset of the rich texts: what reads, with which formatting, and
// that writing then reading keeps it.
#include "gridext/PrnDbglx.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

namespace {

// The text as stored: line separators and no-break spaces kept.
QString Raw(const QTextDocument& d) { return d.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')); }

// A cursor's charFormat() describes the character before its position, so Pos + 1 gives the format
// of the character at Pos, counted from 0. The const_cast is there because QTextCursor takes a
// non-const document; the cursor only reads.
QTextCharFormat FormatAt(const QTextDocument& d, int Pos) {
    QTextCursor c(const_cast<QTextDocument*>(&d));
    c.setPosition(Pos + 1);
    return c.charFormat();
}

}  // namespace

TEST(RtfReader, TextsOfTheSubset) {
    const struct {
        const char* Rtf;
        const char16_t* Text;
    } cases[] = {
        {"{\\rtf1 Hello\\par World}", u"Hello\nWorld"},
        {"{\\rtf1 a\\par}", u"a"},  // a final \par adds no empty paragraph
        {"{\\rtf1 \\'cf\\'f0\\'e8\\'e1\\'ee\\'f0}", u"Прибор"},
        {"{\\rtf1\\uc1 \\u1058?\\u1077?\\u-3913?}", u"Те\xF0B7"},
        {"{\\rtf1\\uc2 \\u1040 xxb\\uc0 \\u1041 c}", u"АbБc"},
        {"{\\rtf1{\\*\\generator Writer 1;}{\\info{\\title T}}x}", u"x"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}x}", u"x"},
        {"{\\rtf1 \\{a\\}\\\\b\\tab c\\~d}", u"{a}\\b\tc\xA0" "d"},
        {"{\\rtf1 unbalanced {\\b bold", u"unbalanced bold"},
        {"{\\rtf1 a}trailing", u"a"},
        {"{\\rtf1 \\fs-999999999999 x\\cf99 y\\f77 z\\'}", u"xyz"},
        {"{\\rtf1 line\\line next}", u"line\x2028next"},
        {"{\\rtf1 a{\\pict\\bin4 }}{x}b}", u"ab"},
        {"{\\rtf1 a\\bin999 }}}", u"a"},
    };
    for (const auto& c : cases) {
        QTextDocument d;
        ASSERT_TRUE(ReadRtf(QByteArray(c.Rtf), &d)) << c.Rtf;
        EXPECT_EQ(Raw(d), String::fromUtf16(c.Text)) << c.Rtf;
    }
    // Input without the RTF header is refused, unlike the unbalanced or cut-off documents above,
    // which still read.
    QTextDocument d;
    EXPECT_FALSE(ReadRtf(QByteArray("plain text"), &d));
    EXPECT_FALSE(ReadRtf(QByteArray(), &d));
}

TEST(RtfReader, FormattingAndItsRoundTrip) {
    // \fs counts half-points, so \fs28 is 14 points. The colour table opens with an empty entry 0,
    // which makes red number 1. The letters B to n stand at positions 0 to 5.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}{\\f1 Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\qc\\f1\\fs28 {\\b B}{\\i I}{\\ul U}{\\strike S}{\\cf1 R}n\\par\\pard plain}";
    QTextDocument d;
    ASSERT_TRUE(ReadRtf(rtf, &d));
    // Round 0 checks the hand-written source, round 1 what WriteRtf made of it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(d.toPlainText(), QStringLiteral("BIUSRn\nplain"));
        EXPECT_TRUE(d.begin().blockFormat().alignment() & Qt::AlignHCenter);
        EXPECT_FALSE(d.lastBlock().blockFormat().alignment() & Qt::AlignHCenter);
        EXPECT_GE(FormatAt(d, 0).fontWeight(), QFont::Bold);
        EXPECT_TRUE(FormatAt(d, 1).fontItalic());
        EXPECT_FALSE(FormatAt(d, 1).fontWeight() >= QFont::Bold);
        EXPECT_TRUE(FormatAt(d, 2).fontUnderline());
        EXPECT_TRUE(FormatAt(d, 3).fontStrikeOut());
        EXPECT_EQ(FormatAt(d, 4).foreground().color(), QColor(255, 0, 0));
        EXPECT_DOUBLE_EQ(FormatAt(d, 5).fontPointSize(), 14.0);
        EXPECT_EQ(FormatAt(d, 5).fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
        const QByteArray written = WriteRtf(&d);
        d.clear();
        ASSERT_TRUE(ReadRtf(written, &d)) << written.constData();
    }
}

TEST(RtfReader, WriterEscapesWhatWouldBreakTheDocument) {
    QTextDocument d;
    d.setPlainText(QStringLiteral("{скобки} и \\ черта\nвторая"));
    const QByteArray rtf = WriteRtf(&d);
    EXPECT_TRUE(rtf.contains("\\{"));
    EXPECT_TRUE(rtf.contains("\\\\"));
    // Plain char may be signed, and a byte from 0x80 up would then be negative and pass without
    // the cast.
    for (char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "seven-bit RTF";
    QTextDocument back;
    ASSERT_TRUE(ReadRtf(rtf, &back));
    EXPECT_EQ(back.toPlainText(), d.toPlainText());
}

// A reader that called itself for each group could run out of stack here. The text after the
// closing braces shows that they were matched one for one, since text past the document's own end
// is dropped.
TEST(RtfReader, DeepNestingReadsWithoutRecursion) {
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i) rtf += "{\\b ";
    rtf += "deep";
    for (int i = 0; i < 100000; ++i) rtf += "}";
    rtf += " after}";
    QTextDocument d;
    ASSERT_TRUE(ReadRtf(rtf, &d));
    EXPECT_EQ(d.toPlainText(), QStringLiteral("deep after"));
}
