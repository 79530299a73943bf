// A memory table shown as a tree: its records as the grid's own rows, the
// tree's lines and node buttons in front of the first column, nodes opened
// and closed by a click on their buttons, the rows scrolled by the bar while
// the current record stays.

#include "GridFixture.h"

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/DBGridLxGrouping.h"
#include "platform/ui/Messages.h"

namespace {


bool Dark(QRgb p) { return qGray(p) < 160; }

// Measures of a small laboratory: two roots, a measure with two values
// under the first, a protocol under the second.
struct TNodeDef {
    int Id;
    int Parent;  // 0: a root
    const char* Name;
};
const TNodeDef Nodes[] = {{1, 0, "Измерения"}, {2, 1, "Мера 1"}, {3, 2, "Значение A"}, {4, 2, "Значение B"},
                          {5, 1, "Мера 2"},    {6, 0, "Поверка"}, {7, 6, "Протокол"}};

class TGridTreeTest : public TGridTest {
protected:
    void TearDown() override {
        delete Form;
        Form = nullptr;
        delete Table;
        Table = nullptr;
        TGridTest::TearDown();
    }
    void Ready(int Extra = 0, TMemTableLx* Made = nullptr) {
        Table = Made ? Made : new TMemTableLx(nullptr);
        Table->FieldDefs()->Add("id", ftInteger);
        Table->FieldDefs()->Add("parent", ftInteger);
        Table->FieldDefs()->Add("name", ftWideString, 30);
        Table->SetTreeKeyFieldName("id");
        Table->SetTreeParentFieldName("parent");
        Table->SetTreeViewActive(true);
        Table->Open();
        auto add = [&](int Id, int Parent, const String& Name) {
            Table->Append();
            Table->FieldByName("id")->SetAsInteger(Id);
            if (Parent) Table->FieldByName("parent")->SetAsInteger(Parent);
            Table->FieldByName("name")->SetAsString(Name);
            Table->Post();
        };
        for (const TNodeDef& n : Nodes) add(n.Id, n.Parent, QString::fromUtf8(n.Name));
        for (int i = 0; i < Extra; ++i) add(100 + i, 0, QStringLiteral("Запись %1").arg(i + 1));
        Table->First();
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(50, 50, 440, 240);
        auto* source = new TDataSource(Form);
        source->SetDataSet(Table);
        Grid = new TTestDBGrid(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 400, 200);
        Grid->Columns()->BeginUpdate();
        for (const char* f : {"name", "id"}) Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(f));
        Grid->Columns()->GetColumn(0)->SetWidth(200);
        Grid->Columns()->EndUpdate();
        Grid->SetDataSource(source);
        Form->Show();
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    int Rows() { return Grid->RowCount() - Grid->TopDataOffset(); }
    TRect NameCell(int DataRow) {
        return Grid->CellBoundsRect(Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
    }
    // The centre of the node button of data row DataRow at tree level Level.
    TPoint Button(int DataRow, int Level) {
        const TRect c = NameCell(DataRow);
        return TPoint(c.Left + (Level - 1) * 18 + 9, (c.Top + c.Bottom) / 2);
    }
    String NameAt(int DataRow) { return CellText(0, DataRow); }
    TMemTableLx* Table = nullptr;
};

}  // namespace

TEST_F(TGridTreeTest, ClicksOnNodeButtonsOpenThreeLevels) {
    Ready();
    ASSERT_TRUE(Grid->IsMemTableTreeMode());
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(NameAt(0), QStringLiteral("Измерения"));
    EXPECT_EQ(NameAt(1), QStringLiteral("Поверка"));
    // A click on the text of a root only makes it current.
    TestHooks::Click(Grid, TPoint(NameCell(1).Left + 60, Button(1, 1).Y));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 6);
    // The first root's button: its measures appear under it.
    const QImage closed = Picture();
    TestHooks::Click(Grid, Button(0, 1));
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(NameAt(1), QStringLiteral("Мера 1"));
    EXPECT_EQ(NameAt(2), QStringLiteral("Мера 2"));
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 6) << "the current record stays";
    // The measure's button, one level further right: its values.
    TestHooks::Click(Grid, Button(1, 2));
    EXPECT_EQ(Rows(), 6);
    EXPECT_EQ(NameAt(2), QStringLiteral("Значение A"));
    EXPECT_EQ(NameAt(3), QStringLiteral("Значение B"));
    EXPECT_EQ(NameAt(5), QStringLiteral("Поверка"));
    const QImage open = Picture();
    Snapshot("grid-tree-three-levels");

    // The open root's button shows a minus where it showed a plus: its
    // vertical stroke is gone.
    const TPoint b = Button(0, 1);
    auto stroke = [&](const QImage& Img) { return Dark(Img.pixel(b.X, b.Y - 2)) && Dark(Img.pixel(b.X, b.Y + 2)); };
    EXPECT_TRUE(stroke(closed));
    EXPECT_FALSE(stroke(open));
    // The box of a node button is framed.
    EXPECT_GT(CountWhere(open, TRect(b.X - 5, b.Y - 5, b.X + 6, b.Y + 6), Dark), 16);
    // The third level's row: the lines of both ancestors run through their
    // strips (each has a sibling below), its own strip has a tee.
    const TRect v = NameCell(2);
    const TRect s1(v.Left + 7, v.Top, v.Left + 12, v.Bottom), s2(v.Left + 25, v.Top, v.Left + 30, v.Bottom);
    EXPECT_GE(CountWhere(open, s1, Dark), (v.Height() - 2) / 2);
    EXPECT_GE(CountWhere(open, s2, Dark), (v.Height() - 2) / 2);
    const int mid = (v.Top + v.Bottom) / 2;
    EXPECT_GE(CountWhere(open, TRect(v.Left + 45, mid - 1, v.Left + 54, mid + 2), Dark), 3) << "the tee's arm";
    // Text starts after the tree area of three levels.
    EXPECT_EQ(CountWhere(open, TRect(v.Left + 37, v.Top + 2, v.Left + 42, v.Bottom - 2), Dark), 0);
    EXPECT_GT(CountWhere(open, TRect(v.Left + 56, v.Top + 2, v.Left + 120, v.Bottom - 2), Dark), 10);

    // Closing the root hides both levels under it.
    TestHooks::Click(Grid, Button(0, 1));
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(Grid->AllowsCellDoubleClickAt(Button(0, 1)));
    EXPECT_TRUE(Grid->AllowsCellDoubleClickAt(TPoint(NameCell(0).Left + 100, Button(0, 1).Y)));
}

