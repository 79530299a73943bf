// The preview box: the page panel laid out for each zoom mode, page
// navigation, scrolling by keys, wheel and the hand, zooming with the
// magnifier, printing a page range and the printer set-up hook.
#include "gridext/PrViewLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "tests/gridext_print/PdfTools.h"
#include "tests/gridext_print/PreviewFixture.h"
#include "tests/support/ScrollBarParts.h"
#include "tests/support/TestSupport.h"

#include "platform/ui/TestHooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

class PreviewBox : public TPreviewBoxFixture {
protected:
    void SetUp() override {
        TPreviewBoxFixture::SetUp();
        Form->Show();
        Printers = !NoPrinters();
    }
    bool Printers = false;
};

struct TZoomCase {
    TViewMode Mode;
    TRect Panel;  // with a 600 x 400 box and the 600-dpi sheet of 198 x 285 mm
    int HorzRange, VertRange, Scale;
};

}  // namespace

TEST_F(PreviewBox, ZoomModesLayThePageOut) {
    if (Printers) GTEST_SKIP() << "this machine has printers";
    const TZoomCase cases[] = {
        // 4676 * 100 * 96 / 600 / 100 = 748 wide, 748 * 285 / 198 = 1076 high:
        // larger than the box, so at (8, 8) with ranges of size + 16.
        {vm100, TRect(8, 8, 8 + 748, 8 + 1076), 764, 1092, 100},
        // 187 x 269 fits: centred.
        {vm25, TRect(206, 65, 206 + 187, 65 + 269), 203, 285, 25},
        // The box's width less 20 and the scroll bar: 563 wide, 810 high.
        {vmPageWidth, TRect(8, 8, 8 + 563, 8 + 810), 0, 826, 75},
        // The client height less 16: 384 high, 266 wide, centred.
        {vmFullPage, TRect(167, 8, 167 + 266, 8 + 384), 0, 0, 100},
    };
    for (const TZoomCase& c : cases) {
        Box->SetViewMode(c.Mode);
        Box->UpdatePageSetup();
        EXPECT_EQ(Panel(), c.Panel) << c.Mode;
        EXPECT_EQ(Box->HorzRange(), c.HorzRange) << c.Mode;
        EXPECT_EQ(Box->VertRange(), c.VertRange) << c.Mode;
        EXPECT_EQ(Box->ScalePercent(), c.Scale) << c.Mode;
        const TRect shadow = Box->ShadowPanel()->BoundsRect();
        EXPECT_EQ(shadow, TRect(c.Panel.Left + 4, c.Panel.Top + 4, c.Panel.Right + 4, c.Panel.Bottom + 4)) << c.Mode;
    }
}

TEST_F(PreviewBox, FullPageFitsTheClientWithAMargin) {
    Box->SetBounds(0, 0, 300, 460);  // narrow: the width decides
    Box->SetViewMode(vmFullPage);
    const TRect r = Panel();
    EXPECT_GE(r.Left, 8);
    EXPECT_GE(r.Top, 8);
    EXPECT_LE(r.Right, Box->ClientWidth() - 8);
    EXPECT_LE(r.Bottom, Box->ClientHeight() - 8);
    EXPECT_EQ(r.Width(), Box->ClientWidth() - 16);
    EXPECT_EQ(r.Left, (Box->ClientWidth() - r.Width()) / 2);
    EXPECT_EQ(r.Top, (Box->ClientHeight() - r.Height()) / 2);
}

TEST_F(PreviewBox, ViewModeChangeTellsTheWindowEvenWhenUnchanged) {
    Changes = 0;
    Box->SetViewMode(vmFullPage);  // the mode it has
    EXPECT_EQ(Changes, 1);
    Box->SetViewMode(vm50);
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Box->ScalePercent(), 50);
}

