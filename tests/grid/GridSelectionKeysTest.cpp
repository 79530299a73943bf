// Selection and keyboard of the data grid: keys as tables of key → record,
// column and selection; record and column selections; deleting and
// inserting by key; the selection's extents.

#include "GridFixture.h"

#include "GridSelectionHelpers.h"
#include "platform/ui/Messages.h"

#include <QPaintEvent>
#include <QRegion>

namespace {

struct TKeyStep {
    Word Key;
    TShiftState Shift;
};

struct TKeyCase {
    const char* Name;
    TDBGridOptions Add;
    std::vector<TKeyStep> Keys;
    int RecNo;
    int Column;
    TDBGridLxSelectionType Type;
};

}  // namespace

class TGridKeysTest : public TGridTest {
protected:
    void Ready(int Rows = 30) {
        MakeData(Rows);
        MakeGrid(400, 200);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    std::vector<int> SelectedIds() { return SelectedRecordIds(Grid, Data); }
    // Multi-selection on; the selected columns' indexes in their list's order.
    TDBGridLxSelectionCols* MultiSelectColumns() {
        Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
        return Grid->Selection()->Columns();
    }
    std::vector<int> SelectedColumnIndexes() {
        std::vector<int> v;
        for (TColumnLx* c : *Grid->Selection()->Columns()) v.push_back(c->Index());
        return v;
    }
    TColumnLx* Col(int i) { return Grid->Columns()->GetColumn(i); }
};

TEST_F(TGridKeysTest, KeysMoveRecordsColumnsAndSelection) {
    const TShiftState none, shift{ssShift}, ctrl{ssCtrl};
    const std::vector<TKeyCase> cases = {
        {"down, down, up", {}, {{VK_DOWN, none}, {VK_DOWN, none}, {VK_UP, none}}, 2, 0, gstNon},
        {"ctrl+end", {}, {{VK_END, ctrl}}, 30, 0, gstNon},
        {"ctrl+end, ctrl+home", {}, {{VK_END, ctrl}, {VK_HOME, ctrl}}, 1, 0, gstNon},
        {"end: last column", {}, {{VK_END, none}}, 1, 4, gstNon},
        {"end, home", {}, {{VK_END, none}, {VK_HOME, none}}, 1, 0, gstNon},
        {"right, right, left", {}, {{VK_RIGHT, none}, {VK_RIGHT, none}, {VK_LEFT, none}}, 1, 1, gstNon},
        {"ctrl+right: last column", {}, {{VK_RIGHT, ctrl}}, 1, 4, gstNon},
        {"tab", {}, {{VK_TAB, none}}, 1, 1, gstNon},
        {"tab, shift+tab", {}, {{VK_TAB, none}, {VK_TAB, shift}}, 1, 0, gstNon},
        {"tab past the last column", {}, {{VK_END, none}, {VK_TAB, none}}, 2, 0, gstNon},
        {"shift+tab before the first column", {}, {{VK_DOWN, none}, {VK_TAB, shift}}, 1, 4, gstNon},
        {"shift+tab on the first record wraps to its last column", {}, {{VK_TAB, shift}}, 1, 4, gstNon},
        {"shift+right: a rectangle", {dgMultiSelect}, {{VK_RIGHT, shift}}, 1, 1, gstRectangle},
        {"shift+down: a rectangle", {dgMultiSelect}, {{VK_DOWN, shift}}, 2, 0, gstRectangle},
        {"shift+right, right: cleared", {dgMultiSelect}, {{VK_RIGHT, shift}, {VK_RIGHT, none}}, 1, 2, gstNon},
        {"shift+right, shift+left: back to one cell", {dgMultiSelect}, {{VK_RIGHT, shift}, {VK_LEFT, shift}}, 1, 0,
         gstNon},
        {"shift without multi-select", {}, {{VK_DOWN, shift}, {VK_RIGHT, shift}}, 2, 1, gstNon},
        {"row select: shift+down selects records", {dgMultiSelect, dgRowSelect}, {{VK_DOWN, shift}}, 2, 0,
         gstRecordBookmarks},
        {"esc clears", {dgMultiSelect}, {{VK_RIGHT, shift}, {VK_ESCAPE, none}}, 1, 1, gstNon},
    };
    Ready();
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->SetOptions(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                                        dgTabs, dgConfirmDelete, dgCancelOnExit} +
                         c.Add);
        Data->First();
        Grid->SetSelectedIndex(0);
        Grid->ClearSelection();
        Grid->Selection()->Clear();
        Grid->SetFocus();
        for (const TKeyStep& k : c.Keys) TestHooks::PressKey(k.Key, k.Shift);
        EXPECT_EQ(Data->RecNo(), c.RecNo);
        if (!c.Add.Contains(dgRowSelect)) EXPECT_EQ(Grid->SelectedIndex(), c.Column);
        EXPECT_EQ(Grid->Selection()->SelectionType(), c.Type);
    }
}

