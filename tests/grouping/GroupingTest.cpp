// Grouping of a data grid's records: the group tree over the records (one and
// two levels, texts, expand and collapse, following inserts, edits and
// deletes), keys and the mouse on group rows, and the grouping panel.

#include "controls/GridsLxDrag.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxGroups.h"
#include "gridcore/DBGridLxGrouping.h"
#include "tests/grid/GridFixture.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <climits>
#include <QWidget>

namespace {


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
    EXPECT_EQ(Grid->DataGrouping()->GroupLevels()->Grid(), Grid);
    level->OnGetKeyValue = [](TCustomDBGridLx*, TDBGridLxDataGroupLevelLx*, Variant& Key) {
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
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        if (Form) TearDown();
        MakeStandard();
        MakeGrid();
        struct TLocale {
            explicit TLocale(bool Rtl) { SetSysLocaleMiddleEast(Rtl); }
            ~TLocale() { SetSysLocaleMiddleEast(false); }
        } locale(rtl);
        if (rtl) Grid->SetBiDiMode(bdRightToLeft);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        GroupBy({"city"});
        const int top = Grid->TopDataOffset();
        // The box is the first 18 pixels of the row: at its left end, or at
        // its right end right to left.
        auto box = [&](int DataRow) {
            const TRect r = Grid->CellRangeRect(Grid->IndicatorOffset(), top + DataRow, Grid->TotalColCount() - 1,
                                                top + DataRow);
            return TPoint(rtl ? r.Right - 9 : r.Left + 9, Centre(r).Y);
        };
        auto text = [&](int DataRow) {
            const TRect r = Grid->CellRangeRect(Grid->IndicatorOffset(), top + DataRow, Grid->TotalColCount() - 1,
                                                top + DataRow);
            return TPoint(rtl ? r.Right - 80 : r.Left + 80, Centre(r).Y);
        };
        // Record 1 is current: Tula's row. The box opens Omsk where it
        // stands; Tula's row stays the current one, two rows further down.
        ASSERT_EQ(CurrentDataRow(), 2);
        TestHooks::Click(Grid, box(1));
        EXPECT_TRUE(RowNode(1)->Expanded());
        EXPECT_EQ(CurrentDataRow(), 4);
        EXPECT_EQ(Id(), 1);
        if (rtl) Snapshot("grouping-box-right-to-left");
        {
            // The box is drawn where it is pressed: its frame in the 18
            // pixels at the reading start of the row, none at the other end.
            const QImage img = Picture();
            const TColor frame = TColor(ColorToRGB(clBtnShadow));
            auto frames = [&](int CentreX) {
                int n = 0;
                const TPoint p = box(1);
                for (int x = CentreX - 8; x <= CentreX + 8; ++x)
                    for (int y = p.Y - 6; y <= p.Y + 6; ++y) n += At(img, x, y) == frame;
                return n;
            };
            const TRect r = Grid->CellRangeRect(Grid->IndicatorOffset(), top + 1, Grid->TotalColCount() - 1, top + 1);
            EXPECT_GE(frames(box(1).X), 16);
            EXPECT_EQ(frames(rtl ? r.Left + 9 : r.Right - 9), 0);
        }
        const TRect rec = Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, top + 3);
        TestHooks::Click(Grid, Centre(rec));  // the second Omsk record
        EXPECT_EQ(CurrentDataRow(), 3);
        EXPECT_EQ(Id(), 4);
        // Closing the group of the current record leaves its group's row
        // current.
        TestHooks::Click(Grid, box(1));
        EXPECT_FALSE(RowNode(1)->Expanded());
        EXPECT_EQ(CurrentDataRow(), 1);
        // A click on a group row's text selects the row and leaves it as it was.
        TestHooks::Click(Grid, text(2));
        EXPECT_FALSE(RowNode(2)->Expanded());
        EXPECT_EQ(CurrentDataRow(), 2);
        // Ctrl on the box opens every group of the level, and closes them all
        // from an open one.
        TestHooks::Click(Grid, box(1), mbLeft, TShiftState{ssCtrl});
        EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", ".#6", "city: Omsk (2)", ".#2", ".#4", "city: Tula (3)", ".#1",
                                 ".#3", ".#5"}));
        TestHooks::Click(Grid, box(0), mbLeft, TShiftState{ssCtrl});
        EXPECT_EQ(Rows(), (Lines{"city: Kazan (1)", "city: Omsk (2)", "city: Tula (3)"}));
    }
}

// Grouped rows come in the sort markers' order: data opened again under a
// grouped grid is sorted as the markers say before its tree is built.
TEST_F(TGroupingTest, DataOpenedAgainUnderGroupedRowsIsSortedAsMarked) {
    MakeStandard();
    MakeGrid();
    Grid->Columns()->SetState(csCustomized);  // the columns stay while the data is closed
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking});
    int sorts = 0;
    Grid->OnSortMarkingChanged = [&](TObject*) { ++sorts; };
    Data->Close();
    Data->Open();
    TestHooks::ProcessEvents();
    EXPECT_EQ(sorts, 0);  // not grouped: no sort asked for
    GroupBy({"city"});
    sorts = 0;
    Data->Close();
    Data->Open();
    TestHooks::ProcessEvents();
    EXPECT_EQ(sorts, 1);
}

