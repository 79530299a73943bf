// What titles, the indicator and the footer show: the sort index beside the
// arrow, the sign of a column's filter, raised frozen columns, the footer's
// own font and colour, the row-select check box under the mouse.

#include "GridFixture.h"

#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxResources.h"
#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

namespace {

TColor ColorOf(QRgb p) { return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16)); }


class TGridTitlesTest : public TGridTest {
protected:
    void Ready(int Rows = 8) {
        MakeData(Rows);
        MakeGrid(460, 200);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    TColumnLx* Column(const char* Field) { return Grid->FindFieldColumn(QString::fromLatin1(Field)); }
    TRect TitleOf(TColumnLx* C) { return Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(C->Index()), 0); }
};

}  // namespace

// Two sort columns: each title shows its arrow and, right of it, its place
// written in the small sort-index font; the marker's room follows that font.
TEST_F(TGridTitlesTest, SortIndexBesideTheArrowInItsOwnFont) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghMultiSortMarking});
    TColumnLx* name = Column("name");
    TColumnLx* val = Column("val");
    name->Title()->SetSortMarker(smDownLx);
    QImage one = Picture();
    val->Title()->SetSortMarker(smUpLx);
    const QImage two = Picture();
    Snapshot("grid-two-sort-columns");
    // Measured in the sort-index font, not the title's.
    TBitmap probe(10, 10);
    probe.Canvas()->Font()->Assign(GridSortIndexFont());
    const int digits = probe.Canvas()->TextWidth("2");
    EXPECT_EQ(val->Title()->GetSortMarkingWidth(), 16 + digits);
    // With one sort column the title shows the arrow alone at the right;
    // with two the arrow moves left by the index's width and the index
    // stands in the room it left, at the right end.
    const TRect t = TitleOf(name);
    const TRect marker(t.Right - 1 - 16 - digits - 2, t.Top + 1, t.Right - 1, t.Bottom - 1);
    auto dark = [](QRgb p) { return qGray(p) < 100; };
    auto span = [&](const QImage& Img, int& Left, int& Right) {
        Left = marker.Right, Right = marker.Left - 1;
        for (int y = marker.Top; y < marker.Bottom; ++y)
            for (int x = marker.Left; x < marker.Right; ++x)
                if (dark(Img.pixel(x, y))) Left = std::min(Left, x), Right = std::max(Right, x);
    };
    int l1, r1, l2, r2;
    span(one, l1, r1);
    span(two, l2, r2);
    ASSERT_LT(l1, r1) << "the arrow";
    EXPECT_EQ(l2, l1 - digits);
    const TRect room(r1 - digits + 1, marker.Top, marker.Right, marker.Bottom);
    EXPECT_EQ(CountWhere(one, TRect(r1 + 1, marker.Top, marker.Right, marker.Bottom), dark), 0);
    EXPECT_GT(CountWhere(two, room, dark), 3);
    // The index is no taller than the sort-index font's 8 pixels.
    int top = t.Bottom, bottom = t.Top;
    for (int y = room.Top; y < room.Bottom; ++y)
        for (int x = room.Left; x < room.Right; ++x)
            if (dark(two.pixel(x, y))) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_LE(bottom - top + 1, 8);
}

// Conditions in the titles: the filter button takes its room, and a column
// with a condition shows the funnel beside the button.
TEST_F(TGridTitlesTest, InTitleFilterButtonAndItsSign) {
    Ready();
    TColumnLx* name = Column("name");
    EXPECT_EQ(name->Title()->GetFilterButtonAreaWidth(), 0);
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetLocal(true);
    EXPECT_EQ(name->Title()->GetFilterButtonAreaWidth(), 0) << "the filter row under the titles";
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    EXPECT_EQ(name->Title()->GetFilterButtonAreaWidth(), GetSystemMetrics(SM_CXVSCROLL));
    const int flatWidth = FlatButtonWidth() + 1;
    Grid->SetFlat(true);
    EXPECT_EQ(name->Title()->GetFilterButtonAreaWidth(), flatWidth);
    Grid->SetFlat(false);
    TestHooks::ProcessEvents();
    const TRect t = TitleOf(name);
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    // The sign's square: 6 x 6 at the top of the caption's right end.
    const TRect sign(t.Right - 1 - bw - 6, t.Top + 1, t.Right - 1 - bw, t.Top + 7);
    auto dark = [&](const QImage& Img) { return CountWhere(Img, sign, [](QRgb p) { return qGray(p) < 110; }); };
    const QImage without = Picture();
    EXPECT_EQ(dark(without), 0);
    name->STFilter()->SetExpressionStr("n1");
    const QImage with = Picture();
    Snapshot("grid-title-filter-sign");
    EXPECT_GE(dark(with), 9) << "the funnel's 5 + 3 + 1 + 1 + 1 pixels, the narrow end included";
}

