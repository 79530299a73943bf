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
#include "gridext/LxLibADO.h"
#include "platform/ui/Clipbrd.h"

#include <QDir>

namespace {

class TGridFilterListTest : public TGridFilterTest {
protected:
    // The texts of the value entries of the shown list.
    QStringList Values() {
        QStringList l;
        TPopupListboxLx* list = Grid->STFilterListbox();
        for (int i = 0; i < list->Count(); ++i)
            if (!list->ItemText(i).startsWith(u'(') && list->ItemText(i) != "-") l << list->ItemText(i);
        return l;
    }
    void ClickItem(int i) {
        TPopupListboxLx* list = Grid->STFilterListbox();
        const TRect r = list->ItemRect(i);
        TestHooks::Click(list, TPoint(r.Left + 30, r.Top + r.Height() / 2));
        TestHooks::ProcessEvents();
    }
};

TEST_F(TGridFilterListTest, SortEntriesSortTheColumn) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
    TDBGridLxOptions o = Grid->OptionsLx();
    o.Include(dghAutoSortMarking);
    Grid->SetOptionsLx(o);
    Col("id")->Title()->SetTitleButton(true);
    Grid->ShowSTFilterList(Col("id")->Index());
    TPopupListboxLx* list = Grid->STFilterListbox();
    ASSERT_EQ(list->ItemText(0), QStringLiteral("(Сортировка по убыванию)"));
    ClickItem(0);
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Col("id")->Title()->SortMarker(), smUpLx);
    EXPECT_EQ(Ids(), "4,3,2,1");
    // The line between the entries does nothing and keeps the list open.
    Grid->ShowSTFilterList(Col("id")->Index());
    EXPECT_EQ(list->ItemText(2), "-");
    ClickItem(2);
    EXPECT_TRUE(Grid->STFilterListVisible());
    ClickItem(1);
    EXPECT_EQ(Col("id")->Title()->SortMarker(), smDownLx);
    EXPECT_EQ(Ids(), "1,2,3,4");
}

// The values offered obey the other columns' conditions, never the
// column's own; key values show as their pick texts and are ticked so.
TEST_F(TGridFilterListTest, ValuesFollowTheOtherColumnsAndShowPickTexts) {
    MakeData(6);
    MakeGrid();
    ShowFilterRow();
    Col("id")->STFilter()->SetExpressionStr(">3");
    Col("name")->STFilter()->SetExpressionStr("=n5");
    Grid->ApplyFilter();
    ASSERT_EQ(Ids(), "5");
    Grid->ShowSTFilterList(Col("name")->Index());
    EXPECT_EQ(Values(), QStringList({"n4", "n5", "n6"}));
    Grid->ShowSTFilterList(Col("id")->Index());
    EXPECT_EQ(Values(), QStringList({"5"}));
    Grid->HideSTFilterList(false);
    EXPECT_EQ(Ids(), "5");  // the filter is back as it was

    // Keys 1..3 shown as one, two, three; the key list longer than the picks.
    Grid->ClearFilter();
    Grid->ApplyFilter();
    TColumnLx* id = Col("id");
    for (const char* k : {"1", "2", "3", "4"}) id->KeyList()->Add(k);
    for (const char* p : {"one", "two", "three"}) id->PickList()->Add(p);
    id->STFilter()->SetExpressionStr("=two");
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "2");
    EXPECT_EQ(Grid->FilterCellText(id->Index()), "=two");
    Grid->ShowSTFilterList(id->Index());
    EXPECT_EQ(Values(), QStringList({"one", "two", "three", "4", "5", "6"}));
    TPopupListboxLx* list = Grid->STFilterListbox();
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_EQ(Grid->STFilterListValueTicked(i), list->ItemText(i) == "two") << list->ItemText(i).toStdString();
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
    Grid->ShowSTFilterList(Col("name")->Index());
    ASSERT_EQ(Grid->STFilterListbox()->Count(), 2);
    ClickItem(1);
    EXPECT_EQ(Col("name")->STFilter()->ExpressionStr(), "='n3'");
    EXPECT_EQ(Ids(), "3");
    // The column's event adds to the default fill.
    Grid->OnFillSTFilterListValues = nullptr;
    Col("name")->OnFillSTFilterListValues = [](TCustomDBGridLx*, TColumnLx*, TStrings* Items, bool&) {
        Items->Add("extra");
    };
    Grid->ShowSTFilterList(Col("name")->Index());
    EXPECT_EQ(Grid->STFilterListbox()->ItemText(0), "extra");
    EXPECT_EQ(Grid->STFilterListbox()->Count(), 1 + 5 + 4);
    Grid->HideSTFilterList(false);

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

    Grid->ShowSTFilterList(Col("id")->Index());
    EXPECT_EQ(Values(), QStringList({"unit 1", "unit 2", "O'Hara", "unit 4"}));
    ClickItem(5 + 2);
    EXPECT_EQ(f->ExpressionStr(), "='O''Hara'");
    EXPECT_EQ(Ids(), "3");
    Grid->STFilterListbox()->SetItemIndex(5 + 3);
    TestHooks::PressKeyTo(Grid->STFilterListbox(), VK_SPACE, TShiftState(), " ");
    EXPECT_EQ(Ids(), "3,4");
    EXPECT_EQ(f->GetOperandAsString(foIn, f->ExpressionRef().Operand1), "O'Hara,unit 4");
    Grid->HideSTFilterList(false);
    // Picked in code by texts.
    TStringList picked;
    picked.Add("unit 1");
    picked.Add("unit 2");
    f->SetKeysFromListValues(&picked);
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(), "1,2");
    EXPECT_EQ(Grid->FilterCellText(Col("id")->Index()), "'unit 1','unit 2'");
    f->SetListSource(nullptr);
}

// Conditions behind a button in each title: no filter row; the button opens
// the column's list under the title and shows pressed while it is open.
TEST_F(TGridFilterListTest, InTitleFilterButton) {
    MakeData(4);
    MakeGrid();
    ShowFilterRow();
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
    TPopupListboxLx* list = Grid->STFilterListbox();
    const TPoint under = Grid->ClientToScreen(TPoint(title.Left, title.Bottom));
    EXPECT_EQ(list->Handle()->mapToGlobal(QPoint(0, 0)), QPoint(under.X, under.Y));
    ClickItem(5 + 1);
    EXPECT_EQ(Ids(), "2");
    ScreenSnapshot("grid-filter-in-title");
    // The grid's keys reach the list: down to n3, Enter filters by it alone.
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_RETURN);
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_EQ(Ids(), "3");
    // A second press closes the list again.
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    ASSERT_TRUE(Grid->STFilterListVisible());
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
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
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking});
    Col("name")->Title()->SetTitleButton(true);
    const TRect cell = Grid->CellRect(Grid->DataToGridColumn(Col("name")->Index()), Grid->TopDataOffset() - 1);
    TestHooks::Click(Grid, TPoint(cell.Right - 4, cell.Top + cell.Height() / 2));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    TPopupListboxLx* list = Grid->STFilterListbox();
    ASSERT_EQ(list->ItemText(0), QStringLiteral("(Сортировка по убыванию)"));
    ASSERT_EQ(list->ItemText(3), QStringLiteral("(Очистить фильтр)"));
    const int n1 = 8, n2 = 9;
    ASSERT_EQ(list->ItemText(n1), "n1");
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
