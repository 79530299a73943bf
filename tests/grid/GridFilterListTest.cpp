// What a filter list offers and where its parts come from: the sort
// entries, the values under the other columns' conditions, key values by
// their pick texts, a list data set's texts, the programs' own fill; the
// centre's default operator; conditions behind a button in the titles; the
// find command and text search through the centre.

#include "GridFilterFixture.h"

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxFilterRow.h"
#include "gridext/DBGridLxFindDlgs.h"
#include "gridcore/LxLibADO.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>

namespace {

class TGridFilterListTest : public TGridFilterTest {};

TEST_F(TGridFilterListTest, SortEntriesSortTheColumn) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    TDBGridLxOptions o = Grid->OptionsLx();
    o.Include(dghAutoSortMarking);
    Grid->SetOptionsLx(o);
    Col("id")->Title()->SetTitleButton(true);
    ClickFilterCell("id", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    ASSERT_EQ(List()->ItemText(0), QStringLiteral("(Сортировка по убыванию)"));
    ClickEntry(0);
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Col("id")->Title()->SortMarker(), smUpLx);
    EXPECT_EQ(Ids(), "4,3,2,1");
    // The line between the entries does nothing and keeps the list open.
    ClickFilterCell("id", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(List()->ItemText(2), "-");
    ClickEntry(2);
    EXPECT_TRUE(Grid->STFilterListVisible());
    ClickEntry(1);
    EXPECT_EQ(Col("id")->Title()->SortMarker(), smDownLx);
    EXPECT_EQ(Ids(), "1,2,3,4");
}

// A click on a value adds it to the ticked ones or takes it away; the list
// stays open; a press dragged to another value and released there ticks
// nothing.
TEST_F(TGridFilterListTest, ValuesAreTickedOneByOneByMouse) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    Data->First();
    for (const char* n : {"A", "O'Brien", "B", "C"}) {
        Data->Edit();
        Data->FieldByName("name")->SetAsString(QString::fromUtf8(n));
        Data->Post();
        Data->Next();
    }
    OfferValues("name", {"A", "B", "C", "O'Brien"});
    ClickFilterCell("name", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    ASSERT_EQ(Values(), QStringList({"A", "B", "C", "O'Brien"}));
    TSTColumnFilterLx* f = Col("name")->STFilter();
    const int a = Entry("A"), obrien = Entry("O'Brien"), b = Entry("B");
    struct TStep {
        int Entry;
        const char* Text;
        const char* Ids;
        bool TickA, TickO;
    } steps[] = {
        {a, "='A'", "1", true, false},
        {obrien, "in ('A','O''Brien')", "1,2", true, true},
        {a, "='O''Brien'", "2", false, true},
        {obrien, "", "1,2,3,4", false, false},
    };
    for (const TStep& st : steps) {
        ClickEntry(st.Entry);
        EXPECT_TRUE(Grid->STFilterListVisible());
        EXPECT_EQ(f->ExpressionStr(), QString::fromUtf8(st.Text));
        EXPECT_EQ(Grid->FilterEdit()->Text(), QString::fromUtf8(st.Text));
        EXPECT_EQ(Ids(), QString::fromUtf8(st.Ids));  // the filter applies at once here
        EXPECT_EQ(Ticked("name", a), st.TickA);
        EXPECT_EQ(Ticked("name", obrien), st.TickO);
    }
    ClickEntry(a);
    EXPECT_TRUE(Ticked("name", a));
    SaveDropDownScreen(Grid, List(), "grid-filter-list-ticked");
    // Pressed on B, dragged to C and released there: nothing changes.
    TestHooks::MouseDown(List(), List()->ScreenToClient(EntryOnScreen(b)));
    TestHooks::MouseMove(List(), List()->ScreenToClient(EntryOnScreen(Entry("C"))), TShiftState{ssLeft});
    TestHooks::MouseUp(List(), List()->ScreenToClient(EntryOnScreen(Entry("C"))));
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(f->ExpressionStr(), "='A'");
    EXPECT_FALSE(Ticked("name", b));
    EXPECT_FALSE(Ticked("name", Entry("C")));
}

// The filter list offers the values of the list data set the column has
// now, also after it was given another one.
TEST_F(TGridFilterListTest, AnotherListDataSetOffersItsOwnValues) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    OfferValues("name", {"n1", "n2"});
    ClickFilterCell("name", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(Values(), QStringList({"n1", "n2"}));
    TestHooks::PressKey(VK_ESCAPE);
    ASSERT_FALSE(Grid->STFilterListVisible());
    OfferValues("name", {"n3"});
    ClickFilterCell("name", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(Values(), QStringList({"n3"}));
}

// Key values are offered by their pick texts and ticked so; the values
// come from the list data set, whatever the other columns filter.
TEST_F(TGridFilterListTest, KeyValuesShowTheirPickTexts) {
    MakeData(6);
    MakeGrid();
    ShowFilterRow();
    TColumnLx* id = Col("id");
    for (const char* k : {"1", "2", "3", "4"}) id->KeyList()->Add(k);
    for (const char* p : {"one", "two", "three"}) id->PickList()->Add(p);
    OfferValues("id", {"1", "2", "3", "4", "5", "6"});
    id->STFilter()->SetExpressionStr("=two");
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "2");
    EXPECT_EQ(Grid->FilterCellText(id->Index()), "=two");
    ClickFilterCell("id", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(Values(), QStringList({"one", "two", "three", "4", "5", "6"}));
    for (int i = 0; i < List()->Count(); ++i)
        EXPECT_EQ(Ticked("id", i), List()->ItemText(i) == "two") << List()->ItemText(i).toStdString();
    // A pick text ticked by mouse filters by its key.
    ClickEntry(Entry("three"));
    EXPECT_EQ(id->STFilter()->ExpressionStr(), "in ('two','three')");
    EXPECT_EQ(Ids(), "2,3");
}

TEST_F(TGridFilterListTest, ProgramsFillAndCentreDefaultOperator) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    // The grid's event fills the list alone; entries without an object are values.
    Grid->OnFillSTFilterListValues = [](TCustomDBGridLx*, TColumnLx*, TStrings* Items, bool& Processed) {
        Items->Add("n1");
        Items->Add("n3");
        Processed = true;
    };
    ClickFilterCell("name", true);
    ASSERT_EQ(List()->Count(), 2);
    ClickEntry(1);
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "='n3'");
    EXPECT_EQ(Ids(), "3");
    TestHooks::PressKey(VK_ESCAPE);
    // The column's event adds to the default fill: the five commands (the
    // filter applies at once, so no "apply" entry); no list data set, no values.
    Grid->OnFillSTFilterListValues = nullptr;
    Col("name")->OnFillSTFilterListValues = [](TCustomDBGridLx*, TColumnLx*, TStrings* Items, bool&) {
        Items->Add("extra");
    };
    ClickFilterCell("id", false);
    ClickFilterCell("name", true);
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(List()->ItemText(0), "extra");
    EXPECT_EQ(List()->Count(), 1 + 5);
    TestHooks::PressKey(VK_ESCAPE);

