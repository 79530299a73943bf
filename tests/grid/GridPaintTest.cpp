// What the grid paints: titles on several levels, the indicator, data cells
// with their colours, check boxes, pick lists and images, and the notice of
// an empty grid. Pictures are saved when COMPARISON_SNAPSHOTS names a folder.

#include "GridFixture.h"

#include "grid/DBGridLxGroups.h"
#include "platform/gfx/Colors.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"

#include <functional>
#include <vector>

namespace {
bool HasColor(const QImage& img, const TRect& r, TColor c) {
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const QRgb p = img.pixel(x, y);
            if (TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16)) == c) return true;
        }
    return false;
}
bool HasDarkPixel(const QImage& img, const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (qGray(img.pixel(x, y)) < 100) return true;
    return false;
}
}  // namespace

TEST_F(TGridTest, ThreeLevelTitlesIndicatorAndFrozenColumn) {
    TRussianProfile profile;
    MakeData(40);
    MakeGrid(520, 260);
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    const char* captions[][2] = {{"id", "№"},
                                 {"name", "Измерение|Мера|Наименование"},
                                 {"val", "Измерение|Мера|Значение, Ом"},
                                 {"d", "Измерение|Дата"},
                                 {"flag", "Брак"}};
    for (auto& c : captions) {
        TColumnLx* col = Grid->Columns()->Add();
        col->SetFieldName(c[0]);
        col->Title()->SetCaption(QString::fromUtf8(c[1]));
    }
    Grid->Columns()->GetColumn(2)->SetDisplayFormat("0.000");
    Grid->Columns()->GetColumn(0)->SetWidth(30);
    Grid->Columns()->EndUpdate();
    Grid->SetUseMultiTitle(true);
    Grid->SetFrozenCols(1);
    Grid->SetOddRowColor(TColor(0xF0FFF0));
    Data->MoveBy(3);
    TestHooks::ProcessEvents();

    // The tree: a band "Измерение" over "Мера" (over two leaves) and "Дата".
    THeadTreeNode* root = Grid->HeadTree();
    ASSERT_NE(root->Child, nullptr);
    const std::vector<TLeafCol>& leaves = Grid->LeafFieldArr();
    ASSERT_EQ(leaves.size(), 5u);
    EXPECT_EQ(leaves[1].FLeaf->Text, QStringLiteral("Наименование"));
    EXPECT_EQ(leaves[1].FLeaf->Host->Text, QStringLiteral("Мера"));
    EXPECT_EQ(leaves[1].FLeaf->Host->Host->Text, QStringLiteral("Измерение"));
    EXPECT_EQ(leaves[3].FLeaf->Host->Text, QStringLiteral("Измерение"));
    EXPECT_EQ(leaves[4].FLeaf->Host, root);
    // Three bands: the title row holds all of them.
    EXPECT_GE(Grid->TitleRowHeight(), 3 * (Grid->StdDefaultRowHeight() - 4));
    EXPECT_EQ(Grid->FixedCols(), 2);
    EXPECT_EQ(Grid->FrozenColCount(), 1);

    const QImage img = Picture();
    Snapshot("grid_three_level_titles");
    // The indicator arrow on the current row (the fourth record).
    const TRect ind = Grid->CellBoundsRect(0, Grid->Row());
    EXPECT_TRUE(HasDarkPixel(img, TRect(ind.Left + 2, ind.Top + 2, ind.Right - 1, ind.Bottom - 2)));
    // Odd records are tinted, even ones keep the window colour.
    const TRect first = Grid->CellBoundsRect(2, 1);
    EXPECT_EQ(At(img, first.Right - 3, first.Bottom - 2), TColor(0xF0FFF0));
    const TRect second = Grid->CellBoundsRect(2, 2);
    EXPECT_EQ(At(img, second.Right - 3, second.Bottom - 2), clWhite);
    EXPECT_EQ(CellText(2, 0), "1,500");
}

