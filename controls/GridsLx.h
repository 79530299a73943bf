#pragma once
// The library's base grid: a window showing a matrix of cells that knows
// nothing of data. Each axis has fixed lines at the start (the last of them
// possibly frozen), scrolled data lines and "contra" lines kept at the far
// edge; out-boundary strips may surround the cells. Everything a cell shows
// or accepts is asked from virtual operations a descendant overrides.
//
// Topics: GridsLx.cpp (creation, properties, the virtual contract),
// GridsLxColors.cpp (line colours, out-boundary strips, line batching),
// GridsLxLayout.cpp (axis layout, hit testing, cell rectangles,
// invalidation), GridsLxCounts.cpp (counts, extents, tab stops, moving
// lines), GridsLxPaint.cpp (painting), GridsLxNavigate.cpp (current cell,
// selection, scrolling, scroll bars, keys, wheel, cell clicks),
// GridsLxMouse.cpp (selecting, sizing and moving with the mouse),
// GridsLxInplace.cpp (the cell editor and the grid's side of editing).

#include "platform/ui/Controls.h"
#include "platform/ui/Mask.h"

#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TCustomGridLx;
class TInplaceEdit;

COMPARISON_DECLARE_EXCEPTION(EInvalidGridOperationLx, Exception)

// The one raising routine of every grid index and count error.
[[noreturn]] void InvalidGridOperationLx(const String& Message);

// For as long as it lives, what is drawn on the canvas is placed on the
// device as given, whatever mapping (a right-to-left mirror) the canvas had;
// the mapping comes back when it goes.
class TCanvasDeviceMapping {
public:
    explicit TCanvasDeviceMapping(TCanvas* C);
    ~TCanvasDeviceMapping();
    TCanvasDeviceMapping(const TCanvasDeviceMapping&) = delete;
    TCanvasDeviceMapping& operator=(const TCanvasDeviceMapping&) = delete;

private:
    TCanvas* FCanvas;
    int FSaved = 0;
};

// Texts of the grid errors.
extern const char* const SGridIndexOutOfRangeLx;
extern const char* const STooManyDeletedLx;
extern const char* const SGridTooLargeLx;
extern const char* const SFixedColTooBigLx;
extern const char* const SFixedRowTooBigLx;
extern const char* const SContraColNegativeLx;
extern const char* const SContraRowNegativeLx;

struct TGridCoord {
    int X = 0;  // column; -1 means none
    int Y = 0;  // row; -1 means none
    constexpr TGridCoord() = default;
    constexpr TGridCoord(int x, int y) : X(x), Y(y) {}
    bool operator==(const TGridCoord& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const TGridCoord& o) const { return !(*this == o); }
};

// A rectangle of cell indices, all four inclusive.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr TGridRect() = default;
    constexpr TGridRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    bool operator==(const TGridRect& o) const {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }
    bool operator!=(const TGridRect& o) const { return !(*this == o); }
};

// Element 0 holds the number of entries N, elements 1..N the values of
// lines 0..N-1; an empty array means no line has an individual value.
using TIntegerArray = std::vector<int>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed, gdHotTrack, gdCurrent };
using TGridDrawState = TSet<TGridDrawStateItem, 8>;

enum TGridCellBorderTypeLx { cbtTopLx, cbtLeftLx, cbtBottomLx, cbtRightLx };

enum TGridOption {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
    goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
    goAlwaysShowEditor, goThumbTracking, goExtendVertLines
};
using TGridOptions = TSet<TGridOption, 16>;

// Directions of the timed scrolling while selecting.
enum TGridScrollDirectionLx { sdLeftLx, sdRightLx, sdUpLx, sdDownLx };
using TGridScrollDirectionsLx = TSet<TGridScrollDirectionLx, 8>;

using TGridLxCellMouseEvent = std::function<void(TCustomGridLx* Grid, TGridCoord Cell, TMouseButton Button,
                                                 TShiftState Shift, int X, int Y)>;

// ---------------------------------------------------------------- axis layout

