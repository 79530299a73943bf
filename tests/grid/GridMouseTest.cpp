// The data grid under the mouse: press, move and release sequences →
// selection, width, column order, check box; auto-scroll while selecting;
// the sizing line on the screen.

#include "GridFixture.h"

#include "GridSelectionHelpers.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxFilterRow.h"
#include "platform/gfx/Cursors.h"
#include "platform/ui/Messages.h"
#include "tests/support/ScopedDesktop.h"

#include <QCursor>
#include <QPixmap>

namespace {


}  // namespace

class TGridMouseTest : public TGridTest {
protected:
    void Ready(int Rows = 30, int W = 400, int H = 200) {
        MakeData(Rows);
        MakeGrid(W, H);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    // Centre of the cell of a data column (0-based) in a data row (0-based).
    TPoint Cell(int DataCol, int DataRow) {
        return Centre(Grid->CellBoundsRect(DataCol + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset()));
    }
    TPoint Indicator(int DataRow) { return Centre(Grid->CellBoundsRect(0, DataRow + Grid->TopDataOffset())); }
    TRect Title(int DataCol) { return Grid->CellBoundsRect(DataCol + Grid->IndicatorOffset(), 0); }
    // Columns 1 and 2 under one upper band "Группа"; column 1's own title is
    // a button.
    void TwoColumnsUnderOneBand() {
        Grid->Columns()->SetState(csCustomized);
        Grid->Columns()->GetColumn(1)->Title()->SetCaption("Группа|Имя");
        Grid->Columns()->GetColumn(2)->Title()->SetCaption("Группа|Значение");
        Grid->Columns()->GetColumn(1)->Title()->SetTitleButton(true);
        Grid->SetUseMultiTitle(true);
        TestHooks::ProcessEvents();
    }
    void Drag(TPoint From, TPoint To, TShiftState Shift = TShiftState()) {
        TestHooks::MouseDown(Grid, From, mbLeft, Shift);
        TestHooks::MouseMove(Grid, TPoint((From.X + To.X) / 2, (From.Y + To.Y) / 2), Shift + TShiftState{ssLeft});
        TestHooks::MouseMove(Grid, To, Shift + TShiftState{ssLeft});
        TestHooks::MouseUp(Grid, To, mbLeft, Shift);
    }
    int Id() { return Data->FieldByName("id")->AsInteger(); }
    std::vector<int> SelectedIds() { return SelectedRecordIds(Grid, Data); }
};

TEST_F(TGridMouseTest, IndicatorClicksSelectRecords) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    struct TStep {
        int Row;
        TShiftState Shift;
        std::vector<int> Selected;
    };
    const std::vector<TStep> steps = {
        {2, {}, {3}},
        {4, {ssCtrl}, {3, 5}},
        {2, {ssCtrl}, {5}},
        {1, {}, {2}},
        {3, {ssShift}, {2, 3, 4}},
    };
    for (const TStep& s : steps) {
        TestHooks::Click(Grid, Indicator(s.Row), mbLeft, s.Shift);
        EXPECT_EQ(SelectedIds(), s.Selected) << "row " << s.Row;
        EXPECT_EQ(Id(), s.Row + 1);
    }
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    // A plain click on a data cell clears the records.
    TestHooks::Click(Grid, Cell(1, 0));
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

TEST_F(TGridMouseTest, DraggingOverCellsSpansARectangle) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Drag(Cell(1, 0), Cell(3, 2));
    TDBGridLxSelection* sel = Grid->Selection();
    ASSERT_EQ(sel->SelectionType(), gstRectangle);
    EXPECT_EQ(sel->Rect()->LeftCol(), 1);
    EXPECT_EQ(sel->Rect()->RightCol(), 3);
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(Grid->SelectedIndex(), 3);
    Data->SetRecNo(2);
    EXPECT_TRUE(sel->DataCellSelected(2, Data->Bookmark()));
    EXPECT_FALSE(sel->DataCellSelected(4, Data->Bookmark()));
    EXPECT_FALSE(sel->DataCellSelected(-1, Data->Bookmark()));
    // Shift+click extends it from the same anchor.
    TestHooks::Click(Grid, Cell(4, 4), mbLeft, TShiftState{ssShift});
    EXPECT_EQ(sel->Rect()->RightCol(), 4);
    Data->SetRecNo(5);
    EXPECT_EQ(Data->CompareBookmarks(sel->Rect()->BottomRow(), Data->Bookmark()), 0);
    // Dragging back onto the anchor cell is no selection.
    Drag(Cell(2, 1), Cell(2, 1));
    EXPECT_EQ(sel->SelectionType(), gstNon);
}

// Ctrl on a cell adds nothing to a rectangle: the press lets it go, and a
// drag from there spans a new one.
TEST_F(TGridMouseTest, ACtrlPressOnACellLetsTheRectangleGo) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Drag(Cell(1, 0), Cell(3, 2));
    TDBGridLxSelection* sel = Grid->Selection();
    ASSERT_EQ(sel->SelectionType(), gstRectangle);
    TestHooks::Click(Grid, Cell(2, 5), mbLeft, TShiftState{ssCtrl});
    EXPECT_EQ(sel->SelectionType(), gstNon);
    EXPECT_EQ(Id(), 6);
    Drag(Cell(2, 1), Cell(3, 2), TShiftState{ssCtrl});
    ASSERT_EQ(sel->SelectionType(), gstRectangle);
    EXPECT_EQ(sel->Rect()->LeftCol(), 2);
    Data->SetRecNo(2);
    EXPECT_EQ(Data->CompareBookmarks(sel->Rect()->TopRow(), Data->Bookmark()), 0);
}

