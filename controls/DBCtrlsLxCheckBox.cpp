// The data-aware check box: three states mapped to a field through two
// lists of accepted texts (or a Boolean field), its keys and mouse, and its
// own painting of box and caption.

#include "controls/DBCtrlsLx.h"

#include "platform/core/Filer.h"

#include "platform/gfx/Gdi.h"

// Maps a field or an unbound value to a three-state check box and back. Data changes come in
// through the link's OnDataChange handler, where StateFromField chooses the state and ApplyState
// stores it in FState, which normal painting reads. User input goes through Toggle, which first
// needs the link to allow editing and leaves the write to UpdateData, called later by the link;
// SetState is the route for code and posts at once. FClicksDisabled and FDataPosting keep focus
// changes and event handlers from setting off a second click or a nested post.
bool ValueInListLx(const String& List, const String& Text) {
    // Empty text counts as listed when the list is empty or ends in a semicolon: "Yes;" accepts
    // "Yes" and empty, while "Yes" does not accept empty. The loop alone would miss this, since it
    // stops once pos has passed the last separator.
    if (Text.isEmpty() && (List.isEmpty() || List.endsWith(QChar(';')))) return true;
    int pos = 1;
    // ExtractFieldName moves pos, which is 1-based, past the item and its separator: in "Y;Yes"
    // the items start at 1 and 3.
    while (pos <= Length(List)) {
        if (AnsiCompareText(ExtractFieldName(List, pos), Text) == 0) return true;
    }
    return false;
}

// Every item of a list is accepted on reading, but the first is the one written: with "Y;Yes;1" a
// record holding "1" shows as matched, and posting that state stores "Y".
static String FirstItem(const String& List) {
    int pos = 1;
    return ExtractFieldName(List, pos);
}

TCustomDBCheckBoxLx::TCustomDBCheckBoxLx(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
    FTabStop = true;
    // The window is our own: a press and its release make the click.
    FControlStyle = {csSetCaption, csClickEvents, csCaptureMouse, csReplicatable};
    // StateFromField and DefineProperties compare against these same two literals, to recognise a
    // plain Boolean mapping and to leave defaults out of the stream. Change them together.
    FValueCheck = "True";
    FValueUncheck = "False";
    FDataLink = new TFieldDataLinkLx();
    FDataLink->SetControl(this);
    // A Boolean here makes an unbound box start unchecked; a value of another type would read as
    // grayed.
    FDataLink->DataIndependentValue = Variant(false);
    FDataLink->OnDataChange = [this](TObject*) {
        ApplyState(StateFromField());
        // ApplyState marks the control modified whoever calls it. A state that came from the data
        // is no user change, so the flag is cleared after the call, not before.
        FModified = false;
    };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
}

TCustomDBCheckBoxLx::~TCustomDBCheckBoxLx() {
    // Both handlers capture this, so they are detached before the link is deleted and cannot call
    // into a control that is being destroyed.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    delete FDataLink;
    FDataLink = nullptr;
}

TCanvas* TCustomDBCheckBoxLx::Canvas() { return FCanvas; }
bool TCustomDBCheckBoxLx::IsDataIndependent() { return FDataLink->DataIndepended(); }

// ---------------------------------------------------------------- value

TCheckBoxState TCustomDBCheckBoxLx::StateFromField() {
    if (IsDataIndependent()) {
        const Variant& v = FDataLink->DataIndependentValue;
        // Null, which PostStateToField stores for the grayed state, is not Boolean and so reads
        // back as grayed.
        if (VarType(v) == varBoolean) return v.AsBoolean() ? cbChecked : cbUnchecked;
        return cbGrayed;
    }
    TField* f = Field();
    if (!f) return cbUnchecked;
    // The Boolean value is used directly only while both lists hold their defaults. With other
    // lists even a Boolean field is judged by its text, so that the custom texts count.
    if (f->DataType() == ftBoolean && FValueCheck == "True" && FValueUncheck == "False") {
        if (f->IsNull()) return cbGrayed;
        return f->AsBoolean() ? cbChecked : cbUnchecked;
    }
    const String t = f->Text();
    // The checked list is asked first, so a text found in both lists reads as checked. A text in
    // neither, such as "Maybe" against "True" and "False", reads as grayed.
    if (ValueInListLx(FValueCheck, t)) return cbChecked;
    if (ValueInListLx(FValueUncheck, t)) return cbUnchecked;
    return cbGrayed;
}

