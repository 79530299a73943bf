// The cell editor of the base grid and the grid's side of editing: when the
// editor is made, loaded, placed and hidden, and how its text goes back.

#include "controls/GridsLx.h"

#include "platform/gfx/Gdi.h"
#include "platform/ui/Forms.h"

#include <algorithm>

// ---------------------------------------------------------------- TInplaceEdit

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetBorderStyle(bsNone);
    SetDoubleBuffered(false);
    // Shown only where the grid places it.
    SetVisible(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    // Multi-line, so that the formatting rectangle can be set.
    Params.Style |= ES_MULTILINE;
}

// Both ends of the selection fall behind the last character, which leaves nothing selected and the
// caret at the end of the text.
void TInplaceEdit::Deselect() {
    Perform(EM_SETSEL, WPARAM(0x7FFFFFFF), LPARAM(-1));
}

// Asks the window rather than the control's own flag, so it is also false while a parent is
// hidden. It does not create a handle.
bool TInplaceEdit::Visible() {
    return HandleAllocated() && IsWindowVisible(Handle());
}

// The window focus only: the form keeps the grid as its active control.
void TInplaceEdit::SetFocus() {
    if (Visible()) ::SetFocus(Handle());
}

void TInplaceEdit::Invalidate() {
    TCustomMaskEdit::Invalidate();
    // The grid under the editor is repainted once, without erasing.
    if (FGrid && FGrid->HandleAllocated()) {
        const TRect r = BoundsRect();
        FGrid->InvalidateRect(&r, false);
    }
}

void TInplaceEdit::Hide() {
    if (!HandleAllocated() || !Visible()) return;
    // Done while the editor still covers its cell, so that the grid area under it is marked for
    // repainting.
    Invalidate();
    const bool hadFocus = Focused();
    // The focus goes back to the grid before the window disappears. The grid's WMSetFocus sees
    // that it comes from the editor and does not show the editor again.
    if (hadFocus && FGrid && FGrid->HandleAllocated()) ::SetFocus(FGrid->Handle());
    SetVisible(false);
}

bool TInplaceEdit::PosEqual(const TRect& Rect) {
    return BoundsRect() == Rect;
}

void TInplaceEdit::PlaceAt(const TRect& Rect, bool Redraw) {
    // An empty rectangle means that the cell is not on screen.
    if (Rect.IsEmpty()) {
        Hide();
        return;
    }
    HandleNeeded();
    // Has to be read before SetVisible below, after which the editor would count as visible
    // already.
    const bool redraw = Redraw || !Visible();
    // Marks the old place for repainting; the second Invalidate, after the move, marks the new
    // one.
    Invalidate();
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    SetVisible(true);
    BringToFront();
    RefreshTextMargins();
    if (redraw) Invalidate();
    // The editor takes the focus from the grid but not from another control, so placing it during
    // scrolling or resizing does not pull the user away.
    if (FGrid && FGrid->Focused()) SetFocus();
}

void TInplaceEdit::RefreshTextMargins() {
    // Two pixels are left free at the left, top and right, none at the bottom: an editor of 64 x
    // 20 gets the rectangle 2, 2, 62, 20. It depends on the size, so it is set again at each
    // placement.
    TRect r(2, 2, Width() - 2, Height());
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    Perform(EM_SCROLLCARET);
}

void TInplaceEdit::LoadCellContents() {
    // The order matters. The old text is cleared so that the new mask is not applied to it, and
    // the mask is in place before the new text arrives. FGrid must be attached.
    SetText(String());
    SetEditMask(FGrid->GetCellEditMask(FGrid->Col(), FGrid->Row()));
    SetText(FGrid->GetCellEditText(FGrid->Col(), FGrid->Row()));
    SetMaxLength(FGrid->GetEditorMaxLength());
}

bool TInplaceEdit::IsTextChangeAllowed() {
    return !FGrid || FGrid->IsEditModifyAllowed();
}

// The caret's position is not reported by the edit; with a selection it
// stands at the selection's end, as after selecting all.
bool TInplaceEdit::CaretAtLeftSide() {
    const int s = SelStart(), e = s + SelLength(), len = int(Text().size());
    const int caret = e;
    // True with nothing selected at the start, or with the whole text selected. For "abc" a
    // selection of 0 to 3 counts, 0 to 2 does not; an empty text is at both sides.
    return (caret == 0 && s == 0 && (e == 0 || e == len)) || (caret == len && s == 0 && e == len);
}