TEST_F(TGridMouseTest, TitleStripSelectsColumns) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    auto strip = [&](int c) { return TPoint(Centre(Title(c)).X, Title(c).Bottom - 2); };
    auto listed = [&] {
        std::vector<int> v;
        for (TColumnLx* c : *Grid->Selection()->Columns()) v.push_back(c->Index());
        return v;
    };
    TestHooks::Click(Grid, strip(1));
    EXPECT_EQ(listed(), (std::vector<int>{1}));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    TestHooks::Click(Grid, strip(3), mbLeft, TShiftState{ssShift});
    EXPECT_EQ(listed(), (std::vector<int>{1, 2, 3}));
    TestHooks::Click(Grid, strip(2), mbLeft, TShiftState{ssCtrl});
    EXPECT_EQ(listed(), (std::vector<int>{1, 3}));
    // Dragging along the strip extends from the anchor.
    Drag(strip(0), strip(2));
    EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(Grid->GridTimerActive());
    // Above the strip the title is no column selection.
    Grid->ClearSelection();
    TestHooks::Click(Grid, TPoint(Centre(Title(1)).X, Title(1).Top + 1));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    // Without columns allowed there is no strip.
    Grid->SetAllowedSelections(TDBGridLxAllowedSelections{gstRecordBookmarks});
    TestHooks::Click(Grid, strip(1));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

TEST_F(TGridMouseTest, DraggingATitleBorderSizesTheColumn) {
    Ready();
    const int before = Grid->Columns()->GetColumn(1)->Width();
    const TRect t = Title(1);
    Drag(TPoint(t.Right, Centre(t).Y - 3), TPoint(t.Right + 30, Centre(t).Y - 3));
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Width(), before + 30);
    // Live sizing follows the mouse before the release.
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghTraceColSizing});
    const TRect t2 = Title(1);
    TestHooks::MouseDown(Grid, TPoint(t2.Right, Centre(t2).Y - 3));
    TestHooks::MouseMove(Grid, TPoint(t2.Right - 20, Centre(t2).Y - 3), TShiftState{ssLeft});
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Width(), before + 10);
    TestHooks::MouseUp(Grid, TPoint(t2.Right - 20, Centre(t2).Y - 3));
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Width(), before + 10);
}

TEST_F(TGridMouseTest, RowBordersSizeOnlyAtTheIndicator) {
    Ready();
    Grid->SetRowSizingAllowed(true);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghFooter3D});  // applies the options
    const TRect cell = Grid->CellBoundsRect(2, 1);
    const TRect ind = Grid->CellBoundsRect(0, 1);
    EXPECT_FALSE(Grid->IsSizingPoint(Centre(cell).X, cell.Bottom));
    EXPECT_TRUE(Grid->IsSizingPoint(Centre(ind).X, ind.Bottom));
}

// A row border dragged down at the indicator makes the rows taller, in both
// reading directions; the same drag on a data cell's border sizes nothing.
TEST_F(TGridMouseTest, RowBordersAreDraggedAtTheIndicatorInBothDirections) {
    const TRightToLeftAllowed rightToLeft;
    Ready();
    Grid->SetRowSizingAllowed(true);
    const int row = Grid->TopDataOffset() + 1;
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        const int before = Grid->GetRowHeights(row);
        auto drag = [&](int GridCol) {
            const TRect r = Grid->CellBoundsRect(GridCol, row);
            const TPoint from((r.Left + r.Right) / 2, r.Bottom);
            ASSERT_TRUE(TestHooks::PressScreen(Grid->ClientToScreen(from)));
            TestHooks::DragScreen(Grid->ClientToScreen(TPoint(from.X, from.Y + 4)));
            TestHooks::DragScreen(Grid->ClientToScreen(TPoint(from.X, from.Y + 8)));
            TestHooks::ReleaseScreen(Grid->ClientToScreen(TPoint(from.X, from.Y + 8)));
            TestHooks::ProcessEvents();
        };
        drag(2);
        EXPECT_EQ(Grid->GetRowHeights(row), before) << "a data cell's border";
        drag(0);
        EXPECT_EQ(Grid->GetRowHeights(row), before + 8) << "the indicator's border";
        EXPECT_EQ(Grid->GridState(), gsNormal);
        Grid->SetRowHeight(0);
        TestHooks::ProcessEvents();
    }
}

TEST_F(TGridMouseTest, DraggedTitleMovesTheColumn) {
    Ready();
    Grid->Columns()->SetState(csCustomized);
    const TRect from = Title(0), to = Title(2);
    // The base grid follows a moved column only while the pointer is over
    // the data rows (its hit test skips the title row), so the drag ends there.
    Drag(Centre(from), TPoint(to.Right - 3, Cell(2, 0).Y));
    EXPECT_EQ(Grid->Columns()->GetColumn(2)->FieldName(), "id");
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->FieldName(), "name");
}

