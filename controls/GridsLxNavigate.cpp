// The current cell seen from outside: scrolling by lines and by pixels, the
// scroll bars, keyboard navigation, the wheel, cell clicks and hot tracking.

#include "controls/GridsLx.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Scroll bars that count lines run from 0 to this value, whatever the number of lines; positions
// are scaled to it and back with MulDiv.
constexpr int LineModeRange = 127;

TShiftState MouseKeysToShift(UINT keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    // The key flags of a mouse message have no bit for Alt, so its state is asked for; the high
    // bit means the key is down.
    if (GetKeyState(VK_MENU) & 0x8000) s.Include(ssAlt);
    return s;
}

// Sum of extent + line width over the lines [From, To).
int SpanOf(const TGridAxisLayoutLx& A, int From, int To) {
    // An empty or reversed range gives 0. Two lines of 50 and 60 with a line width of 1 give 51 +
    // 61 = 112.
    int s = 0;
    for (int i = From; i < To; ++i) s += A.GetExtent(i) + A.EffectiveLineWidth;
    return s;
}

// The first scrolled cell with a pixel offset is cut at its near side, so it does not count. A
// cell before First does not count either.
bool FullyVisible(const TGridAxisLayoutLx& A, int Cell, int First, int Offset) {
    return Cell <= A.LastFullVisibleCell && Cell >= First && !(Cell == First && Offset != 0);
}

}  // namespace

// ---------------------------------------------------------------- scrolling a cell into view

void TCustomGridLx::ScrollCellIntoView(const TGridCoord& Cell, bool ScrollHorz, bool ScrollVert) {
    // Scrolls by the smallest change that shows the whole cell, separately for the two axes. A
    // cell among the fixed lines matches no branch below and leaves the position alone.
    if (!HandleAllocated()) return;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    if (FullyVisible(l.Horz, Cell.X, FTopLeft.X, FDataOffset.cx) &&
        FullyVisible(l.Vert, Cell.Y, FTopLeft.Y, FDataOffset.cy))
        return;
    // The old position is kept because ApplyTopLeftChange works out from it how far the picture
    // has to move.
    const TGridCoord oldTopLeft = FTopLeft;
    const TSize oldOffset = FDataOffset;
    const TGridCoord maxTL = CalcMaxTopLeft(Cell, l);
    const TSize maxOff = CalcMaxTopLeftOffset(Cell, l);
    // Pending painting is done at the old position first. The window contents are then shifted,
    // and parts not yet painted would otherwise be painted for the wrong position.
    Update();
    if (ScrollHorz) {
        // The cell is the first one but partly scrolled off, so dropping the offset is enough.
        if (Cell.X == FTopLeft.X && FDataOffset.cx != 0) {
            FDataOffset.cx = 0;
        } else if (Cell.X < FTopLeft.X && Cell.X >= FFixedCols) {
            FTopLeft.X = Cell.X;
            FDataOffset.cx = 0;
        } else if (Cell.X > l.Horz.LastFullVisibleCell) {
            FTopLeft.X = maxTL.X;
            FDataOffset.cx = 0;
            // Scrolling by pixels can place the cell's far side exactly at the window's end: the
            // first line steps back by one and the rest goes into the offset. With a limit of 5
            // and an offset of 12, column 4 becomes first with 12 pixels cut off.
            if (IsHorzPixelScroll() && maxTL.X > FFixedCols && maxOff.cx != 0) {
                FTopLeft.X = maxTL.X - 1;
                FDataOffset.cx = maxOff.cx;
            }
        }
    }
    if (ScrollVert) {
        if (Cell.Y == FTopLeft.Y && FDataOffset.cy != 0) {
            FDataOffset.cy = 0;
        } else if (Cell.Y < FTopLeft.Y && Cell.Y >= FFixedRows) {
            FTopLeft.Y = Cell.Y;
            FDataOffset.cy = 0;
        } else if (Cell.Y > l.Vert.LastFullVisibleCell) {
            FTopLeft.Y = maxTL.Y;
            FDataOffset.cy = 0;
            if (IsVertPixelScroll() && maxTL.Y > FFixedRows && maxOff.cy != 0) {
                FTopLeft.Y = maxTL.Y - 1;
                FDataOffset.cy = maxOff.cy;
            }
        }
    }
    ApplyTopLeftChange(oldTopLeft, oldOffset);
}

// ---------------------------------------------------------------- after the position changed

void TCustomGridLx::ApplyTopLeftChange(const TGridCoord& OldTopLeft, const TSize& OldDataOffset) {
    // Called after FTopLeft and FDataOffset have their new values, with the old ones as arguments.
    // The bars are set first, then the picture is shifted or repainted, and last the editor and
    // the hot cell follow.
    UpdateScrollBarPositions();
    TGridLayoutLx l;
    CalcAxisLayout(l);
    bool repaintAll = false;
    auto shiftOf = [&](const TGridAxisLayoutLx& A, int OldFirst, int NewFirst, int OldOff, int NewOff) {
        const int span = A.GridBoundary - A.FixedBoundary;
        if (NewFirst > OldFirst) {
            const int sum = SpanOf(A, OldFirst, NewFirst);
            // When the skipped lines are longer than the data area, nothing on the screen can be
            // reused. One axis in that condition is enough to repaint the whole grid.
            if (sum > span) repaintAll = true;
            return -(sum - OldOff + NewOff);
        }
        if (NewFirst < OldFirst) {
            const int sum = SpanOf(A, NewFirst, OldFirst);
            if (sum > span) repaintAll = true;
            return OldOff + sum - NewOff;
        }
        return OldOff - NewOff;
    };
    const int dx = shiftOf(l.Horz, OldTopLeft.X, FTopLeft.X, OldDataOffset.cx, FDataOffset.cx);
    const int dy = shiftOf(l.Vert, OldTopLeft.Y, FTopLeft.Y, OldDataOffset.cy, FDataOffset.cy);
    if (repaintAll)
        InvalidateWholeGrid();
    else if (dx != 0 || dy != 0)
        ScrollDataArea(dx, dy, l);
    AfterTopLeftChanged();
}

