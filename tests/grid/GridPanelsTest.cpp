// Records as panels of several lines, a column moved inside the panel by
// the mouse, the detail panel under the current row, and records dragged
// to a new place by their indicator — all or nothing.

#include "GridFixture.h"
#include "GridSelectionHelpers.h"

#include "controls/GridsLxDrag.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxSumList.h"
#include "gridcore/DbUtilsLx.h"
#include "gridcore/LxLibADO.h"
#include "platform/core/IniFiles.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <set>

namespace {


// A right-to-left system, as long as a test runs.
struct TMiddleEastLocale {
    TMiddleEastLocale() { SetSysLocaleMiddleEast(true); }
    ~TMiddleEastLocale() { SetSysLocaleMiddleEast(false); }
};

struct TColSpec {
    const char* Field;
    int Width;
    int LinePos;
    int LineHeight;
    bool Visible = true;
};

}  // namespace

class TGridPanelsTest : public TGridTest {
protected:
    void SetUp() override { InitLxLibADO(); }
    void Ready(int Rows = 10, int W = 420, int H = 240) {
        MakeData(Rows);
        MakeGrid(W, H);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    // An editable grid of five records in a panel of two lines: id and name
    // on the first, val on the second.
    void ReadyEditablePanel() {
        Ready(5);
        SetColumns({{"id", 50, 0, 1}, {"name", 120, 0, 1}, {"val", 70, 1, 1}});
        Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
    }
    void SetColumns(const std::vector<TColSpec>& Specs) {
        Grid->Columns()->BeginUpdate();
        Grid->Columns()->Clear();
        for (const TColSpec& s : Specs) {
            TColumnLx* c = Grid->Columns()->Add();
            c->SetFieldName(s.Field);
            c->SetWidth(s.Width);
            c->SetInRowLinePos(s.LinePos);
            c->SetInRowLineHeight(s.LineHeight);
            c->SetVisible(s.Visible);
        }
        Grid->Columns()->EndUpdate();
        TestHooks::ProcessEvents();
    }
    std::vector<int> Ids() {
        std::vector<int> r;
        const TBookmark keep = Data->Bookmark();
        Data->DisableControls();
        for (Data->First(); !Data->Eof(); Data->Next()) r.push_back(Data->FieldByName("id")->AsInteger());
        Data->GotoBookmark(keep);
        Data->EnableControls();
        return r;
    }
    // Columns by field: the layout numbers them as they stand in the panel.
    TColumnLx* Col(const char* Field) { return Grid->FindFieldColumn(QString::fromUtf8(Field)); }
    std::vector<String> Order() {
        std::vector<String> r;
        for (int i = 0; i < Grid->Columns()->Count(); ++i) r.push_back(Grid->Columns()->GetColumn(i)->FieldName());
        return r;
    }
    TPoint Indicator(int DataRow) { return Centre(Grid->CellBoundsRect(0, DataRow + Grid->TopDataOffset())); }
    void DragIndicator(int FromRow, int ToRow) {
        TestHooks::MouseDown(Grid, Indicator(FromRow));
        TestHooks::MouseMove(Grid, Indicator(ToRow), TShiftState{ssLeft});
        Grid->CalcRowMovingTarget();  // the grid timer's tick
        TestHooks::MouseUp(Grid, Indicator(ToRow));
    }
};

// ---------------------------------------------------------------- row-panel layout

TEST_F(TGridPanelsTest, RowPanelPlacesCellsLineByLine) {
    Ready();
    Grid->RowPanel()->SetActive(true);
    const int L = Grid->InRowPanelLineHeight();
    const int W = Grid->GridLineWidth();
    const int S = L + W;  // one line with its grid line
    struct TPlace {
        int Left, Top, Width, Height;
    };
    struct TCase {
        const char* Name;
        std::vector<TColSpec> Cols;
        std::vector<TPlace> Expect;
        int MasterWidth, MasterHeight;
        std::vector<String> Order;  // the columns as they stand: left to right, then top down
    };
    const std::vector<TCase> cases = {
        {"a tall cell pushes the next line's cell right",
         {{"id", 60, 0, 1}, {"name", 80, 0, 2}, {"val", 50, 1, 1}},
         {{0, 0, 60, S - 1}, {61, 0, 80, 2 * S - 1}, {142, S, 50, S - 1}},
         192,
         2 * S - 1,
         {"id", "name", "val"}},
        {"a hidden column takes no room",
         {{"id", 60, 0, 1}, {"name", 40, 0, 1, false}, {"val", 50, 0, 1}},
         {{0, 0, 60, S - 1}, {61, 0, 0, S - 1}, {61, 0, 50, S - 1}},
         111,
         S - 1,
         {"id", "name", "val"}},
        {"three lines, each starting at the left",
         {{"id", 30, 2, 1}, {"name", 70, 0, 1}, {"val", 40, 1, 1}, {"flag", 20, 1, 1}},
         {{0, 2 * S, 30, S - 1}, {0, 0, 70, S - 1}, {0, S, 40, S - 1}, {41, S, 20, S - 1}},
         70,
         3 * S - 1,
         {"name", "val", "id", "flag"}},
        {"a hidden cell spanning lines keeps the order the cells stand in",
         {{"d", 100, 2, 1}, {"flag", 40, 1, 2, false}, {"name", 50, 0, 2}},
         {{0, 2 * S, 100, S - 1}, {101, S, 0, 2 * S - 1}, {101, 0, 50, 2 * S - 1}},
         151,
         3 * S - 1,
         {"d", "flag", "name"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetColumns(c.Cols);
        EXPECT_EQ(Order(), c.Order);
        for (std::size_t i = 0; i < c.Expect.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& p = Col(c.Cols[i].Field)->RowPlacement();
            EXPECT_EQ(p.Left, c.Expect[i].Left);
            EXPECT_EQ(p.Top, c.Expect[i].Top);
            EXPECT_EQ(p.Width, c.Expect[i].Width);
            EXPECT_EQ(p.Height, c.Expect[i].Height);
            EXPECT_EQ(p.DataCellLeft, p.Left);
        }
        EXPECT_EQ(Grid->GridMasterCellWidth(), c.MasterWidth);
        EXPECT_EQ(Grid->GridMasterCellHeight(), c.MasterHeight);
        // The base grid: the indicator and one column as wide as the panel,
        // every record and the title one panel high.
        EXPECT_EQ(Grid->ColCount(), 2);
        EXPECT_EQ(Grid->GetColWidths(1), c.MasterWidth);
        EXPECT_EQ(Grid->GetRowHeights(0), c.MasterHeight);
        EXPECT_EQ(Grid->GetRowHeights(Grid->TopDataOffset() + 1), c.MasterHeight);
    }
    // Multi-level titles wait while records are panels.
    Grid->SetUseMultiTitle(true);
    EXPECT_FALSE(Grid->IsUseMultiTitle());
    // Switching the mode off gives every column its own grid column back.
    Grid->RowPanel()->SetActive(false);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->IsUseMultiTitle());
    EXPECT_EQ(Grid->ColCount(), 1 + Grid->VisibleColumns().Count());
}

TEST_F(TGridPanelsTest, LinePositionAndHeightReadSaneValues) {
    Ready();
    TColumnLx* c = Grid->Columns()->GetColumn(0);
    c->SetInRowLineHeight(0);
    c->SetInRowLinePos(-3);
    EXPECT_EQ(c->InRowLineHeight(), 1);
    EXPECT_EQ(c->InRowLinePos(), 0);
}

TEST_F(TGridPanelsTest, AutoFitSharesEachLineByTheWidths) {
    Ready();
    Grid->RowPanel()->SetActive(true);
    struct TCase {
        std::vector<TColSpec> Cols;
        std::vector<bool> AutoFit;
        int GridWidth;
        std::vector<int> Widths;
    };
    const std::vector<TCase> cases = {
        // 1 : 3 in the proportion of the widths with their grid lines.
        {{{"id", 50, 0, 1}, {"name", 150, 0, 1}}, {true, true}, 402, {100, 298}},
        // A fixed column keeps its width; the other takes the rest of its line.
        {{{"id", 50, 0, 1}, {"name", 100, 0, 1}, {"val", 30, 1, 1}}, {false, true, true}, 300, {50, 247, 290}},
    };
    for (const TCase& c : cases) {
        SetColumns(c.Cols);
        for (std::size_t i = 0; i < c.AutoFit.size(); ++i) Col(c.Cols[i].Field)->SetAutoFitColWidth(c.AutoFit[i]);
        Grid->Columns()->FixupAutoFitColWidths(c.GridWidth);
        for (std::size_t i = 0; i < c.Widths.size(); ++i) EXPECT_EQ(Col(c.Cols[i].Field)->Width(), c.Widths[i]) << i;
    }
}

TEST_F(TGridPanelsTest, RowPanelPaintsEveryCellOfEveryRecord) {
    TRussianProfile russian;
    Ready(6, 420, 300);
    SetColumns({{"id", 50, 0, 1}, {"name", 120, 0, 2}, {"val", 70, 1, 1}, {"d", 90, 2, 1}, {"flag", 60, 0, 1}});
    Grid->SetFooterRowCount(1);
    Grid->Columns()->GetColumn(1)->Footer()->SetValueType(fvtStaticText);
    Grid->Columns()->GetColumn(1)->Footer()->SetValue(QStringLiteral("Итого"));
    Grid->Columns()->GetColumn(2)->Footer()->SetValueType(fvtSum);
    Grid->SumList()->SetActive(true);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const QImage img = Picture();
    Snapshot("grid-row-panel");
    // Every shown record paints each of its five cells.
    const int shown = Grid->DataLink()->RecordCount();
    EXPECT_GE(shown, 3);
    EXPECT_EQ(Grid->PaintedDataCells(), shown * 5);
    // The title panel: the cell of "d" on the third line is a title like "id".
    const TRect title = Grid->CellBoundsRect(1, 0);
    const auto& d = Grid->Columns()->GetColumn(3)->RowPlacement();
    const auto& id = Grid->Columns()->GetColumn(0)->RowPlacement();
    EXPECT_NE(At(img, title.Left + d.Left + 4, title.Top + d.Top + d.Height - 3), clWindow);
    EXPECT_EQ(At(img, title.Left + d.Left + d.Width - 6, title.Top + d.Top + d.Height / 2),
              At(img, title.Left + id.Left + id.Width - 6, title.Top + id.Top + id.Height / 2));
    // The footer is a panel of the same layout: one panel high, at the bottom.
    EXPECT_EQ(Grid->GetRowHeights(Grid->RowCount()), Grid->GridMasterCellHeight());
    // A click on "val" of the third record makes it the panel's current cell.
    const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset() + 2);
    const auto& v = Grid->Columns()->GetColumn(2)->RowPlacement();
    TestHooks::Click(Grid, TPoint(rec.Left + v.DataCellLeft + 5, rec.Top + v.Top + 4));
    EXPECT_EQ(Grid->InRowPanelCol(), 2);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
}

// ---------------------------------------------------------------- column moving in the panel

TEST_F(TGridPanelsTest, TitleDraggedInsideThePanelMovesTheColumn) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
    struct TCase {
        const char* Name;
        const char* Dragged;        // the dragged column
        const char* AfterColumn;    // drop right of this column's right edge; nullptr: left of every column
        int Line;                   // drop on this line
        std::vector<String> Order;  // as the cells then stand: left to right, then top down
        std::vector<int> Lines;     // line of each column in the new order
    };
    const std::vector<TCase> cases = {
        {"onto the first line after the first cell", "val", "id", 0, {"id", "val", "name"}, {0, 0, 0}},
        {"onto the second line before every cell", "name", nullptr, 1, {"id", "name", "val"}, {0, 1, 1}},
        {"back onto its own place", "name", "name", 0, {"id", "val", "name"}, {0, 1, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->RowPanel()->SetActive(false);
        SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 1}, {"val", 70, 1, 1}});
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        const TRect title = Grid->CellBoundsRect(1, 0);
        const auto& p = Col(c.Dragged)->RowPlacement();
        const TPoint press(title.Left + p.Left + 10, title.Top + p.Top + 4);
        const int S = Grid->InRowPanelLineHeight() + Grid->GridLineWidth();
        // The dragged cell's top edge lands on the wanted line.
        const int y = press.Y - (title.Top + p.Top) + title.Top + c.Line * S + 2;
        int x = title.Left + 2;
        if (c.AfterColumn) {
            const auto& t = Col(c.AfterColumn)->RowPlacement();
            x = title.Left + t.Left + t.Width + 3;
        }
        TestHooks::MouseDown(Grid, press);
        // A press alone may still become a click: the move starts with the drag.
        EXPECT_FALSE(Grid->ColumnMovingInRowPanel());
        TestHooks::MouseMove(Grid, TPoint(x, y), TShiftState{ssLeft});
        EXPECT_TRUE(Grid->ColumnMovingInRowPanel());
        TestHooks::MouseUp(Grid, TPoint(x, y));
        EXPECT_FALSE(Grid->ColumnMovingInRowPanel());
        TestHooks::ProcessEvents();
        for (std::size_t i = 0; i < c.Order.size(); ++i) {
            TColumnLx* col = Grid->Columns()->GetColumn(int(i));
            EXPECT_EQ(col->FieldName(), c.Order[i]) << i;
            EXPECT_EQ(col->InRowLinePos(), c.Lines[i]) << i;
        }
    }
}

