// Painting of the base grid: out-boundary strips, the lines and cells of
// every area (fixed, frozen, scrolled, contra), the focus frame, the empty
// space after the last line, the fading vertical lines and the overlays of
// the mouse states.

#include "controls/GridsLx.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <optional>

namespace {

// A clip that lasts for one block of drawing.
class TClipScope {
public:
    // SaveDC runs before the clip is narrowed, so the destructor's RestoreDC brings back the
    // caller's clip. When Active is false the DC is never touched, which lets callers write the
    // scope unconditionally and pass their condition in.
    TClipScope(TCanvas* C, bool Active, const TRect& R) : FCanvas(C), FActive(Active) {
        if (!FActive) return;
        FLevel = SaveDC(C);
        IntersectClipRect(C, R.Left, R.Top, R.Right, R.Bottom);
    }
    ~TClipScope() {
        if (FActive) RestoreDC(FCanvas, FLevel);
    }
    // A copy would restore the same saved level a second time, so copying is ruled out.
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    TCanvas* FCanvas;
    bool FActive;
    // Holds the level SaveDC returned and has meaning only while FActive is true. Restoring by
    // this number also discards any level saved later and still open, so nested scopes have to end
    // in reverse order.
    int FLevel = 0;
};

// The mirrored mapping of a right-to-left grid for one paint: the painters
// draw as in a left-to-right grid and the canvas mirrors the picture.
class TMirrorScope {
public:
    TMirrorScope(TCanvas* C, bool Active, int Width, int Height) : FCanvas(C), FActive(Active) {
        if (!FActive) return;
        FLevel = SaveDC(C);
        // The mode must be set before the extents, because GDI ignores extent calls in fixed-scale
        // modes such as MM_TEXT.
        SetMapMode(C, MM_ANISOTROPIC);
        // Origin and negative extent together turn x into Width - x: with Width 100, logical 10
        // lands on device 90 and logical 90 on device 10. The y axis keeps its scale and
        // direction.
        SetWindowOrgEx(C, Width, 0, nullptr);
        SetViewportExtEx(C, Width, Height, nullptr);
        SetWindowExtEx(C, -Width, Height, nullptr);
    }
    ~TMirrorScope() {
        if (FActive) RestoreDC(FCanvas, FLevel);
    }
    TMirrorScope(const TMirrorScope&) = delete;
    TMirrorScope& operator=(const TMirrorScope&) = delete;

private:
    TCanvas* FCanvas;
    bool FActive;
    int FLevel = 0;
};

}  // namespace

// Undoes a mirrored mapping for the lifetime of the object, so that coordinates are device pixels
// again. On a canvas that isn't mirrored it does nothing.
TCanvasDeviceMapping::TCanvasDeviceMapping(TCanvas* C) : FCanvas(C) {
    if (!C->Mirrored()) return;
    FSaved = SaveDC(C);
    SetMapMode(C, MM_TEXT);
    // MM_TEXT drops the negative extent but keeps the window origin, which a mirrored mapping has
    // moved to the client width. Without this reset everything would be shifted sideways by that
    // amount.
    SetWindowOrgEx(C, 0, 0, nullptr);
}

TCanvasDeviceMapping::~TCanvasDeviceMapping() {
    // SaveDC returns a non-zero level on success, so a non-zero FSaved doubles as the sign that
    // there is a state to restore.
    if (FSaved) RestoreDC(FCanvas, FSaved);
}

namespace {

// Rectangles that merely share an edge don't meet, and an empty rectangle meets nothing, since
// IntersectRect reports only intersections with an area.
bool Meets(const TRect& A, const TRect& B) {
    TRect r;
    return IntersectRect(r, A, B);
}

}  // namespace

// Paint calls this before any area is drawn, because the cell fills and the empty-space fills read
// FInternalColor. A change of Color() therefore shows up at the next paint.
void TCustomGridLx::RefreshFillColors() {
    // A custom visual style would give the fills of its cell elements; the
    // layer never applies one (its styles are always the system's), so the
    // control's own colours fill the cells.
    FInternalColor = Color();
    FInternalFixedColor = FFixedColor;
}

// ---------------------------------------------------------------- areas

