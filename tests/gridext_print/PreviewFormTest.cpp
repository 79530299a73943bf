// The preview window: its buttons through a job, the page buttons repeating
// on their timer, the zoom menu, the splitter's tool bar modes, stopping and
// closing during a job, and pictures of the window.
#include "gridext/PrvFrmLx.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TestHooks.h"
#include "tests/gridext_print/PdfTools.h"
#include "tests/support/FakePrintSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QSpinBox>
#include <QTimer>

namespace {

// Draws a page like a printed table: a title, ruled cells, a footer line.
void DrawTablePage(TCanvas* c, int Page, int Pages) {
    c->Font()->SetName(QStringLiteral("Tahoma"));
    c->Font()->SetSize(14);
    c->Font()->SetStyle(TFontStyles{fsBold});
    // The brush stays clear while text and lines are drawn, so letters get no filled box behind
    // them; it is coloured just for the title row's fill below.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(300, 200, QStringLiteral("Протоколы компарирования"));
    c->Font()->SetSize(9);
    c->Font()->SetStyle(TFontStyles());
    c->Pen()->SetWidth(6);
    // The table starts at (300, 500) with rows 110 high. cols holds the left edge of each of the
    // four columns and, as its fifth entry, the table's width, so the right edge is 300 + 4000 =
    // 4300.
    const int left = 300, top = 500, rowH = 110;
    const int cols[] = {0, 700, 1900, 3100, 4000};
    // Thirteen lines close twelve rows: one of titles and eleven of data, from 500 down to 500 +
    // 12 * 110 = 1820.
    for (int r = 0; r <= 12; ++r) {
        c->MoveTo(left, top + r * rowH);
        c->LineTo(left + cols[4], top + r * rowH);
    }
    for (int x : cols) {
        c->MoveTo(left + x, top);
        c->LineTo(left + x, top + 12 * rowH);
    }
    c->Brush()->SetColor(clSilver);
    // The fill comes after the lines, so it is drawn in by 3, half the pen's width of 6, on each
    // side; without that it would paint over the inner half of the rules. It covers 303..4297
    // across.
    c->FillRect(TRect(left + 3, top + 3, left + cols[4] - 3, top + rowH - 3));
    c->Brush()->SetStyle(bsClear);
    const char16_t* titles[] = {u"№", u"Rx, Ом", u"Погрешность, %", u"Дата"};
    for (int k = 0; k < 4; ++k) c->TextOut(left + cols[k] + 40, top + 20, String::fromUtf16(titles[k]));
    // Row 0 holds the titles, so the data starts at row 1 and ends at row 11.
    for (int r = 1; r < 12; ++r) {
        // Numbers run on from page to page, 11 to a page: the first row of page 2 is (2 - 1) * 11
        // + 1 = 12, and its cells read "100,002" (12 % 10) and "0,005" (12 % 7).
        const int n = (Page - 1) * 11 + r;
        c->TextOut(left + 40, top + r * rowH + 20, QString::number(n));
        c->TextOut(left + cols[1] + 40, top + r * rowH + 20, QStringLiteral("100,00%1").arg(n % 10));
        c->TextOut(left + cols[2] + 40, top + r * rowH + 20, QStringLiteral("0,00%1").arg(n % 7));
        c->TextOut(left + cols[3] + 40, top + r * rowH + 20, QStringLiteral("12.12.2026"));
    }
    // The tests find this line again in the PDF to tell which page they are reading, so its
    // wording has to match theirs.
    c->TextOut(300, 6400, QStringLiteral("Страница %1 из %2").arg(Page).arg(Pages));
}

// Gives each test a preview window of its own, with P as a shortcut to the printer of the window's
// box. Tests record pages through P and then look at the buttons, status line and page index of F.
class PreviewForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The form is created without an owner, so TearDown has to free it.
        F = TCustomForm::Create<TPreviewFormLx>(nullptr);
        P = F->PreviewLx1->Printer();
        // The title turns up again in the window's caption and as the name of the queued job, and
        // tests compare both with this text.
        P->SetTitle(QStringLiteral("Табличная информация"));
    }
    void TearDown() override {
        // P was taken from the form's box, so neither pointer may be used from here on. Events
        // still waiting are run before the next test builds its window.
        F->Free();
        TestHooks::ProcessEvents();
    }
    // Records a whole job. NewPage goes between pages and EndDoc finishes the last one, so three
    // pages take two NewPage calls. A finished page also brings the window up, which is why some
    // tests expect it visible without calling Show.
    void Record(int Pages) {
        P->BeginDoc();
        for (int i = 1; i <= Pages; ++i) {
            if (i > 1) P->NewPage();
            DrawTablePage(P->Canvas(), i, Pages);
        }
        P->EndDoc();
    }
    TPreviewFormLx* F = nullptr;
    TPrinterPreview* P = nullptr;
};

}  // namespace

