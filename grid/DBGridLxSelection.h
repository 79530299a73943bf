#pragma once
// The grid's selection: records (a bookmark list), a rectangle of cells
// between two corner cells, whole columns, or everything. Rows are data-set
// bookmarks, never grid rows, so a selection survives scrolling.

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLx.h"

// ---------------------------------------------------------------- selection

// A data cell independent of scrolling: a column index and a record.
struct TDBCell {
    int Col = -1;
    TBookmark Row;
};

// The grid's list of selected records.
class TBookmarkListLx : public TBMListLx {
public:
    explicit TBookmarkListLx(TCustomDBGridLx* AGrid) : FGrid(AGrid) {}
    TDataSet* DataSet() const override;
    void RepaintOwner() override;
    void SetCurrentRowSelected(bool Value) override;
    void BookmarkItemChanged(const TBookmark& Item) override;
    void SelectionStateChanged() override;
    TGridRect SelectionToGridRect();
private:
    TCustomDBGridLx* FGrid;
};

class TDBGridLxSelectionCols : public TColumnsLxList {
public:
    explicit TDBGridLxSelectionCols(TCustomDBGridLx* AGrid) : FGrid(AGrid) {}
    void Clear();
    void AddColumnInOrder(TColumnLx* ACol);
    void Select(TColumnLx* ACol, bool AddSel);
    void InvertSelect(TColumnLx* ACol);
    void SelectShift(TColumnLx* ACol);
    void Refresh();
    // A column being freed leaves the list, the anchor and the shift range.
    void ColumnDestroying(TColumnLx* ACol);
    TGridRect SelectionToGridRect() const;
    TColumnLx* Anchor() const { return FAnchor; }
    TColumnLx* ShiftCol() const { return FShiftCol; }
private:
    void ClearList() { TColumnsLxList::Clear(); }
    TColumnLx* FAnchor = nullptr;
    TCustomDBGridLx* FGrid;
    TColumnLx* FShiftCol = nullptr;
    TColumnsLxList FShiftSelectedCols;
};

class TDBGridLxSelectionRect {
public:
    explicit TDBGridLxSelectionRect(TCustomDBGridLx* AGrid) : FGrid(AGrid) {}
    void Clear();
    void Select(int ACol, const TBookmark& ABookmark, bool AddSel);
    bool DataCellSelected(int DataCol, const TBookmark& Bookmark) const;
    TBookmark TopRow() const;
    TBookmark BottomRow() const;
    int LeftCol() const;
    int RightCol() const;
    TGridRect SelectionToGridRect() const;
    bool IsDataActive() const;
    const TDBCell& Anchor() const { return FAnchor; }
    const TDBCell& ShiftCell() const { return FShiftCell; }
    void SetShiftCell(const TDBCell& Cell) { FShiftCell = Cell; }
private:
    TRect CornersToPixels(const TDBCell& A, const TDBCell& B) const;
    bool RowsOf(const TBookmark& Up, const TBookmark& Down, int& Top, int& Bottom, bool ClampToBuffer) const;
    void RepaintChange(const TDBCell& OldAnchor, const TDBCell& OldShift);
    int Compare(const TBookmark& A, const TBookmark& B) const;
    TDBCell FAnchor;
    TCustomDBGridLx* FGrid;
    TDBCell FShiftCell;
};

class TDBGridLxSelection {
public:
    explicit TDBGridLxSelection(TCustomDBGridLx* AGrid);
    virtual ~TDBGridLxSelection();
    TDBGridLxSelectionCols* Columns() const { return FColumns.get(); }
    TDBGridLxSelectionRect* Rect() const { return FRect.get(); }
    TBookmarkListLx* Rows() const;
    TDBGridLxSelectionType SelectionType() const { return FSelectionType; }
    void Clear();
    void SelectAll();
    void UpdateState();
    void Refresh();
    bool DataCellSelected(int DataCol, const TBookmark& Bookmark) const;
    TGridRect SelectionToGridRect() const;
    void ChangeSelectionType(TDBGridLxSelectionType Value);
    void LinkActive(bool Value);
    virtual void SelectionChanged();
    // Only the bookmark list sets the record type directly.
    void SetTypeQuietly(TDBGridLxSelectionType Value) { FSelectionType = Value; }
private:
    std::unique_ptr<TDBGridLxSelectionCols> FColumns;
    TCustomDBGridLx* FGrid;
    std::unique_ptr<TDBGridLxSelectionRect> FRect;
    TDBGridLxSelectionType FSelectionType = gstNon;
};
