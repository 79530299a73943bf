// The exports written from the prepared report's flow: XLSX, HTML and RTF
// (the ODT has a file of its own); and the writing of every file under a
// temporary name.
#include "platform/report/ReportFlow.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportText.h"
#include "platform/report/xlsx/XlsxSheet.h"

#include "platform/core/Modules.h"
#include "platform/core/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>


#include <algorithm>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <sys/stat.h>
#include <map>
#include <set>

namespace report {

// ------------------------------------------------------------ atomic write

void WriteFileAtomically(const String& fileName, const std::function<void(const String& tempName)>& write) {
    const QFileInfo target(fileName);
    auto fail = [&](const String& reason) {
        throw Exception(QStringLiteral("Не удалось сохранить файл «%1»:\n%2").arg(QDir::toNativeSeparators(fileName), reason));
    };
    if (target.isDir()) fail(QStringLiteral("это папка."));
    if (!target.absoluteDir().exists()) fail(QStringLiteral("папка не существует."));
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    temp.setAutoRemove(false);
    if (!temp.open()) fail(QStringLiteral("нет доступа к папке для записи."));
    const String tempName = temp.fileName();
    temp.close();
    try {
        write(tempName);
        if (QFileInfo(tempName).size() == 0) fail(QStringLiteral("файл не записан."));
        // The temporary file is private; the export gets the mode a new file
        // of the user would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(QFile::encodeName(tempName).constData(), 0666 & ~mask);
        if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
            fail(QStringLiteral("файл занят или недоступен для записи."));
    } catch (const Exception& e) {
        QFile::remove(tempName);
        if (e.Message().startsWith(QStringLiteral("Не удалось сохранить файл"))) throw;
        fail(e.Message());
    } catch (...) {
        QFile::remove(tempName);
        throw;
    }
}

void WriteFileBytes(const String& fileName, const QByteArray& bytes) {
    WriteFileAtomically(fileName, [&](const String& temp) {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) < 0 || !f.flush())
            throw Exception(f.errorString());
        f.close();
    });
}

String ExportExtension(TExportFormat f) {
    switch (f) {
        case efPdf: return QStringLiteral(".pdf");
        case efXlsx: return QStringLiteral(".xlsx");
        case efOdt: return QStringLiteral(".odt");
        case efRtf: return QStringLiteral(".rtf");
        case efHtml: return QStringLiteral(".html");
    }
    return String();
}

void Export(const TPreparedReport& r, TExportFormat f, const String& fileName, const String& title) {
    switch (f) {
        case efPdf: ExportPdf(r, fileName, title); break;
        case efXlsx: ExportXlsx(r, fileName); break;
        case efOdt: ExportOdt(r, fileName); break;
        case efRtf: ExportRtf(r, fileName); break;
        case efHtml: ExportHtml(r, fileName, title); break;
    }
}

double ContentWidth(const TPreparedReport& r) { return r.PageWidth - r.MarginLeft - r.MarginRight; }

std::vector<double> ColumnEdges(const TPreparedReport& r, size_t from, size_t to, const std::vector<double>& outer) {
    std::set<double> raw(outer.begin(), outer.end());
    for (size_t i = from; i < to && i < r.Flow.size(); ++i) {
        const TFlowLine& l = r.Flow[i];
        for (const TFlowCell& c : l.Cells) {
            raw.insert(std::round(c.X * 2) / 2);
            if (l.Table) raw.insert(std::round((c.X + c.W) * 2) / 2);
        }
    }
    std::vector<double> edges;
    for (double e : raw)
        if (edges.empty() || e - edges.back() >= 2) edges.push_back(e);
    return edges;
}

namespace {

int ColumnAt(const std::vector<double>& edges, double x) {
    int c = 0;
    for (int i = 0; i < int(edges.size()); ++i)
        if (edges[i] <= x + 1.0) c = i;
    return c;
}

}  // namespace

