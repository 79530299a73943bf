// The three printed protocols, band by band, and the box flow.
#include "archive/Reports.h"

#include "archive/DataBase.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DB.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Dialogs.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>

using report::TBand;
using report::TReport;
using report::TReportDataSet;
using report::TTextObject;

namespace {

// Every horizontal position below derives from this width. The three readings columns (20 + 85 +
// 85) add up to it, and the box table's widths (26 + 20 + 34 + 34 + 30 + 34 = 178) stay within it.
constexpr double PageContent = 190;  // mm between the margins
// Band heights and text tops are written as multiples of this step, so they move together when it
// changes. AddReadings is the exception: its row heights of 10 and 5.5 are plain numbers.
constexpr double Line = 5.5;         // mm from one line of text to the next
constexpr double Half = PageContent / 2;
// The digits the box protocol prints a resistance with.
const String BoxRxFormat = QStringLiteral("%8.8g ");

// A column missing from the data set reads as empty text instead of raising, so a protocol can
// still be built from a table that lacks it.
String FieldText(TDataSet* ds, const char* name) {
    TField* f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : String();
}

// Keeps the column's own type, which ShortDate and NumberText need to tell a stored number or date
// from typed text. A missing column reads as Null.
Variant FieldValue(TDataSet* ds, const char* name) {
    TField* f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsVariant() : Variant::Null();
}

// A date field as a regional short date; empty for Null or an unreadable value.
String ShortDate(const Variant& v) {
    // Three forms are accepted in turn: a date or day number, ISO text, then text in the regional
    // date form. Text that fits none of them comes back trimmed but otherwise as it was typed.
    if (v.IsNullOrEmpty()) return String();
    if (v.VarType() == varDate || v.IsNumeric()) return DateToStr(v.AsDateTime());
    const String s = v.AsString().trimmed();
    // Ten characters are exactly "yyyy-mm-dd", so a time after the date is dropped: "2020-03-05
    // 10:30:00" is read as 5 March 2020.
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    // TDateTime counts days from 30 December 1899, so the QDate is turned into that count first; 1
    // January 1900 becomes 2.
    if (d.isValid()) return DateToStr(double(QDate(1899, 12, 30).daysTo(d)));
    TDateTime dt = 0;
    return TryStrToDate(s, dt) ? DateToStr(dt) : s;
}

// A number field in the general format; empty for Null.
String NumberText(const Variant& v) {
    // Numbers held as text are parsed and formatted again, so they print like real numbers. Text
    // that is not a number is passed on unchanged and not lost.
    if (v.IsNullOrEmpty()) return String();
    if (v.IsNumeric()) return FloatToStr(v.AsDouble());
    double d = 0;
    return TryStrToFloat(v.AsString(), d) ? FloatToStr(d) : v.AsString();
}

// Adds an object one line high and returns a reference to it, so that Centred, Growing or a direct
// assignment can adjust it in the same expression.
TTextObject& Text(TBand& b, const char* name, double left, double top, double width, const String& text) {
    return b.Add(QString::fromLatin1(name), left, top, width, Line, text);
}

TTextObject& Centred(TTextObject& o, bool bold) {
    o.Align = report::taCenter;
    o.Bold = bold;
    return o;
}

// For texts whose length is not known in advance: they wrap at the object's width and stretch
// downwards instead of being cut at one line.
TTextObject& Growing(TTextObject& o) {
    o.WordWrap = true;
    o.Stretch = true;
    return o;
}

// The two columns of the measures: headings, type, number, value.
void AddMeasures(TBand& b, double top, const TProtocolMeasures& m) {
    // The block takes 4 * Line + 1 mm from top to the end of its last row: the heading with 1 mm
    // below it, then three lines. Callers size their band by this; with top 2 it ends at 25 mm,
    // exactly the height of "Child4" in ExtendedProtocol.
    Centred(Text(b, "MemoRref", 0, top, Half, QStringLiteral("Опорная мера")), true);
    Centred(Text(b, "MemoRx", Half, top, Half, QStringLiteral("Измеряемая мера")), true);
    top += Line + 1;
    Text(b, "MemoRrefType", 5, top, Half - 5, QStringLiteral("Тип меры: [RrefType]"));
    Text(b, "MemoRxType", Half + 5, top, Half - 5, QStringLiteral("Тип меры: [RxType]"));
    top += Line;
    Text(b, "MemoRrefNumber", 5, top, Half - 5, QStringLiteral("№ [RrefNumber]"));
    Text(b, "MemoRxNumber", Half + 5, top, Half - 5, QStringLiteral("№ [RxNumber]"));
    top += Line;
    // Rоп is in the range's own unit, which is not always ohms.
    const String unit = m.R20Unit.isEmpty() ? QStringLiteral("Ом") : m.R20Unit;
    // The unit is joined to the text here and not to the R20 variable, so SetMeasureVariables
    // passes the bare value. A range in kilohms prints "Rоп=[R20] кОм", and an empty unit falls
    // back to "Ом".
    Text(b, "MemoR20", 5, top, Half - 5, QStringLiteral("Rоп=[R20] ") + unit);
    Text(b, "MemoPower", Half + 5, top, Half - 5, QStringLiteral("Рном=[PowerRx]"));
}

// The temperature block "Child1" (printed with temperature correction only)
// and, after it in the chain, the settings block.
void AddTemperatureAndSettings(TBand& parent, const TProtocolMeasures& m) {
    // The settings band is a child of this one and not of parent, which fixes the order: parent,
    // temperatures, settings.
    TBand& t = parent.AddChild(QStringLiteral("Child1"), 3 * Line + 1);
    Text(t, "MemoTempRref", 5, 0, Half - 5, QStringLiteral("t=[TempRref]"));
    Text(t, "MemoTempRx", Half + 5, 0, Half - 5, QStringLiteral("t=[TempRx]"));
    Text(t, "MemoAlphaRref", 5, Line, Half - 5, QStringLiteral("α=[AlphaRref]"));
    Text(t, "MemoAlphaRx", Half + 5, Line, Half - 5, QStringLiteral("α=[AlphaRx]"));
    Text(t, "MemoBetaRref", 5, 2 * Line, Half - 5, QStringLiteral("β=[BetaRref]"));
    Text(t, "MemoBetaRx", Half + 5, 2 * Line, Half - 5, QStringLiteral("β=[BetaRx]"));
    // The band is built even when there is no correction and is merely hidden, because "Child2"
    // hangs from it and needs it in the chain.
    t.Visible = m.Thermal;
    TBand& s = t.AddChild(QStringLiteral("Child2"), 4 * Line + 4);
    Text(s, "MemoCurrent", 5, 2, PageContent - 5, QStringLiteral("Ток компарирования Iк=[Current]"));
    Text(s, "MemoError", 5, 2 + Line, PageContent - 5, QStringLiteral("Погрешность компарирования [Error]"));
    Text(s, "MemoNumMeas", 5, 2 + 2 * Line, PageContent - 5, QStringLiteral("Число измерений N=[NumMeas]"));
    Text(s, "MemoErrorN", 5, 2 + 3 * Line, PageContent - 5,
         QStringLiteral("Погрешность компарирования при N измерениях [ErrorN]"));
}

// The readings table: its header on every page, a line per reading.
void AddReadings(TReport& r, const TReportDataSet& readings) {
    // The widths must add up to PageContent (20 + 85 + 85 = 190). The heading cells and the data
    // cells take their positions from the same three values, so the columns stay in line.
    const double w0 = 20, w1 = 85, w2 = 85;
    TBand& h = r.AddBand(QStringLiteral("Header1"), report::bkHeader, 10);
    // Both rows go through this one helper so that frame, font and alignment match. It sets the
    // top to 0, so a cell fills its band when the height passed equals the band's height.
    auto cell = [](TBand& b, const char* name, double left, double width, double height, const String& text) -> TTextObject& {
        TTextObject& o = b.Add(QString::fromLatin1(name), left, 0, width, height, text);
        o.FontName = QStringLiteral("Arial");
        o.FontSize = 10;
        o.Frame = true;
        o.Align = report::taCenter;
        return o;
    };
    // The addresses are collected while further cells are still being added to the same band, and
    // used after the last one. This relies on TBand::Add leaving earlier objects where they are.
    for (TTextObject* o : {&cell(h, "HeaderNum", 0, w0, 10, QStringLiteral("№")),
                           &cell(h, "HeaderZ", w0, w1, 10, QStringLiteral("Измеренная относительная разность Z")),
                           &cell(h, "HeaderDZ", w0 + w1, w2, 10, QStringLiteral("Случайное отклонение разности ΔZ"))}) {
        o->Bold = true;
        o->WordWrap = true;
    }
    TBand& d = r.AddBand(QStringLiteral("MasterData1"), report::bkMasterData, 5.5);
    // The band keeps a pointer to the caller's rows and not a copy, so the readings must outlive
    // the report.
    d.DataSet = &readings;
    cell(d, "DataNum", 0, w0, 5.5, QStringLiteral("[num]"));
    // The names in brackets must match the Fields set in ReadingsDataSet. The format gives five
    // decimals, so 0.0012 is printed as 0.00120%.
    cell(d, "DataU20", w0, w1, 5.5, QStringLiteral("[U20]%")).DisplayFormat = QStringLiteral("%2.5f");
    cell(d, "DataUizm", w0 + w1, w2, 5.5, QStringLiteral("[Uizm]%")).DisplayFormat = QStringLiteral("%2.5f");
}

// Z, Rx and δк in bold italic.
TBand& AddResult(TReport& r) {
    // The band is returned so that a caller can extend it: ExtendedProtocol makes it higher and
    // puts the verifier's line under the results.
    TBand& s = r.AddBand(QStringLiteral("ReportSummary1"), report::bkSummary, 3 * Line + 4);
    for (TTextObject* o : {&Text(s, "MemoSigmaX", 5, 3, 100, QStringLiteral("Z=[SigmaX]")),
                           &Text(s, "MemoResultRx", 5, 3 + Line, 100, QStringLiteral("Rx=[Rx]"))}) {
        o->Bold = true;
        o->Italic = true;
    }
    // The text is left empty because the content comes from Runs: three pieces, of which the
    // middle letter alone carries the extra flag.
    TTextObject& d = Text(s, "MemoSigmaCompare", 5, 3 + 2 * Line, 100, String());
    d.Runs = {{QStringLiteral("δ")}, {QStringLiteral("к"), true}, {QStringLiteral("=[SigmaCompare]")}};
    d.Bold = true;
    d.Italic = true;
    return s;
}

// The caller must leave one Line of height below top. The qualification and name come from
// SetHeaderVariables, so a report using this line has to call that too.
void AddVerifier(TBand& b, double top) {
    Text(b, "MemoVerifierLabel", 0, top, 40, QStringLiteral("Поверку произвел:")).Bold = true;
    Text(b, "MemoVerifier", 40, top, PageContent - 40, QStringLiteral("[qualification]   ___________________  [name]"));
}

// The header of the verification protocol and the conditions after it.
TBand& AddHeaderBands(TReport& r) {
    // Shared by the extended and the box protocol. The conditions band is returned, not the title,
    // because whatever follows must be chained after the conditions to print below them.
    TBand& t = r.AddBand(QStringLiteral("ReportTitle1"), report::bkTitle, 5 * Line + 4);
    Growing(Centred(Text(t, "MemoNameCSM", 0, 0, PageContent, QStringLiteral("[NameCSM]")), true));
    Growing(Centred(Text(t, "MemoDep", 0, Line, PageContent, QStringLiteral("[dep]")), true));
    Centred(Text(t, "MemoProtocol", 0, 2 * Line, PageContent, QStringLiteral("Протокол № [Numb] от [data_protocol]")), true);
    Growing(Centred(Text(t, "MemoDescription", 0, 3 * Line, PageContent, QStringLiteral("[description]")), false));
    // The label sits on the first line of the means, where their leading
    // blanks keep room for it.
    TTextObject& means = Growing(Text(t, "MemoMeans", 0, 4 * Line + 2, PageContent, QStringLiteral("[means]")));
    means.Label = QStringLiteral("Средства поверки:");

    // Six lines starting at 1 mm end at 34 mm, within the 37 mm of the band. The conditions are a
    // separate child, so they follow the title band, whose texts can grow.
    TBand& c = t.AddChild(QStringLiteral("Child3"), 6 * Line + 4);
    Text(c, "MemoConditions", 0, 1, 60, QStringLiteral("Условия поверки:")).Bold = true;
    Text(c, "MemoTemp", 10, 1 + Line, PageContent - 10, QStringLiteral("температура окр. воздуха: [temp]"));
    Text(c, "MemoHumidity", 10, 1 + 2 * Line, PageContent - 10, QStringLiteral("относительная влажность: [humidity] %"));
    Text(c, "MemoPressure", 10, 1 + 3 * Line, PageContent - 10, QStringLiteral("атм.давление: [pressure] кПа"));
    Text(c, "MemoUac", 10, 1 + 4 * Line, PageContent - 10, QStringLiteral("напряжение сети: [Uac] В"));
    Text(c, "MemoMetodikaLabel", 0, 1 + 5 * Line, 40, QStringLiteral("Методика поверки:")).Bold = true;
    Growing(Text(c, "MemoMetodika", 40, 1 + 5 * Line, PageContent - 40, QStringLiteral("[metodika]")));
    return c;
}

// Fills the placeholders of AddMeasures, AddTemperatureAndSettings and AddResult. A new
// placeholder in one of those bands needs its value set here under the same name.
void SetMeasureVariables(TReport& r, const TProtocolMeasures& m) {
    r.SetVariable(QStringLiteral("RrefType"), m.RrefType);
    r.SetVariable(QStringLiteral("RrefNumber"), m.RrefNumber);
    r.SetVariable(QStringLiteral("PowerRx"), m.PowerRx);
    r.SetVariable(QStringLiteral("RxType"), m.RxType);
    r.SetVariable(QStringLiteral("RxNumber"), m.RxNumber);
    r.SetVariable(QStringLiteral("R20"), m.R20);
    r.SetVariable(QStringLiteral("Current"), m.Current);
    r.SetVariable(QStringLiteral("Error"), m.Error);
    r.SetVariable(QStringLiteral("ErrorN"), m.ErrorN);
    r.SetVariable(QStringLiteral("NumMeas"), m.NumMeas);
    // β multiplies the square of the temperature difference: its unit is
    // per °C², not α's per °C.
    const String ppm = QStringLiteral("ppm/°C"), ppm2 = QStringLiteral("ppm/°C²"), deg = QStringLiteral("°C");
    // The unit is appended whatever the value is, so an empty coefficient would leave the unit
    // alone; the block that shows these is hidden when Thermal is off.
    r.SetVariable(QStringLiteral("AlphaRref"), m.AlphaRref + ppm);
    r.SetVariable(QStringLiteral("BetaRref"), m.BetaRref + ppm2);
    r.SetVariable(QStringLiteral("TempRref"), m.TempRref + deg);
    r.SetVariable(QStringLiteral("AlphaRx"), m.AlphaRx + ppm);
    r.SetVariable(QStringLiteral("BetaRx"), m.BetaRx + ppm2);
    r.SetVariable(QStringLiteral("TempRx"), m.TempRx + deg);
    r.SetVariable(QStringLiteral("SigmaX"), m.SigmaX);
    r.SetVariable(QStringLiteral("SigmaCompare"), m.SigmaCompare);
    r.SetVariable(QStringLiteral("Rx"), m.Rx);
}

}  // namespace

