// Lookup grids as a person meets them: a lookup column's list dropping down
// as a top-level window under its cell, picked by keys and by the mouse and
// writing the key; the special row; type-ahead; the lookup grid on a form of
// its own; and lists that are closed, empty or lack their key field.

#include "tests/grid/GridFixture.h"

#include "grid/DBGridLxEditor.h"
#include "gridcore/DBGridLxGrouping.h"
#include "gridext/DBLookupGridsLx.h"
#include "platform/core/Clock.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "tests/support/ReadingSide.h"

#include <QScrollBar>

using namespace TestHooks;

namespace {

// A list of reference measures: code (key), name, nominal.
std::unique_ptr<TMemDataSet> MakeMeasures(int Rows) {
    auto ds = std::make_unique<TMemDataSet>(nullptr);
    ds->FieldDefs()->Add("code", ftInteger);
    ds->FieldDefs()->Add("name", ftWideString, 20);
    ds->FieldDefs()->Add("nom", ftWideString, 12);
    ds->Open();
    const char* names[] = {"Альфа", "Бета", "Браво", "Гамма", "Дельта", "Эпсилон", "Дзета", "Эта", "Тета"};
    for (int i = 0; i < Rows; ++i) {
        ds->Append();
        ds->FieldByName("code")->SetAsInteger(10 * (i + 1));
        ds->FieldByName("name")->SetAsString(QString::fromUtf8(names[i % 9]));
        ds->FieldByName("nom")->SetAsString(QStringLiteral("%1 Ом").arg(i + 1));
        ds->Post();
    }
    ds->First();
    return ds;
}

class TLookupTest : public TGridTest {
protected:
    void TearDown() override {
        Clock::SetTickSource(nullptr);
        delete Form;  // the grids go before their list data
        Form = nullptr;
        TGridTest::TearDown();
        List.reset();
    }
    // Rows of a measurement archive whose "ref" column is a lookup of the
    // list's name by the key "code" held in "ref_code".
    void MakeLookupData(int ListRows) { MakeLookupDataOver(MakeMeasures(ListRows)); }
    void MakeLookupDataOver(std::unique_ptr<TMemDataSet> AList) {
        List = std::move(AList);
        Data = new TMemDataSet(nullptr);
        Data->FieldDefs()->Add("id", ftInteger);
        Data->FieldDefs()->Add("ref_code", ftInteger);
        auto* ref = new TWideStringField(Data);
        ref->SetFieldName("ref");
        ref->SetFieldKind(fkLookup);
        ref->SetLookupDataSet(List.get());
        ref->SetKeyFields("ref_code");
        ref->SetLookupKeyFields("code");
        ref->SetLookupResultField("name");
        ref->SetDataSet(Data);
        Data->Open();
        for (int i = 1; i <= 2; ++i) {
            Data->Append();
            Data->FieldByName("id")->SetAsInteger(i);
            Data->FieldByName("ref_code")->SetAsInteger(10 * i);
            Data->Post();
        }
        Data->First();
    }
    // The data grid over the archive rows; its lookup column comes back.
    TColumnLx* MakeLookupGrid(int ListRows) {
        MakeLookupData(ListRows);
        MakeGrid();
        TColumnLx* c = Grid->FindFieldColumn("ref");
        EXPECT_TRUE(c);
        return c;
    }
    TDBGridInplaceEdit* OpenEditor(TColumnLx* C) {
        Grid->SetFocus();
        ProcessEvents();
        Grid->SetSelectedIndex(C->Index());
        Grid->SetEditorMode(true);
        ProcessEvents();
        auto* e = Grid->CellEditor();
        EXPECT_TRUE(e && e->Visible());
        return e;
    }
    TPopupDataGridLx* OpenList(TColumnLx* C) {
        auto* e = OpenEditor(C);
        if (!e) return nullptr;
        PressKey(VK_DOWN, {ssAlt});
        ProcessEvents();
        EXPECT_TRUE(e->ListVisible());
        return dynamic_cast<TPopupDataGridLx*>(e->ActiveList());
    }
    // A free-standing lookup grid on a form of its own over the list.
    TDBLookupGridLx* MakeListGrid(int Rows, const String& ListField, int Width) {
        List = MakeMeasures(Rows);
        Form = new TForm(nullptr);
        Form->SetBounds(50, 50, 300, 300);
        auto* src = new TDataSource(Form);
        src->SetDataSet(List.get());
        auto* g = new TDBLookupGridLx(Form);
        g->SetParent(Form);
        g->SetBounds(0, 0, Width, 100);
        g->SetKeyField("code");
        g->SetListField(ListField);
        g->SetListSource(src);
        return g;
    }
    // A form of its own with a source over the archive rows.
    TDataSource* MakeMasterForm() {
        Form = new TForm(nullptr);
        Form->SetBounds(50, 50, 300, 300);
        auto* master = new TDataSource(Form);
        master->SetDataSet(Data);
        return master;
    }
    // A lookup grid on that form writing into the master's field.
    TDBLookupGridLx* MasterGrid(TDataSource* Master, const String& DataField) {
        auto* g = new TDBLookupGridLx(Form);
        g->SetParent(Form);
        g->SetBounds(0, 0, 200, 100);
        g->SetDataSource(Master);
        g->SetDataField(DataField);
        return g;
    }
    // The screen point of the middle of data row Row (0-based) of a list.
    static TPoint RowPoint(TDBLookupGridLx* L, int Row) {
        const TRect r = L->CellBoundsRect(L->IndicatorOffset(), L->TopDataOffset() + Row);
        return L->ClientToScreen(TPoint(r.Left + 10, (r.Top + r.Bottom) / 2));
    }
    // The screen point of the middle of the Row-th shown row of a list
    // (0: the top row in sight), at X in the first column.
    static TPoint ShownRowPoint(TDBLookupGridLx* L, int Row, int X = 10) {
        const TRect r = L->CellBoundsRect(L->IndicatorOffset(), L->TopRow() + Row);
        return L->ClientToScreen(TPoint(r.Left + X, (r.Top + r.Bottom) / 2));
    }
    // The archive rows' first record refers to list key Code.
    void FirstRowRefersTo(int Code) {
        Data->First();
        Data->Edit();
        Data->FieldByName("ref_code")->SetAsInteger(Code);
        Data->Post();
    }
    std::unique_ptr<TMemDataSet> List;
};

// Measures kept in a memory table: "code" (key), "parent" (the code of the
// measure it belongs to, none for a root), "name".
std::unique_ptr<TMemTableLx> MakeMeasureTable(bool Tree, const std::vector<std::pair<int, int>>& CodesAndParents,
                                              const std::vector<String>& Names) {
    auto t = std::make_unique<TMemTableLx>(nullptr);
    t->FieldDefs()->Add("code", ftInteger);
    t->FieldDefs()->Add("parent", ftInteger);
    t->FieldDefs()->Add("name", ftWideString, 20);
    if (Tree) {
        t->SetTreeKeyFieldName("code");
        t->SetTreeParentFieldName("parent");
        t->SetTreeViewActive(true);
    }
    t->Open();
    for (std::size_t i = 0; i < CodesAndParents.size(); ++i) {
        t->Append();
        t->FieldByName("code")->SetAsInteger(CodesAndParents[i].first);
        if (CodesAndParents[i].second) t->FieldByName("parent")->SetAsInteger(CodesAndParents[i].second);
        t->FieldByName("name")->SetAsString(Names[i]);
        t->Post();
    }
    t->First();
    return t;
}

}  // namespace