TEST_F(TGridTest, CheckBoxImageAndPickListColumns) {
    MakeData(12);
    MakeGrid(460, 220);
    auto* images = new TCustomImageList(Form, 10, 10);
    for (TColor c : {clRed, clGreen, clBlue}) {
        TBitmap bmp(10, 10);
        bmp.Canvas()->Brush()->SetColor(c);
        bmp.Canvas()->FillRect(TRect(0, 0, 10, 10));
        images->Add(&bmp, nullptr);
    }
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    TColumnLx* name = Grid->Columns()->Add();
    name->SetFieldName("name");
    TColumnLx* flag = Grid->Columns()->Add();
    flag->SetFieldName("flag");
    flag->Title()->SetCaption(QStringLiteral("Флаг"));
    TColumnLx* pick = Grid->Columns()->Add();
    pick->SetFieldName("id");
    pick->Title()->SetCaption(QStringLiteral("Вид"));
    pick->KeyList()->SetText("1\n2\n3\n");
    pick->PickList()->SetText(QStringLiteral("один\nдва\nтри\n"));
    pick->SetNotInKeyListIndex(-1);
    TColumnLx* img = Grid->Columns()->Add();
    img->SetFieldName("id");
    img->Title()->SetCaption(QStringLiteral("Знак"));
    img->KeyList()->SetText("1\n2\n3\n");
    img->SetImageList(images);
    img->SetWidth(40);
    Grid->Columns()->EndUpdate();
    TestHooks::ProcessEvents();

    EXPECT_EQ(flag->GetColumnType(), ctCheckboxes);
    EXPECT_EQ(pick->GetColumnType(), ctKeyPickList);
    EXPECT_EQ(img->GetColumnType(), ctKeyImageList);
    EXPECT_EQ(CellText(2, 1), QStringLiteral("два"));
    EXPECT_EQ(CellText(2, 5), "");

    const QImage shot = Picture();
    Snapshot("grid_checkbox_image_picklist");
    // Row 2 holds id 2: the green image centred in its cell.
    const TRect ic = Grid->CellBoundsRect(4, 2);
    EXPECT_TRUE(HasColor(shot, ic, clGreen));
    EXPECT_FALSE(HasColor(shot, Grid->CellBoundsRect(4, 5), clGreen));
    // A checked box for an even id draws its mark; an unchecked one does not.
    const TRect on = Grid->CellBoundsRect(2, 2), off = Grid->CellBoundsRect(2, 3);
    auto dark = [&](const TRect& r) {
        int n = 0;
        for (int y = r.Top + 4; y < r.Bottom - 4; ++y)
            for (int x = r.Left + (r.Width() - 13) / 2 + 3; x < r.Left + (r.Width() - 13) / 2 + 10; ++x)
                if (qGray(shot.pixel(x, y)) < 60) ++n;
        return n;
    };
    EXPECT_GT(dark(on), dark(off));
}

TEST_F(TGridTest, EmptyGridShowsItsNotice) {
    MakeData(0);
    MakeGrid(400, 200);
    Grid->EmptyDataInfo()->SetActive(true);
    EXPECT_TRUE(Grid->EmptyDataInfo()->Showing());
    const QImage img = Picture();
    Snapshot("grid_empty_notice");
    // The gray text in the middle of the data area.
    EXPECT_TRUE(HasColor(img, TRect(150, 90, 250, 130), clGray));
    Data->Append();
    Data->FieldByName("name")->SetAsString("x");
    Data->Post();
    EXPECT_FALSE(Grid->EmptyDataInfo()->Showing());
    const QImage after = Picture();
    EXPECT_FALSE(HasColor(after, TRect(150, 90, 250, 130), clGray));
    Data->Close();
    EXPECT_FALSE(Grid->EmptyDataInfo()->Showing());
}

// The notice's own text reads back as it was set, empty by default; the
// grid shows "Нет данных" for an empty one, and a text of its own instead.
TEST_F(TGridTest, EmptyGridNoticeTextReadsBackAsSet) {
    MakeData(0);
    MakeGrid(400, 200);
    TGridEmptyDataInfoLx* info = Grid->EmptyDataInfo();
    info->SetActive(true);
    EXPECT_EQ(info->Text(), String());
    const QImage byDefault = Picture();
    info->SetText(QStringLiteral("Нет данных"));
    EXPECT_EQ(Picture(), byDefault);
    info->SetText(QStringLiteral("Протоколов нет"));
    EXPECT_NE(Picture(), byDefault);
    info->SetText(String());
    EXPECT_EQ(info->Text(), String());
    EXPECT_EQ(Picture(), byDefault);
    // Settings made apart from any grid keep their values.
    TGridEmptyDataInfoLx apart(nullptr);
    apart.SetText(QStringLiteral("x"));
    apart.SetActive(true);
    apart.Font()->SetSize(20);
    EXPECT_FALSE(apart.ParentFont());
    EXPECT_FALSE(apart.Showing());
    EXPECT_EQ(apart.Font()->Color(), TColor(clGray));
}