TEST_F(TGridMouseTest, TitleButtonClicksOnReleaseOverItsOwnTitle) {
    Ready();
    TColumnLx* c = Grid->Columns()->GetColumn(1);
    c->Title()->SetTitleButton(true);
    std::vector<TColumnLx*> clicked;
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx* col) { clicked.push_back(col); };
    TestHooks::Click(Grid, Centre(Title(1)));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], c);
    // Released over another title: no click.
    TestHooks::MouseDown(Grid, Centre(Title(1)));
    TestHooks::MouseUp(Grid, Centre(Title(3)));
    EXPECT_EQ(clicked.size(), 1u);
    // With automatic sort marking the marker advances.
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking});
    TestHooks::Click(Grid, Centre(Title(1)));
    EXPECT_EQ(c->Title()->SortMarker(), smDownLx);
}

TEST_F(TGridMouseTest, CheckBoxTogglesOnReleaseOverTheSameCell) {
    Ready();
    TField* flag = Data->FieldByName("flag");
    ASSERT_EQ(Grid->Columns()->GetColumn(3)->GetColumnType(), ctCheckboxes);
    TestHooks::Click(Grid, Cell(3, 0));
    EXPECT_EQ(Id(), 1);
    EXPECT_TRUE(flag->AsBoolean());
    TestHooks::Click(Grid, Cell(3, 0), mbLeft, TShiftState{ssShift});
    EXPECT_FALSE(flag->AsBoolean());
    // Released on another cell: nothing changes.
    TestHooks::MouseDown(Grid, Cell(3, 0));
    TestHooks::MouseUp(Grid, Cell(2, 0));
    EXPECT_FALSE(flag->AsBoolean());
    // Read-only: never.
    Grid->SetReadOnly(true);
    TestHooks::Click(Grid, Cell(3, 0));
    EXPECT_FALSE(flag->AsBoolean());
}

// The steps and intervals of the auto-scroll: 200 ms less 15 per pixel
// outside, taken as they are; only 0 ms runs at the 10 ms a window timer has
// at least.
TEST_F(TGridMouseTest, AutoScrollBelowTheDataSpeedsUpWithDistance) {
    Ready(100);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
    const TRect data = Grid->DataRect();
    struct TCase {
        int Below;
        int Records;
        int Interval;
    };
    for (const TCase& c : {TCase{12, 2, 20}, TCase{13, 2, 5}, TCase{30, 5, 10}}) {
        SCOPED_TRACE(c.Below);
        Data->First();
        Grid->ClearSelection();
        const TPoint start = Indicator(0);
        TestHooks::MouseDown(Grid, start);
        const int before = Id();
        // Outside the data the move scrolls by steps that grow with the distance.
        TestHooks::MouseMove(Grid, TPoint(start.X, data.Bottom - 1 + c.Below), TShiftState{ssLeft});
        const int reached = Id();
        EXPECT_EQ(reached, before + c.Records);
        EXPECT_TRUE(Grid->GridTimerActive());
        EXPECT_EQ(Grid->GridTimerRunInterval(), c.Interval);
        Grid->AutoScrollWhileSelecting();
        EXPECT_EQ(Id(), reached + c.Records);
        EXPECT_EQ(int(SelectedIds().size()), Id());
        TestHooks::MouseUp(Grid, TPoint(start.X, data.Bottom - 1 + c.Below));
        EXPECT_FALSE(Grid->GridTimerActive());
    }
}

TEST_F(TGridMouseTest, SizingLineSnapshot) {
    Ready(10);
    const TRect t = Title(1);
    const int y = Centre(t).Y - 3;
    const int x = t.Right + 40;
    const int top = Grid->CellBoundsRect(2, 1).Top, bottom = Grid->CellBoundsRect(2, 5).Bottom;
    auto lineDots = [&](const QImage& img) {
        int n = 0;
        for (int yy = top; yy < bottom; ++yy)
            if (At(img, x, yy) != At(img, x + 4, yy)) ++n;
        return n;
    };
    const int before = lineDots(Picture());
    TestHooks::MouseDown(Grid, TPoint(t.Right, y));
    TestHooks::MouseMove(Grid, TPoint(x, y), TShiftState{ssLeft});
    const QImage img = Picture();
    Snapshot("grid-column-sizing");
    // A dotted line crosses the data rows at the new border.
    EXPECT_GT(lineDots(img) - before, 10);
    TestHooks::MouseUp(Grid, TPoint(x, y));
    EXPECT_EQ(Grid->GetColWidths(2), t.Right - t.Left + 40);
}

