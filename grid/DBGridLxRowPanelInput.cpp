// Keys and title clicks inside a row panel. With cell-to-cell navigation the
// arrows walk the cells of the panel as they are laid out, and Up/Down leave
// the record only from its top or bottom line. A title pressed and released
// without moving is a click (sorting); only a drag moves the column.

#include "grid/DBGridLx.h"

#include "platform/ui/Messages.h"

#include <cstdlib>

namespace {

// A press that travels further than this has become a drag.
constexpr int TitleDragThreshold = 3;

using TPlacement = TColumnLx::TInRowPanelPlacement;

}  // namespace

// ---------------------------------------------------------------- neighbours

TColumnLx* TDBGridColumnsLx::UpDownBaseColumn() const {
    return FUpDownBaseColumnID < 0 ? nullptr : static_cast<TColumnLx*>(FindItemID(FUpDownBaseColumnID));
}

void TDBGridColumnsLx::SetUpDownBaseColumn(TColumnLx* Column) { FUpDownBaseColumnID = Column ? Column->ID() : -1; }

bool TDBGridColumnsLx::RowPanelTabsLeftToRight() const {
    return FGrid && FGrid->RowPanelActive() && FGrid->RowPanel()->TabNavigationType() == rpntLeftToRightPriorityLx;
}

TColumnLx* TDBGridColumnsLx::GetNextHorzColumn(TColumnLx* ForColumn, bool GoForward, bool OnlyTabStops,
                                                bool CrossLines) {
    if (!ForColumn) return nullptr;
    const TPlacement& f = ForColumn->RowPlacement();
    auto candidate = [&](TColumnLx* c) { return c != ForColumn && c->Visible() && (!OnlyTabStops || c->IsTabStop()); };
    TColumnLx* best = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TColumnLx* c = GetColumn(i);
        if (!candidate(c)) continue;
        const TPlacement& p = c->RowPlacement();
        if (p.Top != f.Top) continue;
        if (GoForward) {
            if (p.DataCellLeft > f.DataCellLeft && (!best || p.Left < best->RowPlacement().Left)) best = c;
        } else if (p.Left < f.Left && (!best || p.Left > best->RowPlacement().Left)) {
            best = c;
        }
    }
    if (!best && CrossLines) {
        for (int i = 0; i < Count(); ++i) {
            TColumnLx* c = GetColumn(i);
            if (!candidate(c)) continue;
            const TPlacement& p = c->RowPlacement();
            if (GoForward ? p.Top <= f.Top : p.Top >= f.Top) continue;
            if (!best) {
                best = c;
                continue;
            }
            const TPlacement& b = best->RowPlacement();
            if (GoForward ? (p.Top <= b.Top && p.Left <= b.Left) : (p.Top >= b.Top && p.Left >= b.Left)) best = c;
        }
    }
    return best ? best : ForColumn;
}

TColumnLx* TDBGridColumnsLx::GetNextVertColumn(TColumnLx* ForColumn, bool GoForward) {
    if (!ForColumn) return nullptr;
    TColumnLx* base = UpDownBaseColumn();
    if (!base) base = ForColumn;
    const TPlacement& f = ForColumn->RowPlacement();
    const TPlacement& b = base->RowPlacement();
    TColumnLx* best = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TColumnLx* c = GetColumn(i);
        if (c == ForColumn || !c->Visible()) continue;
        const TPlacement& p = c->RowPlacement();
        if (p.Left > b.Left + b.Width || b.Left > p.Left + p.Width) continue;  // touching counts
        if (GoForward ? p.Top <= f.Top + f.Height : p.Top >= f.Top) continue;
        if (!best) {
            best = c;
            continue;
        }
        const TPlacement& q = best->RowPlacement();
        const bool nearer = GoForward ? p.Top < q.Top : p.Top > q.Top;
        if (nearer || (p.Top == q.Top && p.Left < q.Left)) best = c;
    }
    return best ? best : ForColumn;
}

// Each vertical step goes strictly up or down, so the walk to the panel's
// edge ends within Count steps.
static TColumnLx* LastVertColumn(TDBGridColumnsLx* Columns, TColumnLx* Column, bool GoForward) {
    for (int k = 0; Column && k < Columns->Count(); ++k) {
        TColumnLx* next = Columns->GetNextVertColumn(Column, GoForward);
        if (next == Column) break;
        Column = next;
    }
    return Column;
}

