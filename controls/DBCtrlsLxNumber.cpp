// The number edit: filtered typing with live grouping, limits and rounding,
// stepping, and the calculator that drops down under it.

#include "controls/CalculatorLx.h"
#include "controls/DBCtrlsLx.h"

#include "platform/core/Filer.h"

#include "platform/core/SysUtils.h"

#include <cmath>

namespace {

const TFormatSettings& Fmt() { return FormatSettings(); }

// Banker's rounding through a 64-bit integer; the caller keeps X in range.
double RoundHalfEven(double X) {
    // A tie goes to the even neighbour, so 12.5 gives 12 and 37.5 gives 38. This rests on the
    // floating-point environment keeping its default rounding mode.
    double r = std::nearbyint(X);  // the default rounding mode is to nearest, ties to even
    return double(std::int64_t(r));
}

// CloseUp uses this to decide whether the calculator's result is a number. A result of another
// type, such as null or text, leaves the edit as it was.
bool IsFloatVarType(int T) {
    return T == varSmallint || T == varInteger || T == varSingle || T == varDouble || T == varCurrency;
}

}  // namespace

// ---------------------------------------------------------------- text helpers

String TCustomDBNumberEditLx::NormalizeNumberText(const String& Text) {
    // Turns typed, pasted or grouped text into a form the float parser reads: blanks and control
    // characters at the ends go, thousand separators go, and a stray dot or comma becomes the
    // decimal separator. With '.' as decimal and ',' as thousand separator, " 1,234.5 " becomes
    // "1234.5".
    const QChar ds = Fmt().DecimalSeparator, ts = Fmt().ThousandSeparator;
    int b = 0, e = int(Text.size());
    while (b < e && Text[b].unicode() < 33) ++b;
    while (e > b && Text[e - 1].unicode() < 33) --e;
    String s = Text.mid(b, e - b);
    // When both separators are the same character it has to be kept, because removing it would
    // take the decimal point out as well.
    if (ds != ts) s.remove(ts);
    // A dot or comma is converted only when it plays neither separator role. With ',' as decimal
    // and a space as thousand separator, "1.5" becomes "1,5".
    if (ds != u'.' && ts != u'.') s.replace(QChar(u'.'), ds);
    if (ds != u',' && ts != u',') s.replace(QChar(u','), ds);
    return s;
}

// Expects normalized text, since a thousand separator that differs from the decimal one is refused
// here. Value is optional and is written only when the result is true.
bool TCustomDBNumberEditLx::IsNumberText(const String& Text, double* Value) {
    const QChar ds = Fmt().DecimalSeparator;
    // The character check runs before the parser, so only digits, signs, the decimal separator and
    // the exponent letter ever reach TryStrToFloat.
    for (QChar c : Text)
        if (c != ds && c != u'+' && c != u'-' && !c.isDigit() && c != u'E' && c != u'e') return false;
    // A lone sign is the start of a number still being typed. It has to pass as zero, or no signed
    // number could be entered key by key.
    if (Text == "+" || Text == "-") {
        if (Value) *Value = 0;
        return true;
    }
    double v = 0;
    if (!TryStrToFloat(Text, v)) return false;
    if (Value) *Value = v;
    return true;
}

