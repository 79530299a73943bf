#pragma once
// The four-function calculator control with its one-line display, and its
// drop-down form that opens under number editors and closes through the
// owner's IComboEditLx.

#include "controls/ToolCtrlsLx.h"

#include "platform/core/Variant.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <array>

enum TCalcStateLx { csFirstLx, csValidLx, csErrorLx };

// What a number editor asks of its drop-down calculator.
class IPopupCalculatorLx {
public:
    virtual ~IPopupCalculatorLx() = default;
    virtual bool GetEnableEqualButtonIsOk() = 0;  // spEqual shows "Ok"
    virtual bool GetFlat() = 0;
    // The display value, or an error variant (code -1) in the error state.
    virtual Variant GetValue() = 0;
    virtual void SetFlat(bool Value) = 0;
    virtual void SetValue(const Variant& Value) = 0;
};

class TCalculatorLx : public TCustomControl {
public:
    explicit TCalculatorLx(TComponent* AOwner);
    ~TCalculatorLx() override;

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);
    TCalcStateLx Status() const { return FStatus; }
    double Operand() const { return FOperand; }
    WideChar Operator() const { return FOperator; }
    String DisplayText() const { return TextBox->Caption(); }
    double DisplayValue() const;
    void SetDisplayValue(double Value);

    // The keypad sizes the control (auto-size): only the place is taken.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    virtual int WindowFrameHeight();
    virtual void ProcessKey(WideChar Key);
    void SpeedButtonClick(TObject* Sender);
    void DoCopy();
    void Paste();
    // The button that sends Tag's key (1..23).
    TSpeedButtonLx* Button(int Tag) const { return FButtons[std::size_t(Tag - 1)]; }
    // The key each button sends, by Tag - 1.
    static WideChar KeyOfTag(int Tag);

    TPanel* Panel1 = nullptr;
    TLabel* TextBox = nullptr;
    TSpeedButtonLx* spEqual = nullptr;

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyPress(WideChar& Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void Paint() override;
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;
    void AutoSizeToClient();
    // Scales the font by the screen's pixels per inch and the keypad by
    // the text height, from the 96 pixels per inch the keypad was laid out at.
    void ScaleToScreen();
    // Moves and sizes the display and the keys by M / D.
    void ScaleKeys(int M, int D);
    // The height of "0" in the calculator's font.
    int ZeroTextHeight();
    static constexpr int kDesignPixelsPerInch = 96;
    void Clear();
    void Error();
    void MakeValid();
    void UpdateEqualButton();

    TBorderStyle FBorderStyle = bsNone;
    int FClientHeight = 127;
    int FClientWidth = 184;
    double FOperand = 0;
    WideChar FOperator = WideChar('=');
    int FPixelsPerInch = 96;
    TCalcStateLx FStatus = csFirstLx;
    int FTextHeight = 0;
    // Client sizes a stream brought, scaled once reading ends.
    bool FScaleClientWidth = false, FScaleClientHeight = false;
    std::array<TSpeedButtonLx*, 23> FButtons{};
};

// The calculator as a drop-down under its owner edit.
class TPopupCalculatorLx : public TCalculatorLx, public IPopupCalculatorLx {
public:
    explicit TPopupCalculatorLx(TComponent* AOwner);

    bool GetEnableEqualButtonIsOk() override;
    bool GetFlat() override { return FFlat; }
    Variant GetValue() override;
    void SetFlat(bool Value) override;
    void SetValue(const Variant& Value) override;
    int BorderWidthLx() const { return FBorderWidthLx; }

    int WindowFrameHeight() override;
    void ProcessKey(WideChar Key) override;
    bool CanFocus() const override { return false; }
    virtual void DrawPopupFrame(TCanvas* Canvas);

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;
    void CMWantSpecialKey(TWMKey& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void WMNCCalcSize(TMessage& Message) override;
    IComboEditLx* ComboOwner() const;
    void CloseOwner(bool Accept);

    bool FFlat = true;
    int FBorderWidthLx = 2;
};