void TCustomGridLx::PaintAreaLines(const TRect& Area, int FirstCol, int FirstRow, bool DataOptions,
                                   const TGridLayoutLx& Layout) {
    const int elwH = Layout.Horz.EffectiveLineWidth, elwV = Layout.Vert.EffectiveLineWidth;
    // DataOptions selects which pair of options rules this area. Paint passes true only for the
    // cells scrolled both ways; fixed and frozen areas follow the goFixed options.
    const bool vertOpt = FOptions.Contains(DataOptions ? goVertLine : goFixedVertLine);
    const bool horzOpt = FOptions.Contains(DataOptions ? goHorzLine : goFixedHorzLine);
    // A line whose option is off is still drawn, in the fill colour, so the gap between two cells
    // is covered and doesn't keep old pixels.
    const TColor fill = DataOptions ? Color() : FFixedColor;
    // One colour, taken from the first cell, serves the whole area. QueryCellBorder can still
    // replace it for a single border.
    const TColor lineColor = GridLineColors()->GetCellColor(FirstCol, FirstRow);
    // Anything still waiting in the shared cache is dropped here, so a caller that has added lines
    // of its own must draw them before calling this method.
    FGridLinesCache->Clear();
    int y = Area.Top;
    for (int row = FirstRow; y < Area.Bottom - 1 && row < FRowCount; ++row) {
        const int h = GetRowHeights(row);
        int x = Area.Left;
        for (int col = FirstCol; x < Area.Right - 1 && col < FColCount; ++col) {
            const int w = GetColWidths(col);
            bool draw = true, extent = true;
            TColor c = vertOpt ? lineColor : fill;
            QueryCellBorder(col, row, cbtRightLx, draw, c, extent);
            // The extra pixel carries the line across the corner where it meets the bottom line.
            // With y 0 and h 20 the end is 21 with extent and 20 without.
            if (draw) FGridLinesCache->AddLine(c, x + w, y, x + w, y + h + (extent ? 1 : 0));
            // The query for the right border may have changed both flags, so they are set again
            // before the bottom border is asked for.
            draw = true;
            extent = true;
            c = horzOpt ? lineColor : fill;
            QueryCellBorder(col, row, cbtBottomLx, draw, c, extent);
            if (draw) FGridLinesCache->AddLine(c, x, y + h, x + w + (extent ? 1 : 0), y + h);
            x += w + elwH;
        }
        y += h + elwV;
    }
    // The lines have only been collected so far; this call puts them on the canvas, under whatever
    // clip the caller has set.
    FGridLinesCache->Draw(this, Canvas());
    FGridLinesCache->Clear();
}

