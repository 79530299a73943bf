/*
 * Labels, push buttons, check boxes, radio buttons, group boxes and line edits with Windows-style
 * behaviour, drawn partly by hand and partly by Qt widgets. A windowed control builds its Qt
 * widget in CreateWindowHandle, and what the user does there comes back as a message or a guarded
 * call into the control's own setters. Fields such as FState and FChecked hold the state of check
 * boxes and radio buttons, and it is written out to the widget. In the edit the direction differs:
 * most public methods send a message, DefaultHandler carries it out on the QLineEdit, and UserEdit
 * compares the text before and after to report a change. The edit's widget holds the current text
 * while it exists, and FText may lag behind it.
 */
#include "platform/ui/StdCtrls.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOption>
#include <QStylePainter>

#include <algorithm>
#include <QRadioButton>
#include <QRegularExpression>

// ---------------------------------------------------------------- label

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable, csDoubleClicks};
    FParentColor = true;
    FWidth = 65;
    FHeight = 17;
}

void TCustomLabel::SetAlignment(TAlignment v) { FAlignment = v; Invalidate(); }
// Turning it on measures at once; turning it off leaves the label at the size it has.
void TCustomLabel::SetAutoSize(bool v) { FAutoSize = v; AdjustBounds(); }
void TCustomLabel::SetWordWrap(bool v) { FWordWrap = v; AdjustBounds(); Invalidate(); }
// csOpaque and the background fill in Paint must agree. A label that claims to be opaque without
// filling its rectangle would leave old pixels behind the text.
void TCustomLabel::SetTransparent(bool v) {
    FTransparent = v;
    if (v) FControlStyle.Exclude(csOpaque);
    else FControlStyle.Include(csOpaque);
    Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout v) { FLayout = v; Invalidate(); }
void TCustomLabel::SetShowAccelChar(bool v) { FShowAccelChar = v; AdjustBounds(); Invalidate(); }

// Measuring and painting share these flags, so that AdjustBounds breaks lines and treats & just as
// Paint does. Without DT_NOPREFIX the caption "&File" shows as File with the F underlined.
UINT TCustomLabel::DrawTextFlags() const {
    UINT f = DT_EXPANDTABS;
    if (FWordWrap) f |= DT_WORDBREAK;
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    if (FAlignment == taRightJustify) f |= DT_RIGHT;
    else if (FAlignment == taCenter) f |= DT_CENTER;
    // A label read from the right takes the mirrored side and the reading.
    return DrawTextBiDiModeFlags(f);
}

// Fits the label to its text while one side, or the middle, stays where it was. It runs again
// after a change of text, font, wrapping or accelerator display, and does nothing while FAutoSize
// is off.
void TCustomLabel::AdjustBounds() {
    if (!FAutoSize) return;
    TCanvas* c = Canvas();
    c->Font()->Assign(FFont.get());
    // DT_CALCRECT takes the width given here as the limit for breaking lines. Without wrapping the
    // width starts at 0 and grows to that of the text.
    TRect r(0, 0, FWordWrap ? FWidth : 0, 0);
    String text = GetText();
    // An empty caption, or a lone & that would show as nothing, is measured as a space, so the
    // label keeps the height of one line.
    if (text.isEmpty() || (FShowAccelChar && text == QStringLiteral("&"))) text = QStringLiteral(" ");
    DrawText(c, text, r, DrawTextFlags() | DT_CALCRECT);
    int left = FLeft;
    // The side the text keeps is the side it is aligned to as it shows.
    const bool right = (FAlignment == taRightJustify) != UseRightToLeftAlignment();
    // With left 10, width 65 and a text 45 wide, a centred label moves to 20, and one that keeps
    // its right side moves to 30, so its right edge stays at 75.
    if (FAlignment == taCenter) left += (FWidth - r.Right) / 2;
    else if (right) left += FWidth - r.Right;
    SetBounds(left, FTop, r.Right, r.Bottom);
}