bool TInplaceEdit::CaretAtRightSide() {
    const int s = SelStart(), e = s + SelLength(), len = int(Text().size());
    const int caret = e;
    // For "abc" the caret behind the c counts, and so does the whole text selected; selecting just
    // "bc" does not, although it ends at the right.
    return caret == len && e == len && (s == 0 || s == e);
}

void TInplaceEdit::SendToGrid(Word& Key, TShiftState Shift) {
    FGrid->KeyDown(Key, Shift);
    // Clearing the key marks it as used, so KeyDown neither raises the grid's event for it nor
    // passes it to the edit.
    Key = 0;
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (!FGrid) {
        TCustomMaskEdit::KeyDown(Key, Shift);
        return;
    }
    const bool always = FGrid->Options().Contains(goAlwaysShowEditor);
    // Keys that stay in the editor still reach the grid's OnKeyDown handler, which may change Key
    // or set it to 0 to suppress it.
    auto gridEvent = [&] {
        if (FGrid->OnKeyDown) FGrid->OnKeyDown(FGrid, Key, Shift);
    };
    switch (Key) {
        case VK_TAB:
            if (!Shift.Contains(ssAlt)) SendToGrid(Key, Shift);
            break;
        case VK_ESCAPE:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
            SendToGrid(Key, Shift);
            break;
        case VK_HOME:
        case VK_LEFT:
            // Left and Home leave the cell just when the editor is permanently shown and the caret
            // cannot go further, or with Ctrl. Otherwise they move within the text.
            if (always && (Shift.Contains(ssCtrl) || CaretAtLeftSide())) SendToGrid(Key, Shift);
            break;
        case VK_END:
        case VK_RIGHT:
            if (always && (Shift.Contains(ssCtrl) || CaretAtRightSide())) SendToGrid(Key, Shift);
            break;
        case VK_INSERT:
            if (Shift.Empty())
                SendToGrid(Key, Shift);
            else if (Shift == TShiftState{ssShift} && !FGrid->IsEditModifyAllowed())
                Key = 0;
            break;
        case VK_DELETE:
            if (Shift.Contains(ssCtrl))
                SendToGrid(Key, Shift);
            else if (!FGrid->IsEditModifyAllowed())
                Key = 0;
            break;
        case 'A':
            if (Shift.Contains(ssCtrl)) SelectAll();
            break;
        case VK_F2:
            // The handler is asked first; if it leaves the key as F2, the selection is removed so
            // that typing adds to the text instead of replacing it.
            gridEvent();
            if (Key == VK_F2) {
                Deselect();
                return;
            }
            break;
        default:
            break;
    }
    if (Key != 0) {
        gridEvent();
        if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
    }
}