std::vector<std::pair<int, int>> CellColumns(const TFlowLine& l, const std::vector<double>& edges) {
    const int last = int(edges.size()) - 2;
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < l.Cells.size(); ++i) {
        const TFlowCell& c = l.Cells[i];
        int a = std::min(ColumnAt(edges, c.X), last);
        int b;
        if (l.Table)
            b = std::max(a, std::min(last, ColumnAt(edges, c.X + c.W) - 1));
        else if (l.Cells.size() == 1)
            a = 0, b = last;
        else
            b = i + 1 < l.Cells.size() ? std::max(a, ColumnAt(edges, l.Cells[i + 1].X) - 1) : last;
        out.emplace_back(a, b);
    }
    return out;
}

String CellText(const TFlowCell& c) { return c.Label.isEmpty() ? c.Text : c.Label + u' ' + c.Text; }

TFlowFont FlowFont(bool table) {
    return table ? TFlowFont{QStringLiteral("Arial"), 10} : TFlowFont{QStringLiteral("Times New Roman"), 11};
}

// ------------------------------------------------------------ XLSX

namespace {

// The spreadsheet library formats its numbers (cell values, widths, heights,
// margins) with the C library, which follows the desktop's locale: a Russian
// desktop would write "0,019983", which a spreadsheet program misreads. The
// whole workbook is made with this thread's numbers in the C locale.
class TCNumbersScope {
public:
    TCNumbersScope() {
        const locale_t base = duplocale(LC_GLOBAL_LOCALE);
        FLocale = base ? newlocale(LC_NUMERIC_MASK, "C", base) : nullptr;
        if (!FLocale && base) freelocale(base);
        if (FLocale) FSaved = uselocale(FLocale);
    }
    ~TCNumbersScope() {
        if (!FLocale) return;
        uselocale(FSaved);
        freelocale(FLocale);
    }
    TCNumbersScope(const TCNumbersScope&) = delete;
    TCNumbersScope& operator=(const TCNumbersScope&) = delete;

private:
    locale_t FLocale = nullptr;
    locale_t FSaved = nullptr;
};

}  // namespace

namespace {

// The width (in the sheet's characters) of a column of at most that many
// millimetres: a column of w characters is w × 7 + 5 whole pixels at 96
// dots per inch (7 the digit width of the sheet's standard font; below one
// character w × 12), so the columns are given whole pixels, cut, never
// rounded up.
double XlsxColumnWidth(double mm) {
    const double px = std::floor(mm / 25.4 * 96 + 1e-9);
    return px >= 12 ? (px - 5) / 7 : px / 12;
}

// The writer library, loaded on the first XLSX export and kept.
xlsx::TWriteFunction XlsxWriter() {
    static const auto write = reinterpret_cast<xlsx::TWriteFunction>(
        ModuleSymbol("libcomparison_xlsx.so", COMPARISON_XLSX_BUILT, COMPARISON_XLSX_WRITE_SYMBOL));
    return write;
}

}  // namespace

