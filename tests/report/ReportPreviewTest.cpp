// The preview window: pages, navigation, zoom, export through the save
// dialog with the computed name, and its picture.

#include "platform/report/ReportPreview.h"

#include "platform/core/SysUtils.h"
#include "platform/gfx/PrintSupport.h"
#include "platform/ui/TestHooks.h"
#include "tests/report/ReportFiles.h"
#include "tests/support/FakePrintSystem.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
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
        TReportPreview::AskOpenFileName = nullptr;
        TReportPreview::AskFindText = nullptr;
        TReportPreview::AskPrinter = nullptr;
    }
};

// A click of a person in the middle of a widget of the preview.
void ClickWidget(QWidget* w) {
    ASSERT_NE(w, nullptr);
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    TestHooks::ProcessEvents();
}

// A click on the tool bar's button of that name.
void ClickTool(TReportPreview& p, const char* name) {
    QWidget* window = p.Window();
    auto* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* a = window->findChild<QAction*>(QString::fromLatin1(name));
    ClickWidget(a ? bar->widgetForAction(a) : window->findChild<QWidget*>(QString::fromLatin1(name)));
}

// Runs Act on the modal dialog that the next step opens, once it is open.
void OnNextDialog(std::function<void(QWidget*)> Act) {
    auto* wait = new QTimer;
    QObject::connect(wait, &QTimer::timeout, [wait, Act] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        wait->stop();
        wait->deleteLater();
        Act(d);
    });
    wait->start(0);
}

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

