/*
 * Gives the tests a grid they can both steer and watch. They set public fields such as texts, mask
 * and flags, and the overridden hooks read these when the base grid asks, so a changed field
 * counts only from the next call of its hook. In the other direction, hooks leave counters and
 * lists behind for the tests to compare. Accessors that return a reference write straight into the
 * base's fields, past its setters, so such a write by itself recalculates and repaints nothing.
 */
#pragma once
// A concrete base grid for the tests: cells paint nothing, and the
// protected surface the descendant uses is opened up.

#include "controls/GridsLx.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

// One PaintCell call.
struct TPaintedCell {
    // PaintCell fills this with a braced list in the order of its parameters. Col and Row are both
    // int, so swapping them here would still compile.
    int Col, Row;
    TRect Rect;
    TGridDrawState State;
};

class TTestGrid : public TCustomGridLx {
public:
    explicit TTestGrid(TComponent* AOwner = nullptr) : TCustomGridLx(AOwner) {}
    ~TTestGrid() override {
        // The locale mode is set by a free function, not on the grid, so without this it would
        // stay on for the tests that follow.
        if (FLocaleSet) SetSysLocaleMiddleEast(false);
    }

    using TCustomGridLx::ApplyGridSize;
    using TCustomGridLx::ApplyScrollBarAction;
    using TCustomGridLx::CalcAxisLayout;
    using TCustomGridLx::ChangeContraCounts;
    using TCustomGridLx::ChangeLineCount;
    using TCustomGridLx::Col;
    using TCustomGridLx::ColCount;
    using TCustomGridLx::ColumnMoveTimerInterval;
    using TCustomGridLx::ColWidthsStored;
    using TCustomGridLx::ContraColCount;
    using TCustomGridLx::ContraRowCount;
    using TCustomGridLx::ExtentArraysEqual;
    using TCustomGridLx::FixedCols;
    using TCustomGridLx::FixedRows;
    using TCustomGridLx::FrozenColCount;
    using TCustomGridLx::FrozenRowCount;
    using TCustomGridLx::GridWidth;
    using TCustomGridLx::MoveCurrentCell;
    using TCustomGridLx::MoveExtentArrayEntry;
    using TCustomGridLx::Options;
    using TCustomGridLx::ReadColWidths;
    using TCustomGridLx::RecalcScrollBars;
    using TCustomGridLx::RelocateColumn;
    using TCustomGridLx::RelocateRow;
    using TCustomGridLx::ResetInplaceEditor;
    using TCustomGridLx::ResizeExtentArray;
    using TCustomGridLx::RowHeightsStored;
    using TCustomGridLx::ScrollBars;
    using TCustomGridLx::ScrollDataPixels;
    using TCustomGridLx::SelectionRect;
    using TCustomGridLx::SetCol;
    using TCustomGridLx::SetColCount;
    using TCustomGridLx::SetContraColCount;
    using TCustomGridLx::SetContraRowCount;
    using TCustomGridLx::SetExtentArrayCount;
    using TCustomGridLx::SetFixedCols;
    using TCustomGridLx::SetFixedRows;
    using TCustomGridLx::SetFrozenColCount;
    using TCustomGridLx::SetOptions;
    using TCustomGridLx::SetScrollBars;
    using TCustomGridLx::SetSelectionAnchor;
    using TCustomGridLx::SetTopLeftCell;
    using TCustomGridLx::ShiftExtentArray;
    using TCustomGridLx::StartColumnMoving;
    using TCustomGridLx::WriteColWidths;
    int& MoveTarget() { return FMovePos; }
    bool& ScrolledForward() { return FLastMoveScrolledForward; }

    TGridState GridState() const { return FGridState; }
    bool SizingLineShown() const { return FSizingLineShown; }
    int SizingPos() const { return FSizingPos; }
    int MovePos() const { return FMovePos; }
    TGridCoord InplaceCell() const { return TGridCoord(FInplaceCol, FInplaceRow); }
    bool& DefaultDrawing() { return FDefaultDrawing; }
    TGridOptions& DesignBoost() { return DesignOptionsBoost; }

    // Painting: recorded when asked; a cell may draw its own mark.
    bool RecordPaint = false;
    // Grows with each recorded call until it is cleared; Picture() clears it just before grabbing.
    std::vector<TPaintedCell> Painted;
    std::function<void(TCanvas*, int, int, const TRect&, TGridDrawState)> CellPainter;
    int PaintCalls = 0;

