// The resistance box's protocol from the archive: the questions, the
// computations with and without Ro, the order and the lines of the rows.

#include "tests/protocols/ProtocolFixture.h"

#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/report/ReportOutput.h"
#include "tests/report/ReportFiles.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Checks the resistance box's protocol from archive rows to exported files. Tests insert stages
// with Row, queue the dialog answers in Boxes.Answers and call Run, which asks its questions and,
// if the answers allow, shows a report. The fixture collects shown reports in Shown, where cells
// are looked up by names such as Cross.0.2, line then column. Row and Run share the header H,
// whose protocol number ties the inserted rows to the protocol asked for. The nominal and decade
// helpers are also tested on their own, without an archive.
const String BoxType = QStringLiteral("Р4831");
const String BoxNumber = QStringLiteral("45\"; DROP TABLE archive; --");  // bound, never pasted into SQL

class BoxProtocol : public ProtocolTest {
protected:
    // Row writes H.numb into the archive and Run passes H to the protocol, so a test that changes
    // the number must do so before its first Row.
    TProtocolHeader H;
    void SetUp() override {
        ProtocolTest::SetUp();
        H.numb = QStringLiteral("7");
        H.name = QStringLiteral("Петров П.П.");
        H.qualification = QStringLiteral("поверитель");
        H.NameCSM = QStringLiteral("ФБУ «Тест»");
        H.data_protocol = Variant::FromDate(EncodeDate(2023, 5, 12));
    }
    // Only the decade, stage and Rx are required; error and correction stay NULL unless given. A
    // different type or number puts the row under another box. The returned id lets a test read
    // the same row back after Run.
    std::int64_t Row(const char* decade, int stage, double rx, const Variant& error = Variant::Null(),
                     const Variant& correction = Variant::Null(), const String& type = BoxType,
                     const String& number = BoxNumber) {
        Db->ExecSQL(QStringLiteral("INSERT INTO archive (Rx_type, Rx_num, numb, decade, stage, Rx, error, correction, "
                                   "sigmacompare) VALUES (?,?,?,?,?,?,?,?,?)"),
                    {Variant(type), Variant(number), Variant(H.numb), Variant(QString::fromUtf8(decade)), Variant(stage),
                     Variant(rx), error, correction, Variant(QStringLiteral("0,00005%"))});
        return Db->Connection()->LastInsertRowId();
    }
    // A false answer from AskBoxProtocol skips ShowBoxProtocol, so a cancelled or refused protocol
    // leaves Shown empty.
    void Run() {
        TBoxProtocol p;
        if (AskBoxProtocol(*Db, BoxType, BoxNumber, H, p)) ShowBoxProtocol(p, H, ProtocolFileName(H));
    }
    // Cell texts of one cross-tab line (row field cells and values).
    std::vector<String> Line(int k) const {
        std::vector<String> out;
        // Six columns: decade, stage, Rx, error, correction, comparison error. The at(0) throws
        // when no report was shown, so tests assert the size of Shown first.
        for (int c = 0; c < 6; ++c) out.push_back(Shown.at(0).Text(QStringLiteral("Cross.%1.%2").arg(k).arg(c)));
        return out;
    }
    // Reads the column through a query of its own, so the value comes from the database and not
    // from the report. The column name is put into the SQL text because a name cannot be bound;
    // pass literals only.
    Variant Stored(std::int64_t id, const char* column) const {
        TSqliteQuery q(nullptr);
        q.SetConnection(Db->Connection());
        q.SetSQL(QStringLiteral("SELECT %1 FROM archive WHERE id=?").arg(QString::fromLatin1(column)));
        q.SetParams({Variant(id)});
        q.Open();
        return q.Fields()->Fields(0)->AsVariant();
    }
};