// Draws the raised 3D edge of a fixed cell. PaintAreaCells calls it after the cell content, so
// that the content can't cover the edge.
void TCustomGridLx::PaintCellFrame3D(const TRect& ARect, TColor Fill) {
    TCanvas* c = Canvas();
    TRect r = ARect;
    if (!FFlat) {
        DrawEdge(c, r, BDR_RAISEDINNER, BF_RECT);
        return;
    }
    // Flat: the bottom and right edges melt into the cell.
    const TColor oldPen = c->Pen()->Color();
    // The pen takes the cell's fill colour, which makes the right and bottom edges vanish into the
    // cell; only left and top then get a raised edge.
    c->Pen()->SetColor(Fill);
    // Polyline leaves out its last point, so the path ends at r.Top - 1 to have the pixel at r.Top
    // painted too.
    const TPoint pts[3] = {TPoint(r.Left, r.Bottom - 1), TPoint(r.Right - 1, r.Bottom - 1),
                           TPoint(r.Right - 1, r.Top - 1)};
    c->Polyline(pts, 3);
    c->Pen()->SetColor(oldPen);
    DrawEdge(c, r, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
}

// Fills and paints the cells of one area, starting at FirstCol and FirstRow in the area's top left
// corner. Positions advance by cell size plus effective line width, exactly as in PaintAreaLines,
// so cells and lines stay aligned; change the stepping in both or in neither.
void TCustomGridLx::PaintAreaCells(const TRect& Area, int FirstCol, int FirstRow, TGridDrawState BaseState, TColor Fill,
                                   const TGridLayoutLx& Layout) {
    TCanvas* c = Canvas();
    const TRect clip = c->ClipRect();
    const int elwH = Layout.Horz.EffectiveLineWidth, elwV = Layout.Vert.EffectiveLineWidth;
    // A start index at or past the normal count marks a contra area. Such cells never become hot,
    // current or selected.
    const bool contra = FirstCol >= FColCount || FirstRow >= FRowCount;
    const TGridRect sel = SelectionRect();
    const bool focused = HasInputFocus();
    const bool designing = FComponentState.Contains(csDesigning);
    // Collects which sides of a fixed cell have a line. With neither option set it stays 0 and no
    // 3D frame is drawn.
    UINT outer = 0;
    if (FOptions.Contains(goFixedVertLine)) outer |= BF_RIGHT;
    if (FOptions.Contains(goFixedHorzLine)) outer |= BF_BOTTOM;
    // Normal areas stop at the regular counts, so a wide area can't run on into the contra cells,
    // whose indexes follow directly after.
    const int rowEnd = contra ? TotalRowCount() : FRowCount;
    const int colEnd = contra ? TotalColCount() : FColCount;
    int y = Area.Top;
    for (int row = FirstRow; y < Area.Bottom && row < rowEnd; ++row) {
        const int h = GetRowHeights(row);
        int x = Area.Left;
        for (int col = FirstCol; x < Area.Right && col < colEnd; ++col) {
            const int w = GetColWidths(col);
            // A column without a positive width is skipped, yet x below still moves by w + elwH,
            // so the columns after it keep the positions the lines were given.
            if (w > 0) {
                TRect r(x, y, x + w, y + h);
                bool draw = true, extent = true;
                TColor bc = clBlack;
                QueryCellBorder(col, row, cbtRightLx, draw, bc, extent);
                // Without a right border the cell grows over the gap that PaintAreaLines left
                // open. A cell at x 10 with width 50 and a line width of 1 then spans 10 to 61
                // instead of 10 to 60. The colour and extent answers are not used here.
                if (!draw) r.Right += elwH;
                draw = true;
                QueryCellBorder(col, row, cbtBottomLx, draw, bc, extent);
                if (!draw) r.Bottom += elwV;
                TGridDrawState state = BaseState;
                if (!contra) {
                    if (TGridCoord(col, row) == FHotTrackCell) state.Include(gdHotTrack);
                    // With goRowSelect the whole row from the first frozen column on counts as
                    // current. With three fixed columns, one of them frozen, that is column 2 and
                    // up.
                    const bool curCol =
                        FOptions.Contains(goRowSelect) ? col >= FFixedCols - FFrozenColCount : col == FCurrent.X;
                    if (row == FCurrent.Y && curCol) {
                        state.Include(gdCurrent);
                        if (focused) state.Include(gdFocused);
                    }
                    // The selection rectangle is inclusive on all four sides, unlike the pixel
                    // rectangles, whose right and bottom lie outside.
                    if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom)
                        state.Include(gdSelected);
                }
                if (FDefaultDrawing) {
                    // The font is assigned anew for each cell, since the highlight branch, or
                    // PaintCell for the previous cell, may have changed it.
                    c->Font()->Assign(Font());
                    // The focused cell of a selection normally keeps its plain fill, so that it
                    // stands out from the rest. goDrawFocusSelected or goRowSelect highlights it
                    // as well.
                    const bool highlight = state.Contains(gdSelected) &&
                                           (!state.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                                            FOptions.Contains(goRowSelect));
                    if (highlight) {
                        c->Brush()->SetColor(clHighlight);
                        c->Font()->SetColor(clHighlightText);
                    } else {
                        c->Brush()->SetColor(Fill);
                    }
                    c->FillRect(r);
                }
                // The clip test spares only the PaintCell call. The fill above and the frames
                // below run for each visible-width cell and rely on the canvas clip.
                if (Meets(r, clip)) PaintCell(col, row, r, state);
                if (FDefaultDrawing && state.Contains(gdFixed) && Ctl3D() && outer != 0) {
                    TRect f = r;
                    // At most one side can be missing here, because outer is not 0, so an else is
                    // enough. The frame is stretched over the gap on the side that has no line.
                    if (!(outer & BF_RIGHT))
                        f.Right += elwH;
                    else if (!(outer & BF_BOTTOM))
                        f.Bottom += elwV;
                    PaintCellFrame3D(f, Fill);
                }
                // Comes after PaintCell, as the content would otherwise cover the rectangle. With
                // goRowSelect it is left out because Paint draws one rectangle around the whole
                // selection, and with an editor that always shows it is left out too.
                if (FDefaultDrawing && !designing && state.Contains(gdFocused) &&
                    !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor)) &&
                    !FOptions.Contains(goRowSelect))
                    c->DrawFocusRect(r);
            }
            x += w + elwH;
        }
        y += h + elwV;
    }
}

// ---------------------------------------------------------------- Paint