TEST_F(PreviewForm, OnlyStopDuringAJobAndCloseAndPrintAfterIt) {
    TTempFolder dir;
    P->Printer()->SetOutputFileName(dir.File("p.pdf"));  // a device to print on
    TComponent owner(nullptr);
    // An empty handler together with an owner is enough to make the setup button available after
    // the job; NothingToPrintOnWithoutPrinters checks the opposite case, with neither set.
    P->OnPrinterSetupDialog = [](TObject*) {};
    P->SetPrinterSetupOwner(&owner);
    EXPECT_FALSE(F->Visible());
    P->BeginDoc();
    // NewPage finishes page 1 while the job goes on, which gives the state to look at: a visible
    // window with a job still running.
    P->NewPage();
    EXPECT_TRUE(F->Visible());  // the first page is complete
    EXPECT_TRUE(F->tbStop->Enabled());
    EXPECT_FALSE(F->tbClose->Enabled());
    EXPECT_FALSE(F->tbtPrint->Enabled());
    EXPECT_FALSE(F->tbtPrinterSetupDialog->Enabled());
    P->EndDoc();
    EXPECT_FALSE(F->tbStop->Enabled());
    EXPECT_TRUE(F->tbClose->Enabled());
    EXPECT_TRUE(F->tbtPrint->Enabled());
    EXPECT_TRUE(F->tbtPrinterSetupDialog->Enabled());
    // EndDoc finished the second page, so the total is 2, while the view is still on page 1.
    EXPECT_EQ(F->stbMain->SimpleText(), QStringLiteral("Страница 1 из 2"));
    EXPECT_EQ(F->Caption(), QStringLiteral("Предварительный просмотр - Табличная информация"));
}

TEST_F(PreviewForm, PrintButtonPrintsThePagesChosenInTheDialog) {
    TTempFolder dir;
    const QString file = dir.File("all.pdf");
    P->Printer()->SetOutputFileName(file);
    Record(2);
    auto saved = PrintRangeDialog;
    // The replacement accepts at once and leaves both range arguments as the caller filled them,
    // so the range offered by default is printed: both pages.
    PrintRangeDialog = [](TPrinter*, int, int, int&, int&) { return true; };
    TestHooks::Click(F->tbtPrint, TPoint(5, 5));
    // The dialog function is global. It is put back before the first ASSERT, which could leave the
    // test early and pass the replacement on to later tests.
    PrintRangeDialog = saved;
    ASSERT_EQ(PdfPageCount(file), 2);
    EXPECT_TRUE(PdfPageText(file, 2).contains(QStringLiteral("Страница 2 из 2")));
    EXPECT_TRUE(PdfPageText(file, 1).contains(QStringLiteral("Протоколы компарирования")));
    if (!SnapshotFolder().isEmpty()) QFile::copy(file, SnapshotFolder() + QStringLiteral("preview_printed.pdf"));
}