// A click on a node's button is the button's: the program hears no cell
// click; a click on the node's text is a cell click.
TEST_F(TGridTreeTest, ANodeButtonTakesItsClick) {
    Ready();
    std::vector<String> clicks;
    Grid->OnCellClick = [&](TColumnLx* Column) { clicks.push_back(Column->FieldName()); };
    TestHooks::Click(Grid, Button(0, 1));
    EXPECT_EQ(Rows(), 4);
    EXPECT_TRUE(clicks.empty());
    TestHooks::Click(Grid, TPoint(NameCell(1).Left + 100, Button(1, 2).Y));
    EXPECT_EQ(clicks, std::vector<String>{"name"});
    EXPECT_EQ(Rows(), 4);
}

// The current record closed into its node: the node becomes current.
TEST_F(TGridTreeTest, ClosingANodeOverTheCurrentRecordMovesToTheNode) {
    Ready();
    TestHooks::Click(Grid, Button(0, 1));
    TestHooks::Click(Grid, TPoint(NameCell(2).Left + 100, Button(2, 1).Y));
    ASSERT_EQ(Table->FieldByName("id")->AsInteger(), 5);
    TestHooks::Click(Grid, Button(0, 1));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 1);
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset());
}

// Many rows: the bar scrolls the rows while the current record stays; keys
// move the record and the rows follow it.
TEST_F(TGridTreeTest, BarScrollsTheRowsKeysMoveTheRecord) {
    Ready(40);
    ASSERT_EQ(Rows(), 42);
    const int top = Grid->TopRow();
    Grid->Perform(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_GT(Grid->TopRow(), top);
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 1) << "scrolling moves no record";
    Grid->Perform(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(Grid->TopRow(), Grid->SafeMoveTop(Grid->RowCount(), true));
    EXPECT_LT(Grid->SafeMoveTop(Grid->RowCount(), true), Grid->RowCount() - 1) << "the last row shows whole";
    Grid->Perform(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(Grid->TopRow(), Grid->FixedRows());
    TestHooks::PressKey(VK_END, TShiftState{ssCtrl});
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 139);
    EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1);
    TGridLayoutLx l;
    Grid->CalcAxisLayout(l);
    EXPECT_EQ(l.Vert.LastFullVisibleCell, Grid->RowCount() - 1) << "the current row is shown";
}