void TCustomGridLx::Paint() {
    if (IsPaintingLocked()) return;
    TCanvas* c = Canvas();
    RefreshFillColors();
    TGridLayoutLx l;
    // All later steps work from this one layout, so lines, cells and fills agree on their
    // boundaries for the whole paint.
    CalcAxisLayout(l);
    const TGridAxisLayoutLx &H = l.Horz, &V = l.Vert;
    const bool contraLines = H.ContraCellCount > 0 || V.ContraCellCount > 0;
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetMode(pmCopy);
    c->Pen()->SetWidth(1);

    const TGridDrawState fixedState{gdFixed};
    const TGridDrawState dataState;
    // The frozen columns are the last ones among the fixed columns. With FFixedCols 3 and
    // FFrozenColCount 1, columns 0 and 1 are fixed and column 2 is frozen; rows work the same way.
    const int firstFrozenCol = FFixedCols - FFrozenColCount;
    const int firstFrozenRow = FFixedRows - FFrozenRowCount;
    // A non-zero offset means the scrolled cells don't start flush with the fixed part. Those
    // areas are then clipped to their band, so that the first cell can't paint over fixed or
    // frozen cells.
    const bool hOffset = FDataOffset.cx != 0, vOffset = FDataOffset.cy != 0;
    const TRect colsBand(H.FixedBoundary, 0, H.GridBoundary, V.FixedBoundary);
    const TRect rowsBand(0, V.FixedBoundary, H.FixedBoundary, V.GridBoundary);
    const TRect dataBand(H.FixedBoundary, V.FixedBoundary, H.GridBoundary, V.GridBoundary);

    // The overlays after the mirrored part are placed in device coordinates
    // themselves.
    std::optional<TMirrorScope> mirror;
    // Held in an optional so that it can end before the overlays. The clip scopes inside save and
    // restore on top of it and must be closed before it is reset.
    mirror.emplace(c, UseRightToLeftAlignment(), ClientWidth(), ClientHeight());
    {
        // Keeps the normal areas out of the contra lines. It ends with this block, because
        // PaintContraAreas draws beyond these boundaries.
        TClipScope contraClip(c, contraLines, TRect(0, 0, H.ContraBoundary, V.ContraBoundary));
        PaintOutBoundary();

        struct TArea {
            TRect Rect;
            int Col, Row;
            bool DataOptions;
            int ClipKind;  // 0 none, 1 columns band, 2 rows band, 3 data band
        };
        // In the area names the part before the underscore stands for columns and the part after
        // it for rows: f is fixed, z frozen and d scrolled data. This first area covers the fixed
        // rows over fixed and frozen columns together.
        const TArea fz_f{TRect(H.NearIndent, V.NearIndent, H.FixedBoundary, V.FrozenBoundary), 0, 0, false, 0};
        const TArea f_z{TRect(H.NearIndent, V.FrozenBoundary, H.FrozenBoundary, V.FixedBoundary), 0, firstFrozenRow,
                        false, 0};
        const TArea z_z{TRect(H.FrozenBoundary, V.FrozenBoundary, H.FixedBoundary, V.FixedBoundary), firstFrozenCol,
                        firstFrozenRow, false, 0};
        const TArea d_f{TRect(H.FirstCellStart, V.NearIndent, H.GridBoundary, V.FrozenBoundary), FTopLeft.X, 0, false,
                        hOffset ? 1 : 0};
        const TArea d_z{TRect(H.FirstCellStart, V.FrozenBoundary, H.GridBoundary, V.FixedBoundary), FTopLeft.X,
                        firstFrozenRow, false, hOffset ? 1 : 0};
        const TArea f_d{TRect(H.NearIndent, V.FirstCellStart, H.FrozenBoundary, V.GridBoundary), 0, FTopLeft.Y, false,
                        vOffset ? 2 : 0};
        const TArea z_d{TRect(H.FrozenBoundary, V.FirstCellStart, H.FixedBoundary, V.GridBoundary), firstFrozenCol,
                        FTopLeft.Y, false, vOffset ? 2 : 0};
        const TArea d_d{TRect(H.FirstCellStart, V.FirstCellStart, H.GridBoundary, V.GridBoundary), FTopLeft.X,
                        FTopLeft.Y, true, (hOffset || vOffset) ? 3 : 0};
        // Kind 0 falls through to dataBand, which does no harm because the clip scope is inactive
        // for that kind.
        auto clipOf = [&](int kind) { return kind == 1 ? colsBand : kind == 2 ? rowsBand : dataBand; };

        // Lines, area by area.
        if (H.EffectiveLineWidth > 0 || V.EffectiveLineWidth > 0) {
            // Lines go before cells: where a cell has no border, its enlarged fill has to land on
            // top of the gap.
            auto lines = [&](const TArea& a, TRect r) {
                TClipScope s(c, a.ClipKind != 0, clipOf(a.ClipKind));
                PaintAreaLines(r, a.Col, a.Row, a.DataOptions, l);
            };
            lines(fz_f, fz_f.Rect);
            lines(f_z, f_z.Rect);
            lines(z_z, TRect(z_z.Rect.Left, z_z.Rect.Top, z_z.Rect.Right - 1, z_z.Rect.Bottom - 1));
            TGridLineColorsLx* lc = GridLineColors();
            // The lines closing off the frozen block are drawn after the block's own lines and so
            // end up on top with their border colours. The count checks also keep FFixedCols - 1
            // and FFixedRows - 1 from becoming -1.
            if (FFrozenRowCount > 0 && FFixedCols > 0)
                FGridLinesCache->AddLine(lc->GetDownBorderCellColor(FFixedCols - 1, FFixedRows - 1), H.FrozenBoundary,
                                         V.FixedBoundary - 1, H.FixedBoundary, V.FixedBoundary - 1);
            if (FFrozenColCount > 0 && FFixedRows > 0)
                FGridLinesCache->AddLine(lc->GetRightBorderCellColor(FFixedCols - 1, FFixedRows - 1),
                                         H.FixedBoundary - 1, V.FrozenBoundary, H.FixedBoundary - 1, V.FixedBoundary);
            // Must be drawn before the next area, because PaintAreaLines starts by clearing the
            // cache and these border lines would be lost.
            FGridLinesCache->Draw(this, c);
            FGridLinesCache->Clear();
            lines(d_f, d_f.Rect);
            lines(d_z, d_z.Rect);
            if (FFrozenRowCount > 0) {
                // The clip acts when the cache is drawn, not when a line is added, so Draw has to
                // stay inside this scope.
                TClipScope s(c, hOffset, colsBand);
                FGridLinesCache->AddLine(lc->GetDownBorderCellColor(FTopLeft.X, FFixedRows - 1), H.FixedBoundary,
                                         V.FixedBoundary - 1, H.GridBoundary, V.FixedBoundary - 1);
                FGridLinesCache->Draw(this, c);
                FGridLinesCache->Clear();
            }
            lines(f_d, f_d.Rect);
            if (FFrozenColCount > 0) {
                lines(z_d, TRect(z_d.Rect.Left, z_d.Rect.Top, z_d.Rect.Right - 1, z_d.Rect.Bottom));
                TClipScope s(c, vOffset, rowsBand);
                FGridLinesCache->AddLine(lc->GetRightBorderCellColor(FFixedCols - 1, FTopLeft.Y), H.FixedBoundary - 1,
                                         V.FirstCellStart, H.FixedBoundary - 1, V.GridBoundary);
                FGridLinesCache->Draw(this, c);
                FGridLinesCache->Clear();
            }
            lines(d_d, d_d.Rect);
        }

        // Cells, area by area.
        auto cells = [&](const TArea& a, TGridDrawState state, TColor fill) {
            TClipScope s(c, a.ClipKind != 0, clipOf(a.ClipKind));
            PaintAreaCells(a.Rect, a.Col, a.Row, state, fill, l);
        };
        // The frozen areas get the data state and data fill, although their lines follow the fixed
        // options. Only areas with a fixed row or column carry gdFixed and FFixedColor.
        cells(fz_f, fixedState, FFixedColor);
        cells(f_z, fixedState, FFixedColor);
        cells(z_z, dataState, FInternalColor);
        cells(d_f, fixedState, FFixedColor);
        cells(d_z, dataState, FInternalColor);
        cells(f_d, fixedState, FFixedColor);
        cells(z_d, dataState, FInternalColor);
        cells(d_d, dataState, FInternalColor);

        // Replaces the focus rectangles that PaintAreaCells omits with goRowSelect. It waits until
        // all areas are done, as the selection can span frozen and scrolled cells.
        if (FOptions.Contains(goRowSelect) && FDefaultDrawing && !FComponentState.Contains(csDesigning) &&
            HasInputFocus()) {
            const TRect r = CellRangeToClientRect(SelectionRect(), false);
            if (!r.IsEmpty()) c->DrawFocusRect(r);
        }

        // The room after the last line.
        c->Brush()->SetColor(FInternalColor);
        if (H.GridBoundary < H.DataEnd) c->FillRect(TRect(H.GridBoundary, V.NearIndent, H.DataEnd, V.GridBoundary));
        if (V.GridBoundary < V.DataEnd) {
            c->FillRect(TRect(H.NearIndent, V.GridBoundary, H.FixedBoundary + 1, V.DataEnd));
            c->FillRect(TRect(H.FixedBoundary + 1, V.GridBoundary, H.DataEnd, V.DataEnd));
        }
        // Follows the fills, which would wipe the lines out. The first range selects the fixed
        // columns and the second the scrolled ones: with FixedBoundary 60 the calls are 0 to 60
        // and 61 to GridBoundary.
        if (FOptions.Contains(goExtendVertLines)) {
            PaintExtendedVertLines(l, 0, H.FixedBoundary);
            PaintExtendedVertLines(l, H.FixedBoundary + 1, H.GridBoundary);
        }
    }
    // Still mirrored, but no longer under the contra clip.
    if (contraLines) PaintContraAreas(l);
    mirror.reset();
    PaintOverlays(l);
}