// Stores a new state and announces it. Setting the current state again does nothing: no click
// event, no repaint and no modified flag.
void TCustomDBCheckBoxLx::ApplyState(TCheckBoxState AState) {
    if (FState == AState) return;
    FState = AState;
    if (HandleAllocated()) Perform(BM_SETCHECK, WPARAM(AState));
    // The call is qualified on purpose: this class's own Click calls Toggle, which would come back
    // here and change the state again.
    if (!FClicksDisabled) TButtonControl::Click();
    Invalidate();
    FModified = true;
}

void TCustomDBCheckBoxLx::PostStateToField() {
    if (IsDataIndependent()) {
        FDataLink->SetValue(FState == cbGrayed ? Variant::Null() : Variant(FState == cbChecked));
        return;
    }
    TField* f = Field();
    if (!f) return;
    // Grayed is stored as null whatever the field type. For the other two states a Boolean field
    // takes the value itself and other fields take the first text of the matching list.
    if (FState == cbGrayed) f->Clear();
    else if (f->DataType() == ftBoolean) f->SetAsBoolean(Checked());
    else f->SetText(FirstItem(FState == cbChecked ? FValueCheck : FValueUncheck));
}

// With FAllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it the box swaps
// between unchecked and checked, and a grayed state that came from the data can be left but not
// entered again. If the link refuses to edit, the state stays as it is.
void TCustomDBCheckBoxLx::Toggle() {
    if (!FDataLink->Edit()) return;
    switch (FState) {
        case cbUnchecked: ApplyState(FAllowGrayed ? cbGrayed : cbChecked); break;
        case cbChecked: ApplyState(cbUnchecked); break;
        case cbGrayed: ApplyState(cbChecked); break;
    }
    // The field is not written here: the link is told of the change and posts it later through
    // UpdateData.
    FDataLink->MarkModified();
    Invalidate();
}

// Lets the event handler write the value itself by setting handled; otherwise the state is posted
// in the usual way.
void TCustomDBCheckBoxLx::UpdateData() {
    bool handled = false;
    if (OnUpdateData) {
        // While this is set, a handler that assigns the state changes FState alone. Without it
        // SetState would call UpdateData again and the handler would run inside itself. It is
        // cleared on an exception too, or later assignments would no longer be posted.
        FDataPosting = true;
        try {
            OnUpdateData(this, handled);
        } catch (...) {
            FDataPosting = false;
            throw;
        }
        FDataPosting = false;
    }
    if (!handled) PostStateToField();
}

void TCustomDBCheckBoxLx::SetState(TCheckBoxState Value) {
    // At design time a bound box shows what the data says, so an assigned state is ignored.
    if (ComponentState().Contains(csDesigning) && !IsDataIndependent()) return;
    if (!IsDataIndependent() && DataSource() && DataSource()->DataSet()) DataSource()->DataSet()->Edit();
    ApplyState(Value);
    if (FDataPosting) return;
    try {
        UpdateData();
    } catch (...) {
        // The new state is already showing when posting fails, so the link is reset before the
        // error goes on to the caller.
        FDataLink->Reset();
        throw;
    }
}

// The state depends on the accepted texts, so after a change the link is reset to have it worked
// out again from the new list.
void TCustomDBCheckBoxLx::SetValueChecked(const String& Value) {
    FValueCheck = Value;
    FDataLink->Reset();
}

void TCustomDBCheckBoxLx::SetValueUnchecked(const String& Value) {
    FValueUncheck = Value;
    FDataLink->Reset();
}

void TCustomDBCheckBoxLx::SetDataSource(TDataSource* Value) {
    // A data source fixed on the link is not replaced by one read from the stream during loading.
    if (!(FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))) FDataLink->SetDataSource(Value);
    // Asks to be told when the source is destroyed; Notification then drops the reference, which
    // would otherwise dangle.
    if (Value) Value->FreeNotification(this);
}

void TCustomDBCheckBoxLx::SetAlignment(TAlignment Value) {
    // Two sides exist, so any value other than taLeftJustify, taCenter included, is kept as
    // taRightJustify.
    FAlignment = Value == taLeftJustify ? taLeftJustify : taRightJustify;
    if (HandleAllocated()) RecreateWnd();
    Invalidate();
}