// A page down past the rows the table has read asks it for the rows the
// page lacks first (before the view asks for rows to fill itself); with
// enough rows below the view it asks for none.
TEST_F(TGridTreeTest, PageDownAsksTheTableForTheRowsItLacks) {
    struct TFetchingTable : TMemTableLx {
        TFetchingTable() : TMemTableLx(nullptr) {}
        std::vector<int> Asked;
        int FetchMoreRecords(int Count) override {
            Asked.push_back(Count);
            return 0;
        }
    };
    for (const int extra : {0, 40}) {
        SCOPED_TRACE(extra);
        if (Form) TearDown();
        auto* table = new TFetchingTable;
        Ready(extra, table);
        // A page is the rows the view holds; every read row shows when there
        // are no extra ones.
        const int page = Grid->VisibleDataRowsCount();
        table->Asked.clear();
        TestHooks::PressKey(VK_NEXT);
        if (extra == 0) {
            ASSERT_FALSE(table->Asked.empty());
            EXPECT_EQ(table->Asked.front(), page);
        } else {
            EXPECT_TRUE(table->Asked.empty());
        }
    }
}

// Without the tree the table's records are the rows as well: a record
// written or removed by the program shows at once in its place.
TEST_F(TGridTreeTest, RowsFollowRecordsAddedAndRemoved) {
    Ready();
    Table->SetTreeViewActive(false);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Rows(), 7);
    EXPECT_EQ(NameAt(1), QStringLiteral("Мера 1"));
    Table->Append();
    Table->FieldByName("id")->SetAsInteger(8);
    Table->FieldByName("name")->SetAsString(QStringLiteral("Мера 3"));
    Table->Post();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Rows(), 8);
    EXPECT_EQ(NameAt(7), QStringLiteral("Мера 3"));
    EXPECT_EQ(Grid->Row(), 7 + Grid->TopDataOffset()) << "the new record is current";
    Table->SetRecNo(2);
    Table->Delete();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Rows(), 7);
    EXPECT_EQ(NameAt(1), QStringLiteral("Значение A"));
    EXPECT_EQ(NameAt(6), QStringLiteral("Мера 3"));
    Table->SetRecNo(1);
    Table->Edit();
    Table->FieldByName("name")->SetAsString(QStringLiteral("Все измерения"));
    Table->Post();
    TestHooks::ProcessEvents();
    EXPECT_EQ(NameAt(0), QStringLiteral("Все измерения"));
    EXPECT_EQ(Rows(), 7);
}

// The keypad's + - * open, close and toggle the current record's node; they
// type nothing into the cell.
TEST_F(TGridTreeTest, KeypadKeysOpenAndCloseTheCurrentNode) {
    Ready();
    ASSERT_EQ(NameAt(0), QStringLiteral("Измерения"));
    const struct {
        Word Key;
        int Rows;
    } steps[] = {{VK_ADD, 4}, {VK_ADD, 4}, {VK_SUBTRACT, 2}, {VK_SUBTRACT, 2}, {VK_MULTIPLY, 4}, {VK_MULTIPLY, 2}};
    for (const auto& s : steps) {
        // The keys type their signs as well, as a real keypad's do.
        const String sign = s.Key == VK_ADD ? QStringLiteral("+") : s.Key == VK_SUBTRACT ? QStringLiteral("-")
                                                                                          : QStringLiteral("*");
        TestHooks::PressKey(s.Key, TShiftState(), sign);
        TestHooks::ProcessEvents();
        EXPECT_EQ(Rows(), s.Rows) << s.Key;
        EXPECT_EQ(NameAt(0), QStringLiteral("Измерения"));
        EXPECT_FALSE(Grid->EditorMode()) << s.Key;
        EXPECT_EQ(Table->State(), dsBrowse) << s.Key;
    }
}

