// Printing a real data grid: page counts and the rows on each page, column
// pages, titles on every page, footer totals, selections, colours, fitting
// to the page width, bad input, a PDF and a picture of the preview.
#include "tests/gridext_print/GridPrintFixture.h"
#include "tests/gridext_print/PdfTools.h"

#include "grid/DBGridLx.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/DBGridLxGrouping.h"
#include "gridext/PrntsLx.h"
#include "gridext/PrvFrmLx.h"
#include "platform/core/Clock.h"
#include "platform/db/MemDataSet.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/FakePrintSystem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <map>
#include <string>
#include <vector>

namespace {

// The printing component with the job's measured heights kept.
class TProbedPrint : public TPrintDBGridLx {
public:
    TProbedPrint() : TPrintDBGridLx(nullptr) {}
    TPrintJobState Measured;
protected:
    int GridMeasureTitles(TPrintJobState& S) override {
        const int h = TPrintDBGridLx::GridMeasureTitles(S);
        Measured = S;
        return h;
    }
};

// A grid of Cols text columns "К1".. over Rows records "r<row>c<col>",
// and a number column "val" (1, 2, ... with every fifth null), printed on a
// 600-dpi sheet with fixed text metrics: a column of 200 screen pixels is
// 1256 wide, three go on a page; a row of the default height is 74 high,
// 78 go on a page; with the grid's RowHeight at 160 a row is 1000 high and
// five go on a page.
class PrintDBGrid : public ::testing::Test {
protected:
    void Make(int Rows, int Cols = 3, int ColWidth = 200) {
        Data = new TMemDataSet(nullptr);
        for (int c = 1; c <= Cols; ++c) Data->FieldDefs()->Add(QStringLiteral("f%1").arg(c), ftWideString, 20);
        Data->FieldDefs()->Add("val", ftFloat);
        Data->FieldDefs()->Add("flag", ftBoolean);
        Data->Open();
        for (int r = 1; r <= Rows; ++r) {
            Data->Append();
            for (int c = 1; c <= Cols; ++c)
                Data->FieldByName(QStringLiteral("f%1").arg(c))->SetAsString(QStringLiteral("r%1c%2").arg(r).arg(c));
            if (r % 5 != 0) Data->FieldByName("val")->SetAsFloat(r);
            Data->FieldByName("flag")->SetAsBoolean(r % 2 == 0);
            Data->Post();
        }
        Data->First();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 600, 400);
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
        Grid = new TDBGridLx(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 580, 380);
        Grid->SetDataSource(Source);
        for (int c = 1; c <= Cols; ++c) {
            TColumnLx* col = Grid->Columns()->Add();
            col->SetFieldName(QStringLiteral("f%1").arg(c));
            col->Title()->SetCaption(QStringLiteral("К%1").arg(c));
            col->SetWidth(ColWidth);
        }
        G.SetDBGridLx(Grid);
        G.SetTextEngine(&Engine);
    }
    TColumnLx* Col(int Index) { return Grid->Columns()->GetColumn(Index); }
    void TearDown() override {
        delete Form;
        delete Data;
        Form = nullptr;
        Data = nullptr;
        TestHooks::ProcessEvents();
    }
    // The rows of printed column Col found on a page.
    std::vector<int> Rows(int Page, int Column = 1) {
        std::vector<int> rows;
        const TRecordedPage* p = P.Page(Page);
        if (!p) return rows;
        const QRegularExpression re(QStringLiteral("^r(\\d+)c%1$").arg(Column));
        for (const String& t : p->Texts()) {
            const auto m = re.match(t);
            if (m.hasMatch()) rows.push_back(m.captured(1).toInt());
        }
        return rows;
    }
    bool Has(int Page, const String& Text) {
        const TRecordedPage* p = P.Page(Page);
        if (!p) return false;
        for (const String& t : p->Texts())
            if (t == Text) return true;
        return false;
    }
    int Count(int Page, const String& Text) {
        int n = 0;
        for (const String& t : P.Page(Page)->Texts()) n += t == Text;
        return n;
    }
    // A page drawn at a tenth of its size.
    QImage Picture(int Page) { return PagePicture(P, Page); }
    // The leftmost and rightmost drawn pixels of a page drawn at a tenth of
    // its size.
    std::pair<int, int> InkSpan(int Page) {
        const QImage img = Picture(Page);
        int left = img.width(), right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return {left, right};
    }
    int RightmostInk(int Page) { return InkSpan(Page).second; }
    static std::vector<int> Range(int From, int To) {
        std::vector<int> v;
        for (int i = From; i <= To; ++i) v.push_back(i);
        return v;
    }
    TFixedMetricsEngine Engine;
    TFixedPreview P;
    TProbedPrint G;
    TMemDataSet* Data = nullptr;
    TForm* Form = nullptr;
    TDataSource* Source = nullptr;
    TDBGridLx* Grid = nullptr;
};

// Grouping as the grid's group tree will offer it: rows 0 and 4 of the
// tree are groups, the others records 1-3 and 4-6.
class TGroupedPrint : public TPrintDBGridLx {
public:
    explicit TGroupedPrint(TDataSet* AData) : TPrintDBGridLx(nullptr), Data(AData) {}
    TDataSet* Data;
    int Current = -1;
    int Reads = 0, Releases = 0;
protected:
    bool GroupingActive() override { return true; }
    int GroupTreeRowCount() override { return 8; }
    bool ReadGroupTreeRow(int RecNo) override {
        ++Reads;
        Current = RecNo;
        if (RecNo == 0 || RecNo == 4) return true;
        Data->First();
        Data->MoveBy(RecNo < 4 ? RecNo - 1 : RecNo - 2);
        return false;
    }
    void ReleaseGroupTreeRow() override { ++Releases; }
    int PrintGroupRow(TPrintJobState& S, const TRect& R, int, int, bool MeasureOnly) override {
        if (MeasureOnly) return 300;
        if (!S.Counting) S.Canvas->TextOut(R.Left, R.Top, QStringLiteral("Группа %1").arg(Current == 0 ? 1 : 2));
        return 0;
    }
};

// A grid on Form over Data.
TDBGridLx* GridOver(TDataSet* Data, TForm* Form) {
    auto* source = new TDataSource(Form);
    source->SetDataSet(Data);
    auto* grid = new TDBGridLx(Form);
    grid->SetParent(Form);
    grid->SetDataSource(source);
    return grid;
}

}  // namespace

// ---------------------------------------------------------------- page flow

TEST_F(PrintDBGrid, PageCountsAndTheRowsOfEachPage) {
    const struct {
        int Records, RowHeight, FooterRows, Pages, OnFirst, OnLast;
    } cases[] = {
        {12, 160, 0, 3, 5, 2},     {5, 160, 0, 1, 5, 5},   {6, 160, 0, 2, 5, 1},
        {10, 160, 1, 3, 5, 0},     // the footer row alone on page 3
        {0, 0, 0, 1, 0, 0},        // titles and one empty row
        {100, 0, 0, 2, 78, 22},    {10000, 0, 0, 129, 78, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Records);
        TearDown();
        Make(c.Records);
        Grid->SetRowHeight(c.RowHeight);
        Grid->SetFooterRowCount(c.FooterRows);
        Col(0)->Footer()->SetValueType(fvtCount);
        G.PrintTo(&P);
        ASSERT_EQ(P.RecordedCount(), c.Pages);
        EXPECT_EQ(Rows(1).size(), static_cast<std::size_t>(c.OnFirst));
        EXPECT_EQ(Rows(c.Pages).size(), static_cast<std::size_t>(c.OnLast));
        if (c.Pages > 1) {
            EXPECT_EQ(Rows(2).front(), c.OnFirst + 1);
        }
        for (int page = 1; page <= c.Pages; ++page) EXPECT_TRUE(Has(page, QStringLiteral("К3"))) << page;
        if (c.FooterRows > 0) {
            EXPECT_TRUE(Has(c.Pages, QString::number(c.Records)));
        }
        EXPECT_FALSE(P.Printing());
    }
}

