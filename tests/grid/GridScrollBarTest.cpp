// A scroll bar placed beside the grid serving as its vertical (or
// horizontal) bar: it shows where the grid stands, the user's scrolling of
// it moves the grid, and the grid's own bar stays away meanwhile.

#include "GridFixture.h"

#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

class GridScrollBarTest : public TGridTest {
protected:
    TScrollBar* NewBar(const char* Name, TScrollBarKind Kind, int Left, int Top, int W, int H) {
        auto* bar = new TScrollBar(Form);
        bar->SetName(Name);
        bar->SetKind(Kind);
        bar->SetParent(Form);
        bar->SetBounds(Left, Top, W, H);
        TestHooks::ProcessEvents();
        return bar;
    }
    // A vertical bar right of the grid, attached to it.
    TScrollBar* AttachVert() {
        TScrollBar* bar = NewBar("Bar1", sbVertical, Grid->Width() + 4, 0, 17, Grid->Height());
        Grid->VertScrollBar()->SetExtScrollBar(bar);
        TestHooks::ProcessEvents();
        return bar;
    }
    // The bar shows the record number in a range of one position per record.
    void ExpectBarFollowsRecords(TScrollBar* Bar) {
        const int page = Grid->VisibleDataRowsCount();
        EXPECT_GT(page, 1);
        EXPECT_EQ(Bar->Min(), 1);
        EXPECT_EQ(Bar->Max(), Data->RecordCount() + page - 1);
        EXPECT_EQ(Bar->PageSize(), page);
        EXPECT_EQ(Bar->Position(), Data->RecNo());
    }
    // Where a person sees the thumb: its centre in the bar's widget.
    static QPoint ThumbCentre(TScrollBar* Bar) {
        QScrollBar* w = Bar->Bar();
        const int arrow = w->width();  // square arrow buttons at both ends
        const int groove = w->height() - 2 * arrow;
        const int span = w->maximum() - w->minimum() + w->pageStep();
        const int thumb = std::max(8, groove * w->pageStep() / std::max(1, span));
        const int top = arrow + (groove - thumb) * (w->sliderPosition() - w->minimum()) /
                                    std::max(1, w->maximum() - w->minimum());
        return QPoint(w->width() / 2, top + thumb / 2);
    }
    // Drags the thumb by Dy pixels with the left button held; the release
    // comes apart (ReleaseThumb).
    static void DragThumb(TScrollBar* Bar, int Dy) {
        const QPoint c = ThumbCentre(Bar);
        TestHooks::MouseDown(Bar, TPoint(c.x(), c.y()));
        QWidget* w = Bar->Bar();
        for (int step = 1; step <= 4; ++step) {
            const QPoint p(c.x(), c.y() + Dy * step / 4);
            QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
        TestHooks::ProcessEvents();
    }
    static void ReleaseThumb(TScrollBar* Bar) {
        const QPoint c = ThumbCentre(Bar);
        TestHooks::MouseUp(Bar, TPoint(c.x(), c.y()));
        TestHooks::ProcessEvents();
    }
};

TEST_F(GridScrollBarTest, AttachedBarFollowsPageDownAndCtrlEnd) {
    MakeData(50);
    MakeGrid();
    TScrollBar* bar = AttachVert();
    ExpectBarFollowsRecords(bar);
    EXPECT_EQ(bar->Position(), 1);

    TestHooks::PressKeyTo(Grid, VK_NEXT);
    EXPECT_GT(Data->RecNo(), 1);
    ExpectBarFollowsRecords(bar);

    TestHooks::PressKeyTo(Grid, VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(Data->RecNo(), 50);
    ExpectBarFollowsRecords(bar);
    // What a person sees: the thumb at the bottom end.
    EXPECT_EQ(bar->Bar()->sliderPosition(), bar->Bar()->maximum());

    // Records deleted by code shrink the bar's range.
    for (int i = 0; i < 10; ++i) Data->Delete();
    TestHooks::ProcessEvents();
    ExpectBarFollowsRecords(bar);
}

// A record being inserted has no number yet: the thumb stays where it was.
TEST_F(GridScrollBarTest, TheThumbStaysWhileARecordIsInserted) {
    MakeData(50);
    MakeGrid();
    TScrollBar* bar = AttachVert();
    Data->MoveBy(29);
    TestHooks::ProcessEvents();
    ASSERT_EQ(bar->Position(), 30);
    const int thumb = bar->Bar()->sliderPosition();
    TestHooks::PressKeyTo(Grid, VK_INSERT);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Data->State(), dsInsert);
    EXPECT_EQ(bar->Position(), 30);
    EXPECT_EQ(bar->Bar()->sliderPosition(), thumb);
    Data->Cancel();
    TestHooks::ProcessEvents();
    EXPECT_EQ(bar->Position(), Data->RecNo());
}

TEST_F(GridScrollBarTest, GridsOwnBarIsHiddenWhileAnExternalOneServes) {
    MakeData(50);
    MakeGrid();
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_VERT));
    EXPECT_EQ(Grid->ClientWidth(), Grid->Width() - sb);
    // Right of the last column, where the bar's down arrow stands: the grid's
    // background shows only without the bar.
    const TColor background = ColorToRGB(Grid->Color());
    const int x = Grid->Width() - sb / 2, y = Grid->Height() - sb / 2;
    EXPECT_NE(At(Picture(), x, y), background);

    TScrollBar* bar = AttachVert();
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
    EXPECT_EQ(Grid->ClientWidth(), Grid->Width());
    QScrollBar* own = Grid->ScrollBarWidget(SB_VERT);
    EXPECT_TRUE(!own || !own->isVisible());
    EXPECT_EQ(At(Picture(), x, y), background);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) TestHooks::SaveWindowPicture(Form, folder, "grid_external_vertical_bar");

    // Detaching gives the grid its own bar back; the bar no longer moves it.
    Grid->VertScrollBar()->SetExtScrollBar(nullptr);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
    EXPECT_EQ(Grid->ClientWidth(), Grid->Width() - sb);
    bar->Bar()->setSliderPosition(30);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Data->RecNo(), 1);
}