// «Печать» on a printer of the print system chosen in the platform's print
// dialog: a job the print system queued is a print of every page, on the
// printer chosen, under the preview's title, in the copies chosen; a printer
// that refuses jobs is an error box that names the printer and gives the
// reason, and nothing is queued.
TEST_F(PreviewForm, PrintOnAPrinterIsAJobThePrintSystemQueued) {
    const struct {
        const char* Case;
        String Chosen;  // in the dialog, with the copies
        int Copies;
        bool Accepting;  // the printer "Office"
        String Says;     // the box's text; empty: no box and the job queued
    } cases[] = {
        {"the default printer, two copies", QStringLiteral("Lab"), 2, true, String()},
        {"another printer", QStringLiteral("Office"), 1, true, String()},
        {"a printer that refuses jobs", QStringLiteral("Office"), 1, false,
         QStringLiteral("Печать на принтере «Office» не выполнена: принтер не принимает задания (Бумага кончилась).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Each case gets a fresh print system, so its queue starts empty. The last text is the
        // printer's reason, which the error box must repeat in brackets.
        TFakePrintSystem system({{QStringLiteral("Lab"), true, false, QString()},
                                 {QStringLiteral("Office"), c.Accepting, false, QStringLiteral("Бумага кончилась")}});
        P->Printer()->RefreshPrinters();  // the printers of this print system
        Record(2);
        TestHooks::TMessageBoxRecorder boxes;
        QString shown;
        // The click on the print button does not return while the modal dialog is open, so the
        // dialog is answered from a timer that fires inside its event loop. Ticks that come before
        // a dialog is up do nothing.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            // Stopped before the dialog is filled in, so that no further tick answers it a second
            // time.
            answer.stop();
            shown = QString::fromLatin1(d->metaObject()->className());
            auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* copies = d->findChild<QSpinBox*>(QStringLiteral("copies"));
            ASSERT_TRUE(printers && copies);
            printers->setCurrentIndex(printers->findText(c.Chosen));
            copies->setValue(c.Copies);
            d->accept();
        });
        answer.start(10);
        TestHooks::Click(F->tbtPrint, TPoint(5, 5));
        // If no dialog came up, the timer is still running here; shown is then empty and the next
        // check fails.
        answer.stop();
        EXPECT_EQ(shown, QStringLiteral("QPrintDialog"));
        const std::vector<TFakePrintSystem::TJob> jobs = system.Jobs();
        if (!c.Says.isEmpty()) {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text, c.Says);
            EXPECT_TRUE(jobs.empty());
            continue;
        }
        EXPECT_EQ(boxes.Count(), 0);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].Printer, c.Chosen);
        EXPECT_EQ(jobs[0].Name, QStringLiteral("Табличная информация"));
        // A job without a "copies" attribute counts as one copy, so the single-copy case passes
        // whether or not the attribute is sent, while the first case needs an explicit 2.
        EXPECT_EQ(jobs[0].Attributes.value(QStringLiteral("copies"), QStringLiteral("1")), QString::number(c.Copies));
        TTempFolder dir;
        const QString document = dir.File("job.pdf");
        // The queued document itself is read back, to show that both pages reached the print
        // system and not just a job with the right name.
        ASSERT_TRUE(jobs[0].SaveDocument(document));
        ASSERT_EQ(PdfPageCount(document), 2);
        EXPECT_TRUE(PdfPageText(document, 2).contains(QStringLiteral("Страница 2 из 2")));
    }
}

TEST_F(PreviewForm, NothingToPrintOnWithoutPrinters) {
    if (P->Printer()->CanPrint()) GTEST_SKIP() << "this machine has printers";
    Record(1);
    EXPECT_FALSE(F->tbtPrint->Enabled());
    EXPECT_FALSE(F->tbtPrinterSetupDialog->Enabled());  // no handler, no owner
}

// Page 1 of 1 is the first and the last page at once, so neither page button has anywhere to go.
TEST_F(PreviewForm, OnePageOfOne) {
    Record(1);
    EXPECT_TRUE(F->Visible());
    EXPECT_FALSE(F->tbtPrevPage->Enabled());
    EXPECT_FALSE(F->tbtNextPage->Enabled());
    EXPECT_EQ(F->stbMain->SimpleText(), QStringLiteral("Страница 1 из 1"));
}

