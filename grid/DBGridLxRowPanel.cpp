// Row-panel mode: every record is one panel spanning the data area, and the
// columns' cells are laid out inside it over several lines. The base grid
// then has a single data column as wide as the panel; titles, data and
// footers are painted as panels of the same layout. A title dragged inside
// the panel moves its column to another place and line.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxGroups.h"

#include "controls/GridsLxDrag.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- settings

void TGridRowPanelLx::SetActive(bool v) {
    if (v == FActive) return;
    FActive = v;
    if (v) FGrid->FInRowPanelCol = FGrid->FVisibleColumns.Count() > 0 ? FGrid->FVisibleColumns[0]->Index() : 0;
    FGrid->RequestRelayout();
}

void TGridRowPanelLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TGridRowPanelLx*>(Source))
        SetActive(s->Active());
    else
        TPersistent::Assign(Source);
}

TGridRowPanelLx* TCustomDBGridLx::RowPanel() {
    if (!FRowPanel) FRowPanel = std::make_unique<TGridRowPanelLx>(this);
    return FRowPanel.get();
}

void TCustomDBGridLx::SetRowPanel(TGridRowPanelLx* v) {
    if (!v && ComponentState().Contains(csLoading))
        RowPanel()->SetActive(true);
    else if (v)
        RowPanel()->Assign(v);
}

void TColumnLx::SetInRowLinePos(int v) {
    if (v == FInRowLinePos) return;
    FInRowLinePos = v;
    ColumnChanged(true);
}

void TColumnLx::SetInRowLineHeight(int v) {
    if (v == FInRowLineHeight) return;
    FInRowLineHeight = v;
    ColumnChanged(true);
}

// ---------------------------------------------------------------- layout

int TCustomDBGridLx::InRowPanelLineHeight() {
    TCanvas* c = Canvas();
    c->Font()->Assign(TitleFont());
    return c->TextHeight(QStringLiteral("Wg")) + (Flat() ? 4 : 5);
}

void TDBGridColumnsLx::RelayoutCellsInRowPanel() {
    TCustomDBGridLx* g = Grid();
    const int L = g->InRowPanelLineHeight();
    const int W = g->GridLineWidth();
    std::vector<int> lineEnds(1, 0);
    for (int i = 0; i < Count(); ++i) {
        TColumnLx* col = GetColumn(i);
        const int p = col->InRowLinePos(), h = col->InRowLineHeight();
        if (static_cast<int>(lineEnds.size()) < p + h) lineEnds.resize(p + h, 0);
        int x = 0;
        for (int k = p; k < p + h; ++k) x = std::max(x, lineEnds[k]);
        TColumnLx::TInRowPanelPlacement& pl = col->FRowPlacement;
        pl.Left = x;
        pl.Top = p * (W + L);
        pl.Width = col->Visible() ? col->Width() : 0;
        pl.Height = h * (W + L) - 1;
        pl.DataCellLeft = pl.Left;
        pl.DataCellWidth = pl.Width;
        if (pl.Left == 0) {
            // The title covers the group indentation, the data starts after it.
            pl.Width += g->ExtraFirstColumnWidth();
            pl.DataCellLeft += g->ExtraFirstColumnWidth();
        }
        for (int k = p; k < p + h; ++k) lineEnds[k] = col->Visible() ? x + pl.Width + W : x;
    }
    int w = 0, hgt = L;
    for (int i = 0; i < Count(); ++i) {
        TColumnLx* col = GetColumn(i);
        if (!col->Visible()) continue;
        w = std::max(w, col->FRowPlacement.Left + col->Width());
        hgt = std::max(hgt, col->FRowPlacement.Top + col->FRowPlacement.Height);
    }
    g->FGridMasterCellWidth = w;
    g->FGridMasterCellHeight = hgt;
}