TEST_F(GridScrollBarTest, UserScrollingTheBarMovesTheGrid) {
    MakeData(50);
    MakeGrid();
    TScrollBar* bar = AttachVert();
    QScrollBar* w = bar->Bar();
    ASSERT_NE(w, nullptr);

    // A click in the groove below the thumb pages down.
    TestHooks::Click(bar, TPoint(w->width() / 2, w->height() - w->width() - 4));
    TestHooks::ProcessEvents();
    const int afterPage = Data->RecNo();
    EXPECT_GT(afterPage, 1);
    ExpectBarFollowsRecords(bar);

    // The down arrow moves one record.
    TestHooks::Click(bar, TPoint(w->width() / 2, w->height() - 3));
    EXPECT_EQ(Data->RecNo(), afterPage + 1);
    ExpectBarFollowsRecords(bar);

    // Dragging the thumb with tracking on moves the records as it goes.
    DragThumb(bar, 40);
    const int tracked = Data->RecNo();
    EXPECT_GT(tracked, afterPage + 1);
    EXPECT_EQ(bar->Position(), tracked);
    ReleaseThumb(bar);
    ExpectBarFollowsRecords(bar);
    // The grid's current row shows the record the bar stands on.
    EXPECT_EQ(CellText(0, Grid->Row() - Grid->TopDataOffset()), String::number(Data->RecNo()));
}

TEST_F(GridScrollBarTest, WithoutTrackingTheGridFollowsWhenTheThumbIsLetGo) {
    MakeData(50);
    MakeGrid();
    Grid->VertScrollBar()->SetTracking(false);
    TScrollBar* bar = AttachVert();
    DragThumb(bar, 40);
    EXPECT_EQ(Data->RecNo(), 1);
    const int dragged = bar->Bar()->sliderPosition();
    EXPECT_GT(dragged, 1);
    ReleaseThumb(bar);
    EXPECT_EQ(Data->RecNo(), dragged);
    ExpectBarFollowsRecords(bar);
}

TEST_F(GridScrollBarTest, ABarServesOneGridOnly) {
    MakeData(50);
    MakeGrid();
    TScrollBar* bar = AttachVert();
    auto* second = new TTestDBGrid(Form);
    second->SetParent(Form);
    second->SetBounds(0, Grid->Height() + 4, 200, 30);
    second->SetDataSource(Source);
    try {
        second->VertScrollBar()->SetExtScrollBar(bar);
        FAIL() << "attached twice";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Possible Bar1 already attached to the other control."));
    }
    EXPECT_EQ(second->VertScrollBar()->ExtScrollBar(), nullptr);
    // The first grid keeps it and still follows it.
    EXPECT_EQ(Grid->VertScrollBar()->ExtScrollBar(), bar);
    bar->Bar()->setSliderPosition(20);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Data->RecNo(), 20);

    // Let go by the first grid, it may serve the second.
    Grid->VertScrollBar()->SetExtScrollBar(nullptr);
    second->VertScrollBar()->SetExtScrollBar(bar);
    EXPECT_EQ(second->VertScrollBar()->ExtScrollBar(), bar);
}

TEST_F(GridScrollBarTest, FreeingTheBarLeavesTheGridWithItsOwn) {
    MakeData(50);
    MakeGrid();
    TScrollBar* bar = AttachVert();
    delete bar;
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->VertScrollBar()->ExtScrollBar(), nullptr);
    EXPECT_TRUE(Grid->ScrollBarVisible(SB_VERT));
    TestHooks::PressKeyTo(Grid, VK_NEXT);
    TestHooks::PressKeyTo(Grid, VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(Data->RecNo(), 50);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    Grid->GetScrollInfo(SB_VERT, si);
    EXPECT_EQ(si.nPos, 50);

    // A grid freed before its bar leaves the bar working on its own.
    TScrollBar* other = AttachVert();
    delete Grid;
    Grid = nullptr;
    EXPECT_FALSE(bool(other->ScrollHook));
    other->Bar()->setSliderPosition(10);
    TestHooks::ProcessEvents();
    EXPECT_EQ(other->Position(), 10);
}