TEST_F(PreviewForm, HeldPageButtonRepeatsOnItsTimerAndAClickStepsOnce) {
    Record(6);
    F->Show();
    TToolButton* next = F->tbtNextPage;
    // Pressing starts the timer but turns no page. The ticks are then fired by hand, so the test
    // does not wait: the page goes 1, 2, 3, 4 over three ticks, and the first of them shortens the
    // interval from 400 to 100.
    TestHooks::MouseDown(next, TPoint(5, 5));
    EXPECT_TRUE(F->Timer1->Enabled());
    EXPECT_EQ(F->Timer1->Interval(), 400u);
    EXPECT_EQ(F->PreviewLx1->PageIndex(), 1);  // nothing before the first tick
    F->Timer1->Timer();                        // after 400 ms
    EXPECT_EQ(F->PreviewLx1->PageIndex(), 2);
    EXPECT_EQ(F->Timer1->Interval(), 100u);
    F->Timer1->Timer();  // and every 100 ms
    F->Timer1->Timer();
    EXPECT_EQ(F->PreviewLx1->PageIndex(), 4);
    TestHooks::MouseUp(next, TPoint(5, 5));
    EXPECT_FALSE(F->Timer1->Enabled());
    EXPECT_EQ(F->PreviewLx1->PageIndex(), 4);  // the release adds no step

    // Press and release with no tick between them: here the click itself makes the one step, from
    // 4 to 5, unlike the release after a repeat above.
    TestHooks::Click(next, TPoint(5, 5));
    EXPECT_EQ(F->PreviewLx1->PageIndex(), 5);
    TestHooks::Click(F->tbtPrevPage, TPoint(5, 5));
    EXPECT_EQ(F->PreviewLx1->PageIndex(), 4);
    EXPECT_EQ(F->stbMain->SimpleText(), QStringLiteral("Страница 4 из 6"));
}

TEST_F(PreviewForm, TickWithoutTheMouseOnTheButtonDoesNotStep) {
    Record(3);
    F->Show();
    TestHooks::MouseDown(F->tbtNextPage, TPoint(5, 5));
    // The button is still held down, but a tick turns the page only while the mouse is captured,
    // so the index stays at 1.
    SetCaptureControl(nullptr);  // the capture went elsewhere
    F->Timer1->Timer();
    EXPECT_EQ(F->PreviewLx1->PageIndex(), 1);
    TestHooks::MouseUp(F->tbtNextPage, TPoint(5, 5));
}

TEST_F(PreviewForm, ZoomMenuOpensBelowTheButtonAndSetsTheMode) {
    Record(1);
    F->Show();
    TPoint at;
    auto saved = TPopupMenu::PopupHook;
    // The hook stands in for the user: it receives the menu and the place where it would open, and
    // returns the item to choose. For a menu other than the zoom menu it chooses none.
    TPopupMenu::PopupHook = [&](TPopupMenu* m, TPoint p) {
        at = p;
        return m == F->pmnScale ? F->mniWidth : nullptr;
    };
    TestHooks::Click(F->tbtScale, TPoint(5, 5));
    TPopupMenu::PopupHook = saved;
    // (0, Height) in the button's own coordinates is the point just under its lower left corner.
    EXPECT_EQ(at, F->tbtScale->ClientToScreen(TPoint(0, F->tbtScale->Height())));
    EXPECT_EQ(F->PreviewLx1->ViewMode(), vmPageWidth);
    EXPECT_TRUE(F->mniWidth->Checked());
    EXPECT_FALSE(F->mniFull->Checked());
    // The box's own change of mode checks its item too.
    F->PreviewLx1->SetViewMode(vm50);
    EXPECT_TRUE(F->mni50->Checked());
    EXPECT_FALSE(F->mniWidth->Checked());
}

