// The tab-separated texts and CSV as bytes, and the reader of the
// tab-separated texts: rows, empty cells, the line ends of other systems
// and the refused ones, a byte-order mark, damaged and very large inputs,
// and the way back from rows to text to rows.

#include "tests/gridext/ImpExpTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<String>>;

Rows Read(const QByteArray& Bytes, bool Unicode, int MaxCells = 1 << 16) {
    auto s = StreamOf(Bytes);
    return ReadTextRows(s.get(), Unicode, MaxCells);
}

// The input of a text kind: the characters as ANSI or as UTF-16LE.
QByteArray Encoded(const String& Text, bool Unicode) { return Unicode ? Utf16(Text) : StringToAnsi(Text); }

TExportTableLx Table(std::vector<String> Titles, std::vector<std::vector<String>> Records,
                     std::vector<std::vector<String>> Footers = {}) {
    TExportTableLx t;
    t.HasTitles = !Titles.empty();
    t.Titles = ExportCells(Titles);
    for (const auto& r : Records) t.Records.push_back(ExportCells(r));
    for (const auto& f : Footers) t.Footers.push_back(ExportCells(f));
    return t;
}

TEST(AnsiCodePage, EveryByteHasItsOwnCharacterAndCyrillicMapsAsWindows1251) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const String text = AnsiToString(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(StringToAnsi(text), all);
    EXPECT_EQ(StringToAnsi(QStringLiteral("АЯаяЁё№")), QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8\xB9"));
    EXPECT_EQ(StringToAnsi(QStringLiteral("Ω€½")), QByteArray("?\x88?"));
    EXPECT_TRUE(IsAnsiText(QStringLiteral("Ом, №5 «x»")));
    EXPECT_FALSE(IsAnsiText(QStringLiteral("5 Ω")));
}

TEST(TextExport, SmallTableGivesTheBytesOfEachFormat) {
    const String quoteTitle = QStringLiteral("Знач \"x\"");
    const TExportTableLx table = Table({QStringLiteral("A"), quoteTitle},
                                       {{QStringLiteral("1"), QStringLiteral("a\tb")},
                                        {QStringLiteral("Ом"), QStringLiteral("x\r\ny")},
                                        {QString(), QStringLiteral("\"")}},
                                       {{QStringLiteral("3"), QString()}});
    const String text = QStringLiteral(
        "A\tЗнач \"x\"\r\n1\ta\tb\r\nОм\tx\r\ny\r\n\t\"\r\n3\t");
    const struct {
        TTextExportKindLx Kind;
        QByteArray Bytes;
    } cases[] = {
        {tekText, StringToAnsi(text)},
        {tekUnicodeText, Utf16(text)},
        {tekCSV, StringToAnsi(QStringLiteral("\"A\";\"Знач \"\"x\"\"\"\r\n\"1\";\"a\tb\"\r\n\"Ом\";\"x\r\ny\"\r\n"
                                             "\"\";\"\"\"\"\r\n\"3\";\"\""))},
    };
    for (const auto& c : cases) {
        TTextExportFormatLx format(c.Kind);
        EXPECT_EQ(Exported(format, table), c.Bytes) << c.Kind;
    }
    // The golden example: no separator after the last row.
    TTextExportFormatLx plain(tekText);
    EXPECT_EQ(Exported(plain, Table({"A", "B"}, {{"1", "2"}, {"3", "4"}})), QByteArray("A\tB\r\n1\t2\r\n3\t4"));
    EXPECT_EQ(StringToAnsi(text).left(6), QByteArray("A\t\xC7\xED\xE0\xF7"));
}

TEST(TextExport, BandsAndSeparatorsFollowTheWalk) {
    const struct {
        const char* Name;
        TExportTableLx Table;
        TTextExportKindLx Kind;
        QByteArray Bytes;
    } cases[] = {
        {"nothing", Table({}, {}), tekText, QByteArray()},
        {"no titles: the first record first", Table({}, {{"1", "2"}}), tekText, "1\t2"},
        {"two footer rows end the output", Table({"A"}, {{"1"}}, {{"s"}, {"n"}}), tekText, "A\r\n1\r\ns\r\nn"},
        {"one empty cell", Table({}, {{""}}), tekCSV, "\"\""},
        {"one quote", Table({}, {{"\""}}), tekCSV, "\"\"\"\""},
        {"separators inside CSV cells", Table({}, {{"a;b", "c\r\nd"}}), tekCSV, "\"a;b\";\"c\r\nd\""},
        {"titles only", Table({"A", "B"}, {}), tekUnicodeText, Utf16(QStringLiteral("A\tB"))},
    };
    for (const auto& c : cases) {
        TTextExportFormatLx format(c.Kind);
        EXPECT_EQ(Exported(format, c.Table), c.Bytes) << c.Name;
    }
}

TEST(TextExport, EachExportStartsAfresh) {
    TTextExportFormatLx format(tekText);
    const TExportTableLx table = Table({}, {{"1"}, {"2"}});
    EXPECT_EQ(Exported(format, table), QByteArray("1\r\n2"));
    EXPECT_EQ(Exported(format, table), QByteArray("1\r\n2"));
}

TEST(TextImport, TabsAndLineBreaksMakeRowsOfCells) {
    const struct {
        const char* Name;
        String Input;
        Rows Expected;
    } cases[] = {
        {"two rows of two cells", "1\t2\r\n3\t4", {{"1", "2"}, {"3", "4"}}},
        {"two TABs give an empty cell", "1\t\t2", {{"1", "", "2"}}},
        {"a final TAB gives an empty last cell", "1\t", {{"1", ""}}},
        {"a row that starts with a TAB", "\tx\r\ny", {{"", "x"}, {"y"}}},
        {"an empty line is one empty cell", "a\r\n\r\nb", {{"a"}, {""}, {"b"}}},
        {"a TAB before the line break", "a\t\r\nb", {{"a", ""}, {"b"}}},
        {"only a line break", "\r\n", {{""}}},
        {"a final line break adds no row", "a\tb\r\n", {{"a", "b"}}},
        {"no input, no row", "", {}},
        {"a 0 ends the input", QStringLiteral("a\tb") + QChar(0) + QStringLiteral("\r junk"), {{"a", "b"}}},
        {"a 0 first", QString(QChar(0)) + "a", {}},
        {"quotes are plain characters", "\"a\t\"\"b\r\n\"", {{"\"a", "\"\"b"}, {"\""}}},
        {"a lone LF stays in the cell of a text with CR LF", "a\nb\tc\r\nd\ne", {{"a\nb", "c"}, {"d\ne"}}},
        // A text with no CR LF at all: rows at its LF, or at its CR.
        {"LF rows", "1\t2\n3\t4", {{"1", "2"}, {"3", "4"}}},
        {"an empty LF line is one empty cell", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"a TAB before the LF", "a\t\nb", {{"a", ""}, {"b"}}},
        {"a final LF adds no row", "a\tb\n", {{"a", "b"}}},
        {"CR rows", "1\t2\r\r3", {{"1", "2"}, {""}, {"3"}}},
        {"a final CR adds no row", "a\t\r", {{"a", ""}}},
        {"a CR LF after the 0 counts for nothing", QStringLiteral("a\nb") + QChar(0) + QStringLiteral("\r\n"), {{"a"}, {"b"}}},
        {"Cyrillic", QStringLiteral("Номер\tRx, Ом\r\nобразец №1\t10,5"),
         {{QStringLiteral("Номер"), QStringLiteral("Rx, Ом")}, {QStringLiteral("образец №1"), "10,5"}}},
    };
    for (const bool unicode : {false, true})
        for (const auto& c : cases)
            EXPECT_EQ(Read(Encoded(c.Input, unicode), unicode), c.Expected) << c.Name << (unicode ? " (UTF-16)" : "");
}

// A CR that ends no row: one without its LF in a text whose rows end with
// CR LF, or any CR in a text whose rows end with LF.
TEST(TextImport, ACarriageReturnThatEndsNoRowIsRefused) {
    for (const bool unicode : {false, true}) {
        for (const char* input : {"1\r\n2\r\r\n", "a\tb\r\nc\r", "a\r\nb\rc", "\r\r\n", "a\nb\rc", "\r\n\r"}) {
            try {
                Read(Encoded(QString::fromLatin1(input), unicode), unicode);
                ADD_FAILURE() << "read: " << input;
            } catch (const EGridImportFormatError& e) {
                EXPECT_EQ(e.Message(), String(unicode ? "TDBGridLxImportAsUnicodeText" : "TDBGridLxImportAsText") +
                                           QStringLiteral(".CheckState: Неверный формат текста"))
                    << input;
            }
        }
    }
    // The rows before the fault are handed over before the refusal.
    auto s = StreamOf("1\t2\r\n3\r4");
    TTextImportReaderLx reader(s.get(), false);
    reader.ReadPrefix();
    Rows rows(1);
    EXPECT_TRUE(reader.ReadRecord([&](int, const String& t) { rows[0].push_back(t); }));
    EXPECT_EQ(rows[0], (std::vector<String>{"1", "2"}));
    EXPECT_THROW(reader.ReadRecord({}), EGridImportFormatError);
}

// A byte-order mark at the start (an office suite writes one before its
// texts) is no text of the first cell; anywhere else it is a character.
TEST(TextImport, ALeadingByteOrderMarkIsNoText) {
    const String bom(QChar(0xFEFF));
    EXPECT_EQ(Read(Utf16(bom + QStringLiteral("1\tЯ\n2\tЮ\n")), true), (Rows{{"1", QStringLiteral("Я")}, {"2", QStringLiteral("Ю")}}));
    EXPECT_EQ(Read(Utf16(bom), true), Rows{});
    EXPECT_EQ(Read(Utf16(bom + bom + QStringLiteral("a")), true), (Rows{{bom + QStringLiteral("a")}}));
    EXPECT_EQ(Read(Utf16(QStringLiteral("a\t") + bom), true), (Rows{{"a", bom}}));
    // In an ANSI text, the bytes of UTF-8's mark.
    EXPECT_EQ(Read(QByteArray("\xEF\xBB\xBF" "1\t2\r\n3"), false), (Rows{{"1", "2"}, {"3"}}));
    EXPECT_EQ(Read(QByteArray("x\xEF\xBB\xBF"), false), (Rows{{"x" + bom}}));
    EXPECT_EQ(Read(QByteArray("x\xEF\xBB\xBF\xC0"), false), (Rows{{AnsiToString("x\xEF\xBB\xBF\xC0")}}));
}

// A text of this desktop is UTF-8: the ANSI reader takes a text that is
// UTF-8 throughout (up to its 0) as UTF-8, as the platform reads a text
// file; any other as the code page. What comes after the 0 counts for
// nothing.
TEST(TextImport, AnAnsiTextThatIsUtf8IsReadAsUtf8) {
    const Rows office = {{"7", QStringLiteral("Ящик"), "1,5"}, {"8", QStringLiteral("Юла ёж"), "2"}, {"9", "", "3,25"}};
    const String emoji = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char* Name;
        QByteArray Bytes;
        Rows Expected;
    } cases[] = {
        // The bytes an office suite writes as "Text - txt" in UTF-8.
        {"an office suite's UTF-8 text", QByteArray("7\t\xD0\xAF\xD1\x89\xD0\xB8\xD0\xBA\t1,5\n8\t\xD0\xAE\xD0\xBB\xD0\xB0 "
                                                   "\xD1\x91\xD0\xB6\t2\n9\t\t3,25\n"), office},
        {"with its byte-order mark and CR LF", "\xEF\xBB\xBF" + QStringLiteral("Я\tё\r\nЖ").toUtf8(),
         {{QStringLiteral("Я"), QStringLiteral("ё")}, {QStringLiteral("Ж")}}},
        {"a character beyond the 16 bits", (QStringLiteral("a") + emoji + QStringLiteral("\tb")).toUtf8(), {{"a" + emoji, "b"}}},
        {"a 0 ends the text the choice looks at", QStringLiteral("Я\tб").toUtf8() + QByteArray("\0\xC0", 2), {{QStringLiteral("Я"), QStringLiteral("б")}}},
        {"the Windows-1251 text stays Windows-1251", StringToAnsi(QStringLiteral("Ящик\t1,5\r\nЁлка")),
         {{QStringLiteral("Ящик"), "1,5"}, {QStringLiteral("Ёлка")}}},
        {"one byte that is no UTF-8 makes the whole text Windows-1251", QStringLiteral("Я\t").toUtf8() + "\xC0",
         {{AnsiToString(QStringLiteral("Я").toUtf8()), AnsiToString("\xC0")}}},
        {"a cut last character is no UTF-8", QStringLiteral("ab").toUtf8() + "\xD0", {{AnsiToString("ab\xD0")}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.Bytes, false), c.Expected) << c.Name;
    // The choice sees the whole text: a character cut by the reader's
    // chunk, a fault far behind the first rows.
    const QByteArray far = QByteArray(65535, 'a') + QStringLiteral("Ж\nб").toUtf8();
    EXPECT_EQ(Read(far, false), (Rows{{String(65535, u'a') + QStringLiteral("Ж")}, {QStringLiteral("б")}}));
    const QByteArray late = QStringLiteral("Ж\r\n").toUtf8() + QByteArray(200000, 'a') + "\xFF";
    EXPECT_EQ(Read(late, false), (Rows{{AnsiToString(QStringLiteral("Ж").toUtf8())}, {AnsiToString(QByteArray(200000, 'a') + "\xFF")}}));
}

TEST(TextImport, DamagedInputReadsAsFarAsItIsValid) {
    // A UTF-16 text with an odd last byte: the half character is no character.
    EXPECT_EQ(Read(Utf16("a\tb") + 'x', true), (Rows{{"a", "b"}}));
    EXPECT_EQ(Read(QByteArray("\x00", 1), true), Rows{});
    // Unpaired surrogates and controls pass as the units they are.
    const String odd = QString(QChar(0xD800)) + QChar(0x01) + QChar(0xDFFF);
    EXPECT_EQ(Read(Utf16(odd), true), (Rows{{odd}}));
    // More cells than wanted: the rest are read and dropped.
    EXPECT_EQ(Read("a\tb\tc\r\nd", false, 2), (Rows{{"a", "b"}, {"d"}}));
}

TEST(TextImport, TenMegabytesReadInBoundedSteps) {
    // Rows across many chunks, a CR LF split by a chunk boundary included.
    QByteArray big = QByteArray(65535, 'a') + "\r\nb";
    EXPECT_EQ(Read(big, false), (Rows{{String(65535, u'a')}, {"b"}}));
    // The first CR LF far into the text still keeps a lone LF before it in
    // its cell; a text of LF rows is read row by row across the chunks.
    EXPECT_EQ(Read(QByteArray(200000, 'a') + "\nb\r\nc", false), (Rows{{String(200000, u'a') + "\nb"}, {"c"}}));
    EXPECT_EQ(Read(Utf16(String(70000, u'a') + "\nb\n"), true), (Rows{{String(70000, u'a')}, {"b"}}));

    const QByteArray row = StringToAnsi(QStringLiteral("Образец\t10,000123\t\"q\"\r\n"));
    const int count = 10 * 1024 * 1024 / row.size();
    const Rows rows = Read(row.repeated(count), false);
    ASSERT_EQ(static_cast<int>(rows.size()), count);
    EXPECT_EQ(rows.back(), (std::vector<String>{QStringLiteral("Образец"), "10,000123", "\"q\""}));

    // One row of two million TABs: the cells past the wanted ones are not kept.
    const Rows tabs = Read(QByteArray(2 * 1024 * 1024, '\t'), false, 3);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0], (std::vector<String>{"", "", ""}));

    // One cell of ten megabytes.
    const Rows cell = Read(Utf16(String(5 * 1024 * 1024, QChar(0x0416))), true);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0][0].size(), 5 * 1024 * 1024);
}

