// The grid's window frame, size changes that wait for a lock, cancelling of
// open lists, and the proportional reactions to width changes and scaling.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"

#include "platform/ui/Messages.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the record panel's cells are counted from, as the panel reads (from
// the right edge of a right-to-left grid): the first cell's start, the
// part scrolled out of sight included.
int RowPanelOrigin(TCustomDBGridLx* G) {
    const TRect r = G->CellBoundsRect(G->IndicatorOffset(), 0);
    const int left = G->UseRightToLeftAlignment() ? G->ClientWidth() - r.Right : r.Left;
    return left - G->LeftColOffset();
}

}  // namespace

// ---------------------------------------------------------------- the frame

// A flat grid draws a one-pixel frame of its own in place of the sunken
// client edge.
void TCustomDBGridLx::CreateParams(TCreateParams& Params) {
    TCustomGridLx::CreateParams(Params);
    if (Flat() && Ctl3D()) {
        Params.Style &= ~WS_BORDER;
        Params.ExStyle &= ~WS_EX_CLIENTEDGE;
        FFlatBorderWidth = BorderStyle() == bsSingle ? 1 : 0;
    } else {
        FFlatBorderWidth = 0;
    }
    Params.Style |= WS_CLIPCHILDREN;
}

// A flat grid is tighter: less room between its lines, and its frame.
void TCustomDBGridLx::AfterFlatChanged() {
    FInterlinear = Flat() ? 2 : 4;
    FStdDefaultRowHeight = CalcStdDefaultRowHeight();
    FColWidthsChanged = true;
    RecreateWnd();
    RequestRelayout();
    UpdateAllDataRowHeights();
}

void TCustomDBGridLx::WMNCCalcSize(TMessage& Message) {
    TCustomGridLx::WMNCCalcSize(Message);
    if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) r->Inflate(-FFlatBorderWidth, -FFlatBorderWidth);
}

// ---------------------------------------------------------------- cancelling

bool TCustomDBGridLx::IsMouseInRect(const TRect& ARect) {
    const TPoint p = ScreenToClient(GetCursorPos());
    return p.X >= ARect.Left && p.X < ARect.Right && p.Y >= ARect.Top && p.Y < ARect.Bottom;
}

void TCustomDBGridLx::WMCancelMode(TMessage& Message) {
    TCustomGridLx::WMCancelMode(Message);
    HideInTitleFilterList(false);
}

// A press elsewhere on the window closes the title filter list, unless it
// is a press on the list itself or on the filter button that opened it.
void TCustomDBGridLx::CMCancelMode(TCMCancelMode& Message) {
    TCustomGridLx::CMCancelMode(Message);
    if (FFilterEdit && FFilterEdit->HandleAllocated()) FFilterEdit->Perform(Message.Msg, Message.WParam, Message.LParam);
    if (!InTitleFilterListboxVisible()) return;
    TControl* sender = Message.Sender();
    TPopupListboxLx* list = InTitleFilterListbox();
    bool hide;
    if (sender == this) {
        const TRect& b = FTrackingStateRect;
        const TPoint p = FPressCancelling ? FPressCancellingAt : ScreenToClient(GetCursorPos());
        hide = !(p.X >= b.Left && p.X < b.Right && p.Y >= b.Top && p.Y < b.Bottom);
    } else {
        bool ofList = sender == list;
        for (TControl* c = sender; c && !ofList; c = c->Parent()) ofList = c == list;
        hide = !ofList;
    }
    if (hide) HideInTitleFilterList(false);
}

// The grid's own press cancels other modes before it is handled: the
// cancelling knows where it is.
void TCustomDBGridLx::WMLButtonDown(TWMMouse& Message) {
    FPressCancelling = true;
    FPressCancellingAt = TPoint(Message.XPos(), Message.YPos());
    try {
        TCustomGridLx::WMLButtonDown(Message);
    } catch (...) {
        FPressCancelling = false;
        throw;
    }
    FPressCancelling = false;
}

// ---------------------------------------------------------------- scrolling and sizes

// The empty-data text stands in the middle of the grid: scrolled pixels
// would cut it, so the whole grid paints again.
void TCustomDBGridLx::ScrollDataArea(int DX, int DY, const TGridLayoutLx& Layout) {
    if ((DX != 0 || DY != 0) && FEmptyDataInfo && FEmptyDataInfo->Showing()) {
        InvalidateWholeGrid();
        return;
    }
    TCustomGridLx::ScrollDataArea(DX, DY, Layout);
}

void TCustomDBGridLx::ApplySizeChange() {
    FSizeChanged = false;
    if (!HandleAllocated()) return;
    const bool indicatorWrong =
        IsIndicatorColumnShown() && ColCount() > 0 && GetColWidths(0) != CalcIndicatorColWidth();
    if ((FAutoFitColWidths || indicatorWrong) && !ComponentState().Contains(csDesigning)) {
        RequestRelayout();
        ReloadInplaceEditor();
    } else {
        UpdateRowCountAndHeights();
        UpdateVertScrollBarInfo();
        UpdateFilterEdit();
    }
}

