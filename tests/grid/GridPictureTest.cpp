// Pictures a person sees in the grid: the column's image inside the cell
// editor beside the text, the red mark under an empty required value being
// edited, and graphic fields drawn as pictures shrunk into their cells.

#include "GridEditorHelpers.h"

#include "platform/gfx/ImgList.h"

#include <QBuffer>

using namespace TestHooks;

namespace {

TColor PixelAt(const QImage& img, int x, int y) {
    const QRgb p = img.pixel(x, y);
    return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// Pixels of colour C inside R.
int CountColor(const QImage& img, const TRect& r, TColor c) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(img.height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(img.width(), r.Right); ++x)
            if (PixelAt(img, x, y) == c) ++n;
    return n;
}

// A one-colour picture of W x H in PNG bytes.
QByteArray PngOf(int W, int H, Qt::GlobalColor Color) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

class TGridPictureTest : public TGridTest {
protected:
    TDBGridInplaceEdit* OpenEditor(int Column) { return OpenCellEditor(Grid, Column); }
    // The editor's client rectangle in grid pixels.
    TRect EditorRect(TDBGridInplaceEdit* E) {
        const TPoint p = Grid->ScreenToClient(E->ClientToScreen(TPoint(0, 0)));
        return TRect(p.X, p.Y, p.X + E->ClientWidth(), p.Y + E->ClientHeight());
    }
};

}  // namespace

TEST_F(TGridPictureTest, EditorShowsTheColumnImageBesideTheText) {
    MakeData(3);
    MakeGrid();
    auto* images = new TCustomImageList(Form, 10, 10);
    for (TColor c : {clRed, clLime, clBlue, clFuchsia}) {
        TBitmap bmp(10, 10);
        bmp.Canvas()->Brush()->SetColor(c);
        bmp.Canvas()->FillRect(TRect(0, 0, 10, 10));
        images->Add(&bmp, nullptr);
    }
    TColumnLx* id = Grid->Columns()->GetColumn(0);
    id->SetImageList(images);
    id->SetShowImageAndText(true);
    id->SetWidth(80);
    Data->First();
    Data->Next();  // id 2: the blue image
    auto* e = OpenEditor(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ImageIndex(), 2);
    // The text starts right of the image.
    EXPECT_EQ(e->TextAreaRect().Left, 2 + 10 + 5);
    const QImage shot = Picture();
    const TRect er = EditorRect(e);
    const TRect imageBox(er.Left + 2, er.Top, er.Left + 12, er.Bottom);
    EXPECT_EQ(CountColor(shot, imageBox, clBlue), 100);
    EXPECT_EQ(CountColor(shot, TRect(er.Left + 12, er.Top, er.Right, er.Bottom), clBlue), 0);
    EXPECT_EQ(e->Text(), "2");
    Snapshot("grid_editor_image");

    // A number beyond the image list shows no picture; no number shows the
    // column's not-in-list picture.
    id->SetNotInKeyListIndex(3);
    Grid->SetEditorMode(false);
    Data->Last();
    Data->Edit();
    Data->FieldByName("id")->SetAsInteger(99);
    e = OpenEditor(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ImageIndex(), 99);
    QImage none = Picture();
    for (TColor c : {clRed, clLime, clBlue, clFuchsia}) EXPECT_EQ(CountColor(none, EditorRect(e), c), 0);
    Grid->SetEditorMode(false);
    Data->FieldByName("id")->Clear();
    e = OpenEditor(0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ImageIndex(), 3);
    EXPECT_EQ(CountColor(Picture(), EditorRect(e), clFuchsia), 100);
    Grid->SetEditorMode(false);
    Data->Cancel();
}

TEST_F(TGridPictureTest, EmptyRequiredValueIsMarkedWhileEdited) {
    MakeData(2);
    MakeGrid();
    TField* name = Data->FieldByName("name");
    name->SetRequired(true);
    TColumnLx* c = Grid->Columns()->GetColumn(1);
    c->SetWidth(120);
    struct Case {
        const char* What;
        bool Highlight, Insert, HasValue, Veto;
        bool Marked;
    } cases[] = {
        {"new record, empty", true, true, false, false, true},
        {"new record, filled", true, true, true, false, false},
        {"browsing", true, false, true, false, false},
        {"highlight off", false, true, false, false, false},
        {"the column's event says no", true, true, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.What);
        Grid->SetEditorMode(false);
        if (Data->State() != dsBrowse) Data->Cancel();
        c->SetHighlightRequired(k.Highlight);
        c->OnCheckDrawRequiredState = [&](TObject*, const String&, bool& Draw) {
            if (k.Veto) Draw = false;
        };
        if (k.Insert) {
            Data->Append();
            if (k.HasValue) name->SetAsString("x");
        }
        auto* e = OpenEditor(1);
        ASSERT_TRUE(e);
        const QImage shot = Picture();
        const TRect er = EditorRect(e);
        const TRect area = e->TextAreaRect();
        const TRect bottom(er.Left + area.Left + 2, er.Bottom - 1, er.Left + area.Right - 3, er.Bottom);
        const int red = CountColor(shot, bottom, clRed);
        if (k.Marked) {
            // A dotted line: every other pixel along the text's width.
            EXPECT_GE(red, bottom.Width() / 2 - 2);
            EXPECT_LE(red, bottom.Width() / 2 + 2);
            if (std::string(k.What) == "new record, empty") Snapshot("grid_editor_required");
        } else {
            EXPECT_EQ(red, 0);
        }
    }
    c->OnCheckDrawRequiredState = nullptr;
    Grid->SetEditorMode(false);
    Data->Cancel();
}

