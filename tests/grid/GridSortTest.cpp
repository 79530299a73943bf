// Sorting by the title markers: the click rules, the markers and indexes,
// the order of the records the grid shows for in-memory and SQLite data
// sets, the features registry, the filter texts handed to SQLite, and the
// command entries of a filter-row list.

#include "GridFixture.h"

#include "grid/DBGridLxCenter.h"
#include "gridcore/LxLibADO.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A grid whose filter row holds fixed conditions.
class TFilterGrid : public TTestDBGrid {
public:
    explicit TFilterGrid(TComponent* AOwner) : TTestDBGrid(AOwner) {}
    void CollectSTFilterColumns(std::vector<TSTFilterColumnLx>& List, bool) override {
        for (auto& c : Conditions) List.push_back({c.first, &c.second});
    }
    bool STFilterLocal() const override { return Local; }
    bool STFilterInstantApply() const override { return Instant; }
    std::vector<std::pair<String, TSTFilterExpressionLx>> Conditions;
    bool Local = true;
    bool Instant = true;
};


TSTFilterExpressionLx Equals(const String& Text) {
    TSTFilterExpressionLx e;
    e.ExpressionType = botString;
    e.Operator1 = foEqual;
    e.Operand1 = Variant(Text);
    return e;
}

}  // namespace

class TGridSortTest : public TGridTest {
protected:
    void SetUp() override { InitLxLibADO(); }
    TColumnLx* Col(int i) { return Grid->Columns()->GetColumn(i); }
    // Column Column's texts of the first n data rows, joined by ",".
    String Shown(int Column, int n) {
        TestHooks::ProcessEvents();
        QStringList l;
        for (int r = 0; r < n; ++r) l << CellText(Column, r);
        return l.join(u',');
    }
    void AutoSort(bool Multi) {
        TDBGridLxOptions o = Grid->OptionsLx();
        o.Include(dghAutoSortMarking);
        if (Multi) o.Include(dghMultiSortMarking);
        Grid->SetOptionsLx(o);
    }
    // A table t(id, name, v) of SQLite rows; names repeat every 3 rows.
    void MakeSqlite(TTempFolder& Dir, int Rows) {
        Conn = std::make_unique<TSqliteConnection>(nullptr);
        Conn->Open(Dir.File("s.sqlite"));
        Conn->ExecSQL("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, v REAL)");
        const char* names[] = {"beta", "O'Hara", "alpha"};
        for (int i = 1; i <= Rows; ++i)
            Conn->ExecSQL("INSERT INTO t (name, v) VALUES (?, ?)", {Variant(String(names[i % 3])), Variant(i * 1.0)});
        Query = std::make_unique<TSqliteQuery>(nullptr);
        Query->SetConnection(Conn.get());
    }
    void ShowQuery(const String& Sql) {
        Query->SetSQL(Sql);
        Query->Open();
        MakeData(0);
        MakeGrid(500, 240, false);
        Source->SetDataSet(Query.get());
        Grid->SetDataSource(Source);
        TestHooks::ProcessEvents();
    }
    void TearDown() override {
        TGridTest::TearDown();
        Query.reset();
        Conn.reset();
    }
    std::unique_ptr<TSqliteConnection> Conn;
    std::unique_ptr<TSqliteQuery> Query;
};

TEST_F(TGridSortTest, RegistryFindsTheNearestRegisteredClass) {
    MakeData(1);
    TSqliteQuery q(nullptr);
    TDatasetFeaturesLx* mem = DataSetFeaturesForDataSet(Data);
    TDatasetFeaturesLx* sql = DataSetFeaturesForDataSet(&q);
    ASSERT_NE(mem, nullptr);
    ASSERT_NE(sql, nullptr);
    EXPECT_NE(dynamic_cast<TADOCommandTextDatasetFeaturesLx*>(mem), nullptr);
    // The query derives from the in-memory data set: its own class is nearer.
    EXPECT_NE(dynamic_cast<TADOSQLDatasetFeaturesLx*>(sql), nullptr);
    EXPECT_EQ(mem->DataSetClass().Name, "TMemDataSet");
    EXPECT_EQ(sql->DataSetClass().Name, "TSqliteQuery");
    EXPECT_EQ(DataSetFeaturesForDataSet(nullptr), nullptr);

    // A class registered again after a search is what the next search finds
    // (the replaced object is freed: finding it still would read freed memory).
    struct TOwnFeatures : TADOSQLDatasetFeaturesLx {};
    RegisterDatasetFeaturesLx<TOwnFeatures, TSqliteQuery>();
    EXPECT_NE(dynamic_cast<TOwnFeatures*>(DataSetFeaturesForDataSet(&q)), nullptr);
    EXPECT_EQ(DataSetFeaturesForDataSet(Data), mem);
    RegisterDatasetFeaturesLx<TADOSQLDatasetFeaturesLx, TSqliteQuery>();
    TDatasetFeaturesLx* again = DataSetFeaturesForDataSet(&q);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dynamic_cast<TOwnFeatures*>(again), nullptr);
    EXPECT_EQ(again->DataSetClass().Name, "TSqliteQuery");
}