void TCustomDBCheckBoxLx::SetAlwaysShowBorder(bool Value) {
    FAlwaysShowBorder = Value;
    Invalidate();
}

void TCustomDBCheckBoxLx::SetFlat(bool Value) {
    FFlat = Value;
    if (HandleAllocated()) RecreateWnd();
    Invalidate();
}

void TCustomDBCheckBoxLx::Notification(TComponent* AComponent, TOperation Operation) {
    TButtonControl::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

// The click event is not raised here but in ApplyState, so it comes with a real change of state
// and not when Toggle is refused.
void TCustomDBCheckBoxLx::Click() {
    Toggle();
    Changed();
}

// ---------------------------------------------------------------- painting

void TCustomDBCheckBoxLx::PaintWindow(HDC DC) {
    // FCanvas is valid only during this call, and the painting methods below draw on it. It is
    // cleared on an exception as well, so that Canvas() cannot return a finished paint's canvas.
    FCanvas = DC;
    try {
        PaintCheckBox();
    } catch (...) {
        FCanvas = nullptr;
        throw;
    }
    FCanvas = nullptr;
}

void TCustomDBCheckBoxLx::PaintCheckBox() {
    // A paint copy draws another record's row, so the state is read from the field; FState belongs
    // to the control's own current value. Focus, press and hover do not apply to such a copy.
    if (FControlState.Contains(csPaintCopy)) {
        PaintState(StateFromField(), false, false, false);
        return;
    }
    // A mouse press dragged off the control looks released, while a held Space looks pressed
    // wherever the pointer is.
    const bool pressed = (FMouseAboveControl && FControlState.Contains(csClicked)) || FToggleKeyDown;
    PaintState(FState, Focused(), pressed, FMouseAboveControl);
}

void TCustomDBCheckBoxLx::PaintState(TCheckBoxState AState, bool Focused, bool Pressed, bool Hot) {
    const TRect client = ClientRect();
    // The caption is on the left for taLeftJustify, or, read right to left,
    // for taRightJustify.
    const bool rtlReading = UseRightToLeftReading();
    const bool captionLeft = rtlReading ? FAlignment == taRightJustify : FAlignment == taLeftJustify;
    // CheckBoxRect takes the side of the box, the opposite of the caption's. The caption keeps 5
    // pixels clear: a box from 84 to 97 leaves it 0 to 79.
    const TRect box = CheckBoxRect(client, captionLeft ? taRightJustify : taLeftJustify, tlCenter);
    const TRect caption = captionLeft ? TRect(0, 0, box.Left - 5, client.Bottom)
                                      : TRect(box.Right + 5, 0, client.Right, client.Bottom);
    PaintCaption(caption, Focused);
    PaintBox(box, AState, Pressed, Hot, Focused);
}

void TCustomDBCheckBoxLx::PaintBox(const TRect& Rect, TCheckBoxState AState, bool Pressed, bool Hot, bool Focused) {
    // The permanent border is drawn only without themes; with them the box becomes active through
    // hover or focus.
    const bool active = Hot || Focused || (FAlwaysShowBorder && !AreThemesActive());
    PaintEditButton(FCanvas, Rect, Color(), AState, Enabled() || ComponentState().Contains(csDesigning), active, FFlat,
                    Pressed ? 1 : 0, bcsCheckboxLx);
}

void TCustomDBCheckBoxLx::PaintCaption(const TRect& Rect, bool Focused) {
    TCanvas* c = FCanvas;
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsClear);
    const String caption = Caption();
    TRect calc(0, 0, 0, 0);
    // DT_CALCRECT draws nothing and fills calc with the size of the text, from which the position
    // is worked out.
    DrawText(c->Handle(), caption, calc, DT_CALCRECT | DT_SINGLELINE);
    // Centres the text vertically: height 17 and text height 13 give a top of 8 - 6 = 2 and a
    // bottom of 15.
    TRect r(Rect.Left, Height() / 2 - calc.Height() / 2, Rect.Left + calc.Width(), 0);
    r.Bottom = r.Top + calc.Height();
    // Read right to left with the caption on the left, the text moves to end at Rect.Right, next
    // to the box.
    if (UseRightToLeftReading() && FAlignment == taRightJustify) r.Offset(Rect.Right - r.Right, 0);
    if (Enabled() || ComponentState().Contains(csDesigning)) {
        DrawText(c->Handle(), caption, r, DT_SINGLELINE);
    } else {
        // Disabled text is a light copy one pixel down and right with the gray text over it. The
        // order matters, as the second drawing covers the first.
        TRect shadow = r;
        shadow.Offset(1, 1);
        c->Font()->SetColor(clHighlightText);
        DrawText(c->Handle(), caption, shadow, DT_SINGLELINE);
        c->Font()->SetColor(clGrayText);
        DrawText(c->Handle(), caption, r, DT_SINGLELINE);
    }
    c->Brush()->SetStyle(bsSolid);
    // The focus frame leaves one pixel around the text and two below, cut to the control: text
    // from 2 to 15 in a height of 17 gives 1 to 17.
    r = TRect(std::max(r.Left - 1, 0), std::max(r.Top - 1, 0), std::min(r.Right + 1, Width()),
              std::min(r.Bottom + 2, Height()));
    if (Focused) c->DrawFocusRect(r);
}

