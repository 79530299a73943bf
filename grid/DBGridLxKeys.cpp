// The grid's keyboard: moving through records and columns, extending the
// selection with Shift, Tab through the columns, Insert and Ctrl+Delete,
// Esc, and the two movement routines the mouse shares with the keys.

#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxGroups.h"
#include "controls/ToolCtrlsLx.h"
#include "gridcore/DBGridLxGrouping.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace {

// The grid's own OnKeyDown fires once, before the grid's keys; the base
// grid's handling of the remaining keys must not fire it again.
struct TKeyEventMute {
    TKeyEvent& Event;
    TKeyEvent Saved;
    explicit TKeyEventMute(TKeyEvent& e) : Event(e), Saved(std::move(e)) { Event = nullptr; }
    ~TKeyEventMute() { Event = std::move(Saved); }
};

struct TUpdateLockScope {
    TCustomDBGridLx* G;
    explicit TUpdateLockScope(TCustomDBGridLx* g) : G(g) { G->LockUpdates(); }
    ~TUpdateLockScope() { G->UnlockUpdates(); }
};

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

// ---------------------------------------------------------------- movement

int TCustomDBGridLx::MoveBy(int Distance) {
    TDataSet* ds = DataSet();
    if (!ds || !FDataLink->Active() || Distance == 0) return 0;
    if (!CloseRowDetailPanelForMove()) return 0;
    // Grouped rows are the tree's: the move goes over them.
    if (IsGroupingWorks()) return MoveByInGroupTree(Distance);
    if (EditorMode()) StoreEditorText();
    return ds->MoveBy(Distance);
}

void TCustomDBGridLx::MarkSelectingRecord(bool Reached) {
    TBookmarkListLx* rows = SelectedRows();
    if (Reached) rows->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true);
}

void TCustomDBGridLx::SelectionMoveBy(bool Select, int Distance, bool RowsMode, bool ToEnd) {
    TDataSet* ds = DataSet();
    if (!ds || !FDataLink->Active()) return;
    if (RowsMode || FOptions.Contains(dgRowSelect)) {
        if (!CanSelectType(gstRecordBookmarks)) Select = false;
        TUpdateLockScope lock(this);
        const int step = Distance > 0 ? 1 : -1;
        while (Distance != 0) {
            bool markReached = false;
            if (FOptions.Contains(dgMultiSelect)) {
                TBookmarkListLx* rows = SelectedRows();
                if (!Select) {
                    ClearSelectionIfOption();
                } else if (FSelecting) {
                    const int cmp = Sign(ds->CompareBookmarks(ds->Bookmark(), FSelectionAnchor));
                    if (step == -cmp)
                        rows->SetCurrentRowSelected(FAntiSelection ? FSelectionAnchorSelected : false);
                    else
                        markReached = true;
                } else {
                    FSelectionAnchor = ds->Bookmark();
                    FSelectionAnchorSelected = rows->CurrentRowSelected();
                    rows->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true);
                    FSelecting = true;
                    markReached = true;
                }
            }
            if (MoveBy(step) == 0) break;
            MarkSelectingRecord(markReached);
            if (!ToEnd) Distance -= step;
        }
    } else {
        if (!CanSelectType(gstRectangle)) Select = false;
        if (Select) {
            TUpdateLockScope lock(this);
            TDBGridLxSelection* sel = Selection();
            const int col = std::max(0, SelectedIndex());
            if (sel->SelectionType() != gstRectangle) {
                sel->Rect()->Clear();
                sel->Rect()->Select(col, ds->Bookmark(), true);
            }
            if (ToEnd) {
                if (EditorMode()) StoreEditorText();
                if (Distance > 0) ds->Last(); else ds->First();
            } else {
                MoveBy(Distance);
            }
            sel->Rect()->Select(col, ds->Bookmark(), true);
        } else {
            MoveBy(Distance);
        }
    }
    if (!IsUpdateLocked() && HandleAllocated()) Update();
}

