// The grid's window messages reached as a person reaches them: the scroll
// bar's arrows and thumb, a resize under an update lock, the filter editor
// over its cell after a sideways scroll, a press elsewhere closing the title
// filter list, the flat frame, and the data set changing under a selection.

#include "GridFilterFixture.h"

#include "GridSelectionHelpers.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxEditor.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"


namespace {

// A data set that offers no record numbers: its scroll bar has five places.
class TUnsequencedDataSet : public TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    bool IsSequenced() const override { return false; }
};

}  // namespace

class TGridMessagesTest : public TGridFilterTest {
protected:
    void Ready(int Rows = 50, int W = 400, int H = 200) {
        MakeData(Rows);
        MakeGrid(W, H);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    int Id() { return Data->FieldByName("id")->AsInteger(); }
    int ShownId(int DataRow) { return CellText(0, DataRow).toInt(); }
    QScrollBar* Bar(int Which) { return Grid->ScrollBarWidget(Which); }
    void ClickBar(int Which, QStyle::SubControl Part) {
        ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(ScrollBarPart(Bar(Which), Part))));
        TestHooks::ProcessEvents();
    }
    // Drags the vertical thumb down or up until it stands at Pos, and lets
    // it go there.
    void DropThumbAt(int Pos) {
        QScrollBar* w = Bar(SB_VERT);
        const TPoint start = CentreOf(ScrollBarPart(w, QStyle::SC_ScrollBarSlider));
        ASSERT_TRUE(TestHooks::PressScreen(start));
        const int dir = Pos > w->sliderPosition() ? 1 : -1;
        TPoint p = start;
        for (int i = 0; i < 400 && w->sliderPosition() != Pos; ++i) {
            p.Y += dir;
            TestHooks::DragScreen(p);
        }
        ASSERT_EQ(w->sliderPosition(), Pos);
        TestHooks::ReleaseScreen(p);
        TestHooks::ProcessEvents();
    }
};

// The arrows step to the record just outside the view, not one record on.
TEST_F(TGridMessagesTest, ScrollBarArrowsStepToTheRecordOutsideTheView) {
    Ready();
    TestHooks::Click(Grid, Cell(1, 3));
    ASSERT_EQ(Id(), 4);
    const int shown = Grid->DataLink()->RecordCount();
    const int last = ShownId(shown - 1);
    ClickBar(SB_VERT, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Id(), last + 1);
    // The record shows at the bottom of the view, the current row.
    EXPECT_EQ(ShownId(Grid->Row() - Grid->TopDataOffset()), last + 1);
    // From the middle of the view the up arrow goes above its first row.
    TestHooks::Click(Grid, Cell(1, 3));
    const int first = ShownId(0);
    ClickBar(SB_VERT, QStyle::SC_ScrollBarSubLine);
    EXPECT_EQ(Id(), first - 1);
    EXPECT_EQ(ShownId(0), first - 1);
}

// Without record numbers the thumb stands in the middle; dropped one place
// below it pages down, one above pages up, in the middle it moves nothing.
TEST_F(TGridMessagesTest, ThumbOfADataSetWithoutRecordNumbers) {
    Data = new TUnsequencedDataSet(nullptr);
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("name", ftWideString, 20);
    Data->Open();
    for (int i = 1; i <= 60; ++i) {
        Data->Append();
        Data->FieldByName("id")->SetAsInteger(i);
        Data->FieldByName("name")->SetAsString(QStringLiteral("n%1").arg(i));
        Data->Post();
    }
    Data->First();
    MakeGrid();
    Grid->SetFocus();
    TestHooks::Click(Grid, Cell(1, 2));
    Data->MoveBy(20);
    TestHooks::ProcessEvents();
    const int start = Id();
    ASSERT_EQ(Bar(SB_VERT)->maximum(), 4);
    ASSERT_EQ(Bar(SB_VERT)->sliderPosition(), 2);
    const int page = Grid->VisibleDataRowsCount();
    DropThumbAt(3);
    EXPECT_EQ(Id(), start + page);
    EXPECT_EQ(Bar(SB_VERT)->sliderPosition(), 2);
    DropThumbAt(1);
    EXPECT_EQ(Id(), start);
    DropThumbAt(4);
    EXPECT_EQ(Id(), 60);
    DropThumbAt(0);
    EXPECT_EQ(Id(), 1);
}