// Asks for the strip on each side and paints it only when GetOutBoundaryRect reports one; r is
// reused from side to side. Paint calls this before lines and cells, so those lie on top where
// they overlap.
void TCustomGridLx::PaintOutBoundary() {
    TGridOutBoundaryDataLx* d = FOutBoundaryData;
    TRect r;
    if (d->GetOutBoundaryRect(r, cbtTopLx)) PaintTopOutBoundary(r);
    if (d->GetOutBoundaryRect(r, cbtLeftLx)) PaintLeftOutBoundary(r);
    if (d->GetOutBoundaryRect(r, cbtBottomLx)) PaintBottomOutBoundary(r);
    if (d->GetOutBoundaryRect(r, cbtRightLx)) PaintRightOutBoundary(r);
}

// ---------------------------------------------------------------- fading vertical lines

void TCustomGridLx::PaintExtendedVertLines(const TGridLayoutLx& Layout, int FromX, int ToX) {
    if (!FOptions.Contains(goVertLine)) return;
    const TGridAxisLayoutLx &H = Layout.Horz, &V = Layout.Vert;
    // No room is left under the last row, so there is nothing to extend into.
    if (V.GridBoundary >= V.ContraBoundary) return;
    TCanvas* c = Canvas();
    TGridLineColorsLx* lc = GridLineColors();
    const int elw = H.EffectiveLineWidth;
    auto line = [&](int x, TColor top) {
        // The gradient ends in the control's own colour, which makes the line fade into the
        // background. It is one pixel wide whatever the grid line width.
        FillGradientRect(c, TRect(x, V.GridBoundary, x + 1, V.ContraBoundary), top, Color());
    };
    if (FromX <= H.FixedBoundary) {
        int x = H.NearIndent;
        for (int i = 0; i < FFixedCols; ++i) {
            const int w = GetColWidths(i);
            const bool frozen = i >= FFixedCols - FFrozenColCount;
            // Dark lines mark the fixed columns and the end of the fixed part, bright ones the
            // frozen columns in between. With FFixedCols 3 and FFrozenColCount 2, columns 0 and 2
            // are dark and column 1 is bright.
            const bool dark = !frozen || i == FFixedCols - 1;
            line(x + w, dark ? lc->GetDarkColor() : lc->GetBrightColor());
            x += w + elw;
        }
    }
    if (ToX > H.FixedBoundary) {
        int x = H.FirstCellStart;
        // Ends at the last fully visible column, so a column cut off at the right gets no extended
        // line.
        for (int i = FTopLeft.X; i <= H.LastFullVisibleCell && i < FColCount; ++i) {
            const int w = GetColWidths(i);
            line(x + w, lc->GetBrightColor());
            x += w + elw;
        }
    }
    if (FContraColCount > 0 && ToX >= H.ContraBoundary) {
        // The contra columns begin after the boundary line, hence the added line width. The first
        // of them gets the dark colour.
        int x = H.ContraBoundary + elw;
        for (int i = FColCount; i < TotalColCount(); ++i) {
            const int w = GetColWidths(i);
            line(x + w, i == FColCount ? lc->GetDarkColor() : lc->GetBrightColor());
            x += w + elw;
        }
    }
}

