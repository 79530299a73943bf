// The combo box edit: items and key items, typing with matching and
// completion, stepping, and the drop-down list under the edit.

#include "controls/DBCtrlsLx.h"

#include "platform/ui/Clipbrd.h"

#include <QWidget>

#include <algorithm>

namespace {

// Runs a combo box edit in one of two modes: plain, where the text is the value, and key mode,
// where each text in FItems is paired by position with a key in FKeyItems and FVarValue holds the
// key. RecountItems sets the mode and the usable count whenever either list changes. Data comes in
// through DataLinkDataChanged and ShowValue, while typing, stepping and closing the list end in
// ApplyItemIndex, which keeps index, key, text and open list in step. FItemsCount may be stale
// until GetItemsCount has given the handler a chance to fill the list, so the code calls that
// first.
bool IsTextField(const TField* f) { return f && (f->DataType() == ftString || f->DataType() == ftWideString); }

String ApplyCharCase(String s, TEditCharCase c) {
    if (c == ecUpperCase) return s.toUpper();
    if (c == ecLowerCase) return s.toLower();
    return s;
}

}  // namespace

// ================================================================ drop-down settings

void TDropDownBoxLx::Assign(TPersistent* Source) {
    // Settings are copied field by field from an object of the same kind; any other source is left
    // to the base class.
    if (auto* s = dynamic_cast<TDropDownBoxLx*>(Source)) {
        FAlign = s->FAlign;
        FRows = s->FRows;
        FWidth = s->FWidth;
        FSizable = s->FSizable;
        return;
    }
    TPersistent::Assign(Source);
}

// ================================================================ combo box

TCustomDBComboBoxLx::TCustomDBComboBoxLx(TComponent* AOwner) : TCustomDBEditLx(AOwner) {
    FItems = new TStringList();
    FItems->OnChange = [this](TObject* Sender) { ItemsChanged(Sender); };
    FKeyItems = new TStringListLx();
    // Keys that differ only in case are different keys, so "a" must not find the text that belongs
    // to "A".
    FKeyItems->SetCaseSensitive(true);
    FKeyItems->OnChange = [this](TObject* Sender) { KeyItemsChanged(Sender); };
    // In a constructor the virtual call reaches this class's version at most, so an override of
    // NewDropDownBox in a derived class does not take effect here.
    FDropDownBox = NewDropDownBox();
    // The factories of this class replace the base's button.
    RenewFactoryParts();
}

TCustomDBComboBoxLx::~TCustomDBComboBoxLx() {
    // The list outlives this part of the edit for a moment: it must not
    // reach back into it.
    if (FPopupListbox) {
        FPopupListbox->SetExtItems(nullptr);
        FPopupListbox->OnMouseUp = nullptr;
        FPopupListbox->OnGetImageIndex = nullptr;
    }
    delete FDropDownBox;
    FDropDownBox = nullptr;
    // Both change handlers go before either list is deleted, because RecountItems reads the two
    // lists together.
    FKeyItems->OnChange = nullptr;
    FItems->OnChange = nullptr;
    delete FKeyItems;
    FKeyItems = nullptr;
    delete FItems;
    FItems = nullptr;
}

TDropDownBoxLx* TCustomDBComboBoxLx::NewDropDownBox() {
    auto* box = new TDropDownBoxLx();
    box->SetRows(7);
    return box;
}

TEditButtonLx* TCustomDBComboBoxLx::NewEditButton() { return new TVisibleEditButtonLx(static_cast<TWinControl*>(this)); }

// The list is made on first use and then kept for later openings. FPopupListboxClass, when set,
// supplies a list of another class.
TPopupListboxLx* TCustomDBComboBoxLx::PopupListbox() {
    if (!FPopupListbox) {
        TPopupListboxLx* list = FPopupListboxClass ? FPopupListboxClass(this) : new TPopupListboxLx(this);
        // Hidden before it gets its parent, so that it does not show up until DropDown places it.
        list->SetVisible(false);
        list->SetCtl3D(true);
        // The edit's child, though a window of its own: it reads in the
        // edit's direction.
        list->SetParent(this);
        list->OnMouseUp = [this](TObject* Sender, TMouseButton B, TShiftState Shift, int X, int Y) {
            ListMouseUp(Sender, B, Shift, X, Y);
        };
        // The event is looked up at each call, so a handler assigned after the list was made still
        // works.
        list->OnGetImageIndex = [this](TObject*, int ItemIndex, int& ImageIndex) {
            if (OnGetItemImageIndex) OnGetItemImageIndex(this, ItemIndex, ImageIndex);
        };
        FPopupListbox = list;
    }
    return FPopupListbox;
}