// ---------------------------------------------------------------- keys, mouse, messages

void TCustomDBCheckBoxLx::KeyDown(Word& Key, TShiftState Shift) {
    TButtonControl::KeyDown(Key, Shift);
    // Key repeat sends further key downs while Space is held; the flag lets the first one through.
    // The state changes on release, in KeyUp.
    if (Key == VK_SPACE && !FToggleKeyDown) {
        FToggleKeyDown = true;
        Invalidate();
    }
}

void TCustomDBCheckBoxLx::KeyUp(Word& Key, TShiftState Shift) {
    TButtonControl::KeyUp(Key, Shift);
    // A release counts only if the press was seen here, so a Space pressed in another control and
    // released in this one does not toggle.
    if (Key == VK_SPACE && FToggleKeyDown) {
        FToggleKeyDown = false;
        Toggle();
    }
}

void TCustomDBCheckBoxLx::KeyPress(WideChar& Key) {
    TButtonControl::KeyPress(Key);
    switch (Key.unicode()) {
        // Backspace and Space put the link into edit mode without changing the state; Esc (27)
        // resets the link.
        case 8:
        case 32: FDataLink->Edit(); break;
        case 27: FDataLink->Reset(); break;
        default: break;
    }
}

void TCustomDBCheckBoxLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TButtonControl::MouseDown(Button, Shift, X, Y);
    // The pressed look depends on csClicked, so the press and its release each need a repaint.
    Invalidate();
}

void TCustomDBCheckBoxLx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TButtonControl::MouseUp(Button, Shift, X, Y);
    Invalidate();
}

void TCustomDBCheckBoxLx::CreateWnd() {
    TButtonControl::CreateWnd();
    Perform(BM_SETCHECK, WPARAM(FState));
}

void TCustomDBCheckBoxLx::WndProc(TMessage& Message) {
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && !Focused() &&
        !ComponentState().Contains(csDesigning) && CanFocus()) {
        // Focus is taken before the press is handled. Clicks raised while it moves are silenced,
        // or one press could change the state twice.
        FClicksDisabled = true;
        try {
            SetFocus();
        } catch (...) {
            FClicksDisabled = false;
            throw;
        }
        FClicksDisabled = false;
        // If focus was refused, for example because the control being left rejected its value, the
        // press is dropped and the box is not toggled.
        if (!Focused()) return;
    }
    if (Message.Msg == CN_COMMAND && FClicksDisabled) return;
    TButtonControl::WndProc(Message);
}

void TCustomDBCheckBoxLx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        // The receiver gets the link itself, which this control still owns and deletes.
        case CM_GETDATALINK: Message.Result = reinterpret_cast<LRESULT>(FDataLink); return;
        case CN_COMMAND:
            if (static_cast<TWMCommand&>(Message).NotifyCode() == BN_CLICKED) Toggle();
            return;
        case BM_SETCHECK: return;  // the state is ours; the window only repaints
        default: TButtonControl::Dispatch(Message); return;
    }
}

void TCustomDBCheckBoxLx::WMSetFocus(TWMSetFocus& Message) {
    TButtonControl::WMSetFocus(Message);
    Invalidate();
}

void TCustomDBCheckBoxLx::WMKillFocus(TWMKillFocus& Message) {
    TButtonControl::WMKillFocus(Message);
    // The release of Space will go to another window, so the press is forgotten; otherwise the box
    // would stay drawn as pressed.
    FToggleKeyDown = false;
    Invalidate();
}