// ---------------------------------------------------------------- widths

void TCustomDBGridLx::SpreadWidthToRightColumns(int Index) {
    const int k = FVisibleColumns.IndexOf(FColumns->GetColumn(Index));
    if (k < 0) return;
    TColumnLx* col = FVisibleColumns[k];
    const int gc = k + FIndicatorOffset;
    const int extra = k == 0 ? FExtraFirstColumnWidth : 0;
    const int gw = GetColWidths(gc);
    const int b = gw - extra, w = col->Width();
    if (col->AutoFitColWidth()) {
        // A zero old width has no proportion to keep.
        col->FInitWidth = w > 0 ? SafeMulDiv(gw, col->FInitWidth, w) : b;
    } else {
        col->FWidth = b;
        col->FAssignedValues.Include(cvWidth);
    }
    int S = 0;
    for (int i = k + 1; i < FVisibleColumns.Count(); ++i)
        if (FVisibleColumns[i]->AutoFitColWidth()) S += FVisibleColumns[i]->Width();
    if (S <= 0) return;
    for (int i = k + 1; i < FVisibleColumns.Count(); ++i) {
        TColumnLx* c = FVisibleColumns[i];
        if (!c->AutoFitColWidth()) continue;
        c->FInitWidth = std::max(1, SafeMulDiv(S + w - b, c->FInitWidth, S));
    }
}

// ---------------------------------------------------------------- scaling

// While the form is read the grid's own fonts and widths are scaled only
// when the reading asks for the fonts to be scaled (the widths were made
// for the fonts); the control's own scaling follows in every case.
void TCustomDBGridLx::RescaleControl(int M, int D, bool FontScalingAsked) {
    if (M != D && D != 0 && (!ComponentState().Contains(csLoading) || FontScalingAsked)) {
        auto scaleFont = [M, D](TFont* F) {
            if (F) F->SetSize(SafeMulDiv(F->Size(), M, D));
        };
        if (!ParentFont()) {
            scaleFont(FTitleFont.get());
            scaleFont(FFooterFont.get());
        }
        FColumns->BeginUpdate();
        try {
            int S = 0;
            for (int i = 0; i < FColumns->Count(); ++i) {
                TColumnLx* c = FColumns->GetColumn(i);
                if (c->IsAssigned(cvFont)) scaleFont(c->Font());
                if (c->IsAssigned(cvTitleFont)) scaleFont(c->Title()->Font());
                if (c->Footer()->AssignedValues().Contains(cvFooterFont)) scaleFont(c->Footer()->Font());
                for (int f = 0; f < c->Footers()->Count(); ++f)
                    if (c->Footers()->Items(f)->AssignedValues().Contains(cvFooterFont))
                        scaleFont(c->Footers()->Items(f)->Font());
                const int old = c->Width();
                const int before = SafeMulDiv(S, M, D);
                S += old;
                c->SetWidth(SafeMulDiv(S, M, D) - before);
            }
        } catch (...) {
            FColumns->EndUpdate();
            throw;
        }
        FColumns->EndUpdate();
    }
    if (M != D && D != 0) {
        SetBounds(SafeMulDiv(Left(), M, D), SafeMulDiv(Top(), M, D), SafeMulDiv(Width(), M, D),
                  SafeMulDiv(Height(), M, D));
        if (!ParentFont()) Font()->SetSize(SafeMulDiv(Font()->Size(), M, D));
    }
}

// ---------------------------------------------------------------- record panel cell sizing

bool TCustomDBGridLx::RowPanelCellSizingAllowed(bool Widths) {
    const TGridOptions o = TCustomGridLx::Options();
    return Widths ? o.Contains(goColSizing) : o.Contains(goRowSizing);
}

void TCustomDBGridLx::DetectRowPanelCellSizing(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                               int& SizingOfs) {
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y != 0 || cell.X < FIndicatorOffset || cell.X >= TotalColCount()) return;
    const TRect r = CellBoundsRect(FIndicatorOffset, 0);
    const int origin = RowPanelOrigin(this);
    if (UseRightToLeftAlignment()) X = ClientWidth() - X;
    const bool widths = RowPanelCellSizingAllowed(true), heights = RowPanelCellSizingAllowed(false);
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnLx* c = FColumns->GetColumn(i);
        if (!c->Visible()) continue;
        const TColumnLx::TInRowPanelPlacement& p = c->RowPlacement();
        const int left = origin + p.Left, top = r.Top + p.Top;
        const int right = left + p.Width, bottom = top + p.Height;
        if (widths && Y >= top && Y <= bottom && std::abs(X - right) <= 3) {
            State = gsColSizing;
            SizingPos = right;
            SizingOfs = right - X;
            Index = i;
            return;
        }
        if (heights && X >= left && X <= right && std::abs(Y - bottom) <= 3) {
            State = gsRowSizing;
            SizingPos = bottom;
            SizingOfs = bottom - Y;
            Index = i;
            return;
        }
    }
}

