// Grouping of a data grid's records: the group tree over the records (one and
// two levels, texts, expand and collapse, following inserts, edits and
// deletes), keys and the mouse on group rows, and the grouping panel.

#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxFilterRow.h"
#include "tests/grid/GridFixture.h"
#include "gridext/DBGridLxGrouping.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <QWidget>

namespace {

TPoint Centre(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

struct TRec {
    int Id;
    const char* City;  // nullptr: Null
    const char* Kind;
};

// The grid fixture over an in-memory table that can be grouped.
class TGroupingTest : public TGridTest {
protected:
    // An open empty table: id, city, kind.
    void OpenTable() {
        Table = new TMemTableLx(nullptr);
        Data = Table;
        Data->FieldDefs()->Add("id", ftInteger);
        Data->FieldDefs()->Add("city", ftWideString, 20);
        Data->FieldDefs()->Add("kind", ftWideString, 20);
        Data->Open();
    }
    void MakeData(const std::vector<TRec>& Rows) {
        OpenTable();
        for (const TRec& r : Rows) Append(r);
        Data->First();
    }
    void Append(const TRec& r) {
        Data->Append();
        Data->FieldByName("id")->SetAsInteger(r.Id);
        if (r.City) Data->FieldByName("city")->SetAsString(QString::fromUtf8(r.City));
        if (r.Kind) Data->FieldByName("kind")->SetAsString(QString::fromUtf8(r.Kind));
        Data->Post();
    }
    // The usual data: three cities, two kinds.
    void MakeStandard() {
        MakeData({{1, "Tula", "A"}, {2, "Omsk", "B"}, {3, "Tula", "B"}, {4, "Omsk", "A"}, {5, "Tula", "A"},
                  {6, "Kazan", "A"}});
    }
    void MakeGrid(int W = 420, int H = 320) {
        TGridTest::MakeGrid(W, H);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    void GroupBy(std::initializer_list<const char*> Fields) {
        TDBGridLxDataGroupsLx* g = Grid->DataGrouping();
        for (const char* f : Fields) g->AddLevel(Grid->FindFieldColumn(QString::fromUtf8(f)));
        g->SetActive(true);
        TestHooks::ProcessEvents();
    }
    TGridGroupDataTreeLx* Tree() { return Grid->DataGrouping()->GroupDataTree(); }
    // The shown rows: a group row as its text, a record row as "#id" with
    // one '.' per level of indent.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int i = 0; i < Grid->ShownRowCount(); ++i) {
            TGroupDataTreeNodeLx* n = Grid->GroupNodeAtDataRow(i);
            if (!n) {
                out.push_back("?");
                continue;
            }
            if (n->NodeType() == dntDataGroupLx) {
                out.push_back(std::string(static_cast<std::size_t>(n->Level() - 1), '.') +
                              Grid->GroupRowText(n).toStdString());
                continue;
            }
            std::string id;
            if (Grid->EnterInstantReadRow(i)) {
                id = Data->FieldByName("id")->AsString().toStdString();
                Grid->LeaveInstantReadRow();
            }
            out.push_back(std::string(static_cast<std::size_t>(n->Level() - 1), '.') + "#" + id);
        }
        return out;
    }
    TGroupDataTreeNodeLx* RowNode(int DataRow) { return Grid->GroupNodeAtDataRow(DataRow); }
    int CurrentDataRow() { return Grid->Row() - Grid->TopDataOffset(); }
    int Id() { return Data->FieldByName("id")->AsInteger(); }
    void GoToId(int IdValue) {
        ASSERT_TRUE(Data->Locate(QStringLiteral("id"), Variant(IdValue), TLocateOptions()));
        TestHooks::ProcessEvents();
    }
    TMemTableLx* Table = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(TGroupingTest, OneLevelGroupsAreSortedCollapsedAndCounted) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    ASSERT_TRUE(Grid->IsGroupingWorks());
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", "city: Omsk (2)", "city: Tula (3)"}));
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 3);
    // Expanding shows the group's records in their order; collapsing hides them.
    RowNode(1)->SetExpanded(true);
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", "city: Omsk (2)", ".#2", ".#4", "city: Tula (3)"}));
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 5);
    RowNode(1)->SetExpanded(false);
    EXPECT_EQ(Rows().size(), 3u);
    // The indent of the record rows: 18 pixels per level.
    EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 18);
    // A descending level turns the groups round.
    Grid->DataGrouping()->Level(0)->SetSortOrder(soDescLx);
    EXPECT_EQ(Rows(), (Lines{"city: Tula (3)", "city: Omsk (2)", "city: Kazan (1)"}));
}