// Splits off the sign, the fraction and the exponent, and groups only the integer digits. The text
// must not be grouped already, because existing separators would be counted as digits.
String TCustomDBNumberEditLx::InsertGrouping(const String& Text, bool Group) {
    String sign, body = Text;
    if (!body.isEmpty() && (body[0] == u'+' || body[0] == u'-')) {
        sign = body.left(1);
        body.remove(0, 1);
    }
    int end = int(body.size());
    const int dp = int(body.indexOf(Fmt().DecimalSeparator));
    if (dp >= 0) end = dp;
    const int ep = int(body.indexOf(QChar(u'E'), 0, Qt::CaseInsensitive));
    // The integer part ends at the decimal separator or at the exponent letter, whichever comes
    // first, so "1000E5" groups only the "1000".
    if (ep >= 0 && ep < end) end = ep;
    String intPart = body.left(end);
    const String rest = body.mid(end);
    if (Group) {
        String grouped;
        const int n = int(intPart.size());
        for (int i = 0; i < n; ++i) {
            // A separator goes in wherever the number of digits still to come is a multiple of
            // three, but not before the first digit. For "1234567" that is at i = 1 with six left
            // and at i = 4 with three left, giving "1,234,567".
            if (i > 0 && (n - i) % 3 == 0) grouped += Fmt().ThousandSeparator;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    return sign + intPart + rest;
}

// Reduces a display format to the placeholders that editing needs. Quoted text, literals and
// everything after the first ';' are dropped, so "$#,##0.00;(0)" becomes "#,##0.00".
// ReformatEditText later looks for the comma in the result to decide on grouping.
String TCustomDBNumberEditLx::EditFormatFromDisplayFormat(const String& Format) {
    String out;
    QChar quote;
    bool exponent = false;
    for (int i = 0; i < int(Format.size()); ++i) {
        const QChar c = Format[i];
        // A null quote means the scan is outside quoted text. Inside it, everything up to the same
        // quote character is skipped, so a ';' or '0' in a literal has no effect.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u';') break;
        if (c == u'E' || c == u'e') {
            // The edited number carries no exponent: its sign and its digit
            // placeholders go with the letter.
            exponent = true;
            if (i + 1 < int(Format.size()) && (Format[i + 1] == u'+' || Format[i + 1] == u'-')) ++i;
            continue;
        }
        // Drops the digit placeholders that directly follow the exponent letter, so "0.00E+00"
        // becomes "0.00". The first other character ends the exponent.
        if (exponent && (c == u'0' || c == u'#')) continue;
        exponent = false;
        if (c == u'#' || c == u',' || c == u'.' || c == u'0') out += c;
    }
    return out;
}

// ---------------------------------------------------------------- creation and properties

TCustomDBNumberEditLx::TCustomDBNumberEditLx(TComponent* AOwner) : TCustomDBEditLx(AOwner) {
    RenewFactoryParts();
    FControlStyle.Exclude(csSetCaption);
    SetMaxLength(0);
    FDecimalPlaces = 2;
    FIncrement = 1.0;
    // Only focus given to the calculator itself keeps it open, and a
    // cancel-mode sent by the edit itself closes it too.
    FDropDownChildKeepsFocus = false;
    FOwnCancelModeClosesDropDown = true;
    DataLinkDataChanged();
}

TCustomDBNumberEditLx::~TCustomDBNumberEditLx() = default;

// A value set on the control wins. Without one, the bound float or BCD field decides, and with
// neither the answer is false.
bool TCustomDBNumberEditLx::currency() const {
    if (FAssignedValues.Contains(evCurrencyLx)) return FCurrency;
    if (auto* f = dynamic_cast<TFloatField*>(Field())) return f->Currency();
    if (auto* f = dynamic_cast<TBCDField*>(Field())) return f->Currency();
    return false;
}

void TCustomDBNumberEditLx::Setcurrency(bool Value) {
    // Equal values are skipped only once the property is assigned. Setting false explicitly must
    // still be recorded, because it then overrides a field that says true.
    if (FAssignedValues.Contains(evCurrencyLx) && FCurrency == Value) return;
    FCurrency = Value;
    FAssignedValues.Include(evCurrencyLx);
    Invalidate();
    DataLinkDataChanged();
}

// The new value takes effect by way of DataLinkDataChanged, which loads the value again from the
// field or the independent value and replaces the text in the edit.
void TCustomDBNumberEditLx::SetDecimalPlaces(Cardinal Value) {
    if (FDecimalPlaces == Value) return;
    FDecimalPlaces = Value;
    DataLinkDataChanged();
    Invalidate();
}

String TCustomDBNumberEditLx::DisplayFormat() const {
    if (FAssignedValues.Contains(evDisplayFormatLx)) return FDisplayFormat;
    TField* f = Field();
    // A field's format is used only for numeric and date-time types. For other fields the result
    // is empty, and formatting falls through to the currency or plain form.
    if (f && (IsNumericFieldType(f->DataType()) || IsDateTimeFieldType(f->DataType()))) return f->DisplayFormat();
    return String();
}

void TCustomDBNumberEditLx::SetDisplayFormat(const String& Value) {
    if (FAssignedValues.Contains(evDisplayFormatLx) && FDisplayFormat == Value) return;
    FDisplayFormat = Value;
    FAssignedValues.Include(evDisplayFormatLx);
    Invalidate();
    DataLinkDataChanged();
}

// An assigned limit wins over the field's limit. Zero is the answer when there is neither.
// CheckValue and IsValidInputChar do not call this; they read FMinValue and FMaxValue directly.
double TCustomDBNumberEditLx::MaxValue() const {
    if (FAssignedValues.Contains(evMaxValueLx)) return FMaxValue;
    if (auto* f = dynamic_cast<TIntegerField*>(Field())) return double(f->MaxValue());
    if (auto* f = dynamic_cast<TFloatField*>(Field())) return f->MaxValue();
    // The BCD field keeps its limits as whole ten-thousandths, so a stored 12500 is returned as
    // 1.25.
    if (auto* f = dynamic_cast<TBCDField*>(Field())) return double(f->MaxValue()) / 10000.0;
    return 0;
}

double TCustomDBNumberEditLx::MinValue() const {
    if (FAssignedValues.Contains(evMinValueLx)) return FMinValue;
    if (auto* f = dynamic_cast<TIntegerField*>(Field())) return double(f->MinValue());
    if (auto* f = dynamic_cast<TFloatField*>(Field())) return f->MinValue();
    if (auto* f = dynamic_cast<TBCDField*>(Field())) return double(f->MinValue()) / 10000.0;
    return 0;
}

void TCustomDBNumberEditLx::SetMaxValue(double Value) {
    if (FAssignedValues.Contains(evMaxValueLx) && FMaxValue == Value) return;
    FMaxValue = Value;
    if (!ComponentState().Contains(csLoading) && IsDataIndependent()) UpdateData();
    FAssignedValues.Include(evMaxValueLx);
}

void TCustomDBNumberEditLx::SetMinValue(double Value) {
    if (FAssignedValues.Contains(evMinValueLx) && FMinValue == Value) return;
    FMinValue = Value;
    if (!ComponentState().Contains(csLoading) && IsDataIndependent()) UpdateData();
    FAssignedValues.Include(evMinValueLx);
}

// ---------------------------------------------------------------- value and text

String TCustomDBNumberEditLx::DisplayText() {
    if (FValue.IsNullOrEmpty()) return String();
    return FormatNumberForDisplay(FValue.AsDouble());
}

// The display format has priority, then currency style, then the plain conversion. ShowValue uses
// this form while the edit is not being edited and FEditFormat while it is.
String TCustomDBNumberEditLx::FormatNumberForDisplay(double X) {
    const String f = DisplayFormat();
    if (!f.isEmpty()) return FormatFloat(f, X);
    if (currency()) return CurrToStrF(Currency::FromDouble(X), ffCurrency, Fmt().CurrencyDecimals);
    return FloatToStr(X);
}

// Clamps first and rounds afterwards. Typed text, stepping and lone signs all pass through here
// before they become FValue.
double TCustomDBNumberEditLx::CheckValue(double X) const {
    // Equal limits, which includes both being zero, mean no limit at all.
    if (FMaxValue != FMinValue) {
        if (FMaxValue > FMinValue) {
            // With Max above Min both limits hold. Otherwise a zero stands for "no limit on that
            // side": Min 5 and Max 0 only keeps X at 5 or more, and Max -5 with Min 0 only keeps
            // it at -5 or less. Two nonzero limits in reversed order have no effect.
            X = std::min(std::max(X, FMinValue), FMaxValue);
        } else if (FMaxValue == 0) {
            X = std::max(X, FMinValue);
        } else if (FMinValue == 0) {
            X = std::min(X, FMaxValue);
        }
    }
    if (FDecimalPlaces > 37) return X;
    // Rounding works on the scaled number. With two decimal places, 0.125 is scaled to 12.5,
    // rounds to 12 and comes back as 0.12, while 0.375 comes back as 0.38.
    double scale = 1;
    for (Cardinal i = 0; i < FDecimalPlaces; ++i) scale *= 10;
    const double scaled = X * scale;
    // Beyond 2^53 the double has no fraction left to round, and the 64-bit
    // conversion would overflow further up.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0) return X;
    return RoundHalfEven(scaled) / scale;
}

// Sets the text without having it parsed back: Change sees the flag and skips its reformatting and
// UpdateValueFromText. The former flag value is restored, not cleared, so nested calls stay
// guarded until the outermost one ends, also on an exception.
void TCustomDBNumberEditLx::PutText(const String& Text) {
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

// Sets value and text together. FValue is stored before the text is built, because DisplayText
// reads it.
void TCustomDBNumberEditLx::ShowValue(const Variant& AValue) {
    if (AValue.IsNullOrEmpty()) {
        PutText(String());
        FValue = Variant::Null();
        return;
    }
    FValue = Variant(AValue.AsDouble());
    FDataLink->MarkModified();
    // A focused edit that can be modified shows the bare edit format, so that what is on screen
    // can be typed over. Otherwise the full display format with its literals is shown.
    if (FFocused && FDataLink->CanModify()) ReformatEditText(FormatFloat(FEditFormat, FValue.AsDouble()));
    else PutText(DisplayText());
}

void TCustomDBNumberEditLx::ShowText(const String& AText) {
    if (AText.isEmpty()) ShowValue(Variant::Null());
    else ShowValue(Variant(StrToFloat(NormalizeNumberText(AText))));
}

// No parsing is needed here, because Change updates FValue after each edit by the user.
Variant TCustomDBNumberEditLx::GetValueFromText() { return FValue; }

void TCustomDBNumberEditLx::PostTextToField() { FDataLink->SetValue(Value()); }

// Normalizes the text, groups it again and puts it back with the caret in a matching place.
// Grouping is applied only if the edit format contains a comma.
void TCustomDBNumberEditLx::ReformatEditText(String Text) {
    const int oldLength = int(Text.size());
    const int selStart = HandleAllocated() ? SelStart() : 0;
    if (!Text.isEmpty() && Text != "-") Text = NormalizeNumberText(Text);
    Text = InsertGrouping(Text, FEditFormat.contains(u','));
    // Leaving an unchanged text alone keeps the caret and the selection as they are.
    if (Text == TCustomDBEditLx::Text()) return;
    PutText(Text);
    if (HandleAllocated() && Focused() && !ComponentState().Contains(csDesigning)) {
        // The caret keeps its distance from the end of the text.
        SetSelStart(std::max(0, int(Text.size()) + selStart - oldLength));
        SetSelLength(0);
    }
}

// Derives FValue from the visible text. Empty text gives null, and other readable text gives the
// number after limits and rounding. The text itself is not corrected here, so it can differ from
// FValue for a while during typing.
void TCustomDBNumberEditLx::UpdateValueFromText() {
    const String t = NormalizeNumberText(Text());
    if (t.isEmpty()) {
        FValue = Variant::Null();
        // Text that held nothing but blanks or thousand separators is cleared, so that a null
        // value also looks empty.
        if (!Text().isEmpty()) PutText(String());
        return;
    }
    if (t == "+" || t == "-") {
        FValue = Variant(CheckValue(0));
        return;
    }
    // A half-typed number ("1E" after a backspace) is no error: it has no
    // value until it is a number again.
    double v = 0;
    if (!TryStrToFloat(t, v)) {
        FValue = Variant::Null();
        return;
    }
    FValue = Variant(CheckValue(v));
}

// Rebuilds the edit format and then loads the value, in that order, because ShowValue may format
// with FEditFormat. Property setters call this too, not only the data link.
void TCustomDBNumberEditLx::DataLinkDataChanged() {
    if (DisplayFormat().isEmpty() && currency())
        FEditFormat = ",#." + String(Fmt().CurrencyDecimals, QChar(u'0'));
    else
        FEditFormat = EditFormatFromDisplayFormat(DisplayFormat());
    if (TField* f = Field()) {
        // The qualified name is needed because this class has an FAssignedValues of its own that
        // hides the base's set. An alignment assigned on the control is not overridden by the
        // field's.
        if (!TCustomDBEditLx::FAssignedValues.Contains(evAlignmentLx) && f->Alignment() != FAlignment) {
            FAlignment = f->Alignment();
            // Alignment is a window style set in CreateParams, so an existing window has to be
            // created anew to show it.
            if (HandleAllocated()) RecreateWnd();
        }
        ShowValue(f->AsVariant());
    } else if (IsDataIndependent()) {
        ShowValue(FDataLink->DataIndependentValue);
    } else {
        ShowValue(Variant::Null());
    }
    UpdateEditingAllowed();
    // Comes last because ShowValue marks the data link as modified even when the value was merely
    // loaded.
    SetModified(false);
}

TAlignment TCustomDBNumberEditLx::AlignmentFromField() const {
    if (Field()) return TCustomDBEditLx::AlignmentFromField();
    return taRightJustify;
}

void TCustomDBNumberEditLx::CreateParams(TCreateParams& Params) {
    TCustomDBEditLx::CreateParams(Params);
    // The alignment bits are cleared first. ES_LEFT is zero, so or-ing it in could not remove a
    // right or centre style set by the base.
    Params.Style &= ~DWORD(ES_RIGHT | ES_CENTER);
    switch (Alignment()) {
        case taLeftJustify: Params.Style |= ES_LEFT; break;
        case taRightJustify: Params.Style |= ES_RIGHT; break;
        case taCenter: Params.Style |= ES_CENTER; break;
    }
}

TEditButtonLx* TCustomDBNumberEditLx::NewEditButton() { return new TDropDownEditButtonLx(static_cast<TWinControl*>(this)); }

// ---------------------------------------------------------------- typing

bool TCustomDBNumberEditLx::IsValidInputChar(WideChar Key) {
    const QChar ds = Fmt().DecimalSeparator;
    if (Key == ds && FDecimalPlaces == 0) return false;
    String candidate = Text();
    // The selection is clamped to the text, so the replacement below stays inside the string.
    const int start = std::clamp(SelStart(), 0, int(candidate.size()));
    const int len = std::clamp(SelLength(), 0, int(candidate.size()) - start);
    candidate.replace(start, len, QChar(Key));
    candidate = NormalizeNumberText(candidate);
    const int dp = int(candidate.indexOf(ds));
    if (dp >= 0) {
        int end = int(candidate.indexOf(QChar(u'E'), dp + 1, Qt::CaseInsensitive));
        if (end < 0) end = int(candidate.size());
        // Counts the characters between the decimal separator and the exponent or the end. With
        // two decimal places, typing 4 after "1.23" would make three and is refused.
        if (Cardinal(end - dp - 1) > FDecimalPlaces) return false;
    }
    // Only characters that normalization strips were left, such as a space typed into an empty
    // edit, so there is no number to judge.
    if (candidate.isEmpty()) return true;
    double v = 0;
    if (!IsNumberText(candidate, &v)) return false;
    if (FMinValue >= 0 && FMaxValue > 0 && (v < 0 || candidate.startsWith(u'-'))) {
        // A lone minus is zero, but it leads to negative numbers only.
        if (candidate != "-" || v < 0) return false;
    }
    return true;
}

void TCustomDBNumberEditLx::Change() {
    // For a user's edit the text is regrouped first and then parsed. The PutText inside
    // ReformatEditText may lead back here, and the flag makes that inner call skip this block. The
    // base's Change runs in either case.
    if (!FInternalTextSetting) {
        ReformatEditText(Text());
        UpdateValueFromText();
    }
    TCustomDBEditLx::Change();
}

void TCustomDBNumberEditLx::KeyPress(WideChar& Key) {
    const ushort c = Key.unicode();
    // With the calculator open, Enter accepts its value and Escape discards it. The key is used up
    // here, so Escape does not also reset the edit.
    if (FCalculatorVisible && (c == 13 || c == 27)) {
        CloseUp(c == 13);
        Key = WideChar(0);
        return;
    }
    // Deleting a thousand separator would be undone at once by the regrouping. Backspace steps
    // over it instead: in "1,234" with the caret after the comma, the caret moves before the comma
    // and the next Backspace deletes the 1.
    if (c == 8 && SelLength() == 0 && SelStart() > 0 && SelStart() <= int(Text().size()) &&
        Text()[SelStart() - 1] == Fmt().ThousandSeparator) {
        SetSelStart(SelStart() - 1);
        Key = WideChar(0);
        return;
    }
    TCustomDBEditLx::KeyPress(Key);
    if (Key.unicode() == 0) return;
    // Either key gives the decimal separator, whatever the regional settings. This has to come
    // before the validity check, which compares with that separator.
    if (Key == u',' || Key == u'.') Key = Fmt().DecimalSeparator;
    // Codes below 32, such as Backspace, are not text and skip the check. Of these, Escape gets
    // its own handling and restores the value through Reset.
    if (Key.unicode() >= 32 && !IsValidInputChar(Key)) {
        Key = WideChar(0);
    } else if (Key.unicode() == 27) {
        Reset();
        Key = WideChar(0);
    }
}

void TCustomDBNumberEditLx::KeyDown(Word& Key, TShiftState Shift) {
    TCustomDBEditLx::KeyDown(Key, Shift);
    if (FReadOnly) return;
    if (Key == VK_UP || Key == VK_DOWN) {
        IncrementValue(Key == VK_UP);
        // Clearing the key marks it as handled, so the arrow does not move the caret as well.
        Key = 0;
    }
}

void TCustomDBNumberEditLx::IncrementValue(bool IsIncrease) {
    if (FIncrement == 0 || !EditCanModify()) return;
    const Variant v = Value();
    double x;
    if (v.IsNullOrEmpty()) x = FIncrement;
    else x = v.AsDouble() + (IsIncrease ? FIncrement : -FIncrement);
    // The stepped value goes through CheckValue, so stepping past a limit stops at it: with limits
    // 0 to 10 and an increment of 4, going up from 8 gives 10.
    ShowValue(Variant(CheckValue(x)));
    if (Focused()) SelectAll();
}

bool TCustomDBNumberEditLx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomDBEditLx::DoMouseWheelDown(Shift, MousePos)) return true;
    // A wheel turn with a shift state is left to others, as is one on a read-only edit or when the
    // data link refuses to enter edit mode.
    if (!Shift.Empty() || FReadOnly || !FDataLink->Edit()) return false;
    IncrementValue(false);
    return true;
}

bool TCustomDBNumberEditLx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomDBEditLx::DoMouseWheelUp(Shift, MousePos)) return true;
    if (!Shift.Empty() || FReadOnly || !FDataLink->Edit()) return false;
    IncrementValue(true);
    return true;
}