TEST_F(BoxProtocol, WithRoTheCellsShowRxMinusRo) {
    Row("Ro", 0, 0.0051);
    // The stored error and correction belong to the raw Rx. They differ from the values expected
    // below, which shows whether the cells were computed anew.
    const std::int64_t id = Row("1кОм", 1, 100.0106, Variant(0.0106), Variant(-0.0106));
    Boxes.Answers = {mrYes};  // "с учетом Ro"
    Run();
    ASSERT_EQ(Boxes.Count(), 1);
    const TMessageBoxInfo& box = Boxes.Last();
    EXPECT_EQ(box.Caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(box.Text, QStringLiteral("Вывод протокола поверки магазина на печать."));
    EXPECT_EQ(box.ButtonCaptions, (std::vector<String>{"с учетом Ro", "без учета Ro", "Отмена"}));
    EXPECT_EQ(box.ButtonWidth, 80);
    EXPECT_EQ(box.ButtonGap, 10);
    EXPECT_EQ(box.DefaultButton, 2);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text(QStringLiteral("Memo1")),
              QStringLiteral("Начальное сопротивление магазина Ro=0,0051 Ом (Rx=Rступени-Ro)"));
    // Rx is 100.0106 - 0.0051 = 100.0055. Against the nominal 100 the error is 0.0055 % and the
    // correction 100 - 100.0055 = -0.0055. The numeric cells end in a space; the comparison error
    // is printed as the text stored.
    EXPECT_EQ(Line(0), (std::vector<String>{"1кОм", "1", "100,0055 ", "0,0055 ", "-0,0055 ", "0,00005%"}));
    // Row does not supply Rnominal, so the 100 has to be filled in by the code under test.
    EXPECT_DOUBLE_EQ(Stored(id, "Rnominal").AsDouble(), 100);
    EXPECT_EQ(Shown[0].ExportName, QStringLiteral("Протокол №7 от 12.05.2023"));
    // The titles and the corner.
    const std::pair<int, const char*> titles[] = {{0, "Декада"}, {1, "Ступень"}, {2, "Rx, Ом"},
                                                  {3, "Погрешность\nот номинала, %"}, {4, "Поправка, Ом"},
                                                  {5, "Погрешность\nкомпарирования"}};
    for (const auto& [c, t] : titles)
        EXPECT_EQ(Shown[0].Text(QStringLiteral("Cross.title.%1").arg(c)), QString::fromUtf8(t));
    EXPECT_EQ(Shown[0].Text(QStringLiteral("MemoVerifier")), QStringLiteral("поверитель   ___________________  Петров П.П."));
}

TEST_F(BoxProtocol, WithoutRoTheStoredValues) {
    Row("Ro", 0, 0.0051);
    Row("1кОм", 1, 100.0106, Variant(0.0106), Variant(-0.0106));
    Boxes.Answers = {mrNo};  // "без учета Ro"
    Run();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text(QStringLiteral("Memo1")),
              QStringLiteral("Начальное сопротивление магазина Ro=0,0051 Ом (Ro не учитывается в Rx)"));
    // Same rows as in the test with Ro, but now the stored Rx, error and correction must come
    // through unchanged.
    EXPECT_EQ(Line(0), (std::vector<String>{"1кОм", "1", "100,0106 ", "0,0106 ", "-0,0106 ", "0,00005%"}));
}

// An ordinary protocol stored under the box's type, number and protocol
// number has no decade: it is not one of the box's stages. Ro prints in
// the shortest general form, all its digits.
TEST_F(BoxProtocol, OnlyRowsWithADecadeAndRoInTheGeneralForm) {
    // Fifteen significant digits: rounding to a fixed number of decimals would lose the tail and
    // fail the check of Memo1.
    Row("Ro", 0, 0.0215367500000063);
    Row("1кОм", 1, 100.0106, Variant(0.0106), Variant(-0.0106));
    Db->ExecSQL(QStringLiteral("INSERT INTO archive (Rx_type, Rx_num, numb, Rx) VALUES (?,?,?,?)"),
                {Variant(BoxType), Variant(BoxNumber), Variant(H.numb), Variant(100.5)});
    // Both answers are tried, since the row without a decade must stay out of either computation.
    // Shown is cleared so that index 0 is the report of this pass.
    for (TModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        Shown.clear();
        Boxes.Answers = {answer};
        Run();
        ASSERT_EQ(Shown.size(), 1u);
        // Only the beginning is compared, because the words in brackets depend on the answer.
        EXPECT_TRUE(Shown[0].Text(QStringLiteral("Memo1")).startsWith(
            QStringLiteral("Начальное сопротивление магазина Ro=0,0215367500000063 Ом (")))
            << Shown[0].Text(QStringLiteral("Memo1")).toStdString();
        EXPECT_EQ(Line(0)[0], QStringLiteral("1кОм"));
        EXPECT_EQ(Shown[0].Text(QStringLiteral("Cross.1.0")), QStringLiteral("<none>")) << "one stage only";
    }
    // The edges of the general form: no comma on whole numbers, a comma otherwise, and an exponent
    // without padding zeros for very small values.
    const struct {
        double Ro;
        const char* Text;
    } ros[] = {{0.0051, "0,0051 Ом"},       {12.3456789012, "12,3456789012 Ом"}, {0, "0 Ом"},
               {100, "100 Ом"},            {-0.5, "-0,5 Ом"},               {1.5e-7, "1,5E-7 Ом"},
               {123456789.25, "123456789,25 Ом"}};
    for (const auto& r : ros) EXPECT_EQ(RoText(r.Ro), QString::fromUtf8(r.Text)) << r.Ro;
}