// Shifts the painted pixels and leaves the uncovered strips to be painted. The same rectangle
// serves as source and clip, so pixels do not spill into the neighbouring parts.
void TCustomGridLx::ScrollDataArea(int DX, int DY, const TGridLayoutLx& Layout) {
    if (!HandleAllocated()) return;
    const TGridAxisLayoutLx &H = Layout.Horz, &V = Layout.Vert;
    const UINT flags = SW_INVALIDATE | (FDefaultDrawing ? 0 : SW_ERASE);
    auto scroll = [&](int dx, int dy, TRect r) {
        if (r.IsEmpty()) return;
        // The rectangles are built in reading order. On a right-to-left grid they are mirrored and
        // the direction is reversed: in a width of 400, 50 to 300 becomes 100 to 350. DY needs no
        // change.
        if (UseRightToLeftAlignment()) {
            const int w = ClientWidth(), left = r.Left;
            r.Left = w - r.Right;
            r.Right = w - left;
            dx = -dx;
        }
        ScrollWindowEx(dx, dy, &r, &r, flags);
    };
    // Scrolling along one axis moves the headings together with the data, so a single rectangle
    // over the full height is enough; the next branch does the same over the full width.
    if (DX != 0 && DY == 0) {
        scroll(DX, 0, TRect(H.FixedBoundary, V.NearIndent, H.DataEnd, V.OuterEnd));
    } else if (DY != 0 && DX == 0) {
        scroll(0, DY, TRect(H.NearIndent, V.FixedBoundary, H.OuterEnd, V.DataEnd));
    } else if (DX != 0 && DY != 0) {
        // A diagonal scroll needs five parts: the lines above and below the data move sideways,
        // those before and after it move up or down, and the data itself moves both ways. The
        // corners stay where they are.
        scroll(DX, 0, TRect(H.FixedBoundary, V.NearIndent, H.DataEnd, V.FixedBoundary));
        scroll(0, DY, TRect(H.NearIndent, V.FixedBoundary, H.FixedBoundary, V.DataEnd));
        scroll(DX, DY, TRect(H.FixedBoundary, V.FixedBoundary, H.DataEnd, V.DataEnd));
        scroll(DX, 0, TRect(H.FixedBoundary, V.DataEnd, H.DataEnd, V.OuterEnd));
        scroll(0, DY, TRect(H.DataEnd, V.FixedBoundary, H.OuterEnd, V.DataEnd));
    }
    if (FOptions.Contains(goRowSelect)) InvalidateCellRange(SelectionRect());
}

// Puts right what depends on the scroll position: the open editor is placed over its cell again,
// and the hot cell is looked up, because the cells have moved under a mouse that may have stood
// still.
void TCustomGridLx::AfterTopLeftChanged() {
    if (FEditorMode && FInplaceEdit) {
        const TRect r = CellDisplayRect(FCurrent.X, FCurrent.Y);
        FInplaceEdit->UpdateLoc(r);
    }
    if (HandleAllocated()) {
        const TPoint p = ScreenToClient(GetCursorPos());
        UpdateHotTrackCell(p.X, p.Y);
    }
}

// ---------------------------------------------------------------- pixel scrolling

void TCustomGridLx::ScrollDataPixels(int DX, int DY) {
    // An axis that scrolls by lines ignores a pixel request, so callers may pass one without
    // checking the mode. Positive values scroll forward, in reading order.
    if (!IsHorzPixelScroll()) DX = 0;
    if (!IsVertPixelScroll()) DY = 0;
    if (DX == 0 && DY == 0) return;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    auto limit = [](const TGridAxisLayoutLx& A, int Shift, int First, int Offset, int Fixed) {
        // Forward, the shift is cut so that the data does not end before the window does. If a
        // shift of 50 would put the end of the data at 380 with the window's data area ending at
        // 400, it becomes 30.
        if (Shift > 0) {
            int pos = A.FirstCellStart - Shift;
            for (int i = First; i < A.GridCellCount && pos < A.DataEnd; ++i)
                pos += A.GetExtent(i) + A.EffectiveLineWidth;
            if (pos < A.DataEnd) Shift -= A.DataEnd - pos;
        }
        // Tested after the forward case, not instead of it: data that is already too short turns a
        // forward shift negative. Backward, the limit is the offset plus the lines before First.
        // With offset 10 and 102 pixels of lines, a shift of -150 wants 140, 38 too many, and
        // becomes -112.
        if (Shift < 0 && -Shift > Offset) {
            const int avail = SpanOf(A, Fixed, First);
            const int want = -Shift - Offset;
            if (want > avail) Shift += want - avail;
        }
        return Shift;
    };
    DX = limit(l.Horz, DX, FTopLeft.X, FDataOffset.cx, FFixedCols);
    DY = limit(l.Vert, DY, FTopLeft.Y, FDataOffset.cy, FFixedRows);
    if (DX == 0 && DY == 0) return;
    const TGridCoord oldTopLeft = FTopLeft;
    const TSize oldOffset = FDataOffset;
    // Turns a pixel shift into a first line and an offset into it. Lines of 51 at offset 10,
    // shifted by 100, leave 110, then 59, then 8: two lines on, with offset 8.
    auto apply = [](const TGridAxisLayoutLx& A, int Shift, int& First, int& Offset) {
        if (Shift > 0) {
            int rest = Offset + Shift;
            // A line is passed when the rest is larger than it, so a rest equal to the line stays
            // as its offset. The last scrolled line is not passed.
            while (First < A.GridCellCount - 1 && A.GetExtent(First) + A.EffectiveLineWidth < rest) {
                rest -= A.GetExtent(First) + A.EffectiveLineWidth;
                ++First;
            }
            Offset = rest;
        } else if (Shift < 0) {
            if (-Shift <= Offset) {
                Offset += Shift;
                return;
            }
            // The offset is used up first, then whole lines are taken back. From offset 10 a shift
            // of -40 leaves 30; the previous line of 51 covers it, so that line becomes first with
            // offset 51 - 30 = 21.
            int rest = -Shift - Offset;
            while (First > A.FixedCellCount) {
                --First;
                const int e = A.GetExtent(First) + A.EffectiveLineWidth;
                if (e >= rest) {
                    Offset = e - rest;
                    return;
                }
                rest -= e;
            }
            // The first scrolled line was reached before the rest was used up, so the data stands
            // at its beginning.
            Offset = 0;
        }
    };
    apply(l.Horz, DX, FTopLeft.X, FDataOffset.cx);
    apply(l.Vert, DY, FTopLeft.Y, FDataOffset.cy);
    // Both axes are applied in one call, so a diagonal scroll shifts the picture once.
    ApplyTopLeftChange(oldTopLeft, oldOffset);
}