// Lets the base paste, then judges the whole resulting text. Abort raises an exception that the
// handler below catches, so a refused paste and a failure in the base both end with the old text
// restored.
void TCustomDBNumberEditLx::WMPaste(TMessage& Message) {
    const String old = Text();
    try {
        TCustomDBEditLx::WMPaste(Message);
        const String t = NormalizeNumberText(Text());
        double v = 0;
        // A paste is all or nothing: what does not read as a number goes.
        if (!t.isEmpty() && t != "+" && t != "-" && !TryStrToFloat(t, v)) Abort();
        UpdateValueFromText();
    } catch (...) {
        PutText(old);
        // PutText suppresses the parsing in Change, so the value has to be derived from the
        // restored text explicitly.
        UpdateValueFromText();
        SelectAll();
        if (CanFocus()) SetFocus();
    }
}

// ---------------------------------------------------------------- the calculator

TWinControl* TCustomDBNumberEditLx::GetDropDownCalculator() {
    if (!FDropDownCalculator) {
        auto* calc = new TPopupCalculatorLx(this);
        calc->SetVisible(false);
        calc->SetParent(this);
        if (HandleAllocated()) calc->HandleNeeded();
        FDropDownCalculator = calc;
    }
    return FDropDownCalculator;
}

void TCustomDBNumberEditLx::DropDownFromButton(bool FromKey) {
    // With an up-down button there is nothing to drop down: the call steps the value instead, up
    // when FromKey is false and down when it is true.
    if (FEditButton->Style() == ebsUpDownLx || FEditButton->Style() == ebsAltUpDownLx) {
        if (!FReadOnly) IncrementValue(!FromKey);
        return;
    }
    TCustomDBEditLx::DropDownFromButton(FromKey);
}

