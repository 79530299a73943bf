// What a person sees in data cells: edit buttons only where the column asks
// for them, every button of a column and the one under the mouse, the mark
// of an empty required value in the edited record only, the search letters
// in a right-aligned column, and key pictures from a window's own painter.

#include "GridFixture.h"

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLxResources.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "tests/support/ScopedDesktop.h"

#include <map>

namespace {


TColor ColorOf(QRgb p) { return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16)); }

class TGridCellPaintTest : public TGridTest {
protected:
    void Ready(int Rows = 8, int W = 460) {
        MakeData(Rows);
        MakeGrid(W, 200);
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    TRect CellOf(TColumnLx* Column, int DataRow) {
        return Grid->CellBoundsRect(Grid->ColumnIndexToGridCol(Column->Index()), DataRow + Grid->TopDataOffset());
    }
    TColumnLx* Column(const char* Field) { return Grid->FindFieldColumn(QString::fromLatin1(Field)); }
    // The pixels of a button face (the classic face colour) in the cell's
    // right strip of Width pixels.
    int FacePixels(const QImage& Img, const TRect& Cell, int Width) {
        return CountWhere(Img, TRect(Cell.Right - Width, Cell.Top, Cell.Right, Cell.Bottom),
                          [](QRgb p) { return ColorOf(p) == TColor(ColorToRGB(clBtnFace)); });
    }
    // Any pixel that is not the window colour.
    int InkPixels(const QImage& Img, const TRect& R) {
        return CountWhere(Img, R, [](QRgb p) { return ColorOf(p) != TColor(ColorToRGB(clWindow)); });
    }
};

}  // namespace

// The archive's decade and stage columns: pick lists whose browsed cells
// show no button; a column that always shows its button shows it faded in
// other cells and fully in the focused one, or in the current row only.
TEST_F(TGridCellPaintTest, ButtonsOnlyWhereTheColumnAsksForThem) {
    Ready();
    TColumnLx* name = Column("name");
    name->PickList()->SetText("n1\nn2\nn3\n");
    Grid->SetSelectedIndex(name->Index());
    TestHooks::ProcessEvents();
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(name->EditButtonsWidth(), bw);
    QImage img = Picture();
    Snapshot("grid-pick-list-browsed");
    // The focused cell's text shows in the highlight text colour.
    const TRect focused = CellOf(name, 0);
    EXPECT_GT(CountWhere(img, TRect(focused.Left + 2, focused.Top + 2, focused.Left + 30, focused.Bottom - 2),
                         [](QRgb p) { return qGray(p) > 120; }),
              10);
    for (int r = 1; r < 4; ++r) {
        const TRect c = CellOf(name, r);
        EXPECT_EQ(InkPixels(img, TRect(c.Right - bw, c.Top, c.Right, c.Bottom)), 0) << "row " << r;
    }

    name->SetAlwaysShowEditButton(true);
    img = Picture();
    Snapshot("grid-pick-list-buttons");
    const TRect current = CellOf(name, 0), other = CellOf(name, 2);
    EXPECT_GT(FacePixels(img, current, bw), 40) << "the focused cell's button is solid";
    EXPECT_EQ(FacePixels(img, other, bw), 0) << "other buttons are faded";
    EXPECT_GT(InkPixels(img, TRect(other.Right - bw, other.Top, other.Right, other.Bottom)), 40);

    Grid->SetEditButtonsShowOptions(TEditButtonsShowOptionsLx{sebShowOnlyForCurRowLx});
    img = Picture();
    EXPECT_GT(FacePixels(img, current, bw), 40);
    EXPECT_EQ(InkPixels(img, TRect(other.Right - bw, other.Top, other.Right, other.Bottom)), 0);
}

// A date column with two extra buttons: three buttons side by side, the
// mouse over the second extra one makes it the hot button.
TEST_F(TGridCellPaintTest, EveryButtonOfAColumnIsPaintedAndFound) {
    Ready(8, 520);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghHotTrack});
    TColumnLx* d = Column("d");
    d->SetWidth(140);
    TEditButtonLx* more = d->EditButtons()->Add();
    more->SetStyle(ebsEllipsisLx);
    TEditButtonLx* plus = d->EditButtons()->Add();
    plus->SetStyle(ebsPlusLx);
    d->SetAlwaysShowEditButton(true);
    const int bw = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(d->EditButtonsWidth(), 3 * bw);
    Grid->SetSelectedIndex(d->Index());
    TestHooks::ProcessEvents();
    const TRect c = CellOf(d, 0);
    const QImage img = Picture();
    Snapshot("grid-three-buttons");
    for (int k = 0; k < 3; ++k) {
        const TRect b(c.Right - (3 - k) * bw, c.Top, c.Right - (2 - k) * bw, c.Bottom);
        EXPECT_GT(CountWhere(img, b, [](QRgb p) { return ColorOf(p) == TColor(ColorToRGB(clBtnFace)); }), 30)
            << "button " << k;
        EXPECT_GT(CountWhere(img, b, [](QRgb p) { return qGray(p) < 60; }), 2) << "glyph of button " << k;
    }
    // The mouse over each button in turn.
    const TRect o = CellOf(d, 2);
    TestHooks::MouseMove(Grid, TPoint(o.Left + 4, o.Top + 4));
    for (int k = 0; k < 3; ++k) {
        TestHooks::MouseMove(Grid, TPoint(o.Right - (3 - k) * bw + bw / 2, o.Top + 4));
        EXPECT_EQ(Grid->HotTrackEditButton(), k) << "button " << k;
    }
    TestHooks::MouseMove(Grid, TPoint(o.Left + 4, o.Top + 4));
    EXPECT_EQ(Grid->HotTrackEditButton(), -1);
}