void TCustomDBCheckBoxLx::WMSize(TWMSize& Message) {
    TButtonControl::WMSize(Message);
    Invalidate();
}

void TCustomDBCheckBoxLx::WMCancelMode(TMessage& Message) {
    TButtonControl::WMCancelMode(Message);
    if (FControlStyle.Contains(csCaptureMouse)) {
        SetMouseCapture(false);
        // The made-up release ends the press for the base class. LPARAM(-1) is the point (-1, -1),
        // outside the client area.
        if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, LPARAM(-1));
    }
    // No click follows a cancelled press.
    FControlState.Exclude(csClicked);
}

void TCustomDBCheckBoxLx::CMEnabledChanged(TMessage& Message) {
    TButtonControl::CMEnabledChanged(Message);
    Invalidate();
}

void TCustomDBCheckBoxLx::CMTextChanged(TMessage& Message) {
    TButtonControl::CMTextChanged(Message);
    Invalidate();
}

void TCustomDBCheckBoxLx::CMMouseEnter(TMessage& Message) {
    TButtonControl::CMMouseEnter(Message);
    FMouseAboveControl = true;
    Invalidate();
}

void TCustomDBCheckBoxLx::CMMouseLeave(TMessage& Message) {
    TButtonControl::CMMouseLeave(Message);
    FMouseAboveControl = false;
    Invalidate();
}

void TCustomDBCheckBoxLx::CMDialogChar(TWMKey& Message) {
    if (AccelTakesFocus(Message)) Toggle();
    // An accelerator that already has a result is not passed on, so it is not handled twice.
    if (Message.Result == 0) TButtonControl::CMDialogChar(Message);
}

void TCustomDBCheckBoxLx::CMExit(TMessage& Message) {
    try {
        // Pending changes are posted before the focus leaves. If that fails, focus returns here
        // and the error goes on, so the base class never sees the exit.
        FDataLink->UpdateRecord();
    } catch (...) {
        if (CanFocus()) SetFocus();
        throw;
    }
    TButtonControl::CMExit(Message);
}

void TCustomDBCheckBoxLx::CMWantSpecialKey(TWMKey& Message) {
    TButtonControl::CMWantSpecialKey(Message);
    // Esc is claimed only while there is a change to undo, and then reaches KeyPress. Otherwise it
    // stays free for the dialog, for instance to cancel it.
    if (Message.CharCode() == VK_ESCAPE && FModified) Message.Result = 1;
}

// ---------------------------------------------------------------- actions

bool TCustomDBCheckBoxLx::ExecuteAction(TBasicAction* Action) {
    // The link is asked only if the base class did not handle the action.
    return TButtonControl::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

bool TCustomDBCheckBoxLx::UpdateAction(TBasicAction* Action) {
    return TButtonControl::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

// ---------------------------------------------------------------- streaming

void TCustomDBCheckBoxLx::DefineProperties(TFiler* Filer) {
    TButtonControl::DefineProperties(Filer);
    Filer->DefineProperty("Caption", [this](TReader* R) { SetCaption(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(Caption()); }, !Caption().isEmpty());
    Filer->DefineProperty("ValueChecked", [this](TReader* R) { SetValueChecked(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(FValueCheck); }, FValueCheck != QLatin1String("True"));
    Filer->DefineProperty("ValueUnchecked", [this](TReader* R) { SetValueUnchecked(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(FValueUncheck); },
                          FValueUncheck != QLatin1String("False"));
    // The state is streamed only without a field, because a bound box takes it from the record.
    // Unchecked is the default and is not written.
    Filer->DefineProperty("State",
                          [this](TReader* R) {
                              const auto v = R->ReadInteger();
                              // A number outside the three states is skipped, so a damaged stream
                              // leaves the state as it was.
                              if (v >= cbUnchecked && v <= cbGrayed) SetState(TCheckBoxState(v));
                          },
                          [this](TWriter* W) { W->WriteInteger(FState); },
                          FDataLink->DataIndepended() && FState != cbUnchecked);
}

// Gives taLeftJustify in one case, right-to-left reading with FAlignment taRightJustify, and
// taRightJustify in the other combinations.
TAlignment TCustomDBCheckBoxLx::GetControlsAlignment() const {
    return UseRightToLeftReading() && FAlignment == taRightJustify ? taLeftJustify : taRightJustify;
}