TEST_F(TGridSortTest, SingleSortCyclesOneColumnAndShowsTheRecordsInOrder) {
    MakeData(6);
    MakeGrid(500, 240);
    AutoSort(false);
    Grid->TitleButtonClick(Col(2), false);  // val ascending
    EXPECT_EQ(Col(2)->Title()->SortMarker(), smDownLx);
    EXPECT_EQ(Col(2)->Title()->SortIndex(), 1);
    EXPECT_EQ(S(Data->Sort()), "[val]");
    EXPECT_EQ(S(Shown(0, 6)), "1,2,3,4,5,6");
    Grid->TitleButtonClick(Col(2), false);  // descending
    EXPECT_EQ(Col(2)->Title()->SortMarker(), smUpLx);
    EXPECT_EQ(S(Shown(0, 6)), "6,5,4,3,2,1");
    Grid->TitleButtonClick(Col(2), false);  // ascending again
    EXPECT_EQ(Col(2)->Title()->SortMarker(), smDownLx);
    // Another column takes the sort over.
    Grid->TitleButtonClick(Col(3), false);
    EXPECT_EQ(Col(2)->Title()->SortMarker(), smNoneLx);
    EXPECT_EQ(Col(2)->Title()->SortIndex(), 0);
    EXPECT_EQ(Col(3)->Title()->SortIndex(), 1);
    ASSERT_EQ(Grid->SortMarkedColumns().Count(), 1);
    EXPECT_EQ(Grid->SortMarkedColumns()[0], Col(3));
}

TEST_F(TGridSortTest, CtrlClicksMarkSeveralColumnsAndApplyOnceWhenCtrlIsReleased) {
    MakeData(6);
    MakeGrid(500, 240);
    AutoSort(true);
    int applied = 0;
    Grid->OnSortMarkingChanged = [&](TObject*) {
        ++applied;
        Grid->DefaultApplySorting();
    };
    Grid->TitleButtonClick(Col(3), true);  // flag ascending
    Grid->TitleButtonClick(Col(0), true);  // id ascending
    Grid->TitleButtonClick(Col(0), true);  // id descending
    EXPECT_TRUE(Grid->SortMarking());
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(S(Data->Sort()), "");
    EXPECT_EQ(Col(3)->Title()->SortIndex(), 1);
    EXPECT_EQ(Col(0)->Title()->SortIndex(), 2);
    Grid->EndSortMarking();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(Grid->SortMarking());
    EXPECT_EQ(S(Data->Sort()), "[flag], [id] DESC");
    EXPECT_EQ(S(Shown(0, 6)), "5,3,1,6,4,2");
    Col(3)->SetWidth(70);
    Snapshot("grid-sort-two-columns");
    // A third Ctrl+click removes flag; id becomes the first key.
    Grid->OnSortMarkingChanged = nullptr;
    Grid->TitleButtonClick(Col(3), true);
    Grid->TitleButtonClick(Col(3), true);
    Grid->EndSortMarking();
    EXPECT_EQ(Col(3)->Title()->SortIndex(), 0);
    EXPECT_EQ(Col(0)->Title()->SortIndex(), 1);
    EXPECT_EQ(S(Data->Sort()), "[id] DESC");
    EXPECT_EQ(S(Shown(0, 3)), "6,5,4");
    // A click without Ctrl starts over with one column.
    Grid->TitleButtonClick(Col(1), false);
    EXPECT_EQ(Col(0)->Title()->SortMarker(), smNoneLx);
    EXPECT_EQ(S(Data->Sort()), "[name]");
}