// The prepared report saved from the tool bar and opened in another
// preview shows, prints and exports as it was; a file that is not one is
// refused with a message and changes nothing.
TEST_F(ReportPreviewTest, SavedAndOpenedAgain) {
    const String file = Dir.File(QStringLiteral("Протокол №12.prp"));
    String suggested;
    TReportPreview::AskFileName = [&](const String& s, const String&) {
        suggested = s;
        return Dir.File(QStringLiteral("Протокол №12"));
    };
    {
        TReportPreview p(R, QStringLiteral("Протокол №12"));
        p.ExportFolder = Dir.Path();
        p.Window()->show();
        ClickTool(p, "actSave");
        EXPECT_EQ(suggested, file);
        ASSERT_TRUE(QFile::exists(file));
        if (!SnapshotFolder().isEmpty()) QFile::copy(file, SnapshotFolder() + QStringLiteral("report_saved.prp"));
        p.Window()->hide();
    }
    TReport other;
    other.AddBand(QStringLiteral("Title"), bkTitle, 10).Add(QStringLiteral("T"), 0, 0, 190, 6, QStringLiteral("Другой"));
    TReportPreview q(other, QStringLiteral("Другой"));
    q.Window()->show();
    TReportPreview::AskOpenFileName = [&](const String&, const String& filter) {
        EXPECT_EQ(filter, QStringLiteral("*.prp"));
        return file;
    };
    ClickTool(q, "actOpen");
    ASSERT_EQ(q.PageCount(), 3);
    EXPECT_EQ(q.ExportName(), QStringLiteral("Протокол №12"));
    const TPreparedReport& shown = q.Prepared();
    EXPECT_EQ(SavePreparedReport(shown), SavePreparedReport(R.Prepared())) << "the same pages and flow";
    TReportPreview::AskFileName = [&](const String&, const String&) { return Dir.File(QStringLiteral("снова.pdf")); };
    ClickTool(q, "actQuickExport");
    EXPECT_TRUE(PdfText(Dir.File(QStringLiteral("снова.pdf"))).contains(QStringLiteral("строка 130")));

    TestHooks::TMessageBoxRecorder boxes;
    QFile bad(Dir.File(QStringLiteral("плохой.prp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(SavePreparedReport(R.Prepared()).left(300));
    bad.close();
    TReportPreview::AskOpenFileName = [&](const String&, const String&) { return bad.fileName(); };
    ClickTool(q, "actOpen");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Файл не является подготовленным отчётом или повреждён."));
    EXPECT_EQ(q.PageCount(), 3);
    q.Window()->hide();
}

// «Печать» prints only what the printer takes: a printer the print system
// does not take the job for (here one it does not know; the same path as a
// printer that refuses jobs), or a file that cannot be written, is an error
// box that says the print was not made and names the printer or the file,
// and the preview stays. A print that is made carries the protocol's name.
TEST_F(ReportPreviewTest, APrintThatIsNotMadeSaysSoAndNamesThePrinter) {
    const String name = QStringLiteral("Протокол №12 от 12.05.2023");
    const String printed = Dir.File(QStringLiteral("напечатано.pdf"));
    const String nowhere = Dir.File(QStringLiteral("нет/напечатано.pdf"));
    const String printer = QStringLiteral("Лаборатория-нет-такого");
    const struct {
        const char* Case;
        std::function<void(TPlatformPrinter&)> Choose;
        String Says;  // the start of the box's text; empty: no box
        String Names;
    } cases[] = {
        {"a printer that does not take the job", [&](TPlatformPrinter& p) { p.SetPrinterName(printer); },
         QStringLiteral("Печать на принтере «%1» не выполнена: ").arg(printer), printer},
        {"a file that cannot be written", [&](TPlatformPrinter& p) { p.SetOutputFileName(nowhere); },
         QStringLiteral("Печать не выполнена: не удалось начать печать в файл «%1»").arg(nowhere), nowhere},
        {"a file", [&](TPlatformPrinter& p) { p.SetOutputFileName(printed); }, String(), String()},
    };
    TReportPreview p(R, name);
    p.Window()->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TestHooks::TMessageBoxRecorder boxes;
        int asked = 0;
        TReportPreview::AskPrinter = [&](TPlatformPrinter& printer) {
            ++asked;
            c.Choose(printer);
            return true;
        };
        ClickTool(p, "actPrint");
        EXPECT_EQ(asked, 1);
        if (c.Says.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Type, mtError);
        EXPECT_TRUE(boxes.Last().Text.startsWith(c.Says)) << boxes.Last().Text.toStdString();
        EXPECT_TRUE(p.Window()->isVisible());
    }
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_TRUE(PdfText(printed).contains(QStringLiteral("строка 130")));
    EXPECT_EQ(PdfTitle(printed), name);
    p.Window()->hide();
}

// «Печать» on a printer of the print system: a job the print system queued
// is a print (also on a stopped printer, which holds it until it is started
// again), under the protocol's name, with every page, on A4, and nothing
// stays behind in the temporary folder. A printer that refuses jobs says so
// with the reason its administrator gave, a printer the print system does
// not know says that with the print system's reason, and a print system that
// is not running says that; none queues anything.
TEST_F(ReportPreviewTest, APrintOnAPrinterIsAJobThePrintSystemQueued) {
    const String name = QStringLiteral("Протокол №12 от 12.05.2023");
    const struct {
        const char* Case;
        String Chosen;  // the printer chosen in the print dialog
        bool Running, Accepting, Stopped;
        String StateMessage;
        String Says;  // the start of the box's text; empty: no box and the job queued
    } cases[] = {
        {"a printer that takes jobs", QStringLiteral("Lab"), true, true, false, String(), String()},
        {"a stopped printer", QStringLiteral("Lab"), true, true, true, QStringLiteral("Замятие бумаги"), String()},
        {"a printer that refuses jobs", QStringLiteral("Lab"), true, false, false, QStringLiteral("Бумага кончилась"),
         QStringLiteral("Печать на принтере «Lab» не выполнена: принтер не принимает задания (Бумага кончилась).")},
        {"a printer the print system does not know", QStringLiteral("Нет-такого"), true, true, false, String(),
         QStringLiteral("Печать на принтере «Нет-такого» не выполнена: система печати не знает такого принтера (")},
        {"no print system", QStringLiteral("Lab"), false, true, false, String(),
         QStringLiteral("Печать на принтере «Lab» не выполнена: система печати недоступна.")},
    };
    TReportPreview p(R, name);
    p.Window()->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TReportPreview::AskPrinter = [&](TPlatformPrinter& printer) {
            printer.SetPrinterName(c.Chosen);
            return true;
        };
        // The job is drawn into a temporary file of the program's.
        TTempFolder temp;
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.Path().toLocal8Bit());
        std::unique_ptr<TFakePrintSystem> system;
        std::unique_ptr<TNoPrintSystem> none;
        if (c.Running)
            system = std::make_unique<TFakePrintSystem>(std::vector<TFakePrintSystem::TPrinter>{
                {QStringLiteral("Lab"), c.Accepting, c.Stopped, c.StateMessage}});
        else
            none = std::make_unique<TNoPrintSystem>();
        TestHooks::TMessageBoxRecorder boxes;
        ClickTool(p, "actPrint");
        const std::vector<TFakePrintSystem::TJob> jobs = system ? system->Jobs() : std::vector<TFakePrintSystem::TJob>();
        system.reset();
        none.reset();
        qputenv("TMPDIR", savedTemp);
        EXPECT_TRUE(QDir(temp.Path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        if (!c.Says.isEmpty()) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Type, mtError);
            EXPECT_TRUE(boxes.Last().Text.startsWith(c.Says)) << boxes.Last().Text.toStdString();
            // The print system's reason stands in the sentence without a
            // full stop of its own.
            EXPECT_FALSE(boxes.Last().Text.contains(QStringLiteral(".)"))) << boxes.Last().Text.toStdString();
            EXPECT_TRUE(jobs.empty());
            continue;
        }
        EXPECT_EQ(boxes.Count(), 0);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].Printer, QStringLiteral("Lab"));
        EXPECT_EQ(jobs[0].Name, name);
        EXPECT_EQ(jobs[0].Attributes.value(QStringLiteral("media")), QStringLiteral("A4"));
        const String document = Dir.File(QStringLiteral("job.pdf"));
        ASSERT_TRUE(jobs[0].SaveDocument(document));
        EXPECT_TRUE(PdfText(document).contains(QStringLiteral("строка 130")));
        EXPECT_EQ(PdfTitle(document), name);
    }
    p.Window()->hide();
}

