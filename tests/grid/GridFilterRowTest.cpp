// The filter row and text search as a user drives them: conditions typed
// into columns filter the data set; finding, forwards and backwards, and
// incremental search by typing.

#include "GridFilterFixture.h"

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxSelection.h"
#include "controls/DBCtrlsLx.h"
#include "gridext/DBGridLxFindDlgs.h"
#include "gridext/DBGridLxSimpleFilterDlg.h"
#include "platform/ui/StdCtrls.h"
#include "gridcore/LxLibADO.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Colors.h"
#include "platform/gfx/Gdi.h"
#include "controls/ToolCtrlsLx.h"
#include "platform/ui/ExtCtrls.h"

#include <QDir>

namespace {


class TGridFilterRowTest : public TGridFilterTest {
protected:
    // A read-only grid that searches as the person types, focused on the
    // column named Field: typed characters search instead of editing.
    void ReadyToSearchByTyping(const char* Field) {
        TDBGridLxOptions o = Grid->OptionsLx();
        o.Include(dghIncSearch);
        o.Include(dghPreferIncSearch);
        Grid->SetOptionsLx(o);
        TDBGridOptions go = Grid->Options();
        go.Exclude(dgEditing);
        Grid->SetOptions(go);
        Grid->SetSelectedIndex(Col(Field)->Index());
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
};

// Rows: id 1..6, name n1..n6, val 1.5*id.
TEST_F(TGridFilterRowTest, TypedConditionsFilterTheDataSet) {
    MakeData(6);
    MakeGrid();
    ShowFilterRow();
    EXPECT_EQ(Grid->STFilterRowCount(), 1);
    struct Case {
        const char* Field;
        const char* Text;
        const char* Ids;
    } cases[] = {
        {"id", ">4", "5,6"},
        {"id", ">=2 AND <4", "2,3"},
        {"id", "in (1,3,5)", "1,3,5"},
        {"val", "<=3", "1,2"},
        {"name", "=n3", "3"},
        {"name", "~n%", "1,2,3,4,5,6"},
        {"name", "<>n1", "2,3,4,5,6"},
        {"name", "=Null", ""},
        {"name", "", "1,2,3,4,5,6"},
    };
    for (const Case& c : cases) {
        Grid->ClearFilter();
        Col(c.Field)->STFilter()->SetExpressionStr(QString::fromUtf8(c.Text));
        Grid->ApplyFilter();
        EXPECT_EQ(Ids(), QString::fromUtf8(c.Ids)) << c.Field << " " << c.Text << " -> " << S(Data->Filter());
        EXPECT_EQ(Grid->FilterCellText(Col(c.Field)->Index()), QString::fromUtf8(c.Text));
    }
    // The data set's own filter gets the texts of its dialect, Like included.
    const std::tuple<const char*, const char*, const char*> texts[] = {{"id", "=5", " [id] = 5 "},
                                                                         {"name", "~n5%", " [name] Like 'n5%' "}};
    for (const auto& [field, typed, filter] : texts) {
        Grid->ClearFilter();
        Col(field)->STFilter()->SetExpressionStr(QString::fromUtf8(typed));
        Grid->ApplyFilter();
        EXPECT_EQ(S(Data->Filter()), filter);
        EXPECT_TRUE(Data->Filtered());
        EXPECT_EQ(Ids(), "5");
    }
    // Two columns' conditions hold together.
    Grid->ClearFilter();
    Col("id")->STFilter()->SetExpressionStr(">1");
    Col("name")->STFilter()->SetExpressionStr("in (n1,n2,n5)");
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "2,5");
    // Clearing alone does not apply; applying then shows all records.
    Grid->ClearFilter();
    EXPECT_EQ(Ids(), "2,5");
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "1,2,3,4,5,6");
}

// Typing into the filter row: the editor sits on the filter cell, Enter
// applies, a refused text shows the parser's message and keeps the previous
// condition, Down leaves the row.
TEST_F(TGridFilterRowTest, TypingInTheFilterRowFiltersOnEnter) {
    MakeData(6);
    MakeGrid();
    ShowFilterRow();
    TestHooks::ProcessEvents();
    const int idIndex = Col("id")->Index();
    Grid->StartFilterEdit(idIndex);
    TestHooks::ProcessEvents();
    ASSERT_NE(Grid->FilterEdit(), nullptr);
    EXPECT_TRUE(Grid->FilterEdit()->Visible());
    const TRect cell = Grid->CellRect(Grid->DataToGridColumn(idIndex), Grid->TopDataOffset() - 1);
    EXPECT_EQ(Grid->FilterEdit()->Top(), cell.Top);
    TestHooks::TypeText(">4");
    TestHooks::ProcessEvents();
    EXPECT_EQ(Col("id")->STFilter()->ExpressionStr(), ">4");
    EXPECT_EQ(Ids(), "1,2,3,4,5,6");  // not applied before Enter
    TestHooks::PressKey(VK_RETURN);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Ids(), "5,6");
    // A half-typed text is no error while typing; Enter shows the message.
    TestHooks::TMessageBoxRecorder boxes;
    Grid->FilterEdit()->SetText("");
    EXPECT_EQ(Col("id")->STFilter()->ExpressionStr(), "");
    TestHooks::TypeText("='7");
    TestHooks::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Col("id")->STFilter()->ExpressionStr(), "");
    TestHooks::PressKey(VK_RETURN);
    TestHooks::ProcessEvents();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Col("id")->STFilter()->ExpressionStr(), "");
    EXPECT_EQ(Ids(), "5,6");
    EXPECT_TRUE(Grid->FilterEdit()->Visible());
    Grid->FilterEdit()->SetText("<6");
    TestHooks::PressKey(VK_DOWN);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
    EXPECT_EQ(Col("id")->STFilter()->ExpressionStr(), "<6");
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "1,2,3,4,5");
    // Clearing ends the editing; switching the row off hides it.
    Grid->StartFilterEdit(idIndex);
    TestHooks::TypeText("=2");
    Grid->ClearFilter();
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
    EXPECT_EQ(Col("id")->STFilter()->ExpressionStr(), "");
    Grid->StartFilterEdit(idIndex);
    Grid->STFilter()->SetVisible(false);
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
    EXPECT_EQ(Grid->STFilterRowCount(), 0);
    // Another grid's settings: Visible and Local only.
    TSTDBGridLxFilter other(nullptr);
    other.SetVisible(true);
    other.SetInstantApply(false);
    Grid->STFilter()->Assign(&other);
    EXPECT_TRUE(Grid->STFilter()->Visible());
    EXPECT_FALSE(Grid->STFilter()->Local());
    EXPECT_FALSE(Grid->STFilter()->InstantApply());  // follows Local, never set here
}