// "Масштаб" shows that it opens a menu: an arrow in a part of its own
// beside the caption, which a click opens the menu from as the caption
// does; the other buttons have none. The tool bar is set off by an etched
// line along its bottom as along its top.
TEST_F(PreviewForm, ScaleButtonShowsItsArrowAndTheBarHasABottomLine) {
    Record(1);
    F->Show();
    // Lets the window paint itself before the screen is read.
    TestHooks::ProcessEvents();
    TToolBar* bar = F->tbrMain;
    const TPoint barAt = bar->ClientToScreen(TPoint(0, 0));
    const QImage shot = TestHooks::GrabScreen(TRect(barAt.X, barAt.Y, barAt.X + bar->Width(), barAt.Y + bar->Height()));
    if (!SnapshotFolder().isEmpty()) shot.save(SnapshotFolder() + QStringLiteral("preview_tool_bar.png"));
    // The dark pixels of a button's last 14 columns, row by row.
    auto arrowRows = [&](TToolButton* b) {
        // Rows without a dark pixel are left out, so the result gives the shape from top to bottom
        // wherever it stands in the button: 5, 3, 1 is a triangle on its point, and an empty list
        // means no arrow.
        std::vector<int> rows;
        const TPoint at = b->ClientToScreen(TPoint(0, 0));
        for (int y = 0; y < b->Height(); ++y) {
            int dark = 0;
            for (int x = b->Width() - 14; x < b->Width(); ++x)
                dark += qGray(shot.pixel(at.X - barAt.X + x, at.Y - barAt.Y + y)) < 64;
            if (dark) rows.push_back(dark);
        }
        return rows;
    };
    EXPECT_EQ(arrowRows(F->tbtScale), (std::vector<int>{5, 3, 1})) << "an arrow pointing down";
    for (TToolButton* b : {F->tbtPrint, F->tbtPrinterSetupDialog, F->tbtNextPage})
        EXPECT_TRUE(arrowRows(b).empty()) << b->Caption().toStdString();
    // The lines run along the whole bar: shadow over highlight at the top,
    // and again at the bottom, below the buttons.
    const int h = bar->Height();
    // Sampling near both ends and in the middle catches a line that stops short or is broken by
    // the buttons.
    for (const int x : {1, bar->Width() / 2, bar->Width() - 2}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(QColor(shot.pixel(x, 0)), ColorToQColor(clBtnShadow));
        EXPECT_EQ(QColor(shot.pixel(x, 1)), ColorToQColor(clBtnHighlight));
        EXPECT_EQ(QColor(shot.pixel(x, h - 3)), ColorToQColor(clBtnFace));
        EXPECT_EQ(QColor(shot.pixel(x, h - 2)), ColorToQColor(clBtnShadow)) << "the bottom line";
        EXPECT_EQ(QColor(shot.pixel(x, h - 1)), ColorToQColor(clBtnHighlight)) << "the bottom line";
    }

    // A click on the arrow opens the menu under the button's left corner.
    TPoint at(-1, -1);
    auto saved = TPopupMenu::PopupHook;
    TPopupMenu::PopupHook = [&](TPopupMenu* m, TPoint p) {
        if (m == F->pmnScale) at = p;
        return m == F->pmnScale ? F->mni50 : nullptr;
    };
    // Seven pixels from the right end is the middle of the 14 columns searched for the arrow
    // above, so the click lands on the arrow's part and not on the caption.
    const TPoint arrow = F->tbtScale->ClientToScreen(TPoint(F->tbtScale->Width() - 7, F->tbtScale->Height() / 2));
    const bool clicked = TestHooks::ClickScreen(arrow);
    // The hook goes back before the click's result is asserted, so a failed click does not leave
    // it set with references to this test's locals.
    TPopupMenu::PopupHook = saved;
    ASSERT_TRUE(clicked);
    EXPECT_EQ(at, F->tbtScale->ClientToScreen(TPoint(0, F->tbtScale->Height())));
    EXPECT_EQ(F->PreviewLx1->ViewMode(), vm50);
}

TEST_F(PreviewForm, SplitterSwitchesTheToolBarBetweenCaptionsAndPictures) {
    F->Show();
    TSplitter* s = F->Splitter;
    TToolBar* bar = F->tbrMain;
    ASSERT_EQ(s->ResizeControl(), bar);
    const int start = bar->Height();
    // The press point is kept in screen coordinates, because the splitter moves along with the bar
    // it resizes. dragTo works out each target from this fixed point and converts it to the
    // splitter's client coordinates at that moment.
    const TPoint down = s->ClientToScreen(TPoint(10, 1));
    TestHooks::MouseDown(s, TPoint(10, 1));
    auto dragTo = [&](int size) {
        TestHooks::MouseMove(s, s->ScreenToClient(TPoint(down.X, down.Y + size - start)), TShiftState{ssLeft});
    };
    // The four sizes pass through the modes: 45 gives pictures alone, 60 pictures with captions,
    // 30 pictures alone again and 20 captions alone. The order matters for the test, since each
    // step has to undo what the one before it set.
    dragTo(45);
    EXPECT_FALSE(bar->ShowCaptions());
    EXPECT_EQ(bar->Images(), static_cast<TCustomImageList*>(F->imlMain));
    EXPECT_EQ(bar->ButtonHeight(), 38);
    EXPECT_EQ(bar->ButtonWidth(), 39);
    dragTo(60);
    EXPECT_TRUE(bar->ShowCaptions());
    EXPECT_NE(bar->Images(), nullptr);
    dragTo(30);
    EXPECT_FALSE(bar->ShowCaptions());
    dragTo(20);
    EXPECT_TRUE(bar->ShowCaptions());
    EXPECT_EQ(bar->Images(), nullptr);
    // Released at the last dragged position, so the drag ends without another change of size.
    TestHooks::MouseUp(s, s->ScreenToClient(TPoint(down.X, down.Y + 20 - start)));
}

