// The axis layout of the base grid and everything answered from it: hit
// testing, cell rectangles, the largest useful top-left cell, invalidation.

#include "controls/GridsLx.h"

#include <algorithm>

// ---------------------------------------------------------------- computing the layout

void TCustomGridLx::CalcAxis(TGridAxisLayoutLx& A, bool IsRows, int AExtent) {
    A = TGridAxisLayoutLx();
    // Grid and ExtentFunc have to be set before the first GetExtent call below.
    A.Grid = this;
    A.ExtentFunc = IsRows ? &TCustomGridLx::GetRowHeights : &TCustomGridLx::GetColWidths;
    const bool lines = IsRows ? (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine))
                              : (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine));
    // One width serves the whole axis: lines switched on for either the fixed or the data cells
    // count for both.
    A.EffectiveLineWidth = lines ? FGridLineWidth : 0;
    const int elw = A.EffectiveLineWidth;
    A.GridCellCount = IsRows ? FRowCount : FColCount;
    A.ContraCellCount = IsRows ? FContraRowCount : FContraColCount;
    A.TotalCellCount = A.GridCellCount + A.ContraCellCount;
    A.DataOffset = IsRows ? FDataOffset.cy : FDataOffset.cx;

    // The contra lines are counted back from the far end. With an extent of 200, two contra lines
    // of 20 and a line width of 1, the boundary is 200 - 42 - 1 = 157; the last 1 is the line in
    // front of them, so the first one starts at 158.
    A.ContraBoundary = AExtent;
    for (int i = A.GridCellCount; i < A.TotalCellCount; ++i) A.ContraBoundary -= A.GetExtent(i) + elw;
    if (A.ContraCellCount > 0) A.ContraBoundary -= elw;

    A.NearIndent = IsRows ? FOutBoundaryData->TopIndent() : FOutBoundaryData->LeftIndent();
    A.FarIndent = IsRows ? FOutBoundaryData->BottomIndent() : FOutBoundaryData->RightIndent();
    A.FixedCellCount = IsRows ? FFixedRows : FFixedCols;
    A.FixedBoundary = A.NearIndent;
    for (int i = 0; i < A.FixedCellCount; ++i) A.FixedBoundary += A.GetExtent(i) + elw;
    A.FirstGridCell = IsRows ? FTopLeft.Y : FTopLeft.X;
    A.FrozenCellCount = IsRows ? FFrozenRowCount : FFrozenColCount;
    A.FrozenBoundary = A.FixedBoundary;
    // The frozen lines are the last of the fixed ones, so their start is found by walking back
    // from FixedBoundary. The test against 0 covers a frozen count above the fixed count.
    for (int i = A.FixedCellCount - 1; i >= A.FixedCellCount - A.FrozenCellCount && i >= 0; --i)
        A.FrozenBoundary -= A.GetExtent(i) + elw;

    A.OuterEnd = AExtent - A.FarIndent;
    A.Extent = AExtent;
    A.DataEnd = A.ContraBoundary;
    // A data offset pushes the first scrolled line partly under the fixed ones: a boundary of 21
    // and an offset of 10 give a start of 11.
    A.FirstCellStart = A.FixedBoundary - A.DataOffset;

    // Starts at the first scrolled line, so a line too large for the window still counts as shown.
    A.LastFullVisibleCell = A.FirstGridCell;
    A.FullVisBoundary = A.FixedBoundary;
    int pos = A.FirstCellStart;
    bool passed = false;
    for (int i = A.FirstGridCell; i < A.GridCellCount; ++i) {
        pos += A.GetExtent(i) + elw;
        if (pos > A.DataEnd) {
            A.GridBoundary = A.DataEnd;
            passed = true;
            break;
        }
        A.LastFullVisibleCell = i;
        A.FullVisBoundary = pos;
    }
    if (!passed) A.GridBoundary = pos;
    A.GridExtent = A.ContraCellCount == 0 ? A.GridBoundary : A.OuterEnd;
}

void TCustomGridLx::CalcAxisLayoutFor(TGridLayoutLx& Layout, int AWidth, int AHeight) {
    CalcAxis(Layout.Horz, false, AWidth);
    CalcAxis(Layout.Vert, true, AHeight);
}

void TCustomGridLx::CalcAxisLayout(TGridLayoutLx& Layout) {
    // Before the window exists there is no client area to measure, so the control's outer size
    // stands in.
    if (HandleAllocated()) CalcAxisLayoutFor(Layout, ClientWidth(), ClientHeight());
    else CalcAxisLayoutFor(Layout, Width(), Height());
}