// A new row height is taken by every record's row of the table at once.
TEST_F(TGridTreeTest, NewRowHeightReachesEveryRow) {
    Ready();
    const int before = NameCell(0).Height();
    for (const int lines : {0, 2}) {
        Grid->SetRowLines(lines);
        Grid->SetRowHeight(before + 12);
        TestHooks::ProcessEvents();
        const int want = NameCell(0).Height();
        EXPECT_GT(want, before);
        for (int r = 1; r < Rows(); ++r) EXPECT_EQ(NameCell(r).Height(), want) << r;
    }
}

// Ctrl+' takes the value of the row shown above, the tree's rows being the
// table's view records; a selection of records goes before the value is
// written.
TEST_F(TGridTreeTest, CtrlQuoteTakesTheRowShownAboveAndDropsTheSelection) {
    Ready();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    TestHooks::Click(Grid, Button(0, 1));
    ASSERT_EQ(Rows(), 4);
    const struct {
        int Row;
        const char* Above;
    } cases[] = {{2, "Мера 1"}, {1, "Измерения"}, {3, "Мера 2"}};
    for (const auto& c : cases) {
        // Two records picked, the second becomes current.
        TestHooks::Click(Grid, Indicator(0));
        TestHooks::Click(Grid, Indicator(c.Row), mbLeft, TShiftState{ssCtrl});
        TestHooks::KeyUp(VK_CONTROL);
        ASSERT_EQ(Grid->SelectedRows()->Count(), 2) << c.Row;
        const TColor picked = At(Picture(), NameCell(0).Left + 150, NameCell(0).Bottom - 3);
        TestHooks::PressKey(VK_OEM_7, TShiftState{ssCtrl});
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->CellEditor()) << c.Row;
        EXPECT_EQ(Grid->CellEditor()->Text(), QString::fromUtf8(c.Above)) << c.Row;
        EXPECT_EQ(Table->FieldByName("name")->AsString(), QString::fromUtf8(c.Above)) << c.Row;
        EXPECT_EQ(Grid->SelectedRows()->Count(), 0) << c.Row;
        EXPECT_NE(At(Picture(), NameCell(0).Left + 150, NameCell(0).Bottom - 3), picked) << c.Row;
        TestHooks::PressKey(VK_ESCAPE);
        TestHooks::PressKey(VK_ESCAPE);
        TestHooks::ProcessEvents();
        EXPECT_EQ(Table->State(), dsBrowse) << c.Row;
    }
}

// The wheel over the table's rows scrolls the rows: a notch one row, with
// Ctrl a page; the current record stays where it was and goes out of sight.
// Shift moves the record itself.
// With a smooth vertical bar the rows of the table scroll by pixels: a
// notch of the wheel moves the picture up by a few pixels, not by a row.
TEST_F(TGridTreeTest, ASmoothBarScrollsTheRowsByPixels) {
    Ready(40);
    Grid->VertScrollBar()->SetSmoothStep(true);
    Grid->RequestRelayout();
    TestHooks::ProcessEvents();
    const int top = Grid->TopRow();
    const TRect first = NameCell(0);
    const TPoint at(first.Left + 120, (NameCell(2).Top + NameCell(2).Bottom) / 2);
    // The id of the second row.
    const TRect second = Grid->CellBoundsRect(Grid->IndicatorOffset() + 1, Grid->TopDataOffset() + 1);
    const QImage before = Picture();
    TestHooks::Wheel(Grid, at, -120);
    TestHooks::ProcessEvents();
    const int dy = Grid->TopRowOffset();
    EXPECT_EQ(Grid->TopRow(), top) << "no whole row scrolled";
    ASSERT_GT(dy, 0);
    ASSERT_LT(dy, first.Height());
    // The second row's picture now stands dy pixels higher.
    const QImage after = Picture();
    EXPECT_EQ(after.copy(second.Left, second.Top - dy, second.Width(), second.Height()),
              before.copy(second.Left, second.Top, second.Width(), second.Height()));
}

