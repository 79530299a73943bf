// Printing a grid that groups its records: the group rows and the records
// of open groups in the grid's order (a closed group prints as its one row),
// the indent of the levels, the level's font and colour, footer totals of
// the printed records, a PDF and a picture of the preview.
#include "tests/gridext_print/GridPrintFixture.h"
#include "tests/gridext_print/PdfTools.h"

#include "grid/DBGridLx.h"
#include "grid/DBGridLxGroups.h"
#include "gridcore/DBGridLxGrouping.h"
#include "gridext/PrntsLx.h"
#include "gridext/PrvFrmLx.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The fixed metrics, with every drawn text kept with where it starts and
// the canvas font it was drawn in.
class TPlacedTextEngine : public TFixedMetricsEngine {
public:
    struct TPlaced {
        String Text;
        int Left = 0, Top = 0;
        String FontName;
        bool Bold = false;
    };
    std::vector<TPlaced> Drawn;
    int WriteText(TCanvas* ACanvas, const TRect& ARect, bool FillRect, int HorzInset, int VertInset,
                  const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis,
                  int LeftMargin, int RightMargin, bool MeasureOnly, bool RightToLeftAlignment,
                  bool RightToLeftReading) override {
        if (!MeasureOnly)
            Drawn.push_back({Text, ARect.Left + HorzInset + LeftMargin, ARect.Top + VertInset, ACanvas->Font()->Name(),
                             ACanvas->Font()->Style().Contains(fsBold)});
        return TFixedMetricsEngine::WriteText(ACanvas, ARect, FillRect, HorzInset, VertInset, Text, Alignment, Layout,
                                              WordWrap, EndEllipsis, LeftMargin, RightMargin, MeasureOnly,
                                              RightToLeftAlignment, RightToLeftReading);
    }
    const TPlaced* Find(const String& Text) const {
        for (const TPlaced& p : Drawn)
            if (p.Text == Text) return &p;
        return nullptr;
    }
};

struct TRec {
    const char* Name;
    const char* City;
    const char* Kind;
    double Val;
};