// ---------------------------------------------------------------- scroll bars

void TCustomGridLx::SetBarInfo(int Bar, int Min, int Max, int Page, int Pos, UINT Mask) {
    // Changes a bar only where the requested value differs from what it holds. Mask names the
    // values the caller cares about; the others may be passed as 0 and are left alone.
    TScrollInfo cur;
    cur.fMask = SIF_ALL;
    GetScrollInfo(Bar, cur);
    TScrollInfo si;
    si.fMask = 0;
    if ((Mask & SIF_RANGE) && (cur.nMin != Min || cur.nMax != Max)) si.fMask |= SIF_RANGE;
    if ((Mask & SIF_PAGE) && int(cur.nPage) != Page) si.fMask |= SIF_PAGE;
    if ((Mask & SIF_POS) && cur.nPos != Pos) si.fMask |= SIF_POS;
    if (si.fMask == 0) return;
    si.nMin = Min;
    si.nMax = Max;
    // The page field is unsigned, so a negative size would turn into a huge one.
    si.nPage = UINT(std::max(0, Page));
    si.nPos = Pos;
    SetScrollInfo(Bar, si, true);
}

// Moves the thumbs to match FTopLeft and FDataOffset. It does nothing while FScrollBars is ssNone,
// and RecalcScrollBars relies on that to keep it quiet while the ranges are being worked out.
void TCustomGridLx::UpdateScrollBarPositions() {
    if (!HandleAllocated() || FScrollBars == ssNone) return;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    const TGridCoord maxTL = CalcMaxTopLeft(TGridCoord(FColCount - 1, FRowCount - 1), l);
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        if (IsHorzPixelScroll()) {
            // The position is the width of the columns scrolled off plus the part of the first one
            // that is cut. ApplyScrollBarAction later reads it from FSmoothPos.
            int s = 0;
            for (int i = FFixedCols; i < FTopLeft.X; ++i) s += GetColWidths(i) + FGridLineWidth;
            FSmoothPos.X = s + FDataOffset.cx;
            // A mirrored bar counts from its other end: with data of 1000, a page of 300 and a
            // position of 200, the thumb stands at 500.
            if (UseRightToLeftAlignment()) FSmoothPos.X = FGridDataSize.cx - FSmoothPos.X - FDataPageSize.cx;
            SetBarInfo(SB_HORZ, 0, std::max(0, FGridDataSize.cx - 1), FDataPageSize.cx, FSmoothPos.X, SIF_ALL);
        } else if (FColCount == 1) {
            SetBarInfo(SB_HORZ, 0, 0, 0, 0, SIF_POS);
        } else {
            const int div = maxTL.X - FFixedCols;
            // The line position is scaled to the bar. With 1 fixed column, column 3 first and 9
            // the furthest, 2 * 127 / 8 gives 32, or 95 on a right-to-left grid. When the columns
            // fit, the divisor is 0 or less and the thumb stays at 0.
            int pos = div <= 0 ? 0 : MulDiv(FTopLeft.X - FFixedCols, LineModeRange, div);
            if (UseRightToLeftAlignment()) pos = LineModeRange - pos;
            SetBarInfo(SB_HORZ, 0, 0, 0, pos, SIF_POS);
        }
    }
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        if (IsVertPixelScroll()) {
            int s = 0;
            for (int i = FFixedRows; i < FTopLeft.Y; ++i) s += GetRowHeights(i) + FGridLineWidth;
            FSmoothPos.Y = s + FDataOffset.cy;
            SetBarInfo(SB_VERT, 0, std::max(0, FGridDataSize.cy - 1), FDataPageSize.cy, FSmoothPos.Y, SIF_ALL);
        } else {
            const int div = maxTL.Y - FFixedRows;
            const int pos = div <= 0 ? 0 : MulDiv(FTopLeft.Y - FFixedRows, LineModeRange, div);
            SetBarInfo(SB_VERT, 0, 0, 0, pos, SIF_POS);
        }
    }
}