// The drop-down list may be painted as a copy of itself, as other windows
// of the library are.
TEST(PopupDataGrid, IsMadeReplicatable) {
    TPopupDataGridLx list(nullptr);
    EXPECT_TRUE(list.ControlStyle().Contains(csReplicatable));
}

TEST_F(TLookupTest, LookupColumnDropsItsListUnderTheCellAndKeysPickTheKey) {
    TColumnLx* c = MakeLookupGrid(9);
    ASSERT_TRUE(c);
    c->SetDropDownRows(5);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    auto* e = Grid->CellEditor();
    ExpectDropDownUnderCell(list, e);
    // Five of the nine rows, whole, and the record's own key chosen.
    EXPECT_EQ(list->RowCount(), 5);
    EXPECT_EQ(list->VisibleDataRowsCount(), 5);
    EXPECT_EQ(list->KeyValue().AsInteger(), 10);
    EXPECT_EQ(list->SelectedItem(), "Альфа");
    EXPECT_TRUE(list->KeyRowVisible());
    EXPECT_TRUE(e->ButtonControl(0)->AlwaysDown());
    // The editor keeps the keyboard; the list never takes it.
    EXPECT_TRUE(e->Focused());
    SaveDropDownScreen(Grid, list, "lookup_dropped");
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    ProcessEvents();
    EXPECT_EQ(list->KeyValue().AsInteger(), 30);
    EXPECT_EQ(e->Text(), "Браво");  // the highlighted row shows as the text
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_FALSE(list->Handle()->isVisible());
    EXPECT_EQ(e->Text(), "Браво");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 30);
    PressKey(VK_RETURN);  // the grid writes the key, not the text
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 30);
    EXPECT_EQ(Data->FieldByName("ref")->AsString(), "Браво");

    // Escape closes without a choice and gives the text back.
    list = OpenList(c);
    ASSERT_TRUE(list);
    e = Grid->CellEditor();
    EXPECT_EQ(list->KeyValue().AsInteger(), 30);
    PressKey(VK_UP);
    EXPECT_EQ(e->Text(), "Бета");
    PressKey(VK_ESCAPE);
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "Браво");
}

TEST_F(TLookupTest, ListColumnsFitTheListOrTheListItsColumns) {
    TColumnLx* c = MakeLookupGrid(4);
    ASSERT_TRUE(c);
    c->SetLookupDisplayFields("name;nom");
    // By default the list's columns share the list's width.
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Columns()->Count(), 2);
    EXPECT_EQ(list->Columns()->GetColumn(0)->FieldName(), "name");
    EXPECT_EQ(list->Width(), Grid->CellEditor()->Width());
    int sum = 0;
    for (int i = 0; i < list->Columns()->Count(); ++i) sum += list->Columns()->GetColumn(i)->Width() + 1;
    EXPECT_EQ(sum, list->ClientWidth());
    PressKey(VK_ESCAPE);
    ProcessEvents();
    // Width -1 without fitting: the list as wide as its columns, never
    // narrower than the cell.
    c->SetDropDownWidth(-1);
    c->DropDownBox()->SetAutoFitColWidths(false);
    list = OpenList(c);
    ASSERT_TRUE(list);
    ASSERT_GT(list->GetColumnsWidthToFit(), Grid->CellEditor()->Width()) << "the columns must not fit the cell";
    EXPECT_EQ(list->ClientWidth(), list->GetColumnsWidthToFit());
    SaveDropDownScreen(Grid, list, "lookup_two_columns");
}

TEST_F(TLookupTest, ListIsPickedByTheMouseAndFollowsThePointer) {
    TColumnLx* c = MakeLookupGrid(4);
    ASSERT_TRUE(c);
    auto* e = OpenEditor(c);
    ASSERT_TRUE(e);
    TEditButtonControlLx* b = e->ButtonControl(0);
    ASSERT_TRUE(b && b->Visible());
    ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    auto* list = dynamic_cast<TPopupDataGridLx*>(e->ActiveList());
    ASSERT_TRUE(list);
    ExpectDropDownUnderCell(list, e);
    // Four records, fewer than the seven rows asked: four rows.
    EXPECT_EQ(list->RowCount(), 4);
    // The selection follows the pointer; each new key is reported.
    int reported = 0;
    list->OnUserKeyValueChange = [&](TObject*) { ++reported; };
    ASSERT_TRUE(MoveMouseScreen(RowPoint(list, 1)));
    ProcessEvents();
    EXPECT_EQ(list->KeyValue().AsInteger(), 20);
    ASSERT_TRUE(MoveMouseScreen(RowPoint(list, 3)));
    ProcessEvents();
    EXPECT_EQ(list->KeyValue().AsInteger(), 40);
    EXPECT_EQ(reported, 2);
    // A click on the third row picks it and closes the list.
    ASSERT_TRUE(ClickScreen(RowPoint(list, 2)));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "Браво");
    EXPECT_TRUE(e->Focused());
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 30);

    // Pressed on a row, dragged out of the list and released there: the
    // list closes without a choice.
    e = OpenEditor(c);
    ASSERT_TRUE(e);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    ASSERT_TRUE(e->ListVisible());
    list = dynamic_cast<TPopupDataGridLx*>(e->ActiveList());
    ASSERT_TRUE(list);
    const TPoint row0 = list->ScreenToClient(RowPoint(list, 0));
    TestHooks::MouseDown(list, row0);
    TestHooks::MouseUp(list, TPoint(row0.X, list->Height() + 40));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), "Браво");
}

// The raised edge is the list's own: pressed on a row and let go on the
// edge, the list stays open; let go a pixel beyond it, the list closes
// without a choice.
TEST_F(TLookupTest, AReleaseOnTheListsEdgeKeepsItOpen) {
    TColumnLx* c = MakeLookupGrid(4);
    ASSERT_TRUE(c);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    auto* e = Grid->CellEditor();
    const String before = e->Text();
    const TRect window = ScreenRectOfWidget(list->Handle());
    ASSERT_GT(list->ClientOrigin().X, window.Left) << "an edge round the rows";
    const TPoint row = RowPoint(list, 1);
    for (const int x : {window.Left, window.Right - 1}) {
        ASSERT_TRUE(PressScreen(row));
        DragScreen(TPoint(x, row.Y));
        ReleaseScreen(TPoint(x, row.Y));
        ProcessEvents();
        EXPECT_TRUE(e->ListVisible()) << "let go on the edge at " << x - window.Left;
    }
    ASSERT_TRUE(PressScreen(row));
    DragScreen(TPoint(window.Left - 1, row.Y));
    ReleaseScreen(TPoint(window.Left - 1, row.Y));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), before);
}