    // A bare text in a string column: "contains" by the centre's setting.
    TDBGridLxCenter own;
    Grid->SetCenter(&own);
    own.SetSTFilterDefaultStringOperator(fdoContains);
    own.SetSTFilterDefaultNumberOperator(fdoGreaterThan);
    Grid->ClearFilter();
    Col("name")->STFilter()->SetExpressionStr("3");
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "3");
    EXPECT_EQ(Col("name")->STFilter()->ExpressionRef().Operand1.AsString(), "%3%");
    Col("name")->STFilter()->SetExpressionStr("");
    Col("id")->STFilter()->SetExpressionStr("2");
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "3,4");
    Grid->SetCenter(nullptr);
}

// Without instant applying, "(Применить фильтр)" applies what was typed in
// the cell, once, also when the centre applies on every accepted close of
// the list.
TEST_F(TGridFilterListTest, TheApplyEntryAppliesTheTypedCondition) {
    for (const bool alsoOnCloseUp : {false, true}) {
        SCOPED_TRACE(alsoOnCloseUp ? "and on close-up" : "alone");
        MakeData(4);
        MakeGrid();
        ShowFilterRow();
        Grid->STFilter()->SetInstantApply(false);
        TDBGridLxCenter own;
        own.SetFilterEditCloseUpApplyFilter(alsoOnCloseUp);
        int applied = 0;
        own.OnApplyFilter = [&](TObject* Sender) {
            ++applied;
            own.DefaultApplyFilter(static_cast<TCustomDBGridLx*>(Sender));
        };
        Grid->SetCenter(&own);
        ClickFilterCell("id", false);
        TestHooks::TypeText(">2");
        EXPECT_EQ(Ids(), "1,2,3,4");
        ClickFilterCell("id", true);
        ASSERT_TRUE(Grid->STFilterListVisible());
        const int apply = Entry(QStringLiteral("(Применить фильтр)"));
        ASSERT_GE(apply, 0);
        ClickEntry(apply);
        EXPECT_FALSE(Grid->STFilterListVisible());
        EXPECT_EQ(Ids(), "3,4");
        EXPECT_EQ(applied, 1);
        Grid->SetCenter(nullptr);
        TearDown();
    }
}

