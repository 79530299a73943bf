// The data grid's cell editor at the keyboard and the mouse: which keys it
// keeps, which go to its grid or its open drop-down, type-ahead completion
// from the column's lists, Delete and Backspace in list cells, paste, and
// stepping values with the up/down button and the double click.

#include "grid/DBGridLxEditor.h"

#include "controls/CalculatorLx.h"
#include "gridcore/DbUtilsLx.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Focus.h"

#include <algorithm>

bool TDBGridInplaceEdit::IsDropDownStyle() {
    switch (FEditStyle) {
        case esPickList:
        case esDataList:
        case esDateCalendar:
        case esAltCalendar: return true;
        case esDropDown:
        case esAltDropDown: {
            TColumnLx* c = CurColumn();
            return c && dynamic_cast<TNumericField*>(c->Field());
        }
        default: return false;
    }
}

// The column's edit text of the field, leaving the key chosen in the
// editor as it is (asking the column resets it to the field's key).
String TDBGridInplaceEdit::FieldEditText(TColumnLx* Column) {
    TCustomDBGridLx* g = DBGrid();
    const Variant key = g->EditKeyValue();
    const String text = Column->ColumnEditText();
    g->SetEditKeyValue(key);
    return text;
}

String TDBGridInplaceEdit::TextWithoutSelection() const {
    String t = Text();
    t.remove(SelStart(), SelLength());
    return t;
}

void TDBGridInplaceEdit::SyncEditValueWithText() {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g || !c->CanModify(true)) return;
    g->SetEditTextValue(Text());
    if (FEditStyle == esDataList) {
        TField* f = c->Field();
        TDataSet* lds = DataListDataSet(c);
        Variant key = Variant::Null();
        try {
            if (f && lds && lds->Active() && !Text().isEmpty() &&
                lds->Locate(f->LookupResultField(), Variant(Text()), TLocateOptions{loCaseInsensitive}))
                key = lds->FieldValues(f->LookupKeyFields());
        } catch (const EDatabaseError&) {
            // A list without the named fields knows no key for the text.
            key = Variant::Null();
        }
        g->SetEditKeyValue(key);
        SetDataListKeyValue(key);
        return;
    }
    if (FPickList) FPickList->SetItemIndex(FindListItemByText(c->PickList(), Text(), 0));
}

// ---------------------------------------------------------------- key down

void TDBGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g) {
        TInplaceEdit::KeyDown(Key, Shift);
        return;
    }
    const TColumnLxType type = c->GetColumnType();
    // 1. Ctrl+Enter is the ellipsis button's click.
    if ((FEditStyle == esEllipsis || FEditStyle == esDropDown) && Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
        FSwallowChar = true;
        g->FireEditButtonClick();
        Key = 0;
        return;
    }
    // 2. Delete in a key list cell.
    const bool listCell = type == ctKeyPickList || type == ctLookupField;
    if (Key == VK_DELETE && Shift.Empty() && listCell && c->CanModify(false)) {
        if (SelStart() == 0 && SelLength() == int(Text().size()) && c->CanModify(true)) {
            if (FEditStyle == esDataList) {
                // Emptying a lookup writes its key fields: a key the user may
                // not change keeps the cell as it is.
                TField* f = c->Field();
                TDataSet* ds = f ? f->DataSet() : nullptr;
                if (f && ds && AllFieldsCanModify(ds->GetFieldList(f->KeyFields()))) {
                    ds->Edit();
                    g->DataLink()->Modified_();
                    g->SetEditKeyValue(Variant::Null());
                    SetEditText(String());
                    SetDataListKeyValue(Variant::Null());
                }
            } else if (FEditStyle == esPickList && type == ctKeyPickList) {
                // The key follows the text when the cell is written: an
                // empty text writes no key.
                SetEditText(String());
            }
            Key = 0;
            return;
        }
        if (c->OnNotInList) {
            if (c->CanModify(true)) {
                const int start = SelStart();
                SetText(TextWithoutSelection());
                SetSelStart(start);
                SyncEditValueWithText();
            }
        } else {
            Key = 0;
            return;
        }
    }
    // 3. Backspace in a key list cell.
    if (Key == VK_BACK && listCell) {
        if (c->OnNotInList) {
            if (c->CanModify(true)) {
                int start = SelStart();
                String t = TextWithoutSelection();
                if (start > 0) {
                    t.remove(start - 1, 1);
                    --start;
                }
                SetText(t);
                SetSelStart(start);
                SyncEditValueWithText();
            }
            Key = 0;
            FSwallowChar = true;
            return;
        }
        Key = VK_LEFT;
        FSwallowChar = true;
    }
    // 4. Up and Down inside a wrapped text.
    if ((Key == VK_UP || Key == VK_DOWN) && FWordWrap && HandleAllocated()) {
        if (!g->Options().Contains(dgAlwaysShowEditor)) return;
        const int line = int(Perform(EM_LINEFROMCHAR, WPARAM(SelStart())));
        const int lines = int(Perform(EM_GETLINECOUNT));
        const bool all = SelStart() == 0 && SelLength() == int(Text().size());
        // Line indexes count from 0: the last line is lines - 1.
        if (!(all || (Key == VK_UP && line == 0) || (Key == VK_DOWN && line == lines - 1))) return;
    }
    // 5. Enter as Tab, and the grid's own key.
    if ((Key == VK_RETURN && g->OptionsLx().Contains(dghEnterAsTab)) ||
        IsShortCutOf(GridPrevRecordValueShortCut, Key, Shift)) {
        FSwallowChar = Key == VK_RETURN;
        g->KeyDown(Key, Shift);
        Key = 0;
        return;
    }
    // Enter writes the text before the grid ends editing: a value the field
    // refuses raises its own message here, and the editor stays with the
    // text as typed (the Enter's character does not end editing).
    if (Key == VK_RETURN && Shift.Empty() && g->DataLink()->Active() && g->DataSet() &&
        (g->DataSet()->State() == dsEdit || g->DataSet()->State() == dsInsert) && Text() != FieldEditText(c)) {
        FSwallowChar = true;
        g->SetEditTextValue(Text());
        g->DataLink()->Modified_();
        g->DataLink()->UpdateRecord();
        FSwallowChar = false;
    }
    // 6. Ctrl+F starts a search by typing over the whole data (the editor
    // gives way to it); in a search already running it opens the find window.
    if (IsShortCutOf(GridIncSearchShortCut, Key, Shift) && g->OptionsLx().Contains(dghIncSearch)) {
        Key = 0;
        if (g->InplaceSearching() && g->OptionsLx().Contains(dghDialogFind) &&
            GridFindDialogShortCut == GridIncSearchShortCut) {
            const String text = SelText();
            g->StopInplaceSearch();
            g->ExecuteFindDialog(text, String(), g->IsFindDialogShowAsModal());
        } else {
            g->StartInplaceSearch(String(), -1, ltdAllLx);
        }
        return;
    }
    // 7. The find window with the selected text.
    if (IsShortCutOf(GridFindDialogShortCut, Key, Shift) && g->OptionsLx().Contains(dghDialogFind)) {
        g->ExecuteFindDialog(SelText(), String(), g->IsFindDialogShowAsModal());
        Key = 0;
        return;
    }
    // 8. The special row's short cut in a lookup cell: its text and value.
    // A column that may change but whose record does not go into editing
    // (its data source edits on no key) keeps the cell as it is: the key is
    // the special row's, not a button's nor the text's.
    if (FEditStyle == esDataList && c->DropDownSpecRow()->Visible() &&
        IsShortCutOf(c->DropDownSpecRow()->ShortCut(), Key, Shift) && c->CanModify(false)) {
        if (!c->CanModify(true)) return;
        TSpecRowLx* sr = c->DropDownSpecRow();
        SetText(sr->GetCellText(0));
        g->SetEditTextValue(Text());
        g->SetEditKeyValue(sr->Value());
        SetDataListKeyValue(sr->Value());
        SelectAll();
        return;
    }
    // 9. The short cut of an extra button.
    for (int i = 0; i < c->EditButtons()->Count(); ++i) {
        TEditButtonLx* b = c->EditButtons()->GetEditButton(i);
        if (!IsShortCutOf(b->ShortCut(), Key, Shift)) continue;
        if (TEditButtonControlLx* control = ButtonControl(i + 1)) {
            bool repeat = false;
            control->EditButtonDown(true, repeat);
            control->Click();
        }
        Key = 0;
        return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

void TDBGridInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    const Word key = Key;
    TInplaceEdit::KeyUp(Key, Shift);
    // The open lookup list ends a sort marking held with Ctrl.
    if (key == VK_CONTROL && FEditStyle == esDataList && FListVisible && FDataListIntf) {
        Word k = key;
        FDataListIntf->ListKeyUp(k, Shift);
    }
}