// ---------------------------------------------------------------- keys inside the panel

// Lines of the panel used by the key tests (collection order differs from
// the reading order):
//   line 0: id   name
//   line 1: val  flag
//   line 2: d
TEST_F(TGridPanelsTest, KeysWalkTheCellsOfThePanel) {
    Ready(3);
    SetColumns({{"id", 60, 0, 1}, {"val", 70, 1, 1}, {"d", 50, 2, 1}, {"name", 80, 0, 1}, {"flag", 40, 1, 1}});
    TDBGridOptions o = Grid->Options();
    o.Include(dgTabs);
    o.Exclude(dgEditing);  // no record appended below the last
    Grid->SetOptions(o);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    enum { Id, Val, D, Name, Flag };
    const auto cell = rpntCellToCellLx, row = rpntRowToRowLx;
    const auto upDown = rpntUpToDownPriorityLx, leftRight = rpntLeftToRightPriorityLx;
    struct TKey {
        Word Key;
        TShiftState Shift = TShiftState();
    };
    struct TCase {
        const char* Name;
        TGridRowPanelNavKeysNavigationTypeLx Nav;
        TGridRowPanelTabNavigationTypeLx Tab;
        int StartCol, StartRec;  // record by its id
        std::vector<TKey> Keys;
        int Col, Rec;
    };
    const std::vector<TCase> cases = {
        {"right along a line", cell, upDown, Id, 2, {{VK_RIGHT}}, Name, 2},
        {"right at a line's end goes on with the next line", cell, upDown, Name, 2, {{VK_RIGHT}}, Val, 2},
        {"left at a line's start goes back to the line above", cell, upDown, Val, 2, {{VK_LEFT}}, Name, 2},
        {"left on the first cell stays", cell, upDown, Id, 2, {{VK_LEFT}}, Id, 2},
        {"down to the overlapping cell below", cell, upDown, Name, 2, {{VK_DOWN}}, Val, 2},
        {"down twice keeps its column: the next record's top cell under it", cell, upDown, Name, 1,
         {{VK_DOWN}, {VK_DOWN}}, Name, 2},
        {"down from the bottom line enters the next record at the top", cell, upDown, D, 1, {{VK_DOWN}}, Id, 2},
        {"up from the top line enters the previous record at the bottom", cell, upDown, Id, 2, {{VK_UP}}, D, 1},
        {"down on the last record's bottom line stays", cell, upDown, D, 3, {{VK_DOWN}}, D, 3},
        {"up on the first record's top line stays", cell, upDown, Name, 1, {{VK_UP}, {VK_UP}}, Name, 1},
        {"home and end: the first and the last column", cell, upDown, Val, 2, {{VK_END}}, Flag, 2},
        {"home", cell, upDown, Flag, 2, {{VK_HOME}}, Id, 2},
        {"record to record: right follows the columns", row, upDown, Name, 2, {{VK_RIGHT}}, Flag, 2},
        {"record to record: down keeps the column", row, upDown, Name, 2, {{VK_DOWN}}, Name, 3},
        {"tab in column order", cell, upDown, Id, 2, {{VK_TAB}}, Val, 2},
        {"tab left to right", cell, leftRight, Id, 2, {{VK_TAB}}, Name, 2},
        {"tab left to right crosses lines", cell, leftRight, Name, 2, {{VK_TAB}, {VK_TAB}}, Flag, 2},
        {"tab on the last cell: the next record's first", cell, leftRight, D, 2, {{VK_TAB}}, Id, 3},
        {"shift+tab on the first cell: the previous record's last in column order", cell, upDown, Id, 2,
         {{VK_TAB, TShiftState{ssShift}}}, Flag, 1},
        {"shift+tab on the first cell: the previous record's bottom right", cell, leftRight, Id, 2,
         {{VK_TAB, TShiftState{ssShift}}}, D, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->RowPanel()->SetNavKeysNavigationType(c.Nav);
        Grid->RowPanel()->SetTabNavigationType(c.Tab);
        Data->First();
        Data->MoveBy(c.StartRec - 1);
        Grid->SelectDataColumn(c.StartCol, 0, false);
        ASSERT_EQ(Grid->SelectedIndex(), c.StartCol);
        for (const TKey& k : c.Keys) TestHooks::PressKey(k.Key, k.Shift);
        EXPECT_EQ(Grid->Columns()->GetColumn(Grid->SelectedIndex())->FieldName(),
                  Grid->Columns()->GetColumn(c.Col)->FieldName());
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), c.Rec);
        EXPECT_EQ(Data->State(), dsBrowse);
    }
    // The cursor on the panel's second line of the second record.
    Grid->RowPanel()->SetNavKeysNavigationType(cell);
    Data->First();
    Grid->SelectDataColumn(Name, 0, false);
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(Grid->SelectedIndex(), int(Val));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    Snapshot("grid-row-panel-cell-to-cell");
}

TEST_F(TGridPanelsTest, DownOnTheLastRecordsBottomLineAppendsWhereAllowed) {
    Ready(2);
    SetColumns({{"id", 60, 0, 1}, {"name", 80, 1, 1}});
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
    Grid->RowPanel()->SetActive(true);
    Grid->RowPanel()->SetNavKeysNavigationType(rpntCellToCellLx);
    TestHooks::ProcessEvents();
    Data->Last();
    Grid->SelectDataColumn(1, 0, false);
    TestHooks::PressKey(VK_DOWN);
    // A new record, entered on its top line.
    EXPECT_EQ(Data->State(), dsInsert);
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    // Up on the untouched new record gives it up.
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_UP);
    TestHooks::PressKey(VK_UP);
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->RecordCount(), 2);
}

// ---------------------------------------------------------------- title click inside the panel

// Whether a panel title is a button is asked at its press, and the
// program's answer holds for the release.
TEST_F(TGridPanelsTest, APanelTitleIsAButtonAsTheProgramSaysAtThePress) {
    Ready(4);
    for (const bool says : {false, true}) {
        SCOPED_TRACE(says);
        Grid->RowPanel()->SetActive(false);
        SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 1}});
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        int asked = 0;
        Grid->OnCheckButton = [&](TObject*, int, TColumnLx*, bool& Enabled) {
            ++asked;
            Enabled = says;
        };
        std::vector<TColumnLx*> clicked;
        Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx* col) { clicked.push_back(col); };
        const TRect title = Grid->CellBoundsRect(1, 0);
        const auto& p = Grid->Columns()->GetColumn(1)->RowPlacement();
        const TPoint at(title.Left + p.Left + 10, title.Top + p.Top + 4);
        TestHooks::MouseDown(Grid, at);
        EXPECT_EQ(asked, 1);
        TestHooks::MouseUp(Grid, at);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(clicked.size(), says ? 1u : 0u);
    }
}

TEST_F(TGridPanelsTest, ATitleClickInThePanelSortsAndOnlyADragMoves) {
    Ready(4);
    struct TCase {
        const char* Name;
        bool ColumnMove;
        const char* Pressed;   // column pressed
        const char* Released;  // column released over
        int Jitter;     // pixels moved right before the release (on the pressed title)
        bool Clicked;   // OnTitleBtnClick and a sort marker for Pressed
        bool Moved;     // the pressed cell went to another place
        TMouseButton Button = mbLeft;
    };
    const std::vector<TCase> cases = {
        {"a click without column moving", false, "name", "name", 0, true, false},
        {"a click with column moving", true, "name", "name", 0, true, false},
        {"a click on another cell than the current one", true, "val", "val", 0, true, false},
        {"a shaking hand is still a click", true, "name", "name", 3, true, false},
        {"a right click with column moving", true, "name", "name", 0, true, false, mbRight},
        {"a right drag moves", true, "val", "id", 0, false, true, mbRight},
        {"released over another title", false, "name", "id", 0, false, false},
        {"a drag moves and does not click", true, "val", "id", 0, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->RowPanel()->SetActive(false);
        SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 1}, {"val", 70, 1, 1}});
        TDBGridLxOptions o = Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking};
        if (c.ColumnMove) o.Include(dghColumnMove); else o.Exclude(dghColumnMove);
        Grid->SetOptionsLx(o);
        for (int i = 0; i < 3; ++i) Grid->Columns()->GetColumn(i)->Title()->SetTitleButton(true);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        Grid->SetSelectedIndex(0);
        std::vector<TColumnLx*> clicked;
        Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx* col) { clicked.push_back(col); };
        const TRect title = Grid->CellBoundsRect(1, 0);
        auto at = [&](const char* Field, int Dx) {
            const auto& p = Col(Field)->RowPlacement();
            return TPoint(title.Left + p.Left + 10 + Dx, title.Top + p.Top + 4);
        };
        TColumnLx* pressed = Col(c.Pressed);
        const TPoint placedAt(pressed->RowPlacement().Left, pressed->RowPlacement().Top);
        const TShiftState held{c.Button == mbLeft ? ssLeft : ssRight};
        TestHooks::MouseDown(Grid, at(c.Pressed, 0), c.Button);
        if (c.Jitter) TestHooks::MouseMove(Grid, at(c.Pressed, c.Jitter), held);
        // A drag goes past the right edge of the column released over.
        const auto& r = Col(c.Released)->RowPlacement();
        const TPoint release = c.Moved ? TPoint(title.Left + r.Left + r.Width + 3, title.Top + r.Top + 4)
                                       : at(c.Released, c.Jitter);
        if (c.Moved) TestHooks::MouseMove(Grid, release, held);
        TestHooks::MouseUp(Grid, release, c.Button);
        TestHooks::ProcessEvents();
        EXPECT_FALSE(Grid->ColumnMovingInRowPanel());
        ASSERT_EQ(clicked.size(), c.Clicked ? 1u : 0u);
        if (c.Clicked) {
            EXPECT_EQ(clicked[0], pressed);
        }
        for (int i = 0; i < 3; ++i) {
            TColumnLx* col = Grid->Columns()->GetColumn(i);
            EXPECT_EQ(col->Title()->SortMarker(), c.Clicked && col == pressed ? smDownLx : smNoneLx)
                << col->FieldName().toStdString();
        }
        EXPECT_EQ(TPoint(pressed->RowPlacement().Left, pressed->RowPlacement().Top) != placedAt, c.Moved);
        if (!c.Clicked) continue;
        // A second click sorts the other way at once: the last record first.
        TestHooks::MouseDown(Grid, at(c.Pressed, 0));
        TestHooks::MouseUp(Grid, at(c.Pressed, 0));
        TestHooks::ProcessEvents();
        EXPECT_EQ(pressed->Title()->SortMarker(), smUpLx);
        Data->First();
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 4);
    }
}

// ---------------------------------------------------------------- the panel's lines in a stored layout