// A resize while updates are locked shows its rows when the lock ends.
TEST_F(TGridMessagesTest, ResizeUnderAnUpdateLockIsAppliedWhenItEnds) {
    Ready();
    const int rows = Grid->RowCount();
    const int page = Grid->VisibleDataRowsCount();
    Grid->LockUpdates();
    Grid->SetBounds(0, 0, 400, 330);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->RowCount(), rows);
    Grid->UnlockUpdates();
    TestHooks::ProcessEvents();
    EXPECT_GT(Grid->RowCount(), rows);
    const int more = Grid->VisibleDataRowsCount();
    EXPECT_GT(more, page);
    // The rows that came into view show their records.
    EXPECT_EQ(ShownId(more - 1), more);
    EXPECT_EQ(Bar(SB_VERT)->pageStep(), more);
}

// The condition typed after a sideways scroll goes under the column it
// belongs to: the filter editor moves with its cell.
TEST_F(TGridMessagesTest, FilterEditorMovesWithItsCellWhenTheColumnsScroll) {
    MakeData(10);
    MakeGrid(260, 200);
    ShowFilterRow();
    Col("name")->SetWidth(90);
    Col("val")->SetWidth(90);
    Col("flag")->SetWidth(90);
    Col("d")->SetWidth(90);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    ClickFilterCell("val", false);
    ASSERT_TRUE(Grid->FilterEditing());
    TInplaceFilterEditLx* edit = Grid->FilterEdit();
    EXPECT_EQ(edit->Left(), FilterCell("val").Left + 1);
    const int before = FilterCell("val").Left;
    ClickBar(SB_HORZ, QStyle::SC_ScrollBarAddLine);
    const TRect cell = FilterCell("val");
    ASSERT_LT(cell.Left, before);
    ASSERT_GT(cell.Width(), 0);
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(edit->Left(), cell.Left + 1);
    EXPECT_EQ(edit->Top(), cell.Top);
    // What is typed now lands in that column's condition.
    edit->SetFocus();
    TestHooks::TypeText("=3");
    TestHooks::PressKey(VK_RETURN);
    EXPECT_EQ(Grid->FilterCellText(Col("val")->Index()), "=3");
    EXPECT_EQ(Grid->FilterCellText(Col("flag")->Index()), "");
}

// A press on another control of the window closes the title filter list;
// so does the focus going elsewhere.
TEST_F(TGridMessagesTest, APressElsewhereClosesTheTitleFilterList) {
    MakeData(4);
    MakeGrid(400, 160);
    ShowFilterRow();
    OfferValues("name", {"n1", "n2"});
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 170, 120, 30);
    auto* edit = new TEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(200, 170, 120, 24);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    const TRect title = Grid->CellRect(Grid->DataToGridColumn(Col("name")->Index()), Grid->TopDataOffset() - 1);
    TRect b;
    Grid->GetTitleFilterButtonRect(TPoint(-1, -1), title, b);
    const TPoint button((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    TestHooks::Click(Grid, button);
    ASSERT_TRUE(Grid->STFilterListVisible());
    ASSERT_TRUE(TestHooks::ClickScreen(panel->ClientToScreen(TPoint(20, 10))));
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_FALSE(List() && List()->Handle()->isVisible());

    Grid->SetFocus();
    TestHooks::Click(Grid, button);
    ASSERT_TRUE(Grid->STFilterListVisible());
    ASSERT_TRUE(TestHooks::ClickScreen(edit->ClientToScreen(TPoint(20, 10))));
    TestHooks::ProcessEvents();
    EXPECT_TRUE(edit->Focused());
    EXPECT_FALSE(Grid->STFilterListVisible());
}

// A flat grid with a single border has a one-pixel frame of its own in
// place of the two-pixel sunken edge.
TEST_F(TGridMessagesTest, FlatGridHasAOnePixelFrame) {
    Ready(5);
    Grid->SetBorderStyle(bsSingle);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->Width() - Grid->ClientWidth(), 4 + (Grid->ScrollBarVisible(SB_VERT) ? 17 : 0));
    Grid->SetFlat(true);
    TestHooks::ProcessEvents();
    const int bar = Grid->ScrollBarVisible(SB_VERT) ? Bar(SB_VERT)->width() : 0;
    EXPECT_EQ(Grid->Width() - Grid->ClientWidth(), 2 + bar);
    EXPECT_EQ(Grid->FlatBorderWidth(), 1);
    Snapshot("grid-flat-frame");
    // The frame's pixel, then the grid's own cells right inside it.
    const QImage img = Picture();
    EXPECT_EQ(At(img, 0, 60), TColor(ColorToRGB(clBtnShadow)));
    const TPoint client = Grid->ClientToScreen(TPoint(0, 0));
    const QPoint widget = Grid->Handle()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(client.X - widget.x(), 1);
    EXPECT_EQ(client.Y - widget.y(), 1);
}

