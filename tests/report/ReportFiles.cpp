/*
 * Reads exported PDF, XLSX, ODT and RTF files back into plain text and simple structures that
 * tests can compare. PDF text and zip members come from external command-line tools, all started
 * through one helper that answers with empty bytes on failure, so empty output is the sign of a
 * failed read. The spreadsheet and OpenDocument readers unzip the XML members they need and walk
 * each with a stream reader in one forward pass. Tables that later elements refer to, such as
 * shared strings, cell formats and named styles, are therefore collected first and looked up
 * afterwards. The RTF walk needs no tool and also judges whether the escaping and the braces are
 * correct.
 */
#include "tests/report/ReportFiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace {
// Runs a program to its end and returns its standard output. A program that cannot start, takes
// longer than 30 seconds or exits with a non-zero code gives an empty array, which looks the same
// as a successful run that printed nothing.
QByteArray Run(const String& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QByteArray();
    return p.readAllStandardOutput();
}
}  // namespace

// The final "-" sends the text to standard output instead of a file beside the PDF. With -layout
// the columns are padded with spaces, so callers should collapse white space before they search
// for a phrase.
String PdfText(const String& fileName) {
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")}));
}

String PdfTitle(const String& fileName) {
    const String info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {fileName}));
    // MultilineOption lets ^ and $ match at each line of the pdfinfo listing. The gap after the
    // colon allows only spaces and tabs, because \s could run over the line end and take the next
    // line for an empty title.
    static const QRegularExpression title(QStringLiteral("^Title:[ \\t]*(.*)$"), QRegularExpression::MultilineOption);
    const auto m = title.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : String();
}

// Returns the unpacked bytes of one member; -p writes them to standard output without messages. A
// missing archive or member makes unzip exit with an error and so yields an empty array. unzip
// reads the member name as a pattern, so wildcard characters in it would not be literal.
QByteArray ZipMember(const String& fileName, const String& member) {
    return Run(QStringLiteral("unzip"), {QStringLiteral("-p"), fileName, member});
}

// Walks the RTF bytes once, collecting the text and clearing ok at the first broken rule, after
// which ok stays false. The text gathered is returned even then, so callers must check ok as well.
// Groups are only counted, not interpreted: words inside a font table, for example, land in the
// result too, which makes it fit for searching rather than for exact comparison.
String RtfPlainText(const QByteArray& rtf, bool& ok) {
    ok = true;
    String out;
    int depth = 0;
    bool skip = false;  // the fallback character after \uN
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // Checked at each closing brace because "}{" ends with a depth of zero and would pass
            // the final check.
            if (--depth < 0) ok = false;
        } else if (c == '\\') {
            if (i + 1 >= rtf.size()) {
                ok = false;
                break;
            }
            const char n = rtf[i + 1];
            // An escaped backslash or brace is text, so it must not reach the depth counting.
            if (n == '\\' || n == '{' || n == '}') {
                out += QChar(n);
                ++i;
                continue;
            }
            // Only control words made of letters are accepted. Control symbols, including the \'
            // form for hex bytes, count as errors here.
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                ok = false;
                continue;
            }
            int j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                ++k;
                while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            }
            const QByteArray param = rtf.mid(j, k - j);
            // One space after a control word is its delimiter and not text; a second space would
            // be kept.
            if (k < rtf.size() && rtf[k] == ' ') ++k;
            if (word == "u") {
                // RTF writes the code unit as a signed 16-bit number, so values above 32767 appear
                // negative. 1040 gives U+0410, and -3913 wraps to 61623, which is U+F0B7.
                out += QChar(ushort(short(param.toInt())));
                skip = true;
            } else if (word == "par" || word == "line" || word == "row") {
                out += u'\n';
            } else if (word == "cell") {
                out += u'|';
            }
            i = k - 1;
            continue;
        } else if (c == '\n' || c == '\r') {
            // Raw line ends in the source are not text; line breaks come from the control words
            // above.
            continue;
        } else if (skip) {
            skip = false;
            continue;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            ok = false;  // everything beyond ASCII must be escaped
        } else {
            out += QChar(c);
        }
        skip = false;
    }
    // Catches groups left open: "{\rtf1 a{b}" opens two and closes one, leaving a depth of 1.
    if (depth != 0) ok = false;
    return out;
}

