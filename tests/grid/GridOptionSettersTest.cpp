// The grid's option setters as a person meets them afterwards: keys that
// edit or not, the indicator shown or not, selections that go when they are
// no longer allowed, widths given back, values a bad write keeps.

#include "GridFixture.h"

#include "GridMenuWatch.h"
#include "GridSelectionHelpers.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <memory>

class TGridOptionSettersTest : public TGridTest {
protected:
    void Ready(int Rows = 20, int W = 400, int H = 200) {
        MakeData(Rows);
        MakeGrid(W, H);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    bool EditorShown() { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); }
    // Shown widths of the data columns, left to right.
    std::vector<int> ShownWidths() {
        std::vector<int> v;
        for (int i = 0; i < Grid->Columns()->Count(); ++i) {
            const TRect r = Grid->CellBoundsRect(i + Grid->IndicatorOffset(), Grid->TopDataOffset());
            v.push_back(r.Width());
        }
        return v;
    }
};

// Whole rows selected: no cell editor opens, whatever the key.
TEST_F(TGridOptionSettersTest, RowSelectLeavesNoCellToEdit) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgRowSelect});
    EXPECT_FALSE(Grid->Options().Contains(dgEditing));
    EXPECT_FALSE(Grid->Options().Contains(dgAlwaysShowEditor));
    TestHooks::Click(Grid, Cell(1, 2));
    TestHooks::PressKey(VK_F2);
    EXPECT_FALSE(EditorShown());
    TestHooks::TypeText("x");
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ(Data->State(), dsBrowse);
}

// The indicator options and the options say the same thing, whichever is
// written: the indicator column comes and goes with either.
TEST_F(TGridOptionSettersTest, IndicatorOptionsAndOptionsStayInStep) {
    Ready();
    ASSERT_EQ(Grid->IndicatorOffset(), 1);
    Grid->SetIndicatorOptions(TDBGridLxIndicatorOptions());
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->Options().Contains(dgIndicator));
    EXPECT_EQ(Grid->IndicatorOffset(), 0);
    // The first column's text now begins at the left edge.
    EXPECT_EQ(Grid->CellBoundsRect(0, Grid->TopDataOffset()).Left, 0);
    EXPECT_EQ(Grid->Columns()->GetColumn(0), Grid->VisibleColumns()[0]);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgIndicator});
    EXPECT_TRUE(Grid->IndicatorOptions().Contains(gioShowRowIndicatorLx));
    EXPECT_EQ(Grid->IndicatorOffset(), 1);
    Grid->SetIndicatorOptions(TDBGridLxIndicatorOptions{gioShowRowIndicatorLx, gioShowRecNoLx});
    EXPECT_TRUE(Grid->OptionsLx().Contains(dghShowRecNo));
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghShowRecNo});
    EXPECT_FALSE(Grid->IndicatorOptions().Contains(gioShowRecNoLx));
}

// Turning multi-selection off empties the selection: no row stays marked.
TEST_F(TGridOptionSettersTest, MultiSelectOffClearsTheSelection) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    TestHooks::Click(Grid, Indicator(1), mbLeft, TShiftState{ssCtrl});
    TestHooks::Click(Grid, Indicator(3), mbLeft, TShiftState{ssCtrl});
    ASSERT_EQ(SelectedRecordIds(Grid, Data), (std::vector<int>{2, 4}));
    // A marked row and a plain one of the same parity, neither current.
    const TPoint marked = Cell(2, 1), plain = Cell(2, 5);
    QImage img = Picture();
    EXPECT_NE(At(img, marked.X, marked.Y), At(img, plain.X, plain.Y));
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgMultiSelect});
    EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    img = Picture();
    EXPECT_EQ(At(img, marked.X, marked.Y), At(img, plain.X, plain.Y));
}

// A selection type no longer allowed goes; one not in use stays allowed
// to go on.
TEST_F(TGridOptionSettersTest, AllowedSelectionsDropATypeNoLongerAllowed) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    TestHooks::Click(Grid, Cell(1, 1));
    TestHooks::Click(Grid, Cell(3, 3), mbLeft, TShiftState{ssShift});
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    Grid->SetAllowedSelections(TDBGridLxAllowedSelections{gstRectangle, gstColumns});
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    const TPoint inside = Cell(2, 2), outside = Cell(2, 6);
    QImage img = Picture();
    EXPECT_NE(At(img, inside.X, inside.Y), At(img, outside.X, outside.Y));
    Grid->SetAllowedSelections(TDBGridLxAllowedSelections{gstRecordBookmarks});
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    img = Picture();
    EXPECT_EQ(At(img, inside.X, inside.Y), At(img, outside.X, outside.Y));
}

