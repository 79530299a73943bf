// The data-aware edit: its owned parts, properties, the flow of the value
// between field (or its own store) and text, keys and focus.

#include "controls/DBCtrlsLx.h"

#include "platform/core/Filer.h"

#include "platform/gfx/Gdi.h"
#include "platform/ui/Focus.h"

namespace {

// A null field answers false, so callers can pass the result of Field() or FindField straight in.
bool IsStringField(const TField* F) {
    return F && (F->DataType() == ftString || F->DataType() == ftWideString);
}

// Memo fields are told apart because the edit shows their AsString, both with and without focus,
// where other fields give Text or DisplayText. Null answers false here too.
bool IsMemoField(const TField* F) {
    return F && (F->DataType() == ftMemo || F->DataType() == ftWideMemo);
}

}  // namespace

// ---------------------------------------------------------------- life

TCustomDBEditLx::TCustomDBEditLx(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csReplicatable);
    FDataLink = NewDataLink();
    WireDataLink();
    FEditButton = NewEditButton();
    FEditButtons = NewEditButtons();
    WireEditButtons();
    FEditImage = NewEditImage();
    FMRUList = new TMRUListLx(this);
    FMRUList->OnSetDropDown = [this](TObject* Sender) { MRUListDropDown(Sender); };
    FMRUList->OnSetCloseUp = [this](TObject* Sender, bool Accept) { MRUListCloseUp(Sender, Accept); };
    FEmptyDataInfo = new TControlEmptyDataInfoLx(this);
    // Both updates come last: the read-only state is worked out from FDataLink, so the link must
    // already exist.
    UpdateEditingAllowed();
    UpdateImageIndex();
}

// Kept apart from the constructor because RenewFactoryParts replaces the link and has to bind the
// same four callbacks to the new one. OnDataChange brings the value in from the field;
// OnUpdateData sends it back out.
void TCustomDBEditLx::WireDataLink() {
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject*) {
        DataLinkDataChanged();
        UpdateEditButtonControlsState();
    };
    FDataLink->OnEditingChange = [this](TObject*) { HandleEditingChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    FDataLink->OnActiveChange = [this](TObject*) { DataLinkActiveChanged(); };
}

// Must run again whenever FEditButton or FEditButtons is replaced, since the handlers sit on those
// objects and go away with them.
void TCustomDBEditLx::WireEditButtons() {
    FEditButton->OnChanged = [this](TObject* Sender) { EditButtonChanged(Sender); };
    FEditButtons->OnChanged = [this](TObject* Sender) { EditButtonChanged(Sender); };
}

// A constructor reaches only this class's factories; a descendant that
// overrides them calls this at the end of its own constructor, before
// anything is bound or laid out.
void TCustomDBEditLx::RenewFactoryParts() {
    // The handlers are cleared before the delete so that nothing the old link does while it goes
    // down can call into a control whose parts are being exchanged.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnActiveChange = nullptr;
    delete FDataLink;
    // Nothing is copied from the old link: a data source or field name set before this point is
    // lost, so the call has to precede any binding.
    FDataLink = NewDataLink();
    WireDataLink();
    delete FEditButton;
    delete FEditButtons;
    FEditButton = NewEditButton();
    FEditButtons = NewEditButtons();
    WireEditButtons();
    delete FEditImage;
    FEditImage = NewEditImage();
    UpdateEditingAllowed();
    // Without a window there is nothing to lay out yet; CreateWnd does the layout when the handle
    // is made.
    if (HandleAllocated()) EditButtonChanged(this);
}

TCustomDBEditLx::~TCustomDBEditLx() {
    // The owned controls outlive this body; nothing they still do may reach
    // the parts freed here.
    for (auto& rec : FEditButtonControlList) {
        rec.EditButtonControl->OnDown = nullptr;
        rec.EditButtonControl->OnClick = nullptr;
        rec.EditButtonControl->OnMouseMove = nullptr;
        rec.EditButtonControl->OnMouseUp = nullptr;
        rec.EditButtonControl->SetEditButtonImages(nullptr);
    }
    if (FMRUListControl) FMRUListControl->OnMouseUp = nullptr;
    // A link that is being deleted may still report changes, and those handlers would use the
    // buttons and lists freed below.
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnActiveChange = nullptr;
    delete FEditImage;
    // Each pointer is nulled right after its delete because Notification tests these members
    // before use; a removal notice arriving between two steps then finds null, not a freed part.
    FEditImage = nullptr;
    delete FEditButton;
    FEditButton = nullptr;
    delete FEditButtons;
    FEditButtons = nullptr;
    delete FDataLink;
    FDataLink = nullptr;
    FCanvas.reset();
    FMRUList->OnSetDropDown = nullptr;
    FMRUList->OnSetCloseUp = nullptr;
    delete FMRUList;
    FMRUList = nullptr;
    delete FEmptyDataInfo;
    FEmptyDataInfo = nullptr;
}

// ---------------------------------------------------------------- factories and base answers

