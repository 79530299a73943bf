// Gaps a review found in the data grid's mouse, hints and cell frames: each
// test shows what a person should get and fails on today's code.

#include "GridFixture.h"

#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/LxLibADO.h"
#include "platform/ui/Messages.h"
#include "tests/support/ScopedDesktop.h"

namespace {


class TGridReviewGapsTest : public TGridTest {
protected:
    void SetUp() override { InitLxLibADO(); }
    void Ready(int Rows = 10, int W = 420, int H = 240) {
        MakeData(Rows);
        MakeGrid(W, H);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    TRect Title(int DataCol) { return Grid->CellBoundsRect(DataCol + Grid->IndicatorOffset(), 0); }
    TColumnLx* Col(const char* F) { return Grid->FindFieldColumn(QString::fromUtf8(F)); }
    // Where a column's title and its data cell of a record stand in a
    // record panel (read from the right in a right-to-left grid).
    TPoint PanelTitle(TColumnLx* c) {
        const TRect r = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
        const auto& p = c->RowPlacement();
        const int x = p.Left + p.Width / 2;
        return TPoint(Grid->UseRightToLeftAlignment() ? r.Right - x : r.Left + x, r.Top + p.Top + p.Height / 2);
    }
    TPoint PanelData(TColumnLx* c, int DataRow) {
        const TRect r = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow);
        const auto& p = c->RowPlacement();
        const int x = p.DataCellLeft + p.DataCellWidth / 2;
        return TPoint(Grid->UseRightToLeftAlignment() ? r.Right - x : r.Left + x, r.Top + p.Top + p.Height / 2);
    }
    // The grid of a test read in the given direction (the locale lets a
    // grid read from the right).
    void ReadyIn(bool Rtl, int Rows) {
        SetSysLocaleMiddleEast(Rtl);
        Ready(Rows);
        Grid->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
        TestHooks::ProcessEvents();
    }
    // A detail button stands at the reading start of the row's first cell.
    TPoint DetailButton(int DataRow) {
        const TRect c = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow);
        return TPoint(Grid->UseRightToLeftAlignment() ? c.Right - 9 : c.Left + 9, Centre(c).Y);
    }
    void TearDown() override {
        TGridTest::TearDown();
        SetSysLocaleMiddleEast(false);
    }
    THintInfo AskHint(TPoint At, const String& Inherited = String()) {
        THintInfo info;
        info.HintControl = Grid;
        info.CursorPos = At;
        info.CursorRect = Grid->ClientRect();
        info.HintPos = Grid->ClientToScreen(TPoint(At.X, At.Y + 20));
        info.HintMaxWidth = 300;
        info.HintStr = Inherited;
        Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    }
};

}  // namespace

// Each press of a double click on a record panel's title button is a press
// of that title: the button clicks twice, and no double click of the grid is
// reported.
TEST_F(TGridReviewGapsTest, ADoubleClickOnARecordPanelsTitleButtonClicksItTwice) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ReadyIn(rtl, 5);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        Grid->Columns()->SetState(csCustomized);
        Grid->Columns()->GetColumn(1)->Title()->SetTitleButton(true);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        int clicks = 0, dbl = 0, downs = 0;
        Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx*) { ++clicks; };
        Grid->OnDblClick = [&](TObject*) { ++dbl; };
        Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
        TestHooks::DoubleClick(Grid, PanelTitle(Grid->Columns()->GetColumn(1)));
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(dbl, 0);
        EXPECT_EQ(downs, 0);
        TearDown();
    }
}

// The detail button of a row opens its panel whichever button presses it.
TEST_F(TGridReviewGapsTest, ARightPressOnARowsDetailButtonOpensItsPanel) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ReadyIn(rtl, 5);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        Grid->RowDetailPanel()->SetActive(true);
        Grid->RowDetailPanel()->SetHeight(40);
        TestHooks::ProcessEvents();
        TestHooks::Click(Grid, DetailButton(0), mbRight);
        TestHooks::ProcessEvents();
        EXPECT_TRUE(Grid->RowDetailPanel()->Visible());
        TearDown();
    }
}

