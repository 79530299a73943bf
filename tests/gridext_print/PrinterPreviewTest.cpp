// The recording printer: pages recorded as display lists, the preview box
// told page by page, replay at the geometry the page was drawn with, and
// replay onto a real (PDF) printer.
#include "gridext/PrViewLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "tests/gridext_print/PdfTools.h"
#include "tests/gridext_print/PreviewFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

using RecordingPrinter = TPreviewBoxFixture;

// The extent of dark pixels in an image.
QRect DarkArea(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace

TEST_F(RecordingPrinter, WithoutPrinterTheSheetIsThe600DpiFallback) {
    if (!NoPrinters()) GTEST_SKIP() << "this machine has printers";
    EXPECT_EQ(P->PageWidth(), 4676);
    EXPECT_EQ(P->PageHeight(), 6744);
    EXPECT_EQ(P->FullPageWidth(), 4936);
    EXPECT_EQ(P->FullPageHeight(), 7044);
    EXPECT_EQ(P->PixelsPerInchX(), 600);
    EXPECT_EQ(P->PixelsPerInchY(), 600);
    P->BeginDoc();
    // The page canvas measures fonts at 600 dpi: 8 points are 67 pixels.
    EXPECT_EQ(P->Canvas()->Font()->Height(), -67);
    EXPECT_EQ(P->Page(1)->Width(), 4676);
    EXPECT_EQ(P->Page(1)->Height(), 6744);
    P->EndDoc();
}

TEST_F(RecordingPrinter, SeveralPagesOpenThePreviewWhenTheFirstIsComplete) {
    P->BeginDoc();
    EXPECT_TRUE(P->Printing());
    EXPECT_EQ(P->PageNumber(), 1);
    EXPECT_EQ(Box->PageCount(), 1);
    EXPECT_EQ(Box->PageIndex(), 1);
    EXPECT_EQ(Opens, 0);
    const TRect before = Box->DrawPanel()->BoundsRect();
    P->NewPage();
    // Page 1 is complete: laid out, shown, counted; page 2 is not counted yet.
    EXPECT_EQ(Opens, 1);
    EXPECT_EQ(Box->PageCount(), 1);
    EXPECT_EQ(P->PageNumber(), 2);
    EXPECT_NE(Box->DrawPanel()->BoundsRect(), before);
    P->NewPage();
    EXPECT_EQ(Box->PageCount(), 2);
    EXPECT_EQ(Opens, 2);
    P->EndDoc();
    EXPECT_EQ(Box->PageCount(), 3);
    EXPECT_EQ(Opens, 3);
    EXPECT_FALSE(P->Printing());
    EXPECT_EQ(P->PageNumber(), -1);
    EXPECT_EQ(P->Canvas(), nullptr);
}

TEST_F(RecordingPrinter, OnePageJobOpensAndLaysOutOnlyAtTheEnd) {
    const TRect before = Box->DrawPanel()->BoundsRect();
    P->BeginDoc();
    P->Canvas()->TextOut(0, 0, QStringLiteral("одна"));
    EXPECT_EQ(Opens, 0);
    EXPECT_EQ(Box->DrawPanel()->BoundsRect(), before);
    P->EndDoc();
    EXPECT_EQ(Opens, 1);
    EXPECT_EQ(Box->PageCount(), 1);
    EXPECT_NE(Box->DrawPanel()->BoundsRect(), before);
}

TEST_F(RecordingPrinter, DrawingLandsOnThePageItWasDrawnOn) {
    RecordPages(3);
    ASSERT_EQ(P->RecordedCount(), 3);
    for (int i = 1; i <= 3; ++i) {
        const std::vector<String> texts = P->Page(i)->Texts();
        ASSERT_EQ(texts.size(), 1u) << "page " << i;
        EXPECT_EQ(texts[0], QStringLiteral("Страница %1").arg(i));
    }
    EXPECT_EQ(P->Page(0), nullptr);
    EXPECT_EQ(P->Page(4), nullptr);
}

TEST_F(RecordingPrinter, SecondJobDiscardsTheFirstJobsPages) {
    RecordPages(3);
    RecordPages(1);
    EXPECT_EQ(P->RecordedCount(), 1);
    EXPECT_EQ(Box->PageCount(), 1);
    EXPECT_EQ(P->Page(1)->Texts(), std::vector<String>{QStringLiteral("Страница 1")});
}

TEST_F(RecordingPrinter, SecondJobWhileOneRecordsIsRefused) {
    P->BeginDoc();
    TCanvas* drawing = P->Canvas();
    EXPECT_THROW(P->BeginDoc(), EPrinter);
    // The running job's page is still there to draw on.
    EXPECT_EQ(P->Canvas(), drawing);
    drawing->TextOut(0, 0, QStringLiteral("дальше"));
    P->EndDoc();
    EXPECT_EQ(P->Page(1)->Texts(), std::vector<String>{QStringLiteral("дальше")});
}

TEST_F(RecordingPrinter, AbortOnlyMarksTheJob) {
    P->BeginDoc();
    P->Abort();
    EXPECT_TRUE(P->Aborted());
    EXPECT_TRUE(P->Printing());
    P->NewPage();  // the drawing side decides when to stop
    EXPECT_EQ(P->RecordedCount(), 2);
    P->EndDoc();
    P->BeginDoc();
    EXPECT_FALSE(P->Aborted());
    P->EndDoc();
}

TEST_F(RecordingPrinter, EndHandsTheSetupHandlersAndOwnerToTheBox) {
    TComponent owner(nullptr);
    int dialogs = 0;
    P->OnPrinterSetupDialog = [&](TObject*) { ++dialogs; };
    P->SetPrinterSetupOwner(&owner);
    RecordPages(1);
    EXPECT_EQ(Box->PrinterSetupOwner(), &owner);
    ASSERT_TRUE(bool(Box->OnPrinterSetupDialog));
    EXPECT_FALSE(bool(P->OnPrinterSetupDialog));
    EXPECT_EQ(P->PrinterSetupOwner(), nullptr);
    Box->PrinterSetupDialog();
    EXPECT_EQ(dialogs, 1);
}

TEST_F(RecordingPrinter, OwnerGoneClearsTheBoxOwner) {
    auto* owner = new TComponent(nullptr);
    Box->SetPrinterSetupOwner(owner);
    delete owner;
    EXPECT_EQ(Box->PrinterSetupOwner(), nullptr);
}

// Shapes and texts replay at the scale of the painter they are played on;
// fonts keep their pixel size on the page, whatever the target resolution.
TEST_F(RecordingPrinter, ReplayKeepsTheRecordedGeometryAtAnyScale) {
    P->BeginDoc();
    TCanvas* c = P->Canvas();
    c->Brush()->SetColor(clBlack);
    c->FillRect(TRect(600, 600, 1200, 1200));
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetSize(20);  // 167 pixels at 600 dpi
    c->TextOut(600, 2000, QStringLiteral("ШШШШ"));
    P->EndDoc();
    const TRecordedPage* page = P->Page(1);

    QRect text[2];
    const double scales[2] = {0.1, 0.5};
    for (int k = 0; k < 2; ++k) {
        const double s = scales[k];
        QImage img(int(page->Width() * s), int(page->Height() * s), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        painter.scale(s, s);
        page->Play(&painter);
        painter.end();
        EXPECT_EQ(qGray(img.pixel(int(900 * s), int(900 * s))), 0) << s;
        EXPECT_EQ(qGray(img.pixel(int(1300 * s), int(1300 * s))), 255) << s;
        text[k] = DarkArea(img.copy(0, int(1900 * s), img.width(), int(600 * s)));
        ASSERT_FALSE(text[k].isEmpty()) << s;
    }
    // Five times the scale, five times the text (within a pixel or two).
    EXPECT_NEAR(text[1].width(), 5 * text[0].width(), 10);
    EXPECT_NEAR(text[1].height(), 5 * text[0].height(), 10);
    // Four capitals of 167-pixel type are several hundred page pixels wide.
    EXPECT_GT(text[0].width() * 10, 400);
    EXPECT_LT(text[0].width() * 10, 900);
}

// Clip regions set, saved and restored on the page replay as they were.
TEST_F(RecordingPrinter, ReplayKeepsClippingAndItsRestore) {
    P->BeginDoc();
    TCanvas* c = P->Canvas();
    c->Brush()->SetColor(clBlack);
    const int saved = SaveDC(c);
    IntersectClipRect(c, 100, 100, 200, 200);
    c->FillRect(TRect(0, 0, 1000, 1000));
    RestoreDC(c, saved);
    c->FillRect(TRect(500, 500, 600, 600));
    P->EndDoc();
    QImage img(500, 500, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.scale(0.5, 0.5);
    P->Page(1)->Play(&painter);
    painter.end();
    EXPECT_EQ(qGray(img.pixel(75, 75)), 0);      // inside the clip
    EXPECT_EQ(qGray(img.pixel(40, 40)), 255);    // clipped away
    EXPECT_EQ(qGray(img.pixel(150, 150)), 255);  // clipped away
    EXPECT_EQ(qGray(img.pixel(275, 275)), 0);    // drawn after the restore
}

TEST_F(RecordingPrinter, PrintWithNothingRecordedDoesNothing) {
    TTempFolder dir;
    P->Printer()->SetOutputFileName(dir.File("none.pdf"));
    P->Print();
    EXPECT_FALSE(QFile::exists(dir.File("none.pdf")));
}

TEST_F(RecordingPrinter, PrintReplaysEveryPageOnTheOwnPrinter) {
    TTempFolder dir;
    const QString file = dir.File("preview.pdf");
    P->Printer()->SetOutputFileName(file);
    P->SetTitle(QStringLiteral("Табличная информация"));
    RecordPages(3);
    TPrinter* before = Printer();
    P->Print();
    EXPECT_EQ(Printer(), before);  // the current printer is back
    ASSERT_EQ(PdfPageCount(file), 3);
    for (int i = 1; i <= 3; ++i) {
        const QString text = PdfPageText(file, i);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(text.contains(QStringLiteral("Страница %1").arg(j)), i == j) << "page " << i;
    }
}

TEST_F(RecordingPrinter, FailedPrintRestoresTheCurrentPrinter) {
    RecordPages(2);
    TPrinter* before = Printer();
    if (P->Printer()->CanPrint()) GTEST_SKIP() << "this machine has printers";
    EXPECT_THROW(P->Print(), EPrinter);
    EXPECT_EQ(Printer(), before);
}
