#pragma once
// A concrete base grid for the tests: cells paint nothing, and the
// protected surface the descendant uses is opened up.

#include "controls/GridsLx.h"

#include <functional>

class TTestGrid : public TCustomGridLx {
public:
    explicit TTestGrid(TComponent* AOwner = nullptr) : TCustomGridLx(AOwner) {}

    using TCustomGridLx::ApplyGridSize;
    using TCustomGridLx::ChangeContraCounts;
    using TCustomGridLx::ChangeLineCount;
    using TCustomGridLx::Col;
    using TCustomGridLx::ColCount;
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
    using TCustomGridLx::RelocateColumn;
    using TCustomGridLx::RelocateRow;
    using TCustomGridLx::ResizeExtentArray;
    using TCustomGridLx::RowHeightsStored;
    using TCustomGridLx::ScrollBars;
    using TCustomGridLx::SelectionRect;
    using TCustomGridLx::SetCol;
    using TCustomGridLx::SetColCount;
    using TCustomGridLx::SetContraColCount;
    using TCustomGridLx::SetContraRowCount;
    using TCustomGridLx::SetFixedCols;
    using TCustomGridLx::SetFixedRows;
    using TCustomGridLx::SetFrozenColCount;
    using TCustomGridLx::SetOptions;
    using TCustomGridLx::SetExtentArrayCount;
    using TCustomGridLx::ShiftExtentArray;
    using TCustomGridLx::WriteColWidths;

    // Direct access for set-ups the public surface does not offer.
    TGridCoord& Current() { return FCurrent; }
    TGridCoord& Anchor() { return FAnchor; }
    TGridCoord& TopLeft() { return FTopLeft; }
    TSize& DataOffset() { return FDataOffset; }
    int& LineWidth() { return FGridLineWidth; }
    int& FrozenRows() { return FFrozenRowCount; }
    int& DefaultColWidthField() { return FDefaultColWidth; }
    bool& SaveCellExtents() { return FSaveCellExtents; }
    bool& RightToLeft() { return FRightToLeft; }
    TColor FixedLineColor() const { return FFixedLineColor; }
    bool& MovePosRightSite() { return FMovePosRightSite; }
    TSize GridDataSize() const { return FGridDataSize; }

    int OutBoundaryChanges = 0;
    int SizeChanges = 0;
    std::function<void()> OnPaintHook;

    bool HotTrackData = false;
    TGridCoord HotTrackCell() const { return FHotTrackCell; }
    TPoint HotTrackInCellPos() const { return FHotTrackInCellPos; }

    void PaintCell(int, int, const TRect&, TGridDrawState) override {}
    bool IsCellHotTracked(int ACol, int ARow) override {
        return HotTrackData && ACol >= FFixedCols && ARow >= FFixedRows;
    }
    void OutBoundaryChanged() override {
        ++OutBoundaryChanges;
        TCustomGridLx::OutBoundaryChanged();
    }
    void GridSizeChanged(int OldColCount, int OldRowCount) override { ++SizeChanges; }

protected:
    void Paint() override {
        if (OnPaintHook) OnPaintHook();
    }
};