// A press on the current row's detail button first writes the text typed
// in its cell and closes the cell's editor, as a press on any row does.
TEST_F(TGridReviewGapsTest, ThePressOnADetailButtonWritesTheTypedTextAndClosesTheEditor) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ReadyIn(rtl, 5);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        Grid->RowDetailPanel()->SetActive(true);
        Grid->RowDetailPanel()->SetHeight(40);
        Grid->SetSelectedIndex(0);
        TestHooks::ProcessEvents();
        TestHooks::PressKey(VK_F2);
        TestHooks::TypeText("7");
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->EditorMode());
        const String typed = Grid->InplaceEditor()->Text();
        ASSERT_NE(typed, Data->FieldByName("id")->AsString());
        TestHooks::Click(Grid, DetailButton(0));
        TestHooks::ProcessEvents();
        EXPECT_TRUE(Grid->RowDetailPanel()->Visible());
        EXPECT_FALSE(Grid->EditorMode());
        EXPECT_EQ(Data->FieldByName("id")->AsString(), typed);
        TearDown();
    }
}

// A title's filter button opens its list whichever button presses it, also
// where a right press does not move columns.
TEST_F(TGridReviewGapsTest, ARightPressOnATitlesFilterButtonOpensTheList) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ReadyIn(rtl, 4);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocal(true);
        Grid->STFilter()->SetLocation(stflInTitleFilterLx);
        TDBGridLxOptions o = Grid->OptionsLx();
        o.Exclude(dghColumnMove);
        Grid->SetOptionsLx(o);
        TestHooks::ProcessEvents();
        const TRect title = Grid->CellRect(Grid->DataToGridColumn(1), Grid->TopDataOffset() - 1);
        TRect b;
        Grid->GetTitleFilterButtonRect(TPoint(-1, -1), title, b);
        ASSERT_GT(b.Width(), 0);
        TestHooks::Click(Grid, Centre(b), mbRight);
        TestHooks::ProcessEvents();
        EXPECT_TRUE(Grid->STFilterListVisible());
        TearDown();
    }
}

// A click on a footer is no click on a data cell.
TEST_F(TGridReviewGapsTest, AClickOnAFooterReportsNoCellClick) {
    Ready(3);
    Grid->SetFooterRowCount(1);
    TestHooks::ProcessEvents();
    int clicks = 0;
    Grid->OnCellClick = [&](TColumnLx*) { ++clicks; };
    const int y = Grid->ClientHeight() - 4;
    const TRect c1 = Grid->CellBoundsRect(Grid->DataToGridColumn(1), Grid->MouseCoord(3, y).Y);
    int ac = 0, ar = 0;
    const TGridCoord cell = Grid->MouseCoord(c1.Left + 3, y);
    ASSERT_EQ(Grid->GetCellType(cell.X, cell.Y, ac, ar).Vert, gctFooterLx);
    TestHooks::Click(Grid, TPoint(c1.Left + 3, y));
    EXPECT_EQ(clicks, 0);
}

// In a record panel a check box changes only when the press and the
// release are on its own cell, as outside the panel.
TEST_F(TGridReviewGapsTest, ARecordPanelsCheckBoxStaysWhenReleasedOnAnotherCell) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ReadyIn(rtl, 5);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        TColumnLx* flag = Col("flag");
        ASSERT_EQ(flag->GetColumnType(), ctCheckboxes);
        TField* f = Data->FieldByName("flag");
        const bool before = f->AsBoolean();
        TestHooks::MouseDown(Grid, PanelData(flag, 0));
        TestHooks::MouseUp(Grid, PanelData(Col("name"), 0));
        EXPECT_EQ(f->AsBoolean(), before);
        // Released on its own cell it changes.
        TestHooks::MouseDown(Grid, PanelData(flag, 0));
        TestHooks::MouseUp(Grid, PanelData(flag, 0));
        EXPECT_NE(f->AsBoolean(), before);
        TearDown();
    }
}

// A title click names the column by its place among the shown columns.
TEST_F(TGridReviewGapsTest, ATitleButtonClickNamesTheColumnsPlaceAmongTheShownOnes) {
    Ready(3);
    Grid->Columns()->SetState(csCustomized);
    Grid->Columns()->GetColumn(0)->SetVisible(false);
    Grid->Columns()->GetColumn(2)->Title()->SetTitleButton(true);
    TestHooks::ProcessEvents();
    int place = -99;
    TColumnLx* clicked = nullptr;
    Grid->OnTitleBtnClick = [&](TObject*, int ACol, TColumnLx* c) {
        place = ACol;
        clicked = c;
    };
    // Shown: the indicator, name, val.
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(2, 0)));
    EXPECT_EQ(clicked, Grid->Columns()->GetColumn(2));
    EXPECT_EQ(place, 1);
}