TEST_F(PrintDBGrid, ColumnPagesComeBlockByBlockWithTheirTitles) {
    Make(12, 9);
    Grid->SetRowHeight(160);
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 9);
    for (int block = 0; block < 3; ++block)
        for (int part = 0; part < 3; ++part) {
            const int page = block * 3 + part + 1;
            SCOPED_TRACE(page);
            const int first = part * 3 + 1;
            const std::vector<int> rows = block < 2 ? Range(block * 5 + 1, block * 5 + 5) : Range(11, 12);
            EXPECT_EQ(Rows(page, first), rows);
            EXPECT_EQ(Rows(page, first + 2), rows);
            EXPECT_TRUE(Rows(page, first + 3).empty());
            for (int c = 1; c <= 9; ++c) EXPECT_EQ(Has(page, QStringLiteral("К%1").arg(c)), c >= first && c < first + 3);
        }
}

// Row panels: the nine columns that need three pages side by side as a
// table go into one panel per record, a page per block; the panel is as
// high as the grid's master cell, and fitting scales the panel's width.
TEST_F(PrintDBGrid, RowPanelsTakeOnePagePerBlock) {
    Make(12, 9, 250);  // a panel of 752 screen pixels: wider than the area
    for (int c = 0; c < 9; ++c) Col(c)->SetInRowLinePos(c / 3);  // three lines of three columns
    Grid->RowPanel()->SetActive(true);
    const int master = Grid->GridMasterCellHeight();
    G.PrintTo(&P);
    const int panel = PrintRound(master * 6.25);
    EXPECT_EQ(G.Measured.TitleRowHeight, panel);
    EXPECT_EQ(G.Measured.RowPanelWidth, PrintRound(Grid->GridMasterCellWidth() * 6.25));
    // 6600 - 2 x 372 + 200 less the title panel: 5.
    const int perPage = (6600 - 2 * 372 + 200 - panel) / panel;
    const int pages = (12 + perPage - 1) / perPage;
    ASSERT_EQ(P.RecordedCount(), pages);
    int next = 1;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<int> rows = Rows(page, 1);
        EXPECT_EQ(rows, Range(next, std::min(12, next + perPage - 1)));
        for (int c = 2; c <= 9; ++c) EXPECT_EQ(Rows(page, c), rows) << "the whole panel on its page";
        for (int c = 1; c <= 9; ++c) EXPECT_TRUE(Has(page, QStringLiteral("К%1").arg(c)));
        next += perPage;
    }
    G.SetOptions(TPrintDBGridLxOptions{pghFitGridToPageWidth});
    G.PrintTo(&P);
    EXPECT_EQ(G.Measured.GridWidth, G.Measured.LineWidth + G.Measured.RowPanelWidth);
    EXPECT_TRUE(G.Measured.FitMapping);
    EXPECT_LE(RightmostInk(1), 443) << "the panel fits the page";
}

TEST_F(PrintDBGrid, AColumnWiderThanThePageIsAloneAndCut) {
    Make(3, 3);
    Col(1)->SetWidth(1000);
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 3);
    EXPECT_EQ(Rows(1, 1), Range(1, 3));
    EXPECT_EQ(Rows(2, 2), Range(1, 3));
    EXPECT_TRUE(Rows(2, 1).empty());
    EXPECT_EQ(Rows(3, 3), Range(1, 3));
}

TEST_F(PrintDBGrid, FittingToThePageWidth) {
    const struct {
        TPrintDBGridLxOptions Options;
        int Pages;
    } cases[] = {
        {TPrintDBGridLxOptions(), 9},
        // The drawing shrinks: one page across, and more rows go on it.
        {TPrintDBGridLxOptions{pghFitGridToPageWidth}, 1},
        // The columns narrow: one page across, rows as high as before.
        {TPrintDBGridLxOptions{pghFitGridToPageWidth, pghFitingByColWidths}, 3},
        // Each column as wide as its widest text ("r12c9": 50 + 24).
        {TPrintDBGridLxOptions{pghOptimalColWidths}, 3},
    };
    for (const auto& c : cases) {
        TearDown();
        Make(12, 9);
        Grid->SetRowHeight(160);
        G.SetOptions(c.Options);
        G.PrintTo(&P);
        ASSERT_EQ(P.RecordedCount(), c.Pages);
        if (c.Pages < 9) {
            EXPECT_EQ(Rows(1, 9), Rows(1, 1));
        }
        // The grid's lines and texts end inside the area (right edge 4428),
        // on the first page across near it.
        const int right = RightmostInk(1);
        EXPECT_LE(right, 443);
        if (c.Options.Contains(pghFitGridToPageWidth)) {
            EXPECT_GE(right, 440);
        }
    }
}

TEST_F(PrintDBGrid, RowAndTitleHeights) {
    const struct {
        int RowHeight, RowLines, TitleHeight, TitleLines;
        bool MultiLevel;
        const char* GridTitle;
        int MinRow, TitleRow, GridTitleHeight;
    } cases[] = {
        // Text lines of 50, insets 12 (half 6), scale 6.25.
        {0, 0, 0, 0, false, "", 74, 74, 0},
        {160, 0, 0, 0, false, "", 1000, 74, 0},
        {0, 2, 0, 0, false, "", 100, 74, 0},
        {8, 1, 0, 0, false, "", 100, 74, 0},
        // Title lines and height with row lines: inset + lines + height + half inset.
        {0, 0, 0, 2, false, "", 74, 12 + 100 + 6, 0},
        {0, 0, 20, 0, false, "", 74, 12 + 125 + 6, 0},
        // Two levels, each a line plus the title margin (Round(10 x 6.25)).
        {0, 0, 0, 0, true, "", 74, 2 * (50 + 62), 0},
        {0, 0, 0, 0, false, "Архив\nизмерений", 74, 74, 100 + 24},
        {0, 0, 0, 0, true, "Архив", 74, 2 * (50 + 62), 50 + 2 * 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TitleRow);
        TearDown();
        Make(1);
        Grid->SetRowHeight(c.RowHeight);
        Grid->SetRowLines(c.RowLines);
        Grid->SetTitleHeight(c.TitleHeight);
        Grid->SetTitleLines(c.TitleLines);
        if (c.MultiLevel) {
            Grid->SetUseMultiTitle(true);
            Col(0)->Title()->SetCaption(QStringLiteral("Измерение|Rx"));
        }
        G.Title()->SetText(QString::fromUtf8(c.GridTitle));
        G.PrintTo(&P);
        EXPECT_EQ(G.Measured.MinRowHeight, c.MinRow);
        EXPECT_EQ(G.Measured.TitleRowHeight, c.TitleRow);
        EXPECT_EQ(G.Measured.GridTitleHeight, c.GridTitleHeight);
    }
}

TEST_F(PrintDBGrid, ColumnsAreAsWideOnPaperAsOnScreenAtAnyResolution) {
    Make(1);
    // 200 screen pixels and the grid line: 201 / 96 inch.
    const struct {
        int Dpi, Width;
    } cases[] = {{600, 1256}, {300, 628}, {96, 201}, {72, 151}};
    for (const auto& c : cases) {
        P.Dpi = c.Dpi;
        G.PrintTo(&P);
        EXPECT_EQ(G.Measured.ColWidths, std::vector<int>(3, c.Width)) << c.Dpi;
    }
}

TEST_F(PrintDBGrid, HeaderAndFooterMacrosWithTheCountingPassAndTotals) {
    TRussianProfile russian;
    TFixedNow now;
    Make(12);
    Grid->SetRowHeight(160);
    Grid->SetFooterRowCount(2);
    TColumnLx* c = Col(0);
    c->Footers()->Add()->SetValueType(fvtSum);
    c->Footers()->Items(0)->SetFieldName(QStringLiteral("val"));
    c->Footers()->Add()->SetValueType(fvtCount);
    G.PageHeader()->CenterText()->SetText(QStringLiteral("Страница &[Page] из &[Pages]"));
    G.PageFooter()->LeftText()->SetText(QStringLiteral("&[Date] &[Unknown]"));
    G.Title()->SetText(QStringLiteral("Протоколы"));
    // Area 5856 less header and footer (80 each), title row (74) and grid
    // title (74): 5 rows of 1000 a page; 12 records and 2 footer rows.
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 3);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(Has(page, QStringLiteral("Страница %1 из 3").arg(page)));
        EXPECT_TRUE(Has(page, QStringLiteral("05.03.2026 &[Unknown]")));
        EXPECT_TRUE(Has(page, QStringLiteral("Протоколы")));
        EXPECT_TRUE(Has(page, QStringLiteral("К1")));
    }
    EXPECT_EQ(Rows(3), Range(11, 12));
    // Every record once, the counting pass not counted: 1+...+12 less the
    // null values of rows 5 and 10; the count takes them all.
    EXPECT_TRUE(Has(3, QStringLiteral("63")));
    EXPECT_TRUE(Has(3, QStringLiteral("12")));
    EXPECT_FALSE(Has(2, QStringLiteral("63")));
    EXPECT_EQ(Data->RecNo(), 1) << "the position comes back";
    EXPECT_FALSE(Data->ControlsDisabled());
}