// ---------------------------------------------------------------- items

void TCustomDBComboBoxLx::RecountItems() {
    FItemsCount = FItems->Count();
    FKeyBased = false;
    if (FKeyItems->Count() > 0) {
        FKeyBased = true;
        // An item needs both a text and a key: 5 texts and 3 keys give 3 usable items.
        FItemsCount = std::min(FItems->Count(), FKeyItems->Count());
        // Calls the base version, since this class's ShowText would look the text up among the
        // items and, in key mode, ignore an empty text that is not listed.
        TCustomDBEditLx::ShowText(String());
    }
    UpdateEditingAllowed();
}

// Finds the item from the shown text; with equal texts the first one wins, and no match gives -1.
// Callers that know the exact item must set FItemIndex again afterwards.
void TCustomDBComboBoxLx::SyncItemIndexWithText() {
    FItemIndex = FItems->IndexOf(Text());
    if (FListVisible && FPopupListbox) FPopupListbox->SetItemIndex(FItemIndex);
    UpdateImageIndex();
}

void TCustomDBComboBoxLx::ItemsChanged(TObject*) {
    RecountItems();
    SyncItemIndexWithText();
    SyncMaxLengthWithField();
    // The recount cleared the text; the stored key is still the value and
    // is shown again with the new texts.
    if (FKeyBased) ShowValue(FVarValue);
}

// A change of keys can switch the mode and the meaning of the value, so it is loaded again from
// the link instead of being shown from FVarValue as in ItemsChanged.
void TCustomDBComboBoxLx::KeyItemsChanged(TObject*) {
    RecountItems();
    SyncItemIndexWithText();
    SyncMaxLengthWithField();
    DataLinkDataChanged();
}

// Lets the handler fill an empty list on demand. Filling it fires ItemsChanged, whose recount
// makes FItemsCount current before it is returned. If the list stays empty, the handler is asked
// again at the next call.
int TCustomDBComboBoxLx::GetItemsCount() {
    if (FItems->Count() == 0 && OnGetItemsList) OnGetItemsList(this);
    return FItemsCount;
}

// Chooses an item and shows it without asking whether editing is allowed; callers check that
// first. An index out of range chooses nothing, empties the text and sets the value to null.
void TCustomDBComboBoxLx::ApplyItemIndex(int Index) {
    if (Index == FItemIndex) return;
    GetItemsCount();
    if (Index < 0 || Index >= FItemsCount) {
        FItemIndex = -1;
        FVarValue = Variant::Null();
    } else {
        FItemIndex = Index;
        // The key is set before the text changes, since GetValueFromText answers with FVarValue in
        // key mode.
        if (FKeyBased) FVarValue = Variant(FKeyItems->Strings(Index));
    }
    UpdateImageIndex();
    if (FListVisible && FPopupListbox) FPopupListbox->SetItemIndex(FItemIndex);
    // Remembers the choice across the text change: with the items "A", "B", "A" and index 2, a
    // search by text would come back with 0.
    const int shown = FItemIndex;
    if (shown == -1) TCustomDBEditLx::ShowText(String());
    else TCustomDBEditLx::ShowText(FItems->Strings(shown));
    // The text change synchronised the index with the text; the chosen item holds.
    FItemIndex = shown;
}

