#pragma once
// Reading PDF files back with poppler's command-line tools.

#include "gridext/PrntsLx.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QImage>

#include <vector>

// The page count pdfinfo reports, -1 when it cannot read the file.
inline int PdfPageCount(const QString& File) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {File});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of one page (1-based) as pdftotext lays it out.
inline QString PdfPageText(const QString& File, int Page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(Page), QStringLiteral("-l"),
                                          QString::number(Page), File, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A printer that writes "print.pdf" in a temporary folder, the current
// printer while it lives.
struct TPdfPrinter {
    TPdfPrinter() : Use(&Printer) { Printer.SetOutputFileName(File); }
    TTempFolder Dir;
    String File = Dir.File(QStringLiteral("print.pdf"));
    TPrinter Printer;
    TCurrentPrinterScope Use;
};

// The fonts pdffonts lists for a file, without their subset prefixes
// ("ABCDEF+LiberationSerif" gives "LiberationSerif").
inline QStringList PdfFontNames(const QString& File) {
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {File});
    QStringList names;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return names;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Two heading lines, then one font a line, its name first.
    for (int i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (name.isEmpty()) continue;
        if (name.size() > 7 && name.at(6) == QLatin1Char('+')) name = name.mid(7);
        if (!names.contains(name)) names << name;
    }
    return names;
}

// A word of a page with its box in points, as pdftotext -bbox gives it.
struct TPdfWord {
    QString Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

inline std::vector<TPdfWord> PdfWords(const QString& File, int Page) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(Page),
                                          QStringLiteral("-l"), QString::number(Page), File, QStringLiteral("-")});
    std::vector<TPdfWord> words;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return words;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        TPdfWord w;
        w.XMin = m.captured(1).toDouble();
        w.YMin = m.captured(2).toDouble();
        w.XMax = m.captured(3).toDouble();
        w.YMax = m.captured(4).toDouble();
        w.Text = m.captured(5);
        words.push_back(w);
    }
    return words;
}

// The first word of that text, or nullptr.
inline const TPdfWord* FindPdfWord(const std::vector<TPdfWord>& Words, const QString& Text) {
    for (const TPdfWord& w : Words)
        if (w.Text == Text) return &w;
    return nullptr;
}

// A page of a PDF rendered by poppler at Dpi.
inline QImage PdfPagePicture(const QString& File, int Page, int Dpi) {
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"),
                                         QString::number(Page), QStringLiteral("-l"), QString::number(Page),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), File,
                                         dir.filePath(QStringLiteral("page"))});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QImage();
    return QImage(dir.filePath(QStringLiteral("page.png")));
}