bool TCustomDBEditLx::IsEnabledAndLinked() { return Enabled() && FDataLink && FDataLink->Active(); }
TFieldDataLinkLx* TCustomDBEditLx::NewDataLink() { return new TFieldDataLinkLx(); }
TEditButtonLx* TCustomDBEditLx::NewEditButton() { return new TEditButtonLx(static_cast<TWinControl*>(this)); }

TEditButtonControlLx* TCustomDBEditLx::NewEditButtonControl() {
    return NewEditButtonControlOf(this);
}

TEditButtonsLx* TCustomDBEditLx::NewEditButtons() {
    return new TEditButtonsLx(this, [](TCollection* c) -> TCollectionItem* { return new TVisibleEditButtonLx(c); });
}

TEditImageLx* TCustomDBEditLx::NewEditImage() { return new TEditImageLx(this); }
bool TCustomDBEditLx::IsDataIndependent() { return FDataLink->DataIndepended(); }

// An unbound edit, or one whose field is not there, falls back to left alignment.
TAlignment TCustomDBEditLx::AlignmentFromField() const {
    TField* f = Field();
    return f ? f->Alignment() : taLeftJustify;
}

String TCustomDBEditLx::EditMaskFromField() {
    TField* f = Field();
    return f ? f->EditMask() : String();
}

int TCustomDBEditLx::GetCurrentImageIndex() { return -1; }
String TCustomDBEditLx::DataField() const { return FDataLink->FieldName(); }
TDataSource* TCustomDBEditLx::DataSource() const { return FDataLink->DataSource(); }

// Picks the text to paint from three sources: the component name in the designer while the link is
// inactive, the field itself for a painted copy, and otherwise the text of the edit.
String TCustomDBEditLx::DisplayTextForPaintCopy() {
    if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) return Name();
    // A replica is painted for a record other than the one the window text belongs to, so the text
    // has to come from the field.
    if (FControlState.Contains(csPaintCopy) && Field()) {
        String s = Field()->DisplayText();
        // Text taken straight from the field has not passed through the edit, so its CharCase
        // conversion is repeated by hand.
        if (CharCase() == ecUpperCase) s = s.toUpper();
        else if (CharCase() == ecLowerCase) s = s.toLower();
        return s;
    }
    return EditText();
}

Variant TCustomDBEditLx::GetValueFromText() { return Variant(Text()); }

// With no field there is nothing to judge the character by, so it is accepted.
bool TCustomDBEditLx::IsValidInputChar(WideChar Key) {
    TField* f = Field();
    return !f || f->IsValidChar(Key);
}

void TCustomDBEditLx::DataLinkActiveChanged() {
    SyncMaxLengthWithField();
    UpdateEditButtonControlsState();
}

void TCustomDBEditLx::AdjustHeightToFont() {
    // Controls here are always of the new style: the allowance depends on
    // the borders only, not on the system font.
    TTextMetric own;
    // The font is measured on a private bitmap canvas, so the height can be worked out without a
    // window handle.
    GetTextMetrics(MeasureCanvas()->Handle(), own);
    const int border = GetSystemMetrics(SM_CYBORDER);
    int allowance;
    // With a border of 1 pixel the allowance is 8 for Ctl3D and not flat, 4 for flat without
    // Ctl3D, and 6 for the other two combinations.
    if (Ctl3D() && !FFlat) allowance = border * 8;
    else if (!Ctl3D() && FFlat) allowance = border * 4;
    else allowance = border * 6;
    int h = own.tmHeight;
    // The image can only raise the height. With a text height of 16, an image height of 20 and an
    // allowance of 8 the edit becomes 28 high; an image of 12 leaves it at 24.
    if (FEditImage->Images() && FEditImage->UseImageHeight() && FEditImage->Images()->Height() > h)
        h = FEditImage->Images()->Height();
    SetHeight(allowance + h);
}

TCanvas* TCustomDBEditLx::MeasureCanvas() {
    // The 1 by 1 bitmap is made on first use and kept. The font is assigned on every call, so a
    // changed Font is measured correctly.
    if (!FCanvas) FCanvas = std::make_unique<TBitmap>(1, 1);
    TCanvas* c = FCanvas->Canvas();
    c->Font()->Assign(Font());
    return c;
}

void TCustomDBEditLx::HandleEditingChange() { UpdateEditingAllowed(); }
// Goes directly to TControl::SetText and so changes only what is shown. The SetText of this class
// would also put the data set into edit state and post the value; loading code must therefore use
// this one.
void TCustomDBEditLx::ShowText(const String& AText) { TControl::SetText(AText); }
void TCustomDBEditLx::ShowValue(const Variant& AValue) { ShowText(SafeVarToStr(AValue)); }

void TCustomDBEditLx::PostTextToField() {
    // The own store keeps EditText, the text as displayed with the literals of the mask; a field
    // gets Text, from which the mask may leave them out.
    if (IsDataIndependent()) FDataLink->SetText(EditText());
    else FDataLink->SetText(Text());
}

// ---------------------------------------------------------------- loading and writing the value