// Returns whether the chosen index changed, not whether a match was found. Finding the item that
// was already chosen gives false.
bool TCustomDBComboBoxLx::LocateItemByText(const String& AText, bool Partial) {
    const int old = FItemIndex;
    if (!EditCanModify()) return false;
    try {
        int found = -1;
        for (int i = 0; i < FItemsCount && i < FItems->Count(); ++i) {
            // A partial search compares as many leading characters as were typed: "be" matches
            // "Berlin" through "Be", as case is ignored. The first match wins.
            const String item = Partial ? FItems->Strings(i).left(AText.size()) : FItems->Strings(i);
            if (AnsiCompareText(item, AText) == 0) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            ApplyItemIndex(found);
            const int end = int(Text().size());
            SetSelStart(end);
            // The negative length selects backwards from the end. For "Be" in "Berlin" it is 2 - 6
            // = -4: "rlin" is selected and the next character replaces it.
            SetSelLength(int(AText.size()) - end);
        } else if (!FKeyBased) {
            // In key mode an unmatched text keeps the item chosen before; in plain mode, where
            // free text is allowed, the choice is dropped.
            ApplyItemIndex(-1);
        }
        return found != old;
    } catch (...) {
        // A failed choice puts the previous item back and goes no further.
        try {
            // Putting the old item back can fail as well; that second error is swallowed so that
            // the caller simply gets false.
            ApplyItemIndex(old);
        } catch (...) {
        }
        return false;
    }
}

// Takes typed or pasted characters as a search among the items. Character 8 (Backspace) only
// shortens the matched prefix by moving the selection, and the chosen item stays.
bool TCustomDBComboBoxLx::MatchTextToItems(const String& AText) {
    if (!IsDataIndependent() && !Field()) return false;
    if (!EditCanModify()) return false;
    if (AText.size() == 1 && AText[0].unicode() == 8) {
        const int len = int(Text().size());
        const int selLen = std::abs(SelLength());
        // With everything selected no prefix is left to shorten, so the selection starts again
        // with the last character.
        if (selLen == len) {
            SetSelStart(len);
            SetSelLength(-1);
        } else {
            SetSelStart(len);
            // Adds one more character to the selection: "Berlin" with "rlin" selected goes from 4
            // to 5, and "B" remains as the prefix.
            SetSelLength(-(selLen + 1));
        }
        return false;
    }
    // The text before the selection is what has been matched so far: with "B" kept, typing "o"
    // searches for "Bo".
    const String prefix = Text().left(SelStart()) + AText;
    GetItemsCount();
    return LocateItemByText(prefix, true);
}

void TCustomDBComboBoxLx::SelectNextValue(bool IsPrior) {
    if (!EditCanModify()) return;
    GetItemsCount();
    int index = FItemIndex;
    if (IsPrior) {
        if (index > 0) --index;
        else if (index == -1) index = FItemsCount - 1;
    } else if (index < FItemsCount - 1) {
        ++index;
    }
    // At the end of the list nothing is applied, and the user's selection in the text is left
    // alone.
    if (index == FItemIndex) return;
    ApplyItemIndex(index);
    SelectAll();
}

void TCustomDBComboBoxLx::SetItemIndex(int Value) {
    // Through the value (or the text) of the item, so that the choice is
    // written on to the field like any other.
    GetItemsCount();
    // An index out of range is no error: it sets null in key mode and an empty text in plain mode.
    const bool valid = Value >= 0 && Value < FItemsCount;
    if (FKeyBased) ApplyValue(valid ? Variant(FKeyItems->Strings(Value)) : Variant::Null());
    else SetText(valid ? FItems->Strings(Value) : String());
}

void TCustomDBComboBoxLx::Clear() {
    if (FKeyBased) SetValue(Variant::Null());
    else TCustomDBEditLx::Clear();
}

// ---------------------------------------------------------------- value and text

TAlignment TCustomDBComboBoxLx::AlignmentFromField() const {
    // Key mode shows the item's text, so the alignment of the key field, such as right for a
    // number, does not apply.
    return FKeyBased ? taLeftJustify : TCustomDBEditLx::AlignmentFromField();
}

String TCustomDBComboBoxLx::DisplayTextForPaintCopy() {
    if (FKeyBased && FControlState.Contains(csPaintCopy) && Field() &&
        !(ComponentState().Contains(csDesigning) && !FDataLink->Active())) {
        // A paint copy shows another record, so the text is looked up from that record's key
        // without touching FVarValue or FItemIndex. A key without a usable text draws nothing:
        // keys "1", "2", "3" with two texts leave "3" empty.
        const int i = FKeyItems->IndexOf(Field()->Text());
        const String s = i >= 0 && i < FItemsCount ? FItems->Strings(i) : String();
        return ApplyCharCase(s, CharCase());
    }
    return TCustomDBEditLx::DisplayTextForPaintCopy();
}

