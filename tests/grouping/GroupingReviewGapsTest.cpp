// Gaps a review found in the grouping panel and on group rows: each test
// shows what a person should get and fails on today's code.

#include "controls/GridsLxDrag.h"
#include "grid/DBGridLxGroups.h"
#include "gridcore/DBGridLxGrouping.h"
#include "tests/grid/GridFixture.h"

#include "platform/ui/Messages.h"
#include "platform/ui/TestHooks.h"

namespace {


class TGroupingReviewGapsTest : public TGridTest {
protected:
    // Six records in three cities of two kinds.
    void Ready(bool Rtl = false) {
        Table = new TMemTableLx(nullptr);
        Data = Table;
        Data->FieldDefs()->Add("id", ftInteger);
        Data->FieldDefs()->Add("city", ftWideString, 20);
        Data->FieldDefs()->Add("kind", ftWideString, 20);
        Data->Open();
        const struct {
            int Id;
            const char* City;
            const char* Kind;
        } rows[] = {{1, "Tula", "A"}, {2, "Omsk", "B"}, {3, "Tula", "B"}, {4, "Omsk", "A"}, {5, "Tula", "A"},
                    {6, "Kazan", "A"}};
        for (const auto& r : rows) {
            Data->Append();
            Data->FieldByName("id")->SetAsInteger(r.Id);
            Data->FieldByName("city")->SetAsString(QString::fromUtf8(r.City));
            Data->FieldByName("kind")->SetAsString(QString::fromUtf8(r.Kind));
            Data->Post();
        }
        Data->First();
        TGridTest::MakeGrid(420, 320);
        SetSysLocaleMiddleEast(Rtl);
        if (Rtl) Grid->SetBiDiMode(bdRightToLeft);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    void ShowPanel() {
        Grid->DataGrouping()->SetActive(true);
        Grid->DataGrouping()->SetGroupPanelVisible(true);
        TestHooks::ProcessEvents();
    }
    // Records in a record panel with column moving, grouped by city from the
    // panel (city hidden).
    void GroupedRecordPanel(bool Rtl) {
        Ready(Rtl);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), Rtl);
        ShowPanel();
        Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
        TColumnLx* city = Grid->FindFieldColumn("city");
        Grid->DataGrouping()->AddLevel(city);
        city->SetVisible(false);
        Grid->RowPanel()->SetActive(true);
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->IsGroupingWorks());
    }
    void GroupBy(std::initializer_list<const char*> Fields) {
        TDBGridLxDataGroupsLx* g = Grid->DataGrouping();
        for (const char* f : Fields) g->AddLevel(Grid->FindFieldColumn(QString::fromUtf8(f)));
        g->SetActive(true);
        TestHooks::ProcessEvents();
    }
    int CurrentDataRow() { return Grid->Row() - Grid->TopDataOffset(); }
    int PanelHeight() { return Grid->OutBoundaryData()->TopIndent(); }
    TRect Title(int DataCol) { return Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(DataCol), 0); }
    TPoint Screen(TPoint P) { return Grid->ClientToScreen(P); }
    std::vector<std::string> LevelFields() {
        std::vector<std::string> out;
        TDBGridLxDataGroupsLx* g = Grid->DataGrouping();
        for (int i = 0; i < g->ActiveGroupLevelsCount(); ++i)
            out.push_back(g->GetActiveGroupColumns(i)->FieldName().toStdString());
        return out;
    }
    TRect Box(int i) {
        const TRect r = Grid->DataGrouping()->GetActiveGroupLevels(i)->GroupPanelRect();
        if (!Grid->UseRightToLeftAlignment()) return r;
        const int w = Grid->ClientWidth();
        return TRect(w - r.Right, r.Top, w - r.Left, r.Bottom);
    }
    void TearDown() override {
        SetSysLocaleMiddleEast(false);
        TGridTest::TearDown();
    }
    TMemTableLx* Table = nullptr;
};

}  // namespace