TEST_F(PreviewForm, StopAbortsTheRunningJob) {
    P->BeginDoc();
    // The first finished page brings up the window, so there is a Stop button to click while the
    // job is still open.
    P->NewPage();
    TestHooks::Click(F->tbStop, TPoint(5, 5));
    EXPECT_TRUE(P->Aborted());
    // An aborted job still has to be ended by its caller.
    P->EndDoc();
}

TEST_F(PreviewForm, ClosingDuringAJobWaitsForItsEnd) {
    P->BeginDoc();
    P->NewPage();
    ASSERT_TRUE(F->Visible());
    // Close during a job does not hide the window; it aborts the job, and the window goes away
    // when EndDoc ends it.
    F->Close();
    EXPECT_TRUE(F->Visible());
    EXPECT_TRUE(P->Aborted());
    P->EndDoc();
    EXPECT_FALSE(F->Visible());
}

TEST_F(PreviewForm, EscapeClosesTheWindowWithoutAJob) {
    Record(1);
    ASSERT_TRUE(F->Visible());
    // The key is sent to the preview box, not to the form, so this also covers its way from the
    // box to the window.
    TestHooks::PressKeyTo(F->PreviewLx1, VK_ESCAPE);
    EXPECT_FALSE(F->Visible());
}

TEST_F(PreviewForm, Pictures) {
    Record(2);
    F->Show();
    TestHooks::ProcessEvents();
    // With no snapshot folder set, no picture is saved, but the modes, the page change and the
    // status line are still exercised.
    const String folder = SnapshotFolder();
    F->PreviewLx1->SetViewMode(vmPageWidth);
    TestHooks::ProcessEvents();
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(F, folder, QStringLiteral("preview_page_width")).isEmpty());
    }
    F->PreviewLx1->SetViewMode(vmFullPage);
    F->PreviewLx1->SetPageIndex(2);
    TestHooks::ProcessEvents();
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(F, folder, QStringLiteral("preview_full_page")).isEmpty());
    }
    EXPECT_EQ(F->stbMain->SimpleText(), QStringLiteral("Страница 2 из 2"));
    // The tool bar with pictures and captions, as the splitter makes it.
    int size = 45;
    bool accept = true;
    // The splitter's handler is called directly instead of dragging: 45 brings in the pictures,
    // then 60 adds the captions to them.
    F->SplitterCanResize(F->Splitter, size, accept);
    size = 60;
    F->SplitterCanResize(F->Splitter, size, accept);
    F->tbrMain->ArrangeButtons();
    TestHooks::ProcessEvents();
    if (!folder.isEmpty()) {
        EXPECT_FALSE(TestHooks::SaveWindowPicture(F, folder, QStringLiteral("preview_tool_pictures")).isEmpty());
    }
}

TEST(GlobalPreview, OneWindowOwnedByTheApplication) {
    TPrinterPreview* p = GlobalPrinterPreview();
    ASSERT_NE(p, nullptr);
    // A second call must hand back the same object, not build another window.
    EXPECT_EQ(GlobalPrinterPreview(), p);
    TPreviewBox* box = p->Previewer();
    ASSERT_NE(box, nullptr);
    auto* form = dynamic_cast<TPreviewFormLx*>(GetParentForm(box));
    ASSERT_NE(form, nullptr);
    // The application owns this window, so the test frees nothing.
    EXPECT_EQ(form->Owner(), Application);
    EXPECT_FALSE(form->Visible());  // shown by the first finished page
}