// In a narrow title the caption keeps out of the sort marker and its index:
// the caption changes no pixel from the marker's leftmost ink on.
TEST_F(TGridTest, NarrowTitleCaptionLeavesTheSortMarkerFree) {
    MakeData(3);
    MakeGrid(400, 200);
    Grid->SetOptionsLx(Grid->OptionsLx() + TDBGridLxOptions{dghMultiSortMarking});
    TColumnLx* a = Grid->Columns()->GetColumn(1);
    TColumnLx* b = Grid->Columns()->GetColumn(2);
    a->Title()->SetSortMarker(smDownLx);
    b->Title()->SetSortMarker(smUpLx);
    ASSERT_EQ(b->Title()->SortIndex(), 2);
    for (int width : {35, 30, 22}) {
        SCOPED_TRACE(width);
        b->SetWidth(width);
        b->Title()->SetCaption(" ");
        const QImage bare = Picture();
        b->Title()->SetCaption("WWWWWWWWWW");
        const QImage captioned = Picture();
        const TRect t = Grid->CellBoundsRect(3, 0);
        int markerLeft = t.Right, rightmostText = -1;
        for (int y = t.Top + 1; y < t.Bottom - 1; ++y)
            for (int x = t.Left + 1; x < t.Right - 1; ++x) {
                if (qGray(bare.pixel(x, y)) < 160) markerLeft = std::min(markerLeft, x);
                if (bare.pixel(x, y) != captioned.pixel(x, y)) rightmostText = std::max(rightmostText, x);
            }
        ASSERT_LT(markerLeft, t.Right) << "the marker is drawn";
        ASSERT_GE(rightmostText, 0) << "the caption is drawn";
        EXPECT_LT(rightmostText, markerLeft);
    }
    Snapshot("grid-narrow-sorted-title");
}

// Hidden duplicates read as one cell: the line between two equal values is
// painted over in the cell colour, the line to a different value stays.
TEST_F(TGridTest, HiddenDuplicatesEraseTheLineBetweenEqualValues) {
    MakeData(3);
    for (int id : {1, 2}) {
        Data->SetRecNo(id);
        Data->Edit();
        Data->FieldByName("name")->SetAsString("A");
        Data->Post();
    }
    Data->First();
    MakeGrid(400, 200);
    TColumnLx* c = Grid->Columns()->GetColumn(1);
    c->SetHideDuplicates(true);
    c->SetColor(TColor(0xE0F0FF));
    const QImage img = Picture();
    const TRect r0 = Grid->CellBoundsRect(2, Grid->TopDataOffset());
    const TRect r1 = Grid->CellBoundsRect(2, Grid->TopDataOffset() + 1);
    const int x = (r0.Left + r0.Right) / 2;
    EXPECT_EQ(At(img, x, r0.Bottom), TColor(0xE0F0FF));
    EXPECT_NE(At(img, x, r1.Bottom), TColor(0xE0F0FF));
    // The text shows once.
    EXPECT_TRUE(HasDarkPixel(img, TRect(r0.Left + 1, r0.Top + 1, r0.Right - 1, r0.Bottom)));
    EXPECT_FALSE(HasDarkPixel(img, TRect(r1.Left + 1, r1.Top + 1, r1.Right - 1, r1.Bottom)));
    Snapshot("grid-hidden-duplicates");
}

// A flat grid's title cells keep their background on the trailing sides.
TEST_F(TGridTest, FlatTitleFramesShowOnlyTheirLeadingEdges) {
    MakeData(3);
    MakeGrid(400, 200);
    const TRect t = Grid->CellBoundsRect(2, 0);
    const int y = (t.Top + t.Bottom) / 2;
    QImage img = Picture();
    EXPECT_NE(At(img, t.Right - 1, y), TColor(ColorToRGB(Grid->Columns()->GetColumn(1)->Title()->Color())));
    Grid->SetFlat(true);
    img = Picture();
    const TRect f = Grid->CellBoundsRect(2, 0);
    const int fy = (f.Top + f.Bottom) / 2;
    EXPECT_EQ(At(img, f.Right - 1, fy), TColor(ColorToRGB(Grid->Columns()->GetColumn(1)->Title()->Color())));
    EXPECT_EQ(At(img, f.Left, fy), TColor(ColorToRGB(clBtnHighlight)));
}