// ---------------------------------------------------------------- the drop-down's keys

void TDBGridInplaceEdit::DoDropDownKeys(Word& Key, TShiftState Shift) {
    const bool alt = Shift.Contains(ssAlt);
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && FListVisible && !alt && FActiveList != FPopupCalculator) {
        // A text the lookup data does not hold is not taken from the list:
        // the list closes and the typed text stays for the not-in-list test.
        TColumnLx* c = CurColumn();
        if (Key == VK_RETURN && c && c->OnNotInList && FActiveList && FActiveList == FDataList) {
            TDataSet* lds = DataListDataSet(c);
            TField* f = c->Field();
            bool found = false;
            try {
                found = f && lds && lds->Active() &&
                        lds->Locate(f->LookupResultField(), Variant(Text()), TLocateOptions{loCaseInsensitive});
            } catch (const EDatabaseError&) {
                found = false;
            }
            if (!found) {
                CloseUp(false);
                Key = 0;
                FSwallowChar = true;
                return;
            }
        }
        CloseUp(Key == VK_RETURN);
        Key = 0;
        FSwallowChar = true;
        return;
    }
    if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && !FListVisible) {
        DropDown();
        Key = 0;
        FSwallowChar = true;
        return;
    }
    if ((Key == VK_UP || Key == VK_DOWN) && alt) {
        if (FListVisible)
            CloseUp(true);
        else
            DropDown();
        Key = 0;
    }
}