void TCustomLabel::Dispatch(TMessage& Message) {
    // The label's underlined letter focuses the control it names.
    if (Message.Msg == CM_DIALOGCHAR && FFocusControl && FEnabled && FShowAccelChar && IsAccel(Message, GetText()) &&
        FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
    // The size is settled first, so that the base class handles the message with the new bounds in
    // place.
    AdjustBounds();
    TGraphicControl::CMTextChanged(Message);
}
void TCustomLabel::CMFontChanged(TMessage& Message) {
    AdjustBounds();
    TGraphicControl::CMFontChanged(Message);
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!FTransparent) {
        c->Brush()->SetColor(FColor);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    // The clear brush lets the text go over what is already there, without a filled box of its
    // own.
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(FFont.get());
    UINT flags = DrawTextFlags();
    String text = GetText();
    if (FLayout != tlTop) {
        // The text is measured in a copy because DT_CALCRECT overwrites the rectangle. In a label
        // 40 high with text 16 high, dy is 24: the text starts at 24 for the bottom layout and at
        // 12 for the centre. Text taller than the label gives a negative dy and starts above its
        // top.
        TRect calc = r;
        DrawText(c, text, calc, flags | DT_CALCRECT);
        int dy = r.Height() - calc.Height();
        r.Top += FLayout == tlBottom ? dy : dy / 2;
    }
    // A disabled caption looks engraved: a light copy one pixel right and down, then the
    // shadow-coloured text over it. The order matters, as the darker text has to end up on top.
    // The canvas font is assigned from FFont at each paint, so these colours do not stay.
    if (!FEnabled) {
        TRect shifted = r;
        shifted.Offset(1, 1);
        c->Font()->SetColor(clBtnHighlight);
        DrawText(c, text, shifted, flags);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawText(c, text, r, flags);
}

// ---------------------------------------------------------------- buttons

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}

// Tells whether the accelerator matched and the focus really arrived. Result is set before the
// focus is asked for, so the key counts as handled even when the focus ends up elsewhere. The
// callers rely on both: they act on a true return and pass the key on while Result is still 0.
bool TButtonControl::AccelTakesFocus(TWMKey& Message) {
    if (!IsAccel(Message, GetText()) || !CanFocus()) return false;
    Message.Result = 1;
    SetFocus();
    return Focused();
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FControlStyle = {csSetCaption, csDoubleClicks};
    FWidth = 75;
    FHeight = 25;
    FTabStop = true;
}

// The push button in the classic look: the button that answers Enter (the
// focused one, or the default one while no button has the focus) wears a
// black frame with the bevel inside it.
class TPushButtonWindow : public TQtWindow<QPushButton> {
public:
    TPushButtonWindow(TButton* Button, QWidget* Parent) : TQtWindow<QPushButton>(Button, Parent) {
        // Another control taking the focus may move the frame.
        QObject::connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
    }
protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The style must not add a default-button mark of its own to the black frame drawn below.
        opt.features &= ~(QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton);
        auto* b = dynamic_cast<TButton*>(HostControl());
        if (b && b->IsActiveButton() && isEnabled()) {
            p.setPen(QColor(Qt::black));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom lines one pixel outside the given size,
            // so the rectangle is made smaller to stay inside the widget. For a button of 75 by 25
            // the frame takes the outermost pixels, and the bevel gets the 73 by 23 left within
            // it.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            opt.rect.adjust(1, 1, -1, -1);
        }
        p.drawControl(QStyle::CE_PushButton, opt);
    }
};

void TButton::CreateWindowHandle(const TCreateParams& Params) {
    auto* b = new TPushButtonWindow(this, FParent ? FParent->Handle() : nullptr);
    // Qt would otherwise let a button in a dialog become the default by itself. Which button
    // answers Enter is settled by IsActiveButton.
    b->setAutoDefault(false);
    b->setDefault(FDefault);
    b->setText(FText);
    // The widget is the context object, so the connection ends with it. FHandle is read when the
    // click comes, not here, where SetHandleWidget has not yet run. The click travels as
    // BN_CLICKED to CNCommand, which calls Click.
    QObject::connect(b, &QPushButton::clicked, b, [this] {
        GuardedCall([this] { Perform(CN_COMMAND, MakeWParam(0, BN_CLICKED), reinterpret_cast<LPARAM>(FHandle.data())); });
    });
    SetHandleWidget(b);
}

// Without a window just the flag is kept, and CreateWindowHandle applies it later.
void TButton::SetDefault(bool v) {
    FDefault = v;
    if (auto* b = qobject_cast<QPushButton*>(FHandle.data())) b->setDefault(v);
}

void TButton::Click() {
    // The form gets its modal result before the base class handles the click, so code that runs
    // from there finds it set and can still change it.
    if (TCustomForm* f = GetParentForm(this); f && FModalResult != 0) f->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(m)); break;
        case BM_CLICK: Click(); break;
        case WM_SETTEXT:
            // The base class goes first, because the widget's text is then taken from FText.
            TButtonControl::Dispatch(m);
            if (auto* b = qobject_cast<QPushButton*>(FHandle.data())) b->setText(FText);
            break;
        default: TButtonControl::Dispatch(m); break;
    }
}

// The accelerator clicks the button without moving the focus to it, unlike in check boxes and
// radio buttons, which go through AccelTakesFocus.
void TButton::CMDialogChar(TWMKey& Message) {
    if (IsAccel(Message, GetText()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogChar(Message);
}

void TButton::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == BN_CLICKED) Click();
}

// Decides both the black frame and who answers Enter, so the two agree. With the focus in an edit
// the default button is active; once another TButton gets the focus, that one is active instead. A
// focused check box is no TButton and leaves the default button active.
bool TButton::IsActiveButton() const {
    if (Focused()) return true;
    if (!FDefault) return false;
    // The default button answers Enter unless another button has the focus.
    return !dynamic_cast<TButton*>(FindFocusedControl());
}

void TButton::CMDialogKey(TWMKey& Message) {
    TShiftState s = KeyboardShiftState();
    const Word k = Message.CharCode();
    // Shift does not stop Enter or Escape here, while Alt and Ctrl do. A button that cannot take
    // the focus does not click, and the key goes on to the base class.
    if (((k == VK_RETURN && IsActiveButton()) || (k == VK_ESCAPE && FCancel)) && !s.Contains(ssAlt) &&
        !s.Contains(ssCtrl) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogKey(Message);
}

void TButton::WMGetDlgCode(TMessage& Message) {
    Message.Result = FDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    FControlStyle = {csSetCaption, csDoubleClicks};
    FWidth = 97;
    FHeight = 17;
    FTabStop = true;
}

namespace {

// A check box whose caption stands left of the box. Qt gets there only by
// mirroring the whole widget, which right-aligns the caption against the box
// and clips a caption that does not fit at its first letters; this one keeps
// the caption at the left edge, clipped at its end, with the box at the right.
class TLeftTextCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    // Set by ApplyCreateParams from the alignment; while false, the painting and the click area
    // are those of QCheckBox.
    bool LeftText = false;

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!LeftText) {
            QCheckBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The box gets a copy of the options, so that opt still describes the whole widget for the
        // measurements that follow.
        QStyleOptionButton box = opt;
        box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        // Mirrors the box's place and keeps its distance from the edge. In a widget 97 wide, a box
        // 13 wide at 2 goes to 97 - 13 - 2 = 82. With a gap of 6 the caption then has the first 76
        // pixels; a widget too narrow for both gives it a width of 0.
        box.rect.moveLeft(width() - box.rect.width() - box.rect.left());
        p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
        const int gap = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
        const QRect text(0, 0, std::max(0, box.rect.left() - gap), height());
        // The clip cuts a long caption at its end, before it reaches the box. AlignAbsolute keeps
        // the text at the left even under a right-to-left layout.
        p.setClipRect(text);
        p.drawItemText(text, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                       palette(), isEnabled(), this->text(), QPalette::WindowText);
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            // The focus frame goes round the words, not round the whole caption area, and is cut
            // where the caption is.
            focus.rect = style()->itemTextRect(fontMetrics(), text, Qt::AlignLeft | Qt::AlignVCenter, isEnabled(),
                                               this->text()).intersected(text);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
    // The whole control answers a click, the box at the right included.
    bool hitButton(const QPoint& pos) const override { return LeftText ? rect().contains(pos) : QCheckBox::hitButton(pos); }
};

}  // namespace