// The mark of an empty required value: on the edited record only, a red
// dotted line one pixel above the cell's bottom.
TEST_F(TGridCellPaintTest, RequiredMarkOnTheEditedRecordOnly) {
    Ready();
    for (int id : {2, 4}) {
        Data->SetRecNo(id);
        Data->Edit();
        Data->FieldByName("name")->Clear();
        Data->Post();
    }
    Data->FieldByName("name")->SetRequired(true);
    Column("name")->SetHighlightRequired(true);
    Data->SetRecNo(2);
    TestHooks::ProcessEvents();
    auto red = [&](const QImage& Img, int DataRow) {
        return CountWhere(Img, CellOf(Column("name"), DataRow),
                          [](QRgb p) { return ColorOf(p) == TColor(ColorToRGB(clRed)); });
    };
    QImage img = Picture();
    EXPECT_EQ(red(img, 1), 0) << "a browsed record shows no mark";
    EXPECT_EQ(red(img, 3), 0);
    // Typing into another cell of the record edits it.
    Grid->SetSelectedIndex(Column("val")->Index());
    TestHooks::PressKey(VK_F2);
    TestHooks::TypeText("7");
    ASSERT_EQ(Data->State(), dsEdit);
    img = Picture();
    Snapshot("grid-required-mark");
    const TRect c = CellOf(Column("name"), 1);
    EXPECT_GT(red(img, 1), 10);
    EXPECT_EQ(red(img, 3), 0) << "the other empty record is not being edited";
    // On the cell's last pixel row, from 2 pixels in to 3 before its end.
    auto isRed = [](QRgb p) { return ColorOf(p) == TColor(ColorToRGB(clRed)); };
    EXPECT_EQ(red(img, 1), CountWhere(img, TRect(c.Left + 2, c.Bottom - 1, c.Right - 3, c.Bottom), isRed));
    EXPECT_TRUE(isRed(img.pixel(c.Left + 2, c.Bottom - 1)));
    EXPECT_EQ(CountWhere(img, TRect(c.Left, c.Bottom - 1, c.Left + 2, c.Bottom), isRed), 0);
}

// Incremental search in the right-aligned number column: the typed letters
// light up at the beginning of the number, at the right of the cell.
TEST_F(TGridCellPaintTest, SearchLettersInARightAlignedColumn) {
    Ready(12);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghIncSearch, dghPreferIncSearch});
    TDBGridOptions o = Grid->Options();
    o.Exclude(dgEditing);
    Grid->SetOptions(o);
    TColumnLx* id = Column("id");
    ASSERT_EQ(id->Alignment(), taRightJustify);
    Grid->SetSelectedIndex(id->Index());
    TestHooks::TypeText("1");
    ASSERT_TRUE(Grid->InplaceSearching());
    auto yellow = [&](const QImage& Img, const TRect& R) {
        return CountWhere(Img, R, [](QRgb p) { return ColorOf(p) == GridIncSearchColor; });
    };
    TestHooks::TypeText("1");
    ASSERT_EQ(Data->FieldByName("id")->AsInteger(), 11);
    const QImage img = Picture();
    Snapshot("grid-search-right-aligned");
    const TRect c = CellOf(id, Grid->Row() - Grid->TopDataOffset());
    const int mid = (c.Left + c.Right) / 2;
    EXPECT_GT(yellow(img, TRect(mid, c.Top, c.Right, c.Bottom)), 20);
    EXPECT_EQ(yellow(img, TRect(c.Left, c.Top, mid, c.Bottom)), 0);
    // Only the typed part: "11" is the whole text, so the box ends 3 pixels
    // before the cell's edge, as the number does.
    EXPECT_EQ(ColorOf(img.pixel(c.Right - 4, c.Top + 4)), GridIncSearchColor);
    EXPECT_NE(ColorOf(img.pixel(c.Right - 2, c.Top + 4)), GridIncSearchColor);
}

