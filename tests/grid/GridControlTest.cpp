// The data grid as a control: when the cell editor may show and how much it
// takes, the hidden detail container made with the grid, the focus a press
// takes, the window's first layout, a deferred layout, the title's sort
// marker in a narrow column, the lines of themed titles, the mouse the
// grid holds while it tracks, and the end of reading a form.

#include "GridFixture.h"

#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxResources.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxSumList.h"
#include "gridcore/DBGridLxGrouping.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/ImgList.h"
#include "platform/gfx/ThemeColors.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A grid whose reading from a form the test plays: the loading state, the
// end of loading and the scaling the reading asks for.
class TReadGrid : public TTestDBGrid {
public:
    using TTestDBGrid::TTestDBGrid;
    void Reading(bool On) { SetComponentStateItem(csLoading, On); }
    void Designing(bool On) { SetComponentStateItem(csDesigning, On); }
    using TCustomDBGridLx::Loaded;
};

// Themes on for the length of a test.
struct TThemesOn {
    TThemesOn() { StyleServices()->SetEnabled(true); }
    ~TThemesOn() { StyleServices()->SetEnabled(false); }
};

}  // namespace

class TGridControlTest : public TGridTest {
protected:
    void Ready(int Rows = 10, int W = 400, int H = 200) {
        MakeData(Rows);
        MakeGrid(W, H);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    // A grid on a form of its own over Rows records, in the state a form's
    // reading (or the designer) gives it before its parent and place are set.
    TReadGrid* MakeReadGrid(int Rows, void (TReadGrid::*State)(bool)) {
        MakeData(Rows);
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(50, 50, 440, 240);
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        auto* grid = new TReadGrid(Form);
        Grid = grid;
        (grid->*State)(true);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 400, 200);
        return grid;
    }
    // The cell editor as a person sees it: a shown window over the grid.
    bool EditorShown() {
        TInplaceEdit* e = Grid->InplaceEditor();
        return e && e->HandleAllocated() && e->Handle()->isVisible();
    }
    void SetLx(TDBGridLxOption O, bool On) {
        TDBGridLxOptions lx = Grid->OptionsLx();
        if (On)
            lx.Include(O);
        else
            lx.Exclude(O);
        Grid->SetOptionsLx(lx);
    }
    // Drags the right border of grid column ACol's title by DX pixels.
    void DragTitleBorder(int ACol, int DX) {
        const TRect r = Grid->CellBoundsRect(ACol, 0);
        const int y = (r.Top + r.Bottom) / 2;
        TestHooks::MouseDown(Grid, TPoint(r.Right, y));
        TestHooks::MouseMove(Grid, TPoint(r.Right + DX, y), TShiftState{ssLeft});
        TestHooks::MouseUp(Grid, TPoint(r.Right + DX, y));
        TestHooks::ProcessEvents();
    }
};

// ---------------------------------------------------------------- the cell editor

TEST_F(TGridControlTest, F2OpensNoEditorOverASelectionTheNextMoveWouldClear) {
    struct Case {
        const char* Name;
        bool ClearSelection, Rectangles, Editor;
    } cases[] = {
        {"every record selected", true, true, false},
        {"a selection that moves keep", false, true, true},
        {"no rectangles to select", true, false, true},
    };
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetEditActions(TDBGridLxEditActions{geaSelectAllLx});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetLx(dghClearSelection, c.ClearSelection);
        Grid->SetAllowedSelections(c.Rectangles
                                       ? TDBGridLxAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll}
                                       : TDBGridLxAllowedSelections{gstRecordBookmarks, gstColumns, gstAll});
        Grid->SetFocus();
        TestHooks::PressKey('A', TShiftState{ssCtrl});
        ASSERT_EQ(Grid->Selection()->SelectionType(), gstAll);
        TestHooks::PressKey(VK_F2);
        TestHooks::ProcessEvents();
        EXPECT_EQ(EditorShown(), c.Editor);
        EXPECT_EQ(Grid->EditorMode(), c.Editor);
        // Esc lets the selection go (and closes an editor); F2 then edits.
        TestHooks::PressKey(VK_ESCAPE);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->Selection()->SelectionType(), gstNon);
        EXPECT_FALSE(EditorShown());
        TestHooks::PressKey(VK_F2);
        TestHooks::ProcessEvents();
        EXPECT_TRUE(EditorShown());
        TestHooks::PressKey(VK_ESCAPE);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
}

