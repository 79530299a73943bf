// The report layer's document model read without pixels: variables, the
// band chain, headers over page breaks, growing texts, the cross-tab.

#include "platform/report/Report.h"
#include "platform/report/ReportText.h"

#include "platform/core/SysUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace report;

namespace {

// Row i, counted from 1, holds i in num and i / 1000 in U20, so row 2 gives 2 and 0.002. Rows(0)
// still declares both fields but has no rows, which the empty table test relies on.
TReportDataSet Rows(int n) {
    TReportDataSet ds;
    ds.Fields = {QStringLiteral("num"), QStringLiteral("U20")};
    for (int i = 1; i <= n; ++i) ds.AddRow({Variant(i), Variant(i / 1000.0)});
    return ds;
}

TEST(ReportVariables, CaseInsensitiveAndNeverEvaluated) {
    // The profile is set up before anything is formatted: the number expected below has a decimal
    // comma.
    TRussianProfile ru;
    TReport r;
    r.SetVariable(QStringLiteral("numb"), QStringLiteral("12"));
    r.SetVariable(QStringLiteral("NameCSM"), QStringLiteral("ООО 'Ромашка' [name]"));
    r.SetVariable(QStringLiteral("NUMB"), QStringLiteral("13"));  // the same variable
    EXPECT_EQ(r.Substitute(QStringLiteral("Протокол № [Numb]")), QStringLiteral("Протокол № 13"));
    // A value is printed as it is: apostrophes and brackets included.
    EXPECT_EQ(r.Substitute(QStringLiteral("[namecsm]")), QStringLiteral("ООО 'Ромашка' [name]"));
    // An unknown name stays visible.
    EXPECT_EQ(r.Substitute(QStringLiteral("a [nothing] b")), QStringLiteral("a [nothing] b"));
    // Data set fields first, with the object's number format.
    const TReportDataSet ds = Rows(3);
    // The row argument counts from zero: index 1 is the second row, whose U20 is 2 / 1000 = 0.002.
    // Five decimals make it 0,00200, and the percent sign outside the brackets is copied as it
    // stands.
    EXPECT_EQ(r.Substitute(QStringLiteral("[U20]%"), &ds, 1, QStringLiteral("%2.5f")), QStringLiteral("0,00200%"));
    // The same format must leave a whole number alone: num of the third row prints as 3, not as
    // 3,00000. The field is found although its case differs.
    EXPECT_EQ(r.Substitute(QStringLiteral("[NUM]"), &ds, 2, QStringLiteral("%2.5f")), QStringLiteral("3"));
}

// Child2 hangs on Child1, not on Title, so hiding Child1 takes out a middle link. The bands below
// it must still be reached through the hidden one, and its height must not be kept as a gap.
TEST(ReportBands, HiddenChildKeepsTheChain) {
    TReport r;
    TBand& t = r.AddBand(QStringLiteral("Title"), bkTitle, 10);
    t.Add(QStringLiteral("A"), 0, 0, 50, 5, QStringLiteral("title"));
    TBand& c1 = t.AddChild(QStringLiteral("Child1"), 10);
    c1.Add(QStringLiteral("B"), 0, 0, 50, 5, QStringLiteral("child one"));
    TBand& c2 = c1.AddChild(QStringLiteral("Child2"), 10);
    c2.Add(QStringLiteral("C"), 0, 0, 50, 5, QStringLiteral("child two"));
    r.AddBand(QStringLiteral("Summary"), bkSummary, 10).Add(QStringLiteral("D"), 0, 0, 50, 5, QStringLiteral("end"));

    const TPreparedReport& shown = r.Prepare();
    EXPECT_EQ(shown.Pages.at(0).Bands, (std::vector<String>{"Title", "Child1", "Child2", "Summary"}));
    // The band was added as "Child1", so this lookup also needs FindBand to ignore case; a null
    // result would be dereferenced here.
    r.FindBand(QStringLiteral("child1"))->Visible = false;
    const TPreparedReport& hidden = r.Prepare();
    ASSERT_EQ(hidden.Pages.size(), 1u);
    EXPECT_EQ(hidden.Pages[0].Bands, (std::vector<String>{"Title", "Child2", "Summary"}));
    // The chain closes up: child two sits where child one was.
    EXPECT_DOUBLE_EQ(hidden.Pages[0].Find(QStringLiteral("C"))->Y, 20);
    EXPECT_EQ(hidden.Pages[0].Find(QStringLiteral("B")), nullptr);
}

TEST(ReportBands, HeaderOnEveryPageOfALongTable) {
    TReport r;
    r.AddBand(QStringLiteral("Title"), bkTitle, 30).Add(QStringLiteral("T"), 0, 0, 190, 5, QStringLiteral("title"));
    TBand& h = r.AddBand(QStringLiteral("Header1"), bkHeader, 8);
    h.Add(QStringLiteral("H"), 0, 0, 40, 8, QStringLiteral("№")).Frame = true;
    const TReportDataSet ds = Rows(120);
    TBand& d = r.AddBand(QStringLiteral("MasterData1"), bkMasterData, 5);
    // The band holds just the address of the rows, so ds has to stay alive until Prepare has run.
    d.DataSet = &ds;
    d.Add(QStringLiteral("N"), 0, 0, 40, 5, QStringLiteral("[num]")).Frame = true;
    r.AddBand(QStringLiteral("Summary"), bkSummary, 10).Add(QStringLiteral("S"), 0, 0, 50, 5, QStringLiteral("end"));

    const TPreparedReport& p = r.Prepare();
    // (277 − 30 − 8) / 5 rows on the first page, (277 − 8) / 5 on the next.
    ASSERT_EQ(p.Pages.size(), 3u);
    // Only whole rows fit: 239 / 5 gives 47 on the first page and 269 / 5 gives 53 on the second,
    // which leaves 20 for the third, with room for the summary below them.
    int rows = 0;
    for (const TPage& page : p.Pages) {
        const auto first = std::find(page.Bands.begin(), page.Bands.end(), QStringLiteral("MasterData1"));
        ASSERT_NE(first, page.Bands.end());
        // A row that opened the page's band list would have no header before it, and the first - 1
        // below would step outside the list.
        ASSERT_NE(first, page.Bands.begin());
        EXPECT_EQ(*(first - 1), QStringLiteral("Header1"));
        rows += int(std::count(page.Bands.begin(), page.Bands.end(), QStringLiteral("MasterData1")));
        // The lower limit is the 297 mm page less its 10 mm bottom margin; the extra 0.001 absorbs
        // rounding in the summed heights.
        for (const TPlacedText& t : page.Texts) EXPECT_LE(t.Y + t.H, 287.001) << t.Text().toStdString();
    }
    EXPECT_EQ(rows, 120);
    EXPECT_EQ(p.Pages[0].Find(QStringLiteral("N"))->Text(), QStringLiteral("1"));
    // Row 48 opens the second page because 47 rows went on the first. Find gives the first text of
    // that name on the page.
    EXPECT_EQ(p.Pages[1].Find(QStringLiteral("N"))->Text(), QStringLiteral("48"));
    EXPECT_EQ(p.Pages.back().Bands.back(), QStringLiteral("Summary"));
    // The flow keeps the header once, as the title row of one table.
    int titleRows = 0, tableRows = 0;
    for (const TFlowLine& l : p.Flow) {
        titleRows += l.TitleRow;
        // The title row is kept out of this count, so the sum is the data rows alone.
        tableRows += l.Table && !l.TitleRow;
    }
    EXPECT_EQ(titleRows, 1);
    EXPECT_EQ(tableRows, 120);
}

TEST(ReportBands, EmptyDataSetPrintsTheHeader) {
    TReport r;
    r.AddBand(QStringLiteral("Header1"), bkHeader, 8).Add(QStringLiteral("H"), 0, 0, 40, 8, QStringLiteral("№"));
    const TReportDataSet ds = Rows(0);
    TBand& d = r.AddBand(QStringLiteral("MasterData1"), bkMasterData, 5);
    d.DataSet = &ds;
    d.Add(QStringLiteral("N"), 0, 0, 40, 5, QStringLiteral("[num]"));
    // With no rows the master band adds no entry at all, not even an empty one, while its header
    // is still placed.
    const TPreparedReport& p = r.Prepare();
    EXPECT_EQ(p.Pages.at(0).Bands, (std::vector<String>{"Header1"}));
}

TEST(ReportText, WrappedTextGrowsAndMovesWhatIsBelow) {
    TReport r;
    TBand& t = r.AddBand(QStringLiteral("Title"), bkTitle, 12);
    TTextObject& memo = t.Add(QStringLiteral("Memo"), 0, 0, 60, 5, QStringLiteral("[long]"));
    memo.WordWrap = memo.Stretch = true;
    memo.Label = QStringLiteral("Средства поверки:");
    // It starts 1 mm under the memo's unstretched bottom at 5, so the extra lines must push it
    // down. The text beside shares the memo's top and must stay where it is.
    t.Add(QStringLiteral("Below"), 0, 6, 60, 5, QStringLiteral("below"));
    t.Add(QStringLiteral("Beside"), 100, 0, 60, 5, QStringLiteral("beside"));
    r.SetVariable(QStringLiteral("long"), String(36, u' ') +
                                              QStringLiteral("Мост постоянного тока Р3009 №123, магазин сопротивлений "
                                                             "Р4831 №45, термометр ТЛ-4 №6"));
    const TPreparedReport& p = r.Prepare();
    const TPlacedText* m = p.Pages[0].Find(QStringLiteral("Memo"));
    ASSERT_GE(m->Lines.size(), 3u);
    // The label takes the room of the leading blanks.
    EXPECT_TRUE(m->Lines[0].startsWith(QStringLiteral("Мост"))) << m->Lines[0].toStdString();
    EXPECT_TRUE(m->Text().startsWith(QStringLiteral("Средства поверки: Мост")));
    EXPECT_GT(m->H, 5);
    const TPlacedText* below = p.Pages[0].Find(QStringLiteral("Below"));
    EXPECT_GE(below->Y, m->Y + m->H - 0.01);
    EXPECT_DOUBLE_EQ(p.Pages[0].Find(QStringLiteral("Beside"))->Y, m->Y);
}

// A word longer than a line is cut into the longest starts that fit, one
// character at least, whatever its length; nothing is lost or doubled.
TEST(ReportText, LongWordIsCutIntoTheLongestPiecesThatFit) {
    const report::TTextMeasure m(QStringLiteral("Arial"), 10, false, false);
    // Each case is too narrow for its word, so each must give at least two lines. At 0.5 mm no
    // character fits and every piece is a single one; 2 is the shortest word that can be cut at
    // all, and 4000 tries long words with both wide and narrow lines.
    const struct {
        int Length;
        double Width;
    } cases[] = {{2, 0.5}, {50, 20}, {300, 20}, {300, 0.5}, {4000, 170}, {4000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Length << " characters in " << c.Width << " mm");
        String word;
        // Steps of 7 over 32 letters visit every letter before repeating, since the two share no
        // factor. Neighbours therefore differ in width, and a lost, doubled or swapped piece shows
        // when the lines are joined.
        for (int i = 0; i < c.Length; ++i) word += QChar(u'а' + (i * 7) % 32);
        const std::vector<String> lines = m.Wrap(word, c.Width);
        ASSERT_GE(lines.size(), 2u);
        String joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const String& l = lines[i];
            ASSERT_FALSE(l.isEmpty());
            joined += l;
            // A single character may be wider than the line, as it has to be placed somewhere;
            // longer pieces must fit.
            if (l.size() > 1) EXPECT_LE(m.Width(l), c.Width);
            // A piece is the longest possible when the first character of the next line would no
            // longer fit on it. The last piece has no next line to test against.
            if (i + 1 < lines.size()) EXPECT_GT(m.Width(l + lines[i + 1].left(1)), c.Width) << i;
        }
        EXPECT_EQ(joined, word);
    }
}