void ExportXlsx(const TPreparedReport& r, const String& fileName) {
    const xlsx::TWriteFunction write = XlsxWriter();
    if (!write) throw Exception(QStringLiteral("Не удалось создать книгу XLSX: не найдена библиотека libcomparison_xlsx.so."));
    // Printed from the spreadsheet as from the preview: A4 the same way
    // round, the same margins.
    xlsx::TSheet sheet;
    sheet.Name = "Протокол";
    const TFlowFont textFont = FlowFont(false);
    sheet.FontName = textFont.Name.toStdString();
    sheet.FontSize = textFont.Size;
    sheet.Paper = 9;
    sheet.Landscape = r.PageWidth > r.PageHeight;
    sheet.MarginLeft = r.MarginLeft / 25.4;
    sheet.MarginRight = r.MarginRight / 25.4;
    sheet.MarginTop = r.MarginTop / 25.4;
    sheet.MarginBottom = r.MarginBottom / 25.4;
    // The columns take the printable width and no more, and the sheet is
    // fitted to one page across: a spreadsheet program that measures the
    // columns with other digits than the standard font's 7 pixels (another
    // font in its place) still prints the protocol on one page wide.
    const std::vector<double> edges = ColumnEdges(r, 0, r.Flow.size(), {0.0, ContentWidth(r)});
    for (size_t i = 0; i + 1 < edges.size(); ++i) sheet.ColumnWidths.push_back(XlsxColumnWidth(edges[i + 1] - edges[i]));
    sheet.FitToPageWidth = true;
    // One format per style and number format.
    std::map<std::pair<int, String>, int> formats;
    auto formatOf = [&](bool table, bool bold, bool italic, TTextAlign a, bool wrap, const String& number) {
        const int key = int(table) | int(bold) << 1 | int(italic) << 2 | int(a) << 3 | int(wrap) << 5;
        const auto [at, made] = formats.try_emplace({key, number}, int(sheet.Formats.size()));
        if (made) {
            xlsx::TFormat f;
            f.Table = table;
            const TFlowFont font = FlowFont(table);
            f.FontName = font.Name.toStdString();
            f.FontSize = font.Size;
            f.Bold = bold;
            f.Italic = italic;
            f.Align = a == taCenter ? 1 : a == taRight ? 2 : 0;
            f.Wrap = wrap;
            f.NumberFormat = number.toStdString();
            sheet.Formats.push_back(std::move(f));
        }
        return at->second;
    };
    TTextMeasure measure(textFont.Name, textFont.Size, false, false);
    unsigned row = 0;
    for (const TFlowLine& l : r.Flow) {
        const auto cols = CellColumns(l, edges);
        int lines = 1;
        for (size_t i = 0; i < l.Cells.size(); ++i) {
            const TFlowCell& c = l.Cells[i];
            if (l.Table && c.RowSpan == 0) continue;
            const String text = CellText(c);
            const bool wrap = text.contains(u'\n') || !l.Table;
            xlsx::TCell cell;
            cell.Format = formatOf(l.Table, c.Bold || l.TitleRow, c.Italic, c.Align, wrap, c.IsNumber ? c.NumberFormat : String());
            const auto [a, b] = cols[i];
            cell.Row = row;
            cell.FirstCol = static_cast<unsigned short>(a);
            cell.LastCol = static_cast<unsigned short>(b);
            cell.Rows = unsigned(l.Table ? std::max(1, c.RowSpan) : 1);
            cell.IsNumber = c.IsNumber;
            if (c.IsNumber) cell.Number = c.Number;
            else cell.Text = text.toStdString();
            sheet.Cells.push_back(std::move(cell));
            // Merged cells do not grow by themselves: give the row the
            // lines its text needs.
            const double width = edges[b + 1] - edges[a];
            int need = int(text.count(u'\n')) + 1;
            if (!l.Table) need = std::max(need, int(std::ceil(measure.Width(text) / std::max(10.0, width - 2))));
            lines = std::max(lines, need);
        }
        if (lines > 1) sheet.RowHeights.emplace_back(row, 15.0 * lines);
        // The title rows of the first table are printed again on every
        // page it runs over, as the preview repeats them (a sheet has
        // one such range).
        if (l.Table && l.TitleRow && (sheet.RepeatFirstRow < 0 || sheet.RepeatLastRow + 1 == int(row))) {
            if (sheet.RepeatFirstRow < 0) sheet.RepeatFirstRow = int(row);
            sheet.RepeatLastRow = int(row);
        }
        ++row;
    }
    WriteFileAtomically(fileName, [&](const String& temp) {
        const TCNumbersScope numbers;
        const int failed = write(sheet, QFile::encodeName(temp).constData());
        if (failed == 1) throw Exception(QStringLiteral("Не удалось создать книгу XLSX."));
        if (failed) throw Exception(QStringLiteral("Не удалось записать книгу XLSX."));
    });
}

// ------------------------------------------------------------ HTML