TEST_F(TGridControlTest, AnAlwaysShownEditorMakesWayForASelectionAndComesBackWhenItGoes) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgAlwaysShowEditor});
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(EditorShown());
    TestHooks::PressKey(VK_DOWN, TShiftState{ssShift});
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    EXPECT_FALSE(EditorShown());
    TestHooks::PressKey(VK_ESCAPE);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstNon);
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "2");
}

TEST_F(TGridControlTest, AnAlwaysShownEditorShowsTheRecordTheRowsScrolledTo) {
    Ready(30);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgAlwaysShowEditor});
    Grid->SetSelectedIndex(1);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    const int rows = Grid->VisibleDataRowsCount();
    // Past the last shown row the rows scroll under an editor that stays
    // in the last row: it shows each record it reaches.
    for (int i = 0; i < rows + 3; ++i) TestHooks::PressKey(VK_DOWN);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Data->RecNo(), rows + 4);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), Data->FieldByName("name")->AsString());
    // A record moved to by the program, in the same row.
    Data->Next();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->InplaceEditor()->Text(), Data->FieldByName("name")->AsString());
}

TEST_F(TGridControlTest, TheEditorStaysAwayWhileTheGridSearchesAsTyped) {
    Ready();
    SetLx(dghIncSearch, true);
    SetLx(dghPreferIncSearch, true);
    TestHooks::TypeText("n1");
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->InplaceSearching());
    // The program asks for the editor in the middle of the search.
    Grid->SetEditorMode(true);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(Grid->EditorMode());
    TestHooks::PressKey(VK_ESCAPE);
    ASSERT_FALSE(Grid->InplaceSearching());
    TestHooks::PressKey(VK_F2);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(EditorShown());
}

TEST_F(TGridControlTest, TheEditorWaitsForTheLayoutAndComesBackOverTheCellItMade) {
    Ready();
    TestHooks::PressKey(VK_RIGHT);
    // F2 while the program holds the grid's layout: the editor shows when
    // the layout is over, as wide as the cell has become meanwhile.
    Grid->BeginLayout();
    TestHooks::PressKey(VK_F2);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(EditorShown());
    Grid->Columns()->GetColumn(1)->SetWidth(150);
    Grid->EndLayout();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(EditorShown());
    TInplaceEdit* e = Grid->InplaceEditor();
    const TRect cell = Grid->CellBoundsRect(Grid->Col(), Grid->Row());
    EXPECT_EQ(e->Left() + e->Width(), cell.Right);
    // A border dragged with the editor open: the editor is back over the
    // wider cell when the mouse lets go.
    const int width = e->Width();
    DragTitleBorder(Grid->Col(), 40);
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(e->Width(), width + 40);
}