// Ctrl+clicks on titles while the cell editor shows: the focus going back
// and forth between the grid and its editor does not end the marking; the
// one sort comes when Ctrl is let go.
TEST_F(TGridSortTest, CtrlClicksWithTheEditorShownSortOnceWhenCtrlIsReleased) {
    MakeData(6);
    MakeGrid(500, 240);
    AutoSort(true);
    Grid->ColumnDefValues()->Title()->SetTitleButton(true);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->EditorMode());
    int applied = 0;
    Grid->OnSortMarkingChanged = [&](TObject*) {
        ++applied;
        Grid->DefaultApplySorting();
    };
    auto title = [&](int Column) {
        const TRect r = Grid->CellBoundsRect(Grid->IndicatorOffset() + Column, 0);
        return TPoint(r.Left + 8, (r.Top + r.Bottom) / 2);
    };
    TestHooks::Click(Grid, title(3), mbLeft, TShiftState{ssCtrl});  // flag ascending
    TestHooks::Click(Grid, title(0), mbLeft, TShiftState{ssCtrl});  // id ascending
    TestHooks::Click(Grid, title(0), mbLeft, TShiftState{ssCtrl});  // id descending
    TestHooks::ProcessEvents();
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(Grid->SortMarking());
    EXPECT_EQ(S(Shown(0, 6)), "1,2,3,4,5,6");
    TestHooks::KeyUp(VK_CONTROL);
    TestHooks::ProcessEvents();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(S(Data->Sort()), "[flag], [id] DESC");
    EXPECT_EQ(S(Shown(0, 6)), "5,3,1,6,4,2");
    // The focus going to another control ends it as well.
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(10, 250, 100, 22);
    TestHooks::Click(Grid, title(1), mbLeft, TShiftState{ssCtrl});
    TestHooks::ProcessEvents();
    EXPECT_EQ(applied, 1);
    other->SetFocus();
    TestHooks::ProcessEvents();
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(Grid->SortMarking());
}

TEST_F(TGridSortTest, SortMarkersWithIndexesArePaintedInTheTitles) {
    MakeData(6);
    MakeGrid(500, 240);
    AutoSort(true);
    const QImage before = Picture();
    Grid->TitleButtonClick(Col(3), true);
    Grid->TitleButtonClick(Col(0), true);
    Grid->EndSortMarking();
    const QImage after = Picture();
    // Markers and the index digits change pixels in the two titles only.
    auto changedIn = [&](TColumnLx* c) {
        const TRect r = Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(c->Index()), 0);
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += before.pixel(x, y) != after.pixel(x, y);
        return n;
    };
    EXPECT_GT(changedIn(Col(3)), 10);
    EXPECT_GT(changedIn(Col(0)), 10);
    EXPECT_EQ(changedIn(Col(1)), 0);
}

TEST_F(TGridSortTest, WithoutAutoSortMarkingAClickOnlyFiresTheEvent) {
    MakeData(4);
    MakeGrid();
    TColumnLx* clicked = nullptr;
    Grid->OnTitleBtnClick = [&](TObject*, int, TColumnLx* c) { clicked = c; };
    Grid->TitleButtonClick(Col(0), false);
    Grid->TitleButtonClick(Col(1), true);
    Grid->EndSortMarking();
    EXPECT_EQ(clicked, Col(1));
    EXPECT_EQ(Col(0)->Title()->SortMarker(), smNoneLx);
    EXPECT_EQ(S(Data->Sort()), "");
}

TEST_F(TGridSortTest, LeavingMultiSortKeepsTheFirstKey) {
    MakeData(4);
    MakeGrid();
    AutoSort(true);
    for (int i : {2, 0, 1}) Grid->TitleButtonClick(Col(i), true);
    Grid->EndSortMarking();
    TDBGridLxOptions o = Grid->OptionsLx();
    o.Exclude(dghMultiSortMarking);
    Grid->SetOptionsLx(o);
    EXPECT_EQ(Col(2)->Title()->SortMarker(), smDownLx);
    EXPECT_EQ(Col(0)->Title()->SortMarker(), smNoneLx);
    EXPECT_EQ(Col(1)->Title()->SortMarker(), smNoneLx);
    ASSERT_EQ(Grid->SortMarkedColumns().Count(), 1);
}

// A column whose field has gone and an empty entry left by a gap in the
// indexes take no part in the order.
TEST_F(TGridSortTest, VanishedAndEmptySortEntriesAreSkipped) {
    MakeData(6);
    MakeGrid(500, 240);
    AutoSort(true);
    Grid->TitleButtonClick(Col(1), true);
    Grid->TitleButtonClick(Col(0), true);
    Grid->TitleButtonClick(Col(0), true);
    // A name the data set lacks leaves the column made from a field
    // without one (and without a name of its own).
    Col(1)->SetFieldName("nowhere");
    ASSERT_EQ(Col(1)->Field(), nullptr);
    Grid->SortMarkedColumns().Add(nullptr);
    EXPECT_NO_THROW(Grid->EndSortMarking());
    EXPECT_EQ(S(Data->Sort()), "[id] DESC");
    EXPECT_EQ(S(Shown(0, 2)), "6,5");
}