// A list data set: its texts are offered and typed, the records are
// filtered by its keys; reopening it reads its entries once.
TEST_F(TGridFilterListTest, ListDataSetTextsFilterByKeys) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    TMemDataSet units(nullptr);
    units.FieldDefs()->Add("key", ftInteger);
    units.FieldDefs()->Add("title", ftWideString, 20);
    units.Open();
    for (int i = 1; i <= 4; ++i) {
        units.Append();
        units.FieldByName("key")->SetAsInteger(i);
        units.FieldByName("title")->SetAsString(i == 3 ? QStringLiteral("O'Hara") : QStringLiteral("unit %1").arg(i));
        units.Post();
    }
    TDataSource unitsSource(nullptr);
    unitsSource.SetDataSet(&units);
    TSTColumnFilterLx* f = Col("id")->STFilter();
    f->SetKeyField("key");
    f->SetListField("title");
    f->SetListSource(&unitsSource);
    EXPECT_EQ(f->ListTexts()->Count(), 4);
    unitsSource.SetDataSet(nullptr);
    EXPECT_EQ(f->ListTexts()->Count(), 0);
    unitsSource.SetDataSet(&units);
    EXPECT_EQ(f->ListTexts()->Count(), 4);  // not 8
    EXPECT_EQ(f->ListKeys()->Strings(2), "3");

    ClickFilterCell("id", true);
    EXPECT_EQ(Values(), QStringList({"O'Hara", "unit 1", "unit 2", "unit 4"}));
    ClickEntry(Entry("O'Hara"));
    EXPECT_EQ(f->ExpressionStr(), "='O''Hara'");
    EXPECT_EQ(Ids(), "3");
    // Ctrl+Space on a value of the open list ticks it too.
    List()->SetItemIndex(Entry("unit 4"));
    TestHooks::PressKey(VK_SPACE, TShiftState{ssCtrl}, " ");
    EXPECT_EQ(Ids(), "3,4");
    EXPECT_EQ(f->GetOperandAsString(foIn, f->ExpressionRef().Operand1), "O'Hara,unit 4");
    TestHooks::PressKey(VK_ESCAPE);
    // Picked in code by texts.
    TStringList picked;
    picked.Add("unit 1");
    picked.Add("unit 2");
    f->SetKeysFromListValues(&picked);
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "1,2");
    EXPECT_EQ(Grid->FilterCellText(Col("id")->Index()), "'unit 1','unit 2'");
    Grid->StopFilterEdit();
    f->SetListSource(nullptr);
}