// A title border dragged 30 pixels outwards widens its column by 30 as the
// column reads, in both reading directions: with the width following the
// mouse or with a line shown where the border goes, for a frozen column and
// a scrolled one, pressed on the border or 2 pixels inside it.
TEST_F(TGridMouseTest, ATitleBorderDraggedOutwardsWidensItsColumnInBothDirections) {
    const TRightToLeftAllowed rightToLeft;
    Ready(10);
    Grid->Columns()->SetState(csCustomized);
    TColumnLx* sized = Grid->Columns()->GetColumn(0);
    struct TCase {
        bool Rtl, Live;
        int Frozen, Inside;
    };
    std::vector<TCase> cases;
    for (bool rtl : {false, true})
        for (bool live : {false, true})
            for (int frozen : {0, 1})
                for (int inside : {0, 2}) cases.push_back({rtl, live, frozen, inside});
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Rtl ? "right to left" : "left to right") << (c.Live ? ", live" : "")
                                        << ", frozen " << c.Frozen << ", " << c.Inside << " pixels inside");
        Grid->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
        Grid->SetFrozenCols(c.Frozen);
        TDBGridLxOptions o = Grid->OptionsLx();
        if (c.Live)
            o.Include(dghTraceColSizing);
        else
            o.Exclude(dghTraceColSizing);
        Grid->SetOptionsLx(o);
        sized->SetWidth(100);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), c.Rtl);
        ASSERT_EQ(Grid->FrozenColCount(), c.Frozen);
        const TRect t = Title(0);
        const int y = t.Top + 4, out = c.Rtl ? -30 : 30;
        const int border = c.Rtl ? t.Left : t.Right;
        const int x = c.Rtl ? border + c.Inside : border - c.Inside;
        const QImage before = Picture();
        ASSERT_TRUE(TestHooks::PressScreen(Grid->ClientToScreen(TPoint(x, y))));
        TestHooks::DragScreen(Grid->ClientToScreen(TPoint(x + out / 2, y)));
        TestHooks::DragScreen(Grid->ClientToScreen(TPoint(x + out, y)));
        if (c.Live) {
            EXPECT_EQ(sized->Width(), 130) << "while dragging";
        } else {
            EXPECT_EQ(sized->Width(), 100) << "while dragging";
            const QImage during = Picture();
            if (c.Rtl && c.Frozen && c.Inside) Snapshot("grid-frozen-column-sizing-rtl");
            const int top = Grid->CellBoundsRect(1, 1).Top, bottom = Grid->CellBoundsRect(1, 6).Bottom;
            // The picture is the window's: a right-to-left grid has its
            // scroll bar before the client area.
            const int lineX =
                border + out + Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
            int changed = 0;
            for (int yy = top; yy < bottom; ++yy) changed += At(during, lineX, yy) != At(before, lineX, yy) ? 1 : 0;
            EXPECT_GT(changed, 20) << "a dotted line down the data where the border goes";
        }
        TestHooks::ReleaseScreen(Grid->ClientToScreen(TPoint(x + out, y)));
        EXPECT_EQ(sized->Width(), 130);
        EXPECT_EQ(Grid->GridState(), gsNormal);
        EXPECT_EQ(Grid->DBGridLxState(), dgsNormal);
    }
}

TEST_F(TGridMouseTest, FrozenColumnTitleBorderHasItsOwnSizingZone) {
    Ready();
    Grid->Columns()->SetState(csCustomized);
    Grid->Columns()->GetColumn(0)->SetWidth(80);
    Grid->SetFrozenCols(1);
    TestHooks::ProcessEvents();
    const int border = Grid->GetColWidths(0) + 1 + 80;
    const int y = Title(1).Top + 3;
    EXPECT_FALSE(Grid->IsFrozenColSizingPoint(border - 4, y));
    EXPECT_TRUE(Grid->IsFrozenColSizingPoint(border - 3, y));
    EXPECT_TRUE(Grid->IsFrozenColSizingPoint(border + 4, y));
    EXPECT_FALSE(Grid->IsFrozenColSizingPoint(border + 5, y));
    // Only in the titles.
    EXPECT_FALSE(Grid->IsFrozenColSizingPoint(border, Cell(0, 1).Y));
    Drag(TPoint(border, y), TPoint(border + 20, y));
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), 100);
    EXPECT_EQ(Grid->DBGridLxState(), dgsNormal);
}

TEST_F(TGridMouseTest, TitleButtonDraggedBeyondThreePixelsMovesTheColumnWithoutAClick) {
    Ready();
    Grid->Columns()->SetState(csCustomized);
    Grid->Columns()->GetColumn(0)->Title()->SetTitleButton(true);
    int clicks = 0;
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx*) { ++clicks; };
    const TPoint from = Centre(Title(0));
    TestHooks::MouseDown(Grid, from);
    TestHooks::MouseMove(Grid, TPoint(from.X + 2, from.Y), TShiftState{ssLeft});  // still a press
    TestHooks::MouseMove(Grid, TPoint(from.X + 10, from.Y), TShiftState{ssLeft});
    const TPoint to(Title(2).Right - 3, Cell(2, 0).Y);
    TestHooks::MouseMove(Grid, to, TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, to);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Grid->Columns()->GetColumn(2)->FieldName(), "id");
}