Variant TCustomDBComboBoxLx::GetValueFromText() {
    return FKeyBased ? FVarValue : TCustomDBEditLx::GetValueFromText();
}

// In key mode characters only search the items and are not stored, so the field's own limits on
// input do not apply.
bool TCustomDBComboBoxLx::IsValidInputChar(WideChar Key) {
    return FKeyBased || TCustomDBEditLx::IsValidInputChar(Key);
}

void TCustomDBComboBoxLx::ShowText(const String& AText) {
    if (FKeyBased) {
        const int i = FItems->IndexOf(AText);
        // In key mode a text that is not a usable item is refused, and text, index and key stay as
        // they were. Otherwise the shown text and the stored key could disagree.
        if (i < 0 || i >= FItemsCount) return;
        FItemIndex = i;
        UpdateImageIndex();
        if (FListVisible && FPopupListbox) FPopupListbox->SetItemIndex(i);
        FVarValue = Variant(FKeyItems->Strings(i));
        TCustomDBEditLx::ShowText(AText);
        FItemIndex = i;
        return;
    }
    TCustomDBEditLx::ShowText(AText);
    SyncItemIndexWithText();
}

void TCustomDBComboBoxLx::ShowValue(const Variant& AValue) {
    if (!FKeyBased) {
        TCustomDBEditLx::ShowValue(AValue);
        SyncItemIndexWithText();
        return;
    }
    // The value is kept even when no item has this key, so it is not lost and ItemsChanged can
    // show it once the texts arrive.
    FVarValue = AValue;
    int index = -1;
    if (AValue.IsNullOrEmpty()) {
        TCustomDBEditLx::ShowText(String());
    } else {
        const int i = FKeyItems->IndexOf(SafeVarToStr(AValue));
        // A key with no usable item shows nothing and chooses nothing.
        if (i >= 0 && i < FItemsCount) index = i;
        TCustomDBEditLx::ShowText(index >= 0 ? FItems->Strings(index) : String());
    }
    FItemIndex = index;
    UpdateImageIndex();
    if (FListVisible && FPopupListbox) FPopupListbox->SetItemIndex(FItemIndex);
}

void TCustomDBComboBoxLx::PostTextToField() {
    // An unbound plain box stores its text as it stands; in the other cases the value is written,
    // which in key mode is the key and not the shown text.
    if (IsDataIndependent() && !FKeyBased) FDataLink->SetText(Text());
    else FDataLink->SetText(SafeVarToStr(Value()));
}

void TCustomDBComboBoxLx::SyncMaxLengthWithField() {
    if (MaxLength() <= 0) return;
    // The field's size limits the stored key, not the text shown for it: a key of 2 characters may
    // stand for "Berlin".
    if (FKeyBased) SetMaxLength(0);
    else TCustomDBEditLx::SyncMaxLengthWithField();
}

void TCustomDBComboBoxLx::UpdateEditingAllowed() {
    TCustomDBEditLx::UpdateEditingAllowed();
    // Comes after the base call so that key mode has the last word. Typing must not change the
    // shown text directly; it goes through MatchTextToItems instead.
    if (FKeyBased) TCustomEdit::SetReadOnly(true);
}

void TCustomDBComboBoxLx::UpdateImageIndex() {
    // The item's own index is the default image, and the handler may replace it through the
    // reference.
    FDefaultItemIndex = FItemIndex;
    if (OnGetItemImageIndex) OnGetItemImageIndex(this, FItemIndex, FDefaultItemIndex);
    TCustomDBEditLx::UpdateImageIndex();
}

void TCustomDBComboBoxLx::UpdateData() {
    if (OnNotInList && FItemIndex == -1) {
        bool recheck = false;
        OnNotInList(this, Text(), recheck);
    }
    TCustomDBEditLx::UpdateData();
}

