// What a person's clicks and keys reach in the grid: the indicator title
// and its menu, a column's own menu, title buttons the program switches,
// footers the program paints, the filter row from the data, the detail
// panel's keys, a cell's edit button, dragging the selection away, Ctrl+F in
// the cell editor, and the selection shown in titles and indicators.

#include "GridEditorHelpers.h"
#include "GridMenuWatch.h"

#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxSelection.h"
#include "gridext/DBGridLxFindDlgs.h"
#include "platform/gfx/Cursors.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

int Gray(const QImage& Img, int X, int Y) { return qGray(Img.pixel(X, Y)); }
// The character a key of the numeric keypad types.
String KeypadText(Word Key) {
    return Key == VK_ADD ? QStringLiteral("+") : Key == VK_SUBTRACT ? QStringLiteral("-") : QStringLiteral("*");
}

class TGridInputTest : public TGridTest {
protected:
    void Ready(int Rows = 5, int W = 400) {
        MakeData(Rows);
        MakeGrid(W);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    TRect CellOf(int DataCol, int DataRow) {
        return Grid->CellBoundsRect(DataCol + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
    }
    TPoint Cell(int DataCol, int DataRow) { return Centre(CellOf(DataCol, DataRow)); }
    TRect CornerCell() { return Grid->CellBoundsRect(0, 0); }
    TPoint Corner() { return TPoint(CornerCell().Left + 3, CornerCell().Top + 3); }
    TPoint Screen(TPoint P) { return Grid->ClientToScreen(P); }
    int Id() { return Data->FieldByName("id")->AsInteger(); }
    void MultiSelect() { Grid->SetOptions(Grid->Options() + dgMultiSelect); }
    // Is the corner drawn sunken: the upper-left edge darker than raised?
    bool CornerSunken(const QImage& Now, const QImage& Raised) {
        const TRect c = CornerCell();
        return Gray(Now, c.Left, c.Top + 3) < Gray(Raised, c.Left, c.Top + 3);
    }
};

}  // namespace

// ---------------------------------------------------------------- the indicator title

TEST_F(TGridInputTest, TheCornerSelectsAllAndClearsInAMultiSelectGrid) {
    Ready();
    const TPoint data = Cell(1, 3);
    const TColor plain = At(Picture(), data.X, data.Y);
    TestHooks::Click(Grid, Corner());
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);  // not a multi-select grid
    MultiSelect();
    TestHooks::Click(Grid, Corner());
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
    EXPECT_NE(At(Picture(), data.X, data.Y), plain);  // every record shows selected
    TestHooks::Click(Grid, Corner());
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    EXPECT_EQ(At(Picture(), data.X, data.Y), plain);
    // Select all may be barred.
    Grid->SetAllowedSelections(TDBGridLxAllowedSelections{gstRecordBookmarks});
    TestHooks::Click(Grid, Corner());
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

TEST_F(TGridInputTest, TheCornerButtonOpensItsMenuUnderTheCellShownPressed) {
    Ready();
    MultiSelect();
    Grid->SetEditActions(TDBGridLxEditActions{geaCopyLx, geaSelectAllLx});
    Grid->IndicatorTitle()->SetTitleButton(true);
    const QImage raised = Picture();
    QImage during;
    TMenuWatch person({QStringLiteral("Выбрать все")}, [&] {
        during = Picture();
        Snapshot("indicator-title-menu-pressed");
    });
    TestHooks::Click(Grid, Corner());
    ASSERT_TRUE(person.Seen.Shown);
    EXPECT_TRUE(person.Seen.TopLevel);
    const TPoint under = Screen(TPoint(CornerCell().Left, CornerCell().Bottom));
    EXPECT_EQ(person.Seen.Geometry.topLeft(), QPoint(under.X, under.Y));
    EXPECT_EQ(person.Seen.Items.join(u'|').toStdString(),
              "Видимые столбцы|Вырезать|Копировать|Вставить|Удалить|Выбрать все");
    EXPECT_TRUE(CornerSunken(during, raised));
    // The item clicked ran; the corner is raised again.
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
    EXPECT_FALSE(CornerSunken(Picture(), raised));
    EXPECT_EQ(person.Seen.Count, 1);  // the closing click opened nothing more
}

TEST_F(TGridInputTest, TheProgramsMenuForTheCornerAndTheButtonWithoutOne) {
    Ready();
    MultiSelect();
    Grid->IndicatorTitle()->SetTitleButton(true);
    auto* own = new TPopupMenu(Form);
    int picked = 0;
    auto* item = new TMenuItem(own);
    item->SetCaption(QStringLiteral("Свой пункт"));
    item->OnClick = [&](TObject*) { ++picked; };
    own->Items()->Add(item);
    TPopupMenu* given = own;
    Grid->OnBuildIndicatorTitleMenu = [&](TCustomDBGridLx* G, TPopupMenu*& Menu) {
        EXPECT_EQ(G, Grid);
        Menu = given;
    };
    const QImage raised = Picture();
    {
        TMenuWatch person({QStringLiteral("Свой пункт")});
        TestHooks::Click(Grid, Corner());
        ASSERT_TRUE(person.Seen.Shown);
        EXPECT_EQ(person.Seen.Items, QStringList{QStringLiteral("Свой пункт")});
    }
    EXPECT_EQ(picked, 1);
    // Without a menu the corner is a button: pressed while held over it,
    // raised off it, and it neither selects nor opens anything.
    given = nullptr;
    TMenuWatch person;
    TestHooks::MouseDown(Grid, Corner());
    EXPECT_TRUE(CornerSunken(Picture(), raised));
    TestHooks::MouseMove(Grid, Cell(2, 2), TShiftState{ssLeft});
    EXPECT_FALSE(CornerSunken(Picture(), raised));
    TestHooks::MouseMove(Grid, Corner(), TShiftState{ssLeft});
    EXPECT_TRUE(CornerSunken(Picture(), raised));
    TestHooks::MouseUp(Grid, Corner());
    EXPECT_FALSE(CornerSunken(Picture(), raised));
    EXPECT_FALSE(person.Seen.Shown);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    // An empty menu is no menu either.
    auto* empty = new TPopupMenu(Form);
    given = empty;
    TestHooks::Click(Grid, Corner());
    EXPECT_FALSE(person.Seen.Shown);
    EXPECT_EQ(picked, 1);
}

// ---------------------------------------------------------------- a column's menu, title buttons

TEST_F(TGridInputTest, ARightClickInAColumnShowsItsMenuThere) {
    Ready();
    auto* menu = new TPopupMenu(Form);
    TComponent* shownFor = nullptr;
    auto* item = new TMenuItem(menu);
    item->SetCaption(QStringLiteral("Значение"));
    item->OnClick = [&](TObject*) { shownFor = menu->PopupComponent(); };
    menu->Items()->Add(item);
    Grid->Columns()->GetColumn(1)->SetPopupMenu(menu);
    const TPoint at = Cell(1, 2);
    {
        TMenuWatch person({QStringLiteral("Значение")});
        TestHooks::Click(Grid, at, mbRight);
        ASSERT_TRUE(person.Seen.Shown);
        EXPECT_TRUE(person.Seen.TopLevel);
        EXPECT_EQ(person.Seen.Geometry.topLeft(), QPoint(Screen(at).X, Screen(at).Y));
    }
    EXPECT_EQ(shownFor, Grid);
    // Not in another column, not in the indicator; the title is the
    // column's too.
    TMenuWatch person;
    TestHooks::Click(Grid, Cell(2, 2), mbRight);
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(0, 2)), mbRight);
    EXPECT_FALSE(person.Seen.Shown);
    menu->SetAutoPopup(false);
    TestHooks::Click(Grid, at, mbRight);
    EXPECT_FALSE(person.Seen.Shown);
    menu->SetAutoPopup(true);
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(2, 0)), mbRight);
    EXPECT_TRUE(person.Seen.Shown);
}