TEST_F(TGroupingTest, TwoLevelsNestAndExpandLevelByLevel) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city", "kind"});
    EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 36);
    Tree()->ExpandLevel(1);
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", ".kind: A (1)", "city: Omsk (2)", ".kind: A (1)", ".kind: B (1)",
                             "city: Tula (2)", ".kind: A (2)", ".kind: B (1)"}));
    Tree()->ExpandLevel(2);
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", ".kind: A (1)", "..#6", "city: Omsk (2)", ".kind: A (1)", "..#4",
                             ".kind: B (1)", "..#2", "city: Tula (2)", ".kind: A (2)", "..#1", "..#5", ".kind: B (1)",
                             "..#3"}));
    // Collapsing an outer group hides its inner groups and records alone.
    RowNode(3)->SetExpanded(false);
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", ".kind: A (1)", "..#6", "city: Omsk (2)", "city: Tula (2)",
                             ".kind: A (2)", "..#1", "..#5", ".kind: B (1)", "..#3"}));
    // Descending second level: only the inner groups turn.
    Grid->DataGrouping()->Level(1)->SetSortOrder(soDescLx);
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", ".kind: A (1)", "..#6", "city: Omsk (2)", "city: Tula (2)",
                             ".kind: B (1)", "..#3", ".kind: A (2)", "..#1", "..#5"}));
}

TEST_F(TGroupingTest, TreeFollowsInsertsEditsAndDeletes) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Tree()->ExpandLevel(1);
    // A record with a known key joins its group; a new key makes a group at
    // its sorted place.
    Append({7, "Omsk", "C"});
    Append({8, "Bryansk", "A"});
    EXPECT_EQ(Rows(), (Lines{"city: Bryansk (1)", ".#8", "city: Kazan (1)", ".#6", "city: Omsk (3)", ".#2", ".#4",
                             ".#7", "city: Tula (3)", ".#1", ".#3", ".#5"}));
    EXPECT_EQ(Id(), 8);
    EXPECT_EQ(RowNode(CurrentDataRow())->NodeType(), dntDataSetRecordLx);
    EXPECT_EQ(RowNode(CurrentDataRow())->DataSetRecordViewNo(), Data->RecNo() - 1);
    // An edit of the grouped value moves the record to its new group and
    // empties the old group away.
    GoToId(6);
    Data->Edit();
    Data->FieldByName("city")->SetAsString(QStringLiteral("Tula"));
    Data->Post();
    EXPECT_EQ(Rows(), (Lines{"city: Bryansk (1)", ".#8", "city: Omsk (3)", ".#2", ".#4", ".#7", "city: Tula (4)",
                             ".#1", ".#3", ".#5", ".#6"}));
    // An edit of another field keeps the place.
    GoToId(3);
    Data->Edit();
    Data->FieldByName("kind")->SetAsString(QStringLiteral("Z"));
    Data->Post();
    EXPECT_EQ(Rows().size(), 11u);
    // Deletes: the rows after shift; the last record of a group takes it.
    GoToId(2);
    Data->Delete();
    GoToId(8);
    Data->Delete();
    EXPECT_EQ(Rows(), (Lines{"city: Omsk (2)", ".#4", ".#7", "city: Tula (4)", ".#1", ".#3", ".#5", ".#6"}));
    // Every record row still reads its own record.
    for (int i = 0; i < Grid->ShownRowCount(); ++i) {
        if (RowNode(i)->NodeType() == dntDataSetRecordLx) {
            EXPECT_LT(RowNode(i)->DataSetRecordViewNo(), Data->RecordCount());
        }
    }
}

