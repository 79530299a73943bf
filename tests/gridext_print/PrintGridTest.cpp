// Grid printing without the grid: settings and their streaming, page
// geometry, header and footer macros, the order of a print job with its
// counting pass, rich texts flowing across pages, and a PDF.
#include "tests/gridext_print/GridPrintFixture.h"
#include "tests/gridext_print/PdfTools.h"

#include "grid/DBGridLx.h"
#include "gridext/PrntsLx.h"
#include "platform/ui/Forms.h"
#include "platform/core/Clock.h"
#include "platform/core/Filer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextCursor>

namespace {

// Expected margins go through Currency too, so they round to four decimals just as the stored ones
// do and can be compared exactly.
Currency Cur(double v) { return Currency::FromDouble(v); }

// Shared set-up of the job tests. Each test starts with a one-line header and a one-line footer,
// 80 high each, so the page arithmetic below depends on these texts. Members are destroyed in
// reverse order, so Engine, declared ahead of the TFakeGridPrint that is given its address,
// outlives it.
class GridPrintJob : public ::testing::Test {
protected:
    GridPrintJob() {
        G.SetTextEngine(&Engine);
        // The exact spelling &[Pages] makes a job run its counting pass. A test that needs no such
        // pass has to replace or clear this text.
        G.PageHeader()->CenterText()->SetText(QStringLiteral("Страница &[Page] из &[Pages]"));
        G.PageFooter()->LeftText()->SetText(QStringLiteral("&[Date]"));
    }
    TRussianProfile Russian;
    TFixedNow Now;
    TFixedMetricsEngine Engine;
    TFakeGridPrint G;
    TFixedPreview P;
};

}  // namespace

// ---------------------------------------------------------------- settings

TEST(PrintGridSettings, UnitsConvertTheMarginsBothWays) {
    TPrintDBGridLx g(nullptr);
    EXPECT_EQ(g.Units(), MM);
    g.Page()->SetLeftMargin(Cur(2.5));
    // The change of units divides each margin by 2.54: the default top of 2.0 gives 0.7874, and
    // 2.5 gives 0.98425 before rounding.
    g.SetUnits(Inches);
    EXPECT_EQ(g.Page()->TopMargin(), Cur(0.7874));
    EXPECT_EQ(g.Page()->LeftMargin(), Cur(0.9842));  // 0.98425, the half to even
    g.SetUnits(MM);
    EXPECT_EQ(g.Page()->TopMargin(), Cur(2.0));  // 1.999996 at four decimals
    // The round trip is not lossless, because the rounded inch value is what gets multiplied:
    // 0.9842 * 2.54 = 2.499868, stored as 2.4999.
    EXPECT_EQ(g.Page()->LeftMargin(), Cur(2.4999));

    // Streamed margins are already numbers in the streamed units. Converting them when Units
    // arrives would change them a second time, so the 2.0 has to survive this change untouched.
    g.BeginLoad();
    g.SetUnits(Inches);
    g.Loaded();
    EXPECT_EQ(g.Page()->TopMargin(), Cur(2.0)) << "no conversion while loading";
}

