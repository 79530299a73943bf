// The printer grid printing draws on: geometry and jobs of the PDF back end,
// the sheet assumed without a printer, and the virtual printer forwarding to
// the current printer.
#include "gridext/PrntsLx.h"
#include "platform/gfx/Graphics.h"
#include "tests/gridext_print/PdfTools.h"
#include "tests/support/FakePrintSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QSizeF>

namespace {

// 8 x 10 inches with half-inch edges: exact pixel numbers at 600 dpi.
QPageLayout EightByTen() {
    return QPageLayout(QPageSize(QSizeF(8, 10), QPageSize::Inch), QPageLayout::Portrait,
                       QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
}

// Makes a printer current for a test and puts the previous one back.
struct TUsePrinter {
    explicit TUsePrinter(TPrinter* p) : Previous(SetPrinter(p)) {}
    ~TUsePrinter() { SetPrinter(Previous); }
    TPrinter* Previous;
};

}  // namespace

TEST(Printer, PdfGeometryFollowsThePageLayout) {
    TTempFolder dir;
    TPrinter p;
    p.SetOutputFileName(dir.File("out.pdf"));
    p.SetPageLayout(EightByTen());
    EXPECT_EQ(p.PixelsPerInchX(), 600);
    EXPECT_EQ(p.PixelsPerInchY(), 600);
    EXPECT_EQ(p.PageWidth(), 4200);
    EXPECT_EQ(p.PageHeight(), 5400);
    EXPECT_EQ(p.OffsetX(), 300);
    EXPECT_EQ(p.OffsetY(), 300);
    EXPECT_EQ(p.HorzSizeMM(), 178);  // 7 in
    EXPECT_EQ(p.VertSizeMM(), 229);  // 9 in

    TUsePrinter use(&p);
    TVirtualPrinter* v = GlobalVirtualPrinter();
    EXPECT_EQ(v->PageWidth(), 4200);
    EXPECT_EQ(v->FullPageWidth(), 4800);
    EXPECT_EQ(v->FullPageHeight(), 6000);
    EXPECT_EQ(v->PixelsPerInchX(), 600);

    v->SetOrientation(poLandscape);
    EXPECT_EQ(v->Orientation(), poLandscape);
    EXPECT_EQ(v->PageWidth(), 5400);
    EXPECT_EQ(v->PageHeight(), 4200);
    EXPECT_EQ(v->FullPageWidth(), 6000);
}

TEST(Printer, PdfDefaultIsA4WithQuarterInchEdges) {
    TTempFolder dir;
    TPrinter p;
    p.SetOutputFileName(dir.File("out.pdf"));
    EXPECT_EQ(p.OffsetX(), 150);
    EXPECT_EQ(p.OffsetY(), 150);
    // A4 is 210 x 297 mm: 4961 x 7016 pixels at 600 dpi, give or take the
    // rounding of the paper table.
    EXPECT_NEAR(p.PageWidth() + 2 * p.OffsetX(), 4961, 3);
    EXPECT_NEAR(p.PageHeight() + 2 * p.OffsetY(), 7016, 3);
}

TEST(Printer, WithoutPrinterItAnswersTheFallbackSheetAndRefusesAJob) {
    TPrinter p;
    if (p.Printers()->Count() > 0) GTEST_SKIP() << "this machine has printers";
    EXPECT_FALSE(p.CanPrint());
    EXPECT_EQ(p.PageWidth(), 4676);
    EXPECT_EQ(p.PageHeight(), 6744);
    EXPECT_EQ(p.OffsetX(), 130);
    EXPECT_EQ(p.OffsetY(), 150);
    EXPECT_EQ(p.PixelsPerInchX(), 600);
    EXPECT_EQ(p.HorzSizeMM(), 198);
    EXPECT_EQ(p.VertSizeMM(), 285);
    EXPECT_EQ(p.PrinterIndex(), -1);
    TUsePrinter use(&p);
    EXPECT_EQ(GlobalVirtualPrinter()->FullPageWidth(), 4936);
    EXPECT_EQ(GlobalVirtualPrinter()->FullPageHeight(), 7044);
    try {
        GlobalVirtualPrinter()->BeginDoc();
        FAIL() << "a job without a printer was started";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не установлен ни один принтер."));
    }
    EXPECT_FALSE(p.Printing());
}

TEST(Printer, PdfJobPutsEachPageOfTheCanvasOnItsOwnSheet) {
    TTempFolder dir;
    const QString file = dir.File("job.pdf");
    TPrinter p;
    p.SetOutputFileName(file);
    p.SetTitle(QStringLiteral("Табличная информация"));
    TUsePrinter use(&p);
    TVirtualPrinter* v = GlobalVirtualPrinter();
    v->BeginDoc();
    EXPECT_TRUE(v->Printing());
    EXPECT_EQ(v->PageNumber(), 1);
    TCanvas* c = v->Canvas();
    // 8 points at 600 dpi.
    EXPECT_EQ(c->Font()->PixelsPerInch(), 600);
    EXPECT_EQ(c->Font()->Height(), -67);
    c->TextOut(100, 100, QStringLiteral("Первая страница"));
    v->NewPage();
    EXPECT_EQ(v->PageNumber(), 2);
    v->Canvas()->TextOut(100, 100, QStringLiteral("Вторая страница"));
    v->EndDoc();
    EXPECT_FALSE(v->Printing());
    EXPECT_EQ(v->PageNumber(), 0);

    ASSERT_EQ(PdfPageCount(file), 2);
    EXPECT_TRUE(PdfPageText(file, 1).contains(QStringLiteral("Первая страница")));
    EXPECT_FALSE(PdfPageText(file, 1).contains(QStringLiteral("Вторая")));
    EXPECT_TRUE(PdfPageText(file, 2).contains(QStringLiteral("Вторая страница")));
}

TEST(Printer, AbortedPdfJobLeavesNoFile) {
    TTempFolder dir;
    const QString file = dir.File("aborted.pdf");
    TPrinter p;
    p.SetOutputFileName(file);
    p.BeginDoc();
    p.Canvas()->TextOut(0, 0, QStringLiteral("x"));
    p.Abort();
    EXPECT_TRUE(p.Aborted());
    EXPECT_FALSE(p.Printing());
    EXPECT_FALSE(QFile::exists(file));
    // The printer is free for the next job.
    p.BeginDoc();
    EXPECT_FALSE(p.Aborted());
    p.EndDoc();
    EXPECT_EQ(PdfPageCount(file), 1);
}

// A job on a printer of the print system is handed to it when it ends, with
// every page and under the printer's title. An aborted job is not handed
// over and leaves the printer free for the next; a job the print system
// refuses when it ends is the printer's error, which names the printer.
TEST(Printer, AJobOnAPrinterOfThePrintSystemIsQueuedWhenItEnds) {
    TFakePrintSystem system({{QStringLiteral("Lab"), true, false, QString()}});
    TPrinter p;
    ASSERT_EQ(p.Printers()->Count(), 1);
    EXPECT_EQ(p.PrinterIndex(), 0);
    p.SetTitle(QStringLiteral("Табличная информация"));
    TUsePrinter use(&p);
    TVirtualPrinter* v = GlobalVirtualPrinter();

    v->BeginDoc();
    v->Canvas()->TextOut(100, 100, QStringLiteral("Отменённая"));
    v->Abort();
    EXPECT_TRUE(v->Aborted());
    EXPECT_FALSE(v->Printing());

    v->BeginDoc();
    EXPECT_FALSE(v->Aborted());
    v->Canvas()->TextOut(100, 100, QStringLiteral("Первая страница"));
    v->NewPage();
    v->Canvas()->TextOut(100, 100, QStringLiteral("Вторая страница"));
    EXPECT_TRUE(system.Jobs().empty());
    v->EndDoc();
    EXPECT_FALSE(v->Printing());
    std::vector<TFakePrintSystem::TJob> jobs = system.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Printer, QStringLiteral("Lab"));
    EXPECT_EQ(jobs[0].Name, QStringLiteral("Табличная информация"));
    TTempFolder dir;
    const QString document = dir.File("job.pdf");
    ASSERT_TRUE(jobs[0].SaveDocument(document));
    ASSERT_EQ(PdfPageCount(document), 2);
    EXPECT_TRUE(PdfPageText(document, 1).contains(QStringLiteral("Первая страница")));
    EXPECT_TRUE(PdfPageText(document, 2).contains(QStringLiteral("Вторая страница")));

