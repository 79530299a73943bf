// What a user's clicks and keys reach beyond moving and selecting: the
// indicator-title menu, a column's own menu, title buttons the program may
// switch off, the filter row entered from the data, the detail panel and
// tree keys, and the repaint of the selection when the focus comes or goes.

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxSelection.h"
#include "gridcore/DBGridLxGrouping.h"

#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"

// ---------------------------------------------------------------- the indicator-title menu

void TCustomDBGridLx::FireBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
    if (OnBuildIndicatorTitleMenu)
        OnBuildIndicatorTitleMenu(this, PopupMenu);
    else
        DefaultBuildIndicatorTitleMenu(PopupMenu);
}

void TCustomDBGridLx::DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
    if (TDBGridLxCenter* c = Center()) c->BuildIndicatorTitleMenu(this, PopupMenu);
}

// ---------------------------------------------------------------- title buttons

void TCustomDBGridLx::FireCheckButton(int ACol, TColumnLx* Column, bool& Enabled) {
    if (OnCheckButton) OnCheckButton(this, ACol, Column, Enabled);
}

// ---------------------------------------------------------------- a column's menu

TPopupMenu* TCustomDBGridLx::ColumnMenuAt(TPoint At) {
    const TGridCoord cell = MouseCoord(At.X, At.Y);
    if (cell.X < FIndicatorOffset || cell.Y < 0) return nullptr;
    int index = GridColToColumnIndex(cell.X);
    if (RowPanelActive()) {
        // Every column lives in the one panel cell: the one under the point.
        const TRect r = CellBoundsRect(cell.X, cell.Y);
        const bool titles = cell.Y < TopDataOffset();
        TColumnLx* c = GetColumnInRowPanelAtPos(RowPanelPointAt(r, At), !titles);
        index = c ? c->Index() : -1;
    }
    if (index < 0 || index >= FColumns->Count()) return nullptr;
    TPopupMenu* menu = FColumns->GetColumn(index)->PopupMenu();
    return menu && menu->AutoPopup() ? menu : nullptr;
}

void TCustomDBGridLx::ReleaseMouseForMenu() {
    // The menu holds the mouse while it is open: a press or drag of the
    // grid's ends here, and the click that closes the menu is no click of
    // the grid's.
    CancelGridState();
    CancelMouseTracking();
    SetMouseCapture(false);
}

void TCustomDBGridLx::DefaultHandler(TMessage& Message) {
    TCustomGridLx::DefaultHandler(Message);
    if (Message.Msg != WM_RBUTTONUP) return;
    const TPoint at = static_cast<TWMMouse&>(Message).Pos();
    TPopupMenu* menu = ColumnMenuAt(at);
    if (!menu) return;
    ReleaseMouseForMenu();
    menu->SetPopupComponent(this);
    const TPoint screen = ClientToScreen(at);
    menu->Popup(screen.X, screen.Y);
    Message.Result = 1;
}

void TCustomDBGridLx::WMContextMenu(TWMContextMenu& Message) {
    TPoint pt = Message.Pos();
    const bool fromKeys = pt.X == -1 && pt.Y == -1;
    // The column's own menu comes with the release (DefaultHandler above).
    if (!fromKeys && ColumnMenuAt(ScreenToClient(pt))) {
        Message.Result = 1;
        return;
    }
    if (fromKeys && HandleAllocated()) {
        // Under the current cell, from the side where its text begins.
        const TRect r = CellRect(Col(), Row());
        if (!r.IsEmpty()) {
            const TPoint at = ClientToScreen(TPoint(UseRightToLeftAlignment() ? r.Right : r.Left, r.Bottom));
            Message.LParam = PointToLParam(at.X, at.Y);
        }
    }
    if (PopupMenu() && PopupMenu()->AutoPopup()) ReleaseMouseForMenu();
    TCustomGridLx::WMContextMenu(Message);
}

// ---------------------------------------------------------------- small queries

// The row whose indicator shows the current-record mark now: the painter
// noted it there.
void TCustomDBGridLx::InvalidateIndicatorRow() {
    if (FOptions.Contains(dgIndicator) && FIndicatorOffset > 0 && FSelRow >= 0 && FSelRow < TotalRowCount())
        InvalidateCellAt(0, FSelRow);
}

bool TCustomDBGridLx::IsFocusedRowSelectMode() {
    return !ComponentState().Contains(csDesigning) && FOptions.Contains(dgRowSelect) && DefaultDrawing() &&
           Focused();
}