// Auto-fit off gives every column the width it had before the fit.
TEST_F(TGridOptionSettersTest, AutoFitOffGivesBackTheWidthsBeforeTheFit) {
    Ready();
    Grid->Columns()->GetColumn(0)->SetWidth(40);
    Grid->Columns()->GetColumn(1)->SetWidth(70);
    TestHooks::ProcessEvents();
    const std::vector<int> before = ShownWidths();
    Grid->SetAutoFitColWidths(true);
    TestHooks::ProcessEvents();
    const std::vector<int> fitted = ShownWidths();
    EXPECT_NE(fitted, before);
    Grid->SetAutoFitColWidths(false);
    TestHooks::ProcessEvents();
    EXPECT_EQ(ShownWidths(), before);
}

// A negative footer count or frozen count is refused: the grid keeps what
// it shows.
TEST_F(TGridOptionSettersTest, NegativeCountsKeepTheirValues) {
    Ready();
    Grid->SetFooterRowCount(2);
    Grid->SetFrozenCols(1);
    TestHooks::ProcessEvents();
    const int fixed = Grid->FixedCols();
    const int rows = Grid->RowCount();
    Grid->SetFooterRowCount(-1);
    Grid->SetFrozenCols(-1);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->FooterRowCount(), 2);
    EXPECT_EQ(Grid->FrozenCols(), 1);
    EXPECT_EQ(Grid->FixedCols(), fixed);
    EXPECT_EQ(Grid->RowCount(), rows);
}

// A read-only grid has no column to tab to; writable again, Tab steps on.
TEST_F(TGridOptionSettersTest, ReadOnlyRefreshesTheTabStops) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgTabs});
    TestHooks::Click(Grid, Cell(0, 1));
    ASSERT_EQ(Grid->SelectedIndex(), 0);
    Grid->SetReadOnly(true);
    EXPECT_FALSE(Grid->GetTabStops(1));
    Grid->SetReadOnly(false);
    EXPECT_TRUE(Grid->GetTabStops(1));
    Grid->SetFocus();
    TestHooks::PressKey(VK_TAB);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
}

// A title font chosen by hand stays when the form's font changes; the grid's
// own text no longer follows the form either.
TEST_F(TGridOptionSettersTest, TitleFontChosenByHandSurvivesTheFormFont) {
    Ready();
    ASSERT_TRUE(Grid->ParentFont());
    const int titleBefore = Grid->CellBoundsRect(1, 0).Height();
    const int rowBefore = Grid->CellBoundsRect(1, Grid->TopDataOffset()).Height();
    Grid->TitleFont()->SetSize(Grid->TitleFont()->Size() * 2);
    TestHooks::ProcessEvents();
    EXPECT_GT(Grid->CellBoundsRect(1, 0).Height(), titleBefore);
    EXPECT_FALSE(Grid->ParentFont());
    const int titleNow = Grid->CellBoundsRect(1, 0).Height();
    Form->Font()->SetSize(Form->Font()->Size() * 3);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->CellBoundsRect(1, 0).Height(), titleNow);
    EXPECT_EQ(Grid->CellBoundsRect(1, Grid->TopDataOffset()).Height(), rowBefore);
}

// Naming a field shown in two columns makes the later column current: the
// editor opens there.
TEST_F(TGridOptionSettersTest, SelectedFieldShownTwiceEndsOnTheLaterColumn) {
    MakeData(20);
    MakeGrid(500, 200);
    Grid->Columns()->Clear();
    for (const char* f : {"name", "id", "name"}) Grid->Columns()->Add()->SetFieldName(f);
    TColumnLx* twin = Grid->Columns()->GetColumn(2);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::Click(Grid, Cell(0, 1));
    Grid->SetSelectedField(Data->FieldByName("name"));
    EXPECT_EQ(Grid->SelectedIndex(), twin->Index());
    TestHooks::PressKey(VK_F2);
    ASSERT_TRUE(EditorShown());
    const TPoint at = Cell(twin->Index(), 1);
    EXPECT_TRUE(Grid->InplaceEditor()->BoundsRect().Contains(at));
}