// ---------------------------------------------------------------- contra areas

void TCustomGridLx::PaintContraStrokes(const TRect& Area, int FirstCol, int FirstRow, bool DataOptions,
                                       const TGridLayoutLx& Layout) {
    // Does for the contra areas what PaintAreaLines does for the others, but with strokes that run
    // the full length of the area instead of one piece per cell, and without asking
    // QueryCellBorder.
    if (Area.IsEmpty()) return;
    TCanvas* c = Canvas();
    const bool vertOpt = FOptions.Contains(DataOptions ? goVertLine : goFixedVertLine);
    const bool horzOpt = FOptions.Contains(DataOptions ? goHorzLine : goFixedHorzLine);
    const TColor fill = DataOptions ? Color() : FFixedColor;
    const TColor lineColor = GridLineColors()->GetCellColor(FirstCol, FirstRow);
    const int elwH = Layout.Horz.EffectiveLineWidth, elwV = Layout.Vert.EffectiveLineWidth;
    std::vector<TPoint> vert, horz;
    if (elwH > 0) {
        int x = Area.Left;
        for (int col = FirstCol; col < TotalColCount() && x < Area.Right; ++col) {
            const int w = GetColWidths(col);
            if (w > 0) {
                // A wide pen is centred on its path, so the stroke is placed in the middle of the
                // gap. With x 10, w 50 and a line width of 3 it runs at 61 and covers 60 to 62.
                const int at = x + w + elwH / 2;
                vert.push_back(TPoint(at, Area.Top));
                vert.push_back(TPoint(at, Area.Bottom));
            }
            x += w + elwH;
        }
    }
    if (elwV > 0) {
        int y = Area.Top;
        for (int row = FirstRow; row < TotalRowCount() && y < Area.Bottom; ++row) {
            const int h = GetRowHeights(row);
            if (h > 0) {
                const int at = y + h + elwV / 2;
                horz.push_back(TPoint(Area.Left, at));
                horz.push_back(TPoint(Area.Right, at));
            }
            y += h + elwV;
        }
    }
    // Each stroke is a polyline of two points, so one array of twos serves both directions and is
    // sized for the longer list. With 4 vertical and 10 horizontal points it holds 10 / 2 + 1 = 6
    // entries.
    const std::vector<int> counts(std::max(vert.size(), horz.size()) / 2 + 1, 2);
    const TColor oldColor = c->Pen()->Color();
    const int oldWidth = c->Pen()->Width();
    c->Pen()->SetWidth(FGridLineWidth);
    auto strokes = [&](const std::vector<TPoint>& pts, bool opt) {
        if (pts.empty()) return;
        c->Pen()->SetColor(opt ? lineColor : fill);
        // The last argument is the number of points, not the number of strokes.
        DrawGridPolyPolyline(pts.data(), counts.data(), int(pts.size()));
    };
    // The direction drawn last wins at the crossings. Horizontal strokes go last when their option
    // is on; otherwise they go first in the fill colour, so that they can't cut gaps into visible
    // vertical lines.
    if (horzOpt) {
        strokes(vert, vertOpt);
        strokes(horz, horzOpt);
    } else {
        strokes(horz, horzOpt);
        strokes(vert, vertOpt);
    }
    c->Pen()->SetWidth(oldWidth);
    c->Pen()->SetColor(oldColor);
}