void TCustomDBComboBoxLx::DataLinkDataChanged() {
    TField* f = Field();
    if (f) {
        if (f->Alignment() != FAlignment) Invalidate();
        // The mask follows the field unless one was assigned to the control itself; without a
        // field, a mask taken over earlier is removed again.
        if (!FAssignedValues.Contains(evEditMaskLx) && EditMask() != f->EditMask())
            TCustomMaskEdit::SetEditMask(f->EditMask());
        // The field's size is used as the limit only if none is set yet, and not in key mode,
        // where the text is not what gets stored.
        if (!ComponentState().Contains(csDesigning) && IsTextField(f) && MaxLength() == 0 && !FKeyBased)
            SetMaxLength(f->Size());
        // While the user can edit, the raw text is shown, and otherwise the formatted one. Key
        // mode goes by value in both cases, since the field holds a key and not the text to
        // display.
        if ((FFocused && FDataLink->CanModify()) || FKeyBased) ShowValue(Variant(f->Text()));
        else SetEditText(f->DisplayText());
    } else {
        if (!FAssignedValues.Contains(evEditMaskLx) && !EditMask().isEmpty()) TCustomMaskEdit::SetEditMask(String());
        if (IsDataIndependent()) {
            if (FKeyBased) ShowValue(FDataLink->DataIndependentValue);
            else SetEditText(SafeVarToStr(FDataLink->DataIndependentValue));
        } else {
            SetEditText(String());
        }
    }
    UpdateEditingAllowed();
    // Kept last, because setting the text above may mark the edit as modified although the change
    // came from the data.
    SetModified(false);
}

void TCustomDBComboBoxLx::Change() {
    // The index is matched to the new text before the base class reports the change, so handlers
    // see the two in step.
    SyncItemIndexWithText();
    TCustomDBEditLx::Change();
}

// ---------------------------------------------------------------- keys

void TCustomDBComboBoxLx::WMChar(TWMKey& Message) {
    // The base goes first so that the character is already in the text when it is compared with
    // the items.
    TCustomDBEditLx::WMChar(Message);
    // The character as the key handling left it: Enter or Esc that closed
    // the open list come back as 0 and must not match the text again.
    const ushort c = Message.CharCode();
    if (c == 0 || FKeyBased || c == 46 || KeyboardShiftState().Contains(ssCtrl)) return;
    if (!HandleAllocated() || ReadOnly()) return;
    const int len = int(Text().size());
    // In the middle of the text, or after Backspace, nothing is completed, since added letters
    // would get in the user's way. Only a full match chooses an item.
    if (SelStart() != len || SelLength() != 0 || c == 8) {
        const int pos = SelStart();
        GetItemsCount();
        if (LocateItemByText(Text(), false)) {
            SetSelStart(int(Text().size()));
            // Choosing the item moved the caret, so it is put back by selecting from the end:
            // position 2 in 6 characters gives 2 - 6 = -4.
            SetSelLength(pos - SelStart());
        }
    } else {
        // The caret is at the end, so an empty addition makes the whole text the prefix to
        // complete.
        MatchTextToItems(String());
    }
}

void TCustomDBComboBoxLx::KeyPress(WideChar& Key) {
    const ushort c = Key.unicode();
    if (FListVisible && (c == 13 || c == 27)) {
        // Enter (13) accepts the item chosen in the list, and Esc (27) closes it without a choice.
        // The key is then set to 0 so that nothing else acts on it.
        CloseUp(c == 13);
        Key = WideChar(0);
        return;
    }
    TCustomDBEditLx::KeyPress(Key);
    if (Key.unicode() == 0) return;
    if (c == 8 && FKeyBased && !FReadOnly) {
        MatchTextToItems(String(QChar(8)));
        Key = WideChar(0);
        return;
    }
    if (c >= 32) {
        // The list opens before the search, so the item found is marked in the open list as well.
        if (FDropDownBox->AutoDrop() && !FListVisible) DropDown();
        if (FKeyBased && !FReadOnly) {
            // FCompleteKeyPress, when filled, is searched instead of the single character. The key
            // is then cleared so that it is not also typed into the edit.
            MatchTextToItems(FCompleteKeyPress.isEmpty() ? String(QChar(c)) : FCompleteKeyPress);
            Key = WideChar(0);
        }
    }
}