TEST_F(TGroupingTest, DeletingInACollapsedGroupShowsNothingFalse) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city", "kind"});
    // Everything collapsed; the current record lies hidden in Tula.
    GoToId(5);
    EXPECT_EQ(Rows()[static_cast<std::size_t>(CurrentDataRow())], "city: Tula (2)");
    Data->Delete();  // 5: Tula/A keeps 1
    GoToId(3);
    Data->Delete();  // 3: Tula/B goes
    GoToId(1);
    Data->Delete();  // 1: Tula goes
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", "city: Omsk (2)"}));
    Tree()->ExpandLevel(1);
    Tree()->ExpandLevel(2);
    EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", ".kind: A (1)", "..#6", "city: Omsk (2)", ".kind: A (1)", "..#4",
                             ".kind: B (1)", "..#2"}));
    // Down to no record at all: one empty row, no group.
    while (Data->RecordCount() > 0) Data->Delete();
    EXPECT_EQ(Grid->ShownRowCount(), 0);
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 1);
    Picture();  // paints without a node
}

TEST_F(TGroupingTest, AwkwardKeyColumns) {
    const struct {
        const char* Name;
        std::vector<TRec> Rows;
        Lines Shown;
    } cases[] = {
        {"all null", {{1, nullptr, "A"}, {2, nullptr, "B"}, {3, nullptr, "C"}}, {"city:  (3)"}},
        {"all equal", {{1, "Tula", "A"}, {2, "Tula", "B"}, {3, "Tula", "C"}}, {"city: Tula (3)"}},
        {"all different", {{3, "c", "A"}, {1, "a", "B"}, {2, "b", "C"}}, {"city: a (1)", "city: b (1)", "city: c (1)"}},
        {"null before values", {{1, "b", "A"}, {2, nullptr, "B"}, {3, "a", "C"}},
         {"city:  (1)", "city: a (1)", "city: b (1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeData(c.Rows);
        MakeGrid();
        GroupBy({"city"});
        EXPECT_EQ(Rows(), c.Shown);
        Tree()->ExpandLevel(1);
        EXPECT_EQ(Grid->ShownRowCount(), static_cast<int>(c.Shown.size() + c.Rows.size()));
        Picture();
        TGridTest::TearDown();
    }
}

TEST_F(TGroupingTest, KeysThatDoNotCompareJoinTheGroupTheyMeet) {
    // The level's key per record: a text, a number, a text. The number
    // cannot be compared with the texts and joins the group it meets.
    MakeData({{1, "x", "A"}, {2, "y", "B"}, {3, "z", "C"}});
    MakeGrid();
    TDBGridLxDataGroupLevelLx* level = Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("id"));
    level->OnGetKeyValueLx = [](TCustomDBGridLx*, TDBGridLxDataGroupLevelLx*, Variant& Key) {
        const int id = Key.AsInteger();
        Key = id == 1 ? Variant(QStringLiteral("b")) : id == 3 ? Variant(QStringLiteral("a")) : Variant(id);
    };
    Grid->DataGrouping()->SetActive(true);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Rows(), (Lines{"id: 3 (1)", "id: 1 (2)"}));
    Tree()->ExpandLevel(1);
    EXPECT_EQ(Rows(), (Lines{"id: 3 (1)", ".#3", "id: 1 (2)", ".#1", ".#2"}));
    // A record that comes later joins the same way.
    Append({9, "w", "D"});
    EXPECT_EQ(Grid->GroupRowText(RowNode(0)).toStdString(), "id: 3 (2)");
}