TEST_F(TGridInputTest, TheProgramDecidesWhichTitlesAreButtons) {
    Ready();
    Grid->Columns()->GetColumn(0)->Title()->SetTitleButton(true);
    Grid->Columns()->GetColumn(1)->Title()->SetTitleButton(false);
    std::vector<std::pair<int, TColumnLx*>> clicked;
    Grid->OnTitleBtnClick = [&](TObject* Sender, int ACol, TColumnLx* Column) {
        EXPECT_EQ(Sender, Grid);
        clicked.push_back({ACol, Column});
    };
    Grid->OnCheckButton = [&](TObject* Sender, int ACol, TColumnLx* Column, bool& Enabled) {
        EXPECT_EQ(Sender, Grid);
        EXPECT_EQ(Column->Index(), ACol);
        Enabled = ACol == 1;
    };
    const auto title = [&](int C) {
        const TRect r = Grid->CellBoundsRect(C + 1, 0);
        return TPoint((r.Left + r.Right) / 2, r.Top + 4);
    };
    TestHooks::Click(Grid, title(0));
    EXPECT_TRUE(clicked.empty());
    TestHooks::Click(Grid, title(1));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].first, 1);
    EXPECT_EQ(clicked[0].second, Grid->Columns()->GetColumn(1));
}