// Multi-level titles written again with the same value are laid out anew.
TEST_F(TGridOptionSettersTest, MultiTitleWrittenAgainLaysTheTitlesOut) {
    Ready();
    Grid->SetUseMultiTitle(true);
    const int n = Grid->LayoutCount();
    Grid->SetUseMultiTitle(true);
    EXPECT_EQ(Grid->LayoutCount(), n + 1);
}

// Several column changes inside layout blocks: nothing shows until the
// outermost block ends, then the grid lays itself out once with all of
// them; an end without a beginning changes nothing.
TEST_F(TGridOptionSettersTest, ColumnChangesInLayoutBlocksShowOnceAtTheEnd) {
    Ready();
    const std::vector<int> before = ShownWidths();
    const int n = Grid->LayoutCount();
    TDBGridColumnsLx* cols = Grid->Columns();
    Grid->BeginLayout();
    Grid->BeginLayout();
    EXPECT_TRUE(Grid->IsUpdateLocked());
    cols->GetColumn(0)->SetWidth(cols->GetColumn(0)->Width() + 20);
    cols->GetColumn(1)->SetWidth(cols->GetColumn(1)->Width() + 30);
    cols->GetColumn(2)->SetVisible(false);
    Grid->RequestRelayout();
    Grid->EndLayout();
    EXPECT_EQ(Grid->LayoutCount(), n);
    EXPECT_EQ(ShownWidths(), before);
    Grid->EndLayout();
    EXPECT_EQ(Grid->LayoutCount(), n + 1);
    EXPECT_FALSE(Grid->IsUpdateLocked());
    const std::vector<int> after = ShownWidths();
    EXPECT_EQ(after[0], before[0] + 20);
    EXPECT_EQ(after[1], before[1] + 30);
    EXPECT_EQ(Grid->VisibleColumns().Count(), cols->Count() - 1);
    Grid->EndLayout();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->LayoutCount(), n + 1);
    EXPECT_FALSE(Grid->IsUpdateLocked());
    // An update lock lays out at its end only when asked meanwhile.
    Grid->LockUpdates();
    Grid->UnlockUpdates();
    EXPECT_EQ(Grid->LayoutCount(), n + 1);
    Grid->LockUpdates();
    Grid->RequestRelayout();
    Grid->RequestRelayout();
    EXPECT_EQ(Grid->LayoutCount(), n + 1);
    Grid->UnlockUpdates();
    EXPECT_EQ(Grid->LayoutCount(), n + 2);
}

// A form stored with dgColumnResize alone, read back: its columns can be
// sized and moved.
TEST_F(TGridOptionSettersTest, StoredColumnResizeBringsSizingAfterLoading) {
    Ready();
    Grid->BeginLoad();
    Grid->SetOptionsLx(Grid->OptionsLx() - TDBGridLxOptions{dghColumnResize, dghColumnMove});
    static_cast<TComponent*>(Grid)->Loaded();  // the end of reading
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->Options().Contains(dgColumnResize));
    EXPECT_TRUE(Grid->OptionsLx().Contains(dghColumnResize));
    EXPECT_TRUE(Grid->OptionsLx().Contains(dghColumnMove));
    // The border of the first column dragged 30 pixels to the right.
    const int before = Grid->Columns()->GetColumn(0)->Width();
    const TRect title = Grid->CellBoundsRect(1, 0);
    const TPoint at(title.Right, (title.Top + title.Bottom) / 2);
    TestHooks::MouseDown(Grid, at);
    for (int dx = 5; dx <= 30; dx += 5) TestHooks::MouseMove(Grid, TPoint(at.X + dx, at.Y), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(at.X + 30, at.Y));
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->Columns()->GetColumn(0)->Width(), before + 30);
}

// A frozen column made current by the program: the record and the view
// stay, and no click is reported.
TEST_F(TGridOptionSettersTest, FrozenColumnBecomesCurrentInPlace) {
    MakeData(20);
    MakeGrid(260, 200);
    for (int i = 0; i < Grid->Columns()->Count(); ++i) Grid->Columns()->GetColumn(i)->SetWidth(90);
    Grid->SetFrozenCols(1);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::Click(Grid, Cell(1, 2));
    for (int i = 0; i < 3; ++i) TestHooks::PressKey(VK_RIGHT);
    const int left = Grid->LeftCol(), row = Grid->Row();
    ASSERT_GT(left, Grid->FixedCols());
    int clicks = 0;
    Grid->OnClick = [&](TObject*) { ++clicks; };
    Grid->SetCol(Grid->IndicatorOffset());
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    EXPECT_EQ(Grid->LeftCol(), left);
    EXPECT_EQ(Grid->Row(), row);
    EXPECT_EQ(clicks, 0);
    // Any other column goes the usual way.
    Grid->SetCol(Grid->IndicatorOffset() + 2);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
    EXPECT_EQ(clicks, 1);
}