TEST_F(TGroupingTest, RowsTakeTheHeightsTheirNodesNeed) {
    MakeStandard();
    MakeGrid();
    // The program makes the rows of even records taller.
    Grid->OnGetRowHeight = [this](TObject*, int& Height) {
        if (Data->FieldByName("id")->AsInteger() % 2 == 0) Height = 30;
    };
    GroupBy({"city"});
    Tree()->ExpandLevel(1);
    const int top = Grid->TopDataOffset();
    const int standard = Grid->StdDefaultRowHeight();
    ASSERT_EQ(Rows(), (Lines{"city: Kazan (1)", ".#6", "city: Omsk (2)", ".#2", ".#4", "city: Tula (3)", ".#1", ".#3",
                             ".#5"}));
    std::vector<int> heights;
    for (int i = 0; i < Grid->ShownRowCount(); ++i) heights.push_back(Grid->GetRowHeights(top + i));
    const int group = heights[0];
    EXPECT_EQ(heights, (std::vector<int>{group, 30, group, 30, 30, group, standard, standard, standard}));
    // A bigger font of the level makes its group rows taller at once.
    Grid->DataGrouping()->Level(0)->Font()->SetSize(Grid->Font()->Size() * 2);
    const int taller = Grid->GetRowHeights(top);
    EXPECT_GT(taller, group);
    EXPECT_EQ(Grid->GetRowHeights(top + 2), taller);
    EXPECT_EQ(Grid->GetRowHeights(top + 5), taller);
    EXPECT_EQ(Grid->GetRowHeights(top + 1), 30);
    // The painted row is as tall: its text sits inside.
    EXPECT_EQ(Grid->CellRect(0, top).Height(), taller);
    Picture();
}

TEST_F(TGroupingTest, HundredThousandRecordsInTwoLevels) {
    OpenTable();
    const int n = 100000;
    for (int i = 1; i <= n; ++i) {
        Data->Append();
        Data->FieldByName("id")->SetAsInteger(i);
        Data->FieldByName("city")->SetAsString(QStringLiteral("c%1").arg(i % 37));
        if (i % 11) Data->FieldByName("kind")->SetAsString(QStringLiteral("k%1").arg(i % 5));
        Data->Post();
    }
    Data->First();
    MakeGrid();
    GroupBy({"city", "kind"});
    EXPECT_EQ(Grid->ShownRowCount(), 37);
    Tree()->ExpandLevel(1);
    Tree()->ExpandLevel(2);
    // 37 cities, 6 kinds each (5 values and Null), every record once.
    EXPECT_EQ(Grid->ShownRowCount(), 37 + 37 * 6 + n);
    // Deletes inside a closed group keep every count true.
    RowNode(0)->SetExpanded(false);
    const int shown = Grid->ShownRowCount();
    GoToId(37);  // city c0
    Data->Delete();
    GoToId(74);
    Data->Delete();
    EXPECT_EQ(Grid->ShownRowCount(), shown);
    EXPECT_EQ(Grid->GroupRowText(RowNode(0)), "city: c0 (6)");
    int records = 0;
    for (TGroupDataTreeNodeLx* node = Tree()->First(); node; node = Tree()->Next(node))
        if (node->NodeType() == dntDataSetRecordLx) ++records;
    EXPECT_EQ(records, n - 2);
    TestHooks::PressKey(VK_END, TShiftState{ssCtrl});
    TestHooks::PressKey(VK_NEXT);
    Picture();
}

TEST_F(TGroupingTest, ColumnsThatGoTakeTheirLevels) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    ASSERT_TRUE(Grid->IsGroupingWorks());
    // Reopening makes the default columns anew: the level loses its column.
    Data->Close();
    Data->Open();
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->IsGroupingWorks());
    EXPECT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 0);
    Picture();
    // (A table in memory comes back empty.)
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 1);
    for (const TRec& r : std::vector<TRec>{{1, "Tula", "A"}, {2, "Omsk", "B"}, {3, "Tula", "B"}})
        Append(r);
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 3);
    // Bound again, then the column deleted.
    Grid->DataGrouping()->Level(0)->SetColumn(Grid->FindFieldColumn("kind"));
    EXPECT_TRUE(Grid->IsGroupingWorks());
    EXPECT_EQ(Rows(), (Lines{"kind: A (1)", "kind: B (2)"}));
    // The grid's columns made anew by the program: the level goes with its column.
    Grid->Columns()->RebuildColumns();
    EXPECT_FALSE(Grid->IsGroupingWorks());
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 3);
    Picture();
}