// The line over a sized panel cell spans that cell only; a frozen column's
// line runs the whole height of the window.
void TCustomDBGridLx::GetSizingLineBounds(const TGridLayoutLx& Layout, int& StartPos, int& EndPos) {
    if (FDBGridLxState == dgsColSizing) {
        StartPos = 0;
        EndPos = ClientHeight();
        return;
    }
    if (RowPanelActive() && (FGridState == gsColSizing || FGridState == gsRowSizing) && FSizingIndex >= 0 &&
        FSizingIndex < FColumns->Count()) {
        const TRect r = CellBoundsRect(FIndicatorOffset, 0);
        const TColumnLx::TInRowPanelPlacement& p = FColumns->GetColumn(FSizingIndex)->RowPlacement();
        if (FGridState == gsRowSizing) {
            // Where the cell is shown: a right-to-left panel from its right.
            StartPos = RowPanelOrigin(this) + p.Left;
            EndPos = StartPos + p.Width;
            if (UseRightToLeftAlignment()) {
                StartPos = ClientWidth() - StartPos;
                EndPos = ClientWidth() - EndPos;
            }
        } else {
            StartPos = r.Top + p.Top;
            EndPos = StartPos + p.Height;
        }
        return;
    }
    TCustomGridLx::GetSizingLineBounds(Layout, StartPos, EndPos);
}

bool TCustomDBGridLx::FinishRowPanelCellSizing(TShiftState Shift, int X, int Y) {
    if (!RowPanelActive() || (FGridState != gsColSizing && FGridState != gsRowSizing)) return false;
    const TGridState state = FGridState;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    if (FSizingLineShown) XorSizingLine(l);
    FGridState = gsNormal;
    if (FSizingIndex < 0 || FSizingIndex >= FColumns->Count()) return true;
    TColumnLx* sized = FColumns->GetColumn(FSizingIndex);
    const int origin = RowPanelOrigin(this);
    const int lw = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
    FColumns->BeginUpdate();
    try {
        if (state == gsColSizing) {
            const int dx = UseRightToLeftAlignment() ? FDownMousePos.X - X : X - FDownMousePos.X;
            int width = sized->Width() + dx;
            const int sizedRight = sized->RowPlacement().Left + sized->RowPlacement().Width;
            if (!Shift.Contains(ssCtrl)) {
                // The border snaps to another cell's right edge close by, both
                // taken as the panel reads.
                const int px = UseRightToLeftAlignment() ? ClientWidth() - X : X;
                for (int i = 0; i < FColumns->Count(); ++i) {
                    TColumnLx* c = FColumns->GetColumn(i);
                    if (c == sized || !c->Visible()) continue;
                    const int edge = origin + c->RowPlacement().Left + c->RowPlacement().Width + lw;
                    if (std::abs(px - edge) < 4) {
                        width += edge - px;
                        break;
                    }
                }
            }
            const int delta = width - sized->Width();
            if (width > 1 && delta != 0) {
                if (!Shift.Contains(ssShift))
                    for (int i = 0; i < FColumns->Count(); ++i) {
                        TColumnLx* c = FColumns->GetColumn(i);
                        if (c == sized || c->RowPlacement().Left + c->RowPlacement().Width != sizedRight) continue;
                        if (c->Width() + delta > 1) c->SetWidth(c->Width() + delta);
                    }
                sized->SetWidth(width);
                NotifyDesignerModified();
            }
        } else {
            const int H = std::max(1, InRowPanelLineHeight());
            const double exact = double(sized->InRowLineHeight() * H + Y - FDownMousePos.Y) / H;
            const int lines = int(std::nearbyint(exact));
            const int delta = lines - sized->InRowLineHeight();
            const int sizedEnd = sized->InRowLinePos() + sized->InRowLineHeight();
            if (lines > 0 && delta != 0) {
                if (!Shift.Contains(ssShift))
                    for (int i = 0; i < FColumns->Count(); ++i) {
                        TColumnLx* c = FColumns->GetColumn(i);
                        if (c == sized || c->InRowLinePos() + c->InRowLineHeight() != sizedEnd) continue;
                        if (c->InRowLineHeight() + delta > 0) c->SetInRowLineHeight(c->InRowLineHeight() + delta);
                    }
                sized->SetInRowLineHeight(lines);
                if (FIntMemTable) UpdateAllDataRowHeights();
                NotifyDesignerModified();
            }
        }
    } catch (...) {
        FColumns->EndUpdate();
        throw;
    }
    FColumns->EndUpdate();
    return true;
}