namespace {

QTextCharFormat CharFormat(const TFlowCell& c, const TRun& run, bool titleRow, bool table) {
    QTextCharFormat f;
    // The documents name the fonts as the protocol does; our own metric
    // twins follow for machines without them.
    const TFlowFont font = FlowFont(table);
    f.setFontFamilies({font.Name, ReportFontFamily(font.Name)});
    f.setFontPointSize(font.Size);
    f.setFontWeight(c.Bold || run.Bold || titleRow ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.Italic);
    if (run.Subscript) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
}

Qt::Alignment AlignOf(TTextAlign a) {
    return a == taCenter ? Qt::AlignHCenter : a == taRight ? Qt::AlignRight : Qt::AlignLeft;
}

void InsertCell(QTextCursor& cur, const TFlowCell& c, bool titleRow, bool table) {
    if (!c.Label.isEmpty()) {
        TRun label{c.Label + u' ', false, true};
        cur.insertText(label.Text, CharFormat(c, label, titleRow, table));
    }
    for (const TRun& run : c.Runs) cur.insertText(run.Text, CharFormat(c, run, titleRow, table));
}

void BuildDocument(const TPreparedReport& r, QTextDocument& doc) {
    doc.setDocumentMargin(0);
    QTextCursor cur(&doc);
    const double width = ContentWidth(r);
    // The cursor stands in a block no line has taken: the document's first
    // one, or the one a table always leaves after itself. A line takes it
    // there; anywhere else a block of its own would be an empty line the
    // protocol does not have, and a table needs none before it.
    bool freeBlock = true;
    for (size_t i = 0; i < r.Flow.size();) {
        const TFlowLine& l = r.Flow[i];
        if (!l.Table && l.Cells.size() <= 1) {
            QTextBlockFormat bf;
            bf.setAlignment(l.Cells.empty() ? Qt::AlignLeft : AlignOf(l.Cells[0].Align));
            if (freeBlock)
                cur.setBlockFormat(bf);
            else
                cur.insertBlock(bf);
            freeBlock = false;
            if (!l.Cells.empty()) InsertCell(cur, l.Cells[0], false, false);
            ++i;
            continue;
        }
        // A run of table lines of one table, or one line of pieces side by side.
        size_t j = i + 1;
        if (l.Table)
            while (j < r.Flow.size() && r.Flow[j].Table && r.Flow[j].TableId == l.TableId) ++j;
        int cols = 0;
        for (size_t k = i; k < j; ++k) cols = std::max(cols, int(r.Flow[k].Cells.size()));
        QTextTableFormat tf;
        tf.setBorder(l.Table ? 1 : 0);
        tf.setBorderBrush(Qt::black);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(l.Table ? 3 : 1);
        QList<QTextLength> widths;
        for (const TFlowCell& c : r.Flow[i].Cells) {
            double w = c.W;
            if (!l.Table) w = (&c == &r.Flow[i].Cells.back() ? width : (&c + 1)->X) - c.X;
            widths << QTextLength(QTextLength::PercentageLength, 100.0 * w / width);
        }
        tf.setColumnWidthConstraints(widths);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, l.Table ? std::min(100.0, 100.0 * (r.Flow[i].Cells.back().X + r.Flow[i].Cells.back().W - r.Flow[i].Cells.front().X) / width) : 100));
        tf.setAlignment(Qt::AlignHCenter);
        // The title rows head the table: a browser prints them again on
        // every page the table runs over.
        int titleRows = 0;
        while (l.Table && i + titleRows < j && r.Flow[i + titleRows].TitleRow) ++titleRows;
        tf.setHeaderRowCount(titleRows);
        QTextTable* table = cur.insertTable(int(j - i), cols, tf);
        for (size_t k = i; k < j; ++k) {
            const TFlowLine& line = r.Flow[k];
            for (int c = 0; c < int(line.Cells.size()); ++c) {
                const TFlowCell& cell = line.Cells[c];
                if (line.Table && cell.RowSpan == 0) continue;
                QTextTableCell tc = table->cellAt(int(k - i), c);
                QTextCursor cc = tc.firstCursorPosition();
                QTextBlockFormat bf;
                bf.setAlignment(AlignOf(cell.Align));
                cc.setBlockFormat(bf);
                InsertCell(cc, cell, line.TitleRow, line.Table);
                if (line.Table && cell.RowSpan > 1) table->mergeCells(int(k - i), c, cell.RowSpan, 1);
            }
        }
        cur = table->lastCursorPosition();
        cur.movePosition(QTextCursor::NextBlock);
        freeBlock = true;
        i = j;
    }
}

}  // namespace