void TCustomDBGridLx::SelectDataColumn(int ACol, int Direction, bool ExtendRect) {
    const bool extend = ExtendRect && !FOptions.Contains(dgRowSelect) && CanSelectType(gstRectangle);
    TDataSet* ds = DataSet();
    const bool haveData = ds && FDataLink->Active() && !ds->IsEmpty();
    if (extend && haveData && Selection()->SelectionType() != gstRectangle) {
        Selection()->Rect()->Clear();
        Selection()->Rect()->Select(std::max(0, SelectedIndex()), ds->Bookmark(), true);
    }
    FDataLink->UpdateData();
    const int n = FColumns->Count();
    if (n == 0) return;
    ACol = std::clamp(ACol, 0, n - 1);
    if (Direction != 0) {
        const int last = n - ContraColCount() - 1;
        while (ACol >= 0 && ACol <= last && !FColumns->GetColumn(ACol)->Visible()) ACol += Direction;
        if (ACol < 0 || ACol > last) return;
    }
    // Whole rows selected show no current cell, yet the column events still
    // tell the program which column the key or the press went to.
    if (ACol != SelectedIndex()) {
        // The column is left first: its handler still sees it current, and
        // a handler that makes another column current ends this move.
        if (!FInColExit) {
            const int before = SelectedIndex();
            {
                TFlagScope exiting(FInColExit);
                if (OnColExit) OnColExit(this);
            }
            if (SelectedIndex() != before) return;
        }
        if (!FOptions.Contains(dgAlwaysShowEditor)) LeaveEditorMode();
        if (RowPanelActive() || !FOptions.Contains(dgRowSelect)) {
            TFlagScope selecting(FSelectingDataColumn);
            MakeColumnCurrent(ACol);
            // Themed titles of a record's panel are drawn again with the
            // panel's new current cell.
            if (RowPanelActive() && AreThemesActive() && FOptions.Contains(dgTitles)) InvalidateRowAt(0);
        }
        const TColumnLxType t = FColumns->GetColumn(ACol)->GetColumnType();
        if (t != ctKeyImageList && t != ctCheckboxes && FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode)
            EnterEditorMode();
        if (OnColEnter) OnColEnter(this);
    }
    if (extend && haveData) Selection()->Rect()->Select(std::max(0, SelectedIndex()), ds->Bookmark(), true);
    StopInplaceSearch();
    if (const int now = SelectedIndex(); now >= 0 && now < n) FColumns->SetUpDownBaseColumn(FColumns->GetColumn(now));
}

// ---------------------------------------------------------------- editing by key