TEST_F(TGridMouseTest, CtrlClicksMarkSeveralColumnsAndSortOnceWhenCtrlIsReleased) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking, dghMultiSortMarking});
    for (int i = 0; i < 3; ++i) Grid->Columns()->GetColumn(i)->Title()->SetTitleButton(true);
    int sorted = 0;
    Grid->OnSortMarkingChanged = [&](TObject*) { ++sorted; };
    for (int i = 0; i < 3; ++i) TestHooks::Click(Grid, Centre(Title(i)), mbLeft, TShiftState{ssCtrl});
    EXPECT_EQ(sorted, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Grid->Columns()->GetColumn(i)->Title()->SortMarker(), smDownLx);
    TestHooks::KeyUp(VK_CONTROL, TShiftState{ssCtrl});
    EXPECT_EQ(sorted, 1);
    TestHooks::KeyUp(VK_CONTROL);
    EXPECT_EQ(sorted, 1);
    // A plain click sorts at once.
    TestHooks::Click(Grid, Centre(Title(1)));
    EXPECT_EQ(sorted, 2);
}

TEST_F(TGridMouseTest, EscIsClaimedOnlyWhileARecordIsEdited) {
    Ready();
    EXPECT_EQ(Grid->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0);
    Data->Edit();
    Data->FieldByName("name")->SetAsString("x");
    EXPECT_EQ(Grid->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 1);
    Grid->SetFocus();
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "n1");
}

TEST_F(TGridMouseTest, EscDuringSizingCancelsIt) {
    Ready();
    const int before = Grid->Columns()->GetColumn(1)->Width();
    const TRect t = Title(1);
    const int y = Centre(t).Y - 3;
    TestHooks::MouseDown(Grid, TPoint(t.Right, y));
    TestHooks::MouseMove(Grid, TPoint(t.Right + 30, y), TShiftState{ssLeft});
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::MouseUp(Grid, TPoint(t.Right + 30, y));
    EXPECT_EQ(Grid->Columns()->GetColumn(1)->Width(), before);
}

TEST_F(TGridMouseTest, RectangleDraggedPastTheRightEdgeScrollsAndExtends) {
    Ready(30, 250, 200);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    const TRect data = Grid->DataRect();
    const int leftBefore = Grid->LeftCol();
    TestHooks::MouseDown(Grid, Cell(0, 1));
    TestHooks::MouseMove(Grid, TPoint(data.Right + 30, Cell(0, 1).Y), TShiftState{ssLeft});
    Grid->AutoScrollWhileSelecting();
    EXPECT_GT(Grid->LeftCol(), leftBefore);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    EXPECT_EQ(Grid->Selection()->Rect()->LeftCol(), 0);
    EXPECT_GE(Grid->Selection()->Rect()->RightCol(), 2);
    // Back inside, the timer stops.
    const TRect now = Grid->DataRect();
    const TPoint inside((now.Left + now.Right) / 2, (now.Top + now.Bottom) / 2);
    TestHooks::MouseMove(Grid, inside, TShiftState{ssLeft});
    EXPECT_FALSE(Grid->GridTimerActive());
    TestHooks::MouseUp(Grid, inside);
}

TEST_F(TGridMouseTest, SelectedCellsPaintHighlightedAndRepaintWhenCleared) {
    Ready(10);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Drag(Cell(1, 1), Cell(2, 3));
    const QImage img = Picture();
    Snapshot("grid-rectangle-selection");
    // Sample near the left edge of a cell, clear of its text.
    auto sample = [&](const QImage& i, int c, int r) {
        const TRect b = Grid->CellBoundsRect(c + Grid->IndicatorOffset(), r + Grid->TopDataOffset());
        return At(i, b.Left + 2, b.Bottom - 2);
    };
    // The focused grid shows its current cell in the selection colour and
    // the rest of the selection in a light tint of it.
    const TColor highlight = ColorToRGB(clHighlight);
    const TColor tint = TColor(0xEACACA);
    EXPECT_EQ(sample(img, 2, 3), highlight);
    EXPECT_EQ(sample(img, 1, 2), tint);
    EXPECT_EQ(sample(img, 2, 1), tint);
    EXPECT_EQ(sample(img, 0, 2), TColor(ColorToRGB(clWindow)));
    EXPECT_EQ(sample(img, 1, 5), TColor(ColorToRGB(clWindow)));
    TestHooks::PressKey(VK_ESCAPE);
    const QImage cleared = Picture();
    EXPECT_EQ(sample(cleared, 1, 2), TColor(ColorToRGB(clWindow)));
}

TEST_F(TGridMouseTest, DoubleClickOnASizingLineOptimizesInsteadOfDoubleClicking) {
    Ready();
    int dbl = 0;
    Grid->OnDblClick = [&](TObject*) { ++dbl; };
    const TRect t = Title(1);
    const TPoint line(t.Right, Centre(t).Y - 3);
    TestHooks::DoubleClick(Grid, line);
    EXPECT_EQ(dbl, 1);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghDblClickOptimizeColWidth});
    TestHooks::DoubleClick(Grid, line);
    EXPECT_EQ(dbl, 1);
    TestHooks::DoubleClick(Grid, Cell(1, 1));
    EXPECT_EQ(dbl, 2);
}