// ------------------------------------------------------------ header and names

namespace {
// The header's texts, printed as they are under their own names.
const std::pair<const char*, String TProtocolHeader::*> HeaderTexts[] = {
    {"NameCSM", &TProtocolHeader::NameCSM}, {"dep", &TProtocolHeader::dep},
    {"numb", &TProtocolHeader::numb}, {"description", &TProtocolHeader::description},
    {"metodika", &TProtocolHeader::metodika}, {"qualification", &TProtocolHeader::qualification},
    {"name", &TProtocolHeader::name}};
}  // namespace

// With no data set, a closed one or one without rows, the result is a header of default values, so
// callers need no check of their own. Otherwise the current row is read; the cursor is not moved.
TProtocolHeader ReadProtocolHeader(TDataSet* csm) {
    TProtocolHeader h;
    if (!csm || !csm->Active() || csm->IsEmpty()) return h;
    // The same table drives SetHeaderVariables, so a plain text field added to HeaderTexts is both
    // read and printed. The fields below stay out of it because they need a date, a number or
    // leading blanks when printed.
    for (const auto& [name, member] : HeaderTexts) h.*member = FieldText(csm, name);
    h.means = FieldText(csm, "means");
    h.data_protocol = FieldValue(csm, "data_protocol");
    h.temp = FieldValue(csm, "temp");
    h.humidity = FieldValue(csm, "humidity");
    h.pressure = FieldValue(csm, "pressure");
    h.Uac = FieldValue(csm, "Uac");
    return h;
}