// Conditions behind a button in each title: no filter row; the button opens
// the column's list under the title and shows pressed while it is open.
TEST_F(TGridFilterListTest, InTitleFilterButton) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    OfferValues("name", {"n1", "n2", "n3", "n4"});
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->STFilterRowCount(), 0);
    const int name = Col("name")->Index();
    const TRect title = Grid->CellRect(Grid->DataToGridColumn(name), Grid->TopDataOffset() - 1);
    TRect b;
    Grid->GetTitleFilterButtonRect(TPoint(-1, -1), title, b);
    ASSERT_GT(b.Width(), 0);
    // A press on the caption sorts nothing here and opens nothing.
    TestHooks::Click(Grid, TPoint(title.Left + 4, title.Top + 4));
    EXPECT_FALSE(Grid->STFilterListVisible());
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    const TPoint under = Grid->ClientToScreen(TPoint(title.Left, title.Bottom));
    EXPECT_EQ(List()->Handle()->mapToGlobal(QPoint(0, 0)), QPoint(under.X, under.Y));
    EXPECT_EQ(TestHooks::WindowAtScreen(EntryOnScreen(Entry("n2"))), List()->Handle());
    ClickEntry(Entry("n2"));
    EXPECT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(Ids(), "2");
    SaveDropDownScreen(Grid, List(), "grid-filter-in-title");
    // The grid's keys reach the list: down to n3, Enter carries it out (the
    // click before asked to keep the other ticks) and closes the list.
    EXPECT_EQ(List()->ItemIndex(), Entry("n2"));
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_RETURN);
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Ids(), "2,3");
    // A second press closes the list again; Esc too.
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    ASSERT_TRUE(Grid->STFilterListVisible());
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    EXPECT_FALSE(Grid->STFilterListVisible());
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    ASSERT_TRUE(Grid->STFilterListVisible());
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Ids(), "2,3");
}

// A list sized by its grip opens again in that size, in its own column
// only: the filter row's list and a title's list alike.
TEST_F(TGridFilterListTest, AListSizedByItsGripOpensSoAgainInItsColumn) {
    for (const TSTFilterLocationLx where : {stflUnderTitleFilterLx, stflInTitleFilterLx}) {
        SCOPED_TRACE(where == stflUnderTitleFilterLx ? "filter row" : "titles");
        MakeData(4);
        MakeGrid(400, 300);
        ShowFilterRow();
        Grid->STFilter()->SetLocation(where);
        // More values than a list shows at once.
        QStringList many;
        for (int i = 1; i <= 30; ++i) many << QString::number(i);
        OfferValues("name", many);
        OfferValues("id", many);
        TestHooks::ProcessEvents();
        auto open = [&](const char* Field) {
            if (where == stflUnderTitleFilterLx) {
                ClickFilterCell(Field, true);
                return;
            }
            const TRect title = Grid->CellRect(Grid->DataToGridColumn(Col(Field)->Index()), 0);
            TRect b;
            Grid->GetTitleFilterButtonRect(TPoint(-1, -1), title, b);
            TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
            TestHooks::ProcessEvents();
        };
        open("name");
        ASSERT_TRUE(Grid->STFilterListVisible());
        const int rows = List()->RowCount(), width = List()->Width();
        TSizeGripLx* grip = List()->SizeGrip();
        ASSERT_TRUE(grip && grip->Visible());
        // Two entries and a little more downwards, forty pixels to the right.
        // The grip is a triangle in its corner.
        const TPoint from = grip->ClientToScreen(TPoint(grip->Width() - 4, grip->Height() - 4));
        const TPoint to(from.X + 40, from.Y + 2 * List()->ItemHeight() + 3);
        ASSERT_TRUE(TestHooks::PressScreen(from));
        TestHooks::DragScreen(to);
        TestHooks::ReleaseScreen(to);
        TestHooks::ProcessEvents();
        ASSERT_EQ(List()->RowCount(), rows + 2);
        ASSERT_GE(List()->Width(), width + 38);
        const int sized = List()->Width();
        TestHooks::PressKey(VK_ESCAPE);
        ASSERT_FALSE(Grid->STFilterListVisible());
        open("name");
        ASSERT_TRUE(Grid->STFilterListVisible());
        EXPECT_EQ(List()->RowCount(), rows + 2);
        EXPECT_EQ(List()->Width(), sized);
        TestHooks::PressKey(VK_ESCAPE);
        open("id");
        ASSERT_TRUE(Grid->STFilterListVisible());
        EXPECT_EQ(List()->RowCount(), rows);
        EXPECT_LT(List()->Width(), sized);
        TestHooks::PressKey(VK_ESCAPE);
        TearDown();
    }
}