void TCustomDBEditLx::DataLinkDataChanged() {
    TField* f = Field();
    if (f) {
        if (f->Alignment() != FAlignment) Invalidate();
        // A mask assigned by code or the form wins over the mask of the field. Calling the
        // inherited setter leaves evEditMaskLx unset, so the mask of a later field can still
        // replace this one.
        if (!FAssignedValues.Contains(evEditMaskLx) && EditMask() != f->EditMask())
            TCustomMaskEdit::SetEditMask(f->EditMask());
        // A MaxLength of 0 means no limit was given, so a string field of size 20 sets it to 20.
        // SyncMaxLengthWithField takes such a limit back before the field changes.
        if (!ComponentState().Contains(csDesigning) && IsStringField(f) && MaxLength() == 0) SetMaxLength(f->Size());
        // While the user is in a modifiable field the edit shows the raw Text, which can be typed
        // and parsed again, instead of the formatted DisplayText.
        if (FFocused && FDataLink->CanModify()) {
            ShowText(IsMemoField(f) ? f->AsString() : f->Text());
            UpdateEditingAllowed();
            // Loading is no user edit. Left set, the flag would make CMWantSpecialKey hold back
            // Escape for text nobody has changed.
            SetModified(false);
            return;
        }
        SetEditText(IsMemoField(f) ? f->AsString() : f->DisplayText());
    } else {
        // The field is gone, and with it the mask it supplied; an assigned mask stays.
        if (!FAssignedValues.Contains(evEditMaskLx) && !EditMask().isEmpty()) TCustomMaskEdit::SetEditMask(String());
        if (IsDataIndependent()) SetEditText(SafeVarToStr(FDataLink->DataIndependentValue));
        else SetEditText(String());
    }
    UpdateEditingAllowed();
    SetModified(false);
}

// A limit equal to the size of the field is taken as derived from it and reset to 0, so the next
// load can adopt the size of another field. With a field size of 20, a limit of 20 becomes 0 while
// a limit of 10 stays.
void TCustomDBEditLx::SyncMaxLengthWithField() {
    if (MaxLength() <= 0 || !DataSource() || !DataSource()->DataSet()) return;
    TField* f = DataSource()->DataSet()->FindField(DataField());
    if (IsStringField(f) && f->Size() == MaxLength()) SetMaxLength(0);
}

// Derives the read-only state of the window from FReadOnly, the link and the holder. FReadOnly
// keeps what the owner asked for and is not changed here, so this can be run again after any of
// them changes.
void TCustomDBEditLx::UpdateEditingAllowed() {
    bool readOnly = FReadOnly;
    if (!readOnly) {
        readOnly = !FDataLink->Editing();
        // With an OnUpdateData handler the text may be edited while the data set is in dsEdit,
        // even if the link itself is not editing, because the handler can store the value.
        if (readOnly && OnUpdateData && FDataLink->DataSet() && FDataLink->DataSet()->State() == dsEdit)
            readOnly = false;
        // The holder is asked only when editing is otherwise allowed: it can withdraw the
        // permission but not grant it.
        if (!readOnly && FInplaceMode && FIntfInplaceEditHolder)
            readOnly = !FIntfInplaceEditHolder->EditorCanModify(this);
    }
    TCustomEdit::SetReadOnly(readOnly);
}

void TCustomDBEditLx::UpdateData() {
    // An incomplete mask raises here, before the handler or the field has seen the value.
    if (FFocused) ValidateEdit();
    bool handled = false;
    if (OnUpdateData) {
        // While the flag is set, SetText, ApplyValue and Undo only change the shown text. Without
        // it a handler that adjusts the text would call UpdateData again and recurse.
        FDataPosting = true;
        try {
            OnUpdateData(this, handled);
        } catch (...) {
            FDataPosting = false;
            throw;
        }
        FDataPosting = false;
    }
    // A handler that sets handled has taken over the storing, so the text is not posted a second
    // time.
    if (!handled) PostTextToField();
    SetModified(false);
    // Reached only after the value was accepted; an exception from validation, handler or field
    // keeps a rejected text out of the list.
    if (FMRUList->AutoAdd() && FMRUList->Active() && Showing()) FMRUList->Add(Text());
}

// A write of the value by code goes straight on to the field (or the own
// store); a failure brings the stored value back before it propagates.
template <typename F>
static void WriteThrough(TCustomDBEditLx* Edit, TFieldDataLinkLx* Link, bool Posting, bool SkipPost, F&& Show) {
    // Edit state comes before the new text: if the data set refuses, the exception leaves the
    // shown text as it was.
    if (!Link->DataIndepended() && Edit->DataSource() && Edit->DataSource()->DataSet())
        Edit->DataSource()->DataSet()->Edit();
    Show();
    // Posting means the call comes from inside OnUpdateData, where the outer UpdateData finishes
    // the job. SkipPost leaves the text as a pending edit.
    if (Posting || SkipPost) return;
    try {
        Edit->UpdateData();
    } catch (...) {
        Link->Reset();
        throw;
    }
}

void TCustomDBEditLx::SetText(const String& Value) {
    // In the designer a bound edit ignores writes, so form design cannot alter records; a
    // data-independent edit still takes its value.
    if (ComponentState().Contains(csDesigning) && !IsDataIndependent()) return;
    WriteThrough(this, FDataLink, FDataPosting, false, [&] { ShowText(Value); });
}