TEST_F(TGridTreeTest, WheelScrollsTheRowsAndLeavesTheRecord) {
    Ready(40);
    ASSERT_EQ(Rows(), 42);
    const int top = Grid->TopRow();
    const int page = Grid->VisibleDataRowsCount();
    const TPoint at(NameCell(2).Left + 120, (NameCell(2).Top + NameCell(2).Bottom) / 2);
    auto firstShown = [&] { return NameAt(Grid->TopRow() - Grid->TopDataOffset()); };
    auto id = [&] { return Table->FieldByName("id")->AsInteger(); };
    // The indicator's mark of the current record: an indicator cell in
    // sight that differs from a plain one (that of the last row in sight,
    // never the current one here).
    auto markShown = [&] {
        const QImage img = Picture();
        const TRect plain = Grid->CellBoundsRect(0, Grid->TopRow() + page - 1);
        const QImage ref = img.copy(plain.Left, plain.Top, plain.Width(), plain.Height());
        for (int k = 0; k < page - 1; ++k) {
            const TRect r = Grid->CellBoundsRect(0, Grid->TopRow() + k);
            if (img.copy(r.Left, r.Top, r.Width(), r.Height()) != ref) return true;
        }
        return false;
    };
    ASSERT_TRUE(markShown());
    TestHooks::Wheel(Grid, at, -120);
    EXPECT_EQ(Grid->TopRow(), top + 1);
    EXPECT_EQ(firstShown(), QStringLiteral("Поверка"));
    EXPECT_EQ(id(), 1) << "the record stays";
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset());
    EXPECT_FALSE(markShown()) << "the current record scrolled out of sight";
    TestHooks::Wheel(Grid, at, -120, TShiftState{ssCtrl});
    EXPECT_EQ(Grid->TopRow(), top + 1 + page);
    EXPECT_EQ(firstShown(), QStringLiteral("Запись %1").arg(page));
    EXPECT_EQ(id(), 1);
    // The bar shows the top row.
    EXPECT_EQ(Grid->ScrollBarWidget(SB_VERT)->sliderPosition(), 2 + page);
    TestHooks::Wheel(Grid, at, 120);
    EXPECT_EQ(Grid->TopRow(), top + page);
    TestHooks::Wheel(Grid, at, 120, TShiftState{ssCtrl});
    EXPECT_EQ(Grid->TopRow(), top);
    EXPECT_TRUE(markShown());
    EXPECT_EQ(id(), 1);
    // With Shift the record moves; the rows follow it.
    TestHooks::Wheel(Grid, at, -120, TShiftState{ssShift});
    EXPECT_EQ(id(), 6);
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + 1);
}

// The bar's arrow scrolls the rows; the bar always shown stays in sight,
// disabled, while every row is in view, and goes again in the automatic mode.
TEST_F(TGridTreeTest, BarArrowsScrollTheRowsAndAnAlwaysShownBarStays) {
    Ready(40);
    ClickScrollBarPart(Grid, SB_VERT, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(Grid->TopRow(), Grid->FixedRows() + 1);
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 1);
    EXPECT_EQ(Grid->ScrollBarWidget(SB_VERT)->sliderPosition(), 2);
    TearDown();
    Ready();
    ASSERT_EQ(Rows(), 2);
    QScrollBar* bar = Grid->ScrollBarWidget(SB_VERT);
    EXPECT_TRUE(!bar || !bar->isVisible());
    Grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowLx);
    TestHooks::ProcessEvents();
    bar = Grid->ScrollBarWidget(SB_VERT);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isEnabled());
    // The grid's picture shows the bar's arrows at the right.
    EXPECT_LT(Grid->ClientWidth(), 400) << "the bar takes its room";
    const QImage img = Picture();
    auto barPixels = [&](const QImage& Img) {
        return CountWhere(Img, TRect(Grid->ClientWidth(), 0, 400, 200), [](QRgb p) { return qGray(p) < 200; });
    };
    EXPECT_GT(barPixels(img), 20);
    Snapshot("grid-tree-bar-always-shown");
    Grid->VertScrollBar()->SetVisibleMode(sbAutoShowLx);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Grid->ClientWidth(), 400);
    EXPECT_EQ(CountWhere(Picture(), TRect(380, 60, 400, 200), [](QRgb p) { return qGray(p) < 200; }), 0);
}