bool TCustomDBGridLx::ConfirmDeleteRecords() {
    if (!FOptions.Contains(dgConfirmDelete)) return true;
    const String text = SelectedRows()->Count() > 1 ? QStringLiteral("Удалить все выбранные записи?")
                                                     : QStringLiteral("Удалить запись?");
    // The box takes the focus; the window that had it gets it back.
    const HWND focused = GetFocus();
    const bool agreed = MessageDlg(text, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrCancel;
    if (focused && GetFocus() != focused) ::SetFocus(focused);
    return agreed;
}

void TCustomDBGridLx::DataInsert() {
    // In grouped rows the new record falls into the group it is made in;
    // the key is forgotten once used, or when no record came, so that it
    // never goes to a later one.
    if (IsGroupingWorks() && FIntMemTable)
        DataGrouping()->SetInsertingKeyValue(DataGrouping()->GetKeyValueForViewRecNo(FIntMemTable->CurrentViewRecNo()));
    struct TKeyUsed {
        TCustomDBGridLx* G;
        ~TKeyUsed() {
            if (G->FDataGrouping) G->FDataGrouping->SetInsertingKeyValue(Variant());
        }
    } used{this};
    StartRecordFromGrid(false);
}

void TCustomDBGridLx::DataAppend() { StartRecordFromGrid(true); }

void TCustomDBGridLx::StartRecordFromGrid(bool Append) {
    TDataSet* ds = DataSet();
    if (!ds) return;
    if (ds->State() != dsBrowse) ds->CheckBrowseMode();
    FInsertFromGrid = true;
    try {
        if (Append) ds->Append();
        else ds->Insert();
    } catch (...) {
        FInsertFromGrid = false;
        throw;
    }
}

// An inserted record nothing has touched is no record yet.
static bool UntouchedInsert(TDataSet* ds, TGridDataLinkLx* link) {
    return ds->State() == dsInsert && !ds->Modified() && !link->Modified();
}

void TCustomDBGridLx::KeyDownStep(bool Down, bool Select) {
    TDataSet* ds = DataSet();
    const bool rectAllowed = CanSelectType(gstRectangle);
    if (Down) {
        if (UntouchedInsert(ds, FDataLink.get())) {
            if (!ds->Eof()) ds->Cancel();
            return;
        }
    } else if (UntouchedInsert(ds, FDataLink.get()) && ds->Eof()) {
        ds->Cancel();
        return;
    }
    const int step = Down ? 1 : -1;
    if (Select)
        SelectionMoveBy(true, step, !rectAllowed, false);
    else
        SelectionMoveBy(false, step, true, false);
    if (Down && ds->Eof() && ds->CanModify() && !FReadOnly && !FDataLink->ReadOnly() &&
        FOptions.Contains(dgEditing) && FAllowedOperations.Contains(alopAppendLx) && ds->State() != dsInsert)
        DataAppend();
}

void TCustomDBGridLx::KeyTabStep(bool Forward) {
    ClearSelectionIfOption();
    TUpdateLockScope lock(this);
    const int cur = SelectedIndex();
    TColumnLx* current = cur >= 0 ? FColumns->GetColumn(cur) : nullptr;
    TColumnLx* next = current ? FColumns->GetNextTabColumn(current, Forward) : nullptr;
    if (!next || next == current) {
        // Past the edge column the record steps (it may stay where it is at
        // either end) and the row is entered from its other edge.
        KeyDownStep(Forward, false);
        TColumnLx* edge = Forward ? FColumns->GetFirstTabColumn() : FColumns->GetLastTabColumn();
        if (edge) SelectDataColumn(edge->Index(), 0, false);
    } else {
        SelectDataColumn(next->Index(), 0, false);
    }
}

void TCustomDBGridLx::StepCheckBoxColumn(TColumnLx* Column, bool Backward) {
    Column->SetNextFieldValue(Backward ? -1.0 : 1.0);
}

// ---------------------------------------------------------------- KeyDown

void TCustomDBGridLx::KeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
    FAntiSelection = ctrl || !FOptionsLx.Contains(dghClearSelection);
    TWinControl::KeyDown(Key, Shift);  // OnKeyDown
    if (Key == 0) return;
    TKeyEventMute mute(OnKeyDown);
    if (KeyUpIntoFilterRow(Key, Shift)) return;
    if (UseRightToLeftAlignment()) {
        if (Key == VK_LEFT) Key = VK_RIGHT;
        else if (Key == VK_RIGHT) Key = VK_LEFT;
    }
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds || !IsGridKeyAccepted(Key, Shift)) return;
    if (GroupRowKeyDown(Key, Shift)) return;  // grouping hook
    // Ctrl+T opens the current column's list of conditions in its title;
    // the key then goes on to the key table only: the list is what it asked
    // for, so no search starts or ends by it.
    bool titleListOpened = false;
    if (IsShortCutOf(GridTitleFilterListShortCut, Key, Shift)) {
        TColumnLx* c = SelectedIndex() >= 0 && SelectedIndex() < FColumns->Count() ? FColumns->GetColumn(SelectedIndex())
                                                                                   : nullptr;
        if (c && STFilter()->Visible() && STFilter()->Location() == stflInTitleFilterLx && c->STFilter()->Visible()) {
            ShowInTitleFilterList(c);
            titleListOpened = true;
        }
    }
    if (!titleListOpened) {
        // Ctrl+' takes the value of the record above.
        if (IsShortCutOf(GridPrevRecordValueShortCut, Key, Shift)) {
            SetValueFromPrevRecord();
            Key = 0;
            return;
        }
        // Ctrl+F, and the keys of a search by typing.
        if (HandleInplaceSearchKeyDown(Key, Shift)) return;
    }
    if (KeyDetailPanel(Key, Shift)) return;
    const bool multi = FOptions.Contains(dgMultiSelect) && shift;
    const bool rectAllowed = CanSelectType(gstRectangle);
    const bool rowSelect = FOptions.Contains(dgRowSelect);
    const int colCount = FColumns->Count();
    if (!ctrl && RowPanelNavKey(Key, multi)) {  // cell to cell inside a row panel
        Key = 0;
        return;
    }
    bool handled = true;
    if (ctrl) {
        if (!shift && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP ||
                       Key == VK_DOWN))
            ClearSelectionIfOption();
        switch (Key) {
            case VK_PRIOR:
            case VK_UP:
                if (multi) SelectionMoveBy(true, -FDataLink->ActiveRecord(), false, false);
                else MoveBy(-FDataLink->ActiveRecord());
                break;
            case VK_NEXT:
            case VK_DOWN: {
                const int d = FDataLink->RecordCount() - FDataLink->ActiveRecord() - 1;
                if (multi) SelectionMoveBy(true, d, false, false);
                else MoveBy(d);
                break;
            }
            case VK_END:
                if (multi) {
                    SelectionMoveBy(true, 1, false, true);
                } else {
                    if (EditorMode()) StoreEditorText();
                    ds->Last();
                }
                break;
            case VK_HOME:
                if (multi) {
                    SelectionMoveBy(true, -1, false, true);
                } else {
                    if (EditorMode()) StoreEditorText();
                    ds->First();
                }
                break;
            case VK_LEFT: SelectDataColumn(0, 1, false); break;
            case VK_RIGHT: SelectDataColumn(colCount - 1, -1, false); break;
            case VK_INSERT:
            case 'C':
                if (CheckCopyAction() && FEditActions.Contains(geaCopyLx)) CopyToClipboard();
                break;
            case VK_DELETE:
                if (FEditActions.Contains(geaDeleteLx) && Selection()->SelectionType() != gstNon) {
                    if (CheckDeleteAction()) DeleteGridSelection();
                } else if (!FReadOnly && !ds->IsEmpty() && ds->CanModify() && !FDataLink->ReadOnly() &&
                           FAllowedOperations.Contains(alopDeleteLx) && ConfirmDeleteRecords()) {
                    if (SelectedRows()->Count() > 0)
                        SelectedRows()->Delete();
                    else
                        ds->Delete();
                }
                break;
            case 'A':
                if (CheckSelectAllAction() && FEditActions.Contains(geaSelectAllLx)) SelectAll();
                break;
            case 'V': PasteKey(); break;
            case 'X':
                if (CheckCutAction() && FEditActions.Contains(geaCutLx)) CutToClipboard();
                break;
            case 'F':
                // Incremental search comes with its own step; the find dialog
                // is called here and comes with the dialogs.
                if (IsShortCutOf(GridFindDialogShortCut, Key, Shift) && FOptionsLx.Contains(dghDialogFind) &&
                    !FOptionsLx.Contains(dghIncSearch))
                    ExecuteFindDialog();
                break;
            default: handled = false; break;
        }
    } else {
        switch (Key) {
            case VK_TAB:
                if (Shift.Contains(ssAlt) || !FOptions.Contains(dgTabs)) handled = false;
                else KeyTabStep(!shift);
                break;
            case VK_RETURN:
                if (FOptionsLx.Contains(dghEnterAsTab)) {
                    KeyTabStep(!shift);
                } else if (EditorMode()) {
                    // The typed text goes into the field now; the record is
                    // posted when the user leaves it.
                    StoreEditorText();
                    if (FDataLink->Modified()) FDataLink->UpdateRecord();
                } else {
                    handled = false;
                }
                break;
            case VK_ESCAPE: {
                // A changed editor text is first taken back to the record's
                // value; a second Esc (or one with nothing typed) gives up
                // the record's changes.
                const bool typed = FDataLink->Modified();
                FDataLink->Reset();
                if (typed)
                    ReloadInplaceEditor();
                else if (TDataSet* ds = DataSet(); ds && (ds->State() == dsEdit || ds->State() == dsInsert))
                    ds->Cancel();
                ClearSelection();
                if (!FOptions.Contains(dgAlwaysShowEditor)) LeaveEditorMode();
                if (FGridState == gsColSizing || FGridState == gsColMoving || FGridState == gsRowSizing ||
                    FDBGridLxState == dgsColSizing || FDBGridLxState == dgsRowMoving ||
                    FDBGridLxState == dgsGroupPanelTitleMoving || FRowPanelColMoving)
                    Perform(WM_CANCELMODE, 0, 0);
                break;
            }
            case VK_PRIOR:
            case VK_NEXT: {
                const int d = Key == VK_PRIOR ? -VisibleDataRowsCount() : VisibleDataRowsCount();
                if (multi) {
                    SelectionMoveBy(true, d, !rectAllowed, false);
                } else {
                    ClearSelectionIfOption();
                    if (Key == VK_NEXT && FIntMemTable) {
                        // Rows the page down reaches that the table has not
                        // read yet are asked for first.
                        TGridLayoutLx l;
                        CalcAxisLayout(l);
                        const int below = RowCount() - 1 - l.Vert.LastFullVisibleCell;
                        if (below < d) FetchMoreRecords(d - below);
                    }
                    MoveBy(d);
                }
                break;
            }
            case VK_END:
            case VK_HOME: {
                const bool end = Key == VK_END;
                if (colCount <= 1 || rowSelect) {
                    if (multi) {
                        SelectionMoveBy(true, end ? 1 : -1, false, true);
                    } else {
                        ClearSelectionIfOption();
                        if (EditorMode()) StoreEditorText();
                        if (end) ds->Last(); else ds->First();
                    }
                } else {
                    SelectDataColumn(end ? colCount - 1 : 0, end ? -1 : 1, multi);
                }
                break;
            }
            case VK_LEFT:
            case VK_RIGHT: {
                const int dir = Key == VK_LEFT ? -1 : 1;
                if (rowSelect) {
                    handled = false;
                } else if (multi) {
                    SelectDataColumn(SelectedIndex() + dir, dir, true);
                } else {
                    ClearSelectionIfOption();
                    SelectDataColumn(SelectedIndex() + dir, dir, false);
                }
                break;
            }
            case VK_UP:
            case VK_DOWN:
                KeyDownStep(Key == VK_DOWN, multi);
                break;
            case VK_INSERT:
                if (shift) {
                    PasteKey();
                    break;
                }
                if (ds->CanModify() && !FReadOnly && !FDataLink->ReadOnly() && FOptions.Contains(dgEditing)) {
                    ClearSelectionIfOption();
                    if (FAllowedOperations.Contains(alopInsertLx))
                        DataInsert();
                    else if (FAllowedOperations.Contains(alopAppendLx))
                        DataAppend();
                }
                break;
            case VK_DELETE:
                // Shift+Delete cuts; plain Delete empties a check-box cell below.
                if (shift && CheckCutAction() && FEditActions.Contains(geaCutLx)) CutToClipboard();
                break;
            case VK_F2:
                SetEditorMode(true);
                break;
            default: handled = false; break;
        }
    }
    // Delete on a check-box cell empties it.
    if (Key == VK_DELETE && !ctrl && !rowSelect && SelectedIndex() >= 0) {
        TColumnLx* c = FColumns->GetColumn(SelectedIndex());
        const TColumnLxType t = c->GetColumnType();
        if ((t == ctKeyImageList || t == ctCheckboxes) && c->Field() && !c->Field()->Required() && c->CanModify(true))
            c->UpdateDataValues(String(), Variant(), false);
    }
    if (handled) {
        Key = 0;
        return;
    }
    TCustomGridLx::KeyDown(Key, Shift);
}