// The pixel layout of one axis (columns along the width, rows along the
// height), computed fresh whenever needed.
struct TGridAxisLayoutLx {
    int EffectiveLineWidth = 0;
    int FixedBoundary = 0;
    int GridBoundary = 0;
    int DataEnd = 0;
    int LastFullVisibleCell = 0;
    int FullVisBoundary = 0;
    int FixedCellCount = 0;
    int FirstGridCell = 0;
    int GridCellCount = 0;
    int FrozenBoundary = 0;
    int FrozenCellCount = 0;
    int ContraCellCount = 0;
    int ContraBoundary = 0;
    int OuterEnd = 0;
    int Extent = 0;
    int GridExtent = 0;
    int TotalCellCount = 0;
    int DataOffset = 0;
    int FirstCellStart = 0;
    int NearIndent = 0;
    int FarIndent = 0;
    // The extent function: the grid's column widths or row heights.
    const TCustomGridLx* Grid = nullptr;
    int (TCustomGridLx::*ExtentFunc)(int Index) const = nullptr;
    int GetExtent(int Index) const { return (Grid->*ExtentFunc)(Index); }
};

struct TGridLayoutLx {
    TGridAxisLayoutLx Horz;
    TGridAxisLayoutLx Vert;
};

// ---------------------------------------------------------------- line colours

class TGridLineColorsLx : public TPersistent {
public:
    explicit TGridLineColorsLx(TCustomGridLx* AGrid);
    TCustomGridLx* Grid() const { return FGrid; }

    // The stored values; clDefault means "take the default".
    TColor DarkColor() const { return FDarkColor; }
    void SetDarkColor(TColor v) { FDarkColor = v; }
    TColor BrightColor() const { return FBrightColor; }
    void SetBrightColor(TColor v) { FBrightColor = v; }
    TColor FixedVertColor() const { return FFixedVertColor; }
    void SetFixedVertColor(TColor v) { FFixedVertColor = v; }
    TColor FixedHorzColor() const { return FFixedHorzColor; }
    void SetFixedHorzColor(TColor v) { FFixedHorzColor = v; }
    TColor DataVertColor() const { return FDataVertColor; }
    void SetDataVertColor(TColor v) { FDataVertColor = v; }
    TColor DataHorzColor() const { return FDataHorzColor; }
    void SetDataHorzColor(TColor v) { FDataHorzColor = v; }
    TColor VertAreaFrozenBorderColor() const { return FVertAreaFrozenBorderColor; }
    void SetVertAreaFrozenBorderColor(TColor v) { FVertAreaFrozenBorderColor = v; }
    TColor HorzAreaFrozenBorderColor() const { return FHorzAreaFrozenBorderColor; }
    void SetHorzAreaFrozenBorderColor(TColor v) { FHorzAreaFrozenBorderColor = v; }
    TColor VertAreaFrozenVertColor() const { return FVertAreaFrozenVertColor; }
    void SetVertAreaFrozenVertColor(TColor v) { FVertAreaFrozenVertColor = v; }
    TColor VertAreaFrozenHorzColor() const { return FVertAreaFrozenHorzColor; }
    void SetVertAreaFrozenHorzColor(TColor v) { FVertAreaFrozenHorzColor = v; }
    TColor HorzAreaFrozenVertColor() const { return FHorzAreaFrozenVertColor; }
    void SetHorzAreaFrozenVertColor(TColor v) { FHorzAreaFrozenVertColor = v; }
    TColor HorzAreaFrozenHorzColor() const { return FHorzAreaFrozenHorzColor; }
    void SetHorzAreaFrozenHorzColor(TColor v) { FHorzAreaFrozenHorzColor = v; }
    TColor VertAreaContraBorderColor() const { return FVertAreaContraBorderColor; }
    void SetVertAreaContraBorderColor(TColor v) { FVertAreaContraBorderColor = v; }
    TColor HorzAreaContraBorderColor() const { return FHorzAreaContraBorderColor; }
    void SetHorzAreaContraBorderColor(TColor v) { FHorzAreaContraBorderColor = v; }
    TColor VertAreaContraVertColor() const { return FVertAreaContraVertColor; }
    void SetVertAreaContraVertColor(TColor v) { FVertAreaContraVertColor = v; }
    TColor VertAreaContraHorzColor() const { return FVertAreaContraHorzColor; }
    void SetVertAreaContraHorzColor(TColor v) { FVertAreaContraHorzColor = v; }
    TColor HorzAreaContraVertColor() const { return FHorzAreaContraVertColor; }
    void SetHorzAreaContraVertColor(TColor v) { FHorzAreaContraVertColor = v; }
    TColor HorzAreaContraHorzColor() const { return FHorzAreaContraHorzColor; }
    void SetHorzAreaContraHorzColor(TColor v) { FHorzAreaContraHorzColor = v; }

