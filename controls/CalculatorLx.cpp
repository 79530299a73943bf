// The calculator: its keypad laid out in code, the key-driven state machine
// on the display text, and the drop-down that hands its value back to the
// owner edit.

#include "controls/CalculatorLx.h"

#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cmath>

namespace {

struct TKeyButton {
    const char* Caption;
    ushort Key;
    int X, Y, W, H;
};

// By Tag - 1. "C" spans two rows; "Cancel" lies under its lower half and
// is kept hidden there (KeyCoveredByC), so nothing but "C" is drawn or
// clicked in that place.
const TKeyButton KeyButtons[23] = {
    {"7", '7', 6, 29, 27, 22},      {"8", '8', 35, 29, 27, 22},     {"9", '9', 64, 29, 27, 22},
    {"/", '/', 93, 29, 27, 22},     {"sqrt", 'S', 122, 29, 27, 22}, {"C", 'C', 151, 29, 27, 46},
    {"4", '4', 6, 53, 27, 22},      {"5", '5', 35, 53, 27, 22},     {"6", '6', 64, 53, 27, 22},
    {"*", '*', 93, 53, 27, 22},     {"%", '%', 122, 53, 27, 22},    {"Cancel", 'A', 151, 52, 27, 22},
    {"1", '1', 6, 77, 27, 22},      {"2", '2', 35, 77, 27, 22},     {"3", '3', 64, 77, 27, 22},
    {"-", '-', 93, 77, 27, 22},     {"1/x", 'R', 122, 77, 27, 22},  {"<-", 8, 151, 77, 27, 22},
    {"0", '0', 6, 101, 27, 22},     {"+/-", 'I', 35, 101, 27, 22},  {".", '.', 64, 101, 27, 22},
    {"+", '+', 93, 101, 27, 22},    {"Ok", '=', 122, 101, 56, 22},
};

// The key that lies under "C".
constexpr int KeyCoveredByC = 12;

bool IsOperatorKey(ushort k) {
    return k == 13 || k == '%' || k == '*' || k == '+' || k == '-' || k == '/' || k == '=';
}

}  // namespace

WideChar TCalculatorLx::KeyOfTag(int Tag) {
    if (Tag < 1 || Tag > 23) return WideChar(0);
    return WideChar(KeyButtons[Tag - 1].Key);
}

TCalculatorLx::TCalculatorLx(TComponent* AOwner) : TCustomControl(AOwner) {
    FTabStop = true;
    FColor = clBtnFace;
    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetColor(clWindow);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetBorderWidth(2);
    Panel1->SetBounds(6, 5, 171, 19);
    TextBox = new TLabel(this);
    TextBox->SetParent(Panel1);
    TextBox->SetAutoSize(false);
    TextBox->SetAlign(alClient);
    TextBox->SetAlignment(taRightJustify);
    TextBox->SetCaption("0");
    for (int i = 0; i < 23; ++i) {
        const TKeyButton& k = KeyButtons[i];
        auto* b = new TSpeedButtonLx(this);
        b->SetParent(this);
        b->SetBounds(k.X, k.Y, k.W, k.H);
        b->SetCaption(QString::fromLatin1(k.Caption));
        b->SetTag(i + 1);
        b->SetFlat(true);
        b->SetStyle(ebsGlyphLx);
        b->SetActive(true);
        b->OnClick = [this](TObject* Sender) { SpeedButtonClick(Sender); };
        if (i + 1 == KeyCoveredByC) b->SetVisible(false);
        FButtons[std::size_t(i)] = b;
    }
    spEqual = FButtons[22];
    ScaleToScreen();
    AutoSizeToClient();
    Perform(CM_PARENTBIDIMODECHANGED);
}

void TCalculatorLx::ScaleToScreen() {
    // The keypad was laid out at 96 pixels per inch: the font follows the
    // screen's pixels per inch, the keys follow the height of "0" in that
    // font against its height in the layout's font at 96 pixels per inch
    // (13 with the font the layout was drawn with; the metric-compatible
    // font here may round a pixel differently, which must not move keys).
    const int ppi = Screen ? Screen->PixelsPerInch() : 96;
    FPixelsPerInch = ppi;
    const int designHeight = ZeroTextHeight();
    if (ppi != kDesignPixelsPerInch) Font()->SetHeight(MulDiv(Font()->Height(), ppi, kDesignPixelsPerInch));
    FTextHeight = ZeroTextHeight();
    const int M = FTextHeight, D = designHeight;
    if (M == D || M <= 0) return;
    ScaleKeys(M, D);
    FClientWidth = MulDiv(FClientWidth, M, D);
    FClientHeight = MulDiv(FClientHeight, M, D);
}