// The text of an empty grid stays whole when the columns scroll under it.
TEST_F(TGridMessagesTest, EmptyDataTextStaysWholeWhenTheColumnsScroll) {
    MakeData(0);
    MakeGrid(260, 200);
    Grid->EmptyDataInfo()->SetActive(true);
    Col("name")->SetWidth(120);
    Col("val")->SetWidth(120);
    Col("flag")->SetWidth(120);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
    Picture();
    ClickBar(SB_HORZ, QStyle::SC_ScrollBarAddLine);
    const QImage scrolled = Picture();
    Grid->Invalidate();
    const QImage whole = Picture();
    EXPECT_EQ(scrolled, whole);
}

// Records deleted through the data set leave the selection: Ctrl+Delete
// then deletes what is still selected, without "Record not found.".
TEST_F(TGridMessagesTest, RecordsDeletedUnderTheSelectionLeaveIt) {
    Ready(6);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    TestHooks::Click(Grid, Indicator(1), mbLeft, TShiftState{ssCtrl});
    TestHooks::Click(Grid, Indicator(3), mbLeft, TShiftState{ssCtrl});
    ASSERT_EQ(SelectedRecordIds(Grid, Data), (std::vector<int>{2, 4}));
    // As the archive's delete button does.
    ASSERT_TRUE(Data->Locate("id", 4, TLocateOptions()));
    Data->Delete();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Grid->SelectedRows()->Count(), 1);
    TestHooks::TMessageBoxRecorder boxes;
    boxes.DefaultAnswer = mrYes;
    Grid->SetFocus();
    TestHooks::PressKey(VK_DELETE, TShiftState{ssCtrl});
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().Text, QStringLiteral("Record not found."));
    std::vector<int> left;
    for (Data->First(); !Data->Eof(); Data->Next()) left.push_back(Id());
    EXPECT_EQ(left, (std::vector<int>{1, 3, 5, 6}));
}

// The detail panel belongs to the record it opened under: a change of the
// data set that makes another record current hides it.
TEST_F(TGridMessagesTest, DetailPanelHidesWhenAnotherRecordBecomesCurrent) {
    Ready(6);
    Grid->RowDetailPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetHeight(40);
    TestHooks::Click(Grid, Cell(1, 2));
    Grid->RowDetailPanel()->SetVisible(true);
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->RowDetailData()->Visible());
    // An edit of the same record keeps it open.
    Data->Edit();
    Data->FieldByName("name")->SetAsString("x");
    Data->Post();
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->RowDetailPanel()->Visible());
    Data->Delete();
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->RowDetailPanel()->Visible());
    EXPECT_FALSE(Grid->RowDetailData()->Visible());
}