void TCustomDBGridLx::KeyUp(Word& Key, TShiftState Shift) {
    if (Key == VK_CONTROL) EndSortMarking();
    TCustomGridLx::KeyUp(Key, Shift);
}

void TCustomDBGridLx::CMWantSpecialKey(TWMKey& Message) {
    TCustomGridLx::CMWantSpecialKey(Message);
    TDataSet* ds = DataSet();
    if (Message.CharCode() == VK_ESCAPE && ds && FDataLink->Active() &&
        (ds->Modified() || FDataLink->Modified() || ds->State() == dsInsert || ds->State() == dsEdit))
        Message.Result = 1;
}

bool TCustomDBGridLx::IsSearchTypingState() {
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds) return false;
    const TDataSetState st = ds->State();
    return st != dsEdit && st != dsInsert && st != dsSetKey;
}

// Typing searches: a search runs, or the cell cannot be edited under a
// searching grid, or searching is preferred while no editor shows.
bool TCustomDBGridLx::IsSearchTypingWanted() {
    const int i = SelectedIndex();
    TColumnLx* c = i >= 0 && i < FColumns->Count() ? FColumns->GetColumn(i) : nullptr;
    const bool editorShown = InplaceEditor() && InplaceEditor()->Visible();
    return FInplaceSearching ||
           (FOptionsLx.Contains(dghIncSearch) && c && !IsColumnEditable(i)) ||
           (FOptionsLx.Contains(dghPreferIncSearch) && !FOptions.Contains(dgAlwaysShowEditor) && !editorShown);
}

