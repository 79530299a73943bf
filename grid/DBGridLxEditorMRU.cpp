// The column's list of recently written texts under the cell editor: it
// opens while typing with the texts that begin as the typed one, keys move
// in it, Enter takes the chosen text.

#include "grid/DBGridLxEditor.h"

#include "platform/ui/StdCtrls.h"

#include <algorithm>

// Offers a column's recently written texts in a list under the cell editor and puts the chosen one
// into the cell. UpdateMRUFilter opens or refilters the list through MRUListDropDown and closes it
// once the text is empty; HandleMRUListKey passes keys to it, and MRUListCloseUp hides it and
// writes an accepted text. FMRUFilterCut marks a filtering that a waiting key broke off, to be
// finished before a list key is handled. New texts are noted only while the cell editor is
// visible.
void TColumnLx::NoteMRUText(const String& Text) {
    if (!FMRUList) return;
    TMRUListLx* mru = MRUList();
    TCustomDBGridLx* g = Grid();
    TInplaceEdit* e = g ? g->InplaceEditor() : nullptr;
    if (mru->Active() && mru->AutoAdd() && e && e->Visible()) mru->Add(Text);
}

void TDBGridInplaceEdit::CNCommand(TWMCommand& Message) {
    // The grid follows the change up (image, list filter) when it hears of it.
    if (Message.NotifyCode() == EN_CHANGE) FUserTextChanged = true;
    TInplaceEdit::CNCommand(Message);
}

void TDBGridInplaceEdit::UpdateMRUFilter() {
    if (!FMRUList) return;
    if (FMRUList->DroppedDown() && Text().isEmpty()) {
        MRUListCloseUp(false);
        return;
    }
    // This also runs while the list is open, and then filters it again for the changed text.
    // Another drop-down of the editor keeps it from opening.
    if (FMRUList->Active() && Visible() && !FDroppedDown && !Text().isEmpty()) MRUListDropDown();
}

TMRUListboxLx* TDBGridInplaceEdit::NewMRUListbox() {
    auto* list = new TMRUListboxLx(this);
    list->SetVisible(false);
    list->SetCtl3D(false);
    list->SetParentCtl3D(false);
    list->SetSorted(true);
    list->SetParent(this);
    list->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button != mbLeft) return;
        auto* l = static_cast<TControl*>(Sender);
        // Releasing the button inside the client area takes the entry; releasing it outside closes
        // the list and leaves the text alone.
        MRUListCloseUp(X >= 0 && Y >= 0 && X < l->ClientWidth() && Y < l->ClientHeight());
    };
    return list;
}

void TDBGridInplaceEdit::MRUItemMatches(const String& AText, bool& Accept) {
    const String typed = Text();
    const Qt::CaseSensitivity cs = FMRUList->CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Only as many characters as were typed are compared, so "Be" accepts "berlin" unless case
    // matters. A text shorter than the typed one cannot match.
    Accept = AText.left(typed.size()).compare(typed, cs) == 0;
    // The list's own filter is asked last and can overrule the comparison either way.
    if (FMRUListFilter) FMRUListFilter(CurColumn(), Accept);
}

void TDBGridInplaceEdit::StoreMRUListboxSize(TObject*) {
    if (!FMRUList || !FMRUList->DroppedDown() || !FMRUListControl) return;
    FMRUList->SetRows(FMRUListControl->RowCount());
    FMRUList->SetWidth(FMRUListControl->Width());
}