TEST_F(TGridPictureTest, GraphicFieldsAreDrawnShrunkAndCentredInTheirCells) {
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("pic", ftGraphic);
    Data->Open();
    const QByteArray pics[] = {PngOf(2000, 1000, Qt::red), PngOf(10, 6, Qt::blue), QByteArray("not a picture"),
                               QByteArray()};
    int id = 0;
    for (const QByteArray& p : pics) {
        Data->Append();
        Data->FieldByName("id")->SetAsInteger(++id);
        static_cast<TBlobField*>(Data->FieldByName("pic"))->SetAsBytes(p);
        Data->Post();
    }
    Data->First();
    MakeGrid(300, 160);
    Grid->SetDrawGraphicData(true);
    TColumnLx* pic = Grid->Columns()->GetColumn(1);
    pic->SetWidth(100);
    Grid->SetRowHeight(20);
    ProcessEvents();
    ASSERT_EQ(pic->GetColumnType(), ctGraphicData);
    const QImage shot = Picture();
    Snapshot("grid_graphic_cells");

    // Measured inside the cell's lines; the first data row is row 1.
    auto cell = [&](int Row) {
        const TRect r = Grid->CellRect(2, Row);
        return TRect(r.Left, r.Top, r.Right, r.Bottom);
    };
    // 2000 x 1000 in the cell is as high as the cell and keeps 2:1.
    const TRect c1 = cell(1);
    const int h = c1.Height(), w = int(std::lround(2000.0 / (1000.0 / h)));
    const int left = c1.Left + (c1.Width() - w) / 2;
    EXPECT_EQ(CountColor(shot, c1, clRed), w * h);
    EXPECT_EQ(At(shot, left, c1.Top + h / 2), clRed);
    EXPECT_EQ(At(shot, left + w - 1, c1.Top + h / 2), clRed);
    EXPECT_NE(At(shot, left - 1, c1.Top + h / 2), clRed);
    EXPECT_NE(At(shot, left + w, c1.Top + h / 2), clRed);
    // 10 x 6 keeps its size, centred.
    const TRect c2 = cell(2);
    EXPECT_EQ(CountColor(shot, c2, clBlue), 60);
    const int l2 = c2.Left + (c2.Width() - 10) / 2, t2 = c2.Top + (c2.Height() - 6) / 2;
    EXPECT_EQ(At(shot, l2, t2), clBlue);
    EXPECT_EQ(At(shot, l2 + 9, t2 + 5), clBlue);
    EXPECT_NE(At(shot, l2 - 1, t2), clBlue);
    // Bytes that hold no picture and an empty value leave a plain cell.
    for (int row : {3, 4}) {
        const TRect c = cell(row);
        EXPECT_EQ(CountColor(shot, c, At(shot, c.Left + 1, c.Top + 1)), c.Width() * c.Height()) << row;
    }

    // Without picture drawing the cell shows the field's text.
    Grid->SetDrawGraphicData(false);
    EXPECT_EQ(pic->GetColumnType(), ctCommon);
    EXPECT_EQ(CellText(1, 0), QStringLiteral("(рисунок)"));
    const QImage text = Picture();
    Snapshot("grid_graphic_cells_as_text");
    EXPECT_EQ(CountColor(text, c1, clRed), 0);
    int dark = 0;
    for (int y = c1.Top; y < c1.Bottom; ++y)
        for (int x = c1.Left; x < c1.Right; ++x) dark += qGray(text.pixel(x, y)) < 96;
    EXPECT_GT(dark, 20);
}

TEST_F(TGridPictureTest, RowsFitTheirPicturesWhenHeightsFollowTheData) {
    Data = new TMemDataSet(nullptr);
    Data->FieldDefs()->Add("id", ftInteger);
    Data->FieldDefs()->Add("pic", ftGraphic);
    Data->Open();
    const QByteArray pics[] = {PngOf(2000, 1000, Qt::red), PngOf(10, 6, Qt::blue), QByteArray("not a picture")};
    for (const QByteArray& p : pics) {
        Data->Append();
        static_cast<TBlobField*>(Data->FieldByName("pic"))->SetAsBytes(p);
        Data->Post();
    }
    Data->First();
    MakeGrid(300, 200);
    Grid->SetDrawGraphicData(true);
    Grid->Columns()->GetColumn(1)->SetWidth(100);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghAutoFitRowHeight});
    Grid->UpdateAllDataRowHeights();
    ProcessEvents();
    const int std = Grid->StdDefaultRowHeight();
    // 2000 wide in 100 pixels: 1000 / 20 high.
    EXPECT_EQ(Grid->GetRowHeights(1), 50);
    EXPECT_EQ(Grid->GetRowHeights(2), std);  // the id's text is taller than 6
    EXPECT_EQ(Grid->GetRowHeights(3), std);  // no picture: the standard height
    // The picture alone may ask for less than a text line.
    Grid->Columns()->GetColumn(0)->SetVisible(false);
    EXPECT_EQ(Grid->CalcDataRowHeight(1), 6);
    EXPECT_EQ(Grid->CalcDataRowHeight(2), std);
    Snapshot("grid_graphic_row_heights");
}