TEST_F(TGroupingTest, KeysMoveOverGroupRowsAndTheDataSetFollows) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    Data->First();  // record 1, in Tula (collapsed): the Tula row is current
    TestHooks::ProcessEvents();
    EXPECT_EQ(CurrentDataRow(), 2);
    TestHooks::PressKey(VK_UP);
    EXPECT_EQ(CurrentDataRow(), 1);
    EXPECT_EQ(Id(), 2);  // the group's first record
    TestHooks::PressKey(VK_RIGHT);  // expands Omsk
    EXPECT_TRUE(RowNode(1)->Expanded());
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(CurrentDataRow(), 2);
    EXPECT_EQ(Id(), 2);
    TestHooks::PressKey(VK_DOWN);
    EXPECT_EQ(Id(), 4);
    TestHooks::PressKey(VK_UP);
    TestHooks::PressKey(VK_UP);
    TestHooks::PressKey(VK_LEFT);  // collapses Omsk
    EXPECT_FALSE(RowNode(1)->Expanded());
    EXPECT_EQ(Grid->ShownRowCount(), 3);
    TestHooks::PressKey(VK_MULTIPLY);  // toggles
    EXPECT_TRUE(RowNode(1)->Expanded());
    TestHooks::PressKey(VK_SUBTRACT);
    EXPECT_FALSE(RowNode(1)->Expanded());
    TestHooks::PressKey(VK_ADD, TShiftState{ssCtrl});  // every group of the level
    EXPECT_EQ(Grid->ShownRowCount(), 9);
    TestHooks::PressKey(VK_SUBTRACT, TShiftState{ssCtrl});
    EXPECT_EQ(Grid->ShownRowCount(), 3);
    // Moves stop at the ends and report the distance moved.
    TestHooks::PressKey(VK_NEXT);
    EXPECT_EQ(CurrentDataRow(), 2);
    EXPECT_EQ(Grid->MoveByInGroupTree(5), 0);
    EXPECT_EQ(Grid->MoveByInGroupTree(-5), -2);
    EXPECT_EQ(CurrentDataRow(), 0);
    EXPECT_EQ(Id(), 6);
}

TEST_F(TGroupingTest, MouseOnTheExpandBoxAndOnRecordRows) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    const int top = Grid->TopDataOffset();
    const TRect row1 = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 1);
    TestHooks::Click(Grid, TPoint(row1.Left + 9, Centre(row1).Y));  // the box
    EXPECT_TRUE(RowNode(1)->Expanded());
    EXPECT_EQ(CurrentDataRow(), 1);
    const TRect rec = Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, top + 3);
    TestHooks::Click(Grid, Centre(rec));  // the second Omsk record
    EXPECT_EQ(CurrentDataRow(), 3);
    EXPECT_EQ(Id(), 4);
    TestHooks::Click(Grid, TPoint(row1.Left + 9, Centre(row1).Y));
    EXPECT_FALSE(RowNode(1)->Expanded());
    // A click on a group row's text selects the row and leaves it as it was.
    TestHooks::Click(Grid, TPoint(row1.Left + 80, Centre(row1).Y));
    EXPECT_FALSE(RowNode(1)->Expanded());
}

TEST_F(TGroupingTest, TheProgramColoursAGroupRowAndSaysItsText) {
    MakeStandard();
    MakeGrid();
    Grid->OnDataGroupGetRowParams = [](TCustomDBGridLx*, TGroupDataTreeNodeLx* Node, TGroupRowParamsLx& Params) {
        if (Node->DisplayValue() != "Omsk") return;
        Params.Color = clYellow;
        Params.GroupRowText = QStringLiteral("Омск");
    };
    GroupBy({"city"});
    Data->First();  // Tula current: Omsk not highlighted
    const QImage img = Picture();
    const TRect omsk = Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, Grid->TopDataOffset() + 1);
    const TRect kazan = Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, Grid->TopDataOffset() + 0);
    EXPECT_EQ(At(img, omsk.Right - 4, omsk.Top + 2), clYellow);
    EXPECT_NE(At(img, kazan.Right - 4, kazan.Top + 2), clYellow);
}