TEST_F(TLookupTest, AClickOnTheListsTitlesPicksNothingAndKeepsItOpen) {
    TColumnLx* c = MakeLookupGrid(4);
    ASSERT_TRUE(c);
    c->SetDropDownShowTitles(true);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    auto* e = Grid->CellEditor();
    const String before = e->Text();
    int closed = 0;
    const TCloseUpEventLx editors = list->OnMouseCloseUp;
    list->OnMouseCloseUp = [&](TObject* Sender, bool Accept) {
        ++closed;
        if (editors) editors(Sender, Accept);
    };
    const TRect title = list->CellBoundsRect(list->IndicatorOffset(), 0);
    ASSERT_GT(list->TopDataOffset(), 0);
    ASSERT_TRUE(ClickScreen(list->ClientToScreen(TPoint(title.Left + 10, (title.Top + title.Bottom) / 2))));
    ProcessEvents();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(e->ListVisible());
    EXPECT_EQ(e->Text(), before);
    EXPECT_TRUE(e->Focused());
    ASSERT_TRUE(ClickScreen(RowPoint(list, 1)));
    ProcessEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(e->ListVisible());
}

TEST_F(TLookupTest, SpecialRowStandsForNoValueAndIsPickedAboveTheList) {
    TColumnLx* c = MakeLookupGrid(3);
    ASSERT_TRUE(c);
    TSpecRowLx* sr = c->DropDownSpecRow();
    sr->SetCellsText("(нет)");
    sr->SetVisible(true);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    auto* e = Grid->CellEditor();
    EXPECT_TRUE(list->SpecRow()->Visible());
    EXPECT_FALSE(list->SpecRow()->Selected());
    // Up from the first record goes to the special row.
    PressKey(VK_UP);
    ProcessEvents();
    EXPECT_TRUE(list->SpecRow()->Selected());
    EXPECT_TRUE(list->KeyValue().IsNull());
    EXPECT_EQ(e->Text(), "(нет)");
    SaveDropDownScreen(Grid, list, "lookup_special_row");
    // Down from it: the first record again.
    PressKey(VK_DOWN);
    EXPECT_FALSE(list->SpecRow()->Selected());
    EXPECT_EQ(list->KeyValue().AsInteger(), 10);
    // Clicked where it shows, the special row clears the key.
    const TRect d = list->DataRect();
    ASSERT_TRUE(ClickScreen(list->ClientToScreen(TPoint(d.Left + 10, d.Top + 3))));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    PressKey(VK_RETURN);
    EXPECT_TRUE(Data->FieldByName("ref_code")->IsNull());
}

TEST_F(TLookupTest, PasteAndTheSpecialRowsShortCutFollowTheList) {
    TColumnLx* c = MakeLookupGrid(4);
    ASSERT_TRUE(c);
    c->DropDownSpecRow()->SetCellsText("(нет)");
    c->DropDownSpecRow()->SetVisible(true);
    auto* e = OpenEditor(c);
    ASSERT_TRUE(e);
    // A pasted beginning completes to the list's text and key.
    Clipboard()->SetAsText("гам");
    e->SelectAll();
    e->Perform(WM_PASTE);
    EXPECT_EQ(e->Text(), "Гамма");
    EXPECT_EQ(Grid->EditKeyValue().AsInteger(), 40);
    // A text the list lacks changes nothing.
    Clipboard()->SetAsText("Омега");
    e->SelectAll();
    e->Perform(WM_PASTE);
    EXPECT_EQ(e->Text(), "Гамма");
    // The special row's short cut (Alt+Del) puts its value in at once.
    PressKey(VK_DELETE, {ssAlt});
    EXPECT_EQ(e->Text(), "(нет)");
    EXPECT_TRUE(Grid->EditKeyValue().IsNull());
    PressKey(VK_RETURN);
    EXPECT_TRUE(Data->FieldByName("ref_code")->IsNull());
}

TEST_F(TLookupTest, LookupGridStandsOnItsOwn) {
    auto* g = MakeListGrid(9, "name;nom", 200);
    g->SetShowTitles(true);
    g->SetRowCount(4);
    Form->Show();
    ProcessEvents();
    ASSERT_TRUE(g->ListActive());
    EXPECT_EQ(g->Columns()->Count(), 2);
    EXPECT_EQ(g->VisibleDataRowsCount(), 4);
    // Row counts are kept between 1 and 100; a height snaps to whole rows.
    const std::pair<int, int> counts[] = {{0, 1}, {500, 100}, {3, 3}};
    for (const auto& [asked, kept] : counts) {
        g->SetRowCount(asked);
        EXPECT_EQ(g->RowCount(), kept) << asked;
    }
    g->SetRowCount(4);
    const int h = g->Height();
    g->SetHeight(h + g->DefaultRowHeight() / 2);
    EXPECT_EQ(g->Height(), h);
    EXPECT_EQ(g->RowCount(), 4);
    g->SetHeight(5);
    EXPECT_EQ(g->RowCount(), 1);
    g->SetRowCount(4);

    // Without a key nothing is chosen and the list stands at its beginning;
    // the selected item is the text of the record it stands on.
    EXPECT_TRUE(g->KeyValue().IsNull());
    EXPECT_FALSE(g->KeyRowVisible());
    EXPECT_EQ(g->SelectedItem(), "Альфа");
    EXPECT_EQ(List->FieldByName("code")->AsInteger(), 10);
    g->SetKeyValue(Variant(50));
    EXPECT_EQ(g->SelectedItem(), "Дельта");
    EXPECT_TRUE(g->KeyRowVisible());
    // A key that is not in the list chooses nothing: the list goes back to
    // its beginning, whose text the selected item shows.
    g->SetKeyValue(Variant(55));
    EXPECT_EQ(g->SelectedItem(), "Альфа");
    EXPECT_FALSE(g->KeyRowVisible());

    // Keys move the choice; the click event reports each pick.
    int clicks = 0;
    g->OnClick = [&](TObject*) { ++clicks; };
    g->SetKeyValue(Variant(50));
    g->SetFocus();
    ProcessEvents();
    PressKey(VK_DOWN);
    EXPECT_EQ(g->KeyValue().AsInteger(), 60);
    PressKey(VK_END);
    EXPECT_EQ(g->KeyValue().AsInteger(), 90);
    PressKey(VK_HOME);
    EXPECT_EQ(g->KeyValue().AsInteger(), 10);
    PressKey(VK_UP);  // nothing above the first record
    EXPECT_EQ(g->KeyValue().AsInteger(), 10);
    EXPECT_EQ(clicks, 3);

    // A click on a row picks it.
    Click(g, g->ScreenToClient(RowPoint(g, 1)));
    ProcessEvents();
    EXPECT_EQ(g->KeyValue().AsInteger(), 20);

    // With a special row, a key not in the list chooses it.
    g->SpecRow()->SetCellsText("(нет);");
    g->SpecRow()->SetVisible(true);
    g->SetKeyValue(Variant(77));
    EXPECT_TRUE(g->SpecRow()->Selected());
    EXPECT_EQ(g->SelectedItem(), "(нет)");
    // Keys and the special row: Up and Home reach it from the list's
    // beginning and stay on it; Down and Page Down leave it for the first
    // record; End goes to the last, Home from there to the first.
    struct TKeyStep {
        Word Key;
        int Key2;  // the key value afterwards; 0 for the special row
    };
    const TKeyStep steps[] = {{VK_DOWN, 10}, {VK_UP, 0}, {VK_UP, 0}, {VK_NEXT, 10}, {VK_HOME, 0},
                              {VK_HOME, 0}, {VK_END, 90}, {VK_HOME, 10}, {VK_DOWN, 20}, {VK_UP, 10},
                              {VK_UP, 0}};
    for (const TKeyStep& s : steps) {
        SCOPED_TRACE(s.Key);
        PressKey(s.Key);
        EXPECT_EQ(g->SpecRow()->Selected(), s.Key2 == 0);
        if (s.Key2 != 0) {
            EXPECT_EQ(g->KeyValue().AsInteger(), s.Key2);
        } else {
            EXPECT_TRUE(g->KeyValue().IsNull());
        }
        EXPECT_EQ(List->FieldByName("code")->AsInteger(), s.Key2 == 0 ? 10 : s.Key2);
    }
    // A key the list lacks, while the special row is not chosen for it:
    // the list stands at its beginning, and Home goes up to the special row.
    g->SpecRow()->SetShowIfNotInKeyList(false);
    g->SetKeyValue(Variant(55));
    EXPECT_FALSE(g->SpecRow()->Selected());
    PressKey(VK_HOME);
    EXPECT_TRUE(g->SpecRow()->Selected());
    EXPECT_EQ(g->SelectedItem(), "(нет)");
    EXPECT_EQ(g->VisibleDataRowsCount(), 4);  // the special row comes on top
    // A list field the list lacks is named in the error.
    try {
        g->SetListField("name;nothing");
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& x) {
        EXPECT_EQ(x.Message(), "Field 'name;nothing' not found");
    }
}