TEST_F(TGridKeysTest, ShiftArrowsInRowSelectModeSelectAndDeselectRecords) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
    Grid->SetFocus();
    for (int i = 0; i < 4; ++i) TestHooks::PressKey(VK_DOWN, TShiftState{ssShift});
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (int i = 0; i < 2; ++i) TestHooks::PressKey(VK_UP, TShiftState{ssShift});
    // The rows left on the way back are de-selected.
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    EXPECT_TRUE(Grid->Selection()->DataCellSelected(-1, Data->Bookmark()));
    // A plain move clears the selection (dghClearSelection is on).
    TestHooks::PressKey(VK_DOWN);
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

TEST_F(TGridKeysTest, ShiftDownOverSelectedRowsDeselectsThemWithoutClearSelection) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghClearSelection});
    Grid->SetFocus();
    for (int i = 0; i < 3; ++i) TestHooks::PressKey(VK_DOWN, TShiftState{ssShift});
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 2, 3, 4}));
    TestHooks::PressKey(VK_HOME, TShiftState{ssCtrl});
    for (int i = 0; i < 2; ++i) TestHooks::PressKey(VK_DOWN, TShiftState{ssShift});
    // The anchor was selected: every row passed turns over, the anchor too.
    EXPECT_EQ(SelectedIds(), (std::vector<int>{4}));
}

TEST_F(TGridKeysTest, DownOnTheLastRecordAppendsOnceAndUpCancels) {
    Ready(3);
    Data->Last();
    Grid->SetFocus();
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(Data->State(), dsInsert);
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(Data->State(), dsInsert);
    EXPECT_EQ(Data->RecordCount(), 3);
    TestHooks::PressKey(VK_UP);
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->RecordCount(), 3);
    // Without appending allowed the last record stays the last.
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopUpdateLx});
    Data->Last();
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(Data->State(), dsBrowse);
}

TEST_F(TGridKeysTest, CtrlDeleteAsksAndRespectsTheAllowedOperations) {
    Ready(5);
    TestHooks::TMessageBoxRecorder boxes;
    boxes.Answers = {mrCancel, mrOk};
    Data->SetRecNo(2);
    Grid->SetFocus();
    TestHooks::PressKey(VK_DELETE, TShiftState{ssCtrl});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(boxes.Last().Type, mtConfirmation);
    EXPECT_EQ(boxes.Last().Buttons, (std::vector<TMsgDlgBtn>{mbOK, mbCancel}));
    EXPECT_EQ(Data->RecordCount(), 5);
    EXPECT_TRUE(Grid->Focused());  // the focus came back from the box
    TestHooks::PressKey(VK_DELETE, TShiftState{ssCtrl});
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(Data->RecordCount(), 4);
    EXPECT_FALSE(Data->Locate("id", Variant(2), TLocateOptions()));
    // Not allowed, or a read-only grid: no question, nothing deleted.
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopUpdateLx, alopInsertLx});
    TestHooks::PressKey(VK_DELETE, TShiftState{ssCtrl});
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopDeleteLx});
    Grid->SetReadOnly(true);
    Grid->SetFocus();
    TestHooks::PressKey(VK_DELETE, TShiftState{ssCtrl});
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(Data->RecordCount(), 4);
}

TEST_F(TGridKeysTest, CtrlDeleteOnSelectedRecordsDeletesThemAllAfterOneQuestion) {
    Ready(6);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
    Grid->SetFocus();
    TestHooks::PressKey(VK_DOWN, TShiftState{ssShift});
    TestHooks::PressKey(VK_DOWN, TShiftState{ssShift});
    TestHooks::TMessageBoxRecorder boxes;
    boxes.DefaultAnswer = mrOk;
    TestHooks::PressKey(VK_DELETE, TShiftState{ssCtrl});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Удалить все выбранные записи?"));
    EXPECT_EQ(Data->RecordCount(), 3);
    Data->First();
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 4);
}