int TCalculatorLx::ZeroTextHeight() {
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->Assign(Font());
    return probe.Canvas()->TextHeight(QStringLiteral("0"));
}

void TCalculatorLx::ScaleKeys(int M, int D) {
    auto scale = [&](TControl* c) {
        c->SetBounds(MulDiv(c->Left(), M, D), MulDiv(c->Top(), M, D), MulDiv(c->Width(), M, D),
                     MulDiv(c->Height(), M, D));
    };
    scale(Panel1);
    for (TSpeedButtonLx* b : FButtons) scale(b);
}

void TCalculatorLx::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    // Sizes of another build may not fit; they are held to what fits.
    const auto size = [](TReader* R) { return int(std::clamp<std::int64_t>(R->ReadInteger(), 0, 1 << 20)); };
    Filer->DefineProperty("BorderStyle",
                          [this](TReader* R) { SetBorderStyle(R->ReadInteger() == bsSingle ? bsSingle : bsNone); },
                          [this](TWriter* W) { W->WriteInteger(FBorderStyle); }, FBorderStyle != bsNone);
    // The client sizes read are those of the keypad as it was laid out:
    // they follow the scaling once reading ends.
    Filer->DefineProperty("ClientWidth",
                          [this, size](TReader* R) {
                              FClientWidth = size(R);
                              FScaleClientWidth = true;
                          },
                          [this](TWriter* W) { W->WriteInteger(FClientWidth); }, true);
    Filer->DefineProperty("ClientHeight",
                          [this, size](TReader* R) {
                              FClientHeight = size(R);
                              FScaleClientHeight = true;
                          },
                          [this](TWriter* W) { W->WriteInteger(FClientHeight); }, true);
    // Kept for streams that name it; it changes nothing.
    Filer->DefineProperty("OldCreateOrder", [](TReader* R) { R->ReadBoolean(); }, [](TWriter* W) { W->WriteBoolean(false); },
                          false);
    Filer->DefineProperty("PixelsPerInch",
                          [this, size](TReader* R) { SetPixelsPerInch(size(R)); },
                          [this](TWriter* W) { W->WriteInteger(FPixelsPerInch); }, true);
    Filer->DefineProperty("TextHeight", [this, size](TReader* R) { FTextHeight = size(R); },
                          [this](TWriter* W) { W->WriteInteger(FTextHeight); }, true);
}

void TCalculatorLx::Loaded() {
    TCustomControl::Loaded();
    // The font and the keys are made for this screen when the calculator
    // is made (a stream carries neither); the client sizes read follow the
    // height of "0" here against the one the stream was written with.
    if (FPixelsPerInch != 0 && FTextHeight > 0) {
        FPixelsPerInch = Screen ? Screen->PixelsPerInch() : 96;
        const int M = ZeroTextHeight(), D = FTextHeight;
        if (M != D && M > 0) {
            if (FScaleClientWidth) FClientWidth = MulDiv(FClientWidth, M, D);
            if (FScaleClientHeight) FClientHeight = MulDiv(FClientHeight, M, D);
        }
        FTextHeight = M;
    }
    FScaleClientWidth = FScaleClientHeight = false;
    AutoSizeToClient();
    Perform(CM_PARENTBIDIMODECHANGED);
}

TCalculatorLx::~TCalculatorLx() = default;

void TCalculatorLx::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) {
        if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
}

int TCalculatorLx::WindowFrameHeight() {
    if (FBorderStyle != bsSingle) return 0;
    return Ctl3D() ? 2 * GetSystemMetrics(SM_CXEDGE) : 2 * GetSystemMetrics(SM_CXBORDER);
}

void TCalculatorLx::AutoSizeToClient() { SetBounds(Left(), Top(), Width(), Height()); }

void TCalculatorLx::SetBounds(int ALeft, int ATop, int, int) {
    // The keypad sizes the control: a size asked for from outside (a cell
    // editor makes its lists as wide as the cell) gives way to it.
    const int frame = WindowFrameHeight() + 2 * BorderWidth();
    TCustomControl::SetBounds(ALeft, ATop, FClientWidth + frame, FClientHeight + frame);
}

void TCalculatorLx::SetBorderStyle(TBorderStyle Value) {
    FBorderStyle = Value;
    if (HandleAllocated()) RecreateWnd();
    AutoSizeToClient();
}