// Records shown as panels of two lines, grouped: a group row is one row
// across the panel with its box and text, and a record's panel starts after
// the strip of its group, the first cell of each line after it.
TEST_F(TGroupingTest, GroupRowsAndIndentedRecordsInRecordPanels) {
    MakeStandard();
    MakeGrid(420, 360);
    Grid->FindFieldColumn("kind")->SetInRowLinePos(1);
    Grid->RowPanel()->SetActive(true);
    TestHooks::ProcessEvents();
    GroupBy({"city"});
    ASSERT_TRUE(Grid->IsGroupingWorks());
    Grid->DataGrouping()->GetActiveGroupLevels(0)->SetColor(clInfoBk);
    const int top = Grid->TopDataOffset();
    const int panel = Grid->GridMasterCellHeight();
    // The box of "Omsk", clicked: its records show under it.
    const TRect omsk = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 1);
    TestHooks::Click(Grid, TPoint(omsk.Left + 9, Centre(omsk).Y));
    ASSERT_EQ(Rows(), (Lines{"city: Kazan (1)", "city: Omsk (2)", ".#2", ".#4", "city: Tula (3)"}));
    GoToId(1);  // the cursor away from the rows looked at
    const QImage img = Picture();
    Snapshot("grouping_record_panels");
    // Group rows keep their own height; records are as high as the panel.
    EXPECT_LT(Grid->GetRowHeights(top + 1), panel);
    EXPECT_EQ(Grid->GetRowHeights(top + 2), panel);
    // The group row: its expanded box (a minus, no plus) and its text over
    // the width of the panel, cut by no cell line.
    const TRect g = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 1);
    const int ink = [&] {
        int n = 0;
        for (int x = g.Left + 20; x < g.Left + 120; ++x)
            for (int y = g.Top + 1; y < g.Bottom - 1; ++y) n += qGray(img.pixel(x, y)) < 100;
        return n;
    }();
    EXPECT_GT(ink, 30) << "the group's text";
    const int boxX = g.Left + 9, boxY = (g.Top + g.Bottom - 1) / 2;
    EXPECT_LT(qGray(img.pixel(boxX - 2, boxY)), 100) << "the minus";
    EXPECT_GT(qGray(img.pixel(boxX, boxY - 2)), 200) << "no plus";
    const int idEnd =
        Grid->FindFieldColumn("id")->RowPlacement().Left + Grid->FindFieldColumn("id")->RowPlacement().Width;
    EXPECT_EQ(At(img, g.Left + idEnd, g.Top + 2), At(img, g.Left + idEnd - 4, g.Top + 2));
    // A record's panel: the group's strip first, in the level's colour, on
    // both lines; then the cells, the first of each line after the strip.
    const TRect rec = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 2);
    const int strip = Grid->ExtraFirstColumnWidth();
    ASSERT_GT(strip, 0);
    for (const int y : {rec.Top + 3, rec.Bottom - 4}) {
        EXPECT_EQ(At(img, rec.Left + 4, y), TColor(ColorToRGB(clInfoBk))) << y;
        EXPECT_EQ(At(img, rec.Left + strip + 4, y), TColor(ColorToRGB(clWindow))) << y;
    }
    for (const char* f : {"id", "kind"}) {
        SCOPED_TRACE(f);
        const auto& p = Grid->FindFieldColumn(f)->RowPlacement();
        EXPECT_EQ(p.Left, 0);
        EXPECT_EQ(p.DataCellLeft, strip);
        EXPECT_EQ(p.Width, p.DataCellWidth + strip);
    }
    // The record's values stand in its cells: "#2" in "id", "B" in "kind".
    auto inkIn = [&](const char* f) {
        const auto& p = Grid->FindFieldColumn(f)->RowPlacement();
        int n = 0;
        for (int x = rec.Left + p.DataCellLeft + 1; x < rec.Left + p.DataCellLeft + p.DataCellWidth - 1; ++x)
            for (int y = rec.Top + p.Top + 1; y < rec.Top + p.Top + p.Height - 1; ++y)
                n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(inkIn("id"), 5);
    EXPECT_GT(inkIn("kind"), 5);
    // A click on a record's cell makes it current.
    const auto& k = Grid->FindFieldColumn("kind")->RowPlacement();
    TestHooks::Click(Grid, TPoint(rec.Left + k.DataCellLeft + 6, rec.Top + k.Top + 4));
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(Grid->SelectedIndex(), Grid->FindFieldColumn("kind")->Index());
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
    // Rtl: the grid reads right to left (in a right-to-left locale).
    void Ready(bool Rtl = false) {
        MakeStandard();
        MakeGrid();
        SetSysLocaleMiddleEast(Rtl);
        if (Rtl) Grid->SetBiDiMode(bdRightToLeft);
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
    // A box's place on the screen: mirrored in a right-to-left grid.
    TRect Box(int i) {
        const TRect r = Grid->DataGrouping()->GetActiveGroupLevels(i)->GroupPanelRect();
        if (!Grid->UseRightToLeftAlignment()) return r;
        const int w = Grid->ClientWidth();
        return TRect(w - r.Right, r.Top, w - r.Left, r.Bottom);
    }
    // Just inside a rectangle's side where reading starts, or ends.
    int Leading(const TRect& r, int Inset) {
        return Grid->UseRightToLeftAlignment() ? r.Right - Inset : r.Left + Inset;
    }
    int Trailing(const TRect& r, int Inset) { return Leading(r, r.Width() - Inset); }
    void TearDown() override {
        SetSysLocaleMiddleEast(false);
        TGroupingTest::TearDown();
    }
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

// A frozen column's title border under the panel is its sizing zone all the
// way down the title: a drag there from the title's lower edge sizes it.
TEST_F(TGroupPanelTest, AFrozenColumnIsSizedAtItsTitleUnderThePanel) {
    Ready();
    Grid->Columns()->SetState(csCustomized);
    Grid->SetFrozenCols(1);
    TestHooks::ProcessEvents();
    ASSERT_GT(PanelHeight(), 10);
    const TRect t = Title(0);
    const int width = Grid->Columns()->GetColumn(0)->Width();
    const int y = t.Bottom - 3;
    EXPECT_TRUE(Grid->IsFrozenColSizingPoint(t.Right, y));
    Drag(TPoint(t.Right, y), TPoint(t.Right + 20, y));
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), width + 20);
    EXPECT_EQ(Grid->DBGridLxState(), dgsNormal);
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
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        // city into the empty panel: a level, the column hidden.
        Drag(Centre(Title(1)), TPoint(20, PanelHeight() / 2));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        EXPECT_FALSE(Grid->FindFieldColumn("city")->Visible());
        EXPECT_TRUE(Grid->IsGroupingWorks());
        EXPECT_EQ(Rows().size(), 3u);
        // kind dropped before the city box (on its reading-start side) goes first.
        const TRect city = Box(0);
        TRect kindTitle = Title(2);
        Drag(Centre(kindTitle), TPoint(Leading(city, 2), Centre(city).Y));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind", "city"}));
        EXPECT_EQ(Rows(), (Lines{"kind: A (3)", "kind: B (2)"}));
        // Boxes: half a box lower and further on, the panel around both.
        if (rtl) EXPECT_LT(Box(1).Right, Box(0).Left);
        else EXPECT_GT(Box(1).Left, Box(0).Right);
        EXPECT_EQ(Box(1).Top, Box(0).Top + Box(0).Height() / 2);
        EXPECT_EQ(PanelHeight(), Box(1).Bottom + 5);
        // The first box dragged behind the second.
        Drag(Centre(Box(0)), TPoint(Trailing(Box(1), -10), Centre(Box(1)).Y));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city", "kind"}));
        // A click on a box that is a button turns its order round, twice back.
        Grid->FindFieldColumn("city")->Title()->SetTitleButton(true);
        TestHooks::Click(Grid, Centre(Box(0)));
        EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), soDescLx);
        EXPECT_EQ(Rows()[0], "city: Tula (2)");
        TestHooks::Click(Grid, Centre(Box(0)));
        EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), soAscLx);
        // A box dragged down out of the panel goes on as a drag of its
        // column: dropped among the columns, the column shows there again
        // and the records stay grouped by its level.
        Drag(Centre(Box(1)), TPoint(Centre(Box(1)).X, PanelHeight() + 40));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city", "kind"}));
        EXPECT_TRUE(Grid->FindFieldColumn("kind")->Visible());
        Drag(Centre(Box(0)), TPoint(Centre(Box(0)).X, PanelHeight() + 40));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city", "kind"}));
        EXPECT_TRUE(Grid->FindFieldColumn("city")->Visible());
        EXPECT_TRUE(Grid->IsGroupingWorks());
        EXPECT_EQ(Rows()[0], "city: Kazan (1)");
        TearDown();
    }
}

// With the grouping switched off the panel still shows its levels as they
// stand: titles dragged in and a box dragged behind the other take their
// new places at once, and a later drop lands where the boxes show, either
// reading way; the records stay ungrouped.
TEST_F(TGroupPanelTest, AnInactiveGroupingsPanelFollowsItsLevelsInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        Grid->DataGrouping()->SetActive(false);
        TestHooks::ProcessEvents();
        // A drag of a person at the screen places of the grid's points.
        const auto drag = [&](TPoint From, TPoint To) {
            const auto screen = [&](TPoint P) { return Grid->ClientToScreen(P); };
            ASSERT_TRUE(TestHooks::PressScreen(screen(From)));
            TestHooks::DragScreen(screen(TPoint(From.X + 5, From.Y + (To.Y - From.Y) / 3)));
            TestHooks::DragScreen(screen(TPoint((From.X + To.X) / 2, (From.Y + To.Y) / 2)));
            TestHooks::DragScreen(screen(To));
            TestHooks::ReleaseScreen(screen(To));
            TestHooks::ProcessEvents();
        };
        const TRect panel(0, 0, Grid->ClientWidth(), PanelHeight());
        drag(Centre(Title(1)), TPoint(Leading(panel, 20), PanelHeight() / 2));
        drag(Centre(Title(2)), TPoint(Trailing(Box(0), -10), Centre(Box(0)).Y));
        ASSERT_EQ(LevelFields(), (std::vector<std::string>{"city", "kind"}));
        const TRect first = Box(0), second = Box(1);
        // The first box dragged behind the second: kind now stands first,
        // at the first box's place, and city half a box lower behind it.
        drag(Centre(first), TPoint(Trailing(second, -10), Centre(second).Y));
        ASSERT_EQ(LevelFields(), (std::vector<std::string>{"kind", "city"}));
        EXPECT_EQ(Leading(Box(0), 0), Leading(first, 0));
        EXPECT_EQ(Box(0).Top, first.Top);
        EXPECT_EQ(Box(1).Top, Box(0).Top + Box(0).Height() / 2);
        if (rtl) EXPECT_LT(Box(1).Right, Box(0).Left);
        else EXPECT_GT(Box(1).Left, Box(0).Right);
        EXPECT_EQ(PanelHeight(), Box(1).Bottom + 5);
        // id dropped on the reading-start side of the second box goes
        // between the two.
        drag(Centre(Title(0)), TPoint(Leading(Box(1), 2), Centre(Box(1)).Y));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind", "id", "city"}));
        EXPECT_FALSE(Grid->IsGroupingWorks()) << "the records stay ungrouped";
        TearDown();
    }
}

// In a right-to-left grid the panel is the mirror image of a left-to-right
// one: the first box stands at the right, each box with its sort marker and
// filter button inside it.
TEST_F(TGroupPanelTest, RightToLeftPanelStandsMirrored) {
    int inBoxes[2][2] = {};
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("kind"));
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocal(true);
        Grid->STFilter()->SetLocation(stflInTitleFilterLx);
        Grid->DataGrouping()->SetGroupPanelVisible(false);
        Grid->DataGrouping()->SetGroupPanelVisible(true);
        TestHooks::ProcessEvents();
        // The picture is the whole window; the client area may start right
        // of a scroll bar.
        const QImage img = Picture();
        const int dx = Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
        auto at = [&](int x, int y) { return img.pixel(x + dx, y); };
        if (rtl) Snapshot("grouping-panel-right-to-left");
        const int w = Grid->ClientWidth();
        const TRect first = Box(0), second = Box(1);
        if (rtl) {
            EXPECT_GT(first.Left, w / 2);
            EXPECT_LT(second.Right, first.Left);
        }
        // Frames stand at the boxes' places: dark lines on the panel's tint.
        const QRgb tint = at(rtl ? 2 : w - 3, 2);
        for (const TRect& b : {first, second}) {
            EXPECT_NE(at(b.Left, Centre(b).Y), tint);
            EXPECT_NE(at(b.Right - 1, Centre(b).Y), tint);
        }
        // Nothing stands on the tint beyond the last box.
        for (int y = 1; y < PanelHeight() - 2; ++y)
            for (int x = rtl ? 1 : second.Right + 2; x < (rtl ? second.Left - 2 : w - 1); ++x)
                ASSERT_EQ(at(x, y), tint) << x << "," << y;
        for (int i = 0; i < 2; ++i) {
            const TRect b = Box(i);
            for (int y = b.Top + 1; y < b.Bottom - 1; ++y)
                for (int x = b.Left + 1; x < b.Right - 1; ++x)
                    if (qGray(at(x, y)) < 110) ++inBoxes[rtl][i];
        }
        TearDown();
    }
    // The same marks inside each box either way.
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(inBoxes[0][i], 30);
        EXPECT_NEAR(inBoxes[1][i], inBoxes[0][i], 4) << "box " << i;
    }
}