// Refused texts raise the parser's message and keep the previous condition,
// text and parsed form alike.
TEST_F(TGridFilterRowTest, RefusedTextsKeepThePreviousCondition) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    TSTColumnFilterLx* f = Col("name")->STFilter();
    f->SetExpressionStr("=n2");
    const String longText = QStringLiteral("='") + String(100000, u'x');
    for (const String& bad : {String("='abc"), String("=n1 =n3"), String("="), String("in n1"), longText}) {
        EXPECT_THROW(f->SetExpressionStr(bad), Exception) << S(bad.left(20));
        EXPECT_EQ(f->ExpressionStr(), "=n2");
        Grid->ApplyFilter();
        EXPECT_EQ(Ids(), "2");
    }
    try {
        f->SetExpressionStr("='abc");
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("Quote is absent")) << S(e.Message());
    }
    // A number column refuses a text that is no number.
    EXPECT_ANY_THROW(Col("id")->STFilter()->SetExpressionStr(">abc"));
    EXPECT_EQ(Col("id")->STFilter()->ExpressionStr(), "");
}

// A condition set in parsed form is shown as a text that parses back to it;
// quotes inside values are doubled.
TEST_F(TGridFilterRowTest, ExpressionTextsParseBackWithQuotesDoubled) {
    MakeData(2);
    MakeGrid();
    TSTColumnFilterLx* f = Col("name")->STFilter();
    TSTFilterExpressionLx e;
    e.ExpressionType = botString;
    e.Operator1 = foEqual;
    e.Operand1 = Variant(String("O'Hara"));
    e.Relation = foOR;
    e.Operator2 = foIn;
    e.Operand2 = Variant::Array({Variant(String("a")), Variant(String("b'c"))});
    f->SetExpression(e);
    EXPECT_EQ(f->ExpressionStr(), "= 'O''Hara' OR In ('a','b''c')");
    f->SetExpressionStr(f->ExpressionStr());
    EXPECT_TRUE(f->Expression() == e);

    EXPECT_EQ(STFilterCheckedValuesText({}), "");
    EXPECT_EQ(STFilterCheckedValuesText({"O'Hara"}), "='O''Hara'");
    EXPECT_EQ(STFilterCheckedValuesText({"a", "b"}), "in ('a','b')");
    f->SetExpressionStr(STFilterCheckedValuesText({"O'Hara", "x"}));
    EXPECT_EQ(f->Expression().Operator1, foIn);
    EXPECT_EQ(f->Expression().Operand1[1].AsString(), "x");
    EXPECT_EQ(f->Expression().Operand1[0].AsString(), "O'Hara");
}

// In SQLite the typed value stays a value: a quote typed by the user does
// not end the literal.
TEST_F(TGridFilterRowTest, SqliteFilterRowKeepsTypedTextQuoted) {
    TTempFolder dir;
    TSqliteConnection conn(nullptr);
    conn.Open(dir.File("f.sqlite"));
    conn.ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)");
    for (const char* n : {"alpha", "O'Hara", "beta"}) conn.ExecSQL("INSERT INTO t (name) VALUES (?)", {Variant(String(n))});
    TSqliteQuery q(nullptr);
    q.SetConnection(&conn);
    q.SetSQL("SELECT id, name FROM t WHERE\n/*FILTER*/ (1=1)\nORDER BY id");
    q.Open();
    MakeData(1);
    MakeGrid();
    Source->SetDataSet(&q);
    Grid->STFilter()->SetVisible(true);
    struct Case {
        const char* Text;
        int Rows;
    } cases[] = {{"='O''Hara'", 1}, {"=alpha", 1}, {"~%a%", 3}, {"in (alpha,beta)", 2}, {"='x'' OR 1=1 --'", 0}};
    for (const Case& c : cases) {
        Grid->FindFieldColumn("name")->STFilter()->SetExpressionStr(QString::fromUtf8(c.Text));
        Grid->ApplyFilter();
        ASSERT_TRUE(q.Active());
        EXPECT_EQ(q.RecordCount(), c.Rows) << c.Text << " " << S(q.SQL());
    }
    Source->SetDataSet(nullptr);
}