// The grouped column's own events: its key joins records into one group,
// and its text names the group row.
TEST_F(TGroupingTest, TheColumnDecidesTheGroupKeyAndItsText) {
    MakeStandard();
    MakeGrid();
    TColumnLx* city = Grid->FindFieldColumn(QStringLiteral("city"));
    city->OnGroupGetKeyValue = [city](TCustomDBGridLx*, TColumnLx* Column, Variant& KeyValue) {
        EXPECT_EQ(Column, city);
        if (KeyValue.AsString() == "Kazan") KeyValue = Variant(String("Tula"));
    };
    city->OnGroupGetKeyValueAsText = [](TCustomDBGridLx*, TGroupDataTreeNodeLx*, const Variant& KeyValue,
                                        String& Text) { Text = KeyValue.AsString().toUpper(); };
    GroupBy({"city"});
    EXPECT_EQ(Rows(), (Lines{"city: OMSK (2)", "city: TULA (4)"}));
}

class TGroupPanelTest : public TGroupingTest {
protected:
    void Ready() {
        MakeStandard();
        MakeGrid();
        Grid->DataGrouping()->SetActive(true);
        Grid->DataGrouping()->SetGroupPanelVisible(true);
        TestHooks::ProcessEvents();
    }
    int PanelHeight() { return Grid->OutBoundaryData()->TopIndent(); }
    TRect Title(int DataCol) { return Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(DataCol), 0); }
    void Drag(TPoint From, TPoint To) {
        TestHooks::MouseDown(Grid, From);
        TestHooks::MouseMove(Grid, TPoint(From.X + 5, From.Y + (To.Y - From.Y) / 3), TShiftState{ssLeft});
        TestHooks::MouseMove(Grid, TPoint((From.X + To.X) / 2, (From.Y + To.Y) / 2), TShiftState{ssLeft});
        TestHooks::MouseMove(Grid, To, TShiftState{ssLeft});
        TestHooks::MouseUp(Grid, To);
        TestHooks::ProcessEvents();
    }
    std::vector<std::string> LevelFields() {
        std::vector<std::string> out;
        TDBGridLxDataGroupsLx* g = Grid->DataGrouping();
        for (int i = 0; i < g->ActiveGroupLevelsCount(); ++i)
            out.push_back(g->GetActiveGroupColumns(i)->FieldName().toStdString());
        return out;
    }
    TRect Box(int i) { return Grid->DataGrouping()->GetActiveGroupLevels(i)->GroupPanelRect(); }
};

// A larger font for the grid: the grouping's font follows it, and the
// panel's boxes grow to hold their titles in it.
TEST_F(TGroupPanelTest, BoxesFollowTheGridsFont) {
    Ready();
    Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
    TestHooks::ProcessEvents();
    const TRect small = Box(0);
    const int panel = PanelHeight();
    Grid->Font()->SetSize(Grid->Font()->Size() * 2);
    TestHooks::ProcessEvents();
    EXPECT_GT(Box(0).Height(), small.Height());
    EXPECT_GT(Box(0).Width(), small.Width());
    EXPECT_GT(PanelHeight(), panel);
    EXPECT_EQ(PanelHeight(), Box(0).Bottom + 5);
    EXPECT_EQ(Grid->DataGrouping()->Font()->Size(), Grid->Font()->Size());
    EXPECT_TRUE(Grid->DataGrouping()->ParentFont());
}