TEST_F(TGridInputTest, FooterCellsPaintedByTheProgram) {
    Ready();
    Grid->SetFooterRowCount(1);
    std::vector<int> painted;
    Grid->OnDrawFooterCell = [&](TObject*, int DataCol, int Row, TColumnLx* Column, const TRect& R, TGridDrawState) {
        EXPECT_EQ(Row, 0);
        painted.push_back(DataCol);
        if (Column->Index() != 1) return;
        Grid->Canvas()->Brush()->SetColor(clRed);
        Grid->Canvas()->FillRect(R);
    };
    TestHooks::ProcessEvents();
    const QImage img = Picture();
    // The footer row stands after the grid's rows, at the bottom.
    const TRect footer = Grid->CellBoundsRect(2, Grid->RowCount());
    EXPECT_EQ(At(img, footer.Left + 5, footer.Top + 3), clRed);
    const TRect other = Grid->CellBoundsRect(3, Grid->RowCount());
    EXPECT_NE(At(img, other.Left + 5, other.Top + 3), clRed);
    EXPECT_FALSE(painted.empty());
}

TEST_F(TGridInputTest, ScrollingTheColumnsTellsTheProgram) {
    Ready(5, 160);
    int told = 0;
    Grid->OnTopLeftChanged = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Grid);
        ++told;
    };
    const int left = Grid->LeftCol();
    TestHooks::PressKey(VK_END);
    EXPECT_GT(Grid->LeftCol(), left);
    EXPECT_GE(told, 1);
    const int before = told;
    TestHooks::PressKey(VK_DOWN);  // the columns stay: nothing to tell
    EXPECT_EQ(told, before);
}

// ---------------------------------------------------------------- keys

TEST_F(TGridInputTest, UpFromTheFirstRecordEntersTheFilterRow) {
    Ready();
    Grid->STFilter()->SetVisible(true);
    TestHooks::ProcessEvents();
    Grid->SetSelectedIndex(1);
    Data->SetRecNo(2);
    TestHooks::PressKey(VK_UP);  // to the first record
    EXPECT_EQ(Id(), 1);
    EXPECT_FALSE(Grid->FilterEditMode());
    Data->First();
    TestHooks::PressKey(VK_UP);  // at the first record: the filter row
    EXPECT_EQ(Id(), 1);
    ASSERT_TRUE(Grid->FilterEditMode());
    EXPECT_EQ(Grid->FilterCol(), 1);
    ASSERT_TRUE(Grid->FilterEdit());
    EXPECT_TRUE(Grid->FilterEdit()->Visible());
    EXPECT_TRUE(Grid->FilterEdit()->Focused());
    const TRect cell = Grid->CellRect(2, Grid->TopDataOffset() - 1);
    EXPECT_GE(Grid->FilterEdit()->Left(), cell.Left);
    EXPECT_LT(Grid->FilterEdit()->Left(), cell.Right);
    // Down goes back; Ctrl+Up comes from any record.
    TestHooks::PressKey(VK_DOWN);
    EXPECT_FALSE(Grid->FilterEditMode());
    Data->SetRecNo(4);
    Grid->SetSelectedIndex(2);
    TestHooks::PressKey(VK_UP, TShiftState{ssCtrl});
    EXPECT_EQ(Id(), 4);
    ASSERT_TRUE(Grid->FilterEditMode());
    EXPECT_EQ(Grid->FilterCol(), 2);
}

