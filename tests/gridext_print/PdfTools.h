#pragma once
// Reading PDF files back with poppler's command-line tools.

#include "gridext/PrntsLx.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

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