// A column's image list freed while the grid shows it: the column lets go
// of it and the grid paints on.
TEST_F(TGridMessagesTest, FreedImageListLeavesTheColumn) {
    Ready(4);
    auto* images = new TImageList(nullptr);
    images->SetSize(12, 12);
    TBitmap bmp;
    bmp.SetSize(12, 12);
    images->Add(&bmp, nullptr);
    TColumnLx* c = Col("name");
    c->SetImageList(images);
    c->SetShowImageAndText(true);
    const QImage with = Picture();
    delete images;
    EXPECT_EQ(c->ImageList(), nullptr);
    const QImage without = Picture();
    EXPECT_NE(with, without);
    Snapshot("grid-images-freed");
}

// A selected column deleted by the program, then Esc: the selection holds
// only the columns that still exist.
TEST_F(TGridMessagesTest, DeletedSelectedColumnLeavesTheSelection) {
    MakeData(5);
    MakeGrid(400, 200);
    for (const char* f : {"id", "name", "val", "flag"}) Grid->Columns()->Add()->SetFieldName(f);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    auto strip = [&](int c) {
        const TRect r = Grid->CellBoundsRect(c + Grid->IndicatorOffset(), 0);
        return TPoint((r.Left + r.Right) / 2, r.Bottom - 2);
    };
    TestHooks::Click(Grid, strip(1));
    TestHooks::Click(Grid, strip(2), mbLeft, TShiftState{ssCtrl});
    ASSERT_EQ(Grid->Selection()->Columns()->Count(), 2);
    TColumnLx* kept = Grid->Columns()->GetColumn(2);
    delete Grid->Columns()->GetColumn(1);
    TestHooks::ProcessEvents();
    Picture();
    ASSERT_EQ(Grid->Selection()->Columns()->Count(), 1);
    EXPECT_EQ(Grid->Selection()->Columns()->Items(0), kept);
    // Esc clears what is left (repainting each selected column).
    TestHooks::PressKey(VK_ESCAPE);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    Picture();
    // The anchor went with the column: a Shift+click starts afresh.
    delete Grid->Columns()->GetColumn(1);
    TestHooks::Click(Grid, strip(1), mbLeft, TShiftState{ssShift});
    EXPECT_EQ(Grid->Selection()->Columns()->Count(), 1);
}

// A column deleted while its title filter list is open takes the list away.
TEST_F(TGridMessagesTest, DeletedColumnClosesItsTitleFilterList) {
    MakeData(4);
    MakeGrid(400, 200);
    for (const char* f : {"id", "name", "val"}) Grid->Columns()->Add()->SetFieldName(f);
    ShowFilterRow();
    OfferValues("name", {"n1", "n2"});
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    TestHooks::ProcessEvents();
    const TRect title = Grid->CellRect(Grid->DataToGridColumn(Col("name")->Index()), Grid->TopDataOffset() - 1);
    TRect b;
    Grid->GetTitleFilterButtonRect(TPoint(-1, -1), title, b);
    TestHooks::Click(Grid, TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    ASSERT_TRUE(Grid->STFilterListVisible());
    QWidget* list = List()->Handle();
    delete Col("name");
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->STFilterListVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Grid->InTitleFilterListboxColumn(), nullptr);
    TestHooks::PressKey(VK_DOWN);
    TestHooks::PressKey(VK_RETURN);
    Picture();
}