TEST_F(TGridInputTest, TheDetailPanelByKeys) {
    Ready();
    Grid->RowDetailPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetHeight(50);
    auto* edit = new TEdit(Form);
    edit->SetParent(Grid->RowDetailData());
    edit->SetBounds(4, 4, 100, 21);
    TestHooks::ProcessEvents();
    const auto shown = [&] { return Grid->RowDetailData()->Showing(); };
    EXPECT_FALSE(shown());
    // Ctrl+Down opens it and goes into it; Ctrl+Up comes back.
    TestHooks::PressKey(VK_DOWN, TShiftState{ssCtrl});
    TestHooks::ProcessEvents();
    EXPECT_TRUE(shown());
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(Id(), 1);
    TestHooks::PressKey(VK_UP, TShiftState{ssCtrl});
    EXPECT_TRUE(Grid->Focused());
    // Down into the open panel.
    TestHooks::PressKey(VK_DOWN);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(Id(), 1);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    // The keypad's - + * close, open and toggle; they type nothing.
    const struct {
        Word Key;
        bool Shown;
    } steps[] = {{VK_SUBTRACT, false}, {VK_SUBTRACT, false}, {VK_ADD, true},
                 {VK_MULTIPLY, false}, {VK_MULTIPLY, true}, {VK_SUBTRACT, false}};
    for (const auto& s : steps) {
        TestHooks::PressKey(s.Key, TShiftState(), KeypadText(s.Key));
        TestHooks::ProcessEvents();
        EXPECT_EQ(shown(), s.Shown) << s.Key;
        EXPECT_FALSE(Grid->EditorMode()) << s.Key;
        EXPECT_EQ(Data->State(), dsBrowse) << s.Key;
    }
    // A "+" typed on the main keys opens no editor either.
    TestHooks::TypeText(QStringLiteral("+"));
    EXPECT_FALSE(Grid->EditorMode());
    // A record that may have no panel: the keys leave it closed.
    Grid->OnCheckRowHaveDetailPanel = [](TCustomDBGridLx*, bool& Has) { Has = false; };
    TestHooks::PressKey(VK_ADD, TShiftState(), KeypadText(VK_ADD));
    TestHooks::PressKey(VK_DOWN, TShiftState{ssCtrl});
    EXPECT_FALSE(shown());
    EXPECT_TRUE(Grid->Focused());
    // Without a panel the keypad's + is a character for the cell.
    Grid->OnCheckRowHaveDetailPanel = nullptr;
    Grid->RowDetailPanel()->SetActive(false);
    Grid->SetSelectedIndex(1);
    TestHooks::PressKey(VK_ADD, TShiftState(), KeypadText(VK_ADD));
    EXPECT_TRUE(Grid->EditorMode());
}

// ---------------------------------------------------------------- a cell's edit button

TEST_F(TGridInputTest, APressOnACellsButtonDropsItsListAtOnce) {
    Ready();
    TColumnLx* name = Grid->Columns()->GetColumn(1);
    name->PickList()->SetText("Альфа\nБета\nГамма\n");
    ASSERT_GT(name->EditButtonsWidth(), 0);
    // The cell of another record: its button strip at the right end.
    const TRect cell = CellOf(1, 2);
    const TPoint button = Screen(TPoint(cell.Right - 3, (cell.Top + cell.Bottom) / 2));
    ASSERT_TRUE(TestHooks::PressScreen(button));
    TestHooks::ReleaseScreen(button);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Id(), 3);
    auto* e = Grid->CellEditor();
    ASSERT_TRUE(e && e->Visible());
    ASSERT_TRUE(e->ListVisible());
    ExpectDropDownUnderCell(e->PickListBox(), e);
    SaveDropDownScreen(Grid, e->PickListBox(), "grid-button-press-drops-list");
    // A press on the text of another cell only goes there.
    TestHooks::PressKey(VK_ESCAPE);
    const TRect text = CellOf(1, 0);
    const TPoint p = Screen(TPoint(text.Left + 5, (text.Top + text.Bottom) / 2));
    ASSERT_TRUE(TestHooks::PressScreen(p));
    TestHooks::ReleaseScreen(p);
    TestHooks::ProcessEvents();
    EXPECT_EQ(Id(), 1);
    EXPECT_FALSE(Grid->CellEditor() && Grid->CellEditor()->ListVisible());
}

// ---------------------------------------------------------------- drag and drop