TEST_F(BoxProtocol, CancelShowsNothing) {
    Row("Ro", 0, 0.0051);
    Row("1кОм", 1, 100.0106);
    Boxes.Answers = {mrCancel};
    Run();
    EXPECT_TRUE(Shown.empty());
}

TEST_F(BoxProtocol, NoRoAsksFirst) {
    Row("1кОм", 1, 100.0106);
    // One answer for each run: No ends the first without a report, Yes lets the second print.
    Boxes.Answers = {mrNo, mrYes};
    Run();
    ASSERT_EQ(Boxes.Count(), 1);
    EXPECT_EQ(Boxes.Last().Caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(Boxes.Last().Type, mtWarning);
    EXPECT_EQ(Boxes.Last().Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
    EXPECT_EQ(Boxes.Last().DefaultButton, 1);
    EXPECT_TRUE(Shown.empty());
    Run();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text(QStringLiteral("Memo1")), QStringLiteral("Начальное сопротивление магазина Ro=не измерялось"));
    // With no Ro there is nothing to subtract, so Rx is printed as stored.
    EXPECT_EQ(Line(0)[2], QStringLiteral("100,0106 "));
}

TEST_F(BoxProtocol, MissingStageOrDecadeStopsWithRo) {
    struct TCase {
        const char* decade;
        int stage;
        const char* message;
    };
    // The first case has a valid decade but stage 0, the second a decade without a unit, which
    // StageNominal refuses too.
    const TCase cases[] = {{"1кОм", 0, "Нет данных о ступенях магазина!\nПроверьте данные в окне архива."},
                           {"1000", 3, "Нет данных о декадах магазина!\nПроверьте данные в окне архива."}};
    for (const TCase& c : cases) {
        // Removes the rows of the case before, which would otherwise add their own stages to this
        // one.
        Db->ExecSQL(QStringLiteral("DELETE FROM archive"));
        Row("Ro", 0, 0.0051);
        Row(c.decade, c.stage, 100.01);
        // Two boxes per case: the choice about Ro, then the error message.
        Boxes.Answers = {mrYes, mrOk};
        Run();
        EXPECT_TRUE(Shown.empty());
        // The count runs on over the cases, 2 and then 4, so it is checked for being even.
        ASSERT_EQ(Boxes.Count() % 2, 0);
        EXPECT_EQ(Boxes.Last().Caption, QStringLiteral("Ошибка!"));
        EXPECT_EQ(Boxes.Last().Type, mtError);
        EXPECT_EQ(Boxes.Last().Text, QString::fromUtf8(c.message));
    }
}

TEST_F(BoxProtocol, RowsByDecadeValueAndStageOneLineEach) {
    // Written with a comma; the run must rewrite it in the archive with a point, so that it joins
    // the other 0.1 Ом row in one decade.
    const std::int64_t comma = Row("0,1 Ом", 2, 0.02);
    Row("1МОм", 1, 100000);
    Row("1кОм", 2, 200);
    Row("10кОм", 1, 1000);
    Row("1кОм", 1, 100.1);
    Row("1кОм", 1, 100.2);  // measured twice: two lines, not a sum
    Row("0.1 Ом", 1, 0.01);
    Row("1кОм", 1, 100.3, Variant::Null(), Variant::Null(), QStringLiteral("другой"));  // another box
    Boxes.Answers = {mrYes};  // no Ro: print anyway
    Run();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Stored(comma, "decade").AsString(), QStringLiteral("0.1 Ом"));
    const std::vector<std::vector<String>> expected = {
        {"0.1 Ом", "1", "    0,01 "}, {"<none>", "2", "    0,02 "}, {"1кОм", "1", "   100,1 "},
        {"<none>", "<none>", "   100,2 "},
        {"<none>", "2", "     200 "}, {"10кОм", "1", "    1000 "}, {"1МОм", "1", "  100000 "}};
    for (int k = 0; k < int(expected.size()); ++k) {
        const std::vector<String> line = Line(k);
        EXPECT_EQ((std::vector<String>{line[0], line[1], line[2]}), expected[k]) << k;
    }
    // Seven lines, 0 to 6; an eighth would mean that the other box's row got in.
    EXPECT_EQ(Shown[0].Text(QStringLiteral("Cross.7.2")), QStringLiteral("<none>"));
}

