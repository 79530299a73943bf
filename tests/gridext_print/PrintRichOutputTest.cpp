// Rich texts around a printed grid, through the real text engine: printed
// straight to a PDF, and recorded in the preview, shown there and printed
// from it. The three must show the same fonts at the same sizes and places.
#include "tests/gridext_print/GridPrintFixture.h"
#include "tests/gridext_print/PdfTools.h"

#include "grid/DBGridLx.h"
#include "gridext/PrntsLx.h"
#include "gridext/PrvFrmLx.h"
#include "platform/core/Classes.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

namespace {

// A text of 14 points in Times New Roman with a bold run in its first
// line, before a grid of two rows.
const char RichBefore[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs28 "
    "Protocol {\\b Boldrun} follows here\\par Second line of text\\par}";

class PrintRichOutput : public ::testing::Test {
protected:
    void SetUp() override {
        Data = new TMemDataSet(nullptr);
        Data->FieldDefs()->Add("name", ftWideString, 20);
        Data->Open();
        for (int r = 1; r <= 2; ++r) {
            Data->Append();
            Data->FieldByName("name")->SetAsString(QStringLiteral("Row%1").arg(r));
            Data->Post();
        }
        Data->First();
        Form = new TForm(nullptr);
        auto* source = new TDataSource(Form);
        source->SetDataSet(Data);
        Grid = new TDBGridLx(Form);
        Grid->SetParent(Form);
        Grid->SetDataSource(source);
        Grid->Columns()->Add()->SetFieldName(QStringLiteral("name"));
        G.SetDBGridLx(Grid);
        TMemoryStream s;
        s.WriteBuffer(RichBefore, sizeof(RichBefore) - 1);
        s.SetPosition(0);
        static_cast<TRichEditStrings*>(G.BeforeGridText())->LoadFromStream(&s);
    }
    void TearDown() override {
        G.SetDBGridLx(nullptr);
        delete Form;
        delete Data;
        TestHooks::ProcessEvents();
    }
    TRussianProfile Russian;
    TTempFolder Dir;
    TMemDataSet* Data = nullptr;
    TForm* Form = nullptr;
    TDBGridLx* Grid = nullptr;
    TPrintDBGridLx G{nullptr};
};

// The ink of the first line of text in a picture of a page: the first run
// of rows that hold dark pixels, Edge pixels inside the picture's border.
QRect FirstLineInk(const QImage& Img, int Edge = 3) {
    auto dark = [&](int x, int y) { return qGray(Img.pixel(x, y)) < 128; };
    int top = -1, bottom = -1, left = Img.width(), right = -1;
    for (int y = Edge; y < Img.height() - Edge; ++y) {
        bool ink = false;
        for (int x = Edge; x < Img.width() - Edge; ++x)
            if (dark(x, y)) {
                ink = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (ink && top < 0) top = y;
        if (ink) bottom = y;
        if (!ink && top >= 0) break;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

TEST_F(PrintRichOutput, ThePreviewPrintsTheTextAsPrintingStraightDoes) {
    String direct, viaPreview;
    {
        TPdfPrinter pdf;
        G.Print();
        direct = Dir.File(QStringLiteral("direct.pdf"));
        ASSERT_TRUE(QFile::copy(pdf.File, direct));
    }
    // The preview records for the printer it will print on.
    TPrinterPreview* pp = GlobalPrinterPreview();
    viaPreview = Dir.File(QStringLiteral("preview.pdf"));
    pp->Printer()->SetOutputFileName(viaPreview);
    G.Preview();
    ASSERT_EQ(pp->RecordedCount(), 1);
    auto* window = dynamic_cast<TPreviewFormLx*>(GetParentForm(pp->Previewer()));
    ASSERT_NE(window, nullptr);
    window->PreviewLx1->SetViewMode(vm100);
    TestHooks::ProcessEvents();
    if (!SnapshotFolder().isEmpty())
        TestHooks::SaveWindowPicture(window, SnapshotFolder(), QStringLiteral("preview_rich_100"));
    // At 100 % the page panel shows the sheet at the screen's 96 dpi.
    TDrawPanel* panel = window->PreviewLx1->DrawPanel();
    const TPoint at = panel->ClientToScreen(TPoint(0, 0));
    const int panelWidth = panel->Width();
    const QRect shown = FirstLineInk(TestHooks::GrabScreen(TRect(at.X, at.Y, at.X + panel->Width(), at.Y + panel->Height())));
    pp->Print();
    pp->Printer()->SetOutputFileName(String());
    window->Hide();
    if (!SnapshotFolder().isEmpty()) {
        QFile::copy(direct, SnapshotFolder() + QStringLiteral("/rich_direct.pdf"));
        QFile::copy(viaPreview, SnapshotFolder() + QStringLiteral("/rich_via_preview.pdf"));
    }

    const QStringList fonts = PdfFontNames(direct);
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif"))) << fonts.join(u',').toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif-Bold"))) << fonts.join(u',').toStdString();
    EXPECT_EQ(PdfFontNames(viaPreview), fonts);

    const std::vector<TPdfWord> a = PdfWords(direct, 1), b = PdfWords(viaPreview, 1);
    for (const char* word : {"Protocol", "Boldrun", "follows", "here", "Second", "Row1"}) {
        SCOPED_TRACE(word);
        const TPdfWord* wa = FindPdfWord(a, QString::fromLatin1(word));
        const TPdfWord* wb = FindPdfWord(b, QString::fromLatin1(word));
        ASSERT_TRUE(wa && wb);
        EXPECT_NEAR(wa->XMin, wb->XMin, 0.3);
        EXPECT_NEAR(wa->XMax, wb->XMax, 0.3);
        EXPECT_NEAR(wa->YMin, wb->YMin, 0.3);
        EXPECT_NEAR(wa->YMax, wb->YMax, 0.3);
    }
    // 14 points: the word box of a Times line is about 1.15 em high.
    const TPdfWord* w = FindPdfWord(a, QStringLiteral("Protocol"));
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->YMax - w->YMin, 14 * 1.15, 1.5);
    // The preview shows the first line as poppler draws the printed sheet
    // at the panel's scale.
    const QImage sheet = PdfPagePicture(viaPreview, 1, 96);
    ASSERT_FALSE(sheet.isNull());
    const double k = double(panelWidth) / sheet.width();
    const QRect printed = FirstLineInk(sheet);
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_NEAR(shown.height(), printed.height() * k, 2) << shown.height() << " " << printed.height();
    EXPECT_NEAR(shown.width(), printed.width() * k, 3) << shown.width() << " " << printed.width();
    EXPECT_NEAR(shown.left(), printed.left() * k, 3);
    EXPECT_NEAR(shown.top(), printed.top() * k, 3);
    // The bold run ends before the next word starts.
    EXPECT_LT(FindPdfWord(b, QStringLiteral("Boldrun"))->XMax, FindPdfWord(b, QStringLiteral("follows"))->XMin);
}