void TDBGridColumnsLx::FixupAutoFitColWidths(int GridWidth) {
    const int W = Grid()->GridLineWidth();
    int lastLine = 0;
    for (int i = 0; i < Count(); ++i) lastLine = std::max(lastLine, GetColumn(i)->InRowLinePos());
    auto roundEven = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    for (int line = 0; line <= lastLine; ++line) {
        int S = 0, others = 0;
        for (int i = 0; i < Count(); ++i) {
            TColumnLx* col = GetColumn(i);
            if (col->InRowLinePos() != line) continue;
            if (col->AutoFitColWidth())
                S += col->Width() + W;
            else
                others += col->Width() + W;
        }
        if (S <= 0) continue;
        const int G = GridWidth - others;
        long long A = 0;
        for (int i = 0; i < Count(); ++i) {
            TColumnLx* col = GetColumn(i);
            if (col->InRowLinePos() != line || !col->AutoFitColWidth()) continue;
            const int old = col->Width();
            const int nw = roundEven(double(G) * double(A + old) / S) - roundEven(double(G) * double(A) / S);
            col->FWidth = std::max(1, nw);
            col->FAssignedValues.Include(cvWidth);
            A += old;
        }
    }
    RelayoutCellsInRowPanel();
}

namespace {

// Where the shown cells of the panel stand, column by column.
std::vector<TRect> ShownPlacements(const std::vector<TColumnLx*>& Order) {
    std::vector<TRect> r;
    r.reserve(Order.size());
    for (TColumnLx* c : Order) {
        const TColumnLx::TInRowPanelPlacement& p = c->RowPlacement();
        r.push_back(c->Visible() ? TRect(p.Left, p.Top, p.Left + p.Width, p.Top + p.Height) : TRect());
    }
    return r;
}

}  // namespace

// The layout places the panel's cells and then numbers the columns as they
// stand in the panel, left to right and top to bottom, so that the column
// order the program and the stored layouts see is the order on the screen.
void TCustomDBGridLx::LayoutRowPanelCells() {
    // The group indentation belongs to the first cell of each line. The
    // cells are placed also without a window: a grid printed without ever
    // being shown prints its panels as laid out.
    UpdateExtraFirstColumnWidth();
    FColumns->RelayoutCellsInRowPanel();
    if (HandleAllocated() && FColumns->Count() > 1) {
        auto at = [&](int Index) {
            return Index >= 0 && Index < FColumns->Count() ? FColumns->GetColumn(Index) : nullptr;
        };
        TColumnLx* cursor = at(FInRowPanelCol);
        TColumnLx* edited = at(FEditorPanelCol);
        TColumnLx* editedText = at(FEditTextPanelCol);
        std::vector<TColumnLx*> before;
        for (int i = 0; i < FColumns->Count(); ++i) before.push_back(FColumns->GetColumn(i));
        const std::vector<TRect> placed = ShownPlacements(before);
        FColumns->SortColumnsByPlacement();
        FColumns->RelayoutCellsInRowPanel();
        if (ShownPlacements(before) != placed) {
            // A hidden cell spanning lines of different lengths moves the
            // cells after it: numbered anew, the panel would look otherwise
            // than it was laid out (or stored). Such a panel keeps its order.
            FColumns->BeginUpdate();
            try {
                for (int i = 0; i < static_cast<int>(before.size()); ++i)
                    before[static_cast<std::size_t>(i)]->SetIndex(i);
            } catch (...) {
                FColumns->EndUpdate();
                throw;
            }
            FColumns->EndUpdate();
            FColumns->RelayoutCellsInRowPanel();
        }
        if (cursor) FInRowPanelCol = cursor->Index();
        if (edited) FEditorPanelCol = edited->Index();
        if (editedText) FEditTextPanelCol = editedText->Index();
        FVisibleColumns.Clear();
        for (int i = 0; i < FColumns->Count(); ++i)
            if (FColumns->GetColumn(i)->Visible()) FVisibleColumns.Add(FColumns->GetColumn(i));
    }
    if (HandleAllocated() && FDataGrouping) LayoutGroupPanelBoxes();
    if (FInRowPanelCol < 0 || FInRowPanelCol >= FColumns->Count()) FInRowPanelCol = 0;
}