// Incremental search, read from left to right and from right to left: the
// typed letters light up over the first letters of the current cell's text,
// where the text stands in a left-aligned and in a right-aligned column,
// and the rest of the text stays as it was.
TEST_F(TGridCellPaintTest, SearchLettersCoverTheStartOfTheTextInBothDirections) {
    const TRightToLeftAllowed rightToLeft;
    Ready(12);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghIncSearch, dghPreferIncSearch});
    TDBGridOptions o = Grid->Options();
    o.Exclude(dgEditing);
    Grid->SetOptions(o);
    struct TCase {
        bool Rtl;
        const char* Field;
        const char* Typed;
    };
    // "n1" is left-aligned, "1,5" right-aligned; both are record 1's.
    for (const TCase& c :
         {TCase{false, "name", "n"}, TCase{false, "val", "1"}, TCase{true, "name", "n"}, TCase{true, "val", "1"}}) {
        SCOPED_TRACE(testing::Message() << (c.Rtl ? "right to left, " : "left to right, ") << c.Field);
        Grid->SetBiDiMode(c.Rtl ? bdRightToLeft : bdLeftToRight);
        Data->Last();
        Grid->SetSelectedIndex(Column(c.Field)->Index());
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), c.Rtl);
        TestHooks::TypeText(QString::fromLatin1(c.Typed));
        ASSERT_TRUE(Grid->InplaceSearching());
        ASSERT_EQ(Data->FieldByName("id")->AsInteger(), 1);
        const QImage img = Picture();
        if (c.Rtl) Snapshot(c.Field[0] == 'n' ? "grid-search-rtl-left-aligned" : "grid-search-rtl-right-aligned");
        // The cell in the window's picture: a right-to-left grid has its
        // scroll bar before the client area.
        const int ox = Grid->ClientToScreen(TPoint(0, 0)).X - Grid->Handle()->mapToGlobal(QPoint(0, 0)).x();
        const TRect client = CellOf(Column(c.Field), Grid->Row() - Grid->TopDataOffset());
        const TRect cell(client.Left + ox, client.Top, client.Right + ox, client.Bottom);
        // The pixel columns of the yellow and of the letters' ink: inside the
        // cell's frame, whatever differs from the cell's own colour.
        const TRect inner(cell.Left + 2, cell.Top + 2, cell.Right - 2, cell.Bottom - 2);
        std::map<QRgb, int> colours;
        for (int y = inner.Top; y < inner.Bottom; ++y)
            for (int x = inner.Left; x < inner.Right; ++x) ++colours[img.pixel(x, y)];
        const QRgb back = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first;
        int yellowL = cell.Right, yellowR = -1, inkL = cell.Right, inkR = -1;
        for (int y = inner.Top; y < inner.Bottom; ++y)
            for (int x = inner.Left; x < inner.Right; ++x) {
                const QRgb p = img.pixel(x, y);
                if (ColorOf(p) == GridIncSearchColor) {
                    yellowL = std::min(yellowL, x);
                    yellowR = std::max(yellowR, x);
                } else if (p != back) {
                    inkL = std::min(inkL, x);
                    inkR = std::max(inkR, x);
                }
            }
        ASSERT_GE(yellowR, yellowL) << "no search colour in the cell";
        ASSERT_GE(inkR, inkL) << "no text in the cell";
        // The yellow begins where the text begins and ends before it does.
        EXPECT_LE(yellowL, inkL + 1);
        EXPECT_GE(yellowL, inkL - 2);
        EXPECT_LT(yellowR, inkR);
        TestHooks::PressKey(VK_ESCAPE);
        ASSERT_FALSE(Grid->InplaceSearching());
    }
}

// A window's own cell painter falls back on the default one: a key-image
// column keeps its pictures, the not-in-list picture for other keys.
TEST_F(TGridCellPaintTest, DefaultCellPainterKeepsKeyPictures) {
    Ready(6);
    auto* images = new TCustomImageList(Form, 10, 10);
    for (TColor c : {clRed, clGreen, clBlue}) {
        TBitmap bmp(10, 10);
        bmp.Canvas()->Brush()->SetColor(c);
        bmp.Canvas()->FillRect(TRect(0, 0, 10, 10));
        images->Add(&bmp, nullptr);
    }
    TColumnLx* id = Column("id");
    id->KeyList()->SetText("1\n2\n3\n");
    id->SetImageList(images);
    id->SetNotInKeyListIndex(2);
    ASSERT_EQ(id->GetColumnType(), ctKeyImageList);
    Grid->SetDefaultDrawing(false);
    Grid->OnDrawColumnCell = [&](TObject*, const TRect& Rect, int DataCol, TColumnLx* Column, TGridDrawState State) {
        Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    };
    const QImage img = Picture();
    auto has = [&](int DataRow, TColor C) {
        return CountWhere(img, CellOf(id, DataRow), [&](QRgb p) { return ColorOf(p) == C; }) >= 80;
    };
    EXPECT_TRUE(has(0, clRed));
    EXPECT_TRUE(has(1, clGreen));
    EXPECT_TRUE(has(4, clBlue)) << "a key not in the list";
    EXPECT_FALSE(has(4, clGreen));
}