TEST_F(BoxProtocol, LongBoxSplitsOverPages) {
    const char* decades[] = {"0.001 Ом", "0.01 Ом", "0.1 Ом", "1 Ом", "10 Ом", "100 Ом",
                             "1кОм", "10кОм", "100кОм", "1МОм", "10МОм", "1 Ом"};
    // Stages a little off their nominals, with the deviation and the
    // correction stored as the archive does.
    Db->Connection()->BeginTrans();
    int k = 0;
    for (const char* d : decades)
        for (int s = 0; s <= 10; ++s) {
            double nominal = 0;
            ASSERT_TRUE(StageNominal(QString::fromUtf8(d), s, nominal));
            // The factor runs through -3 to 3, so stages lie within 0.0051 % of nominal; the
            // first, with k = 1, is off by -2 * 1.7e-5. Stage 0 gets a fixed small reading and no
            // error in percent.
            const double rx = s ? nominal * (1 + (++k % 7 - 3) * 1.7e-5) : 0.0049;
            Row(d, s, rx, s ? Variant((rx - nominal) / nominal * 100) : Variant::Null(), Variant(nominal - rx));
        }
    Db->Connection()->CommitTrans();
    Row("Ro", 0, 0.0051);
    // Stage 0 rows stop the protocol when Ro is taken into account, so this test has to print
    // without it.
    Boxes.Answers = {mrNo};
    Picture = QStringLiteral("protocol_box");
    Run();
    ASSERT_EQ(Shown.size(), 1u);
    const report::TPreparedReport& p = Shown[0].Prepared;
    ASSERT_GE(p.Pages.size(), 3u);
    int lines = 0;
    for (const report::TPage& page : p.Pages) {
        EXPECT_NE(page.Find(QStringLiteral("Cross.title.0")), nullptr);
        for (const report::TPlacedText& t : page.Texts) {
            // The lower edge of the printing area: 297 mm less a 10 mm margin, with a little room
            // for rounding.
            EXPECT_LE(t.Y + t.H, 287.001);
            // Lines are counted by their Rx cells, since decade and stage cells may cover several
            // lines. The title of that column also ends in .2 and is left out.
            lines += t.Name.startsWith(QStringLiteral("Cross.")) && t.Name.endsWith(QStringLiteral(".2")) &&
                     !t.Name.contains(QStringLiteral("title"));
        }
    }
    // 12 decades of 11 stages each. 1 Ом is listed twice and its repeated stages keep their own
    // lines; the Ro row is not a line.
    EXPECT_EQ(lines, 132);
    EXPECT_TRUE(Shown[0].HasBand(QStringLiteral("ReportSummary1")));
}