void TCustomDBGridLx::RepaintSelection() {
    if (FSelection && HandleAllocated()) {
        const TDBGridLxSelectionType t = FSelection->SelectionType();
        if (t == gstAll) {
            Invalidate();
        } else if (t != gstNon) {
            const TGridRect r = FSelection->SelectionToGridRect();
            if (r.Left >= 0 && r.Top >= 0) InvalidateCellRange(r);
        }
        InvalidateRowAt(Row());
    }
    FSelectionActive = IsGridOrEditorFocused();
}

// ---------------------------------------------------------------- keys

// Up from the first record (or Ctrl+Up from any) into the filter row under
// the titles.
bool TCustomDBGridLx::KeyUpIntoFilterRow(Word& Key, TShiftState Shift) {
    if (Key != VK_UP || STFilterRowCount() == 0 || !FDataLink->Active()) return false;
    TDataSet* ds = DataSet();
    if (!ds || !(ds->Bof() || Shift.Contains(ssCtrl))) return false;
    int index = -1;
    const int n = FColumns->Count();
    if (FOptions.Contains(dgRowSelect)) {
        // From the column last edited on; a column scrolled out of view
        // gives way to the leftmost one shown.
        const int leftmost = std::max(0, GridColToColumnIndex(LeftCol()));
        int from = FRememberedFilterCol >= 0 && FRememberedFilterCol < n ? FRememberedFilterCol : leftmost;
        const int g = ColumnIndexToGridCol(from);
        if (g >= FixedCols() && (g < LeftCol() || g >= LeftCol() + VisibleColCount())) from = leftmost;
        for (int i = from; i < n && index < 0; ++i)
            if (IsFilterCellShown(i)) index = i;
    } else {
        index = SelectedIndex();
    }
    Key = 0;
    if (index >= 0 && IsFilterCellShown(index)) {
        StartFilterEdit(index);
        if (FFilterEdit && FFilterEdit->Visible() && FFilterEdit->CanFocus()) FFilterEdit->SetFocus();
    }
    return true;
}

void TCustomDBGridLx::FocusRowDetailPanel() {
    if (!FRowDetailPanel || !FRowDetailPanel->Visible() || !FRowDetailData || !FRowDetailData->Showing()) return;
    TWinControl* to = FRowDetailPanel->ActiveControl();
    if (!to || !FRowDetailData->ContainsControl(to) || !to->CanFocus())
        to = FRowDetailData->FindNextControl(nullptr, true, true, false);
    if (to && to->CanFocus()) to->SetFocus();
}

// Ctrl+Down opens the detail panel and goes into it, Down goes into an open
// one; the numeric keypad's * + - toggle, open and close the panel, or in a
// tree the current record's node.
bool TCustomDBGridLx::KeyDetailPanel(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool panelActive = FRowDetailPanel && FRowDetailPanel->Active();
    const auto mayHavePanel = [this] {
        bool has = true;
        if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, has);
        return has;
    };
    if (Key == VK_DOWN && ctrl && panelActive) {
        if (mayHavePanel()) {
            FRowDetailPanel->SetVisible(true);
            FocusRowDetailPanel();
        }
        Key = 0;
        return true;
    }
    if (Key == VK_DOWN && !ctrl && FRowDetailPanel && FRowDetailPanel->Visible()) {
        FocusRowDetailPanel();
        Key = 0;
        return true;
    }
    if (ctrl || (Key != VK_MULTIPLY && Key != VK_ADD && Key != VK_SUBTRACT)) return false;
    if (IsMemTableTreeMode()) {
        TDataSet* ds = DataSet();
        const int rec = MemTableCurrentRecord();
        if (!ds || rec < 0) return false;
        FIntMemTable->InstantReadEnter(rec);
        const bool hasChildren = FIntMemTable->NodeHasChildren();
        const bool expanded = FIntMemTable->NodeExpanded();
        FIntMemTable->InstantReadLeave();
        const bool toggle = hasChildren && (Key == VK_MULTIPLY || (Key == VK_ADD && !expanded) ||
                                            (Key == VK_SUBTRACT && expanded));
        if (toggle) {
            FDataLink->UpdateData();
            ds->CheckBrowseMode();
            const int go = FIntMemTable->ToggleNodeExpanded(rec);
            if (go >= 0 && go != MemTableCurrentRecord()) ds->SetRecNo(go + 1);
            Invalidate();
        }
        Key = 0;
        return true;
    }
    if (!panelActive || !mayHavePanel()) return false;
    const bool open = FRowDetailPanel->Visible();
    FRowDetailPanel->SetVisible(Key == VK_MULTIPLY ? !open : Key == VK_ADD);
    Key = 0;
    return true;
}