TEST_F(TGridPanelsTest, StoredLayoutKeepsTheLinesOfThePanel) {
    Ready(3);
    Grid->SetName("DBGridLx");
    SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 2}, {"val", 70, 1, 1}});
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    QTemporaryDir dir;
    const String file = dir.filePath("Comparison.ini");
    Grid->SaveColumnsLayoutIni(file, "ArchiveParams", true);
    {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString("ArchiveParams", "DBGridLx.name", ""), QStringLiteral("1,80,0,1,0,7,0,0,2"));
        EXPECT_EQ(ini.ReadString("ArchiveParams", "DBGridLx.val", ""), QStringLiteral("2,70,0,1,0,7,0,1,1"));
        // A layout from before the panel's lines were kept: seven words.
        ini.WriteString("Old", "DBGridLx.name", "1,90,0,1,0,7,0");
        // Damaged line numbers are ignored word by word.
        ini.WriteString("Bad", "DBGridLx.id", "0,60,0,1,0,7,0,-1,0");
        ini.WriteString("Bad", "DBGridLx.name", "1,80,0,1,0,7,0,99999999,x");
        ini.WriteString("Bad", "DBGridLx.val", "2,70,0,1,0,7,0,1,2000000000");
    }
    auto lines = [&]() {
        std::vector<std::pair<int, int>> v;
        for (const char* f : {"id", "name", "val"}) v.emplace_back(Col(f)->InRowLinePos(), Col(f)->InRowLineHeight());
        return v;
    };
    using TLines = std::vector<std::pair<int, int>>;
    const TLines saved{{0, 1}, {0, 2}, {1, 1}};
    const TLines flat{{0, 1}, {0, 1}, {0, 1}};
    struct TCase {
        const char* Name;
        const char* Section;
        int Params;
        TLines Expect;
        int NameWidth;
    };
    const std::vector<TCase> cases = {
        {"everything", "ArchiveParams", 127, saved, 80},
        {"everything but the panel's lines", "ArchiveParams", 63, flat, 80},
        {"an old layout keeps the present lines", "Old", 127, flat, 90},
        {"damaged line numbers, word by word", "Bad", 127, {{0, 1}, {0, 1}, {1, 1}}, 80},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->Columns()->BeginUpdate();
        for (const char* f : {"id", "name", "val"}) {
            Col(f)->SetInRowLinePos(0);
            Col(f)->SetInRowLineHeight(1);
            Col(f)->SetWidth(80);
        }
        Col("id")->SetWidth(60);
        Col("val")->SetWidth(70);
        Grid->Columns()->EndUpdate();
        Grid->RestoreColumnsLayoutIni(file, c.Section, c.Params);
        TestHooks::ProcessEvents();
        EXPECT_EQ(lines(), c.Expect);
        EXPECT_EQ(Col("name")->Width(), c.NameWidth);
    }
    // The restored lines are laid out: "val" starts after the tall "name".
    Grid->RestoreGridLayoutIni(file, "ArchiveParams", 255);
    TestHooks::ProcessEvents();
    const auto& n = Col("name")->RowPlacement();
    EXPECT_EQ(Col("val")->RowPlacement().Left, n.Left + n.Width + Grid->GridLineWidth());
    EXPECT_EQ(lines(), saved);
    // A layout stored with the columns in another order than they stand:
    // the stored order places the cells ("val" first, so the tall "name"
    // starts after it), and the columns are then numbered as they stand.
    {
        TIniFile ini(file);
        ini.WriteString("Unsorted", "DBGridLx.val", "0,70,0,1,0,7,0,1,1");
        ini.WriteString("Unsorted", "DBGridLx.id", "1,60,0,1,0,7,0,0,1");
        ini.WriteString("Unsorted", "DBGridLx.name", "2,80,0,1,0,7,0,0,2");
    }
    Grid->RestoreColumnsLayoutIni(file, "Unsorted", 127);
    TestHooks::ProcessEvents();
    const int W = Grid->GridLineWidth();
    auto place = [&](const char* f) { return TPoint(Col(f)->RowPlacement().Left, Col(f)->RowPlacement().Top); };
    const int S = Grid->InRowPanelLineHeight() + W;
    const std::vector<TPoint> stored{TPoint(0, 0), TPoint(70 + W, 0), TPoint(0, S)};
    EXPECT_EQ((std::vector<TPoint>{place("id"), place("name"), place("val")}), stored);
    EXPECT_EQ(Order(), (std::vector<String>{"id", "val", "name"}));
    // Laid out again in that order, every cell stays where it stood.
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->EndUpdate();
    TestHooks::ProcessEvents();
    EXPECT_EQ((std::vector<TPoint>{place("id"), place("name"), place("val")}), stored);
    // Saved again, the layout keeps the new numbers.
    Grid->SaveColumnsLayoutIni(file, "Resaved", true);
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Resaved", "DBGridLx.val", ""), QStringLiteral("1,70,0,1,0,7,0,1,1"));
}

// ---------------------------------------------------------------- detail panel

TEST_F(TGridPanelsTest, DetailButtonOpensThePanelUnderItsRow) {
    Ready(10, 420, 300);
    TRowDetailPanelLx* panel = Grid->RowDetailPanel();
    panel->SetActive(true);
    auto* label = new TLabel(Form);
    label->SetParent(Grid->RowDetailData());
    label->SetCaption(QStringLiteral("Подробности записи"));
    label->SetBounds(8, 8, 200, 20);
    TestHooks::ProcessEvents();
    const int top = Grid->TopDataOffset();
    const int std = Grid->StdDefaultRowHeight();
    const TRect cell = Grid->CellBoundsRect(1, top + 1);
    TestHooks::Click(Grid, TPoint(cell.Left + 8, cell.Top + std / 2));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(panel->Visible());
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    TRowDetailPanelControlLx* box = Grid->RowDetailData();
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Left(), cell.Left + 18);
    EXPECT_EQ(box->Top(), cell.Top + std);
    EXPECT_EQ(box->Height(), 120);
    // Width 0: as far as the grid's cells reach.
    const TRect last = Grid->CellBoundsRect(Grid->ColCount() - 1, top);
    EXPECT_EQ(box->Left() + box->Width(), std::min(last.Right + 1, Grid->ClientWidth()) - 1);
    // The row is taller by the panel; the next record's row starts below it.
    EXPECT_EQ(Grid->GetRowHeights(top + 1), std + 120);
    EXPECT_EQ(Grid->CellBoundsRect(1, top + 2).Top, box->Top() + 120 + Grid->GridLineWidth());
    Snapshot("grid-row-detail-panel");
    // A set width is kept.
    panel->SetWidth(150);
    EXPECT_EQ(box->Width(), 150);
    // The same button closes it; the row gets its own height back.
    TestHooks::Click(Grid, TPoint(cell.Left + 8, cell.Top + std / 2));
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(box->Visible());
    EXPECT_EQ(Grid->GetRowHeights(top + 1), std);
}

// The detail button over a check-box cell: the click opens or closes the
// panel and leaves the check box as it is; a click beside the button
// ticks it.
TEST_F(TGridPanelsTest, DetailButtonOverACheckBoxLeavesItAlone) {
    Ready(10, 420, 300);
    SetColumns({{"flag", 60, 0, 1}, {"id", 60, 0, 1}});
    Grid->RowDetailPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->Columns()->GetColumn(0)->GetColumnType(), ctCheckboxes);
    const int top = Grid->TopDataOffset();
    const int std = Grid->StdDefaultRowHeight();
    const TRect cell = Grid->CellBoundsRect(Grid->IndicatorOffset(), top);
    const TPoint button(cell.Left + 8, cell.Top + std / 2);
    const bool flag = Data->FieldByName("flag")->AsBoolean();
    for (const bool open : {true, false}) {
        TestHooks::Click(Grid, button);
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->RowDetailPanel()->Visible(), open);
        EXPECT_EQ(Data->FieldByName("flag")->AsBoolean(), flag);
    }
    TestHooks::Click(Grid, TPoint(cell.Right - 10, cell.Top + std / 2));
    EXPECT_EQ(Data->FieldByName("flag")->AsBoolean(), !flag);
}

TEST_F(TGridPanelsTest, DetailPanelScrollsIntoViewOrStopsAtTheClientBottom) {
    Ready(20, 420, 300);
    TRowDetailPanelLx* panel = Grid->RowDetailPanel();
    panel->SetActive(true);
    const int top = Grid->TopDataOffset();
    struct TCase {
        int Record;     // 0-based in the data set
        bool Scrolls;   // records above go away so that the panel fits
    };
    for (const TCase& c : {TCase{0, false}, TCase{12, true}, TCase{19, false}}) {
        SCOPED_TRACE(c.Record);
        Data->First();
        Data->MoveBy(c.Record);
        const int rowBefore = Grid->DataLink()->ActiveRecord();
        const int id = Data->FieldByName("id")->AsInteger();
        panel->SetVisible(true);
        TestHooks::ProcessEvents();
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), id);
        const int rowAfter = Grid->DataLink()->ActiveRecord();
        EXPECT_EQ(rowAfter < rowBefore, c.Scrolls);
        const TRect cell = Grid->CellBoundsRect(1, top + rowAfter);
        const int panelTop = cell.Top + Grid->StdDefaultRowHeight();
        EXPECT_EQ(Grid->RowDetailData()->Top(), panelTop);
        EXPECT_EQ(Grid->RowDetailData()->Height(), std::min(120, Grid->ClientHeight() - panelTop));
        if (c.Scrolls) EXPECT_EQ(Grid->RowDetailData()->Height(), 120);
        panel->SetVisible(false);
    }
}

TEST_F(TGridPanelsTest, DetailPanelEventsAndRefusals) {
    Ready(5);
    TRowDetailPanelLx* panel = Grid->RowDetailPanel();
    panel->SetActive(true);
    int shown = 0;
    bool allowHide = false;
    Grid->OnRowDetailPanelShow = [&](TCustomDBGridLx*, bool& Can) { ++shown; };
    Grid->OnRowDetailPanelHide = [&](TCustomDBGridLx*, bool& Can) { Can = allowHide; };
    panel->SetVisible(true);
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(panel->Visible());
    // The program keeps it open: no record moves through the grid.
    const int id = Data->FieldByName("id")->AsInteger();
    EXPECT_EQ(Grid->MoveBy(1), 0);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), id);
    EXPECT_TRUE(panel->Visible());
    allowHide = true;
    EXPECT_EQ(Grid->MoveBy(1), 1);
    EXPECT_FALSE(panel->Visible());
    // An empty data set opens nothing and asks nobody.
    while (!Data->IsEmpty()) Data->Delete();
    shown = 0;
    panel->SetVisible(true);
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(shown, 0);
}

// ---------------------------------------------------------------- record moving

TEST_F(TGridPanelsTest, DraggedIndicatorMovesTheRecord) {
    struct TCase {
        const char* Name;
        int From, To;
        std::vector<int> Ids;
    };
    const std::vector<TCase> cases = {
        {"down: after the drop record", 1, 4, {1, 3, 4, 5, 2, 6, 7, 8}},
        {"up: before the drop record", 5, 1, {1, 6, 2, 3, 4, 5, 7, 8}},
        {"onto the last record", 2, 7, {1, 2, 4, 5, 6, 7, 8, 3}},
        {"onto itself: nothing", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready(8, 420, 300);
        Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
        DragIndicator(c.From, c.To);
        EXPECT_FALSE(Grid->RowMoving());
        EXPECT_FALSE(Grid->GridTimerActive());
        EXPECT_EQ(Ids(), c.Ids);
        EXPECT_EQ(Data->State(), dsBrowse);
        TearDown();
    }
}

// The drop line follows the pointer as it moves over the rows: a record
// dropped before the grid's timer ticks lands where it was let go.
TEST_F(TGridPanelsTest, TheDropLineFollowsThePointerAtOnce) {
    Ready(8, 420, 300);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
    TestHooks::MouseDown(Grid, Indicator(1));
    TestHooks::MouseMove(Grid, Indicator(3), TShiftState{ssLeft});
    EXPECT_EQ(Grid->MoveRowDest(), Grid->TopDataOffset() + 3);
    TestHooks::MouseMove(Grid, Indicator(4), TShiftState{ssLeft});
    EXPECT_EQ(Grid->MoveRowDest(), Grid->TopDataOffset() + 4);
    TestHooks::MouseUp(Grid, Indicator(4));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 5, 2, 6, 7, 8}));
}