// The verifier's name decides whether the header counts as filled in, although it is not part of
// the file name; without it the general word is used. Otherwise number and date make the name.
String ProtocolFileName(const TProtocolHeader& h) {
    if (h.name.trimmed().isEmpty()) return QStringLiteral("Протокол");
    String s = QStringLiteral("Протокол №") + h.numb + QStringLiteral(" от ") + ShortDate(h.data_protocol);
    // A protocol number such as "12/3" must not turn into a folder.
    for (QChar& c : s)
        if (c < QChar(32) || QStringLiteral("/\\:*?\"<>|").contains(c)) c = u'_';
    // Number and date have both been through the replacement: "12/3" has become "12_3", and a
    // regional date written with slashes has changed in the same way.
    return s;
}

void SetHeaderVariables(TReport& r, const TProtocolHeader& h) {
    for (const auto& [name, member] : HeaderTexts) r.SetVariable(QString::fromLatin1(name), h.*member);
    r.SetVariable(QStringLiteral("data_protocol"), ShortDate(h.data_protocol));
    // The 36 blanks push the first line of the means to the right of the label that AddHeaderBands
    // sets on the same object. A longer label or a larger font needs more of them.
    r.SetVariable(QStringLiteral("means"), String(36, u' ') + h.means);
    const String temp = NumberText(h.temp);
    // The unit is added here and not in the band's text, so that a missing temperature prints as
    // nothing instead of a lone "°C".
    r.SetVariable(QStringLiteral("temp"), temp.isEmpty() ? temp : temp + QStringLiteral(" °C"));
    r.SetVariable(QStringLiteral("humidity"), NumberText(h.humidity));
    r.SetVariable(QStringLiteral("pressure"), NumberText(h.pressure));
    r.SetVariable(QStringLiteral("Uac"), NumberText(h.Uac));
}