// Frozen columns raised with dghFrozen3D: their data cells get the light
// leading edge of a raised frame; the other columns stay flat.
TEST_F(TGridTitlesTest, FrozenColumnsRaised) {
    Ready();
    // A tinted grid: the raised frame's white edge stands out from it.
    Grid->SetColor(TColor(0xE8F0F0));
    Grid->SetFrozenCols(1);
    TestHooks::ProcessEvents();
    const TRect frozen = Grid->CellBoundsRect(1, 2), other = Grid->CellBoundsRect(2, 2);
    const TColor light = TColor(ColorToRGB(clBtnHighlight));
    QImage img = Picture();
    EXPECT_NE(ColorOf(img.pixel(frozen.Left, frozen.Bottom - 2)), light);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghFrozen3D});
    img = Picture();
    Snapshot("grid-frozen-3d");
    EXPECT_EQ(ColorOf(img.pixel(frozen.Left, frozen.Bottom - 2)), light);
    EXPECT_NE(ColorOf(img.pixel(other.Left, other.Bottom - 2)), light);
}

// The footer's own font and colour: the grid stops taking its parent's, so
// a change of the window's colour leaves the footer's alone.
TEST_F(TGridTitlesTest, FooterFontAndColourOfTheirOwn) {
    Ready();
    Grid->SetFooterRowCount(1);
    TColumnLx* name = Column("name");
    name->Footer()->SetValueType(fvtStaticText);
    name->Footer()->SetValue("Итого");
    Grid->SetParentColor(true);
    Form->SetColor(TColor(0xE0FFFF));
    TestHooks::ProcessEvents();
    const TRect f = Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(name->Index()), Grid->RowCount());
    QImage img = Picture();
    EXPECT_EQ(ColorOf(img.pixel(f.Right - 3, f.Bottom - 2)), TColor(0xE0FFFF)) << "the parent's colour";
    EXPECT_TRUE(Grid->ParentFont());
    TFont red;
    red.Assign(Grid->FooterFont());
    red.SetColor(clRed);
    Grid->SetFooterFont(&red);
    EXPECT_FALSE(Grid->ParentFont());
    Grid->SetFooterColor(TColor(0xD0F0D0));
    EXPECT_FALSE(Grid->ParentColor());
    Form->SetColor(TColor(0xFFE0E0));
    img = Picture();
    Snapshot("grid-footer-own-font-colour");
    EXPECT_EQ(ColorOf(img.pixel(f.Right - 3, f.Bottom - 2)), TColor(0xD0F0D0));
    EXPECT_GT(CountWhere(img, f, [](QRgb p) { return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90; }), 5);
}

// Row-select check boxes in the indicator light up only while the mouse is
// on them.
TEST_F(TGridTitlesTest, RowSelectCheckBoxIsHotUnderTheMouse) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetIndicatorOptions(TDBGridLxIndicatorOptions{gioShowRowIndicatorLx, gioShowRowselCheckboxesLx});
    TestHooks::ProcessEvents();
    const TRect cell = Grid->CellBoundsRect(0, Grid->TopDataOffset() + 2);
    const TRect box = Grid->RowselCheckboxRect(cell);
    ASSERT_FALSE(box.IsEmpty());
    TestHooks::MouseMove(Grid, TPoint(cell.Left + 1, cell.Top + 2));
    TestHooks::MouseMove(Grid, TPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
    EXPECT_EQ(Grid->HotTrackEditButton(), 1);
    TestHooks::MouseMove(Grid, TPoint(cell.Right - 2, (box.Top + box.Bottom) / 2));
    EXPECT_EQ(Grid->HotTrackEditButton(), -1);
}