// Shift on the box of the current record spans from that record to
// itself: its mark stays as it was.
TEST_F(TGridReviewGapsTest, ShiftOnTheCurrentRecordsSelectBoxChangesNothing) {
    Ready(5);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetIndicatorOptions(Grid->IndicatorOptions() + TDBGridLxIndicatorOptions{gioShowRowselCheckboxesLx});
    TestHooks::ProcessEvents();
    ASSERT_FALSE(Grid->SelectedRows()->CurrentRowSelected());
    const TRect b = Grid->RowselCheckboxRect(Grid->CellBoundsRect(0, Grid->TopDataOffset()));
    TestHooks::Click(Grid, Centre(b), mbLeft, TShiftState{ssShift});
    EXPECT_FALSE(Grid->SelectedRows()->CurrentRowSelected());
    EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
}

// The raised title frames are lit from the top left in either reading
// direction, flat or not: a right-to-left grid draws them on the screen as
// a left-to-right one does.
TEST_F(TGridReviewGapsTest, RightToLeftTitleFramesAreLitAsLeftToRightOnes) {
    const TRightToLeftAllowed rightToLeft;
    Ready(3);
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "raised");
        TColor edge[2][2];
        for (const bool rtl : {false, true}) {
            Grid->SetFlat(flat);
            Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
            TestHooks::ProcessEvents();
            ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
            const QImage img = Picture();
            // The picture is the window's: a right-to-left grid has its
            // scroll bar before the client area.
            const int ox = Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
            const TRect t = Title(1);
            const int y = Centre(t).Y;
            edge[rtl][0] = At(img, t.Left + ox, y);
            edge[rtl][1] = At(img, t.Right - 1 + ox, y);
        }
        EXPECT_EQ(edge[true][0], edge[false][0]) << "left side";
        EXPECT_EQ(edge[true][1], edge[false][1]) << "right side";
    }
}

// Ctrl held keeps the grid's own tool tips away, not the hint the grid
// carries as a control.
TEST_F(TGridReviewGapsTest, WithCtrlHeldTheGridsOwnHintStays) {
    Ready(3);
    Grid->SetHint("Таблица");
    Grid->SetShowHint(true);
    TestHooks::ProcessEvents();
    const TRect c = Grid->CellBoundsRect(Grid->DataToGridColumn(1), Grid->TopDataOffset());
    NoteInputModifiers(Qt::ControlModifier);
    ASSERT_TRUE(KeyboardShiftState().Contains(ssCtrl));
    const THintInfo info = AskHint(TPoint(c.Left + 3, c.Top + 3), "Таблица");
    NoteInputModifiers(Qt::NoModifier);
    EXPECT_EQ(info.HintStr, "Таблица");
}

// A footer's tool tip is written in the footer's own font; what the
// program's footer handler changes is the measuring only.
TEST_F(TGridReviewGapsTest, AFootersToolTipKeepsTheFootersFont) {
    MakeData(3);
    MakeGrid();
    Grid->SetFooterRowCount(1);
    TColumnLx* c = Grid->Columns()->GetColumn(1);
    c->SetWidth(40);
    c->Footer()->SetValueType(fvtStaticText);
    c->Footer()->SetValue("Итого за смену");
    c->Footer()->SetToolTips(true);
    Grid->OnGetFooterParams = [](TObject*, int, int, TColumnLx*, TFont* F, TColor&, TAlignment&, TGridDrawState,
                                 String&) { F->SetStyle(TFontStyles{fsBold}); };
    TestHooks::ProcessEvents();
    const int y = Grid->ClientHeight() - 4;
    const TRect c1 = Grid->CellBoundsRect(Grid->DataToGridColumn(1), Grid->MouseCoord(3, y).Y);
    const THintInfo info = AskHint(TPoint(c1.Left + 3, y));
    ASSERT_EQ(info.HintStr, "Итого за смену");
    ASSERT_NE(info.HintData, nullptr);
    EXPECT_FALSE(static_cast<TFont*>(info.HintData)->Style().Contains(fsBold));
}

namespace {

// The application's hint pause shortened while a test lives; no hint left
// on the screen afterwards.
struct TQuickHints {
    int Pause = Application->HintPause();
    TQuickHints() { Application->SetHintPause(10); }
    ~TQuickHints() {
        Application->CancelHint();
        Application->SetHintPause(Pause);
    }
};

bool HintShown() {
    THintWindow* w = Application->HintWindow();
    return w && w->View() && w->View()->isVisible();
}

}  // namespace