// Moving between filter cells by keys: Tab and Shift+Tab wrap once, Left
// and Right leave a cell only from the ends of its text, Ctrl or Home/End
// go to the first or last cell; hidden columns are passed over.
TEST_F(TGridFilterRowTest, FilterCellsByKeys) {
    MakeData(6);
    MakeGrid(500, 200);
    ShowFilterRow();
    TDBGridOptions o = Grid->Options();
    o.Include(dgTabs);
    Grid->SetOptions(o);
    Col("val")->SetVisible(false);
    TestHooks::ProcessEvents();
    const int id = Col("id")->Index(), name = Col("name")->Index(), flag = Col("flag")->Index(),
              d = Col("d")->Index();
    Grid->StartFilterEdit(name);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->FilterCol(), name);
    struct Step {
        Word Key;
        TShiftState Shift;
        int To;
    } steps[] = {
        {VK_TAB, {}, flag},  // "val" is hidden
        {VK_TAB, {}, d},
        {VK_TAB, {}, id},  // wraps
        {VK_TAB, TShiftState{ssShift}, d},  // and back
        {VK_LEFT, {}, flag},  // all text selected: at the start
        {VK_RIGHT, {}, d},
        {VK_HOME, {}, id},
        {VK_END, {}, d},
        {VK_LEFT, TShiftState{ssCtrl}, id},
        {VK_RIGHT, TShiftState{ssCtrl}, d},
        {VK_UP, {}, d},  // swallowed
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.Key);
        TestHooks::PressKey(st.Key, st.Shift);
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->FilterCol(), st.To);
        EXPECT_TRUE(Grid->FilterEdit()->Focused());
        EXPECT_TRUE(Grid->FilterEdit()->Visible());
        const TRect cell = Grid->CellRect(Grid->ColumnIndexToGridCol(st.To), Grid->TopDataOffset() - 1);
        EXPECT_EQ(Grid->FilterEdit()->Left(), cell.Left + 1);
    }
    // Inside a typed text Left and Right move the caret; F2 puts it at the end.
    TestHooks::TypeText("now");
    TestHooks::PressKey(VK_LEFT);
    EXPECT_EQ(Grid->FilterCol(), d);
    EXPECT_EQ(Grid->FilterEdit()->SelStart(), 2);
    TestHooks::PressKey(VK_F2);
    EXPECT_EQ(Grid->FilterEdit()->SelStart(), 3);
    EXPECT_EQ(Grid->FilterEdit()->Text(), "now");  // Tab typed nothing either
    TestHooks::PressKey(VK_RIGHT);
    EXPECT_EQ(Grid->FilterCol(), id);
    EXPECT_EQ(Grid->FilterEdit()->Text(), "");
    EXPECT_EQ(Col("d")->STFilter()->ExpressionStr(), "now");
    // A refused text keeps the editor on its cell, with the parser's message.
    {
        TestHooks::TMessageBoxRecorder boxes;
        TestHooks::TypeText(">= 1 =2");
        TestHooks::PressKey(VK_TAB);
        TestHooks::ProcessEvents();
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(Grid->FilterCol(), id);
        EXPECT_EQ(Grid->FilterEdit()->Text(), ">= 1 =2");
        Grid->FilterEdit()->SetText(">4");
    }
    // Down goes to the data on the first shown record, in the filter's column;
    // Ctrl+Down leaves the record where it is.
    Data->Last();
    TestHooks::PressKey(VK_DOWN);
    TestHooks::ProcessEvents();
    EXPECT_LT(Grid->FilterCol(), 0);
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->SelectedIndex(), id);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    Grid->StartFilterEdit(name);
    Data->Last();
    TestHooks::PressKey(VK_DOWN, TShiftState{ssCtrl});
    EXPECT_EQ(Grid->SelectedIndex(), name);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 6);
    // With one filter cell only, the keys leave the editor where it is.
    for (const char* f : {"id", "flag", "d"}) Col(f)->STFilter()->SetVisible(false);
    Grid->StartFilterEdit(name);
    for (Word k : {Word(VK_TAB), Word(VK_HOME), Word(VK_END), Word(VK_LEFT)}) {
        TestHooks::PressKey(k);
        EXPECT_EQ(Grid->FilterCol(), name);
    }
}

// The mouse: a click on a filter cell starts editing there without sorting
// or moving the record; a click on its button opens the cell's list; the
// editor's drop-down key opens it too; Enter on a value filters by it
// alone, Ctrl+Space adds values and keeps the list open.
TEST_F(TGridFilterRowTest, FilterCellsByMouseAndTheEditorsList) {
    MakeData(4);
    MakeGrid(400, 200);
    ShowFilterRow();
    TDBGridLxOptions lx = Grid->OptionsLx();
    lx.Include(dghAutoSortMarking);
    Grid->SetOptionsLx(lx);
    Col("name")->Title()->SetTitleButton(true);
    OfferValues("name", {"n1", "n2", "n3", "n4"});
    TestHooks::ProcessEvents();
    const int name = Col("name")->Index();
    Data->SetRecNo(2);
    ClickFilterCell("name", false);
    EXPECT_EQ(Grid->FilterCol(), name);
    ASSERT_NE(Grid->FilterEdit(), nullptr);
    EXPECT_TRUE(Grid->FilterEdit()->Visible());
    EXPECT_TRUE(Grid->FilterEdit()->Focused());
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Col("name")->Title()->SortMarker(), smNoneLx);
    EXPECT_EQ(Data->RecNo(), 2);
    // The press goes on to the editor: the caret stands where it was pressed.
    EXPECT_EQ(Grid->FilterEdit()->SelLength(), 0);
    // The button of another cell: editing moves there and its list drops.
    const int id = Col("id")->Index();
    ClickFilterCell("id", true);
    EXPECT_EQ(Grid->FilterCol(), id);
    ASSERT_TRUE(Grid->STFilterListVisible());
    ExpectDropDownUnderCell(List(), Grid->FilterEdit());
    // Esc closes it; the editor's drop-down key opens the list of its cell.
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(Grid->STFilterListVisible());
    ClickFilterCell("name", false);
    TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    // Sort entries and a line, then clear, condition, all, not empty, empty, n1..n4.
    ASSERT_EQ(List()->Count(), 3 + 5 + 4);
    const int n1 = 8;
    EXPECT_EQ(List()->ItemText(n1), "n1");
    List()->SetItemIndex(0);
    for (int i = 0; i < n1 + 1; ++i) TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(List()->ItemIndex(), n1 + 1);
    TestHooks::PressKey(VK_SPACE, TShiftState{ssCtrl}, " ");
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_SPACE, TShiftState{ssCtrl}, " ");
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "in ('n2','n4')");
    EXPECT_EQ(Grid->FilterEdit()->Text(), "in ('n2','n4')");
    EXPECT_EQ(Ids(), "2,4");
    SaveDropDownScreen(Grid, List(), "grid-filter-editor-list");
    // Enter keeps every pick and the last one moved to: Ctrl+Space asked to
    // keep the ticks, the entry under the cursor is carried out once more.
    TestHooks::PressKey(VK_UP);
    TestHooks::PressKey(VK_RETURN);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "in ('n2','n3','n4')");
    EXPECT_EQ(Ids(), "2,3,4");
    // Opened again, a plain Enter on a value filters by it alone.
    TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Grid->STFilterListVisible());
    List()->SetItemIndex(n1);
    TestHooks::PressKey(VK_RETURN);
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "='n1'");
    EXPECT_EQ(Ids(), "1");
    // Esc closes the list and leaves the condition as it is.
    TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Grid->STFilterListVisible());
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_TRUE(Grid->FilterEdit()->Visible());
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "='n1'");
    // "(Условие...)" starts from the text typed in the cell: a refused text
    // shows the parser's message instead of a dialog on the old condition.
    static int dialogs;
    dialogs = 0;
    auto savedDialog = STFilterConditionDialogLx;
    STFilterConditionDialogLx = [](TColumnLx*) {
        ++dialogs;
        return false;
    };
    auto chooseCondition = [&] {
        TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
        ASSERT_EQ(List()->ItemText(4), QStringLiteral("(Условие...)"));
        ClickEntry(4);
    };
    {
        TestHooks::TMessageBoxRecorder boxes;
        Grid->FilterEdit()->SetText("='n");
        chooseCondition();
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(dialogs, 0);
    }
    Grid->FilterEdit()->SetText("~n%");
    chooseCondition();
    EXPECT_EQ(dialogs, 1);
    STFilterConditionDialogLx = savedDialog;
    EXPECT_FALSE(Grid->STFilterListVisible());
    // A right click on a filter cell starts editing there too, without a list.
    ClickFilterCell("id", true, mbRight);
    EXPECT_EQ(Grid->FilterCol(), id);
    EXPECT_FALSE(Grid->STFilterListVisible());
    // A press in the data ends filter editing; the cell editor may show.
    const TRect data = Grid->CellRect(Grid->DataToGridColumn(id), Grid->TopDataOffset());
    TestHooks::Click(Grid, TPoint(data.Left + 4, data.Top + 3));
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
}