void TCustomCheckBox::CreateWindowHandle(const TCreateParams& Params) {
    auto* b = new TQtWindow<TLeftTextCheckBox>(this, FParent ? FParent->Handle() : nullptr);
    b->setText(FText);
    // The clicked signal comes from a user's click, not from setCheckState. Qt has already changed
    // the widget's state by then; Toggle works out the next state from FState, and SyncWidget
    // writes it over what Qt chose.
    QObject::connect(b, &QCheckBox::clicked, b, [this] { GuardedCall([this] { Toggle(); }); });
    SetHandleWidget(b);
    SyncWidget();
}

void TCustomCheckBox::ApplyCreateParams(const TCreateParams& Params) {
    TButtonControl::ApplyCreateParams(Params);
    if (auto* b = dynamic_cast<TLeftTextCheckBox*>(FHandle.data())) {
        // The side of the box comes from FAlignment alone. A right-to-left direction left on the
        // widget would mirror it a second time.
        b->setLayoutDirection(Qt::LeftToRight);
        b->LeftText = FAlignment == taLeftJustify;
        b->update();
    }
}

// Copies FState to the widget with signals blocked, so that setting it from code does not look
// like a change made in the widget.
void TCustomCheckBox::SyncWidget() {
    auto* b = qobject_cast<QCheckBox*>(FHandle.data());
    if (!b) return;
    QSignalBlocker block(b);
    // A grayed state set by code needs the third state as well, even when FAllowGrayed is off and
    // Toggle does not lead there.
    b->setTristate(FAllowGrayed || FState == cbGrayed);
    b->setCheckState(FState == cbChecked ? Qt::Checked : FState == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TCustomCheckBox::Toggle() {
    // A click goes unchecked → (grayed →) checked → unchecked.
    switch (FState) {
        case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::SetState(TCheckBoxState v) {
    // Setting the same state raises no Click, but the widget is still written, in case it shows
    // something else.
    if (FState == v) {
        SyncWidget();
        return;
    }
    // The new state is stored before Click runs, so a handler reads the new value. FClicksDisabled
    // holds back the Click and not the change.
    FState = v;
    SyncWidget();
    if (!FClicksDisabled) Click();
}

void TCustomCheckBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        // Stores the state without a Click, unlike SetState. BM_CLICK goes through Toggle and does
        // raise one.
        case BM_SETCHECK: FState = TCheckBoxState(m.WParam); SyncWidget(); break;
        case BM_GETCHECK: m.Result = FState; break;
        case BM_CLICK: Toggle(); break;
        case WM_SETTEXT:
            TButtonControl::Dispatch(m);
            if (auto* b = qobject_cast<QCheckBox*>(FHandle.data())) b->setText(FText);
            break;
        default: TButtonControl::Dispatch(m); break;
    }
}

void TCustomCheckBox::CMDialogChar(TWMKey& Message) {
    // There are three outcomes: the focus arrived and the box toggles; the letter matched but the
    // focus went elsewhere, and nothing more happens; or the letter was not ours and the base
    // class gets it.
    if (AccelTakesFocus(Message)) Toggle();
    if (Message.Result == 0) TButtonControl::CMDialogChar(Message);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FControlStyle = {csSetCaption, csDoubleClicks};
    FWidth = 113;
    FHeight = 17;
}

void TRadioButton::CreateWindowHandle(const TCreateParams& Params) {
    auto* b = new TQtWindow<QRadioButton>(this, FParent ? FParent->Handle() : nullptr);
    // SetChecked does the grouping itself. With Qt's own grouping on, the checked button would
    // refuse setChecked(false), and the widget could differ from FChecked.
    b->setAutoExclusive(false);
    b->setText(FText);
    b->setChecked(FChecked);
    // Without Qt's grouping, a click on a checked radio button switches its widget off.
    // SetChecked(true) puts it back on and, as FChecked is already true, raises no Click.
    QObject::connect(b, &QRadioButton::clicked, b, [this] { GuardedCall([this] { SetChecked(true); }); });
    SetHandleWidget(b);
}

// Writes the widget first, even when FChecked already has the value, since a click may have
// changed the widget alone. The signal blocker keeps this from being reported again.
void TRadioButton::SetChecked(bool v) {
    if (auto* b = qobject_cast<QRadioButton*>(FHandle.data())) {
        QSignalBlocker block(b);
        b->setChecked(v);
    }
    if (FChecked == v) return;
    // FChecked changes before the siblings are switched off. If A is on and B is set, B becomes
    // true, then A goes off through its own SetChecked(false), which neither visits the siblings
    // nor raises a Click. B's Click comes last, when A is already off.
    FChecked = v;
    if (v) {
        // The other radio buttons of the same parent go off.
        if (FParent)
            for (int i = 0; i < FParent->ControlCount(); ++i)
                if (auto* r = dynamic_cast<TRadioButton*>(FParent->Controls(i)); r && r != this) r->SetChecked(false);
        if (!FClicksDisabled) Click();
    }
}

void TRadioButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case BM_SETCHECK: SetChecked(m.WParam != 0); break;
        case BM_GETCHECK: m.Result = FChecked ? 1 : 0; break;
        case WM_SETTEXT:
            TButtonControl::Dispatch(m);
            if (auto* b = qobject_cast<QRadioButton*>(FHandle.data())) b->setText(FText);
            break;
        default: TButtonControl::Dispatch(m); break;
    }
}