// The drop is the base grid's to confirm: refused, no record moves.
TEST_F(TGridPanelsTest, ADropTheGridRefusesMovesNoRecord) {
    Ready(8, 420, 300);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
    const int top = Grid->TopDataOffset();
    int asked = 0, origin = -1, destination = -1;
    bool agree = false;
    Grid->OnConfirmRowDrop = [&](int& Origin, int& Destination) {
        ++asked;
        origin = Origin;
        destination = Destination;
        return agree;
    };
    auto shown = [&](int DataRow) { return CellText(0, DataRow).toInt(); };
    DragIndicator(1, 4);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(origin, top + 1);
    EXPECT_EQ(destination, top + 4);
    EXPECT_FALSE(Grid->RowMoving());
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(shown(4), 5);
    agree = true;
    DragIndicator(1, 4);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 5, 2, 6, 7, 8}));
    EXPECT_EQ(shown(4), 2);
}

// A centre of the program's own decides the move: one that refuses it
// leaves the records in their order, one that agrees lets the data set's
// features move them.
TEST_F(TGridPanelsTest, TheCentreDecidesARecordMove) {
    struct TOwnCentre : TDBGridLxCenter {
        bool Agree = false;
        int Asked = 0;
        bool MoveRecords(TCustomDBGridLx* G, TBMListLx* L, int Target, bool CheckOnly) override {
            ++Asked;
            return Agree && TDBGridLxCenter::MoveRecords(G, L, Target, CheckOnly);
        }
    } own;
    Ready(8, 420, 300);
    Grid->SetCenter(&own);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
    DragIndicator(1, 4);
    EXPECT_GT(own.Asked, 0);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(CellText(0, 4).toInt(), 5);
    own.Agree = true;
    DragIndicator(1, 4);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 5, 2, 6, 7, 8}));
    EXPECT_EQ(CellText(0, 4).toInt(), 2);
    Grid->SetCenter(nullptr);
}

TEST_F(TGridPanelsTest, SelectedRecordsMoveTogetherAndOnlyFromASelectedOne) {
    Ready(8, 420, 300);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
    for (int id : {2, 3}) {
        Data->Locate("id", id, {});
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    // An unselected record or a held Ctrl starts no drag.
    TestHooks::MouseDown(Grid, Indicator(5));
    EXPECT_FALSE(Grid->RowMoving());
    TestHooks::MouseUp(Grid, Indicator(5));
    Grid->SelectedRows()->Clear();
    for (int id : {2, 3}) {
        Data->Locate("id", id, {});
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    TestHooks::MouseDown(Grid, Indicator(1), mbLeft, TShiftState{ssCtrl});
    EXPECT_FALSE(Grid->RowMoving());
    TestHooks::MouseUp(Grid, Indicator(1), mbLeft, TShiftState{ssCtrl});
    Grid->SelectedRows()->Clear();
    for (int id : {2, 3}) {
        Data->Locate("id", id, {});
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    DragIndicator(1, 5);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 5, 6, 2, 3, 7, 8}));
    // They stay selected in their new place.
    std::vector<int> selected;
    for (int i = 0; i < Grid->SelectedRows()->Count(); ++i) {
        Data->GotoBookmark(Grid->SelectedRows()->Items(i));
        selected.push_back(Data->FieldByName("id")->AsInteger());
    }
    EXPECT_EQ(selected, (std::vector<int>{2, 3}));
}

TEST_F(TGridPanelsTest, AFailureMidwayLosesNoRecord) {
    enum TFail { fPost, fDelete };
    struct TCase {
        const char* Name;
        TFail Where;
        int After;  // the failing call is this one (1-based) during the move
    };
    const std::vector<TCase> cases = {
        {"first copy refused", fPost, 1},
        {"third copy refused", fPost, 3},
        {"second original cannot go", fDelete, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready(10, 420, 300);
        Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
        for (int id : {2, 4, 5}) {
            Data->Locate("id", id, {});
            Grid->SelectedRows()->SetCurrentRowSelected(true);
        }
        int calls = 0;
        auto fail = [&](TDataSet*) {
            if (++calls == c.After) throw EDatabaseError(QStringLiteral("диск полон"));
        };
        if (c.Where == fPost)
            Data->BeforePost = fail;
        else
            Data->BeforeDelete = fail;
        EXPECT_THROW(Grid->DefaultMoveDataRows(Grid->SelectedRows(), 8, -1, false), EDatabaseError);
        Data->BeforePost = nullptr;
        Data->BeforeDelete = nullptr;
        EXPECT_EQ(Data->State(), dsBrowse);
        std::vector<int> ids = Ids();
        EXPECT_EQ(ids.size(), 10u);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        if (c.Where == fPost) {
            EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        }
        TearDown();
    }
}

// A numbered key or a read-only field does not stop a move: the record
// comes back at its new place with every value it had, its key included.
TEST_F(TGridPanelsTest, MovedRecordsKeepTheirNumberedKeysAndReadOnlyValues) {
    struct TCase {
        const char* Name;
        TFieldType KeyType;
        bool ReadOnlyName;
    };
    for (const TCase& c : {TCase{"numbered key", ftAutoInc, false}, TCase{"read-only field", ftInteger, true}}) {
        SCOPED_TRACE(c.Name);
        Data = new TMemDataSet(nullptr);
        Data->FieldDefs()->Add("id", c.KeyType);
        Data->FieldDefs()->Add("name", ftWideString, 20);
        Data->Open();
        for (int i = 1; i <= 6; ++i) {
            Data->Append();
            if (c.KeyType != ftAutoInc) Data->FieldByName("id")->SetAsInteger(i);
            Data->FieldByName("name")->SetAsString(QStringLiteral("n%1").arg(i));
            Data->Post();
        }
        Data->First();
        if (c.ReadOnlyName) Data->FieldByName("name")->SetReadOnly(true);
        MakeGrid(420, 300);
        Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
        EXPECT_TRUE(Grid->DefaultMoveDataRows(Grid->SelectedRows(), 5, -1, true));
        DragIndicator(1, 4);
        EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 5, 2, 6}));
        ASSERT_TRUE(Data->Locate("id", 2, {}));
        EXPECT_EQ(Data->FieldByName("name")->AsString(), QStringLiteral("n2"));
        EXPECT_EQ(Data->FieldByName("id")->ReadOnly(), c.KeyType == ftAutoInc);
        EXPECT_EQ(Data->FieldByName("name")->ReadOnly(), c.ReadOnlyName);
        TearDown();
    }
}

// The records come back in the order of the list they are handed in, one
// block at the place the drop names, moved up by each record of the list
// (but its last) that stood above it.
TEST_F(TGridPanelsTest, MovedRecordsComeBackInTheListsOrder) {
    struct TList : TBMListLx {
        TDataSet* D = nullptr;
        TDataSet* DataSet() const override { return D; }
    };
    struct TCase {
        const char* Name;
        std::vector<int> Listed;
        int ToRecNo;
        std::vector<int> Ids;
    };
    const std::vector<TCase> cases = {
        {"down, the list against the records' order", {5, 2}, 8, {1, 3, 4, 6, 7, 8, 5, 2, 9, 10}},
        {"up", {9, 4}, 2, {1, 9, 4, 2, 3, 5, 6, 7, 8, 10}},
        {"to the end", {3, 1}, 10, {2, 4, 5, 6, 7, 8, 9, 10, 3, 1}},
        {"past the records that stay", {9, 10}, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"before the first", {6}, 0, {6, 1, 2, 3, 4, 5, 7, 8, 9, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready(10, 420, 300);
        TList list;
        list.D = Data;
        for (int id : c.Listed) {
            ASSERT_TRUE(Data->Locate("id", id, {}));
            list.AppendItem(Data->Bookmark());
        }
        EXPECT_TRUE(Grid->DefaultMoveDataRows(&list, c.ToRecNo, -1, false));
        EXPECT_EQ(Ids(), c.Ids);
        list.Clear();
        TearDown();
    }
}

TEST_F(TGridPanelsTest, OnTheFileAFailedMoveIsRolledBack) {
    TTempFolder folder;
    auto* conn = new TSqliteConnection(nullptr);
    conn->Open(folder.File("move.db"));
    conn->ExecSQL("create table t (code text primary key, id integer, name text)");
    for (int i = 1; i <= 6; ++i)
        conn->ExecSQL("insert into t values (?, ?, ?)", {Variant(QStringLiteral("k%1").arg(i)), Variant(i),
                                                         Variant(QStringLiteral("n%1").arg(i))});
    auto* q = new TSqliteQuery(nullptr);
    q->SetConnection(conn);
    q->SetSQL("select code, id, name from t");
    q->Open();
    Data = q;
    MakeGrid(420, 300);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (int id : {2, 3}) {
        Data->Locate("id", id, {});
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    int posts = 0;
    Data->BeforePost = [&](TDataSet*) {
        if (++posts == 2) throw EDatabaseError(QStringLiteral("диск полон"));
    };
    EXPECT_THROW(Grid->DefaultMoveDataRows(Grid->SelectedRows(), 5, -1, false), EDatabaseError);
    Data->BeforePost = nullptr;
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(conn->InTransaction());
    {
        TSqliteQuery check(nullptr);
        check.SetConnection(conn);
        check.SetSQL("select count(*) as n from t");
        check.Open();
        EXPECT_EQ(check.FieldByName("n")->AsInteger(), 6);
    }
    // Without a failure the move goes through and keeps the keys.
    EXPECT_TRUE(Grid->DefaultMoveDataRows(Grid->SelectedRows(), 5, -1, false));
    EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 5, 2, 3, 6}));
    Data->Locate("id", 2, {});
    EXPECT_EQ(Data->FieldByName("code")->AsString(), QStringLiteral("k2"));
    TearDown();
    delete conn;
}

// On the file a numbered key is written back as it was: rows of another
// table that refer to a moved record still find it.
TEST_F(TGridPanelsTest, OnTheFileAMovedRecordKeepsItsNumberedKey) {
    TTempFolder folder;
    auto* conn = new TSqliteConnection(nullptr);
    conn->Open(folder.File("keys.db"));
    conn->ExecSQL("create table t (id integer primary key, name text)");
    for (int i = 1; i <= 5; ++i)
        conn->ExecSQL("insert into t (name) values (?)", {Variant(QStringLiteral("n%1").arg(i))});
    auto* q = new TSqliteQuery(nullptr);
    q->SetConnection(conn);
    q->SetSQL("select id, name from t");
    q->Open();
    ASSERT_EQ(q->FieldByName("id")->DataType(), ftAutoInc);
    Data = q;
    MakeGrid(420, 300);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
    DragIndicator(0, 3);
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 4, 1, 5}));
    {
        TSqliteQuery check(nullptr);
        check.SetConnection(conn);
        check.SetSQL("select name from t where id = 1");
        check.Open();
        EXPECT_EQ(check.FieldByName("name")->AsString(), QStringLiteral("n1"));
    }
    EXPECT_FALSE(conn->InTransaction());
    TearDown();
    delete conn;
}

TEST_F(TGridPanelsTest, CtrlUpInThePanelGivesTheFocusBackToTheGrid) {
    Ready(5);
    Grid->RowDetailPanel()->SetActive(true);
    auto* edit = new TEdit(Form);
    edit->SetParent(Grid->RowDetailData());
    edit->SetBounds(8, 8, 120, 22);
    Grid->RowDetailPanel()->SetVisible(true);
    TestHooks::ProcessEvents();
    edit->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(edit->Focused());
    TestHooks::PressKey(VK_UP);
    EXPECT_TRUE(edit->Focused());
    TestHooks::PressKey(VK_UP, TShiftState{ssCtrl});
    EXPECT_TRUE(Grid->Focused());
}