// Eight samples by city and kind, on a form; grouped by both with every
// group open but Омск, the grid shows 13 rows:
//   Город: Казань (2) / Вид: А (1) / r6 / Вид: Б (1) / r7 / Город: Омск (2)
//   Город: Тула (2) / Вид: А (3) / r1 / r5 / r8 / Вид: Б (1) / r3
// (group texts in one script: the recorded pages keep them in one piece)
// On the fixed 600-dpi sheet (scale 6.25, text inset 12) a column of 200
// screen pixels is 1256 wide, the first one with the two levels' indent
// (36) 1481; with the grid's RowHeight at 160 every row is 1000 high and
// five go on a page below the titles (74).
class PrintGroupedGrid : public ::testing::Test {
protected:
    void SetUp() override { Make(); }
    void Make(const std::vector<TRec>& Recs = Standard()) {
        Table = new TMemTableLx(nullptr);
        Table->FieldDefs()->Add("name", ftWideString, 20);
        Table->FieldDefs()->Add("city", ftWideString, 20);
        Table->FieldDefs()->Add("kind", ftWideString, 20);
        Table->FieldDefs()->Add("val", ftFloat);
        Table->Open();
        for (const TRec& r : Recs) {
            Table->Append();
            Table->FieldByName("name")->SetAsString(QString::fromUtf8(r.Name));
            Table->FieldByName("city")->SetAsString(QString::fromUtf8(r.City));
            Table->FieldByName("kind")->SetAsString(QString::fromUtf8(r.Kind));
            Table->FieldByName("val")->SetAsFloat(r.Val);
            Table->Post();
        }
        Table->First();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 700, 400);
        auto* source = new TDataSource(Form);
        source->SetDataSet(Table);
        Grid = new TDBGridLx(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 680, 380);
        Grid->SetDataSource(source);
        const char16_t* captions[] = {u"Образец", u"Город", u"Вид"};
        const char* fields[] = {"name", "city", "kind"};
        for (int i = 0; i < 3; ++i) {
            TColumnLx* c = Grid->Columns()->Add();
            c->SetFieldName(QString::fromLatin1(fields[i]));
            c->Title()->SetCaption(String::fromUtf16(captions[i]));
            c->SetWidth(200);
        }
        Form->Show();
        TestHooks::ProcessEvents();
        G.SetDBGridLx(Grid);
        G.SetTextEngine(&Engine);
    }
    static std::vector<TRec> Standard() {
        return {{"r1", "Тула", "А", 1},   {"r2", "Омск", "Б", 2},   {"r3", "Тула", "Б", 3},
                {"r4", "Омск", "А", 4},   {"r5", "Тула", "А", 5},   {"r6", "Казань", "А", 6},
                {"r7", "Казань", "Б", 7}, {"r8", "Тула", "А", 8}};
    }
    // Groups by city and kind, opens every group and closes the city
    // whose text starts with Closed.
    void Group(const char* Closed = "Город: Омск") {
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn(QStringLiteral("city")));
        Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn(QStringLiteral("kind")));
        Grid->DataGrouping()->SetActive(true);
        TGridGroupDataTreeLx* tree = Grid->DataGrouping()->GroupDataTree();
        tree->ExpandLevel(1);
        tree->ExpandLevel(2);
        for (int i = 0; i < Grid->ShownRowCount(); ++i) {
            TGroupDataTreeNodeLx* n = Grid->GroupNodeAtDataRow(i);
            if (n->Level() == 1 && Grid->GroupRowText(n).startsWith(QString::fromUtf8(Closed))) n->SetExpanded(false);
        }
        TestHooks::ProcessEvents();
        ASSERT_TRUE(Grid->IsGroupingWorks());
    }
    TGridDataGroupLevelLx* Level(int Index) { return Grid->DataGrouping()->GetActiveGroupLevels(Index); }
    void TearDown() override {
        G.SetDBGridLx(nullptr);
        delete Form;
        delete Table;
        Form = nullptr;
        Table = nullptr;
        TestHooks::ProcessEvents();
    }
    // The group texts and sample names of a page, in printing order.
    std::vector<String> Shown(int Page) {
        std::vector<String> out;
        const TRecordedPage* p = P.Page(Page);
        if (!p) return out;
        static const QRegularExpression re(QStringLiteral("^(r\\d+|(Город|Вид): .*)$"));
        for (const String& t : p->Texts())
            if (re.match(t).hasMatch()) out.push_back(t);
        return out;
    }
    bool Has(int Page, const String& Text) {
        const std::vector<String> all = P.Page(Page)->Texts();
        return std::find(all.begin(), all.end(), Text) != all.end();
    }
    // A page drawn at a tenth of its size.
    QImage Picture(int Page) { return PagePicture(P, Page); }

    TPlacedTextEngine Engine;
    TFixedPreview P;
    TPrintDBGridLx G{nullptr};
    TMemTableLx* Table = nullptr;
    TForm* Form = nullptr;
    TDBGridLx* Grid = nullptr;
};

using Texts = std::vector<String>;

}  // namespace

