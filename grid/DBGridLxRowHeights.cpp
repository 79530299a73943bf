// Heights of the data rows: the standard height, or with automatic row
// heights the height the tallest text of a record needs.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxPaint.h"
#include "platform/gfx/ImgList.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxResources.h"

#include "platform/gfx/Gdi.h"

#include <algorithm>

// ---------------------------------------------------------------- measuring routines

void StoreFontData(TFont* Font, TFontDataLx& Data) {
    Data.Height = Font->Height();
    Data.Pitch = Font->Pitch();
    Data.Style = Font->Style();
    Data.Charset = Font->Charset();
    Data.Name = Font->Name();
    Data.Color = Font->Color();
}

// Only what differs is written back: each write of a font property is a
// change the canvas must act on.
void RestoreFontData(const TFontDataLx& Data, TFont* Font) {
    if (Font->Height() != Data.Height) Font->SetHeight(Data.Height);
    if (Font->Pitch() != Data.Pitch) Font->SetPitch(Data.Pitch);
    if (Font->Style() != Data.Style) Font->SetStyle(Data.Style);
    if (Font->Charset() != Data.Charset) Font->SetCharset(Data.Charset);
    if (Font->Name() != Data.Name) Font->SetName(Data.Name);
    if (Font->Color() != Data.Color) Font->SetColor(Data.Color);
}

bool CalcTextExceeds(UINT Flags, TCanvas* Canvas, int Margin, int& Width, int& Height, bool WordWrap,
                     const TRect& Rect, const String& Text, int VMargin) {
    const int room = Rect.Width() - Margin - 2;
    TRect m(0, 0, std::max(1, room), 0);
    DrawText(Canvas->Handle(), Text, -1, m,
             DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE) | Flags);
    Width = m.Width();
    Height = m.Height();
    return Width > room || Height > Rect.Height() - VMargin + 1;
}

// ---------------------------------------------------------------- the column's row height

// The standard height, unless rows fit their texts: then the height this
// column's text (or picture) needs in the record being read.
int TColumnLx::CalcRowHeight() {
    TCustomDBGridLx* g = Grid();
    if (!g) return 0;
    int h = g->StdDefaultRowHeight();
    if (!g->OptionsLx().Contains(dghAutoFitRowHeight)) return h;
    if (GetColumnType() == ctGraphicData) return g->GraphicDataRowHeight(this);
    TCanvas* canvas = g->Canvas();
    TFontDataLx saved;
    StoreFontData(canvas->Font(), saved);
    struct TRestore {
        const TFontDataLx& Data;
        TCanvas* Canvas;
        ~TRestore() { RestoreFontData(Data, Canvas->Font()); }
    } restore{saved, canvas};
    canvas->Font()->Assign(Font());
    String text = DisplayText();
    // The events may change the font the text is measured in.
    if (g->OnGetCellParams || OnGetCellParams) {
        TColCellParamsLx own;
        TColCellParamsLx* params = GridScratchCellParams() ? GridScratchCellParams() : &own;
        FillColCellParams(params);
        params->FFont = canvas->Font();
        TColor background = params->FBackground;
        g->FireGetCellParams(this, canvas->Font(), params->FState, background);
        params->FBackground = background;
        GetColCellParams(false, params);
        text = params->FText;
    }
    // What the cell keeps for buttons, the tree and the image is not text.
    int available = Width() - (AlwaysShowEditButton() ? EditButtonsWidth() + 4 : 4);
    if (g->VisibleColumns().Count() > 0 && g->VisibleColumns()[0] == this) available -= g->GetCellTreeElmentsAreaWidth();
    if (ShowImageAndText() && ImageList()) available -= ImageList()->Width() + 4;
    TRect r(0, 0, available, h);
    UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    flags |= WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
    DrawText(canvas->Handle(), text, -1, r, flags);
    const int t = r.Height();
    if (t > h) h = t + (g->Flat() ? 1 : 3) + (g->Options().Contains(dgRowLines) ? g->GridLineWidth() : 0);
    return h;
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
    int h = std::max(1, CalcDataRowHeight(DataRow));
    // The open detail panel takes its place inside the current row, so the
    // rows after it move down by its height.
    if (FRowDetailPanel && FRowDetailPanel->Active() && FRowDetailPanel->Visible() &&
        DataRow == DetailPanelDataRow())
        h += std::max(0, FRowDetailPanel->Height());
    if (GetRowHeights(row) != h) SetRowHeights(row, h);
}

// The data row the detail panel opens under: the current row of the group
// tree while grouping works, else the current record's buffered row.
int TCustomDBGridLx::DetailPanelDataRow() const {
    if (!FDataLink || !FDataLink->Active()) return -1;
    if (IsGroupingWorks()) return Row() - TopDataOffset();
    return FDataLink->ActiveRecord();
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