// A double click on a title's edge sizes the selected columns and that one
// together, walking the records once.
TEST_F(TGridMouseTest, DoubleClickSizesTheSelectedColumnsInOneWalk) {
    Ready(30, 600, 200);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghDblClickOptimizeColWidth});
    for (int i = 0; i < 4; ++i) Grid->Columns()->GetColumn(i)->SetWidth(110);
    TestHooks::ProcessEvents();
    // Columns 1 and 2 picked by their title strips, then column 0's edge.
    const TRect t1 = Title(1), t2 = Title(2);
    TestHooks::Click(Grid, TPoint(Centre(t1).X, t1.Bottom - 2));
    TestHooks::Click(Grid, TPoint(Centre(t2).X, t2.Bottom - 2), mbLeft, TShiftState{ssCtrl});
    TestHooks::KeyUp(VK_CONTROL);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    int scrolls = 0;
    Data->AfterScroll = [&](TDataSet*) { ++scrolls; };
    const TRect t0 = Title(0);
    TestHooks::DoubleClick(Grid, TPoint(t0.Right, Centre(t0).Y - 3));
    TestHooks::ProcessEvents();
    Data->AfterScroll = nullptr;
    EXPECT_LT(scrolls, 2 * 30) << "one walk over the 30 records, not one per column";
    for (int i : {0, 1, 2}) {
        TColumnLx* c = Grid->Columns()->GetColumn(i);
        const int w = c->Width();
        EXPECT_LT(w, 110) << i;
        c->OptimizeWidth();
        EXPECT_EQ(c->Width(), w) << i;
    }
    EXPECT_EQ(Grid->Columns()->GetColumn(3)->Width(), 110);
}

TEST_F(TGridMouseTest, CursorShowsTheColumnStripAndTheRecordIndicator) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    const TRect t = Title(2);
    TestHooks::MouseMove(Grid, TPoint(Centre(t).X, t.Bottom - 2));
    EXPECT_EQ(Grid->Cursor(), TCustomDBGridLx::ColumnSelectCursor());
    TestHooks::MouseMove(Grid, TPoint(Centre(t).X, t.Bottom - 9));
    EXPECT_EQ(Grid->Cursor(), crDefault);
    TestHooks::MouseMove(Grid, Indicator(2));
    EXPECT_EQ(Grid->Cursor(), TCustomDBGridLx::RowSelectCursor(false));
    TestHooks::MouseMove(Grid, Cell(1, 2));
    EXPECT_EQ(Grid->Cursor(), crDefault);
    // Without multi-selection neither.
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgMultiSelect});
    TestHooks::MouseMove(Grid, Indicator(2));
    EXPECT_EQ(Grid->Cursor(), crDefault);
}

// Where records are dragged by their indicator, a selected record's
// indicator starts a drag: the grid's own cursor shows there, not the one
// that selects; an unselected record's indicator still selects.
TEST_F(TGridMouseTest, CursorOverAMovableRecordIsNotTheSelectingOne) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
    TestHooks::Click(Grid, Indicator(2));
    ASSERT_EQ(SelectedIds(), std::vector<int>{3});
    TestHooks::MouseMove(Grid, Indicator(4));
    EXPECT_EQ(Grid->Cursor(), TCustomDBGridLx::RowSelectCursor(false));
    TestHooks::MouseMove(Grid, Indicator(2));
    EXPECT_EQ(Grid->Cursor(), crDefault);
    // Without record moving the selected record's indicator selects again.
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghRecordMoving});
    TestHooks::MouseMove(Grid, Indicator(3));
    TestHooks::MouseMove(Grid, Indicator(2));
    EXPECT_EQ(Grid->Cursor(), TCustomDBGridLx::RowSelectCursor(false));
}

namespace {

// A raised frame is light at its left side and dark at its right; a sunken
// one the other way round.
bool LooksSunken(const QImage& Img, const TRect& R) {
    const int y = (R.Top + R.Bottom) / 2;
    return qGray(Img.pixel(R.Left, y)) < qGray(Img.pixel(R.Right - 1, y));
}

}  // namespace

TEST_F(TGridMouseTest, PressedTitleFollowsTheMouseAndClicksOnlyWhereReleasedPressed) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghColumnMove});
    Grid->Columns()->GetColumn(1)->Title()->SetTitleButton(true);
    int clicks = 0;
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx*) { ++clicks; };
    const TRect t = Title(1);
    EXPECT_FALSE(LooksSunken(Picture(), t));
    struct TStep {
        TPoint At;
        bool Pressed;
    } steps[] = {{Centre(t), true}, {Cell(1, 2), false}, {Centre(Title(2)), false}, {TPoint(t.Left + 3, t.Top + 3), true}};
    TestHooks::MouseDown(Grid, steps[0].At);
    for (const TStep& s : steps) {
        TestHooks::MouseMove(Grid, s.At, TShiftState{ssLeft});
        EXPECT_EQ(Grid->TitlePressed(), s.Pressed) << s.At.X << "," << s.At.Y;
        EXPECT_EQ(LooksSunken(Picture(), t), s.Pressed) << s.At.X << "," << s.At.Y;
    }
    // Released outside: no click, the title raised again.
    TestHooks::MouseMove(Grid, Cell(1, 1), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, Cell(1, 1));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(Grid->TitlePressed());
    EXPECT_FALSE(LooksSunken(Picture(), t));
    // Out and back in before the release: a click.
    TestHooks::MouseDown(Grid, Centre(t));
    TestHooks::MouseMove(Grid, Cell(1, 1), TShiftState{ssLeft});
    TestHooks::MouseMove(Grid, Centre(t), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, Centre(t));
    EXPECT_EQ(clicks, 1);
}