// A press, a double click and a release in the grouping panel are the
// grid's mouse events as anywhere else in it: the program hears them.
TEST_F(TGroupingReviewGapsTest, ThePanelsPressesAndReleasesReachTheProgram) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        ShowPanel();
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
        Grid->FindFieldColumn("city")->Title()->SetTitleButton(true);
        TestHooks::ProcessEvents();
        int downs = 0, ups = 0, dbl = 0;
        Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
        Grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
        Grid->OnDblClick = [&](TObject*) { ++dbl; };
        const int h = Grid->OutBoundaryData()->TopIndent();
        // The empty part of the panel, at the far end from the boxes.
        const TPoint empty(rtl ? 20 : Grid->ClientWidth() - 20, h / 2);
        TestHooks::Click(Grid, empty);
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
        TestHooks::DoubleClick(Grid, empty);
        EXPECT_EQ(dbl, 1);
        // A box that is a button: clicked, it turns its order round and the
        // program hears the press and the release.
        downs = ups = 0;
        const TSortOrderLx order = Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder();
        TestHooks::Click(Grid, Centre(Box(0)));
        EXPECT_NE(Grid->DataGrouping()->GetActiveGroupLevels(0)->SortOrder(), order);
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
        TGridTest::TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// A nested group row's indent is neither its sign nor its text: a press
// there changes nothing, in either reading direction.
TEST_F(TGroupingReviewGapsTest, APressInANestedGroupRowsIndentChangesNothing) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        GroupBy({"city", "kind"});
        Grid->DataGrouping()->GroupDataTree()->ExpandLevel(1);
        TestHooks::ProcessEvents();
        const int top = Grid->TopDataOffset();
        TGroupDataTreeNodeLx* n = Grid->GroupNodeAtDataRow(1);  // Kazan's kind A
        ASSERT_TRUE(n && n->NodeType() == dntDataGroupLx && n->Level() == 2);
        const int before = CurrentDataRow();
        ASSERT_NE(before, 1);
        const TRect row = Grid->CellRangeRect(Grid->IndicatorOffset(), top + 1, Grid->TotalColCount() - 1, top + 1);
        TestHooks::Click(Grid, TPoint(rtl ? row.Right - 9 : row.Left + 9, Centre(row).Y));
        EXPECT_EQ(CurrentDataRow(), before);
        EXPECT_FALSE(n->Expanded());
        TGridTest::TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// A box's order arrow keeps its own place: a right-aligned title's caption
// stops before it, as in a title with a sort arrow.
TEST_F(TGroupingReviewGapsTest, ARightAlignedCaptionInABoxStopsBeforeItsArrow) {
    Ready();
    ShowPanel();
    TColumnLx* city = Grid->FindFieldColumn("city");
    Grid->DataGrouping()->AddLevel(city);
    TestHooks::ProcessEvents();
    // The arrow's end of the box: the same pixels whichever way its caption
    // is aligned.
    auto arrowEnd = [&] {
        const QImage img = Picture();
        const TRect b = Box(0);
        std::vector<QRgb> px;
        for (int x = b.Right - 15; x < b.Right - 1; ++x)
            for (int y = b.Top + 2; y < b.Bottom - 2; ++y) px.push_back(img.pixel(x, y));
        return px;
    };
    const std::vector<QRgb> left = arrowEnd();
    city->Title()->SetAlignment(taRightJustify);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(arrowEnd() == left) << "the caption runs under the arrow";
}

// The panel reaches down to its lower edge: a box dragged onto that line is
// still dragged over the panel, not yet among the titles.
TEST_F(TGroupingReviewGapsTest, ABoxDraggedToThePanelsLowerEdgeStaysOverThePanel) {
    Ready();
    ShowPanel();
    Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn("city"));
    TestHooks::ProcessEvents();
    const int h = Grid->OutBoundaryData()->TopIndent();
    const TPoint from = Centre(Box(0));
    TestHooks::MouseDown(Grid, from);
    TestHooks::MouseMove(Grid, TPoint(from.X + 6, from.Y), TShiftState{ssLeft});
    ASSERT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
    TestHooks::MouseMove(Grid, TPoint(from.X + 6, h), TShiftState{ssLeft});
    EXPECT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
    EXPECT_EQ(static_cast<TTestDBGrid*>(Grid)->GridState(), gsNormal);
    TestHooks::MouseMove(Grid, TPoint(from.X + 6, h - 1), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(from.X + 6, h - 1));
}