TEST_F(TGroupPanelTest, EmptyPanelShowsThePrompt) {
    Ready();
    EXPECT_EQ(PanelHeight(), Grid->EmptyGroupPanelHeight());
    // The prompt's letters: dark pixels on the panel's tint above its
    // bottom line; a panel with a level shows none of them there.
    auto darkInPanel = [&] {
        const QImage img = Picture();
        const TRect box = Grid->DataGrouping()->ActiveGroupLevelsCount() > 0
                              ? Grid->DataGrouping()->GetActiveGroupLevels(0)->GroupPanelRect()
                              : TRect(0, 0, 0, 0);
        int dark = 0;
        for (int y = 0; y < PanelHeight() - 2; ++y)
            for (int x = box.Right + 4; x < img.width() - 20; ++x)
                if (qGray(img.pixel(x, y)) < 110) ++dark;
        return dark;
    };
    EXPECT_GT(darkInPanel(), 30);
    Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
    EXPECT_EQ(darkInPanel(), 0);
    // Hidden panel: no strip.
    Grid->DataGrouping()->SetGroupPanelVisible(false);
    EXPECT_EQ(PanelHeight(), 0);
}

TEST_F(TGroupPanelTest, TitlesDraggedInBoxesMovedAndDraggedOut) {
    Ready();
    // city into the empty panel: a level, the column hidden.
    Drag(Centre(Title(1)), TPoint(20, PanelHeight() / 2));
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_FALSE(Grid->FindFieldColumn("city")->Visible());
    EXPECT_TRUE(Grid->IsGroupingWorks());
    EXPECT_EQ(Rows().size(), 3u);
    // kind dropped left of the city box goes first.
    const TRect city = Box(0);
    TRect kindTitle = Title(2);
    Drag(Centre(kindTitle), TPoint(city.Left + 2, Centre(city).Y));
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind", "city"}));
    EXPECT_EQ(Rows(), (Lines{"kind: A (3)", "kind: B (2)"}));
    // Boxes: half a box lower and further right, the panel around both.
    EXPECT_GT(Box(1).Left, Box(0).Right);
    EXPECT_EQ(Box(1).Top, Box(0).Top + Box(0).Height() / 2);
    EXPECT_EQ(PanelHeight(), Box(1).Bottom + 5);
    // The first box dragged behind the second.
    Drag(Centre(Box(0)), TPoint(Box(1).Right + 10, Centre(Box(1)).Y));
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city", "kind"}));
    // A click on a box turns its order round, twice back.
    TestHooks::Click(Grid, Centre(Box(0)));
    EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), soDescLx);
    EXPECT_EQ(Rows()[0], "city: Tula (2)");
    TestHooks::Click(Grid, Centre(Box(0)));
    EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), soAscLx);
    // A box dragged out of the panel: the level goes, the column is back.
    Drag(Centre(Box(1)), TPoint(Centre(Box(1)).X, PanelHeight() + 40));
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_TRUE(Grid->FindFieldColumn("kind")->Visible());
    Drag(Centre(Box(0)), TPoint(Centre(Box(0)).X, PanelHeight() + 40));
    EXPECT_TRUE(LevelFields().empty());
    EXPECT_FALSE(Grid->IsGroupingWorks());
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 6);
}

// A box dropped on the first title brings its column back in front of it.
TEST_F(TGroupPanelTest, ABoxDroppedOnATitleBringsTheColumnBackThere) {
    Ready();
    TColumnLx* city = Grid->FindFieldColumn("city");
    Drag(Centre(Title(1)), TPoint(20, PanelHeight() / 2));
    ASSERT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    ASSERT_FALSE(city->Visible());
    const TRect first = Title(0);
    Drag(Centre(Box(0)), TPoint(first.Left + 3, Centre(first).Y));
    EXPECT_TRUE(LevelFields().empty());
    ASSERT_TRUE(city->Visible());
    EXPECT_EQ(Grid->ColumnIndexToGridCol(city->Index()), Grid->IndicatorOffset());
}