TEST(BoxNominal, StageNominalsAndDecadeValues) {
    TRussianProfile ru;
    struct TCase {
        const char* decade;
        int stage;
        double nominal;
    };
    // A stage is a tenth of its decade: 10кОм at stage 3 is 10000 / 10 * 3 = 3000. Both decimal
    // signs are accepted.
    const TCase cases[] = {{"1кОм", 1, 100}, {"10кОм", 3, 3000}, {"1МОм", 2, 200000}, {"10МОм", 1, 1e6},
                           {"0.1 Ом", 5, 0.05}, {"0,01 Ом", 4, 0.004}, {"100 Ом", 10, 100}};
    for (const TCase& c : cases) {
        double n = 0;
        ASSERT_TRUE(StageNominal(QString::fromUtf8(c.decade), c.stage, n)) << c.decade;
        // The tolerance is relative, because nominals such as 0.05 have no exact binary form.
        EXPECT_NEAR(n, c.nominal, c.nominal * 1e-12) << c.decade;
    }
    double n = 0;
    EXPECT_FALSE(StageNominal(QStringLiteral("1000"), 1, n));
    EXPECT_LT(DecadeOhms(QStringLiteral("100кОм")), DecadeOhms(QStringLiteral("1МОм")));
    EXPECT_LT(DecadeOhms(QStringLiteral("100 Ом")), DecadeOhms(QStringLiteral("1кОм")));
}

}  // namespace

namespace {

// The box protocol with Ro written to every format and read back.
TEST_F(BoxProtocol, ExportsHoldTheProtocol) {
    Row("Ro", 0, 0.0051);
    Row("1кОм", 1, 100.0106);
    Row("1кОм", 2, 200.0201);
    Boxes.Answers = {mrYes};
    Run();
    ASSERT_EQ(Shown.size(), 1u);
    TTempFolder dir;
    const report::TPreparedReport& p = Shown[0].Prepared;
    const String base = dir.File(Shown[0].ExportName);
    // The extension is appended and not swapped in, as the export name has points of its own in
    // the date.
    for (report::TExportFormat f : {report::efPdf, report::efXlsx, report::efOdt, report::efRtf, report::efHtml})
        report::Export(p, f, base + report::ExportExtension(f));
    // Line breaks and runs of spaces from the PDF's layout are folded into single spaces, so that
    // whole phrases can be found.
    const String pdf = PdfText(base + QStringLiteral(".pdf")).simplified();
    for (const char* s : {"Начальное сопротивление магазина Ro=0,0051 Ом (Rx=Rступени-Ro)", "Декада", "1кОм",
                          "100,0055", "-0,0055", "200,015", "Поверку произвел:"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(s))) << s << "\n" << pdf.toStdString();
    // The decade spans its two stages in the sheet, the numbers are numbers.
    const String sheet = QString::fromUtf8(ZipMember(base + QStringLiteral(".xlsx"), QStringLiteral("xl/worksheets/sheet1.xml")));
    const String strings = QString::fromUtf8(ZipMember(base + QStringLiteral(".xlsx"), QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_TRUE(strings.contains(QStringLiteral("1кОм")));
    // 100.0106 - 0.0051 in binary may be written as 100.0055 or as 100.00549 followed by more
    // digits.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>100.0055")) || sheet.contains(QStringLiteral("<v>100.00549"))) << sheet.toStdString();
    const QRegularExpression vertical(QStringLiteral("<mergeCell ref=\"[A-Z]+(\\d+):[A-Z]+(\\d+)\"/>"));
    bool spans = false;
    for (auto it = vertical.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        // The captures are the first and last row of a merged range: A7:A8 gives 7 and 8 and
        // counts, while a merge within one row gives equal numbers and does not.
        spans |= m.captured(2).toInt() == m.captured(1).toInt() + 1;
    }
    EXPECT_TRUE(spans) << sheet.toStdString();
    const String odt = QString::fromUtf8(ZipMember(base + QStringLiteral(".odt"), QStringLiteral("content.xml")));
    EXPECT_TRUE(odt.contains(QStringLiteral("table:number-rows-spanned=\"2\""))) << odt.toStdString();
    EXPECT_TRUE(odt.contains(QStringLiteral("100,0055")));
    QFile html(base + QStringLiteral(".html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const String markup = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(markup.contains(QStringLiteral("rowspan=\"2\""))) << markup.toStdString();
    QFile rtf(base + QStringLiteral(".rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    bool ok = false;
    const String text = RtfPlainText(rtf.readAll(), ok).simplified();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(text.contains(QStringLiteral("Ro=0,0051 Ом (Rx=Rступени-Ro)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("100,0055")));
}

}  // namespace
