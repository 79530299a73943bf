// The standard and extended protocols: variables, band texts, the
// temperature block, the readings table and the export file names.

#include "tests/protocols/ProtocolFixture.h"
#include "tests/protocols/ProtocolSamples.h"

#include "platform/report/ReportOutput.h"
#include "tests/report/ReportFiles.h"

namespace {

// 18 readings taken for N = 16, the two farthest rejected: the protocol
// gets the 16 others.
std::vector<TProtocolReading> Kept() {
    // The factor i % 3 - 1 runs through 0, 1, -1, so reading 1 is 0.0123 with no deviation,
    // reading 2 is 0.0124 with 0.0001 and reading 3 is 0.0122 with -0.0001. Rows keep their
    // original numbers, which therefore skip 4 and 11.
    std::vector<TProtocolReading> rows;
    for (int i = 1; i <= 18; ++i)
        if (i != 4 && i != 11) rows.push_back({i, 0.0123 + (i % 3 - 1) * 0.0001, (i % 3 - 1) * 0.0001});
    return rows;
}

// Gets the pages without opening a preview, so the fixture's hook is not involved and the export
// name stays empty.
TShownReport Prepared(report::TReport& r) { return {r.Prepare(), String()}; }

TEST_F(ProtocolTest, StandardProtocolBandByBand) {
    // Declared before the report, so the data set is destroyed after it.
    const auto data = ReadingsDataSet(Kept());
    // The date is passed in, which keeps MemoDate the same whatever day the test runs.
    const auto r = StandardProtocol(Measures(true), *data, EncodeDate(2026, 12, 12));
    // The variables of the main window's texts.
    const std::pair<const char*, const char*> vars[] = {
        {"RrefType", "Р331"}, {"rrefnumber", "1234"}, {"PowerRx", "0,1 Вт"}, {"RxType", "МСР-60"},
        {"RxNumber", "77"}, {"R20", "10,0002"}, {"Current", "1 мА"}, {"Error", "0,0005%"},
        {"ErrorN", "0,000125%"}, {"NumMeas", "16"}, {"AlphaRref", "1,5ppm/°C"}, {"BetaRref", "-0,5ppm/°C²"},
        {"TempRref", "20,5°C"}, {"AlphaRx", "2ppm/°C"}, {"BetaRx", "0ppm/°C²"}, {"TempRx", "21°C"},
        {"SigmaX", "0,0123%"}, {"SigmaCompare", "0,000042%"}, {"Rx", "10,00143 кОм"}};
    for (const auto& [name, value] : vars) EXPECT_EQ(r->Variable(QString::fromLatin1(name)), QString::fromUtf8(value)) << name;

    const TShownReport s = Prepared(*r);
    // Stops the test here on a different page count, because the checks below index Pages[0].
    ASSERT_EQ(s.Prepared.Pages.size(), 1u);
    EXPECT_EQ(s.Prepared.Pages[0].Bands.front(), QStringLiteral("ReportTitle1"));
    // Text() returns the first object of a name, so the Data entries check only the first table
    // row: reading 1, whose 0.0123 prints with five decimals as "0,01230%" and whose zero
    // deviation prints as "0,00000%".
    const std::pair<const char*, const char*> texts[] = {
        {"MemoDate", "12.12.2026"}, {"MemoRref", "Опорная мера"}, {"MemoRx", "Измеряемая мера"},
        {"MemoRrefType", "Тип меры: Р331"}, {"MemoRxType", "Тип меры: МСР-60"}, {"MemoRrefNumber", "№ 1234"},
        {"MemoRxNumber", "№ 77"}, {"MemoR20", "Rоп=10,0002 кОм"}, {"MemoPower", "Рном=0,1 Вт"},
        {"MemoTempRref", "t=20,5°C"}, {"MemoAlphaRx", "α=2ppm/°C"}, {"MemoBetaRref", "β=-0,5ppm/°C²"},
        {"MemoCurrent", "Ток компарирования Iк=1 мА"}, {"MemoError", "Погрешность компарирования 0,0005%"},
        {"MemoNumMeas", "Число измерений N=16"},
        {"MemoErrorN", "Погрешность компарирования при N измерениях 0,000125%"},
        {"HeaderNum", "№"}, {"HeaderDZ", "Случайное отклонение разности ΔZ"},
        {"DataNum", "1"}, {"DataU20", "0,01230%"}, {"DataUizm", "0,00000%"},
        {"MemoSigmaX", "Z=0,0123%"}, {"MemoRx", "Измеряемая мера"}, {"MemoResultRx", "Rx=10,00143 кОм"}, {"MemoSigmaCompare", "δк=0,000042%"}};
    for (const auto& [name, value] : texts) EXPECT_EQ(s.Text(QString::fromLatin1(name)), QString::fromUtf8(value)) << name;
    EXPECT_EQ(s.Count(QStringLiteral("MasterData1")), 16);
    EXPECT_TRUE(s.HasBand(QStringLiteral("Child1")));
    // δк: the "к" is a subscript.
    const report::TPlacedText* dk = s.Prepared.Pages[0].Find(QStringLiteral("MemoSigmaCompare"));
    // The runs split the text around the subscript letter; the count is asserted because Runs[1]
    // is read next.
    ASSERT_EQ(dk->Runs.size(), 3u);
    EXPECT_TRUE(dk->Runs[1].Subscript);
    EXPECT_TRUE(dk->Bold && dk->Italic);
    // The table is in Arial, the texts in Times New Roman.
    EXPECT_EQ(s.Prepared.Pages[0].Find(QStringLiteral("DataU20"))->FontName, QStringLiteral("Arial"));
    EXPECT_EQ(s.Prepared.Pages[0].Find(QStringLiteral("MemoR20"))->FontName, QStringLiteral("Times New Roman"));
}

TEST_F(ProtocolTest, WithoutTemperatureCorrectionTheSettingsFollowTheMeasures) {
    const auto data = ReadingsDataSet(Kept());
    const auto r = StandardProtocol(Measures(false), *data, EncodeDate(2026, 12, 12));
    const TShownReport s = Prepared(*r);
    const auto& bands = s.Prepared.Pages[0].Bands;
    // Guards the access to bands[1]. With the flag off, Child2 has to come straight after the
    // title, with no temperature band between them.
    ASSERT_GE(bands.size(), 2u);
    EXPECT_EQ(bands[0], QStringLiteral("ReportTitle1"));
    EXPECT_EQ(bands[1], QStringLiteral("Child2"));
    EXPECT_EQ(s.Text(QStringLiteral("MemoTempRref")), QStringLiteral("<none>"));
    EXPECT_EQ(s.Text(QStringLiteral("MemoCurrent")), QStringLiteral("Ток компарирования Iк=1 мА"));
}

TEST_F(ProtocolTest, ExtendedProtocolWithTheHeader) {
    const auto data = ReadingsDataSet(Kept());
    const auto r = ExtendedProtocol(Measures(true), Header(), *data);
    EXPECT_EQ(r->Variable(QStringLiteral("data_protocol")), QStringLiteral("12.05.2023"));
    // The variable carries 36 leading spaces, yet the memo checked further down starts with its
    // label and a single space before the same text, so the padding must not show up there.
    EXPECT_EQ(r->Variable(QStringLiteral("means")), String(36, u' ') + Header().means);
    // The temperature variable includes its unit, while humidity and pressure are plain numbers
    // whose units appear only in the printed memos.
    EXPECT_EQ(r->Variable(QStringLiteral("temp")), QStringLiteral("21,5 °C"));
    EXPECT_EQ(r->Variable(QStringLiteral("humidity")), QStringLiteral("55"));
    EXPECT_EQ(r->Variable(QStringLiteral("pressure")), QStringLiteral("101,3"));
    const TShownReport s = Prepared(*r);
    const std::pair<const char*, const char*> texts[] = {
        {"MemoNameCSM", "ФБУ «Ростест-Москва»"}, {"MemoDep", "Отдел электрических измерений"},
        {"MemoProtocol", "Протокол № 12 от 12.05.2023"},
        {"MemoConditions", "Условия поверки:"}, {"MemoTemp", "температура окр. воздуха: 21,5 °C"},
        {"MemoHumidity", "относительная влажность: 55 %"}, {"MemoPressure", "атм.давление: 101,3 кПа"},
        {"MemoUac", "напряжение сети: 220 В"}, {"MemoMetodikaLabel", "Методика поверки:"},
        {"MemoRxType", "Тип меры: МСР-60"}, {"MemoVerifierLabel", "Поверку произвел:"},
        {"MemoVerifier", "инженер   ___________________  Иванов И.И."}};
    for (const auto& [name, value] : texts) EXPECT_EQ(s.Text(QString::fromLatin1(name)), QString::fromUtf8(value)) << name;
    EXPECT_TRUE(s.Text(QStringLiteral("MemoMeans")).startsWith(QStringLiteral("Средства поверки: компаратор-вольтметр")));
    // The extended form has no separate date memo; its date is printed in MemoProtocol and comes
    // from the header.
    EXPECT_EQ(s.Text(QStringLiteral("MemoDate")), QStringLiteral("<none>"));
    // The bands in the report's printing order.
    std::vector<String> order;
    // Folds neighbouring repeats into one entry, so the 16 MasterData1 rows count once. A band
    // that came back later, out of order, would still add an entry and fail the comparison.
    for (const String& b : s.Prepared.Pages[0].Bands)
        if (order.empty() || order.back() != b) order.push_back(b);
    EXPECT_EQ(order, (std::vector<String>{"ReportTitle1", "Child3", "Child4", "Child1", "Child2", "Header1",
                                          "MasterData1", "ReportSummary1"}));
    // The long method wraps and pushes nothing into the measures below.
    const report::TPlacedText* m = s.Prepared.Pages[0].Find(QStringLiteral("MemoMetodika"));
    const report::TPlacedText* below = s.Prepared.Pages[0].Find(QStringLiteral("MemoRref"));
    // Y + H is the lower edge of the wrapped text; 0.01 allows for rounding.
    EXPECT_LE(m->Y + m->H, below->Y + 0.01);
}

TEST_F(ProtocolTest, EmptyHeaderAndNoReadings) {
    const auto data = ReadingsDataSet({});
    const auto r = ExtendedProtocol(Measures(false), TProtocolHeader{}, *data);
    const TShownReport s = Prepared(*r);
    // Only the fixed words remain, with both spaces that surrounded the missing number.
    EXPECT_EQ(s.Text(QStringLiteral("MemoProtocol")), QStringLiteral("Протокол №  от "));
    // The unit disappears together with the value, since it belongs to the variable and not to the
    // memo's fixed text.
    EXPECT_EQ(s.Text(QStringLiteral("MemoTemp")), QStringLiteral("температура окр. воздуха: "));
    EXPECT_EQ(s.Text(QStringLiteral("MemoVerifier")), QStringLiteral("   ___________________  "));
    // The table heading is printed even when there are no rows under it.
    EXPECT_TRUE(s.HasBand(QStringLiteral("Header1")));
    EXPECT_EQ(s.Count(QStringLiteral("MasterData1")), 0);
    // No value passed in contains a bracket, so one in the output could come only from the
    // template, such as a placeholder left unfilled.
    for (const String& t : s.Prepared.AllTexts()) EXPECT_FALSE(t.contains(u'[')) << t.toStdString();
}

TEST_F(ProtocolTest, LongTableRepeatsItsHeader) {
    std::vector<TProtocolReading> rows;
    for (int i = 1; i <= 100; ++i) rows.push_back({i, 0.01, 0.0});
    const auto data = ReadingsDataSet(rows);
    const auto r = ExtendedProtocol(Measures(true), Header(), *data);
    const TShownReport s = Prepared(*r);
    // With a single page the loop below would prove nothing about repeating the header.
    ASSERT_GE(s.Prepared.Pages.size(), 2u);
    for (const report::TPage& p : s.Prepared.Pages) {
        EXPECT_NE(p.Find(QStringLiteral("HeaderZ")), nullptr);
        // No text may end below 287 on any page; the extra 0.001 is for rounding.
        for (const report::TPlacedText& t : p.Texts) EXPECT_LE(t.Y + t.H, 287.001) << t.Name.toStdString();
    }
    // Splitting over pages must neither lose a row nor print one twice.
    EXPECT_EQ(s.Count(QStringLiteral("MasterData1")), 100);
}

TEST_F(ProtocolTest, ExportFileNames) {
    struct TCase {
        const char* numb;
        const char* name;
        const char* expected;
    };
    // A name that is empty or only spaces gives the bare word, without number or date. Otherwise
    // each character unfit for a file name becomes its own underscore, so the neighbouring ?"
    // turns into two.
    const TCase cases[] = {
        {"12", "Иванов И.И.", "Протокол №12 от 12.05.2023"},
        {"12", "   ", "Протокол"},
        {"12", "", "Протокол"},
        {"12/3", "Иванов", "Протокол №12_3 от 12.05.2023"},
        {"a\\b:c*d?\"e<f>g|", "Иванов", "Протокол №a_b_c_d__e_f_g_ от 12.05.2023"},
    };
    for (const TCase& c : cases) {
        TProtocolHeader h = Header();
        h.numb = QString::fromUtf8(c.numb);
        h.name = QString::fromUtf8(c.name);
        EXPECT_EQ(ProtocolFileName(h), QString::fromUtf8(c.expected)) << c.numb;
    }
    // A date format with slashes must not make folders either.
    TFormatSettings fs = FormatSettings();
    fs.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    fs.DateSeparator = u'/';
    SetFormatSettings(fs);
    // The number "12" has nothing to replace, so both underscores come from the date, 12/05/2023
    // under the changed settings. This has to run after the loop, which expects dots.
    EXPECT_EQ(ProtocolFileName(Header()), QStringLiteral("Протокол №12 от 12_05_2023"));
}

// A spreadsheet of the extended protocol holds the readings as numbers that
// show as printed, the table's numbers and the texts as texts.
TEST_F(ProtocolTest, SpreadsheetReadingsAreNumbers) {
    const auto data = ReadingsDataSet({{1, 0.00999, -0.00012}, {2, 0.0123, 0.0}});
    const auto r = ExtendedProtocol(Measures(true), Header(), *data);
    // Export below takes the stored pages from Prepared(), so they have to be prepared first.
    r->Prepare();
    TTempFolder dir;
    const String file = dir.File(QStringLiteral("p.xlsx"));
    report::Export(r->Prepared(), report::efXlsx, file);
    // An xlsx file is a zip archive that keeps cells, shared texts and number formats in separate
    // XML members, so each is read on its own.
    const String sheet = QString::fromUtf8(ZipMember(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    const String strings = QString::fromUtf8(ZipMember(file, QStringLiteral("xl/sharedStrings.xml")));
    // The per-cent sign is expected in quotes, which makes it literal text: 0.0123 shows as
    // 0.01230%. An unquoted sign would make a spreadsheet multiply by 100 and show 1.23000%.
    const String styles = QString::fromUtf8(ZipMember(file, QStringLiteral("xl/styles.xml")));
    ASSERT_FALSE(sheet.isEmpty());
    // Cell values use a decimal point even though the printed protocol uses a comma. The first
    // pattern has no closing tag, so further digits after 0.00999 are accepted.
    for (const char* v : {"<v>0.00999", "<v>-0.00012</v>", "<v>0.0123</v>", "<v>0</v>", "<v>2</v>"})
        EXPECT_TRUE(sheet.contains(QString::fromLatin1(v))) << v << "\n" << sheet.toStdString();
    // Finding the printed form among the shared texts would mean the reading had been stored as
    // text.
    EXPECT_FALSE(strings.contains(QStringLiteral("0,00999%"))) << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("Измеренная относительная разность Z")));
    // Five decimals and the per-cent sign, as "%2.5f" and the template print them.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00000&quot;%&quot;\""))) << styles.toStdString();
}

TEST_F(ProtocolTest, PicturesOfTheFirstPages) {
    const auto data = ReadingsDataSet(Kept());
    // The hook reads Picture while the report is being shown, so it must be set before each
    // ShowReport call. With no snapshot folder nothing is saved, but both previews are still
    // recorded.
    Picture = QStringLiteral("protocol_standard");
    report::ShowReport(*StandardProtocol(Measures(true), *data, EncodeDate(2026, 12, 12)), QStringLiteral("Протокол"));
    Picture = QStringLiteral("protocol_extended");
    report::ShowReport(*ExtendedProtocol(Measures(true), Header(), *data), ProtocolFileName(Header()));
    // The hook copies the pages into Shown during each call, so they outlast the temporary
    // reports. Entries follow the order of the calls, which makes Shown[1] the extended protocol.
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].ExportName, QStringLiteral("Протокол №12 от 12.05.2023"));
}

}  // namespace