std::unique_ptr<TReportDataSet> ReadingsDataSet(const std::vector<TProtocolReading>& rows) {
    auto ds = std::make_unique<TReportDataSet>();
    ds->Fields = {QStringLiteral("num"), QStringLiteral("U20"), QStringLiteral("Uizm")};
    ds->Rows.reserve(rows.size());
    // The values must follow the order of Fields above, since a row carries no names of its own.
    for (const TProtocolReading& r : rows) ds->AddRow({Variant(r.num), Variant(r.U20), Variant(r.Uizm)});
    return ds;
}

// ------------------------------------------------------------ the protocols

std::unique_ptr<TReport> StandardProtocol(const TProtocolMeasures& m, const TReportDataSet& readings, TDateTime today) {
    // The short form has no verification header: the date and the measures share the title band,
    // and the temperature and settings blocks are chained to it. Bands are built first with
    // placeholders, and their values are set at the end.
    auto r = std::make_unique<TReport>();
    r->Name = QStringLiteral("frxReportStandard");
    TBand& t = r->AddBand(QStringLiteral("ReportTitle1"), report::bkTitle, 5 * Line + 4);
    Centred(Text(t, "MemoDate", 0, 0, PageContent, QStringLiteral("[Date]")), false);
    AddMeasures(t, Line + 1, m);
    AddTemperatureAndSettings(t, m);
    AddReadings(*r, readings);
    AddResult(*r);
    SetMeasureVariables(*r, m);
    // The date comes in as a parameter and not from the clock, so the same input gives the same
    // report.
    r->SetVariable(QStringLiteral("Date"), DateToStr(today));
    return r;
}