// ---------------------------------------------------------------- hit testing

namespace {

// The first line from First on (starting at Pos) whose end, grid line
// included, lies beyond P; -1 when the lines run out.
int SearchLine(const TGridAxisLayoutLx& A, int P, int First, int Last, int Pos) {
    for (int i = First; i < Last; ++i) {
        Pos += A.GetExtent(i) + A.EffectiveLineWidth;
        // A point on a grid line belongs to the cell before it: with a start of 21, an extent of
        // 30 and a line width of 1, 51 hits the first line and 52 the second.
        if (Pos > P) return i;
    }
    return -1;
}

int AxisHit(const TGridAxisLayoutLx& A, int P) {
    if (P < A.NearIndent) return -1;
    // Tested before the scrolled lines, because an offset lets the first of them begin under the
    // fixed ones, where the fixed cell must win.
    if (P < A.FixedBoundary) return SearchLine(A, P, 0, A.FixedCellCount, A.NearIndent);
    // Without contra lines the range searched is empty and the answer is -1.
    if (P > A.ContraBoundary)
        return SearchLine(A, P, A.GridCellCount, A.TotalCellCount, A.ContraBoundary + A.EffectiveLineWidth);
    return SearchLine(A, P, A.FirstGridCell, A.GridCellCount, A.FirstCellStart);
}

// Right-to-left columns: the mirrored point; contra columns and the near
// indent take no part.
int AxisHitMirrored(const TGridAxisLayoutLx& A, int P) {
    if (P < 0) return -1;
    if (P < A.FixedBoundary) return SearchLine(A, P, 0, A.FixedCellCount, 0);
    return SearchLine(A, P, A.FirstGridCell, A.GridCellCount, A.FirstCellStart);
}

}  // namespace

// The axes are answered separately, so one part can be -1 while the other is a valid index;
// MouseCoord turns such a half hit into -1, -1.
TGridCoord TCustomGridLx::PointToCell(int X, int Y, const TGridLayoutLx& Layout) {
    TGridCoord c;
    c.X = UseRightToLeftAlignment() ? AxisHitMirrored(Layout.Horz, ClientWidth() - X) : AxisHit(Layout.Horz, X);
    c.Y = AxisHit(Layout.Vert, Y);
    return c;
}

TGridCoord TCustomGridLx::MouseCoord(int X, int Y) {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    TGridCoord c = PointToCell(X, Y, l);
    if (c.X == -1 || c.Y == -1) c = TGridCoord(-1, -1);
    return c;
}

// ---------------------------------------------------------------- cell rectangles

int TCustomGridLx::LineStart(const TGridAxisLayoutLx& A, int Line) {
    int pos, from;
    if (Line < A.FixedCellCount) {
        pos = A.NearIndent;
        from = 0;
    } else if (A.ContraCellCount > 0 && Line >= A.GridCellCount) {
        pos = A.ContraBoundary + A.EffectiveLineWidth;
        from = A.GridCellCount;
    } else if (Line >= A.FirstGridCell) {
        pos = A.FirstCellStart;
        from = A.FirstGridCell;
    } else {
        // Between the fixed lines and the first scrolled one: not shown.
        return A.NearIndent;
    }
    for (int i = from; i < Line; ++i) {
        pos += A.GetExtent(i) + A.EffectiveLineWidth;
        // A result of 0 tells AxisRange that the line starts beyond the visible end.
        if (pos > A.OuterEnd) return 0;
    }
    return pos;
}

