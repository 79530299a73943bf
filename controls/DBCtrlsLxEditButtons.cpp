// The data-aware edit's buttons (laid out inside the edit from its button
// settings), their presses and clicks, the drop-down cycle, and the
// most-recently-used list that drops down under the text.

#include "controls/DBCtrlsLx.h"

#include "platform/gfx/Gdi.h"

#include <climits>
#include <cmath>

// ---------------------------------------------------------------- geometry and layout

TRect TCustomDBEditLx::GetEditButtonsRect() {
    // The strip is as wide as FButtonWidth, the total left by the last
    // UpdateEditButtonControlsLayout. The outer edge does not depend on that total, so the layout
    // can start from it before the new width is known.
    const int cw = ClientWidth(), ch = ClientHeight();
    TRect r = (!Ctl3D() && BorderStyle() == bsSingle) ? TRect(cw - FButtonWidth - 1, 1, cw - 1, ch - 1)
                                                       : TRect(cw - FButtonWidth, 0, cw, ch);
    // A mirrored edit has its buttons at the left edge, as the mirror image:
    // inside a single border they keep the one-pixel inset on that side too,
    // so the outermost button is neither cut nor drawn over the frame.
    if (UseRightToLeftAlignment()) r = TRect(cw - r.Right, r.Top, cw - r.Left, r.Bottom);
    // With a client width of 100, buttons 17 wide and a single border, the strip runs from 82 to
    // 99; mirrored it runs from 1 to 18.
    return r;
}

// Index 0 stands for the edit's main button, and Index i + 1 for entry i of FEditButtons.
// CommonHeight is a running minimum that the caller carries from one button to the next, so it is
// final only after the last call.
void TCustomDBEditLx::SetupEditButtonControl(int Index, TEditButtonLx* Button, int AreaHeight, int& CommonHeight) {
    TEditButtonControlLineRec& rec = FEditButtonControlList[std::size_t(Index)];
    TEditButtonControlLx* control = rec.EditButtonControl;
    control->SetVisible(Button->Visible());
    control->SetEnabled(Button->Enabled());
    control->SetStyle(Button->Style());
    control->SetGlyph(Button->Glyph());
    control->SetNumGlyphs(TNumGlyphs(Button->NumGlyphs()));
    control->SetHint(Button->Hint());
    control->SetEditButtonImages(Button->Images());
    control->SetFlat(FFlat);
    int width = 0;
    if (Button->Visible()) {
        // A button width of 0 asks for the default width. A hidden button keeps width 0 and stays
        // out of the common height.
        if (Button->Width() > 0) width = Button->Width();
        else width = FFlat ? FlatButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
    }
    control->SetWidthNoNotify(width);
    if (Button->Visible()) CommonHeight = std::min(CommonHeight, FitEditButtonHeight(width, AreaHeight, FFlat));
    // The separator belongs to the unthemed flat look only. Otherwise its width is 0, so it takes
    // no room in the row.
    const bool line = FFlat && Button->Visible() && !AreThemesActive();
    rec.ButtonLine->SetVisible(line);
    rec.ButtonLine->SetWidth(line ? 1 : 0);
    ConnectEditButtonControl(control, this, Index);
}