// Sets the ranges and pages of the bars and pulls the position back when the data no longer
// reaches it. Showing a bar takes room from the other axis, so the order is horizontal, vertical,
// and horizontal again if the width changed.
void TCustomGridLx::RecalcScrollBars() {
    if (FScrollBars == ssNone) return;
    if (!HandleAllocated() || !Showing() || IsPaintingLocked()) {
        // A hidden or locked grid notes the request, and WndProc carries it out before the next
        // paint that finds the grid showing and unlocked.
        FScrollBarsPending = true;
        return;
    }
    FScrollBarsPending = false;
    const TScrollStyle style = FScrollBars;
    const bool wantHorz = style == ssHorizontal || style == ssBoth;
    const bool wantVert = style == ssVertical || style == ssBoth;
    int W = ClientWidth(), H = ClientHeight();
    // The room taken by visible bars is added back, so the first pass asks whether the data would
    // fit without them.
    if (wantHorz && ScrollBarVisible(SB_HORZ)) H += GetSystemMetrics(SM_CYHSCROLL);
    if (wantVert && ScrollBarVisible(SB_VERT)) W += GetSystemMetrics(SM_CXVSCROLL);
    const TGridCoord oldTopLeft = FTopLeft;
    // Setting a range can resize the client area and scrolling updates the thumbs, and both lead
    // back into this code. With ssNone the nested RecalcScrollBars and UpdateScrollBarPositions
    // return at once. The style must be restored on the normal path and on the exception path.
    FScrollBars = ssNone;
    try {
        auto horzRange = [&](int w, int h) {
            TGridLayoutLx l;
            CalcAxisLayoutFor(l, w, h);
            if (IsHorzPixelScroll()) {
                const int end = l.Horz.FirstCellStart + SpanOf(l.Horz, FTopLeft.X, FColCount);
                // The window has grown past the end of the data. The difference is negative and
                // scrolls back to close the gap: an end at 380 with a boundary at 400 gives -20.
                // The layout is then taken again, since the first column may have changed.
                if (end < l.Horz.DataEnd) {
                    ScrollDataPixels(end - l.Horz.DataEnd, 0);
                    CalcAxisLayoutFor(l, w, h);
                }
                FDataPageSize.cx = std::max(0, w - l.Horz.FixedBoundary);
                // The range of a scroll bar includes its maximum, hence the size minus 1.
                SetBarInfo(SB_HORZ, 0, std::max(0, FGridDataSize.cx - 1), FDataPageSize.cx, FSmoothPos.X, SIF_ALL);
            } else if (FColCount == 1) {
                SetBarInfo(SB_HORZ, 0, std::max(0, GetColWidths(0) - ClientWidth()), 0, 0, SIF_RANGE | SIF_PAGE);
            } else {
                const TGridCoord maxTL = CalcMaxTopLeft(TGridCoord(FColCount - 1, FRowCount - 1), l);
                // A range of 0 to 0 makes the system hide the bar, which is the result wanted when
                // the columns fit.
                SetBarInfo(SB_HORZ, 0, maxTL.X > FFixedCols ? LineModeRange : 0, 0, 0, SIF_RANGE | SIF_PAGE);
                if (FTopLeft.X > maxTL.X) {
                    Update();
                    FTopLeft.X = std::max(FFixedCols, maxTL.X);
                }
            }
        };
        if (wantHorz) horzRange(W, H);
        if (wantVert) {
            // The horizontal bar may have come or gone in the step above, so the height is read
            // again before the rows are measured.
            H = ClientHeight();
            TGridLayoutLx l;
            CalcAxisLayoutFor(l, W, H);
            if (IsVertPixelScroll()) {
                const int end = l.Vert.FirstCellStart + SpanOf(l.Vert, FTopLeft.Y, FRowCount);
                if (end < l.Vert.DataEnd) {
                    ScrollDataPixels(0, end - l.Vert.DataEnd);
                    CalcAxisLayoutFor(l, W, H);
                }
                FDataPageSize.cy = std::max(0, H - l.Vert.FixedBoundary);
                SetBarInfo(SB_VERT, 0, std::max(0, FGridDataSize.cy - 1), FDataPageSize.cy, FSmoothPos.Y, SIF_ALL);
            } else {
                const TGridCoord maxTL = CalcMaxTopLeft(TGridCoord(FColCount - 1, FRowCount - 1), l);
                SetBarInfo(SB_VERT, 0, maxTL.Y > FFixedRows ? LineModeRange : 0, 0, 0, SIF_RANGE | SIF_PAGE);
                if (FTopLeft.Y > maxTL.Y) {
                    Update();
                    FTopLeft.Y = std::max(FFixedRows, maxTL.Y);
                }
            }
        }
        // If the vertical bar changed the width, the columns are measured once more, now with the
        // real client size.
        if (wantHorz && ClientWidth() != W) horzRange(ClientWidth(), ClientHeight());
    } catch (...) {
        FScrollBars = style;
        throw;
    }
    // The style has to be back before the thumbs are set, because UpdateScrollBarPositions ignores
    // a grid without bars.
    FScrollBars = style;
    UpdateScrollBarPositions();
    const bool changed = IsHorzPixelScroll() ? FTopLeft.Y != oldTopLeft.Y : FTopLeft != oldTopLeft;
    if (changed) ApplyTopLeftChange(oldTopLeft, FDataOffset);
}