TEST_F(PrintDBGrid, SelectedRecordsOnlyWithTheirTotals) {
    Make(10);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (int r : {2, 4, 7}) {
        Data->First();
        Data->MoveBy(r - 1);
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
    Grid->SetFooterRowCount(2);
    Col(0)->Footers()->Add()->SetValueType(fvtSum);
    Col(0)->Footers()->Items(0)->SetFieldName(QStringLiteral("val"));
    Col(0)->Footers()->Add()->SetValueType(fvtCount);
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    EXPECT_EQ(Rows(1), (std::vector<int>{2, 4, 7}));
    EXPECT_TRUE(Has(1, QStringLiteral("13")));
    EXPECT_TRUE(Has(1, QStringLiteral("3")));
    EXPECT_EQ(Data->RecNo(), 7);
}

TEST_F(PrintDBGrid, ASelectedRectangleOnly) {
    Make(8, 4);
    Data->MoveBy(2);
    const TBookmark top = Data->Bookmark();
    Data->MoveBy(2);
    Grid->Selection()->Rect()->Select(1, top, false);
    Grid->Selection()->Rect()->Select(2, Data->Bookmark(), true);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    EXPECT_EQ(Rows(1, 2), Range(3, 5));
    EXPECT_EQ(Rows(1, 3), Range(3, 5));
    EXPECT_TRUE(Rows(1, 1).empty());
    EXPECT_TRUE(Rows(1, 4).empty());
    EXPECT_FALSE(Has(1, QStringLiteral("К1")));
    EXPECT_TRUE(Has(1, QStringLiteral("К2")));
}

TEST_F(PrintDBGrid, MultiLevelTitlesOverColumnPages) {
    Make(2, 6);
    Grid->SetUseMultiTitle(true);
    const char16_t* captions[] = {u"Измерение|Rx", u"Измерение|Ro", u"Измерение|δ", u"Измерение|U", u"Дата", u"№"};
    for (int i = 0; i < 6; ++i) Col(i)->Title()->SetCaption(String::fromUtf16(captions[i]));
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 2);
    // The band over four columns goes on over both pages, once on each.
    EXPECT_EQ(Count(1, QStringLiteral("Измерение")), 1);
    EXPECT_EQ(Count(2, QStringLiteral("Измерение")), 1);
    EXPECT_TRUE(Has(1, QStringLiteral("Rx")) && Has(1, String::fromUtf16(u"δ")));
    EXPECT_TRUE(Has(2, QStringLiteral("U")) && Has(2, QStringLiteral("Дата")) && Has(2, QStringLiteral("№")));
    EXPECT_FALSE(Has(1, QStringLiteral("Измерение|Rx")));
}

TEST_F(PrintDBGrid, CellColoursOnlyWhenColouredAndCheckBoxesAsGlyphs) {
    Make(2);
    Col(0)->SetColor(clYellow);
    // At a tenth of the page; the first cell spans 372..1628 across and
    // 446..520 down.
    auto cellPixel = [&] { return Picture(1).pixelColor(100, 48); };
    G.PrintTo(&P);
    EXPECT_EQ(cellPixel(), QColor(Qt::white));
    G.SetOptions(TPrintDBGridLxOptions{pghColored});
    G.PrintTo(&P);
    EXPECT_EQ(cellPixel(), QColor(Qt::yellow));

    // A check-box column is drawn as glyphs, not as its texts.
    TColumnLx* flag = Col(2);
    flag->SetFieldName(QStringLiteral("flag"));
    flag->SetCheckboxes(true);
    ASSERT_EQ(flag->GetColumnType(), ctCheckboxes);
    Data->First();
    const String shown = flag->DisplayText();
    ASSERT_FALSE(shown.isEmpty());
    G.PrintTo(&P);
    EXPECT_FALSE(Has(1, shown));
    EXPECT_EQ(Rows(1, 1), Range(1, 2));
}

// A printed check box keeps its frame on the screen at every zoom of the
// preview: its left edge is dark where the page puts it.
TEST_F(PrintDBGrid, CheckBoxFramesShowInThePreviewAtEveryZoom) {
    Make(1, 1);
    Col(0)->SetFieldName(QStringLiteral("flag"));
    Col(0)->SetCheckboxes(true);
    TForm form(nullptr);
    form.SetBounds(0, 0, 640, 480);
    auto* box = new TPreviewBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 600, 400);
    form.Show();
    TPrinterPreview* own = box->Printer();
    box->SetPrinter(&P);
    P.SetPreviewer(box);
    G.PrintTo(&P);
    // The cell's text area runs 384..1616 across and 458..508 down: the box
    // of 81 starts at 959 and is cut at the area's bottom.
    const int frameX = 959 + 1, frameY = 483;
    TPrinter* dev = P.Printer();
    const int fw = P.PageWidth() + 2 * dev->OffsetX(), fh = P.PageHeight() + 2 * dev->OffsetY();
    for (TViewMode mode : {vm100, vm50, vm25, vm10, vmPageWidth, vmFullPage}) {
        SCOPED_TRACE(mode);
        box->SetViewMode(mode);
        TestHooks::ProcessEvents();
        TDrawPanel* panel = box->DrawPanel();
        const TPoint at = panel->ClientToScreen(TPoint(0, 0));
        const QImage shown = TestHooks::GrabScreen(TRect(at.X, at.Y, at.X + panel->Width(), at.Y + panel->Height()));
        const int x = (dev->OffsetX() + frameX) * panel->Width() / fw;
        const int y = (dev->OffsetY() + frameY) * panel->Height() / fh;
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < shown.width() && y < shown.height())
                darkest = std::min(darkest, qGray(shown.pixel(x + dx, y)));
        EXPECT_LT(darkest, 128) << "frame at " << x << "," << y;
        // Between the frame and the cell's left line the cell is white.
        const int inside = (dev->OffsetX() + 700) * panel->Width() / fw;
        if (mode == vm100) EXPECT_GT(qGray(shown.pixel(inside, y)), 200);
    }
    box->SetPrinter(own);
    P.SetPreviewer(nullptr);
}

TEST_F(PrintDBGrid, HiddenDuplicatesShowAgainAtTheTopOfEveryPage) {
    Make(12);
    Grid->SetRowHeight(160);
    Col(1)->OnGetCellParams = [](TObject*, bool, TColCellParamsLx* Params) {
        Params->FText = QStringLiteral("одно и то же");
    };
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 3);
    for (int page = 1; page <= 3; ++page) EXPECT_EQ(Count(page, QStringLiteral("одно и то же")), page < 3 ? 5 : 2);
    Col(1)->SetHideDuplicates(true);
    G.PrintTo(&P);
    for (int page = 1; page <= 3; ++page) EXPECT_EQ(Count(page, QStringLiteral("одно и то же")), 1) << page;
    EXPECT_EQ(Rows(3, 3), Range(11, 12));
}