    // The colours in use, defaults resolved.
    virtual TColor GetDarkColor();
    virtual TColor GetBrightColor();
    virtual TColor GetCellColor(int ACol, int ARow);
    virtual TColor GetLeftBorderCellColor(int ACol, int ARow);
    virtual TColor GetTopBorderCellColor(int ACol, int ARow);
    virtual TColor GetRightBorderCellColor(int ACol, int ARow);
    virtual TColor GetDownBorderCellColor(int ACol, int ARow);
    virtual TColor GetFixedVertColor();
    virtual TColor GetFixedHorzColor();
    virtual TColor GetVertAreaFrozenVertColor();
    virtual TColor GetVertAreaFrozenHorzColor();
    virtual TColor GetHorzAreaFrozenVertColor();
    virtual TColor GetHorzAreaFrozenHorzColor();
    virtual TColor GetVertAreaFrozenBorderColor();
    virtual TColor GetHorzAreaFrozenBorderColor();
    virtual TColor GetDataVertColor();
    virtual TColor GetDataHorzColor();
    virtual TColor GetVertAreaContraVertColor();
    virtual TColor GetVertAreaContraHorzColor();
    virtual TColor GetHorzAreaContraVertColor();
    virtual TColor GetHorzAreaContraHorzColor();
    virtual TColor GetVertAreaContraBorderColor();
    virtual TColor GetHorzAreaContraBorderColor();

protected:
    TColor Dark(TColor v) { return v == clDefault ? GetDarkColor() : v; }
    TColor Bright(TColor v) { return v == clDefault ? GetBrightColor() : v; }

    TCustomGridLx* FGrid;
    TColor FDarkColor = clDefault;
    TColor FBrightColor = clDefault;
    TColor FFixedVertColor = clDefault;
    TColor FFixedHorzColor = clDefault;
    TColor FDataVertColor = clDefault;
    TColor FDataHorzColor = clDefault;
    TColor FVertAreaFrozenBorderColor = clDefault;
    TColor FHorzAreaFrozenBorderColor = clDefault;
    TColor FVertAreaFrozenVertColor = clDefault;
    TColor FVertAreaFrozenHorzColor = clDefault;
    TColor FHorzAreaFrozenVertColor = clDefault;
    TColor FHorzAreaFrozenHorzColor = clDefault;
    TColor FVertAreaContraBorderColor = clDefault;
    TColor FHorzAreaContraBorderColor = clDefault;
    TColor FVertAreaContraVertColor = clDefault;
    TColor FVertAreaContraHorzColor = clDefault;
    TColor FHorzAreaContraVertColor = clDefault;
    TColor FHorzAreaContraHorzColor = clDefault;
};

// ---------------------------------------------------------------- out-boundary strips

enum TCornerDrawPriorityLx { crpHorizontalDataPriorityLx, crpVerticalDataPriorityLx };

class TGridOutBoundaryDataLx : public TPersistent {
public:
    explicit TGridOutBoundaryDataLx(TCustomGridLx* AGrid);

    int LeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(int v);
    int TopIndent() const { return FTopIndent; }
    void SetTopIndent(int v);
    int RightIndent() const { return FRightIndent; }
    void SetRightIndent(int v);
    int BottomIndent() const { return FBottomIndent; }
    void SetBottomIndent(int v);
    TCornerDrawPriorityLx LeftTopDrawPriority() const { return FLeftTopDrawPriority; }
    void SetLeftTopDrawPriority(TCornerDrawPriorityLx v);
    TCornerDrawPriorityLx RightTopDrawPriority() const { return FRightTopDrawPriority; }
    void SetRightTopDrawPriority(TCornerDrawPriorityLx v);
    TCornerDrawPriorityLx LeftBottomDrawPriority() const { return FLeftBottomDrawPriority; }
    void SetLeftBottomDrawPriority(TCornerDrawPriorityLx v);
    TCornerDrawPriorityLx RightBottomDrawPriority() const { return FRightBottomDrawPriority; }
    void SetRightBottomDrawPriority(TCornerDrawPriorityLx v);

    // The client rectangle of one strip; False (ARect untouched) when the
    // strip has no width.
    bool GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeLx OutBoundaryType) const;
    void InvalidateOutBoundary(TGridCellBorderTypeLx OutBoundaryType);