// A grouped column's caption made longer, then its filter button come into
// the titles: its box grows at once to hold them, its frame drawn at its
// new edges, in both reading directions.
TEST_F(TGroupPanelTest, ABoxGrowsWithItsColumnsCaptionAndFilterButtonInBothDirections) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        TColumnLx* city = Grid->FindFieldColumn("city");
        Grid->DataGrouping()->AddLevel(city);
        TestHooks::ProcessEvents();
        // The box's frame as a person sees it: dark at both its ends.
        auto framed = [&] {
            const QImage img = Picture();
            const int dx = Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
            const TRect b = Box(0);
            const QRgb tint = img.pixel((rtl ? 2 : Grid->ClientWidth() - 3) + dx, 2);
            const int y = Centre(b).Y;
            return img.pixel(b.Left + dx, y) != tint && img.pixel(b.Right - 1 + dx, y) != tint &&
                   img.pixel((rtl ? b.Left - 2 : b.Right + 1) + dx, y) == tint;
        };
        const int before = Box(0).Width();
        city->Title()->SetCaption("Город, где стоит прибор");
        TestHooks::ProcessEvents();
        const int longer = Box(0).Width();
        EXPECT_GT(longer, before + 40);
        EXPECT_TRUE(framed());
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocation(stflInTitleFilterLx);
        TestHooks::ProcessEvents();
        ASSERT_GT(city->Title()->GetFilterButtonAreaWidth(), 0);
        EXPECT_EQ(Box(0).Width(), longer + city->Title()->GetFilterButtonAreaWidth());
        EXPECT_TRUE(framed());
        TearDown();
    }
}

// A box dropped on a title brings its column back there, in front of a
// title on its left, behind the last title on the right; its level stays.
TEST_F(TGroupPanelTest, ABoxDroppedOnATitleBringsTheColumnBackThere) {
    const struct {
        const char* Name;
        bool Last;  // on the last title, else the first
        int Index;  // the column's place afterwards
        bool Rtl;
    } cases[] = {{"first title", false, 0, false},
                 {"last title", true, 2, false},
                 {"first title, right to left", false, 0, true},
                 {"last title, right to left", true, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready(c.Rtl);
        TColumnLx* city = Grid->FindFieldColumn("city");
        Drag(Centre(Title(1)), TPoint(20, PanelHeight() / 2));
        ASSERT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        ASSERT_FALSE(city->Visible());
        const TRect title = Title(c.Last ? Grid->Columns()->Count() - 1 : 0);
        Drag(Centre(Box(0)), TPoint(c.Last ? Trailing(title, 3) : Leading(title, 3), Centre(title).Y));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        EXPECT_TRUE(Grid->IsGroupingWorks());
        ASSERT_TRUE(city->Visible());
        EXPECT_EQ(city->Index(), c.Index);
        EXPECT_EQ(Grid->ColumnIndexToGridCol(city->Index()), Grid->IndicatorOffset() + c.Index);
        TearDown();
    }
}

// A box dragged down out of the panel goes on as a drag of its column: the
// level stays while it is dragged, Esc gives the drag up, a drop among the
// titles puts the column there and the level still stays.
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
    const TRect kindTitle = Title(Grid->FindFieldColumn("kind")->Index());
    dragOut();
    // The level is still there; its column is dragged among the titles,
    // which stay where they were under the pointer.
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_TRUE(city->Visible());
    EXPECT_EQ(Grid->GridState(), gsColMoving);
    const TRect kindNow = Title(Grid->FindFieldColumn("kind")->Index());
    EXPECT_EQ(kindNow.Left, kindTitle.Left);
    EXPECT_EQ(kindNow.Right, kindTitle.Right);
    Snapshot("grouping-box-dragged-out");
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_FALSE(city->Visible());
    // Dropped on the first title: the column stands first, still grouped.
    dragOut();
    const TPoint first = Centre(Title(0));
    TestHooks::MouseMove(Grid, TPoint(first.X - 10, first.Y), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(first.X - 10, first.Y));
    TestHooks::ProcessEvents();
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_TRUE(city->Visible());
    EXPECT_EQ(city->Index(), 0);
}

// In a record's panel a box dragged out of the grouping panel goes on as
// its cell dragged in the panel: dropped, the column stands there, shown;
// given up, it stays hidden. Either way its level stays.
TEST_F(TGroupPanelTest, BoxDraggedOutIntoARecordPanel) {
    const struct {
        const char* Name;
        int After;  // drop right of this column's cell; -1 left of every cell; -2 Esc
        std::vector<std::string> Order;
    } cases[] = {
        {"behind the last cell", 2, {"id", "kind", "city"}},
        {"in front of every cell", -1, {"city", "id", "kind"}},
        {"given up", -2, {"id", "city", "kind"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready();
        TColumnLx* city = Grid->FindFieldColumn("city");
        Grid->DataGrouping()->AddLevel(city);
        city->SetVisible(false);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        ASSERT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        const TRect title = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
        const TPoint from = Centre(Box(0));
        TestHooks::MouseDown(Grid, from);
        TestHooks::MouseMove(Grid, TPoint(from.X + 6, from.Y + 2), TShiftState{ssLeft});
        TestHooks::MouseMove(Grid, TPoint(from.X + 6, PanelHeight() + 4), TShiftState{ssLeft});
        ASSERT_TRUE(city->Visible()) << "its cell is dragged";
        const int h = city->RowPlacement().Height;
        int x = title.Left + 2;
        if (c.After >= 0) {
            const auto& p = Grid->Columns()->GetColumn(c.After)->RowPlacement();
            x = title.Left + p.Left + p.Width + 4;
        }
        const TPoint to(x, title.Top + h / 2 + 2);
        TestHooks::MouseMove(Grid, to, TShiftState{ssLeft});
        if (c.After == -2) {
            TestHooks::PressKey(VK_ESCAPE);
            TestHooks::MouseUp(Grid, to);
        } else {
            TestHooks::MouseUp(Grid, to);
        }
        TestHooks::ProcessEvents();
        std::vector<std::string> order;
        for (int i = 0; i < Grid->Columns()->Count(); ++i)
            order.push_back(Grid->Columns()->GetColumn(i)->FieldName().toStdString());
        EXPECT_EQ(order, c.Order);
        EXPECT_EQ(city->Visible(), c.After != -2);
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        TGridTest::TearDown();
    }
}

// In a record's panel a title cell dragged into the grouping panel groups
// by its column; dragged out again before the release it moves on as a
// cell.
TEST_F(TGroupPanelTest, APanelTitleDraggedIntoTheGroupingPanel) {
    for (const bool outAgain : {false, true}) {
        SCOPED_TRACE(outAgain ? "out again" : "dropped in");
        Ready();
        Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        TColumnLx* kind = Grid->FindFieldColumn("kind");
        const TRect title = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
        const auto& p = kind->RowPlacement();
        const TPoint from(title.Left + p.Left + 10, title.Top + p.Top + 4);
        TestHooks::MouseDown(Grid, from);
        TestHooks::MouseMove(Grid, TPoint(from.X + 6, from.Y), TShiftState{ssLeft});
        TestHooks::MouseMove(Grid, TPoint(40, PanelHeight() / 2), TShiftState{ssLeft});
        TPoint to(40, PanelHeight() / 2);
        if (outAgain) {
            // Out again, left of every cell.
            to = TPoint(title.Left + 2, title.Top + p.Height / 2 + 2);
            TestHooks::MouseMove(Grid, to, TShiftState{ssLeft});
        }
        TestHooks::MouseUp(Grid, to);
        TestHooks::ProcessEvents();
        if (outAgain) {
            EXPECT_TRUE(LevelFields().empty());
            EXPECT_TRUE(kind->Visible());
            EXPECT_EQ(kind->Index(), 0);
        } else {
            EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind"}));
            EXPECT_FALSE(kind->Visible());
            EXPECT_TRUE(Grid->IsGroupingWorks());
        }
        TGridTest::TearDown();
    }
}

// A box is a button when its column's title is one (or the program makes
// it one): a press shows it pressed and a click turns its order round. Any
// other box moves from the press on: the move line shows at once, and a
// click leaves it where it was.
TEST_F(TGroupPanelTest, ABoxIsAButtonOnlyWhenItsTitleIsOne) {
    const struct {
        const char* Name;
        bool TitleButton, ProgramSays;
        bool Button;
    } cases[] = {
        {"plain title", false, false, false},
        {"title button", true, false, true},
        {"made a button by the program", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready();
        TColumnLx* city = Grid->FindFieldColumn("city");
        city->Title()->SetTitleButton(c.TitleButton);
        if (c.ProgramSays)
            Grid->OnCheckButton = [](TObject*, int, TColumnLx*, bool& Enabled) { Enabled = true; };
        Grid->DataGrouping()->AddLevel(city);
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("kind"));
        TestHooks::ProcessEvents();
        const TRect box = Box(0);
        const TRect panel(0, 0, Grid->ClientWidth(), PanelHeight() - 1);
        auto part = [](const QImage& Img, const TRect& R) { return Img.copy(R.Left, R.Top, R.Width(), R.Height()); };
        // The panel on the screen, with the windows above it.
        auto screenPanel = [&] {
            TestHooks::ProcessEvents();
            const TPoint o = Grid->ClientToScreen(TPoint(0, 0));
            return TestHooks::GrabScreen(TRect(o.X, o.Y, o.X + panel.Right, o.Y + panel.Bottom));
        };
        const QImage before = Picture();
        const QImage beforeOnScreen = screenPanel();
        TestHooks::MouseDown(Grid, Centre(box));
        const QImage pressed = Picture();
        EXPECT_EQ(part(pressed, box) != part(before, box), c.Button) << "the box shows pressed";
        EXPECT_NE(screenPanel(), beforeOnScreen) << "a pressed box, or the move line over the panel";
        TestHooks::MouseUp(Grid, Centre(box));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), c.Button ? soDescLx : soAscLx);
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city", "kind"}));
        EXPECT_EQ(part(Picture(), box) == part(before, box), !c.Button) << "a plain box is back as it was";
        // Dragged behind the other box, either kind moves.
        Drag(Centre(Box(0)), TPoint(Box(1).Right + 10, Centre(Box(1)).Y));
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind", "city"}));
        TGridTest::TearDown();
    }
}