TEST_F(PrintDBGrid, TitleImagesAndVerticalTitles) {
    Make(2);
    TCustomImageList images(nullptr, 16, 16);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    images.AddImage(red);
    Grid->SetTitleImages(&images);
    Col(0)->Title()->SetImageIndex(0);
    G.PrintTo(&P);
    EXPECT_FALSE(Has(1, QStringLiteral("К1"))) << "an image instead of the caption";
    EXPECT_TRUE(Has(1, QStringLiteral("К2")));
    // 100 x 100 printed, at the left of the title cell (372..1628, 372..446
    // at a tenth: the image's rows 2 to 5 are in the cell).
    EXPECT_EQ(Picture(1).pixelColor(42, 41), QColor(Qt::red));
    Grid->SetTitleImages(nullptr);

    // A long vertical caption in a multi-level title makes its band as
    // tall as the text is long.
    G.PrintTo(&P);
    const int plain = G.Measured.TitleRowHeight;
    Grid->SetUseMultiTitle(true);
    Col(0)->Title()->SetCaption(QStringLiteral("Сопротивление эталона"));
    Col(0)->Title()->SetOrientation(tohVertical);
    G.PrintTo(&P);
    EXPECT_GT(G.Measured.TitleRowHeight, 3 * plain);
    EXPECT_TRUE(Has(1, QStringLiteral("Сопротивление эталона")));
}

TEST_F(PrintDBGrid, AStoppedJobGivesTheDataSetBack) {
    Make(20);
    Grid->SetRowHeight(160);
    Data->MoveBy(6);
    G.OnBeforePrint = [&](TObject*) {
        P.Abort();
        // A second request while the first runs is not started inside it.
        TFixedPreview other;
        G.PrintTo(&other);
        EXPECT_EQ(other.RecordedCount(), 0);
    };
    EXPECT_THROW(G.PrintTo(&P), EAbort);
    EXPECT_FALSE(P.Printing());
    EXPECT_EQ(Data->RecNo(), 7);
    EXPECT_FALSE(Data->ControlsDisabled());
}

TEST_F(PrintDBGrid, GroupRowsComeFromTheGroupTree) {
    Make(6);
    TGroupedPrint g(Data);
    g.SetDBGridLx(Grid);
    g.SetTextEngine(&Engine);
    g.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    std::vector<String> order;
    for (const String& t : P.Page(1)->Texts())
        if (t.startsWith(QStringLiteral("Группа")) || t.endsWith(QStringLiteral("c1"))) order.push_back(t);
    const std::vector<String> expected = {QStringLiteral("Группа 1"), QStringLiteral("r1c1"), QStringLiteral("r2c1"),
                                          QStringLiteral("r3c1"),     QStringLiteral("Группа 2"), QStringLiteral("r4c1"),
                                          QStringLiteral("r5c1"),     QStringLiteral("r6c1")};
    EXPECT_EQ(order, expected);
    EXPECT_GT(g.Releases, 0);
    g.SetDBGridLx(nullptr);
}

TEST_F(PrintDBGrid, ARightToLeftGridIsMirroredInsideTheArea) {
    Make(2, 1);
    G.PrintTo(&P);
    // One column of 1256 from the area's left edge (372)...
    EXPECT_EQ(InkSpan(1).first, 37);
    EXPECT_LT(InkSpan(1).second, 165);
    SetSysLocaleMiddleEast(true);
    Grid->SetBiDiMode(bdRightToLeft);
    G.PrintTo(&P);
    SetSysLocaleMiddleEast(false);
    // ...or at its right edge (4428).
    EXPECT_GT(InkSpan(1).first, 315);
    EXPECT_EQ(InkSpan(1).second, 442);
    EXPECT_EQ(Rows(1), Range(1, 2));
}

TEST_F(PrintDBGrid, BadInputEndsWithThePagesItCanMake) {
    Make(3);
    for (int i = 0; i < 3; ++i) Col(i)->SetVisible(false);
    G.PrintTo(&P);
    EXPECT_EQ(P.RecordedCount(), 1) << "no visible columns";
    EXPECT_FALSE(P.Printing());

    Data->Close();
    int events = 0;
    G.OnBeforePrint = [&](TObject*) { ++events; };
    G.PrintTo(&P);
    EXPECT_EQ(events, 0) << "a closed data set prints nothing";
    Data->Open();
    G.SetDBGridLx(nullptr);
    G.PrintTo(&P);
    EXPECT_EQ(events, 0);
}

TEST_F(PrintDBGrid, ARowThatDoesNotFitBelowTheTextStartsANewPage) {
    Make(3);
    Grid->SetRowHeight(160);
    // 100 lines of text (5000) leave 782 below the titles, less than a row
    // of 1000: the grid starts on page 2 instead of cutting the row.
    QStringList lines;
    for (int i = 1; i <= 100; ++i) lines << QStringLiteral("Абзац %1").arg(i);
    G.BeforeGridText()->SetText(lines.join(QLatin1Char('\n')));
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 2);
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_EQ(Rows(2), Range(1, 3));
}

// The handler that runs before printing may move the data set; the user
// gets back the record he stood on before he asked for the print.
TEST_F(PrintDBGrid, TheRecordBeforeTheBeforePrintHandlerComesBack) {
    Make(10);
    Data->MoveBy(2);
    G.OnBeforePrint = [&](TObject*) { Data->Last(); };
    G.PrintTo(&P);
    EXPECT_EQ(P.RecordedCount(), 1);
    EXPECT_EQ(Rows(1), Range(1, 10));
    EXPECT_EQ(Data->RecNo(), 3);
    EXPECT_FALSE(Data->ControlsDisabled());
}

namespace {

// What the canvas held when the rows began and when they ended, in the
// counting pass and in the printing one.
class TCanvasProbe : public TPrintDBGridLx {
public:
    TCanvasProbe() : TPrintDBGridLx(nullptr) {}
    struct TSeen {
        bool Counting;
        String FontName;
        TPenEndCap Cap;
        TPenJoin Join;
        int PenWidth;
        TCursor Cursor;
    };
    std::vector<TSeen> Seen;
protected:
    void GridPrintRows(TPrintJobState& S) override {
        Note(S);
        TPrintDBGridLx::GridPrintRows(S);
        Note(S);
    }
private:
    void Note(const TPrintJobState& S) {
        TCanvas* c = S.Canvas;
        Seen.push_back({S.Counting, c->Font()->Name(), c->Pen()->EndCap(), c->Pen()->Join(), c->Pen()->Width(),
                        Screen->Cursor()});
    }
};

}  // namespace

// Every page's canvas carries the job's pen (the line width, square ends,
// mitred corners) and the grid's font under the print font's name; the page
// count is found under the hour glass, and the cursor comes back.
TEST_F(PrintDBGrid, PagesGetTheJobsPenAndPrintFontAndCountingShowsTheHourGlass) {
    Make(12);
    Grid->SetRowHeight(160);
    TCanvasProbe g;
    g.SetDBGridLx(Grid);
    g.SetTextEngine(&Engine);
    g.SetPrintFontName(QStringLiteral("Courier New"));
    g.PageFooter()->CenterText()->SetText(QStringLiteral("&[Page] / &[Pages]"));
    const String gridFont = Grid->Font()->Name();
    const TCursor before = Screen->Cursor();
    ASSERT_NE(before, crHourGlass);
    g.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 3);
    EXPECT_TRUE(Has(3, QStringLiteral("3 / 3")));
    ASSERT_EQ(g.Seen.size(), 4u);
    for (std::size_t i = 0; i < g.Seen.size(); ++i) {
        SCOPED_TRACE(i);
        const TCanvasProbe::TSeen& s = g.Seen[i];
        EXPECT_EQ(s.Counting, i < 2);
        EXPECT_EQ(s.Cursor, i < 2 ? crHourGlass : before);
        EXPECT_EQ(s.FontName, QStringLiteral("Courier New"));
        EXPECT_EQ(s.Cap, pecSquare);
        EXPECT_EQ(s.Join, pjMiter);
        EXPECT_EQ(s.PenWidth, 6);
    }
    EXPECT_EQ(Screen->Cursor(), before);
    EXPECT_EQ(Grid->Font()->Name(), gridFont) << "the grid keeps its own font";
    g.SetDBGridLx(nullptr);
}

