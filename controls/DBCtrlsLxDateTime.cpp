// The date/time edit: an element format turned into an input mask, reading
// and completing the typed elements, stepping the element at the caret, and
// the month calendar that drops down under it.

#include "controls/DBCtrlsLx.h"

#include "platform/core/Filer.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/Focus.h"

#include <QDate>

#include <utility>

namespace {

// Edits a date, a time or both in a masked edit whose layout comes from one element format. That
// format yields the input mask with the position of its elements, the display format and a column
// template for stepping. Typing runs Change, which reads the elements by position and merges them
// into FValue; ValidateEdit fills the gaps, and PostTextToField merges FValue into the stored
// value. A date picked in the calendar passes through the same merge. Text set by the code goes
// through PutText, whose flag keeps Change from parsing it back.
constexpr int TwoDigitYearWindow = 60;

bool IsElementLetter(QChar U) {
    return U == u'D' || U == u'M' || U == u'Y' || U == u'H' || U == u'N' || U == u'S';
}

int DaysInMonth(int Year, int Month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An unknown month counts as 31 days, so a day clamped against it is not cut too early.
    if (Month < 1 || Month > 12) return 31;
    return days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

// Blanks are skipped wherever they stand, because an unfilled mask position holds a space: a 5 in
// either column of a two-column element gives 5. A wholly blank element, or one with a character
// that is not a digit, gives -1, which the callers take as not entered.
int ParseElementNumber(const String& S) {
    int i = 0;
    while (i < int(S.size()) && S[i] == u' ') ++i;
    if (i == int(S.size())) return -1;
    String digits;
    for (; i < int(S.size()); ++i) {
        if (S[i] == u' ') continue;
        if (!S[i].isDigit()) return -1;
        digits += S[i];
    }
    bool ok = false;
    const int v = digits.toInt(&ok);
    return ok ? v : -1;
}

void DecodeAll(TDateTime V, int& Y, int& M, int& D, int& H, int& N, int& S, int& Ms) {
    DecodeDate(V, Y, M, D);
    DecodeTime(V, H, N, S, Ms);
}

// Dates before the epoch carry their time with a minus sign.
TDateTime Combine(TDateTime Date, TDateTime Time) { return Date >= 0 ? Date + Time : Date - Time; }

}  // namespace

// ---------------------------------------------------------------- formats

String TCustomDBDateTimeEditLx::DefaultDateEditFormat(bool FourDigitYear) {
    char order = 'D';
    for (QChar c : FormatSettings().ShortDateFormat) {
        // Clearing bit 0x20 turns a small ASCII letter into its capital: d (0x64) becomes D
        // (0x44). The first day, month or year letter settles the order, so M/d/yyyy selects the
        // month-first format; without such a letter the order stays day-first.
        const ushort u = c.unicode() & 0xDF;
        if (u == 'D' || u == 'M' || u == 'Y') {
            order = char(u);
            break;
        }
    }
    switch (order) {
        case 'M': return FourDigitYear ? "MM/DD/YYYY" : "MM/DD/YY";
        case 'Y': return FourDigitYear ? "YYYY/MM/DD" : "YY/MM/DD";
        default: return FourDigitYear ? "DD/MM/YYYY" : "DD/MM/YY";
    }
}

String TCustomDBDateTimeEditLx::DefaultTimeEditFormat() { return "HH:NN:SS"; }

// Reads the format as runs of equal letters. Positions count shown characters from 1, not mask
// characters, since an escaping backslash takes up no column. DD/MM/YY becomes the pattern
// 99/99/99 with the day at 1, the month at 4 and the year at 7, each of length 2.
String TCustomDBDateTimeEditLx::EditFormatToMask(const String& Format, TDateTimeElementsMaskPosLx& Pos) {
    Pos = TDateTimeElementsMaskPosLx();
    String pattern;
    int shown = 0;
    QChar run;
    int runLength = 0, runStart = 0;
    String seen;
    auto element = [&](QChar U) -> TElementMaskPosLx& {
        switch (U.unicode()) {
            case 'Y': return Pos.Year;
            case 'M': return Pos.Month;
            case 'D': return Pos.Day;
            case 'H': return Pos.Hour;
            case 'N': return Pos.Min;
            default: return Pos.Sec;
        }
    };
    auto finishRun = [&] {
        if (run.isNull()) return;
        // A run is judged when it ends: a year needs two or four letters, the other elements
        // exactly two. D/M/YY therefore throws at the first slash.
        const bool ok = run == u'Y' ? (runLength == 2 || runLength == 4) : runLength == 2;
        if (!ok) throw Exception("Invalid datetime format element length: \"" + String(run) + "\"");
        TElementMaskPosLx& e = element(run);
        e.Pos = runStart;
        e.Length = runLength;
        e.Present = true;
        run = QChar();
    };
    auto literal = [&](QChar C) {
        // These characters have a meaning of their own in an edit mask, so as literals they need a
        // backslash; a literal 9 would otherwise become a digit slot.
        static const String special = "!#09;<>ACL";
        if (special.contains(C.toUpper())) pattern += u'\\';
        pattern += C;
        ++shown;
    };
    for (int i = 0; i < int(Format.size()); ++i) {
        const QChar c = Format[i];
        const QChar u = c.toUpper();
        if (c == u'\\') {
            finishRun();
            if (i + 1 < int(Format.size())) literal(Format[++i]);
            continue;
        }
        if (!IsElementLetter(u)) {
            finishRun();
            literal(c);
            continue;
        }
        if (u == run) {
            ++runLength;
            if (runLength > (u == u'Y' ? 4 : 2))
                throw Exception("Element in EditFormat: \"" + Format + "\" is too long. Pos: " + String::number(i + 1));
        } else {
            finishRun();
            // A letter may form only one run, so DD/MM/DD throws here. StepElementAtCaret relies
            // on this when it takes the first occurrence of a letter as the start of its element.
            if (seen.contains(u)) throw Exception("Duplicating datetime format element: \"" + String(u) + "\"");
            seen += u;
            run = u;
            runLength = 1;
            runStart = shown + 1;
        }
        pattern += u'9';
        ++shown;
    }
    finishRun();
    // The 1 keeps the literals in the edit's text, which TextToElements needs because it cuts the
    // elements out by column. The last part makes a space the placeholder, the character
    // ParseElementNumber skips.
    return "!" + pattern + ";1; ";
}

// Characters that are neither element letters nor separators are collected and quoted, so that
// FormatDateTime prints them unchanged: DD.MM.YYYY becomes DD'.'MM'.'YYYY. Slash and colon stay
// bare, and FormatDateTime puts the locale's separators in their place.
String TCustomDBDateTimeEditLx::EditFormatToDisplayFormat(const String& Format) {
    String out, quoted;
    auto flush = [&] {
        if (quoted.isEmpty()) return;
        String q = quoted;
        q.replace("'", "''");
        out += "'" + q + "'";
        quoted.clear();
    };
    for (int i = 0; i < int(Format.size()); ++i) {
        const QChar c = Format[i];
        const QChar u = c.toUpper();
        if (c == u'\\') {
            if (i + 1 < int(Format.size())) quoted += Format[++i];
        } else if (IsElementLetter(u) || c == u'/' || c == u':') {
            flush();
            out += u;
        } else {
            quoted += c;
        }
    }
    flush();
    return out;
}

// Gives one character per shown column, so a column of the template is the same column of the
// text. Literals turn into blanks, escaped ones too: HH\hNN gives HH NN, and the h is not mistaken
// for an hour.
String TCustomDBDateTimeEditLx::EditFormatToElementTemplate(const String& Format) {
    String out;
    for (int i = 0; i < int(Format.size()); ++i) {
        const QChar c = Format[i];
        const QChar u = c.toUpper();
        if (c == u'\\') {
            if (i + 1 < int(Format.size())) {
                ++i;
                out += u' ';
            }
        } else if (IsElementLetter(u) || c == u'/' || c == u':') {
            out += u;
        } else {
            out += u' ';
        }
    }
    return out;
}

// ---------------------------------------------------------------- elements and values

int TCustomDBDateTimeEditLx::ExpandTwoDigitYear(int Year) {
    if (Year >= 100) return Year;
    int current = 0, m = 0, d = 0;
    DecodeDate(Now(), current, m, d);
    // Places the year in the hundred years that begin TwoDigitYearWindow years ago. If the current
    // year is 2024, the century added is 1900: 64 becomes 1964 and stays, while 63 becomes 1963,
    // lies before 1964 and moves on to 2063.
    Year += ((current - TwoDigitYearWindow) / 100) * 100;
    if (TwoDigitYearWindow > 0 && Year < current - TwoDigitYearWindow) Year += 100;
    return Year;
}

// An element the format lacks and one left blank both come out as -1; the result is false only for
// the second case. All six outputs are set either way, so a caller may ignore the result and let
// MergeElementsIntoValue decide.
bool TCustomDBDateTimeEditLx::TextToElements(const String& Text, const TDateTimeElementsMaskPosLx& Pos, int& Year,
                                             int& Month, int& Day, int& Hour, int& Min, int& Sec) {
    auto read = [&](const TElementMaskPosLx& E) {
        if (!E.Present) return -1;
        return ParseElementNumber(Text.mid(E.Pos - 1, E.Length));
    };
    Year = read(Pos.Year);
    Month = read(Pos.Month);
    Day = read(Pos.Day);
    Hour = read(Pos.Hour);
    Min = read(Pos.Min);
    Sec = read(Pos.Sec);
    if (Year >= 0 && Year <= 99) Year = ExpandTwoDigitYear(Year);
    const std::pair<const TElementMaskPosLx*, int> all[] = {{&Pos.Year, Year}, {&Pos.Month, Month}, {&Pos.Day, Day},
                                                            {&Pos.Hour, Hour}, {&Pos.Min, Min},     {&Pos.Sec, Sec}};
    for (const auto& [e, v] : all)
        if (e->Present && v == -1) return false;
    return true;
}

// V is both input and output: the elements are laid over its old value. When nothing at all was
// entered it becomes Null, and that counts as success. With Complete, gaps are filled and excesses
// cut; without it, a gap or an impossible date gives Null and false.
bool TCustomDBDateTimeEditLx::MergeElementsIntoValue(int Year, int Month, int Day, int Hour, int Min, int Sec,
                                                     const TDateTimeElementsMaskPosLx& Pos, Variant& V,
                                                     bool Complete) {
    if (Year == -1 && Month == -1 && Day == -1 && Hour == -1 && Min == -1 && Sec == -1) {
        V = Variant::Null();
        return true;
    }
    if (Complete) {
        int ty = 0, tm = 0, td = 0;
        DecodeDate(Date(), ty, tm, td);
        // A blank or zero date part is taken from today, whereas a missing time part becomes 0:
        // the clamps below turn -1 into 0 and 75 minutes into 59.
        if (Day < 1) Day = td;
        if (Month < 1) Month = tm;
        if (Year < 1) Year = ty;
        if (Month > 12) Month = 12;
        if (Year > 9999) Year = 9999;
        if (Year >= 0) Year = ExpandTwoDigitYear(Year);
        // Year and month must be final at this point, because the length of February depends on
        // both: day 31 in February 2023 becomes 28.
        if (Day > DaysInMonth(Year, Month)) Day = DaysInMonth(Year, Month);
        Hour = std::clamp(Hour, 0, 23);
        Min = std::clamp(Min, 0, 59);
        Sec = std::clamp(Sec, 0, 59);
    } else {
        // Only elements that the format lacks get a filler. One that is in the format but blank
        // keeps its -1 and fails the checks below, which is how half-typed text is told from
        // finished text.
        if (!Pos.Year.Present && Year <= 0) Year = 1;
        if (!Pos.Month.Present && Month <= 0) Month = 1;
        if (!Pos.Day.Present && Day <= 0) Day = 1;
        if (!Pos.Hour.Present && Hour < 0) Hour = 0;
        if (!Pos.Min.Present && Min < 0) Min = 0;
        if (!Pos.Sec.Present && Sec < 0) Sec = 0;
    }
    // Takes the trial results of the range checks only; the value itself is built from the base
    // further down.
    TDateTime check = 0;
    // Holds only when the format has all three date parts and just a time was typed, as both
    // branches above fill in other missing parts. The value is then the bare time of day.
    const bool timeOnly = Year < 0 && Month < 0 && Day < 0;
    const bool dateOk = timeOnly || (Year > 0 && Month > 0 && Day > 0 && TryEncodeDate(Year, Month, Day, check));
    const bool timeOk = Hour >= 0 && Min >= 0 && Sec >= 0 && TryEncodeTime(Hour, Min, Sec, 0, check);
    if (!dateOk || !timeOk) {
        V = Variant::Null();
        return false;
    }
    // The base supplies what the format does not show: under a date format, a value at 14:30 keeps
    // that time, milliseconds included, when its date changes. An empty V starts from 1 January
    // 1900.
    int by = 1900, bm = 1, bd = 1, bh = 0, bn = 0, bs = 0, bms = 0;
    if (!V.IsNullOrEmpty()) DecodeAll(V.AsDateTime(), by, bm, bd, bh, bn, bs, bms);
    if (Pos.Year.Present && Year > 0) by = Year;
    if (Pos.Month.Present && Month > 0) bm = Month;
    if (Pos.Day.Present && Day > 0) bd = Day;
    if (Pos.Hour.Present && Hour >= 0) bh = Hour;
    if (Pos.Min.Present && Min >= 0) bn = Min;
    if (Pos.Sec.Present && Sec >= 0) bs = Sec;
    // A month taken over without its day may not have the base's day.
    bd = std::min(bd, DaysInMonth(by, bm));
    const TDateTime time = EncodeTime(bh, bn, bs, bms);
    V = Variant::FromDate(timeOnly ? time : Combine(EncodeDate(by, bm, bd), time));
    return true;
}

// ---------------------------------------------------------------- creation and properties

TCustomDBDateTimeEditLx::TCustomDBDateTimeEditLx(TComponent* AOwner) : TCustomDBEditLx(AOwner) {
    // Virtual calls made while the base constructor ran could not reach this class's overrides,
    // such as NewEditButton; from this body on they do.
    RenewFactoryParts();
    FControlStyle.Exclude(csSetCaption);
    FFourDigitYear = false;
    UpdateFourDigitYear();
    // UpdateFourDigitYear builds the mask only when its flag changes. With a two-digit year in the
    // locale it returns early, and this call sets up the first mask.
    UpdateMask();
    DataLinkDataChanged();
}

TCustomDBDateTimeEditLx::~TCustomDBDateTimeEditLx() {
    // The calendar has this edit as owner and parent. Deleting it here takes it off both lists, so
    // the base destructors do not free it a second time.
    delete FDropDownCalendar;
    FDropDownCalendar = nullptr;
}

void TCustomDBDateTimeEditLx::UpdateFourDigitYear() {
    const String f = FormatSettings().ShortDateFormat.toUpper();
    const bool four = f.contains("YYYY") || f.contains("YYY");
    if (four == FFourDigitYear) return;
    FFourDigitYear = four;
    UpdateMask();
}

// The fixed kinds derive their format anew from the locale's order and year length, while a custom
// kind keeps the one it was given. An empty format removes the mask.
void TCustomDBDateTimeEditLx::UpdateMask() {
    switch (FKind) {
        case dtkDateLx: FEditFormat = DefaultDateEditFormat(FFourDigitYear); break;
        case dtkTimeLx: FEditFormat = DefaultTimeEditFormat(); break;
        case dtkDateTimeLx: FEditFormat = DefaultDateEditFormat(FFourDigitYear) + " " + DefaultTimeEditFormat(); break;
        case dtkCustomLx: break;
    }
    if (FEditFormat.isEmpty()) {
        FDateTimeFormat.clear();
        TCustomMaskEdit::SetEditMask(String());
        return;
    }
    FDateTimeFormat = EditFormatToDisplayFormat(FEditFormat);
    TDateTimeElementsMaskPosLx pos;
    const String mask = EditFormatToMask(FEditFormat, pos);
    // Stored before the mask goes in, so that a Change raised by setting the mask would read the
    // positions of the new layout.
    FDateTimeMaskPos = pos;
    TCustomMaskEdit::SetEditMask(mask);
}

void TCustomDBDateTimeEditLx::SetEditFormat(const String& Value) {
    // Set even when the format stays the same: from then on UpdateMask no longer replaces it with
    // a format of its own.
    FKind = dtkCustomLx;
    if (Value == FEditFormat) return;
    FEditFormat = Value;
    UpdateMask();
    DataLinkDataChanged();
}

void TCustomDBDateTimeEditLx::SetKind(TDateTimeKindLx Value) {
    if (Value == FKind) return;
    FKind = Value;
    UpdateMask();
    DataLinkDataChanged();
}

TEditButtonLx* TCustomDBDateTimeEditLx::NewEditButton() {
    return new TVisibleEditButtonLx(static_cast<TWinControl*>(this));
}

// ---------------------------------------------------------------- value and text

void TCustomDBDateTimeEditLx::PutText(const String& Text) {
    // The former flag is put back rather than cleared, on an exception too, so a nested call does
    // not switch parsing on again for the outer one.
    const bool old = FInternalTextSetting;
    FInternalTextSetting = true;
    try {
        TControl::SetText(Text);
    } catch (...) {
        FInternalTextSetting = old;
        throw;
    }
    FInternalTextSetting = old;
}

// Needs no parsing, as Change has already carried typed text into FValue.
Variant TCustomDBDateTimeEditLx::GetValueFromText() { return FValue; }

void TCustomDBDateTimeEditLx::ShowValue(const Variant& AValue) {
    if (AValue.IsNullOrEmpty()) {
        FValue = Variant::Null();
        PutText(String());
        return;
    }
    // FValue keeps the whole value while the text shows only the elements of the format, so a time
    // hidden by a date format is not lost.
    FValue = Variant::FromDate(AValue.AsDateTime());
    PutText(IsMaskedFormat() ? FormatDateTime(FDateTimeFormat, FValue.AsDateTime())
                             : DateTimeToStr(FValue.AsDateTime()));
}

void TCustomDBDateTimeEditLx::ShowText(const String& AText) {
    Variant v = FValue;
    if (IsMaskedFormat()) {
        int y, m, d, h, n, s;
        TextToElements(AText, FDateTimeMaskPos, y, m, d, h, n, s);
        // Incomplete text is refused here, not completed. FValue and the shown text change only
        // after this check, so an exception leaves both as they were.
        if (!MergeElementsIntoValue(y, m, d, h, n, s, FDateTimeMaskPos, v, false))
            throw Exception("Invalid datetime: \"" + AText + "\"");
    } else {
        v = AText.trimmed().isEmpty() ? Variant::Null() : Variant::FromDate(StrToDateTime(AText));
    }
    FValue = v;
    PutText(AText);
}

void TCustomDBDateTimeEditLx::UpdateValueFromText() {
    if (IsMaskedFormat()) {
        int y, m, d, h, n, s;
        TextToElements(Text(), FDateTimeMaskPos, y, m, d, h, n, s);
        Variant v = FValue;
        // Half-typed text has no value: a day without its month gives Null until the rest is
        // filled in.
        if (!MergeElementsIntoValue(y, m, d, h, n, s, FDateTimeMaskPos, v, false)) v = Variant::Null();
        FValue = v;
    } else {
        TDateTime dt = 0;
        FValue = TryStrToDateTime(Text(), dt) ? Variant::FromDate(dt) : Variant::Null();
    }
    UpdateImageIndex();
}

void TCustomDBDateTimeEditLx::Change() {
    if (!FInternalTextSetting) UpdateValueFromText();
    TCustomDBEditLx::Change();
}

void TCustomDBDateTimeEditLx::ValidateEdit() {
    // A validation that starts while another is running, for instance from an event raised on the
    // way, returns at once.
    if (FEditValidating) return;
    FEditValidating = true;
    try {
        TCustomDBEditLx::ValidateEdit();
        if (IsMaskedFormat()) {
            int y, m, d, h, n, s;
            TextToElements(Text(), FDateTimeMaskPos, y, m, d, h, n, s);
            Variant v = FValue;
            // The text is read afresh with Complete set, so a lone day 15 gets today's month and
            // year. Text left wholly blank still gives Null and is shown as empty.
            MergeElementsIntoValue(y, m, d, h, n, s, FDateTimeMaskPos, v, true);
            FValue = v;
            PutText(FValue.IsNullOrEmpty() ? String() : FormatDateTime(FDateTimeFormat, FValue.AsDateTime()));
        }
    } catch (...) {
        FEditValidating = false;
        throw;
    }
    FEditValidating = false;
}

void TCustomDBDateTimeEditLx::PostTextToField() {
    // The merge starts from the stored value, not from FValue, so parts that the format lacks keep
    // what the field holds.
    Variant t = Field() ? Field()->AsVariant() : FDataLink->DataIndependentValue;
    if (IsMaskedFormat()) {
        int y = -1, m = -1, d = -1, h = -1, n = -1, s = -1, ms = 0;
        // With an empty FValue the six elements stay at -1, and the merge then returns Null, which
        // clears the field.
        if (!FValue.IsNullOrEmpty()) DecodeAll(FValue.AsDateTime(), y, m, d, h, n, s, ms);
        MergeElementsIntoValue(y, m, d, h, n, s, FDateTimeMaskPos, t, true);
    } else {
        // An empty free text clears the value rather than failing to convert.
        t = Text().trimmed().isEmpty() ? Variant::Null() : Variant::FromDate(StrToDateTime(Text()));
    }
    FDataLink->SetValue(t);
}

void TCustomDBDateTimeEditLx::DataLinkDataChanged() {
    if (TField* f = Field()) {
        if (TCustomDBEditLx::FAssignedValues.Contains(evAlignmentLx) && f->Alignment() != FAlignment) Invalidate();
        ShowValue(f->AsVariant());
    } else if (IsDataIndependent()) {
        ShowValue(FDataLink->DataIndependentValue);
    } else {
        ShowValue(Variant::Null());
    }
    UpdateEditingAllowed();
    // Comes after ShowValue, so that showing a value from the data does not leave the edit marked
    // as modified.
    SetModified(false);
}

String TCustomDBDateTimeEditLx::DisplayTextForPaintCopy() {
    if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) return Name();
    // A paint copy reads the field directly, because the edit's own text may belong to another
    // record than the one being painted.
    if (FControlState.Contains(csPaintCopy) && Field()) {
        if (Field()->IsNull()) return String();
        return IsMaskedFormat() ? FormatDateTime(FDateTimeFormat, Field()->AsDateTime())
                                : DateTimeToStr(Field()->AsDateTime());
    }
    return EditText();
}