// Carries out one scroll code for an axis. The bar messages pass true, so a right-to-left grid
// mirrors the horizontal codes; TrackMoveTarget passes false, as its directions are already in
// reading order.
void TCustomGridLx::ApplyScrollBarAction(int ScrollBar, int ScrollCode, int Pos, bool UseRightToLeft) {
    const int direction = UseRightToLeft && UseRightToLeftAlignment() ? -1 : 1;
    if (Visible() && CanFocus() && TabStop() && !FComponentState.Contains(csDesigning)) SetFocus();
    const bool horz = ScrollBar == SB_HORZ;
    // Dragging the thumb scrolls at once with goThumbTracking. Without it the tracking codes fall
    // through with no movement, and the grid scrolls when the thumb is let go.
    const bool thumb =
        ScrollCode == SB_THUMBPOSITION || (ScrollCode == SB_THUMBTRACK && FOptions.Contains(goThumbTracking));
    // Pixel scrolling: the code becomes a signed distance, and ScrollDataPixels cuts it to what
    // the data allows.
    if ((horz && (IsHorzPixelScroll() || FColCount == 1)) || (!horz && IsVertPixelScroll())) {
        const int line = horz ? HorzScrollLineStep() : VertScrollLineStep();
        const int page = horz ? FDataPageSize.cx : FDataPageSize.cy;
        const int smooth = horz ? FSmoothPos.X : FSmoothPos.Y;
        const int total = horz ? FGridDataSize.cx : FGridDataSize.cy;
        const int dir = horz ? direction : 1;
        int shift = 0;
        switch (ScrollCode) {
            case SB_LINEUP:
                shift = -line * dir;
                break;
            case SB_LINEDOWN:
                shift = line * dir;
                break;
            case SB_PAGEUP:
                shift = -page * dir;
                break;
            case SB_PAGEDOWN:
                shift = page * dir;
                break;
            case SB_TOP:
                shift = -smooth;
                break;
            case SB_BOTTOM:
                // This is the full way from the beginning, whatever the present position; the
                // surplus is cut off by ScrollDataPixels.
                shift = total - page;
                break;
            default:
                // The distance is counted from the last position set on the bar: 260 after 200
                // scrolls by 60, and on a mirrored bar by -60.
                if (thumb) shift = (horz && dir < 0) ? smooth - Pos : Pos - smooth;
                break;
        }
        if (horz)
            ScrollDataPixels(shift, 0);
        else
            ScrollDataPixels(0, shift);
        return;
    }
    TGridLayoutLx l;
    CalcAxisLayout(l);
    const TGridAxisLayoutLx& A = horz ? l.Horz : l.Vert;
    const int Min = horz ? FFixedCols : FFixedRows;
    const TGridCoord maxTL = CalcMaxTopLeft(TGridCoord(FColCount - 1, FRowCount - 1), l);
    // The largest useful first line: with it on top, the last line is still shown whole. It can be
    // lower than Min when the data fits.
    const int Max = horz ? maxTL.X : maxTL.Y;
    // Read from the right, the bar's left arrow and groove go on and its
    // right ones go back: a mirrored bar's codes are the other way round,
    // and a page on is as long as it is from left to right.
    const bool mirrored = horz && direction < 0;
    int code = ScrollCode;
    if (mirrored) {
        switch (code) {
            case SB_LINEUP: code = SB_LINEDOWN; break;
            case SB_LINEDOWN: code = SB_LINEUP; break;
            case SB_PAGEUP: code = SB_PAGEDOWN; break;
            case SB_PAGEDOWN: code = SB_PAGEUP; break;
            default: break;
        }
    }
    // Gives the new first line for a present first line T. It is a function so that it can be
    // repeated from a hidden line.
    auto step = [&](int T) {
        switch (code) {
            case SB_LINEUP:
                return T - 1;
            case SB_LINEDOWN:
                return T + 1;
            case SB_PAGEUP: {
                const TGridCoord m = CalcMaxTopLeft(TGridCoord(T, T), l);
                return T - std::max(1, T - (horz ? m.X : m.Y));
            }
            case SB_PAGEDOWN:
                // A page forward puts the last full line on top: from 10 with 18 as the last full
                // line it goes to 18. The minimum of one keeps a line taller than the window from
                // stopping it.
                return T + std::max(1, A.LastFullVisibleCell - T);
            case SB_TOP:
                return Min;
            case SB_BOTTOM:
                return Max;
            default:
                if (thumb) {
                    // The reverse of the scaling in UpdateScrollBarPositions: a thumb at 32 with 8
                    // steps gives 2, so Min 1 leads back to column 3. Mirrored, 95 gives 6, and 9
                    // - 6 is column 3 again.
                    const int d = MulDiv(Pos, Max - Min, LineModeRange);
                    return mirrored ? Max - d : Min + d;
                }
                return T;
        }
    };
    const int T = horz ? FTopLeft.X : FTopLeft.Y;
    int r = step(T);
    int prev = T;
    // Steps on while the result is a hidden line strictly between the limits. Thumb codes give the
    // same line whatever T is, so the comparison with prev ends the loop for them.
    while (r > Min && r < Max && A.GetExtent(r) <= 0 && r != prev) {
        prev = r;
        r = step(r);
    }
    // clamp needs a lower bound that is not above the upper one, and Max can be below Min when the
    // lines fit.
    r = std::clamp(r, Min, std::max(Min, Max));
    if (r == T) return;
    if (horz)
        SetTopLeftCell(r, FTopLeft.Y);
    else
        SetTopLeftCell(FTopLeft.X, r);
}

