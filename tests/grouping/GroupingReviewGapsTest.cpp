// Gaps a review found in the grouping panel and on group rows: each test
// shows what a person should get and fails on today's code.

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
    void GroupBy(std::initializer_list<const char*> Fields) {
        TDBGridLxDataGroupsLx* g = Grid->DataGrouping();
        for (const char* f : Fields) g->AddLevel(Grid->FindFieldColumn(QString::fromUtf8(f)));
        g->SetActive(true);
        TestHooks::ProcessEvents();
    }
    int CurrentDataRow() { return Grid->Row() - Grid->TopDataOffset(); }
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