namespace {

// Rows a caller prints itself, as high as a line of the canvas font: the
// first page opens with a heading in a font three times as large, which the
// rows below it keep, and every page ends with a rule four times as heavy
// as the job's lines. It leaves it to each new page to bring back the job's
// font and pen. Kept: the canvas at the start of the rows and of each new
// page, counting pass first.
class TOwnRowsPrint : public TPrintDBGridLx {
public:
    TOwnRowsPrint() : TPrintDBGridLx(nullptr) {}
    int RowCount = 0;
    struct TStart {
        bool Counting;
        bool NewPage;
        int FontSize;
        int PenWidth;
    };
    std::vector<TStart> Starts;

protected:
    void GridPrintRows(TPrintJobState& S) override {
        Note(S, false);
        S.Canvas->Font()->SetSize(S.Canvas->Font()->Size() * 3);
        Line(S, QStringLiteral("Протокол"));
        bool placed = false;
        for (int i = 1; i <= RowCount; ++i) {
            if (placed && S.PrintArea.Top + S.VertOffset + LineHeight(S) > S.PrintArea.Bottom) {
                EndPage(S);
                StartNewPage(S);
                S.VertOffset = 0;
                Note(S, true);
                placed = false;
            }
            Line(S, QStringLiteral("Строка %1").arg(i));
            placed = true;
        }
        EndPage(S);
    }

private:
    static int LineHeight(TPrintJobState& S) { return S.Canvas->TextHeight(QStringLiteral("Wg")); }
    static void Line(TPrintJobState& S, const String& Text) {
        if (!S.Counting) S.Canvas->TextOut(S.PrintArea.Left, S.PrintArea.Top + S.VertOffset, Text);
        S.VertOffset += LineHeight(S);
    }
    static void EndPage(TPrintJobState& S) {
        S.Canvas->Pen()->SetWidth(4 * S.LineWidth);
        if (S.Counting) return;
        S.Canvas->MoveTo(S.PrintArea.Left, S.PrintArea.Top + S.VertOffset);
        S.Canvas->LineTo(S.PrintArea.Right, S.PrintArea.Top + S.VertOffset);
    }
    void Note(const TPrintJobState& S, bool NewPage) {
        Starts.push_back({S.Counting, NewPage, S.Canvas->Font()->Size(), S.Canvas->Pen()->Width()});
    }
};

}  // namespace

// A counted page starts as a printed page does, with the job's pen and the
// grid's font, and the printing starts from the canvas as the job prepared
// it: the page count a footer shows is the count of the pages printed.
TEST_F(PrintDBGrid, CountedPagesStartWithTheJobsFontAndPenAsPrintedOnesDo) {
    Make(1);
    TOwnRowsPrint g;
    g.SetDBGridLx(Grid);
    g.SetTextEngine(&Engine);
    g.PageFooter()->CenterText()->SetText(QStringLiteral("&[Page] из &[Pages]"));
    // Rows enough for the first page in the large font and two more pages.
    g.RowCount = 200;
    g.PrintTo(&P);
    const int pages = P.RecordedCount();
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(Has(page, QStringLiteral("%1 из %2").arg(page).arg(pages))) << "page " << page;
    const int gridSize = Grid->Font()->Size();
    ASSERT_EQ(g.Starts.size(), static_cast<std::size_t>(2 * pages));
    for (std::size_t i = 0; i < g.Starts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::size_t pass = static_cast<std::size_t>(pages);
        EXPECT_EQ(g.Starts[i].Counting, i < pass);
        EXPECT_EQ(g.Starts[i].NewPage, i % pass != 0);
        if (g.Starts[i].NewPage) EXPECT_EQ(g.Starts[i].FontSize, gridSize);
        EXPECT_EQ(g.Starts[i].PenWidth, 6);
    }
    g.SetDBGridLx(nullptr);
}

namespace {

// A part of a recorded page at full size, its top left corner at (X, Y).
QImage PagePart(TPrinterPreview& P, int Page, int X, int Y, int W, int H) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.translate(-X, -Y);
    P.Page(Page)->Play(&painter);
    painter.end();
    return img;
}

bool Ink(const QImage& Img, int X, int Y) { return qGray(Img.pixel(X, Y)) < 128; }

}  // namespace

// The table's lines meet in sharp corners: the outline of the titles turns
// at the print area's top left corner (372, 372) without rounding off its
// outer corner; the lines round a coloured cell stay black.
TEST_F(PrintDBGrid, LinesMeetInSharpCornersAndStayBlackRoundColouredCells) {
    Make(2);
    Col(0)->SetColor(clYellow);
    G.SetOptions(TPrintDBGridLxOptions{pghColored});
    G.PrintTo(&P);
    const QImage corner = PagePart(P, 1, 362, 362, 20, 20);
    // The lines are 6 wide, 3 on each side of the edge.
    EXPECT_TRUE(Ink(corner, 10, 15));
    EXPECT_TRUE(Ink(corner, 15, 10));
    EXPECT_TRUE(Ink(corner, 7, 7)) << "the outer corner pixel of a mitred turn";
    EXPECT_FALSE(Ink(corner, 6, 6));
    // The first cell is yellow up to its line at 1628, which is black.
    const QImage edge = PagePart(P, 1, 1600, 470, 40, 20);
    EXPECT_EQ(edge.pixelColor(20, 10), QColor(Qt::yellow));
    EXPECT_EQ(edge.pixelColor(28, 10), QColor(Qt::black));
    EXPECT_EQ(edge.pixelColor(35, 10), QColor(Qt::white));
}

namespace {

// A text engine of fixed metrics that notes where each text is drawn.
class TTextRectEngine : public TFixedMetricsEngine {
public:
    std::map<String, TRect> Placed;
    int WriteText(TCanvas* ACanvas, const TRect& ARect, bool FillRect, int HorzInset, int VertInset,
                  const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis,
                  int LeftMargin, int RightMargin, bool MeasureOnly, bool RtlAlignment, bool RtlReading) override {
        if (!MeasureOnly) Placed[Text] = ARect;
        return TFixedMetricsEngine::WriteText(ACanvas, ARect, FillRect, HorzInset, VertInset, Text, Alignment, Layout,
                                              WordWrap, EndEllipsis, LeftMargin, RightMargin, MeasureOnly,
                                              RtlAlignment, RtlReading);
    }
};

}  // namespace