void TCalculatorLx::SetPixelsPerInch(int Value) {
    // While reading, only over a value already there.
    if (ComponentState().Contains(csLoading) && FPixelsPerInch == 0) return;
    if (Value == 0 || Value > 35) FPixelsPerInch = Value;
}

void TCalculatorLx::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------------- display

double TCalculatorLx::DisplayValue() const {
    if (FStatus == csErrorLx) return 0;
    double v = 0;
    return TryStrToFloat(Trim(TextBox->Caption()), v) ? v : 0;
}

void TCalculatorLx::SetDisplayValue(double Value) { TextBox->SetCaption(FloatToStrF(Value, ffGeneral, 15, 0)); }

void TCalculatorLx::Clear() {
    FStatus = csFirstLx;
    SetDisplayValue(0);
    FOperator = WideChar('=');
    FOperand = 0;
}

void TCalculatorLx::Error() {
    FStatus = csErrorLx;
    TextBox->SetCaption("Error");
}

void TCalculatorLx::MakeValid() {
    if (FStatus == csFirstLx) {
        FStatus = csValidLx;
        TextBox->SetCaption("0");
    }
}

void TCalculatorLx::UpdateEqualButton() {
    const ushort op = FOperator.unicode();
    const bool pending = FOperand != 0 && FStatus == csValidLx && (op == '*' || op == '+' || op == '-' || op == '/');
    spEqual->SetCaption(pending ? "=" : "Ok");
}

void TCalculatorLx::DoCopy() { Clipboard()->SetAsText(TextBox->Caption()); }

void TCalculatorLx::Paste() {
    if (!Clipboard()->HasFormat(CF_TEXT)) return;
    double v = 0;
    if (!TryStrToFloat(Trim(Clipboard()->AsText()), v)) return;
    SetDisplayValue(v);
}

void TCalculatorLx::ProcessKey(WideChar Key) {
    const ushort k = Key.toUpper().unicode();
    if (FStatus == csErrorLx && k != 'C') {
        UpdateEqualButton();
        return;
    }
    const QChar separator = FormatSettings().DecimalSeparator;
    if (k == ',' || k == '.') {
        // The separator returns at once: "=" or "Ok" stays as it was.
        MakeValid();
        if (!TextBox->Caption().contains(separator)) TextBox->SetCaption(TextBox->Caption() + separator);
        return;
    }
    String text = TextBox->Caption();
    if (k == 3) {
        DoCopy();
    } else if (k == 22) {
        Paste();
    } else if (k == 8) {
        MakeValid();
        text = TextBox->Caption();
        if (text.size() == 1 || (text.size() == 2 && text[0] == QChar('-'))) TextBox->SetCaption("0");
        else TextBox->SetCaption(text.left(text.size() - 1));
    } else if (IsOperatorKey(k)) {
        if (FStatus == csValidLx) {
            FStatus = csFirstLx;
            double a = DisplayValue();
            const ushort op = FOperator.unicode();
            if (k == '%') {
                if (op == '*' || op == '/') a = a / 100;
                else if (op == '+' || op == '-') a = a * FOperand / 100;
            }
            switch (op) {
                case '*': SetDisplayValue(a * FOperand); break;
                case '+': SetDisplayValue(a + FOperand); break;
                case '-': SetDisplayValue(FOperand - a); break;
                case '/':
                    if (a == 0) Error();
                    else SetDisplayValue(FOperand / a);
                    break;
                default: break;
            }
        }
        FOperator = WideChar(k);
        FOperand = DisplayValue();
    } else if (k == 27 || k == 'C') {
        Clear();
    } else if (k >= '0' && k <= '9') {
        MakeValid();
        text = TextBox->Caption();
        if (text == "0") text.clear();
        if (!text.contains(QChar('E'))) {
            const int limit = !text.isEmpty() && text[0] == QChar('-') ? 16 : 15;
            if (text.size() < limit) text += QChar(k);
        }
        TextBox->SetCaption(text);
    } else if (k == 'I') {
        SetDisplayValue(-DisplayValue());
    } else if (k == 'R') {
        FStatus = csFirstLx;
        const double v = DisplayValue();
        if (v == 0) Error();
        else SetDisplayValue(1 / v);
    } else if (k == 'S') {
        FStatus = csFirstLx;
        const double v = DisplayValue();
        if (v < 0) Error();
        else SetDisplayValue(std::sqrt(v));
    }
    UpdateEqualButton();
}

void TCalculatorLx::SpeedButtonClick(TObject* Sender) {
    ProcessKey(KeyOfTag(static_cast<TControl*>(Sender)->Tag()));
}