TEST_F(PreviewBox, PageIndexIsClampedToTheRecordedPages) {
    Box->SetPageIndex(3);
    EXPECT_EQ(Box->PageIndex(), 0);  // no pages
    RecordPages(3);
    const struct { int Set, Expected; } cases[] = {{2, 2}, {0, 1}, {-5, 1}, {4, 3}, {99, 3}};
    for (auto c : cases) {
        Box->SetPageIndex(c.Set);
        EXPECT_EQ(Box->PageIndex(), c.Expected) << c.Set;
    }
    Changes = 0;
    Box->SetPageIndex(3);  // no change, no notice
    EXPECT_EQ(Changes, 0);
}

TEST_F(PreviewBox, WheelTurnsPagesWhenThePageFitsAndScrollsOtherwise) {
    RecordPages(3);
    Box->SetViewMode(vmFullPage);
    const TPoint mid(300, 200);
    TestHooks::Wheel(Box, mid, -WHEEL_DELTA);
    EXPECT_EQ(Box->PageIndex(), 2);
    TestHooks::Wheel(Box, mid, -WHEEL_DELTA);
    TestHooks::Wheel(Box, mid, -WHEEL_DELTA);
    EXPECT_EQ(Box->PageIndex(), 3);  // stops at the last page
    TestHooks::Wheel(Box, mid, WHEEL_DELTA);
    EXPECT_EQ(Box->PageIndex(), 2);

    Box->SetViewMode(vm200);
    TestHooks::Wheel(Box, mid, -WHEEL_DELTA);
    EXPECT_EQ(Box->PageIndex(), 2);
    // An increment of 8, 3 lines a notch, at 200 percent.
    EXPECT_EQ(Box->VertPosition(), 8 * 3 * 200 / 100);
}