void TCustomDBEditLx::ApplyValue(const Variant& AValue) {
    if (ComponentState().Contains(csDesigning) && !IsDataIndependent()) return;
    WriteThrough(this, FDataLink, FDataPosting, false, [&] { ShowValue(AValue); });
}

void TCustomDBEditLx::Undo() {
    if (ComponentState().Contains(csDesigning) && !IsDataIndependent()) return;
    // With focus the undone text stays pending like typed text and is posted on leaving; without
    // focus no exit will follow, so it is written at once.
    WriteThrough(this, FDataLink, FDataPosting, Focused(), [&] { TCustomEdit::Undo(); });
}

void TCustomDBEditLx::Clear() { SetText(String()); }

void TCustomDBEditLx::Reset() {
    FDataLink->Reset();
    SelectAll();
}

// An end of -1 means the end of the text and the huge start is clipped to it, so the caret lands
// after the last character with nothing selected.
void TCustomDBEditLx::Deselect() { Perform(EM_SETSEL, WPARAM(2147483647), LPARAM(-1)); }

// Gate for cut, paste and undo. It has a side effect: unless FReadOnly refuses first, it asks the
// link to enter edit state.
bool TCustomDBEditLx::EditCanModify() {
    if (FReadOnly) return false;
    return FDataLink->Edit();
}

void TCustomDBEditLx::Change() {
    // The link and the edit are marked before the inherited Change, so an OnChange handler already
    // sees the modified state.
    FDataLink->MarkModified();
    SetModified(true);
    UpdateImageIndex();
    TCustomMaskEdit::Change();
}

// ---------------------------------------------------------------- properties

TAlignment TCustomDBEditLx::Alignment() const {
    return FAssignedValues.Contains(evAlignmentLx) ? FAlignment : AlignmentFromField();
}

void TCustomDBEditLx::SetAlignment(TAlignment Value) {
    // Both tests are needed: assigning the value FAlignment already holds must still mark it as
    // assigned, or the alignment of the field would go on applying.
    if (FAssignedValues.Contains(evAlignmentLx) && FAlignment == Value) return;
    FAlignment = Value;
    FAssignedValues.Include(evAlignmentLx);
    // The alignment can end up in the window style, which CreateParams sets, so an existing window
    // is made anew.
    if (!ComponentState().Contains(csLoading) && HandleAllocated()) RecreateWnd();
    Invalidate();
}

void TCustomDBEditLx::SetAlwaysShowBorder(bool Value) {
    FAlwaysShowBorder = Value;
    UpdateBorderActive();
}

void TCustomDBEditLx::SetAutoSize(bool Value) {
    TCustomEdit::SetAutoSize(Value);
    UpdateAutoHeight();
}

void TCustomDBEditLx::SetEditMask(const String& Value) {
    if (FAssignedValues.Contains(evEditMaskLx) && EditMask() == Value) return;
    const bool loading = ComponentState().Contains(csLoading);
    // During loading the text may already have been read; it is saved because the new mask could
    // reformat or drop it, and then put back under that mask.
    const String kept = loading && IsDataIndependent() ? Text() : String();
    TCustomMaskEdit::SetEditMask(Value);
    FAssignedValues.Include(evEditMaskLx);
    if (loading && IsDataIndependent()) ShowText(kept);
    // The own store holds the masked text and must be rewritten after a mask change. A bound edit
    // loads its text from the field again instead.
    if (IsDataIndependent()) PostTextToField();
    else FDataLink->Reset();
}