TEST_F(TGridControlTest, AGroupRowShowsNoEditor) {
    auto* table = new TMemTableLx(nullptr);
    Data = table;
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("city", ftWideString, 20);
    Data->Open();
    const char* cities[] = {"Tula", "Omsk", "Tula", "Omsk"};
    for (int i = 0; i < 4; ++i) {
        Data->Append();
        Data->FieldByName("id")->SetAsInteger(i + 1);
        Data->FieldByName("city")->SetAsString(QString::fromUtf8(cities[i]));
        Data->Post();
    }
    Data->First();
    MakeGrid(400, 240);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgAlwaysShowEditor});
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(EditorShown());
    TDBGridLxDataGroupsLx* g = Grid->DataGrouping();
    g->AddLevel(Grid->FindFieldColumn("city"));
    g->SetActive(true);
    TestHooks::ProcessEvents();
    // The current record's group is collapsed: its group row is current.
    ASSERT_TRUE(Grid->IsGroupRowAt(Grid->Row()));
    EXPECT_FALSE(EditorShown());
    // Opened, the group's first record is a record row again.
    Grid->SetFocus();
    TestHooks::PressKey(VK_RIGHT);
    TestHooks::PressKey(VK_DOWN);
    TestHooks::ProcessEvents();
    ASSERT_FALSE(Grid->IsGroupRowAt(Grid->Row()));
    Grid->SetEditorMode(true);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(EditorShown());
    delete Form;  // the grid goes before its table
    Form = nullptr;
}

TEST_F(TGridControlTest, APickListColumnTakesNoMoreThanItsFieldHolds) {
    Ready();
    TColumnLx* name = Grid->Columns()->GetColumn(1);
    name->PickList()->SetText("один\nдва\n");
    TestHooks::PressKey(VK_RIGHT);
    TestHooks::PressKey(VK_F2);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(EditorShown());
    Grid->InplaceEditor()->SelectAll();
    TestHooks::TypeText("zzzzzzzzzzyyyyyyyyyyxxxxx");  // 25 letters for a field of 20
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->InplaceEditor()->Text(), "zzzzzzzzzzyyyyyyyyyy");
    TestHooks::PressKey(VK_RETURN);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "zzzzzzzzzzyyyyyyyyyy");
    // A key list is typed as its pick texts: the key field's size is no limit.
    TColumnLx* id = Grid->Columns()->GetColumn(0);
    id->KeyList()->SetText("1\n2\n");
    id->PickList()->SetText("первая запись с длинным названием\nвторая\n");
    TestHooks::PressKey(VK_LEFT);
    TestHooks::PressKey(VK_F2);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(EditorShown());
    EXPECT_EQ(Grid->InplaceEditor()->MaxLength(), 0);
}

TEST_F(TGridControlTest, TheProgramMayOpenACellToTypingThatTheGridWouldKeepShut) {
    Ready();
    // Updates are not allowed: the editor shows the text and takes no keys.
    Grid->SetAllowedOperations(TDBGridLxAllowedOperations{alopInsertLx, alopDeleteLx, alopAppendLx});
    TColumnLx* name = Grid->Columns()->GetColumn(1);
    bool open = false;
    name->OnGetCellParams = [&](TObject*, bool EditMode, TColCellParamsLx* Params) {
        if (EditMode && open) Params->FReadOnly = false;
    };
    for (const bool programOpens : {false, true}) {
        SCOPED_TRACE(programOpens ? "the program opens it" : "shut");
        open = programOpens;
        Grid->SetSelectedIndex(1);
        TestHooks::PressKey(VK_F2);
        TestHooks::ProcessEvents();
        ASSERT_TRUE(EditorShown());
        Grid->InplaceEditor()->SelectAll();
        TestHooks::TypeText("xy");
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->InplaceEditor()->Text(), programOpens ? "xy" : "n1");
        EXPECT_EQ(Data->State(), programOpens ? dsEdit : dsBrowse);
        TestHooks::PressKey(VK_ESCAPE);
        TestHooks::PressKey(VK_ESCAPE);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
}