// A box that is a button goes down when pressed, its order arrow with it:
// one pixel down and one towards the box's end, as a pressed title's arrow,
// in either reading direction.
TEST_F(TGroupPanelTest, APressedBoxsArrowGoesDownWithIt) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        TColumnLx* city = Grid->FindFieldColumn("city");
        city->Title()->SetTitleButton(true);
        Grid->DataGrouping()->AddLevel(city);
        TestHooks::ProcessEvents();
        const TRect box = Box(0);
        // The arrow's black pixels at the box's end: their top left corner
        // (top right from right to left).
        auto arrowCorner = [&](const QImage& Img) {
            const int from = rtl ? box.Left + 2 : box.Right - 16, to = rtl ? box.Left + 16 : box.Right - 2;
            TPoint corner(rtl ? -1 : INT_MAX, INT_MAX);
            for (int y = box.Top + 2; y < box.Bottom - 2; ++y)
                for (int x = from; x < to; ++x)
                    if (At(Img, x, y) == clBlack) {
                        corner.X = rtl ? std::max(corner.X, x) : std::min(corner.X, x);
                        corner.Y = std::min(corner.Y, y);
                    }
            return corner;
        };
        const TPoint up = arrowCorner(Picture());
        ASSERT_NE(up.Y, INT_MAX) << "the arrow is at the box's end";
        TestHooks::MouseDown(Grid, Centre(box));
        ASSERT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleDown);
        const QImage pressed = Picture();
        Snapshot(rtl ? "grouping-box-pressed-right-to-left" : "grouping-box-pressed");
        const TPoint down = arrowCorner(pressed);
        TestHooks::MouseUp(Grid, Centre(box));
        EXPECT_EQ(down.X, up.X + (rtl ? -1 : 1));
        EXPECT_EQ(down.Y, up.Y + 1);
        TGridTest::TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// With the filter buttons in the titles each box carries its column's
// button; a press on it drops the column's filter list under the box.
TEST_F(TGroupPanelTest, BoxCarriesItsColumnsFilterButton) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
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
        // The button at its screen place: on the box's right, or on its
        // left when the grid reads right to left.
        TRect button;
        Grid->GetTitleFilterButtonRect(TPoint(-1, -1), inner, button);
        EXPECT_LT(std::abs((rtl ? button.Left - inner.Left : inner.Right - button.Right)), 3);
        // A part of the client area as it shows; the picture is the whole
        // window, whose client area may start right of a scroll bar.
        auto part = [&](const TRect& r) {
            const int dx = Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
            return Picture().copy(r.Left + dx, r.Top, r.Width(), r.Height());
        };
        const QImage before = part(button);
        if (!rtl) Snapshot("grid-group-box-filter-button");
        TestHooks::Click(Grid, Centre(button));
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->STFilterListVisible());
        EXPECT_EQ(Grid->InTitleFilterListboxColumn(), Grid->FindFieldColumn("city"));
        QWidget* list = Grid->InTitleFilterListbox()->Handle();
        EXPECT_TRUE(list->isVisible());
        // Under the box, from its reading-start side.
        const TPoint under = Grid->ClientToScreen(TPoint(rtl ? box.Right : box.Left, box.Bottom));
        EXPECT_EQ(list->mapToGlobal(QPoint(rtl ? list->width() : 0, 0)), QPoint(under.X, under.Y));
        // The box's button shows pressed while its list is open; the box did
        // not turn its order round.
        EXPECT_NE(part(button), before);
        EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), soAscLx);
        TestHooks::Click(Grid, Centre(button));
        EXPECT_FALSE(Grid->STFilterListVisible());
        // The box lights up its button while the mouse is inside it, as a
        // title does.
        const int outside = rtl ? box.Left - 30 : box.Right + 30;
        TestHooks::MouseMove(Grid, TPoint(outside, box.Top + 2));
        const QImage away = part(button);
        TestHooks::MouseMove(Grid, TPoint(Leading(box, 4), Centre(box).Y));
        const QImage hot = part(button);
        if (!rtl) Snapshot("grid-group-box-hot");
        EXPECT_NE(hot, away);
        TestHooks::MouseMove(Grid, TPoint(outside, box.Top + 2));
        EXPECT_EQ(part(button), away);
        if (!rtl) {
            // With sorting by the titles, the list's sort entries order the level,
            // not the column.
            Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoSortMarking});
            TColumnLx* city = Grid->FindFieldColumn("city");
            city->Title()->SetTitleButton(true);
            TestHooks::ProcessEvents();
            const TRect box2 = Box(0);
            Grid->GetTitleFilterButtonRect(TPoint(-1, -1), TRect(box2.Left + 1, box2.Top + 1, box2.Right - 1, box2.Bottom - 1),
                                           button);
            TestHooks::Click(Grid, Centre(button));
            TestHooks::ProcessEvents();
            ASSERT_TRUE(Grid->STFilterListVisible());
            TPopupListboxLx* entries = Grid->InTitleFilterListbox();
            ASSERT_EQ(entries->ItemText(0), QStringLiteral("(Сортировка по убыванию)"));
            const TRect first = entries->ItemRect(0);
            ASSERT_TRUE(TestHooks::ClickScreen(entries->ClientToScreen(TPoint(first.Left + 30, (first.Top + first.Bottom) / 2))));
            TestHooks::ProcessEvents();
            EXPECT_FALSE(Grid->STFilterListVisible());
            EXPECT_EQ(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), soDescLx);
            EXPECT_EQ(city->Title()->SortMarker(), smNoneLx);
        }
        TearDown();
    }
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