TEST_F(PrintGroupedGrid, RowsFollowTheTreeAndAClosedGroupIsOneRow) {
    Group();
    ASSERT_EQ(Grid->ShownRowCount(), 13);
    Grid->SetRowHeight(160);
    Grid->SetFooterRowCount(1);
    Grid->Columns()->GetColumn(0)->Footer()->SetValueType(fvtCount);
    // Narrower columns make room for the values on the page.
    Grid->Columns()->GetColumn(1)->SetWidth(150);
    Grid->Columns()->GetColumn(2)->SetWidth(150);
    TColumnLx* val = Grid->Columns()->Add();
    val->SetFieldName(QStringLiteral("val"));
    val->SetWidth(60);
    val->Footer()->SetValueType(fvtSum);
    G.PageHeader()->CenterText()->SetText(QStringLiteral("Страница &[Page] из &[Pages]"));
    const int before = Table->RecNo();
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 3);
    EXPECT_EQ(Shown(1), (Texts{"Город: Казань (2)", "Вид: А (1)", "r6", "Вид: Б (1)", "r7"}));
    EXPECT_EQ(Shown(2), (Texts{"Город: Омск (2)", "Город: Тула (2)", "Вид: А (3)", "r1", "r5"}));
    EXPECT_EQ(Shown(3), (Texts{"r8", "Вид: Б (1)", "r3"}));
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(Has(page, QStringLiteral("Страница %1 из 3").arg(page)));
        EXPECT_TRUE(Has(page, QStringLiteral("Образец")));
    }
    // The totals count the printed samples: not those of the closed group.
    EXPECT_TRUE(Has(3, QStringLiteral("6")));
    EXPECT_TRUE(Has(3, QStringLiteral("30")));  // 6 + 7 + 1 + 5 + 8 + 3
    // The grid reads its rows in place again and the table is where it was.
    EXPECT_EQ(Table->RecNo(), before);
    EXPECT_EQ(Table->CurrentViewRecNo(), before - 1);
    EXPECT_EQ(Table->FieldByName("name")->AsString(), QStringLiteral("r%1").arg(before));
    EXPECT_FALSE(Table->ControlsDisabled());

    // Closed groups only: one row each.
    for (int i = 0; i < Grid->ShownRowCount(); ++i) Grid->GroupNodeAtDataRow(i)->SetExpanded(false);
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    EXPECT_EQ(Shown(1), (Texts{"Город: Казань (2)", "Город: Омск (2)", "Город: Тула (2)"}));
    EXPECT_TRUE(Has(1, QStringLiteral("0")));
}

TEST_F(PrintGroupedGrid, IndentOfTheLevelsAndTheLevelsFont) {
    Group();
    Level(1)->Font()->SetStyle(TFontStyles{fsBold});
    G.SetPrintFontName(QStringLiteral("Courier"));
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    const int x0 = 372, insetX = 12;
    // A group row's text starts after its level's indent and its expand
    // sign, 18 screen pixels each (112 printed); a sample's first cell after
    // the indent of both levels (Trunc(36 x 6.25)).
    const struct {
        const char* Text;
        int Left;
        bool Bold;
    } cases[] = {
        {"Город: Казань (2)", x0 + 112 + insetX, false},
        {"Вид: А (1)", x0 + 225 + insetX, true},
        {"r6", x0 + 225 + insetX, false},
        {"Казань", x0 + 1481 + insetX, false},  // the next column as wide as on screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto* t = Engine.Find(QString::fromUtf8(c.Text));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Left, c.Left);
        EXPECT_EQ(t->Bold, c.Bold);
        // Group rows keep the font their level gives; cells take the print font.
        EXPECT_EQ(t->FontName == QStringLiteral("Courier"), !QString::fromUtf8(c.Text).contains(QLatin1Char(':')));
    }
    // The titles stand over the wider first column.
    EXPECT_EQ(Engine.Find(QStringLiteral("Город"))->Left, x0 + 1481 + insetX);

    // Optimal widths: the first column as wide as its indent and widest
    // sample name ("r6": 20 and the insets); group texts span the columns.
    G.SetOptions(TPrintDBGridLxOptions{pghOptimalColWidths});
    Engine.Drawn.clear();
    G.PrintTo(&P);
    EXPECT_EQ(Engine.Find(QStringLiteral("r6"))->Left, x0 + 225 + insetX);
    EXPECT_EQ(Engine.Find(QStringLiteral("Казань"))->Left, x0 + 225 + 20 + 2 * insetX + insetX);
}