// Mask leftovers at the end are cut before comparing: with a slash as separator, a text holding
// only the day 12 shrinks to 12 and matches items that start with 12. A blank edit shrinks to
// nothing and accepts every item.
void TCustomDBDateTimeEditLx::MRUItemMatches(const String& AText, bool& Accept) {
    String t = Text();
    const QChar ds = FormatSettings().DateSeparator;
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == ds)) t.chop(1);
    Accept = AText.left(t.size()).compare(t, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- stepping and keys

void TCustomDBDateTimeEditLx::StepElementAtCaret(bool Up) {
    const String tpl = EditFormatToElementTemplate(FEditFormat);
    if (tpl.isEmpty()) return;
    String text = Text();
    // Columns count from 1 here. A caret behind the end falls back to the last column, and one on
    // a separator moves on to the element after it.
    int p = SelStart() + 1;
    if (p > int(tpl.size())) p = int(tpl.size());
    // The template keeps its own separators, whatever the locale shows.
    if (tpl[p - 1] == u'/' || tpl[p - 1] == u':') ++p;
    if (p > int(tpl.size())) return;
    const QChar letter = tpl[p - 1].toUpper();
    if (!IsElementLetter(letter)) return;
    const int s = int(tpl.indexOf(letter)) + 1;
    int l = 0;
    while (s - 1 + l < int(tpl.size()) && tpl[s - 1 + l] == letter) ++l;
    bool ok = false;
    int n = text.mid(s - 1, l).trimmed().toInt(&ok);
    if (!ok) n = 0;
    switch (letter.unicode()) {
        // Each element wraps around within its own range. The day runs up to 31 whatever the month
        // is; ValidateEdit later cuts it to the month's length.
        case 'D': n = Up ? (n <= 30 ? n + 1 : 1) : (n > 1 ? n - 1 : 31); break;
        case 'M': n = Up ? (n < 12 ? n + 1 : 1) : (n > 1 ? n - 1 : 12); break;
        case 'Y': n = Up ? (n < 9999 ? n + 1 : 1) : (n > 1 ? n - 1 : 9999); break;
        case 'H': n = Up ? (n < 23 ? n + 1 : 0) : (n > 0 ? n - 1 : 23); break;
        default: n = Up ? (n < 59 ? n + 1 : 0) : (n > 0 ? n - 1 : 59); break;
    }
    String digits = String::number(n).rightJustified(l, QChar(u'0'));
    // A two-digit year keeps its last two digits: 99 stepped up is 100 and shows 00, and 00
    // stepped down is 9999 and shows 99.
    if (digits.size() > l) digits = digits.right(l);
    text = text.left(s - 1) + digits + text.mid(s - 1 + l);
    PutText(text);
    // Selecting the element puts the caret at its start, so the next step meets the same element
    // again.
    SetSelStart(s - 1);
    SetSelLength(l);
}

void TCustomDBDateTimeEditLx::KeyDown(Word& Key, TShiftState Shift) {
    // The open calendar owns Enter and Esc; their characters close it, and
    // the masked edit must not undo the typing on the way.
    if (FCalendarVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) return;
    // Only plain arrow keys are taken over; together with Shift, Ctrl or Alt they keep their
    // inherited meaning.
    if (IsMaskedFormat() && Shift.Empty()) {
        const bool step = (Key == VK_UP || Key == VK_DOWN) && !FReadOnly;
        // A masked edit normally selects the single character at the caret, so a longer selection
        // suggests a whole element, as StepElementAtCaret leaves it.
        const bool jump = (Key == VK_LEFT || Key == VK_RIGHT) && SelLength() > 1;
        if (step || jump) {
            // A step does not reach the inherited handling, so the event and the in-place holder
            // get the key here first; either can stop the step by setting Key to 0.
            if (OnKeyDown) OnKeyDown(this, Key, Shift);
            if (Key == 0) return;
            if (FInplaceMode && FIntfInplaceEditHolder) {
                FIntfInplaceEditHolder->EditorKeyDown(this, Key, Shift);
                if (Key == 0) return;
            }
            if (step) {
                if (FDataLink->Edit()) StepElementAtCaret(Key == VK_UP);
                // The caret stays where the step put it.
                Key = 0;
                return;
            }
            // The masked cursor goes to the element's first or last
            // character; the inherited handling then moves on from there
            // (Right ends after the element).
            SetCursor(Key == VK_LEFT ? SelStart() : SelStart() + SelLength() - 1);
        }
    }
    TCustomDBEditLx::KeyDown(Key, Shift);
}

void TCustomDBDateTimeEditLx::KeyPress(WideChar& Key) {
    const ushort c = Key.unicode();
    if (FCalendarVisible && (c == 13 || c == 27)) {
        CloseUp(c == 13);
        Key = WideChar(0);
        return;
    }
    TCustomDBEditLx::KeyPress(Key);
    if (!IsMaskedFormat() || Key.unicode() == 0) return;
    const QChar ch = Key;
    if (ch != FormatSettings().DateSeparator && ch != FormatSettings().TimeSeparator) return;
    const String text = Text();
    const int start = SelStart();
    const int found = int(text.mid(start).indexOf(ch));
    // Lands inside the element after the separator. In 12/05/2024 with the caret at 0, the slash
    // is found at index 2, so p is 5, a month column; the month is then selected from its start.
    // With no separator ahead, p goes back to the first element.
    int p = found < 0 ? 1 : start + (found + 1) + 2;
    const String tpl = DefaultDateEditFormat(FFourDigitYear);
    int s = 0, l = 0;
    if (p > int(tpl.size())) p = int(tpl.size());
    if (p >= 1 && (tpl[p - 1] == u'/' || tpl[p - 1] == u':')) ++p;
    if (p >= 1 && p <= int(tpl.size()) && IsElementLetter(tpl[p - 1].toUpper())) {
        const QChar letter = tpl[p - 1].toUpper();
        s = int(tpl.indexOf(letter)) + 1;
        while (s - 1 + l < int(tpl.size()) && tpl[s - 1 + l] == letter) ++l;
    }
    if (s > 0) {
        SetSelStart(s - 1);
        SetSelLength(l);
    }
    Key = WideChar(0);
}

bool TCustomDBDateTimeEditLx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomDBEditLx::DoMouseWheelDown(Shift, MousePos)) return true;
    // Edit stands last in the chain, so the data set is asked to enter its edit state only when
    // everything else allows a step.
    if (!Shift.Empty() || FReadOnly || !IsMaskedFormat() || !FDataLink->Edit()) return false;
    StepElementAtCaret(false);
    return true;
}