TEST_F(TGridMouseTest, MultiLevelTitleIsPressedOnlyInItsOwnBand) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghColumnMove});
    TwoColumnsUnderOneBand();
    int clicks = 0;
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx*) { ++clicks; };
    const TRect t = Title(1);
    const TPoint own(Centre(t).X, t.Bottom - 4), upper(Centre(t).X, t.Top + 3);
    TestHooks::MouseDown(Grid, own);
    EXPECT_TRUE(Grid->TitlePressed());
    TestHooks::MouseMove(Grid, upper, TShiftState{ssLeft});
    EXPECT_FALSE(Grid->TitlePressed());
    TestHooks::MouseUp(Grid, upper);
    EXPECT_EQ(clicks, 0);
    TestHooks::Click(Grid, own);
    EXPECT_EQ(clicks, 1);
}

// A press in the merged band above a column's own title is no press on the
// column's title: no title button is asked for or tracked there, and the
// press is reported as the grid's own.
TEST_F(TGridMouseTest, APressAboveAMultiLevelTitlesOwnBandIsNoTitleButtonPress) {
    Ready();
    TwoColumnsUnderOneBand();
    int asked = 0, downs = 0, clicks = 0;
    Grid->OnCheckButton = [&](TObject*, int, TColumnLx*, bool&) { ++asked; };
    Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx*) { ++clicks; };
    const TRect t = Title(1);
    const struct {
        TPoint At;
        int Asked, Downs, Clicks;
        bool Pressed;
    } cases[] = {{TPoint(Centre(t).X, t.Top + 3), 0, 1, 0, false}, {TPoint(Centre(t).X, t.Bottom - 4), 1, 0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.At.Y);
        asked = downs = clicks = 0;
        TestHooks::MouseDown(Grid, c.At);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(downs, c.Downs);
        EXPECT_EQ(Grid->TitlePressed(), c.Pressed);
        TestHooks::MouseUp(Grid, c.At);
        EXPECT_EQ(clicks, c.Clicks);
    }
}

// A grid that always shows its editor shows it again after a press on a
// record's indicator, over the pressed record.
TEST_F(TGridMouseTest, AnAlwaysShownEditorComesBackAfterAnIndicatorPress) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgAlwaysShowEditor});
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->CellEditor() && Grid->CellEditor()->Visible());
    TestHooks::Click(Grid, Indicator(2));
    TestHooks::ProcessEvents();
    EXPECT_EQ(Id(), 3);
    TDBGridInplaceEdit* e = Grid->CellEditor();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Text(), Data->FieldByName("id")->AsString());
}

TEST_F(TGridMouseTest, TitleFilterButtonIsHitAtTheCellsEndAndPressedWithoutAClick) {
    Ready();
    Grid->Columns()->GetColumn(1)->Title()->SetTitleButton(true);
    int clicks = 0;
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx*) { ++clicks; };
    const TRect t = Title(1);
    const TGridCoord cell(1 + Grid->IndicatorOffset(), 0);
    TRect button, cellRect;
    TColumnLx* col = nullptr;
    const TPoint onButton(t.Right - 4, Centre(t).Y);
    // Without the filter row in the titles there is no button.
    EXPECT_EQ(Grid->TitleFilterButtonHit(cell, onButton, button, col, cellRect), 0);
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    Grid->STFilter()->SetVisible(true);
    TestHooks::ProcessEvents();
    const TRect t2 = Title(1);
    const TPoint onButton2(t2.Right - 4, Centre(t2).Y), left2(t2.Left + 4, Centre(t2).Y);
    EXPECT_EQ(Grid->TitleFilterButtonHit(cell, onButton2, button, col, cellRect), 8);
    EXPECT_EQ(col, Grid->Columns()->GetColumn(1));
    EXPECT_EQ(button.Right, t2.Right - 1);
    EXPECT_LE(button.Width(), t2.Width() / 2);
    EXPECT_EQ(Grid->TitleFilterButtonHit(cell, left2, button, col, cellRect), 0);
    // Drawn faded in its strip, full while the mouse is over it.
    Grid->TitleFilterButtonHit(cell, onButton2, button, col, cellRect);
    auto buttonPixels = [&](const QImage& img) {
        std::vector<QRgb> px;
        for (int y = button.Top; y < button.Bottom; ++y)
            for (int x = button.Left; x < button.Right; ++x) px.push_back(img.pixel(x, y));
        return px;
    };
    TestHooks::MouseMove(Grid, left2);
    const auto faded = buttonPixels(Picture());
    TestHooks::MouseMove(Grid, onButton2);
    const auto hot = buttonPixels(Picture());
    EXPECT_NE(faded, hot);
    TestHooks::MouseMove(Grid, left2);
    EXPECT_EQ(buttonPixels(Picture()), faded);
    Snapshot("grid-title-filter-buttons");
    // Pressed: the button, not the title; it follows the mouse.
    TestHooks::MouseDown(Grid, onButton2);
    EXPECT_TRUE(Grid->TitlePressed());
    TestHooks::MouseMove(Grid, left2, TShiftState{ssLeft});
    EXPECT_FALSE(Grid->TitlePressed());
    TestHooks::MouseMove(Grid, onButton2, TShiftState{ssLeft});
    EXPECT_TRUE(Grid->TitlePressed());
    TestHooks::MouseUp(Grid, onButton2);
    EXPECT_FALSE(Grid->TitlePressed());
    EXPECT_EQ(clicks, 0);
    // The rest of the title still clicks.
    TestHooks::Click(Grid, left2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TGridMouseTest, SelectCursorsAreArrowsPointingWithTheirTips) {
    // The cursors come with the first grid.
    MakeData(2);
    MakeGrid();
    struct TCase {
        TCursor Id;
        QPoint Tip;
    } cases[] = {{TCustomDBGridLx::ColumnSelectCursor(), QPoint(15, 17)},
                 {TCustomDBGridLx::RowSelectCursor(false), QPoint(17, 15)},
                 {TCustomDBGridLx::RowSelectCursor(true), QPoint(14, 15)}};
    for (const TCase& c : cases) {
        ASSERT_NE(GetScreenCursor(c.Id), GetScreenCursor(crDefault));
        const QCursor q = CursorToQCursor(c.Id);
        EXPECT_EQ(q.hotSpot(), c.Tip);
        const QImage img = q.pixmap().toImage();
        ASSERT_FALSE(img.isNull());
        // The tip is ink and the corners are clear.
        EXPECT_EQ(qAlpha(img.pixel(c.Tip)), 255);
        EXPECT_EQ(qGray(img.pixel(c.Tip)), 0);
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    }
}