// Returns the cells of the first sheet in file order, with shared strings resolved to their text.
// The first bad value sets error and ends the reading; the cells before it are still returned, the
// bad one is not.
std::vector<TSheetCell> SheetCells(const String& fileName, String& error) {
    error.clear();
    // The shared strings, in their order.
    std::vector<String> strings;
    {
        // A workbook without this member gives the reader no data, the loop ends at once and the
        // list stays empty. Any cell that then refers to a shared string is reported as an error
        // below.
        QXmlStreamReader x(ZipMember(fileName, QStringLiteral("xl/sharedStrings.xml")));
        String current;
        bool inItem = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                inItem = false;
                strings.push_back(current);
            } else if (inItem && x.isStartElement() && x.name() == QLatin1String("t")) {
                // An item with several formatted runs has one t element for each run, so the
                // pieces are joined into one string. Each item must yield exactly one entry, since
                // cells refer to items by position.
                current += x.readElementText();
            }
        }
    }
    // A number as the file format writes it: digits with a point, an
    // optional exponent; never the desktop's decimal comma.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?$"));
    std::vector<TSheetCell> cells;
    const QByteArray sheet = ZipMember(fileName, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Setting error here also keeps the loop below from starting.
    if (sheet.isEmpty()) error = QStringLiteral("no sheet");
    QXmlStreamReader x(sheet);
    TSheetCell cell;
    String type;
    bool inCell = false;
    while (!x.atEnd() && error.isEmpty()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            // Starts from a fresh cell so that text or a number from the previous one cannot carry
            // over.
            cell = TSheetCell();
            cell.Ref = x.attributes().value(QLatin1String("r")).toString();
            static const QRegularExpression ref(QStringLiteral("^[A-Z]+(\\d+)$"));
            const auto m = ref.match(cell.Ref);
            // "B12" gives row 12; a missing or unexpected reference gives 0.
            cell.Row = m.hasMatch() ? m.captured(1).toInt() : 0;
            type = x.attributes().value(QLatin1String("t")).toString();
            inCell = true;
        } else if (inCell && x.isStartElement() && x.name() == QLatin1String("v")) {
            const String v = x.readElementText();
            // A cell without a type attribute is a number by the file format's default.
            if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                cell.Number = v.toDouble(&ok);
                if (!number.match(v).hasMatch() || !ok) error = cell.Ref + QStringLiteral(": «") + v + QStringLiteral("» is no number");
                cell.IsNumber = true;
            } else if (type == QLatin1String("s")) {
                // The value is a zero-based index into the shared strings, so it is checked
                // against the list before use.
                bool ok = false;
                const int i = v.toInt(&ok);
                if (!ok || i < 0 || i >= int(strings.size())) error = cell.Ref + QStringLiteral(": no shared string ") + v;
                else cell.Text = strings[std::size_t(i)];
            } else {
                cell.Text = v;
            }
        } else if (inCell && x.isStartElement() && x.name() == QLatin1String("t")) {
            cell.Text += x.readElementText();  // an inline string
        } else if (inCell && x.isEndElement() && x.name() == QLatin1String("c")) {
            inCell = false;
            // Cells without a value are kept too, so a cell that only carries a style still
            // appears in the result.
            cells.push_back(cell);
        }
    }
    if (error.isEmpty() && x.hasError()) error = x.errorString();
    return cells;
}

// ------------------------------------------------------------ workbook look