TEST_F(TGridKeysTest, InsertKeyInsertsOnlyWhereAllowed) {
    Ready(3);
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopUpdateLx});
    TestHooks::PressKey(VK_INSERT);
    EXPECT_EQ(Data->State(), dsBrowse);
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopAppendLx});
    TestHooks::PressKey(VK_INSERT);
    EXPECT_EQ(Data->State(), dsInsert);
    EXPECT_TRUE(Data->Eof());
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_EQ(Data->State(), dsBrowse);
    Grid->SetReadOnly(true);
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopInsertLx, alopAppendLx});
    TestHooks::PressKey(VK_INSERT);
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->RecordCount(), 3);
}

TEST_F(TGridKeysTest, AllowedSelectionsLimitTheKinds) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    EXPECT_TRUE(Grid->CanSelectType(gstRectangle));
    Grid->SetAllowedSelections(TDBGridLxAllowedSelections{gstRecordBookmarks});
    EXPECT_FALSE(Grid->CanSelectType(gstRectangle));
    EXPECT_FALSE(Grid->CanSelectType(gstColumns));
    EXPECT_TRUE(Grid->CanSelectType(gstNon));
    // Without rectangles Shift+Down selects records instead.
    Grid->SetFocus();
    TestHooks::PressKey(VK_DOWN, TShiftState{ssShift});
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 2}));
    Grid->SetAllowedSelections(TDBGridLxAllowedSelections{gstRectangle, gstColumns});
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect});
    EXPECT_FALSE(Grid->CanSelectType(gstRectangle));
    EXPECT_FALSE(Grid->CanSelectType(gstColumns));
}

TEST_F(TGridKeysTest, SelectAllOnceFiresOnceAndCoversEveryCell) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    int fired = 0;
    Grid->OnSelectionChanged = [&](TObject*) { ++fired; };
    Grid->SelectAll();
    Grid->SelectAll();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
    EXPECT_TRUE(Grid->Selection()->DataCellSelected(-1, Data->Bookmark()));
}

// The extents of the whole grid and of columns stay inside the grid: the
// counts would lie one past the last column and row.
TEST_F(TGridKeysTest, SelectionExtentsStayInsideTheGrid) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SelectAll();
    TGridRect r = Grid->Selection()->SelectionToGridRect();
    EXPECT_EQ(r, TGridRect(0, 0, Grid->TotalColCount() - 1, Grid->TotalRowCount() - 1));
    EXPECT_NO_THROW(Grid->InvalidateCellRange(r));
    Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(4), false);
    r = Grid->Selection()->SelectionToGridRect();
    EXPECT_EQ(r, TGridRect(5, 0, 5, Grid->TotalRowCount() - 1));
    EXPECT_NO_THROW(Grid->InvalidateCellRange(r));
}

// Reading the rows of a rectangle walks the buffer; a walk inside another
// keeps its own saved position, so both come back where they were.
TEST_F(TGridKeysTest, NestedPositionSavesRestoreTheirOwnRecord) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Data->SetRecNo(3);
    TDBGridLxSelectionRect* rect = Grid->Selection()->Rect();
    const TBookmark b3 = Data->Bookmark();
    Data->SetRecNo(5);
    rect->Select(1, b3, false);
    rect->Select(2, Data->Bookmark(), true);
    const int active = Grid->DataLink()->ActiveRecord();
    ASSERT_TRUE(Grid->EnterInstantReadRow(0));
    const TGridRect r = Grid->Selection()->SelectionToGridRect();
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), 0);
    Grid->LeaveInstantReadRow();
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), active);
    EXPECT_EQ(Data->RecNo(), 5);
    EXPECT_EQ(r, TGridRect(2, 3, 3, 5));
    EXPECT_EQ(Data->CompareBookmarks(rect->TopRow(), b3), 0);
    EXPECT_EQ(rect->LeftCol(), 1);
    EXPECT_EQ(rect->RightCol(), 2);
}