TEST_F(TLookupTest, LookupGridWritesTheKeyIntoItsMasterField) {
    MakeLookupData(5);
    TDataSource* master = MakeMasterForm();
    auto* g = MasterGrid(master, "ref");  // a lookup field: the list, key and text come from it
    Form->Show();
    ProcessEvents();
    ASSERT_TRUE(g->LookupMode());
    ASSERT_TRUE(g->ListActive());
    EXPECT_EQ(g->KeyValue().AsInteger(), 10);
    EXPECT_EQ(g->SelectedItem(), "Альфа");
    g->SetFocus();
    ProcessEvents();
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 30);
    EXPECT_EQ(g->SelectedItem(), "Браво");
    // The master moving on brings its own key.
    Data->Post();
    Data->Next();
    EXPECT_EQ(g->KeyValue().AsInteger(), 20);
    // The lookup field decides the list: it cannot be set by hand.
    EXPECT_THROW(g->SetKeyField("name"), EDatabaseError);
}

TEST_F(TLookupTest, AListThatFollowsTheMasterIsRefused) {
    // The list of measures is a detail of the archive rows, directly or
    // through another data set that is one.
    MakeLookupData(5);
    TDataSource* master = MakeMasterForm();
    auto* middle = new TMemDataSet(Form);
    middle->FieldDefs()->Add("id", ftInteger);
    middle->Open();
    auto* middleSource = new TDataSource(Form);
    middleSource->SetDataSet(middle);
    auto* listSource = new TDataSource(Form);
    listSource->SetDataSet(List.get());
    for (TDataSource* up : {master, middleSource}) {
        middle->SetMasterSource(up == master ? nullptr : master);
        List->SetMasterSource(up);
        auto* g = MasterGrid(master, "ref_code");
        g->SetKeyField("code");
        g->SetListField("name");
        try {
            g->SetListSource(listSource);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& x) {
            EXPECT_EQ(x.Message(), "Circular datalinks are not allowed");
        }
        EXPECT_FALSE(g->ListActive());
        delete g;
    }
    // A list apart from the master is taken.
    List->SetMasterSource(nullptr);
    middle->SetMasterSource(master);
    auto* g = MasterGrid(master, "ref_code");
    g->SetKeyField("code");
    g->SetListField("name");
    g->SetListSource(listSource);
    EXPECT_TRUE(g->ListActive());
    EXPECT_EQ(g->SelectedItem(), "Альфа");
}

TEST_F(TLookupTest, TheScrollBarScrollsTheListAndKeepsTheChoice) {
    auto* g = MakeListGrid(9, "name", 200);
    g->SetRowCount(4);
    Form->Show();
    ProcessEvents();
    g->SetKeyValue(Variant(10));
    ProcessEvents();
    QScrollBar* bar = g->ScrollBarWidget(SB_VERT);
    ASSERT_TRUE(bar && bar->isVisible());
    // The records 0 .. 8 in pages of 4: the bar's range and place.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(bar->value(), 0);
    const auto firstShown = [&] {
        String name;
        if (g->EnterInstantReadRow(0)) {
            name = List->FieldByName("name")->AsString();
            g->LeaveInstantReadRow();
        }
        return name.toStdString();
    };
    const auto clickBar = [&](int FromBottom) {
        const QPoint p = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - FromBottom));
        ASSERT_TRUE(ClickScreen(TPoint(p.x(), p.y())));
        ProcessEvents();
    };
    ASSERT_EQ(firstShown(), "Альфа");
    // The lower arrow: the rows move one record on.
    clickBar(3);
    EXPECT_EQ(firstShown(), "Бета");
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(g->KeyValue().AsInteger(), 10);  // the choice stays
    EXPECT_EQ(g->SelectedItem(), "Альфа");
    // Below the thumb: a page on.
    clickBar(bar->width() + 3);
    EXPECT_EQ(firstShown(), "Дельта");
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(g->KeyValue().AsInteger(), 10);
    // The upper arrow: one record back.
    const QPoint top = bar->mapToGlobal(QPoint(bar->width() / 2, 3));
    ASSERT_TRUE(ClickScreen(TPoint(top.x(), top.y())));
    ProcessEvents();
    EXPECT_EQ(firstShown(), "Гамма");
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(g->KeyValue().AsInteger(), 10);
}

TEST_F(TLookupTest, OnlyTheTitlesShowTheSizingCursorNotTheSpecialRow) {
    auto* g = MakeListGrid(9, "name;nom", 250);
    g->SetShowTitles(true);
    g->SetLookupOptions(g->LookupOptions() + TDBLookupGridLxOptions{dlgColumnResizeLx});
    g->SpecRow()->SetCellsText("(нет);");
    g->SpecRow()->SetVisible(true);
    Form->Show();
    ProcessEvents();
    const TRect title = g->CellBoundsRect(g->IndicatorOffset(), 0);
    const TRect specRow = g->CellBoundsRect(g->IndicatorOffset(), g->TopDataOffset() - 1);
    ASSERT_GT(specRow.Top, title.Top);
    MouseMove(g, TPoint(title.Right - 1, (title.Top + title.Bottom) / 2));
    EXPECT_EQ(g->Cursor(), crHSplit);
    MouseMove(g, TPoint(specRow.Right - 1, (specRow.Top + specRow.Bottom) / 2));
    EXPECT_EQ(g->Cursor(), crDefault);
}