// Brings the list of controls to the right length, copies the settings of every button into them,
// then places them in a row. The two passes cannot be merged, because each control gets the common
// height, which is known only once all buttons have been set up.
void TCustomDBEditLx::UpdateEditButtonControlsLayout() {
    const TRect area = GetEditButtonsRect();
    const int h = area.Height();
    int common = INT_MAX;
    // One entry more than the collection holds, for the main button at index 0.
    const std::size_t want = std::size_t(FEditButtons->Count() + 1);
    while (FEditButtonControlList.size() > want) {
        // The entry leaves the list before its controls are deleted, so the list holds no pointer
        // to a dying control.
        TEditButtonControlLineRec rec = FEditButtonControlList.back();
        FEditButtonControlList.pop_back();
        delete rec.EditButtonControl;
        delete rec.ButtonLine;
    }
    while (FEditButtonControlList.size() < want) {
        TEditButtonControlLineRec rec;
        rec.EditButtonControl = NewEditButtonControl();
        rec.ButtonLine = new TShape(this);
        rec.ButtonLine->SetParent(this);
        FEditButtonControlList.push_back(rec);
    }
    SetupEditButtonControl(0, FEditButton, h, common);
    for (int i = 0; i < FEditButtons->Count(); ++i) SetupEditButtonControl(i + 1, FEditButtons->GetEditButton(i), h, common);
    // No visible button has lowered the height, so the full area height replaces the start value.
    if (common == INT_MAX) common = h;
    // From the outer edge inwards, last entry first: each control, then its
    // separator on its inner side.
    const bool rtl = UseRightToLeftAlignment();
    // x is the edge still free. Left to right with an area ending at 100, a main button of 17, one
    // further button of 20 and no separators, the further button gets 80 to 100, the main one 63
    // to 80, and used ends at 37.
    int x = rtl ? area.Left : area.Right;
    int used = 0;
    for (int i = int(FEditButtonControlList.size()) - 1; i >= 0; --i) {
        TEditButtonControlLineRec& rec = FEditButtonControlList[std::size_t(i)];
        for (TControl* c : {static_cast<TControl*>(rec.EditButtonControl), static_cast<TControl*>(rec.ButtonLine)}) {
            const int w = c->Visible() ? c->Width() : 0;
            if (rtl) {
                c->SetBounds(x, area.Top, w, common);
                x += w;
            } else {
                x -= w;
                c->SetBounds(x, area.Top, w, common);
            }
            used += w;
        }
    }
    // GetEditButtonsRect and TextAreaRect both read this width, so the text area must be applied
    // again after a layout, as EditButtonChanged does.
    FButtonWidth = used;
    FButtonHeight = common;
}

void TCustomDBEditLx::UpdateEditButtonControlsState() {
    for (TEditButtonControlLineRec& rec : FEditButtonControlList) {
        const int index = rec.EditButtonControl->Tag();
        // Tag is 0 for the main button and one above the collection index for the others. A tag
        // past the end of the collection gives no button, and the control is then disabled.
        TEditButtonLx* b = index == 0 ? FEditButton
                                      : (index - 1 < FEditButtons->Count() ? FEditButtons->GetEditButton(index - 1)
                                                                           : nullptr);
        // A button is usable only if the edit is enabled too. The setup pass looks at the button's
        // own setting alone, so this has to run after it.
        rec.EditButtonControl->SetEnabled(Enabled() && b && b->Enabled());
        rec.EditButtonControl->SetActive(FBorderActive);
        // While the border is inactive, the separator takes the edit's own colour and blends into
        // the background.
        rec.ButtonLine->Pen()->SetColor(FBorderActive ? clBtnFace : Color());
    }
}

// The order matters: the layout sets the new button width and resets the enabled states, the state
// pass then corrects those, and the text area is last because it is cut by the new width. Before
// the window exists, nothing is done.
void TCustomDBEditLx::EditButtonChanged(TObject*) {
    if (!HandleAllocated()) return;
    UpdateEditButtonControlsLayout();
    UpdateEditButtonControlsState();
    ApplyTextAreaRect();
    Invalidate();
}

// Index uses the numbering of the control list: 0 for the main button, i + 1 for entry i of the
// collection, -1 for no match. When several buttons share a shortcut, the main button wins, then
// the earliest entry.
TEditButtonLx* TCustomDBEditLx::FindEditButtonByShortCut(TShortCut ShortCut, int& Index) {
    Index = -1;
    // A shortcut of 0 means none; without this test it would match the first button that has no
    // shortcut.
    if (ShortCut == 0) return nullptr;
    if (FEditButton->ShortCut() == ShortCut) {
        Index = 0;
        return FEditButton;
    }
    for (int i = 0; i < FEditButtons->Count(); ++i)
        if (FEditButtons->GetEditButton(i)->ShortCut() == ShortCut) {
            Index = i + 1;
            return FEditButtons->GetEditButton(i);
        }
    return nullptr;
}