TEST_F(PreviewBox, KeysScrollByIncrementPageAndToTheEnds) {
    if (Printers) GTEST_SKIP() << "this machine has printers";
    RecordPages(1);
    Box->SetViewMode(vm100);
    Box->SetFocus();
    const int page = Box->ClientHeight() - TPreviewBox::Increment;
    const int maxV = Box->VertRange() - Box->ClientHeight(), maxH = Box->HorzRange() - Box->ClientWidth();
    TestHooks::PressKeyTo(Box, VK_DOWN);
    EXPECT_EQ(Box->VertPosition(), 8);
    TestHooks::PressKeyTo(Box, VK_NEXT);
    EXPECT_EQ(Box->VertPosition(), 8 + page);
    TestHooks::PressKeyTo(Box, VK_UP, TShiftState{ssCtrl});
    EXPECT_EQ(Box->VertPosition(), 8);
    TestHooks::PressKeyTo(Box, VK_RIGHT);
    EXPECT_EQ(Box->HorzPosition(), 8);
    TestHooks::PressKeyTo(Box, VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(Box->HorzPosition(), maxH);
    EXPECT_EQ(Box->VertPosition(), maxV);
    // The page moved with the scroll positions.
    EXPECT_EQ(Panel().Left, 8 - maxH);
    EXPECT_EQ(Panel().Top, 8 - maxV);
    TestHooks::PressKeyTo(Box, VK_HOME);
    EXPECT_EQ(Box->HorzPosition(), 0);
    EXPECT_EQ(Box->VertPosition(), maxV);
    TestHooks::PressKeyTo(Box, VK_PRIOR, TShiftState{ssCtrl});
    EXPECT_EQ(Box->VertPosition(), 0);
}

TEST_F(PreviewBox, MagnifierClickZoomsInAndOut) {
    RecordPages(1);
    Box->SetViewMode(vmFullPage);
    TDrawPanel* panel = Box->DrawPanel();
    EXPECT_EQ(panel->Cursor(), MagnifierCursor);
    TestHooks::Click(panel, TPoint(100, 150));
    EXPECT_EQ(Box->ViewMode(), vm150);
    // The clicked point is kept near the mouse.
    EXPECT_GT(Box->VertPosition(), 0);
    TestHooks::Click(panel, TPoint(50, 50));
    EXPECT_EQ(Box->ViewMode(), vmFullPage);
    TestHooks::Click(panel, TPoint(50, 50), mbRight);
    EXPECT_EQ(Box->ViewMode(), vmFullPage);
}

TEST_F(PreviewBox, HandDragScrollsThePageAndStopsAtTheLimits) {
    RecordPages(1);
    Box->SetViewMode(vm100);
    TDrawPanel* panel = Box->DrawPanel();
    TestHooks::MouseDown(panel, TPoint(200, 200));
    TestHooks::MouseMove(panel, TPoint(200, 160), TShiftState{ssLeft});
    EXPECT_EQ(panel->Cursor(), HandCursor);
    EXPECT_EQ(Box->VertPosition(), 40);
    // The page moved under the mouse: the same screen point is 40 pixels
    // further down the page.
    TestHooks::MouseMove(panel, TPoint(200, 200 - 40 + 40 - 30), TShiftState{ssLeft});
    EXPECT_EQ(Box->VertPosition(), 70);
    // Dragging down past the top keeps the page still...
    TestHooks::MouseMove(panel, TPoint(200, 400), TShiftState{ssLeft});
    EXPECT_EQ(Box->VertPosition(), 0);
    TestHooks::MouseMove(panel, TPoint(200, 420), TShiftState{ssLeft});
    EXPECT_EQ(Box->VertPosition(), 0);
    // ...and moving back moves it at once.
    TestHooks::MouseMove(panel, TPoint(200, 410), TShiftState{ssLeft});
    EXPECT_EQ(Box->VertPosition(), 10);
    TestHooks::MouseUp(panel, TPoint(200, 410));
    EXPECT_EQ(panel->Cursor(), MagnifierCursor);
    EXPECT_EQ(Box->ViewMode(), vm100);  // the end of a drag does not zoom
}

TEST_F(PreviewBox, PrintDialogPrintsTheChosenRange) {
    TTempFolder dir;
    const QString file = dir.File("range.pdf");
    P->Printer()->SetOutputFileName(file);
    RecordPages(3);
    int asked = 0;
    TPrintRangeDialogFunc saved = PrintRangeDialog;
    PrintRangeDialog = [&](TPrinter* p, int minPage, int maxPage, int& from, int& to) {
        ++asked;
        EXPECT_EQ(p, Box->Printer()->Printer());
        EXPECT_EQ(Printer(), p);  // the own printer is current meanwhile
        EXPECT_EQ(minPage, 1);
        EXPECT_EQ(maxPage, 3);
        from = 2;
        to = 3;
        return true;
    };
    TPrinter* before = Printer();
    Box->PrintDialog();
    PrintRangeDialog = saved;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Printer(), before);
    ASSERT_EQ(PdfPageCount(file), 2);
    EXPECT_TRUE(PdfPageText(file, 1).contains(QStringLiteral("Страница 2")));
    EXPECT_TRUE(PdfPageText(file, 2).contains(QStringLiteral("Страница 3")));
}

TEST_F(PreviewBox, CancelledPrintDialogPrintsNothing) {
    TTempFolder dir;
    P->Printer()->SetOutputFileName(dir.File("none.pdf"));
    RecordPages(2);
    TPrintRangeDialogFunc saved = PrintRangeDialog;
    PrintRangeDialog = [](TPrinter*, int, int, int&, int&) { return false; };
    Box->PrintDialog();
    PrintRangeDialog = saved;
    EXPECT_FALSE(QFile::exists(dir.File("none.pdf")));
}