TEST_F(TGridKeysTest, ColumnShiftExtensionUndoesExactlyItsOwnChanges) {
    Ready();
    TDBGridLxSelectionCols* cols = MultiSelectColumns();
    auto col = [&](int i) { return Col(i); };
    auto listed = [&] { return SelectedColumnIndexes(); };
    cols->Select(col(4), false);
    cols->Select(col(2), true);
    cols->SelectShift(col(3));
    EXPECT_EQ(listed(), (std::vector<int>{2, 3, 4}));
    cols->SelectShift(col(0));
    // Column 3 was added by the extension and goes; 4 was there before.
    EXPECT_EQ(listed(), (std::vector<int>{0, 1, 2, 4}));
    col(1)->SetVisible(false);
    cols->InvertSelect(col(1));
    cols->InvertSelect(col(0));
    cols->InvertSelect(col(2));
    cols->InvertSelect(col(4));
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    cols->Select(col(0), false);
    cols->SelectShift(col(2));
    // Hidden columns are never added by an extension.
    EXPECT_EQ(listed(), (std::vector<int>{0, 2}));
}

TEST_F(TGridKeysTest, SpaceStepsACheckBoxCellAndDeleteEmptiesIt) {
    Ready(3);
    TField* flag = Data->FieldByName("flag");
    Grid->SetSelectedIndex(3);
    Grid->SetFocus();
    TestHooks::PressKey(VK_SPACE, TShiftState(), " ");
    EXPECT_TRUE(flag->AsBoolean());
    EXPECT_FALSE(Grid->EditorMode());
    TestHooks::PressKey(VK_SPACE, TShiftState(), " ");
    EXPECT_FALSE(flag->AsBoolean());
    TestHooks::PressKey(VK_DELETE);
    EXPECT_TRUE(flag->IsNull());
    // A handler that takes the key leaves the value alone.
    Grid->OnKeyPress = [](TObject*, WideChar& Key) { Key = WideChar(0); };
    TestHooks::PressKey(VK_SPACE, TShiftState(), " ");
    EXPECT_TRUE(flag->IsNull());
}

TEST_F(TGridKeysTest, EnterAsTabMovesLikeTab) {
    Ready(3);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghEnterAsTab});
    Grid->SetFocus();
    TestHooks::PressKey(VK_RETURN);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    TestHooks::PressKey(VK_RETURN, TShiftState{ssShift});
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    EXPECT_EQ(Data->RecNo(), 1);
}

// With no record to add, Tab past the last column of the last record
// comes round to the first column of the same record.
TEST_F(TGridKeysTest, TabOnTheLastCellOfAReadOnlyGridWrapsToItsFirstColumn) {
    Ready(3);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgTabs} - TDBGridOptions{dgEditing});
    Grid->SetFocus();
    TestHooks::PressKey(VK_END, TShiftState{ssCtrl});
    TestHooks::PressKey(VK_END);
    ASSERT_EQ(Grid->SelectedIndex(), 4);
    TestHooks::PressKey(VK_TAB);
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    EXPECT_EQ(Data->RecNo(), 3);
    EXPECT_EQ(Data->State(), dsBrowse);
}

TEST_F(TGridKeysTest, ShiftExtensionFromAnUnselectedAnchorDeselectsAndRestores) {
    Ready();
    TDBGridLxSelectionCols* cols = MultiSelectColumns();
    auto col = [&](int i) { return Col(i); };
    auto listed = [&] { return SelectedColumnIndexes(); };
    cols->Select(col(1), false);
    cols->Select(col(2), true);
    cols->Select(col(3), true);
    cols->InvertSelect(col(2));  // the anchor is now an unselected column
    EXPECT_EQ(listed(), (std::vector<int>{1, 3}));
    cols->SelectShift(col(4));
    EXPECT_EQ(listed(), (std::vector<int>{1}));
    cols->SelectShift(col(2));
    EXPECT_EQ(listed(), (std::vector<int>{1, 3}));
}