void TCustomDBComboBoxLx::KeyDown(Word& Key, TShiftState Shift) {
    TCustomDBEditLx::KeyDown(Key, Shift);
    if (Key == VK_UP || Key == VK_DOWN) {
        if (FReadOnly || FListVisible) return;
        // In a wrapped text the arrows move between lines, unless all of it is selected.
        if (WordWrap() && SelLength() != int(Text().size())) return;
        if (!EditCanModify()) return;
        SelectNextValue(Key == VK_UP);
        // Cleared so that the edit does not also move its caret.
        Key = 0;
    } else if (Key == VK_DELETE && FKeyBased) {
        const bool required = Field() && Field()->Required() && !IsDataIndependent();
        // Delete empties the value in key mode, except for a required field, which may not become
        // null.
        if (!required && !FReadOnly && EditCanModify()) ShowValue(Variant::Null());
    }
}

void TCustomDBComboBoxLx::WndProc(TMessage& Message) {
    // Keys move the open list; typed characters are the text's.
    if (FListVisible && FPopupListbox) {
        const Word key = Message.WParamLo();
        const TShiftState shift = KeyboardShiftState();
        int index = -1;
        // A key that is also the shortcut of an edit button stays with the edit even while the
        // list is open.
        if (IsDropDownListKeyLx(Message.Msg, key, shift) && !FindEditButtonByShortCut(ShortCut(key, shift), index)) {
            FPopupListbox->Perform(Message.Msg, Message.WParam, Message.LParam);
            return;
        }
    }
    TCustomDBEditLx::WndProc(Message);
}

void TCustomDBComboBoxLx::CMWantSpecialKey(TWMKey& Message) {
    const Word key = Message.CharCode();
    if (FListVisible && (key == VK_RETURN || key == VK_ESCAPE)) {
        // Claimed while the list is open, so that Enter and Esc reach KeyPress and close the list
        // instead of pressing the dialog's default or cancel button.
        Message.Result = 1;
        return;
    }
    TCustomDBEditLx::CMWantSpecialKey(Message);
}

void TCustomDBComboBoxLx::WMPaste(TMessage& Message) {
    if (!FKeyBased) {
        TCustomDBEditLx::WMPaste(Message);
        return;
    }
    // Pasting in key mode is a search like typing: the clipboard text is added to the matched
    // prefix and must lead to an item.
    if (Clipboard()->HasFormat(CF_TEXT)) MatchTextToItems(Clipboard()->AsText());
}

// ---------------------------------------------------------------- mouse

bool TCustomDBComboBoxLx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (TCustomDBEditLx::DoMouseWheelDown(Shift, MousePos)) return true;
    // The wheel steps only without modifier keys, and only once the link has agreed to edit.
    if (!Shift.Empty() || FReadOnly || !FDataLink->Edit()) return false;
    SelectNextValue(false);
    return true;
}

bool TCustomDBComboBoxLx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomDBEditLx::DoMouseWheelUp(Shift, MousePos)) return true;
    if (!Shift.Empty() || FReadOnly || !FDataLink->Edit()) return false;
    SelectNextValue(true);
    return true;
}

void TCustomDBComboBoxLx::CMMouseWheel(TCMMouseWheel& Message) {
    // The open list gets the wheel first; the edit sees it only if the list did not use it.
    if (FListVisible && FPopupListbox && FPopupListbox->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
    }
    TCustomDBEditLx::CMMouseWheel(Message);
}

void TCustomDBComboBoxLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FKeyBased && Button == mbLeft && !GetEditButtonsRect().Contains(TPoint(X, Y)) && IsEnabledAndLinked() &&
        !FDroppedDown && !Shift.Contains(ssDouble)) {
        if (CanFocus() && !Focused()) SetFocus();
        // In key mode the press opens the list, and the click that ends the same press would close
        // it at once. The flag makes Click skip that one time and is cleared there, so the next
        // click closes the list.
        FNoClickCloseUp = true;
        DropDown();
    }
    TCustomDBEditLx::MouseDown(Button, Shift, X, Y);
}

void TCustomDBComboBoxLx::Click() {
    if (FKeyBased && FListVisible && !FNoClickCloseUp) CloseUp(false);
    FNoClickCloseUp = false;
    TCustomDBEditLx::Click();
}