// The filter editor and the cell editor take turns: a press on a filter
// cell goes on into the filter editor (the caret where it was pressed) and
// the always-shown cell editor steps aside; leaving the row by Down brings
// it back; a program showing the cell editor ends the filter editing.
TEST_F(TGridFilterRowTest, TheFilterEditorAndTheCellEditorTakeTurns) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    Col("name")->STFilter()->SetExpressionStr("=n2");
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->EditorMode());
    auto cellEditorShown = [&] { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); };
    // After the text the caret goes to its end; on the column's sizing edge
    // before the text.
    struct TPress {
        int X;  // from the cell's left edge
        int Caret;
    } presses[] = {{60, 3}, {1, 0}};
    for (const TPress& p : presses) {
        const TRect c = FilterCell("name");
        TestHooks::Click(Grid, TPoint(c.Left + p.X, (c.Top + c.Bottom) / 2));

        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->FilterEditMode());
        EXPECT_TRUE(Grid->FilterEdit()->Focused());
        EXPECT_EQ(Grid->FilterEdit()->SelLength(), 0) << p.X;
        EXPECT_EQ(Grid->FilterEdit()->SelStart(), p.Caret) << p.X;
        EXPECT_FALSE(Grid->EditorMode());
        EXPECT_FALSE(cellEditorShown());
        TestHooks::PressKey(VK_DOWN);
        TestHooks::ProcessEvents();
        EXPECT_FALSE(Grid->FilterEditMode());
        EXPECT_FALSE(Grid->FilterEdit()->Visible());
        EXPECT_TRUE(Grid->EditorMode());
        EXPECT_TRUE(cellEditorShown());
    }
    ClickFilterCell("name", false);
    ASSERT_TRUE(Grid->FilterEditMode());
    Grid->SetEditorMode(true);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
    EXPECT_TRUE(cellEditorShown());
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "=n2");
}

// The filter row as it shows: a column without a filter cell shows its
// title's colour there; a selected column's filter cell is highlighted as
// its title; the drop-down button is as wide as a scroll bar, in a flat grid
// as a flat button after a one-pixel gap, and stands out while the row is
// edited.
TEST_F(TGridFilterRowTest, FilterRowCellsTakeTitleColoursAndSizeTheirButtons) {
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "3-D");
        MakeData(4);
        MakeGrid();
        ShowFilterRow();
        Grid->SetFlat(flat);
        Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
        const TColor titleColour = TColor(0x0080FF);
        Col("val")->Title()->SetColor(titleColour);
        Col("val")->STFilter()->SetVisible(false);
        const TColor back = TColor(ColorToRGB(BlendColors(clWindow, Grid->FixedColor(), 8.0)));
        auto inside = [&](const QImage& Img, const char* Field) {
            const TRect c = FilterCell(Field);
            return At(Img, c.Left + 4, (c.Top + c.Bottom) / 2);
        };
        QImage img = Picture();
        EXPECT_EQ(inside(img, "val"), titleColour);
        EXPECT_EQ(inside(img, "name"), back);
        // Editing the row: every filter button is drawn in full.
        ClickFilterCell("id", false);
        ASSERT_TRUE(Grid->FilterEditMode());
        img = Picture();
        Snapshot(flat ? "grid-filter-row-flat" : "grid-filter-row");
        const TRect nc = FilterCell("name");
        const int bw = flat ? FlatButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
        auto column = [&](int X) {
            int off = 0;
            for (int y = nc.Top; y < nc.Bottom; ++y) off += At(img, X, y) != back;
            return off;
        };
        EXPECT_GT(column(nc.Right - bw + 2), 0) << "the button";
        EXPECT_GT(column(nc.Right - bw / 2), 0) << "the button";
        EXPECT_EQ(column(nc.Right - bw - 1), 0) << (flat ? "the gap" : "the text's area");
        EXPECT_EQ(column(nc.Right - bw - 3), 0) << "the text's area";
        // A column selected by its title's strip: its filter cell changes
        // colour with the title, the others keep theirs.
        const TRect title = Grid->CellRect(Grid->DataToGridColumn(Col("name")->Index()), 0);
        TestHooks::Click(Grid, TPoint((title.Left + title.Right) / 2, title.Bottom - 2));
        ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
        img = Picture();
        EXPECT_NE(inside(img, "name"), back);
        EXPECT_EQ(inside(img, "val"), titleColour);
        TearDown();
    }
}

