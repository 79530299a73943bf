// Heights of the data rows: the standard height, or with automatic row
// heights the height the tallest text of a record needs.

#include "grid/DBGridLx.h"
#include "platform/gfx/ImgList.h"
#include "grid/DBGridLxGroups.h"

#include "platform/gfx/Gdi.h"

#include <algorithm>

int TColumnLx::CalcRowHeight() {
    TCustomDBGridLx* g = Grid();
    if (!g) return 0;
    const int stdHeight = g->StdDefaultRowHeight();
    if (GetColumnType() == ctGraphicData) return g->GraphicDataRowHeight(this);
    TCanvas* canvas = g->Canvas();
    TFont saved;
    saved.Assign(canvas->Font());
    canvas->Font()->Assign(Font());
    TColCellParamsLx params;
    FillColCellParams(&params);
    params.FText = DisplayText();
    params.FFont = canvas->Font();
    // The events may change the font the text is measured in.
    TColor background = params.FBackground;
    g->FireGetCellParams(this, canvas->Font(), params.FState, background);
    GetColCellParams(false, &params);
    // What the cell keeps for buttons, the tree and the image is not text.
    int available = Width() - (AlwaysShowEditButton() ? EditButtonsWidth() + 4 : 4);
    if (g->VisibleColumns().Count() > 0 && g->VisibleColumns()[0] == this) available -= g->GetCellTreeElmentsAreaWidth();
    if (ShowImageAndText() && ImageList()) available -= ImageList()->Width() + 4;
    TRect r(0, 0, std::max(1, available), 0);
    UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    flags |= WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
    DrawText(canvas->Handle(), params.FText, -1, r, flags);
    canvas->Font()->Assign(&saved);
    const int textHeight = r.Height();
    if (textHeight <= stdHeight) return stdHeight;
    const int lines = g->Options().Contains(dgRowLines) ? g->GridLineWidth() : 0;
    return textHeight + (g->Flat() ? 1 : 3) + lines;
}

int TCustomDBGridLx::CalcCurrentRecordRowHeight() {
    int h = 0;
    if (FOptionsLx.Contains(dghAutoFitRowHeight)) {
        for (TColumnLx* c : FVisibleColumns) h = std::max(h, c->CalcRowHeight());
    } else {
        h = FStdDefaultRowHeight;
    }
    if (OnGetRowHeight) OnGetRowHeight(this, h);
    return h;
}

int TCustomDBGridLx::CalcDataRowHeight(int DataRow) {
    if (!FDataLink->Active()) return FStdDefaultRowHeight;
    // A row of the group tree: its node's height.
    if (TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(DataRow)) return node->RowHeight();
    if (!FOptionsLx.Contains(dghAutoFitRowHeight)) return FStdDefaultRowHeight;
    if (!EnterInstantReadRow(DataRow)) return FStdDefaultRowHeight;
    int h = FStdDefaultRowHeight;
    try {
        h = CalcCurrentRecordRowHeight();
    } catch (...) {
        LeaveInstantReadRow();
        throw;
    }
    LeaveInstantReadRow();
    return h;
}

void TCustomDBGridLx::ApplyDataRowHeight(int DataRow) {
    const int row = DataRow + TopDataOffset();
    if (row < 0 || row >= RowCount()) return;
    const int h = std::max(1, CalcDataRowHeight(DataRow));
    if (GetRowHeights(row) != h) SetRowHeights(row, h);
}

// The grid's record buffer lets every shown record be read in place, so
// each shown row takes the height its record needs.
void TCustomDBGridLx::UpdateAllGridDataRowHeights() {
    // Heights set here are the grid's own, not a user's sizing.
    const bool wasChanging = FRowHeightChanging;
    FRowHeightChanging = true;
    struct TRestore {
        bool& Flag;
        bool Old;
        ~TRestore() { Flag = Old; }
    } restore{FRowHeightChanging, wasChanging};
    const bool grouped = IsGroupingWorks();
    // A memory table that holds its row-by-row work back keeps the standard
    // height; otherwise every row shown, all of a memory table's records.
    const bool suspended = FIntMemTable && FIntMemTable->RowProcessingSuspended();
    if (FDataLink->Active() && !suspended && (grouped || FOptionsLx.Contains(dghAutoFitRowHeight))) {
        const int rows = grouped ? ShownRowCount() : ShownRecordCount();
        LockUpdates();
        try {
            for (int i = 0; i < rows; ++i) ApplyDataRowHeight(i);
        } catch (...) {
            UnlockUpdates();
            throw;
        }
        UnlockUpdates();
    } else if (TopDataOffset() < RowCount() && GetRowHeights(TopDataOffset()) != FStdDefaultRowHeight) {
        SetRowHeights(TopDataOffset(), FStdDefaultRowHeight);
    }
}

void TCustomDBGridLx::UpdateAllDataRowHeights() {
    if (ComponentState().Contains(csLoading)) return;
    // The group tree's nodes first: the rows take their heights.
    if (IsGroupingWorks()) FDataGrouping->GroupDataTree()->UpdateAllDataRowHeights();
    UpdateAllGridDataRowHeights();
}

int TCustomDBGridLx::AddExtraFirstColumnWidth(TColumnLx* Column, int Width) {
    if (FVisibleColumns.Count() > 0 && Column == FVisibleColumns[0]) return Width + FExtraFirstColumnWidth;
    return Width;
}

int TCustomDBGridLx::SubtractExtraFirstColumnWidth(TColumnLx* Column, int Width) {
    if (FVisibleColumns.Count() > 0 && Column == FVisibleColumns[0]) return Width - FExtraFirstColumnWidth;
    return Width;
}
