// Footer rows (sums, averages, counts, field values, fixed texts) kept up
// to date as records are inserted, edited and deleted; their formats and
// colours; and the width optimisation that measures titles, values and
// footers.

#include "GridFixture.h"

#include "grid/DBGridLxSumList.h"
#include "platform/gfx/Graphics.h"

namespace {
}

class TGridFootersTest : public TGridTest {
protected:
    void SetUp() override {
        MakeData(4);
        MakeGrid(560, 240);
        for (const char* f : {"id", "name", "val", "flag", "d"}) Grid->Columns()->Add()->SetFieldName(f);
    }
    TColumnLx* Col(int i) { return Grid->Columns()->GetColumn(i); }
    String Footer(int Row, int Column) {
        String t;
        Grid->GetFooterValue(Row, Col(Column), t);
        return t;
    }
    // Two footer rows: id average / count, name the current record's
    // value, val its sum / a fixed text, d a fixed text in both rows.
    void TwoFooterRows() {
        Grid->SetFooterRowCount(2);
        Col(0)->Footers()->Add()->SetValueType(fvtAvg);
        Col(0)->Footers()->Add()->SetValueType(fvtCount);
        Col(1)->Footer()->SetFieldName("name");
        Col(1)->Footer()->SetValueType(fvtFieldValue);
        TColumnFooterLx* sum = Col(2)->Footers()->Add();
        sum->SetValueType(fvtSum);
        sum->SetDisplayFormat("0.00");
        sum->SetColor(clYellow);
        TColumnFooterLx* unit = Col(2)->Footers()->Add();
        unit->SetValueType(fvtStaticText);
        unit->SetValue("кг");
        Col(4)->Footer()->SetValueType(fvtStaticText);
        Col(4)->Footer()->SetValue("Итого");
        Grid->SumList()->SetActive(true);
    }
    TRussianProfile Profile;
};

TEST_F(TGridFootersTest, EveryKindFollowsInsertEditAndDelete) {
    TwoFooterRows();
    auto all = [&] {
        return S(Footer(0, 0) + "|" + Footer(1, 0) + "|" + Footer(0, 1) + "|" + Footer(0, 2) + "|" + Footer(1, 2) +
                 "|" + Footer(0, 4) + "|" + Footer(1, 4));
    };
    // The average of an integer field is cut toward zero (2,5 shows 2).
    EXPECT_EQ(all(), "2|4|n1|15,00|кг|Итого|Итого");
    Data->Append();
    Data->FieldByName("id")->SetAsInteger(10);
    Data->FieldByName("name")->SetAsString("new");
    Data->FieldByName("val")->SetAsFloat(10);
    Data->Post();
    EXPECT_EQ(all(), "4|5|new|25,00|кг|Итого|Итого");
    Data->Edit();
    Data->FieldByName("val")->SetAsFloat(20.25);
    Data->Post();
    EXPECT_EQ(all(), "4|5|new|35,25|кг|Итого|Итого");
    Data->Delete();
    EXPECT_EQ(all(), "2|4|n4|15,00|кг|Итого|Итого");
    Data->First();
    EXPECT_EQ(S(Footer(0, 1)), "n1");
}

TEST_F(TGridFootersTest, EmptyDataSetAndUnknownFieldsShowZero) {
    Grid->SetFooterRowCount(1);
    Col(0)->Footer()->SetValueType(fvtCount);
    Col(2)->Footer()->SetValueType(fvtSum);
    Col(1)->Footer()->SetValueType(fvtSum);  // a text field
    Col(3)->Footer()->SetValueType(fvtAvg);
    Col(3)->Footer()->SetFieldName("nowhere");
    Grid->SumList()->SetActive(true);
    while (!Data->IsEmpty()) Data->Delete();
    EXPECT_EQ(S(Footer(0, 0)), "0");
    EXPECT_EQ(S(Footer(0, 2)), "0");
    EXPECT_EQ(S(Footer(0, 1)), "0");
    EXPECT_EQ(S(Footer(0, 3)), "0");
}

TEST_F(TGridFootersTest, ChangingTheKindDropsTheAggregate) {
    Grid->SetFooterRowCount(1);
    Col(2)->Footer()->SetValueType(fvtSum);
    Grid->SumList()->SetActive(true);
    EXPECT_EQ(Grid->SumList()->SumCollection()->Count(), 1);
    int recalcs = 0;
    Grid->OnSumListRecalcAll = [&](TObject*) { ++recalcs; };
    Col(2)->Footer()->SetValueType(fvtStaticText);
    EXPECT_EQ(Grid->SumList()->SumCollection()->Count(), 0);
    EXPECT_EQ(recalcs, 1);
    EXPECT_TRUE(Col(2)->Footer()->SumValue().IsNull());
}

TEST_F(TGridFootersTest, TwoFooterRowsArePaintedWithTheirColours) {
    TwoFooterRows();
    TestHooks::ProcessEvents();
    const QImage img = Picture();
    const int rows = Grid->RowCount();
    const TRect sum = Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(2), rows);
    const TRect unit = Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(2), rows + 1);
    ASSERT_GT(sum.Height(), 0);
    EXPECT_EQ(At(img, sum.Left + 3, sum.Bottom - 3), clYellow);
    EXPECT_NE(At(img, unit.Left + 3, unit.Bottom - 3), clYellow);
    // Some text is drawn in each footer cell that has one.
    auto inked = [&](const TRect& r) {
        int n = 0;
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 1; x < r.Right - 1; ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(inked(sum), 5);
    EXPECT_GT(inked(unit), 5);
    EXPECT_EQ(inked(Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(3), rows)), 0);
    Snapshot("grid-two-footer-rows");
}