// Ctrl+T opens the current column's list under its title when the
// conditions live in the titles; with a filter row, or a column whose
// condition is hidden, it opens nothing.
TEST_F(TGridFilterListTest, CtrlTOpensTheCurrentColumnsTitleList) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    OfferValues("name", {"n1", "n2", "n3", "n4"});
    const int name = Col("name")->Index();
    const TRect cell = Grid->CellRect(Grid->DataToGridColumn(name), Grid->TopDataOffset() + 1);
    TestHooks::Click(Grid, TPoint(cell.Left + 4, cell.Top + 4));
    ASSERT_EQ(Grid->SelectedIndex(), name);
    TestHooks::PressKey('T', TShiftState{ssCtrl});
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->STFilterListVisible());
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    TestHooks::ProcessEvents();
    const TRect cell2 = Grid->CellRect(Grid->DataToGridColumn(name), Grid->TopDataOffset() + 1);
    TestHooks::Click(Grid, TPoint(cell2.Left + 4, cell2.Top + 4));
    ASSERT_EQ(Grid->SelectedIndex(), name);
    TestHooks::PressKey('T', TShiftState{ssCtrl});
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    const TRect title = Grid->CellRect(Grid->DataToGridColumn(name), Grid->TopDataOffset() - 1);
    const TPoint under = Grid->ClientToScreen(TPoint(title.Left, title.Bottom));
    EXPECT_EQ(List()->Handle()->mapToGlobal(QPoint(0, 0)), QPoint(under.X, under.Y));
    EXPECT_EQ(TestHooks::WindowAtScreen(EntryOnScreen(Entry("n2"))), List()->Handle());
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_FALSE(Grid->STFilterListVisible());
    Col("name")->STFilter()->SetVisible(false);
    TestHooks::PressKey('T', TShiftState{ssCtrl});
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->STFilterListVisible());
}