// Hands a drag that began on the edit or its button over to the open list, so one press can open
// the list and choose an item. Returns true once the list has taken it over.
bool TCustomDBComboBoxLx::ForwardDragToList(TControl* Mover, int X, int Y) {
    if (!FListVisible || !FPopupListbox || !Mover || GetCaptureControl() != Mover) return false;
    const TPoint screen = Mover->ClientToScreen(TPoint(X, Y));
    const TPoint p = FPopupListbox->ScreenToClient(screen);
    if (!FPopupListbox->ClientRect().Contains(p)) return false;
    // The first control must give up its capture before the list receives the made-up press, or
    // the two would both follow the mouse.
    Mover->Perform(WM_CANCELMODE);
    FPopupListbox->Perform(WM_LBUTTONDOWN, 0, PointToLParam(p.X, p.Y));
    return true;
}

void TCustomDBComboBoxLx::MouseMove(TShiftState Shift, int X, int Y) {
    if (ForwardDragToList(this, X, Y)) return;
    TCustomDBEditLx::MouseMove(Shift, X, Y);
}

void TCustomDBComboBoxLx::EditButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    if (!FEditButtonControlList.empty() && Sender == FEditButtonControlList[0].EditButtonControl)
        ForwardDragToList(static_cast<TControl*>(Sender), X, Y);
}

void TCustomDBComboBoxLx::DefaultHandler(TMessage& Message) {
    if (FKeyBased && Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK) {
        // No text selection by mouse in key mode: the list opens instead.
        if (Message.Msg == WM_RBUTTONUP) {
            // The swallowed right-button release would normally bring up the context menu, so it
            // is asked for here. The casts keep the sign of the coordinates: 0xFFFF is -1, not
            // 65535.
            const TPoint s = ClientToScreen(TPoint(std::int16_t(Message.LParamLo()), std::int16_t(Message.LParamHi())));
            Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), PointToLParam(s.X, s.Y));
        }
        FNativeEvent = nullptr;
        return;
    }
    TCustomDBEditLx::DefaultHandler(Message);
}

void TCustomDBComboBoxLx::WMSetCursor(TWMSetCursor& Message) {
    if (FKeyBased) {
        // An arrow instead of the text cursor, because the mouse cannot place a caret in key mode.
        if (QWidget* w = HandleAllocated() ? Handle() : nullptr) w->setCursor(Qt::ArrowCursor);
        Message.Result = 1;
        return;
    }
    TCustomDBEditLx::WMSetCursor(Message);
}

// ---------------------------------------------------------------- the list

void TCustomDBComboBoxLx::DropDownFromButton(bool FromKey) {
    if (FEditButton->Style() == ebsUpDownLx || FEditButton->Style() == ebsAltUpDownLx) {
        // Up-down buttons step through the items instead of opening the list: a call from the key
        // goes to the next item, any other to the previous one.
        if (EditCanModify()) SelectNextValue(!FromKey);
        return;
    }
    TCustomDBEditLx::DropDownFromButton(FromKey);
}