void TInplaceEdit::CharKeyPress(WideChar& Key) {
    if (!FGrid) {
        TCustomMaskEdit::KeyPress(Key);
        return;
    }
    // The grid sees the character first and may clear it. Without goAlwaysShowEditor the base
    // grid's KeyPress uses up Enter to leave editing, so the Enter branch below serves the
    // permanently shown editor.
    FGrid->KeyPress(Key);
    ushort c = Key.unicode();
    if (c >= 32 && !FGrid->IsEditCharAccepted(Key)) {
        Key = WideChar(0);
        MessageBeep(0);
        c = 0;
    }
    if (c == '\r') {
        const int len = int(Text().size());
        // Enter switches between everything selected and the caret at the end.
        if (SelStart() == 0 && SelLength() == len)
            Deselect();
        else
            SelectAll();
        c = 0;
    } else if (c == '\t' || c == 27) {
        c = 0;
    }
    // These are the characters that change the text: backspace (8), Ctrl+V (22), Ctrl+X (24) and
    // the printable ones. Permission is asked for these alone, so Ctrl+C, which is 3, passes in a
    // read-only cell.
    if ((c == 8 || c == 22 || c == 24 || c >= 32) && !FGrid->IsEditModifyAllowed()) c = 0;
    Key = WideChar(c);
    if (c != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TInplaceEdit::MouseDoubleClick() {
    if (FGrid) FGrid->DblClick();
}

bool TInplaceEdit::WheelScroll(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (!FGrid) return TCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
    return FGrid->DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TInplaceEdit::HandleWmGetDlgCode(TMessage& Message) {
    TCustomMaskEdit::WMGetDlgCode(Message);
    // Tab is claimed just when the grid uses it to walk through cells; otherwise it keeps moving
    // between the form's controls.
    if (FGrid && FGrid->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::HandleWmPaste(TMessage& Message) {
    // Paste, cut and clear can arrive without a key press, for instance from the context menu, so
    // the checks in KeyDown and CharKeyPress do not cover them.
    if (IsTextChangeAllowed()) TCustomMaskEdit::WMPaste(Message);
}
void TInplaceEdit::HandleWmCut(TMessage& Message) {
    if (IsTextChangeAllowed()) TCustomMaskEdit::WMCut(Message);
}
void TInplaceEdit::HandleWmClear(TMessage& Message) {
    if (IsTextChangeAllowed()) TCustomMaskEdit::WMClear(Message);
}

// The grid shows and hides the editor itself.
void TInplaceEdit::HandleCmShowingChanged(TMessage&) {}

void TInplaceEdit::WndProc(TMessage& Message) {
    HandleWindowMessage(Message);
}

void TInplaceEdit::HandleWindowMessage(TMessage& Message) {
    if (Message.Msg == WM_SETFOCUS) {
        // The form keeps the grid as its focused control while the editor
        // has the focus; the editor's own bookkeeping of the form is skipped.
        TCustomForm* f = GetParentForm(this);
        if (!f || !FGrid || f->SetFocusedControl(FGrid)) Dispatch(Message);
        return;
    }
    if (Message.Msg == WM_LBUTTONDOWN) {
        // The press that showed the editor and this one form a double click.
        if (FClickTime != 0 && GetMessageTime() - FClickTime < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
        FClickTime = 0;
    }
    TCustomMaskEdit::WndProc(Message);
}

// ---------------------------------------------------------------- the grid's side

TInplaceEdit* TCustomGridLx::NewInplaceEditor() {
    return new TInplaceEdit(this);
}

// Returns true when the editor was made by this call, which tells SyncInplaceEditor that it has no
// contents yet.
bool TCustomGridLx::EnsureInplaceEditor() {
    if (FInplaceEdit) return false;
    FInplaceEdit = NewInplaceEditor();
    FInplaceEdit->AttachToGrid(this);
    FInplaceEdit->SetParent(this);
    return true;
}

void TCustomGridLx::StoreEditorText() {
    // The pair -1, -1 means that the editor holds no cell; whatever text is left in it then
    // belongs nowhere.
    if (!FInplaceEdit || (FInplaceCol == -1 && FInplaceRow == -1)) return;
    AcceptCellEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGridLx::HideInplaceEditor() {
    if (!FInplaceEdit) {
        FInplaceCol = -1;
        FInplaceRow = -1;
        return;
    }
    try {
        // Must come first, while FInplaceCol and FInplaceRow still name the edited cell. If the
        // text is refused with an exception, the editor is still detached and hidden before the
        // exception goes on.
        StoreEditorText();
    } catch (...) {
        FInplaceCol = -1;
        FInplaceRow = -1;
        FInplaceEdit->Hide();
        throw;
    }
    // Cleared before Hide, because hiding can move the focus; anything that sets off finds no cell
    // and stores nothing a second time.
    FInplaceCol = -1;
    FInplaceRow = -1;
    FInplaceEdit->Hide();
}

// Brings the editor in line with the current cell. Going from row 4 to row 5, it stores the text
// of row 4, loads row 5 and selects it all; when the cell is unchanged, as after scrolling, it
// just moves the window and leaves the typed text alone.
void TCustomGridLx::SyncInplaceEditor() {
    if (FComponentState.Contains(csDestroying) || !IsEditorShowAllowed()) return;
    bool load = false;
    if (EnsureInplaceEditor()) {
        load = true;
    } else if (FCurrent.X != FInplaceCol || FCurrent.Y != FInplaceRow) {
        HideInplaceEditor();
        load = true;
    }
    if (load) {
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FInplaceEdit->LoadCellContents();
        // A maximum length of -1 marks the cell's text as not changeable.
        FCanEditModify = FInplaceEdit->MaxLength() != -1;
        FInplaceEdit->SelectAll();
    }
    // Asked again, since storing and loading call out to the grid's cell methods, which may have
    // ended the editing.
    if (IsEditorShowAllowed()) FInplaceEdit->Move(CellDisplayRect(FCurrent.X, FCurrent.Y));
}

void TCustomGridLx::SetEditorMode(bool v) {
    if (v) {
        EnterEditorMode();
        if (FInplaceEdit) FInplaceEdit->Deselect();
    } else {
        LeaveEditorMode();
    }
}

void TCustomGridLx::EnterEditorModeWithChar(WideChar Ch) {
    EnterEditorMode();
    // Posted, not sent, so the character is handled after the current message, by the editor's own
    // key path. Right after loading all text is selected, so the character replaces it.
    if (FInplaceEdit) PostMessage(FInplaceEdit, WM_CHAR, WPARAM(Ch.unicode()));
}

// Forgets the cell without storing, so an unsaved text is dropped. If an editor may be shown, the
// mismatch makes SyncInplaceEditor load the cell afresh.
void TCustomGridLx::ResetInplaceEditor() {
    FInplaceCol = -1;
    FInplaceRow = -1;
    SyncInplaceEditor();
}

// ---------------------------------------------------------------- grid messages of editing

void TCustomGridLx::WMChar(TWMKey& Message) {
    const Word c = Message.CharCode();
    // Backspace opens the editor as printable characters do; Enter, Tab and Esc are below 32 and
    // take the normal way.
    if (FOptions.Contains(goEditing) && (c == 8 || c >= 32))
        EnterEditorModeWithChar(WideChar(c));
    else
        TCustomControl::WMChar(Message);
}

void TCustomGridLx::WMCommand(TWMCommand& Message) {
    if (FInplaceEdit && FInplaceEdit->HandleAllocated() && Message.Ctl() == FInplaceEdit->Handle() &&
        Message.NotifyCode() == EN_CHANGE)
        StoreEditorText();
    TCustomControl::WMCommand(Message);
}

void TCustomGridLx::CMWantSpecialKey(TWMKey& Message) {
    if (FOptions.Contains(goEditing) && Message.CharCode() == VK_RETURN) {
        // Claims Enter for the grid, so that it starts or ends editing instead of pressing the
        // form's default button.
        Message.Result = 1;
        return;
    }
    TCustomControl::CMWantSpecialKey(Message);
}

void TCustomGridLx::KeyPress(WideChar& Key) {
    TCustomControl::KeyPress(Key);
    if (!FOptions.Contains(goAlwaysShowEditor) && Key.unicode() == '\r') {
        if (FEditorMode)
            LeaveEditorMode();
        else
            EnterEditorMode();
        Key = WideChar(0);
    }
}

void TCustomGridLx::WMSetFocus(TWMSetFocus& Message) {
    TCustomControl::WMSetFocus(Message);
    const bool fromEditor =
        FInplaceEdit && FInplaceEdit->HandleAllocated() && Message.FocusedWnd() == FInplaceEdit->Handle();
    // Focus returning from the editor, as in its Hide, must not show the editor again.
    if (fromEditor) return;
    InvalidateCellRange(SelectionRect());
    SyncInplaceEditor();
}

void TCustomGridLx::WMKillFocus(TWMKillFocus& Message) {
    TCustomControl::WMKillFocus(Message);
    InvalidateCellRange(SelectionRect());
    const bool toEditor =
        FInplaceEdit && FInplaceEdit->HandleAllocated() && Message.FocusedWnd() == FInplaceEdit->Handle();
    // Focus passing to the grid's own editor is no real loss; hiding it here would close it the
    // moment it opened.
    if (!toEditor) HideInplaceEditor();
}

void TCustomGridLx::DoExit() {
    TCustomControl::DoExit();
    if (!FOptions.Contains(goAlwaysShowEditor)) LeaveEditorMode();
}

void TCustomGridLx::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    if (FInplaceEdit) FInplaceEdit->SetFont(Font());
}

void TCustomGridLx::CMCancelMode(TCMCancelMode& Message) {
    if (FInplaceEdit) FInplaceEdit->WndProc(Message);
    TCustomControl::CMCancelMode(Message);
    CancelGridState();
}