    v->BeginDoc();
    system.SetAccepting(QStringLiteral("Lab"), false);
    try {
        v->EndDoc();
        ADD_FAILURE() << "a refused job passed for a print";
    } catch (const EPrinter& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Печать на принтере «Lab» не выполнена: принтер не принял задание (")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(v->Printing());
    EXPECT_EQ(system.Jobs().size(), 1u);
}

// A job whose pages cannot be drawn (its file cannot be written) is not
// started: the printer's error says so and names the file.
TEST(Printer, AJobWhosePagesCannotBeDrawnIsNotStarted) {
    TTempFolder dir;
    const QString nowhere = dir.File("нет/job.pdf");
    TPrinter p;
    p.SetOutputFileName(nowhere);
    try {
        p.BeginDoc();
        ADD_FAILURE() << "a job was started";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не удалось начать печать на «%1».").arg(nowhere));
    }
    EXPECT_FALSE(p.Printing());
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST(Printer, JobStateErrors) {
    TTempFolder dir;
    TPrinter p;
    p.SetOutputFileName(dir.File("x.pdf"));
    EXPECT_THROW(p.NewPage(), EPrinter);
    EXPECT_THROW(p.EndDoc(), EPrinter);
    p.BeginDoc();
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    p.EndDoc();
    EXPECT_THROW(p.SetPrinter(QStringLiteral("Нет такого"), String(), String()), EPrinter);
}

TEST(Printer, SetPrinterAnswersThePreviousCurrentOne) {
    TPrinter a;
    TPrinter* process = Printer();
    EXPECT_EQ(SetPrinter(&a), process);
    EXPECT_EQ(Printer(), &a);
    EXPECT_EQ(SetPrinter(nullptr), &a);
    EXPECT_EQ(Printer(), process);
}