// The box protocol's shape: decades over stages, one line per row.
TReportDataSet BoxRows(const std::vector<std::pair<const char*, int>>& keys) {
    TReportDataSet ds;
    ds.Fields = {QStringLiteral("decade"), QStringLiteral("stage"), QStringLiteral("Rx")};
    int i = 0;
    for (const auto& [d, s] : keys) ds.AddRow({Variant(QString::fromUtf8(d)), Variant(s), Variant(100.0 + i++)});
    return ds;
}

// Both value columns read the same field Rx and differ in title and format. The second title has a
// line break inside, which the long table test expects as two lines. The result points at ds,
// which must outlive it.
TCrossTab Cross(const TReportDataSet& ds) {
    TCrossTab ct;
    ct.DataSet = &ds;
    ct.RowField1 = QStringLiteral("decade");
    ct.RowField2 = QStringLiteral("stage");
    ct.CornerTitle1 = QStringLiteral("Декада");
    ct.CornerTitle2 = QStringLiteral("Ступень");
    ct.Cells = {{QStringLiteral("Rx"), QStringLiteral("Rx, Ом"), QStringLiteral("%8.8g "), 30},
                {QStringLiteral("Rx"), QStringLiteral("Погрешность\r\nот номинала, %"), QStringLiteral("%5.4g "), 30}};
    return ct;
}