TEST_F(TGridPanelsTest, TheCellEditorOpensOverTheInPanelCellAndWritesItsField) {
    TRussianProfile russian;
    ReadyEditablePanel();
    const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset());
    const auto& v = Col("val")->RowPlacement();
    const TPoint at(rec.Left + v.DataCellLeft + 5, rec.Top + v.Top + 4);
    TestHooks::Click(Grid, at);
    EXPECT_EQ(Grid->SelectedIndex(), Col("val")->Index());
    EXPECT_EQ(Grid->SelectedField(), Data->FieldByName("val"));
    Grid->SetEditorMode(true);
    TestHooks::ProcessEvents();
    TInplaceEdit* ed = Grid->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->Visible());
    // Over the cell of "val" on the panel's second line.
    EXPECT_EQ(ed->Left(), rec.Left + v.DataCellLeft);
    EXPECT_EQ(ed->Top(), rec.Top + v.Top);
    EXPECT_EQ(ed->Width(), v.DataCellWidth);
    TestHooks::PressKeyTo(ed, 'A', TShiftState{ssCtrl});
    TestHooks::TypeText("7,25");
    // Another cell of the panel: the typed value goes into "val", not "name".
    const auto& n = Col("name")->RowPlacement();
    TestHooks::Click(Grid, TPoint(rec.Left + n.DataCellLeft + 5, rec.Top + n.Top + 4));
    if (Data->State() != dsBrowse) Data->Post();
    EXPECT_DOUBLE_EQ(Data->FieldByName("val")->AsFloat(), 7.25);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), QStringLiteral("n1"));
}

// In a record's panel a press opens the editor only on the cell that was
// already current; on another cell of the record it makes that cell current.
TEST_F(TGridPanelsTest, OnlyASecondPressOnAPanelCellOpensItsEditor) {
    ReadyEditablePanel();
    const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset());
    const auto& n = Col("name")->RowPlacement();
    const TPoint name(rec.Left + n.DataCellLeft + 5, rec.Top + n.Top + 4);
    auto editorShown = [&] { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); };
    ASSERT_NE(Grid->SelectedIndex(), Col("name")->Index());
    TestHooks::Click(Grid, name);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->SelectedIndex(), Col("name")->Index());
    EXPECT_FALSE(editorShown());
    TestHooks::Click(Grid, name);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(editorShown());
}

// Whole records selected in a record's panel: a press selects its record
// alone, with Ctrl adds it or takes it out, also where presses elsewhere in
// the grid would add up.
TEST_F(TGridPanelsTest, APressInAPanelSelectsItsRecordAloneOrWithCtrlAddsIt) {
    Ready(6);
    SetColumns({{"id", 50, 0, 1}, {"name", 120, 0, 1}});
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect, dgMultiSelect});
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghClearSelection});
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const auto& n = Grid->Columns()->GetColumn(1)->RowPlacement();
    auto name = [&](int DataRow) {
        const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset() + DataRow);
        return TPoint(rec.Left + n.DataCellLeft + 5, rec.Top + n.Top + 4);
    };
    const struct {
        int Row;
        TShiftState Shift;
        std::vector<int> Ids;
    } presses[] = {{0, {}, {1}}, {2, {}, {3}}, {3, {ssCtrl}, {3, 4}}, {2, {ssCtrl}, {4}}, {4, {}, {5}}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.Row);
        TestHooks::Click(Grid, name(p.Row), mbLeft, p.Shift);
        TestHooks::ProcessEvents();
        std::vector<int> ids = SelectedRecordIds(Grid, Data);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, p.Ids);
    }
}

// With the detail panel on, the panel's first cell starts with the detail
// button: the editor opened there by F2 leaves the button free; in the next
// cell (pressed, then F2) it takes the whole cell, with the cell's text
// selected, and what was typed before went into the first cell's field.
TEST_F(TGridPanelsTest, TheCellEditorLeavesTheDetailButtonFreeInThePanel) {
    Ready(5);
    SetColumns({{"name", 120, 0, 1}, {"id", 50, 0, 1}, {"val", 70, 1, 1}});
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
    Grid->RowPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset());
    const auto& n = Col("name")->RowPlacement();
    TestHooks::Click(Grid, TPoint(rec.Left + n.DataCellLeft + 40, rec.Top + n.Top + 4));
    ASSERT_EQ(Grid->SelectedIndex(), Col("name")->Index());
    ASSERT_FALSE(Grid->RowDetailPanel()->Visible());
    TestHooks::PressKey(VK_F2);
    TestHooks::ProcessEvents();
    TInplaceEdit* ed = Grid->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->Visible());
    EXPECT_EQ(ed->Left(), rec.Left + n.DataCellLeft + 18);
    EXPECT_EQ(ed->Width(), n.DataCellWidth - 18);
    EXPECT_EQ(ed->Top(), rec.Top + n.Top);
    TestHooks::PressKeyTo(ed, 'A', TShiftState{ssCtrl});
    TestHooks::TypeText("Zed");
    const auto& i = Col("id")->RowPlacement();
    TestHooks::Click(Grid, TPoint(rec.Left + i.DataCellLeft + 5, rec.Top + i.Top + 4));
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->SelectedIndex(), Col("id")->Index());
    // The press made the cell current; its editor opens as the first one did.
    TestHooks::PressKey(VK_F2);
    TestHooks::ProcessEvents();
    ed = Grid->InplaceEditor();
    ASSERT_TRUE(ed->Visible());
    EXPECT_EQ(ed->Left(), rec.Left + i.DataCellLeft);
    EXPECT_EQ(ed->Width(), i.DataCellWidth);
    EXPECT_EQ(ed->Text(), QStringLiteral("1"));
    EXPECT_EQ(Data->FieldByName("name")->AsString(), QStringLiteral("Zed"));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
}

TEST_F(TGridPanelsTest, IndicatorTitleShowsItsDropDownSignOnlyWhenAsked) {
    Ready(3);
    const TRect cell = Grid->CellBoundsRect(0, 0);
    auto signPixels = [&]() {
        const QImage img = Picture();
        int dark = 0;
        // The sign's place: the title's right 12 pixels.
        for (int x = cell.Right - 12; x < cell.Right; ++x)
            for (int y = cell.Top; y < cell.Bottom; ++y)
                if (At(img, x, y) == TColor(ColorToRGB(clBtnText))) ++dark;
        return dark;
    };
    const int without = signPixels();
    Grid->SetShowIndicatorTitleDropDownSign(true);
    EXPECT_GE(signPixels() - without, 9);  // the triangle's 5 + 3 + 1 pixels
    Grid->SetShowIndicatorTitleDropDownSign(false);
    EXPECT_EQ(signPixels(), without);
}

TEST_F(TGridPanelsTest, DragOutsideTheDataScrollsAndTargetsTheEdgeRow) {
    Ready(40, 420, 200);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRecordMoving});
    const TRect data = Grid->DataRect();
    const int shown = Grid->DataLink()->RecordCount();
    auto topId = [&]() {
        Grid->EnterInstantReadRow(0);
        const int id = Data->FieldByName("id")->AsInteger();
        Grid->LeaveInstantReadRow();
        return id;
    };
    TestHooks::MouseDown(Grid, Indicator(1));
    ASSERT_TRUE(Grid->RowMoving());
    EXPECT_TRUE(Grid->GridTimerActive());
    // Below the data: two records per tick, the target the last shown row.
    TestHooks::MouseMove(Grid, TPoint(Indicator(0).X, data.Bottom + 5), TShiftState{ssLeft});
    Grid->CalcRowMovingTarget();
    EXPECT_EQ(topId(), 3);
    Grid->CalcRowMovingTarget();
    EXPECT_EQ(topId(), 5);
    EXPECT_EQ(Grid->MoveRowDest(), Grid->TopDataOffset() + shown - 1);
    // Above it: one record per tick, the target the first shown row.
    TestHooks::MouseMove(Grid, TPoint(Indicator(0).X, data.Top - 3), TShiftState{ssLeft});
    Grid->CalcRowMovingTarget();
    EXPECT_EQ(topId(), 4);
    EXPECT_EQ(Grid->MoveRowDest(), Grid->TopDataOffset());
    // Esc-like cancelling ends the drag without moving anything.
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(Grid->RowMoving());
    EXPECT_FALSE(Grid->GridTimerActive());
    std::vector<int> expect(40);
    for (int i = 0; i < 40; ++i) expect[i] = i + 1;
    EXPECT_EQ(Ids(), expect);
}

// A pressed title button of a record panel shows pressed alone, and only
// while the pointer stays over it.
TEST_F(TGridPanelsTest, OnlyThePressedPanelTitleShowsPressed) {
    Ready(5, 420, 240);
    SetColumns({{"id", 80, 0, 1}, {"name", 80, 0, 1}});
    for (int i = 0; i < 2; ++i) Grid->Columns()->GetColumn(i)->Title()->SetTitleButton(true);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const TRect title = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
    auto cellOf = [&](int i) {
        const TColumnLx::TInRowPanelPlacement& p = Grid->Columns()->GetColumn(i)->RowPlacement();
        return QRect(title.Left + p.Left, title.Top + p.Top, p.Width, p.Height);
    };
    const QImage before = Picture();
    const TPoint onFirst(cellOf(0).center().x(), cellOf(0).center().y());
    const TPoint onSecond(cellOf(1).center().x(), cellOf(1).center().y());
    TestHooks::MouseDown(Grid, onFirst);
    const QImage pressed = Picture();
    EXPECT_NE(pressed.copy(cellOf(0)), before.copy(cellOf(0))) << "the pressed title looks pressed";
    EXPECT_EQ(pressed.copy(cellOf(1)), before.copy(cellOf(1))) << "the other one does not";
    TestHooks::MouseMove(Grid, onSecond, TShiftState{ssLeft});
    const QImage moved = Picture();
    EXPECT_EQ(moved.copy(cellOf(0)), before.copy(cellOf(0))) << "off its title it looks released";
    EXPECT_EQ(moved.copy(cellOf(1)), before.copy(cellOf(1)));
    TestHooks::MouseUp(Grid, onSecond);
}

TEST_F(TGridPanelsTest, TitleDraggedPastTheRightEdgeScrollsThePanel) {
    Ready(5, 400, 200);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
    SetColumns({{"id", 250, 0, 1}, {"name", 250, 0, 1}, {"val", 250, 0, 1}});
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->LeftColOffset(), 0);
    const TRect title = Grid->CellBoundsRect(1, 0);
    const TPoint press(title.Left + 20, title.Top + 4);
    TestHooks::MouseDown(Grid, press);
    const TPoint edge(Grid->ClientWidth() - 3, press.Y);
    TestHooks::MouseMove(Grid, edge, TShiftState{ssLeft});
    const int first = Grid->LeftColOffset();
    EXPECT_EQ(first, std::max(1, Grid->HorzScrollLineStep() / 2)) << "half a horizontal line step";
    EXPECT_TRUE(Grid->GridTimerActive());
    // Each tick while the mouse stays there scrolls by the same step.
    TestHooks::MouseMove(Grid, edge, TShiftState{ssLeft});
    EXPECT_EQ(Grid->LeftColOffset(), 2 * first);
    TestHooks::MouseUp(Grid, edge);
    EXPECT_FALSE(Grid->GridTimerActive());
    EXPECT_FALSE(Grid->ColumnMovingInRowPanel());
}