TEST_F(TGridControlTest, AColumnIsLeftBeforeTheNextIsEnteredAndItsHandlerMayGoElsewhere) {
    Ready();
    std::vector<std::string> seen;
    int redirect = -1;
    Grid->OnColExit = [&](TObject*) {
        seen.push_back("exit " + std::to_string(Grid->SelectedIndex()));
        if (redirect >= 0) {
            const int to = redirect;
            redirect = -1;
            Grid->SetSelectedIndex(to);
        }
    };
    Grid->OnColEnter = [&](TObject*) { seen.push_back("enter " + std::to_string(Grid->SelectedIndex())); };
    TestHooks::PressKey(VK_RIGHT);
    EXPECT_EQ(seen, (std::vector<std::string>{"exit 0", "enter 1"}));
    // A click on another column's cell leaves and enters the same way.
    seen.clear();
    TestHooks::Click(Grid, Cell(3, 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"exit 1", "enter 3"}));
    // The program's exit handler goes to column 4 itself: Left goes no further.
    seen.clear();
    redirect = 4;
    TestHooks::PressKey(VK_LEFT);
    EXPECT_EQ(Grid->SelectedIndex(), 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"exit 3", "enter 4"}));
}

// ---------------------------------------------------------------- creation and focus

TEST_F(TGridControlTest, ANewGridHasItsDefaultsAndAHiddenEmptyDetailContainer) {
    TTestDBGrid grid(nullptr);
    EXPECT_EQ(grid.Options(), (TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                                              dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit}));
    EXPECT_EQ(grid.OptionsLx(), (TDBGridLxOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind,
                                                  dghColumnResize, dghColumnMove, dghExtendVertLines}));
    EXPECT_EQ(grid.IndicatorOptions(), TDBGridLxIndicatorOptions{gioShowRowIndicatorLx});
    EXPECT_EQ(grid.IndicatorOffset(), 1);
    EXPECT_EQ(grid.VTitleMargin(), 10);
    EXPECT_EQ(grid.HeadTree()->Text, "Root");
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 2);
    auto* detail = dynamic_cast<TRowDetailPanelControlLx*>(grid.FindComponent("RowDetailData"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->Parent(), &grid);
    EXPECT_FALSE(detail->Visible());
    EXPECT_EQ(detail->BoundsRect(), TRect(0, 0, 0, 0));
    EXPECT_EQ(grid.RowDetailData(), detail);
}

TEST_F(TGridControlTest, APressOnAnMdiParentFormTakesTheFocusToTheGridsWindow) {
    // The grid's own focusing does not reach its window here, as an MDI
    // parent form may keep the focus from the controls on it.
    class TFocusKeptGrid : public TTestDBGrid {
    public:
        using TTestDBGrid::TTestDBGrid;
        void SetFocus() override {}
    };
    for (const bool mdi : {false, true}) {
        SCOPED_TRACE(mdi ? "MDI parent form" : "ordinary form");
        MakeData(5);
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(50, 50, 340, 200);
        if (mdi) Form->SetFormStyle(fsMDIForm);
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        Grid = new TFocusKeptGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 300, 120);
        Grid->SetDataSource(Source);
        auto* edit = new TEdit(Form);
        edit->SetParent(Form);
        edit->SetBounds(0, 130, 100, 24);
        Form->Show();
        TestHooks::ProcessEvents();
        edit->SetFocus();
        TestHooks::ProcessEvents();
        TestHooks::Click(Grid, Cell(1, 2));
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->Focused(), mdi);
        // Only a grid that took the focus moved to the pressed record.
        EXPECT_EQ(Data->RecNo(), mdi ? 3 : 1);
        delete Form;
        Form = nullptr;
        delete Data;
        Data = nullptr;
    }
}

// ---------------------------------------------------------------- the window's first layout