// Footers in a colour of their own, or raised, are divided by dark lines;
// on the window colour by bright ones.
TEST_F(TGridFootersTest, FootersInAColourOfTheirOwnAreDividedByDarkLines) {
    TwoFooterRows();
    TestHooks::ProcessEvents();
    // The line right of the first footer cell.
    auto divider = [&] {
        const TRect first = Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(0), Grid->RowCount());
        return At(Picture(), first.Right, (first.Top + first.Bottom) / 2);
    };
    TGridLineColorsLx* lines = Grid->GridLineColors();
    EXPECT_EQ(divider(), ColorToRGB(lines->GetBrightColor()));
    // The colour is taken up when the footers are laid out again.
    Grid->SetFooterColor(clInfoBk);
    Grid->SetFooterRowCount(1);
    TestHooks::ProcessEvents();
    EXPECT_EQ(divider(), ColorToRGB(lines->GetDarkColor()));
    Grid->SetFooterColor(clWindow);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghFooter3D});
    TestHooks::ProcessEvents();
    EXPECT_EQ(lines->GetVertAreaContraVertColor(), lines->GetDarkColor());
}

TEST_F(TGridFootersTest, OptimizedWidthFitsTheWidestValueTitleAndFooter) {
    Data->RecNo();
    Data->MoveBy(2);
    Data->Edit();
    Data->FieldByName("name")->SetAsString("значение подлиннее");
    Data->Post();
    Data->First();
    Data->MoveBy(1);
    const int recNo = Data->RecNo();
    TCanvas* c = Grid->Canvas();
    c->Font()->Assign(Col(1)->Font());
    const int textW = c->TextWidth("значение подлиннее");
    Col(1)->OptimizeWidth();
    EXPECT_EQ(Col(1)->Width(), textW + 4);
    EXPECT_EQ(Data->RecNo(), recNo);

    // A title wider than every value wins; so does a footer text.
    Col(3)->Title()->SetCaption("Признак годности");
    c->Font()->Assign(Col(3)->Title()->Font());
    const int titleW = c->TextWidth("Признак годности");
    Col(3)->OptimizeWidth();
    EXPECT_EQ(Col(3)->Width(), titleW + 4);
    Grid->SetFooterRowCount(1);
    Col(0)->Footer()->SetValueType(fvtStaticText);
    Col(0)->Footer()->SetValue("Всего записей в таблице");
    c->Font()->Assign(Col(0)->Footer()->Font());
    const int footW = c->TextWidth("Всего записей в таблице");
    Col(0)->OptimizeWidth();
    EXPECT_EQ(Col(0)->Width(), footW + 5);

    // The text the cell-parameter event leaves is what is measured.
    Col(2)->OnGetCellParams = [](TObject*, bool, TColCellParamsLx* P) { P->FText += QStringLiteral(" единиц"); };
    c->Font()->Assign(Col(2)->Font());
    const int unitsW = c->TextWidth(QStringLiteral("4,5 единиц"));
    Col(2)->OptimizeWidth();
    EXPECT_EQ(Col(2)->Width(), unitsW + 4);
    Col(2)->OnGetCellParams = nullptr;

    // A closed data set changes nothing.
    const int w = Col(2)->Width();
    Data->Close();
    Col(2)->OptimizeWidth();
    EXPECT_EQ(Col(2)->Width(), w);
}

// A footer that wraps its words, in rows of two lines, asks for its widest
// word only: a double click on the title's right edge sizes the column so,
// and the footer shows its words on two lines.
TEST_F(TGridFootersTest, DoubleClickSizesAWrappedFooterToItsWidestWord) {
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghDblClickOptimizeColWidth});
    Grid->SetRowLines(2);
    Grid->SetFooterRowCount(1);
    TColumnFooterLx* f = Col(0)->Footer();
    f->SetValueType(fvtStaticText);
    f->SetValue(QStringLiteral("Всего записей"));
    f->SetWordWrap(true);
    TestHooks::ProcessEvents();
    TCanvas* c = Grid->Canvas();
    c->Font()->Assign(f->Font());
    const int word = std::max(c->TextWidth(QStringLiteral("Всего")), c->TextWidth(QStringLiteral("записей")));
    ASSERT_GT(c->TextWidth(QStringLiteral("Всего записей")) + 5, word + 5);
    auto doubleClickEdge = [&] {
        const TRect t = Grid->CellBoundsRect(Grid->IndicatorOffset(), 0);
        TestHooks::DoubleClick(Grid, TPoint(t.Right, (t.Top + t.Bottom) / 2 - 3));
        TestHooks::ProcessEvents();
    };
    doubleClickEdge();
    EXPECT_EQ(Col(0)->Width(), word + 5);
    // The footer cell shows two lines of text: dark pixels in its upper and
    // its lower half.
    const QImage img = Picture();
    const TRect cell = Grid->CellBoundsRect(Grid->IndicatorOffset(), Grid->RowCount());
    auto darkIn = [&](int Top, int Bottom) {
        int n = 0;
        for (int y = Top; y < Bottom; ++y)
            for (int x = cell.Left + 1; x < cell.Right - 1; ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    const int mid = (cell.Top + cell.Bottom) / 2;
    EXPECT_GT(darkIn(cell.Top + 1, mid), 5);
    EXPECT_GT(darkIn(mid, cell.Bottom - 1), 5);
    // Without wrapping the whole line is asked for.
    f->SetWordWrap(false);
    doubleClickEdge();
    EXPECT_EQ(Col(0)->Width(), c->TextWidth(QStringLiteral("Всего записей")) + 5);
}