    // Pixel scrolling of the rows, off as in the base.
    bool VertPixels = false;
    // The flag can only switch pixel scrolling on; while it is false the base's own answer stands.
    bool IsVertPixelScroll() override { return VertPixels || TCustomGridLx::IsVertPixelScroll(); }

    // Double clicks refused by the cell hook.
    bool RefuseDoubleClicks = false;
    bool AllowsCellDoubleClick(const TGridCoord&, TMouseButton, TShiftState, const TPoint&, const TPoint&) override {
        return !RefuseDoubleClicks;
    }

    // What the cell editor asks for, and what it gives back.
    std::map<std::pair<int, int>, String> Texts;
    String Mask;
    int MaxLength = 0;
    bool FailAccept = false;
    std::vector<std::pair<TGridCoord, String>> Accepted;
    String GetCellEditText(int ACol, int ARow) override {
        auto it = Texts.find({ACol, ARow});
        // A lookup with find adds no entry for a cell that has no text; such a cell gets an empty
        // string.
        return it == Texts.end() ? String() : it->second;
    }
    String GetCellEditMask(int, int) override { return Mask; }
    bool DigitsOnly = false;
    // Without DigitsOnly every key passes; with it '7' passes and 'a' is refused.
    bool IsEditCharAccepted(WideChar Key) override { return !DigitsOnly || Key.isDigit(); }
    int GetEditorMaxLength() override { return MaxLength; }
    void AcceptCellEditText(int ACol, int ARow, const String& Value) override {
        // Recorded before the throw, so a refused text is in the list as well.
        Accepted.push_back({TGridCoord(ACol, ARow), Value});
        if (FailAccept) throw Exception("refused");
    }

    // Direct access for set-ups the public surface does not offer.
    TGridCoord& Current() { return FCurrent; }
    TGridCoord& Anchor() { return FAnchor; }
    TGridCoord& TopLeft() { return FTopLeft; }
    TSize& DataOffset() { return FDataOffset; }
    int& LineWidth() { return FGridLineWidth; }
    int& FrozenRows() { return FFrozenRowCount; }
    int& DefaultColWidthField() { return FDefaultColWidth; }
    bool& SaveCellExtents() { return FSaveCellExtents; }
    // Right-to-left through the layer's mode; the locale switch is undone
    // when the grid goes.
    void MakeRightToLeft() {
        // Set before the switch, so the destructor undoes the locale even if one of the next two
        // calls throws.
        FLocaleSet = true;
        SetSysLocaleMiddleEast(true);
        SetBiDiMode(bdRightToLeft);
    }
    bool FLocaleSet = false;
    TColor FixedLineColor() const { return FFixedLineColor; }
    bool& MovePosRightSite() { return FMovePosRightSite; }
    TSize GridDataSize() const { return FGridDataSize; }

    int OutBoundaryChanges = 0;
    int SizeChanges = 0;
    std::function<void()> OnPaintHook;

    bool HotTrackData = false;
    TGridCoord HotTrackCell() const { return FHotTrackCell; }
    TPoint HotTrackInCellPos() const { return FHotTrackInCellPos; }

    void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
        ++PaintCalls;
        if (RecordPaint) Painted.push_back({ACol, ARow, ARect, AState});
        if (CellPainter) CellPainter(Canvas(), ACol, ARow, ARect, AState);
    }
    bool IsCellHotTracked(int ACol, int ARow) override {
        // With one fixed column and row, (1, 1) can be tracked while (0, 1) and (1, 0) cannot.
        return HotTrackData && ACol >= FFixedCols && ARow >= FFixedRows;
    }
    void OutBoundaryChanged() override {
        // Counted first, then passed on, so the base still reacts to the change.
        ++OutBoundaryChanges;
        TCustomGridLx::OutBoundaryChanged();
    }
    void GridSizeChanged(int OldColCount, int OldRowCount) override { ++SizeChanges; }

protected:
    void Paint() override {
        // A hook replaces the base's painting altogether; it does not run in addition to it.
        if (OnPaintHook)
            OnPaintHook();
        else
            TCustomGridLx::Paint();
    }
};