protected:
    void Changed();

    int FLeftIndent = 0, FTopIndent = 0, FRightIndent = 0, FBottomIndent = 0;
    TCornerDrawPriorityLx FLeftTopDrawPriority = crpHorizontalDataPriorityLx;
    TCornerDrawPriorityLx FRightTopDrawPriority = crpHorizontalDataPriorityLx;
    TCornerDrawPriorityLx FLeftBottomDrawPriority = crpHorizontalDataPriorityLx;
    TCornerDrawPriorityLx FRightBottomDrawPriority = crpHorizontalDataPriorityLx;
    TCustomGridLx* FGrid;
};

// ---------------------------------------------------------------- line batching

class TGridLinesLx : public TObject {
public:
    TColor Color = clBlack;
    // Consecutive pairs are the two ends of one segment.
    std::vector<TPoint> Points;
};

// The line segments of one paint pass, grouped by colour in the order the
// colours first appeared, each group drawn with one pen change and one
// poly-polyline call.
class TGridLinesCacheLx : public TObject {
public:
    ~TGridLinesCacheLx() override;
    int Count() const { return static_cast<int>(FItems.size()); }
    TGridLinesLx* Get(int Index) const;  // EListError outside the list
    TGridLinesLx* GetGridLines(TColor Color);
    TGridLinesLx* AddLine(TColor Color, int X1, int Y1, int X2, int Y2);
    void Draw(TCustomGridLx* Grid, TCanvas* Canvas);
    void Clear();

private:
    std::vector<std::unique_ptr<TGridLinesLx>> FItems;
};

// ---------------------------------------------------------------- the cell editor

// A borderless edit laid over the current cell. It never talks to data: it
// asks its grid for the mask, text and length limit of the cell and whether
// a character or a change is allowed, and hands its text back to the grid.
class TInplaceEdit : public TCustomMaskEdit {
public:
    explicit TInplaceEdit(TComponent* AOwner);
    void AttachToGrid(TCustomGridLx* AGrid) { FGrid = AGrid; }
    TCustomGridLx* Grid() const { return FGrid; }

    // Caret to the end, nothing selected.
    void Deselect();
    void Hide();
    // Is the window rectangle, in grid client coordinates, equal to Rect?
    bool PosEqual(const TRect& Rect);
    void PlaceAt(const TRect& Rect, bool Redraw);
    void UpdateLoc(const TRect& Loc) { PlaceAt(Loc, false); }
    void Move(const TRect& Loc) { PlaceAt(Loc, true); }
    bool Visible();
    void SetFocus() override;
    void Invalidate() override;

    // Message time of the last press on the grid; the grid sets it.
    Cardinal FClickTime = 0;

protected:
    friend class TCustomGridLx;
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    virtual void HandleWindowMessage(TMessage& Message);
    bool EditCanModify() override { return IsTextChangeAllowed(); }
    virtual bool IsTextChangeAllowed();
    virtual void RefreshTextMargins();
    virtual void LoadCellContents();
    void KeyDown(Word& Key, TShiftState Shift) override;
    virtual void CharKeyPress(WideChar& Key);
    void KeyUp(Word& Key, TShiftState Shift) override;
    virtual void MouseDoubleClick();
    virtual bool WheelScroll(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual void HandleWmGetDlgCode(TMessage& Message);
    virtual void HandleWmPaste(TMessage& Message);
    virtual void HandleWmCut(TMessage& Message);
    virtual void HandleWmClear(TMessage& Message);
    virtual void HandleCmShowingChanged(TMessage& Message);
    // The layer's slots, each handing over to the handler above.
    void KeyPress(WideChar& Key) override { CharKeyPress(Key); }
    void DblClick() override { MouseDoubleClick(); }
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override {
        return WheelScroll(Shift, WheelDelta, MousePos);
    }
    void WMGetDlgCode(TMessage& Message) override { HandleWmGetDlgCode(Message); }
    void WMPaste(TMessage& Message) override { HandleWmPaste(Message); }
    void WMCut(TMessage& Message) override { HandleWmCut(Message); }
    void WMClear(TMessage& Message) override { HandleWmClear(Message); }
    void CMShowingChanged(TMessage& Message) override { HandleCmShowingChanged(Message); }

    TCustomGridLx* FGrid = nullptr;

private:
    bool CaretAtLeftSide();
    bool CaretAtRightSide();
    void SendToGrid(Word& Key, TShiftState Shift);
};

// ---------------------------------------------------------------- the grid

class TCustomGridLx : public TCustomControl {
public:
    explicit TCustomGridLx(TComponent* AOwner);
    ~TCustomGridLx() override;
    // Streams "ColWidths" and "RowHeights" (lists of ColCount and RowCount
    // integers) when individual extents are kept and exist.
    void DefineProperties(TFiler* Filer) override;