TEST_F(TGridControlTest, TheWindowTakesTheLayoutMadeBeforeItAndLaysOutAnewOnlyToFit) {
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "auto-fit" : "fixed widths");
        MakeData(30);
        Data->MoveBy(4);
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(50, 50, 440, 240);
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        Grid = new TTestDBGrid(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetBounds(0, 0, 400, 200);
        Grid->SetAutoFitColWidths(fit);
        Grid->SetDataSource(Source);
        Grid->SetParent(Form);
        ASSERT_FALSE(Grid->HandleAllocated());
        const int layouts = Grid->LayoutCount();
        Form->Show();
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->HandleAllocated());
        // Without auto-fit the columns keep the layout made without a
        // window; the rows fill the window and the current record is shown.
        EXPECT_EQ(Grid->LayoutCount() > layouts, fit);
        const int step = Grid->StdDefaultRowHeight() + 1;
        EXPECT_EQ(Grid->VisibleDataRowsCount(), (200 - Grid->TitleRowHeight() - 1) / step);
        EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), Grid->DataLink()->ActiveRecord());
        EXPECT_EQ(CellText(0, Grid->Row() - Grid->TopDataOffset()), "5");
        if (fit) {
            int sum = Grid->CalcIndicatorColWidth() + 1;
            for (int i = 0; i < Grid->Columns()->Count(); ++i) sum += Grid->Columns()->GetColumn(i)->Width() + 1;
            EXPECT_EQ(sum, Grid->ClientWidth());
        }
        delete Form;
        Form = nullptr;
        delete Data;
        Data = nullptr;
    }
}

TEST_F(TGridControlTest, TheGroupingPanelStandsAboveTheTitlesFromTheFirstShow) {
    MakeData(5);
    Form = new TForm(nullptr);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(50, 50, 440, 240);
    Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    Grid = new TTestDBGrid(Form);
    Grid->SetBorderStyle(bsNone);
    Grid->SetBounds(0, 0, 400, 200);
    Grid->SetDataSource(Source);
    Grid->DataGrouping()->SetGroupPanelVisible(true);
    Grid->SetParent(Form);
    Grid->Font()->SetSize(14);  // the panel's height follows the grid's font
    Form->Show();
    TestHooks::ProcessEvents();
    const int indent = Grid->OutBoundaryData()->TopIndent();
    EXPECT_GT(indent, 0);
    EXPECT_EQ(Grid->CellBoundsRect(1, 0).Top, indent);
    // A person sees the panel's prompt in the strip above the titles.
    const QImage img = Picture();
    int dark = 0;
    for (int y = 0; y < indent - 1; ++y)
        for (int x = 0; x < 390; ++x) dark += qGray(img.pixel(x, y)) < 96;
    EXPECT_GT(dark, 20);
}

TEST_F(TGridControlTest, FieldsFreedUnderDisabledControlsAreLaidOutOnceAfterwards) {
    Ready(5);
    TestHooks::ProcessEvents();
    const int layouts = Grid->LayoutCount();
    Data->DisableControls();
    Data->Close();  // its default fields go, one by one
    EXPECT_FALSE(Grid->IsUpdateLocked());
    EXPECT_EQ(Grid->LayoutCount(), layouts);
    Data->EnableControls();
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->IsUpdateLocked());
    EXPECT_GT(Grid->LayoutCount(), layouts);
    // Every layout block the freed fields opened is closed: the next one lays out.
    const int now = Grid->LayoutCount();
    Grid->BeginLayout();
    Grid->EndLayout();
    EXPECT_EQ(Grid->LayoutCount(), now + 1);
}

TEST_F(TGridControlTest, FootersFollowTheDataWhileTheGridIsDesigned) {
    TRussianProfile profile;
    MakeReadGrid(4, &TReadGrid::Designing);
    Grid->SetDataSource(Source);
    TColumnLx* val = Grid->Columns()->Add();
    val->SetFieldName("val");
    Grid->SetFooterRowCount(1);
    val->Footer()->SetValueType(fvtSum);
    Grid->SumList()->SetActive(true);
    Form->Show();
    TestHooks::ProcessEvents();
    auto footer = [&] {
        String t;
        Grid->GetFooterValue(0, val, t);
        return t;
    };
    EXPECT_EQ(footer(), "15");
    Data->Edit();
    Data->FieldByName("val")->SetAsFloat(100);
    Data->Post();
    TestHooks::ProcessEvents();
    EXPECT_EQ(footer(), "113,5");
}

