// External scroll bars: a TScrollBar elsewhere on the form serving as the
// grid's vertical or horizontal bar. The grid feeds it the positions it
// computes for its own bar (which then stays hidden) and follows the user's
// scrolling of it through the bar's scroll hook.

#include "grid/DBGridLx.h"

#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace {
// Horizontal positions by whole columns are spread over this range, as the
// grid's own bar does it.
constexpr int ColumnModeRange = 127;

// The grid counts a bar's positions from its left end, as its own bar runs
// in either reading direction; a bar that reads from the right counts them
// from its right end: the place at the other end of the thumb's way.
int TurnedRound(int Min, int Max, int Page, int Pos) {
    const int top = Page > 0 ? std::max(Min, Max - Page + 1) : Max;
    return Min + top - Pos;
}
}  // namespace

// ---------------------------------------------------------------- the settings object

TDBGridLxScrollBar::~TDBGridLxScrollBar() {
    if (!FExtScrollBar) return;
    // The bar stays on its form and must not call back into a freed grid.
    if (!FDBGridLx->ComponentState().Contains(csDesigning)) FExtScrollBar->ScrollHook = nullptr;
    FExtScrollBar->RemoveFreeNotification(FDBGridLx);
    FExtScrollBar = nullptr;
}

void TDBGridLxScrollBar::SetExtScrollBar(TScrollBar* v) {
    if (v == FExtScrollBar) return;
    const bool designing = FDBGridLx->ComponentState().Contains(csDesigning);
    if (v && !designing && v->ScrollHook)
        throw Exception(QStringLiteral("Possible ") + v->Name() + QStringLiteral(" already attached to the other control."));
    if (FExtScrollBar) {
        if (!designing) FExtScrollBar->ScrollHook = nullptr;
        FExtScrollBar->RemoveFreeNotification(FDBGridLx);
    }
    FExtScrollBar = v;
    if (v) {
        v->FreeNotification(FDBGridLx);
        if (!designing) v->ScrollHook = [this](TWMScroll& Message) { ExtScrollBarScrolled(Message); };
    }
    UpdateExtScrollBar();
    if (FDBGridLx->ComponentState().Contains(csDestroying)) return;
    if (FDBGridLx->HandleAllocated()) {
        if (FKind == sbVerticalLx) FDBGridLx->UpdateVertScrollBarInfo();
        else FDBGridLx->UpdateHorzScrollBarInfo();
    }
    FDBGridLx->RequestRelayout();
}

void TDBGridLxScrollBar::ExtScrollBarFreed() {
    // The bar is half gone: nothing of it is touched.
    FExtScrollBar = nullptr;
    if (FDBGridLx->ComponentState().Contains(csDestroying)) return;
    if (FKind == sbVerticalLx) FDBGridLx->UpdateVertScrollBarInfo();
    FDBGridLx->RequestRelayout();
}

void TDBGridLxScrollBar::UpdateExtScrollBar() {
    if (FExtScrollBar) FExtScrollBar->SetVisible(Visible());
}

bool TDBGridLxScrollBar::IsScrollBarVisible() {
    if (FExtScrollBar) return FExtScrollBar->Visible();
    return Visible() && FDBGridLx->ScrollBarVisible(FKind == sbHorizontalLx ? SB_HORZ : SB_VERT);
}

bool TDBGridLxScrollBar::GetScrollInfo(TScrollInfo& Info) {
    if (!FExtScrollBar) return FDBGridLx->GetScrollInfo(FKind == sbHorizontalLx ? SB_HORZ : SB_VERT, Info);
    if (Info.fMask & SIF_RANGE) {
        Info.nMin = FExtScrollBar->Min();
        Info.nMax = FExtScrollBar->Max();
    }
    if (Info.fMask & SIF_PAGE) Info.nPage = UINT(FExtScrollBar->PageSize());
    if (Info.fMask & SIF_POS) Info.nPos = FExtScrollBar->Position();
    if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = FExtScrollBar->TrackPosition();
    return true;
}

void TDBGridLxScrollBar::ExtScrollBarScrolled(TWMScroll& Message) {
    // Without tracking the grid follows when the thumb is let go.
    if (Message.ScrollCode() == SB_THUMBTRACK && !FTracking) return;
    FDBGridLx->Perform(FKind == sbHorizontalLx ? WM_HSCROLL : WM_VSCROLL, Message.WParam, Message.LParam);
}