std::unique_ptr<TReport> ExtendedProtocol(const TProtocolMeasures& m, const TProtocolHeader& h,
                                          const TReportDataSet& readings) {
    // The chain is title, conditions, measures, temperatures, settings; each block is attached to
    // the one before it, so a new block must be inserted at its place in the chain. Both
    // SetMeasureVariables and SetHeaderVariables are needed.
    auto r = std::make_unique<TReport>();
    r->Name = QStringLiteral("frxReportExtended");
    TBand& conditions = AddHeaderBands(*r);
    TBand& measures = conditions.AddChild(QStringLiteral("Child4"), 4 * Line + 3);
    AddMeasures(measures, 2, m);
    AddTemperatureAndSettings(measures, m);
    AddReadings(*r, readings);
    TBand& s = AddResult(*r);
    // Two more lines: one stays blank after the results, the other takes the verifier. The results
    // end at 19.5 mm, the verifier starts at 25 and ends at 30.5, within the new height of 31.5.
    s.Height += 2 * Line;
    AddVerifier(s, 3 + 4 * Line);
    SetMeasureVariables(*r, m);
    SetHeaderVariables(*r, h);
    return r;
}

std::unique_ptr<TReport> MagazineProtocol(const TProtocolHeader& h, const TReportDataSet& boxRows, const String& roLine,
                                          double Ro) {
    auto r = std::make_unique<TReport>();
    r->Name = QStringLiteral("frxReportMagazine");
    TBand& conditions = AddHeaderBands(*r);
    TBand& ro = conditions.AddChild(QStringLiteral("Child5"), Line + 4);
    // The line arrives ready made from AskBoxProtocol, because its wording depends on the user's
    // choice about Ro.
    Growing(Text(ro, "Memo1", 0, 2, PageContent, roLine));
    TBand& x = r->AddBand(QStringLiteral("MasterData2"), report::bkCrossTab, 0);
    x.CrossTab = std::make_unique<report::TCrossTab>();
    report::TCrossTab& ct = *x.CrossTab;
    // A pointer to the caller's rows is stored, so they must outlive the report. The field names
    // below must be those of BoxDataSet.
    ct.DataSet = &boxRows;
    ct.RowField1 = QStringLiteral("decade");
    ct.RowField2 = QStringLiteral("stage");
    ct.CornerTitle1 = QStringLiteral("Декада");
    ct.CornerTitle2 = QStringLiteral("Ступень");
    ct.RowWidth1 = 26;
    ct.RowWidth2 = 20;
    ct.Cells = {{QStringLiteral("Rx"), QStringLiteral("Rx, Ом"), BoxRxFormat, 34},
                {QStringLiteral("error"), QStringLiteral("Погрешность\r\nот номинала, %"), QStringLiteral("%5.4g "), 34},
                {QStringLiteral("correction"), QStringLiteral("Поправка, Ом"), QStringLiteral("%5.4g "), 30},
                {QStringLiteral("sigmacompare"), QStringLiteral("Погрешность\r\nкомпарирования"), String(), 34}};
    TBand& s = r->AddBand(QStringLiteral("ReportSummary1"), report::bkSummary, 2 * Line + 4);
    AddVerifier(s, 4);
    SetHeaderVariables(*r, h);
    r->SetVariable(QStringLiteral("Ro"), RoText(Ro));
    return r;
}