// ---------------------------------------------------------------- title sort markers

TEST_F(TGridControlTest, ANarrowSortedTitleGivesUpItsArrowOnlyWhenItsTextHasNoRoomLeft) {
    Ready(6, 420, 200);
    SetLx(dghAutoSortMarking, true);
    SetLx(dghMultiSortMarking, true);
    for (int i = 0; i < 2; ++i) {
        TColumnTitleLx* t = Grid->Columns()->GetColumn(i)->Title();
        t->SetTitleButton(true);
        t->SetCaption(" ");  // nothing but the marker in the title
    }
    // Ctrl+clicks mark two sort columns: each title shows an arrow and its index.
    for (int i = 0; i < 2; ++i) {
        const TRect r = Grid->CellBoundsRect(i + 1, 0);
        TestHooks::Click(Grid, TPoint(r.Left + 4, (r.Top + r.Bottom) / 2), mbLeft, TShiftState{ssCtrl});
    }
    TestHooks::KeyUp(VK_CONTROL);
    ASSERT_EQ(Grid->SortMarkedColumns().Count(), 2);
    TBitmap scratch;
    scratch.Canvas()->Font()->Assign(GridSortIndexFont());
    const int indexW = scratch.Canvas()->TextWidth("1");
    const TColor back = Grid->Columns()->GetColumn(0)->Title()->Color();
    // Ink in the strip of the first title's cell between From and To
    // pixels left of its inner right edge.
    auto ink = [&](int From, int To) {
        const QImage img = Picture();
        const TRect r = Grid->CellBoundsRect(1, 0);
        int n = 0;
        for (int x = std::max(r.Left + 1, r.Right - 1 - To); x < r.Right - 1 - From; ++x)
            for (int y = r.Top + 2; y < r.Bottom - 2; ++y) n += static_cast<TColorRef>(At(img, x, y)) != ColorToRGB(back);
        return n;
    };
    struct Case {
        int Width;
        bool Arrow, Index;
    } cases[] = {{60, true, true}, {24, true, true}, {12, false, true}, {6, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        const int now = Grid->Columns()->GetColumn(0)->Width();
        DragTitleBorder(1, c.Width - now);
        ASSERT_EQ(Grid->Columns()->GetColumn(0)->Width(), c.Width);
        Snapshot(("narrow-sort-title-" + std::to_string(c.Width)).c_str());
        EXPECT_EQ(ink(2 + indexW, 12 + indexW) > 0, c.Arrow);
        EXPECT_EQ(ink(2, 2 + indexW) > 0, c.Index);
    }
}

// ---------------------------------------------------------------- live column sizing

TEST_F(TGridControlTest, ColumnsSharingTheWidthKeepAPixelAndALineRightOfAColumnSizedLive) {
    Ready(5, 400, 200);
    SetLx(dghTraceColSizing, true);
    Grid->SetAutoFitColWidths(true);
    TestHooks::ProcessEvents();
    const int n = Grid->Columns()->Count();
    const TRect first = Grid->CellBoundsRect(1, 0);
    const int y = (first.Top + first.Bottom) / 2;
    TestHooks::MouseDown(Grid, TPoint(first.Right, y));
    // Live: the border follows the mouse while the columns to its right
    // have room left.
    TestHooks::MouseMove(Grid, TPoint(first.Right + 30, y), TShiftState{ssLeft});
    EXPECT_EQ(Grid->CellBoundsRect(1, 0).Right, first.Right + 30);
    // Dragged past the grid's right end: the width stays where the columns
    // to the right would get less than a pixel and a line each.
    const int before = Grid->CellBoundsRect(1, 0).Width();
    TestHooks::MouseMove(Grid, TPoint(Grid->ClientWidth() - 2, y), TShiftState{ssLeft});
    EXPECT_EQ(Grid->CellBoundsRect(1, 0).Width(), before);
    TestHooks::MouseUp(Grid, TPoint(Grid->ClientWidth() - 2, y));
    TestHooks::ProcessEvents();
    for (int i = 1; i < n; ++i) EXPECT_GE(Grid->Columns()->GetColumn(i)->Width(), 1) << i;
}

// ---------------------------------------------------------------- line colours

TEST_F(TGridControlTest, ThemedRaisedTitlesAreDividedInTheEdgeColourOfTheThemesHeaders) {
    TThemesOn themes;
    Ready(5);
    TColor edge = clNone;
    ASSERT_TRUE(GetThemeColor(StyleServices()->GetElementDetails(thHeaderItemNormal), TMT_EDGEFILLCOLOR, edge));
    EXPECT_NE(edge, TColor(0xB8C7CB));
    EXPECT_EQ(Grid->GridLineColors()->GetDarkColor(), edge);
    EXPECT_EQ(Grid->GridLineColors()->GetBrightColor(), TColor(0xF0F0F0));
    // The line between two titles, as a person sees it.
    Grid->Invalidate();
    const QImage img = Picture();
    const TRect r = Grid->CellBoundsRect(1, 0);
    EXPECT_EQ(At(img, r.Right, (r.Top + r.Bottom) / 2), ColorToRGB(edge));
    // Flat titles keep their grey; classic (unthemed) titles their black.
    Grid->SetFlat(true);
    EXPECT_EQ(Grid->GridLineColors()->GetDarkColor(), TColor(0x808080));
    Grid->SetFlat(false);
    StyleServices()->SetEnabled(false);
    EXPECT_EQ(Grid->GridLineColors()->GetDarkColor(), TColor(0));
}

// ---------------------------------------------------------------- the mouse held

TEST_F(TGridControlTest, APressWhoseMouseWasTakenMeanwhileTracksNothing) {
    Ready(20);
    auto* other = new TPanel(Form);
    other->SetParent(Form);
    other->SetBounds(0, 205, 50, 20);
    bool take = true;
    // A program's handler of the column change takes the mouse for itself.
    Grid->OnColEnter = [&](TObject*) {
        if (take) other->SetMouseCapture(true);
    };
    TestHooks::MouseDown(Grid, Cell(2, 2));
    EXPECT_EQ(Data->RecNo(), 3);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    TestHooks::MouseMove(Grid, Cell(2, 6), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, Cell(2, 6));
    EXPECT_EQ(Data->RecNo(), 3);
    other->SetMouseCapture(false);
    // Held by the grid, the drag follows the mouse down the records.
    take = false;
    TestHooks::MouseDown(Grid, Cell(1, 2));
    TestHooks::MouseMove(Grid, Cell(1, 6), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, Cell(1, 6));
    EXPECT_EQ(Data->RecNo(), 7);
    EXPECT_FALSE(Grid->MouseCapture());
}

TEST_F(TGridControlTest, ARightPressIsHeldUntilItsReleaseAndNotAfter) {
    Ready(20);
    TestHooks::MouseDown(Grid, Cell(1, 2), mbRight);
    EXPECT_TRUE(Grid->MouseCapture());
    EXPECT_EQ(Data->RecNo(), 3);
    TestHooks::MouseUp(Grid, Cell(1, 2), mbRight);
    EXPECT_FALSE(Grid->MouseCapture());
}

// ---------------------------------------------------------------- reading a form

TEST_F(TGridControlTest, TheEndOfReadingCountsTheFootersAndBindsTheGroupLevels) {
    TRussianProfile profile;
    // What a form's stream sets while the grid is read.
    TReadGrid* grid = MakeReadGrid(4, &TReadGrid::Reading);
    Grid->SetDataSource(Source);
    TColumnLx* name = Grid->Columns()->Add();
    name->SetFieldName("name");
    TColumnLx* val = Grid->Columns()->Add();
    val->SetFieldName("val");
    Grid->SetFooterRowCount(1);
    val->Footer()->SetValueType(fvtSum);
    Grid->SumList()->SetActive(true);
    auto* level = static_cast<TDBGridLxDataGroupLevelLx*>(Grid->DataGrouping()->GroupLevels()->Add());
    level->SetColumnName(name->Name());
    EXPECT_EQ(level->Column(), nullptr);
    grid->Reading(false);
    grid->Loaded();
    Form->Show();
    TestHooks::ProcessEvents();
    auto footer = [&] {
        String t;
        Grid->GetFooterValue(0, val, t);
        return t;
    };
    EXPECT_EQ(footer(), "15");
    EXPECT_EQ(level->Column(), name);
    // The footer follows the records from now on.
    Data->Edit();
    Data->FieldByName("val")->SetAsFloat(100);
    Data->Post();
    TestHooks::ProcessEvents();
    EXPECT_EQ(footer(), "113,5");
}

TEST_F(TGridControlTest, ReadingScalesTheColumnsOnlyWhenItScalesTheFonts) {
    for (const bool fonts : {false, true}) {
        SCOPED_TRACE(fonts ? "fonts scaled" : "fonts kept");
        TReadGrid* grid = MakeReadGrid(3, &TReadGrid::Reading);
        Grid->SetParentFont(false);
        Grid->SetDataSource(Source);
        const int widths[] = {33, 33, 34};
        const char* fields[] = {"id", "name", "val"};
        for (int i = 0; i < 3; ++i) {
            TColumnLx* c = Grid->Columns()->Add();
            c->SetFieldName(fields[i]);
            c->SetWidth(widths[i]);
        }
        Grid->TitleFont()->SetSize(8);
        grid->RescaleControl(3, 2, fonts);
        grid->Reading(false);
        grid->Loaded();
        Form->Show();
        TestHooks::ProcessEvents();
        // The widths a person sees: scaled by running sums to 150 in all.
        int sum = 0;
        for (int i = 0; i < 3; ++i) sum += Grid->CellBoundsRect(i + 1, 1).Width();
        EXPECT_EQ(sum, fonts ? 150 : 100);
        EXPECT_EQ(Grid->TitleFont()->Size(), fonts ? 12 : 8);
        delete Form;
        Form = nullptr;
        delete Data;
        Data = nullptr;
    }
}

// F2 on a cell that cannot change shows the editor there as on any cell;
// letters typed into it still search the column (the grid searches as
// typed) and change nothing.
TEST_F(TGridControlTest, LettersTypedOverAnEditorThatCannotChangeSearch) {
    struct TCase {
        const char* Name;
        bool ReadOnlyGrid;
        int Column;  // 0 "id" (read-only), 1 "name"
        int Found;   // id of the record found by typing "11"
    };
    for (const TCase& c : {TCase{"read-only column", false, 0, 11}, TCase{"read-only grid", true, 1, 1}}) {
        SCOPED_TRACE(c.Name);
        Ready(12);
        SetLx(dghIncSearch, true);
        Grid->SetReadOnly(c.ReadOnlyGrid);
        Grid->Columns()->GetColumn(0)->SetReadOnly(true);
        Grid->SetSelectedIndex(c.Column);
        TestHooks::PressKey(VK_F2);
        TestHooks::ProcessEvents();
        EXPECT_TRUE(EditorShown());
        TestHooks::TypeText("11");
        TestHooks::ProcessEvents();
        EXPECT_TRUE(Grid->InplaceSearching());
        EXPECT_FALSE(EditorShown());
        EXPECT_EQ(Data->FieldByName("id")->AsInteger(), c.Found);
        EXPECT_EQ(Data->State(), dsBrowse);
        EXPECT_EQ(Data->FieldByName("name")->AsString(), QStringLiteral("n%1").arg(c.Found));
        TearDown();
    }
}