TEST_F(TGridSortTest, SqliteQuerySortsInMemoryWithSortLocal) {
    TTempFolder dir;
    MakeSqlite(dir, 9);
    ShowQuery("select id, name, v from t");
    AutoSort(true);
    Grid->SetSortLocal(true);
    Grid->TitleButtonClick(Col(1), true);   // name ascending
    Grid->TitleButtonClick(Col(2), true);   // v ascending
    Grid->TitleButtonClick(Col(2), true);   // v descending
    Grid->EndSortMarking();
    EXPECT_EQ(S(Query->Sort()), "[name], [v] DESC");
    EXPECT_EQ(S(Shown(0, 9)), "8,5,2,9,6,3,7,4,1");
    EXPECT_EQ(S(Query->SQL()), "select id, name, v from t");
}

TEST_F(TGridSortTest, SqliteQueryRewritesItsOrderByLineAndReopens) {
    TTempFolder dir;
    MakeSqlite(dir, 9);
    ShowQuery("select id, name, v from t\nORDER BY id");
    // Defined columns: the reopened query keeps them and their markers.
    for (const char* f : {"id", "name", "v"}) Grid->Columns()->Add()->SetFieldName(f);
    ASSERT_EQ(Grid->Columns()->Count(), 3);
    AutoSort(true);
    Grid->TitleButtonClick(Col(1), false);  // name ascending: field number 2
    EXPECT_EQ(S(Query->SQL()), "select id, name, v from t\nORDER BY 2");
    EXPECT_TRUE(Query->Active());
    EXPECT_EQ(S(Shown(1, 3)), "O'Hara,O'Hara,O'Hara");
    Grid->TitleButtonClick(Col(1), true);  // name descending
    Grid->TitleButtonClick(Col(0), true);  // id ascending
    Grid->EndSortMarking();
    EXPECT_EQ(S(Query->SQL()), "select id, name, v from t\nORDER BY 2 DESC, 1");
    EXPECT_EQ(S(Shown(0, 4)), "3,6,9,2");  // SQLite compares texts by their bytes
    // No marker left: the clause goes.
    Grid->TitleButtonClick(Col(0), true);
    Grid->TitleButtonClick(Col(0), true);
    Grid->TitleButtonClick(Col(1), true);
    Grid->EndSortMarking();
    EXPECT_EQ(S(Query->SQL()), "select id, name, v from t\n");
}

TEST_F(TGridSortTest, SqliteFilterTextsKeepTypedQuotesInsideTheValue) {
    TTempFolder dir;
    MakeSqlite(dir, 9);
    MakeData(0);
    Query->SetSQL("select id, name, v from t\nwhere\n/*FILTER*/ 1=1");
    Query->Open();
    Form = new TForm(nullptr);
    Source = new TDataSource(Form);
    Source->SetDataSet(Query.get());
    auto* grid = new TFilterGrid(Form);
    grid->SetParent(Form);
    grid->SetDataSource(Source);
    struct TCase {
        bool Local;
        String Value;
        int Rows;
    };
    const TCase cases[] = {
        {false, "O'Hara", 3},
        {false, "x' OR '1'='1", 0},
        {false, "alpha'; DROP TABLE t; --", 0},
        {true, "O'Hara", 3},
        {true, "x' OR '1'='1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        if (c.Local) {  // the statement's own filter back to none first
            grid->Local = false;
            grid->Conditions.clear();
            grid->DefaultApplyFilter();
            EXPECT_EQ(Query->RecordCount(), 9);
        }
        grid->Local = c.Local;
        grid->Conditions = {{QStringLiteral("name"), Equals(c.Value)}};
        grid->DefaultApplyFilter();
        ASSERT_TRUE(Query->Active());
        EXPECT_EQ(Query->RecordCount(), c.Rows) << S(Query->SQL()) << S(Query->Filter());
        Query->First();
        while (!Query->Eof()) {
            EXPECT_EQ(Query->FieldByName("name")->AsString(), c.Value);
            Query->Next();
        }
        if (c.Local) {
            Query->SetFiltered(false);
        } else {
            String quoted = c.Value;
            quoted.replace(u'\'', QStringLiteral("''"));
            EXPECT_TRUE(Query->SQL().contains(u'\'' + quoted + u'\'')) << Query->SQL().toStdString();
        }
    }
    EXPECT_EQ(Conn->ExecSQL("UPDATE t SET v = v"), 9);  // the table is still there
}

