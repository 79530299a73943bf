#include "numedits/FlEdit.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <cmath>
#include <utility>

// ------------------------------------------------------------ platform flag

bool PlatformAlignsSingleLineEdits(bool QuerySucceeded, const TPlatformVersion& Version) {
    if (!QuerySucceeded) return false;
    switch (Version.Family) {
        case TPlatformVersion::pfWin9x: return Version.Major > 4 || (Version.Major == 4 && Version.Minor > 9);
        case TPlatformVersion::pfNT: return Version.Major > 4;
        default: return false;
    }
}

namespace {
bool FindAlignFlag() {
    TPlatformVersion v;
    const bool ok = QueryPlatformVersion(v);
    return PlatformAlignsSingleLineEdits(ok, v);
}
// Found once, when the unit starts.
const bool gSingleLineEditsAlign = FindAlignFlag();

const char* const MinAboveMax = "Minimum value must not be greater than maximum value !";
const char* const MaxBelowMin = "Maximum value must not be less than minimum value !";
}  // namespace

bool SingleLineEditsAlign() { return gSingleLineEditsAlign; }

// ------------------------------------------------------------ TCustomFloatEdit

TCustomFloatEdit::TCustomFloatEdit(TComponent* AOwner)
    : TCustomEdit(AOwner), FDec(FormatSettings().DecimalSeparator) {
    SetText(FormatValue(FMin));
}

String TCustomFloatEdit::FormatValue(double v) const { return FloatToStrF(v, ffFixed, 18, FDigits); }

void TCustomFloatEdit::ShowError() const {
    if (!FErrorText.isEmpty()) ShowMessage(FErrorText);
}

double TCustomFloatEdit::Value() const {
    if (Loading()) return FTempValue;
    String t = Text();
    if (t == QStringLiteral("-") || t == String(FDec) || t == QStringLiteral("E") || t.isEmpty()) t = QStringLiteral("0");
    double v = 0;
    if (!TryStrToFloat(t, v)) v = FMin;
    if (v < FMin) v = FMin;
    if (v > FMax) v = FMax;
    return v;
}

void TCustomFloatEdit::SetValue(double v) {
    if (Loading()) {
        FTempValue = v;
        return;
    }
    if (v > FMax) {
        ShowError();
        v = FMax;
    } else if (v < FMin || std::isnan(v)) {
        // Not a number is no value at all: it is refused like one below
        // the range rather than shown as a text no one can read back.
        ShowError();
        v = FMin;
    }
    SetText(FormatValue(v));
}

void TCustomFloatEdit::SetDigits(Byte v) {
    if (v == FDigits) return;
    FDigits = std::min<Byte>(v, 18);
    SetValue(Value());
}

void TCustomFloatEdit::SetMin(double v) {
    if (v == FMin) return;
    if (v > FMax && !Loading()) throw Exception(QString::fromLatin1(MinAboveMax));
    FMin = v;
    SetValue(Value());
}

void TCustomFloatEdit::SetMax(double v) {
    if (v == FMax) return;
    if (v < FMin && !Loading()) throw Exception(QString::fromLatin1(MaxBelowMin));
    FMax = v;
    SetValue(Value());
}

void TCustomFloatEdit::SetAlignment(TAlignment v) {
    FAlignment = v;
    RecreateWnd();
}

void TCustomFloatEdit::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    switch (FAlignment) {
        case taLeftJustify: Params.Style |= ES_LEFT; break;
        case taRightJustify: Params.Style |= ES_RIGHT; break;
        case taCenter: Params.Style |= ES_CENTER; break;
    }
    // Older systems align the text of multi-line edits only.
    if (!SingleLineEditsAlign()) Params.Style |= ES_MULTILINE;
}

void TCustomFloatEdit::Loaded() {
    TCustomEdit::Loaded();
    if (FMin > FMax) std::swap(FMin, FMax);
    SetValue(FTempValue);
}

