// The preview window: pages, navigation, zoom, export through the save
// dialog with the computed name, and its picture.

#include "platform/report/ReportPreview.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/TestHooks.h"
#include "tests/report/ReportFiles.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

using namespace report;

namespace {

class ReportPreviewTest : public ::testing::Test {
protected:
    TRussianProfile Ru;
    TTempFolder Dir;
    TReportDataSet Data;
    TReport R;
    void SetUp() override {
        Data.Fields = {QStringLiteral("num")};
        for (int i = 1; i <= 130; ++i) Data.AddRow({Variant(i)});
        R.AddBand(QStringLiteral("Title"), bkTitle, 10).Add(QStringLiteral("T"), 0, 0, 190, 6, QStringLiteral("Протокол"));
        TBand& d = R.AddBand(QStringLiteral("MasterData1"), bkMasterData, 5);
        d.DataSet = &Data;
        d.Add(QStringLiteral("N"), 0, 0, 30, 5, QStringLiteral("строка [num]")).Frame = true;
    }
    void TearDown() override {
        TReportPreview::ShowHook = nullptr;
        TReportPreview::AskFileName = nullptr;
    }
};

TEST_F(ReportPreviewTest, PagesNavigationAndZoom) {
    int shown = 0;
    TReportPreview::ShowHook = [&](TReportPreview& p) {
        ++shown;
        ASSERT_EQ(p.PageCount(), 3);
        EXPECT_EQ(p.ExportName(), QStringLiteral("Протокол №12 от 12.05.2023"));
        EXPECT_EQ(p.PageIndex(), 0);
        p.Window()->show();
        p.Next();
        p.Next();
        p.Next();
        EXPECT_EQ(p.PageIndex(), 2);
        p.Prior();
        EXPECT_EQ(p.PageIndex(), 1);
        p.First();
        EXPECT_EQ(p.PageIndex(), 0);
        p.Last();
        EXPECT_EQ(p.PageIndex(), 2);
        p.SetZoomPercent(150);
        EXPECT_DOUBLE_EQ(p.Zoom(), 1.5);
        p.SetZoomMode(TReportPreview::zmPageWidth);
        const double width = p.Zoom();
        p.SetZoomMode(TReportPreview::zmPageFit);
        EXPECT_LT(p.Zoom(), width);  // a whole A4 page is narrower than the window
        EXPECT_GT(p.Zoom(), 0.2);
        p.Window()->hide();
    };
    ShowReport(R, QStringLiteral("Протокол №12 от 12.05.2023"));
    EXPECT_EQ(shown, 1);
}

TEST_F(ReportPreviewTest, ExportOffersTheComputedName) {
    String suggested, filter;
    TReportPreview::AskFileName = [&](const String& s, const String& f) {
        suggested = s;
        filter = f;
        return s;
    };
    TReportPreview p(R, QStringLiteral("Протокол №12 от 12.05.2023"));
    p.ExportFolder = Dir.Path();
    ASSERT_TRUE(p.ExportTo(efXlsx));
    EXPECT_EQ(suggested, Dir.File(QStringLiteral("Протокол №12 от 12.05.2023.xlsx")));
    EXPECT_EQ(filter, QStringLiteral("*.xlsx"));
    EXPECT_TRUE(QFile::exists(suggested));
    // A name typed without the extension gets it.
    TReportPreview::AskFileName = [&](const String&, const String&) { return Dir.File(QStringLiteral("свой")); };
    ASSERT_TRUE(p.ExportTo(efPdf));
    EXPECT_TRUE(PdfText(Dir.File(QStringLiteral("свой.pdf"))).contains(QStringLiteral("строка 130")));
    // Cancelled: nothing written, no message.
    TestHooks::TMessageBoxRecorder boxes;
    TReportPreview::AskFileName = [&](const String&, const String&) { return String(); };
    EXPECT_FALSE(p.ExportTo(efRtf));
    EXPECT_EQ(boxes.Count(), 0);
    // An unwritable place: the error box, and the preview stays.
    TReportPreview::AskFileName = [&](const String&, const String&) { return Dir.File(QStringLiteral("нет/p")); };
    EXPECT_FALSE(p.ExportTo(efHtml));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Type, mtError);
    EXPECT_TRUE(boxes.Last().Text.startsWith(QStringLiteral("Не удалось сохранить файл"))) << boxes.Last().Text.toStdString();
}

TEST_F(ReportPreviewTest, Picture) {
    TReportPreview p(R, QStringLiteral("Протокол"));
    p.Window()->show();
    TestHooks::ProcessEvents();
    const QImage img = p.Window()->grab().toImage();
    // The page is white paper on the dark background, with black text on it.
    EXPECT_EQ(QColor(img.pixel(img.width() / 2, img.height() - 20)).lightness() > 200, true);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) img.save(folder + QStringLiteral("report_preview.png"));
}

}  // namespace