void TCustomGridLx::PaintContraAreas(const TGridLayoutLx& Layout) {
    TCanvas* c = Canvas();
    const TGridAxisLayoutLx &H = Layout.Horz, &V = Layout.Vert;
    TGridLineColorsLx* lc = GridLineColors();
    const TGridDrawState fixedState{gdFixed};
    const TGridDrawState dataState;
    const int firstFrozenCol = FFixedCols - FFrozenColCount;
    const int firstFrozenRow = FFixedRows - FFrozenRowCount;
    const int elwH = H.EffectiveLineWidth, elwV = V.EffectiveLineWidth;
    // Draws a single line at once and leaves the cache empty on both sides, so it can be mixed
    // freely with the other painters.
    auto segment = [&](TColor color, int x1, int y1, int x2, int y2) {
        FGridLinesCache->Clear();
        FGridLinesCache->AddLine(color, x1, y1, x2, y2);
        FGridLinesCache->Draw(this, c);
        FGridLinesCache->Clear();
    };
    const bool hOffset = FDataOffset.cx != 0;
    // Reaches down to V.OuterEnd, unlike the band of the same name in Paint, because here it has
    // to include the contra rows.
    const TRect colsBand(H.FixedBoundary, 0, H.GridBoundary, V.OuterEnd);

    if (V.ContraCellCount > 0) {
        // The boundary line occupies the first elwV pixels, so cells start below it: with
        // ContraBoundary 200 and a line width of 1, at 201.
        const int top = V.ContraBoundary + elwV;
        // Needed only when contra columns take up room on the right; it stops the contra rows at
        // the grid boundary so that the corner stays free for its own block.
        TClipScope rowsClip(c, H.ContraBoundary < H.OuterEnd, TRect(0, V.ContraBoundary, H.GridBoundary, V.OuterEnd));
        // Fixed columns over the contra rows.
        PaintContraStrokes(TRect(H.NearIndent, top, H.FrozenBoundary, V.OuterEnd), 0, FRowCount, false, Layout);
        PaintAreaCells(TRect(H.NearIndent, top, H.FrozenBoundary, V.OuterEnd), 0, FRowCount, fixedState, FFixedColor,
                       Layout);
        // Frozen columns.
        PaintContraStrokes(TRect(H.FrozenBoundary, top, H.FixedBoundary - 1, V.OuterEnd), firstFrozenCol, FRowCount,
                           false, Layout);
        if (FFrozenColCount > 0)
            segment(lc->GetRightBorderCellColor(FFixedCols - 1, FRowCount), H.FixedBoundary - 1, top,
                    H.FixedBoundary - 1, V.OuterEnd);
        if (elwV > 0)
            segment(lc->GetTopBorderCellColor(firstFrozenCol, FRowCount), 0, V.ContraBoundary, H.FixedBoundary,
                    V.ContraBoundary);
        PaintAreaCells(TRect(H.FrozenBoundary, top, H.FixedBoundary, V.OuterEnd), firstFrozenCol, FRowCount, dataState,
                       FInternalColor, Layout);
        // Scrolled columns.
        {
            // Nested in rowsClip, so the two clips intersect and drawing is confined to the
            // scrolled columns within the contra rows.
            TClipScope s(c, hOffset, colsBand);
            PaintContraStrokes(TRect(H.FirstCellStart, top, H.GridBoundary, V.OuterEnd), FTopLeft.X, FRowCount, true,
                               Layout);
            if (elwV > 0)
                segment(lc->GetTopBorderCellColor(FTopLeft.X, FRowCount), H.FirstCellStart, V.ContraBoundary,
                        H.GridBoundary, V.ContraBoundary);
            PaintAreaCells(TRect(H.FirstCellStart, top, H.GridBoundary, V.OuterEnd), FTopLeft.X, FRowCount, dataState,
                           FInternalColor, Layout);
        }
    }
    if (H.ContraCellCount > 0) {
        const int left = H.ContraBoundary + elwH;
        // The counterpart of rowsClip: contra columns end at the last normal row when contra rows
        // have room below.
        TClipScope colsClip(c, V.ContraBoundary < V.OuterEnd, TRect(H.ContraBoundary, 0, H.OuterEnd, V.GridBoundary));
        PaintContraStrokes(TRect(left, V.NearIndent, H.OuterEnd, V.FrozenBoundary), FColCount, 0, false, Layout);
        PaintAreaCells(TRect(left, V.NearIndent, H.OuterEnd, V.FrozenBoundary), FColCount, 0, fixedState, FFixedColor,
                       Layout);
        PaintContraStrokes(TRect(left, V.FrozenBoundary, H.OuterEnd, V.FixedBoundary - 1), FColCount, firstFrozenRow,
                           false, Layout);
        if (FFrozenRowCount > 0)
            segment(lc->GetLeftBorderCellColor(FColCount, FFixedRows - 1), left, V.FixedBoundary - 1, H.OuterEnd,
                    V.FixedBoundary - 1);
        if (elwH > 0)
            segment(lc->GetLeftBorderCellColor(FColCount, firstFrozenRow), H.ContraBoundary, 0, H.ContraBoundary,
                    V.FixedBoundary);
        PaintAreaCells(TRect(left, V.FrozenBoundary, H.OuterEnd, V.FixedBoundary), FColCount, firstFrozenRow, dataState,
                       FInternalColor, Layout);
        PaintContraStrokes(TRect(left, V.FirstCellStart, H.OuterEnd, V.GridBoundary), FColCount, FTopLeft.Y, true,
                           Layout);
        if (elwH > 0)
            segment(lc->GetLeftBorderCellColor(FColCount, FTopLeft.Y), H.ContraBoundary, V.FixedBoundary,
                    H.ContraBoundary, V.GridBoundary);
        PaintAreaCells(TRect(left, V.FirstCellStart, H.OuterEnd, V.GridBoundary), FColCount, FTopLeft.Y, dataState,
                       FInternalColor, Layout);
    }
    // The corner belongs to both contra kinds and lies outside the clips used above, which is why
    // it is painted after both of their blocks have closed.
    if (H.ContraCellCount > 0 && V.ContraCellCount > 0) {
        const TRect cc(H.ContraBoundary + elwH, V.ContraBoundary + elwV, H.OuterEnd, V.OuterEnd);
        PaintContraStrokes(cc, FColCount, FRowCount, true, Layout);
        if (elwH > 0)
            segment(lc->GetLeftBorderCellColor(FColCount, FRowCount), H.ContraBoundary, V.ContraBoundary,
                    H.ContraBoundary, V.OuterEnd);
        if (elwV > 0)
            segment(lc->GetTopBorderCellColor(FColCount, FRowCount), H.ContraBoundary, V.ContraBoundary, H.OuterEnd,
                    V.ContraBoundary);
        PaintAreaCells(cc, FColCount, FRowCount, dataState, FInternalColor, Layout);
    }
    // When the normal cells don't reach the contra lines, an empty strip crosses the contra
    // columns or rows. Paint has filled only the part inside its own clip, so the rest is filled
    // here.
    c->Brush()->SetColor(FInternalColor);
    if (H.ContraBoundary < H.OuterEnd && V.GridBoundary < V.DataEnd)
        c->FillRect(TRect(H.ContraBoundary, V.GridBoundary, H.OuterEnd, V.DataEnd));
    if (V.ContraBoundary < V.OuterEnd && H.GridBoundary < H.DataEnd)
        c->FillRect(TRect(H.GridBoundary, V.ContraBoundary, H.ContraBoundary, V.OuterEnd));
    // Again after the fills. A range that ends at H.OuterEnd is what makes PaintExtendedVertLines
    // reach its contra block.
    if (FOptions.Contains(goExtendVertLines) && H.ContraCellCount > 0)
        PaintExtendedVertLines(Layout, H.ContraBoundary, H.OuterEnd);
}