// With auto-fit and dghResizeWholeRightPart a column widened by its border
// takes its room from all the columns right of it, in proportion.
TEST_F(TGridMessagesTest, WideningAColumnSharesTheChangeToTheRight) {
    Ready(5, 420, 200);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgColumnResize});
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghResizeWholeRightPart});
    Grid->SetAutoFitColWidths(true);
    TestHooks::ProcessEvents();
    auto widths = [&] {
        std::vector<int> v;
        for (int i = 0; i < Grid->Columns()->Count(); ++i) v.push_back(Grid->Columns()->GetColumn(i)->Width());
        return v;
    };
    const std::vector<int> before = widths();
    const TRect title = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
    const TPoint border(title.Right, (title.Top + title.Bottom) / 2);
    TestHooks::MouseDown(Grid, border);
    TestHooks::MouseMove(Grid, TPoint(border.X + 15, border.Y), TShiftState{ssLeft});
    TestHooks::MouseMove(Grid, TPoint(border.X + 30, border.Y), TShiftState{ssLeft});
    TestHooks::MouseUp(Grid, TPoint(border.X + 30, border.Y));
    TestHooks::ProcessEvents();
    const std::vector<int> after = widths();
    EXPECT_NEAR(after[0], before[0] + 30, 2);
    // Every column to the right gave up the same share of its width.
    const double share = double(after[1]) / before[1];
    EXPECT_LT(share, 1.0);
    for (std::size_t i = 2; i < after.size(); ++i) EXPECT_NEAR(double(after[i]) / before[i], share, 0.06) << i;
    int sumBefore = 0, sumAfter = 0;
    for (std::size_t i = 0; i < after.size(); ++i) sumBefore += before[i], sumAfter += after[i];
    EXPECT_EQ(sumAfter, sumBefore);
}

// Scaling the grid by 3/2 scales its columns by running sums: the total
// is exact.
TEST_F(TGridMessagesTest, ScalingKeepsTheTotalWidthExact) {
    MakeData(3);
    MakeGrid(400, 200);
    for (const char* f : {"id", "name", "val"}) Grid->Columns()->Add()->SetFieldName(f);
    Grid->Columns()->GetColumn(0)->SetWidth(33);
    Grid->Columns()->GetColumn(1)->SetWidth(33);
    Grid->Columns()->GetColumn(2)->SetWidth(34);
    Grid->TitleFont()->SetSize(8);
    Grid->SetParentFont(false);
    Grid->TitleFont()->SetSize(8);
    Grid->RescaleControl(3, 2);
    TestHooks::ProcessEvents();
    int sum = 0;
    for (int i = 0; i < 3; ++i) sum += Grid->Columns()->GetColumn(i)->Width();
    EXPECT_EQ(sum, 150);
    EXPECT_EQ(Grid->TitleFont()->Size(), 12);
    EXPECT_EQ(Grid->Width(), 600);
    // The grid shows the new widths.
    EXPECT_EQ(Grid->CellBoundsRect(Grid->IndicatorOffset() + 2, 0).Width(), Grid->Columns()->GetColumn(2)->Width());
}

// The focus coming back to a grid whose filter row is being edited goes on
// to the condition: what is typed next lands there.
TEST_F(TGridMessagesTest, FocusComingBackGoesToTheConditionBeingTyped) {
    MakeData(5);
    MakeGrid(400, 160);
    ShowFilterRow();
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(200, 170, 120, 24);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    ClickFilterCell("name", false);
    ASSERT_TRUE(Grid->FilterEditing());
    ASSERT_TRUE(Grid->FilterEdit()->Focused());
    ASSERT_TRUE(TestHooks::ClickScreen(other->ClientToScreen(TPoint(20, 10))));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(other->Focused());
    ASSERT_TRUE(Grid->FilterEditing());
    // The window gives the grid the focus back (as after a dialog).
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->FilterEdit()->Focused());
    TestHooks::TypeText("n2");
    TestHooks::PressKey(VK_RETURN);
    EXPECT_EQ(Grid->FilterCellText(Col("name")->Index()), "n2");
    EXPECT_EQ(Data->State(), dsBrowse);
}

// Up on the first record and a character typed at once: the character
// waited for the grid, and goes to the condition, not into the record.
TEST_F(TGridMessagesTest, CharacterTypedAheadGoesToTheCondition) {
    MakeData(5);
    MakeGrid(400, 160);
    ShowFilterRow();
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::Click(Grid, Cell(Col("name")->Index(), 0));
    ASSERT_TRUE(Data->Bof());
    ASSERT_TRUE(Grid->Focused());
    TestHooks::QueueKeyPress(VK_UP);
    TestHooks::QueueKeyPress('5');
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->FilterEditing());
    EXPECT_EQ(Grid->FilterEdit()->Text(), "5");
    Snapshot("grid_filter_typed_ahead");
    EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
    EXPECT_EQ(Data->State(), dsBrowse);
    EXPECT_EQ(Data->FieldByName("name")->AsString(), "n1");
}