TEST_F(TGridInputTest, SelectedRecordsAreDraggedToAnotherControl) {
    Ready();
    MultiSelect();
    Grid->SetDragMode(dmAutomatic);
    auto* target = new TPanel(Form);
    target->SetParent(Form);
    target->SetBounds(405, 10, 30, 150);
    TObject* dropped = nullptr;
    int overs = 0;
    target->OnDragOver = [&](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
        ++overs;
        Accept = Source == Grid;
    };
    target->OnDragDrop = [&](TObject*, TObject* Source, int X, int Y) {
        dropped = Source;
        EXPECT_GE(X, 0);
        EXPECT_GE(Y, 0);
    };
    TObject* ended = nullptr;
    Grid->OnEndDrag = [&](TObject*, TObject* Target, int, int) { ended = Target; };
    TestHooks::ProcessEvents();
    // Record 3 selected from its indicator.
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(0, 2 + Grid->TopDataOffset())));
    ASSERT_EQ(Grid->SelectedRows()->Count(), 1);
    const TPoint from = Screen(Cell(1, 2));
    ASSERT_TRUE(TestHooks::PressScreen(from));
    TestHooks::DragScreen(TPoint(from.X + 6, from.Y + 2));
    EXPECT_TRUE(Grid->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), CursorToQCursor(crNoDrop).shape());
    const TPoint over = target->ClientToScreen(TPoint(10, 40));
    TestHooks::DragScreen(over);
    EXPECT_GE(overs, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), CursorToQCursor(crDrag).shape());
    TestHooks::ReleaseScreen(over);
    TestHooks::ProcessEvents();
    EXPECT_EQ(dropped, Grid);
    EXPECT_EQ(ended, target);
    EXPECT_FALSE(Grid->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The selection is what it was; the drag moved no record.
    EXPECT_EQ(Grid->SelectedRows()->Count(), 1);
    EXPECT_EQ(Id(), 3);
    // From a cell that is not selected a drag selects instead.
    dropped = nullptr;
    const TPoint other = Screen(Cell(1, 0));
    ASSERT_TRUE(TestHooks::PressScreen(other));
    TestHooks::DragScreen(TPoint(other.X + 6, other.Y + 2));
    EXPECT_FALSE(Grid->Dragging());
    TestHooks::ReleaseScreen(TPoint(other.X + 6, other.Y + 2));
    EXPECT_EQ(dropped, nullptr);
}

// A press that only readies a drag of the selection is the drag's: the grid
// reports no press of its own; a press that selects does.
TEST_F(TGridInputTest, APressThatStartsADragIsNotReportedAsAPress) {
    Ready();
    MultiSelect();
    Grid->SetDragMode(dmAutomatic);
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(0, 2 + Grid->TopDataOffset())));
    ASSERT_EQ(Grid->SelectedRows()->Count(), 1);
    int downs = 0;
    Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    const struct {
        int Row, Downs;
        bool Drags;
    } cases[] = {{2, 0, true}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        downs = 0;
        const TPoint from = Screen(Cell(1, c.Row));
        ASSERT_TRUE(TestHooks::PressScreen(from));
        EXPECT_EQ(downs, c.Downs);
        TestHooks::DragScreen(TPoint(from.X + 6, from.Y + 2));
        EXPECT_EQ(Grid->Dragging(), c.Drags);
        TestHooks::ReleaseScreen(TPoint(from.X + 6, from.Y + 2));
        TestHooks::ProcessEvents();
    }
}

// Whole rows selected: the column a key or a press goes to is still told to
// the program, leaving one column and entering the other.
TEST_F(TGridInputTest, ARowSelectGridTellsTheColumnAKeyOrAPressGoesTo) {
    Ready();
    Grid->SetOptions(Grid->Options() + dgRowSelect);
    std::vector<std::string> events;
    Grid->OnColExit = [&](TObject*) { events.push_back("exit"); };
    Grid->OnColEnter = [&](TObject*) { events.push_back("enter"); };
    const std::vector<std::string> both{"exit", "enter"};
    TestHooks::PressKey(VK_RIGHT, TShiftState{ssCtrl});
    EXPECT_EQ(events, both);
    events.clear();
    TestHooks::Click(Grid, Cell(2, 1));
    EXPECT_EQ(events, both);
    EXPECT_EQ(Id(), 2);
}