// ---------------------------------------------------------------- overlays of the mouse states

void TCustomGridLx::PaintOverlays(const TGridLayoutLx& Layout) {
    TCanvas* c = Canvas();
    if (!FSizingLineShown && !FRowMoveMarkShown) return;
    // The overlays stand where the mouse put them on the screen, also when a
    // descendant paints the whole grid through a mirrored canvas.
    TCanvasDeviceMapping device(c);
    const TColor oldColor = c->Pen()->Color();
    const int oldWidth = c->Pen()->Width();
    const TPenStyle oldStyle = c->Pen()->Style();
    const TPenMode oldMode = c->Pen()->Mode();
    if (FSizingLineShown) {
        int from = 0, to = 0;
        GetSizingLineBounds(Layout, from, to);
        c->Pen()->SetStyle(psDot);
        // XOR with white inverts the pixels underneath, so a second identical stroke would restore
        // them. The line must therefore be drawn exactly once for each paint.
        c->Pen()->SetMode(pmXor);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(clWhite);
        // Only row sizing gives a horizontal line; in any other state the line is vertical, with
        // from and to as its y range.
        if (FGridState == gsRowSizing) {
            c->MoveTo(from, FSizingPos);
            c->LineTo(to, FSizingPos);
        } else {
            c->MoveTo(FSizingPos, from);
            c->LineTo(FSizingPos, to);
        }
    }
    if (FRowMoveMarkShown) {
        // Style, mode and colour are set again, since either overlay can be shown without the
        // other.
        c->Pen()->SetStyle(psDot);
        c->Pen()->SetMode(pmXor);
        c->Pen()->SetWidth(5);
        c->Pen()->SetColor(clWhite);
        c->MoveTo(0, FRowMoveMarkPos);
        c->LineTo(ClientWidth(), FRowMoveMarkPos);
    }
    // All four pen properties go back to what they were, because the pen belongs to the shared
    // canvas and XOR mode would spoil whatever is drawn next.
    c->Pen()->SetStyle(oldStyle);
    c->Pen()->SetMode(oldMode);
    c->Pen()->SetWidth(oldWidth);
    c->Pen()->SetColor(oldColor);
}