    // --- published and public properties
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor v);
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool v);
    // Made through NewGridLineColors on first use.
    TGridLineColorsLx* GridLineColors();
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
    TGridOutBoundaryDataLx* OutBoundaryData() const { return FOutBoundaryData; }
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int v);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int v);
    int Row() const { return FCurrent.Y; }
    void SetRow(int v);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int v);
    int VisibleColCount();
    int VisibleRowCount();
    int GridHeight();
    int TopRowOffset() const { return FDataOffset.cy; }
    int LeftColOffset() const { return FDataOffset.cx; }

    TGridLxCellMouseEvent OnCellMouseClick;

    // --- the cell under a client point; both -1 when either axis misses
    TGridCoord MouseCoord(int X, int Y);

    // --- layout (computed fresh each time)
    void CalcAxisLayout(TGridLayoutLx& Layout);
    void CalcAxisLayoutFor(TGridLayoutLx& Layout, int AWidth, int AHeight);
    TGridCoord PointToCell(int X, int Y, const TGridLayoutLx& Layout);
    TRect CellRangeToClientRect(const TGridRect& Range, bool IncludeLines);
    TRect CellRangeRect(int ALeft, int ATop, int ARight, int ABottom);
    TRect CellBoundsRect(int ACol, int ARow);
    TGridCoord CalcMaxTopLeft(const TGridCoord& Cell, const TGridLayoutLx& Layout);
    TSize CalcMaxTopLeftOffset(const TGridCoord& Cell, const TGridLayoutLx& Layout);

    // --- extents and tab stops
    int GetColWidths(int Index) const;
    void SetColWidths(int Index, int Value);
    int GetRowHeights(int Index) const;
    void SetRowHeights(int Index, int Value);
    bool GetTabStops(int Index) const;
    void SetTabStops(int Index, bool Value);
    int TotalColCount() const { return FColCount + FContraColCount; }
    int TotalRowCount() const { return FRowCount + FContraRowCount; }
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int v);
    int GridLineWidth() const { return FGridLineWidth; }
    // The stored lists (empty while no line has its own value).
    const TIntegerArray& ColWidthsList() const { return FColWidths; }
    const TIntegerArray& RowHeightsList() const { return FRowHeights; }
    const TIntegerArray& TabStopsList() const { return FTabStops; }

    // --- painting lock
    void LockPainting() { ++FLockPaint; }
    void UnlockPainting() { if (FLockPaint > 0) --FLockPaint; }
    bool IsPaintingLocked() const { return FLockPaint > 0; }
    // In the normal state, is the point on an edge that sizes a line?
    bool IsSizingPoint(int X, int Y);

    // The lighter look with bright lines is never active in this system.
    bool IsAlternateDrawStyle() const { return false; }
    bool HasInputFocus();

    // Drawing helpers of the painters: lines on the grid canvas (mirrored
    // with it in a right-to-left grid).
    void DrawGridPolyline(const TPoint* Points, int Count);
    void DrawGridPolyPolyline(const TPoint* Points, const int* Counts, int PointCount);

    // Right-to-left display follows the control's BiDiMode (the layer's
    // rule: a right-to-left locale and bdRightToLeft).

    // --- invalidation
    void InvalidateCellRange(const TGridRect& Range);
    void InvalidateCellAt(int ACol, int ARow);
    void InvalidateColumnAt(int ACol);
    void InvalidateRowAt(int ARow);
    void InvalidateWholeGrid();
    void InvalidateSelectionChange(const TGridRect& OldSelection);

    // --- the count changes
    void ApplyGridSize(int NewColCount, int NewRowCount);

    // --- the virtual contract, in slot order
    virtual void HideMoveIndicator();
    virtual bool CanBeginColumnDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool CanBeginRowDrag(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool IsEditCharAccepted(WideChar Key);
    virtual bool IsEditModifyAllowed();
    virtual bool IsEditorShowAllowed();
    virtual bool IsGridKeyAccepted(Word Key, TShiftState Shift);
    virtual TRect CellDisplayRect(int ACol, int ARow);
    virtual bool IsCellClickMessage(const TWMMouse& Message);
    virtual bool CanDragColumnTo(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool AllowsCellDoubleClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                       const TPoint& MousePt, const TPoint& CellPt);
    virtual bool CanDragRowTo(int& Origin, int& Destination, const TPoint& MousePt);
    virtual TInplaceEdit* NewInplaceEditor();
    virtual TGridLineColorsLx* NewGridLineColors();
    virtual bool ConfirmColumnDrop(int& Origin, int& Destination, const TPoint& MousePt);
    virtual bool ConfirmRowDrop(int& Origin, int& Destination, const TPoint& MousePt);
    virtual int GetEditorMaxLength();
    virtual String GetCellEditMask(int ACol, int ARow);
    virtual int ReservedEditorQuery();
    virtual String GetCellEditText(int ACol, int ARow);
    virtual int HorzScrollLineStep();
    virtual int VertScrollLineStep();
    virtual bool IsHorzPixelScroll();
    virtual bool IsVertPixelScroll();
    virtual bool IsCellHotTracked(int ACol, int ARow);
    virtual bool IsCellSelectable(int ACol, int ARow);
    virtual bool AllowsDoubleClickMessage(TWMMouse& Message);
    virtual void ChangeLineCount(int Index, int Amount, bool IsRows);
    virtual void DetectSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                   const TGridLayoutLx& Layout);
    virtual void CancelGridState();
    virtual void DispatchCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                                        int Y);
    virtual void QueryCellBorder(int ACol, int ARow, TGridCellBorderTypeLx BorderType, bool& IsDraw,
                                 TColor& BorderColor, bool& IsExtent);
    virtual void ColumnRelocated(int FromIndex, int ToIndex);
    virtual void ColWidthsUpdated();
    virtual void GetSizingLineBounds(const TGridLayoutLx& Layout, int& StartPos, int& EndPos);
    virtual void DeleteColumnAt(int ACol);
    virtual void DeleteRowAt(int ARow);
    virtual void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) = 0;
    virtual void PaintOutBoundary();
    virtual void PaintTopOutBoundary(const TRect& ARect);
    virtual void PaintLeftOutBoundary(const TRect& ARect);
    virtual void PaintBottomOutBoundary(const TRect& ARect);
    virtual void PaintRightOutBoundary(const TRect& ARect);
    virtual void XorSizingLine(const TGridLayoutLx& Layout);
    // Where the dragged sizing line stands for the pointer at (X, Y), in
    // client coordinates as shown.
    int SizingLineAt(int X, int Y) const;
    virtual void AfterFlatChanged();
    virtual void ActivateCell(int ACol, int ARow, bool MoveAnchor);
    virtual void LeaveEditorMode();
    virtual void OutBoundaryChanged();
    virtual void RowHeightsUpdated();
    virtual void RowRelocated(int FromIndex, int ToIndex);
    virtual void ScrollDataArea(int DX, int DY, const TGridLayoutLx& Layout);
    virtual void ScrollDataBy(int DX, int DY);
    virtual void ChangeContraCounts(int AColCount, int ARowCount);
    virtual void AcceptCellEditText(int ACol, int ARow, const String& Value);
    virtual void EnterEditorMode();
    virtual void GridSizeChanged(int OldColCount, int OldRowCount);
    virtual void AutoScrollSelection(TGridScrollDirectionsLx Directions);
    virtual void AfterTopLeftChanged();
    virtual void UpdateFixedLineColor();
    virtual void SyncInplaceEditor();
    virtual void StoreEditorText();
    virtual void UpdateHotTrackCell(int X, int Y);
    virtual void DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                                       int Y);