// ---------------------------------------------------------------- presses, clicks, drop-downs

static void PopupButtonMenu(TEditButtonControlLx* Control, TPopupMenu* Menu) {
    // The menu opens at the control's lower edge, from its left corner, or from its right corner
    // if the menu is aligned right.
    const TPoint p = Control->ClientToScreen(
        TPoint(Menu->Alignment() == paRight ? Control->Width() : 0, Control->Height()));
    Menu->Popup(p.X, p.Y);
    ExtractQueuedClickInside(Control);
    // The control gets a release of its own, so its press ends even if the menu took the real one.
    Control->Perform(WM_LBUTTONUP, 0, 0);
}

// The main button is recognised by comparing its control with entry 0 of the list; the others are
// found by their tag. In both cases the event handler runs first, and setting Handled keeps the
// menu or drop-down from opening.
void TCustomDBEditLx::DispatchEditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    if (CanFocus() && !Focused()) SetFocus();
    Handled = false;
    auto* control = static_cast<TEditButtonControlLx*>(Sender);
    if (!FEditButtonControlList.empty() && control == FEditButtonControlList[0].EditButtonControl) {
        if (OnButtonDown) OnButtonDown(this, TopButton, AutoRepeat, Handled);
        if (Handled) return;
        // The menu goes before the drop-down list, and a main button with an action opens no list
        // from here.
        if (FEditButton->DropdownMenu()) PopupButtonMenu(control, FEditButton->DropdownMenu());
        else if (!FEditButton->Action()) DropDownFromButton(!TopButton);
        return;
    }
    const int index = control->Tag() - 1;
    if (index < 0 || index >= FEditButtons->Count()) return;
    TEditButtonLx* b = FEditButtons->GetEditButton(index);
    if (b->OnDown) b->OnDown(b, TopButton, AutoRepeat, Handled);
    if (!Handled && b->DropdownMenu()) PopupButtonMenu(control, b->DropdownMenu());
}

void TCustomDBEditLx::DispatchEditButtonClick(TObject* Sender) {
    bool handled = false;
    auto* control = static_cast<TEditButtonControlLx*>(Sender);
    const bool main = !FEditButtonControlList.empty() && control == FEditButtonControlList[0].EditButtonControl;
    if (main) {
        FEditButton->Click(Sender, handled);
        // The edit's own event follows the button's Click, and only if that left the click
        // unhandled.
        if (!handled && OnButtonClick) OnButtonClick(this, handled);
    } else {
        const int index = control->Tag() - 1;
        if (index >= 0 && index < FEditButtons->Count()) FEditButtons->GetEditButton(index)->Click(Sender, handled);
    }
    // The click that ends an opening press must not close the list again. The press sets
    // FNoClickCloseUp, its click skips CloseUp and clears the flag; the next press finds the list
    // open and leaves the flag alone, so its click closes the list.
    if (!handled && FDroppedDown && !FNoClickCloseUp && main) CloseUp(false);
    FNoClickCloseUp = false;
}

void TCustomDBEditLx::DispatchEditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    auto* control = static_cast<TControl*>(Sender);
    if (X < 0 || X >= control->ClientWidth() || Y < 0 || Y > control->ClientHeight()) FNoClickCloseUp = false;
}

void TCustomDBEditLx::DropDownFromButton(bool) {
    // Up-down buttons open no list, and a list already open is left for the click to close.
    if (FEditButton->Style() == ebsUpDownLx || FEditButton->Style() == ebsAltUpDownLx || FDroppedDown) return;
    DropDown();
    FNoClickCloseUp = true;
}

// Holds the main button down and closes the most-recently-used list, so that the two do not stand
// open together. No window is opened here; CloseUp lets the button up again.
void TCustomDBEditLx::DropDown() {
    if (!FEditButtonControlList.empty()) FEditButtonControlList[0].EditButtonControl->SetAlwaysDown(true);
    if (FMRUList->DroppedDown()) MRUListCloseUp(FMRUList, false);
}

void TCustomDBEditLx::CloseUp(bool) {
    if (!FEditButtonControlList.empty()) FEditButtonControlList[0].EditButtonControl->SetAlwaysDown(false);
}

