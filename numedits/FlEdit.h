#pragma once
// The float edit: a single-line edit whose text is a number with a fixed
// count of decimals, kept within a minimum and a maximum. Keys that cannot
// lead to such a number are refused as they are typed; a value out of range
// is refused when the focus leaves (the value it had on entry comes back and
// the focus stays); Esc restores the value of entry.

#include "platform/ui/StdCtrls.h"

// Does the platform align text in single-line edits? (Older systems align
// only multi-line ones.) False when the query failed.
bool PlatformAlignsSingleLineEdits(bool QuerySucceeded, const TPlatformVersion& Version);
// The flag as found once when the unit started.
bool SingleLineEditsAlign();

class TCustomFloatEdit : public TCustomEdit {
public:
    explicit TCustomFloatEdit(TComponent* AOwner);

    // The edit's text as it stands.
    String ReadTextValue() const { return Text(); }
    // The value the edit had when it last received the focus: the one that
    // comes back when it is left with a value it refuses.
    double EntryValue() const { return FOldVal; }

    // Enter (or Ctrl+Enter) in the edit; the key itself goes no further.
    TKeyPressEvent OnEnterPress;

    // After the form has set the properties: bounds in order, value applied.
    void Loaded() override;

protected:
    // Values are doubles: the platform's number formatting and parsing work
    // in double precision.
    double Value() const;
    void SetValue(double v);
    Byte Digits() const { return FDigits; }
    void SetDigits(Byte v);
    double Min() const { return FMin; }
    void SetMin(double v);
    double Max() const { return FMax; }
    void SetMax(double v);
    const String& ErrorMessage() const { return FErrorText; }
    void SetErrorMessage(const String& v) { FErrorText = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    WideChar AdditionalDecimalSeparator() const { return FAdditionalDecimalSeparator; }
    void SetAdditionalDecimalSeparator(WideChar v) { FAdditionalDecimalSeparator = v; }

    void CreateParams(TCreateParams& Params) override;
    void KeyPress(WideChar& Key) override;
    void Change() override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;

    // The text of a value with the edit's decimals.
    String FormatValue(double v) const;
    bool Loading() const { return ComponentState().Contains(csLoading); }
    void ShowError() const;

    WideChar FDec;
    Byte FDigits = 1;
    double FMin = 0;
    double FMax = 100;
    String FErrorText;
    TAlignment FAlignment = taRightJustify;
    WideChar FAdditionalDecimalSeparator = QChar(0);
    double FOldVal = 0;
    double FTempValue = 0;
    bool FSelectionReplaced = false;
};

class TFloatEdit;
// The program's float edits take both a comma and a point for the decimal
// separator (a keypad has only the one the regional settings may not use),
// and a text that does not convert, or a value outside Min..Max, is refused
// with a message naming what may be entered.
void AcceptEitherSeparator(TFloatEdit* Edit);

class TFloatEdit : public TCustomFloatEdit {
public:
    using TCustomFloatEdit::TCustomFloatEdit;

    // A fixed text naming the control and its authors; writing does nothing.
    String About() const;
    void SetAbout(const String&) {}

    using TCustomFloatEdit::Digits;
    using TCustomFloatEdit::SetDigits;
    using TCustomFloatEdit::Value;
    using TCustomFloatEdit::SetValue;
    using TCustomFloatEdit::Min;
    using TCustomFloatEdit::SetMin;
    using TCustomFloatEdit::Max;
    using TCustomFloatEdit::SetMax;
    using TCustomFloatEdit::ErrorMessage;
    using TCustomFloatEdit::SetErrorMessage;
    using TCustomFloatEdit::Alignment;
    using TCustomFloatEdit::SetAlignment;
    using TCustomFloatEdit::AdditionalDecimalSeparator;
    using TCustomFloatEdit::SetAdditionalDecimalSeparator;
};