// In a record panel the program's hint-pause handler hears where the mouse
// stands in the grid's cell, and a cut text's tool tip stands over its
// column's place in the panel (its text where the place's begins) and stays
// while the mouse moves inside it, in both reading directions.
TEST_F(TGridReviewGapsTest, ARecordPanelsToolTipStandsOverItsPlaceInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TQuickHints quick;
        ReadyIn(rtl, 3);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        Data->Edit();
        Data->FieldByName("name")->SetAsString("очень длинное имя");
        Data->Post();
        TColumnLx* name = Col("name");
        name->SetWidth(40);
        name->SetToolTips(true);
        Grid->RowPanel()->SetActive(true);
        Grid->SetShowHint(true);
        TPoint heard(-1, -1);
        Grid->OnHintShowPause = [&](TCustomDBGridLx*, TPoint, TGridCoord, TPoint InCell, TColumnLx* C, int&, bool&) {
            if (C == name) heard = InCell;
        };
        TestHooks::ProcessEvents();
        const TPoint at = PanelData(name, 0);
        TestHooks::MoveMouseScreen(Grid->ClientToScreen(at));
        ASSERT_TRUE(TestHooks::WaitFor(HintShown, 3000));
        EXPECT_EQ(Application->HintWindow()->Caption(), "очень длинное имя");
        const TRect cell = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset());
        EXPECT_EQ(heard, TPoint(at.X - cell.Left, at.Y - cell.Top));
        // The column's data place in the panel, as it shows.
        const auto& p = name->RowPlacement();
        const int left = rtl ? cell.Right - p.DataCellLeft - p.DataCellWidth : cell.Left + p.DataCellLeft;
        QWidget* tip = Application->HintWindow()->View();
        const int tipLeft = tip->mapToGlobal(QPoint(0, 0)).x() - Grid->ClientToScreen(TPoint(0, 0)).X;
        if (rtl) EXPECT_EQ(tipLeft + tip->width(), left + p.DataCellWidth + 1);
        else EXPECT_EQ(tipLeft, left - 1);
        TestHooks::MoveMouseScreen(Grid->ClientToScreen(TPoint(at.X + 2, at.Y + 1)));
        TestHooks::ProcessEvents();
        EXPECT_TRUE(HintShown()) << "the tip stays while the mouse is on its place";
        TearDown();
    }
}

// Over the indicator of a record panel the hint the grid carries as a
// control shows: the panel's tool tips concern its columns only.
TEST_F(TGridReviewGapsTest, TheGridsOwnHintShowsOverARecordPanelsIndicator) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TQuickHints quick;
        ReadyIn(rtl, 3);
        Grid->RowPanel()->SetActive(true);
        Grid->SetHint("Таблица");
        Grid->SetShowHint(true);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->IndicatorOffset(), 1);
        const TRect ind = Grid->CellBoundsRect(0, Grid->TopDataOffset());
        TestHooks::MoveMouseScreen(Grid->ClientToScreen(Centre(ind)));
        EXPECT_TRUE(TestHooks::WaitFor(HintShown, 3000));
        if (HintShown()) EXPECT_EQ(Application->HintWindow()->Caption(), "Таблица");
        TearDown();
    }
}

// In a record panel as on the plain grid, a right-aligned value whose place
// the grid's far edge cuts shows its tool tip, though the text would fit
// the whole place; read from the right the far edge is the left one.
TEST_F(TGridReviewGapsTest, ARecordPanelsValueCutByTheGridsEdgeShowsItsTipInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TQuickHints quick;
        ReadyIn(rtl, 3);
        Col("flag")->SetVisible(false);
        Col("d")->SetVisible(false);
        for (const char* f : {"id", "name", "val"}) Col(f)->SetWidth(150);
        TColumnLx* val = Col("val");
        val->SetAlignment(taRightJustify);
        val->SetToolTips(true);
        Grid->RowPanel()->SetActive(true);
        Grid->SetShowHint(true);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        // The part of the value's place that shows, read from the left.
        const int cw = Grid->ClientWidth();
        const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset());
        const int start = rtl ? cw - master.Right : master.Left;
        const auto& p = val->RowPlacement();
        const int from = start + p.DataCellLeft, to = std::min(from + p.DataCellWidth, rtl ? cw - master.Left : master.Right);
        ASSERT_LT(to - from, p.DataCellWidth) << "the grid's edge cuts the place";
        const int x = (from + to) / 2;
        const TPoint at(rtl ? cw - 1 - x : x, master.Top + p.Top + p.Height / 2);
        TestHooks::MoveMouseScreen(Grid->ClientToScreen(at));
        ASSERT_TRUE(TestHooks::WaitFor(HintShown, 3000));
        EXPECT_EQ(Application->HintWindow()->Caption(), "1,5");
        TearDown();
    }
}

