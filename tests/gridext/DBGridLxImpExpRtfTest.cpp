// The RTF writer: the bytes of a small table, widths in twips, the colour
// and font tables, merged multi-level titles, and a walk over the braces and
// escapes of a document full of awkward texts that reads the texts back.

#include "tests/gridext/ImpExpTestHelpers.h"

#include "platform/gfx/Graphics.h"

#include <gtest/gtest.h>

namespace {

// Turns each letter of Which into one border definition, so the string names the drawn sides and
// their order. "ltb" gives a cell without a right border, which is how the merged titles expect an
// open side.
QByteArray Sides(const char* Which) {
    QByteArray out;
    for (const char* p = Which; *p; ++p) out += QByteArray("\\clbrdr") + *p + "\\brdrs\\brdrcf0\r\n";
    return out;
}

// Shade is a zero-based index into the colour table, and Edge is the right edge of the cell
// measured from the row's start, not its width. At 15 twips to a pixel, columns of 96 and 48
// pixels end at 1440 and 2160.
QByteArray Def(const char* Which, int Shade, int Edge) {
    return Sides(Which) + "\\clshdng10000\\clcfpat" + QByteArray::number(Shade) + "\\cellx" + QByteArray::number(Edge) +
           "\r\n";
}

// A row is composed as kRowStart, one Def per column, kCells, the cell texts and kRowEnd. The
// brace opened in kCells is closed in kRowEnd, so the two have to be used as a pair.
const QByteArray kRowStart = "\\trowd\\trgaph40\r\n";
const QByteArray kCells = "{\\trrh0\r\n";
const QByteArray kRowEnd = "\\pard\\intbl\\row}\r\n";

// Black, white and grey hold the indexes 0, 1 and 2 in every document, so the first entry passed
// in Colors becomes index 3. Each entry in Colors and Fonts must bring its own closing semicolon.
QByteArray Head(const QByteArray& Colors, const QByteArray& Fonts) {
    return "{\\rtf0\\ansi\\ansicpg1251\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red192\\green192\\blue192;" +
           Colors + "}\r\n{\\fonttbl" + Fonts + "}\r\n";
}

// Font may be null; the tests that pass null expect MS Sans Serif with \fs16 and colour 0.
TExportCellLx Cell(const String& Text, TColor Background, const TFont* Font, TAlignment Alignment = taLeftJustify) {
    TExportCellLx c;
    c.Text = Text;
    c.Background = Background;
    c.Font = Font;
    c.Alignment = Alignment;
    return c;
}

class RtfExportTest : public ::testing::Test {
protected:
    RtfExportTest() {
        Arial.SetName("Arial");
        // RTF counts font sizes in half points, so this 8 appears as \fs16 in the expected bytes.
        Arial.SetSize(8);
        Arial.SetColor(clBlack);
    }
    TFont Arial;
};

TEST_F(RtfExportTest, SmallTableGivesTheDocumentBytes) {
    TExportTableLx t;
    t.Layout.ColumnWidths = {96};
    t.Titles = {Cell("A", clBtnFace, &Arial)};
    t.Records = {{Cell("a\\b", clWhite, &Arial)}};
    TRtfExportFormatLx rtf;
    // The title's button-face background becomes index 2 and the record's white index 1, both in
    // the cell definition and in the text run.
    const QByteArray expected = Head("", "\\f0\\fnil Arial;") +
                                kRowStart + Def("ltbr", 2, 1440) + kCells +
                                "\\pard\\intbl{\\ql\\sb24\\sa24\\fs16\\f0\\cf0\\cb2 A\\cell}\r\n" + kRowEnd +
                                kRowStart + Def("ltbr", 1, 1440) + kCells +
                                "\\pard\\intbl{\\ql\\sb24\\sa24\\fs16\\f0\\cf0\\cb1 a\\\\b\\cell}\r\n" + kRowEnd + "}";
    EXPECT_EQ(Exported(rtf, t), expected);
}

TEST_F(RtfExportTest, WidthsColoursFontsAndLook) {
    TFont bold;
    // The first spelling met stays in the font table, so this font's cells also refer to \f0.
    bold.SetName("ARIAL");  // the same table entry as "Arial"
    bold.SetSize(10);
    bold.SetStyle({fsBold, fsUnderline, fsItalic, fsStrikeOut});
    // Red lands at index 4, not 3: the yellow background of the same cell is entered before the
    // colour of its font.
    bold.SetColor(clRed);
    TFont courier;
    courier.SetName("Courier New");
    courier.SetColor(clWindowText);  // black, already in the table
    TExportTableLx t;
    t.HasTitles = false;
    // The edges add up to 1440, 2160 and 2160. A column of width 0 still gets its definition and
    // cell but does not move the edge on.
    t.Layout.ColumnWidths = {96, 48, 0};
    // The flat layout expects \sb12 and \sa12 where the ordinary one in the small table has 24.
    t.Layout.Flat = true;
    t.Records = {{Cell("1", clWhite, &Arial), Cell("2", clYellow, &bold, taRightJustify),
                  Cell("3", clBtnFace, &courier, taCenter)}};
    t.Footers = {{Cell("f", clYellow, &bold), Cell("{g}", clWhite, &Arial, taCenter), Cell("", clWhite, &Arial)}};
    TRtfExportFormatLx rtf;
    const QByteArray expected =
        Head("\\red255\\green255\\blue0;\\red255\\green0\\blue0;", "\\f0\\fnil Arial;\\f1\\fnil Courier New;") +
        kRowStart + Def("ltbr", 1, 1440) + Def("ltbr", 3, 2160) + Def("ltbr", 2, 2160) + kCells +
        "\\pard\\intbl{\\ql\\sb12\\sa12\\fs16\\f0\\cf0\\cb1 1\\cell}\r\n"
        "\\pard\\intbl{\\qr\\sb12\\sa12\\fs20\\b\\i\\strike\\ul\\f0\\cf4\\cb3 2\\cell}\r\n"
        "\\pard\\intbl{\\qc\\sb12\\sa12\\fs16\\f1\\cf0\\cb2 3\\cell}\r\n" + kRowEnd +
        kRowStart + Def("ltbr", 3, 1440) + Def("ltbr", 1, 2160) + Def("ltbr", 1, 2160) + kCells +
        "\\pard\\intbl{\\ql\\sb12\\sa12\\fs20\\b\\i\\strike\\ul\\f0\\cf4\\cb3 f\\cell}\r\n"
        "\\pard\\intbl{\\qc\\sb12\\sa12\\fs16\\f0\\cf0\\cb1 \\{g\\}\\cell}\r\n"
        "\\pard\\intbl{\\ql\\sb12\\sa12\\fs16\\f0\\cf0\\cb1 \\cell}\r\n" + kRowEnd + "}";
    EXPECT_EQ(Exported(rtf, t), expected);
}

TEST_F(RtfExportTest, ColoursOfTheSeedsOnlyKeepTheSeededTable) {
    TExportTableLx t;
    t.Layout.ColumnWidths = {10};
    t.Titles = {Cell("T", clBtnFace, nullptr)};
    t.Records = {{Cell("r", clWindow, nullptr)}};
    TRtfExportFormatLx rtf;
    // Only the beginning is compared, since the tables are the subject here: both system colours
    // must resolve to seeded entries, and a null font must still add a default font entry.
    EXPECT_TRUE(Exported(rtf, t).startsWith(Head("", "\\f0\\fnil MS Sans Serif;")));
}

TEST_F(RtfExportTest, NothingReachesTheStreamBeforeTheEnd) {
    TMemoryStream out;
    TRtfExportFormatLx rtf;
    rtf.Start(&out, {});
    rtf.WriteRecord({Cell("x", clWhite, &Arial)});
    // The tables stand ahead of the body, yet the cells add entries to them, so the head is not
    // complete until the last cell is known.
    EXPECT_EQ(out.Size(), 0);
    // A body that stays empty still makes a closed document.
    rtf.Start(&out, {});
    rtf.WriteEnd();
    // The empty font table shows that the second Start dropped the first run's record and its
    // Arial entry. The stream was still empty, so it holds only this document.
    EXPECT_EQ(out.ToByteArray(), Head("", "") + "}");
}

// Letters of the code page go as its bytes, escaped; only what it lacks
// goes as \uN.
TEST(RtfEscape, TextsAreEscapedAndTheCodePageKept) {
    const struct {
        String Text;
        QByteArray Rtf;
    } cases[] = {
        {"a\\b", "a\\\\b"},
        {"{x}", "\\{x\\}"},
        {"\\par", "\\\\par"},
        {QStringLiteral("Ом"), "\\'ce\\'ec"},
        {QStringLiteral("Ёё №5 «x» €"), "\\'a8\\'b8 \\'b95 \\'abx\\'bb \\'88"},
        {QStringLiteral("± µ"), "\\'b1 \\'b5"},
        {QStringLiteral("5 Ω"), "5 \\u937?"},
        {QStringLiteral("é"), "\\u233?"},
        {QString(QChar(0xFF01)), "\\u-255?"},
        {"a\tb", "a\\tab b"},
        {"a\r\nb\nc\rd", "a\\line b\\line c\\line d"},
        {QString("a") + QChar(0) + QChar(7) + QChar(0x7F) + "b", "ab"},
        {QString::fromUtf16(u"\U0001F600"), "\\u-10179?\\u-8704?"},
    };
    for (const auto& c : cases) EXPECT_EQ(TRtfExportFormatLx::EscapeText(c.Text), c.Rtf) << c.Text.toStdString();
}

TEST_F(RtfExportTest, MultiLevelTitlesMergeTheirCells) {
    // X over A and B, and C one level high beside them.
    int x = 0, a = 0, b = 0, c = 0, root = 0;
    TExportTableLx t;
    t.Layout.ColumnWidths = {96, 48, 96};
    t.Layout.FixedColor = clBtnFace;
    t.Layout.VTitleMargin = 10;
    // Each path runs from the column's own title up to the root, and the integers serve only
    // through their addresses. The same &x in two paths marks one title shared by both columns; A
    // and X together are 40 high, as C is alone.
    t.Layout.TitlePaths = {{{&a, "A", 20}, {&x, "X", 20}, {&root, "Root", 40}},
                           {{&b, "B", 20}, {&x, "X", 20}, {&root, "Root", 40}},
                           {{&c, "C", 40}, {&root, "Root", 40}}};
    t.Titles = {Cell("X|A", clWhite, nullptr), Cell("X|B", clWhite, nullptr), Cell("C", clWhite, nullptr)};
    TRtfExportFormatLx rtf;
    const QByteArray upper = "\\pard\\intbl{\\qc\\sb55\\sa55\\fs16\\f0\\cf0\\cb2 ";
    const QByteArray lower = "\\pard\\intbl{\\qc\\sb55\\sa55\\fs16\\f0\\cf0\\cb1 ";
    // A merge is drawn by leaving out the border between cells: X lacks its right side and its
    // neighbour the left, while C lacks its bottom above and its top below. Covered cells stay
    // empty. The upper row takes FixedColor, index 2, the lower one the titles' own white, and
    // Root is not written.
    const QByteArray expected =
        Head("", "\\f0\\fnil MS Sans Serif;") +
        kRowStart + Def("ltb", 2, 1440) + Def("tbr", 2, 2160) + Def("ltr", 2, 3600) + kCells +
        upper + "X\\cell}\r\n" + "\\pard\\intbl{\\qc\\fs16\\f0\\cf0\\cb2 \\cell}\r\n" + upper + "C\\cell}\r\n" + kRowEnd +
        kRowStart + Def("ltbr", 1, 1440) + Def("ltbr", 1, 2160) + Def("lbr", 1, 3600) + kCells +
        lower + "A\\cell}\r\n" + lower + "B\\cell}\r\n" + "\\pard\\intbl{\\qc\\fs16\\f0\\cf0\\cb1 \\cell}\r\n" + kRowEnd +
        "}";
    EXPECT_EQ(Exported(rtf, t), expected);
}

// The document's structure: every byte ASCII, braces balanced and never
// closed before opened, every backslash a control word or symbol. The texts
// of the cells are read back as a word processor would.
struct RtfWalk {
    bool Ok = true;
    std::string Error;
    std::vector<String> Cells;
};

// Goes over the bytes once and stops at the first fault. Text is collected only between \cb and
// \cell, so font names and table entries in the head never mix with the cell texts.
RtfWalk Walk(const QByteArray& Doc) {
    RtfWalk w;
    int depth = 0;
    String text;
    bool inCell = false;
    // Returns nothing itself; the callers use the comma operator to record the fault and return w
    // in one statement.
    auto fail = [&](const std::string& e) { w.Ok = false; w.Error = e; };
    for (qsizetype i = 0; i < Doc.size() && w.Ok; ++i) {
        const unsigned char ch = static_cast<unsigned char>(Doc[i]);
        if (ch >= 0x80) return fail("a byte beyond ASCII"), w;
        if (ch == '{') {
            ++depth;
        } else if (ch == '}') {
            if (--depth < 0) return fail("a brace closed before it was opened"), w;
            // The outermost brace may close only on the very last byte.
            if (depth == 0 && i != Doc.size() - 1) return fail("text after the document"), w;
        } else if (ch == '\\') {
            if (++i >= Doc.size()) return fail("a backslash at the end"), w;
            const char s = Doc[i];
            if (s == '\\' || s == '{' || s == '}') {
                if (inCell) text += QChar(s);
            } else if (s == '\'') {
                // A byte of the code page the head names.
                if (!Doc.mid(0, 40).contains("\\ansicpg1251")) return fail("no code page in the head"), w;
                bool ok = false;
                const int byte = Doc.mid(i + 1, 2).toInt(&ok, 16);
                // The bounds check is needed besides ok, because mid shortens at the end of the
                // document and a single digit would still convert.
                if (!ok || i + 2 >= Doc.size()) return fail("a bad hex escape"), w;
                if (inCell) text += AnsiToString(QByteArray(1, static_cast<char>(byte)));
                i += 2;
            } else if (s >= 'a' && s <= 'z') {
                // The whole run of letters is collected before it is compared, so \cellx is not
                // taken for \cell. Words not handled below are skipped without complaint.
                QByteArray word;
                while (i < Doc.size() && Doc[i] >= 'a' && Doc[i] <= 'z') word += Doc[i++];
                QByteArray num;
                if (i < Doc.size() && Doc[i] == '-') num += Doc[i++];
                while (i < Doc.size() && Doc[i] >= '0' && Doc[i] <= '9') num += Doc[i++];
                if (num == "-") return fail("a minus without digits"), w;
                // Without a space, i has already passed the word and must step back, as the loop
                // advances it again: after \cell} the closing brace would otherwise go uncounted.
                if (!(i < Doc.size() && Doc[i] == ' ')) --i;  // the delimiter belongs to the word
                if (word == "cell") {
                    w.Cells.push_back(text);
                    inCell = false;
                } else if (word == "u") {
                    // The number is brought back to its 16-bit unit: -10179 becomes 0xD83D, and
                    // with the following -8704, 0xDE00, the string holds the surrogate pair again.
                    if (inCell) text += QChar(static_cast<char16_t>(static_cast<std::int16_t>(num.toInt())));
                    ++i;  // the stand-in character
                } else if (word == "tab") {
                    if (inCell) text += u'\t';
                } else if (word == "line") {
                    if (inCell) text += u'\n';
                } else if (word == "cb") {
                    inCell = true;  // the run's last word: the text follows
                    text.clear();
                }
            } else {
                return fail(std::string("an unknown control symbol ") + s), w;
            }
        } else if (ch == '\r' || ch == '\n') {
            // line breaks of the file carry nothing
        } else if (inCell) {
            text += QChar(ch);
        }
    }
    // An earlier fault leaves the depth unfinished, so the check is made only after a full walk
    // and does not replace the first error.
    if (w.Ok && depth != 0) fail("unbalanced braces");
    return w;
}

TEST_F(RtfExportTest, AwkwardTextsGiveAWellFormedDocumentThatKeepsThem) {
    TFont odd;
    // Braces and a backslash in a font name would break the font table if they went unescaped.
    // Walk does not read names back, hence the separate check at the end.
    odd.SetName(QStringLiteral("Шрифт {\\x}"));
    const std::vector<String> texts = {
        "{", "}", "\\", "\\par", "}{", QStringLiteral("Rx = 10 Ом ± 5 µΩ"), "a\tb", "x\r\ny", "q\"'",
        QString::fromUtf16(u"\U0001F600 z"), "", QString("n") + QChar(0) + "ul"};
    TExportTableLx t;
    t.Layout.ColumnWidths = std::vector<int>(texts.size(), 64);
    for (const String& s : texts) t.Titles.push_back(Cell(s, clBtnFace, &odd));
    t.Records.emplace_back();
    for (const String& s : texts) t.Records.back().push_back(Cell(s, clWhite, &Arial));
    t.Footers.push_back(t.Records.back());
    TRtfExportFormatLx rtf;
    const QByteArray doc = Exported(rtf, t);
    const RtfWalk w = Walk(doc);
    ASSERT_TRUE(w.Ok) << w.Error << "\n" << doc.toStdString();
    // Titles, records and footers each carry the 12 texts, so 36 cells are expected in document
    // order, and the index modulo 12 finds the source text.
    ASSERT_EQ(w.Cells.size(), texts.size() * 3);
    for (std::size_t i = 0; i < w.Cells.size(); ++i) {
        String expected = texts[i % texts.size()];
        // The writer makes one \line of a CR LF and drops the 0 character, so the expected text is
        // reduced the same way: "n", 0, "ul" reads back as "nul".
        expected.replace("\r\n", "\n");
        expected.remove(QChar(0));
        EXPECT_EQ(w.Cells[i], expected) << i;
    }
    EXPECT_TRUE(doc.contains("\\fnil \\'d8\\'f0\\'e8\\'f4\\'f2 \\{\\\\x\\};"));
}

}  // namespace