// Find marks the text on its page and goes on from there; the outline
// lists the pages and shows the one clicked.
TEST_F(ReportPreviewTest, FindAndOutline) {
    TReportPreview p(R, QStringLiteral("Протокол"));
    p.Window()->resize(700, 800);
    p.Window()->show();
    TestHooks::TMessageBoxRecorder boxes;
    TReportPreview::AskFindText = [](const String&) { return QStringLiteral("СТРОКА 12"); };
    ClickTool(p, "actFind");
    ASSERT_NE(p.FoundText(), nullptr);
    EXPECT_EQ(p.FoundText()->Text(), QStringLiteral("строка 12"));
    EXPECT_EQ(p.PageIndex(), 0);
    // The found text is marked yellow on the page shown.
    const QImage shot = p.Window()->grab().toImage();
    int yellow = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellow, 100);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) shot.save(folder + QStringLiteral("report_preview_find.png"));
    // "строка 12" is in 120 .. 129 too: on the third page.
    ClickTool(p, "actFindNext");
    EXPECT_EQ(p.FoundText()->Text(), QStringLiteral("строка 120"));
    EXPECT_EQ(p.PageIndex(), 2);
    for (int i = 121; i <= 129; ++i) p.FindNext();
    EXPECT_EQ(p.FoundText()->Text(), QStringLiteral("строка 129"));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(p.FindNext());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Текст «СТРОКА 12» больше не найден."));

    ClickTool(p, "actOutline");
    ASSERT_TRUE(p.OutlineVisible());
    auto* outline = p.Window()->findChild<QTreeWidget*>(QStringLiteral("Outline"));
    ASSERT_EQ(outline->topLevelItemCount(), 3);
    EXPECT_EQ(outline->topLevelItem(1)->text(0), QStringLiteral("Страница 2"));
    const QRect item = outline->visualItemRect(outline->topLevelItem(1));
    const QPoint at = outline->viewport()->mapToGlobal(item.center());
    ASSERT_TRUE(TestHooks::ClickScreen(TPoint(at.x(), at.y())));
    TestHooks::ProcessEvents();
    EXPECT_EQ(p.PageIndex(), 1);
    ClickTool(p, "actOutline");
    EXPECT_FALSE(p.OutlineVisible());
    p.Window()->hide();
}