// The borders of the cells in a record panel's title are dragged as a
// column's border would be: the right edge sizes the cell's width (the
// cells ending at the same edge follow unless Shift is held), the bottom
// edge its lines.
TEST_F(TGridPanelsTest, PanelTitleCellBordersSizeTheCells) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnResize});
    Grid->SetRowSizingAllowed(true);
    Grid->RowPanel()->SetActive(true);
    SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 1}, {"val", 60, 1, 1}, {"flag", 50, 1, 1}});
    const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
    auto placeOf = [&](const char* f) {
        const auto& p = Col(f)->RowPlacement();
        return TRect(master.Left + p.Left, master.Top + p.Top, master.Left + p.Left + p.Width,
                     master.Top + p.Top + p.Height);
    };
    // The id cell's right edge, dragged 20 pixels right: id and val (which
    // ends at the same edge) grow together.
    const TRect id = placeOf("id");
    ASSERT_EQ(placeOf("val").Right, id.Right);
    const TPoint edge(id.Right, (id.Top + id.Bottom) / 2);
    TestHooks::MouseDown(Grid, edge);
    EXPECT_EQ(Grid->GridState(), gsColSizing);
    TestHooks::MouseMove(Grid, TPoint(edge.X + 20, edge.Y), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(edge.X + 20, edge.Y));
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(Col("id")->Width(), 80);
    EXPECT_EQ(Col("val")->Width(), 80);
    EXPECT_EQ(Col("name")->Width(), 80);
    // With Shift only the dragged cell changes.
    const TRect id2 = placeOf("id");
    TestHooks::MouseDown(Grid, TPoint(id2.Right, (id2.Top + id2.Bottom) / 2), mbLeft, TShiftState{ssShift});
    TestHooks::MouseMove(Grid, TPoint(id2.Right - 10, (id2.Top + id2.Bottom) / 2), TShiftState{ssLeft, ssShift});
    TestHooks::MouseUp(Grid, TPoint(id2.Right - 10, (id2.Top + id2.Bottom) / 2), mbLeft, TShiftState{ssShift});
    EXPECT_EQ(Col("id")->Width(), 70);
    EXPECT_EQ(Col("val")->Width(), 80);
    // The name cell's bottom edge, dragged one line down: two lines.
    const TRect name = placeOf("name");
    const int L = Grid->InRowPanelLineHeight();
    const TPoint bottom((name.Left + name.Right) / 2, name.Bottom);
    TestHooks::MouseDown(Grid, bottom);
    EXPECT_EQ(Grid->GridState(), gsRowSizing);
    TestHooks::MouseMove(Grid, TPoint(bottom.X, bottom.Y + L), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(bottom.X, bottom.Y + L));
    TestHooks::ProcessEvents();
    EXPECT_EQ(Col("name")->InRowLineHeight(), 2);
    EXPECT_EQ(Col("id")->InRowLineHeight(), 2);  // id ended on the same line
    // Inside a cell nothing is sized: the press is a title press.
    TestHooks::MouseDown(Grid, Centre(placeOf("name")));
    EXPECT_EQ(Grid->GridState(), gsNormal);
    TestHooks::MouseUp(Grid, Centre(placeOf("name")));
}

// A double click on a panel cell's right border in the title widens the cell
// to the next cell right of it on its lines, or to the panel's right end.
TEST_F(TGridPanelsTest, ADoubleClickedPanelCellBorderFitsTheCell) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnResize});
    Grid->RowPanel()->SetActive(true);
    // No two right borders within a few pixels of each other: a press on a
    // border alone snaps it to a near one.
    SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 1}, {"val", 70, 1, 1}, {"flag", 40, 1, 1}});
    const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
    auto edgeOf = [&](const char* f) {
        const auto& p = Col(f)->RowPlacement();
        return TPoint(master.Left + p.Left + p.Width, master.Top + p.Top + p.Height / 2);
    };
    const auto& name = Col("name")->RowPlacement();
    const auto& flag = Col("flag")->RowPlacement();
    ASSERT_LT(flag.Left + flag.Width, name.Left + name.Width);
    const int panelEnd = name.Left + name.Width;
    // val is followed by flag on its line, and name ends the panel: neither
    // changes; flag ends short of the panel's end and reaches it.
    const struct {
        const char* Field;
        int Width;
    } cases[] = {{"val", 70}, {"name", 80}, {"flag", 40 + panelEnd - (flag.Left + flag.Width)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        TestHooks::DoubleClick(Grid, edgeOf(c.Field));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Col(c.Field)->Width(), c.Width);
    }
    EXPECT_EQ(flag.Left + flag.Width, panelEnd);
}

// In a record's panel the cell editor wraps the text of a word-wrapping
// column that spans several lines of the panel, and of no other.
TEST_F(TGridPanelsTest, TheCellEditorWrapsOnlyCellsOfSeveralLines) {
    Ready(5);
    SetColumns({{"id", 50, 0, 1}, {"name", 120, 0, 2}, {"val", 70, 1, 1}});
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
    Grid->Columns()->GetColumn(1)->SetWordWrap(true);
    Grid->Columns()->GetColumn(2)->SetWordWrap(true);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset());
    struct TCase {
        int Column;
        bool Wraps;
    };
    for (const TCase& k : {TCase{1, true}, TCase{2, false}}) {
        SCOPED_TRACE(k.Column);
        const auto& p = Grid->Columns()->GetColumn(k.Column)->RowPlacement();
        TestHooks::Click(Grid, TPoint(rec.Left + p.DataCellLeft + 5, rec.Top + p.Top + 4));
        ASSERT_EQ(Grid->SelectedIndex(), k.Column);
        TestHooks::PressKey(VK_F2);
        TestHooks::ProcessEvents();
        ASSERT_NE(Grid->CellEditor(), nullptr);
        ASSERT_TRUE(Grid->CellEditor()->Visible());
        EXPECT_EQ(Grid->CellEditor()->WordWrap(), k.Wraps);
        TestHooks::PressKey(VK_ESCAPE);
    }
}

// A grid scrolled sideways keeps the open detail panel, placed from the
// left column shown.
TEST_F(TGridPanelsTest, AGridScrolledSidewaysKeepsTheDetailPanel) {
    Ready(10, 200, 300);
    for (int i = 0; i < Grid->Columns()->Count(); ++i) Grid->Columns()->GetColumn(i)->SetWidth(90);
    Grid->RowDetailPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetVisible(true);
    TestHooks::ProcessEvents();
    TRowDetailPanelControlLx* box = Grid->RowDetailData();
    ASSERT_TRUE(box->Visible());
    const int top = box->Top();
    TestHooks::PressKeyTo(Grid, VK_RIGHT);
    TestHooks::PressKeyTo(Grid, VK_RIGHT);
    TestHooks::PressKeyTo(Grid, VK_RIGHT);
    TestHooks::ProcessEvents();
    ASSERT_GT(Grid->LeftCol(), Grid->IndicatorOffset()) << "scrolled sideways";
    EXPECT_TRUE(Grid->RowDetailPanel()->Visible());
    EXPECT_TRUE(box->Visible());
    const TRect left = Grid->CellBoundsRect(Grid->LeftCol(), Grid->Row());
    EXPECT_EQ(box->Left(), left.Left + 18);
    EXPECT_EQ(box->Top(), top);
}

// The borders of a record panel's title cells are dragged where they are
// shown, in both reading directions and with the panel scrolled sideways or
// not; a border let go close to another cell's edge goes to that edge, and
// the line of a dragged bottom edge spans its own cell.
TEST_F(TGridPanelsTest, PanelCellBordersAreDraggedWhereTheyAreShown) {
    TMiddleEastLocale locale;
    Ready(5, 400, 200);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnResize});
    Grid->SetRowSizingAllowed(true);
    struct TCase {
        bool Rtl, Scrolled;
    };
    for (const TCase& c : {TCase{false, false}, TCase{false, true}, TCase{true, false}, TCase{true, true}}) {
        SCOPED_TRACE(testing::Message() << (c.Rtl ? "right to left" : "left to right")
                                        << (c.Scrolled ? ", scrolled" : ""));
        Grid->RowPanel()->SetActive(false);
        Grid->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
        SetColumns({{"id", 250, 0, 1}, {"name", 250, 0, 1}, {"val", 100, 1, 1}});
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), c.Rtl);
        ASSERT_EQ(Grid->LeftColOffset(), 0);
        QStyle::SubControl further = QStyle::SC_None;
        if (c.Scrolled) {
            // Whichever arrow brings the panel's further part in: which way
            // the bar runs is the bar's business.
            further = QStyle::SC_ScrollBarAddLine;
            ClickScrollBarPart(Grid, SB_HORZ, further);
            if (Grid->LeftColOffset() == 0) {
                further = QStyle::SC_ScrollBarSubLine;
                ClickScrollBarPart(Grid, SB_HORZ, further);
            }
            ASSERT_GT(Grid->LeftColOffset(), 0);
        }
        const int out = c.Rtl ? -20 : 20;
        const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
        // A cell's right edge as it is shown now: a right-to-left panel reads
        // from its right.
        auto edgeOf = [&](const char* Field) {
            const auto& p = Col(Field)->RowPlacement();
            const int off = Grid->LeftColOffset();
            return c.Rtl ? master.Right + off - p.Left - p.Width : master.Left - off + p.Left + p.Width;
        };
        auto lineY = [&](const char* Field) {
            const auto& p = Col(Field)->RowPlacement();
            return master.Top + p.Top + p.Height / 2;
        };
        auto drag = [&](TPoint From, int To) {
            ASSERT_TRUE(TestHooks::PressScreen(Grid->ClientToScreen(From)));
            ASSERT_EQ(Grid->GridState(), gsColSizing);
            TestHooks::DragScreen(Grid->ClientToScreen(TPoint(To, From.Y)));
            TestHooks::ReleaseScreen(Grid->ClientToScreen(TPoint(To, From.Y)));
            TestHooks::ProcessEvents();
            EXPECT_EQ(Grid->GridState(), gsNormal);
        };
        const int idEdge = edgeOf("id");
        drag(TPoint(idEdge, lineY("id")), idEdge + out);
        EXPECT_EQ(Col("id")->Width(), 270);
        // The val cell's edge let go 3 pixels before id's edge and its line
        // goes there.
        const int valEdge = edgeOf("val");
        const int target = edgeOf("id") + (c.Rtl ? -1 : 1);
        drag(TPoint(valEdge, lineY("val")), target - (c.Rtl ? -3 : 3));
        EXPECT_EQ(Col("val")->Width(), 271);
        // The line of a bottom edge is looked at on the panel as it opens.
        if (c.Scrolled) {
            ClickScrollBarPart(
                Grid, SB_HORZ,
                further == QStyle::SC_ScrollBarAddLine ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine);
            continue;
        }
        // A bottom edge dragged shows its line over that cell alone.
        const auto& vp = Col("val")->RowPlacement();
        const int valLeft = c.Rtl ? edgeOf("val") : edgeOf("val") - vp.Width;
        const TPoint bottom(valLeft + vp.Width / 2, master.Top + vp.Top + vp.Height - 1);
        const int ox = Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
        const QImage before = Picture();
        ASSERT_TRUE(TestHooks::PressScreen(Grid->ClientToScreen(bottom)));
        ASSERT_EQ(Grid->GridState(), gsRowSizing);
        TestHooks::DragScreen(Grid->ClientToScreen(TPoint(bottom.X, bottom.Y + 4)));
        const QImage during = Picture();
        // The edge was pressed a pixel above it: the line stands 4 below it.
        const int lineAt = bottom.Y + 1 + 4;
        int inside = 0, outside = 0;
        for (int x = master.Left; x < master.Right; ++x) {
            const bool changed = during.pixel(x + ox, lineAt) != before.pixel(x + ox, lineAt);
            (x >= valLeft && x < valLeft + vp.Width ? inside : outside) += changed ? 1 : 0;
        }
        EXPECT_GT(inside, vp.Width / 4);
        EXPECT_EQ(outside, 0);
        TestHooks::ReleaseScreen(Grid->ClientToScreen(TPoint(bottom.X, bottom.Y + 4)));
    }
}