void TCustomGridLx::WMHScroll(TWMScroll& Message) {
    int pos = Message.Pos();
    // The message holds the thumb position in 16 bits, which is too little for a long pixel range,
    // so the full value is read from the bar when it can be.
    if (Message.ScrollCode() == SB_THUMBPOSITION) {
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(SB_HORZ, si)) pos = si.nTrackPos;
    }
    ApplyScrollBarAction(SB_HORZ, Message.ScrollCode(), pos, true);
}

// Works like WMHScroll. Mirroring is requested here too, but ApplyScrollBarAction applies it to
// the horizontal axis alone.
void TCustomGridLx::WMVScroll(TWMScroll& Message) {
    int pos = Message.Pos();
    if (Message.ScrollCode() == SB_THUMBPOSITION) {
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(SB_VERT, si)) pos = si.nTrackPos;
    }
    ApplyScrollBarAction(SB_VERT, Message.ScrollCode(), pos, true);
}

// ---------------------------------------------------------------- keys

void TCustomGridLx::KeyDown(Word& Key, TShiftState Shift) {
    // The base class runs first so that its handlers can change Key. A key the grid does not
    // accept is set to 0, which also tells the caller that it is used up.
    TCustomControl::KeyDown(Key, Shift);
    if (!IsGridKeyAccepted(Key, Shift)) Key = 0;
    if (Key == 0) return;
    const int dir = UseRightToLeftAlignment() ? -1 : 1;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    // The keys change copies of the current cell and the first cell. Both are brought into range
    // at the end, so the cases below may step outside the grid.
    TGridCoord cur = FCurrent, tl = FTopLeft;
    // A page is one line less than what is shown in full, so a line of the old page stays in view:
    // first 10 and last 18 give 8. It is at least 1 even when a single line fills the window.
    const int hpage = std::max(1, l.Horz.LastFullVisibleCell - FTopLeft.X);
    const int vpage = std::max(1, l.Vert.LastFullVisibleCell - FTopLeft.Y);
    const bool rowSelect = FOptions.Contains(goRowSelect);
    // With Shift the anchor stays and the selection stretches to the new cell; Tab overrides this
    // below.
    bool moveAnchor = !Shift.Contains(ssShift);
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
            case VK_PRIOR:
                // With Ctrl the page keys go to the first and last full rows in view, without
                // scrolling by a page.
                cur.Y = FTopLeft.Y;
                break;
            case VK_NEXT:
                cur.Y = l.Vert.LastFullVisibleCell;
                break;
            case VK_HOME:
                cur = TGridCoord(FFixedCols, FFixedRows);
                if (UseRightToLeftAlignment()) InvalidateWholeGrid();
                break;
            case VK_END:
                cur = TGridCoord(FColCount - 1, FRowCount - 1);
                if (UseRightToLeftAlignment()) InvalidateWholeGrid();
                break;
            case VK_LEFT:
                if (!rowSelect) {
                    cur.X -= dir * hpage;
                    tl.X -= dir * hpage;
                }
                break;
            case VK_RIGHT:
                if (!rowSelect) {
                    cur.X += dir * hpage;
                    tl.X += dir * hpage;
                }
                break;
            case VK_UP:
                // Ctrl with the up and down keys scrolls by a row and leaves the current cell
                // where it is.
                --tl.Y;
                break;
            case VK_DOWN:
                ++tl.Y;
                break;
            default:
                break;
        }
    } else {
        switch (Key) {
            case VK_TAB:
                if (!Shift.Contains(ssAlt)) {
                    // Shift+Tab keeps going back until it finds a tab stop;
                    // the anchor moves with the cell either way.
                    const bool back = Shift.Contains(ssShift);
                    const int start = cur.X;
                    // Walks cell by cell and wraps at the row ends. With 5 columns, 1 of them
                    // fixed, column 4 of row 2 is followed by column 1 of row 3, and the last row
                    // by the first scrolled one. If no column is a tab stop, the walk ends on
                    // coming back to the starting column.
                    do {
                        if (back) {
                            if (--cur.X < FFixedCols) {
                                cur.X = FColCount - 1;
                                if (--cur.Y < FFixedRows) cur.Y = FRowCount - 1;
                            }
                        } else if (++cur.X >= FColCount) {
                            cur.X = FFixedCols;
                            if (++cur.Y >= FRowCount) cur.Y = FFixedRows;
                        }
                    } while (!GetTabStops(cur.X) && cur.X != start);
                    // Shift here means going back, not extending the selection.
                    moveAnchor = true;
                }
                break;
            case VK_PRIOR:
                // The cell and the view move by the same number of rows, so the cell keeps its
                // place in the window unless a limit is met.
                cur.Y -= vpage;
                tl.Y -= vpage;
                break;
            case VK_NEXT:
                cur.Y += vpage;
                tl.Y += vpage;
                break;
            case VK_HOME:
                if (rowSelect)
                    cur.Y = FFixedRows;
                else
                    cur.X = FFixedCols;
                break;
            case VK_END:
                if (rowSelect)
                    cur.Y = FRowCount - 1;
                else
                    cur.X = FColCount - 1;
                break;
            case VK_LEFT:
            case VK_RIGHT:
                if (rowSelect) {
                    // With whole rows selected there is no column to step to, so the arrows scroll
                    // the view by pixels and the current cell is left alone.
                    ScrollDataPixels(Key == VK_LEFT ? -HorzScrollLineStep() : HorzScrollLineStep(), 0);
                    return;
                }
                cur.X += Key == VK_LEFT ? -dir : dir;
                break;
            case VK_UP:
                --cur.Y;
                break;
            case VK_DOWN:
                ++cur.Y;
                break;
            case VK_F2:
                SetEditorMode(true);
                break;
            default:
                break;
        }
    }
    const TGridCoord maxTL = CalcMaxTopLeft(TGridCoord(FColCount - 1, FRowCount - 1), l);
    // The upper limit is raised to the first scrolled line, since the calculated one can be lower
    // when the data fits and clamp needs ordered bounds.
    tl.X = std::clamp(tl.X, FFixedCols, std::max(FFixedCols, maxTL.X));
    tl.Y = std::clamp(tl.Y, FFixedRows, std::max(FFixedRows, maxTL.Y));
    // The view is scrolled before the cell is activated, so a page key moves the view by its page
    // and the cell then lands in it.
    if (tl != FTopLeft) SetTopLeftCell(tl.X, tl.Y);
    // The lower limit includes the frozen lines, so the keys can enter them but not the other
    // fixed lines.
    cur.X = std::clamp(cur.X, FFixedCols - FFrozenColCount, FColCount - 1);
    cur.Y = std::clamp(cur.Y, FFixedRows - FFrozenRowCount, FRowCount - 1);
    if (cur != FCurrent) ActivateCell(cur.X, cur.Y, moveAnchor);
}