TEST_F(PrintGroupedGrid, LevelColoursOnlyWhenColoured) {
    Group();
    Grid->SetRowHeight(160);
    Level(0)->SetColor(clYellow);
    Level(1)->SetColor(clAqua);
    // At a tenth of the page: rows of 100 from 44.6 down, the first column
    // from 37.2, its indent cells 11 wide each.
    const struct {
        int X, Y;
        QColor Coloured;
    } points[] = {
        {200, 95, Qt::yellow},   // Казань's text
        {42, 195, Qt::yellow},   // beside А (1): the cell of Казань
        {200, 195, Qt::cyan},    // А (1)'s text
        {42, 295, Qt::yellow},   // r6's indent: Казань
        {54, 295, Qt::cyan},     // and А (1)
        {200, 295, Qt::white},   // r6 itself
    };
    G.PrintTo(&P);
    QImage plain = Picture(1);
    G.SetOptions(TPrintDBGridLxOptions{pghColored});
    G.PrintTo(&P);
    QImage coloured = Picture(1);
    // Right to left the indent is at the right (mirrored inside the area).
    SetSysLocaleMiddleEast(true);
    Grid->SetBiDiMode(bdRightToLeft);
    G.PrintTo(&P);
    SetSysLocaleMiddleEast(false);
    QImage mirrored = Picture(1);
    for (const auto& p : points) {
        SCOPED_TRACE(p.Y);
        EXPECT_EQ(plain.pixelColor(p.X, p.Y), QColor(Qt::white));
        EXPECT_EQ(coloured.pixelColor(p.X, p.Y), p.Coloured);
        EXPECT_EQ(mirrored.pixelColor(480 - p.X, p.Y), p.Coloured);
    }
}

TEST_F(PrintGroupedGrid, AGroupRowGoesOnOverColumnPages) {
    Group();
    for (int i = 0; i < 3; ++i) Grid->Columns()->GetColumn(i)->SetWidth(400);
    G.PrintTo(&P);
    // Three columns of 2506 (the first 2731) need three pages across; the
    // group texts are short: they are on the first page across only, the
    // rows go on over all three.
    ASSERT_EQ(P.RecordedCount(), 3);
    EXPECT_EQ(Shown(1).size(), 13u);
    EXPECT_TRUE(Shown(2).empty());
    EXPECT_TRUE(Has(2, QStringLiteral("Казань")) && Has(3, QStringLiteral("А")));
    // A group text longer than the first column goes on on the next page,
    // from where it is cut.
    Grid->OnDataGroupGetRowText = [](TCustomDBGridLx*, TGroupDataTreeNodeLx* Node, String& Text) {
        if (Node->Level() == 1) Text = String(300, QLatin1Char('x'));  // 3000 wide
    };
    Engine.Drawn.clear();
    G.PrintTo(&P);
    int onSecond = 0;
    for (const auto& t : Engine.Drawn)
        if (t.Text == String(300, QLatin1Char('x')) && t.Left != 372 + 112 + 12) {
            ++onSecond;
            EXPECT_EQ(t.Left, 372 + 112 + 12 - 2731);
        }
    EXPECT_EQ(onSecond, 3) << "the three cities on the second page across, none on the third";
}

TEST_F(PrintGroupedGrid, WithoutGroupingWorkingTheRecordsPrintPlain) {
    // Levels without grouping on, and grouping on an empty table.
    Grid->DataGrouping()->AddLevel(Grid->FindFieldColumn(QStringLiteral("city")));
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 1);
    EXPECT_EQ(Shown(1), (Texts{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}));
    EXPECT_EQ(Engine.Find(QStringLiteral("r1"))->Left, 372 + 12);
    TearDown();
    Make({});
    Group();
    G.PrintTo(&P);
    EXPECT_EQ(P.RecordedCount(), 1);
    EXPECT_TRUE(Shown(1).empty());
    EXPECT_TRUE(Has(1, QStringLiteral("Образец")));
}

TEST_F(PrintGroupedGrid, AFailingPrintLetsTheRowItReadGo) {
    Group();
    Table->MoveBy(3);
    int calls = 0;
    auto fail = [&](int At) {
        if (++calls == At) throw Exception(QStringLiteral("Сбой"));
    };
    // A group text that fails while the rows are measured, and a cell
    // that fails while the optimal widths are measured.
    for (bool optimal : {false, true}) {
        SCOPED_TRACE(optimal);
        calls = 0;
        Grid->OnDataGroupGetRowText = [&](TCustomDBGridLx*, TGroupDataTreeNodeLx*, String&) {
            if (!optimal) fail(4);
        };
        Grid->Columns()->GetColumn(1)->OnGetCellParams = [&](TObject*, bool, TColCellParamsLx*) {
            if (optimal) fail(2);
        };
        G.SetOptions(optimal ? TPrintDBGridLxOptions{pghOptimalColWidths} : TPrintDBGridLxOptions());
        EXPECT_THROW(G.PrintTo(&P), Exception);
        EXPECT_GE(calls, 2);
        EXPECT_FALSE(P.Printing());
        // The fields show the current record again, not a row of the tree.
        EXPECT_EQ(Table->CurrentViewRecNo(), 3);
        EXPECT_EQ(Table->FieldByName("name")->AsString(), QStringLiteral("r4"));
        EXPECT_FALSE(Table->ControlsDisabled());
    }
}