// ---------------------------------------------------------------- most-recently-used list

void TCustomDBEditLx::MRUItemMatches(const String& AText, bool& Accept) {
    // An item matches if it begins with the text: "Ab" accepts "abacus" when case is ignored. An
    // empty text accepts every item, an item shorter than the text fails, and OnFilterItem has the
    // last word.
    const String current = Text();
    const Qt::CaseSensitivity cs = FMRUList->CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    Accept = AText.left(current.size()).compare(current, cs) == 0;
    if (FMRUList->OnFilterItem) FMRUList->OnFilterItem(this, Accept);
}

void TCustomDBEditLx::StoreMRUListboxSize(TObject*) {
    // Rows and width are kept only while the list is down; MRUListDropDown uses the stored rows as
    // its upper limit.
    if (!FMRUList->DroppedDown() || !FMRUListControl) return;
    FMRUList->SetRows(FMRUListControl->RowCount());
    FMRUList->SetWidth(FMRUListControl->Width());
}

TMRUListboxLx* TCustomDBEditLx::NewMRUListbox() {
    auto* list = new TMRUListboxLx(this);
    list->SetVisible(false);
    list->SetCtl3D(false);
    list->SetParentCtl3D(false);
    list->SetSorted(true);
    list->SetParent(this);
    if (HandleAllocated()) list->HandleNeeded();  // its window made hidden at once
    list->OnMouseUp = [this](TObject* Sender, TMouseButton B, TShiftState Shift, int X, int Y) {
        MRUListMouseUp(Sender, B, Shift, X, Y);
    };
    return list;
}

// A mask may show its literals even with nothing typed, so UpdateMRUFilter compares with this text
// instead of an empty string.
String TCustomDBEditLx::EmptyMaskText() const {
    return IsMasked() ? FormatMaskText(EditMask(), String()) : String();
}

// An emptied text closes the list. Any other text filters again through MRUListDropDown, which
// serves an open list as well as a closed one, but not while the edit's other drop-down is open.
void TCustomDBEditLx::UpdateMRUFilter() {
    const String empty = EmptyMaskText();
    if (FMRUList->DroppedDown() && Text() == empty) {
        MRUListCloseUp(FMRUList, false);
        return;
    }
    if (FMRUList->Active() && Showing() && !FDroppedDown && Text() != empty && Focused()) MRUListDropDown(FMRUList);
}

void TCustomDBEditLx::MRUListDropDown(TObject*) {
    if (!FMRUListControl) FMRUListControl = NewMRUListbox();
    TMRUListboxLx* list = FMRUListControl;
    // Filtering gives way to a key waiting behind it; should that key act
    // on the list rather than change the text, the filtering is finished
    // first (CompleteMRUFilter).
    const bool complete = FMRUList->FilterItemsTo(list->Items(), Text());
    const int matches = list->Items()->Count();
    if (matches == 0) {
        MRUListCloseUp(FMRUList, false);
        // Set after the close-up, which clears the flag. A filtering cut short may have missed
        // matches, so even an empty result has to be remembered as unfinished.
        FMRUFilterCut = !complete;
        return;
    }
    // With 7 rows allowed and 3 matches, the list shows 3.
    const int rows = std::min(FMRUList->Rows(), matches);
    TRect fr;
    // The sides come from the window's text rectangle, so the list lines up with the text rather
    // than with the buttons or image.
    if (HandleAllocated()) Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fr));
    else fr = ClientRect();
    const TPoint tl = ClientToScreen(TPoint(fr.Left, 0));
    const TPoint br = ClientToScreen(TPoint(fr.Right, ClientHeight()));
    const TRect screenRect(tl.X, tl.Y, br.X, br.Y);
    DropDownMRUListbox(FMRUList, list, screenRect, rows, fr.Width(), Color(), Font());
    list->SizeGrip()->OnParentResized = [this](TObject* Sender) { StoreMRUListboxSize(Sender); };
    FMRUFilterCut = !complete;
}