// In a record panel a box, or a title cell brought into the grouping panel,
// dragged down out of it goes on as its cell: the floating cell follows the
// pointer, centred on it, in either reading direction.
TEST_F(TGroupingReviewGapsTest, ACellDraggedOutOfThePanelIntoARecordPanelFollowsThePointer) {
    for (const bool title : {false, true})
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(title ? "a title cell" : "a box") + (rtl ? ", right to left" : ""));
            Ready(rtl);
            ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
            ShowPanel();
            Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
            TColumnLx* city = Grid->FindFieldColumn("city");
            if (!title) {
                Grid->DataGrouping()->AddLevel(city);
                city->SetVisible(false);
            }
            Grid->RowPanel()->SetActive(true);
            TestHooks::ProcessEvents();
            if (title) {
                // The city cell of the panel's title taken up into the grouping panel.
                const TRect t = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
                const auto& p = city->RowPlacement();
                const TPoint from(rtl ? t.Right - p.Left - 10 : t.Left + p.Left + 10, t.Top + p.Top + 4);
                ASSERT_TRUE(TestHooks::PressScreen(Screen(from)));
                TestHooks::DragScreen(Screen(TPoint(from.X + 6, from.Y)));
                TestHooks::DragScreen(Screen(TPoint(from.X + 6, PanelHeight() / 2)));
            } else {
                const TPoint from = Centre(Box(0));
                ASSERT_TRUE(TestHooks::PressScreen(Screen(from)));
                TestHooks::DragScreen(Screen(TPoint(from.X + 6, from.Y + 2)));
            }
            ASSERT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
            for (const int x : {80, 200, 320}) {
                SCOPED_TRACE(x);
                const TPoint at = Screen(TPoint(x, PanelHeight() + 25));
                TestHooks::DragScreen(at);
                TestHooks::ProcessEvents();
                // The cell as it stands in the panel, shown while it is dragged.
                ASSERT_TRUE(city->Visible());
                const int w = city->RowPlacement().Width, h = city->RowPlacement().Height;
                QWidget* cell = GetSharedGridDragBox()->Handle();
                ASSERT_TRUE(cell->isVisible());
                const TRect r = ScreenRectOfWidget(cell);
                EXPECT_EQ(r.Width(), w);
                EXPECT_NEAR(r.Left + w / 2, at.X, 1);
                EXPECT_NEAR(r.Top + h / 2, at.Y, 1);
                EXPECT_EQ(TestHooks::WindowAtScreen(TPoint(r.Left + 2, r.Top + 2)), cell);
            }
            TestHooks::PressKey(VK_ESCAPE);
            TestHooks::ReleaseScreen(Screen(TPoint(210, PanelHeight() + 25)));
            TestHooks::ProcessEvents();
            TGridTest::TearDown();
            SetSysLocaleMiddleEast(false);
        }
}