TEST_F(GridScrollBarTest, HorizontalBarFollowsTheColumns) {
    MakeData(5);
    MakeGrid(150, 120);
    for (int i = 0; i < Grid->Columns()->Count(); ++i) Grid->Columns()->GetColumn(i)->SetWidth(90);
    TestHooks::ProcessEvents();
    const int sb = GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    EXPECT_EQ(Grid->ClientHeight(), Grid->Height() - sb);

    TScrollBar* bar = NewBar("Bar2", sbHorizontal, 0, Grid->Height() + 4, Grid->Width(), 17);
    Grid->HorzScrollBar()->SetExtScrollBar(bar);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_HORZ));
    EXPECT_EQ(Grid->ClientHeight(), Grid->Height());
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_GT(bar->Max(), bar->PageSize());

    // The grid scrolled by keys moves the bar.
    TestHooks::PressKeyTo(Grid, VK_END);
    TestHooks::ProcessEvents();
    EXPECT_GT(Grid->LeftCol(), Grid->FixedCols());
    EXPECT_GT(bar->Position(), 0);

    // The bar moved to its start scrolls the grid back.
    TestHooks::PressKeyTo(Grid, VK_HOME);
    TestHooks::ProcessEvents();
    bar->Bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    TestHooks::ProcessEvents();
    EXPECT_GT(Grid->LeftCol(), Grid->FixedCols());
    bar->Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->LeftCol(), Grid->FixedCols());
    EXPECT_EQ(Grid->LeftColOffset(), 0);
    EXPECT_EQ(bar->Position(), 0);
}

}  // namespace
namespace {

// A scroll bar of the window serving as the grid's horizontal bar reads the
// way the grid does: read from the right, its thumb stands at the right
// while the first column (at the right) shows, its left arrow and its thumb
// dragged to the left bring the further columns in, and its right arrow
// brings the first column back. Left to right all of it mirrored.
TEST_F(GridScrollBarTest, AnAttachedHorizontalBarReadsTheWayTheGridDoes) {
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } localeBack;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        MakeData(5);
        MakeGrid(150, 120);
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        for (int i = 0; i < Grid->Columns()->Count(); ++i) Grid->Columns()->GetColumn(i)->SetWidth(90);
        TScrollBar* bar = NewBar("Bar2", sbHorizontal, 0, Grid->Height() + 4, Grid->Width(), 17);
        Grid->HorzScrollBar()->SetExtScrollBar(bar);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        ASSERT_EQ(bar->UseRightToLeftAlignment(), rtl);
        auto scrolled = [&] {
            int x = Grid->LeftColOffset();
            for (int i = Grid->FixedCols(); i < Grid->LeftCol(); ++i) x += Grid->GetColWidths(i) + Grid->GridLineWidth();
            return x;
        };
        QScrollBar* w = bar->Bar();
        QRect left = ScrollBarPart(w, QStyle::SC_ScrollBarSubLine), right = ScrollBarPart(w, QStyle::SC_ScrollBarAddLine);
        if (left.left() > right.left()) std::swap(left, right);
        const QRect& forth = rtl ? left : right;  // towards the further columns
        const QRect& back = rtl ? right : left;
        const int y = CentreOf(forth).Y;
        ASSERT_EQ(scrolled(), 0);
        const TThumbSpan start = ShownThumb(w);
        ASSERT_GE(start.First, 0);
        if (rtl) EXPECT_LE(right.left() - start.Last, 3) << "at the right";
        else EXPECT_LE(start.First - left.right(), 3) << "at the left";
        ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(forth)));
        TestHooks::ProcessEvents();
        EXPECT_GT(scrolled(), 0);
        if (rtl) EXPECT_LT(ShownThumb(w).Centre(), start.Centre());
        else EXPECT_GT(ShownThumb(w).Centre(), start.Centre());
        ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(back)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(scrolled(), 0);
        // The thumb dragged to the far end brings the last column wholly in.
        const TPoint p(start.Centre(), y);
        const int to = rtl ? left.left() : right.right();
        ASSERT_TRUE(TestHooks::PressScreen(p));
        for (int i = 1; i <= 8; ++i) TestHooks::DragScreen(TPoint(p.X + (to - p.X) * i / 8, y));
        TestHooks::ReleaseScreen(TPoint(to, y));
        TestHooks::ProcessEvents();
        const int last = Grid->ColCount() - 1;
        EXPECT_EQ(Grid->CellBoundsRect(last, 0).Width(), Grid->GetColWidths(last)) << "the last column wholly in sight";
        const TThumbSpan end = ShownThumb(w);
        if (rtl) EXPECT_LE(end.First - left.right(), 3) << "at the left";
        else EXPECT_LE(right.left() - end.Last, 3) << "at the right";
        TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

}  // namespace