// The platform's own print and page set-up dialogs (from the print library
// the first printer loads) open as modal windows of their own; a cancelled
// one prints and changes nothing.
TEST_F(PreviewBox, ThePlatformsPrintAndPageSetUpDialogsOpenAsWindowsOfTheirOwn) {
    TTempFolder dir;
    P->Printer()->SetOutputFileName(dir.File("none.pdf"));
    RecordPages(2);
    const struct {
        const char* Dialog;
        std::function<void()> Open;
    } cases[] = {{"QPrintDialog", [&] { Box->PrintDialog(); }},
                 {"QPageSetupDialog", [&] { Box->PrinterSetupDialog(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dialog);
        int changed = 0;
        Box->OnPrinterSetupChanged = [&](TObject*) { ++changed; };
        QString shown;
        bool window = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            shown = QString::fromLatin1(d->metaObject()->className());
            window = d->isWindow() && d->isVisible();
            d->reject();
        });
        answer.start(10);
        c.Open();
        answer.stop();
        EXPECT_EQ(shown, QString::fromLatin1(c.Dialog));
        EXPECT_TRUE(window);
        EXPECT_EQ(changed, 0);
    }
    EXPECT_FALSE(QFile::exists(dir.File("none.pdf")));
}

TEST_F(PreviewBox, BuiltInSetupDialogLaysOutAgainWhenConfirmed) {
    if (Printers) GTEST_SKIP() << "this machine has printers";
    TTempFolder dir;
    RecordPages(1);
    P->Printer()->SetOutputFileName(dir.File("a.pdf"));
    Box->SetViewMode(vm100);
    const int portraitWidth = Panel().Width();
    int changed = 0;
    Box->OnPrinterSetupChanged = [&](TObject*) { ++changed; };
    TPrinterSetupDialogFunc saved = PrinterSetupDialogFunc;
    PrinterSetupDialogFunc = [](TPrinter* p) {
        p->SetOrientation(poLandscape);
        return true;
    };
    Box->PrinterSetupDialog();
    PrinterSetupDialogFunc = saved;
    EXPECT_EQ(changed, 1);
    EXPECT_GT(Panel().Width(), portraitWidth);  // landscape A4 is wider
}

// A line drawn with a pen of three printer pixels (a printed check box's
// frame) still shows dark on the screen when the page is shown small.
TEST_F(PreviewBox, ThinLinesStayVisibleAtEveryZoom) {
    P->BeginDoc();
    TCanvas* c = P->Canvas();
    c->Pen()->SetWidth(3);
    c->MoveTo(1000, 2000);
    c->LineTo(1000, 2081);
    P->EndDoc();
    TPrinter* dev = P->Printer();
    const int fw = P->PageWidth() + 2 * dev->OffsetX(), fh = P->PageHeight() + 2 * dev->OffsetY();
    for (TViewMode mode : {vm100, vm50, vm25, vm10, vmPageWidth, vmFullPage}) {
        SCOPED_TRACE(mode);
        Box->SetViewMode(mode);
        Box->UpdatePageSetup();
        Box->SetVertPosition(0);
        TestHooks::ProcessEvents();
        TDrawPanel* panel = Box->DrawPanel();
        const TPoint at = panel->ClientToScreen(TPoint(0, 0));
        const QImage shown = TestHooks::GrabScreen(TRect(at.X, at.Y, at.X + panel->Width(), at.Y + panel->Height()));
        // The frame's left edge on the panel, at the frame's middle height.
        const int x = (dev->OffsetX() + 1000) * panel->Width() / fw;
        const int y = (dev->OffsetY() + 2040) * panel->Height() / fh;
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < shown.width() && y < shown.height())
                darkest = std::min(darkest, qGray(shown.pixel(x + dx, y)));
        EXPECT_LT(darkest, 128) << "frame at " << x << "," << y << " of " << shown.width() << "x" << shown.height();
    }
}