// A grouped column the program left shown keeps its place among the titles
// while its box is dragged out of the panel: the titles stand still, a drag
// given up leaves the column as it was, and one dropped on a title moves it
// there, its level kept. Either reading direction.
TEST_F(TGroupingReviewGapsTest, AShownGroupedColumnsBoxDraggedOutKeepsItsTitle) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Ready(rtl);
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        ShowPanel();
        TColumnLx* city = Grid->FindFieldColumn("city");
        Grid->DataGrouping()->AddLevel(city);
        TestHooks::ProcessEvents();
        ASSERT_TRUE(city->Visible());
        const TRect cityTitle = Title(1), kindTitle = Title(2);
        ASSERT_EQ(cityTitle.Width(), city->Width());
        // Out of the panel just above the titles at X.
        auto dragOut = [&](int X) {
            const TPoint from = Centre(Box(0));
            ASSERT_TRUE(TestHooks::PressScreen(Screen(from)));
            TestHooks::DragScreen(Screen(TPoint(from.X + 6, from.Y + 2)));
            TestHooks::DragScreen(Screen(TPoint(X, PanelHeight() + 4)));
            ASSERT_EQ(Grid->GridState(), gsColMoving);
        };
        dragOut(Centre(kindTitle).X);
        EXPECT_EQ(Title(1).Left, cityTitle.Left);
        EXPECT_EQ(Title(1).Right, cityTitle.Right);
        EXPECT_EQ(Title(2).Left, kindTitle.Left);
        EXPECT_EQ(Title(2).Right, kindTitle.Right);
        // Given up: the column stands as it stood.
        TestHooks::PressKey(VK_ESCAPE);
        TestHooks::ReleaseScreen(Screen(TPoint(Centre(kindTitle).X, PanelHeight() + 4)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->GridState(), gsNormal);
        EXPECT_TRUE(city->Visible());
        EXPECT_EQ(Title(1).Left, cityTitle.Left);
        EXPECT_EQ(Title(1).Right, cityTitle.Right);
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        // Dropped on the first title: the column stands first.
        const TRect first = Title(0);
        const TPoint to(rtl ? first.Right - 3 : first.Left + 3, Centre(first).Y);
        dragOut(to.X);
        TestHooks::DragScreen(Screen(to));
        TestHooks::ReleaseScreen(Screen(to));
        TestHooks::ProcessEvents();
        EXPECT_EQ(city->Index(), 0);
        EXPECT_TRUE(city->Visible());
        // First, it carries the records' group indent in front.
        EXPECT_EQ(Title(0).Width(), city->Width() + 18);
        EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
        TGridTest::TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

// A title dragged over the grouping panel and on up above the grid still
// shows the move line at its place in the panel: let go there, it groups by
// its column, as a box let go there moves. Plain grid and record panel,
// either reading direction.
TEST_F(TGroupingReviewGapsTest, ATitleLetGoAboveTheGridWhereTheMoveLineShowsGroupsByIt) {
    for (const bool panel : {false, true})
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(panel ? "record panel" : "plain grid") + (rtl ? ", right to left" : ""));
            Ready(rtl);
            ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
            ShowPanel();
            Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghColumnMove});
            if (panel) Grid->RowPanel()->SetActive(true);
            TestHooks::ProcessEvents();
            TColumnLx* kind = Grid->FindFieldColumn("kind");
            TPoint from = Centre(Title(kind->Index()));
            if (panel) {
                const TRect t = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
                const auto& p = kind->RowPlacement();
                from = TPoint(rtl ? t.Right - p.Left - 10 : t.Left + p.Left + 10, t.Top + p.Top + 4);
            }
            ASSERT_TRUE(TestHooks::PressScreen(Screen(from)));
            TestHooks::DragScreen(Screen(TPoint(from.X + 8, from.Y)));
            TestHooks::DragScreen(Screen(TPoint(from.X + 8, PanelHeight() / 2)));
            ASSERT_EQ(Grid->DBGridLxState(), dgsGroupPanelTitleMoving);
            const TPoint above = Screen(TPoint(from.X + 8, -12));
            TestHooks::DragScreen(above);
            TestHooks::ProcessEvents();
            ASSERT_TRUE(GetSharedGridMoveLine()->Handle()->isVisible()) << "the line marks the place";
            TestHooks::ReleaseScreen(above);
            TestHooks::ProcessEvents();
            EXPECT_EQ(LevelFields(), (std::vector<std::string>{"kind"}));
            EXPECT_FALSE(kind->Visible());
            EXPECT_FALSE(GetSharedGridMoveLine()->Handle()->isVisible());
            EXPECT_EQ(Grid->DBGridLxState(), dgsNormal);
            TGridTest::TearDown();
            SetSysLocaleMiddleEast(false);
        }
}