namespace {

// Insert on a record of a group makes the new record in that group: it
// shows there at once with the group's value, and stays there once posted.
TEST_F(TGroupingTest, InsertMakesTheRecordInTheGroupOfTheCurrentOne) {
    const struct {
        const char* Name;
        int StandOn;  // the record current at the press
        bool Collapsed;
        const char* City;
        Lines Pending;  // the rows while the record is being inserted
    } cases[] = {
        {"in an open group", 4, false, "Omsk",
         {"city: Kazan (1)", ".#6", "city: Omsk (3)", ".#2", ".#", ".#4", "city: Tula (3)", ".#1", ".#3", ".#5"}},
        {"on a closed group", 3, true, "Tula",
         {"city: Kazan (1)", "city: Omsk (2)", "city: Tula (4)", ".#1", ".#", ".#3", ".#5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool post : {true, false}) {
            SCOPED_TRACE(post ? "posted" : "cancelled");
            MakeStandard();
            MakeGrid();
            GroupBy({"city"});
            if (!c.Collapsed) Tree()->ExpandLevel(1);
            GoToId(c.StandOn);
            const Lines before = Rows();
            TestHooks::PressKey(VK_INSERT);
            ASSERT_EQ(Data->State(), dsInsert);
            // The new row stands in the group, current, with the group's value.
            EXPECT_EQ(Data->FieldByName("city")->AsString(), QString::fromUtf8(c.City));
            EXPECT_EQ(Rows(), c.Pending);
            ASSERT_EQ(Rows()[static_cast<std::size_t>(CurrentDataRow())], ".#");
            EXPECT_EQ(CellText(1, CurrentDataRow()), QString::fromUtf8(c.City));
            Snapshot(c.Collapsed ? "grouping-insert-closed-group" : "grouping-insert-open-group");
            if (post) {
                // Typed in the new row: the first character opens the
                // editor, which takes it queued.
                TestHooks::TypeText(QStringLiteral("9"));
                TestHooks::ProcessEvents();
                TestHooks::PressKey(VK_RETURN);
                TestHooks::PressKey(VK_DOWN);
                ASSERT_EQ(Data->State(), dsBrowse);
                Lines want = c.Pending;
                *std::find(want.begin(), want.end(), ".#") = ".#9";
                EXPECT_EQ(Rows(), want);
                GoToId(9);
                EXPECT_EQ(Data->FieldByName("city")->AsString(), QString::fromUtf8(c.City));
            } else {
                TestHooks::PressKey(VK_ESCAPE);
                ASSERT_EQ(Data->State(), dsBrowse);
                Lines want = c.Pending;
                want.erase(std::find(want.begin(), want.end(), ".#"));
                const std::string group = std::string("city: ") + c.City;
                for (std::string& line : want)
                    if (line.rfind(group, 0) == 0) line = group + (c.Collapsed ? " (3)" : " (2)");
                EXPECT_EQ(Rows(), want);
                EXPECT_EQ(Id(), c.StandOn);
                EXPECT_EQ(Data->RecordCount(), 6);
            }
            TGridTest::TearDown();
        }
    }
}

}  // namespace

// While a box dragged out of the panel goes on as a column drag, the red
// arrow marks where the column will land among the titles; the drop takes it
// away and brings the column back there, its level kept.
TEST_F(TGroupPanelTest, ABoxDraggedAmongTheTitlesShowsWhereItWillLand) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
    Drag(Centre(Title(1)), TPoint(20, PanelHeight() / 2));
    ASSERT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    TGridMoveLineLx* arrow = GetSharedGridMoveLine();
    const TPoint from = Centre(Box(0));
    TestHooks::MouseDown(Grid, from);
    TestHooks::MouseMove(Grid, TPoint(from.X + 6, from.Y + 2), TShiftState{ssLeft});
    TestHooks::MouseMove(Grid, TPoint(from.X + 6, PanelHeight() + 4), TShiftState{ssLeft});
    const TRect first = Title(0);
    TestHooks::MouseMove(Grid, TPoint(first.Left + 3, Centre(first).Y), TShiftState{ssLeft});
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->GridState(), gsColMoving);
    ASSERT_TRUE(arrow->Visible());
    EXPECT_TRUE(arrow->Handle()->isVisible());
    EXPECT_NEAR(arrow->BoundsRect().Left + 3, Grid->ClientToScreen(TPoint(first.Left - 1, 0)).X, 1)
        << "at the first title's left edge";
    EXPECT_LE(arrow->BoundsRect().Top, Grid->ClientToScreen(TPoint(0, first.Bottom)).Y);
    TestHooks::MouseUp(Grid, TPoint(first.Left + 3, Centre(first).Y));
    TestHooks::ProcessEvents();
    EXPECT_FALSE(arrow->Visible());
    EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
    EXPECT_EQ(Grid->FindFieldColumn("city")->Index(), 0);
    EXPECT_EQ(Grid->GridState(), gsNormal);
}

// A box a person drags down out of the panel onto the first title goes on
// as a drag of its column: the drop puts the column there, shown again, and
// its level stays, the records grouped as before. The same when the release
// comes under the panel before any move there was told. Both reading
// directions.
TEST_F(TGroupPanelTest, ABoxDraggedOutOntoATitleKeepsItsLevelInBothDirections) {
    const struct {
        const char* Name;
        bool Rtl;
        bool MoveUnder;  // moves under the panel are told before the release
    } cases[] = {
        {"left to right", false, true},
        {"right to left", true, true},
        {"left to right, let go at once", false, false},
        {"right to left, let go at once", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready(c.Rtl);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), c.Rtl);
        TColumnLx* city = Grid->FindFieldColumn("city");
        Grid->DataGrouping()->AddLevel(city);
        city->SetVisible(false);
        TestHooks::ProcessEvents();
        const Lines grouped = Rows();
        ASSERT_EQ(grouped[0], "city: Kazan (1)");
        const TRect first = Title(0);
        const TPoint from = Grid->ClientToScreen(Centre(Box(0)));
        const TPoint to = Grid->ClientToScreen(TPoint(Leading(first, 3), Centre(first).Y));
        ASSERT_TRUE(TestHooks::PressScreen(from));
        TestHooks::DragScreen(TPoint(from.X + 6, from.Y + 2));
        ASSERT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
        if (c.MoveUnder) {
            TestHooks::DragScreen(TPoint(to.X, Grid->ClientToScreen(TPoint(0, PanelHeight() + 4)).Y));
            EXPECT_EQ(Grid->GridState(), gsColMoving);
            EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"})) << "while it is dragged";
            TestHooks::DragScreen(to);
        }
        TestHooks::ReleaseScreen(to);
        TestHooks::ProcessEvents();
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        EXPECT_TRUE(Grid->IsGroupingWorks());
        EXPECT_EQ(Rows(), grouped);
        EXPECT_TRUE(city->Visible());
        EXPECT_EQ(city->Index(), 0);
        EXPECT_EQ(Grid->ColumnIndexToGridCol(city->Index()), Grid->IndicatorOffset());
        EXPECT_EQ(Grid->GridState(), gsNormal);
        EXPECT_EQ(Grid->DBGridLxState(), dgsNormal);
        if (c.MoveUnder) Snapshot(c.Rtl ? "grouping-box-dropped-on-title-rtl" : "grouping-box-dropped-on-title");
        TearDown();
    }
}

// In a record's panel as on the plain grid: a box dragged down out of the
// panel and let go over its column's own place in the panel shows the
// column there again, its level kept, the records grouped as before; also
// when the release comes under the panel before a move there was told. Both
// reading directions.
TEST_F(TGroupPanelTest, ABoxDroppedOnItsOwnPlaceInARecordPanelShowsItsColumn) {
    const struct {
        const char* Name;
        bool Rtl;
        bool MoveUnder;
    } cases[] = {
        {"left to right", false, true},
        {"right to left", true, true},
        {"left to right, let go at once", false, false},
        {"right to left, let go at once", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ready(c.Rtl);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), c.Rtl);
        TColumnLx* city = Grid->FindFieldColumn("city");
        ASSERT_EQ(city->Index(), 1);
        Grid->DataGrouping()->AddLevel(city);
        city->SetVisible(false);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        const Lines grouped = Rows();
        ASSERT_EQ(grouped[0], "city: Kazan (1)");
        // Its own place: just behind its cell as it stands when shown, after
        // id's cell and before kind's right edge.
        const TRect master = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
        const auto& id = Grid->FindFieldColumn("id")->RowPlacement();
        const int lw = Grid->GridLineWidth();
        const int behind = id.Left + id.Width + lw + city->Width() + lw + 3;
        ASSERT_LT(behind, id.Left + id.Width + lw + city->Width() + lw + Grid->FindFieldColumn("kind")->Width());
        const int y = master.Top + Grid->InRowPanelLineHeight() / 2;
        const TPoint own = Grid->ClientToScreen(TPoint(c.Rtl ? master.Right - 1 - behind : master.Left + behind, y));
        const TPoint from = Grid->ClientToScreen(Centre(Box(0)));
        ASSERT_TRUE(TestHooks::PressScreen(from));
        TestHooks::DragScreen(TPoint(from.X + 6, from.Y + 2));
        ASSERT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
        if (c.MoveUnder) {
            TestHooks::DragScreen(own);
            EXPECT_TRUE(city->Visible()) << "its cell is dragged";
            EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"})) << "while it is dragged";
        }
        TestHooks::ReleaseScreen(own);
        TestHooks::ProcessEvents();
        EXPECT_TRUE(city->Visible());
        EXPECT_EQ(city->Index(), 1);
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        EXPECT_TRUE(Grid->IsGroupingWorks());
        EXPECT_EQ(Rows(), grouped);
        EXPECT_EQ(Grid->GridState(), gsNormal);
        EXPECT_EQ(Grid->DBGridLxState(), dgsNormal);
        if (c.MoveUnder) Snapshot(c.Rtl ? "grouping-box-dropped-on-its-panel-place-rtl" : "grouping-box-dropped-on-its-panel-place");
        TearDown();
    }
}

namespace {

// Do two strips of pictures show the same pixels?
bool SamePixels(const QImage& A, const TRect& RA, const QImage& B, const TRect& RB) {
    if (RA.Width() != RB.Width() || RA.Height() != RB.Height()) return false;
    for (int y = 0; y < RA.Height(); ++y)
        for (int x = 0; x < RA.Width(); ++x)
            if (A.pixel(RA.Left + x, RA.Top + y) != B.pixel(RB.Left + x, RB.Top + y)) return false;
    return true;
}

}  // namespace