TEST(PrintGridSettings, StreamsMarginsUnitsAndFormattedTexts) {
    TPrintDBGridLx g(nullptr);
    g.Page()->SetBottomMargin(Cur(2.5));
    g.SetUnits(Inches);  // top becomes 0.7874, bottom 0.9842
    // Set after the change of units so that it stays 2.0. The default is compared as a bare
    // number, so 2.0 inches counts as the default and is left out of the stream, and the reader
    // ends at 2.0 again because loading converts nothing.
    g.Page()->SetTopMargin(Cur(2.0));
    auto* before = static_cast<TRichEditStrings*>(g.BeforeGridText());
    before->SetText(QStringLiteral("Протокол №&\nвторая строка"));
    QTextCursor c(before->Document());
    c.setPosition(0);
    // Positions 0 to 8 select the eight letters of the first word, leaving the rest of the line in
    // the normal weight. The document then has a format boundary that must survive streaming.
    c.setPosition(8, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);

    TMemoryStream s;
    WritePersistent(&s, &g);
    const QByteArray bytes = s.ToByteArray();
    // Property names stand readable in the binary stream, so searching the raw bytes shows what
    // was written without parsing it.
    EXPECT_TRUE(bytes.contains("BeforeGridText_Data"));
    EXPECT_FALSE(bytes.contains("AfterGridText_Data")) << "an empty text is not written";
    EXPECT_FALSE(bytes.contains("TopMargin")) << "2.0 is the default";
    EXPECT_TRUE(bytes.contains("BottomMargin"));

    TPrintDBGridLx r(nullptr);
    // Writing leaves the position at the end, and reading starts from the current position.
    s.SetPosition(0);
    ReadPersistent(&s, &r);
    EXPECT_EQ(r.Units(), Inches);
    EXPECT_EQ(r.Page()->TopMargin(), Cur(2.0));
    EXPECT_EQ(r.Page()->BottomMargin(), Cur(0.9842));
    auto* back = static_cast<TRichEditStrings*>(r.BeforeGridText());
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Get(0), QStringLiteral("Протокол №&"));
    EXPECT_EQ(back->Get(1), QStringLiteral("вторая строка"));
    const QTextBlock b = back->Document()->begin();
    // A fragment is a run of one format, so the first one ending after the eighth letter proves
    // that the bold stops where it was set.
    EXPECT_EQ(b.begin().fragment().text(), QStringLiteral("Протокол"));
    EXPECT_GE(b.begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

// The layout options, the print font, the grid title and the page header
// and footer are stored with the component and read back; what is left at
// its default is not written.
TEST(PrintGridSettings, StreamsOptionsTitleHeaderAndFooter) {
    TPrintDBGridLx plain(nullptr);
    TMemoryStream empty;
    WritePersistent(&empty, &plain);
    const QByteArray none = empty.ToByteArray();
    // This is a substring search, so the absence of "Font" or "Title" also rules out any longer
    // property name containing it.
    for (const char* name : {"Options", "PrintFontName", "Title", "LineType", "LeftText", "CenterText", "RightText", "Font"})
        EXPECT_FALSE(none.contains(name)) << name << " at its default is not written";

    TPrintDBGridLx g(nullptr);
    // Three options are set and two of the others are checked as absent after reading, so a reader
    // that switched everything on would fail too.
    g.SetOptions({pghFitGridToPageWidth, pghColored, pghOptimalColWidths});
    g.SetPrintFontName(QStringLiteral("Arial"));
    g.Title()->SetText(QStringLiteral("Протоколы\nза март"));
    g.PageHeader()->LeftText()->SetText(QStringLiteral("ООО «Вектор»"));
    g.PageHeader()->RightText()->SetText(QStringLiteral("&[Page] / &[Pages]"));
    g.PageHeader()->Font()->SetName(QStringLiteral("Tahoma"));
    g.PageHeader()->Font()->SetHeight(-11);
    g.PageHeader()->SetLineType(pcltDoubleLine);
    g.PageFooter()->CenterText()->SetText(QStringLiteral("&[Date]"));
    TMemoryStream s;
    WritePersistent(&s, &g);
    TPrintDBGridLx r(nullptr);
    s.SetPosition(0);
    ReadPersistent(&s, &r);
    EXPECT_TRUE(r.Options().Contains(pghFitGridToPageWidth));
    EXPECT_TRUE(r.Options().Contains(pghColored));
    EXPECT_TRUE(r.Options().Contains(pghOptimalColWidths));
    EXPECT_FALSE(r.Options().Contains(pghRowAutoStretch));
    EXPECT_FALSE(r.Options().Contains(pghFitingByColWidths));
    EXPECT_EQ(r.PrintFontName(), QStringLiteral("Arial"));
    ASSERT_EQ(r.Title()->Count(), 2);
    EXPECT_EQ(r.Title()->Get(1), QStringLiteral("за март"));
    // Compared with the source object and not with a literal, because Text() ends each line with a
    // newline that the assigned string did not have.
    EXPECT_EQ(r.PageHeader()->LeftText()->Text(), g.PageHeader()->LeftText()->Text());
    EXPECT_EQ(r.PageHeader()->RightText()->Text(), g.PageHeader()->RightText()->Text());
    EXPECT_EQ(r.PageHeader()->CenterText()->Count(), 0);
    EXPECT_EQ(r.PageHeader()->Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(r.PageHeader()->Font()->Height(), -11);
    EXPECT_EQ(r.PageHeader()->LineType(), pcltDoubleLine);
    EXPECT_EQ(r.PageFooter()->CenterText()->Text(), g.PageFooter()->CenterText()->Text());
    EXPECT_EQ(r.PageFooter()->LineType(), pcltNon);
    // The footer font was never touched, so it has to come back equal even though the header
    // beside it streamed a changed font.
    EXPECT_TRUE(r.PageFooter()->Font()->IsEqual(*g.PageFooter()->Font()));
}

// Copies all three texts, the font and the line type from one colontitle to another, then passes
// page parameters through SetPage. The expected texts end in a newline because Text() closes every
// line with one.
TEST(PrintGridSettings, ColontitleAndPageAssignCopyEverything) {
    TPageColontitle a, b;
    a.LeftText()->SetText(QStringLiteral("л"));
    a.CenterText()->SetText(QStringLiteral("ц"));
    a.RightText()->SetText(QStringLiteral("п"));
    a.Font()->SetName(QStringLiteral("Tahoma"));
    a.SetLineType(pcltDoubleLine);
    b.Assign(&a);
    EXPECT_EQ(b.LeftText()->Text(), QStringLiteral("л\n"));
    EXPECT_EQ(b.CenterText()->Text(), QStringLiteral("ц\n"));
    EXPECT_EQ(b.RightText()->Text(), QStringLiteral("п\n"));
    EXPECT_EQ(b.Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(b.LineType(), pcltDoubleLine);
    TPrintDBGridLx g(nullptr);
    TPageParams p;
    p.SetRightMargin(Cur(1.25));
    g.SetPage(&p);
    EXPECT_EQ(g.Page()->RightMargin(), Cur(1.25));
}

// The flat list alternates name and value, and is split into two parallel lists. An empty list or
// an odd count is refused, and before the first successful call the name list is null.
TEST(PrintGridSettings, SubstitutesComeInPairs) {
    TPrintDBGridLx g(nullptr);
    EXPECT_EQ(g.SubstitutesNames(), nullptr);
    EXPECT_THROW(g.SetSubstitutes({}), EInvalidArgument);
    EXPECT_THROW(g.SetSubstitutes({QStringLiteral("a")}), EInvalidArgument);
    g.SetSubstitutes({QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("2")});
    // A second call replaces the earlier pairs instead of adding to them, hence one name
    // afterwards and not three.
    g.SetSubstitutes({QStringLiteral("c"), QStringLiteral("3")});
    ASSERT_EQ(g.SubstitutesNames()->Count(), 1);
    EXPECT_EQ(g.SubstitutesNames()->Get(0), QStringLiteral("c"));
    EXPECT_EQ(g.SubstitutesValues()->Get(0), QStringLiteral("3"));
}

// The grid has no owner and is deleted by hand while the print component still refers to it. The
// reference must become null, or the next print would reach a deleted object.
TEST(PrintGridSettings, ForgetsAFreedGrid) {
    TPrintDBGridLx g(nullptr);
    auto* grid = new TDBGridLx(nullptr);
    g.SetDBGridLx(grid);
    EXPECT_EQ(g.DBGridLx(), grid);
    delete grid;
    EXPECT_EQ(g.DBGridLx(), nullptr);
}

// ---------------------------------------------------------------- geometry

TEST(PrintGeometry, AreaScalesInsetsAndLineWidth) {
    TFixedSheet p;
    TPageParams page;
    TPrintJobState s;
    CalcPageMetrics(s, &p, &page, MM, 96, 96, false);
    // A margin of 2.0 is 2 / 2.54 * 600 = 472 dots. Coordinates start 100 dots inside the sheet,
    // so the left edge is 472 - 100 = 372, while on the right and bottom the same 100 is added
    // back, giving 4428 and 6228.
    EXPECT_EQ(s.PrintArea, TRect(372, 372, 4800 - 472 + 100, 6600 - 472 + 100));
    // 600 printer dots to 96 screen pixels is 6.25 dots a pixel. The line width and the insets
    // below are one or two pixels at this scale, rounded.
    EXPECT_DOUBLE_EQ(s.HorzScale, 6.25);
    EXPECT_EQ(s.LineWidth, 6);
    EXPECT_EQ(s.HorzTextInset, 12);  // Round(12.5) to the even 12
    EXPECT_EQ(s.VertTextInset, 12);
    EXPECT_EQ(s.VertHalfInset, 6);
    // The last argument halves the vertical insets: 12.5 becomes 6.25, rounded to 6, and the half
    // inset of 6.25 becomes 3.125, rounded to 3.
    CalcPageMetrics(s, &p, &page, MM, 96, 96, true);
    EXPECT_EQ(s.VertTextInset, 6);
    EXPECT_EQ(s.VertHalfInset, 3);  // Round(3.125)

    page.SetLeftMargin(Cur(1.0));
    CalcPageMetrics(s, &p, &page, Inches, 96, 96, false);
    // In inches the margin is multiplied by the resolution directly, 1.0 * 600, and then loses the
    // same 100 dot offset.
    EXPECT_EQ(s.PrintArea.Left, 600 - 100);
}

// The scale may fall below 1: 72 / 96 = 0.75. Columns have to shrink with it, since holding the
// scale at 1 would make them wider on paper than on screen.
TEST(PrintGeometry, APrinterBelowScreenResolutionPrintsColumnsNoWider) {
    TFixedSheet p;
    p.Dpi = 72;
    TPageParams page;
    TPrintJobState s;
    CalcPageMetrics(s, &p, &page, MM, 96, 96, false);
    EXPECT_DOUBLE_EQ(s.HorzScale, 0.75);
    // A column of 99 screen pixels (1.04 in) stays 1.04 in on paper: 75 dots.
    EXPECT_EQ(PrintColumnWidth(99, s.HorzScale), 75);
    // The width is (screen + 1) * scale, rounded; the extra pixel counts even for a column of
    // width 0. For example (99 + 1) * 6.25 = 625, and (10 + 1) * 0.75 = 8.25 gives 8.
    const struct {
        int Screen;
        double Scale;
        int Printed;
    } cases[] = {{99, 6.25, 625}, {0, 6.25, PrintRound(6.25)}, {63, 1.0, 64}, {10, 0.75, 8}};
    for (const auto& c : cases) EXPECT_EQ(PrintColumnWidth(c.Screen, c.Scale), c.Printed) << c.Screen;
}

// Covers the two ways to deal with a wide grid: spreading its columns over several pages side by
// side, and shrinking them to one page.
TEST(PrintGeometry, HorizontalPagesAndFitting) {
    TPrintJobState s;
    s.PrintArea = TRect(0, 0, 1000, 1000);
    s.LineWidth = 6;
    // Ends holds the index of the last column on each page. With an area of 1000, two columns of
    // 400 fit and a third starts a new page, giving {1, 2}. No columns still give one page, whose
    // end is -1.
    const struct {
        std::vector<int> Widths;
        std::vector<int> Ends;
        std::vector<int> PageWidths;
    } cases[] = {
        {{}, {-1}, {}},
        {{400, 400}, {1}, {400, 400}},
        {{400, 400, 400}, {1, 2}, {400, 400, 400}},
        // A column wider than the area is alone on its page, cut at the width.
        {{300, 1500, 300}, {0, 1, 2}, {300, 1000, 300}},
        {{1500}, {0}, {1000}},
    };
    for (const auto& c : cases) {
        s.ColWidths = c.Widths;
        SplitHorizontalPages(s);
        EXPECT_EQ(s.PageEnds, c.Ends);
        EXPECT_EQ(s.PageColWidths, c.PageWidths);
    }

    std::vector<int> w{600, 600, 800};
    FitColumnWidths(w, 1000);
    EXPECT_EQ(w, (std::vector<int>{300, 300, 400}));
    // Each width rounded to the nearest pixel; the last column gives up
    // what the rounding took too much.
    std::vector<int> halves{500, 500, 1000};
    // The factor is 999 / 2000: 249.75 rounds to 250 twice and 499.5 to 500, 1000 in all. The last
    // column gives back the one pixel and ends at 499.
    FitColumnWidths(halves, 999);
    EXPECT_EQ(halves, (std::vector<int>{250, 250, 499}));
    std::vector<int> down{300, 300, 400};
    FitColumnWidths(down, 998);
    // The sum is 997, one less than the 998 available. Space lost by rounding down is not handed
    // out again; just an excess is corrected.
    EXPECT_EQ(down, (std::vector<int>{299, 299, 399})) << "299.4 and 399.2 round down";
    std::vector<int> narrow{100, 200};
    FitColumnWidths(narrow, 1000);
    EXPECT_EQ(narrow, (std::vector<int>{100, 200})) << "a narrower grid is not widened";
    std::vector<int> thirds{1, 1, 1};
    // Each width of 0.67 rounds up to 1, which makes 3 in a space of 2. The check is on the total
    // alone, so it does not fix which column gives way.
    FitColumnWidths(thirds, 2);
    EXPECT_LE(thirds[0] + thirds[1] + thirds[2], 2);
}

TEST(PrintGeometry, OptimalWidthNeedsOfTitlesAndTexts) {
    TFixedMetricsEngine e;  // 10 pixels a character
    TBitmap bmp(10, 10);
    // Need is ten pixels a character plus the inset of 12 on both sides. In a multi-level title
    // the part after the last bar is measured, "Rx" being 2 * 10 + 24; otherwise the bar is an
    // ordinary character and all 12 count.
    const struct {
        const char16_t* Caption;
        bool MultiLevel;
        int Need;
    } cases[] = {
        {u"Сопротивление", false, 130 + 24},
        {u"Измерение|Rx", true, 20 + 24},      // only the lowest level, no separator
        {u"Измерение|Rx", false, 120 + 24},
        {u"A|B|", true, 24},                   // an empty lowest level: the insets alone
        {u"", false, 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintTitleWidthNeed(&e, bmp.Canvas(), String::fromUtf16(c.Caption), c.MultiLevel, 12), c.Need);
    EXPECT_EQ(PrintTitleWidthNeed(&e, bmp.Canvas(), QString(), false, 0), 10);  // the least width
    EXPECT_EQ(PrintTitleWidthNeed(&e, bmp.Canvas(), QStringLiteral("Rx"), false, 0), 20);
    // A text of several lines needs the width of its longest line, here the second with 14
    // characters.
    EXPECT_EQ(PrintTextWidthNeed(&e, bmp.Canvas(), QStringLiteral("12,5\nдлинная строка"), 12), 140 + 24);
}

TEST(PrintGeometry, FitByScalingShrinksTheAreaUnits) {
    TBitmap bmp(10, 10);
    TPrintJobState s;
    s.Canvas = bmp.Canvas();
    s.PrintArea = TRect(100, 100, 1100, 2100);
    s.LineWidth = 6;
    // The grid width is the sum of the columns plus one line width: 997 + 997 + 6 = 2000.
    s.ColWidths = {997, 997};  // grid 2000 wide, area 1000: half size
    EXPECT_TRUE(ApplyFitToPageWidth(s));
    EXPECT_EQ(s.GridWidth, 2000);
    // Nothing is resized; the coordinate system is. Twice as many units cover the same paper, so
    // every edge of the area doubles, and columns keep their widths while printing at half size.
    EXPECT_EQ(s.PrintArea, TRect(200, 200, 2200, 4200));
    // Both axes have the same 2 to 1 ratio of window to viewport, so text and rows shrink in
    // proportion with the columns.
    EXPECT_EQ(s.Canvas->WindowExt(), TSize(2000, 2000));
    EXPECT_EQ(s.Canvas->ViewportExt(), TSize(1000, 1000));
    s.ColWidths = {500};
    // The first call rewrote the area, so it is set again before the second case. There the grid
    // is 500 + 6 wide, fits into 1000 and is not scaled.
    s.PrintArea = TRect(100, 100, 1100, 2100);
    EXPECT_FALSE(ApplyFitToPageWidth(s));
}

// ---------------------------------------------------------------- macros

TEST(PrintMacros, ReplaceMacroCasesAndEscapes) {
    // A doubled escape character protects the macro from replacement, but its name still takes the
    // spelling of the macro argument, so a lower-case page comes out as Page. With All false the
    // replacement stops after the first hit.
    const struct {
        const char16_t* Source;
        bool All, IgnoreCase;
        const char16_t* Expected;
    } cases[] = {
        {u"с. &[Page] из &[Page]", true, true, u"с. 7 из 7"},
        {u"с. &[page] из &[PAGE]", true, true, u"с. 7 из 7"},
        {u"с. &[page]", true, false, u"с. &[page]"},
        {u"&[Page] и &[Page]", false, true, u"7 и &[Page]"},
        {u"&&[page]", true, true, u"&&[Page]"},  // escaped: kept as in the table
        {u"&[Pag", true, true, u"&[Pag"},
        {u"", true, true, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceMacro(String::fromUtf16(c.Source), QStringLiteral("&[Page]"), QStringLiteral("7"),
                               QLatin1Char('&'), c.All, c.IgnoreCase),
                  String::fromUtf16(c.Expected))
            << String::fromUtf16(c.Source).toStdString();
}

TEST(PrintMacros, ExpandWithTheInjectedClock) {
    TRussianProfile russian;
    TFixedNow now;
    // The page total is kept between calls, while the current page is an argument of ExpandMacros.
    // It has to be set before expanding, and here gives the 12 in "3/12".
    SetMacroValues(12);
    // Unknown names and macros without a closing bracket stay in the text as typed, and letter
    // case does not matter.
    const struct {
        const char16_t* Text;
        const char16_t* Expected;
    } cases[] = {
        {u"&[Page]/&[Pages]", u"3/12"},
        {u"&[Date] &[ShortDate]", u"05.03.2026 05.03.2026"},
        {u"&[Time]", u"14:07:09"},
        {u"&[Unknown] &[page", u"&[Unknown] &[page"},
        {u"&[DATE]", u"05.03.2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandMacros(String::fromUtf16(c.Text), 3), String::fromUtf16(c.Expected));
    // The long date in the locale's own long form, the month declined after
    // the day as a Russian date is written.
    EXPECT_EQ(ExpandMacros(QStringLiteral("&[LongDate]"), 1), QStringLiteral("5 марта 2026 г."));
}

// ---------------------------------------------------------------- header and footer

TEST_F(GridPrintJob, HeaderHeightsWithRules) {
    // PrintColontitle is called directly here, outside PrintTo, so the test opens the document and
    // fills in the printer and canvas of the job state itself.
    P.BeginDoc();
    TPrintJobState s;
    s.Printer = &P;
    s.Canvas = P.Canvas();
    TRect r(0, 0, 4000, 0);
    G.PageHeader()->CenterText()->SetText(QStringLiteral("Заголовок"));
    // One line of text takes 50 + 30 = 80; a single rule adds 30 and a double one 50. A rule
    // without text still takes its 30. Clearing the text is not undone in the loop, so the rows
    // with text must come first.
    const struct {
        bool Text;
        TPageColontitleLineType Line;
        int Height;
    } cases[] = {{true, pcltNon, 80}, {true, pcltSingleLine, 110}, {true, pcltDoubleLine, 130},
                 {false, pcltSingleLine, 30}, {false, pcltNon, 0}};
    for (const auto& c : cases) {
        if (!c.Text) G.PageHeader()->CenterText()->Clear();
        G.PageHeader()->SetLineType(c.Line);
        EXPECT_EQ(G.PrintColontitle(s, r, true, true), c.Height);
    }
    G.PageFooter()->LeftText()->SetText(QStringLiteral("1\n2\n3"));
    EXPECT_EQ(G.PrintColontitle(s, r, false, true), 3 * 50 + 30) << "three lines grow the footer";
    P.EndDoc();
}

// ---------------------------------------------------------------- print jobs

TEST_F(GridPrintJob, RowsFlowOverPagesWithThePageCountKnownInAdvance) {
    // Area 5856 high less header and footer (80 each): 5 rows of 1000 a page.
    G.Rows = 12;
    int before = 0, after = 0;
    G.OnBeforePrint = [&](TObject*) { ++before; };
    G.OnAfterPrint = [&](TObject*) { ++after; };
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 3);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // The grid's state is saved and restored once for the whole job, and the counting pass does
    // not add a second save.
    EXPECT_EQ(G.Saves, 1);
    EXPECT_EQ(G.Restores, 1);
    EXPECT_EQ(G.Rewinds, 1) << "one counting pass";
    for (int page = 1; page <= 3; ++page) {
        const QString text = PageText(P, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из 3").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("05.03.2026")));
        // The first row of each page is 5 * page - 4: 1, 6 and 11. Page 3 holds the last two of
        // the 12 rows.
        EXPECT_TRUE(text.contains(QStringLiteral("Строка %1").arg(5 * page - 4)));
    }
    EXPECT_FALSE(PageText(P, 1).contains(QStringLiteral("Строка 6")));
    EXPECT_TRUE(PageText(P, 3).contains(QStringLiteral("Строка 12")));
    EXPECT_EQ(P.Title(), QStringLiteral("Табличная информация"));
    // What is left for rows and rich texts is the print area less 80 at the top for the header and
    // 80 at the bottom for the footer.
    EXPECT_EQ(G.Last.RichTextArea, TRect(372, 372 + 80, 4428, 6228 - 80));
}

// Expansion ignores letter case, but the lower-case spelling does not start the counting pass. The
// macro is therefore still replaced, by a total of 1, although the job has three pages.
TEST_F(GridPrintJob, LowerCasePagesMacroRunsNoCountingPass) {
    G.PageHeader()->CenterText()->SetText(QStringLiteral("Страница &[Page] из &[pages]"));
    G.Rows = 12;
    G.PrintTo(&P);
    EXPECT_EQ(G.Rewinds, 0);
    EXPECT_TRUE(PageText(P, 2).contains(QStringLiteral("Страница 2 из 1")));
}

// The readiness check comes before everything else: no document is opened and neither event is
// raised, so handlers need not expect an after-print without a before-print.
TEST_F(GridPrintJob, NothingHappensWithoutAGridReady) {
    G.Ready = false;
    int events = 0;
    G.OnBeforePrint = G.OnAfterPrint = [&](TObject*) { ++events; };
    G.PrintTo(&P);
    EXPECT_EQ(P.RecordedCount(), 0);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(P.Printing());
}

TEST_F(GridPrintJob, AFailureEndsTheDocumentAndRestoresTheTexts) {
    auto* before = static_cast<TRichEditStrings*>(G.BeforeGridText());
    before->SetText(QStringLiteral("Образец: ОБРАЗЕЦ\nобразец"));
    // Names match without regard to case, so both words in the first line become the value. The
    // second pair matches nothing and must do no harm.
    G.SetSubstitutes({QStringLiteral("образец"), QStringLiteral("Р-1"), QStringLiteral("нет"), QStringLiteral("x")});
    G.Rows = 3;
    G.FailAtRow = 1;
    int after = 0;
    G.OnAfterPrint = [&](TObject*) { ++after; };
    EXPECT_THROW(G.PrintTo(&P), Exception);
    // The after-print event is raised on failure as well, so a handler can undo what its
    // before-print counterpart did.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(G.Restores, 1);
    EXPECT_FALSE(P.Printing());
    // Substitution works on the component's own text during the job. Unless the text were put back
    // even after an exception, the names would be lost and the next job would have nothing to
    // replace.
    EXPECT_EQ(before->Text(), QStringLiteral("Образец: ОБРАЗЕЦ\nобразец\n"));

    // The same object prints again after the failure, which shows that no state of the broken job
    // is left behind.
    G.FailAtRow = -1;
    G.PrintTo(&P);
    EXPECT_TRUE(PageText(P, 1).contains(QStringLiteral("Р-1: Р-1"))) << PageText(P, 1).toStdString();
    EXPECT_EQ(before->Text(), QStringLiteral("Образец: ОБРАЗЕЦ\nобразец\n"));
}

// The user's handler runs during the clean-up of the job, so an exception from it must not skip
// closing the document or restoring the grid. It still reaches the caller.
TEST_F(GridPrintJob, AFailingAfterPrintHandlerStillEndsTheDocument) {
    G.Rows = 1;
    G.OnAfterPrint = [](TObject*) { throw Exception(QStringLiteral("обработчик")); };
    EXPECT_THROW(G.PrintTo(&P), Exception);
    EXPECT_FALSE(P.Printing());
    EXPECT_EQ(G.Restores, 1);
}

TEST_F(GridPrintJob, PreviewGivesThePreviewWindowItsSetUpHandler) {
    TPreviewBox* box = GlobalPrinterPreview()->Previewer();
    ASSERT_NE(box, nullptr);
    {
        // A local component in its own scope, because the checks after the closing brace depend on
        // its destruction while the shared preview window lives on.
        TFakeGridPrint g;
        g.Rows = 2;
        g.Preview();
        EXPECT_EQ(GlobalPrinterPreview()->RecordedCount(), 1);
        EXPECT_EQ(box->PrinterSetupOwner(), &g);
        EXPECT_EQ(g.Saves, 1);

        // The window's set-up button: cancelled, no new preview; confirmed,
        // the preview is made again with the new settings.
        TModalResult answer = mrCancel;
        // The hook stands in for the user and closes each modal dialog with the current answer,
        // which it captures by reference. It is cleared below because it is global and would
        // otherwise outlive that local variable.
        TCustomForm::ModalFormHook = [&](TCustomForm* f) { f->SetModalResult(answer); };
        box->PrinterSetupDialog();
        EXPECT_EQ(g.Saves, 1);
        answer = mrOk;
        box->PrinterSetupDialog();
        TCustomForm::ModalFormHook = nullptr;
        // Each preview saves the grid once, so the count tells whether a new one was made: still 1
        // after the cancel, 2 after the confirmation.
        EXPECT_EQ(g.Saves, 2);

        int own = 0;
        // A handler of the component's own is called by the window's button; the count shows it
        // ran once.
        g.OnPrinterSetupDialog = [&](TObject*) { ++own; };
        g.Preview();
        box->PrinterSetupDialog();
        EXPECT_EQ(own, 1);
    }
    // The component is gone: the window keeps no handler of it.
    EXPECT_EQ(box->PrinterSetupOwner(), nullptr);
    // The window outlives the component, so a handler left behind would call into a destroyed
    // object at the next click.
    EXPECT_FALSE(box->OnPrinterSetupDialog);
    if (auto* form = dynamic_cast<TCustomForm*>(box->Owner())) form->Hide();
}

// ---------------------------------------------------------------- rich texts

TEST_F(GridPrintJob, BeforeTextFlowsOverPagesAndTheGridFollowsIt) {
    // 5696 / 50 = 113 lines a page: 130 paragraphs end 850 down page 2,
    // where 4 rows of 1000 still fit.
    QStringList lines;
    for (int i = 1; i <= 130; ++i) lines << QStringLiteral("Абзац %1").arg(i);
    G.BeforeGridText()->SetText(lines.join(QLatin1Char('\n')));
    G.AfterGridText()->SetText(QStringLiteral("Подпись"));
    // On page 2 the text and four rows take 850 + 4000 = 4850 of 5696, so a fifth row does not
    // fit. Rows 5 and 6 go to page 3, with the closing text below them.
    G.Rows = 6;
    G.PrintTo(&P);
    ASSERT_EQ(P.RecordedCount(), 3);
    EXPECT_TRUE(PageText(P, 1).contains(QStringLiteral("Абзац 113")));
    EXPECT_FALSE(PageText(P, 1).contains(QStringLiteral("Абзац 114")));
    EXPECT_TRUE(PageText(P, 2).contains(QStringLiteral("Абзац 130")));
    EXPECT_TRUE(PageText(P, 2).contains(QStringLiteral("Строка 4")));
    EXPECT_FALSE(PageText(P, 2).contains(QStringLiteral("Строка 5")));
    EXPECT_TRUE(PageText(P, 3).contains(QStringLiteral("Строка 6")));
    EXPECT_TRUE(PageText(P, 3).contains(QStringLiteral("Подпись")));
    EXPECT_TRUE(PageText(P, 3).contains(QStringLiteral("Страница 3 из 3")));
}

TEST_F(GridPrintJob, ATextThatMakesNoProgressEndsWithoutAHang) {
    Engine.Line = 7000;  // taller than any page: nothing ever fits
    // Empty header and footer take no height, so even the full area of 5856 is available, and a
    // line of 7000 still cannot fit.
    G.PageHeader()->CenterText()->Clear();
    G.PageFooter()->LeftText()->Clear();
    G.BeforeGridText()->SetText(QStringLiteral("не помещается"));
    G.AfterGridText()->SetText(QStringLiteral("тоже"));
    G.Rows = 2;
    G.PrintTo(&P);
    // Before: nothing fits on the fresh first page, the text ends there.
    // After: below the rows nothing fits, a fresh page is tried once.
    EXPECT_EQ(P.RecordedCount(), 2);
    // One attempt for the text before the grid and at most two for the one after it. A loop that
    // kept asking for new pages would exceed this bound.
    EXPECT_LE(Engine.Calls, 3);
    // The text that could not be placed does not push the rows away: both are on the first page.
    EXPECT_TRUE(PageText(P, 1).contains(QStringLiteral("Строка 2")));
}

TEST_F(GridPrintJob, ACancelledJobEndsAtItsNextPage) {
    QStringList lines;
    // At 113 lines a page, 300 paragraphs need three pages, so the job has to ask for another page
    // after the abort, and that is where it stops.
    for (int i = 1; i <= 300; ++i) lines << QStringLiteral("Абзац %1").arg(i);
    G.BeforeGridText()->SetText(lines.join(QLatin1Char('\n')));
    G.Rows = 3;
    int after = 0;
    G.OnBeforePrint = [&](TObject*) { P.Abort(); };
    G.OnAfterPrint = [&](TObject*) { ++after; };
    EXPECT_THROW(G.PrintTo(&P), EAbort);
    EXPECT_EQ(P.RecordedCount(), 1);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(P.Printing());
}

// The search goes on behind the inserted value, since scanning it again would never end when the
// value contains the name. Matching ignores case and word boundaries, so the start of a longer
// word is replaced as well.
TEST(RichTextSubstitutes, AValueHoldingItsNameIsNotReplacedAgain) {
    TRichEditStrings t;
    t.SetText(QStringLiteral("Имя и ИМЯ, имяник"));
    ReplaceRichText(&t, QStringLiteral("имя"), QStringLiteral("имя (имя)"));
    EXPECT_EQ(t.Get(0), QStringLiteral("имя (имя) и имя (имя), имя (имя)ник"));
    // An empty name would match at every position; it leaves the text unchanged.
    ReplaceRichText(&t, QString(), QStringLiteral("x"));
    EXPECT_EQ(t.Get(0), QStringLiteral("имя (имя) и имя (имя), имя (имя)ник"));
}

TEST(RichTextRange, QtLayoutTakesWholeLinesThatFit) {
    TRichEditStrings t;
    QStringList lines;
    for (int i = 0; i < 10; ++i) lines << QStringLiteral("строка %1").arg(i);
    t.SetText(lines.join(QLatin1Char('\n')));
    TPrintTextEngine* e = DefaultPrintTextEngine();
    const TRichTextRange all = e->FormatRichRange(&t, 0, TRect(0, 0, 3000, 100000), 600, 600, nullptr);
    EXPECT_EQ(all.NextChar, t.CharacterCount());
    ASSERT_GT(all.UsedHeight, 0);
    const int line = all.UsedHeight / 10;
    // Room for three and a half lines yields three whole ones. NextChar is then the start of the
    // block numbered 3, the fourth line, from which the next call continues.
    const TRichTextRange part = e->FormatRichRange(&t, 0, TRect(0, 0, 3000, line * 3 + line / 2), 600, 600, nullptr);
    EXPECT_EQ(part.NextChar, t.Document()->findBlockByNumber(3).position());
    // The tolerance absorbs rounding, as the line height was itself obtained by integer division
    // of the total.
    EXPECT_NEAR(part.UsedHeight, 3 * line, 3);
    const TRichTextRange rest = e->FormatRichRange(&t, part.NextChar, TRect(0, 0, 3000, 100000), 600, 600, nullptr);
    EXPECT_EQ(rest.NextChar, t.CharacterCount());
    const TRichTextRange none = e->FormatRichRange(&t, 0, TRect(0, 0, 3000, line / 2), 600, 600, nullptr);
    // A range that ends where it began, with no height used, is the sign of no progress. A caller
    // looping over pages has to stop on it.
    EXPECT_EQ(none.NextChar, 0);
    EXPECT_EQ(none.UsedHeight, 0);
}

TEST(RichTextStrings, ListOperations) {
    TRichEditStrings t;
    EXPECT_EQ(t.Count(), 0);
    t.Add(QStringLiteral("a"));
    EXPECT_EQ(t.Count(), 1);
    t.SetText(QStringLiteral("a\n"));
    // A trailing newline closes the last line and does not open an empty one.
    EXPECT_EQ(t.Count(), 1);
    t.SetText(QStringLiteral("a"));
    t.Insert(1, QStringLiteral("b"));  // after the last line
    EXPECT_EQ(t.Text(), QStringLiteral("a\nb\n"));
    t.Insert(0, QStringLiteral("z"));
    t.Put(1, QStringLiteral("A"));
    // Put, Insert and Delete ignore an index out of range instead of throwing; the text checked
    // below shows no trace of these calls.
    t.Put(7, QStringLiteral("x"));
    t.Insert(-1, QStringLiteral("x"));
    EXPECT_EQ(t.Text(), QStringLiteral("z\nA\nb\n"));
    t.Delete(1);
    t.Delete(9);
    EXPECT_EQ(t.Text(), QStringLiteral("z\nb\n"));
    // Removing the last line must also take the separator before it, or an empty line would
    // remain.
    t.Delete(1);
    EXPECT_EQ(t.Text(), QStringLiteral("z\n"));
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
}

TEST(RichTextStrings, FilesKeepTheFormatting) {
    TTempFolder dir;
    TRichEditStrings t;
    t.SetText(QStringLiteral("Жирный и обычный"));
    QTextCursor c(t.Document());
    c.setPosition(0);
    c.setPosition(6, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    t.SaveToFile(dir.File("text.rtf"));
    TRichEditStrings back;
    back.LoadFromFile(dir.File("text.rtf"));
    EXPECT_EQ(back.Text(), QStringLiteral("Жирный и обычный\n"));
    const QTextBlock b = back.Document()->begin();
    EXPECT_GE(b.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(b.begin().fragment().text(), QStringLiteral("Жирный"));
    // A missing file raises an error, and the plain text saved from the same object below shows
    // that its contents survived the failed load.
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.rtf")), EFOpenError);
    back.SetPlainText(true);
    back.SaveToFile(dir.File("text.txt"));
    QFile f(dir.File("text.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Text() shows a closing newline, but the file gets none after the last line.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Жирный и обычный"));
    // What was saved as plain text reads back the same.
    TRichEditStrings again;
    again.SetPlainText(true);
    again.LoadFromFile(dir.File("text.txt"));
    EXPECT_EQ(again.Text(), QStringLiteral("Жирный и обычный\n"));
}

TEST(RichTextStrings, PlainStreamsByTheirByteOrderMark) {
    // The sizes are given where the bytes contain zeros, because a C string would end at the first
    // one. Without a mark, UTF-8 is recognised by being valid: the bytes D2 E5 are not, so that
    // row is read as Windows-1251. CR, LF and CR LF all end a line.
    const struct {
        QByteArray Bytes;
        const char16_t* Text;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral("Текст\nещё").toUtf8(), u"Текст\nещё\n"},
        {QByteArray("\xFF\xFE", 2) + QByteArray("a\0\r\0b\0", 6), u"a\nb\n"},
        {QByteArray("\xFE\xFF", 2) + QByteArray("\0a\0\n\0b", 6), u"a\nb\n"},
        {QByteArray("\xD2\xE5\xEA\xF1\xF2\r"), u"Текст\n"},  // Windows-1251
        {QStringLiteral("Текст\r\nещё").toUtf8(), u"Текст\nещё\n"},  // UTF-8 without a mark
    };
    for (const auto& c : cases) {
        TRichEditStrings t;
        TMemoryStream s;
        s.WriteBuffer(c.Bytes.constData(), c.Bytes.size());
        s.SetPosition(0);
        t.LoadFromStream(&s);
        EXPECT_EQ(t.Text(), String::fromUtf16(c.Text));
    }
}

// ---------------------------------------------------------------- PDF

TEST(PrintGridPdf, ThreePagesWithTheirHeaders) {
    TRussianProfile russian;
    TFixedNow now;
    // Print() is given no printer and yet writes to this object's file, so the object has to exist
    // before the call.
    TPdfPrinter pdf;
    TFakeGridPrint g;
    g.PageHeader()->CenterText()->SetText(QStringLiteral("Страница &[Page] из &[Pages]"));
    g.PageFooter()->RightText()->SetText(QStringLiteral("&[Date] &[Time]"));
    g.PageHeader()->SetLineType(pcltSingleLine);
    g.BeforeGridText()->SetText(QStringLiteral("Протокол испытаний"));
    g.AfterGridText()->SetText(QStringLiteral("Подпись поверителя"));
    g.Rows = 5;
    g.RowHeight = 2500;  // two rows a page on any paper of the A4 class
    g.Print();
    // Keeps a copy for viewing when a snapshot folder is configured. QFile::copy does not
    // overwrite an existing file, and its result does not affect the test.
    if (!SnapshotFolder().isEmpty()) QFile::copy(pdf.File, SnapshotFolder() + QStringLiteral("/grid_print.pdf"));
    ASSERT_EQ(PdfPageCount(pdf.File), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfPageText(pdf.File, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из 3").arg(page))) << text.toStdString();
        // Two rows a page make 2 * page - 1 the first row of each: 1, 3 and 5.
        EXPECT_TRUE(text.contains(QStringLiteral("Строка %1").arg(2 * page - 1)));
        EXPECT_TRUE(text.contains(QStringLiteral("05.03.2026 14:07:09")));
        // Comparing with the page condition checks both that the text is on its page and that it
        // is missing from the other two.
        EXPECT_EQ(text.contains(QStringLiteral("Протокол испытаний")), page == 1);
        EXPECT_EQ(text.contains(QStringLiteral("Подпись поверителя")), page == 3);
    }
}