// A right-to-left grid shows its record panel mirrored: the dragged title,
// the floating cell under the pointer and the drop marker follow the cells
// as they are shown, and the drop lands where the marker showed.
TEST_F(TGridPanelsTest, ARightToLeftPanelMirrorsTheTitleDrag) {
    TMiddleEastLocale rtl;
    Ready(5, 420, 240);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
    SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 1}, {"val", 70, 0, 1}});
    Grid->SetBiDiMode(bdRightToLeft);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->UseRightToLeftAlignment());
    const TRect title = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
    // Shown from the right edge of the panel leftwards.
    auto shownLeft = [&](int i) {
        const auto& p = Grid->Columns()->GetColumn(i)->RowPlacement();
        return title.Right - p.Left - p.Width;
    };
    auto shownRight = [&](int i) { return title.Right - Grid->Columns()->GetColumn(i)->RowPlacement().Left; };
    const TPoint press(shownRight(2) - 10, title.Top + 4);
    // Just past the end of "id" as it is shown: inside "name", near its right.
    const TPoint drop(shownLeft(0) - 3, title.Top + 6);
    TestHooks::MouseDown(Grid, press);
    TestHooks::MouseMove(Grid, drop, TShiftState{ssLeft});
    ASSERT_TRUE(Grid->ColumnMovingInRowPanel());
    // The floating cell keeps the grip it was taken by.
    TGridDragBoxLx* box = GetSharedGridDragBox();
    ASSERT_TRUE(box->Visible());
    const TPoint boxAt = Grid->ScreenToClient(TPoint(box->Left(), box->Top()));
    EXPECT_EQ(boxAt.X + box->Width() - drop.X, shownRight(2) - press.X);
    EXPECT_EQ(box->Width(), Grid->Columns()->GetColumn(2)->RowPlacement().Width);
    // The marker stands on the line between "id" and "name" as shown.
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    ASSERT_TRUE(line->Visible());
    const TPoint lineAt = Grid->ScreenToClient(TPoint(line->Left() + line->Width() / 2, line->Top()));
    EXPECT_NEAR(lineAt.X, shownLeft(0) - 1, 1);
    TestHooks::MouseUp(Grid, drop);
    TestHooks::ProcessEvents();
    std::vector<String> order;
    for (int i = 0; i < Grid->Columns()->Count(); ++i) order.push_back(Grid->Columns()->GetColumn(i)->FieldName());
    EXPECT_EQ(order, (std::vector<String>{"id", "val", "name"}));
}

// The filter button inside a cell of a record panel's title opens the
// conditions of that cell's column, as it does on a plain title.
TEST_F(TGridPanelsTest, AFilterButtonInAPanelTitleOpensItsColumnsList) {
    Ready(5, 420, 240);
    SetColumns({{"id", 90, 0, 1}, {"name", 90, 0, 1}, {"val", 90, 1, 1}});
    for (int i = 0; i < 3; ++i) Grid->Columns()->GetColumn(i)->Title()->SetTitleButton(true);
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    Grid->STFilter()->SetVisible(true);
    for (int i = 0; i < 3; ++i) Grid->Columns()->GetColumn(i)->STFilter()->SetVisible(true);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const TRect title = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
    const auto& p = Grid->Columns()->GetColumn(1)->RowPlacement();
    // The button takes the right end of the "name" cell.
    const TPoint onButton(title.Left + p.Left + p.Width - 4, title.Top + p.Top + p.Height / 2);
    TestHooks::MouseDown(Grid, onButton);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(OpenTitleList(Grid->Columns()->GetColumn(1)));
    TestHooks::MouseUp(Grid, onButton);
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
    // Further left on the same cell the press is the title's own.
    const TPoint onTitle(title.Left + p.Left + 10, title.Top + p.Top + p.Height / 2);
    TestHooks::MouseDown(Grid, onTitle);
    EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
    TestHooks::MouseUp(Grid, onTitle);
}

// The detail panel draws the frame its settings ask for, on the edges they
// name, and a parent-coloured panel follows the grid's colour.
TEST_F(TGridPanelsTest, DetailPanelDrawsItsBevelFrameAndFollowsTheGridsColour) {
    Ready(10, 420, 300);
    TRowDetailPanelLx* panel = Grid->RowDetailPanel();
    panel->SetActive(true);
    panel->SetBorderStyle(bsNone);
    panel->SetBevelInner(bvNone);
    panel->SetBevelOuter(bvRaised);
    panel->SetColor(clWhite);
    panel->SetVisible(true);
    TestHooks::ProcessEvents();
    TRowDetailPanelControlLx* box = Grid->RowDetailData();
    ASSERT_TRUE(box->Visible());
    const int w = box->Width(), h = box->Height();
    // No frame yet: the panel's client fills it.
    EXPECT_EQ(box->ClientWidth(), w);
    EXPECT_EQ(box->ClientHeight(), h);
    panel->SetBevelKind(bkFlatLx);
    panel->SetBevelEdges(TRowDetailBevelEdgesLx{beLeftLx, beTopLx});
    TestHooks::ProcessEvents();
    // One flat ring (for the outer cut) on the left and top edges only,
    // outside the panel's own raised bevel.
    EXPECT_EQ(box->ClientWidth(), w - 1);
    EXPECT_EQ(box->ClientHeight(), h - 1);
    const QImage img = Picture();
    const TColor shadow = TColor(ColorToRGB(clBtnShadow)), light = TColor(ColorToRGB(clBtnHighlight));
    const TColor white = TColor(ColorToRGB(clWhite));
    const int L = box->Left(), T = box->Top();
    EXPECT_EQ(At(img, L, T + h / 2), shadow) << "frame on the left";
    EXPECT_EQ(At(img, L + 1, T + h / 2), light) << "the panel's own bevel inside it";
    EXPECT_EQ(At(img, L + w / 2, T), shadow) << "frame on the top";
    EXPECT_EQ(At(img, L + w / 2, T + 1), light);
    // On the right and bottom only the panel's own bevel line.
    EXPECT_EQ(At(img, L + w - 2, T + h / 2), white) << "no frame on the right";
    EXPECT_EQ(At(img, L + w / 2, T + h - 2), white) << "no frame at the bottom";
    // Parent-coloured, the panel takes the grid's colour and keeps it.
    panel->SetParentColor(true);
    Grid->SetColor(clYellow);
    TestHooks::ProcessEvents();
    EXPECT_EQ(At(Picture(), L + w / 2, T + h / 2), TColor(ColorToRGB(clYellow)));
}

// In a right-to-left grid the detail panel opens from the right end of the
// first data cell, after its button, and reaches leftwards.
TEST_F(TGridPanelsTest, ARightToLeftGridOpensTheDetailPanelFromTheRight) {
    TMiddleEastLocale rtl;
    Ready(10, 420, 300);
    Grid->SetBiDiMode(bdRightToLeft);
    TRowDetailPanelLx* panel = Grid->RowDetailPanel();
    panel->SetActive(true);
    panel->SetWidth(150);
    panel->SetVisible(true);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->UseRightToLeftAlignment());
    TRowDetailPanelControlLx* box = Grid->RowDetailData();
    ASSERT_TRUE(box->Visible());
    const TRect cell = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->Row());
    EXPECT_EQ(box->Left() + box->Width(), cell.Right - 18);
    EXPECT_EQ(box->Width(), 150);
}

// A menu request on the detail panel asks for the grid's menu only while
// the panel takes its parent's menu.
TEST_F(TGridPanelsTest, TheDetailPanelPassesAMenuRequestToTheGridAsAsked) {
    Ready(10, 420, 300);
    TRowDetailPanelLx* panel = Grid->RowDetailPanel();
    panel->SetActive(true);
    panel->SetVisible(true);
    TestHooks::ProcessEvents();
    TRowDetailPanelControlLx* box = Grid->RowDetailData();
    ASSERT_TRUE(box->Visible());
    int asked = 0;
    Grid->OnContextPopup = [&](TObject*, TPoint, bool& Handled) {
        ++asked;
        Handled = true;
    };
    // The menu request as the window system sends it for the panel.
    const TPoint at = box->ClientToScreen(TPoint(20, 20));
    box->Perform(WM_CONTEXTMENU, 0, PointToLParam(at.X, at.Y));
    EXPECT_EQ(asked, 1);
    box->SetParentPopupMenu(false);
    box->Perform(WM_CONTEXTMENU, 0, PointToLParam(at.X, at.Y));
    EXPECT_EQ(asked, 1);
}

// Fitted to the client width, a record panel ends at the client's right
// edge together with its last grid line.
TEST_F(TGridPanelsTest, AnAutoFitPanelFillsTheClientWidth) {
    Ready(5, 420, 240);
    SetColumns({{"id", 100, 0, 1}});
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const int W = Grid->GridLineWidth();
    // The width beside the indicator column and its line.
    const int room = Grid->ClientWidth() - Grid->GetColWidths(0) - W;
    // A narrower cell widens to fill it with its own line.
    ASSERT_LT(Grid->Columns()->GetColumn(0)->Width(), room - W);
    Grid->SetAutoFitColWidths(true);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->ClientWidth() - Grid->GetColWidths(0) - W, room);
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), room - W);
}

// ---------------------------------------------------------------- heights measured against the panel

// A record is as high as its panel, and what is measured against the row
// height takes the panel's: a footer text wraps in a panel of two lines,
// and a cell's edit button is as high as a panel line allows.
TEST_F(TGridPanelsTest, FooterWrapAndButtonsFollowThePanelHeight) {
    TRussianProfile russian;
    Ready(4, 420, 260);
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    auto ink = [](const QImage& Img, const TRect& R) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) n += qGray(Img.pixel(x, y)) < 100;
        return n;
    };
    for (const int lines : {1, 2}) {
        SCOPED_TRACE(lines);
        Grid->RowPanel()->SetActive(false);
        SetColumns({{"id", 50, 0, lines}, {"name", 120, 0, 1}, {"val", 70, lines - 1, 1}});
        TColumnLx* id = Col("id");
        Grid->SetFooterRowCount(1);
        id->Footer()->SetValueType(fvtStaticText);
        id->Footer()->SetValue(QStringLiteral("Итого по всем"));
        id->Footer()->SetWordWrap(true);
        Col("name")->PickList()->SetText("n1\nn2\n");
        Col("name")->SetAlwaysShowEditButton(true);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        // The cursor on "id": the buttons of the current record show whole,
        // and no focus frame lies over the one measured.
        Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghRowHighlight});
        Grid->SetSelectedIndex(id->Index());
        const QImage img = Picture();
        Snapshot(lines == 1 ? "grid-row-panel-one-line-footer" : "grid-row-panel-two-line-footer");
        // The footer cell of "id": its text on the upper line only, or
        // wrapped onto both lines of a two-line panel.
        const TRect footer = Grid->CellBoundsRect(1, Grid->RowCount());
        const auto& f = id->RowPlacement();
        const int mid = footer.Top + f.Top + f.Height / 2;
        const TRect upper(footer.Left + f.Left + 1, footer.Top + f.Top + 1, footer.Left + f.Left + f.Width - 1, mid);
        const TRect lower(upper.Left, mid, upper.Right, footer.Top + f.Top + f.Height - 1);
        EXPECT_GT(ink(img, upper), 10);
        if (lines == 2) EXPECT_GT(ink(img, lower), 10) << "the text wraps onto the second line";
        // The button of "name": as high as its cell (one panel line) in a
        // panel of one line; a button of its own height in a taller panel.
        const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset());
        const auto& n = Col("name")->RowPlacement();
        const TRect cell(rec.Left + n.DataCellLeft, rec.Top + n.Top, rec.Left + n.DataCellLeft + n.DataCellWidth,
                         rec.Top + n.Top + n.Height);
        const int panel = Grid->GridMasterCellHeight();
        const int want = int(std::nearbyint(bw * 1.5)) >= panel ? panel : EditButtonHeightFor(bw, Grid->Flat());
        const TRect strip(cell.Right - bw + 3, cell.Top, cell.Right - 3, cell.Bottom);
        int bottom = -1;  // the lowest row of the button's dark lower edge
        for (int y = strip.Top; y < strip.Bottom; ++y)
            if (ink(img, TRect(strip.Left, y, strip.Right, y + 1)) >= strip.Width() - 1) bottom = y;
        EXPECT_EQ(bottom + 1 - cell.Top, std::min(want, cell.Height()));
    }
}