// ---------------------------------------------------------------- the grid's side

void TCustomDBGridLx::FeedExtScrollBar(TScrollBar* Bar, int Min, int Max, int Page, int Pos) {
    Min = std::min(Min, Max);
    Page = std::clamp(Page, 0, Max - Min + 1);
    if (Bar->ReadsFromTheRight()) Pos = TurnedRound(Min, Max, Page, Pos);
    if (Bar->Min() == Min && Bar->Max() == Max && Bar->PageSize() == Page && Bar->Position() == Pos) return;
    // The page goes last: it must fit the new range.
    Bar->SetPageSize(0);
    Bar->SetParams(Pos, Min, Max);
    Bar->SetPageSize(Page);
}

void TCustomDBGridLx::ExtBarScrollAsOwn(TScrollBar* Bar, int& Code, int& Pos) {
    if (!Bar->ReadsFromTheRight()) return;
    Pos = TurnedRound(Bar->Min(), Bar->Max(), Bar->PageSize(), Pos);
    switch (Code) {
        case SB_LINEUP: Code = SB_LINEDOWN; break;
        case SB_LINEDOWN: Code = SB_LINEUP; break;
        case SB_PAGEUP: Code = SB_PAGEDOWN; break;
        case SB_PAGEDOWN: Code = SB_PAGEUP; break;
        default: break;  // its ends are the first and the last column still
    }
}

void TCustomDBGridLx::UpdateHorzScrollBarInfo() {
    TScrollBar* ext = FHorzScrollBar ? FHorzScrollBar->ExtScrollBar() : nullptr;
    if (!ext || !HandleAllocated()) return;
    if (IsHorzPixelScroll()) {
        // By pixels, as the grid scrolls: the thumb position is a pixel offset.
        int s = 0;
        for (int i = FFixedCols; i < FTopLeft.X; ++i) s += GetColWidths(i) + FGridLineWidth;
        FSmoothPos.X = s + FDataOffset.cx;
        if (UseRightToLeftAlignment()) FSmoothPos.X = FGridDataSize.cx - FSmoothPos.X - FDataPageSize.cx;
        FeedExtScrollBar(ext, 0, std::max(0, FGridDataSize.cx - 1), FDataPageSize.cx, FSmoothPos.X);
        return;
    }
    TGridLayoutLx l;
    CalcAxisLayout(l);
    const TGridCoord maxTL = CalcMaxTopLeft(TGridCoord(FColCount - 1, FRowCount - 1), l);
    const int div = maxTL.X - FFixedCols;
    int pos = div <= 0 ? 0 : MulDiv(FTopLeft.X - FFixedCols, ColumnModeRange, div);
    if (UseRightToLeftAlignment() && div > 0) pos = ColumnModeRange - pos;
    FeedExtScrollBar(ext, 0, div > 0 ? ColumnModeRange : 0, 0, pos);
}

void TCustomDBGridLx::AfterTopLeftChanged() {
    // The titles' left edge is drawn differently while the first scrollable
    // column stands at its place.
    const bool leftmost = LeftCol() == FixedCols() && FDataOffset.cx == 0;
    if (leftmost != FTopLeftVisible) {
        FTopLeftVisible = leftmost;
        InvalidateTitle();
    }
    TCustomGridLx::AfterTopLeftChanged();
    UpdateHorzScrollBarInfo();
    // The condition being typed stays over its own column.
    UpdateFilterEdit();
    if (FOldTopLeft.Y >= 0 && TopRow() > FOldTopLeft.Y && FIntMemTable && HandleAllocated()) {
        // A table's rows scrolled down: the row the old view cut at its
        // bottom is painted whole now.
        const int area = ClientHeight() - CellBoundsRect(0, TopRow()).Top;
        int y = 0, r = FOldTopLeft.Y;
        for (; r < RowCount(); ++r) {
            y += GetRowHeights(r) + GridLineWidth();
            if (y > area) break;
        }
        if (r < RowCount()) InvalidateRowAt(r);
    }
    if (OnTopLeftChanged) OnTopLeftChanged(this);
    UpdateRowDetailPanelPlacement();
    FOldTopLeft = TGridCoord(LeftCol(), TopRow());
}