void ExportHtml(const TPreparedReport& r, const String& fileName, const String& title) {
    QTextDocument doc;
    BuildDocument(r, doc);
    doc.setMetaInformation(QTextDocument::DocumentTitle, title);
    WriteFileBytes(fileName, doc.toHtml().toUtf8());
}

// ------------------------------------------------------------ RTF

namespace {

void RtfText(QByteArray& out, const String& s) {
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // Other control characters have no place in a protocol.
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(short(u))) + '?';
        }
    }
}

void RtfCell(QByteArray& out, const TFlowCell& c, bool titleRow) {
    if (!c.Label.isEmpty()) {
        out += "{\\b ";
        RtfText(out, c.Label + u' ');
        out += '}';
    }
    for (const TRun& run : c.Runs) {
        out += '{';
        QByteArray flags;
        if (c.Bold || run.Bold || titleRow) flags += "\\b";
        if (c.Italic) flags += "\\i";
        if (run.Subscript) flags += "\\sub";
        // The blank ends the last control word; without one it would be text.
        if (!flags.isEmpty()) out += flags + ' ';
        RtfText(out, run.Text);
        out += '}';
    }
}

const char* RtfAlign(TTextAlign a) { return a == taCenter ? "\\qc" : a == taRight ? "\\qr" : "\\ql"; }

int Twips(double mm) { return int(std::lround(mm * 1440 / 25.4)); }

}  // namespace

QByteArray RtfOf(const TPreparedReport& r) {
    QByteArray out;
    out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n";
    out += "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}\n";
    out += "\\paperw" + QByteArray::number(Twips(r.PageWidth)) + "\\paperh" + QByteArray::number(Twips(r.PageHeight));
    out += "\\margl" + QByteArray::number(Twips(r.MarginLeft)) + "\\margr" + QByteArray::number(Twips(r.MarginRight));
    out += "\\margt" + QByteArray::number(Twips(r.MarginTop)) + "\\margb" + QByteArray::number(Twips(r.MarginBottom)) + '\n';
    const double width = ContentWidth(r);
    for (const TFlowLine& l : r.Flow) {
        if (!l.Table && l.Cells.size() <= 1) {
            out += "\\pard\\plain\\f0\\fs22";
            out += l.Cells.empty() ? "\\ql" : RtfAlign(l.Cells[0].Align);
            out += ' ';
            if (!l.Cells.empty()) RtfCell(out, l.Cells[0], false);
            out += "\\par\n";
            continue;
        }
        // A table row, or pieces side by side as a row without borders;
        // a title row is the table's header, repeated on every page.
        out += "\\trowd\\trgaph60";
        if (l.Table && l.TitleRow) out += "\\trhdr";
        for (size_t i = 0; i < l.Cells.size(); ++i) {
            const TFlowCell& c = l.Cells[i];
            if (l.Table) {
                out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                if (c.RowSpan > 1) out += "\\clvmgf";
                if (c.RowSpan == 0) out += "\\clvmrg";
            }
            const double right = l.Table ? c.X + c.W : (i + 1 < l.Cells.size() ? l.Cells[i + 1].X : width);
            out += "\\cellx" + QByteArray::number(Twips(right));
        }
        out += '\n';
        for (const TFlowCell& c : l.Cells) {
            out += "\\pard\\intbl\\plain";
            out += l.Table ? "\\f1\\fs20" : "\\f0\\fs22";
            out += RtfAlign(c.Align);
            out += ' ';
            if (!(l.Table && c.RowSpan == 0)) RtfCell(out, c, l.TitleRow);
            out += "\\cell\n";
        }
        out += "\\row\n";
    }
    out += "}\n";
    return out;
}

void ExportRtf(const TPreparedReport& r, const String& fileName) { WriteFileBytes(fileName, RtfOf(r)); }

}  // namespace report