// Ctrl+F reaches the features' find command; text searches go through the
// centre's event when a program sets one; Ctrl+V adds the clipboard's text
// to an incremental search.
TEST_F(TGridFilterListTest, FindAndSearchThroughTheCentre) {
    MakeData(6);
    MakeGrid();
    TDBGridLxOptions o = Grid->OptionsLx();
    o.Include(dghDialogFind);
    Grid->SetOptionsLx(o);
    String foundText;
    TCustomDBGridLx* foundGrid = nullptr;
    auto saved = ExecuteDBGridLxFindDialogProc;
    static TCustomDBGridLx** gridOut;
    gridOut = &foundGrid;
    ExecuteDBGridLxFindDialogProc = [](TCustomDBGridLx* g, const String&, const String&, const TColumnFieldsArrLx&, bool) {
        *gridOut = g;
    };
    Grid->SetFocus();
    TestHooks::PressKey('F', TShiftState{ssCtrl});
    EXPECT_EQ(foundGrid, Grid);
    ExecuteDBGridLxFindDialogProc = saved;

    TDBGridLxCenter own;
    int calls = 0;
    TCursor during = crDefault;
    own.OnLocateText = [&](TCustomDBGridLx*, const String&, const String& Text, int, TLocateTextDirectionLx,
                           TLocateTextMatchingLx, TLocateTextTreeFindRangeLx) {
        ++calls;
        foundText = Text;
        during = Screen->Cursor();
        return false;
    };
    Grid->SetCenter(&own);
    EXPECT_FALSE(Grid->LocateText("name", "n4", 0, ltdAllLx, ltmWholeLx));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(foundText, "n4");
    // An hourglass while searching, the cursor as it was afterwards.
    EXPECT_EQ(during, crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 1);
    Grid->SetCenter(nullptr);

    o.Include(dghIncSearch);
    Grid->SetOptionsLx(o);
    Grid->SetSelectedIndex(Col("name")->Index());
    TestHooks::PressKey('F', TShiftState{ssCtrl});
    Clipboard()->SetAsText("n5");
    TestHooks::PressKey('V', TShiftState{ssCtrl});
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 5);
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::PressKey(VK_ESCAPE);
}

}  // namespace

// The list's entries line up: sort commands show their arrows in the check
// column, other commands leave it blank, values show their boxes there; the
// box under the mouse lights up and looks pressed while the button is held
// on it; no entry gets a dotted focus frame.
TEST_F(TGridFilterListTest, EntriesLineUpWithArrowsAndBoxes) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    OfferValues("name", {"n1", "n2", "n3", "n4"});
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking});
    Col("name")->Title()->SetTitleButton(true);
    const TRect cell = Grid->CellRect(Grid->DataToGridColumn(Col("name")->Index()), Grid->TopDataOffset() - 1);
    TestHooks::Click(Grid, TPoint(cell.Right - 4, cell.Top + cell.Height() / 2));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    TPopupListboxLx* list = Grid->STFilterListbox();
    ASSERT_EQ(list->ItemText(0), QStringLiteral("(Сортировка по убыванию)"));
    ASSERT_EQ(list->ItemText(3), QStringLiteral("(Очистить фильтр)"));
    int n1 = -1;
    for (int i = 0; i < list->ExtItems()->Count() && n1 < 0; ++i)
        if (list->ItemText(i) == "n1") n1 = i;
    ASSERT_GT(n1, 3);
    const int n2 = n1 + 1;
    ASSERT_EQ(list->ItemText(n2), "n2");
    const int w = DefaultCheckBoxWidth() + 2;
    auto shot = [&] {
        TestHooks::ProcessEvents();
        const TPoint at = list->ClientToScreen(TPoint(0, 0));
        return TestHooks::GrabScreen(TRect(at.X, at.Y, at.X + list->ClientWidth(), at.Y + list->ClientHeight()));
    };
    auto dark = [](QRgb p) { return qGray(p) < 220; };
    auto count = [&](const QImage& img, int Item, int From, int To) {
        const TRect r = list->ItemRect(Item);
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = From; x < To; ++x) n += dark(img.pixel(x, y));
        return n;
    };
    auto firstInk = [&](const QImage& img, int Item) {
        const TRect r = list->ItemRect(Item);
        for (int x = w; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if (dark(img.pixel(x, y))) return x;
        return -1;
    };
    // Away from the list: nothing under the mouse.
    TestHooks::MouseMove(Grid, TPoint(5, 5));
    const QImage img = shot();
    SaveDropDownScreen(Grid, list, "grid-filter-list-entries");
    EXPECT_GT(count(img, 0, 0, w), 3) << "the sort arrow";
    EXPECT_GT(count(img, 1, 0, w), 3) << "the sort arrow";
    EXPECT_EQ(count(img, 3, 0, w), 0) << "a blank column";
    EXPECT_GT(count(img, n1, 0, w), 8) << "the value's box";
    // The texts start alike after the check column.
    const int cmd = firstInk(img, 3), value = firstInk(img, n1), sort = firstInk(img, 0);
    EXPECT_GE(cmd, w);
    EXPECT_LE(std::abs(cmd - value), 2);
    EXPECT_LE(std::abs(cmd - sort), 2);
    // Hot: the box under the mouse changes; the other stays.
    const TRect r1 = list->ItemRect(n1), r2 = list->ItemRect(n2);
    auto box = [&](const QImage& Img, const TRect& R) { return Img.copy(R.Left, R.Top, w - 2, R.Height()); };
    TestHooks::MouseMove(list, TPoint(r1.Left + 40, r1.Top + r1.Height() / 2));
    TestHooks::MouseMove(list, TPoint(r1.Left + 41, r1.Top + r1.Height() / 2));
    const QImage hot = shot();
    EXPECT_NE(box(hot, r1), box(img, r1));
    EXPECT_EQ(box(hot, r2), box(img, r2));
    // No dotted frame around the entry under the mouse: its top edge is
    // of one colour.
    for (int x = r1.Left + w + 2; x < r1.Right - 2; ++x)
        ASSERT_EQ(hot.pixel(x, r1.Top), hot.pixel(r1.Right - 3, r1.Top)) << x;
    // Pressed while the button is held; released: ticked, the list open.
    const TPoint in1(r1.Left + 41, r1.Top + r1.Height() / 2);
    TestHooks::MouseDown(list, in1);
    const QImage pressed = shot();
    EXPECT_NE(box(pressed, r1), box(hot, r1));
    TestHooks::MouseUp(list, in1);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "='n1'");
    // A press that leaves its entry ticks nothing.
    const TPoint in2(r2.Left + 41, r2.Top + r2.Height() / 2);
    TestHooks::MouseDown(list, in2);
    TestHooks::MouseMove(list, in1, TShiftState{ssLeft});
    TestHooks::MouseUp(list, in1);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "='n1'");
}