void TCustomFloatEdit::KeyPress(WideChar& Key) {
    TCustomEdit::KeyPress(Key);
    if (Key.isNull()) return;
    if (!FAdditionalDecimalSeparator.isNull() && Key == FAdditionalDecimalSeparator) Key = FDec;
    const char16_t c = Key.unicode();
    if (c == 13 || c == 10) {
        if (OnEnterPress) OnEnterPress(this, Key);
        Key = QChar(0);
        return;
    }
    if (c == 27) {
        SetValue(FOldVal);
        SelectAll();
        Key = QChar(0);
        return;
    }
    // Every printable character is checked, whatever its code: letters
    // beyond the Cyrillic block ("ё", "€" ...) are no part of a number either.
    if (c < 32 || c == 127) return;
    const bool allowed = c <= 255 && (c == u'-' || (c >= u'0' && c <= u'9') || c == u'E' || c == u'e' || Key == FDec);
    if (!allowed) {
        Key = QChar(0);
        return;
    }
    const String text = Text();
    const int selStart = SelStart(), selLength = SelLength();
    const String candidate = text.left(selStart) + Key + text.mid(selStart + selLength);
    if (candidate == QStringLiteral("-")) {
        Key = QChar(0);
        SetText(QStringLiteral("-0"));
        SetSelStart(1);
        SetSelLength(1);
        return;
    }
    if (candidate == String(FDec)) {
        Key = QChar(0);
        SetText(QStringLiteral("0") + FDec + QStringLiteral("0"));
        SetSelStart(2);
        SetSelLength(1);
        return;
    }
    double v = 0;
    bool accept = TryStrToFloat(candidate, v) && v <= FMax && !(Key == FDec && FDigits == 0);
    if (accept && !candidate.contains(u'E', Qt::CaseInsensitive)) {
        const qsizetype sep = candidate.indexOf(FDec);
        if (sep >= 0 && candidate.size() - sep - 1 > FDigits) accept = false;
    }
    if (accept) FSelectionReplaced = selLength > 0;
    else Key = QChar(0);
}

void TCustomFloatEdit::Change() {
    if (FSelectionReplaced && !SingleLineEditsAlign()) {
        // The multi-line window of older systems reports a replaced
        // selection twice; the first report is dropped.
        FSelectionReplaced = false;
        return;
    }
    TCustomEdit::Change();
}

void TCustomFloatEdit::CMEnter(TMessage& Message) {
    if (FAutoSelect && !FControlState.Contains(csLButtonDown)) SelectAll();
    FOldVal = Value();
    TWinControl::CMEnter(Message);
}

void TCustomFloatEdit::CMExit(TMessage& Message) {
    String t = Text();
    if (t.isEmpty()) t = FormatValue(FMin);
    double v = 0;
    if (!TryStrToFloat(t, v) || v < FMin || v > FMax) {
        ShowError();
        SetValue(FOldVal);
        SelectAll();
        // A control that can no longer have the focus (hidden, disabled)
        // lets it go with the restored value.
        if (!CanFocus()) return;
        SetFocus();
        // The focus is taken back. Where the form does not honour a focus
        // request made while the focus is leaving, the change is refused
        // the way the form provides: by a silent abort out of the exit.
        TCustomForm* f = GetParentForm(this);
        if (f && f->FocusedControl() != this) Abort();
        return;
    }
    SetText(FormatValue(v));
    SetValue(StrToFloat(Text()));
    TCustomEdit::CMExit(Message);
}

void TCustomFloatEdit::WMPaste(TMessage& Message) {
    const String oldText = Text();
    const int oldStart = SelStart(), oldLength = SelLength();
    TCustomEdit::WMPaste(Message);
    // The second separator counts as the first in pasted text as it does
    // when typed.
    if (!FAdditionalDecimalSeparator.isNull() && Text().contains(FAdditionalDecimalSeparator)) {
        const int caret = SelStart();
        SetText(String(Text()).replace(FAdditionalDecimalSeparator, FDec));
        SetSelStart(caret);
    }
    double v = 0;
    if (TryStrToFloat(Text(), v)) {
        if (v > FMax) SetValue(FMax);
    } else {
        SetText(oldText);
        SetSelStart(oldStart);
        SetSelLength(oldLength);
    }
}

// ------------------------------------------------------------ TFloatEdit

void AcceptEitherSeparator(TFloatEdit* Edit) {
    const WideChar dec = FormatSettings().DecimalSeparator;
    Edit->SetAdditionalDecimalSeparator(dec == u'.' ? WideChar(u',') : WideChar(u'.'));
    Edit->SetErrorMessage(QStringLiteral("Введите число от ") + FloatToStr(Edit->Min()) + QStringLiteral(" до ") +
                          FloatToStr(Edit->Max()) + u'.');
}

String TFloatEdit::About() const {
    return ClassName() + QStringLiteral(" — поле ввода числа с заданным числом знаков, 12.04.2006\n"
                                        "Разработка: группа программного обеспечения лаборатории");
}