// The page set-up turns the page and sets the margins, and the report is
// laid out again; margins that leave no room are refused, Cancel keeps all.
TEST_F(ReportPreviewTest, PageSetUp) {
    TReportPreview p(R, QStringLiteral("Протокол"));
    p.Window()->show();
    ASSERT_EQ(p.PageCount(), 3);
    auto set = [](QWidget* d, int orientation, double left, QDialogButtonBox::StandardButton press) {
        d->findChild<QComboBox*>(QStringLiteral("Orientation"))->setCurrentIndex(orientation);
        d->findChild<QDoubleSpinBox*>(QStringLiteral("MarginLeft"))->setValue(left);
        ClickWidget(d->findChild<QDialogButtonBox*>()->button(press));
    };
    OnNextDialog([&](QWidget* d) { set(d, 1, 20, QDialogButtonBox::Cancel); });
    ClickTool(p, "actPageSetup");
    EXPECT_DOUBLE_EQ(R.PageWidth, 210);
    EXPECT_EQ(p.PageCount(), 3);

    TestHooks::TMessageBoxRecorder boxes;
    // 210 - 100 - 10 leaves 100 mm: enough.
    OnNextDialog([&](QWidget* d) { set(d, 0, 100, QDialogButtonBox::Ok); });
    ClickTool(p, "actPageSetup");
    EXPECT_DOUBLE_EQ(R.MarginLeft, 100);
    EXPECT_EQ(boxes.Count(), 0);

    OnNextDialog([&](QWidget* d) {
        d->findChild<QDoubleSpinBox*>(QStringLiteral("MarginRight"))->setValue(100);
        set(d, 0, 100, QDialogButtonBox::Ok);  // nothing left between the margins: refused
        if (QApplication::activeModalWidget() == d) ClickWidget(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel));
    });
    ClickTool(p, "actPageSetup");
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_DOUBLE_EQ(R.MarginRight, 10);

    OnNextDialog([&](QWidget* d) { set(d, 1, 10, QDialogButtonBox::Ok); });
    ClickTool(p, "actPageSetup");
    EXPECT_DOUBLE_EQ(R.PageWidth, 297);
    EXPECT_DOUBLE_EQ(R.PageHeight, 210);
    // 130 rows of 5 mm on 190 mm of a landscape page: four pages.
    EXPECT_EQ(p.PageCount(), 4);
    // Exports follow the page: a landscape sheet prints landscape.
    const String sheet = Dir.File(QStringLiteral("l.xlsx"));
    Export(p.Prepared(), efXlsx, sheet);
    EXPECT_TRUE(QString::fromUtf8(ZipMember(sheet, QStringLiteral("xl/worksheets/sheet1.xml")))
                    .contains(QStringLiteral("orientation=\"landscape\"")));
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) p.Window()->grab().save(folder + QStringLiteral("report_preview_landscape.png"));
    p.Window()->hide();
}

// A prepared report's bytes cut short anywhere, or with anything after
// them, are not a prepared report; whole, they load to the same report.
TEST_F(ReportPreviewTest, PreparedReportBytesCutAnywhereAreRefused) {
    TReport small;
    small.AddBand(QStringLiteral("Title"), bkTitle, 10).Add(QStringLiteral("T"), 0, 0, 190, 6, QStringLiteral("Протокол №1"));
    const QByteArray bytes = SavePreparedReport(small.Prepare());
    TPreparedReport r;
    for (qsizetype n = 0; n < bytes.size(); ++n) EXPECT_FALSE(LoadPreparedReport(bytes.left(n), r)) << n;
    EXPECT_FALSE(LoadPreparedReport(bytes + QByteArray(1, '\0'), r));
    ASSERT_TRUE(LoadPreparedReport(bytes, r));
    EXPECT_EQ(r.AllTexts(), small.Prepared().AllTexts());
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