void TCalculatorLx::KeyPress(WideChar& Key) {
    TCustomControl::KeyPress(Key);
    if (Key.unicode() != 0) ProcessKey(Key);
}

void TCalculatorLx::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_DELETE) ProcessKey(WideChar('C'));
}

bool TCalculatorLx::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (FStatus != csErrorLx) SetDisplayValue(DisplayValue() + (WheelDelta > 0 ? 1 : -1));
    return true;
}

// ---------------------------------------------------------------- drop-down

TPopupCalculatorLx::TPopupCalculatorLx(TComponent* AOwner) : TCalculatorLx(AOwner) {
    SetCtl3D(true);
    SetParentCtl3D(false);
    SetTabStop(false);
    // The display keeps its own window colour (set at creation).
    FBorderWidth = FBorderWidthLx;
    AutoSizeToClient();
}

int TPopupCalculatorLx::WindowFrameHeight() { return TCalculatorLx::WindowFrameHeight(); }

void TPopupCalculatorLx::CreateParams(TCreateParams& Params) {
    TCalculatorLx::CreateParams(Params);
    Params.Style |= WS_POPUP;
    if (!Ctl3D()) Params.Style |= WS_BORDER;
    Params.ExStyle |= WS_EX_TOOLWINDOW;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupCalculatorLx::DrawPopupFrame(TCanvas* Canvas) {
    if (!Ctl3D()) return;
    TRect r(0, 0, Width(), Height());
    FrameRect(Canvas, r, cl3DDkShadow);
    r.Inflate(-1, -1);
    DrawEdge(Canvas, r, BDR_RAISEDINNER, BF_RECT);
}

void TPopupCalculatorLx::WMNCPaint(TMessage& Message) {
    TCalculatorLx::WMNCPaint(Message);
    if (auto* c = reinterpret_cast<TCanvas*>(Message.WParam)) DrawPopupFrame(c);
}

void TPopupCalculatorLx::WMNCCalcSize(TMessage& Message) { TCalculatorLx::WMNCCalcSize(Message); }

void TPopupCalculatorLx::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
}

IComboEditLx* TPopupCalculatorLx::ComboOwner() const { return dynamic_cast<IComboEditLx*>(Owner()); }

void TPopupCalculatorLx::CloseOwner(bool Accept) {
    if (IComboEditLx* owner = ComboOwner()) owner->CloseUp(Accept);
}

bool TPopupCalculatorLx::GetEnableEqualButtonIsOk() { return spEqual->Caption() == "Ok"; }

Variant TPopupCalculatorLx::GetValue() {
    if (FStatus == csErrorLx) return Variant::FromError(-1);
    return Variant(DisplayValue());
}

void TPopupCalculatorLx::SetFlat(bool Value) {
    FFlat = Value;
    for (TSpeedButtonLx* b : FButtons) b->SetFlat(Value);
}

void TPopupCalculatorLx::SetValue(const Variant& Value) {
    Clear();
    if (!VarIsNull(Value) && !Value.IsEmpty()) SetDisplayValue(Value.AsDouble());
}

void TPopupCalculatorLx::ProcessKey(WideChar Key) {
    const ushort k = Key.unicode();
    if ((k == 13 || k == '=') && GetEnableEqualButtonIsOk()) {
        CloseOwner(true);
        return;
    }
    TCalculatorLx::ProcessKey(Key);
}

void TPopupCalculatorLx::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        CloseOwner(false);
        return;
    }
    TCalculatorLx::KeyDown(Key, Shift);
}

void TPopupCalculatorLx::CMWantSpecialKey(TWMKey& Message) {
    const Word key = Message.CharCode();
    // Asked by a form that gave the calculator the focus: it answers for
    // both keys itself by closing (the owner's edit, which keeps the focus
    // otherwise, hands the keys over as they come).
    if (key == VK_RETURN || key == VK_ESCAPE) {
        CloseOwner(key == VK_RETURN);
        Message.Result = 1;
        return;
    }
    TCalculatorLx::CMWantSpecialKey(Message);
}

void TPopupCalculatorLx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_USER + 101:
        CloseOwner(false);
        return;
    case CM_CTL3DCHANGED:
        TCalculatorLx::Dispatch(Message);
        FBorderWidthLx = Ctl3D() ? 2 : 0;
        SetBorderWidth(FBorderWidthLx);
        if (HandleAllocated()) RecreateWnd();
        AutoSizeToClient();
        return;
    default:
        TCalculatorLx::Dispatch(Message);
    }
}