// Going to a cell of the panel that lies out of the window brings it whole
// into view, from either side and in either reading direction, and the
// cell editor's place follows it.
TEST_F(TGridPanelsTest, TheCellGoneToScrollsWholeIntoViewBothWays) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        std::unique_ptr<TMiddleEastLocale> locale(rtl ? new TMiddleEastLocale : nullptr);
        Ready(4, 300, 200);
        SetColumns({{"id", 100, 0, 1}, {"name", 150, 0, 1}, {"val", 120, 0, 1}});
        if (rtl) Grid->SetBiDiMode(bdRightToLeft);
        Grid->RowPanel()->SetActive(true);
        Grid->RowPanel()->SetNavKeysNavigationType(rpntCellToCellLx);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        const int indicator = Grid->CalcIndicatorColWidth() + Grid->GridLineWidth();
        // The data area between the indicator and the far edge.
        const int areaLeft = rtl ? 0 : indicator;
        const int areaRight = rtl ? Grid->ClientWidth() - indicator : Grid->ClientWidth();
        // Where a cell of a record shows: the title's cell tells where the
        // panel shows, and its pixels say so too.
        auto shown = [&](const char* f) {
            const auto& p = Col(f)->RowPlacement();
            const TRect title = Grid->CellBoundsRect(1, 0);  // the shown part of the panel
            const int x = Grid->LeftColOffset();
            const int left = rtl ? title.Right + x - p.DataCellLeft - p.DataCellWidth : title.Left - x + p.DataCellLeft;
            return TRect(left, p.Top, left + p.DataCellWidth, p.Top + p.Height);
        };
        const struct {
            Word Key;
            const char* Field;
        } steps[] = {{VK_END, "val"}, {VK_HOME, "id"}};
        for (const auto& s : steps) {
            SCOPED_TRACE(s.Field);
            const TRect before = shown(s.Field);
            ASSERT_TRUE(before.Left < areaLeft || before.Right > areaRight) << "out of view";
            TestHooks::PressKey(s.Key);
            TestHooks::ProcessEvents();
            EXPECT_EQ(Grid->Columns()->GetColumn(Grid->SelectedIndex())->FieldName(), QString::fromUtf8(s.Field));
            const TRect after = shown(s.Field);
            EXPECT_GE(after.Left, areaLeft);
            EXPECT_LE(after.Right, areaRight);
            const TRect editorAt = Grid->CellDisplayRect(1, Grid->Row());
            EXPECT_EQ(editorAt.Left, after.Left);
            EXPECT_EQ(editorAt.Right, after.Right);
            // The title of that cell shows its caption where the cell is.
            const QImage img = Picture();
            const TRect title = Grid->CellBoundsRect(1, 0);
            int ink = 0;
            for (int y = title.Top + 2; y < title.Top + after.Height() - 2; ++y)
                for (int x = after.Left + 2; x < after.Right - 2; ++x) ink += qGray(img.pixel(x, y)) < 80;
            EXPECT_GT(ink, 5) << "the caption shows";
        }
        Snapshot(rtl ? "grid-row-panel-rtl-scrolled" : "grid-row-panel-scrolled");
        TGridTest::TearDown();
    }
}

// The mouse over a cell of a record's panel lights up that cell only: its
// edit button comes out of its faded look, as on a plain grid.
TEST_F(TGridPanelsTest, TheCellUnderTheMouseInAPanelIsHot) {
    Ready(4, 420, 240);
    SetColumns({{"id", 60, 0, 1}, {"name", 120, 0, 1}, {"d", 110, 1, 1}});
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghHotTrack});
    Col("d")->SetAlwaysShowEditButton(true);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    // The third record, not the current one.
    const TRect rec = Grid->CellBoundsRect(1, Grid->TopDataOffset() + 2);
    auto cellOf = [&](const char* f) {
        const auto& p = Col(f)->RowPlacement();
        return TRect(rec.Left + p.DataCellLeft, rec.Top + p.Top, rec.Left + p.DataCellLeft + p.DataCellWidth,
                     rec.Top + p.Top + p.Height);
    };
    const TRect d = cellOf("d");
    const TRect button(d.Right - bw, d.Top, d.Right, d.Bottom);
    auto buttonPicture = [&]() { return Picture().copy(button.Left, button.Top, button.Width(), button.Height()); };
    auto darkest = [](const QImage& Img) {
        int m = 255;
        for (int y = 0; y < Img.height(); ++y)
            for (int x = 0; x < Img.width(); ++x) m = std::min(m, qGray(Img.pixel(x, y)));
        return m;
    };
    TestHooks::MouseMove(Grid, TPoint(rec.Left + 2, Grid->CellBoundsRect(1, 0).Top + 2));
    const QImage idle = buttonPicture();
    // Over another cell of the same record: "d" stays as it was.
    TestHooks::MouseMove(Grid, Centre(cellOf("name")));
    EXPECT_EQ(buttonPicture(), idle);
    // Over the text of "d": its button lights up, with strokes nearly as
    // dark as a solid button's (a faded one keeps them light grey).
    TestHooks::MouseMove(Grid, TPoint(d.Left + 6, d.Top + 4));
    const QImage hot = buttonPicture();
    EXPECT_GT(darkest(idle), 180);
    EXPECT_LT(darkest(hot), 100);
    Snapshot("grid-row-panel-hot-cell");
    // Away again.
    TestHooks::MouseMove(Grid, Centre(cellOf("id")));
    EXPECT_EQ(buttonPicture(), idle);
}

// A panel scrolled sideways: a press on a title shown there is the press of
// the column whose title a person sees under it, in either reading direction.
TEST_F(TGridPanelsTest, ATitlePressedInAPanelScrolledSidewaysIsTheTitleShownThere) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        std::unique_ptr<TMiddleEastLocale> locale(rtl ? new TMiddleEastLocale : nullptr);
        Ready(4, 300, 200);
        SetColumns({{"id", 100, 0, 1}, {"name", 150, 0, 1}, {"val", 120, 0, 1}});
        for (const char* f : {"id", "name", "val"}) Col(f)->Title()->SetTitleButton(true);
        if (rtl) Grid->SetBiDiMode(bdRightToLeft);
        Grid->RowPanel()->SetActive(true);
        Grid->RowPanel()->SetNavKeysNavigationType(rpntCellToCellLx);
        TestHooks::ProcessEvents();
        TestHooks::PressKey(VK_END);
        TestHooks::ProcessEvents();
        const int x = Grid->LeftColOffset();
        ASSERT_GT(x, 0);
        const TRect title = Grid->CellBoundsRect(1, 0);
        const auto& p = Col("val")->RowPlacement();
        const int left = rtl ? title.Right + x - p.Left - p.Width : title.Left - x + p.Left;
        String clicked;
        Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx* c) { clicked = c->FieldName(); };
        TestHooks::Click(Grid, TPoint(left + p.Width / 2, title.Top + p.Top + p.Height / 2));
        TestHooks::ProcessEvents();
        EXPECT_EQ(clicked, QStringLiteral("val"));
        TGridTest::TearDown();
    }
}
// The pixels at the edges of a record panel's cells go to the cell they are
// shown in: a cell's first pixel and the line after it are its own, the
// next pixel the next cell's. Read from the right, each pixel at the mirror
// place of a pixel read from the left goes to the same cell, for a press on
// a data cell and on a title, the panel scrolled sideways or not.
TEST_F(TGridPanelsTest, APanelsEdgePixelsAreTheMirrorOfEachOther) {
    struct TCase {
        bool Rtl, Scrolled;
    };
    for (const TCase& c : {TCase{false, false}, TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
        SCOPED_TRACE(testing::Message() << (c.Rtl ? "right to left" : "left to right")
                                        << (c.Scrolled ? ", scrolled" : ""));
        std::unique_ptr<TMiddleEastLocale> locale(c.Rtl ? new TMiddleEastLocale : nullptr);
        Ready(4, c.Scrolled ? 300 : 500, 200);
        SetColumns({{"id", 100, 0, 1}, {"name", 150, 0, 1}, {"val", 120, 0, 1}});
        if (c.Rtl) Grid->SetBiDiMode(bdRightToLeft);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), c.Rtl);
        // Where a pixel read from the left stands: the mirror place in a
        // grid read from the right.
        const int cw = Grid->ClientWidth();
        auto shown = [&](int X) { return c.Rtl ? cw - 1 - X : X; };
        auto scrollTo = [&](int Offset) {
            if (Grid->LeftColOffset() != Offset) Grid->ScrollDataPixels(Offset - Grid->LeftColOffset(), 0);
            TestHooks::ProcessEvents();
            ASSERT_EQ(Grid->LeftColOffset(), Offset);
        };
        const int offset = c.Scrolled ? 90 : 0;
        scrollTo(offset);
        const std::vector<const char*> fields = {"id", "name", "val"};
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const auto& p = Col(fields[k])->RowPlacement();
            // The cell as it stands read from the left: its first pixel and
            // the line after it, and the next cell's first pixel.
            const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
            const int start = c.Rtl ? cw - master.Right : master.Left;  // the panel's first pixel shown
            const int left = start - offset + p.Left;
            const struct {
                int X;
                const char* Field;
            } pixels[] = {{left, fields[k]},
                          {left + p.Width, fields[k]},
                          {left + p.Width + 1, k + 1 < fields.size() ? fields[k + 1] : nullptr}};
            for (const auto& px : pixels) {
                if (!px.Field || px.X < start || px.X >= cw) continue;  // scrolled out of sight
                SCOPED_TRACE(testing::Message() << "pixel " << px.X << " read from the left, for " << px.Field);
                const int x = shown(px.X);
                const TRect row = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + 1);
                ASSERT_TRUE(TestHooks::ClickScreen(Grid->ClientToScreen(TPoint(x, row.Top + row.Height() / 2))));
                TestHooks::ProcessEvents();
                EXPECT_EQ(Grid->Columns()->GetColumn(Grid->InRowPanelCol())->FieldName(), QString::fromUtf8(px.Field))
                    << "the data cell";
                scrollTo(offset);
            }
        }
        TGridTest::TearDown();
    }
}

// A column dragged by its title inside a record panel lands after the cell
// the pointer has passed: on the line after a cell the pointer is still on
// that cell, one pixel further it has passed it. Read from the right, the
// pixel at the mirror place decides the same, at every cell's edge.
TEST_F(TGridPanelsTest, ADraggedColumnLandsByTheEdgePixelsInBothDirections) {
    struct TCase {
        const char* After;            // the cell whose edge the drop is at
        int Past;                     // 0: on the line after the cell, 1: the pixel after
        std::vector<String> Order;    // the columns then
    };
    const std::vector<TCase> cases = {
        {"id", 0, {"val", "id", "name"}},
        {"id", 1, {"id", "val", "name"}},
        {"name", 0, {"id", "val", "name"}},
        {"name", 1, {"id", "name", "val"}},
    };
    for (const bool rtl : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << (rtl ? "right to left, " : "left to right, ") << "after " << c.After
                                            << (c.Past ? ", the pixel after its line" : ", on its line"));
            std::unique_ptr<TMiddleEastLocale> locale(rtl ? new TMiddleEastLocale : nullptr);
            Ready(4, 420, 240);
            Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
            SetColumns({{"id", 60, 0, 1}, {"name", 80, 0, 1}, {"val", 70, 0, 1}});
            if (rtl) Grid->SetBiDiMode(bdRightToLeft);
            Grid->RowPanel()->SetActive(true);
            TestHooks::ProcessEvents();
            ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
            const int cw = Grid->ClientWidth();
            auto shown = [&](int X) { return rtl ? cw - 1 - X : X; };
            // Places as they stand read from the left.
            const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
            const int start = rtl ? cw - master.Right : master.Left;
            const auto& v = Col("val")->RowPlacement();
            const auto& a = Col(c.After)->RowPlacement();
            const int y = master.Top + v.Top + v.Height / 2;
            const TPoint press(shown(start + v.Left + 10), y);
            const TPoint drop(shown(start + a.Left + a.Width + c.Past), y);
            ASSERT_TRUE(TestHooks::PressScreen(Grid->ClientToScreen(press)));
            TestHooks::DragScreen(Grid->ClientToScreen(drop));
            ASSERT_TRUE(Grid->ColumnMovingInRowPanel());
            TestHooks::ReleaseScreen(Grid->ClientToScreen(drop));
            TestHooks::ProcessEvents();
            EXPECT_EQ(Order(), c.Order);
            TGridTest::TearDown();
        }
    }
}
