// Exports written to real files and read back with other programs' tools,
// printing onto a PDF printer, and the temporary-file writing.

#include "platform/gfx/PrintSupport.h"
#include "platform/report/ReportOutput.h"

#include "platform/core/SysUtils.h"
#include "tests/report/ReportFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

using namespace report;

namespace {

// A small protocol-like report: a title, a label over a growing memo, a
// framed table with a title row, a subscript and Greek letters.
class ReportExport : public ::testing::Test {
protected:
    TRussianProfile Ru;
    TTempFolder Dir;
    TReportDataSet Data;
    TReport R;

    void SetUp() override {
        Data.Fields = {QStringLiteral("num"), QStringLiteral("U20")};
        for (int i = 1; i <= 3; ++i) Data.AddRow({Variant(i), Variant(0.01 * i + 0.000123)});
        TBand& t = R.AddBand(QStringLiteral("Title"), bkTitle, 20);
        TTextObject& head = t.Add(QStringLiteral("Head"), 0, 0, 190, 6, QStringLiteral("Протокол № [numb]"));
        head.Bold = true;
        head.Align = report::taCenter;
        TTextObject& means = t.Add(QStringLiteral("Means"), 0, 7, 190, 6, QStringLiteral("[means]"));
        means.Label = QStringLiteral("Средства поверки:");
        means.WordWrap = means.Stretch = true;
        t.Add(QStringLiteral("Left"), 0, 14, 95, 5, QStringLiteral("α=1,5ppm/°C"));
        t.Add(QStringLiteral("Right"), 95, 14, 95, 5, QStringLiteral("β=-0,5ppm/°C"));
        TBand& h = R.AddBand(QStringLiteral("Header1"), bkHeader, 8);
        for (auto [name, x, text] : {std::tuple{"HN", 0.0, "№"}, std::tuple{"HZ", 20.0, "Разность ΔZ {a\\b}"}}) {
            TTextObject& o = h.Add(QString::fromLatin1(name), x, 0, x ? 80 : 20, 8, QString::fromUtf8(text));
            o.Frame = o.Bold = true;
            o.FontName = QStringLiteral("Arial");
        }
        TBand& d = R.AddBand(QStringLiteral("MasterData1"), bkMasterData, 5);
        d.DataSet = &Data;
        d.Add(QStringLiteral("DN"), 0, 0, 20, 5, QStringLiteral("[num]")).Frame = true;
        TTextObject& z = d.Add(QStringLiteral("DZ"), 20, 0, 80, 5, QStringLiteral("[U20]%"));
        z.Frame = true;
        z.DisplayFormat = QStringLiteral("%2.5f");
        TBand& s = R.AddBand(QStringLiteral("Summary"), bkSummary, 8);
        TTextObject& dk = s.Add(QStringLiteral("Dk"), 0, 2, 80, 5, String());
        dk.Runs = {{QStringLiteral("δ")}, {QStringLiteral("к"), true}, {QStringLiteral("=0,000042%")}};
        R.SetVariable(QStringLiteral("numb"), QStringLiteral("12"));
        R.SetVariable(QStringLiteral("means"), String(36, u' ') + QStringLiteral("мост Р3009 №123"));
        R.Prepare();
    }
    String File(const char* name) const { return Dir.File(QString::fromUtf8(name)); }
};

String Squeezed(String s) { return s.simplified(); }

TEST_F(ReportExport, PdfHoldsTheTextsAndNumbers) {
    const String f = File("Протокол №12 от 12.05.2023.pdf");
    ExportPdf(R.Prepared(), f);
    const String text = Squeezed(PdfText(f));
    ASSERT_FALSE(text.isEmpty()) << "pdftotext failed";
    for (const char* s : {"Протокол № 12", "Средства поверки: мост Р3009 №123", "α=1,5ppm/°C", "β=-0,5ppm/°C",
                          "Разность ΔZ {a\\b}", "0,01012%", "0,03012%", "=0,000042%"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

TEST_F(ReportExport, PrinterGetsEveryPage) {
    const std::unique_ptr<TPlatformPrinter> printer = PrintSupport().NewPrinter();
    const String f = File("printed.pdf");
    printer->SetOutputFileName(f);
    PrintReport(R.Prepared(), *printer);
    EXPECT_TRUE(Squeezed(PdfText(f)).contains(QStringLiteral("0,02012%")));
}

TEST_F(ReportExport, XlsxCellsAndMergedLines) {
    const String f = File("p.xlsx");
    ExportXlsx(R.Prepared(), f);
    const String strings = QString::fromUtf8(ZipMember(f, QStringLiteral("xl/sharedStrings.xml")));
    const String sheet = QString::fromUtf8(ZipMember(f, QStringLiteral("xl/worksheets/sheet1.xml")));
    ASSERT_FALSE(sheet.isEmpty());
    for (const char* s : {"Протокол № 12", "Средства поверки: мост Р3009 №123", "Разность ΔZ {a\\b}"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    // The readings are numbers, shown with the printed digits and sign.
    EXPECT_FALSE(strings.contains(QStringLiteral("0,01012%")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>0.010123</v>"))) << sheet.toStdString();
    const String styles = QString::fromUtf8(ZipMember(f, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00000&quot;%&quot;\""))) << styles.toStdString();
    // The title line spans the width; the table's cells are cells of their own.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCells"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\""))) << sheet.toStdString();
    // The row numbers: the title row, then three readings with their num as numbers.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>3</v>"))) << sheet.toStdString();
}

// The spreadsheet library (and the compression and cryptography it needs)
// is loaded by the first XLSX export, not at the program's start. Checked
// in a fresh process of this test alone, where nothing has exported yet.
TEST_F(ReportExport, SpreadsheetLibraryLoadsOnTheFirstXlsxExport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const String f = File("first.xlsx");
    EXPECT_EXIT(
        {
            const bool before = ::dlopen("libxlsxwriter.so.4", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
            ExportXlsx(R.Prepared(), f);
            const bool after = ::dlopen("libxlsxwriter.so.4", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
            std::fprintf(stderr, "loaded before the export: %d, after: %d, file: %d\n", int(before), int(after),
                         int(QFileInfo(f).size() > 0));
            std::_Exit(!before && after && QFileInfo(f).size() > 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "before the export: 0, after: 1, file: 1");
}

// The platform's print support (and what it brings) is mapped by the
// first printer, not by a program that never prints.
TEST_F(ReportExport, PrintSupportLoadsOnTheFirstPrinter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const String f = File("first-printer.pdf");
    EXPECT_EXIT(
        {
            const bool before = ::dlopen("libQt6PrintSupport.so.6", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
            const std::unique_ptr<TPlatformPrinter> printer = PrintSupport().NewPrinter();
            const bool after = ::dlopen("libQt6PrintSupport.so.6", RTLD_LAZY | RTLD_NOLOAD) != nullptr;
            printer->SetOutputFileName(f);
            PrintReport(R.Prepared(), *printer);
            std::fprintf(stderr, "loaded before the printer: %d, after: %d, printed: %d\n", int(before), int(after),
                         int(QFileInfo(f).size() > 0));
            std::_Exit(!before && after && QFileInfo(f).size() > 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "before the printer: 0, after: 1, printed: 1");
}

// The machine-read numbers of every document (sizes, widths, margins,
// cell values) are written with a point whatever the desktop's locale (the
// suite runs under ru_RU.UTF-8); the texts the protocol prints keep the
// regional comma.
TEST_F(ReportExport, NumbersOfTheFilesFollowNoLocale) {
    const String xlsx = File("n.xlsx"), odt = File("n.odt"), html = File("n.html"), rtf = File("n.rtf");
    Export(R.Prepared(), efXlsx, xlsx);
    Export(R.Prepared(), efOdt, odt);
    Export(R.Prepared(), efHtml, html);
    Export(R.Prepared(), efRtf, rtf);
    // An attribute or a style property whose value is a number with a
    // decimal comma.
    static const QRegularExpression comma(
        QStringLiteral("(=\"-?\\d+,\\d+[a-z%]*\")|([:;]\\s*-?\\d+,\\d+(pt|px|cm|mm|in|em|%))"));
    struct TFile {
        String Name;
        QByteArray Bytes;
    };
    std::vector<TFile> files;
    for (const char* member : {"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/workbook.xml"})
        files.push_back({xlsx + u':' + QString::fromLatin1(member), ZipMember(xlsx, QString::fromLatin1(member))});
    for (const char* member : {"content.xml", "styles.xml"})
        files.push_back({odt + u':' + QString::fromLatin1(member), ZipMember(odt, QString::fromLatin1(member))});
    for (const String& name : {html, rtf}) {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files.push_back({name, f.readAll()});
    }
    for (const TFile& f : files) {
        ASSERT_FALSE(f.Bytes.isEmpty()) << f.Name.toStdString();
        const auto m = comma.match(QString::fromUtf8(f.Bytes));
        EXPECT_FALSE(m.hasMatch()) << f.Name.toStdString() << ": " << m.captured(0).toStdString();
    }
    // Read back as a spreadsheet program does: the readings are numbers.
    String error;
    const std::vector<TSheetCell> cells = SheetCells(xlsx, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    std::vector<double> numbers;
    for (const TSheetCell& c : cells)
        if (c.IsNumber) numbers.push_back(c.Number);
    EXPECT_EQ(numbers, (std::vector<double>{1, 0.010123, 2, 0.020123, 3, 0.030123}));
    // The printed texts keep the comma.
    EXPECT_TRUE(QString::fromUtf8(ZipMember(odt, QStringLiteral("content.xml"))).contains(QStringLiteral("0,01012%")));
}

TEST_F(ReportExport, OdtAndHtmlParseBack) {
    const String odt = File("p.odt"), html = File("p.html");
    ExportOdt(R.Prepared(), odt);
    ExportHtml(R.Prepared(), html);
    const String content = QString::fromUtf8(ZipMember(odt, QStringLiteral("content.xml")));
    ASSERT_FALSE(content.isEmpty());
    EXPECT_TRUE(content.contains(QStringLiteral("<table:table "))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("Средства поверки:")));
    EXPECT_TRUE(content.contains(QStringLiteral("0,03012%")));
    QFile file(html);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    const String plain = Squeezed(doc.toPlainText());
    for (const char* s : {"Протокол № 12", "Средства поверки: мост Р3009 №123", "α=1,5ppm/°C", "δк=0,000042%", "0,02012%"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(s))) << s << "\n" << plain.toStdString();
}

TEST_F(ReportExport, RtfIsEscapedAndReadsBack) {
    const String f = File("p.rtf");
    ExportRtf(R.Prepared(), f);
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const String plain = Squeezed(RtfPlainText(file.readAll(), ok));
    EXPECT_TRUE(ok);
    for (const char* s : {"Протокол № 12", "Средства поверки: мост Р3009 №123", "Разность ΔZ {a\\b}", "0,01012%", "δк=0,000042%"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(s))) << s << "\n" << plain.toStdString();
    // The walk itself catches an unbalanced or unescaped text.
    RtfPlainText("{\\rtf1 a{b}", ok);
    EXPECT_FALSE(ok);
    RtfPlainText("{\\rtf1 \xd0\x90}", ok);
    EXPECT_FALSE(ok);
}

TEST_F(ReportExport, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const String f = File("p.pdf");
    {
        QFile old(f);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    EXPECT_THROW(WriteFileAtomically(f, [](const String& temp) {
                     QFile part(temp);
                     ASSERT_TRUE(part.open(QIODevice::WriteOnly));
                     part.write("half");
                     throw Exception(QStringLiteral("диск переполнен"));
                 }),
                 Exception);
    QFile check(f);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A complete export replaces it, readable by others as a new file is.
    ExportRtf(R.Prepared(), f);
    EXPECT_TRUE(QFileInfo(f).permissions().testFlag(QFileDevice::ReadOther));
    EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ReportExport, UnwritablePlacesGiveAClearMessage) {
    for (const String& f : {File("нет такой папки/p.pdf"), Dir.Path()}) {
        try {
            ExportPdf(R.Prepared(), f);
            ADD_FAILURE() << "no error for " << f.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Не удалось сохранить файл"))) << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(File("нет такой папки/p.pdf")));
}

}  // namespace