TColumnLx* TDBGridColumnsLx::GetTopColumn(TColumnLx* Column) { return LastVertColumn(this, Column, false); }
TColumnLx* TDBGridColumnsLx::GetBottomColumn(TColumnLx* Column) { return LastVertColumn(this, Column, true); }

TColumnLx* TDBGridColumnsLx::GetLastTabColumnInRowPanel() {
    TColumnLx* last = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TColumnLx* c = GetColumn(i);
        if (!c->Visible() || !c->IsTabStop()) continue;
        if (!last) {
            last = c;
            continue;
        }
        const TPlacement& p = c->RowPlacement();
        const TPlacement& l = last->RowPlacement();
        if (p.Top > l.Top || (p.Top == l.Top && p.Left > l.Left)) last = c;
    }
    return last;
}

// ---------------------------------------------------------------- arrows

bool TCustomDBGridLx::RowPanelNavKey(Word Key, bool Select) {
    if (!RowPanelActive() || RowPanel()->NavKeysNavigationType() != rpntCellToCellLx) return false;
    if (Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN) return false;
    const int cur = SelectedIndex();
    TDataSet* ds = DataSet();
    if (cur < 0 || cur >= FColumns->Count() || !ds) return false;
    TColumnLx* current = FColumns->GetColumn(cur);
    if (Key == VK_LEFT || Key == VK_RIGHT) {
        // Row selection scrolls and Shift extends a rectangle as anywhere.
        if (FOptions.Contains(dgRowSelect) || Select) return false;
        ClearSelectionIfOption();
        TColumnLx* next = FColumns->GetNextHorzColumn(current, Key == VK_RIGHT, false, true);
        if (next != current) SelectDataColumn(next->Index(), 0, false);
        return true;
    }
    const bool down = Key == VK_DOWN;
    // An open detail panel under the record takes Down for itself.
    if (down && FRowDetailPanel && FRowDetailPanel->Visible()) return false;
    // Up and Down keep the column they started from as their base, so
    // that going down through a wide cell and up again comes back.
    TColumnLx* base = FColumns->UpDownBaseColumn();
    if (!base) base = current;
    auto selectKeepingBase = [&](TColumnLx* Column) {
        SelectDataColumn(Column->Index(), 0, false);
        FColumns->SetUpDownBaseColumn(base);
    };
    FColumns->SetUpDownBaseColumn(base);
    TColumnLx* next = FColumns->GetNextVertColumn(current, down);
    if (next != current) {
        selectKeepingBase(next);
        return true;
    }
    // The other record is entered on its line nearest to this one. At the
    // last record Down may append one, as it does outside the panel; where
    // no record is reached the cursor goes back below.
    const bool wasInserting = ds->State() == dsInsert;
    selectKeepingBase(down ? FColumns->GetTopColumn(current) : FColumns->GetBottomColumn(current));
    {
        // Going down, the panel is not scrolled to the cell on the way.
        struct TLock {
            bool& Flag;
            ~TLock() { Flag = false; }
        } lock{FLockAutoShowCurCell};
        FLockAutoShowCurCell = down;
        KeyDownStep(down, Select);
    }
    const bool appended = ds->State() == dsInsert && !wasInserting;
    const bool stayed = down ? ds->Eof() && !appended : ds->Bof();
    if (stayed) selectKeepingBase(current);
    return true;
}

// ---------------------------------------------------------------- title press, drag and click

void TCustomDBGridLx::FitRowPanelCellWidth(TColumnLx* Column) {
    if (!Column) return;
    const TColumnLx::TInRowPanelPlacement& p = Column->RowPlacement();
    const int lw = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
    const int right = p.Left + p.Width + lw;
    const int first = Column->InRowLinePos(), last = first + Column->InRowLineHeight();
    // The nearest cell right of it that shares one of its lines.
    int target = -1;
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnLx* c = FColumns->GetColumn(i);
        if (c == Column || !c->Visible()) continue;
        const int cFirst = c->InRowLinePos(), cLast = cFirst + c->InRowLineHeight();
        if (cFirst >= last || first >= cLast) continue;
        const int left = c->RowPlacement().Left;
        if (left < p.Left + p.Width) continue;
        if (target < 0 || left < target) target = left;
    }
    // None: the panel's right end, its line included.
    if (target < 0) target = FGridMasterCellWidth + 1;
    if (target > right) Column->SetWidth(Column->Width() + target - right);
}

