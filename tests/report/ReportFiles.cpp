#include "tests/report/ReportFiles.h"

#include <QProcess>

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