// A column moved by its title takes its filter editor along: the condition
// typed afterwards is that column's.
TEST_F(TGridMessagesTest, MovedColumnTakesItsFilterEditorAlong) {
    MakeData(5);
    MakeGrid(500, 160);
    ShowFilterRow();
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TColumnLx* val = Col("val");
    TestHooks::Click(Grid, Cell(val->Index(), 0));
    ClickFilterCell("val", false);
    ASSERT_TRUE(Grid->FilterEditing());
    const auto titleCentre = [&](TColumnLx* C) {
        const TRect r = Grid->CellRect(Grid->DataToGridColumn(C->Index()), 0);
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    const TPoint from = titleCentre(val), to = titleCentre(Col("d"));
    TestHooks::MouseDown(Grid, from);
    ASSERT_EQ(Grid->GridState(), gsColMoving);
    // Along the first data row: the titles are no place to drop on.
    const int y = Cell(0, 0).Y;
    for (int x = from.X; x <= to.X; x += 10) TestHooks::MouseMove(Grid, TPoint(x, y), TShiftState{ssLeft});
    TestHooks::MouseMove(Grid, TPoint(to.X, y), TShiftState{ssLeft});
    EXPECT_EQ(Grid->GridState(), gsColMoving);
    TestHooks::MouseUp(Grid, TPoint(to.X, y));
    TestHooks::ProcessEvents();
    ASSERT_EQ(val->Index(), 4);
    TInplaceFilterEditLx* edit = Grid->FilterEdit();
    ASSERT_TRUE(edit->Visible());
    EXPECT_EQ(edit->Left(), FilterCell("val").Left + 1);
    edit->SetFocus();
    TestHooks::TypeText("=3");
    Snapshot("grid_filter_moved_column");
    TestHooks::PressKey(VK_RETURN);
    EXPECT_EQ(Grid->FilterCellText(val->Index()), "=3");
    for (const char* other : {"id", "name", "flag", "d"}) EXPECT_EQ(Grid->FilterCellText(Col(other)->Index()), "");
}

// A text typed in the editor of a column with pictures that matches no
// value of its list shows the not-in-list picture at once.
TEST_F(TGridMessagesTest, TypingInTheEditorShowsTheNewPicture) {
    MakeData(3);
    MakeGrid();
    auto* images = new TCustomImageList(Form, 10, 10);
    for (TColor c : {clRed, clLime, clBlue}) {
        TBitmap bmp(10, 10);
        bmp.Canvas()->Brush()->SetColor(c);
        bmp.Canvas()->FillRect(TRect(0, 0, 10, 10));
        images->Add(&bmp, nullptr);
    }
    TColumnLx* name = Grid->Columns()->GetColumn(1);
    for (const char* v : {"n1", "n2", "n3"}) name->PickList()->Add(QString::fromLatin1(v));
    name->SetImageList(images);
    name->SetNotInKeyListIndex(2);
    name->SetShowImageAndText(true);
    name->SetWidth(90);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::Click(Grid, Cell(1, 0));
    TestHooks::PressKey(VK_F2);
    auto* e = Grid->CellEditor();
    ASSERT_TRUE(e && e->Visible());
    ASSERT_EQ(e->ImageIndex(), 0);
    e->SelectAll();
    TestHooks::TypeText("q");
    ASSERT_EQ(e->Text(), "q");
    EXPECT_EQ(e->ImageIndex(), 2);
    const QImage shot = Picture();
    const TPoint at = Grid->ScreenToClient(e->ClientToScreen(TPoint(0, 0)));
    const TRect box(at.X + 2, at.Y + 2, at.X + 12, at.Y + 8);
    int blue = 0, red = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
            blue += At(shot, x, y) == clBlue;
            red += At(shot, x, y) == clRed;
        }
    EXPECT_GT(blue, 30);
    EXPECT_EQ(red, 0);
}