void TCustomGridLx::WMGetDlgCode(TMessage& Message) {
    // Tells the dialog code which keys the grid wants for itself. With row selection it asks for
    // the arrows alone, so Tab moves on to the next control even if goTabs is set.
    Message.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goRowSelect)) return;
    if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

// ---------------------------------------------------------------- wheel

bool TCustomGridLx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // A handler in the base class goes first. Otherwise pixel scrolling moves the view and keeps
    // the current cell, while line scrolling moves the current row by one. The result is true even
    // at the last row, so the wheel counts as handled.
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
    if (IsVertPixelScroll())
        ScrollDataPixels(0, VertScrollLineStep());
    else if (FCurrent.Y < FRowCount - 1)
        SetRow(FCurrent.Y + 1);
    return true;
}

bool TCustomGridLx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
    // The counterpart of the method above; in line mode it stops at the first scrolled row.
    if (IsVertPixelScroll())
        ScrollDataPixels(0, -VertScrollLineStep());
    else if (FCurrent.Y > FFixedRows)
        SetRow(FCurrent.Y - 1);
    return true;
}

// ---------------------------------------------------------------- cell clicks

void TCustomGridLx::NoteMouseDownCell(TWMMouse& Message) {
    // Remembers the pressed cell for FireCellClick and gives the editor the time of the press.
    if (FInplaceEdit) FInplaceEdit->FClickTime = GetMessageTime();
    FMouseDownCell = MouseCoord(Message.XPos(), Message.YPos());
}

void TCustomGridLx::FireCellClick(TWMMouse& Message, TMouseButton Button, bool Double) {
    const TGridCoord cell = MouseCoord(Message.XPos(), Message.YPos());
    // A click needs the press and the release on the same cell. A release outside the cells has a
    // negative coordinate and is no click.
    if (cell.X < 0 || cell.Y < 0 || cell != FMouseDownCell) return;
    TShiftState shift = MouseKeysToShift(Message.Keys());
    if (Double) shift.Include(ssDouble);
    const TRect r = CellBoundsRect(cell.X, cell.Y);
    // The handler receives the position relative to the cell's top left corner, not to the grid.
    DispatchCellMouseClick(cell, Button, shift, Message.XPos() - r.Left, Message.YPos() - r.Top);
}

// The press is handled first and the cell noted afterwards, so the cell is looked up in the grid
// as the press left it, for instance after a scroll. The other buttons do the same.
void TCustomGridLx::WMLButtonDown(TWMMouse& Message) {
    TCustomControl::WMLButtonDown(Message);
    NoteMouseDownCell(Message);
}
void TCustomGridLx::WMRButtonDown(TWMMouse& Message) {
    TCustomControl::WMRButtonDown(Message);
    NoteMouseDownCell(Message);
}
void TCustomGridLx::WMMButtonDown(TWMMouse& Message) {
    TCustomControl::WMMButtonDown(Message);
    NoteMouseDownCell(Message);
}
// Whether the release counts as a click is asked before the base handling, which may change the
// grid's state; the click is reported after it. The other releases and the double clicks follow
// the same order.
void TCustomGridLx::WMLButtonUp(TWMMouse& Message) {
    const bool counts = IsCellClickMessage(Message);
    TCustomControl::WMLButtonUp(Message);
    if (counts) FireCellClick(Message, mbLeft, false);
}
void TCustomGridLx::WMRButtonUp(TWMMouse& Message) {
    const bool counts = IsCellClickMessage(Message);
    TCustomControl::WMRButtonUp(Message);
    if (counts) FireCellClick(Message, mbRight, false);
}
void TCustomGridLx::WMMButtonUp(TWMMouse& Message) {
    const bool counts = IsCellClickMessage(Message);
    TCustomControl::WMMButtonUp(Message);
    if (counts) FireCellClick(Message, mbMiddle, false);
}
// A double click does not note a new cell. FireCellClick compares it with the cell of the last
// plain press, so two presses on different cells give no double click.
void TCustomGridLx::WMLButtonDblClk(TWMMouse& Message) {
    const bool counts = IsCellClickMessage(Message);
    TCustomControl::WMLButtonDblClk(Message);
    if (counts) FireCellClick(Message, mbLeft, true);
}
void TCustomGridLx::WMRButtonDblClk(TWMMouse& Message) {
    const bool counts = IsCellClickMessage(Message);
    TCustomControl::WMRButtonDblClk(Message);
    if (counts) FireCellClick(Message, mbRight, true);
}
void TCustomGridLx::WMMButtonDblClk(TWMMouse& Message) {
    const bool counts = IsCellClickMessage(Message);
    TCustomControl::WMMButtonDblClk(Message);
    if (counts) FireCellClick(Message, mbMiddle, true);
}