bool TCustomDBDateTimeEditLx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomDBEditLx::DoMouseWheelUp(Shift, MousePos)) return true;
    if (!Shift.Empty() || FReadOnly || !IsMaskedFormat() || !FDataLink->Edit()) return false;
    StepElementAtCaret(true);
    return true;
}

void TCustomDBDateTimeEditLx::CMEnter(TMessage& Message) {
    // The locale's date format may have changed since the last visit; the mask is brought into
    // line before the inherited entry code runs.
    UpdateFourDigitYear();
    TCustomDBEditLx::CMEnter(Message);
}

// ---------------------------------------------------------------- the calendar

void TCustomDBDateTimeEditLx::DropDownFromButton(bool FromKey) {
    if (FEditButton->Style() == ebsUpDownLx || FEditButton->Style() == ebsAltUpDownLx) {
        // With these button styles no calendar opens, and FromKey gives the direction instead:
        // false steps up, true steps down.
        if (IsMaskedFormat() && !FReadOnly && FDataLink->Edit()) StepElementAtCaret(!FromKey);
        return;
    }
    TCustomDBEditLx::DropDownFromButton(FromKey);
}

void TCustomDBDateTimeEditLx::DropDown() {
    TCustomDBEditLx::DropDown();
    if (FCalendarVisible) return;
    if (OnDropDown) OnDropDown(this);
    // Created on the first drop down and then kept for later ones. It is hidden before it gets its
    // parent, so it does not appear before it has been placed.
    if (!FDropDownCalendar) {
        auto* cal = new TPopupMonthCalendarLx(this);
        cal->SetVisible(false);
        cal->SetParent(this);
        FDropDownCalendar = cal;
    }
    auto* cal = static_cast<TPopupMonthCalendarLx*>(FDropDownCalendar);
    cal->SetDate(FValue.IsNullOrEmpty() ? Date() : DateOf(FValue.AsDateTime()));
    TPoint at;
    PlaceDropDownUnderControl(this, cal, UseRightToLeftAlignment() ? daRight : daLeft, at);
    cal->SetBounds(at.X, at.Y, cal->Width(), cal->Height());
    cal->HandleNeeded();
    cal->SetVisible(true);
    FCalendarVisible = true;
    FDroppedDown = true;
}