// The grid's owned settings take over settings made apart.
TEST_F(TGridOptionSettersTest, OwnedSettingsTakeOverGivenOnes) {
    Ready();
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_VERT));
    TDBGridLxScrollBar bar(Grid, sbVerticalLx);
    bar.SetVisible(false);
    Grid->SetVertScrollBar(&bar);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->ScrollBarVisible(SB_VERT));
    EXPECT_NE(Grid->VertScrollBar(), &bar);
    TGridEmptyDataInfoLx info(Grid);
    info.SetActive(true);
    info.SetText(QStringLiteral("Протоколов нет"));
    Grid->SetEmptyDataInfo(&info);
    EXPECT_TRUE(Grid->EmptyDataInfo()->Active());
    EXPECT_EQ(Grid->EmptyDataInfo()->Text(), QStringLiteral("Протоколов нет"));
    // A notice made apart from any grid keeps its own gray font and
    // settings, shows nowhere, and can be handed to a grid.
    TGridEmptyDataInfoLx loose(nullptr);
    EXPECT_EQ(loose.Font()->Color(), clGray);
    loose.SetActive(true);
    loose.SetText(QStringLiteral("Пусто"));
    loose.Font()->SetSize(14);
    EXPECT_FALSE(loose.ParentFont());
    EXPECT_FALSE(loose.Showing());
    Grid->SetEmptyDataInfo(&loose);
    EXPECT_EQ(Grid->EmptyDataInfo()->Text(), QStringLiteral("Пусто"));
    EXPECT_EQ(Grid->EmptyDataInfo()->Font()->Size(), 14);
    TColumnDefValuesLx defs(Grid);
    defs.SetEndEllipsis(true);
    Grid->SetColumnDefValues(&defs);
    EXPECT_TRUE(Grid->ColumnDefValues()->EndEllipsis());
}

namespace {

// Counts the paints a window gets.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* W) { W->installEventFilter(this); }
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

TBitmap* Filled(TColor C) {
    auto* b = new TBitmap(10, 10);
    b->Canvas()->Brush()->SetColor(C);
    b->Canvas()->FillRect(TRect(0, 0, 10, 10));
    return b;
}

}  // namespace

// A picture changed in an image list the titles or a column show is
// painted at once; a list freed meanwhile is no longer listened to.
TEST_F(TGridOptionSettersTest, ChangedPicturesOfImageListsShowAtOnce) {
    for (const bool titles : {true, false}) {
        SCOPED_TRACE(titles ? "title images" : "column images");
        Ready();
        auto* images = new TCustomImageList(Form, 10, 10);
        std::unique_ptr<TBitmap> red(Filled(clRed)), blue(Filled(clBlue));
        images->Add(red.get(), nullptr);
        TColumnLx* c = Grid->Columns()->GetColumn(1);
        if (titles) {
            Grid->SetTitleImages(images);
            c->Title()->SetImageIndex(0);
        } else {
            c->SetImageList(images);
            c->SetShowImageAndText(true);
        }
        TestHooks::ProcessEvents();
        TPaintCounter paints(Grid->Handle());
        images->Replace(0, blue.get(), nullptr);
        TestHooks::ProcessEvents();
        EXPECT_GT(paints.Paints, 0);
        delete images;
        TestHooks::ProcessEvents();
        Picture();
        TearDown();
    }
}

// A column's menu freed while the column holds it: a right-click in the
// column shows nothing, and touches nothing freed.
TEST_F(TGridOptionSettersTest, FreedColumnMenuIsNoLongerShown) {
    Ready();
    // The menu belongs elsewhere (another window's, a data module's): the
    // grid's own window does not hear of its going.
    auto* menu = new TPopupMenu(nullptr);
    auto* item = new TMenuItem(menu);
    item->SetCaption(QStringLiteral("Значение"));
    menu->Items()->Add(item);
    TColumnLx* c = Grid->Columns()->GetColumn(1);
    c->SetPopupMenu(menu);
    delete menu;
    EXPECT_EQ(c->PopupMenu(), nullptr);
    TMenuWatch person;
    TestHooks::Click(Grid, Cell(1, 2), mbRight);
    EXPECT_FALSE(person.Seen.Shown);
}