void TCustomDBGridLx::WMChar(TWMKey& Message) {
    const ushort ch = ushort(Message.CharCode());
    FCompleteKeyPress = String(QChar(ch));
    struct TCompleteKeyScope {
        String& S;
        ~TCompleteKeyScope() { S.clear(); }
    } complete{FCompleteKeyPress};
    const bool typed = ch == 8 || ch >= 32;
    // A character typed ahead while the filter row is being edited belongs
    // to the condition: only there, never also to the cell under it.
    if (FFilterEditMode && typed && FFilterEdit) {
        UpdateFilterEdit();
        PostMessage(FFilterEdit, WM_CHAR, WPARAM(ch));
        return;
    }
    // Space steps the value of a check-box or image cell instead of opening
    // the cell editor (backwards with Shift).
    const int i = SelectedIndex();
    TColumnLx* c = i >= 0 && i < FColumns->Count() ? FColumns->GetColumn(i) : nullptr;
    if (ch == u' ' && !FOptions.Contains(dgRowSelect) && c && FDataLink->Active()) {
        const TColumnLxType t = c->GetColumnType();
        if (t == ctKeyImageList || t == ctCheckboxes) {
            WideChar key(u' ');
            if (OnKeyPress) OnKeyPress(this, key);
            if (key == u' ') StepCheckBoxColumn(c, GetKeyState(VK_SHIFT) < 0);
            return;
        }
    }
    // A character of an incremental search goes to the search (through the
    // key press), not into the cell editor an editable grid would open.
    if (IsSearchTypingWanted() && typed && IsSearchTypingState()) {
        DoKeyPress(Message);
        return;
    }
    // In a tree, or beside a detail panel, these keys open and close: they
    // are no text for the cell editor.
    if ((ch == u'*' || ch == u'+' || ch == u'-') &&
        (IsMemTableTreeMode() || (FRowDetailPanel && FRowDetailPanel->Active()))) {
        DoKeyPress(Message);
        return;
    }
    TCustomGridLx::WMChar(Message);
}

void TCustomDBGridLx::KeyPress(WideChar& Key) {
    if (FOptionsLx.Contains(dghEnterAsTab) && Key == u'\r') Key = WideChar(u'\t');
    if (!FOptions.Contains(dgAlwaysShowEditor) && Key == u'\r') FDataLink->UpdateData();
    TCustomGridLx::KeyPress(Key);
    if (Key.unicode() <= 31 || !IsSearchTypingState()) return;
    if (IsSearchTypingWanted()) {
        const String typed = FCompleteKeyPress.isEmpty() ? String(Key) : FCompleteKeyPress;
        StartInplaceSearch(typed, FInplaceSearching ? FInplaceSearchTimeOut : GridIncSearchTimeOut, ltdAllLx);
        Key = QChar(0);
    }
}