void TDBGridInplaceEdit::HandleWindowMessage(TMessage& Message) {
    const UINT msg = Message.Msg;
    // The calendar's open year box takes what types, corrects, takes or
    // gives up a year, as under a date edit: the cell's text and the open
    // calendar stay as they are.
    if ((msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_SYSKEYDOWN) && FListVisible && FActiveList &&
        FActiveList == FPopupMonthCalendar && FPopupMonthCalendar->YearBoxTakesKey(msg, Word(Message.WParam))) {
        FSwallowChar = false;
        FPopupMonthCalendar->Perform(msg, Message.WParam, Message.LParam);
        return;
    }
    if (!FListVisible && HandleMRUListKey(Message)) return;
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        Word key = Word(Message.WParam);
        TShiftState shift = KeyboardShiftState() * TShiftState{ssShift, ssCtrl, ssAlt};
        if (msg == WM_SYSKEYDOWN) shift.Include(ssAlt);
        FSwallowChar = false;
        if (IsDropDownStyle()) {
            DoDropDownKeys(key, shift);
            if (key == 0) return;
        }
        if (FListVisible && FActiveList) {
            if (FActiveList == FPopupCalculator) {
                // The calculator takes these keys and the characters that
                // follow them.
                if (key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE) {
                    FPopupCalculator->Perform(msg, Message.WParam, Message.LParam);
                    return;
                }
            } else {
                // Shift with the paging and arrow keys stays the cell's.
                const bool paging = key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
                const bool toList = IsDropDownListKeyLx(msg, key, shift, FActiveList == FPopupMonthCalendar) &&
                                    !(paging && shift.Contains(ssShift));
                if (toList) {
                    const Variant listKey = FActiveList == FDataList && FDataListIntf ? FDataListIntf->ListKeyValue()
                                                                                        : Variant();
                    FActiveList->Perform(msg, Message.WParam, Message.LParam);
                    // The lookup list's choice shows in the cell; a key that
                    // did not move leaves the text alone.
                    if (FActiveList == FDataList && FDataListIntf) {
                        const Variant now = FDataListIntf->ListKeyValue();
                        if (!SameKeyValueLx(listKey, now))
                            SetText(FDataListIntf->ListSelectedItem());
                    }
                    if (FActiveList == FPickList) {
                        const int i = FPickList->ItemIndex();
                        if (i >= 0 && i < FPickList->Items()->Count() && Text() != FPickList->Items()->Get(i))
                            SetText(FPickList->Items()->Get(i));
                    }
                    return;
                }
            }
        }
    } else if (msg == WM_CHAR) {
        const ushort ch = ushort(Message.WParam);
        if (FSwallowChar && (ch == '\r' || ch == '\n' || ch == 27 || ch == 8)) {
            FSwallowChar = false;
            return;
        }
        FSwallowChar = false;
        TColumnLx* c = CurColumn();
        if (IsDropDownStyle() && ch >= 32 && !FListVisible && c && c->AutoDropDown()) DropDown();
        // The character that dropped the calculator down is its first key.
        if (FListVisible && FActiveList == FPopupCalculator &&
            (ch == 8 || ch == 13 || ch == 27 || (ch >= 32 && ch <= 126))) {
            FPopupCalculator->Perform(WM_CHAR, Message.WParam, Message.LParam);
            return;
        }
    } else if (msg == WM_SETFOCUS) {
        // The selection shows as active while the grid or its editor has the
        // focus, and as inactive elsewhere.
        if (TCustomDBGridLx* g = DBGrid(); g && g->IsGridOrEditorFocused() != g->SelectionActive())
            g->RepaintSelection();
    } else if (msg == WM_KILLFOCUS) {
        TInplaceEdit::HandleWindowMessage(Message);
        if (TCustomDBGridLx* g = DBGrid(); g && g->IsGridOrEditorFocused() != g->SelectionActive())
            g->RepaintSelection();
        if (FMRUList && FMRUList->DroppedDown() &&
            !(FMRUListControl && FMRUListControl->HandleAllocated() &&
              static_cast<TWMKillFocus&>(Message).FocusedWnd() == FMRUListControl->Handle()))
            MRUListCloseUp(false);
        else if (!FMRUList || !FMRUList->DroppedDown())
            FMRUFilterCut = false;
        if (FListVisible && FActiveList) {
            const HWND next = static_cast<TWMKillFocus&>(Message).FocusedWnd();
            // A part of the list that is no control of its own, or a pop-up
            // one opened (a calendar's list of months), keeps it open too.
            bool toList = IsWindowOrChild(FActiveList, next);
            for (TControl* ctl = TWinControl::FindControl(next); ctl; ctl = ctl->Parent())
                if (ctl == FActiveList) toList = true;
            if (!toList) CloseUp(false);
        }
        // The focus leaving for another window closes a title's filter list.
        if (TCustomDBGridLx* g = DBGrid(); g && g->InTitleFilterListboxVisible() &&
                                           !(g->HandleAllocated() &&
                                             static_cast<TWMKillFocus&>(Message).FocusedWnd() == g->Handle()))
            g->HideInTitleFilterList(false);
        return;
    } else if (msg == CM_CANCELMODE) {
        TInplaceEdit::HandleWindowMessage(Message);
        TControl* sender = static_cast<TCMCancelMode&>(Message).Sender();
        if (!FListVisible || !FActiveList || sender == this || (sender && ContainsControl(sender))) return;
        for (TControl* ctl = sender; ctl; ctl = ctl->Parent())
            if (ctl == FActiveList) return;
        CloseUp(false);
        return;
    }
    TInplaceEdit::HandleWindowMessage(Message);
    // Typing opens or refilters the column's MRU list.
    if (FUserTextChanged) {
        FUserTextChanged = false;
        UpdateMRUFilter();
    }
}