// Auto-fit in a record's panel: each of its lines fills the client width
// beside the indicator, keeping room for the grid lines between its cells.
void TCustomDBGridLx::FitRowPanelToClientWidth() {
    const int lw = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
    const int indicator = IsIndicatorColumnShown() ? CalcIndicatorColWidth() : 0;
    FColumns->FixupAutoFitColWidths(ClientWidth() - indicator - lw);
}

bool TCustomDBGridLx::UpdateRowPanelColWidths() {
    if (!RowPanelActive()) return false;
    const bool wasInLayout = FInLayout;
    FInLayout = true;
    const int gc = FIndicatorOffset;
    if (gc < TotalColCount() && GetColWidths(gc) != FGridMasterCellWidth)
        SetColWidths(gc, std::max(1, FGridMasterCellWidth));
    if (gc < TotalColCount()) SetTabStops(gc, true);
    if (IsIndicatorColumnShown() && TotalColCount() > 0) {
        const int w = CalcIndicatorColWidth();
        if (GetColWidths(0) != w) SetColWidths(0, w);
        SetTabStops(0, false);
    }
    FInLayout = wasInLayout;
    return true;
}

// ---------------------------------------------------------------- hit testing

TPoint TCustomDBGridLx::RowPanelPointAt(const TRect& Cell, TPoint P) {
    // Right to left the panel reads from the cell's right edge, pixel for
    // pixel the mirror of left to right: the cell's last pixel shows the
    // panel's first. The hit test mirrors the place back.
    const int x = UseRightToLeftAlignment() ? FGridMasterCellWidth - (Cell.Right - 1 + LeftColOffset() - P.X)
                                            : P.X + LeftColOffset() - Cell.Left;
    return TPoint(x, P.Y - Cell.Top);
}

TColumnLx* TCustomDBGridLx::GetColumnInRowPanelAtPos(TPoint InCellPos, bool IsTitleTypeCell) {
    if (UseRightToLeftAlignment()) InCellPos.X = FGridMasterCellWidth - InCellPos.X;
    const int W = GridLineWidth();
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnLx* col = FColumns->GetColumn(i);
        if (!col->Visible()) continue;
        const TColumnLx::TInRowPanelPlacement& p = col->FRowPlacement;
        TRect r = IsTitleTypeCell ? TRect(p.Left, p.Top, p.Left + p.Width, p.Top + p.Height)
                                  : TRect(p.DataCellLeft, p.Top, p.DataCellLeft + p.DataCellWidth, p.Top + p.Height);
        if (FOptions.Contains(dgColLines)) r.Right += W;
        if (FOptions.Contains(dgRowLines)) r.Bottom += W;
        if (InCellPos.X >= r.Left && InCellPos.X < r.Right && InCellPos.Y >= r.Top && InCellPos.Y < r.Bottom)
            return col;
    }
    return nullptr;
}