// The drop-down of a filter cell: a visible top-level list under the cell,
// commands first, then the values; clicks tick values one by one and the
// filter applies at once; the ticks follow the condition.
TEST_F(TGridFilterRowTest, FilterCellDropDownListWithTicks) {
    MakeData(4);
    MakeGrid(400, 200);
    ShowFilterRow();
    OfferValues("name", {"n1", "n2", "n3", "n4"});
    TestHooks::ProcessEvents();
    ClickFilterCell("name", true);
    ASSERT_NE(List(), nullptr);
    ASSERT_TRUE(Grid->STFilterListVisible());
    ExpectDropDownUnderCell(List(), Grid->FilterEdit());
    // Commands (clear, condition, all, not empty, empty), then n1..n4.
    ASSERT_EQ(List()->Count(), 5 + 4);
    EXPECT_EQ(List()->ItemText(5), "n1");
    ClickEntry(6);
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "='n2'");
    EXPECT_EQ(Ids(), "2");
    EXPECT_TRUE(Grid->STFilterListVisible());
    ClickEntry(8);
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "in ('n2','n4')");
    EXPECT_EQ(Ids(), "2,4");
    EXPECT_TRUE(Ticked("name", 6));
    EXPECT_FALSE(Ticked("name", 7));
    EXPECT_TRUE(Ticked("name", 8));
    // A ticked box is drawn ticked: its box holds the dark strokes of the tick.
    {
        const TRect list = ScreenRectOfWidget(List()->Handle());
        const QImage shot = TestHooks::GrabScreen(list);
        auto darkInBox = [&](int Index) {
            const TRect r = List()->ItemRect(Index);
            const TPoint o = List()->ClientToScreen(TPoint(r.Left, r.Top));
            int n = 0;
            for (int y = 2; y < r.Height() - 2; ++y)
                for (int x = 2; x < DefaultCheckBoxWidth() - 2; ++x)
                    n += qGray(shot.pixel(o.X - list.Left + x, o.Y - list.Top + y)) < 100;
            return n;
        };
        EXPECT_GT(darkInBox(6), darkInBox(7) + 5);
    }
    SaveDropDownScreen(Grid, List(), "grid-filter-dropdown");
    // Reopened, the ticks come from the condition; "(Все)" clears and applies.
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(List() && List()->Handle()->isVisible());
    ClickFilterCell("name", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(List()->Count(), 9);
    EXPECT_TRUE(Ticked("name", 6));
    EXPECT_TRUE(Ticked("name", 8));
    EXPECT_EQ(List()->ItemText(2), QStringLiteral("(Все)"));
    ClickEntry(2);
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "");
    EXPECT_EQ(Ids(), "1,2,3,4");
}

// ---------------------------------------------------------------- search