void TCustomDBEditLx::SetFlat(bool Value) {
    FFlat = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomDBEditLx::SetImages(TCustomImageList* Value) {
    FEditImage->SetImages(Value);
    // Assigning a list also turns the image on, whatever Visible was before. CreateWnd still
    // reserves no room when the list is null.
    FEditImage->SetVisible(true);
}

void TCustomDBEditLx::SetPasswordChar(WideChar Value) {
    TCustomEdit::SetPasswordChar(Value);
    // CreateParams chooses between a single-line and a multi-line window by the password
    // character, so the change needs a new window.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomDBEditLx::SetReadOnly(bool Value) {
    FReadOnly = Value;
    HandleEditingChange();
}

void TCustomDBEditLx::SetShowHint(bool Value) {
    FShowHint = Value;
    UpdateShowHint();
}

void TCustomDBEditLx::SetTooltips(bool Value) {
    FTooltips = Value;
    UpdateShowHint();
}

void TCustomDBEditLx::SetWordWrap(bool Value) {
    FWordWrap = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomDBEditLx::SetOnGetImageIndex(const TGetImageIndexEventLx& Value) {
    FOnGetImageIndex = Value;
    UpdateImageIndex();
}

void TCustomDBEditLx::SetDataField(const String& Value) {
    // Has to run before the name changes, because it looks up the old field by DataField() to see
    // whether the limit came from it.
    if (!ComponentState().Contains(csDesigning)) SyncMaxLengthWithField();
    FDataLink->SetFieldName(Value);
    UpdateEditButtonControlsState();
    Invalidate();
}

void TCustomDBEditLx::SetDataSource(TDataSource* Value) {
    // A link with a fixed data source keeps it while the form loads; outside loading the new
    // source is accepted.
    if (!(FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))) FDataLink->SetDataSource(Value);
    // Asks to be told when the source is destroyed, so that Notification can let go of it.
    if (Value) Value->FreeNotification(this);
    DataLinkDataChanged();
    UpdateEditButtonControlsState();
    Invalidate();
}

void TCustomDBEditLx::SetFocusedState(bool AFocused) {
    if (FFocused == AFocused) return;
    // The flag changes before the reset, since the reload picks the text by it: a field could show
    // 1234.5 with focus and 1,234.50 without.
    FFocused = AFocused;
    if (FAssignedValues.Contains(evAlignmentLx) && !IsMasked()) Invalidate();
    FDataLink->Reset();
}

void TCustomDBEditLx::UpdateAutoHeight() {
    // Only an auto-sized edit with a single border gets its height from the font; otherwise the
    // fixed-height style is removed and the height can be set freely.
    if (AutoSize() && BorderStyle() == bsSingle) {
        FControlStyle.Include(csFixedHeight);
        AdjustHeightToFont();
    } else {
        FControlStyle.Exclude(csFixedHeight);
    }
}

// The inherited flag is the union of the two settings, so turning off tooltips keeps hints on if
// ShowHint asked for them, and the reverse.
void TCustomDBEditLx::UpdateShowHint() { TControl::SetShowHint(FTooltips || FShowHint); }

void TCustomDBEditLx::Loaded() {
    TCustomMaskEdit::Loaded();
    SyncMaxLengthWithField();
    if (ComponentState().Contains(csDesigning)) DataLinkDataChanged();
    UpdateBorderActive();
}

void TCustomDBEditLx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMaskEdit::Notification(AComponent, Operation);
    // DataSource() goes through FDataLink, which is null while the base class is being constructed
    // and once the destructor has freed it.
    if (Operation != opRemove || !FDataLink) return;
    if (AComponent == DataSource()) SetDataSource(nullptr);
    if (FEditImage && AComponent == FEditImage->Images()) FEditImage->SetImages(nullptr);
    if (FEditButton && AComponent == FEditButton->DropdownMenu()) FEditButton->SetDropdownMenu(nullptr);
    // Several buttons may share one menu, so the loop goes on after a match.
    if (FEditButtons)
        for (int i = 0; i < FEditButtons->Count(); ++i)
            if (AComponent == FEditButtons->GetEditButton(i)->DropdownMenu())
                FEditButtons->GetEditButton(i)->SetDropdownMenu(nullptr);
}

// ---------------------------------------------------------------- window

void TCustomDBEditLx::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL;
    // A password edit has to stay single-line, as Windows does not mask characters in a multi-line
    // edit.
    if (PasswordChar().isNull()) Params.Style |= ES_MULTILINE;
    const bool rtl = UseRightToLeftAlignment();
    // Without word wrap the style follows the reading direction only; Alignment() is consulted
    // just for wrapped text.
    DWORD align = rtl ? ES_RIGHT : ES_LEFT;
    if (FWordWrap) {
        switch (Alignment()) {
            case taLeftJustify: align = rtl ? ES_RIGHT : ES_LEFT; break;
            // Left and right swap under right-to-left layout: taRightJustify gives ES_LEFT there
            // and ES_RIGHT otherwise.
            case taRightJustify: align = rtl ? ES_LEFT : ES_RIGHT; break;
            case taCenter: align = ES_CENTER; break;
        }
    }
    Params.Style |= align;
}

void TCustomDBEditLx::CreateWnd() {
    TCustomMaskEdit::CreateWnd();
    UpdateAutoHeight();
    UpdateBorderActive();
    UpdateEditButtonControlsLayout();
    UpdateEditButtonControlsState();
    // The image takes its width plus 4 pixels, so a list of 16 pixel images gives 20. An explicit
    // Width greater than 0 comes before the width of the list.
    if (!FEditImage->Visible() || !FEditImage->Images()) FImageWidth = 0;
    else if (FEditImage->Width() > 0) FImageWidth = FEditImage->Width() + 4;
    else FImageWidth = FEditImage->Images()->Width() + 4;
    UpdateImageIndex();
    // Stays last, after the buttons are laid out and FImageWidth is known.
    ApplyTextAreaRect();
}

// ---------------------------------------------------------------- keys