namespace {

// A grid of a program that paints its titles in one step.
class TDirectTitleGrid : public TTestDBGrid {
public:
    using TTestDBGrid::TTestDBGrid;
    int DirectCalls = 0;

protected:
    void DrawTitleCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State,
                       TCellTypeLx CellType) override {
        ++DirectCalls;
        DrawTitleCellDirect(ACol, ARow, AreaCol, AreaRow, ARect, State, CellType);
    }
};

}  // namespace

// Titles painted in one step look as the two-step painter draws them in the
// classic look: captions, both sort arrows with their places, the filter
// buttons, the funnel, the filter row under them.
TEST_F(TGridTitlesTest, OneStepTitlePainterDrawsWhatTheTwoStepOneDoes) {
    Ready();
    auto* direct = new TDirectTitleGrid(Form);
    direct->SetBorderStyle(bsNone);
    direct->SetParent(Form);
    direct->SetBounds(0, 0, 460, 200);
    direct->SetDataSource(Source);
    const struct {
        TSTFilterLocationLx Location;
        const char* Name;
    } cases[] = {{stflInTitleFilterLx, "in-title"}, {stflUnderTitleFilterLx, "under"}};
    for (const auto& c : cases) {
        for (TTestDBGrid* g : {static_cast<TTestDBGrid*>(Grid), static_cast<TTestDBGrid*>(direct)}) {
            g->SetOptionsLx(g->OptionsLx() + TDBGridLxOptions{dghMultiSortMarking});
            g->Columns()->GetColumn(1)->Title()->SetSortMarker(smDownLx);
            g->Columns()->GetColumn(2)->Title()->SetSortMarker(smUpLx);
            g->STFilter()->SetVisible(true);
            g->STFilter()->SetLocal(true);
            g->STFilter()->SetLocation(c.Location);
            g->Columns()->GetColumn(1)->STFilter()->SetExpressionStr("n1");
        }
        Grid->BringToFront();
        const QImage two = Picture();
        direct->BringToFront();
        direct->DirectCalls = 0;
        TestHooks::ProcessEvents();
        const QImage one = direct->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(direct->DirectCalls, 0) << c.Name;
        const int titles = Grid->CellBoundsRect(0, Grid->TopDataOffset()).Top;
        ASSERT_GT(titles, 10) << c.Name;
        EXPECT_EQ(one.copy(0, 0, 460, titles), two.copy(0, 0, 460, titles)) << c.Name;
        if (!SnapshotFolder().isEmpty()) one.save(SnapshotFolder() + "/grid-one-step-titles-" + c.Name + ".png");
    }
}

// A title held down: its caption goes down by a pixel and its text area
// widens to the left by as much.
TEST_F(TGridTitlesTest, PressedTitleCaptionMovesByThePressOffset) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghColumnMove});
    TColumnLx* name = Column("name");
    name->Title()->SetTitleButton(true);
    TestHooks::ProcessEvents();
    const TRect t = TitleOf(name);
    // The caption's ink, clear of the frame.
    auto ink = [&](const QImage& Img) {
        TRect b(t.Right, t.Bottom, t.Left, t.Top);
        for (int y = t.Top + 2; y < t.Bottom - 2; ++y)
            for (int x = t.Left + 2; x < t.Right - 2; ++x)
                if (qGray(Img.pixel(x, y)) < 90)
                    b = TRect(std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x), std::max(b.Bottom, y));
        return b;
    };
    const TRect up = ink(Picture());
    TestHooks::MouseDown(Grid, TPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
    ASSERT_TRUE(Grid->TitlePressed());
    const TRect down = ink(Picture());
    TestHooks::MouseUp(Grid, TPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
    ASSERT_LT(up.Left, up.Right);
    EXPECT_EQ(down.Top, up.Top + 1);
    EXPECT_EQ(down.Left, up.Left - 1);
}