// A number is found as the cell shows it when the search matches the format,
// else as stored; "all records" over all columns starts at the current
// column, leaving the columns left of it in the first record unlooked at;
// an empty data set finds nothing.
TEST_F(TGridFilterRowTest, FindComparesShownTextsAndStartsAtTheCurrentColumn) {
    MakeData(3);
    MakeGrid();
    Data->FieldByName("val")->SetDisplayFormat("0.000");
    const String three = QStringLiteral("3") + FormatSettings().DecimalSeparator + QStringLiteral("000");
    struct TCase {
        int Options;
        String Text;
        bool Found;
    } cases[] = {
        {ltoMatchFormatLx, three, true}, {0, three, false}, {0, "3", true}, {ltoMatchFormatLx, "3", false}};
    for (const TCase& c : cases) {
        Data->First();
        EXPECT_EQ(Grid->LocateText("val", c.Text, c.Options, ltdAllLx, ltmWholeLx), c.Found) << S(c.Text);
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), c.Found ? 2 : 1) << S(c.Text);
    }
    Data->First();
    Grid->SetSelectedIndex(Col("name")->Index());
    EXPECT_FALSE(Grid->LocateText("", "1", ltoAllFieldsLx, ltdAllLx, ltmWholeLx));
    Grid->SetSelectedIndex(Col("id")->Index());
    EXPECT_TRUE(Grid->LocateText("", "1", ltoAllFieldsLx, ltdAllLx, ltmWholeLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    ShowFilterRow();
    Col("id")->STFilter()->SetExpressionStr(">10");
    Grid->ApplyFilter();
    ASSERT_TRUE(Data->IsEmpty());
    EXPECT_FALSE(Grid->LocateText("name", "n1", ltoAllFieldsLx, ltdAllLx, ltmAnyPartLx));
}

TEST_F(TGridFilterRowTest, FindForwardsAndBackwards) {
    MakeData(6);
    MakeGrid();
    Data->FieldByName("name");
    Data->RecNo();
    TColumnLx* name = Col("name");
    Grid->SetSelectedIndex(Col("id")->Index());
    // From the first record forwards in the name column: n3.
    EXPECT_TRUE(Grid->LocateText("name", "n3", ltoCaseInsensitiveLx, ltdDownLx, ltmWholeLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
    EXPECT_EQ(Grid->SelectedIndex(), name->Index());
    // The starting cell is not examined; the search does not wrap.
    EXPECT_FALSE(Grid->LocateText("name", "n3", ltoCaseInsensitiveLx, ltdDownLx, ltmWholeLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
    EXPECT_TRUE(Grid->LocateText("name", "n", 0, ltdUpLx, ltmFromBegingLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    EXPECT_TRUE(Grid->LocateText("name", "n", 0, ltdUpLx, ltmFromBegingLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    EXPECT_FALSE(Grid->LocateText("name", "n", 0, ltdUpLx, ltmFromBegingLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    // Case: "N5" matches only case-insensitively; "all" starts at the first record.
    EXPECT_FALSE(Grid->LocateText("name", "N5", 0, ltdAllLx, ltmAnyPartLx));
    EXPECT_TRUE(Grid->LocateText("name", "N5", ltoCaseInsensitiveLx, ltdAllLx, ltmAnyPartLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 5);
    // All columns: the id 6 is found in the id column of record 6.
    Grid->SetSelectedIndex(Col("id")->Index());
    EXPECT_TRUE(Grid->LocateText("", "6", ltoAllFieldsLx, ltdDownLx, ltmWholeLx));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 6);
    EXPECT_EQ(Grid->SelectedIndex(), Col("id")->Index());
    // A field without a column is refused, also when no column shows.
    for (int i = 0; i < Grid->Columns()->Count(); ++i) Grid->Columns()->GetColumn(i)->SetVisible(false);
    ASSERT_EQ(Grid->VisibleColumns().Count(), 0);
    EXPECT_FALSE(Grid->LocateText("name", "n", 0, ltdAllLx, ltmAnyPartLx));
    EXPECT_THROW(Grid->LocateText("nosuch", "n", 0, ltdAllLx, ltmAnyPartLx), Exception);
}

// The find window: the first "find next" with "Все" starts at the first
// record, the next continues down, Ctrl turns it up; a changed text starts
// over; the history keeps a text once.
TEST_F(TGridFilterRowTest, FindDialogSearchesForwardsAndBackwards) {
    MakeData(6);
    MakeGrid();
    Grid->SetSelectedIndex(Col("name")->Index());
    Data->MoveBy(3);
    ExecuteDBGridLxFindDialogProc(Grid, "n", String(), TColumnFieldsArrLx(), false);
    TestHooks::ProcessEvents();
    TDBGridLxFindDlg* dlg = DBGridLxFindDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->Handle()->isVisible());
    EXPECT_EQ(dlg->Caption(), QStringLiteral("Поиск"));
    // The visible columns by caption, then "<All>"; the current column chosen.
    ASSERT_EQ(dlg->cbFindIn->Items()->Count(), Grid->VisibleColumns().Count() + 1);
    EXPECT_EQ(dlg->cbFindIn->Items()->Strings(dlg->cbFindIn->Items()->Count() - 1), "<All>");
    EXPECT_EQ(dlg->cbFindIn->Items()->Strings(dlg->cbFindIn->ItemIndex()), "name");
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) TestHooks::SaveWindowPicture(dlg, folder, "grid-find-dialog");
    TestHooks::Click(dlg->bFind, TPoint(10, 10));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    TestHooks::Click(dlg->bFind, TPoint(10, 10));
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    dlg->bFindClick(false);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
    dlg->bFindClick(true);  // Ctrl held: upwards
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    // Whole cell, one column; a changed text starts from the first record again.
    dlg->cbText->SetText("N5");
    dlg->cbMatchinType->SetItemIndex(1);
    dlg->bFindClick(false);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 5);
    // Case counts when asked: "N5" is not found and the record stays.
    dlg->cbCharCase->SetChecked(true);
    dlg->cbFindDirection->SetItemIndex(0);
    dlg->bFindClick(false);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 5);
    EXPECT_EQ(dlg->cbText->Items()->Count(), 2);  // "n" and "N5", each once
    // No data set here shows a tree: the window ends above the tree row.
    EXPECT_FALSE(dlg->Label4->Visible());
    EXPECT_FALSE(dlg->dbcTreeFindRange->Visible());
    EXPECT_LE(dlg->ClientHeight(), dlg->dbcTreeFindRange->Top());
    EXPECT_GT(dlg->ClientHeight(), dlg->cbUseFormat->Top() + dlg->cbUseFormat->Height());
    // Esc in an open list closes the list only; then it closes the window.
    dlg->cbFindIn->SetFocus();
    TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(dlg->cbFindIn->ListVisible());
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(dlg->cbFindIn->ListVisible());
    EXPECT_TRUE(dlg->Handle()->isVisible());
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(dlg->Handle()->isVisible());
}

TEST_F(TGridFilterRowTest, IncrementalSearchByTyping) {
    MakeData(12);
    MakeGrid();
    ReadyToSearchByTyping("name");
    TestHooks::TypeText("N1");
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->InplaceSearching());
    // The text takes the letter case of the value found.
    EXPECT_EQ(Grid->InplaceSearchText(), "n1");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    // The matched beginning of the current cell shows in the search colours.
    auto yellowInCurrentCell = [&] {
        const QImage img = Picture();
        const TRect cell = Grid->CellRect(Grid->Col(), Grid->Row());
        int n = 0;
        for (int y = cell.Top; y < cell.Bottom; ++y)
            for (int x = cell.Left; x < cell.Right; ++x) n += At(img, x, y) == GridIncSearchColor;
        return n;
    };
    EXPECT_GT(yellowInCurrentCell(), 20);
    TestHooks::TypeText("1");
    EXPECT_EQ(Grid->InplaceSearchText(), "n11");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 11);
    // A character that matches nothing is dropped.
    TestHooks::TypeText("x");
    EXPECT_EQ(Grid->InplaceSearchText(), "n11");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 11);
    // Ctrl+Shift+Enter: the previous cell beginning with the text; Ctrl+Enter the next.
    TestHooks::PressKey(VK_BACK);
    EXPECT_EQ(Grid->InplaceSearchText(), "n1");
    TestHooks::PressKey(VK_RETURN, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 10);
    TestHooks::PressKey(VK_RETURN, TShiftState{ssCtrl});
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 11);
    // The pause ends the search.
    ASSERT_NE(Grid->InplaceSearchTimer(), nullptr);
    EXPECT_TRUE(Grid->InplaceSearchTimer()->Enabled());
    EXPECT_EQ(Grid->InplaceSearchTimer()->Interval(), static_cast<Cardinal>(GridIncSearchTimeOut));
    Grid->InplaceSearchTimer()->Timer();
    EXPECT_FALSE(Grid->InplaceSearching());
    EXPECT_EQ(Grid->InplaceSearchText(), "");
    EXPECT_FALSE(Grid->InplaceSearchTimer()->Enabled());
    EXPECT_EQ(yellowInCurrentCell(), 0);
    // Typing again starts from the first record.
    TestHooks::TypeText("n2");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    // Esc ends it; Ctrl+F starts one without time-out.
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(Grid->InplaceSearching());
    TestHooks::PressKey('F', TShiftState{ssCtrl});
    EXPECT_TRUE(Grid->InplaceSearching());
    EXPECT_FALSE(Grid->InplaceSearchTimer()->Enabled());
    // Ctrl let go: the keyboard's state stays clean for what follows.
    TestHooks::PressKey(VK_ESCAPE);
}

// ---------------------------------------------------------------- simple filter dialog

TEST_F(TGridFilterRowTest, SimpleFilterDialogTexts) {
    MakeData(3);
    MakeGrid();
    struct Case {
        int Code;
        const char* Value;
        TSTOperandTypeLx Type;
        const char* Text;
    } cases[] = {
        {0, " x", botString, "' x'"},     {0, "x", botString, "x"},        {1, "5", botNumber, "=5"},
        {7, "ab", botString, "~ab%"},     {9, "ab", botString, "~%ab"},    {11, "x", botString, "~%x%"},
        {12, "x", botString, "!~%x%"},    {15, "a,b", botString, "in(a,b)"}, {16, "a", botString, "!in(a)"},
        {17, "ignored", botString, "=Null"}, {18, "", botString, "<>Null"}, {1, "", botString, "="},
        {1, "f(O'Hara)", botString, "='f(O''Hara)'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimpleFilterConditionText(c.Code, QString::fromUtf8(c.Value), c.Type), QString::fromUtf8(c.Text))
            << c.Code << " " << c.Value;
    EXPECT_EQ(SimpleFilterText("~%x%", "<>Null", true), "~%x% OR <>Null");
    EXPECT_EQ(SimpleFilterText("=1", ">0", false), "=1 AND >0");
    // Only the second condition: it filters alone.
    EXPECT_EQ(SimpleFilterText("", ">=2", false), ">=2");
    EXPECT_EQ(SimpleFilterText("", "<>Null", true), "<>Null");
    TSTColumnFilterLx* id = Col("id")->STFilter();
    Grid->STFilter()->SetLocal(true);
    id->SetExpressionStr(SimpleFilterText("", ">=3", true));
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "3");
    id->SetExpressionStr(SimpleFilterText(SimpleFilterConditionText(4, "2", botNumber), "", false));
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "2,3");
    // An operator without value is refused by the parser, the condition kept.
    EXPECT_THROW(id->SetExpressionStr(SimpleFilterConditionText(1, "", botNumber)), Exception);
    EXPECT_EQ(id->ExpressionStr(), ">=2");
    // Number columns offer no string operators.
    EXPECT_EQ(SimpleFilterOperatorCodes(botNumber).size(), 11u);
    EXPECT_EQ(SimpleFilterOperatorCodes(botString).size(), 19u);
    EXPECT_EQ(SimpleFilterOperatorCaption(11), QStringLiteral("содержит"));
    // An interval is written as text: its conditions are text conditions.
    EXPECT_EQ(STFilterOperandTypeOfField(ftOraInterval), botString);
    EXPECT_EQ(STFilterOperandTypeOfField(ftOraTimeStamp), botNon);

    // Reading conditions back into the dialog.
    TSTColumnFilterLx* name = Col("name")->STFilter();
    struct Back {
        const char* Text;
        int Code;
        const char* Value;
    } backs[] = {{"~ab%", 7, "ab"}, {"~%ab%", 11, "ab"}, {"~%%ab", 13, "%%ab"}, {"!~%ab", 10, "ab"},
                 {"=Null", 17, ""},  {"in (a,b)", 15, "a,b"}, {"<>x", 2, "x"}};
    for (const Back& b : backs) {
        name->SetExpressionStr(QString::fromUtf8(b.Text));
        int code = -1;
        String value;
        SimpleFilterConditionFromExpression(name, name->Expression().Operator1, name->Expression().Operand1, code,
                                            value);
        EXPECT_EQ(code, b.Code) << b.Text;
        EXPECT_EQ(value, QString::fromUtf8(b.Value)) << b.Text;
    }
}

// The dialog as the user sees it: opened on a column's condition, it shows
// the friendlier operator and the value; OK stores the conditions; a text
// the parser refuses keeps the dialog open with the message.
TEST_F(TGridFilterRowTest, SimpleFilterDialogReadsAndStoresTheCondition) {
    MakeData(4);
    MakeGrid();
    TColumnLx* name = Col("name");
    OfferValues("name", {"n1", "n2", "n3", "n4"});
    name->STFilter()->SetExpressionStr("~n% OR =n3");
    auto* dlg = new TDBGridLxSimpleFilterDialog(Form);
    dlg->Column = name;
    dlg->Init();
    dlg->Show();
    TestHooks::ProcessEvents();
    EXPECT_EQ(dlg->ComboBox1->Items()->Count(), 19);
    EXPECT_EQ(dlg->ComboBox1->Items()->Strings(dlg->ComboBox1->ItemIndex()), QStringLiteral("начинается с"));
    EXPECT_EQ(dlg->DBComboBoxLx1->Text(), "n");
    EXPECT_TRUE(dlg->rbOr->Checked());
    EXPECT_EQ(dlg->ComboBox2->Items()->Strings(dlg->ComboBox2->ItemIndex()), QStringLiteral("равно"));
    EXPECT_EQ(dlg->DBComboBoxLx2->Text(), "n3");
    // The value boxes offer the column's values.
    EXPECT_EQ(dlg->DBComboBoxLx1->Items()->Count(), 4);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) TestHooks::SaveWindowPicture(dlg, folder, "grid-simple-filter-dialog");
    // "содержит 2" AND "не пустые".
    dlg->ComboBox1->SetItemIndex(dlg->ComboBox1->Items()->IndexOf(QStringLiteral("содержит")));
    dlg->DBComboBoxLx1->SetText("2");
    dlg->rbAnd->SetChecked(true);
    dlg->ComboBox2->SetItemIndex(dlg->ComboBox2->Items()->IndexOf(QStringLiteral("не пустые")));
    dlg->SetModalResult(mrOk);
    EXPECT_TRUE(dlg->CloseQuery());
    EXPECT_EQ(name->STFilter()->ExpressionStr(), "~%2% AND <>Null");
    // An operator without its value: refused, the dialog stays, the condition too.
    TestHooks::TMessageBoxRecorder boxes;
    dlg->ComboBox1->SetItemIndex(dlg->ComboBox1->Items()->IndexOf(QStringLiteral("равно")));
    dlg->DBComboBoxLx1->SetText("");
    dlg->ComboBox2->SetItemIndex(0);
    dlg->DBComboBoxLx2->SetText("");
    EXPECT_FALSE(dlg->CloseQuery());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(name->STFilter()->ExpressionStr(), "~%2% AND <>Null");
    // Only the second condition filled in: it is the filter.
    dlg->ComboBox1->SetItemIndex(-1);
    dlg->ComboBox2->SetItemIndex(dlg->ComboBox2->Items()->IndexOf(QStringLiteral("больше или равно")));
    dlg->DBComboBoxLx2->SetText("n3");
    EXPECT_TRUE(dlg->CloseQuery());
    EXPECT_EQ(name->STFilter()->ExpressionStr(), ">=n3");
    // A number column offers no string operators.
    dlg->Column = Col("id");
    dlg->Init();
    EXPECT_EQ(dlg->ComboBox1->Items()->Count(), 11);
    delete dlg;
}

}  // namespace

// A column deleted while its filter cell is being typed into takes the
// typed text along: the column that moves into its place gets none of it.
TEST_F(TGridFilterRowTest, ADeletedColumnTakesItsTypedConditionAlong) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    TestHooks::ProcessEvents();
    ClickFilterCell("id", false);
    ASSERT_TRUE(Grid->FilterEditMode());
    ASSERT_TRUE(Grid->FilterEdit()->Visible());
    TestHooks::TypeText("=3");
    TestHooks::ProcessEvents();
    TColumnLx* next = Grid->Columns()->GetColumn(Col("id")->Index() + 1);
    const String nextField = next->FieldName();
    delete Col("id");
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
    EXPECT_EQ(Grid->FindFieldColumn(nextField)->STFilter()->ExpressionStr(), "");
    // Typing now goes to the grid, not into a filter cell.
    TestHooks::TypeText("5");
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->FindFieldColumn(nextField)->STFilter()->ExpressionStr(), "");
}