namespace {

// In a record panel over grouped rows a cell dragged by its title, or a box
// dragged down out of the grouping panel, and let go on a group row is
// dropped there as on a record row: the floating cell goes, the column takes
// the place the same drop on a record row gives it, and the mouse moved on
// carries nothing. Either reading direction.
TEST_F(TGroupingReviewGapsTest, ACellLetGoOnAGroupRowOfARecordPanelIsDropped) {
    for (const bool box : {false, true})
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(box ? "a box" : "a title cell") + (rtl ? ", right to left" : ""));
            // Where the dragged column stands after the drop: its place in
            // the columns and its line in the panel.
            std::pair<int, int> dropped[2];
            for (const bool onGroup : {false, true}) {
                SCOPED_TRACE(onGroup ? "on a group row" : "on a record row");
                ASSERT_NO_FATAL_FAILURE(GroupedRecordPanel(rtl));
                TColumnLx* city = Grid->FindFieldColumn("city");
                TColumnLx* kind = Grid->FindFieldColumn("kind");
                // Kazan open: its record row comes second, a group row third.
                Grid->DataGrouping()->GroupDataTree()->GetFlatVisibleItem(0)->SetExpanded(true);
                TestHooks::ProcessEvents();
                const int row = onGroup ? 2 : 1;
                ASSERT_EQ(Grid->GroupNodeAtDataRow(row)->NodeType(), onGroup ? dntDataGroupLx : dntDataSetRecordLx);
                // A place along the panel's line, from where its reading starts.
                const TRect t = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
                const auto along = [&](int A) { return rtl ? t.Right - A : t.Left + A; };
                TColumnLx* dragged = box ? city : kind;
                if (box) {
                    const TPoint from = Centre(Box(0));
                    ASSERT_TRUE(TestHooks::PressScreen(Screen(from)));
                    TestHooks::DragScreen(Screen(TPoint(from.X + 6, from.Y + 2)));
                } else {
                    const auto& p = kind->RowPlacement();
                    const TPoint from(along(p.Left + 10), t.Top + p.Top + 4);
                    ASSERT_TRUE(TestHooks::PressScreen(Screen(from)));
                    TestHooks::DragScreen(Screen(TPoint(from.X + 8, from.Y + 2)));
                }
                // Down onto the row, over the first cell's place short of its
                // middle (the floating cell stays in the window).
                const TRect r = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + row);
                const TPoint on(along(Grid->FindFieldColumn("id")->RowPlacement().Width * 3 / 4), Centre(r).Y);
                TestHooks::DragScreen(Screen(TPoint(on.X, on.Y - 6)));
                TestHooks::DragScreen(Screen(on));
                TestHooks::ProcessEvents();
                QWidget* cell = GetSharedGridDragBox()->Handle();
                ASSERT_TRUE(cell->isVisible()) << "the cell is dragged";
                TestHooks::ReleaseScreen(Screen(on));
                TestHooks::ProcessEvents();
                EXPECT_FALSE(cell->isVisible()) << "the drag has ended";
                EXPECT_FALSE(GetSharedGridMoveLine()->Handle()->isVisible());
                EXPECT_TRUE(dragged->Visible());
                EXPECT_EQ(LevelFields(), (std::vector<std::string>{"city"}));
                dropped[onGroup] = {dragged->Index(), dragged->InRowLinePos()};
                ASSERT_TRUE(TestHooks::MoveMouseScreen(Screen(TPoint(along(t.Width() / 2), Grid->ClientHeight() - 20))));
                TestHooks::ProcessEvents();
                EXPECT_FALSE(cell->isVisible());
                EXPECT_EQ(std::make_pair(dragged->Index(), dragged->InRowLinePos()), dropped[onGroup]);
                TGridTest::TearDown();
                SetSysLocaleMiddleEast(false);
            }
            EXPECT_EQ(dropped[1], dropped[0]);
        }
}

// A title cell of a record panel pressed at its lower edge and let go at
// once on the group row under it is a press given up: the mouse moved on
// afterwards, with no button held, drags nothing.
TEST_F(TGroupingReviewGapsTest, ATitlePressLetGoOnAGroupRowBelowIsOver) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        ASSERT_NO_FATAL_FAILURE(GroupedRecordPanel(rtl));
        const TRect t = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
        const auto& p = Grid->FindFieldColumn("kind")->RowPlacement();
        const int x = rtl ? t.Right - p.Left - 20 : t.Left + p.Left + 20;
        const TRect groupRow = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->TopDataOffset());
        ASSERT_EQ(Grid->GroupNodeAtDataRow(0)->NodeType(), dntDataGroupLx);
        ASSERT_TRUE(TestHooks::PressScreen(Screen(TPoint(x, t.Bottom - 1))));
        TestHooks::DragScreen(Screen(TPoint(x, groupRow.Top + 1)));
        TestHooks::ReleaseScreen(Screen(TPoint(x, groupRow.Top + 1)));
        TestHooks::ProcessEvents();
        for (const int y : {groupRow.Bottom + 20, groupRow.Bottom + 60}) {
            ASSERT_TRUE(TestHooks::MoveMouseScreen(Screen(TPoint(Grid->ClientWidth() / 2, y))));
            TestHooks::ProcessEvents();
        }
        EXPECT_FALSE(GetSharedGridDragBox()->Handle()->isVisible()) << "no cell follows the mouse";
        EXPECT_FALSE(GetSharedGridMoveLine()->Handle()->isVisible());
        EXPECT_EQ(Grid->FindFieldColumn("kind")->Index(), 2);
        TGridTest::TearDown();
        SetSysLocaleMiddleEast(false);
    }
}

}  // namespace