// What the allowed operations let the user change: typing into a cell and
// ticking a check box change the record only when changing records is
// allowed, or the record is a new one; a grid without records is edited
// only when records may be added.
TEST_F(TGridKeysTest, TypingAndTickingFollowTheAllowedOperations) {
    const struct {
        const char* Name;
        int Rows;
        TDBGridLxAllowedOperations Ops;
        bool Insert;  // Insert pressed first
        bool Changes;
    } cases[] = {
        {"changes allowed", 3, {alopUpdateLx}, false, true},
        {"changes not allowed", 3, {alopInsertLx, alopAppendLx, alopDeleteLx}, false, false},
        {"a new record without changes allowed", 3, {alopInsertLx}, true, true},
        {"no record, none may be added", 0, {alopUpdateLx}, false, false},
        {"no record, one may be added", 0, {alopUpdateLx, alopAppendLx}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready(c.Rows);
        Grid->SetAllowedOperations(c.Ops);
        Grid->SetFocus();
        if (c.Insert) TestHooks::PressKey(VK_INSERT);
        Grid->SetSelectedIndex(2);  // val
        TestHooks::TypeText("7");
        TestHooks::ProcessEvents();
        TestHooks::PressKey(VK_RETURN);
        EXPECT_EQ(Data->FieldByName("val")->AsFloat() == 7.0, c.Changes);
        // The check box of the same record, clicked.
        const bool flag = Data->FieldByName("flag")->AsBoolean();
        const int row = Grid->Row() - Grid->TopDataOffset();
        TestHooks::Click(Grid, Cell(3, row));
        EXPECT_EQ(Data->FieldByName("flag")->AsBoolean() != flag, c.Changes);
        TestHooks::PressKey(VK_ESCAPE);
        TestHooks::PressKey(VK_ESCAPE);
        TGridTest::TearDown();
    }
}

// Selecting the current record repaints that row alone; Ctrl+clicks on
// the indicators of the records of buffer rows 3 and 5 give the rectangle
// from grid row 4 to 6 (one title row above).
TEST_F(TGridKeysTest, SelectingARecordRepaintsItsRowAndTheRowsGiveTheRectangle) {
    Ready(20);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Picture();
    struct TPaintWatch : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* E) override {
            if (E->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(E)->region();
            return false;
        }
    } watch;
    Grid->Handle()->installEventFilter(&watch);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    TestHooks::ProcessEvents();
    Grid->Handle()->removeEventFilter(&watch);
    const TRect row = Grid->CellBoundsRect(0, Grid->Row());
    const TRect last = Grid->CellBoundsRect(Grid->ColCount() - 1, Grid->Row());
    // The row with its lines.
    const int line = Grid->GridLineWidth();
    EXPECT_EQ(watch.Painted.boundingRect(), QRect(row.Left, row.Top, last.Right - row.Left + line, row.Height() + line));
    Grid->SelectedRows()->SetCurrentRowSelected(false);
    for (int r : {3, 5}) TestHooks::Click(Grid, Indicator(r), mbLeft, TShiftState{ssCtrl});
    EXPECT_EQ(Grid->SelectedRows()->SelectionToGridRect(), TGridRect(0, 4, Grid->TotalColCount() - 1, 6));
    EXPECT_EQ(Grid->Selection()->SelectionToGridRect(), TGridRect(0, 4, Grid->TotalColCount() - 1, 6));
    EXPECT_EQ(SelectedIds(), (std::vector<int>{4, 6}));
}

// The program hears of a new kind of selection and of each moved corner of
// a rectangle; of each column a Shift extension adds, once as the column
// enters the list and once as the extension takes it.
TEST_F(TGridKeysTest, TheProgramHearsOfEachChangeOfARectangleAndOfAShiftExtension) {
    Ready(20);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    int fired = 0;
    Grid->OnSelectionChanged = [&](TObject*) { ++fired; };
    TestHooks::Click(Grid, Cell(0, 1));
    ASSERT_EQ(fired, 0);
    TestHooks::Click(Grid, Cell(1, 3), mbLeft, TShiftState{ssShift});
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    EXPECT_EQ(fired, 3);  // the anchor at the old cell, a rectangle, its moving corner
    TestHooks::Click(Grid, Cell(2, 3), mbLeft, TShiftState{ssShift});
    EXPECT_EQ(fired, 4);
    TestHooks::Click(Grid, Cell(0, 1), mbLeft, TShiftState{ssShift});  // back on the anchor: no rectangle
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    EXPECT_EQ(fired, 6);
    TDBGridLxSelectionCols* cols = Grid->Selection()->Columns();
    cols->Select(Col(1), false);
    fired = 0;
    cols->SelectShift(Col(3));
    EXPECT_EQ(SelectedColumnIndexes(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(fired, 4);
}