// A memory table shown as a tree prints its tree in front of the first
// column: 18 screen pixels a level (112 on the 600-dpi sheet), the text one
// scaled pixel after it; connectors where an ancestor has a sibling below,
// the node's own glyph in its last slot. The optimal width makes room for
// the tree; a grid with footer rows keeps the room blank.
TEST(PrintDBGridTree, TheMemoryTablesTreeStandsInFrontOfTheFirstColumn) {
    TFixedPreview P;
    TTextRectEngine engine;
    auto* table = new TMemTableLx(nullptr);
    table->FieldDefs()->Add("id", ftInteger);
    table->FieldDefs()->Add("parent", ftInteger);
    table->FieldDefs()->Add("name", ftWideString, 30);
    table->SetTreeKeyFieldName("id");
    table->SetTreeParentFieldName("parent");
    table->SetTreeViewActive(true);
    table->Open();
    const struct {
        int Id, Parent;
        const char* Name;
    } nodes[] = {{1, 0, "Izmereniya"}, {2, 1, "Mera 1"}, {3, 2, "Znachenie A"}, {4, 2, "Znachenie B"},
                 {5, 1, "Mera 2"},     {6, 0, "Poverka"}, {7, 6, "Protokol"}};
    for (const auto& n : nodes) {
        table->Append();
        table->FieldByName("id")->SetAsInteger(n.Id);
        if (n.Parent) table->FieldByName("parent")->SetAsInteger(n.Parent);
        table->FieldByName("name")->SetAsString(QString::fromLatin1(n.Name));
        table->Post();
    }
    // The first root and its first measure open: six rows.
    table->SetNodeExpanded(0, true);
    table->SetNodeExpanded(1, true);
    ASSERT_EQ(table->RecordCount(), 6);
    table->First();
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 600, 400);
    TDBGridLx* grid = GridOver(table, form);
    grid->SetBounds(0, 0, 580, 380);
    grid->Columns()->Add()->SetFieldName(QStringLiteral("name"));
    grid->Columns()->Add()->SetFieldName(QStringLiteral("id"));
    grid->Columns()->GetColumn(0)->SetWidth(200);
    form->Show();
    TestHooks::ProcessEvents();
    ASSERT_TRUE(grid->IsMemTableTreeMode());
    TProbedPrint g;
    g.SetDBGridLx(grid);
    g.SetTextEngine(&engine);
    g.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    if (!SnapshotFolder().isEmpty())
        PagePart(P, 1, 300, 300, 1600, 700).save(SnapshotFolder() + QStringLiteral("/print_tree.png"));

    // The first column's text area starts at 372 + 12.
    const struct {
        const char* Name;
        int Level;
    } rows[] = {{"Izmereniya", 1}, {"Mera 1", 2}, {"Znachenie A", 3}, {"Znachenie B", 3}, {"Mera 2", 2},
                {"Poverka", 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        ASSERT_EQ(engine.Placed.count(QString::fromLatin1(r.Name)), 1u);
        EXPECT_EQ(engine.Placed[QString::fromLatin1(r.Name)].Left, 384 + int(r.Level * 18 * 6.25) + 6);
    }
    EXPECT_FALSE(engine.Placed.count(QStringLiteral("Protokol"))) << "a closed node's child is not printed";
    auto row = [&](const char* Name) {
        const TRect t = engine.Placed[QString::fromLatin1(Name)];
        return PagePart(P, 1, 384, t.Top, 3 * 112, t.Height());
    };
    auto inkIn = [](const QImage& Img, int X1, int X2, int Y1, int Y2) {
        int n = 0;
        for (int y = Y1; y < Y2; ++y)
            for (int x = X1; x < X2; ++x) n += Ink(Img, x, y);
        return n;
    };
    // A third-level value under two ancestors with siblings below them:
    // both slots carry a connector down their middle (56 and 168).
    const QImage valueA = row("Znachenie A");
    const int h = valueA.height();
    EXPECT_GT(inkIn(valueA, 50, 62, 0, h), h / 4);
    EXPECT_GT(inkIn(valueA, 162, 174, 0, h), h / 4);
    // Its own slot: a tee, the arm from the middle to the right.
    EXPECT_GT(inkIn(valueA, 290, 330, h / 2 - 4, h / 2 + 4), 5);
    // The last measure: its root's connector, then an end piece (the line
    // from the top down to the middle, none below it).
    const QImage mera2 = row("Mera 2");
    EXPECT_GT(inkIn(mera2, 50, 62, 0, h), h / 4);
    EXPECT_GT(inkIn(mera2, 162, 174, 0, h / 2 - 4), 0);
    EXPECT_EQ(inkIn(mera2, 162, 174, h / 2 + 4, h), 0);
    // The last root has no ancestor: only its own slot, a node box.
    const QImage poverka = row("Poverka");
    EXPECT_GT(inkIn(poverka, 31, 35, h / 2 - 20, h / 2 + 20), 10) << "the box's left side";
    EXPECT_GT(inkIn(poverka, 79, 83, h / 2 - 20, h / 2 + 20), 10) << "the box's right side";

    // The optimal widths count the deepest row with its tree: 11 characters
    // and three levels (343) with the insets.
    g.SetOptions(TPrintDBGridLxOptions{pghOptimalColWidths});
    g.PrintTo(&P);
    EXPECT_EQ(g.Measured.ColWidths[0], 110 + 343 + 24);

    // With footer rows the room stays, blank.
    g.SetOptions(TPrintDBGridLxOptions());
    grid->SetFooterRowCount(1);
    g.PrintTo(&P);
    EXPECT_EQ(engine.Placed[QStringLiteral("Znachenie A")].Left, 384 + 337 + 6);
    const QImage blank = row("Znachenie A");
    EXPECT_EQ(inkIn(blank, 0, 3 * 112, 0, blank.height()), 0);
    grid->SetFooterRowCount(0);

    // Right to left: the tree at the text area's right end, the text ending
    // a scaled pixel before it.
    SetSysLocaleMiddleEast(true);
    grid->SetBiDiMode(bdRightToLeft);
    g.PrintTo(&P);
    SetSysLocaleMiddleEast(false);
    if (!SnapshotFolder().isEmpty())
        PagePart(P, 1, 3000, 300, 1500, 700).save(SnapshotFolder() + QStringLiteral("/print_tree_rtl.png"));
    const TRect rtl = engine.Placed[QStringLiteral("Znachenie A")];
    const int areaRight = 4428 - 12;  // the column is 1256 wide from the area's right end
    EXPECT_EQ(rtl.Right, areaRight - 337 - 6);
    const QImage mirrored = PagePart(P, 1, areaRight - 3 * 112, rtl.Top, 3 * 112, rtl.Height());
    // The outer slot is the rightmost one now.
    EXPECT_GT(inkIn(mirrored, 3 * 112 - 62, 3 * 112 - 50, 0, h), h / 4);
    EXPECT_GT(inkIn(mirrored, 6, 46, h / 2 - 4, h / 2 + 4), 5) << "the tee's arm points left";
    g.SetDBGridLx(nullptr);
    delete form;
    delete table;
}

// «Печать» of the grid on a printer of the print system: the job the print
// system queued carries the title "Табличная информация", which the job takes
// when it has started, from its first print on; a printer that refuses jobs
// is the printer's error, which reaches the caller and names the printer, and
// nothing is queued.
TEST_F(PrintDBGrid, APrintOnAPrinterOfThePrintSystemIsAJobUnderTheTablesTitle) {
    Make(3);
    for (const bool accepting : {true, false}) {
        SCOPED_TRACE(accepting ? "a printer that takes jobs" : "a printer that refuses jobs");
        TFakePrintSystem system({{QStringLiteral("Lab"), accepting, false, QStringLiteral("Бумага кончилась")}});
        TPrinter printer;
        TCurrentPrinterScope use(&printer);
        if (!accepting) {
            try {
                G.Print();
                ADD_FAILURE() << "a refused print passed for one";
            } catch (const EPrinter& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Печать на принтере «Lab» не выполнена: принтер не принимает задания (Бумага "
                                         "кончилась)."));
            }
            EXPECT_TRUE(system.Jobs().empty());
            continue;
        }
        G.Print();
        const std::vector<TFakePrintSystem::TJob> jobs = system.Jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].Name, QStringLiteral("Табличная информация"));
    }
}

// ---------------------------------------------------------------- real output

TEST(PrintDBGridOutput, APdfOfThreePages) {
    TRussianProfile russian;
    TFixedNow now;
    TPdfPrinter pdf;
    auto* data = new TMemDataSet(nullptr);
    data->FieldDefs()->Add("name", ftWideString, 20);
    data->FieldDefs()->Add("val", ftFloat);
    data->Open();
    for (int r = 1; r <= 5; ++r) {
        data->Append();
        data->FieldByName("name")->SetAsString(QStringLiteral("Образец %1").arg(r));
        data->FieldByName("val")->SetAsFloat(r * 10);
        data->Post();
    }
    data->First();
    auto* form = new TForm(nullptr);
    TDBGridLx* grid = GridOver(data, form);
    grid->SetRowHeight(400);  // 2500 printed: two rows a page on A4
    grid->Columns()->Add()->SetFieldName(QStringLiteral("name"));
    grid->Columns()->GetColumn(0)->Title()->SetCaption(QStringLiteral("Наименование"));
    grid->Columns()->Add()->SetFieldName(QStringLiteral("val"));
    grid->Columns()->GetColumn(1)->Title()->SetCaption(QStringLiteral("Значение"));
    {
        TPrintDBGridLx g(nullptr);
        g.SetDBGridLx(grid);
        g.PageHeader()->CenterText()->SetText(QStringLiteral("Страница &[Page] из &[Pages]"));
        g.PageFooter()->RightText()->SetText(QStringLiteral("&[Date]"));
        g.PageFooter()->LeftText()->SetText(QStringLiteral("&[LongDate]"));
        g.Print();
    }
    delete form;
    delete data;
    if (!SnapshotFolder().isEmpty())
        QFile::copy(pdf.File, SnapshotFolder() + QStringLiteral("/grid_rows_print.pdf"));
    ASSERT_EQ(PdfPageCount(pdf.File), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfPageText(pdf.File, page);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из 3").arg(page)));
        EXPECT_TRUE(text.contains(QStringLiteral("Наименование")));
        EXPECT_TRUE(text.contains(QStringLiteral("05.03.2026")));
        EXPECT_TRUE(text.contains(QStringLiteral("5 марта 2026 г.")));
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(text.contains(QStringLiteral("Образец %1").arg(r)), (r + 1) / 2 == page) << r;
    }
}