bool TCustomGridLx::AxisRange(const TGridAxisLayoutLx& A, int First, int Last, bool IncludeLines, int& Start,
                              int& End) {
    if (First > A.TotalCellCount + 1) First = A.TotalCellCount;
    // A range that begins among the scrolled-out lines is cut to the first shown one. With one
    // fixed line and FirstGridCell 5, the range 2 to 8 becomes 5 to 8, and 2 to 3 has nothing to
    // show.
    if (First >= A.FixedCellCount && First < A.FirstGridCell) {
        if (Last < A.FirstGridCell) return false;
        First = A.FirstGridCell;
    }
    const bool lastContra = A.ContraCellCount > 0 && Last >= A.GridCellCount;
    // With the numbers from CalcAxis, 3 to 9 is cut to 5 and then extended to 6, which starts at
    // 176 and so is partly visible. End is 206, limited to 200 further down, and Start is 83.
    if (Last > A.LastFullVisibleCell) {
        if (!lastContra) {
            Last = A.LastFullVisibleCell;
            if (Last < A.GridCellCount - 1) {
                ++Last;  // the partly visible line
                if (LineStart(A, Last) == 0) --Last;
            }
        } else {
            Last = std::min(Last, A.TotalCellCount - 1);
        }
    }
    Start = LineStart(A, First);
    const int lastStart = LineStart(A, Last);
    // When the last line has no visible start, the range is given the extent of its first line.
    End = lastStart != 0 ? lastStart + A.GetExtent(Last) : Start + A.GetExtent(First);
    // Contra lines may reach to the outer end, but data lines stop at DataEnd so that they do not
    // run into the contra area.
    if (lastContra) End = std::min(End, A.OuterEnd);
    else if (Last >= A.FixedCellCount) End = std::min(End, A.DataEnd);
    // Cuts off the part of a line that the data offset hides under the fixed lines.
    if (First >= A.FixedCellCount) Start = std::max(Start, A.FixedBoundary);
    if (IncludeLines) End += A.EffectiveLineWidth;
    return true;
}

TRect TCustomGridLx::CellRangeToClientRect(const TGridRect& Range, bool IncludeLines) {
    TRect r(0, 0, 0, 0);
    if (Range.Right < Range.Left || Range.Bottom < Range.Top) return r;
    TGridLayoutLx l;
    CalcAxisLayout(l);
    // The + 1 lets the partly visible line through. A range beginning beyond it can still show
    // something if it reaches into the contra columns.
    if (Range.Left > l.Horz.LastFullVisibleCell + 1 && (l.Horz.ContraCellCount == 0 || Range.Right < FColCount))
        return r;
    if (Range.Top > l.Vert.LastFullVisibleCell + 1 && (l.Vert.ContraCellCount == 0 || Range.Bottom < FRowCount))
        return r;
    int s, e;
    if (!AxisRange(l.Horz, Range.Left, Range.Right, IncludeLines, s, e)) return r;
    r.Left = s;
    r.Right = e;
    // If no row is shown, Top and Bottom both stay 0, which leaves an empty rectangle for callers
    // to test.
    if (AxisRange(l.Vert, Range.Top, Range.Bottom, IncludeLines, s, e)) {
        r.Top = s;
        r.Bottom = e;
    }
    if (UseRightToLeftAlignment()) {
        // The old left edge is saved because it is overwritten first. In a width of 300, 20 to 50
        // becomes 250 to 280.
        const int w = ClientWidth(), left = r.Left;
        r.Left = w - r.Right;
        r.Right = w - left;
    }
    return r;
}

TRect TCustomGridLx::CellRangeRect(int ALeft, int ATop, int ARight, int ABottom) {
    return CellRangeToClientRect(TGridRect(ALeft, ATop, ARight, ABottom), false);
}

TRect TCustomGridLx::CellBoundsRect(int ACol, int ARow) { return CellRangeRect(ACol, ARow, ACol, ARow); }

// ---------------------------------------------------------------- largest top-left

namespace {

int AxisMaxTopLeft(const TGridAxisLayoutLx& A, int T) {
    const int elw = A.EffectiveLineWidth;
    // The grid line after T may fall outside the window, hence the extra width.
    int pos = A.DataEnd + elw;
    int result = T;
    for (int i = T; i >= A.FixedCellCount; --i) {
        const int ext = A.GetExtent(i);
        if (ext <= 0) continue;
        pos -= ext + elw;
        if (pos <= A.FixedBoundary) {
            // T is hidden and the first shown line before it already fills the area, so that line
            // is returned rather than the hidden one.
            if (result == T && A.GetExtent(T) <= 0) result = i;
            break;
        }
        result = i;
    }
    return result;
}

int AxisMaxTopLeftOffset(const TGridAxisLayoutLx& A, int T) {
    if (T < A.FixedCellCount) return 0;
    int pos = A.DataEnd;
    for (int i = T; i >= A.FixedCellCount; --i) {
        const int ext = A.GetExtent(i);
        if (ext <= 0) continue;
        pos -= ext + A.EffectiveLineWidth;
        if (pos <= A.FixedBoundary) return i == T ? 0 : A.FixedBoundary - pos;
    }
    return 0;
}

}  // namespace