// ---------------------------------------------------------------- Ctrl+F in the cell editor

namespace {

// A person at the modal find window: sees it, reads its text, closes it
// with its close button.
struct TFindWindowPerson {
    TFindWindowPerson() {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            TDBGridLxFindDlg* d = DBGridLxFindDlg();
            if (!d || !d->HandleAllocated() || QApplication::activeModalWidget() != d->Handle() ||
                !d->Handle()->isVisible() || Seen)
                return;
            Seen = true;
            Text = d->cbText->Text();
            QTimer::singleShot(0, d->Handle(), [d] {
                TButton* b = d->bCancel;
                TestHooks::ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2)));
            });
        });
        FTimer.start();
    }
    bool Seen = false;
    String Text;
    QTimer FTimer;
};

}  // namespace

TEST_F(TGridInputTest, CtrlFInTheCellEditorOpensTheFindWindowWithTheSelectedText) {
    Ready();
    Data->SetRecNo(2);
    auto* e = OpenCellEditor(Grid, 1);
    ASSERT_TRUE(e);
    e->SelectAll();
    TFindWindowPerson person;
    TestHooks::PressKey('F', TShiftState{ssCtrl});
    ASSERT_TRUE(person.Seen);  // shown modal: the key's call waited for it
    EXPECT_EQ(person.Text, QStringLiteral("n2"));
    EXPECT_FALSE(DBGridLxFindDlg()->Handle()->isVisible());
}

TEST_F(TGridInputTest, CtrlFInTheCellEditorSearchesByTypingThenOpensTheFindWindow) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + dghIncSearch);
    auto* e = OpenCellEditor(Grid, 1);
    ASSERT_TRUE(e);
    TestHooks::PressKey('F', TShiftState{ssCtrl});
    EXPECT_TRUE(Grid->InplaceSearching());
    EXPECT_FALSE(Grid->EditorMode());
    TestHooks::TypeText(QStringLiteral("n4"));
    EXPECT_EQ(Id(), 4);
    EXPECT_EQ(Data->State(), dsBrowse);
    TFindWindowPerson person;
    TestHooks::PressKey('F', TShiftState{ssCtrl});
    ASSERT_TRUE(person.Seen);
    EXPECT_EQ(person.Text, String());  // the window starts empty
    EXPECT_FALSE(Grid->InplaceSearching());
}

// ---------------------------------------------------------------- the selection in titles and indicators

TEST_F(TGridInputTest, SelectedColumnsAndRecordsShowInTitlesAndIndicators) {
    Ready();
    MultiSelect();
    const TRect title = Grid->CellBoundsRect(2, 0);
    const TPoint zone(title.Left + 8, title.Bottom - 2);  // the column-select strip
    const TPoint inTitle(title.Left + 4, title.Top + 3);
    const TRect indicatorCell = Grid->CellBoundsRect(0, 3 + Grid->TopDataOffset());
    const TPoint indicator(indicatorCell.Left + 2, indicatorCell.Top + 2);
    const QImage before = Picture();
    TestHooks::Click(Grid, zone);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    QImage img = Picture();
    EXPECT_NE(At(img, inTitle.X, inTitle.Y), At(before, inTitle.X, inTitle.Y));
    Snapshot("selected-column-title");
    // A selected record shows in its indicator.
    TestHooks::Click(Grid, indicator);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    img = Picture();
    EXPECT_EQ(At(img, inTitle.X, inTitle.Y), At(before, inTitle.X, inTitle.Y));
    EXPECT_NE(At(img, indicator.X, indicator.Y), At(before, indicator.X, indicator.Y));
}

TEST_F(TGridInputTest, ASelectedColumnTakenOutLeavesTheSelection) {
    Ready();
    MultiSelect();
    for (int c : {1, 2}) {
        const TRect title = Grid->CellBoundsRect(c + 1, 0);
        TestHooks::Click(Grid, TPoint(title.Left + 8, title.Bottom - 2), mbLeft, TShiftState{ssCtrl});
    }
    ASSERT_EQ(Grid->Selection()->Columns()->Count(), 2);
    TColumnLx* gone = Grid->Columns()->GetColumn(2);
    TColumnLx* kept = Grid->Columns()->GetColumn(1);
    delete gone;
    TestHooks::ProcessEvents();
    ASSERT_EQ(Grid->Selection()->Columns()->Count(), 1);
    EXPECT_EQ((*Grid->Selection()->Columns())[0], kept);
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstColumns);
}