TEST_F(TLookupTest, TypeAheadPicksByTheBeginningAndAPauseStartsAnew) {
    std::uint64_t now = 100000;
    Clock::SetTickSource([&] { return now; });
    auto* g = MakeListGrid(9, "name", 200);
    Form->Show();
    ProcessEvents();
    const struct {
        char16_t Key;
        std::uint64_t Pause;
        int Code;
        const char* Search;
    } steps[] = {
        {u'б', 0, 20, "б"},        // "Бета", any case
        {u'Р', 100, 30, "бР"},     // "Браво"
        {u'я', 100, 30, "бР"},     // matches nothing: no change
        {u'д', 2100, 50, "д"},     // after a pause: a new search, "Дельта"
        {u'З', 500, 70, "дЗ"},     // "Дзета"
    };
    for (const auto& s : steps) {
        now += s.Pause;
        g->ProcessSearchKey(QChar(s.Key));
        EXPECT_EQ(g->KeyValue().AsInteger(), s.Code) << QString(QChar(s.Key)).toStdString();
        EXPECT_EQ(g->SearchText(), QString::fromUtf8(s.Search));
    }
    g->ProcessSearchKey(QChar(VK_BACK));
    EXPECT_EQ(g->SearchText(), "");
}

TEST_F(TLookupTest, DefaultColumnsMovedReorderTheListFields) {
    auto* g = MakeListGrid(3, "code;name;nom", 250);
    g->SpecRow()->SetCellsText("a;b;c");
    Form->Show();
    ProcessEvents();
    ASSERT_EQ(g->Columns()->Count(), 3);
    g->Columns()->GetColumn(1)->SetIndex(0);
    EXPECT_EQ(g->ListField(), "name;code;nom");
    EXPECT_EQ(g->SpecRow()->CellsText(), "b;a;c");
    EXPECT_EQ(g->ListFieldIndex(), 1);  // still the field "code"
    ASSERT_EQ(g->Columns()->Count(), 3);
    EXPECT_EQ(g->Columns()->GetColumn(0)->FieldName(), "name");
    // A column's special-row cell follows the special row until it is given its own.
    auto* col = static_cast<TDBLookupGridColumnLx*>(g->Columns()->GetColumn(0));
    EXPECT_EQ(col->SpecCell()->Text(), "b");
    g->SpecRow()->SetColor(clYellow);
    EXPECT_EQ(col->SpecCell()->Color(), clYellow);
    col->SpecCell()->Font();  // reading the default does not make it its own
    EXPECT_FALSE(col->SpecCell()->FontAssigned());
    // A value equal to the cell's own one (at first white and no text) is
    // no setting of its own.
    col->SpecCell()->SetColor(clWindow);
    col->SpecCell()->SetText(String());
    EXPECT_FALSE(col->SpecCell()->ColorAssigned());
    EXPECT_FALSE(col->SpecCell()->TextAssigned());
    EXPECT_EQ(col->SpecCell()->Color(), clYellow);
    EXPECT_EQ(col->SpecCell()->Text(), "b");
    col->SpecCell()->SetColor(clAqua);
    g->SpecRow()->SetColor(clLime);
    EXPECT_EQ(col->SpecCell()->Color(), clAqua);
    col->SpecCell()->SetText("x");
    EXPECT_TRUE(col->SpecCell()->TextAssigned());
    g->SpecRow()->SetCellsText("p;q;r");
    EXPECT_EQ(col->SpecCell()->Text(), "x");
}

TEST_F(TLookupTest, AColumnsSpecialCellKeepsWhatWasSetWhenStreamed) {
    auto* g = MakeListGrid(3, "code;name", 250);
    for (const char* f : {"code", "name"}) g->Columns()->Add()->SetFieldName(f);
    auto* own = static_cast<TDBLookupGridColumnLx*>(g->Columns()->GetColumn(0));
    own->SpecCell()->SetText("нет");
    own->SpecCell()->SetColor(clYellow);
    auto* bold = static_cast<TDBLookupGridColumnLx*>(g->Columns()->GetColumn(1));
    bold->SpecCell()->Font()->SetStyle(TFontStyles{fsBold});
    TMemoryStream s;
    WritePersistent(&s, g);
    EXPECT_EQ(s.ToByteArray().count("SpecCell"), 2);

    auto* copy = new TDBLookupGridLx(Form);
    s.SetPosition(0);
    ReadPersistent(&s, copy);
    ASSERT_EQ(copy->Columns()->Count(), 2);
    auto* a = static_cast<TDBLookupGridColumnLx*>(copy->Columns()->GetColumn(0));
    EXPECT_TRUE(a->SpecCell()->TextAssigned());
    EXPECT_EQ(a->SpecCell()->Text(), "нет");
    EXPECT_TRUE(a->SpecCell()->ColorAssigned());
    EXPECT_EQ(a->SpecCell()->Color(), clYellow);
    EXPECT_FALSE(a->SpecCell()->FontAssigned()) << "the default font is not stored";
    auto* b = static_cast<TDBLookupGridColumnLx*>(copy->Columns()->GetColumn(1));
    EXPECT_TRUE(b->SpecCell()->FontAssigned());
    EXPECT_TRUE(b->SpecCell()->Font()->Style().Contains(fsBold));
    EXPECT_FALSE(b->SpecCell()->TextAssigned());
    EXPECT_FALSE(b->SpecCell()->ColorAssigned());

    // Nothing set: nothing of the special cells is written.
    auto* plain = new TDBLookupGridLx(Form);
    plain->Columns()->Add()->SetFieldName("code");
    TMemoryStream none;
    WritePersistent(&none, plain);
    EXPECT_FALSE(none.ToByteArray().contains("SpecCell"));
}