// A match found by typing stands in the middle of the view.
TEST_F(TGridTreeTest, AMatchFoundByTypingStandsInTheMiddle) {
    Ready(40);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghPreferIncSearch});
    TestHooks::TypeText(QStringLiteral("Запись 35"));
    TestHooks::ProcessEvents();
    ASSERT_EQ(Table->FieldByName("name")->AsString(), QStringLiteral("Запись 35"));
    const int current = Grid->Row();
    EXPECT_EQ(current, Grid->TopDataOffset() + 36);
    EXPECT_EQ(Grid->TopRow(), current - Grid->VisibleDataRowsCount() / 2);
    EXPECT_EQ(NameAt(Grid->TopRow() - Grid->TopDataOffset() + Grid->VisibleDataRowsCount() / 2),
              QStringLiteral("Запись 35"));
}

// Sizing a column to its values walks the table and comes back to the same
// record in the same place of the view.
TEST_F(TGridTreeTest, OptimizingAWidthKeepsTheRecordAndTheView) {
    Ready(40);
    Grid->SafeMoveTop(Grid->FixedRows() + 10, false);
    TestHooks::Click(Grid, TPoint(NameCell(14).Left + 120, (NameCell(14).Top + NameCell(14).Bottom) / 2));
    ASSERT_EQ(Table->FieldByName("name")->AsString(), NameAt(14));
    const String name = NameAt(14);
    const int top = Grid->TopRow(), row = Grid->Row();
    Grid->Columns()->GetColumn(1)->OptimizeWidth();
    TestHooks::ProcessEvents();
    EXPECT_EQ(Table->FieldByName("name")->AsString(), name);
    EXPECT_EQ(Grid->TopRow(), top);
    EXPECT_EQ(Grid->Row(), row);
}

// A search by typing ends when the record is moved by other means.
TEST_F(TGridTreeTest, MovingTheRecordEndsASearchByTyping) {
    Ready(40);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghPreferIncSearch});
    TestHooks::TypeText(QStringLiteral("Запись 2"));
    TestHooks::ProcessEvents();
    ASSERT_TRUE(Grid->InplaceSearching());
    EXPECT_EQ(Grid->InplaceSearchText(), QStringLiteral("Запись 2"));
    TestHooks::PressKey(VK_DOWN);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->InplaceSearching());
    EXPECT_EQ(Grid->InplaceSearchText(), String());
    EXPECT_EQ(Table->FieldByName("name")->AsString(), QStringLiteral("Запись 3"));
}

// Rows as tall as their texts: every record of the table gets the height
// its wrapped name needs when the option is switched on, not only the
// first one.
TEST_F(TGridTreeTest, EveryRowOfTheTableTakesTheHeightItsTextNeeds) {
    Ready();
    Table->SetTreeViewActive(false);
    TestHooks::ProcessEvents();
    ASSERT_EQ(Rows(), 7);
    TColumnLx* name = Grid->Columns()->GetColumn(0);
    name->SetWidth(90);
    name->SetWordWrap(true);
    Table->SetRecNo(4);
    Table->Edit();
    Table->FieldByName("name")->SetAsString(QStringLiteral("Значение B длинное имя"));
    Table->Post();
    Table->First();
    TestHooks::ProcessEvents();
    const int standard = NameCell(3).Height();
    ASSERT_EQ(NameCell(0).Height(), standard);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoFitRowHeight});
    TestHooks::ProcessEvents();
    EXPECT_GT(NameCell(3).Height(), standard + 8) << "two lines or more";
    EXPECT_EQ(NameCell(2).Height(), standard);
    EXPECT_EQ(NameCell(4).Height(), standard);
    // The wrapped text shows on the tall row: dark pixels low in the cell.
    const QImage img = Picture();
    const TRect r = NameCell(3);
    EXPECT_GT(CountWhere(img, TRect(r.Left + 2, r.Bottom - standard, r.Right - 2, r.Bottom - 2), Dark), 5);
}