// Many groups in a short grid: the bar's arrow and the wheel scroll the
// rows, the bar shows the top row, and the current group row and its record
// stay where they are.
TEST_F(TGroupingTest, BarAndWheelScrollTheGroupRowsAndLeaveTheCurrentOne) {
    std::vector<std::string> cities;
    for (int i = 1; i <= 40; ++i) cities.push_back(QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')).toStdString());
    std::vector<TRec> recs;
    for (int i = 0; i < 40; ++i) recs.push_back({i + 1, cities[std::size_t(i)].c_str(), "A"});
    MakeData(recs);
    MakeGrid(420, 200);
    GroupBy({"city"});
    ASSERT_EQ(Grid->ShownRowCount(), 40);
    ASSERT_EQ(CurrentDataRow(), 0);
    const int top = Grid->TopRow(), page = Grid->VisibleDataRowsCount();
    ASSERT_EQ(top, Grid->TopDataOffset());
    QScrollBar* bar = Grid->ScrollBarWidget(SB_VERT);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->sliderPosition(), 1);
    auto firstShown = [&] { return Grid->GroupRowText(RowNode(Grid->TopRow() - Grid->TopDataOffset())); };
    // The data cells of the row in sight at data row Row of the view.
    auto rowStrip = [&](int ViewRow) {
        const TRect r = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopRow() + ViewRow);
        return TRect(r.Left, r.Top, Grid->ClientWidth() - 2, r.Bottom);
    };
    const QImage before = Picture();
    const TRect second = rowStrip(1);
    ClickScrollBarPart(Grid, SB_VERT, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Grid->TopRow(), top + 1);
    EXPECT_EQ(firstShown(), QStringLiteral("city: C02 (1)"));
    EXPECT_EQ(CurrentDataRow(), 0) << "the current group row stays";
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(bar->sliderPosition(), 2);
    // What was the second row now shows at the top, pixel for pixel.
    EXPECT_TRUE(SamePixels(before, second, Picture(), rowStrip(0)));
    const TPoint at = Centre(Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, top + 3));
    TestHooks::Wheel(Grid, at, -120);
    EXPECT_EQ(Grid->TopRow(), top + 2);
    EXPECT_EQ(firstShown(), QStringLiteral("city: C03 (1)"));
    EXPECT_EQ(bar->sliderPosition(), 3);
    Snapshot("grouping-rows-scrolled-by-the-wheel");
    TestHooks::Wheel(Grid, at, -120, TShiftState{ssCtrl});
    EXPECT_EQ(Grid->TopRow(), top + 2 + page);
    EXPECT_EQ(bar->sliderPosition(), 3 + page);
    TestHooks::Wheel(Grid, at, 120, TShiftState{ssCtrl});
    TestHooks::Wheel(Grid, at, 120);
    TestHooks::Wheel(Grid, at, 120);
    EXPECT_EQ(Grid->TopRow(), top);
    EXPECT_EQ(CurrentDataRow(), 0);
    EXPECT_EQ(Id(), 1);
    EXPECT_EQ(bar->sliderPosition(), 1);
    // A key moves the current row; the rows follow it and the bar with them.
    TestHooks::PressKey(VK_NEXT);
    TestHooks::PressKey(VK_NEXT);
    EXPECT_GT(Grid->TopRow(), top);
    EXPECT_EQ(bar->sliderPosition(), Grid->TopRow() - Grid->FixedRows() + 1);
}

// Left on a closed group row and Right on an open one have nothing to close
// or open: they scroll the columns one step, the column stays the current one.
TEST_F(TGroupingTest, LeftAndRightScrollTheColumnsWhereTheyCannotOpenOrClose) {
    MakeStandard();
    MakeGrid(150, 240);
    GroupBy({"city"});
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    Data->First();  // Tula, closed
    TestHooks::ProcessEvents();
    ASSERT_EQ(CurrentDataRow(), 2);
    const int column = Grid->SelectedIndex();
    auto titleLeft = [&] { return Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, 0).Left; };
    const int start = titleLeft();
    TestHooks::PressKey(VK_RIGHT);  // opens Tula
    ASSERT_TRUE(RowNode(2)->Expanded());
    EXPECT_EQ(titleLeft(), start);
    TestHooks::PressKey(VK_RIGHT);  // open already: the columns scroll
    EXPECT_TRUE(RowNode(2)->Expanded());
    const int scrolled = titleLeft();
    EXPECT_LT(scrolled, start);
    EXPECT_EQ(Grid->SelectedIndex(), column);
    TestHooks::PressKey(VK_LEFT);  // closes Tula
    EXPECT_FALSE(RowNode(2)->Expanded());
    EXPECT_EQ(titleLeft(), scrolled);
    TestHooks::PressKey(VK_LEFT);  // closed already: the columns scroll back
    EXPECT_EQ(titleLeft(), start);
    EXPECT_EQ(Grid->SelectedIndex(), column);
    EXPECT_EQ(CurrentDataRow(), 2);
}

// Rows read in place nest: the inner read ends and the outer node and its
// record are the readable ones again.
TEST_F(TGroupingTest, NestedReadsInPlaceGiveTheOuterNodeBack) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    RowNode(1)->SetExpanded(true);  // Kazan, Omsk, #2, #4, Tula
    EXPECT_EQ(Grid->CurrentInstantReadNode(), nullptr);
    ASSERT_TRUE(Grid->EnterInstantReadRow(2));
    EXPECT_EQ(Grid->CurrentInstantReadNode(), RowNode(2));
    EXPECT_EQ(Id(), 2);
    ASSERT_TRUE(Grid->EnterInstantReadRow(3));
    EXPECT_EQ(Grid->CurrentInstantReadNode(), RowNode(3));
    EXPECT_EQ(Id(), 4);
    Grid->LeaveInstantReadRow();
    EXPECT_EQ(Grid->CurrentInstantReadNode(), RowNode(2));
    EXPECT_EQ(Id(), 2);
    Grid->LeaveInstantReadRow();
    EXPECT_EQ(Grid->CurrentInstantReadNode(), nullptr);
}

// With the editor always shown, the keys move it over the record rows of
// the tree, and it shows each record's own text.
TEST_F(TGroupingTest, AnAlwaysShownEditorFollowsTheRecordRows) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    RowNode(1)->SetExpanded(true);  // Kazan, Omsk, #2, #4, Tula
    const int top = Grid->TopDataOffset();
    // The editor went down with the current row: it stands over no other
    // record's row.
    if (TInplaceEdit* e = Grid->InplaceEditor(); e && e->Visible())
        EXPECT_EQ(e->Top(), Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->Row()).Top);
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(Grid->IndicatorOffset() + 2, top + 3)));
    ASSERT_EQ(Id(), 4);
    ASSERT_TRUE(Grid->EditorMode());
    ASSERT_TRUE(Grid->InplaceEditor());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("A"));
    TestHooks::PressKey(VK_UP);
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(CurrentDataRow(), 2);
    EXPECT_TRUE(Grid->EditorMode());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("B"));
    // The record changed by the program: the editor takes its new text.
    Data->Edit();
    Data->FieldByName("kind")->SetAsString(QStringLiteral("C"));
    Data->Post();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("C"));
}

// A click on a record row makes that record current, whatever the order of
// the records in the data set.
TEST_F(TGroupingTest, AClickOnARecordRowMakesThatRecordCurrent) {
    MakeStandard();
    MakeGrid();
    GroupBy({"city"});
    Tree()->ExpandLevel(1);
    ASSERT_EQ(Rows(), (Lines{"city: Kazan (1)", ".#6", "city: Omsk (2)", ".#2", ".#4", "city: Tula (3)", ".#1", ".#3",
                             ".#5"}));
    const int top = Grid->TopDataOffset();
    const struct {
        int Row, Id;
    } clicks[] = {{8, 5}, {3, 2}, {7, 3}, {1, 6}, {4, 4}, {6, 1}};
    for (const auto& c : clicks) {
        TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, top + c.Row)));
        EXPECT_EQ(CurrentDataRow(), c.Row) << c.Row;
        EXPECT_EQ(Id(), c.Id) << c.Row;
    }
}