// ------------------------------------------------------------ the box flow

namespace {

// The number in front of a unit, read with either separator.
bool LeadingNumber(const String& text, double& v) {
    String s = text.trimmed();
    s.replace(u',', u'.');
    bool ok = false;
    v = s.toDouble(&ok);
    return ok && std::isfinite(v);
}

// Splits "10кОм" into 10 and the multiplier of its unit (1, 1e3, 1e6).
bool DecadeParts(const String& decade, double& v, double& unit) {
    String d = decade;
    // The longer units are tested first because both contain "Ом"; tested in the other order,
    // "10кОм" would leave "10к", which is no number. Case matters: "10КОм" fails in just that way.
    if (d.contains(QStringLiteral("кОм"))) {
        unit = 1e3;
        d.remove(QStringLiteral("кОм"));
    } else if (d.contains(QStringLiteral("МОм"))) {
        unit = 1e6;
        d.remove(QStringLiteral("МОм"));
    } else if (d.contains(QStringLiteral("Ом"))) {
        unit = 1;
        d.remove(QStringLiteral("Ом"));
    } else {
        return false;
    }
    return LeadingNumber(d, v);
}

void ShowError(const String& text) {
    TMessageBoxInfo box;
    box.Caption = QStringLiteral("Ошибка!");
    box.Text = text;
    box.Type = mtError;
    box.Buttons = {mbOK};
    ShowMessageBox(box);
}

}  // namespace

String RoText(double Ro) {
    // The shortest general form with the regional separator, as every
    // number of the protocol's variables.
    return FloatToStr(Ro) + QStringLiteral(" Ом");
}

// On failure nominal keeps its old value, so the result must be checked before it is used.
bool StageNominal(const String& decade, int stage, double& nominal) {
    double v = 0, unit = 0;
    if (!DecadeParts(decade, v, unit)) return false;
    // A decade of ten stages: each stage is a tenth of the decade's value.
    nominal = stage * v * unit * 0.1;
    // For decade "10кОм" and stage 3 this gives 3 * 10 * 1000 * 0.1 = 3000 ohms.
    return true;
}

double DecadeOhms(const String& decade) {
    double v = 0, unit = 0;
    // Infinity puts unreadable decades after all readable ones. Two of them compare as equal, so
    // the sort in LoadBoxRows stays consistent and orders them by stage.
    return DecadeParts(decade, v, unit) ? v * unit : std::numeric_limits<double>::infinity();
}

void NormaliseBoxDecades(TDataBase& db) {
    // A file that cannot be written is printed from as it is; the rows are
    // ordered by their decades' values either way.
    if (db.ReadOnly()) return;
    // This touches the whole archive and not one box, but the condition leaves rows without a
    // comma unwritten, so a repeated call changes nothing.
    db.ExecSQL(QStringLiteral("UPDATE archive SET decade=replace(decade, ',', '.') WHERE decade LIKE '%,%'"));
}