// An always-shown editor steps aside while the search runs and comes back
// when the search ends.
TEST_F(TGridFilterRowTest, EndingTheSearchShowsTheAlwaysShownEditorAgain) {
    MakeData(5);
    MakeGrid();
    TDBGridOptions go = Grid->Options();
    go.Include(dgEditing);
    go.Include(dgAlwaysShowEditor);
    Grid->SetOptions(go);
    TDBGridLxOptions o = Grid->OptionsLx();
    o.Include(dghIncSearch);
    Grid->SetOptionsLx(o);
    // Typing into a column that cannot be edited searches.
    Data->FieldByName("name")->SetReadOnly(true);
    Grid->SetSelectedIndex(Col("name")->Index());
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->EditorMode());
    TestHooks::TypeText("n3");
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->InplaceSearching());
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 3);
    // The column becomes editable meanwhile; Esc ends the search and the
    // editor is there again.
    Data->FieldByName("name")->SetReadOnly(false);
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->InplaceSearching());
    EXPECT_TRUE(Grid->EditorMode());
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(Grid->InplaceEditor()->Visible());
}

// A search typed into a long list stops where it is when Esc is pressed
// meanwhile: the row stays, and the key, handled afterwards, ends the search.
TEST_F(TGridFilterRowTest, EscPressedDuringASearchStopsIt) {
    MakeData(60);
    Data->Last();
    Data->Edit();
    Data->FieldByName("name")->SetAsString(QStringLiteral("zeta"));
    Data->Post();
    Data->First();
    MakeGrid();
    ReadyToSearchByTyping("name");
    // Without Esc the search walks to the last record.
    TestHooks::TypeText("z");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 60);
    TestHooks::PressKey(VK_ESCAPE);
    ASSERT_FALSE(Grid->InplaceSearching());
    Data->First();
    TestHooks::ProcessEvents();
    // Esc waiting while the search runs.
    TestHooks::QueueKeyPress(VK_ESCAPE);
    TestHooks::TypeText("z");
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    EXPECT_EQ(Grid->InplaceSearchText(), "");
    EXPECT_TRUE(Grid->InplaceSearching());
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->InplaceSearching());
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
}

