// The ODT export: an OpenDocument text written from the prepared report's
// flow with the protocol's page (paper, orientation, margins), its fonts and
// its tables at their widths in millimetres, so that an office suite lays
// the protocol out as the preview does.
#include "platform/report/ReportFlow.h"
#include "platform/report/ReportOutput.h"

#include "platform/core/SysUtils.h"

#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <map>

namespace report {

namespace {

// ------------------------------------------------------------ the package

// A zip package of a few small members, each deflated but the first (the
// media type, which readers look for stored at the start of the file).
class TZipPackage {
public:
    // Writes a member in two places at once: its local header and body go to FOut, its directory
    // record to FDirectory. Both lists therefore keep the order of the calls, and Finish only has
    // to join them. The name and both sizes go into fields of 16 and 32 bits.
    void Add(const QByteArray& name, const QByteArray& data, bool deflate) {
        // The checksum is taken over the data before compression, as the zip format asks; the
        // inner call with a null pointer yields zlib's starting value.
        const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        const QByteArray body = deflate ? Deflated(data) : data;
        // Must be read before the local header is appended, since the directory record points at
        // that header. The first member gets 0; after "mimetype" with its 39 stored bytes the next
        // one gets 30 + 8 + 39 = 77.
        const quint32 offset = quint32(FOut.size());
        // A fixed time stamp (1 January 1980): the files differ only where
        // the protocols do.
        const auto header = [&](QByteArray& out, bool central) {
            // The two records share the run of fields from the version needed to the extra field's
            // length. The directory record adds a version before that run, and the comment length,
            // attributes and offset after it.
            if (central) {
                U32(out, 0x02014b50);
                U16(out, 20);  // made by
            } else {
                U32(out, 0x04034b50);
            }
            U16(out, 20);  // needed to extract
            U16(out, 0);   // flags
            U16(out, deflate ? 8 : 0);
            U16(out, 0);       // time
            // The day is in the low five bits, the month in the next four and the years since 1980
            // above them: 1 + (1 << 5) + (0 << 9) = 0x21.
            U16(out, 0x0021);  // date
            U32(out, quint32(crc));
            // The packed size comes first, then the original one; for a stored member the two are
            // equal.
            U32(out, quint32(body.size()));
            U32(out, quint32(data.size()));
            U16(out, quint16(name.size()));
            U16(out, 0);  // extra field
            if (central) {
                U16(out, 0);  // comment
                U16(out, 0);  // disk
                U16(out, 0);  // internal attributes
                U32(out, 0);  // external attributes
                U32(out, offset);
            }
            // The name follows the fixed fields in both records, so it is added last, after the
            // part that belongs to the directory alone.
            out += name;
        };
        header(FOut, false);
        FOut += body;
        header(FDirectory, true);
        ++FCount;
    }
    // Joins the members, the directory and the end record by which a reader finds the directory.
    // The directory starts where the members end, so its offset is simply the size of FOut. The
    // result is a new array and the package itself is not changed.
    QByteArray Finish() {
        QByteArray out = FOut + FDirectory;
        U32(out, 0x06054b50);
        U16(out, 0);
        U16(out, 0);
        // The count stands twice: the entries on this disk and the entries in all, the same number
        // for a package in one piece.
        U16(out, quint16(FCount));
        U16(out, quint16(FCount));
        U32(out, quint32(FDirectory.size()));
        U32(out, quint32(FOut.size()));
        U16(out, 0);
        return out;
    }

private:
    // Zip numbers are little-endian whatever the machine: 0x04034b50 becomes the bytes 50 4B 03
    // 04, which begin with "PK".
    static void U16(QByteArray& out, quint16 v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    }
    static void U32(QByteArray& out, quint32 v) {
        U16(out, quint16(v & 0xFFFF));
        U16(out, quint16(v >> 16));
    }
    // Compresses in a single call into a buffer sized beforehand for the worst case. The negative
    // window size asks zlib for a raw deflate stream, because a zip member carries no zlib header
    // or trailer; with the positive value readers would reject the member.
    static QByteArray Deflated(const QByteArray& data) {
        z_stream z{};
        if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Exception(QStringLiteral("Не удалось сжать документ ODT."));
        QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
        // zlib declares its input pointer without const but does not write through it, hence the
        // cast.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        // With the whole input given and room for deflateBound bytes, one Z_FINISH call should end
        // the stream; another result is treated as a failure below.
        const int done = deflate(&z, Z_FINISH);
        // The size is read before deflateEnd and the stream is released before the result is
        // tested, so the exception leaves no zlib memory behind.
        const uLong size = z.total_out;
        deflateEnd(&z);
        if (done != Z_STREAM_END) throw Exception(QStringLiteral("Не удалось сжать документ ODT."));
        out.truncate(qsizetype(size));
        return out;
    }
    // FOut holds local headers and bodies, FDirectory the matching central records; they are kept
    // apart until Finish because the directory has to follow the last member.
    QByteArray FOut, FDirectory;
    int FCount = 0;
};

// ------------------------------------------------------------ the XML

const char* const Namespaces[][2] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
};

// A length in millimetres, with a point whatever the desktop's locale.
String Mm(double mm) { return QString::number(std::max(0.0, mm), 'f', 2) + QStringLiteral("mm"); }

// Up to six significant digits without trailing zeros and with a point in any locale: 10.5 gives
// "10.5pt" and 12 gives "12pt".
String Pt(double pt) { return QString::number(pt, 'g', 6) + QStringLiteral("pt"); }

using TAttributes = std::vector<std::pair<String, String>>;

// The automatic styles of a document, made as the body asks for them and
// named in that order; one style per set of properties.
class TStyles {
public:
    // Returns the name of a style with these properties, making it on the first request. The key
    // is built from the family, the attributes and the properties in the order given, so the same
    // properties listed in another order count as a different style. The prefix is not part of the
    // key.
    String Get(const String& family, const String& prefix, const TAttributes& attributes,
               const std::vector<std::pair<String, TAttributes>>& properties) {
        String key = family;
        for (const auto& [n, v] : attributes) key += u'|' + n + u'=' + v;
        for (const auto& [element, list] : properties) {
            key += u'|' + element;
            for (const auto& [n, v] : list) key += u',' + n + u'=' + v;
        }
        // One call both looks up and inserts; a new entry starts with an empty name, which is
        // filled in just below.
        const auto [at, made] = FNames.try_emplace(key, String());
        if (made) {
            // The numbers run separately for each prefix, so the first paragraph style is P1 and
            // the first text style T1.
            at->second = prefix + QString::number(++FCount[prefix]);
            // The map is sorted by key, so this list is what keeps the order in which the styles
            // were made.
            FStyles.push_back({at->second, family, attributes, properties});
        }
        return at->second;
    }
    // Writes the collected styles into an element the caller has opened. It writes what has been
    // asked for so far, so the body must have been run before.
    void Write(QXmlStreamWriter& w) const {
        for (const TStyle& s : FStyles) {
            w.writeStartElement(QStringLiteral("style:style"));
            w.writeAttribute(QStringLiteral("style:name"), s.Name);
            w.writeAttribute(QStringLiteral("style:family"), s.Family);
            for (const auto& [n, v] : s.Attributes) w.writeAttribute(n, v);
            for (const auto& [element, list] : s.Properties) {
                // Attributes written after writeEmptyElement still belong to that element until
                // something else is written; the same order is relied on throughout this code.
                w.writeEmptyElement(element);
                for (const auto& [n, v] : list) w.writeAttribute(n, v);
            }
            w.writeEndElement();
        }
    }

private:
    struct TStyle {
        String Name, Family;
        TAttributes Attributes;
        std::vector<std::pair<String, TAttributes>> Properties;
    };
    // From the full key to the name given out; this is what makes a repeated request return the
    // same name.
    std::map<String, String> FNames;
    std::map<String, int> FCount;
    std::vector<TStyle> FStyles;
};

// Declares the text font (false) and the table font (true). Both styles.xml and content.xml need
// the declarations, because a style:font-name refers to a face declared in its own file.
void WriteFontFaces(QXmlStreamWriter& w) {
    w.writeStartElement(QStringLiteral("office:font-face-decls"));
    for (bool table : {false, true}) {
        const TFlowFont font = FlowFont(table);
        w.writeEmptyElement(QStringLiteral("style:font-face"));
        w.writeAttribute(QStringLiteral("style:name"), font.Name);
        // The quotes keep a family name with blanks in it together as one name.
        w.writeAttribute(QStringLiteral("svg:font-family"), u'\'' + font.Name + u'\'');
        w.writeAttribute(QStringLiteral("style:font-family-generic"), table ? QStringLiteral("swiss") : QStringLiteral("roman"));
        w.writeAttribute(QStringLiteral("style:font-pitch"), QStringLiteral("variable"));
    }
    w.writeEndElement();
}

// Opens the XML and its root element and leaves the root open: the caller adds the content and
// closes it. The namespaces and the version are attributes of the root, so they must come before
// any child element.
void StartDocument(QXmlStreamWriter& w, const char* root) {
    w.writeStartDocument();
    w.writeStartElement(QString::fromLatin1(root));
    for (const auto& ns : Namespaces) w.writeAttribute(QString::fromLatin1(ns[0]), QString::fromLatin1(ns[1]));
    w.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
}

// The page and the standard paragraph: the protocol's paper, margins and
// text font.
QByteArray StylesXml(const TPreparedReport& r) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    StartDocument(w, "office:document-styles");
    WriteFontFaces(w);
    w.writeStartElement(QStringLiteral("office:styles"));
    w.writeStartElement(QStringLiteral("style:default-style"));
    w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    w.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
    // With no space above and below by default, the lines of the flow follow each other without
    // gaps of their own.
    w.writeAttribute(QStringLiteral("fo:margin-top"), Mm(0));
    w.writeAttribute(QStringLiteral("fo:margin-bottom"), Mm(0));
    const TFlowFont text = FlowFont(false);
    w.writeEmptyElement(QStringLiteral("style:text-properties"));
    w.writeAttribute(QStringLiteral("style:font-name"), text.Name);
    w.writeAttribute(QStringLiteral("fo:font-size"), Pt(text.Size));
    w.writeEndElement();
    // The common parent that TOdtBody::Paragraph names in its styles. It sets nothing itself, so
    // it takes the defaults written above.
    w.writeStartElement(QStringLiteral("style:style"));
    w.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Standard"));
    w.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
    w.writeAttribute(QStringLiteral("style:class"), QStringLiteral("text"));
    w.writeEndElement();
    w.writeEndElement();  // office:styles
    w.writeStartElement(QStringLiteral("office:automatic-styles"));
    w.writeStartElement(QStringLiteral("style:page-layout"));
    // The name ties this layout to the master page below, which refers to it; the two must change
    // together.
    w.writeAttribute(QStringLiteral("style:name"), QStringLiteral("pm1"));
    w.writeEmptyElement(QStringLiteral("style:page-layout-properties"));
    w.writeAttribute(QStringLiteral("fo:page-width"), Mm(r.PageWidth));
    w.writeAttribute(QStringLiteral("fo:page-height"), Mm(r.PageHeight));
    // The orientation follows from the sizes: 297 by 210 is landscape, while a square page counts
    // as portrait.
    w.writeAttribute(QStringLiteral("style:print-orientation"),
                     r.PageWidth > r.PageHeight ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("fo:margin-top"), Mm(r.MarginTop));
    w.writeAttribute(QStringLiteral("fo:margin-bottom"), Mm(r.MarginBottom));
    w.writeAttribute(QStringLiteral("fo:margin-left"), Mm(r.MarginLeft));
    w.writeAttribute(QStringLiteral("fo:margin-right"), Mm(r.MarginRight));
    w.writeEndElement();
    w.writeEndElement();  // office:automatic-styles
    w.writeStartElement(QStringLiteral("office:master-styles"));
    w.writeEmptyElement(QStringLiteral("style:master-page"));
    // This is the name that FirstOnPage puts on the first style of the body, which is how the text
    // comes to use this page layout.
    w.writeAttribute(QStringLiteral("style:name"), QStringLiteral("Standard"));
    w.writeAttribute(QStringLiteral("style:page-layout-name"), QStringLiteral("pm1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Writes the body of content.xml, asking the styles it uses.
class TOdtBody {
public:
    // Keeps references, so the report, the writer and the styles must outlive it. An object serves
    // for one run, because First and Tables carry its progress.
    TOdtBody(const TPreparedReport& r, QXmlStreamWriter& w, TStyles& styles) : R(r), W(w), Styles(styles) {}

    void Run() {
        // The index is moved inside the loop, as a table takes several lines at once. A line
        // outside a table with one piece becomes a paragraph, and one with no pieces an empty
        // paragraph, which keeps the blank line.
        for (size_t i = 0; i < R.Flow.size();) {
            const TFlowLine& l = R.Flow[i];
            if (!l.Table && l.Cells.size() <= 1) {
                W.writeStartElement(QStringLiteral("text:p"));
                W.writeAttribute(QStringLiteral("text:style-name"),
                                 Paragraph(false, l.Cells.empty() ? taLeft : l.Cells[0].Align,
                                           l.Cells.empty() ? 0 : l.Cells[0].X, FirstOnPage()));
                if (!l.Cells.empty()) Runs(l.Cells[0], false);
                W.writeEndElement();
                ++i;
                continue;
            }
            // The lines of one table, or one line of pieces side by side as
            // a table without borders across the page.
            size_t j = i + 1;
            // Neighbouring lines are joined while their TableId is the same, so two tables in a
            // row stay two. For a line outside a table j stays i + 1, and such a line is a table
            // of its own.
            if (l.Table)
                while (j < R.Flow.size() && R.Flow[j].Table && R.Flow[j].TableId == l.TableId) ++j;
            Table(i, j);
            // j is at least i + 1, so the loop moves on even when Table writes nothing.
            i = j;
        }
    }

private:
    const TPreparedReport& R;
    QXmlStreamWriter& W;
    TStyles& Styles;
    bool First = true;  // the first paragraph or table starts the page style
    // Numbers the table names. It starts from zero in each object, so both passes over the body
    // give the same names.
    int Tables = 0;

    // Gives the master page attribute to the first caller and an empty list afterwards. The
    // attribute enters the style's key, so the first paragraph or table gets a style of its own;
    // were it repeated later, a page break would come with it.
    TAttributes FirstOnPage() {
        if (!First) return {};
        First = false;
        return {{QStringLiteral("style:master-page-name"), QStringLiteral("Standard")}};
    }

    // Finds the style for an alignment, indent and font. The indent counts for left text alone and
    // from 0.5 mm up: 0.4 is dropped, 12 becomes a margin of "12.00mm". Centred and right text
    // take their place from the alignment.
    String Paragraph(bool table, TTextAlign align, double indent, TAttributes attributes = {}) {
        attributes.emplace_back(QStringLiteral("style:parent-style-name"), QStringLiteral("Standard"));
        TAttributes paragraph{{QStringLiteral("fo:text-align"), align == taCenter  ? QStringLiteral("center")
                                                                : align == taRight ? QStringLiteral("end")
                                                                                   : QStringLiteral("start")}};
        // A left text keeps its distance from the margin.
        if (align == taLeft && indent >= 0.5) paragraph.emplace_back(QStringLiteral("fo:margin-left"), Mm(indent));
        const TFlowFont font = FlowFont(table);
        return Styles.Get(QStringLiteral("paragraph"), QStringLiteral("P"), attributes,
                          {{QStringLiteral("style:paragraph-properties"), paragraph},
                           {QStringLiteral("style:text-properties"),
                            {{QStringLiteral("style:font-name"), font.Name}, {QStringLiteral("fo:font-size"), Pt(font.Size)}}}});
    }

    // An empty name means plain text that needs no style; Runs then writes the characters without
    // a span around them.
    String Span(bool bold, bool italic, bool subscript) {
        if (!bold && !italic && !subscript) return String();
        TAttributes text;
        if (bold) text.emplace_back(QStringLiteral("fo:font-weight"), QStringLiteral("bold"));
        if (italic) text.emplace_back(QStringLiteral("fo:font-style"), QStringLiteral("italic"));
        // Lowers the text as a subscript and shrinks it to 58 % of the font's size.
        if (subscript) text.emplace_back(QStringLiteral("style:text-position"), QStringLiteral("sub 58%"));
        return Styles.Get(QStringLiteral("text"), QStringLiteral("T"), {}, {{QStringLiteral("style:text-properties"), text}});
    }

    // Text as the document keeps it: blanks beyond one and at the start as
    // counted spaces, line breaks and tabs as their elements, other control
    // characters dropped.
    void Characters(const String& s, bool& atStart) {
        // Ordinary characters gather here and are written together; flush has to run before an
        // element is written, or the text would end up behind it.
        String plain;
        const auto flush = [&] {
            if (!plain.isEmpty()) W.writeCharacters(plain);
            plain.clear();
        };
        for (qsizetype i = 0; i < s.size();) {
            const char16_t u = s[i].unicode();
            if (u == u' ') {
                // A reader of the format folds a run of blanks into one, so the extra ones are
                // written as a count. Three blanks inside a text give one plain blank and text:s
                // with a count of 2; at the start of a line all three go into the count.
                qsizetype n = 1;
                while (i + n < s.size() && s[i + n] == u' ') ++n;
                i += n;
                if (!atStart) {
                    plain += u' ';
                    --n;
                }
                if (n > 0) {
                    flush();
                    W.writeEmptyElement(QStringLiteral("text:s"));
                    // Without the count attribute the element stands for one blank.
                    if (n > 1) W.writeAttribute(QStringLiteral("text:c"), QString::number(n));
                }
                atStart = false;
                continue;
            }
            ++i;
            if (u == u'\n' || u == u'\t') {
                flush();
                W.writeEmptyElement(u == u'\n' ? QStringLiteral("text:line-break") : QStringLiteral("text:tab"));
                // After a line break blanks are again at the start of a line and would be lost if
                // written plainly; after a tab they are not treated so.
                atStart = u == u'\n';
            } else if (u >= 0x20 && u != 0xFFFE && u != 0xFFFF) {
                // XML 1.0 does not allow the other control characters or U+FFFE and U+FFFF, and
                // one of them would make the whole file unreadable. The halves of a surrogate pair
                // both pass and stay side by side in the buffer.
                plain += QChar(u);
                atStart = false;
            }
        }
        flush();
    }

    // Writes the content of a cell into the paragraph the caller has opened: first the label, then
    // the runs in order. Text is bold if the run, the cell or the title row asks for it.
    void Runs(const TFlowCell& c, bool titleRow) {
        // One flag serves the whole paragraph, so a blank that opens a later run is not taken for
        // one at the start of the line.
        bool atStart = true;
        const auto run = [&](const String& text, bool bold, bool subscript) {
            const String style = Span(bold || c.Bold || titleRow, c.Italic, subscript);
            if (!style.isEmpty()) {
                W.writeStartElement(QStringLiteral("text:span"));
                W.writeAttribute(QStringLiteral("text:style-name"), style);
            }
            Characters(text, atStart);
            if (!style.isEmpty()) W.writeEndElement();
        };
        // The label is set in bold and parted from the text by a blank.
        if (!c.Label.isEmpty()) run(c.Label + u' ', true, false);
        for (const TRun& r : c.Runs) run(r.Text, r.Bold, r.Subscript);
    }

    // Writes the lines from up to but not including to as one table. All of them share one set of
    // column edges, and CellColumns then tells which of these columns a cell covers.
    void Table(size_t from, size_t to) {
        const bool framed = R.Flow[from].Table;
        const std::vector<double> edges =
            ColumnEdges(R, from, to, framed ? std::vector<double>{} : std::vector<double>{0.0, ContentWidth(R)});
        // A table needs two edges to have a column. Leaving here, before FirstOnPage is called,
        // keeps the page style for the next paragraph or table that is really written.
        if (edges.size() < 2) return;
        // Edges at 0, 30 and 80 mm make two columns, 30 and 50 mm wide.
        const int columns = int(edges.size()) - 1;
        TAttributes attributes = FirstOnPage();
        const String style = Styles.Get(
            QStringLiteral("table"), QStringLiteral("Table"), attributes,
            {{QStringLiteral("style:table-properties"),
              {{QStringLiteral("style:width"), Mm(edges.back() - edges.front())},
               {QStringLiteral("table:align"), QStringLiteral("left")},
               {QStringLiteral("fo:margin-left"), Mm(edges.front())},
               {QStringLiteral("table:border-model"), QStringLiteral("collapsing")}}}});
        W.writeStartElement(QStringLiteral("table:table"));
        // The name is counted apart from the style: two tables with equal properties share a style
        // but still need different names.
        W.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Table%1").arg(++Tables));
        W.writeAttribute(QStringLiteral("table:style-name"), style);
        // Columns of the same width share a style, since Get finds the one already made.
        for (int c = 0; c < columns; ++c) {
            W.writeEmptyElement(QStringLiteral("table:table-column"));
            W.writeAttribute(QStringLiteral("table:style-name"),
                             Styles.Get(QStringLiteral("table-column"), QStringLiteral("Column"), {},
                                        {{QStringLiteral("style:table-column-properties"),
                                          {{QStringLiteral("style:column-width"), Mm(edges[c + 1] - edges[c])}}}}));
        }
        // One style serves all the cells of the table. A framed table gets the borders and the
        // padding of the report's text objects; pieces side by side get neither, so that they look
        // like plain text.
        const String cellStyle = Styles.Get(
            QStringLiteral("table-cell"), QStringLiteral("Cell"), {},
            {{QStringLiteral("style:table-cell-properties"),
              framed ? TAttributes{{QStringLiteral("style:vertical-align"), QStringLiteral("middle")},
                                   {QStringLiteral("fo:padding-left"), Mm(TTextObject::FramePadX)},
                                   {QStringLiteral("fo:padding-right"), Mm(TTextObject::FramePadX)},
                                   {QStringLiteral("fo:padding-top"), Mm(TTextObject::FramePadY)},
                                   {QStringLiteral("fo:padding-bottom"), Mm(TTextObject::FramePadY)},
                                   {QStringLiteral("fo:border"), QStringLiteral("0.2mm solid #000000")}}
                     : TAttributes{{QStringLiteral("fo:padding"), Mm(0)}, {QStringLiteral("fo:border"), QStringLiteral("none")}}}});
        // The title rows are the table's header: repeated on every page the
        // table runs over, as the preview repeats them.
        size_t k = from;
        // Title rows at the top alone go into the header. One that comes later is written by the
        // second loop as an ordinary row, though Row still sets it in bold.
        if (framed && R.Flow[k].TitleRow) {
            W.writeStartElement(QStringLiteral("table:table-header-rows"));
            for (; k < to && R.Flow[k].TitleRow; ++k) Row(R.Flow[k], CellColumns(R.Flow[k], edges), columns, cellStyle);
            W.writeEndElement();
        }
        // Goes on from where the header stopped; if all the rows were title rows, nothing is left
        // to do.
        for (; k < to; ++k) Row(R.Flow[k], CellColumns(R.Flow[k], edges), columns, cellStyle);
        W.writeEndElement();
    }

    // Writes a row so that its elements account for all the columns. spans holds the first and
    // last column of each cell, both included, and must have an entry for each of l.Cells.
    void Row(const TFlowLine& l, const std::vector<std::pair<int, int>>& spans, int columns, const String& cellStyle) {
        W.writeStartElement(QStringLiteral("table:table-row"));
        int column = 0;
        // Gaps take the same style as the cells, so a framed table keeps its lines there.
        const auto emptyCell = [&] {
            W.writeEmptyElement(QStringLiteral("table:table-cell"));
            W.writeAttribute(QStringLiteral("table:style-name"), cellStyle);
        };
        for (size_t i = 0; i < l.Cells.size(); ++i) {
            const TFlowCell& c = l.Cells[i];
            // The span is fitted to the room left: it may not start before the first free column
            // nor end past the last one. With 4 columns, 2 of them filled, a span of 1 to 5
            // becomes 2 to 3.
            const int a = std::max(spans[i].first, column);
            const int b = std::min(std::max(spans[i].second, a), columns - 1);
            // The row is full, so the remaining cells have no place and are not written.
            if (a >= columns) break;
            for (; column < a; ++column) emptyCell();
            // A row span of zero marks a place taken by a cell from a row above. The format wants
            // a covered cell there, and the text of this one is not written.
            if (l.Table && c.RowSpan == 0) {
                W.writeEmptyElement(QStringLiteral("table:covered-table-cell"));
            } else {
                W.writeStartElement(QStringLiteral("table:table-cell"));
                W.writeAttribute(QStringLiteral("table:style-name"), cellStyle);
                // Columns 1 to 3 give a span of 3, and the loop below adds the two covered cells
                // that go with it.
                if (b > a) W.writeAttribute(QStringLiteral("table:number-columns-spanned"), QString::number(b - a + 1));
                if (l.Table && c.RowSpan > 1)
                    W.writeAttribute(QStringLiteral("table:number-rows-spanned"), QString::number(c.RowSpan));
                W.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
                W.writeStartElement(QStringLiteral("text:p"));
                // No indent is passed, because the column already sets the position.
                W.writeAttribute(QStringLiteral("text:style-name"), Paragraph(l.Table, c.Align, 0));
                Runs(c, l.TitleRow);
                W.writeEndElement();
                W.writeEndElement();
            }
            // A spanning cell must be followed by a covered cell for each further column it takes,
            // or the cells after it would shift.
            for (int k = a + 1; k <= b; ++k) W.writeEmptyElement(QStringLiteral("table:covered-table-cell"));
            column = b + 1;
        }
        // Fills the row up to the table's width when its cells end early.
        for (; column < columns; ++column) emptyCell();
        W.writeEndElement();
    }
};

QByteArray ContentXml(const TPreparedReport& r) {
    // The styles come before the body that names them: a first pass of the
    // body makes them, the second finds them made under the same names.
    TStyles styles;
    {
        // The text of the first pass is thrown away; its purpose is to fill styles.
        QByteArray scratch;
        QXmlStreamWriter w(&scratch);
        TOdtBody(r, w, styles).Run();
    }
    QByteArray out;
    QXmlStreamWriter w(&out);
    StartDocument(w, "office:document-content");
    WriteFontFaces(w);
    w.writeStartElement(QStringLiteral("office:automatic-styles"));
    styles.Write(w);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("office:body"));
    w.writeStartElement(QStringLiteral("office:text"));
    // A new object, so that the first paragraph and the table numbers start over and the requests
    // match those of the first pass. A style asked for here alone would be missing from the list
    // written above.
    TOdtBody(r, w, styles).Run();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Lists the parts of the package with their types. The paths must match the names under which
// OdtOf adds them.
QByteArray ManifestXml() {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("manifest:manifest"));
    w.writeAttribute(QStringLiteral("xmlns:manifest"), QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"));
    w.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
    const auto entry = [&](const char* path, const char* type) {
        w.writeEmptyElement(QStringLiteral("manifest:file-entry"));
        w.writeAttribute(QStringLiteral("manifest:full-path"), QString::fromLatin1(path));
        // The entry "/" stands for the document as a whole and is the one that carries the
        // version.
        if (path[0] == '/') w.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
        w.writeAttribute(QStringLiteral("manifest:media-type"), QString::fromLatin1(type));
    };
    entry("/", "application/vnd.oasis.opendocument.text");
    entry("content.xml", "text/xml");
    entry("styles.xml", "text/xml");
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Puts the package together. The media type has to be added first and stored, and a further member
// would also need its entry in ManifestXml.
QByteArray OdtOf(const TPreparedReport& r) {
    TZipPackage zip;
    zip.Add("mimetype", "application/vnd.oasis.opendocument.text", false);
    zip.Add("content.xml", ContentXml(r), true);
    zip.Add("styles.xml", StylesXml(r), true);
    zip.Add("META-INF/manifest.xml", ManifestXml(), true);
    return zip.Finish();
}

}  // namespace

// The whole document is built in memory before the file is touched, so a failure while building it
// leaves the target as it was.
void ExportOdt(const TPreparedReport& r, const String& fileName) { WriteFileBytes(fileName, OdtOf(r)); }

}  // namespace report