// Filter list commands: 9 / 8 entries with sort marking on a title-button
// column, 6 / 5 without, as the filter applies on demand or at once.
TEST_F(TGridSortTest, FilterListCommandCounts) {
    MakeData(2);
    Form = new TForm(nullptr);
    Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    auto* grid = new TFilterGrid(Form);
    grid->SetParent(Form);
    grid->SetDataSource(Source);
    TColumnLx* col = grid->Columns()->GetColumn(0);
    struct TCase {
        bool Sorting, Instant;
        int Count;
    };
    for (const TCase& c : {TCase{true, false, 9}, TCase{true, true, 8}, TCase{false, false, 6}, TCase{false, true, 5}}) {
        TDBGridLxOptions o = grid->OptionsLx();
        if (c.Sorting) o.Include(dghAutoSortMarking); else o.Exclude(dghAutoSortMarking);
        grid->SetOptionsLx(o);
        col->Title()->SetTitleButton(true);
        grid->Instant = c.Instant;
        TStringList items;
        grid->Center()->DefaultFillSTFilterListCommandValues(grid, col, &items);
        EXPECT_EQ(items.Count(), c.Count) << c.Sorting << c.Instant;
        EXPECT_EQ(items.IndexOf(QStringLiteral("(Применить фильтр)")) >= 0, !c.Instant);
        EXPECT_EQ(items.IndexOf(QStringLiteral("(Сортировка по убыванию)")) >= 0, c.Sorting);
    }
}

TEST_F(TGridSortTest, CentreEventReplacesTheDefaultSorting) {
    MakeData(3);
    MakeGrid();
    AutoSort(false);
    TDBGridLxCenter own;
    int calls = 0;
    own.OnApplySorting = [&](TObject* Sender) { calls += Sender == Grid; };
    Grid->SetCenter(&own);
    Grid->TitleButtonClick(Col(0), false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(S(Data->Sort()), "");
    Grid->SetCenter(nullptr);  // no centre: markers change, nothing is sorted
    Grid->TitleButtonClick(Col(0), false);
    EXPECT_EQ(Col(0)->Title()->SortMarker(), smUpLx);
    EXPECT_EQ(calls, 1);
}

// Sort indexes with a gap keep their places in the list: entry i is the
// column of index i + 1, the gap an empty entry that sorting passes over.
TEST_F(TGridSortTest, SortIndexGapsLeaveEmptyEntriesThatSortingSkips) {
    MakeData(6);
    MakeGrid(500, 240);
    AutoSort(true);
    Grid->Columns()->BeginUpdate();
    Col(1)->Title()->SetSortMarker(smDownLx);
    Col(1)->Title()->SetSortIndex(3);
    Col(0)->Title()->SetSortMarker(smUpLx);
    Col(0)->Title()->SetSortIndex(1);
    Grid->Columns()->EndUpdate();
    ASSERT_EQ(Grid->SortMarkedColumns().Count(), 3);
    EXPECT_EQ(Grid->SortMarkedColumns()[0], Col(0));
    EXPECT_EQ(Grid->SortMarkedColumns()[1], nullptr);
    EXPECT_EQ(Grid->SortMarkedColumns()[2], Col(1));
    EXPECT_NO_THROW(Grid->FireSortMarkingChanged());
    EXPECT_EQ(S(Data->Sort()), "[id] DESC, [name]");
    EXPECT_EQ(S(Shown(0, 2)), "6,5");
    // Painting the titles passes over the empty entry too.
    EXPECT_FALSE(Picture().isNull());
}

// Default columns moved by the user keep their order when the sorting lays
// the grid out again, in memory and through a reopened SQLite query.
TEST_F(TGridSortTest, MovedDefaultColumnsKeepTheirOrderThroughSorting) {
    TTempFolder dir;
    MakeSqlite(dir, 9);
    ShowQuery("select id, name, v from t");
    AutoSort(false);
    ASSERT_EQ(Grid->Columns()->State(), csDefault);
    // Moved by the mouse: the first title dragged past the third.
    DragTitlePast(1, 3);
    auto order = [&] {
        QStringList l;
        for (int i = 0; i < Grid->Columns()->Count(); ++i) l << Grid->Columns()->GetColumn(i)->FieldName();
        return l.join(u',');
    };
    ASSERT_EQ(S(order()), "name,v,id");
    for (bool local : {true, false}) {
        SCOPED_TRACE(local);
        Grid->SetSortLocal(local);
        Grid->TitleButtonClick(Grid->Columns()->GetColumn(2), false);
        TestHooks::ProcessEvents();
        EXPECT_EQ(S(order()), "name,v,id");
        EXPECT_EQ(Grid->Columns()->GetColumn(2)->Field(), Query->FieldByName("id"));
        EXPECT_EQ(Grid->Columns()->State(), csDefault);
    }
}