TSheetLook SheetLook(const String& fileName) {
    TSheetLook look;
    std::map<int, String> numberFormats;
    std::vector<String> fonts;
    std::vector<std::pair<int, int>> cellFormats;  // number format id, font id
    {
        QXmlStreamReader x(ZipMember(fileName, QStringLiteral("xl/styles.xml")));
        // font and xf elements also occur in other lists of styles.xml, such as cellStyleXfs.
        // Counting those would shift the positions that cells refer to, so each list is filled
        // only inside its own parent.
        bool inFonts = false, inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            const auto a = x.attributes();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
                numberFormats[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
            } else if (x.name() == QLatin1String("fonts")) {
                inFonts = x.isStartElement();
            } else if (inFonts && x.isStartElement() && x.name() == QLatin1String("font")) {
                // Added before its name is seen, so that a font without a name still holds its
                // position.
                fonts.emplace_back();
            } else if (inFonts && x.isStartElement() && x.name() == QLatin1String("name") && !fonts.empty()) {
                fonts.back() = a.value(QLatin1String("val")).toString();
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = x.isStartElement();
            } else if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                cellFormats.emplace_back(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt());
            }
        }
    }
    QXmlStreamReader x(ZipMember(fileName, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("col")) {
            // One col element can cover a range: min 2 and max 4 add three equal widths. Gaps
            // between ranges are not filled, so an index matches a column only when the ranges run
            // on from column 1.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                look.ColumnWidths.push_back(a.value(QLatin1String("width")).toDouble());
        } else if (x.name() == QLatin1String("pageSetUpPr")) {
            look.FitToPage = a.value(QLatin1String("fitToPage")) == QLatin1String("1");
        } else if (x.name() == QLatin1String("pageSetup")) {
            // Returns -1 for an absent attribute, so that a written 0 is kept and not replaced by
            // the default of 1.
            const auto number = [&](const char* name) {
                return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toInt() : -1;
            };
            look.FitToWidth = number("fitToWidth");
            look.FitToHeight = number("fitToHeight");
            // A page set-up that leaves them out means one page each.
            if (look.FitToWidth < 0) look.FitToWidth = 1;
            if (look.FitToHeight < 0) look.FitToHeight = 1;
            look.Paper = a.value(QLatin1String("paperSize")).toString();
            look.Orientation = a.value(QLatin1String("orientation")).toString();
        } else if (x.name() == QLatin1String("c")) {
            const String ref = a.value(QLatin1String("r")).toString();
            // A cell without a style uses the first cell format. A position outside the list
            // leaves the cell out of both maps.
            const int s = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : 0;
            if (s < 0 || s >= int(cellFormats.size())) continue;
            const auto [number, font] = cellFormats[std::size_t(s)];
            look.CellFont[ref] = font >= 0 && font < int(fonts.size()) ? fonts[std::size_t(font)] : String();
            // Only custom formats are spelled out in styles.xml. A built-in one has no entry there
            // and is reported by its id as text, such as "0" for id 0.
            look.CellNumberFormat[ref] = numberFormats.count(number) ? numberFormats[number] : QString::number(number);
        }
    }
    // The print titles name the sheet and its rows: "'Name'!$5:$6".
    QXmlStreamReader w(ZipMember(fileName, QStringLiteral("xl/workbook.xml")));
    static const QRegularExpression rows(QStringLiteral("!\\$(\\d+):\\$(\\d+)$"));
    while (!w.atEnd()) {
        w.readNext();
        if (!w.isStartElement() || w.name() != QLatin1String("definedName") ||
            w.attributes().value(QLatin1String("name")) != QLatin1String("_xlnm.Print_Titles"))
            continue;
        const auto m = rows.match(w.readElementText().trimmed());
        // Titles that repeat only columns, such as "$A:$B", do not match and leave the row fields
        // as they were.
        if (!m.hasMatch()) continue;
        look.RepeatFirstRow = m.captured(1).toInt();
        look.RepeatLastRow = m.captured(2).toInt();
    }
    return look;
}

// For example, 10.7109375 gives (2742 + 18) / 256 * 7 = 75.47, cut to 75 pixels, and at 96 pixels
// to the inch that is 19.84 mm.
double SheetColumnMm(double width) {
    // The file's width counts the padding in: whole pixels as the file
    // format's documentation reckons them.
    const double px = std::floor((256 * width + std::floor(128.0 / 7)) / 256 * 7);
    return px * 25.4 / 96;
}

// ------------------------------------------------------------ OpenDocument text

namespace {

// A length with its unit in millimetres; NaN without a known unit.
double LengthMm(const String& s) {
    static const QRegularExpression length(QStringLiteral("^(-?[0-9.]+)(mm|cm|in|pt)$"));
    const auto m = length.match(s.trimmed());
    // NaN compares unequal to everything, so an unreadable length cannot pass for a real 0.
    // "1.5cm" gives 15, while "1,5cm" with a decimal comma and "50%" both give NaN.
    if (!m.hasMatch()) return std::nan("");
    const double v = m.captured(1).toDouble();
    const String unit = m.captured(2);
    return unit == QLatin1String("mm") ? v : unit == QLatin1String("cm") ? v * 10 : unit == QLatin1String("in") ? v * 25.4 : v * 25.4 / 72;
}

// The properties of the styles of one file by style name: every attribute
// of the style's property elements, and its parent's name.
struct TOdtStyle {
    std::map<String, String> Properties;
    String Parent;
};

// Expects the reader on the start tag of the style and leaves it on the matching end tag, so the
// caller's loop does not see the elements inside. Attributes of all nested elements go into one
// flat map under their prefixed names, and a name that occurs again replaces the earlier value.
void ReadStyle(QXmlStreamReader& x, std::map<String, TOdtStyle>& styles, const String& name) {
    TOdtStyle& s = styles[name];
    s.Parent = x.attributes().value(QLatin1String("style:parent-style-name")).toString();
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            for (const QXmlStreamAttribute& a : x.attributes()) s.Properties[a.qualifiedName().toString()] = a.value().toString();
        } else if (x.isEndElement()) {
            --depth;
        }
    }
}

}  // namespace