void TRadioButton::CMDialogChar(TWMKey& Message) {
    if (AccelTakesFocus(Message)) SetChecked(true);
    if (Message.Result == 0) TButtonControl::CMDialogChar(Message);
}

// ---------------------------------------------------------------- group box

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
    FWidth = 185;
    FHeight = 105;
}

// Keeps the controls inside clear of the caption and the frame. The height of "0" stands for a
// text line, so the room is the same with an empty caption. With a line height of 13 the top moves
// down by 14, the other sides by 1.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    TCanvas* c = Canvas();
    c->Font()->Assign(FFont.get());
    Rect.Top += c->TextHeight(QStringLiteral("0"));
    Rect.Inflate(-1, -1);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    c->Font()->Assign(FFont.get());
    const int h = c->TextHeight(QStringLiteral("0"));
    // The top line of the frame runs through the middle of the caption: with a line height of 13
    // it lies at 5.
    TRect r(0, h / 2 - 1, FWidth, FHeight);
    c->Brush()->SetColor(FColor);
    c->FillRect(ClientRect());
    DrawEdge(c, r, EDGE_ETCHED, BF_RECT);
    String text = GetText();
    if (!text.isEmpty()) {
        TRect t(8, 0, 0, h);
        DrawText(c, text, t, DT_CALCRECT | DT_SINGLELINE);
        t.Right += 0;
        c->Brush()->SetColor(FColor);
        c->Brush()->SetStyle(bsSolid);
        // This patch wipes out the frame line behind the caption, one pixel wider on both sides. A
        // caption 40 wide spans 8 to 48, and the patch 7 to 49. It has to come after DrawEdge and
        // before the text.
        TRect back(t.Left - 1, t.Top, t.Right + 1, t.Bottom);
        c->FillRect(back);
        c->Brush()->SetStyle(bsClear);
        DrawText(c, text, t, DT_SINGLELINE | DT_LEFT);
    }
}

void TCustomGroupBox::CMTextChanged(TMessage& Message) {
    Invalidate();
    TCustomControl::CMTextChanged(Message);
}

// The frame's underlined letter goes to the first control inside it.
void TCustomGroupBox::CMDialogChar(TWMKey& Message) {
    if (IsAccel(Message, GetText()) && CanFocus()) {
        SelectFirst();
        Message.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(Message);
}

// ---------------------------------------------------------------- edit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    FWidth = 121;
    FHeight = 21;
    FTabStop = true;
    FColor = clWindow;
}

TCustomEdit::~TCustomEdit() = default;

// Null while there is no window, and also when the window is some other widget than a QLineEdit.
// Callers must check for it.
QLineEdit* TCustomEdit::LineEdit() const { return qobject_cast<QLineEdit*>(FHandle.data()); }

namespace {

// Ends the undo step that the typing so far makes, so that what comes next
// (a paste) is a step of its own for Ctrl+Z. QLineEdit ends a step where the
// caret moves: it moves away and back, the selection kept as it was.
void EndUndoStep(QLineEdit* e) {
    const int n = int(e->text().size());
    // In an empty text the caret has nowhere to move to, and so no step can be ended this way.
    if (n == 0) return;
    const int caret = e->cursorPosition();
    // Moving the caret drops the selection, so its place and length are read beforehand.
    const int start = e->selectionStart(), length = int(e->selectedText().size());
    // The caret must really move: from 0 it goes to the end, from elsewhere to 0.
    e->setCursorPosition(caret == 0 ? n : 0);
    // A selection with the caret at its left end is made again backwards. In "abcdef" with 2 to 5
    // selected and the caret at 2, setSelection(5, -3) gives the same range and the same caret.
    if (length == 0) e->setCursorPosition(caret);
    else if (caret == start) e->setSelection(start + length, -length);
    else e->setSelection(start, length);
}

}  // namespace

// Turns the properties into style bits; ApplyCreateParams later sets up the widget from FStyle and
// FExStyle. A property that becomes a bit here therefore needs RecreateWnd, or a message that
// changes the bit, to take effect on an existing window.
void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Style |= ES_AUTOHSCROLL;
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
    if (!FPasswordChar.isNull()) Params.Style |= ES_PASSWORD;
    if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
}

void TCustomEdit::CreateWindowHandle(const TCreateParams& Params) {
    auto* e = new TQtWindow<QLineEdit>(this, FParent ? FParent->Handle() : nullptr);
    e->setText(FText);
    // setText leaves the caret at the end; a new edit starts with it at the beginning.
    e->setCursorPosition(0);
    // Qt's own menu would cut and paste in the QLineEdit directly, past UserEdit, and FModified
    // and the change notice would miss it.
    e->setContextMenuPolicy(Qt::NoContextMenu);
    SetHandleWidget(e);
}