void TCustomDBComboBoxLx::DropDown() {
    if (FListVisible) return;
    TCustomDBEditLx::DropDown();
    // Runs before the items are counted, so the handler can still change them for this opening.
    if (OnDropDown) OnDropDown(this);
    TPopupListboxLx* list = PopupListbox();
    GetItemsCount();
    list->SetColor(Color());
    list->TControl::SetFont(Font());
    list->SetImageList(Images());
    int itemHeight = list->GetTextHeight();
    if (Images() && FEditImage->UseImageHeight() && itemHeight <= Images()->Height()) itemHeight = Images()->Height();
    list->SetItemHeight(itemHeight);
    list->SetExtItems(FItems);
    // The list shares the edit's items but shows just the usable ones: a text without a key does
    // not appear in key mode.
    list->SetCount(FItemsCount);
    list->SetItemIndex(FItemIndex);
    list->SetRowCount(FDropDownBox->Rows());

    int width;
    // A width of -1 fits the widest text, a positive one is used as it is, and any other takes the
    // edit's width. In each case the list is at least as wide as the edit.
    if (FDropDownBox->Width() == -1) {
        TCanvas* canvas = MeasureCanvas();
        int widest = 0;
        for (int i = 0; i < FItemsCount; ++i) widest = std::max(widest, canvas->TextWidth(FItems->Strings(i)));
        const int clientWidth = widest + (Images() ? Images()->Width() + 9 : 5);
        // Adds the frame around the client area: a widest text of 120 without images needs 125
        // inside, and a frame of 4 makes 129.
        width = clientWidth + (list->Width() - list->ClientWidth());
    } else if (FDropDownBox->Width() > 0) {
        width = FDropDownBox->Width();
    } else {
        width = Width();
    }
    width = std::max(width, Width());
    list->SetBounds(list->Left(), list->Top(), width, list->Height());
    // Fewer items than rows shrink the list: 3 items with 7 rows set show 3 rows.
    if (FItemsCount < list->RowCount()) list->SetRowCount(FItemsCount);

    TPoint at;
    // A right-to-left edit mirrors the list's side too.
    TDropDownAlign align = FDropDownBox->Align();
    if (UseRightToLeftAlignment()) {
        if (align == daLeft)
            align = daRight;
        else if (align == daRight)
            align = daLeft;
    }
    // Comes after width and row count are settled, since the position depends on the final size.
    PlaceDropDownUnderControl(this, list, align, at);
    list->SetBounds(at.X, at.Y, list->Width(), list->Height());
    list->HandleNeeded();
    list->Show();
    list->SizeGrip()->SetVisible(FDropDownBox->Sizable());
    FListVisible = true;
    // Cleared after the list has been sized here, so that CloseUp takes over only a size the user
    // dragged.
    list->SetSizeGripResized(false);
    FDroppedDown = true;
}

// Closes the list and, if accepted, takes over its item. OnClosingUp runs before the value changes
// and OnCloseUp after it.
void TCustomDBComboBoxLx::CloseUp(bool Accept) {
    if (!FListVisible) return;
    if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);
    TPopupListboxLx* list = FPopupListbox;
    const bool hadFocus = list->Focused();
    list->Hide();
    if (list->SizeGripResized()) {
        // A size the user dragged is written back to the settings and so used at the next opening.
        FDropDownBox->SetRows(list->RowCount());
        FDropDownBox->SetWidth(list->Width());
    }
    if (hadFocus && CanFocus()) SetFocus();
    // Cleared before the item is applied, so ApplyItemIndex no longer updates the hidden list.
    FListVisible = false;
    TCustomDBEditLx::CloseUp(Accept);
    FDroppedDown = false;
    if (OnClosingUp) OnClosingUp(this, Accept);
    if (Accept && !FReadOnly && FDataLink->Edit()) {
        ApplyItemIndex(list->ItemIndex());
        if (Focused()) SelectAll();
    }
    if (OnCloseUp) OnCloseUp(this, Accept);
}

void TCustomDBComboBoxLx::ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    auto* list = static_cast<TPopupListboxLx*>(Sender);
    if (Button != mbLeft || !list->IsMouseUpCloseListbox()) return;
    // A release inside the client area accepts the item; one outside, such as on the frame, closes
    // the list without a choice.
    CloseUp(X >= 0 && Y >= 0 && X < list->ClientWidth() && Y < list->ClientHeight());
}

void TCustomDBComboBoxLx::WMKillFocus(TWMKillFocus& Message) {
    TCustomDBEditLx::WMKillFocus(Message);
    if (FListVisible && FPopupListbox &&
        (!FPopupListbox->HandleAllocated() || Message.FocusedWnd() != FPopupListbox->Handle()))
        CloseUp(false);
}

void TCustomDBComboBoxLx::CMCancelMode(TCMCancelMode& Message) {
    TCustomDBEditLx::CMCancelMode(Message);
    if (!FListVisible) return;
    TControl* sender = Message.Sender();
    // Presses on the edit, on its child controls or in the list do not count as clicks elsewhere
    // and leave it open.
    if (sender == this || ContainsControl(sender) || (FPopupListbox && (sender == FPopupListbox ||
                                                                         FPopupListbox->ContainsControl(sender))))
        return;
    CloseUp(false);
}