void TCustomDBEditLx::KeyDown(Word& Key, TShiftState Shift) {
    // An in-place editor offers the key to its holder first; a Key set to 0 means it was consumed.
    if (FInplaceMode && FIntfInplaceEditHolder) {
        FIntfInplaceEditHolder->EditorKeyDown(this, Key, Shift);
        if (Key == 0) return;
    }
    TCustomMaskEdit::KeyDown(Key, Shift);
    if (Key == 0) return;
    int index = -1;
    if (TEditButtonLx* b = FindEditButtonByShortCut(ShortCut(Key, Shift), index)) {
        // The index is checked against the control list because a button can be defined before its
        // control has been made.
        if (b->Enabled() && index < int(FEditButtonControlList.size())) {
            TEditButtonControlLx* control = FEditButtonControlList[std::size_t(index)].EditButtonControl;
            bool autoRepeat = false;
            control->EditButtonDown(false, autoRepeat);
            control->Click();
        }
        // The shortcut is swallowed even when the button is disabled, so it does not fall through
        // to the text.
        Key = 0;
        return;
    }
    if (Key == 'A' && Shift == TShiftState{ssCtrl}) {
        SelectAll();
        return;
    }
    // Delete and Shift+Insert change the text without passing through KeyPress, so edit state is
    // requested here, before the key takes effect.
    const bool editKey = Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
                         (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
    if (editKey && !FReadOnly) FDataLink->Edit();
}

void TCustomDBEditLx::KeyPress(WideChar& Key) {
    if (FInplaceMode && FIntfInplaceEditHolder) {
        FIntfInplaceEditHolder->EditorKeyPress(this, Key);
        if (Key.unicode() == 0) return;
    }
    TCustomMaskEdit::KeyPress(Key);
    const ushort c = Key.unicode();
    if (c == 0) return;
    // Codes below 32 are control characters and are not checked against the field; Backspace, for
    // one, must always get through.
    if (c >= 32 && Field() && !IsDataIndependent() && !IsValidInputChar(Key)) {
        MessageBeep(0);
        Key = WideChar(0);
        return;
    }
    if (c == 27) {
        // Escape (27) brings back the stored value and is then used up.
        FDataLink->Reset();
        SelectAll();
        Key = WideChar(0);
        return;
    }
    // Backspace (8), Ctrl+V (22), Ctrl+X (24) and printable characters change the text and so need
    // edit state. Ctrl+C (3) is left out: copying must not start an edit.
    if ((c == 8 || c == 22 || c == 24 || c >= 32) && !FReadOnly) FDataLink->Edit();
    // Backspace in an empty edit opens the list of recent entries, unless it is already down.
    if (c == 8 && Text().isEmpty() && FMRUList->Active() && Showing() && !FMRUList->DroppedDown())
        MRUListDropDown(FMRUList);
}

void TCustomDBEditLx::KeyUp(Word& Key, TShiftState Shift) {
    if (FInplaceMode && FIntfInplaceEditHolder) {
        FIntfInplaceEditHolder->EditorKeyUp(this, Key, Shift);
        if (Key == 0) return;
    }
    TCustomMaskEdit::KeyUp(Key, Shift);
}

void TCustomDBEditLx::WMChar(TWMKey& Message) {
    // Characters come one UTF-16 unit at a time; no trail unit waits.
    FCompleteKeyPress = String(QChar(Message.CharCode()));
    // FCompleteKeyPress is valid only while the message is handled, so it is cleared on the normal
    // path and on an exception.
    try {
        TCustomMaskEdit::WMChar(Message);
    } catch (...) {
        FCompleteKeyPress.clear();
        throw;
    }
    FCompleteKeyPress.clear();
}

void TCustomDBEditLx::WMCut(TMessage& Message) {
    // The gate runs before the text changes; if editing is refused the message is dropped.
    if (EditCanModify()) TCustomMaskEdit::WMCut(Message);
}
void TCustomDBEditLx::WMPaste(TMessage& Message) {
    if (EditCanModify()) TCustomMaskEdit::WMPaste(Message);
}
void TCustomDBEditLx::WMUndo(TMessage& Message) {
    if (EditCanModify()) DefaultHandler(Message);
}

void TCustomDBEditLx::DefaultHandler(TMessage& Message) {
    if (Message.Msg == WM_CHAR) {
        const ushort c = Message.WParamLo();
        // Enter, Tab and line feed would be inserted by a multi-line window. Line feed, which
        // Ctrl+Enter sends, is dropped even when returns are wanted.
        if ((c == 13 && !FWantReturns) || (c == 9 && !FWantTabs) || c == 10) Message.WParam = 0;
        if (Message.WParam == 0) return;
    }
    // The range covers press, release and double click of the left, right and middle buttons. Over
    // the buttons or the image they are kept from the native edit, which would move the caret.
    if (Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK && !GetCaptureControl()) {
        // Coordinates are signed 16-bit values: 0xFFFB has to be read as -5, not 65531.
        const TPoint p(std::int16_t(Message.LParamLo()), std::int16_t(Message.LParamHi()));
        if (GetEditButtonsRect().Contains(p) || (FImageWidth > 0 && GetEditImageRect().Contains(p))) {
            FNativeEvent = nullptr;
            return;
        }
    }
    TCustomMaskEdit::DefaultHandler(Message);
    // CNCommand sets the flag on EN_CHANGE, and the filter waits until the native edit is done
    // with the message. The flag is cleared first, so messages sent by the filter update do not
    // start it again.
    if (FUserTextChanged) {
        FUserTextChanged = false;
        UpdateMRUFilter();
    }
}

void TCustomDBEditLx::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == EN_CHANGE) FUserTextChanged = true;
    TCustomMaskEdit::CNCommand(Message);
}