void TDBGridInplaceEdit::MRUListDropDown() {
    if (!FMRUList) return;
    if (!FMRUListControl) FMRUListControl = NewMRUListbox();
    TMRUListboxLx* list = FMRUListControl;
    // Each text is asked through MRUItemMatches; the list's own filter
    // hears the column as the sender there.
    TMRUListLx* mru = FMRUList;
    FMRUListFilter = mru->OnFilterItem;
    mru->OnFilterItem = [this, mru](TObject*, bool& Accept) {
        const int i = mru->FilteringIndex();
        if (i >= 0 && i < mru->Items()->Count()) MRUItemMatches(mru->Items()->Strings(i), Accept);
    };
    struct TRestore {
        TMRUListLx* List;
        TFilterMRUItemEventLx& Own;
        ~TRestore() {
            List->OnFilterItem = Own;
            Own = nullptr;
        }
    } restore{mru, FMRUListFilter};
    // Filtering gives way to a key waiting behind it; should that key act
    // on the list rather than change the text, the filtering is finished
    // first (CompleteMRUFilter).
    const bool complete = FMRUList->FilterItemsTo(list->Items(), Text());
    const int matches = list->Items()->Count();
    if (matches == 0) {
        MRUListCloseUp(false);
        // Set after MRUListCloseUp, which clears the flag.
        FMRUFilterCut = !complete;
        return;
    }
    const TRect fr = TextAreaRect();
    const TPoint tl = ClientToScreen(TPoint(fr.Left, 0));
    const TPoint br = ClientToScreen(TPoint(fr.Right, ClientHeight()));
    const TRect screenRect(tl.X, tl.Y, br.X, br.Y);
    // The list is no taller than its matches: 8 rows allowed and 3 matches give 3.
    const int rows = std::min(FMRUList->Rows(), matches);
    DropDownMRUListbox(FMRUList, list, screenRect, rows, std::max(FMRUList->Width(), fr.Width()), Color(), Font());
    list->SizeGrip()->OnParentResized = [this](TObject* Sender) { StoreMRUListboxSize(Sender); };
    FMRUFilterCut = !complete;
}

void TDBGridInplaceEdit::CompleteMRUFilter() {
    // Cleared before the checks, so an early return does not leave the filtering marked as
    // unfinished.
    FMRUFilterCut = false;
    if (!FMRUList || !FMRUList->Active() || !Visible() || FDroppedDown) return;
    const bool cancel = FMRUList->CancelIfKeyInQueue();
    // With cancelling off, waiting keys cannot cut the filtering short again. The old setting
    // returns on both the normal and the exception path.
    FMRUList->SetCancelIfKeyInQueue(false);
    try {
        MRUListDropDown();
    } catch (...) {
        FMRUList->SetCancelIfKeyInQueue(cancel);
        throw;
    }
    FMRUList->SetCancelIfKeyInQueue(cancel);
}

void TDBGridInplaceEdit::MRUListCloseUp(bool Accept) {
    FMRUFilterCut = false;
    if (!FMRUList || !FMRUList->DroppedDown()) return;
    TMRUListboxLx* list = FMRUListControl;
    // A mouse capture is cancelled before the list hides, so no control goes on tracking a drag
    // over a vanished list.
    if (TControl* capture = GetCaptureControl()) capture->Perform(WM_CANCELMODE);
    if (list) list->Hide();
    FMRUList->SetDroppedDown(false);
    TCustomDBGridLx* g = DBGrid();
    if (Accept && !ReadOnly() && list && list->ItemIndex() >= 0 && g) {
        g->DataLink()->Edit();
        // If the data set did not enter editing, the list is closed but the cell keeps its text.
        if (!g->DataLink()->Editing()) return;
        g->DataLink()->Modified_();
        SetEditText(list->Items()->Strings(list->ItemIndex()));
        SelectAll();
    }
}

bool TDBGridInplaceEdit::HandleMRUListKey(TMessage& Message) {
    // A key that moves in the list or chooses from it needs the full set of matches, so a
    // filtering cut short is completed before the key is handled.
    if (FMRUFilterCut && IsMRUListKeyLx(Message.Msg, Message.WParamLo(), KeyboardShiftState())) CompleteMRUFilter();
    return HandleMRUListboxKeyLx(Message, FMRUList, FMRUListControl, FMRUConsumedChar,
                                 [this](bool Accept) { MRUListCloseUp(Accept); });
}