void TCustomDBDateTimeEditLx::CloseUp(bool Accept) {
    if (!FCalendarVisible) return;
    // Cleared first, so that a nested CloseUp, set off by releasing the capture, moving the focus
    // or hiding the calendar, returns at once.
    FCalendarVisible = false;
    if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);
    // The focus may sit in a part of the calendar (its day table, a month
    // button) rather than in its window; it comes back to the edit either way.
    if (FocusIsIn(FDropDownCalendar)) SetFocus();
    // Hidden, not freed: the chosen date is still read from it below.
    FDropDownCalendar->SetVisible(false);
    FDroppedDown = false;
    TCustomDBEditLx::CloseUp(Accept);
    if (HandleAllocated() && !FEditButtonControlList.empty())
        PostMessage(this, WM_USER + 102, WPARAM(FEditButtonControlList[0].EditButtonControl->Tag()));
    if (Accept && !FReadOnly && FDataLink->Edit()) {
        TDateTime d = static_cast<TPopupMonthCalendarLx*>(FDropDownCalendar)->Date();
        // The calendar supplies just the day, so the time of the present value is joined to it:
        // picking another day for a value at 14:30 keeps 14:30.
        if (!FValue.IsNullOrEmpty()) d = Combine(DateOf(d), TimeOf(FValue.AsDateTime()));
        int y, m, dd, h, n, s, ms;
        DecodeAll(d, y, m, dd, h, n, s, ms);
        Variant v = FValue;
        MergeElementsIntoValue(y, m, dd, h, n, s, FDateTimeMaskPos, v, true);
        ShowValue(v);
        if (Focused()) SelectAll();
    }
    // Raised last, when an accepted date is already in FValue and in the text.
    if (OnCloseUp) OnCloseUp(this, Accept);
}