// With the centre preferring the edit format of numbers, a number is found
// by the digits as they are typed, not as the cell shows them.
TEST_F(TGridFilterRowTest, NumbersAreSearchedInTheirEditFormatWhenTheCentrePrefersIt) {
    MakeData(6);
    Data->Locate(QStringLiteral("id"), Variant(5), TLocateOptions());
    Data->Edit();
    Data->FieldByName("val")->SetAsFloat(1234.5);
    Data->Post();
    Data->First();
    static_cast<TFloatField*>(Data->FieldByName("val"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    MakeGrid();
    ReadyToSearchByTyping("val");
    ASSERT_NE(Col("val")->DisplayText(), "1234,5");
    TDBGridLxCenter* centre = Grid->Center();
    struct TRestore {
        TDBGridLxCenter* C;
        ~TRestore() { C->SetPreferEditFormatForNumberFields(false); }
    } restore{centre};
    for (bool prefer : {false, true}) {
        SCOPED_TRACE(prefer);
        centre->SetPreferEditFormatForNumberFields(prefer);
        Data->First();
        TestHooks::ProcessEvents();
        TestHooks::TypeText("1234");
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), prefer ? 5 : 1);
        EXPECT_EQ(Grid->InplaceSearchText(), prefer ? "1234" : "1");
        TestHooks::PressKey(VK_ESCAPE);
    }
}

// Going to the filter row ends the record being edited as leaving it would:
// a new record left untouched is dropped, a typed one is kept with its text.
TEST_F(TGridFilterRowTest, GoingToTheFilterRowEndsTheEditedRecord) {
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "untouched");
        MakeData(3);
        MakeGrid();
        ShowFilterRow();
        Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
        Grid->SetSelectedIndex(Col("name")->Index());
        TestHooks::Click(Grid, Cell(Col("name")->Index(), 0));
        TestHooks::PressKey(VK_INSERT);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Data->State(), dsInsert);
        if (typed) {
            TestHooks::TypeText(QStringLiteral("zz"));
            TestHooks::ProcessEvents();
        }
        ClickFilterCell("name", false);
        ASSERT_TRUE(Grid->FilterEditMode());
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(Data->RecordCount(), typed ? 4 : 3);
        if (typed) EXPECT_TRUE(Data->Locate("name", Variant(QStringLiteral("zz")), TLocateOptions()));
        TearDown();
    }
}
