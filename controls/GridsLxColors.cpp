// Line colours, out-boundary strips and line batching of the base grid.

#include "controls/GridsLx.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

// ---------------------------------------------------------------- TGridLineColorsLx

TGridLineColorsLx::TGridLineColorsLx(TCustomGridLx* AGrid) : FGrid(AGrid) {}

// An unset field holds clDefault and is resolved on each read, so the field itself keeps saying
// that no colour was chosen.
TColor TGridLineColorsLx::GetDarkColor() { return FDarkColor == clDefault ? clGray : FDarkColor; }

// A colour that was set explicitly is returned as it stands; the visibility check below applies
// only to the two fallback colours.
TColor TGridLineColorsLx::GetBrightColor() {
    if (FBrightColor != clDefault) return FBrightColor;
    // Both sides are compared after ColorToRGB, so a system colour matches the plain colour it
    // currently resolves to. A silver grid without the alternate style would get silver lines, and
    // gets clGray instead.
    const TColor c = FGrid && FGrid->IsAlternateDrawStyle() ? TColor(0xF0F0F0) : clSilver;
    // Lines must stay visible on a grid of the same colour.
    if (FGrid && ColorToRGB(FGrid->Color()) == ColorToRGB(c)) return clGray;
    return c;
}

TColor TGridLineColorsLx::GetCellColor(int ACol, int ARow) {
    const TCustomGridLx* g = FGrid;
    // Frozen lines are counted inside the fixed ones, so they are subtracted to find the truly
    // fixed part. With FFixedCols 3 and FFrozenColCount 1, columns 0 and 1 are dark, while column
    // 2 falls through to the data colour of the next test.
    if (ACol < g->FFixedCols - g->FFrozenColCount || ARow < g->FFixedRows - g->FFrozenRowCount) return GetDarkColor();
    if (ACol < g->FColCount && ARow < g->FRowCount) return GetBrightColor();
    if (ACol < g->FColCount) return GetVertAreaContraVertColor();
    if (ARow < g->FRowCount) return GetHorzAreaContraHorzColor();
    return GetVertAreaContraVertColor();
}

TColor TGridLineColorsLx::GetLeftBorderCellColor(int ACol, int ARow) {
    // The contra columns follow the data columns, so index FColCount is the first of them and its
    // left edge is the boundary between the two areas.
    return ACol == FGrid->FColCount ? GetVertAreaContraBorderColor() : GetBrightColor();
}

TColor TGridLineColorsLx::GetTopBorderCellColor(int ACol, int ARow) {
    // The same rule for rows: index FRowCount is the first contra row, and its top edge borders
    // the data.
    return ARow == FGrid->FRowCount ? GetHorzAreaContraBorderColor() : GetBrightColor();
}

TColor TGridLineColorsLx::GetRightBorderCellColor(int ACol, int ARow) {
    // Frozen columns are the last of the fixed ones, so the right edge of column FFixedCols - 1 is
    // where the scrolling columns begin. Without frozen columns that edge is an ordinary bright
    // line.
    if (FGrid->FFrozenColCount > 0 && ACol == FGrid->FFixedCols - 1) return GetVertAreaFrozenBorderColor();
    return GetBrightColor();
}

TColor TGridLineColorsLx::GetDownBorderCellColor(int ACol, int ARow) {
    if (FGrid->FFrozenRowCount > 0 && ARow == FGrid->FFixedRows - 1) return GetDarkColor();
    return GetBrightColor();
}