bool FindBoxRo(TDataBase& db, const String& rxType, const String& rxNumber, const String& numb, double& Ro) {
    // LoadBoxRows uses this same query object, so results must be taken out before the other
    // function is called. The query is closed before its statement is replaced.
    TSqliteQuery* q = db.DataSet_SelectMagazine();
    q->Close();
    // IFNULL lets an empty argument match a row whose column is Null as well as one holding empty
    // text. With several Ro rows, the one with the lowest id is used.
    q->SetSQL(QStringLiteral("SELECT id, Rx FROM archive WHERE decade='Ro' AND IFNULL(Rx_type,'')=? "
                             "AND IFNULL(Rx_num,'')=? AND IFNULL(numb,'')=? ORDER BY id"));
    q->SetParams({Variant(rxType), Variant(rxNumber), Variant(numb)});
    q->Open();
    // Ro is left untouched here, so the caller's starting value stands.
    if (q->IsEmpty()) return false;
    q->First();
    const Variant v = q->FieldByName(QStringLiteral("Rx"))->AsVariant();
    // A Ro row without a value still counts as measured, with 0 ohms; AskBoxProtocol then offers
    // the choice with Ro and not the warning.
    Ro = v.IsNullOrEmpty() ? 0 : v.AsDouble();
    return true;
}

std::vector<TBoxRow> LoadBoxRows(TDataBase& db, const String& rxType, const String& rxNumber, const String& numb) {
    TSqliteQuery* q = db.DataSet_SelectMagazine();
    q->Close();
    // The Ro row is kept out because it is no stage of the box. A row whose decade is Null drops
    // out too, since a comparison with Null is not true in SQL.
    q->SetSQL(QStringLiteral("SELECT id, decade, stage, Rx, error, correction, Rnominal, sigmacompare FROM archive "
                             "WHERE decade<>'Ro' AND IFNULL(Rx_type,'')=? AND IFNULL(Rx_num,'')=? "
                             "AND IFNULL(numb,'')=? ORDER BY id"));
    q->SetParams({Variant(rxType), Variant(rxNumber), Variant(numb)});
    q->Open();
    std::vector<TBoxRow> rows;
    for (q->First(); !q->Eof(); q->Next()) {
        TBoxRow r;
        r.id = q->FieldByName(QStringLiteral("id"))->AsVariant().AsInt64();
        r.decade = q->FieldByName(QStringLiteral("decade"))->AsString();
        // A missing stage becomes 0, which ApplyRo takes as a sign of incomplete data. Without the
        // Ro correction such a row is printed as stage 0.
        r.stage = q->FieldByName(QStringLiteral("stage"))->AsVariant().IsNullOrEmpty()
                      ? 0
                      : q->FieldByName(QStringLiteral("stage"))->AsVariant().AsInteger();
        r.Rx = q->FieldByName(QStringLiteral("Rx"))->AsVariant();
        r.error = q->FieldByName(QStringLiteral("error"))->AsVariant();
        r.correction = q->FieldByName(QStringLiteral("correction"))->AsVariant();
        r.Rnominal = q->FieldByName(QStringLiteral("Rnominal"))->AsVariant();
        r.sigmacompare = q->FieldByName(QStringLiteral("sigmacompare"))->AsString();
        rows.push_back(std::move(r));
    }
    // By the decade's value in ohms ("1кОм" and "1МОм" are not one decade),
    // then by stage; rows of one stage stay in the order they were stored.
    std::stable_sort(rows.begin(), rows.end(), [](const TBoxRow& a, const TBoxRow& b) {
        // The text itself would sort "10Ом" before "2Ом"; as ohms they are 10 and 2. Comma and
        // point give the same value, which keeps the order right on a file that could not be
        // normalised.
        const double da = DecadeOhms(a.decade), dbv = DecadeOhms(b.decade);
        if (da != dbv) return da < dbv;
        return a.stage < b.stage;
    });
    return rows;
}

void ApplyRo(TDataBase& db, std::vector<TBoxRow>& rows, double Ro) {
    // The rows must come fresh from LoadBoxRows: Rx is overwritten in place, so a second call on
    // the same rows would take Ro off twice.
    for (TBoxRow& r : rows) {
        // Stage 0 would give a nominal of 0, which is the divisor of the relative error below.
        if (r.stage == 0)
            throw Exception(QStringLiteral("Нет данных о ступенях магазина!\nПроверьте данные в окне архива."));
        double nominal = 0;
        if (!StageNominal(r.decade, r.stage, nominal))
            throw Exception(QStringLiteral("Нет данных о декадах магазина!\nПроверьте данные в окне архива."));
        // The nominal is the one value stored in the file. The corrected Rx, error and correction
        // change in memory for this printout, so the archive keeps the resistance as measured.
        db.ExecSQL(QStringLiteral("UPDATE archive SET Rnominal=? WHERE id=?"), {Variant(nominal), Variant(r.id)});
        r.Rnominal = Variant(nominal);
        // Without a measured value there is nothing to compare, so both results are cleared and do
        // not keep what the archive held. The nominal is still set.
        if (r.Rx.IsNullOrEmpty()) {
            r.error = r.correction = Variant::Null();
            continue;
        }
        const double rx = r.Rx.AsDouble() - Ro;
        r.Rx = Variant(rx);
        // For a nominal of 3000, Rx of 3000.5 and Ro of 0.2, rx is 3000.3, the error is 0.01 % and
        // the correction is -0.3 ohms: the correction is what must be added to rx to reach the
        // nominal.
        r.error = Variant((rx - nominal) / nominal * 100);
        r.correction = Variant(nominal - rx);
    }
}