void TCustomEdit::ApplyCreateParams(const TCreateParams& Params) {
    TWinControl::ApplyCreateParams(Params);
    QLineEdit* e = LineEdit();
    if (!e) return;
    e->setFrame((FExStyle & WS_EX_CLIENTEDGE) != 0);
    e->setReadOnly((FStyle & ES_READONLY) != 0);
    // The style sheet that follows takes the character as its code: for '*' it says 42.
    e->setEchoMode((FStyle & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    // The edit shows PasswordChar in place of each character.
    e->setStyleSheet((FStyle & ES_PASSWORD) ? QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                                  .arg(FPasswordChar.unicode())
                                            : String());
    // A case style turns the text already there, as the window does.
    if (FStyle & (ES_UPPERCASE | ES_LOWERCASE)) {
        const String t = e->text();
        const String c = (FStyle & ES_UPPERCASE) ? t.toUpper() : t.toLower();
        if (c != t) {
            // setText moves the caret to the end, so it is put back. FText must follow too, as
            // CreateWindowHandle fills a new widget from it.
            const int pos = e->cursorPosition();
            e->setText(c);
            e->setCursorPosition(pos);
            FText = c;
        }
    }
    // The sides are physical: a right-to-left reading order (the widget's
    // layout direction) does not flip them again; WS_EX_RIGHT right-aligns
    // as ES_RIGHT does.
    Qt::Alignment a = Qt::AlignLeft;
    if ((FStyle & ES_RIGHT) || (FExStyle & WS_EX_RIGHT)) a = Qt::AlignRight;
    else if (FStyle & ES_CENTER) a = Qt::AlignHCenter;
    e->setAlignment(a | Qt::AlignVCenter | Qt::AlignAbsolute);
}

void TCustomEdit::ApplyViewColor() {
    TWinControl::ApplyViewColor();
    if (QLineEdit* e = LineEdit()) {
        QPalette p = e->palette();
        // QLineEdit fills its field with the Base colour of the palette.
        p.setColor(QPalette::Base, ColorToQColor(FColor));
        e->setPalette(p);
    }
}

// Typing changes the widget and leaves FText as it was, so the widget is asked first. FText
// answers while there is no QLineEdit.
String TCustomEdit::GetText() const {
    if (QLineEdit* e = LineEdit()) return e->text();
    return FText;
}

void TCustomEdit::SetMaxLength(int v) {
    // The field is set here for an edit without a window; with one, the message also reaches edit
    // windows of another kind. Text already longer than the limit is not cut.
    FMaxLength = v;
    if (HandleAllocated()) Perform(EM_LIMITTEXT, WPARAM(v));
}
void TCustomEdit::SetReadOnly(bool v) {
    // Key handling, paste and cut look at the ES_READONLY bit in FStyle, not at this field.
    // EM_SETREADONLY changes both.
    FReadOnly = v;
    if (HandleAllocated()) Perform(EM_SETREADONLY, v ? 1 : 0);
}
void TCustomEdit::SetPasswordChar(WideChar v) {
    FPasswordChar = v;
    RecreateWnd();
}
void TCustomEdit::SetCharCase(TEditCharCase v) {
    FCharCase = v;
    RecreateWnd();
}
void TCustomEdit::SetBorderStyle(TBorderStyle v) {
    FBorderStyle = v;
    RecreateWnd();
}

bool TCustomEdit::Modified() const { return FModified; }
void TCustomEdit::SetModified(bool v) { FModified = v; }

// The positions come back through the pointers as full DWORDs, because the message result has just
// 16 bits for each.
void GetEditSelection(TWinControl* Edit, int& Start, int& End) {
    DWORD s = 0, e = 0;
    Edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    Start = int(s);
    End = int(e);
}

int TCustomEdit::SelStart() const {
    // Through EM_GETSEL, so that every kind of edit window answers.
    int s = 0, e = 0;
    GetEditSelection(const_cast<TCustomEdit*>(this), s, e);
    return s;
}
int TCustomEdit::SelLength() const {
    int s = 0, e = 0;
    GetEditSelection(const_cast<TCustomEdit*>(this), s, e);
    return e - s;
}
// Start and end are the same, so a selection is dropped. Code that wants a range sets the start
// first and the length after it.
void TCustomEdit::SetSelStart(int v) { Perform(EM_SETSEL, WPARAM(v), LPARAM(v)); }
void TCustomEdit::SetSelLength(int v) {
    int s = SelStart();
    Perform(EM_SETSEL, WPARAM(s), LPARAM(s + v));
}
String TCustomEdit::SelText() const {
    int s = 0, e = 0;
    GetEditSelection(const_cast<TCustomEdit*>(this), s, e);
    // Positions are the window's: a masked edit's count its literals.
    QLineEdit* l = LineEdit();
    return (l ? l->text() : GetText()).mid(s, e - s);
}
void TCustomEdit::SetSelText(const String& v) {
    // LParam carries the address of a String object, which has to live until Perform returns; this
    // copy does.
    String copy = v;
    Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&copy));
}
void TCustomEdit::SelectAll() { Perform(EM_SETSEL, 0, -1); }
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE); }
void TCustomEdit::Clear() { SetText(String()); }
void TCustomEdit::Undo() { Perform(WM_UNDO); }
bool TCustomEdit::CanUndo() const {
    QLineEdit* e = LineEdit();
    return e && e->isUndoAvailable();
}
void TCustomEdit::ClearUndo() { Perform(EM_EMPTYUNDOBUFFER); }