// The getters for the fixed area and for the area borders go through Dark, and the remaining ones
// through Bright. The stored field is only read.
TColor TGridLineColorsLx::GetFixedVertColor() { return Dark(FFixedVertColor); }
TColor TGridLineColorsLx::GetFixedHorzColor() { return Dark(FFixedHorzColor); }
TColor TGridLineColorsLx::GetVertAreaFrozenVertColor() { return Bright(FVertAreaFrozenVertColor); }
TColor TGridLineColorsLx::GetVertAreaFrozenHorzColor() { return Bright(FVertAreaFrozenHorzColor); }
TColor TGridLineColorsLx::GetHorzAreaFrozenVertColor() { return Bright(FHorzAreaFrozenVertColor); }
TColor TGridLineColorsLx::GetHorzAreaFrozenHorzColor() { return Bright(FHorzAreaFrozenHorzColor); }
TColor TGridLineColorsLx::GetVertAreaFrozenBorderColor() { return Dark(FVertAreaFrozenBorderColor); }
TColor TGridLineColorsLx::GetHorzAreaFrozenBorderColor() { return Dark(FHorzAreaFrozenBorderColor); }
TColor TGridLineColorsLx::GetDataVertColor() { return Bright(FDataVertColor); }
TColor TGridLineColorsLx::GetDataHorzColor() { return Bright(FDataHorzColor); }
TColor TGridLineColorsLx::GetVertAreaContraVertColor() { return Bright(FVertAreaContraVertColor); }
TColor TGridLineColorsLx::GetVertAreaContraHorzColor() { return Bright(FVertAreaContraHorzColor); }
TColor TGridLineColorsLx::GetHorzAreaContraVertColor() { return Bright(FHorzAreaContraVertColor); }
TColor TGridLineColorsLx::GetHorzAreaContraHorzColor() { return Bright(FHorzAreaContraHorzColor); }
TColor TGridLineColorsLx::GetVertAreaContraBorderColor() { return Dark(FVertAreaContraBorderColor); }
TColor TGridLineColorsLx::GetHorzAreaContraBorderColor() { return Dark(FHorzAreaContraBorderColor); }

// ---------------------------------------------------------------- TGridOutBoundaryDataLx

TGridOutBoundaryDataLx::TGridOutBoundaryDataLx(TCustomGridLx* AGrid) : FGrid(AGrid) {}

// The setters call this after storing the new value and only when it differs, so assigning the
// same indent twice does not disturb the grid.
void TGridOutBoundaryDataLx::Changed() {
    if (FGrid) FGrid->OutBoundaryChanged();
}

void TGridOutBoundaryDataLx::SetLeftIndent(int v) {
    if (FLeftIndent == v) return;
    FLeftIndent = v;
    Changed();
}
void TGridOutBoundaryDataLx::SetTopIndent(int v) {
    if (FTopIndent == v) return;
    FTopIndent = v;
    Changed();
}
void TGridOutBoundaryDataLx::SetRightIndent(int v) {
    if (FRightIndent == v) return;
    FRightIndent = v;
    Changed();
}
void TGridOutBoundaryDataLx::SetBottomIndent(int v) {
    if (FBottomIndent == v) return;
    FBottomIndent = v;
    Changed();
}
void TGridOutBoundaryDataLx::SetLeftTopDrawPriority(TCornerDrawPriorityLx v) {
    if (FLeftTopDrawPriority == v) return;
    FLeftTopDrawPriority = v;
    Changed();
}
void TGridOutBoundaryDataLx::SetRightTopDrawPriority(TCornerDrawPriorityLx v) {
    if (FRightTopDrawPriority == v) return;
    FRightTopDrawPriority = v;
    Changed();
}
// This corner only takes the value; the grid repaints with the next change.
void TGridOutBoundaryDataLx::SetLeftBottomDrawPriority(TCornerDrawPriorityLx v) { FLeftBottomDrawPriority = v; }
void TGridOutBoundaryDataLx::SetRightBottomDrawPriority(TCornerDrawPriorityLx v) {
    if (FRightBottomDrawPriority == v) return;
    FRightBottomDrawPriority = v;
    Changed();
}