TColumnLx* TCustomDBGridLx::GetCellRectInRowPanelAtPos(TPoint InCellPos, TRect& ACellRect, bool IncludeLines) {
    const int W = GridLineWidth();
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnLx* col = FColumns->GetColumn(i);
        if (!col->Visible()) continue;
        const TColumnLx::TInRowPanelPlacement& p = col->FRowPlacement;
        TRect r(p.Left, p.Top, p.Left + p.Width, p.Top + p.Height);
        if (IncludeLines) {
            if (FOptions.Contains(dgColLines)) r.Right += W;
            if (FOptions.Contains(dgRowLines)) r.Bottom += W;
        }
        if (InCellPos.X >= r.Left && InCellPos.X < r.Right && InCellPos.Y >= r.Top && InCellPos.Y < r.Bottom) {
            ACellRect = r;
            return col;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- the cursor inside the panel

// The scroll position counts pixels into the panel from its start, in
// either reading direction (a right-to-left grid shows it mirrored), so the
// cell's place inside the panel is compared with it directly.
void TCustomDBGridLx::ScrollToInRowPanelColumn(int Index) {
    if (!HandleAllocated() || Index < 0 || Index >= FColumns->Count() || FIndicatorOffset >= TotalColCount()) return;
    const TColumnLx::TInRowPanelPlacement& p = FColumns->GetColumn(Index)->FRowPlacement;
    const int dataLeft = IsIndicatorColumnShown() ? CalcIndicatorColWidth() + GridLineWidth() : 0;
    const int page = ClientWidth() - dataLeft;
    const int x = LeftColOffset();
    const int left = p.DataCellLeft, right = left + p.DataCellWidth;
    int to = x;
    if (right > x + page)
        to = p.DataCellWidth <= page ? right + (FOptions.Contains(dgColLines) ? GridLineWidth() : 0) - page : left;
    else if (left < x)
        to = left;
    if (to != x) ScrollDataPixels(to - x, 0);
}

void TCustomDBGridLx::SetInRowPanelCol(int Index) {
    if (Index == FInRowPanelCol || Index < 0 || Index >= FColumns->Count()) return;
    // What was typed belongs to the cell it was typed in.
    const bool editing = InplaceEditor() && InplaceEditor()->Visible();
    if (editing) {
        FDataLink->UpdateData();
        HideInplaceEditor();
    }
    ScrollToInRowPanelColumn(Index);
    FInRowPanelCol = Index;
    if (editing || FOptions.Contains(dgAlwaysShowEditor)) {
        // The editor comes back over the new cell with its text.
        if (InplaceEditor()) ResetInplaceEditor();
        if (EditorMode()) SyncInplaceEditor();
    }
    InvalidateGridRow(this, Row());
}

void TCustomDBGridLx::SyncInplaceEditor() {
    if (RowPanelActive() && !ComponentState().Contains(csDestroying) && IsEditorShowAllowed()) {
        // One grid cell holds every cell of the panel: the editor moves on
        // when the cell inside the panel changes, handing back what was
        // typed first; the base grid then loads it over the new cell.
        if (InplaceEditor() && (FEditorPanelCol != FInRowPanelCol || FEditorPanelRow != Row())) HideInplaceEditor();
        FEditorPanelCol = FInRowPanelCol;
        FEditorPanelRow = Row();
    }
    TCustomGridLx::SyncInplaceEditor();
}

TRect TCustomDBGridLx::CellDisplayRect(int ACol, int ARow) {
    TRect r = TCustomGridLx::CellDisplayRect(ACol, ARow);
    if (ACol < FIndicatorOffset || ARow < TopDataOffset()) return r;
    // The open detail panel lies under the current record's own line.
    if (ARow == FRowDetailGridRow)
        r.Bottom = std::min(r.Bottom, r.Top + CalcDataRowHeight(ARow - TopDataOffset()));
    if (ACol != FIndicatorOffset) return r;
    if (RowPanelActive()) {
        if (FInRowPanelCol >= 0 && FInRowPanelCol < FColumns->Count()) {
            const TColumnLx::TInRowPanelPlacement& p = FColumns->GetColumn(FInRowPanelCol)->FRowPlacement;
            // The cell's bounds are its shown part: a panel scrolled sideways
            // starts that far before them.
            const int x = LeftColOffset();
            const int left = UseRightToLeftAlignment() ? r.Right + x - p.DataCellLeft - p.DataCellWidth
                                                       : r.Left - x + p.DataCellLeft;
            r = TRect(left, r.Top + p.Top, left + p.DataCellWidth, r.Top + p.Top + p.Height);
            // The first cell of the panel starts with the detail button.
            if (FRowDetailPanel && FRowDetailPanel->Active() && FVisibleColumns.Count() > 0 &&
                FVisibleColumns[0]->Index() == FInRowPanelCol && r.Right - r.Left > 18) {
                if (UseRightToLeftAlignment())
                    r.Right -= 18;
                else
                    r.Left += 18;
            }
        }
        return r;
    }
    // The group indent stands in front of the first column's value.
    if (IsGroupingWorks()) {
        if (UseRightToLeftAlignment())
            r.Right -= FExtraFirstColumnWidth;
        else
            r.Left += FExtraFirstColumnWidth;
    }
    if (FRowDetailPanel && FRowDetailPanel->Active() && r.Right - r.Left > 18) {
        if (UseRightToLeftAlignment())
            r.Right -= 18;
        else
            r.Left += 18;
    }
    return r;
}

// ---------------------------------------------------------------- painting

namespace {

// The state a cell of the panel paints in.
TGridDrawState PanelCellState(TGridDrawState State, bool CurrentRow, bool Selected, bool Focused, bool Hot) {
    State.Exclude(gdSelected);
    State.Exclude(gdFocused);
    State.Exclude(gdHotTrack);
    State.Exclude(gdCurrent);
    if (CurrentRow && Selected) State.Include(gdSelected), State.Include(gdCurrent);
    if (Focused) State.Include(gdFocused);
    if (Hot) State.Include(gdHotTrack);
    return State;
}

// The lines under and right of a cell, where it does not end at the
// panel's edge.
void DrawPanelCellLines(TCanvas* c, const TRect& Cell, const TRect& R, TColor Color) {
    c->Pen()->SetColor(Color);
    if (Cell.Bottom < R.Bottom) {
        c->MoveTo(Cell.Left, Cell.Bottom);
        c->LineTo(Cell.Right + 1, Cell.Bottom);
    }
    if (Cell.Right < R.Right) {
        c->MoveTo(Cell.Right, Cell.Top);
        c->LineTo(Cell.Right, Cell.Bottom + 1);
    }
}

}  // namespace

void TCustomDBGridLx::DrawRowPanelTitleCell(int ACol, int ARow, const TRect& R, TGridDrawState State) {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(FColumnDefValues->Title()->Color());
    c->FillRect(R);
    TCellTypeLx t;
    t.Horz = gctDataColLx;
    t.Vert = gctTitleLx;
    for (int k = 0; k < FVisibleColumns.Count(); ++k) {
        TColumnLx* col = FVisibleColumns[k];
        const TColumnLx::TInRowPanelPlacement& p = col->FRowPlacement;
        const TRect cell(R.Left + p.Left, R.Top + p.Top, R.Left + p.Left + p.Width, R.Top + p.Top + p.Height);
        DrawPanelCellLines(c, cell, R, GridLineColors()->GetDarkColor());
        const bool hot = FHotTrackCell == TGridCoord(col->Index() + FIndicatorOffset, ARow);
        DrawTitleCell(ACol, ARow, k, 0, cell, PanelCellState(State, false, false, false, hot), t);
    }
}

void TCustomDBGridLx::DrawRowPanelDataCell(int ACol, int ARow, const TRect& AR, TGridDrawState State) {
    TCanvas* c = Canvas();
    const int dataRow = ARow - TopDataOffset();
    TRect R = AR;
    TRect fill = AR;
    if (IsGroupingWorks()) {
        // A group row is one row across the panel; a record's panel starts
        // after the strips of its groups.
        TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(dataRow);
        if (!node) {
            c->Brush()->SetColor(Color());
            c->FillRect(AR);
            return;
        }
        if (node->NodeType() == dntDataGroupLx) {
            DrawGroupRow(ACol, ARow, AR, State, dataRow);
            return;
        }
        const TRect indent(AR.Left, AR.Top, AR.Left + FExtraFirstColumnWidth, AR.Bottom);
        DrawGroupIndentArea(indent, dataRow, node->Level());
        fill.Left = indent.Right;
        R.Bottom -= 1;
    }
    c->Brush()->SetColor(Color());
    c->FillRect(fill);
    const bool current = ARow == Row();
    TColor line = GridLineColors()->GetBrightColor();
    if (!current && FGridMasterCellHeight > InRowPanelLineHeight() + GridLineWidth())
        line = BlendColors(line, Color(), 255 * 0.66);
    TCellTypeLx t;
    t.Horz = gctDataColLx;
    t.Vert = gctDataRowLx;
    const bool rowSelect = FOptions.Contains(dgRowSelect);
    for (int k = 0; k < FVisibleColumns.Count(); ++k) {
        TColumnLx* col = FVisibleColumns[k];
        const TColumnLx::TInRowPanelPlacement& p = col->FRowPlacement;
        const TRect cell(R.Left + p.DataCellLeft, R.Top + p.Top, R.Left + p.DataCellLeft + p.DataCellWidth,
                         R.Top + p.Top + p.Height);
        DrawPanelCellLines(c, cell, R, line);
        const bool selectedCol = rowSelect || col->Index() == FInRowPanelCol;
        const bool hot = FHotTrackCell == TGridCoord(col->Index() + FIndicatorOffset, ARow);
        const TGridDrawState st =
            PanelCellState(State, current, selectedCol, HasInputFocus() && current && selectedCol, hot);
        DrawDataCell(ACol, ARow, k, dataRow, cell, st, t);
    }
}

void TCustomDBGridLx::DrawRowPanelFooterCell(int ACol, int ARow, const TRect& R, TGridDrawState State) {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(R);
    TCellTypeLx t;
    t.Horz = gctDataColLx;
    t.Vert = gctFooterLx;
    const int footerRow = ARow - (DataBox().Bottom + 1);
    for (int k = 0; k < FVisibleColumns.Count(); ++k) {
        TColumnLx* col = FVisibleColumns[k];
        const TColumnLx::TInRowPanelPlacement& p = col->FRowPlacement;
        const TRect cell(R.Left + p.Left, R.Top + p.Top, R.Left + p.Left + p.Width, R.Top + p.Top + p.Height);
        DrawPanelCellLines(c, cell, R, GridLineColors()->GetBrightColor());
        DrawFooterCell(ACol, ARow, k, footerRow, cell, State, t);
    }
}

// ---------------------------------------------------------------- column moving inside the panel

void TCustomDBGridLx::StartColumnMoveInRowPanel(TShiftState Shift, int X, int Index, int Y) {
    const TColumnLx::TInRowPanelPlacement& p = FColumns->GetColumn(Index)->FRowPlacement;
    StartColumnMove(Shift, X, TRect(p.Left, p.Top, p.Left + p.Width, p.Top + p.Height), Index, Y);
}

namespace {

// The drag inside a panel is worked out as the panel is laid out, left to
// right; a right-to-left grid shows it mirrored.
struct TPanelDragMirror {
    bool Rtl;
    int Width;
    // The pointer's pixel: pixel x read from the right is pixel x read from
    // the left at the mirror place, so the line after a cell decides alike.
    int X(int x) const { return Rtl ? Width - 1 - x : x; }
    TRect Rect(const TRect& r) const { return Rtl ? TRect(Width - r.Right, r.Top, Width - r.Left, r.Bottom) : r; }
    // The shown left edge of a box laid out at r.
    int BoxLeft(const TRect& r) const { return Rtl ? Width - r.Right : r.Left; }
    // The shown place of a line one pixel wide at x.
    int LineX(int x) const { return Rtl ? Width - 1 - x : x; }
};

}  // namespace

void TCustomDBGridLx::StartColumnMove(TShiftState Shift, int X, const TRect& Rect, int Index, int Y) {
    const TPanelDragMirror m{UseRightToLeftAlignment(), ClientWidth()};
    const TRect title = m.Rect(CellBoundsRect(FIndicatorOffset, 0));
    const TPoint down(m.X(FDownMousePos.X), FDownMousePos.Y), pointer(m.X(FMoveMousePos.X), FMoveMousePos.Y);
    if (FTracking && FPressedCol != -1) {
        const int pressed = FPressedCol;
        FTracking = false;
        FPressedCol = -1;
        InvalidateCellAt(pressed, 0);
        if (HandleAllocated()) Update();
    }
    FPressedDataCol = Index;
    FRowPanelColMoving = true;
    FToMoveColumnIndex = Index;
    FToMoveInRowLinePos = FColumns->GetColumn(Index)->InRowLinePos();
    FTopLeftCellOffset = TPoint(Rect.Left + title.Left - down.X, Rect.Top + title.Top - down.Y);
    DrawRowPanelMoveMarker();
    const int w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
    const TPoint at(pointer.X + FTopLeftCellOffset.X, pointer.Y + FTopLeftCellOffset.Y);
    FDragCellRect = TRect(at.X, at.Y, at.X + w, at.Y + h);
    GetSharedGridDragBox()->StartShow(this, TPoint(m.BoxLeft(FDragCellRect), at.Y), w, h);
}

void TCustomDBGridLx::TrackColumnMove(TShiftState Shift, int X, int Y) {
    if (!FRowPanelColMoving || FPressedDataCol < 0) return;
    const TPanelDragMirror m{UseRightToLeftAlignment(), ClientWidth()};
    const TRect title = m.Rect(CellBoundsRect(FIndicatorOffset, 0));
    X = m.X(X);
    const int downX = m.X(FDownMousePos.X);
    const int T = std::max(0, Y + FTopLeftCellOffset.Y);
    const int L = InRowPanelLineHeight();
    const int lineStep = L + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
    int line = std::clamp((T - title.Top) / std::max(1, lineStep), 0, FGridMasterCellHeight / std::max(1, L));
    int target = -1, best = -1;
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnLx* col = FColumns->GetColumn(i);
        if (!col->Visible()) continue;
        const TColumnLx::TInRowPanelPlacement& p = col->FRowPlacement;
        const int top = title.Top + p.Top, bottom = top + p.Height;
        const int right = title.Left + p.Left + p.Width;
        if (top <= T && T <= bottom && right < X && right > best) {
            best = right;
            target = i;
            line = std::clamp((T - title.Top) / std::max(1, lineStep), 0, FGridMasterCellHeight / std::max(1, L));
        }
    }
    const TColumnLx::TInRowPanelPlacement& dp = FColumns->GetColumn(FPressedDataCol)->FRowPlacement;
    const TPoint at(X + FTopLeftCellOffset.X, Y + FTopLeftCellOffset.Y);
    const TRect box(at.X, at.Y, at.X + dp.Width, at.Y + dp.Height);
    // The panel scrolls while the dragged cell is pushed out of the window.
    auto scrollStep = [&]() {
        const int before = LeftColOffset();
        const int step = std::max(1, HorzScrollLineStep() / 2);
        ScrollDataPixels(X > downX ? step : -step, 0);
        if (LeftColOffset() != before) {
            Invalidate();
            // The box stays with the pointer while the panel moves under it.
            FDragCellRect.Left = X + FTopLeftCellOffset.X;
            FDragCellRect.Right = FDragCellRect.Left + dp.Width;
            StartGridTimer(60);
            DrawRowPanelMoveMarker();
        }
        GetSharedGridDragBox()->MoveToFor(this, TPoint(m.BoxLeft(FDragCellRect), FDragCellRect.Top));
    };
    if (box != FDragCellRect) {
        const bool outLeft = box.Left < 0 && box.Left < FDragCellRect.Left;
        const bool outRight = box.Right > ClientWidth() && box.Left > FDragCellRect.Left;
        if (outLeft || outRight) {
            scrollStep();
        } else {
            StopGridTimer();
            FDragCellRect = box;
            GetSharedGridDragBox()->MoveToFor(this, TPoint(m.BoxLeft(box), box.Top));
        }
    } else if (FTimerActive) {
        scrollStep();
    }
    if ((target != FToMoveColumnIndex || line != FToMoveInRowLinePos) && target != FPressedDataCol) {
        FToMoveColumnIndex = target;
        FToMoveInRowLinePos = line;
        DrawRowPanelMoveMarker();
    }
}

void TCustomDBGridLx::DrawRowPanelMoveMarker() {
    if (!HandleAllocated() || FPressedDataCol < 0) return;
    const TPanelDragMirror m{UseRightToLeftAlignment(), ClientWidth()};
    const TRect title = m.Rect(CellBoundsRect(FIndicatorOffset, 0));
    int x = title.Left - 1;
    if (FToMoveColumnIndex >= 0) {
        const TColumnLx::TInRowPanelPlacement& p = FColumns->GetColumn(FToMoveColumnIndex)->FRowPlacement;
        x = p.Left + p.Width + title.Left;
    }
    const int lineH = InRowPanelLineHeight() + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
    const int y = lineH * FToMoveInRowLinePos + title.Top;
    const int h = FColumns->GetColumn(FPressedDataCol)->FRowPlacement.Height;
    TGridMoveLineLx* line = GetSharedGridMoveLine();
    const TPoint at(m.LineX(x), y);
    if (line->Visible())
        line->MoveToFor(this, at);
    else
        line->StartShow(this, at, true, h);
}

void TCustomDBGridLx::FinishColumnMove(TShiftState Shift, int X, bool Apply, int Y) {
    if (!FRowPanelColMoving) return;
    FRowPanelColMoving = false;
    StopGridTimer();
    GetSharedGridMoveLine()->Hide();
    GetSharedGridDragBox()->Hide();
    const int dragged = FPressedDataCol;
    FPressedDataCol = -1;
    // A drag that came out of the grouping panel: its level.
    const int level = FGroupDataMovingIndex;
    FGroupDataMovingIndex = -1;
    const int shownID = FGroupDragShownColumnID;
    FGroupDragShownColumnID = -1;
    if (!Apply || dragged < 0) {
        // Given up: a grouped column is hidden again.
        if (level >= 0 && shownID >= 0)
            if (auto* c = static_cast<TColumnLx*>(FColumns->FindItemID(shownID))) c->SetVisible(false);
        return;
    }
    // Dropped back on its own place: nothing moves. A grouping box's column
    // stays shown there, as on the plain grid.
    if (FToMoveColumnIndex == dragged) return;
    TColumnLx* col = FColumns->GetColumn(dragged);
    FColumns->BeginUpdate();
    try {
        col->SetInRowLinePos(FToMoveInRowLinePos);
        int I = FToMoveColumnIndex;
        if (I >= 0) {
            const TColumnLx::TInRowPanelPlacement& tp = FColumns->GetColumn(I)->FRowPlacement;
            const int edge = tp.Left + tp.Width;
            for (int i = 0; i < FColumns->Count(); ++i) {
                if (i == dragged) continue;
                const TColumnLx::TInRowPanelPlacement& p = FColumns->GetColumn(i)->FRowPlacement;
                if (p.Left + p.Width <= edge) I = std::max(I, i);
            }
        }
        // Moved by the user, default columns keep the order they were given.
        if (FColumns->State() == csDefault) FDefaultColumnsMoved = true;
        if (dragged < I || I >= FColumns->Count() - 1)
            col->SetIndex(std::clamp(I, 0, FColumns->Count() - 1));
        else
            col->SetIndex(I + 1);
    } catch (...) {
        FColumns->EndUpdate();
        throw;
    }
    FColumns->EndUpdate();
    // A grouping box's column dropped among the cells stands there, shown;
    // its level stays.
    if (level >= 0) col->SetVisible(true);
}