bool TCustomDBGridLx::RowPanelTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y,
                                             TGridCoord Cell) {
    FRowPanelTitleDown = false;
    if (ComponentState().Contains(csDesigning)) return false;
    // With column moving the right button drags a title as well.
    if (Button == mbRight && FOptionsLx.Contains(dghColumnMove)) {
        FSwapButtons = true;
        Button = mbLeft;
    }
    if (Button != mbLeft) return false;
    {
        // The filter button inside a cell of the title: pressed while the
        // mouse stays on it; it neither clicks the title nor moves the column.
        TRect button, cellRect;
        TColumnLx* filtered = nullptr;
        if (TitleFilterButtonHit(Cell, TPoint(X, Y), button, filtered, cellRect) == 8) {
            FSwapButtons = false;
            FTrackingStateRect = button;
            FTracking = true;
            FPressedCol = Cell.X;
            FPressedDataCol = filtered->Index();
            FDBGridLxState = dgsTitleFilterButtonDown;
            UpdatePressedTitle(X, Y);
            InTitleFilterButtonPressed(filtered);
            return true;
        }
    }
    const TRect r = CellBoundsRect(Cell.X, Cell.Y);
    TColumnLx* col = GetColumnInRowPanelAtPos(RowPanelPointAt(r, TPoint(X, Y)), true);
    if (!col) return true;
    FDataLink->UpdateData();
    FPressedDataCol = col->Index();
    FRowPanelTitleDown = Cell.Y == 0;
    // Whether the title is a button is asked at the press; a button is
    // tracked until the release clicks it.
    bool button = col->Title()->TitleButton();
    FireCheckButton(col->Index(), col, button);
    FTracking = button && FRowPanelTitleDown;
    FPressedCol = FTracking ? Cell.X : -1;
    if (FTracking) UpdatePressedTitle(X, Y);
    return true;
}

bool TCustomDBGridLx::RowPanelTitleMouseMove(TShiftState Shift, int X, int Y) {
    if (!FRowPanelTitleDown || FRowPanelColMoving) return false;
    // The pressed look follows the pointer on and off its own title.
    if (FTracking && FPressedCol >= 0) UpdatePressedTitle(X, Y);
    // Without column moving the press stays a press until the release
    // decides whether it is a click on its title.
    if (!FOptionsLx.Contains(dghColumnMove) || FGridState != gsNormal || FDBGridLxState != dgsNormal ||
        FPressedDataCol < 0 || FPressedDataCol >= FColumns->Count())
        return true;
    if (std::abs(X - FDownMousePos.X) <= TitleDragThreshold && std::abs(Y - FDownMousePos.Y) <= TitleDragThreshold)
        return true;
    FRowPanelTitleDown = false;
    FSwapButtons = false;  // the drop ends the drag whichever button carried it
    // The dragged cell starts where it was pressed and follows the pointer
    // at once (scrolling already when the pointer is beyond the edge).
    const TPoint pointer = FMoveMousePos;
    FMoveMousePos = FDownMousePos;
    StartColumnMoveInRowPanel(Shift, X, FPressedDataCol, Y);
    FMoveMousePos = pointer;
    TrackColumnMove(Shift, X, Y);
    return true;
}

bool TCustomDBGridLx::RowPanelTitleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FRowPanelTitleDown) return false;
    FRowPanelTitleDown = false;
    const bool button = FTracking && FPressedCol >= 0;
    if (button) UpdatePressedTitle(-1, -1);
    FTracking = false;
    FPressedCol = -1;
    if (FSwapButtons) {
        FSwapButtons = false;
        Button = mbLeft;
    }
    const int pressed = FPressedDataCol;
    FPressedDataCol = -1;
    // The click counts on the title cell it was pressed on.
    const TGridCoord cell = MouseCoord(X, Y);
    if (Button != mbLeft || cell.Y != 0 || cell.X != FIndicatorOffset || pressed < 0 || pressed >= FColumns->Count())
        return true;
    const TRect r = CellBoundsRect(cell.X, cell.Y);
    TColumnLx* col = GetColumnInRowPanelAtPos(RowPanelPointAt(r, TPoint(X, Y)), true);
    if (!col || col->Index() != pressed) return true;
    if (button) TitleButtonClick(col, Shift.Contains(ssCtrl));
    return true;
}