// A scroll bar click takes the focus to the grid, unless the grid is told
// not to; the records move either way.
TEST_F(TGridMessagesTest, ScrollBarTakesTheFocusWhenTheGridMay) {
    for (const bool acquire : {true, false}) {
        SCOPED_TRACE(acquire ? "acquires" : "leaves the focus");
        Ready();
        auto* other = new TEdit(Form);
        other->SetParent(Form);
        other->SetBounds(10, 205, 120, 24);
        Grid->SetAcquireFocus(acquire);
        other->SetFocus();
        TestHooks::ProcessEvents();
        ASSERT_TRUE(other->Focused());
        const int before = Id();
        ClickBar(SB_VERT, QStyle::SC_ScrollBarAddLine);
        EXPECT_GT(Id(), before);
        EXPECT_EQ(Grid->Focused(), acquire);
        EXPECT_EQ(other->Focused(), !acquire);
        TearDown();
    }
}

// The wheel turned while a condition is being typed belongs to the filter
// editor: the records stay where they are.
TEST_F(TGridMessagesTest, WheelWhileTypingAConditionLeavesTheRecords) {
    MakeData(20);
    MakeGrid(400, 160);
    ShowFilterRow();
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    TestHooks::Wheel(Grid, Cell(1, 2), -120);
    ASSERT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    ClickFilterCell("name", false);
    ASSERT_TRUE(Grid->FilterEditing());
    TestHooks::Wheel(Grid, Cell(1, 2), -120);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Data->FieldByName("id")->AsInteger(), 2);
    EXPECT_TRUE(Grid->FilterEditing());
}