// Computes one edge strip in client coordinates. An indent of zero or less means there is no
// strip: the result is false and ARect keeps its old content. FGrid is used without a test, so a
// grid must be attached.
bool TGridOutBoundaryDataLx::GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeLx OutBoundaryType) const {
    const int w = FGrid->ClientWidth(), h = FGrid->ClientHeight();
    // Two strips meet in each corner, and the priority decides which one owns it, so the
    // rectangles never overlap there. With FLeftIndent 10 and FTopIndent 20, vertical priority
    // starts the top strip at x = 10 and the left strip at y = 0; otherwise the top strip starts
    // at x = 0 and the left one at y = 20.
    auto vert = [](TCornerDrawPriorityLx p) { return p == crpVerticalDataPriorityLx; };
    switch (OutBoundaryType) {
        case cbtTopLx:
            if (FTopIndent <= 0) return false;
            ARect = TRect(vert(FLeftTopDrawPriority) ? FLeftIndent : 0, 0,
                          vert(FRightTopDrawPriority) ? w - FRightIndent : w, FTopIndent);
            return true;
        case cbtBottomLx:
            if (FBottomIndent <= 0) return false;
            ARect = TRect(vert(FLeftBottomDrawPriority) ? FLeftIndent : 0, h - FBottomIndent,
                          vert(FRightBottomDrawPriority) ? w - FRightIndent : w, h);
            return true;
        case cbtLeftLx:
            if (FLeftIndent <= 0) return false;
            ARect = TRect(0, vert(FLeftTopDrawPriority) ? 0 : FTopIndent, FLeftIndent,
                          vert(FLeftBottomDrawPriority) ? h : h - FBottomIndent);
            return true;
        case cbtRightLx:
            if (FRightIndent <= 0) return false;
            ARect = TRect(w - FRightIndent, vert(FRightTopDrawPriority) ? 0 : FTopIndent, w,
                          vert(FRightBottomDrawPriority) ? h : h - FBottomIndent);
            return true;
    }
    return false;
}

void TGridOutBoundaryDataLx::InvalidateOutBoundary(TGridCellBorderTypeLx OutBoundaryType) {
    TRect r;
    // Without a window there is nothing to repaint, so the call then has no effect.
    if (GetOutBoundaryRect(r, OutBoundaryType) && FGrid->HandleAllocated()) FGrid->InvalidateRect(&r, false);
}

// ---------------------------------------------------------------- TGridLinesCacheLx

TGridLinesCacheLx::~TGridLinesCacheLx() = default;

TGridLinesLx* TGridLinesCacheLx::Get(int Index) const {
    if (Index < 0 || Index >= Count()) TList::Error(Index);
    return FItems[Index].get();
}

// Returns the group for a colour and creates it on first use. The cache owns the groups through
// unique_ptr, so a returned pointer stays valid while FItems grows, but not after Clear.
TGridLinesLx* TGridLinesCacheLx::GetGridLines(TColor Color) {
    // A grid uses a handful of line colours: a linear scan is the cheapest.
    for (auto& g : FItems)
        if (g->Color == Color) return g.get();
    auto g = std::make_unique<TGridLinesLx>();
    g->Color = Color;
    FItems.push_back(std::move(g));
    return FItems.back().get();
}

TGridLinesLx* TGridLinesCacheLx::AddLine(TColor Color, int X1, int Y1, int X2, int Y2) {
    TGridLinesLx* g = GetGridLines(Color);
    // Each line adds exactly two points, start then end, so Points always reads as consecutive
    // pairs. Draw depends on this when it gives every polyline a length of 2.
    g->Points.push_back(TPoint(X1, Y1));
    g->Points.push_back(TPoint(X2, Y2));
    return g;
}

void TGridLinesCacheLx::Draw(TCustomGridLx* Grid, TCanvas* Canvas) {
    std::size_t n = 0;
    for (auto& g : FItems) n = std::max(n, g->Points.size());
    // One array of twos, sized for the largest group, serves all groups.
    std::vector<int> counts(n, 2);
    for (auto& g : FItems) {
        // Collecting by colour pays off here: the pen changes once per group and not once per
        // line. The groups are kept after drawing, so Clear is needed before a new set of lines is
        // collected.
        Canvas->Pen()->SetColor(g->Color);
        Grid->DrawGridPolyPolyline(g->Points.data(), counts.data(), static_cast<int>(g->Points.size()));
    }
}

// This drops the groups themselves and not just their points, so pointers obtained from
// GetGridLines or AddLine become invalid.
void TGridLinesCacheLx::Clear() { FItems.clear(); }