// A grid read from right to left shows every line of its left-to-right
// picture at the mirrored place, pixel for pixel, in every area and mode,
// and leaves none of the window behind it showing (the form is red). The
// lines get colours of their own here so that they can be told from frames,
// fills and texts, which stay readable and keep their light from the top
// left rather than mirroring.
TEST_F(TGridTest, EveryLineOfARightToLeftGridStandsAtItsMirroredPlace) {
    constexpr QRgb DarkLine = 0x00C000, BrightLine = 0xC000C0;
    struct TCase {
        const char* What;
        std::function<void(TTestDBGrid*)> Set;
    };
    const TCase cases[] = {
        {"titles, indicator and data", [](TTestDBGrid*) {}},
        {"fading lines under the data",
         [](TTestDBGrid* g) { g->SetOptionsLx(g->OptionsLx() + TDBGridLxOptions{dghExtendVertLines}); }},
        {"footers", [](TTestDBGrid* g) { g->SetFooterRowCount(1); }},
        {"frozen and contra columns",
         [](TTestDBGrid* g) {
             g->SetFrozenCols(1);
             g->SetContraColCountProp(1);
             g->SetOptionsLx(g->OptionsLx() + TDBGridLxOptions{dghExtendVertLines});
         }},
        {"flat", [](TTestDBGrid* g) { g->SetFlat(true); }},
        {"titles on two levels",
         [](TTestDBGrid* g) {
             g->SetUseMultiTitle(true);
             g->Columns()->GetColumn(1)->Title()->SetCaption(QStringLiteral("Мера|name"));
             g->Columns()->GetColumn(2)->Title()->SetCaption(QStringLiteral("Мера|val"));
         }},
        {"record panels with footers",
         [](TTestDBGrid* g) {
             g->RowPanel()->SetActive(true);
             g->SetFooterRowCount(1);
         }},
        {"grouping panel", [](TTestDBGrid* g) { g->DataGrouping()->SetGroupPanelVisible(true); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        MakeData(5);
        MakeGrid(400, 200);
        Form->SetColor(clRed);
        Grid->GridLineColors()->SetDarkColor(TColor(DarkLine));
        Grid->GridLineColors()->SetBrightColor(TColor(BrightLine));
        c.Set(Grid);
        auto seen = [&] {
            TestHooks::ProcessEvents();
            const TPoint o = Grid->ClientToScreen(TPoint(0, 0));
            return TestHooks::GrabScreen(TRect(o.X, o.Y, o.X + Grid->ClientWidth(), o.Y + Grid->ClientHeight()));
        };
        const QImage ltr = seen();
        SetSysLocaleMiddleEast(true);
        Grid->SetBiDiMode(bdRightToLeft);
        const QImage rtl = seen();
        Snapshot(c.What);
        SetSysLocaleMiddleEast(false);
        ASSERT_EQ(ltr.size(), rtl.size());
        const auto isLine = [&](QRgb p) { return (p & 0xFFFFFF) == DarkLine || (p & 0xFFFFFF) == BrightLine; };
        int lines = 0, red = 0, differ = 0;
        for (int y = 0; y < ltr.height(); ++y)
            for (int x = 0; x < ltr.width(); ++x) {
                const QRgb l = ltr.pixel(x, y) & 0xFFFFFF, r = rtl.pixel(ltr.width() - 1 - x, y) & 0xFFFFFF;
                lines += isLine(l);
                red += (l == 0xFF0000) + (r == 0xFF0000);
                if ((isLine(l) || isLine(r)) && l != r && ++differ <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << " left to right " << std::hex << l << ", mirrored " << r;
            }
        EXPECT_GT(lines, 1000);
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(red, 0) << "pixels of the window behind the grid";
        TearDown();
    }
}

// In the grid's own colours: the line right of a data cell is silver read
// either way (the reviewer saw the red form through it right to left).
TEST_F(TGridTest, TheLinesBetweenDataCellsShowInBothReadingDirections) {
    MakeData(5);
    MakeGrid(400, 200);
    Form->SetColor(clRed);
    // The right lines of the third record's cells, as laid out left to right.
    std::vector<TPoint> lines;
    for (int k = 0; k < 4; ++k) {
        const TRect cell = Grid->CellRect(k + Grid->IndicatorOffset(), Grid->TopDataOffset() + 2);
        lines.push_back(TPoint(cell.Right, (cell.Top + cell.Bottom) / 2));
    }
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        SetSysLocaleMiddleEast(rtl);
        Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        TestHooks::ProcessEvents();
        ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
        const TPoint o = Grid->ClientToScreen(TPoint(0, 0));
        const QImage img =
            TestHooks::GrabScreen(TRect(o.X, o.Y, o.X + Grid->ClientWidth(), o.Y + Grid->ClientHeight()));
        for (const TPoint& p : lines)
            EXPECT_EQ(img.pixel(rtl ? Grid->ClientWidth() - 1 - p.X : p.X, p.Y) & 0xFFFFFF, 0xC0C0C0u)
                << "line at " << p.X;
    }
    SetSysLocaleMiddleEast(false);
}