void TCustomDBNumberEditLx::DropDown() {
    TCustomDBEditLx::DropDown();
    if (FCalculatorVisible) return;
    if (OnDropDown) OnDropDown(this);
    TWinControl* calc = GetDropDownCalculator();
    if (auto* intf = dynamic_cast<IPopupCalculatorLx*>(calc)) {
        const Variant v = Value();
        // The calculator needs a number to start from, so an empty edit opens it with 0. The edit
        // itself stays empty unless the result is accepted.
        intf->SetValue(v.IsNullOrEmpty() ? Variant(0) : v);
        intf->SetFlat(Flat());
    }
    TPoint at;
    PlaceDropDownUnderControl(this, calc, UseRightToLeftAlignment() ? daRight : daLeft, at);
    calc->SetBounds(at.X, at.Y, calc->Width(), calc->Height());
    calc->HandleNeeded();
    calc->SetVisible(true);
    FCalculatorVisible = true;
    FDroppedDown = true;
    // The keys go to the calculator now: no caret blinks in the edit.
    if (HandleAllocated()) HideCaret(Handle());
    SetSelLength(0);
}

void TCustomDBNumberEditLx::CloseUp(bool Accept) {
    if (!FCalculatorVisible) return;
    // Whatever holds the mouse capture is told to let go before the calculator is hidden, so no
    // mouse tracking outlives the popup.
    if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);
    FDropDownCalculator->SetVisible(false);
    FCalculatorVisible = false;
    // Balances the HideCaret in DropDown. Windows counts these calls, so each hide needs one show
    // before the caret blinks again.
    if (HandleAllocated()) ShowCaret(Handle());
    FDroppedDown = false;
    TCustomDBEditLx::CloseUp(Accept);
    if (HandleAllocated() && !FEditButtonControlList.empty())
        PostMessage(this, WM_USER + 102, WPARAM(FEditButtonControlList[0].EditButtonControl->Tag()));
    // The value is taken over only on acceptance, and only if the edit is writable and the data
    // link enters edit mode. The calculator is merely hidden by now, so its value can still be
    // read.
    if (Accept && !FReadOnly && FDataLink->Edit()) {
        if (auto* intf = dynamic_cast<IPopupCalculatorLx*>(FDropDownCalculator)) {
            const Variant v = intf->GetValue();
            if (IsFloatVarType(v.VarType())) {
                ShowValue(v);
                if (Focused()) SelectAll();
            }
        }
    }
    if (OnCloseUp) OnCloseUp(this, Accept);
}