// Lets the user press the button, drag into the open calendar and go on there in one movement. The
// button still holding the capture shows that the press is going on; once the pointer is inside
// the calendar, the button lets go and the calendar receives a button press of its own.
void TCustomDBDateTimeEditLx::EditButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    if (!FCalendarVisible || FEditButtonControlList.empty()) return;
    auto* button = FEditButtonControlList[0].EditButtonControl;
    if (Sender != button || GetCaptureControl() != button) return;
    const TPoint p = FDropDownCalendar->ScreenToClient(button->ClientToScreen(TPoint(X, Y)));
    if (p.X < 0 || p.Y < 0 || p.X >= FDropDownCalendar->ClientWidth() || p.Y >= FDropDownCalendar->ClientHeight())
        return;
    button->Perform(WM_CANCELMODE);
    FDropDownCalendar->Perform(WM_LBUTTONDOWN, 0, LPARAM(p.X & 0xFFFF));
}

TWinControl* TCustomDBDateTimeEditLx::ShownDropDownWindow() const {
    // The calendar object outlives its display, so the flag, not the pointer, tells whether it is
    // shown.
    return FCalendarVisible ? FDropDownCalendar : nullptr;
}

// The keys that move the calendar's day and month; while its year box is
// open, also the keys and digits that type, correct, take or give up a year.
// Other typed characters are the edit's text.
bool TCustomDBDateTimeEditLx::DropDownWindowTakesKey(UINT Msg, Word Code) const {
    // The flag is tested first because the calendar pointer may still be null before the first
    // drop down.
    if (FCalendarVisible && static_cast<TPopupMonthCalendarLx*>(FDropDownCalendar)->YearBoxTakesKey(Msg, Code))
        return true;
    return IsDropDownListKeyLx(Msg, Code, KeyboardShiftState(), true);
}

// ---------------------------------------------------------------- streaming

void TCustomDBDateTimeEditLx::DefineProperties(TFiler* Filer) {
    // The kind and format come before the text and value of the base.
    Filer->DefineProperty("Kind",
                          [this](TReader* R) {
                              const auto v = R->ReadInteger();
                              // A stored number outside the known kinds is ignored and leaves the
                              // kind as it was.
                              if (v >= dtkDateLx && v <= dtkCustomLx) SetKind(TDateTimeKindLx(v));
                          },
                          [this](TWriter* W) { W->WriteInteger(FKind); }, FKind != dtkCustomLx);
    // Written only for a custom kind, while Kind is written only for the others, so a stream holds
    // one of the two. Reading the format makes the kind custom again through SetEditFormat.
    Filer->DefineProperty("EditFormat", [this](TReader* R) { SetEditFormat(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(FEditFormat); }, FKind == dtkCustomLx);
    TCustomDBEditLx::DefineProperties(Filer);
}