protected:
    // --- properties the descendant uses
    int Col() const { return FCurrent.X; }
    void SetCol(int v);
    int ColCount() const { return FColCount; }
    void SetColCount(int v);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int v);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int v);
    int FrozenColCount() const { return FFrozenColCount; }
    void SetFrozenColCount(int v);
    int FrozenRowCount() const { return FFrozenRowCount; }
    int ContraColCount() const { return FContraColCount; }
    void SetContraColCount(int v);
    int ContraRowCount() const { return FContraRowCount; }
    void SetContraRowCount(int v);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions v);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle v);
    int GridWidth();
    TGridRect SelectionRect() const;

    void SetCurrentCell(int ACol, int ARow, bool MoveAnchor, bool ScrollHorz, bool ScrollVert);
    void NotifyDesignerModified();

    // --- painting
    void Paint() override;
    void RefreshFillColors();
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;

    // --- keys, wheel, scroll bars and the window's messages
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void ApplyScrollBarAction(int ScrollBar, int ScrollCode, int Pos, bool UseRightToLeft);
    void ScrollDataPixels(int DX, int DY);
    void UpdateScrollBarPositions();
    void WMHScroll(TWMScroll& Message) override;
    void WMVScroll(TWMScroll& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMLButtonDown(TWMMouse& Message) override;
    void WMRButtonDown(TWMMouse& Message) override;
    void WMMButtonDown(TWMMouse& Message) override;
    void WMLButtonUp(TWMMouse& Message) override;
    void WMRButtonUp(TWMMouse& Message) override;
    void WMMButtonUp(TWMMouse& Message) override;
    void WMLButtonDblClk(TWMMouse& Message) override;
    void WMRButtonDblClk(TWMMouse& Message) override;
    void WMMButtonDblClk(TWMMouse& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void WMTimer(TWMTimer& Message) override;
    void WMSetCursor(TWMSetCursor& Message) override;
    void WMCancelMode(TMessage& Message) override;
    void CMCancelMode(TCMCancelMode& Message) override;
    void WMChar(TWMKey& Message) override;
    void WMCommand(TWMCommand& Message) override;
    void WMSetFocus(TWMSetFocus& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void DoExit() override;
    void CMFontChanged(TMessage& Message) override;
    void CMWantSpecialKey(TWMKey& Message) override;

    // --- mouse states
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseButtonDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void MousePointerMove(TShiftState Shift, int X, int Y);
    void MouseButtonUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawMoveIndicator(const TGridLayoutLx& Layout);
    void StartColumnMoving(int Index, int X, int Y, const TGridLayoutLx& Layout);
    void TrackMoveTarget(int Pos, int Target, const TPoint& MousePt, bool IsRows, TGridLayoutLx& Layout);
    int ColumnMoveTimerInterval(const TPoint& ScreenPt, const TGridLayoutLx& Layout);

    // --- current cell, selection and scrolling
    void MoveCurrentCell(int ACol, int ARow, bool MoveAnchor, bool ScrollHorz, bool ScrollVert);
    void SetSelectionAnchor(const TGridCoord& Cell, bool Show);
    void ScrollCellIntoView(const TGridCoord& Cell, bool ScrollHorz, bool ScrollVert);
    void SetTopLeftCell(int ALeft, int ATop);
    void ApplyTopLeftChange(const TGridCoord& OldTopLeft, const TSize& OldDataOffset);
    void RecalcHorzDataExtent();
    void RecalcVertDataExtent();
    void ApplyColWidthDelta(int Index, int OldWidth, int NewWidth);
    void ApplyRowHeightDelta(int Index, int OldHeight, int NewHeight);
    void RecalcScrollBars();
    void ResetToFirstDataCell();

    // --- moving lines with what belongs to them
    void RelocateColumn(int FromIndex, int ToIndex);
    void RelocateRow(int FromIndex, int ToIndex);

    // --- the cell editor
    bool EnsureInplaceEditor();
    void HideInplaceEditor();
    void EnterEditorModeWithChar(WideChar Ch);
    void ResetInplaceEditor();

    // --- extent lists
    static void ResizeExtentArray(TIntegerArray& List, int Index, int Amount, int Default);
    static void SetExtentArrayCount(TIntegerArray& List, int NewCount, int Default);
    // Inserts Amount entries of Default at Index (Amount > 0) or removes
    // -Amount entries from Index on; the entries after them keep their values.
    static void ShiftExtentArray(TIntegerArray& List, int Index, int Amount, int Default);
    static void MoveExtentArrayEntry(TIntegerArray& List, int FromIndex, int ToIndex);
    static bool ExtentArraysEqual(const TIntegerArray& A, const TIntegerArray& B);

    // Storing individual widths and heights: a list of ColCount (RowCount)
    // integers, written only when individual values exist, or, against an
    // ancestor, when the lists differ.
    bool ColWidthsStored(const TCustomGridLx* Ancestor) const;
    bool RowHeightsStored(const TCustomGridLx* Ancestor) const;
    std::vector<int> WriteColWidths() const;
    std::vector<int> WriteRowHeights() const;
    void ReadColWidths(const std::vector<int>& Values);
    void ReadRowHeights(const std::vector<int>& Values);

    // --- the fields, in declaration order
    TGridCoord FAnchor{1, 1};
    TBorderStyle FBorderStyle = bsSingle;
    bool FCanEditModify = true;
    int FColCount = 5;
    int FColOffset = 0;
    TIntegerArray FColWidths;
    int FContraColCount = 0;
    int FContraRowCount = 0;
    TGridCoord FCurrent{1, 1};
    int FDefaultColWidth = 64;
    bool FDefaultDrawing = true;
    int FDefaultRowHeight = 24;
    bool FEditorMode = false;
    TColor FFixedColor = clBtnFace;
    int FFixedCols = 1;
    int FFixedRows = 1;
    bool FFlat = false;
    int FFrozenColCount = 0;
    int FFrozenRowCount = 0;
    TGridLineColorsLx* FGridLineColors = nullptr;
    int FGridLineWidth = 1;
    TPoint FHitTest;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    TInplaceEdit* FInplaceEdit = nullptr;
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    int FRowCount = 5;
    TIntegerArray FRowHeights;
    TScrollStyle FScrollBars = ssBoth;
    TIntegerArray FTabStops;
    TGridCoord FTopLeft{1, 1};
    TGridOutBoundaryDataLx* FOutBoundaryData = nullptr;
    TGridOptions DesignOptionsBoost{goRowSizing, goColSizing, goColMoving};
    TSize FDataOffset;
    TSize FDataPageSize;
    TSize FGridDataSize;
    TPoint FSmoothPos;
    TColor FFixedLineColor = clBlack;
    TGridState FGridState = gsNormal;
    int FLockPaint = 0;
    TGridCoord FMouseDownCell{-1, -1};
    bool FSaveCellExtents = true;
    bool VirtualView = false;
    int FSizingIndex = 0, FSizingPos = 0, FSizingOfs = 0;
    TGridCoord FHotTrackCell{-1, -1};
    TPoint FHotTrackInCellPos{-1, -1};
    TGridLinesCacheLx* FGridLinesCache = nullptr;
    int FMoveIndex = 0, FMovePos = 0;
    bool FMovePosRightSite = false;
    TColor FInternalColor = clWindow;
    TColor FInternalFixedColor = clBtnFace;
    // The sizing line and the row-move mark are overlays: the window cannot
    // be drawn on outside its paint, so they are painted last while shown.
    bool FSizingLineShown = false;
    bool FRowMoveMarkShown = false;
    int FRowMoveMarkPos = 0;
    bool FMoveArrowShown = false;
    bool FLastMoveScrolledForward = false;
    // The scroll bars wait for the grid to show.
    bool FScrollBarsPending = false;
    // The split cursor over a sizing edge stands in for the control's own.
    bool FSplitCursorOn = false;
    TCursor FCursorBeforeSplit = crDefault;

private:
    friend class TGridLineColorsLx;
    friend class TInplaceEdit;
    void CalcAxis(TGridAxisLayoutLx& A, bool IsRows, int AExtent);
    bool AxisRange(const TGridAxisLayoutLx& A, int First, int Last, bool IncludeLines, int& Start, int& End);
    int LineStart(const TGridAxisLayoutLx& A, int Line);
    void ClampCurrentAfterSizeChange();
    // Painting helpers (GridsLxPaint.cpp).
    void PaintAreaLines(const TRect& Area, int FirstCol, int FirstRow, bool DataOptions, const TGridLayoutLx& Layout);
    void PaintAreaCells(const TRect& Area, int FirstCol, int FirstRow, TGridDrawState BaseState, TColor Fill,
                        const TGridLayoutLx& Layout);
    void PaintCellFrame3D(const TRect& ARect, TColor Fill);
    void PaintExtendedVertLines(const TGridLayoutLx& Layout, int FromX, int ToX);
    void PaintContraAreas(const TGridLayoutLx& Layout);
    void PaintContraStrokes(const TRect& Area, int FirstCol, int FirstRow, bool DataOptions, const TGridLayoutLx& Layout);
    void PaintOverlays(const TGridLayoutLx& Layout);
    void FireCellClick(TWMMouse& Message, TMouseButton Button, bool Double);
    void NoteMouseDownCell(TWMMouse& Message);
    int SizingExtentAtRelease(const TGridAxisLayoutLx& A);
    bool DetectAxisEdge(const TGridAxisLayoutLx& A, int P, int& Index, int& EdgePos);
    void SetBarInfo(int Bar, int Min, int Max, int Page, int Pos, UINT Mask);
};