// The page is shown the same way round in a window read from the right,
// and so is its horizontal bar: the thumb stands at the left while the
// page's left side shows, the right arrow and the groove right of the thumb
// bring its right side in, the thumb dragged to the right end shows the
// page's right edge, and dragged back its left one. The vertical bar's
// lower arrow scrolls the page up in both directions.
TEST_F(PreviewBox, TheScrollBarsReadAsThePageInBothDirections) {
    RecordPages(1);
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } back;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Box->SetViewMode(vm100);
        Box->UpdatePageSetup();
        Box->SetHorzPosition(0);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Box->UseRightToLeftReading(), rtl);
        ASSERT_TRUE(Box->ScrollBarVisible(SB_HORZ));
        QScrollBar* bar = Box->ScrollBarWidget(SB_HORZ);
        QRect left = ScrollBarPart(bar, QStyle::SC_ScrollBarSubLine), right = ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine);
        if (left.left() > right.left()) std::swap(left, right);
        const int y = left.center().y();
        const int maxH = Box->HorzRange() - Box->ClientWidth();
        ASSERT_GT(maxH, TPreviewBox::Increment);
        EXPECT_EQ(Panel().Left, 8);
        TThumbSpan t = ShownThumb(bar);
        EXPECT_LE(t.First - left.right(), 3) << "the thumb at the left";
        ASSERT_TRUE(TestHooks::ClickScreen(TPoint(right.center().x(), y)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Box->HorzPosition(), TPreviewBox::Increment);
        EXPECT_EQ(Panel().Left, 8 - TPreviewBox::Increment);
        EXPECT_GT(ShownThumb(bar).First, t.First);
        t = ShownThumb(bar);
        ASSERT_TRUE(TestHooks::ClickScreen(TPoint((t.Last + right.left()) / 2, y)));
        TestHooks::ProcessEvents();
        EXPECT_GT(Box->HorzPosition(), TPreviewBox::Increment);
        auto dragThumbTo = [&](int X) {
            const TPoint p(ShownThumb(bar).Centre(), y);
            ASSERT_TRUE(TestHooks::PressScreen(p));
            for (int i = 1; i <= 8; ++i) TestHooks::DragScreen(TPoint(p.X + (X - p.X) * i / 8, y));
            TestHooks::ReleaseScreen(TPoint(X, y));
            TestHooks::ProcessEvents();
        };
        dragThumbTo(right.right());
        EXPECT_EQ(Box->HorzPosition(), maxH);
        EXPECT_EQ(Panel().Left, 8 - maxH);
        EXPECT_LE(right.left() - ShownThumb(bar).Last, 3) << "the thumb at the right";
        dragThumbTo(left.left());
        EXPECT_EQ(Box->HorzPosition(), 0);
        EXPECT_EQ(Panel().Left, 8);
        QScrollBar* vert = Box->ScrollBarWidget(SB_VERT);
        ASSERT_NE(vert, nullptr);
        const QRect down = ScrollBarPart(vert, QStyle::SC_ScrollBarAddLine);
        ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(down)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Box->VertPosition(), TPreviewBox::Increment);
        EXPECT_EQ(Panel().Top, 8 - TPreviewBox::Increment);
        // The groove under the thumb: a page further down, the thumb with it.
        const TThumbSpan shown = ShownThumb(vert);
        ASSERT_TRUE(TestHooks::ClickScreen(TPoint(CentreOf(down).X, (shown.Last + down.top()) / 2)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Box->VertPosition(), TPreviewBox::Increment + Box->ClientHeight());
        EXPECT_GT(ShownThumb(vert).First, shown.Last);
        Box->SetVertPosition(0);
    }
}

TEST(PreviewCursors, RegisteredUnderFreeNumbers) {
    TForm f(nullptr);
    TPreviewBox box(&f);  // registers them on first use
    EXPECT_GE(MagnifierCursor, 1);
    EXPECT_GE(HandCursor, 1);
    EXPECT_NE(MagnifierCursor, HandCursor);
    EXPECT_NE(GetScreenCursor(MagnifierCursor), GetScreenCursor(crArrow));
    try {
        RegisterResourceCursor(QStringLiteral("NOSUCHCURSOR"));
        FAIL() << "a missing cursor was registered";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot load cursor resource"));
    }
}