TEST_F(TLookupTest, BadListsShowWhatTheyCanAndLoseNothing) {
    // Empty: the list opens with one empty row; Enter keeps the key.
    TColumnLx* c = MakeLookupGrid(0);
    ASSERT_TRUE(c);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->RowCount(), c->DropDownRows());
    EXPECT_TRUE(list->Handle()->isVisible());
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    ProcessEvents();
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 10);
    delete Form;
    Form = nullptr;
    delete Data;
    Data = nullptr;

    // Closed: the cell has no list to drop; typing completes nothing.
    MakeLookupData(3);
    List->Close();
    MakeGrid();
    c = Grid->FindFieldColumn("ref");
    auto* e = OpenEditor(c);
    ASSERT_TRUE(e);
    EXPECT_EQ(GetColumnEditStyle(c), esSimple);
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 10);
    delete Form;
    Form = nullptr;
    delete Data;
    Data = nullptr;

    // The column lists from a source whose data lack the key field: the
    // names still show, no record is chosen, typing completes nothing and
    // the key stays.
    MakeLookupData(3);
    TMemDataSet names(nullptr);
    names.FieldDefs()->Add("name", ftWideString, 20);
    names.Open();
    for (const char* n : {"Бета", "Браво"}) {
        names.Append();
        names.FieldByName("name")->SetAsString(QString::fromUtf8(n));
        names.Post();
    }
    MakeGrid();
    auto* namesSource = new TDataSource(Form);
    namesSource->SetDataSet(&names);
    c = Grid->FindFieldColumn("ref");
    c->DropDownBox()->SetListSource(namesSource);
    e = OpenEditor(c);
    ASSERT_TRUE(e);
    e->SelectAll();
    TypeText("Б");
    ProcessEvents();
    EXPECT_EQ(e->Text(), "Альфа");
    e->SelectAll();
    PressKey(VK_DOWN, {ssAlt});
    ProcessEvents();
    list = dynamic_cast<TPopupDataGridLx*>(e->ActiveList());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->Handle()->isVisible());
    EXPECT_FALSE(list->ListActive());
    EXPECT_EQ(list->Columns()->Count(), 1);
    EXPECT_EQ(list->SelectedItem(), "");
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(e->Text(), "Альфа");
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 10);
    delete Form;  // the grid goes before the names
    Form = nullptr;
}

TEST_F(TLookupTest, AListSizedByItsGripKeepsItsSizeInTheColumn) {
    TColumnLx* c = MakeLookupGrid(9);
    ASSERT_TRUE(c);
    c->SetDropDownRows(3);
    c->SetDropDownSizing(true);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    TSizeGripLx* grip = list->SizeGrip();
    ASSERT_TRUE(grip->Visible());
    EXPECT_EQ(list->RowCount(), 3);
    // Two rows and a little more downwards, forty pixels to the right.
    const int pitch = list->DefaultRowHeight() + list->GridLineWidth();
    const TPoint from = grip->ClientToScreen(TPoint(grip->Width() / 2, grip->Height() / 2));
    const TPoint to(from.X + 40, from.Y + 2 * pitch + 3);
    auto at = [grip](TPoint Screen) {
        const TPoint p = grip->ScreenToClient(Screen);
        return MakeLParam(Word(p.X), Word(p.Y));
    };
    grip->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at(from));
    grip->Perform(WM_MOUSEMOVE, MK_LBUTTON, at(to));
    grip->Perform(WM_LBUTTONUP, 0, at(to));
    ProcessEvents();
    EXPECT_EQ(list->RowCount(), 5);  // whole rows only
    const int width = list->Width();
    EXPECT_GT(width, Grid->CellEditor()->Width());
    PressKey(VK_RETURN);
    ProcessEvents();
    EXPECT_EQ(c->DropDownRows(), 5);
    EXPECT_EQ(c->DropDownWidth(), width);
    // Opened untouched, the list leaves the column's sizes alone.
    list = OpenList(c);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->RowCount(), 5);
    EXPECT_EQ(list->Width(), width);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(c->DropDownWidth(), width);
}

// The column keeps the size the open list took, whether a person dragged
// its grip or the list was sized otherwise; a list opened and closed
// untouched leaves the column's sizes as they were.
TEST_F(TLookupTest, TheColumnKeepsAnySizeTheOpenListTook) {
    TColumnLx* c = MakeLookupGrid(9);
    ASSERT_TRUE(c);
    c->SetDropDownRows(3);
    c->SetDropDownSizing(true);
    const int firstWidth = c->DropDownWidth();
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(c->DropDownRows(), 3);
    EXPECT_EQ(c->DropDownWidth(), firstWidth);

    list = OpenList(c);
    ASSERT_TRUE(list);
    TSizeGripLx* grip = list->SizeGrip();
    ASSERT_TRUE(grip->Visible());
    const int pitch = list->DefaultRowHeight() + list->GridLineWidth();
    // Inside the grip's triangle, near its corner.
    const TPoint from = grip->ClientToScreen(TPoint(grip->Width() - 4, grip->Height() - 4));
    const TPoint to(from.X + 40, from.Y + 2 * pitch + 3);
    ASSERT_EQ(WindowAtScreen(from), list->Handle()) << "the grip is seen at its place";
    ASSERT_TRUE(PressScreen(from));
    DragScreen(TPoint(from.X + 20, from.Y + pitch));
    DragScreen(to);
    ReleaseScreen(to);
    ProcessEvents();
    EXPECT_EQ(list->RowCount(), 5);
    const int width = list->Width();
    EXPECT_GT(width, Grid->CellEditor()->Width());
    PressKey(VK_RETURN);
    EXPECT_EQ(c->DropDownRows(), 5);
    EXPECT_EQ(c->DropDownWidth(), width);

    // Narrowed while open by other means than the grip.
    list = OpenList(c);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Width(), width);
    list->SetWidth(width - 30);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(c->DropDownWidth(), width - 30);
    EXPECT_EQ(c->DropDownRows(), 5);
}

TEST_F(TLookupTest, ADropDownBoxReachesItsColumnsOwnListGrid) {
    TColumnLx* c = MakeLookupGrid(3);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->HasDropDownListGrid());
    TCollection* cols = c->DropDownBox()->Columns();
    ASSERT_TRUE(cols);
    EXPECT_TRUE(c->HasDropDownListGrid());
    EXPECT_EQ(c->DropDownBox()->Columns(), cols);  // made once
    EXPECT_EQ(c->DropDownListGrid()->Name(), "DataList");
    EXPECT_EQ(c->DropDownListGrid()->Owner(), nullptr);
    // The column's special row reaches a list that exists.
    c->DropDownSpecRow()->SetCellsText("(нет)");
    c->DropDownSpecRow()->SetVisible(true);
    auto* list = dynamic_cast<TPopupDataGridLx*>(c->DropDownListGrid());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->SpecRow()->Visible());
    EXPECT_EQ(list->SpecRow()->CellsText(), "(нет)");
}