TEST(TextRoundTrip, RowsWrittenAsTextReadTheSame) {
    const Rows rows = {{QStringLiteral("Номер"), QStringLiteral("Rx \"Ом\""), ""},
                       {"", "a\nb", QStringLiteral("ё;,")},
                       {"\"", "", "x"}};
    for (const auto kind : {tekText, tekUnicodeText}) {
        TExportTableLx t;
        t.HasTitles = false;
        for (const auto& r : rows) t.Records.push_back(ExportCells(r));
        TTextExportFormatLx format(kind);
        EXPECT_EQ(Read(Exported(format, t), kind == tekUnicodeText), rows) << kind;
    }
}

TEST(TextRoundTrip, TextReadAsRowsIsWrittenBackTheSame) {
    // Texts as the writers make them: no line break after the last row; a
    // cell of two lines among rows that end with CR LF.
    const String texts[] = {
        "1\t2\r\n3\t4",
        QStringLiteral("Номер\t\t\"Rx\r\n\r\n\tОм\t"),
        "a\nb\t\"\"c\r\nd",
        "\t",
        "x\r\n\r\ny",
    };
    for (const auto kind : {tekText, tekUnicodeText}) {
        const bool unicode = kind == tekUnicodeText;
        for (const String& text : texts) {
            TExportTableLx t;
            t.HasTitles = false;
            for (const auto& r : Read(Encoded(text, unicode), unicode)) t.Records.push_back(ExportCells(r));
            TTextExportFormatLx format(kind);
            EXPECT_EQ(Exported(format, t), Encoded(text, unicode)) << text.toStdString();
        }
    }
}

}  // namespace