// A parent gets the change as WM_COMMAND; without one the edit sends itself CN_COMMAND, which
// CNCommand turns into Change. With no window nothing is sent, and CMTextChanged calls Change
// instead.
void TCustomEdit::NotifyChange() {
    if (!HandleAllocated()) return;
    const WPARAM w = MakeWParam(0, EN_CHANGE);
    const LPARAM l = reinterpret_cast<LPARAM>(FHandle.data());
    if (FParent) FParent->Perform(WM_COMMAND, w, l);
    else Perform(CN_COMMAND, w, l);
}

// Runs an edit on the widget and reports it if the text differs afterwards. A backspace at the
// start changes nothing, so it neither sets FModified nor notifies. FModified is set before the
// notice, so a change handler sees it. Read-only is not checked here: the callers that act for the
// user do that first.
template <typename F>
void TCustomEdit::UserEdit(F&& f) {
    QLineEdit* e = LineEdit();
    if (!e) return;
    const String before = e->text();
    f(e);
    if (e->text() != before) {
        FModified = true;
        NotifyChange();
    }
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == EN_CHANGE && !FCreating) Change();
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
    TWinControl::CMTextChanged(Message);
    // With a window, a single-line edit has already reported the change through EN_CHANGE from
    // WMSetText, and a second Change here would call OnChange twice.
    if (!HandleAllocated() || (FStyle & ES_MULTILINE)) Change();
}

void TCustomEdit::CMEnter(TMessage& Message) {
    // When the focus comes by a mouse click, the text is not selected, so the click can place the
    // caret.
    if (FAutoSelect && !FControlState.Contains(csLButtonDown) && !(FStyle & ES_MULTILINE)) SelectAll();
    TWinControl::CMEnter(Message);
}

void TCustomEdit::WMSetText(TMessage& Message) {
    TWinControl::WMSetText(Message);  // FText
    QLineEdit* e = LineEdit();
    if (!e) return;
    if (FStyle & ES_UPPERCASE) FText = FText.toUpper();
    else if (FStyle & ES_LOWERCASE) FText = FText.toLower();
    if (FKeepUndo) {
        // Only what differs is replaced, as an edit of its own that Undo
        // takes back to the text and caret before it.
        const String old = e->text();
        // Finds what the two texts share at the start and at the end. From "abcd" to "abXd" head
        // is 2 and tail is 1, so the c alone is replaced by X. The tail stops at the head, so no
        // letter counts twice: from "aa" to "a" head is 1, tail 0, and the second a is removed.
        const int n = int(old.size()), m = int(FText.size());
        int head = 0, tail = 0;
        while (head < n && head < m && old[head] == FText[head]) ++head;
        while (tail < n - head && tail < m - head && old[n - 1 - tail] == FText[m - 1 - tail]) ++tail;
        // Closes the step of the typing so far; otherwise Undo could take it back together with
        // the new text.
        EndUndoStep(e);
        e->setSelection(head, n - head - tail);
        e->insert(FText.mid(head, m - head - tail));
    } else {
        // This drops the undo history along with the old text.
        e->setText(FText);
    }
    e->setCursorPosition(0);
    // Text set by code counts as unmodified. The flag is cleared before the notice goes out, so a
    // change handler already sees it cleared.
    FModified = false;
    // The window tells its parent about a text set by code only when it is
    // a single-line edit.
    if (!(FStyle & ES_MULTILINE)) NotifyChange();
}

void TCustomEdit::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (FStyle & ES_MULTILINE) Message.Result |= DLGC_WANTALLKEYS;
}

void TCustomEdit::Dispatch(TMessage& m) {
    // A selection made with the keys (Shift with the arrows, Home or End,
    // Ctrl+A) becomes the primary selection, as one made with the mouse does.
    const bool key = m.Msg == WM_KEYDOWN || m.Msg == WM_CHAR;
    // Ctrl+A arrives as character 1. It offers the primary selection again even if the whole text
    // was selected before, when a comparison would find no difference.
    const bool selectAll = m.Msg == WM_CHAR && m.WParam == 1;
    // Handling the key may run code that destroys or recreates the window. The QPointer then
    // becomes null, and the check after the switch touches nothing. A password's text is not
    // offered as the primary selection.
    QPointer<QLineEdit> e = key ? LineEdit() : nullptr;
    const int start = e ? e->selectionStart() : -1;
    const String selected = e ? e->selectedText() : String();
    switch (m.Msg) {
        case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(m)); break;
        default: TWinControl::Dispatch(m); break;
    }
    if (e && e->hasSelectedText() && !(FStyle & ES_PASSWORD) &&
        (selectAll || e->selectionStart() != start || e->selectedText() != selected))
        SetPrimarySelection(e->selectedText());
}

// FKeepUndo is up just while SetText runs, for WMSetText to read. It must come down after an
// exception as well, or later plain SetText calls would keep the undo history.
void TCustomEdit::SetTextKeepingUndo(const String& Value) {
    FKeepUndo = true;
    try {
        SetText(Value);
    } catch (...) {
        FKeepUndo = false;
        throw;
    }
    FKeepUndo = false;
}

// Carries out the editing keys and tells whether the key was one of them. In a single line Up and
// Down move as Left and Right do. Caret moves go straight to the widget, as they leave the text
// alone.
bool TCustomEdit::EngineKeyDown(Word Key, TShiftState Shift) {
    QLineEdit* e = LineEdit();
    if (!e) return false;
    const bool mark = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
        case VK_LEFT: case VK_UP:
            if (ctrl) e->cursorWordBackward(mark);
            else e->cursorBackward(mark, 1);
            return true;
        case VK_RIGHT: case VK_DOWN:
            if (ctrl) e->cursorWordForward(mark);
            else e->cursorForward(mark, 1);
            return true;
        case VK_HOME: e->home(mark); return true;
        case VK_END: e->end(mark); return true;
        case VK_DELETE:
            // WM_CUT checks for read-only itself; the plain Delete has to do it here, since
            // UserEdit does not.
            if (mark) Perform(WM_CUT);
            else if (!(FStyle & ES_READONLY)) UserEdit([](QLineEdit* l) { l->del(); });
            return true;
        case VK_INSERT:
            if (mark) Perform(WM_PASTE);
            else if (ctrl) Perform(WM_COPY);
            return true;
        default: return false;
    }
}