// Between the columns of a record panel no tool tip shows; with Ctrl held,
// when the cells' tool tips stay away, the hint the grid carries as a
// control shows there as it does over any cell.
TEST_F(TGridReviewGapsTest, WithCtrlHeldTheGridsOwnHintShowsBetweenARecordPanelsColumns) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TQuickHints quick;
        // The window does not show under the mouse (where the last case
        // left it): the grid's own hint would start where the mouse rests.
        TestHooks::MoveMouseScreen(TPoint(-10000, -10000));
        TestHooks::ProcessEvents();
        ReadyIn(rtl, 3);
        Col("flag")->SetVisible(false);
        Col("d")->SetVisible(false);
        Col("id")->SetWidth(60);
        Col("name")->SetWidth(80);
        Col("val")->SetWidth(70);
        Col("val")->SetInRowLinePos(1);
        Grid->RowPanel()->SetActive(true);
        Grid->SetHint("Таблица");
        Grid->SetShowHint(true);
        TestHooks::ProcessEvents();
        // On the second line, right of "val": no column there.
        const int cw = Grid->ClientWidth();
        const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset());
        const int start = rtl ? cw - master.Right : master.Left;
        const auto& p = Col("val")->RowPlacement();
        const int x = start + p.Left + p.Width + 20;
        const TPoint gap(rtl ? cw - 1 - x : x, master.Top + p.Top + p.Height / 2);
        ASSERT_TRUE(master.Contains(gap));
        // The mouse comes from outside the program (a window shown under
        // the mouse would show the grid's own hint where the mouse rests).
        const TPoint outside = Grid->ClientToScreen(TPoint(-60, -60));
        ASSERT_EQ(TestHooks::WindowAtScreen(outside), nullptr);
        TestHooks::MoveMouseScreen(outside);
        TestHooks::ProcessEvents();
        TestHooks::MoveMouseScreen(Grid->ClientToScreen(gap));
        EXPECT_FALSE(TestHooks::WaitFor(HintShown, 300)) << "no hint between the columns";
        TestHooks::MouseMove(Grid, gap, TShiftState{ssCtrl});
        ASSERT_TRUE(TestHooks::WaitFor(HintShown, 3000)) << "Ctrl held";
        EXPECT_EQ(Application->HintWindow()->Caption(), "Таблица");
        TearDown();
    }
}

// A wrapping column's cell of one line shows its cut text on one line, and
// its tool tip is one line too, the row's detail panel open under it or not.
TEST_F(TGridReviewGapsTest, AOneLineCellsToolTipIsOneLineWithTheDetailPanelOpen) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        TQuickHints quick;
        ReadyIn(rtl, 3);
        Data->Edit();
        Data->FieldByName("name")->SetAsString("один два три четыре");
        Data->Post();
        TColumnLx* name = Col("name");
        name->SetWidth(60);
        name->SetWordWrap(true);
        name->SetToolTips(true);
        Grid->RowDetailPanel()->SetActive(true);
        Grid->RowDetailPanel()->SetHeight(60);
        Grid->SetShowHint(true);
        TestHooks::ProcessEvents();
        const TRect cell = Grid->CellBoundsRect(Grid->DataToGridColumn(1), Grid->TopDataOffset());
        auto tipHeight = [&]() {
            Application->CancelHint();
            TestHooks::MoveMouseScreen(Grid->ClientToScreen(TPoint(cell.Left + 2, cell.Top + 2)));
            TestHooks::MoveMouseScreen(Grid->ClientToScreen(Centre(TRect(cell.Left, cell.Top, cell.Right, cell.Top + 16))));
            if (!TestHooks::WaitFor(HintShown, 3000)) return -1;
            EXPECT_EQ(Application->HintWindow()->Caption(), "один два три четыре");
            return Application->HintWindow()->View()->height();
        };
        const int closed = tipHeight();
        ASSERT_GT(closed, 0);
        TestHooks::Click(Grid, DetailButton(0));
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
        EXPECT_EQ(tipHeight(), closed);
        TearDown();
    }
}