TEST_F(TLookupTest, DropDownListKeepsAScrollBarArrowOfSize) {
    auto* g = new TPopupDataGridLx(nullptr);
    g->SetBounds(10, 10, 1, 1);
    EXPECT_GE(g->Width(), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_GE(g->Height(), GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_FALSE(g->CanFocus());
    delete g;
}

TEST_F(TLookupTest, AListOpenedAboveItsCellKeepsItsGripInTheFarCorner) {
    TColumnLx* c = MakeLookupGrid(9);
    ASSERT_TRUE(c);
    c->SetDropDownRows(5);
    c->SetDropDownSizing(true);
    // The cell near the bottom of the work area: the list has room only above.
    const TRect work = Screen->MonitorFromRect(TRect(50, 50, 51, 51)).WorkareaRect;
    Form->SetBounds(50, work.Bottom - 70, Form->Width(), Form->Height());
    ProcessEvents();
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    TSizeGripLx* grip = list->SizeGrip();
    ASSERT_TRUE(grip->Visible());
    auto gripAt = [&](bool Above) {
        const TRect cell = ScreenRectOfWidget(Grid->CellEditor()->Handle());
        const TRect l = ScreenRectOfWidget(list->Handle());
        const TRect g = ScreenRectOfWidget(grip->Handle());
        if (Above) {
            EXPECT_LE(l.Bottom, cell.Top);
            EXPECT_EQ(grip->Position(), sgpTopRight);
            EXPECT_LE(g.Top - l.Top, 2);
        } else {
            EXPECT_GE(l.Top, cell.Bottom);
            EXPECT_EQ(grip->Position(), sgpBottomRight);
            EXPECT_LE(l.Bottom - g.Bottom, 2);
        }
        // Right in the client area, beside the scroll bar.
        EXPECT_EQ(grip->Left() + grip->Width(), list->ClientWidth());
        EXPECT_GE(g.Right, l.Left + list->ClientWidth() - 2);
    };
    gripAt(true);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) {
        const TRect l = ScreenRectOfWidget(list->Handle());
        TestHooks::GrabScreen(TRect(l.Left - 10, l.Top - 10, l.Right + 40, work.Bottom))
            .save(folder + QStringLiteral("/lookup_list_above.png"));
    }
    PressKey(VK_ESCAPE);
    ProcessEvents();
    // Opened under a cell again, the grip goes back down.
    Form->SetBounds(50, 50, Form->Width(), Form->Height());
    ProcessEvents();
    list = OpenList(c);
    ASSERT_TRUE(list);
    gripAt(false);
    PressKey(VK_ESCAPE);
}

// A lookup column's list reads the way its grid reads from its first
// showing on: read from the right, its scroll bar stands at the left and its
// names end at its right edge; from the left the other way round. The grid
// reads so before the list is made, or turns so while it exists.
TEST_F(TLookupTest, TheListReadsAsItsGrid) {
    struct TLocaleBack {
        bool Was = SysLocaleMiddleEast();
        ~TLocaleBack() { SetSysLocaleMiddleEast(Was); }
    } localeBack;
    SetSysLocaleMiddleEast(true);
    for (const bool startRtl : {false, true}) {
        TColumnLx* c = MakeLookupGrid(9);
        ASSERT_TRUE(c);
        c->SetDropDownRows(5);
        c->SetWidth(150);
        for (const bool rtl : {startRtl, !startRtl}) {
            SCOPED_TRACE(std::string(startRtl ? "made right to left, " : "made left to right, ") +
                         (rtl ? "read from the right" : "read from the left"));
            Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
            ProcessEvents();
            ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
            // The cell clicked where it shows, its editor opened by F2 and
            // its list by Alt+Down.
            const TRect r = Grid->CellBoundsRect(Grid->DataToGridColumn(c->Index()), Grid->TopDataOffset());
            ASSERT_TRUE(ClickScreen(Grid->ClientToScreen(Centre(r))));
            ProcessEvents();
            ASSERT_EQ(Grid->SelectedField(), c->Field());
            if (!Grid->EditorMode()) PressKey(VK_F2);
            PressKey(VK_DOWN, {ssAlt});
            ProcessEvents();
            auto* e = Grid->CellEditor();
            ASSERT_TRUE(e && e->ListVisible());
            auto* list = dynamic_cast<TPopupDataGridLx*>(e->ActiveList());
            ASSERT_TRUE(list);
            ExpectListReads(list, rtl, true, 2);
            const String folder = SnapshotFolder();
            if (!folder.isEmpty() && rtl && rtl == startRtl) SaveDropDownScreen(Grid, list, "lookup_list_right_to_left");
            PressKey(VK_ESCAPE);
            PressKey(VK_ESCAPE);
            ProcessEvents();
            EXPECT_FALSE(e->ListVisible());
        }
        TearDown();
    }
}

// The dropped list stands out from the window under it: a raised edge
// around it with 3-D look, a thin dark frame without.
TEST_F(TLookupTest, DroppedListHasARaisedEdge) {
    TColumnLx* c = MakeLookupGrid(9);
    ASSERT_TRUE(c);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->BorderWidth(), 1);
    auto edge = [&](TPoint At) {
        const TRect r = ScreenRectOfWidget(list->Handle());
        const QImage img = TestHooks::GrabScreen(r);
        const QRgb p = img.pixel(At.X < 0 ? img.width() + At.X : At.X, At.Y < 0 ? img.height() + At.Y : At.Y);
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    };
    SaveDropDownScreen(Grid, list, "lookup_dropped_edge");
    EXPECT_EQ(edge(TPoint(3, 0)), TColor(ColorToRGB(cl3DLight)));
    EXPECT_EQ(edge(TPoint(0, 3)), TColor(ColorToRGB(cl3DLight)));
    EXPECT_EQ(edge(TPoint(3, -1)), TColor(ColorToRGB(cl3DDkShadow)));
    EXPECT_EQ(edge(TPoint(-1, 3)), TColor(ColorToRGB(cl3DDkShadow)));
    list->SetCtl3D(false);
    ProcessEvents();
    EXPECT_EQ(list->BorderWidth(), 0);
    ASSERT_TRUE(list->Handle()->isVisible());
    EXPECT_EQ(edge(TPoint(3, 0)), TColor(ColorToRGB(clWindowFrame)));
    EXPECT_EQ(edge(TPoint(3, -1)), TColor(ColorToRGB(clWindowFrame)));
}

// A long list kept in a memory table: the dropped list shows the record of
// the cell's key in its middle, with its neighbours on both sides.
TEST_F(TLookupTest, AMemoryTableListShowsTheChosenRecordInItsMiddle) {
    std::vector<std::pair<int, int>> codes;
    std::vector<String> names;
    for (int i = 1; i <= 40; ++i) {
        codes.push_back({10 * i, 0});
        names.push_back(QStringLiteral("Мера %1").arg(i));
    }
    MakeLookupDataOver(MakeMeasureTable(false, codes, names));
    FirstRowRefersTo(300);  // the 30th measure
    MakeGrid();
    TColumnLx* c = Grid->FindFieldColumn("ref");
    ASSERT_TRUE(c);
    c->SetDropDownRows(7);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->HasIntMemTable());
    EXPECT_EQ(list->KeyValue().AsInteger(), 300);
    EXPECT_EQ(list->VisibleDataRowsCount(), 7);
    // Seven rows: the 27th to the 33rd measure, the 30th highlighted in the
    // fourth.
    EXPECT_EQ(list->TopRow() - list->TopDataOffset(), 26);
    const QImage shot = list->Handle()->grab().toImage();
    const TColorRef hl = ColorToRGB(clHighlight);
    auto highlighted = [&](int Row) {
        // Right of the text, in the window's own pixels (past its border).
        const TPoint p = list->ScreenToClient(ShownRowPoint(list, Row, 70));
        const QPoint origin = list->Handle()->mapFromGlobal(QPoint(list->ClientOrigin().X, list->ClientOrigin().Y));
        const QRgb px = shot.pixel(p.X + origin.x(), p.Y + origin.y());
        return qRed(px) == int(hl & 0xFF) && qGreen(px) == int((hl >> 8) & 0xFF) && qBlue(px) == int((hl >> 16) & 0xFF);
    };
    for (int row = 0; row < 7; ++row) EXPECT_EQ(highlighted(row), row == 3) << row;
    // Down goes on from the chosen record; the rows stay.
    auto* e = Grid->CellEditor();
    PressKey(VK_DOWN);
    EXPECT_EQ(e->Text(), QStringLiteral("Мера 31"));
    EXPECT_EQ(list->TopRow() - list->TopDataOffset(), 26);
    // A click on the sixth row picks the 32nd measure.
    ASSERT_TRUE(ClickScreen(ShownRowPoint(list, 5)));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), QStringLiteral("Мера 32"));
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 320);
}