TEST(ReportCrossTab, RowsInDataSetOrderMergedNotSummed) {
    TRussianProfile ru;
    const TReportDataSet ds = BoxRows({{"1 Ом", 1}, {"1 Ом", 2}, {"1 Ом", 2}, {"1кОм", 1}, {"1 Ом", 3}});
    const std::vector<TCrossRow> rows = BuildCrossRows(Cross(ds));
    ASSERT_EQ(rows.size(), 5u);  // the duplicate stage is a line of its own
    // A span is the number of lines a merged cell covers, and 0 marks a line covered from above.
    // The first three rows share a decade, giving 3, 0, 0; within them stage 2 comes twice, giving
    // 1, 2, 0. The last row returns to the first decade after another one and starts a new cell
    // with span 1.
    const int span1[] = {3, 0, 0, 1, 1}, span2[] = {1, 2, 0, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].Span1, span1[i]) << i;
        EXPECT_EQ(rows[i].Span2, span2[i]) << i;
    }
    // Row 2 has Rx 102: the width of 8 puts five blanks before it, and the format's own trailing
    // blank follows.
    EXPECT_EQ(rows[2].Values[0], QStringLiteral("     102 "));
    EXPECT_EQ(rows[3].Row1, QStringLiteral("1кОм"));
    EXPECT_EQ(rows[4].Row1, QStringLiteral("1 Ом"));  // not regrouped
}