// Returns the first match in document order, or null when there is none. The pointer refers into
// Paragraphs, so it is valid only while the document lives and that list is unchanged.
const TOdtParagraph* TOdtDocument::Find(const String& text) const {
    for (const TOdtParagraph& p : Paragraphs)
        if (p.Text.contains(text)) return &p;
    return nullptr;
}

// Reads styles.xml first and content.xml second, because styles in the content may inherit from
// those in the first file. The first error found is kept, and whatever could be read is returned
// with it.
TOdtDocument ReadOdt(const String& fileName, String& error) {
    TOdtDocument doc;
    error.clear();
    std::map<String, TOdtStyle> styles;  // of both files: their names do not meet
    String defaultFont, standardLayout;
    double defaultSize = 0;
    std::map<String, std::map<String, String>> layouts;
    const auto fontFace = [&](QXmlStreamReader& x) {
        if (x.isStartElement() && x.name() == QLatin1String("font-face"))
            doc.FontFaces.push_back(x.attributes().value(QLatin1String("style:name")).toString());
    };
    {
        // A document without styles.xml has no page of its own: its
        // page's lengths stay unknown (NaN).
        const QByteArray xml = ZipMember(fileName, QStringLiteral("styles.xml"));
        QXmlStreamReader x(xml);
        while (!x.atEnd()) {
            x.readNext();
            fontFace(x);
            if (!x.isStartElement()) continue;
            const auto a = x.attributes();
            if (x.name() == QLatin1String("default-style") && a.value(QLatin1String("style:family")) == QLatin1String("paragraph")) {
                // The default style has no name, so it is read into a map of its own under an
                // empty key and stays out of the named styles.
                std::map<String, TOdtStyle> one;
                ReadStyle(x, one, String());
                defaultFont = one[String()].Properties[QStringLiteral("style:font-name")];
                // LengthMm works in millimetres, so the size is turned back into points: "10pt"
                // becomes 3.53 mm and then 10 again. Compare sizes with a tolerance, as the
                // conversion can round.
                defaultSize = LengthMm(one[String()].Properties[QStringLiteral("fo:font-size")]) * 72 / 25.4;
            } else if (x.name() == QLatin1String("page-layout")) {
                std::map<String, TOdtStyle> one;
                const String name = a.value(QLatin1String("style:name")).toString();
                ReadStyle(x, one, name);
                layouts[name] = one[name].Properties;
            } else if (x.name() == QLatin1String("master-page") && a.value(QLatin1String("style:name")) == QLatin1String("Standard")) {
                standardLayout = a.value(QLatin1String("style:page-layout-name")).toString();
            } else if (x.name() == QLatin1String("style")) {
                ReadStyle(x, styles, a.value(QLatin1String("style:name")).toString());
            }
        }
        // A reader without data reports an error too, so the test for emptiness keeps a missing
        // styles.xml from counting as a failure.
        if (!xml.isEmpty() && x.hasError()) error = QStringLiteral("styles.xml: ") + x.errorString();
    }
    // Looked up only after the whole file is read, when both the layouts and the Standard page's
    // choice among them are known. If the name has no layout, [] creates an empty one and the
    // orientation stays empty.
    std::map<String, String>& page = layouts[standardLayout];
    doc.PageWidth = LengthMm(page[QStringLiteral("fo:page-width")]);
    doc.PageHeight = LengthMm(page[QStringLiteral("fo:page-height")]);
    doc.MarginLeft = LengthMm(page[QStringLiteral("fo:margin-left")]);
    doc.MarginRight = LengthMm(page[QStringLiteral("fo:margin-right")]);
    doc.MarginTop = LengthMm(page[QStringLiteral("fo:margin-top")]);
    doc.MarginBottom = LengthMm(page[QStringLiteral("fo:margin-bottom")]);
    doc.Orientation = page[QStringLiteral("style:print-orientation")];

    // A property of a style or, failing that, of its parents.
    const auto property = [&](String name, const String& key) {
        // The style's own value wins over an inherited one. The limit of ten steps ends the search
        // even if parents refer to each other in a circle. Document defaults are not applied here;
        // callers add them.
        for (int guard = 0; guard < 10 && !name.isEmpty(); ++guard) {
            const auto it = styles.find(name);
            if (it == styles.end()) break;
            const auto p = it->second.Properties.find(key);
            if (p != it->second.Properties.end()) return p->second;
            name = it->second.Parent;
        }
        return String();
    };
    const QByteArray xml = ZipMember(fileName, QStringLiteral("content.xml"));
    if (xml.isEmpty() && error.isEmpty()) error = QStringLiteral("no content.xml");
    QXmlStreamReader x(xml);
    // Kept as a stack so that after a nested table ends, columns and paragraphs belong to the
    // outer one again. It holds positions rather than pointers, because doc.Tables may move its
    // elements as it grows.
    std::vector<int> tables;  // the tables the reader stands in
    bool headerRows = false;
    while (!x.atEnd()) {
        x.readNext();
        fontFace(x);
        if (x.qualifiedName() == QLatin1String("table:table-header-rows")) headerRows = x.isStartElement();
        if (x.isEndElement() && x.qualifiedName() == QLatin1String("table:table") && !tables.empty()) tables.pop_back();
        if (!x.isStartElement()) continue;
        const auto a = x.attributes();
        if (x.qualifiedName() == QLatin1String("style:style")) {
            ReadStyle(x, styles, a.value(QLatin1String("style:name")).toString());
        } else if (x.qualifiedName() == QLatin1String("table:table")) {
            TOdtTable t;
            t.Width = LengthMm(property(a.value(QLatin1String("table:style-name")).toString(), QStringLiteral("style:width")));
            doc.Tables.push_back(t);
            tables.push_back(int(doc.Tables.size()) - 1);
        } else if (x.qualifiedName() == QLatin1String("table:table-column") && !tables.empty()) {
            const double w = LengthMm(property(a.value(QLatin1String("table:style-name")).toString(), QStringLiteral("style:column-width")));
            const int n = a.hasAttribute(QLatin1String("table:number-columns-repeated"))
                              ? a.value(QLatin1String("table:number-columns-repeated")).toInt()
                              : 1;
            // A repeat count of 3 adds three columns of the same width to the innermost open
            // table.
            for (int i = 0; i < n; ++i) doc.Tables[std::size_t(tables.back())].Columns.push_back(w);
        } else if (x.qualifiedName() == QLatin1String("text:p")) {
            TOdtParagraph p;
            const String style = a.value(QLatin1String("text:style-name")).toString();
            // Font and size come from the paragraph's own style; a span inside adds its text but
            // not its look.
            p.Font = property(style, QStringLiteral("style:font-name"));
            if (p.Font.isEmpty()) p.Font = defaultFont;
            const String size = property(style, QStringLiteral("fo:font-size"));
            p.Size = size.isEmpty() ? defaultSize : LengthMm(size) * 72 / 25.4;
            // A position in doc.Tables, or -1 for a paragraph outside any table.
            p.Table = tables.empty() ? -1 : tables.back();
            p.HeaderRow = headerRows;
            int depth = 1;
            // Consumes the paragraph up to its own end tag, so text from nested spans is joined in
            // reading order and the outer loop does not meet the elements inside.
            while (depth > 0 && !x.atEnd()) {
                x.readNext();
                if (x.isCharacters()) {
                    p.Text += x.text();
                } else if (x.isStartElement()) {
                    ++depth;
                    if (x.qualifiedName() == QLatin1String("text:s")) {
                        const auto c = x.attributes().value(QLatin1String("text:c"));
                        // OpenDocument writes a run of spaces as one element with a count; without
                        // the count it stands for a single space. A count of 36 adds 36 spaces.
                        p.Text += String(c.isEmpty() ? 1 : c.toInt(), u' ');
                    } else if (x.qualifiedName() == QLatin1String("text:line-break")) {
                        p.Text += u'\n';
                    } else if (x.qualifiedName() == QLatin1String("text:tab")) {
                        p.Text += u'\t';
                    }
                } else if (x.isEndElement()) {
                    --depth;
                }
            }
            doc.Paragraphs.push_back(p);
        }
    }
    if (error.isEmpty() && x.hasError()) error = QStringLiteral("content.xml: ") + x.errorString();
    return doc;
}