TGridCoord TCustomGridLx::CalcMaxTopLeft(const TGridCoord& Cell, const TGridLayoutLx& Layout) {
    return TGridCoord(AxisMaxTopLeft(Layout.Horz, Cell.X), AxisMaxTopLeft(Layout.Vert, Cell.Y));
}

TSize TCustomGridLx::CalcMaxTopLeftOffset(const TGridCoord& Cell, const TGridLayoutLx& Layout) {
    return TSize(AxisMaxTopLeftOffset(Layout.Horz, Cell.X), AxisMaxTopLeftOffset(Layout.Vert, Cell.Y));
}

// ---------------------------------------------------------------- counts from the layout

int TCustomGridLx::VisibleColCount() {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    // Counts the fully visible columns, not the cut-off one at the edge: a LeftCol of 1 and a last
    // full column of 5 give 5.
    return l.Horz.LastFullVisibleCell - LeftCol() + 1;
}

int TCustomGridLx::VisibleRowCount() {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    return l.Vert.LastFullVisibleCell - TopRow() + 1;
}

int TCustomGridLx::GridWidth() {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    // This is the end of the last column if all fit, otherwise the edge of the data area, so it is
    // not the total width of all columns.
    return l.Horz.GridBoundary;
}

int TCustomGridLx::GridHeight() {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    return l.Vert.GridBoundary;
}

// ---------------------------------------------------------------- invalidation

void TCustomGridLx::InvalidateCellRange(const TGridRect& Range) {
    if (!HandleAllocated()) return;
    // The grid lines are included, or a changed line next to the cell would stay on screen.
    TRect r = CellRangeToClientRect(Range, true);
    if (!r.IsEmpty()) InvalidateRect(&r, false);
}

void TCustomGridLx::InvalidateCellAt(int ACol, int ARow) { InvalidateCellRange(TGridRect(ACol, ARow, ACol, ARow)); }

void TCustomGridLx::InvalidateColumnAt(int ACol) {
    if (!HandleAllocated()) return;
    // Ends past the last full row to take in the partly visible one; CellRangeToClientRect cuts
    // off the rest. The contra rows lie apart from the scrolled ones and get their own call.
    InvalidateCellRange(TGridRect(ACol, 0, ACol, TopRow() + VisibleRowCount() + 1));
    if (FContraRowCount > 0) InvalidateCellRange(TGridRect(ACol, FRowCount, ACol, TotalRowCount() - 1));
}

void TCustomGridLx::InvalidateRowAt(int ARow) {
    if (!HandleAllocated()) return;
    InvalidateCellRange(TGridRect(0, ARow, LeftCol() + VisibleColCount() + 1, ARow));
    if (FContraColCount > 0) InvalidateCellRange(TGridRect(FColCount, ARow, TotalColCount() - 1, ARow));
}

void TCustomGridLx::InvalidateWholeGrid() {
    if (HandleAllocated()) Invalidate();
}

// Expects the selection to be changed already: the old one is passed in and the new one is read
// from the grid.
void TCustomGridLx::InvalidateSelectionChange(const TGridRect& OldSelection) {
    if (!HandleAllocated()) return;
    const TRect oldR = CellRangeToClientRect(OldSelection, true);
    const TRect newR = CellRangeToClientRect(SelectionRect(), true);
    TRect both;
    if (!IntersectRect(both, oldR, newR)) {
        if (!oldR.IsEmpty()) InvalidateRect(&oldR, false);
        if (!newR.IsEmpty()) InvalidateRect(&newR, false);
        return;
    }
    TRect all;
    UnionRect(all, oldR, newR);
    // The four strips around the common part; only what one of the two
    // selections covers is repainted.
    const TRect strips[4] = {
        TRect(all.Left, all.Top, both.Left, all.Bottom),
        TRect(both.Left, all.Top, both.Right, both.Top),
        TRect(both.Right, all.Top, all.Right, all.Bottom),
        TRect(both.Left, both.Bottom, both.Right, all.Bottom),
    };
    // If the old selection spans 20 to 80 and the new one 20 to 110 on the same rows, the left,
    // top and bottom strips are empty and just 80 to 110 is repainted. Cutting each strip with
    // both selections leaves out corners that neither covers.
    for (const TRect& s : strips) {
        if (s.IsEmpty()) continue;
        TRect part;
        if (IntersectRect(part, s, oldR)) InvalidateRect(&part, false);
        if (IntersectRect(part, s, newR)) InvalidateRect(&part, false);
    }
}