namespace {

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

// The box of the pixels of about that colour.
QRect ColourBox(const QImage& Img, QColor C) {
    QRect box;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) {
            const QColor p = Img.pixelColor(x, y);
            if (std::abs(p.red() - C.red()) < 40 && std::abs(p.green() - C.green()) < 40 &&
                std::abs(p.blue() - C.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

}  // namespace

// Picture cells print the pictures the grid shows: at the printer's scale,
// shrunk into the cell with their proportions kept, the rows as high as
// they need.
TEST(PrintDBGridOutput, PictureCellsPrintTheirPictures) {
    TRussianProfile russian;
    TPdfPrinter pdf;
    auto* data = new TMemDataSet(nullptr);
    data->FieldDefs()->Add("name", ftWideString, 20);
    data->FieldDefs()->Add("pic", ftGraphic);
    data->Open();
    const std::pair<const char*, QByteArray> rows[] = {{"wide", PngOf(200, 100, Qt::red)},
                                                       {"small", PngOf(40, 40, Qt::blue)}};
    for (const auto& [name, bytes] : rows) {
        data->Append();
        data->FieldByName("name")->SetAsString(QString::fromLatin1(name));
        static_cast<TBlobField*>(data->FieldByName("pic"))->SetAsBytes(bytes);
        data->Post();
    }
    data->First();
    auto* form = new TForm(nullptr);
    TDBGridLx* grid = GridOver(data, form);
    grid->SetDrawGraphicData(true);
    grid->Columns()->Add()->SetFieldName(QStringLiteral("name"));
    TColumnLx* pic = grid->Columns()->Add();
    pic->SetFieldName(QStringLiteral("pic"));
    pic->SetWidth(100);
    ASSERT_EQ(pic->GetColumnType(), ctGraphicData);
    {
        TPrintDBGridLx g(nullptr);
        g.SetDBGridLx(grid);
        g.Print();
    }
    delete form;
    delete data;
    if (!SnapshotFolder().isEmpty())
        QFile::copy(pdf.File, SnapshotFolder() + QStringLiteral("/grid_pictures_print.pdf"));
    EXPECT_FALSE(PdfPageText(pdf.File, 1).contains(QStringLiteral("(рисунок)")));
    const QImage page = PdfPagePicture(pdf.File, 1, 60);
    ASSERT_FALSE(page.isNull());
    if (!SnapshotFolder().isEmpty()) page.save(SnapshotFolder() + QStringLiteral("/grid_pictures_print.png"));
    // 40 x 40 on a 96-dpi screen is 250 printer pixels at 600 dpi: 25 at 60.
    const QRect blue = ColourBox(page, Qt::blue);
    EXPECT_NEAR(blue.width(), 25, 2);
    EXPECT_NEAR(blue.height(), 25, 2);
    // 200 x 100 is wider than its column: the row is as high as the picture
    // shrunk into the column's width, and the picture keeps 2 : 1.
    const QRect red = ColourBox(page, Qt::red);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_NEAR(double(red.width()) / red.height(), 2.0, 0.1);
    EXPECT_NEAR(red.height(), 100.0 * 101 / 200 * 6.25 / 10, 2);
    // The wide picture's row is above the small one's, in the same column.
    EXPECT_LT(red.bottom(), blue.top());
    EXPECT_NEAR(red.center().x(), blue.center().x(), 2);
}

// A grid in row-panel mode prints every record as a panel holding all its
// columns at their places, the titles as such a panel on every page, a
// page per block of records and no pages side by side.
TEST(PrintDBGridOutput, RowPanelsPrintAsTheGridShowsThem) {
    TRussianProfile russian;
    TPdfPrinter pdf;
    auto* data = new TMemDataSet(nullptr);
    data->FieldDefs()->Add("id", ftInteger);
    data->FieldDefs()->Add("name", ftWideString, 40);
    data->FieldDefs()->Add("val", ftWideString, 20);
    data->Open();
    const int records = 60;
    for (int r = 1; r <= records; ++r) {
        data->Append();
        data->FieldByName("id")->SetAsInteger(r);
        data->FieldByName("name")->SetAsString(QStringLiteral("Имя%1").arg(r));
        data->FieldByName("val")->SetAsString(QStringLiteral("Знач%1").arg(r));
        data->Post();
    }
    data->First();
    auto* form = new TForm(nullptr);
    TDBGridLx* grid = GridOver(data, form);
    const struct {
        const char* Field;
        const char16_t* Title;
        int Width, Line, Lines;
    } cols[] = {{"id", u"Номер", 60, 0, 1}, {"name", u"Наименование", 700, 0, 1}, {"val", u"Значение", 760, 1, 1}};
    for (const auto& c : cols) {
        TColumnLx* col = grid->Columns()->Add();
        col->SetFieldName(QString::fromLatin1(c.Field));
        col->Title()->SetCaption(String::fromUtf16(c.Title));
        col->SetWidth(c.Width);
        col->SetInRowLinePos(c.Line);
        col->SetInRowLineHeight(c.Lines);
    }
    grid->RowPanel()->SetActive(true);
    const int panelWidth = grid->GridMasterCellWidth(), panelHeight = grid->GridMasterCellHeight();
    const auto valPlace = grid->Columns()->GetColumn(2)->RowPlacement();
    const auto namePlace = grid->Columns()->GetColumn(1)->RowPlacement();
    ASSERT_GT(panelWidth, 700);  // wider than the 17 cm between the margins (643 at 96 dpi)
    {
        TPrintDBGridLx g(nullptr);
        g.SetDBGridLx(grid);
        g.Title()->SetText(QStringLiteral("Панели записей"));
        g.Print();
    }
    delete form;
    delete data;
    if (!SnapshotFolder().isEmpty()) {
        QFile::copy(pdf.File, SnapshotFolder() + QStringLiteral("/grid_row_panels_print.pdf"));
        PdfPagePicture(pdf.File, 1, 60).save(SnapshotFolder() + QStringLiteral("/grid_row_panels_print.png"));
    }
    const int pages = PdfPageCount(pdf.File);
    ASSERT_GT(pages, 1);
    const double pt = 72.0 / 96;  // a screen pixel on paper, in points
    std::vector<int> seen;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<TPdfWord> words = PdfWords(pdf.File, page);
        const TPdfWord* number = FindPdfWord(words, QStringLiteral("Номер"));
        const TPdfWord* name = FindPdfWord(words, QStringLiteral("Наименование"));
        const TPdfWord* value = FindPdfWord(words, QStringLiteral("Значение"));
        ASSERT_TRUE(number && name && value) << "the titles on every page";
        EXPECT_TRUE(FindPdfWord(words, QStringLiteral("Панели")));
        // The titles stand where the grid places its columns in a panel.
        EXPECT_NEAR(name->XMin - number->XMin, namePlace.Left * pt, 0.5);
        EXPECT_NEAR(value->XMin - number->XMin, valPlace.Left * pt, 0.5);
        EXPECT_NEAR(value->YMin - number->YMin, valPlace.Top * pt, 0.5);
        EXPECT_NEAR(name->YMin, number->YMin, 0.5);
        double lastY = number->YMin;
        for (const TPdfWord& w : words) {
            if (!w.Text.startsWith(QStringLiteral("Имя"))) continue;
            const int r = w.Text.mid(3).toInt();
            seen.push_back(r);
            const TPdfWord* id = FindPdfWord(words, QString::number(r));
            const TPdfWord* val = FindPdfWord(words, QStringLiteral("Знач%1").arg(r));
            ASSERT_TRUE(id && val) << r << ": a record's panel is whole on its page";
            EXPECT_NEAR(w.YMin, id->YMin, 0.5);
            EXPECT_NEAR(val->XMin - w.XMin, (valPlace.Left - namePlace.Left) * pt, 0.5);
            EXPECT_NEAR(val->YMin - w.YMin, valPlace.Top * pt, 0.5);
            // Record below record, a panel apart.
            EXPECT_NEAR(w.YMin - lastY, panelHeight * pt, 0.6);
            lastY = w.YMin;
        }
    }
    std::vector<int> all(records);
    for (int r = 0; r < records; ++r) all[r] = r + 1;
    EXPECT_EQ(seen, all) << "each record once, in order, across the pages";
}

TEST(PrintDBGridOutput, PreviewOfPageTwoAtPageWidth) {
    TRussianProfile russian;
    TFixedNow now;
    auto* data = new TMemDataSet(nullptr);
    data->FieldDefs()->Add("n", ftInteger);
    data->FieldDefs()->Add("rx", ftFloat);
    data->FieldDefs()->Add("d", ftWideString, 20);
    data->Open();
    for (int r = 1; r <= 75; ++r) {
        data->Append();
        data->FieldByName("n")->SetAsInteger(r);
        data->FieldByName("rx")->SetAsFloat(100.0 + r / 1000.0);
        data->FieldByName("d")->SetAsString(QStringLiteral("12.12.2026"));
        data->Post();
    }
    data->First();
    auto* form = new TForm(nullptr);
    TDBGridLx* grid = GridOver(data, form);
    grid->SetFooterRowCount(1);
    grid->SetUseMultiTitle(true);
    const char16_t* titles[] = {u"№", u"Измерение|Rx, Ом", u"Измерение|Дата"};
    const char* fields[] = {"n", "rx", "d"};
    const int widths[] = {50, 150, 120};
    for (int i = 0; i < 3; ++i) {
        TColumnLx* c = grid->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(fields[i]));
        c->Title()->SetCaption(String::fromUtf16(titles[i]));
        c->SetWidth(widths[i]);
    }
    grid->Columns()->GetColumn(0)->Footer()->SetValueType(fvtCount);
    grid->Columns()->GetColumn(1)->Footer()->SetValueType(fvtSum);
    TPrintDBGridLx g(nullptr);
    g.SetDBGridLx(grid);
    g.SetOptions(TPrintDBGridLxOptions{pghColored});
    g.Title()->SetText(QStringLiteral("Архив измерений"));
    PreviewPageTwoAtPageWidth(g, QStringLiteral("Протоколы компарирования"), QStringLiteral("preview_grid_page2"));
    delete form;
    delete data;
}

namespace {

// A text engine of fixed metrics that wraps at spaces what does not fit its
// rectangle when asked to, and notes where each text is drawn.
class TWrappingTextEngine : public TFixedMetricsEngine {
public:
    std::map<String, TRect> Placed;
    std::vector<std::pair<String, TRect>> Drawn;  // every text drawn, in order
    int WriteText(TCanvas* ACanvas, const TRect& ARect, bool, int HorzInset, int VertInset, const String& Text,
                  TAlignment, TTextLayout, bool WordWrap, bool, int, int, bool MeasureOnly, bool, bool) override {
        QStringList lines = Text.split(QLatin1Char('\n'));
        if (WordWrap && static_cast<int>(Text.size()) * Char > ARect.Width() - 2 * HorzInset)
            lines = Text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (MeasureOnly) return Text.isEmpty() ? 2 * VertInset : static_cast<int>(lines.size()) * Line + 2 * VertInset;
        Placed[Text] = ARect;
        Drawn.emplace_back(Text, ARect);
        int y = ARect.Top + VertInset;
        for (const QString& l : lines) {
            ACanvas->TextOut(ARect.Left + HorzInset, y, l);
            y += Line;
        }
        return 0;
    }
};

}  // namespace

// Rows that grow to hold their wrapped texts: the footer row under them
// grows to hold its total, summed over every record above it. Its total
// "Итого: 370370367,75" needs two lines in the narrow column (the total
// of no record yet, "Итого: 0,00", would fit one), and both show.
TEST_F(PrintDBGrid, AStretchedFooterRowHoldsTheWholeTotalOfTheRowsAboveIt) {
    TRussianProfile russian;
    Make(3, 1);
    for (Data->First(); !Data->Eof(); Data->Next()) {
        Data->Edit();
        Data->FieldByName("val")->SetAsFloat(123456789.25);
        Data->Post();
    }
    Data->First();
    TWrappingTextEngine engine;
    G.SetTextEngine(&engine);
    Col(0)->SetFieldName(QStringLiteral("val"));
    Col(0)->SetWidth(25);
    Grid->SetFooterRowCount(1);
    Col(0)->Footer()->SetValueType(fvtSum);
    Col(0)->Footer()->SetDisplayFormat(QStringLiteral("\"Итого: \"0.00"));
    G.SetOptions(TPrintDBGridLxOptions{pghRowAutoStretch});
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    const String total = QStringLiteral("Итого: 370370367,75");
    ASSERT_EQ(engine.Placed.count(total), 1u) << "the footer prints the sum of the three records";
    ASSERT_EQ(engine.Placed.count(QStringLiteral("123456789,25")), 1u);
    EXPECT_LT(engine.Placed[QStringLiteral("123456789,25")].Height(), 2 * engine.Line) << "one line a record";
    EXPECT_GE(engine.Placed[total].Height(), 2 * engine.Line) << "room for both lines of the total";
}

// However the job goes, each printed record counts once in the footer's
// total, and the stretched footer row holds both lines of it: records in
// one block; a block that does not fit below the text before the grid and
// is measured again on the next page; the pages counted first; columns on
// two pages side by side, a total on each; several blocks; records printed
// as panels.
TEST_F(PrintDBGrid, EveryPrintedRecordCountsOnceInTheFooterTotals) {
    const struct {
        const char* Name;
        int Records, Cols, BeforeLines;
        bool CountPages, Panels;
        int Pages;
        const char* Total;
        int Footers;  // footers drawn with the total
    } cases[] = {
        {"one block", 3, 1, 0, false, false, 1, "Итого: 370370367,75", 1},
        {"measured again below the text", 3, 1, 115, false, false, 2, "Итого: 370370367,75", 1},
        {"pages counted first", 3, 1, 0, true, false, 1, "Итого: 370370367,75", 1},
        {"columns side by side", 3, 5, 0, false, false, 2, "Итого: 370370367,75", 2},
        {"several blocks", 100, 1, 0, true, false, 2, "Итого: 12345678925,00", 1},
        {"panels", 3, 1, 0, false, true, 1, "Итого: 370370367,75", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        TRussianProfile russian;
        Make(c.Records, c.Cols);
        for (Data->First(); !Data->Eof(); Data->Next()) {
            Data->Edit();
            Data->FieldByName("val")->SetAsFloat(123456789.25);
            Data->Post();
        }
        Data->First();
        TWrappingTextEngine engine;
        G.SetTextEngine(&engine);
        Grid->SetFooterRowCount(1);
        // The first column, and with columns side by side the last one on
        // the second page, sum the records.
        for (int i : {0, c.Cols - 1}) {
            Col(i)->SetFieldName(QStringLiteral("val"));
            Col(i)->SetWidth(25);
            Col(i)->Footer()->SetValueType(fvtSum);
            Col(i)->Footer()->SetDisplayFormat(QStringLiteral("\"Итого: \"0.00"));
        }
        if (c.Panels) Grid->RowPanel()->SetActive(true);
        QStringList lines;
        for (int i = 1; i <= c.BeforeLines; ++i) lines << QStringLiteral("Абзац %1").arg(i);
        G.BeforeGridText()->SetText(lines.join(QLatin1Char('\n')));
        G.PageHeader()->CenterText()->SetText(c.CountPages ? QStringLiteral("&[Page] из &[Pages]") : String());
        G.SetOptions(TPrintDBGridLxOptions{pghRowAutoStretch});
        G.PrintTo(&P);
        G.SetTextEngine(&Engine);
        EXPECT_EQ(P.RecordedCount(), c.Pages);
        std::vector<std::string> totals;
        for (const auto& [text, rect] : engine.Drawn)
            if (text.startsWith(QStringLiteral("Итого"))) {
                totals.push_back(text.toStdString());
                if (!c.Panels) EXPECT_GE(rect.Height(), 2 * engine.Line) << "room for both lines of the total";
            }
        EXPECT_EQ(totals, std::vector<std::string>(static_cast<std::size_t>(c.Footers), c.Total));
    }
}