// Ctrl with a letter arrives as the letter's place in the alphabet: A is 1, C is 3, V is 22, X is
// 24 and Z is 26.
bool TCustomEdit::ClipboardChar(ushort c) {
    switch (c) {
        case 1: SelectAll(); return true;
        case 3: Perform(WM_COPY); return true;
        case 22: Perform(WM_PASTE); return true;
        case 24: Perform(WM_CUT); return true;
        case 26: Perform(WM_UNDO); return true;
        default: return false;
    }
}

void TCustomEdit::EngineChar(WideChar Ch) {
    QLineEdit* e = LineEdit();
    if (!e) return;
    const ushort c = Ch.unicode();
    if (ClipboardChar(c)) return;
    switch (c) {
        case 8:
            if (FStyle & ES_READONLY) return;
            UserEdit([](QLineEdit* l) { l->backspace(); });
            return;
        default: break;
    }
    // Other control characters, such as Tab (9) and Enter (13), put nothing into the text and make
    // no beep.
    if (c < 32 || c == 127) return;
    if (FStyle & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    QString s(Ch);
    if (FStyle & ES_UPPERCASE) s = s.toUpper();
    if (FStyle & ES_LOWERCASE) s = s.toLower();
    // The typed character replaces the selection, so selected text does not count. With a limit of
    // 5 and 5 characters, 2 of them selected, 5 - 2 + 1 = 4 fits; with none selected it would be 6
    // and the key is refused. A limit of 0 means none.
    if (FMaxLength > 0 && e->text().size() - e->selectedText().size() + 1 > FMaxLength) {
        MessageBeep(0);
        return;
    }
    UserEdit([&](QLineEdit* l) { l->insert(s); });
}

// The edit's window procedure: it works on the QLineEdit and answers as a Windows edit does.
// Messages it does not know go to the base class. Without a QLineEdit the editing messages do
// nothing.
void TCustomEdit::DefaultHandler(TMessage& Message) {
    QLineEdit* e = LineEdit();
    switch (Message.Msg) {
        case WM_KEYDOWN:
            // The edit engine, never the QLineEdit, handles keys.
            if (e) {
                FNativeEvent = nullptr;
                EngineKeyDown(Message.WParamLo(), KeyboardShiftState());
            }
            return;
        case WM_CHAR:
            if (e) EngineChar(WideChar(Message.WParamLo()));
            return;
        case WM_KEYUP:
            FNativeEvent = nullptr;
            return;
        case WM_PASTE:
            if (!e || (FStyle & ES_READONLY)) return;
            {
                QString t = Clipboard()->AsText();
                int nl = t.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
                // A single-line edit takes the pasted text up to its first line break.
                if (nl >= 0 && !(FStyle & ES_MULTILINE)) t = t.left(nl);
                if (FMaxLength > 0) {
                    // With a limit of 10, 8 characters and 3 of them selected, there is room for
                    // 5; a paste of 7 is cut to 5 with a beep. Text set by code may already exceed
                    // the limit, and the negative room is raised to 0 because left() with a
                    // negative count would return the whole string.
                    int room = FMaxLength - int(e->text().size() - e->selectedText().size());
                    if (room < int(t.size())) {
                        t = t.left(std::max(room, 0));
                        MessageBeep(0);
                    }
                }
                if (FStyle & ES_UPPERCASE) t = t.toUpper();
                if (FStyle & ES_LOWERCASE) t = t.toLower();
                // Ctrl+Z takes back the paste alone, not the typing around it.
                UserEdit([&](QLineEdit* l) {
                    EndUndoStep(l);
                    l->insert(t);
                    EndUndoStep(l);
                });
            }
            return;
        case WM_COPY:
            if (e && e->hasSelectedText() && !(FStyle & ES_PASSWORD)) Clipboard()->SetAsText(e->selectedText());
            return;
        case WM_CUT:
            if (!e || (FStyle & ES_READONLY) || !e->hasSelectedText()) return;
            // In a password edit the selection is deleted but does not reach the clipboard.
            if (!(FStyle & ES_PASSWORD)) Clipboard()->SetAsText(e->selectedText());
            UserEdit([](QLineEdit* l) { l->del(); });
            return;
        case WM_CLEAR:
            if (!e || (FStyle & ES_READONLY) || !e->hasSelectedText()) return;
            UserEdit([](QLineEdit* l) { l->del(); });
            return;
        case WM_UNDO:
        case EM_UNDO:
            if (!e || (FStyle & ES_READONLY)) return;
            UserEdit([](QLineEdit* l) { l->undo(); });
            Message.Result = 1;
            return;
        case EM_CANUNDO: Message.Result = e && e->isUndoAvailable(); return;
        case EM_EMPTYUNDOBUFFER:
            if (e) {
                // QLineEdit has no call for it: setting the same text drops the history.
                int cur = e->cursorPosition();
                // The selection is read before setText, which drops it and moves the caret.
                int ss = e->selectionStart(), sl = int(e->selectedText().size());
                e->setText(e->text());
                if (ss >= 0 && sl > 0) e->setSelection(ss, sl);
                else e->setCursorPosition(cur);
            }
            return;
        case EM_GETSEL: {
            int s = 0, en = 0;
            if (e) {
                // Without a selection both ends are the caret position. The selection start alone
                // would not do, as it is -1 then.
                if (e->hasSelectedText()) {
                    s = e->selectionStart();
                    en = s + int(e->selectedText().size());
                } else {
                    s = en = e->cursorPosition();
                }
            }
            // Either pointer may be null. The packed result below keeps just 16 bits of each
            // position, so in long texts the pointers are the way to get them whole.
            if (auto* ps = reinterpret_cast<DWORD*>(Message.WParam)) *ps = DWORD(s);
            if (auto* pe = reinterpret_cast<DWORD*>(Message.LParam)) *pe = DWORD(en);
            Message.Result = LRESULT(MakeLParam(Word(s), Word(en)));
            return;
        }
        case EM_SETSEL: {
            if (!e) return;
            const int len = int(e->text().size());
            // A start of -1 survives the cast and means deselect; a value beyond INT32_MAX is
            // pinned there instead of wrapping to a negative number, and is clamped to the text
            // length below.
            int s = int(std::intptr_t(Message.WParam) > INT32_MAX ? INT32_MAX : std::int32_t(Message.WParam));
            int en = int(std::int32_t(Message.LParam));
            if (s == -1) {
                e->deselect();
                return;
            }
            if (en == -1) en = len;
            s = std::clamp(s, 0, len);
            en = std::clamp(en, 0, len);
            // The end may lie before the start: 5 and 2 give setSelection(5, -3), which leaves the
            // caret at 2.
            if (s == en) e->setCursorPosition(s);
            else e->setSelection(s, en - s);
            return;
        }
        case EM_REPLACESEL:
            if (auto* t = reinterpret_cast<const String*>(Message.LParam); t && e) {
                QString s = *t;
                UserEdit([&](QLineEdit* l) { l->insert(s); });
            }
            return;
        case EM_LIMITTEXT:
            FMaxLength = int(Message.WParam);
            return;
        // A limit of 0 or less means no limit and is reported as a very large number.
        case EM_GETLIMITTEXT: Message.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE; return;
        case EM_SETREADONLY:
            FReadOnly = Message.WParam != 0;
            // The bit has to follow the field, because the key, paste, cut and undo handling tests
            // FStyle.
            if (FReadOnly) FStyle |= ES_READONLY;
            else FStyle &= ~ES_READONLY;
            if (e) e->setReadOnly(FReadOnly);
            Message.Result = 1;
            return;
        case EM_SETPASSWORDCHAR:
            FPasswordChar = WideChar(ushort(Message.WParam));
            if (FPasswordChar.isNull()) FStyle &= ~ES_PASSWORD;
            else FStyle |= ES_PASSWORD;
            if (e) {
                // The widget is set up anew from the changed style without recreating the window,
                // so its text stays.
                TCreateParams p;
                CreateParams(p);
                ApplyCreateParams(p);
            }
            return;
        case EM_GETMODIFY: Message.Result = FModified; return;
        case EM_SETMODIFY: FModified = Message.WParam != 0; return;
        case EM_SETRECT:
        case EM_SETRECTNP:
            if (auto* r = reinterpret_cast<const TRect*>(Message.LParam); r && e) {
                TRect c = ClientRect();
                // The rectangle becomes margins: left and top are taken as they are, right and
                // bottom are counted from the far edges. In a client area 121 wide a right side of
                // 118 gives a margin of 3. EM_GETRECT turns this round.
                e->setTextMargins(r->Left, r->Top, std::max(0, c.Right - r->Right), std::max(0, c.Bottom - r->Bottom));
            }
            return;
        case EM_GETRECT:
            if (auto* r = reinterpret_cast<TRect*>(Message.LParam); r && e) {
                QMargins m = e->textMargins();
                TRect c = ClientRect();
                *r = TRect(m.left(), m.top(), c.Right - m.right(), c.Bottom - m.bottom());
            }
            return;
        case EM_SCROLLCARET: return;
        case EM_CHARFROMPOS:
            if (e) {
                // The halves are read as signed numbers, so a point left of or above the edit
                // stays negative. FNonClient shifts it from the client area to the widget.
                int x = std::int16_t(Message.LParamLo()), y = std::int16_t(Message.LParamHi());
                Message.Result = e->cursorPositionAt(QPoint(x + FNonClient.Left, y + FNonClient.Top));
            }
            return;
        case EM_POSFROMCHAR:
            if (e) {
                int i = int(Message.WParam);
                // The place comes from the width of the text before the character; an index past
                // the end gives the place after the last one.
                int x = e->fontMetrics().horizontalAdvance(e->text().left(i)) + e->textMargins().left() + 1;
                Message.Result = MakeLParam(Word(x), 1);
            }
            return;
        case EM_GETLINECOUNT: Message.Result = 1; return;
        case EM_LINEINDEX: Message.Result = 0; return;
        case EM_LINELENGTH: Message.Result = e ? e->text().size() : 0; return;
        default:
            TWinControl::DefaultHandler(Message);
            return;
    }
}

// Parent serves as both owner and parent. The caller gives just the position, as the size comes
// from the caption.
TLabel* NewLabel(TWinControl* Parent, int Left, int Top, const String& Caption, bool Bold) {
    auto* l = new TLabel(Parent);
    // Measured once, with its parent's font, its caption and its style all
    // set: each of them would measure the text anew.
    l->SetAutoSize(false);
    l->SetParent(Parent);
    l->SetLeft(Left);
    l->SetTop(Top);
    l->SetCaption(Caption);
    if (Bold) l->Font()->SetStyle(TFontStyles{fsBold});
    l->SetAutoSize(true);
    return l;
}