// The indicator of a grouped grid: a record row shows its record's number
// and the current record's arrow, a group row stays blank.
TEST_F(TGroupingTest, TheIndicatorNumbersRecordRowsAndLeavesGroupRowsBlank) {
    MakeStandard();
    MakeGrid();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghShowRecNo});
    GroupBy({"city"});
    const int top = Grid->TopDataOffset();
    const TRect omskBox = Grid->CellBoundsRect(Grid->IndicatorOffset(), top + 1);
    TestHooks::Click(Grid, TPoint(omskBox.Left + 9, Centre(omskBox).Y));
    ASSERT_EQ(Rows(), (Lines{"city: Kazan (1)", "city: Omsk (2)", ".#2", ".#4", "city: Tula (3)"}));
    // The second Omsk record (id 4) becomes current.
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, top + 3)));
    ASSERT_EQ(Id(), 4);
    const QImage img = Picture();
    Snapshot("grouping-indicator-numbers");
    auto dark = [&](int DataRow, bool Mark) {
        const TRect r = Grid->CellBoundsRect(0, top + DataRow);
        const int markW = 9;
        const int left = Mark ? r.Right - markW : r.Left + 1, right = Mark ? r.Right : r.Right - markW;
        int n = 0;
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = left; x < right; ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_EQ(dark(1, false), 0) << "a group row has no number";
    EXPECT_GT(dark(2, false), 3) << "the record's number (2)";
    EXPECT_GT(dark(3, false), 3) << "the record's number (4)";
    EXPECT_EQ(dark(2, true), 0);
    EXPECT_GT(dark(3, true), 3) << "the current record's arrow";
}

// ---------------------------------------------------------------- record rows with the detail panel

// Two levels in their own colours, every group open: the record rows have
// an indent of two parent cells (city's, then kind's) in front of "id".
class TGroupedDetailTest : public TGroupingTest {
protected:
    void Ready(int H = 320) {
        MakeStandard();
        MakeGrid(420, H);
        Grid->RowDetailPanel()->SetActive(true);
        GroupBy({"city", "kind"});
        Grid->DataGrouping()->Level(0)->SetColor(clYellow);
        Grid->DataGrouping()->Level(1)->SetColor(clAqua);
        Tree()->ExpandLevel(1);
        Tree()->ExpandLevel(2);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Rows(), (Lines{"city: Kazan (1)", ".kind: A (1)", "..#6", "city: Omsk (2)", ".kind: A (1)", "..#4",
                                 ".kind: B (1)", "..#2", "city: Tula (2)", ".kind: A (2)", "..#1", "..#5",
                                 ".kind: B (1)", "..#3"}));
    }
    TRect FirstCell(int DataRow) {
        return Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow);
    }
    // A press on the detail button of a record row: right of the indent.
    void ClickDetailButton(int DataRow) {
        const TRect c = FirstCell(DataRow);
        TestHooks::Click(Grid, TPoint(c.Left + Grid->ExtraFirstColumnWidth() + 8, c.Top + Grid->StdDefaultRowHeight() / 2));
        TestHooks::ProcessEvents();
    }
};

TEST_F(TGroupedDetailTest, ARecordRowGrowsForItsPanelAndTheGroupStripGoesOnBesideIt) {
    Ready();
    const int top = Grid->TopDataOffset(), std = Grid->StdDefaultRowHeight(), indent = Grid->ExtraFirstColumnWidth();
    ASSERT_EQ(indent, 36);
    const TRect cell = FirstCell(5);  // #4 in Omsk, kind A
    ClickDetailButton(5);
    TRowDetailPanelLx* panel = Grid->RowDetailPanel();
    ASSERT_TRUE(panel->Visible());
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(CurrentDataRow(), 5);
    // The clicked row holds the panel; every other row keeps its height.
    EXPECT_EQ(Grid->GetRowHeights(top + 5), std + 120);
    EXPECT_EQ(Grid->GetRowHeights(top + 7), std);
    TRowDetailPanelControlLx* box = Grid->RowDetailData();
    ASSERT_TRUE(box->Visible());
    EXPECT_EQ(box->Top(), cell.Top + std);
    EXPECT_EQ(box->Left(), cell.Left + indent + 18);
    EXPECT_EQ(box->Height(), 120);
    EXPECT_EQ(FirstCell(6).Top, cell.Top + std + 120 + Grid->GridLineWidth());
    // Beside the panel the parent cells of the indent go on in their
    // levels' colours; the button's column is the grid's colour.
    const QImage img = Picture();
    Snapshot("grouping-detail-panel-open");
    for (const int y : {cell.Top + std + 5, cell.Top + std + 60, cell.Top + std + 115}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(At(img, cell.Left + 8, y), TColor(ColorToRGB(clYellow)));
        EXPECT_EQ(At(img, cell.Left + 26, y), TColor(ColorToRGB(clAqua)));
        EXPECT_EQ(At(img, cell.Left + indent + 9, y), TColor(ColorToRGB(Grid->Color())));
    }
    // The button's glyph stands on the record's own line.
    int glyph = 0;
    for (int y = cell.Top; y < cell.Top + std; ++y)
        for (int x = cell.Left + indent; x < cell.Left + indent + 18; ++x)
            glyph += At(img, x, y) != TColor(ColorToRGB(Grid->Color()));
    EXPECT_GT(glyph, 5);
    // The cell editor stands on the record's own line, right of the indent
    // and the button in the first column.
    for (const int column : {0, 1}) {
        SCOPED_TRACE(column);
        Grid->SetSelectedIndex(column);
        TestHooks::PressKey(VK_F2);
        TestHooks::ProcessEvents();
        TInplaceEdit* e = Grid->InplaceEditor();
        ASSERT_TRUE(e && e->Visible());
        const TRect c = Grid->CellBoundsRect(Grid->IndicatorOffset() + column, top + 5);
        EXPECT_EQ(e->Top(), c.Top);
        EXPECT_LE(e->Top() + e->Height(), c.Top + std);
        EXPECT_EQ(e->Left(), column == 0 ? c.Left + indent + 18 : c.Left);
        TestHooks::PressKey(VK_ESCAPE);
    }
    ASSERT_TRUE(panel->Visible());
    // The same button closes it: the row is as tall as before.
    ClickDetailButton(5);
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(box->Visible());
    EXPECT_EQ(Grid->GetRowHeights(top + 5), std);
}

// Opened on a row near the bottom, the rows above scroll away until the
// row and its panel show whole.
TEST_F(TGroupedDetailTest, APanelOpenedNearTheBottomScrollsItsRowIntoView) {
    Ready(240);
    const int top = Grid->TopDataOffset(), std = Grid->StdDefaultRowHeight();
    ClickDetailButton(7);  // #2
    ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
    EXPECT_EQ(Id(), 2);
    EXPECT_GT(Grid->TopRow(), top);
    TRowDetailPanelControlLx* box = Grid->RowDetailData();
    ASSERT_TRUE(box->Visible());
    EXPECT_EQ(box->Height(), 120);
    EXPECT_EQ(box->Top(), FirstCell(7).Top + std);
    EXPECT_LE(box->Top() + box->Height(), Grid->ClientHeight());
    // No smaller top row would show it whole.
    EXPECT_GT(FirstCell(7).Top + std + 120 + (Grid->GetRowHeights(Grid->TopRow() - 1) + Grid->GridLineWidth()),
              Grid->ClientHeight());
    Snapshot("grouping-detail-panel-scrolled");
}

// The first cell of a record row draws the row's line itself: the indent
// stays open towards the group's other rows, the line starts at its end
// and the value stops one pixel above it.
TEST_F(TGroupedDetailTest, TheFirstCellOfARecordRowEndsInTheRowLine) {
    Ready();
    const TRect cell = FirstCell(10);  // #1, not current
    ASSERT_NE(CurrentDataRow(), 10);
    const QImage img = Picture();
    const TColor line = TColor(ColorToRGB(Grid->GridLineColors()->GetBrightColor()));
    const TColor value = TColor(ColorToRGB(Grid->Columns()->GetColumn(0)->Color()));
    ASSERT_NE(line, value);
    const int indent = Grid->ExtraFirstColumnWidth(), y = cell.Bottom;  // the row line
    EXPECT_EQ(At(img, cell.Left + 8, y), TColor(ColorToRGB(clYellow)));
    EXPECT_EQ(At(img, cell.Left + 26, y), TColor(ColorToRGB(clAqua)));
    for (const int x : {cell.Left + indent - 1, cell.Left + indent + 20, cell.Right - 2}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(At(img, x, y), line);
        EXPECT_EQ(At(img, x + 1, y - 1), value);
    }
    // The next cell's value reaches as far down, over the grid's own line.
    const TRect second = Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, Grid->TopDataOffset() + 10);
    EXPECT_EQ(second.Bottom, cell.Bottom);
    EXPECT_EQ(At(img, second.Left + 20, y - 1), value);
    EXPECT_EQ(At(img, second.Left + 20, y), line);
}