// ---------------------------------------------------------------- characters and completion

void TDBGridInplaceEdit::CharKeyPress(WideChar& Key) {
    TColumnLx* c = CurColumn();
    if (c && dynamic_cast<TNumericField*>(c->Field()) && (Key == u',' || Key == u'.'))
        Key = FormatSettings().DecimalSeparator;
    String s(Key);
    ApplyCharKey(s);
    if (s.isEmpty()) {
        Key = WideChar(0);
        return;
    }
    if (Key.unicode() == 10 && !FWordWrap) {
        Key = WideChar(0);
        return;
    }
    TInplaceEdit::CharKeyPress(Key);
    if (Key.unicode() == 8 && FMRUList && FMRUList->Active() && Visible() && !FDroppedDown && Text().isEmpty() &&
        !FMRUList->DroppedDown())
        MRUListDropDown();
}

bool TDBGridInplaceEdit::ShowCompletion(const String& Typed, const String& Shown, bool SetKey, const Variant& Key) {
    TCustomDBGridLx* g = DBGrid();
    g->DataLink()->Edit();
    if (!g->DataLink()->Editing()) return false;
    g->DataLink()->Modified_();
    SetText(Shown);
    SetSelStart(int(Typed.size()));
    SetSelLength(int(Shown.size()) - int(Typed.size()));
    if (SetKey) g->SetEditKeyValue(Key);
    g->SetEditTextValue(Shown);
    return true;
}

void TDBGridInplaceEdit::ApplyCharKey(String& S) {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g || S.isEmpty()) return;
    if (S.size() == 1 && S[0].unicode() < 32 && S[0].unicode() != 8) return;
    const TColumnLxType type = c->GetColumnType();
    if (FEditStyle == esDataList) {
        TField* f = c->Field();
        TDataSet* lds = f ? DataListDataSet(c) : nullptr;
        if (!lds || !lds->Active() || !g->IsDataEditable() || !g->CanEditCurrentCell()) return;
        if (S[0].unicode() == 8) {
            S.clear();
            return;
        }
        const String p = Text().left(SelStart()) + S;
        S.clear();
        CompleteFromDataList(c, p);
        return;
    }
    if (!(type == ctKeyPickList || FEditStyle == esPickList) || !g->CanEditCurrentCell()) return;
    if (type == ctKeyPickList && S[0].unicode() == 8) {
        S.clear();
        return;
    }
    const String p = Text().left(SelStart()) + S;
    const int i = FindListItemByText(c->PickList(), p, FindListItemPrefix);
    if (i >= 0) {
        S.clear();
        ShowCompletion(p, c->PickList()->Get(i), false, Variant());
        if (FPickList) FPickList->SetItemIndex(i);
    } else if (c->OnNotInList && type == ctKeyPickList) {
        if (ShowCompletion(p, p, true, Variant::Null()) && FPickList) FPickList->SetItemIndex(-1);
    }
    if (type == ctKeyPickList) S.clear();
}

// ---------------------------------------------------------------- paste

