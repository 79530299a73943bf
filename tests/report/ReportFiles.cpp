#include "tests/report/ReportFiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {
QByteArray Run(const String& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QByteArray();
    return p.readAllStandardOutput();
}
}  // namespace

String PdfText(const String& fileName) {
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")}));
}

QByteArray ZipMember(const String& fileName, const String& member) {
    return Run(QStringLiteral("unzip"), {QStringLiteral("-p"), fileName, member});
}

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
            if (--depth < 0) ok = false;
        } else if (c == '\\') {
            if (i + 1 >= rtf.size()) {
                ok = false;
                break;
            }
            const char n = rtf[i + 1];
            if (n == '\\' || n == '{' || n == '}') {
                out += QChar(n);
                ++i;
                continue;
            }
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
            if (k < rtf.size() && rtf[k] == ' ') ++k;
            if (word == "u") {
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
    if (depth != 0) ok = false;
    return out;
}

std::vector<TSheetCell> SheetCells(const String& fileName, String& error) {
    error.clear();
    // The shared strings, in their order.
    std::vector<String> strings;
    {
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
                current += x.readElementText();
            }
        }
    }
    // A number as the file format writes it: digits with a point, an
    // optional exponent; never the desktop's decimal comma.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?$"));
    std::vector<TSheetCell> cells;
    const QByteArray sheet = ZipMember(fileName, QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet.isEmpty()) error = QStringLiteral("no sheet");
    QXmlStreamReader x(sheet);
    TSheetCell cell;
    String type;
    bool inCell = false;
    while (!x.atEnd() && error.isEmpty()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            cell = TSheetCell();
            cell.Ref = x.attributes().value(QLatin1String("r")).toString();
            static const QRegularExpression ref(QStringLiteral("^[A-Z]+(\\d+)$"));
            const auto m = ref.match(cell.Ref);
            cell.Row = m.hasMatch() ? m.captured(1).toInt() : 0;
            type = x.attributes().value(QLatin1String("t")).toString();
            inCell = true;
        } else if (inCell && x.isStartElement() && x.name() == QLatin1String("v")) {
            const String v = x.readElementText();
            if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                cell.Number = v.toDouble(&ok);
                if (!number.match(v).hasMatch() || !ok) error = cell.Ref + QStringLiteral(": «") + v + QStringLiteral("» is no number");
                cell.IsNumber = true;
            } else if (type == QLatin1String("s")) {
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
            cells.push_back(cell);
        }
    }
    if (error.isEmpty() && x.hasError()) error = x.errorString();
    return cells;
}