TEST(ReportCrossTab, LongTableSplitsWithTitlesRepeated) {
    TRussianProfile ru;
    std::vector<std::pair<const char*, int>> keys;
    const char* decades[] = {"0.001 Ом", "0.01 Ом", "0.1 Ом", "1 Ом", "10 Ом", "100 Ом",
                             "1кОм", "10кОм", "100кОм", "1МОм", "10МОм", "100МОм"};
    for (const char* d : decades)
        for (int s = 0; s <= 10; ++s) keys.emplace_back(d, s);
    // Twelve decades with stages 0 to 10 make 12 × 11 = 132 rows.
    ASSERT_EQ(keys.size(), 132u);
    const TReportDataSet ds = BoxRows(keys);
    TReport r;
    r.AddBand(QStringLiteral("Title"), bkTitle, 40).Add(QStringLiteral("T"), 0, 0, 190, 5, QStringLiteral("title"));
    TBand& b = r.AddBand(QStringLiteral("Cross"), bkCrossTab, 0);
    // The band owns the cross-tab, but its rows are still read through the pointer to ds.
    b.CrossTab = std::make_unique<TCrossTab>(Cross(ds));
    const TPreparedReport& p = r.Prepare();
    ASSERT_GE(p.Pages.size(), 3u);
    int lines = 0;
    for (size_t i = 0; i < p.Pages.size(); ++i) {
        const TPage& page = p.Pages[i];
        // Columns count from zero with the two row fields first, so 3 is the second value column,
        // the one with the two-line title.
        const TPlacedText* title = page.Find(QStringLiteral("Cross.title.3"));
        ASSERT_NE(title, nullptr) << "page " << i;
        EXPECT_EQ(title->Lines, (std::vector<String>{"Погрешность", "от номинала, %"}));
        for (const TPlacedText& t : page.Texts) {
            EXPECT_LE(t.Y + t.H, 287.001);
            // Column 2 is the first value column and has one text per row, so counting it without
            // the titles counts the rows placed.
            if (t.Name.endsWith(QStringLiteral(".2")) && !t.Name.contains(QStringLiteral("title"))) ++lines;
        }
        // A decade cut by the page starts again with its name.
        if (i > 0) {
            const TPlacedText* top = nullptr;
            for (const TPlacedText& t : page.Texts)
                if (t.Name.endsWith(QStringLiteral(".0")) && (!top || t.Y < top->Y)) top = &t;
            ASSERT_NE(top, nullptr);
            EXPECT_FALSE(top->Text().isEmpty());
        }
    }
    // The total over the pages shows that no row is dropped or printed twice at a page break.
    EXPECT_EQ(lines, 132);
}

}  // namespace