TEST_F(TGridInputTest, TheSelectionDimsWhileTheFocusIsElsewhere) {
    Ready();
    MultiSelect();
    auto* other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(0, 205, 100, 21);
    // Records 2 and 4 selected; the fourth is the current one.
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(0, 1 + Grid->TopDataOffset())));
    TestHooks::Click(Grid, Centre(Grid->CellBoundsRect(0, 3 + Grid->TopDataOffset())), mbLeft, TShiftState{ssCtrl});
    ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
    ASSERT_EQ(Id(), 4);
    const TPoint selected = Cell(2, 1);
    const TColor focused = At(Picture(), selected.X, selected.Y);
    EXPECT_TRUE(Grid->SelectionActive());
    other->SetFocus();
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->SelectionActive());
    const TColor away = At(Picture(), selected.X, selected.Y);
    EXPECT_NE(away, focused);
    Grid->SetFocus();
    TestHooks::ProcessEvents();
    EXPECT_EQ(At(Picture(), selected.X, selected.Y), focused);
}

// ---------------------------------------------------------------- short cuts

TEST_F(TGridInputTest, CtrlQuoteTakesTheValueOfTheRecordAbove) {
    Ready();
    Grid->SetSelectedIndex(1);
    Data->SetRecNo(3);
    TestHooks::PressKey(VK_OEM_7, TShiftState{ssCtrl});
    EXPECT_EQ(Data->FieldByName("name")->AsString(), QStringLiteral("n2"));
    EXPECT_EQ(Id(), 3);
    ASSERT_TRUE(Grid->CellEditor());
    EXPECT_TRUE(Grid->CellEditor()->Visible());
    EXPECT_EQ(Grid->CellEditor()->Text(), QStringLiteral("n2"));
}

TEST_F(TGridInputTest, CtrlTOpensTheConditionsInTheTitle) {
    Ready();
    Grid->STFilter()->SetLocation(stflInTitleFilterLx);
    Grid->STFilter()->SetVisible(true);
    Grid->Columns()->GetColumn(1)->STFilter()->SetVisible(true);
    Grid->SetSelectedIndex(1);
    TestHooks::ProcessEvents();
    TestHooks::PressKey('T', TShiftState{ssCtrl});
    TestHooks::ProcessEvents();
    QWidget* list = OpenTitleList(Grid->Columns()->GetColumn(1));
    ASSERT_TRUE(list);
    const TRect title = Grid->CellBoundsRect(2, 0);
    EXPECT_GE(list->mapToGlobal(QPoint(0, 0)).y(), Screen(TPoint(0, title.Bottom)).Y - 1);
    TestHooks::PressKey(VK_ESCAPE);
}

// The title list's key does that and nothing more: given the search's own
// key by the program, it opens the list and starts no search; where there is
// no list to open the key searches as before.
TEST_F(TGridInputTest, TheTitleListKeyOpensTheListAndStartsNoSearch) {
    Ready();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghIncSearch});
    Grid->STFilter()->SetVisible(true);
    Grid->Columns()->GetColumn(1)->STFilter()->SetVisible(true);
    Grid->SetSelectedIndex(1);
    struct TKeyBack {
        TShortCut Saved = GridTitleFilterListShortCut;
        ~TKeyBack() { GridTitleFilterListShortCut = Saved; }
    } keyBack;
    GridTitleFilterListShortCut = GridIncSearchShortCut;
    for (const bool inTitle : {true, false}) {
        SCOPED_TRACE(inTitle);
        Grid->STFilter()->SetLocation(inTitle ? stflInTitleFilterLx : stflUnderTitleFilterLx);
        TestHooks::ProcessEvents();
        TestHooks::PressKey('F', TShiftState{ssCtrl});
        TestHooks::ProcessEvents();
        EXPECT_EQ(Grid->InTitleFilterListboxVisible(), inTitle);
        EXPECT_EQ(Grid->InplaceSearching(), !inTitle);
        Grid->HideInTitleFilterList(false);
        Grid->StopInplaceSearch();
    }
}