void TDBGridInplaceEdit::HandleWmPaste(TMessage& Message) {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g || !g->IsDataEditable() || !c->CanModify(false)) return;
    TClipboard* clip = Clipboard();
    const bool hasText = clip->HasFormat(CF_TEXT) || clip->HasFormat(CF_UNICODETEXT);
    const int start = SelStart();
    if (c->GetColumnType() != ctKeyPickList && FEditStyle != esDataList) {
        if (ReadOnly() || !hasText) {
            TInplaceEdit::HandleWmPaste(Message);
            return;
        }
        const String part = c->GetAcceptableEditText(clip->AsText());
        String t = TextWithoutSelection();
        t.insert(start, part);
        g->DataLink()->Edit();
        if (!g->DataLink()->Editing()) return;
        g->DataLink()->Modified_();
        SetTextKeepingUndo(t);  // Ctrl+Z takes the paste back
        SetSelStart(start + int(part.size()));
        g->SetEditTextValue(t);
        Perform(EM_SCROLLCARET);
        return;
    }
    if (!hasText) return;
    const String p = Text().left(start) + clip->AsText() + Text().mid(start + SelLength());
    if (FEditStyle == esDataList) {
        CompleteFromDataList(c, p);
        return;
    }
    const int i = FindListItemByText(c->PickList(), p, FindListItemPrefix);
    String t;
    if (i >= 0 && g->CanEditCurrentCell())
        t = c->PickList()->Get(i);
    else if (c->OnNotInList)
        t = p;
    else
        return;
    g->DataLink()->Edit();
    if (g->DataLink()->Editing()) g->DataLink()->Modified_();
    SetTextKeepingUndo(t);  // Ctrl+Z takes the paste back
    SetSelStart(int(t.size()));
    g->SetEditTextValue(t);
    if (FPickList) FPickList->SetItemIndex(i);
}

// ---------------------------------------------------------------- stepping, mouse and wheel

void TDBGridInplaceEdit::StepValue(bool Down) {
    TColumnLx* c = CurColumn();
    TCustomDBGridLx* g = DBGrid();
    if (!c || !g || !c->CanModify(true)) return;
    if (FieldEditText(c) != Text()) {
        g->SetEditTextValue(Text());
        g->UpdateData();
    }
    // A common column steps by its increment; a list column moves one item,
    // the lower half towards the next item.
    if (c->GetColumnType() == ctCommon)
        c->SetNextFieldValue(Down ? -c->Increment() : c->Increment());
    else
        c->SetNextFieldValue(Down ? 1.0 : -1.0);
    const String shown = c->ColumnEditText();
    SetText(shown);
    g->SetEditTextValue(shown);
}

void TDBGridInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TInplaceEdit::MouseDown(Button, Shift, X, Y);
    TColumnLx* c = CurColumn();
    if (Button == mbLeft && Shift.Contains(ssDouble) && c && c->DblClickNextVal()) {
        c->SetNextFieldValue(Shift.Contains(ssShift) ? -1.0 : 1.0);
        SetText(c->ColumnEditText());
        DBGrid()->SetEditTextValue(Text());
        SelectAll();
    }
}

// The layer asks no cursor of a window: the cursor follows the moves.
void TDBGridInplaceEdit::MouseMove(TShiftState Shift, int X, int Y) {
    FMousePoint = TPoint(X, Y);
    if (HandleAllocated()) Perform(WM_SETCURSOR, 0, MakeLParam(1, Word(WM_MOUSEMOVE)));
    TInplaceEdit::MouseMove(Shift, X, Y);
}

namespace {
// The left and right bounds of the editor's formatting rectangle, its
// whole height counting.
bool BesideTextArea(TWinControl* Edit, int X) {
    TRect r;
    Edit->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return X < r.Left || X >= r.Right;
}
}  // namespace

void TDBGridInplaceEdit::DefaultHandler(TMessage& Message) {
    if (Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK && HandleAllocated() &&
        !GetCaptureControl() && BesideTextArea(this, static_cast<TWMMouse&>(Message).XPos()))
        return;
    TInplaceEdit::DefaultHandler(Message);
}

void TDBGridInplaceEdit::WMSetCursor(TWMSetCursor& Message) {
    // The control's screen cursor (the edit's own SetCursor places the caret).
    TControl::SetCursor(BesideTextArea(this, FMousePoint.X) ? crArrow : crIBeam);
    Message.Result = 1;
}

bool TDBGridInplaceEdit::WheelScroll(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (FListVisible) return true;
    return TInplaceEdit::WheelScroll(Shift, WheelDelta, MousePos);
}