// A box dragged down out of the panel goes on as a drag of its column: the
// level stays while it is dragged, Esc gives the drag up, a drop among the
// titles puts the column there and ends its grouping.
TEST_F(TGroupPanelTest, BoxDraggedOutOfThePanelGoesOnAsAColumnDrag) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
    Drag(Centre(Title(1)), TPoint(20, PanelHeight() / 2));
    ASSERT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    TColumnLx* city = Grid->FindFieldColumn("city");
    ASSERT_FALSE(city->Visible());
    auto dragOut = [&] {
        const TPoint from = Centre(Box(0));
        TestHooks::MouseDown(Grid, from);
        TestHooks::MouseMove(Grid, TPoint(from.X + 6, from.Y + 2), TShiftState{ssLeft});
        TestHooks::MouseMove(Grid, TPoint(from.X + 6, PanelHeight() + 4), TShiftState{ssLeft});
        TestHooks::ProcessEvents();
    };
    dragOut();
    // The level is still there; its column is dragged among the titles.
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_TRUE(city->Visible());
    EXPECT_EQ(Grid->GridState(), gsColMoving);
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_FALSE(city->Visible());
    // Dropped on the first title: the column stands first, ungrouped.
    dragOut();
    const TPoint first = Centre(Title(0));
    TestHooks::MouseMove(Grid, TPoint(first.X - 10, first.Y), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(first.X - 10, first.Y));
    TestHooks::ProcessEvents();
    EXPECT_TRUE(LevelFields().empty());
    EXPECT_TRUE(city->Visible());
    EXPECT_EQ(city->Index(), 0);
}

// With the filter buttons in the titles each box carries its column's
// button; a press on it drops the column's filter list under the box.
TEST_F(TGroupPanelTest, BoxCarriesItsColumnsFilterButton) {
    Ready();
    Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
    const int plain = Box(0).Width();
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetLocal(true);
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    Grid->DataGrouping()->SetGroupPanelVisible(false);
    Grid->DataGrouping()->SetGroupPanelVisible(true);
    TestHooks::ProcessEvents();
    const TRect box = Box(0);
    EXPECT_GT(box.Width(), plain);
    const TRect inner(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
    TRect button;
    Grid->GetTitleFilterButtonRect(TPoint(-1, -1), inner, button);
    const QImage before = Picture();
    Snapshot("grid-group-box-filter-button");
    TestHooks::Click(Grid, Centre(button));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->STFilterListVisible());
    EXPECT_EQ(Grid->InTitleFilterListboxColumn(), Grid->FindFieldColumn("city"));
    QWidget* list = Grid->InTitleFilterListbox()->Handle();
    EXPECT_TRUE(list->isVisible());
    const TPoint under = Grid->ClientToScreen(TPoint(box.Left, box.Bottom));
    EXPECT_EQ(list->mapToGlobal(QPoint(0, 0)), QPoint(under.X, under.Y));
    // The box's button shows pressed while its list is open; the box did
    // not turn its order round.
    EXPECT_NE(Picture().copy(button.Left, button.Top, button.Width(), button.Height()),
              before.copy(button.Left, button.Top, button.Width(), button.Height()));
    EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), soAscLx);
    TestHooks::Click(Grid, Centre(button));
    EXPECT_FALSE(Grid->STFilterListVisible());
}

TEST_F(TGroupPanelTest, SnapshotTwoLevelsOneGroupCollapsed) {
    Ready();
    Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
    Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("kind"));
    Tree()->ExpandLevel(1);
    Tree()->ExpandLevel(2);
    RowNode(3)->SetExpanded(false);  // Omsk
    GoToId(1);
    const Lines shown = Rows();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[3], "city: Omsk (2)");
    const QImage img = Picture();
    // The collapsed group row and an expanded one differ at their box.
    const int top = Grid->TopDataOffset();
    const TRect omsk = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 3);
    const TRect kazan = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 0);
    const QImage a = img.copy(omsk.Left, omsk.Top, 18, omsk.Height());
    const QImage b = img.copy(kazan.Left, kazan.Top, 18, kazan.Height());
    EXPECT_NE(a, b);
    // No column line cuts through a group row; record rows keep theirs.
    const TRect idCell = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 0);
    EXPECT_EQ(img.pixel(idCell.Right, Centre(idCell).Y + 3), img.pixel(idCell.Right - 3, Centre(idCell).Y + 3));
    const TRect recCell = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 2);
    EXPECT_NE(img.pixel(recCell.Right, Centre(recCell).Y), img.pixel(recCell.Right - 3, Centre(recCell).Y));
    Snapshot("grouping_two_levels");
}

}  // namespace