// Null while the calculator is closed, even though the hidden object still exists.
TWinControl* TCustomDBNumberEditLx::ShownDropDownWindow() const {
    return FCalculatorVisible ? FDropDownCalculator : nullptr;
}

// Digits, operators, Backspace and Enter work the calculator.
bool TCustomDBNumberEditLx::DropDownWindowTakesKey(UINT, Word Code) const {
    return Code == 8 || Code == 13 || (Code >= 32 && Code <= 126);
}

// ---------------------------------------------------------------- streaming

void TCustomDBNumberEditLx::DefineProperties(TFiler* Filer) {
    // The number settings come before the text and value of the base.
    Filer->DefineProperty("currency", [this](TReader* R) { Setcurrency(R->ReadBoolean()); },
                          [this](TWriter* W) { W->WriteBoolean(FCurrency); },
                          FAssignedValues.Contains(evCurrencyLx));
    // The last argument decides whether the property is written. The 2 here and the 1.0 for
    // Increment must match the constructor's defaults, or a form would load with another value
    // than it was saved with.
    Filer->DefineProperty("DecimalPlaces", [this](TReader* R) { SetDecimalPlaces(Cardinal(R->ReadInteger())); },
                          [this](TWriter* W) { W->WriteInteger(FDecimalPlaces); }, FDecimalPlaces != 2);
    Filer->DefineProperty("DisplayFormat", [this](TReader* R) { SetDisplayFormat(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(FDisplayFormat); },
                          FAssignedValues.Contains(evDisplayFormatLx));
    Filer->DefineProperty("Increment", [this](TReader* R) { SetIncrement(R->ReadFloat()); },
                          [this](TWriter* W) { W->WriteFloat(FIncrement); }, FIncrement != 1.0);
    Filer->DefineProperty("MaxValue", [this](TReader* R) { SetMaxValue(R->ReadFloat()); },
                          [this](TWriter* W) { W->WriteFloat(FMaxValue); }, FAssignedValues.Contains(evMaxValueLx));
    Filer->DefineProperty("MinValue", [this](TReader* R) { SetMinValue(R->ReadFloat()); },
                          [this](TWriter* W) { W->WriteFloat(FMinValue); }, FAssignedValues.Contains(evMinValueLx));
    TCustomDBEditLx::DefineProperties(Filer);
}