// Asks whether the cell under the pointer accepts a double click; WndProc turns a refused one into
// a plain press. A point outside the cells is accepted without asking.
bool TCustomGridLx::AllowsDoubleClickMessage(TWMMouse& Message) {
    const TMouseButton button = Message.Msg == WM_RBUTTONDBLCLK   ? mbRight
                                : Message.Msg == WM_MBUTTONDBLCLK ? mbMiddle
                                                                  : mbLeft;
    TShiftState shift = MouseKeysToShift(Message.Keys());
    TPoint pt = Message.Pos();
    // Mouse messages hold signed 16-bit coordinates, which fail on a control larger than 32768
    // pixels, so the cursor is asked for instead.
    if (Width() > 0x8000 || Height() > 0x8000) pt = ScreenToClient(GetCursorPos());
    const TGridCoord cell = MouseCoord(pt.X, pt.Y);
    if (cell.X < 0 || cell.Y < 0) return true;
    const TRect r = CellBoundsRect(cell.X, cell.Y);
    return AllowsCellDoubleClick(cell, button, shift, pt, TPoint(pt.X - r.Left, pt.Y - r.Top));
}

// Sees the messages before the base class does. It turns refused double clicks into presses,
// answers the designer's hit test, catches up on postponed scroll bars and renews cached drawing
// data when the theme changes.
void TCustomGridLx::WndProc(TMessage& Message) {
    const UINT msg = Message.Msg;
    if (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK) {
        if (!AllowsDoubleClickMessage(static_cast<TWMMouse&>(Message))) {
            // Refused: the message acts as a plain press, as it would for a
            // window class without double clicks.
            const bool had = FControlStyle.Contains(csDoubleClicks);
            FControlStyle.Exclude(csDoubleClicks);
            Message.Msg = msg == WM_LBUTTONDBLCLK   ? WM_LBUTTONDOWN
                          : msg == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN
                                                    : WM_MBUTTONDOWN;
            try {
                TCustomControl::WndProc(Message);
            } catch (...) {
                // The message belongs to the caller and the style to the control, so both are put
                // back on this path as well as on the normal one. The style is included again just
                // when it was there before.
                Message.Msg = msg;
                if (had) FControlStyle.Include(csDoubleClicks);
                throw;
            }
            Message.Msg = msg;
            if (had) FControlStyle.Include(csDoubleClicks);
            return;
        }
    }
    if (msg == CM_DESIGNHITTEST) {
        // The designer may size lines where the grid would.
        const TWMMouse& m = static_cast<TWMMouse&>(Message);
        Message.Result = IsSizingPoint(m.XPos(), m.YPos()) ? 1 : 0;
        return;
    }
    // The layer does not tell a control that its form became visible: bars
    // that could not be set while the grid was hidden are set before the
    // first paint that shows it.
    if (msg == WM_PAINT && FScrollBarsPending && FScrollBars != ssNone && Showing() && !IsPaintingLocked())
        RecalcScrollBars();
    // The cached bitmaps and colours are renewed before the base class sees the message, so
    // painting that follows from it does not use the old theme.
    if (msg == CM_THEMECHANGED) {
        FlushButtonBitmapCache();
        RefreshFillColors();
    }
    TCustomControl::WndProc(Message);
    // The 3D edge is a window style chosen in CreateParams, so the window is created anew for a
    // change to show.
    if (msg == CM_CTL3DCHANGED) RecreateWnd();
}

// ---------------------------------------------------------------- hot tracking and the window

void TCustomGridLx::CMMouseLeave(TMessage& Message) {
    TCustomControl::CMMouseLeave(Message);
    // The hot cell is looked up from the real cursor position, the same way as after a scroll.
    if (HandleAllocated()) {
        const TPoint p = ScreenToClient(GetCursorPos());
        UpdateHotTrackCell(p.X, p.Y);
    }
}

void TCustomGridLx::CMShowingChanged(TMessage& Message) {
    // The base class shows or hides the window first. RecalcScrollBars postpones its work on a
    // grid that is not showing, so it is called again once the grid is.
    TCustomControl::CMShowingChanged(Message);
    if (Showing()) RecalcScrollBars();
}

void TCustomGridLx::WMSize(TWMSize& Message) {
    TCustomControl::WMSize(Message);
    RecalcScrollBars();
    // These layouts depend on the far side of the window: a mirrored grid and the lines held at
    // the far end move when the size changes. Pixels painted before are then in the wrong place.
    if (UseRightToLeftAlignment() || FContraColCount > 0 || FContraRowCount > 0) InvalidateWholeGrid();
}

// Turns the grid's properties into window styles. They are read when the window is created.
void TCustomGridLx::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    // Assigned, not added: the class keeps double clicks but drops the styles that repaint the
    // whole window on a change of size. WMSize asks for that repaint where it is needed.
    Params.WindowClass.style = CS_DBLCLKS;
    if (FBorderStyle == bsSingle) {
        // The sunken edge and the plain border exclude one another, so the 3D case removes the
        // border flag. Without bsSingle neither is added here.
        if (Ctl3D()) {
            Params.Style &= ~WS_BORDER;
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        } else {
            Params.Style |= WS_BORDER;
        }
    }
}