namespace {

// Each press of a double click on a group row is a press of its own: on the
// row's text it makes the row current and opens or closes nothing; on the
// sign each press opens or closes the group. A release on a group row
// clicks no cell and ends there. Either reading direction.
TEST_F(TGroupingTest, ADoubleClickOnAGroupRowsTextOpensNothing) {
    const struct {
        const char* Name;
        bool Sign, Double;
        Lines Shown;     // the rows afterwards
        int CurrentRow;  // the current data row afterwards
    } cases[] = {
        {"double click on the text", false, true, {"city: Kazan (1)", "city: Omsk (2)", "city: Tula (3)"}, 1},
        {"click on the sign", true, false, {"city: Kazan (1)", "city: Omsk (2)", ".#2", ".#4", "city: Tula (3)"}, 4},
        {"double click on the sign", true, true, {"city: Kazan (1)", "city: Omsk (2)", "city: Tula (3)"}, 2},
    };
    for (const bool rtl : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (rtl ? ", right to left" : ", left to right"));
            MakeStandard();
            MakeGrid();
            struct TLocale {
                explicit TLocale(bool Rtl) { SetSysLocaleMiddleEast(Rtl); }
                ~TLocale() { SetSysLocaleMiddleEast(false); }
            } locale(rtl);
            if (rtl) Grid->SetBiDiMode(bdRightToLeft);
            ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
            GroupBy({"city"});
            ASSERT_EQ(CurrentDataRow(), 2);  // Tula's row: record 1
            int dblClicks = 0, cellClicks = 0, mouseUps = 0;
            Grid->OnDblClick = [&](TObject*) { ++dblClicks; };
            Grid->OnCellClick = [&](TColumnLx*) { ++cellClicks; };
            Grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++mouseUps; };
            // Omsk's row: its sign in the first 18 pixels from where reading
            // starts, its text further on.
            const int top = Grid->TopDataOffset();
            const TRect row = Grid->CellRangeRect(Grid->IndicatorOffset(), top + 1, Grid->TotalColCount() - 1, top + 1);
            const int in = c.Sign ? 9 : 80;
            const TPoint at = Grid->ClientToScreen(TPoint(rtl ? row.Right - in : row.Left + in, Centre(row).Y));
            ASSERT_TRUE(c.Double ? TestHooks::DoubleClickScreen(at) : TestHooks::ClickScreen(at));
            TestHooks::ProcessEvents();
            EXPECT_EQ(Rows(), c.Shown);
            EXPECT_EQ(CurrentDataRow(), c.CurrentRow);
            EXPECT_EQ(dblClicks, 0);
            EXPECT_EQ(cellClicks, 0);
            EXPECT_EQ(mouseUps, 0);
            TGridTest::TearDown();
        }
    }
}

// The red pixels over a screen rectangle, as a person sees them: the screen
// column that has most of them, with the first and last row it has them in.
struct TRedLine {
    int Count = 0;  // red pixels in all
    int X = -1, Top = -1, Bottom = -1;
};
TRedLine RedLineOnScreen(const TRect& ScreenRect) {
    const QImage img = TestHooks::GrabScreen(ScreenRect);
    TRedLine line;
    int best = 0;
    for (int x = 0; x < img.width(); ++x) {
        int n = 0, top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) < 200 || qGreen(p) > 60 || qBlue(p) > 60) continue;
            ++n;
            if (top < 0) top = y;
            bottom = y;
        }
        line.Count += n;
        if (n > best) {
            best = n;
            line.X = ScreenRect.Left + x;
            line.Top = ScreenRect.Top + top;
            line.Bottom = ScreenRect.Top + bottom;
        }
    }
    return line;
}

// While a box or a title is dragged over the grouping panel, the program's
// move line stands where the drop would put it: in the gap before the box
// it would go in front of, or behind the last box, as tall as a box; none
// stays among the titles. Esc gives the drag up with its line. Either
// reading direction.
TEST_F(TGroupPanelTest, TheMoveLineStandsWhereTheDragWouldGo) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("kind"));
        TestHooks::ProcessEvents();
        TCanvas* canvas = Grid->Canvas();
        canvas->Font()->Assign(Grid->Font());
        const int W = canvas->TextWidth(QStringLiteral("o"));
        const int boxHeight = Box(0).Height();
        // The whole grid on the screen, and a little around it.
        const TPoint origin = Grid->ClientToScreen(TPoint(0, 0));
        const TRect around(origin.X - 10, origin.Y - 10, origin.X + Grid->ClientWidth() + 10,
                           origin.Y + Grid->ClientHeight() + 10);
        // The line's place: its top in the laid-out (left-to-right) panel,
        // mirrored on the screen of a right-to-left grid.
        auto expectLineAt = [&](int LaidOutX, int Top) {
            const TRedLine red = RedLineOnScreen(around);
            const int x = rtl ? Grid->ClientWidth() - 1 - LaidOutX : LaidOutX;
            EXPECT_EQ(red.X, origin.X + x);
            // The arrow's heads stand 4 pixels out at either end.
            EXPECT_EQ(red.Top, origin.Y + Top - 4);
            EXPECT_EQ(red.Bottom, origin.Y + Top + boxHeight + 3);
            // Nothing red stands among the titles.
            const TRect titles(origin.X, origin.Y + PanelHeight(), origin.X + Grid->ClientWidth(),
                               origin.Y + Grid->CellBoundsRect(0, 0).Bottom);
            EXPECT_EQ(RedLineOnScreen(titles).Count, 0);
        };
        auto screen = [&](TPoint p) { return Grid->ClientToScreen(p); };
        const TRect second = Grid->DataGrouping()->GetActiveGroupLevels(1)->GroupPanelRect();

        // The first box taken: before its own middle it would stay first.
        const TPoint from = Centre(Box(0));
        ASSERT_TRUE(TestHooks::PressScreen(screen(from)));
        TestHooks::DragScreen(screen(TPoint(Leading(Box(0), 3), from.Y)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
        expectLineAt(W - W / 2, W * 2 / 3);
        // Past its middle, before the second box's: in the gap before that box.
        TestHooks::DragScreen(screen(TPoint(Leading(Box(1), 3), Centre(Box(1)).Y)));
        TestHooks::ProcessEvents();
        expectLineAt(second.Left - W / 2, second.Top);
        // Past the last box's middle: behind it.
        TestHooks::DragScreen(screen(TPoint(Trailing(Box(1), -8), Centre(Box(1)).Y)));
        TestHooks::ProcessEvents();
        expectLineAt(second.Right + W / 2, second.Top);
        if (rtl) Snapshot("grouping-move-line-right-to-left");
        TestHooks::ReleaseScreen(screen(TPoint(Trailing(Box(1), -8), Centre(Box(1)).Y)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind", "city"}));
        EXPECT_EQ(RedLineOnScreen(around).Count, 0) << "the line goes with the drop";

        // A title dragged up into the panel: its arrow leaves the titles, the
        // line stands before the first box.
        const TPoint title = Centre(Title(0));
        ASSERT_TRUE(TestHooks::PressScreen(screen(title)));
        TestHooks::DragScreen(screen(TPoint(title.X + 8, title.Y)));
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->GridState(), gsColMoving);
        TestHooks::DragScreen(screen(TPoint(Leading(Box(0), 2), PanelHeight() / 2)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->GridState(), gsNormal);
        expectLineAt(W - W / 2, W * 2 / 3);
        // Back among the titles the column drag goes on there, with its arrow.
        TestHooks::DragScreen(screen(TPoint(title.X + 8, title.Y)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->GridState(), gsColMoving);
        EXPECT_GT(RedLineOnScreen(around).Bottom, origin.Y + PanelHeight());
        // In again and Esc: nothing moves and no line stays.
        TestHooks::DragScreen(screen(TPoint(Leading(Box(0), 2), PanelHeight() / 2)));
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
        TestHooks::PressKey(VK_ESCAPE);
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->DBGridLxState(), dgsNormal);
        EXPECT_EQ(RedLineOnScreen(around).Count, 0);
        TestHooks::ReleaseScreen(screen(TPoint(Leading(Box(0), 2), PanelHeight() / 2)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind", "city"}));
        EXPECT_TRUE(Grid->FindFieldColumn("id")->Visible());
        TearDown();
    }
}

}  // namespace

namespace {

// A group row is one band across every column, the current one highlighted
// from its sign to its far end, in either reading direction.
TEST_F(TGroupingTest, AGroupRowIsOneBandAcrossEveryColumn) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        MakeStandard();
        MakeGrid();
        struct TLocale {
            explicit TLocale(bool Rtl) { SetSysLocaleMiddleEast(Rtl); }
            ~TLocale() { SetSysLocaleMiddleEast(false); }
        } locale(rtl);
        if (rtl) Grid->SetBiDiMode(bdRightToLeft);
        GroupBy({"city"});
        ASSERT_EQ(CurrentDataRow(), 2);  // Tula's row
        ASSERT_TRUE(Grid->HasInputFocus());
        const QImage img = Picture();
        if (rtl) Snapshot("grouping-rows-right-to-left");
        const TColor highlight = TColor(ColorToRGB(clHighlight));
        for (int col = 0; col < Grid->Columns()->Count(); ++col) {
            SCOPED_TRACE(col);
            const TPoint p = Cell(col, 2);
            // The text stands in the first column; the band's colour shows
            // beside it and in every other column.
            const TRect r = Grid->CellBoundsRect(col + Grid->IndicatorOffset(), Grid->TopDataOffset() + 2);
            const int x = col == 0 ? (rtl ? r.Left + 3 : r.Right - 3) : p.X;
            EXPECT_EQ(At(img, x, p.Y), highlight);
        }
        TGridTest::TearDown();
    }
}

}  // namespace