// A memory table shown through the data set's window (its rows not scrolled
// by the grid itself): a search by typing that finds nothing comes back to
// the record by its bookmark alone, which brings it to the middle of the
// window, not back through the middle record and the offset from it.
TEST_F(TGridTreeTest, AFailedSearchComesBackToTheRecordByItsBookmark) {
    TDBGridLxCenter own;
    own.SetUseExtendedScrollingForMemTable(false);
    Ready(40);
    Table->SetTreeViewActive(false);
    Grid->SetCenter(&own);
    TestHooks::ProcessEvents();
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghPreferIncSearch});
    for (int i = 0; i < 20; ++i) TestHooks::PressKey(VK_DOWN);
    TestHooks::ProcessEvents();
    auto shown = [&] {
        QStringList s;
        for (int r = 0; r < Grid->VisibleDataRowsCount(); ++r) s << NameAt(r);
        return s.join(u'|');
    };
    ASSERT_EQ(Grid->VisibleDataRowsCount(), 10);
    ASSERT_EQ(Table->FieldByName("name")->AsString(), QStringLiteral("Запись 14"));
    ASSERT_EQ(NameAt(0), QStringLiteral("Запись 5"));
    ASSERT_EQ(Grid->Row(), Grid->TopDataOffset() + 9);
    TestHooks::TypeText(QStringLiteral("Ъ"));
    TestHooks::ProcessEvents();
    EXPECT_EQ(Table->FieldByName("name")->AsString(), QStringLiteral("Запись 14"));
    QStringList want;
    for (int i = 10; i < 20; ++i) want << QStringLiteral("Запись %1").arg(i);
    EXPECT_EQ(shown(), want.join(u'|'));
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + 4);
    Grid->SetCenter(nullptr);
}

// A grid told not to use the table's memory-table interface shows the
// table as any data set: no tree in front of the names, and a click where
// a node's button was only makes the record current.
TEST_F(TGridTreeTest, WithoutTheTableInterfaceTheRecordsShowFlat) {
    Ready();
    ASSERT_TRUE(Grid->TryUseMemTableInt());
    ASSERT_TRUE(Grid->IsMemTableTreeMode());
    const TRect v = NameCell(0);
    auto dark = [&](const QImage& Img, int From, int To) {
        return CountWhere(Img, TRect(v.Left + From, v.Top + 2, v.Left + To, v.Bottom - 2), Dark);
    };
    EXPECT_GT(dark(Picture(), 4, 15), 10) << "the root's button";
    Grid->SetTryUseMemTableInt(false);
    TestHooks::ProcessEvents();
    EXPECT_FALSE(Grid->IsMemTableTreeMode());
    EXPECT_EQ(NameAt(0), QStringLiteral("Измерения"));
    EXPECT_EQ(NameAt(1), QStringLiteral("Поверка"));
    const QImage flat = Picture();
    EXPECT_GT(dark(flat, 2, 10), 10) << "the name starts at the cell's edge";
    TestHooks::Click(Grid, Button(1, 1));
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 6);
    EXPECT_EQ(NameAt(1), QStringLiteral("Поверка"));
    EXPECT_EQ(NameAt(2), String()) << "nothing opened";
    Grid->SetTryUseMemTableInt(true);
    TestHooks::ProcessEvents();
    EXPECT_TRUE(Grid->IsMemTableTreeMode());
    TestHooks::Click(Grid, Button(0, 1));
    EXPECT_EQ(NameAt(1), QStringLiteral("Мера 1"));
}

// A rectangle of cells low in a long table: its rows are the table's own
// rows the grid shows, not the few records the data link holds.
TEST_F(TGridTreeTest, ARectangleLowInTheTableLiesOnTheRowsShowingIt) {
    Ready(30);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    TestHooks::PressKey(VK_END, TShiftState{ssCtrl});
    const int top = Grid->TopDataOffset();
    const int a = Grid->TopRow() - top + 2, b = a + 3;
    ASSERT_GT(a, Grid->DataLink()->RecordCount());
    TestHooks::Click(Grid, Cell(0, a));
    TestHooks::Click(Grid, Cell(1, b), mbLeft, TShiftState{ssShift});
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    const int first = Grid->IndicatorOffset();
    EXPECT_EQ(Grid->Selection()->SelectionToGridRect(), TGridRect(first, a + top, first + 1, b + top));
    // Its cells show selected, the cells beside and below it do not.
    const QImage img = Picture();
    const TColor plain = TColor(ColorToRGB(Grid->Color()));
    for (int r = a; r <= b; ++r) EXPECT_NE(At(img, Cell(0, r).X + 60, Cell(0, r).Y - 3), plain) << r;
    EXPECT_EQ(At(img, Cell(0, b + 1).X + 60, Cell(0, b + 1).Y - 3), plain);
}