TEST_F(TGridMouseTest, RowSelectCheckBoxesToggleAndSpanRecords) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetIndicatorOptions(Grid->IndicatorOptions() + TDBGridLxIndicatorOptions{gioShowRowselCheckboxesLx});
    TestHooks::ProcessEvents();
    auto box = [&](int DataRow) {
        return Centre(Grid->RowselCheckboxRect(Grid->CellBoundsRect(0, DataRow + Grid->TopDataOffset())));
    };
    const TRect b1 = Grid->RowselCheckboxRect(Grid->CellBoundsRect(0, 1 + Grid->TopDataOffset()));
    ASSERT_FALSE(b1.IsEmpty());
    // Reading the selection back moves the data set: it is read once, last.
    TestHooks::Click(Grid, box(1));
    TestHooks::Click(Grid, box(3));
    // Shift spans from the current record to the pressed one; a plain press
    // toggles.
    TestHooks::Click(Grid, box(6), mbLeft, TShiftState{ssShift});
    TestHooks::Click(Grid, box(1));
    // The boxes show it: a checked box has ink in its middle.
    const QImage img = Picture();
    auto ink = [&](int DataRow) {
        const TPoint p = box(DataRow);
        int dark = 0;
        for (int y = p.Y - 2; y <= p.Y + 2; ++y)
            for (int x = p.X - 2; x <= p.X + 2; ++x)
                if (qGray(img.pixel(x, y)) < 100) ++dark;
        return dark;
    };
    for (int row = 0; row < 8; ++row) EXPECT_EQ(ink(row) > 3, row >= 3 && row <= 6) << row;
    // Every record has its box, the unchecked ones as well.
    auto frame = [&](int DataRow) {
        const TRect r = Grid->RowselCheckboxRect(Grid->CellBoundsRect(0, DataRow + Grid->TopDataOffset()));
        int dark = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (qGray(img.pixel(x, y)) < 160) ++dark;
        return dark;
    };
    EXPECT_GT(frame(0), 10);
    EXPECT_EQ(frame(0), frame(2));
    EXPECT_EQ(SelectedIds(), std::vector<int>({4, 5, 6, 7}));
    Snapshot("grid-rowsel-checkboxes");
}

TEST_F(TGridMouseTest, RowSizingFollowsItsSwitchAtOnce) {
    Ready();
    const TRect ind = Grid->CellBoundsRect(0, 1 + Grid->TopDataOffset());
    EXPECT_FALSE(Grid->IsSizingPoint(Centre(ind).X, ind.Bottom));
    Grid->SetRowSizingAllowed(true);
    EXPECT_TRUE(Grid->IsSizingPoint(Centre(ind).X, ind.Bottom));
    Grid->SetRowSizingAllowed(false);
    EXPECT_FALSE(Grid->IsSizingPoint(Centre(ind).X, ind.Bottom));
}

// A press on the current cell shows the editor there; the release over it
// is the editor's and clicks no cell. A click on another cell does.
TEST_F(TGridMouseTest, AReleaseOverTheShownEditorClicksNoCell) {
    Ready();
    std::vector<std::string> clicks;
    Grid->OnCellClick = [&](TColumnLx* Column) { clicks.push_back(Column->FieldName().toStdString()); };
    TestHooks::Click(Grid, Cell(1, 0));
    EXPECT_EQ(clicks, (std::vector<std::string>{"name"}));
    TestHooks::MouseDown(Grid, Cell(1, 0));
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
    TestHooks::MouseUp(Grid, Cell(1, 0));
    EXPECT_EQ(clicks.size(), 1u) << "released over the editor";
    TestHooks::Click(Grid, Cell(2, 1));
    EXPECT_EQ(clicks, (std::vector<std::string>{"name", "val"}));
}