void TCustomDBEditLx::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
    // A holder that wants Tab for itself, to move between cells for instance, gets it claimed
    // through the editor, which has the focus.
    if (FInplaceMode && FInplaceEditHolder && (FInplaceEditHolder->Perform(WM_GETDLGCODE) & DLGC_WANTTAB))
        Message.Result |= DLGC_WANTTAB;
}

void TCustomDBEditLx::CMWantSpecialKey(TWMKey& Message) {
    const Word key = Message.CharCode();
    // A result of 1 keeps Enter and Escape from the default and cancel buttons of the form while
    // they serve the open window.
    if (ShownDropDownWindow() && (key == VK_RETURN || key == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    if (FMRUList->DroppedDown() && FMRUListControl && FMRUListControl->ItemIndex() >= 0 &&
        (key == VK_RETURN || key == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    TCustomMaskEdit::CMWantSpecialKey(Message);
    // Escape first goes to undoing a modified text; only with unmodified text can it reach the
    // cancel button.
    if (key == VK_ESCAPE && Modified()) Message.Result = 1;
    if (key == VK_RETURN && FInplaceMode) Message.Result = 1;
}

// ---------------------------------------------------------------- focus

void TCustomDBEditLx::CMEnter(TMessage& Message) {
    // Comes first because it reloads the text in its editing form; a selection made earlier would
    // be lost with the old text.
    SetFocusedState(true);
    TCustomMaskEdit::CMEnter(Message);
    // After a mouse click the caret belongs where the user clicked, so nothing is selected.
    if (AutoSelect() && !FControlState.Contains(csLButtonDown)) SelectAll();
}

void TCustomDBEditLx::ReplaceCaret() {
    // Moves the caret back by two positions but not past the start: 5 becomes 3 and 1 becomes 0. A
    // selection is left alone.
    if (IsMasked() && SelLength() == 0) TCustomMaskEdit::SetCursor(std::max(0, SelStart() - 2));
}

void TCustomDBEditLx::CMExit(TMessage& Message) {
    if (IsMasked() && !ComponentState().Contains(csDesigning)) {
        ValidateEdit();
        ReplaceCaret();
    }
    TCustomMaskEdit::CMExit(Message);
    try {
        // Runs while FFocused is still true, so UpdateData validates the mask and the text posted
        // is the one being edited, not the display form.
        FDataLink->UpdateRecord();
    } catch (...) {
        // The value was rejected: focus comes back with the text selected, and since
        // SetFocusedState(false) is not reached the edit stays in its editing form.
        SelectAll();
        if (CanFocus()) TWinControl::SetFocus();
        throw;
    }
    SetFocusedState(false);
    ReplaceCaret();
}

void TCustomDBEditLx::WMSetFocus(TWMSetFocus& Message) {
    TCustomMaskEdit::WMSetFocus(Message);
    UpdateBorderActive();
    Invalidate();
}

void TCustomDBEditLx::WMKillFocus(TWMKillFocus& Message) {
    TCustomMaskEdit::WMKillFocus(Message);
    UpdateBorderActive();
    Invalidate();
    // The list closes without accepting unless the focus went to the list window itself.
    if (FMRUList->DroppedDown() && !(FMRUListControl && FMRUListControl->HandleAllocated() &&
                                     Message.FocusedWnd() == FMRUListControl->Handle()))
        MRUListCloseUp(FMRUList, false);
    else if (!FMRUList->DroppedDown())
        FMRUFilterCut = false;
    // A child still holding the mouse, such as a pressed button, is told to cancel, or it would
    // stay pressed after the focus has gone.
    if (!ComponentState().Contains(csDestroying))
        if (TControl* capture = GetCaptureControl(); capture && capture != this && capture->Parent() == this)
            capture->Perform(WM_CANCELMODE);
    if (TWinControl* w = ShownDropDownWindow()) {
        const HWND next = HWND(Message.FocusedWnd());
        TWinControl* to = TWinControl::FindControl(next);
        // Focus going into the drop-down window or any part of it (a part
        // of a composite window is no control of its own) keeps it open.
        const bool kept = FDropDownChildKeepsFocus ? w->ContainsControl(to) || IsWindowOrChild(w, next) : to == w;
        if (!kept) CloseUp(false);
    }
}

void TCustomDBEditLx::WMLButtonDown(TWMMouse& Message) {
    TCustomMaskEdit::WMLButtonDown(Message);
    // If the click did not bring the focus, for example because another control refused to be
    // left, the capture is released so the mouse is not held by an unfocused edit.
    if (MouseCapture() && !Focused()) SetMouseCapture(false);
}

void TCustomDBEditLx::WMSize(TWMSize& Message) {
    TCustomMaskEdit::WMSize(Message);
    UpdateEditButtonControlsLayout();
    ApplyTextAreaRect();
}

void TCustomDBEditLx::WMCancelMode(TMessage& Message) { TCustomMaskEdit::WMCancelMode(Message); }

void TCustomDBEditLx::CMShowingChanged(TMessage& Message) {
    // The holder shows and hides the window of an in-place editor.
    if (FInplaceMode) return;
    TCustomMaskEdit::CMShowingChanged(Message);
}

// ---------------------------------------------------------------- messages

void TCustomDBEditLx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        // Hands out the link itself, which the edit still owns and RenewFactoryParts may replace.
        case CM_GETDATALINK: Message.Result = reinterpret_cast<LRESULT>(FDataLink); return;
        case WM_EDITIMAGECHANGEDLX:
            // The room for the image is computed in CreateWnd, so the window is rebuilt. The
            // height update after it also serves an edit without a handle.
            if (HandleAllocated()) RecreateWnd();
            UpdateAutoHeight();
            return;
        default: TCustomMaskEdit::Dispatch(Message); return;
    }
}

void TCustomDBEditLx::WndProc(TMessage& Message) {
    // The order of claims is the open drop-down window, the holder of an in-place editor, the MRU
    // list, and last the inherited handling.
    if (TWinControl* w = ShownDropDownWindow();
        w && (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN) &&
        DropDownWindowTakesKey(Message.Msg, Message.WParamLo())) {
        Message.Result = w->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    if (FInplaceMode && FIntfInplaceEditHolder) {
        FIntfInplaceEditHolder->EditorWndProc(this, Message);
        // A nonzero result means the holder has dealt with the message.
        if (Message.Result != 0) return;
        // The form must record the holder, not the editor, as its focused control. Dispatch is
        // called directly because the inherited WndProc would register the editor.
        if (Message.Msg == WM_SETFOCUS) {
            TCustomForm* form = GetParentForm(this);
            if (form && !form->SetFocusedControl(FInplaceEditHolder)) return;
            Dispatch(Message);
            return;
        }
        if (Message.Msg == WM_LBUTTONDOWN) {
            TPoint downPos;
            // The first click of a pair may have hit the holder and opened this editor, so Windows
            // reports the second as a plain press. Position and time are compared with the
            // holder's click to recognise the double click.
            Cardinal downTime = 0;
            FIntfInplaceEditHolder->GetEditorMouseDownInfo(downPos, downTime);
            const TPoint p = ClientToScreen(TPoint(std::int16_t(Message.LParamLo()), std::int16_t(Message.LParamHi())));
            // The times are unsigned, so the difference stays right when the tick counter wraps:
            // from 0xFFFFFF00 to 0x64 is 356 ms, within a limit of 500.
            const Cardinal now = GetMessageTime();
            if (std::abs(p.X - downPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                std::abs(p.Y - downPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) && now - downTime <= GetDoubleClickTime())
                Message.Msg = WM_LBUTTONDBLCLK;
        }
    }
    if (HandleMRUListKey(Message)) return;
    TCustomMaskEdit::WndProc(Message);
}

// ---------------------------------------------------------------- actions

bool TCustomDBEditLx::ExecuteAction(TBasicAction* Action) {
    // The link gets the action only when the inherited class has not handled it.
    return TCustomMaskEdit::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

bool TCustomDBEditLx::UpdateAction(TBasicAction* Action) {
    return TCustomMaskEdit::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

// ---------------------------------------------------------------- streaming

void TCustomDBEditLx::DefineProperties(TFiler* Filer) {
    TCustomMaskEdit::DefineProperties(Filer);
    // Only a data-independent edit stores Text and Value with the form; for a bound one the value
    // belongs to the field.
    const bool independent = FDataLink->DataIndepended();
    Filer->DefineProperty("Alignment",
                          [this](TReader* R) {
                              // A number outside the enumeration is ignored and leaves the
                              // alignment unassigned.
                              const auto v = R->ReadInteger();
                              if (v >= taLeftJustify && v <= taCenter) SetAlignment(TAlignment(v));
                          },
                          [this](TWriter* W) { W->WriteInteger(Alignment()); },
                          FAssignedValues.Contains(evAlignmentLx));
    // The mask before the text, so the text is read through it.
    Filer->DefineProperty("EditMask", [this](TReader* R) { SetEditMask(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(EditMask()); }, FAssignedValues.Contains(evEditMaskLx));
    // The object is read into the existing part, so the handlers wired to it stay in place.
    Filer->DefineProperty("EditButton", [this](TReader* R) { R->ReadObject(FEditButton); },
                          [this](TWriter* W) { W->WriteObject(FEditButton); }, FEditButton != nullptr);
    Filer->DefineProperty("EditButtons", [this](TReader* R) { R->ReadCollection(FEditButtons); },
                          [this](TWriter* W) { W->WriteCollection(FEditButtons); },
                          FEditButtons && FEditButtons->Count() > 0);
    Filer->DefineProperty("MRUList", [this](TReader* R) { R->ReadObject(FMRUList); },
                          [this](TWriter* W) { W->WriteObject(FMRUList); }, FMRUList->HasStoredValues());
    Filer->DefineProperty("Text", [this](TReader* R) { SetText(R->ReadString()); },
                          [this](TWriter* W) { W->WriteString(Text()); }, independent && !Text().isEmpty());
    // Defined after Text, so when both are stored Value is read last and decides what the edit
    // holds.
    Filer->DefineProperty("Value", [this](TReader* R) { SetValue(R->ReadVariant()); },
                          [this](TWriter* W) { W->WriteVariant(Value()); }, independent && !Value().IsNull());
}