// ---------------------------------------------------------------- real output

TEST_F(PrintGroupedGrid, APdfWithTheGroupsOnTheirPages) {
    TRussianProfile russian;
    TFixedNow now;
    TearDown();
    Make({{"r1", "Тула", "А", 1}, {"r3", "Тула", "Б", 3}, {"r4", "Омск", "А", 4}});
    Group();
    G.SetTextEngine(nullptr);
    Grid->SetRowHeight(400);  // 2500 printed: two rows a page on A4
    G.PageHeader()->CenterText()->SetText(QStringLiteral("Страница &[Page] из &[Pages]"));
    TPdfPrinter pdf;
    G.Print();
    if (!SnapshotFolder().isEmpty())
        QFile::copy(pdf.File, SnapshotFolder() + QStringLiteral("/grid_groups_print.pdf"));
    ASSERT_EQ(PdfPageCount(pdf.File), 3);
    const char* onPage[][2] = {{"Город: Омск (1)", "Город: Тула (2)"}, {"Вид: А (1)", "r1"}, {"Вид: Б (1)", "r3"}};
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfPageText(pdf.File, page);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из 3").arg(page)));
        for (int other = 1; other <= 3; ++other)
            for (const char* t : onPage[other - 1])
                EXPECT_EQ(text.contains(QString::fromUtf8(t)), other == page) << t;
        EXPECT_FALSE(text.contains(QStringLiteral("r4"))) << "in the closed group";
    }
}

TEST_F(PrintGroupedGrid, PreviewOfPageTwoAtPageWidth) {
    TRussianProfile russian;
    TFixedNow now;
    TearDown();
    std::vector<TRec> recs;
    const char* cities[] = {"Тула", "Омск", "Казань", "Пермь"};
    for (int i = 1; i <= 120; ++i)
        recs.push_back({nullptr, cities[i % 4], i % 3 == 0 ? "эталон" : "образец", 100.0 + i / 1000.0});
    std::vector<std::string> names;
    for (int i = 1; i <= 120; ++i) names.push_back("R-" + std::to_string(i));
    for (int i = 0; i < 120; ++i) recs[static_cast<std::size_t>(i)].Name = names[static_cast<std::size_t>(i)].c_str();
    Make(recs);
    const int widths[] = {90, 110, 100};
    for (int i = 0; i < 3; ++i) Grid->Columns()->GetColumn(i)->SetWidth(widths[i]);
    Group("Город: Омск");
    G.SetTextEngine(nullptr);
    Level(0)->SetColor(TColor(0xE0F0FF));
    Level(1)->SetColor(TColor(0xF0FFE8));
    Level(1)->Font()->SetStyle(TFontStyles{fsItalic});
    Grid->SetFooterRowCount(1);
    Grid->Columns()->GetColumn(0)->Footer()->SetValueType(fvtCount);
    TColumnLx* val = Grid->Columns()->Add();
    val->SetFieldName(QStringLiteral("val"));
    val->Title()->SetCaption(QStringLiteral("Rx, Ом"));
    val->SetWidth(100);
    val->Footer()->SetValueType(fvtSum);
    G.SetOptions(TPrintDBGridLxOptions{pghColored});
    G.Title()->SetText(QStringLiteral("Образцы"));
    PreviewPageTwoAtPageWidth(G, QStringLiteral("Образцы по городам"), QStringLiteral("preview_grouped_page2"));
    // Page 2 goes on with group rows of the second level.
    EXPECT_TRUE(PageText(*GlobalPrinterPreview(), 2).contains(QStringLiteral("Вид: ")));
}