// A list kept as a tree. In a dropped list, which never takes the focus, a
// press on a node's button picks nothing and leaves the list open; a
// lookup grid of its own opens the node under the button.
TEST_F(TLookupTest, ANodeButtonOfATreeListPicksNothing) {
    MakeLookupDataOver(MakeMeasureTable(true, {{1, 0}, {2, 1}, {3, 1}, {6, 0}},
                                        {QStringLiteral("Измерения"), QStringLiteral("Мера 1"),
                                         QStringLiteral("Мера 2"), QStringLiteral("Поверка")}));
    FirstRowRefersTo(6);
    MakeGrid();
    TColumnLx* c = Grid->FindFieldColumn("ref");
    ASSERT_TRUE(c);
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->IsMemTableTreeMode());
    auto* e = Grid->CellEditor();
    auto shownRows = [](TDBLookupGridLx* L) {
        return static_cast<TCustomGridLx*>(L)->RowCount() - L->TopDataOffset();
    };
    EXPECT_EQ(shownRows(list), 2);  // the two roots
    EXPECT_EQ(e->Text(), QStringLiteral("Поверка"));
    ASSERT_TRUE(ClickScreen(ShownRowPoint(list, 0, 9)));  // the first root's button
    ProcessEvents();
    EXPECT_TRUE(e->ListVisible());
    EXPECT_TRUE(list->Handle()->isVisible());
    EXPECT_EQ(list->KeyValue().AsInteger(), 6);
    EXPECT_EQ(e->Text(), QStringLiteral("Поверка"));
    // A click on the first root's name picks it.
    ASSERT_TRUE(ClickScreen(ShownRowPoint(list, 0, 60)));
    ProcessEvents();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->Text(), QStringLiteral("Измерения"));
    PressKey(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("ref_code")->AsInteger(), 1);

    // A lookup grid on a form of its own over the same list.
    auto own = std::make_unique<TForm>(nullptr);
    own->SetBounds(560, 320, 300, 300);  // clear of the grid's window
    auto* src = new TDataSource(own.get());
    src->SetDataSet(List.get());
    auto* g = new TDBLookupGridLx(own.get());
    g->SetParent(own.get());
    g->SetBounds(0, 0, 200, 100);
    g->SetKeyField("code");
    g->SetListField("name");
    g->SetListSource(src);
    g->SetKeyValue(Variant(6));
    own->Show();
    ProcessEvents();
    ASSERT_TRUE(g->IsMemTableTreeMode());
    const int before = shownRows(g);
    ASSERT_TRUE(ClickScreen(ShownRowPoint(g, 0, 9)));
    ProcessEvents();
    EXPECT_EQ(shownRows(g), before + 2) << "the root's two measures show under it";
    EXPECT_EQ(g->KeyValue().AsInteger(), 6);
    ASSERT_TRUE(ClickScreen(ShownRowPoint(g, 2, 60)));
    ProcessEvents();
    EXPECT_EQ(g->KeyValue().AsInteger(), 3);
    EXPECT_EQ(g->SelectedItem(), QStringLiteral("Мера 2"));
}

// The drop-down box's options are the list's own: changed while the list is
// open, the list shows the change at once; read back, they are what the
// list has.
TEST_F(TLookupTest, DropDownBoxOptionsReachAnOpenList) {
    TColumnLx* c = MakeLookupGrid(4);
    ASSERT_TRUE(c);
    c->SetLookupDisplayFields("name;nom");
    TPopupDataGridLx* list = OpenList(c);
    ASSERT_TRUE(list);
    // The line between the list's two columns, on a row that is not the
    // chosen one (its highlight would cover it); the widget's picture
    // starts at the list's frame.
    const int frame = (list->Width() - list->ClientWidth()) / 2;
    const TRect r = list->CellBoundsRect(list->IndicatorOffset(), list->TopDataOffset() + 1);
    auto lineAt = [&] {
        ProcessEvents();
        const QImage img = list->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return QColor(img.pixel(frame + r.Right, frame + (r.Top + r.Bottom) / 2));
    };
    const QColor withLines = lineAt();
    EXPECT_NE(withLines, QColor(Qt::white)) << "the column line shows";
    EXPECT_TRUE(list->Options().Contains(dgColLines));
    c->DropDownBox()->SetOptions(TDBLookupGridLxOptions{dlgRowLinesLx});
    EXPECT_TRUE(Grid->CellEditor()->ListVisible());
    EXPECT_FALSE(list->Options().Contains(dgColLines));
    EXPECT_TRUE(list->Options().Contains(dgRowLines));
    EXPECT_NE(lineAt(), withLines) << "the column line must go from the open list";
    EXPECT_EQ(c->DropDownBox()->Options(), TDBLookupGridLxOptions{dlgRowLinesLx});
    PressKey(VK_ESCAPE);
    // Opened again, the list keeps them.
    list = OpenList(c);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->Options().Contains(dgColLines));
    PressKey(VK_ESCAPE);
}

// Tab passes over a lookup column whose key cannot be written, and stops on
// it again once its key can.
TEST_F(TLookupTest, TabPassesALookupColumnWhoseKeyIsReadOnly) {
    TColumnLx* c = MakeLookupGrid(3);
    ASSERT_TRUE(c);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgTabs});
    Grid->SetFocus();
    struct TCase {
        bool KeyReadOnly;
        int Column, Record;  // where Tab from the first column lands
    };
    for (const TCase& k : {TCase{true, 0, 2}, TCase{false, 1, 1}}) {
        Data->First();
        Data->FieldByName("ref_code")->SetReadOnly(k.KeyReadOnly);
        Grid->SetSelectedIndex(0);
        ProcessEvents();
        PressKey(VK_TAB);
        ProcessEvents();
        EXPECT_EQ(Grid->SelectedIndex(), k.Column) << "key read-only: " << k.KeyReadOnly;
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), k.Record) << "key read-only: " << k.KeyReadOnly;
    }
    // The lookup column itself is reached by Tab from its key column.
    Data->First();
    Grid->SetSelectedIndex(1);
    PressKey(VK_TAB);
    EXPECT_EQ(Grid->SelectedIndex(), c->Index());
}