// The horizontal bar reads the way the grid does: read from the right, the
// first column stands at the right and so does the thumb while it is shown;
// the left arrow, the groove left of the thumb and the thumb dragged to the
// left bring the further columns in, which stand to the left, and the right
// arrow and the thumb dragged back to the right bring the first column back.
// Left to right all of it mirrored; by columns or by pixels. The vertical bar
// runs down in both directions.
TEST_F(TGridMessagesTest, TheScrollBarsReadTheWayTheGridDoes) {
    const struct {
        const char* Name;
        bool Rtl, Smooth;
    } cases[] = {
        {"left to right, by pixels", false, true},
        {"right to left, by pixels", true, true},
        {"left to right, by columns", false, false},
        {"right to left, by columns", true, false},
    };
    int paged[2] = {-1, -1};  // a page on from left to right, by columns and by pixels
    struct TLocaleBack {
        ~TLocaleBack() { SetSysLocaleMiddleEast(false); }
    } localeBack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool rtl = c.Rtl;
        SetSysLocaleMiddleEast(rtl);
        MakeData(40);
        MakeGrid(330, 200);
        if (rtl) Grid->SetBiDiMode(bdRightToLeft);
        Grid->HorzScrollBar()->SetSmoothStep(c.Smooth);
        for (const char* f : {"id", "name", "val", "flag", "d"}) Col(f)->SetWidth(90);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        ASSERT_TRUE(Grid->ScrollBarVisible(SB_HORZ));
        // How far the columns are scrolled, in pixels from the first.
        auto scrolled = [&] {
            int x = Grid->LeftColOffset();
            for (int i = Grid->FixedCols(); i < Grid->LeftCol(); ++i) x += Grid->GetColWidths(i) + Grid->GridLineWidth();
            return x;
        };
        QScrollBar* bar = Bar(SB_HORZ);
        // The arrows by where they stand on the screen.
        QRect left = ScrollBarPart(bar, QStyle::SC_ScrollBarSubLine);
        QRect right = ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine);
        if (left.left() > right.left()) std::swap(left, right);
        const QRect& forth = rtl ? left : right;  // towards the further columns
        const QRect& back = rtl ? right : left;
        const int y = CentreOf(forth).Y;
        ASSERT_EQ(scrolled(), 0);
        Snapshot(rtl ? "grid-horizontal-bar-at-the-start-rtl" : "grid-horizontal-bar-at-the-start");
        // The thumb stands at the end the first column stands at.
        TThumbSpan t = ShownThumb(bar);
        ASSERT_GE(t.First, 0);
        if (rtl) EXPECT_LE(right.left() - t.Last, 3) << "at the right, beside the right arrow";
        else EXPECT_LE(t.First - left.right(), 3) << "at the left, beside the left arrow";
        // One arrow step towards the further columns, and back.
        ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(forth)));
        TestHooks::ProcessEvents();
        const int step = scrolled();
        EXPECT_GT(step, 0);
        if (!c.Smooth) EXPECT_EQ(Grid->LeftCol(), Grid->FixedCols() + 1);
        const TThumbSpan stepped = ShownThumb(bar);
        if (rtl) EXPECT_LT(stepped.Centre(), t.Centre());
        else EXPECT_GT(stepped.Centre(), t.Centre());
        ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(back)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(scrolled(), 0);
        // The groove on the far side of the thumb pages on, as far as the
        // other way round.
        t = ShownThumb(bar);
        const TPoint groove(rtl ? (left.right() + t.First) / 2 : (t.Last + right.left()) / 2, y);
        ASSERT_TRUE(TestHooks::ClickScreen(groove));
        TestHooks::ProcessEvents();
        EXPECT_GT(scrolled(), step);
        if (!rtl) paged[c.Smooth] = scrolled();
        else EXPECT_EQ(scrolled(), paged[c.Smooth]);
        for (int i = 0; i < 100 && scrolled() > 0; ++i) ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(back)));
        TestHooks::ProcessEvents();
        ASSERT_EQ(scrolled(), 0);
        // The thumb dragged all the way to the far end brings the last
        // column wholly in, and dragged back the first.
        auto dragThumbTo = [&](int X) {
            const TPoint p(ShownThumb(bar).Centre(), y);
            ASSERT_TRUE(TestHooks::PressScreen(p));
            for (int i = 1; i <= 8; ++i) TestHooks::DragScreen(TPoint(p.X + (X - p.X) * i / 8, y));
            TestHooks::ReleaseScreen(TPoint(X, y));
            TestHooks::ProcessEvents();
        };
        dragThumbTo(rtl ? left.left() : right.right());
        const int lastCol = Grid->ColCount() - 1;
        EXPECT_GT(scrolled(), 0);
        const TRect lastTitle = Grid->CellBoundsRect(lastCol, 0);
        EXPECT_EQ(lastTitle.Width(), Grid->GetColWidths(lastCol)) << "the last column wholly in sight";
        t = ShownThumb(bar);
        if (rtl) EXPECT_LE(t.First - left.right(), 3) << "at the left";
        else EXPECT_LE(right.left() - t.Last, 3) << "at the right";
        Snapshot(rtl ? "grid-horizontal-bar-at-the-end-rtl" : "grid-horizontal-bar-at-the-end");
        dragThumbTo(rtl ? right.right() : left.left());
        EXPECT_EQ(scrolled(), 0);
        // The vertical bar: its thumb at the top with the first record, its
        // lower arrow scrolls the records on.
        QScrollBar* vert = Bar(SB_VERT);
        ASSERT_NE(vert, nullptr);
        const TThumbSpan top = ShownThumb(vert);
        const QRect down = ScrollBarPart(vert, QStyle::SC_ScrollBarAddLine);
        const QRect up = ScrollBarPart(vert, QStyle::SC_ScrollBarSubLine);
        ASSERT_GT(down.top(), up.top());
        EXPECT_LE(top.First - up.bottom(), 3);
        ASSERT_EQ(ShownId(0), 1);
        ASSERT_TRUE(TestHooks::ClickScreen(CentreOf(down)));
        TestHooks::ProcessEvents();
        EXPECT_EQ(ShownId(0), 2);
        EXPECT_GT(ShownThumb(vert).Centre(), top.Centre());
        TearDown();
        SetSysLocaleMiddleEast(false);
    }
}