void TCustomDBEditLx::CompleteMRUFilter() {
    FMRUFilterCut = false;
    if (!FMRUList->Active() || !Showing() || FDroppedDown) return;
    // The filtering must now run to its end, so giving way to waiting keys is switched off. The
    // old setting is put back on an exception too.
    const bool cancel = FMRUList->CancelIfKeyInQueue();
    FMRUList->SetCancelIfKeyInQueue(false);
    try {
        MRUListDropDown(FMRUList);
    } catch (...) {
        FMRUList->SetCancelIfKeyInQueue(cancel);
        throw;
    }
    FMRUList->SetCancelIfKeyInQueue(cancel);
}

// Clears the mark of an unfinished filtering even if the list is already closed; a repeated call
// does nothing more.
void TCustomDBEditLx::MRUListCloseUp(TObject*, bool Accept) {
    FMRUFilterCut = false;
    if (!FMRUList->DroppedDown()) return;
    TMRUListboxLx* list = FMRUListControl;
    if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);
    bool hadFocus = false;
    if (list) {
        // Asked before hiding, since a hidden list no longer has the focus to pass back to the
        // edit.
        hadFocus = list->Focused();
        list->Hide();
    }
    if (hadFocus && CanFocus()) SetFocus();
    // Cleared before ShowText, so code that reacts to the new text finds the list closed.
    FMRUList->SetDroppedDown(false);
    // The chosen item is taken over only if the edit is writable, the data link agrees to edit,
    // and an item is selected.
    if (Accept && !FReadOnly && FDataLink->Edit() && list && list->ItemIndex() >= 0) {
        ShowText(list->Items()->Strings(list->ItemIndex()));
        if (Focused()) SelectAll();
    }
}

void TCustomDBEditLx::MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft) return;
    auto* list = static_cast<TControl*>(Sender);
    // A release inside the list takes the item; one outside closes the list and keeps the text.
    MRUListCloseUp(FMRUList, X >= 0 && Y >= 0 && X < list->ClientWidth() && Y < list->ClientHeight());
}

bool TCustomDBEditLx::HandleMRUListKey(TMessage& Message) {
    // A key meant for the list must find all the matches, so a filtering cut short is finished
    // before the key is handled.
    if (FMRUFilterCut && IsMRUListKeyLx(Message.Msg, Message.WParamLo(), KeyboardShiftState())) CompleteMRUFilter();
    return HandleMRUListboxKeyLx(Message, FMRUList, FMRUListControl, FMRUConsumedChar,
                                 [this](bool Accept) { MRUListCloseUp(FMRUList, Accept); });
}

void TCustomDBEditLx::CMCancelMode(TCMCancelMode& Message) {
    TCustomMaskEdit::CMCancelMode(Message);
    if (TControl* capture = GetCaptureControl(); capture && capture->Parent() == this)
        capture->Perform(WM_CANCELMODE);
    TControl* sender = Message.Sender();
    const bool inside = ContainsControl(sender);
    // The list stays open while the sender lies within the edit or the list itself.
    if (!inside && !(FMRUListControl && FMRUListControl->ContainsControl(sender)) && FMRUList->DroppedDown())
        MRUListCloseUp(FMRUList, false);
    // The drop-down window closes for a sender outside both it and the edit. A sender inside the
    // edit leaves it open, except the edit itself when FOwnCancelModeClosesDropDown is set.
    if (TWinControl* w = ShownDropDownWindow();
        w && !w->ContainsControl(sender) && (!inside || (sender == this && FOwnCancelModeClosesDropDown)))
        CloseUp(false);
}

void TCustomDBEditLx::CMMouseWheel(TCMMouseWheel& Message) {
    // The wheel goes to the drop-down window first, then to the most-recently-used list, then to
    // the edit. A result of 0 means the window did not use it, and the next one is asked.
    if (TWinControl* w = ShownDropDownWindow(); w && w->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
    }
    if (FMRUList->DroppedDown() && FMRUListControl) {
        if (FMRUListControl->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
            Message.Result = 1;
            return;
        }
    }
    TCustomMaskEdit::CMMouseWheel(Message);
}