// Enter on an open filter list with no entry highlighted closes it taking
// the typed condition: with the centre's close-up applying, the records are
// filtered by it. A new list opens 17 rows high.
TEST_F(TGridFilterListTest, EnterWithoutAHighlightedEntryAppliesTheTypedCondition) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    TDBGridLxCenter own;
    own.SetFilterEditCloseUpApplyFilter(true);
    Grid->SetCenter(&own);
    ClickFilterCell("id", false);
    TestHooks::TypeText(">2");
    EXPECT_EQ(Ids(), "1,2,3,4");
    TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(List()->ItemIndex(), -1);
    EXPECT_EQ(Grid->FilterEdit()->DropDownBox()->Rows(), 17);
    TestHooks::PressKey(VK_RETURN);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Ids(), "3,4");
    EXPECT_EQ(Grid->FilterEdit()->Text(), ">2");
    Grid->SetCenter(nullptr);
}

// A title list open while the cell editor holds the focus closes when the
// focus leaves the editor for another window of the form, also without a
// press (a program or a short cut moving it).
TEST_F(TGridFilterListTest, TheTitleListClosesWhenTheCellEditorLosesTheFocus) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    OfferValues("name", {"n1", "n2", "n3", "n4"});
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(0, 205, 100, 20);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    TestHooks::Click(Grid, Cell(Col("name")->Index(), 1));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Focused());
    const TRect title = Grid->CellRect(Grid->DataToGridColumn(Col("name")->Index()), Grid->TopDataOffset() - 1);
    TRect b;
    Grid->GetTitleFilterButtonRect(TPoint(-1, -1), title, b);
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    ASSERT_TRUE(Grid->InplaceEditor()->Focused());
    other->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(other->Focused());
    EXPECT_FALSE(Grid->STFilterListVisible());
}