std::unique_ptr<TReportDataSet> BoxDataSet(const std::vector<TBoxRow>& rows) {
    // Rnominal and id are left out because the box table has no column for them. The values in
    // AddRow must keep the order of Fields.
    auto ds = std::make_unique<TReportDataSet>();
    ds->Fields = {QStringLiteral("decade"), QStringLiteral("stage"), QStringLiteral("Rx"),
                  QStringLiteral("error"), QStringLiteral("correction"), QStringLiteral("sigmacompare")};
    for (const TBoxRow& r : rows)
        ds->AddRow({Variant(r.decade), Variant(r.stage), r.Rx, r.error, r.correction, Variant(r.sigmacompare)});
    return ds;
}

// Asks first and loads the rows after the answer, so cancelling costs no more than the search for
// Ro. Protocol is complete when the result is true; after false it may be partly filled and must
// not be printed.
bool AskBoxProtocol(TDataBase& db, const String& rxType, const String& rxNumber, const TProtocolHeader& h,
                    TBoxProtocol& Protocol) {
    // Comes before both queries so that the rows are read, and later printed, with the point in
    // their decades.
    NormaliseBoxDecades(db);
    double Ro = 0;
    const bool hasRo = FindBoxRo(db, rxType, rxNumber, h.numb, Ro);
    const String prefix = QStringLiteral("Начальное сопротивление магазина Ro=");
    const String roText = RoText(Ro);
    String& roLine = Protocol.RoLine;
    std::vector<TBoxRow>& rows = Protocol.Rows;
    Protocol.Ro = Ro;
    if (!hasRo) {
        TMessageBoxInfo box;
        box.Caption = QStringLiteral("Внимание!");
        box.Text = QStringLiteral("Ro для данного магазина не измерялось!\nВывести протокол на печать?");
        box.Type = mtWarning;
        box.Buttons = {mbYes, mbNo};
        box.DefaultButton = 1;
        if (ShowMessageBox(box) != mrYes) return false;
        rows = LoadBoxRows(db, rxType, rxNumber, h.numb);
        roLine = prefix + QStringLiteral("не измерялось");
    } else {
        TMessageBoxInfo box;
        box.Caption = QStringLiteral("Внимание!");
        box.Text = QStringLiteral("Вывод протокола поверки магазина на печать.");
        box.Type = mtInformation;
        box.Buttons = {mbYes, mbNo, mbCancel};
        box.ButtonCaptions = {QStringLiteral("с учетом Ro"), QStringLiteral("без учета Ro"), QStringLiteral("Отмена")};
        box.ButtonWidth = 80;
        box.ButtonGap = 10;
        box.DefaultButton = 2;
        const TModalResult answer = ShowMessageBox(box);
        // The captions are replaced but the results are not: mrYes stands for "с учетом Ro" and
        // mrNo for "без учета Ro". An answer other than these two ends in the last branch and
        // prints nothing.
        if (answer == mrNo) {
            rows = LoadBoxRows(db, rxType, rxNumber, h.numb);
            roLine = prefix + roText + QStringLiteral(" (Ro не учитывается в Rx)");
        } else if (answer == mrYes) {
            rows = LoadBoxRows(db, rxType, rxNumber, h.numb);
            // Incomplete stages or decades surface here as an Exception whose message is meant for
            // the user, so it is shown and the printout given up. Loading stands outside the
            // block, so its errors go on to the caller.
            try {
                ApplyRo(db, rows, Ro);
            } catch (const Exception& e) {
                ShowError(e.Message());
                return false;
            }
            roLine = prefix + roText + QStringLiteral(" (Rx=Rступени-Ro)");
        } else {
            return false;
        }
    }
    return true;
}

void ShowBoxProtocol(const TBoxProtocol& Protocol, const TProtocolHeader& h, const String& exportName) {
    // Declared before the report, so it is destroyed after it: the report's cross table points
    // into these rows while ShowReport works.
    const std::unique_ptr<TReportDataSet> ds = BoxDataSet(Protocol.Rows);
    const std::unique_ptr<TReport> r = MagazineProtocol(h, *ds, Protocol.RoLine, Protocol.Ro);
    report::ShowReport(*r, exportName);
}
