// The column-to-cell layout, the rows that follow the data set's record
// buffer, scrolling by records (keys, wheel, scroll bar), the widths that
// flow between the columns and the base grid, and the cell classification.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxSelection.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace {
// Holds the grid's filter from being applied again for a block.
// End() lets it go before the block's end.
struct TFilterUpdate {
    explicit TFilterUpdate(TCustomDBGridLx* Grid) : G(Grid) { G->STFilter()->BeginUpdate(); }
    ~TFilterUpdate() { End(); }
    void End() {
        if (G) G->STFilter()->EndUpdate();
        G = nullptr;
    }
    TCustomDBGridLx* G;
};
}  // namespace

// ---------------------------------------------------------------- queries

bool TCustomDBGridLx::IsIndicatorColumnShown() const {
    return FOptions.Contains(dgIndicator) || FOptionsLx.Contains(dghShowRecNo) ||
           FIndicatorOptions.Contains(gioShowRowselCheckboxesLx);
}

int TCustomDBGridLx::DataRowStep() const {
    return GetRowHeights(std::min(TopDataOffset(), RowCount() - 1)) + (FOptions.Contains(dgRowLines) ? 1 : 0);
}

int TCustomDBGridLx::DataRowCount() const { return RowCount() - TopDataOffset(); }

TRect TCustomDBGridLx::DataRect() {
    return CellRangeRect(FIndicatorOffset, TopDataOffset(), TotalColCount() - 1, RowCount() - 1);
}

void TCustomDBGridLx::InvalidateTitle() {
    for (int r = 0; r < TopDataOffset() && r < RowCount(); ++r) InvalidateRowAt(r);
}

bool TCustomDBGridLx::CanSelectType(TDBGridLxSelectionType SelectionType) const {
    if (SelectionType == gstNon) return true;
    if (!FOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(SelectionType)) return false;
    if (FOptions.Contains(dgRowSelect) && (SelectionType == gstRectangle || SelectionType == gstColumns)) return false;
    return true;
}

int TCustomDBGridLx::DataRowToRecNo(int DataRow) {
    if (!FDataLink->Active()) return 0;
    if (!EnterInstantReadRow(DataRow)) return 0;
    int n = 0;
    try {
        n = DataSet()->RecNo();
    } catch (...) {
        LeaveInstantReadRow();
        throw;
    }
    LeaveInstantReadRow();
    return n;
}

void TCustomDBGridLx::SaveBookmark() {
    TDataSet* ds = DataSet();
    if (!ds || !FDataLink->Active()) return;
    // A memory table's record is found again by its bookmark alone: the
    // grid's own row follows it there.
    if (HasIntMemTable()) {
        FSavedPositions.push_back({ds->Bookmark(), 0});
        return;
    }
    const int a = FDataLink->ActiveRecord(), c = FDataLink->RecordCount();
    const int offset = a - (c / 2) + ((c + 1) % 2);
    ds->MoveBy(-offset);
    FSavedPositions.push_back({ds->Bookmark(), offset});
    ds->MoveBy(offset);
}

void TCustomDBGridLx::RestoreBookmark() {
    if (FSavedPositions.empty()) return;
    const TSavedPosition saved = FSavedPositions.back();
    FSavedPositions.pop_back();
    TDataSet* ds = DataSet();
    if (!ds || !FDataLink->Active() || !ds->BookmarkValid(saved.Bookmark)) return;
    ds->GotoBookmark(saved.Bookmark);
    if (saved.Offset != 0) ds->MoveBy(saved.Offset);
}

int FindNthWordStart(int N, const String& S, const String& Delims) {
    int count = 0;
    const int n = S.size();
    for (int i = 0; i < n;) {
        while (i < n && Delims.contains(S[i])) ++i;
        if (i >= n) break;
        if (++count == N) return i + 1;
        while (i < n && !Delims.contains(S[i])) ++i;
    }
    return 0;
}

String ExtractNthWordAt(int N, const String& S, const String& Delims, int& Pos) {
    Pos = FindNthWordStart(N, S, Delims);
    if (Pos == 0) return String();
    int e = Pos - 1;
    while (e < S.size() && !Delims.contains(S[e])) ++e;
    return S.mid(Pos - 1, e - (Pos - 1));
}

String ExtractNthWord(int N, const String& S, const String& Delims) {
    int pos = 0;
    return ExtractNthWordAt(N, S, Delims, pos);
}

TGridRect TCustomDBGridLx::DataBox() {
    const int first = TopDataOffset();
    return TGridRect(FIndicatorOffset, first, ColCount() - 1 + ContraColCount(), std::max(first, RowCount() - 1));
}

int TCustomDBGridLx::VisibleDataRowsCount() {
    TGridLayoutLx l;
    CalcAxisLayout(l);
    // Counted from the top row in sight: rows of a memory table scroll
    // under the fixed rows.
    return std::max(1, l.Vert.LastFullVisibleCell - std::max(TopRow(), TopDataOffset()) + 1);
}

TCellTypeLx TCustomDBGridLx::GetCellType(int ACol, int ARow, int& AreaCol, int& AreaRow) {
    const TGridRect box = DataBox();
    TCellTypeLx t;
    if (ACol < box.Left) {
        t.Horz = gctIndicatorLx;
        AreaCol = ACol;
    } else {
        t.Horz = gctDataColLx;
        AreaCol = ACol - FIndicatorOffset;
    }
    const int titles = TitleRowCount();
    if (ARow < titles) {
        t.Vert = gctTitleLx;
        AreaRow = ARow;
    } else if (ARow < titles + STFilterRowCount()) {
        t.Vert = gctFilterLx;
        AreaRow = ARow - titles;
    } else if (ARow >= box.Top && ARow <= box.Bottom) {
        t.Vert = gctDataRowLx;
        AreaRow = ARow - TopDataOffset();
    } else if (ARow > box.Bottom) {
        t.Vert = gctFooterLx;
        AreaRow = ARow - (box.Bottom + 1);
    } else {
        throw EInvalidGridOperationLx(QStringLiteral("Algorithm error in TCustomDBGridLx.GetCellType"));
    }
    return t;
}

bool TCustomDBGridLx::EnterInstantReadRow(int DataRow) {
    if (IsGroupingWorks()) return EnterInstantReadGroupRow(DataRow);  // grouping hook
    if (ScrollsMemTableRows()) return EnterMemTableRow(DataRow);
    if (!FDataLink->Active() || DataRow < 0 || DataRow >= FDataLink->RecordCount()) return false;
    if (FInstantReadDepth++ == 0) FInstantReadSaved = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(DataRow);
    return true;
}

void TCustomDBGridLx::LeaveInstantReadRow() {
    if (LeaveInstantReadGroupRow()) return;  // grouping hook
    if (LeaveMemTableRow()) return;
    if (FInstantReadDepth <= 0) return;
    if (--FInstantReadDepth == 0) FDataLink->SetActiveRecord(FInstantReadSaved);
}

// ---------------------------------------------------------------- measurements

int TCustomDBGridLx::CalcStdDefaultRowHeight() {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    const int p = c->TextHeight(QStringLiteral("Wg"));
    return p + (Flat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
}

int TCustomDBGridLx::CalcIndicatorColWidth() {
    int w = FOptions.Contains(dgIndicator) ? 11 : 0;
    if (FOptionsLx.Contains(dghShowRecNo) && DataSet()) {
        const int n = FDataLink->Active() ? DataSet()->RecordCount() : 0;
        int digits = 1;
        for (int v = n; v >= 10 && digits < 102; v /= 10) ++digits;
        TCanvas* c = Canvas();
        c->Font()->Assign(Font());
        c->Font()->SetSize(c->Font()->Size() - 1);
        w = (w == 0 ? 2 : w) + c->TextWidth(String(digits, QLatin1Char('0'))) + 2;
        w = std::max(w, 11);
    }
    if (FIndicatorOptions.Contains(gioShowRowselCheckboxesLx)) {
        TCanvas* c = Canvas();
        c->Font()->Assign(Font());
        w += c->TextWidth(QStringLiteral("0")) + DefaultCheckBoxWidth();
    }
    return w;
}

// ---------------------------------------------------------------- the layout

void TCustomDBGridLx::MapDataLinkFields() {
    if (FColumns->State() == csCustomized) {
        FDataLink->SetSparseMap(true);
        for (int i = 0; i < FColumns->Count(); ++i) FDataLink->AddMapping(FColumns->GetColumn(i)->FieldName());
    } else {
        FDataLink->SetSparseMap(false);
        if (TDataSet* ds = DataSet())
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (ds->Fields()->Fields(i)->Visible()) FDataLink->AddMapping(ds->Fields()->Fields(i)->FieldName());
    }
}

void TCustomDBGridLx::InternalLayout() {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying) || FInLayout) return;
    TFlagScope inLayout(FInLayout);
    ++FLayoutCount;
    FColWidthsChanged = false;
    if (HandleAllocated()) RemovePostedMessages(this, WM_USER + 100);
    FDeferredPosted = false;
    // Whole rows selected: the columns scrolled to stay scrolled after the
    // rows are counted again.
    const int leftBefore = LeftCol();
    const auto keepLeft = [this, leftBefore] {
        if (FOptions.Contains(dgRowSelect) && LeftCol() != leftBefore && leftBefore >= FixedCols() &&
            leftBefore < ColCount())
            SetLeftCol(leftBefore);
    };
    LockPainting();
    try {
        // Default columns followed by a defined one: the defaults go.
        bool seenDefault = false, mixed = false;
        for (int i = 0; i < FColumns->Count(); ++i) {
            if (!FColumns->GetColumn(i)->FStored)
                seenDefault = true;
            else if (seenDefault)
                mixed = true;
        }
        FColumns->TCollection::BeginUpdate();
        try {
            if (mixed)
                for (int i = FColumns->Count() - 1; i >= 0; --i)
                    if (!FColumns->GetColumn(i)->FStored) delete FColumns->GetColumn(i);
            FIndicatorOffset = IsIndicatorColumnShown() ? 1 : 0;
            FDataLink->ClearMapping();
            if (FDataLink->Active()) MapDataLinkFields();
            if (FColumns->State() == csCustomized) {
                FColumns->ActiveChanged();
            } else {
                TFlagScope fromDataSet(FLayoutFromDataSet);
                if (FDataLink->Active() || !FDataLink->GetDefaultFields()) {
                    for (int i = FColumns->Count() - 1; i >= 0; --i) {
                        TColumnLx* c = FColumns->GetColumn(i);
                        // A column that forgot its field finds it again by name.
                        TField* f = c->Field();
                        bool mapped = f && std::find(FDataLink->FFieldMap.begin(), FDataLink->FFieldMap.end(),
                                                     f) != FDataLink->FFieldMap.end();
                        if (!mapped && FDefaultColumnsMoved && FDataLink->Active()) {
                            // A reopened data set has new fields: a moved
                            // column follows its field by name.
                            for (TField* m : FDataLink->FFieldMap)
                                if (m && m->FieldName() == c->FFieldName) {
                                    c->FField = m;
                                    mapped = true;
                                    break;
                                }
                        }
                        if (!mapped) delete c;
                    }
                } else {
                    FColumns->Clear();
                }
                int n = FDataLink->FieldCount();
                const bool empty = n == 0 && FColumns->Count() == 0;
                if (empty) n = 1;
                for (int i = 0; i < n; ++i) {
                    TField* f = FDataLink->GetFields(i);
                    TColumnLx* c = nullptr;
                    if (f)
                        for (int j = FDefaultColumnsMoved ? 0 : i; j < FColumns->Count(); ++j)
                            if (FColumns->GetColumn(j)->FField == f) {
                                c = FColumns->GetColumn(j);
                                break;
                            }
                    const bool kept = c && FDefaultColumnsMoved;
                    if (!c) {
                        c = FColumns->Add();
                        c->FStored = false;
                        if (f) {
                            c->FField = f;
                            c->FFieldName = f->FieldName();
                        }
                    }
                    if (!kept && c->Index() != i && i < FColumns->Count()) c->SetIndex(i);
                }
            }
        } catch (...) {
            FColumns->TCollection::EndUpdate();
            throw;
        }
        FColumns->TCollection::EndUpdate();

        FVisibleColumns.Clear();
        for (int i = 0; i < FColumns->Count(); ++i)
            if (FColumns->GetColumn(i)->Visible()) FVisibleColumns.Add(FColumns->GetColumn(i));
        // Hidden columns inside the frozen stretch do not use up frozen places.
        int hidden = 0;
        for (int i = 0; i < FColumns->Count(); ++i) {
            if (FColumns->GetColumn(i)->Visible()) {
                if (i >= FFrozenCols + hidden) break;
            } else if (i < FFrozenCols + hidden + 1) {
                ++hidden;
            }
        }
        // The cells of a record's panel, numbered as they stand in it.
        if (RowPanelActive()) LayoutRowPanelCells();
        // A record's panel is one base-grid column.
        const int vis = RowPanelActive() ? std::min(FVisibleColumns.Count(), 1) : FVisibleColumns.Count();
        int F = FFrozenCols < vis ? FFrozenCols + FIndicatorOffset : FIndicatorOffset + vis - 1;
        const bool real = FDataLink->Active() || FColumns->State() == csCustomized;
        // The base grid counts grid columns, and a hidden column has none.
        const int total = vis + FIndicatorOffset;
        int contra = 0;
        if (real) {
            contra = std::max(0, std::min(FContraColCountProp, vis - (F - FIndicatorOffset) - 1));
        } else {
            F = FIndicatorOffset + (vis == 0 ? -1 : 0);
            F = std::max(F, FIndicatorOffset);
            if (F >= total) F = total - 1;
        }
        F = std::max(0, std::min(F, total - contra - 1));
        if (ContraColCount() > 0) SetContraColCount(0);
        SetColCount(std::max(1, total - contra));
        SetContraColCount(contra);
        SetFixedCols(F);
        SetFrozenColCount(real ? std::max(0, F - FIndicatorOffset) : 0);

        // Row heights from the font.
        TCanvas* c = Canvas();
        c->Font()->Assign(Font());
        TTextMetric tm{};
        GetTextMetrics(c->Handle(), tm);
        const int B = (Flat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
        const int P = c->TextHeight(QStringLiteral("Wg"));
        if (FNewRowHeight > 0 || FRowLines > 0)
            FStdDefaultRowHeight = FNewRowHeight + (tm.tmExternalLeading + tm.tmHeight) * FRowLines;
        else
            FStdDefaultRowHeight = B + P;
        if (FOptionsLx.Contains(dghFitRowHeightToText) && P > 0) {
            // One unit only ("Wg" height) so that fitting twice changes nothing.
            const int Q = FStdDefaultRowHeight;
            const int K = (Q - B) / P, R = (Q - B) % P;
            FStdDefaultRowHeight = (P / 2 >= R && K > 0) ? B + K * P : B + (K + 1) * P;
            FRowLines = (FStdDefaultRowHeight - B) / P;
            FNewRowHeight = B;
            FStdDefaultRowHeight = FNewRowHeight + P * FRowLines;
        }
        // A record is as high as its panel; the edit buttons and the word
        // wrap below are measured against that height.
        if (RowPanelActive()) {
            if (FGridMasterCellHeight > 0) FStdDefaultRowHeight = FGridMasterCellHeight;
            FColWidthsChanged = true;
        }
        FStdDefaultRowHeight = std::max(1, FStdDefaultRowHeight);
        const int W = FInplaceEditorButtonWidth;
        FInplaceEditorButtonHeight = Round(W * 3 / 2.0) >= FStdDefaultRowHeight
                                         ? FStdDefaultRowHeight
                                         : EditButtonHeightFor(W, Flat());
        FAllowWordWrap = tm.tmExternalLeading + tm.tmHeight + tm.tmInternalLeading + FInterlinear < FStdDefaultRowHeight;
        if (FOptions.Contains(dgTitles) && !FUseMultiTitle) {
            int h = 0;
            for (int i = 0; i < FColumns->Count(); ++i) {
                c->Font()->Assign(FColumns->GetColumn(i)->Title()->Font());
                h = std::max(h, c->TextHeight(QStringLiteral("Wg")) + FInterlinear);
            }
            if (h == 0) {
                c->Font()->Assign(TitleFont());
                h = c->TextHeight(QStringLiteral("Wg")) + FInterlinear;
            }
            FTitleRowHeight = h;
        }

        // The vertical bar follows the records, not the base grid's rows;
        // only rows of a memory table scrolled pixel by pixel are the base
        // grid's to show.
        const bool horz = (!FAutoFitColWidths || ComponentState().Contains(csDesigning)) && FHorzScrollBar->Visible() &&
                          !FHorzScrollBar->ExtScrollBar();
        const bool vert = FVertScrollBar->Visible() && UsesMemTableExtendedScrolling() && FVertScrollBar->SmoothStep();
        const TScrollStyle style = horz ? (vert ? ssBoth : ssHorizontal) : (vert ? ssVertical : ssNone);
        if (style != ScrollBars()) SetScrollBars(style);

        UpdateColWidthsFromColumns();
        if (FAutoFitColWidths && HandleAllocated()) {
            UpdateVertScrollBarInfo();
            if (RowPanelActive())
                FitRowPanelToClientWidth();
            else
                RecalcAutoFitWidths();
        }
        if (FOptions.Contains(dgTitles)) {
            if (FTitleHeight > 0 || FTitleLines > 0) {
                c->Font()->Assign(TitleFont());
                for (int i = 0; i < FColumns->Count(); ++i) {
                    TFont* tf = FColumns->GetColumn(i)->Title()->Font();
                    if (std::abs(tf->Height()) > std::abs(c->Font()->Height())) c->Font()->Assign(tf);
                }
                GetTextMetrics(c->Handle(), tm);
                FTitleHeightFull = FTitleLines * tm.tmHeight + tm.tmExternalLeading + FTitleHeight + 2 +
                                   (FOptions.Contains(dgRowLines) ? 1 : 0);
                FTitleRowHeight = FTitleHeightFull;
            }
            if (IsUseMultiTitle()) {
                FLeafFieldArr.assign(FColumns->Count(), TLeafCol());
                for (int i = 0; i < FColumns->Count(); ++i) FLeafFieldArr[i].FColumn = FColumns->GetColumn(i);
                c->Font()->Assign(TitleFont());
                FHeadTree->CreateFieldTree(this);
                FTitleRowHeight = CalcHeadTreeHeights(FHeadTree.get()) - (FOptionsLx.Contains(dghFixed3D) ? 1 : 3);
                FTitleRowHeight = std::max(1, FTitleRowHeight);
            } else {
                FLeafFieldArr.clear();
                FHeadTree->FreeAllChild();
            }
            if (RowPanelActive()) FTitleRowHeight = std::max(1, FGridMasterCellHeight);
        }
        // The grouping panel's boxes hold their columns' captions and filter
        // buttons as they are now, and the panel its boxes.
        if (HandleAllocated()) UpdateGroupPanelIndent();
        UpdateColWidthsFromColumns();
        UpdateRowCountAndHeights();
        SyncCurrentRowWithDataSet();
        InvalidateWholeGrid();
    } catch (...) {
        UnlockPainting();
        RecalcScrollBars();
        keepLeft();
        throw;
    }
    UnlockPainting();
    RecalcScrollBars();
    keepLeft();
    UpdateVertScrollBarInfo();
    UpdateHorzScrollBarInfo();
    // Columns taken out leave the column selection.
    if (FSelection && FSelection->SelectionType() == gstColumns) FSelection->Columns()->Refresh();
    UpdateFilterEdit();
    // Footers raised or in a colour of their own are divided by dark lines.
    if (TGridLineColorsLx* lines = GridLineColors())
        lines->SetVertAreaContraVertColor(FOptionsLx.Contains(dghFooter3D) || FFooterColor != clWindow
                                              ? lines->GetDarkColor()
                                              : lines->GetBrightColor());
    Invalidate();
    ApplyPendingSelectedColumn();
}

void TCustomDBGridLx::ApplyPendingSelectedColumn() {
    const int id = FPendingSelectedColumnID;
    FPendingSelectedColumnID = -1;
    if (id < 0) return;
    // By its number: a column freed meanwhile finds nothing.
    auto* c = dynamic_cast<TColumnLx*>(FColumns->FindItemID(id));
    if (c && c->Visible() && SelectedIndex() != c->Index()) SetSelectedIndex(c->Index());
}

// The client width shared out among the auto-fit columns in proportion to
// their initial widths; columns stopped by their limits keep them and the
// others share the rest. Every division is guarded: all-zero initial widths
// give the columns nothing rather than a division by zero.
void TCustomDBGridLx::RecalcAutoFitWidths() {
    if (RowPanelActive()) return;  // fitted line by line in the panel's layout
    const int vis = FVisibleColumns.Count();
    if (vis == 0) return;
    for (TColumnLx* col : FVisibleColumns) col->FNotInWidthRange = false;
    const bool colLines = FOptions.Contains(dgColLines);
    int avail = 0, sum = 0;
    for (int pass = 0; pass < vis; ++pass) {
        int fixedW = 0, init = 0;
        for (TColumnLx* col : FVisibleColumns) {
            if (!col->AutoFitColWidth() || col->FNotInWidthRange)
                fixedW += col->Width();
            else
                init += std::max(0, col->FInitWidth);
        }
        avail = std::max(0, std::max(FMinAutoFitWidth, ClientWidth()) - fixedW);
        if (IsIndicatorColumnShown()) avail -= CalcIndicatorColWidth();
        if (colLines) avail -= vis + (IsIndicatorColumnShown() ? 1 : 0);
        avail -= FExtraFirstColumnWidth;
        avail = std::max(0, avail);
        bool clipped = false;
        sum = 0;
        for (TColumnLx* col : FVisibleColumns) {
            if (!col->AutoFitColWidth() || col->FNotInWidthRange) continue;
            const int want = SafeMulDiv(std::max(0, col->FInitWidth), avail, init);
            col->FWidth = col->ColumnWidthInLimits(want);
            col->FAssignedValues.Include(cvWidth);
            if (col->FWidth != want) {
                col->FNotInWidthRange = true;
                clipped = true;
            }
            sum += col->FWidth;
        }
        if (!clipped) break;
    }
    if (sum != avail)
        for (int k = vis - 1; k >= 0; --k) {
            TColumnLx* col = FVisibleColumns[k];
            if (col->AutoFitColWidth() && !col->FNotInWidthRange) {
                col->FWidth = std::max(0, col->FWidth + (avail - sum));
                break;
            }
        }
    UpdateColWidthsFromColumns();
}

void TCustomDBGridLx::UpdateColWidthsFromColumns() {
    UpdateExtraFirstColumnWidth();
    if (UpdateRowPanelColWidths()) return;
    TFlagScope inLayout(FInLayout);
    const bool colLines = FOptions.Contains(dgColLines);
    for (int k = 0; k < FVisibleColumns.Count(); ++k) {
        TColumnLx* col = FVisibleColumns[k];
        const int gc = k + FIndicatorOffset;
        if (gc >= TotalColCount()) break;
        int w = col->Visible() ? col->Width() : (colLines ? -1 : 0);
        if (k == 0) w += FExtraFirstColumnWidth;
        if (GetColWidths(gc) != w) SetColWidths(gc, w);
        SetTabStops(gc, col->IsTabStop());
    }
    if (IsIndicatorColumnShown() && TotalColCount() > 0) {
        const int w = CalcIndicatorColWidth();
        if (GetColWidths(0) != w) SetColWidths(0, w);
        SetTabStops(0, false);
    }
}

void TCustomDBGridLx::UpdateRowCountAndHeights() {
    if (!FDataLink) return;
    TFlagScope inLayout(FRowHeightChanging);
    const int oldRows = RowCount();
    const int top = TopDataOffset();
    if (top >= RowCount()) SetRowCount(top + 1);
    SetFixedRows(top);
    if (DefaultRowHeight() != FStdDefaultRowHeight) SetDefaultRowHeight(FStdDefaultRowHeight);
    if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
    if (IsGroupingWorks()) {
        // grouping hook: the rows follow the group tree
        SetContraRowCount(FFooterRowCount);
        RebuildGroupedRows();
        return;
    }
    if (ScrollsMemTableRows()) {
        UpdateRowLayout();
        if (FOptionsLx.Contains(dghAutoFitRowHeight)) UpdateAllDataRowHeights();
        UpdateRowDetailPanelPlacement();
        if (RowCount() != oldRows) InvalidateWholeGrid();
        return;
    }
    const int lw = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    const int step = FStdDefaultRowHeight + lw;
    int fixedH = 0;
    if (FOptions.Contains(dgTitles)) fixedH += FTitleRowHeight + lw;
    fixedH += (top - TitleRowCount()) * step;
    fixedH += FFooterRowCount * step + (FFooterRowCount > 0 ? lw : 0);
    if (FDataLink->Active() && HandleAllocated()) {
        const int buffer = std::max(1, (ClientHeight() - fixedH) / std::max(1, step));
        FDataLink->SetBufferCount(buffer);
        const int records = std::max(1, FDataLink->RecordCount());
        if (Row() >= top + records) MoveCurrentCell(Col(), top + records - 1, true, false, false);
        SetRowCount(top + records);
        SetContraRowCount(FFooterRowCount);
        SyncCurrentRowWithDataSet();
    } else {
        if (Row() > top) MoveCurrentCell(Col(), top, true, false, false);
        SetRowCount(top + 1);
        SetContraRowCount(FFooterRowCount);
    }
    if (TopRow() != top) SetTopRow(top);
    // row heights hook: rows as tall as their records' texts
    if (FOptionsLx.Contains(dghAutoFitRowHeight)) UpdateAllDataRowHeights();
    UpdateRowDetailPanelPlacement();
    if (RowCount() != oldRows) InvalidateWholeGrid();
}

void TCustomDBGridLx::SyncCurrentRowWithDataSet() {
    StopInplaceSearch();
    if (IsGroupingWorks()) {
        SyncGroupRowWithDataSet();  // grouping hook
        return;
    }
    if (!FDataLink->Active() || !HandleAllocated() || ComponentState().Contains(csLoading)) return;
    if (ScrollsMemTableRows()) {
        if (MemTableCurrentRecord() + TopDataOffset() == Row()) return;
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideInplaceEditor();
        MoveToMemTableRecord(true);
        ReloadInplaceEditor();
        return;
    }
    const int target = FDataLink->ActiveRecord() + TopDataOffset();
    if (target != Row() && target < RowCount()) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideInplaceEditor();
        const int col = std::clamp(Col(), FixedCols() - FrozenColCount(), std::max(0, ColCount() - 1));
        MoveCurrentCell(col, target, true, false, false);
        ReloadInplaceEditor();
    }
    // The rows scrolled under an editor that stayed in its row: it shows
    // the record now there. Text the user typed is not thrown away.
    const int i = SelectedIndex();
    if (EditorMode() && !FDataLink->Modified() && i >= 0 && i < FColumns->Count() &&
        FColumns->GetColumn(i)->Field() && FColumns->GetColumn(i)->ColumnEditText() != FEditText)
        ReloadInplaceEditor();
}

namespace {

int RecordsForScrolling(TDataSet* ds) {
    return ds->AllRecordsFetched() ? ds->RecordCount() : ds->FetchedRecordCount();
}

}  // namespace

void TCustomDBGridLx::UpdateVertScrollBarInfo() {
    if (!FDataLink || !HandleAllocated()) return;
    // A memory table scrolled as rows has a bar of its own rows.
    if (ScrollsOwnRows()) {
        UpdateRowScrollBar();
        return;
    }
    TScrollInfo si;
    si.fMask = SIF_ALL;
    CalcVertScrollInfo(si);
    ApplyVertScrollInfo(si);
}

void TCustomDBGridLx::CalcVertScrollInfo(TScrollInfo& si) {
    si.nMin = 0;
    si.nMax = 1;
    si.nPage = 2;
    si.nPos = 0;
    if (FDataLink->Active() && DataSet()) {
        TDataSet* ds = DataSet();
        if (ds->IsSequenced()) {
            const int page = VisibleDataRowsCount();
            si.nMin = 1;
            si.nPage = page;
            // A data set still reading its result: the records read so far
            // (more are read as the grid reaches them), not all of them now.
            si.nMax = RecordsForScrolling(ds) + page - 1;
            if (ds->State() < dsInsert) {
                si.nPos = std::max(1, ds->RecNo());
            } else {
                // A record being inserted has no number yet: the thumb stays.
                TScrollInfo shown;
                shown.fMask = SIF_POS;
                if (FVertScrollBar->GetScrollInfo(shown)) si.nPos = shown.nPos;
            }
        } else {
            si.nMin = 0;
            si.nPage = 0;
            si.nMax = 4;
            si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
        }
    }
}

void TCustomDBGridLx::ApplyVertScrollInfo(TScrollInfo& si) {
    const TScrollBarVisibleModeLx mode = FVertScrollBar->VisibleMode();
    // An external bar shows the records instead of the window's own bar,
    // which then has nothing to scroll and stays hidden.
    if (TScrollBar* ext = FVertScrollBar->ExtScrollBar()) FeedExtScrollBar(ext, si.nMin, si.nMax, si.nPage, si.nPos);
    if (mode == sbNeverShowLx || FVertScrollBar->ExtScrollBar()) si.nMax = si.nMin;
    if (mode == sbAlwaysShowLx && !FVertScrollBar->ExtScrollBar()) si.fMask |= SIF_DISABLENOSCROLL;
    TScrollInfo old;
    old.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, old);
    // A new visible mode alone changes the bar too: shown disabled, or
    // hidden again, when there is nothing to scroll.
    if (old.nMin == si.nMin && old.nMax == si.nMax && old.nPage == si.nPage && old.nPos == si.nPos &&
        FAppliedVertBarMode == int(mode))
        return;
    SetScrollInfo(SB_VERT, si, true);
    FAppliedVertBarMode = int(mode);
}

// ---------------------------------------------------------------- following the data set

void TCustomDBGridLx::LinkDataSetScrolled(int Distance) {
    // The detail panel belongs to the record it opened under.
    if (FRowDetailPanel && FRowDetailPanel->Visible() && Distance != 0 && !FScrollingForDetailPanel)
        FRowDetailPanel->SetVisible(false);
    if (!HandleAllocated()) return;
    if (ScrollsMemTableRows()) {
        HandleDataSetScrolled(Distance);
        UpdateRowDetailPanelPlacement();
        return;
    }
    if (IsGroupingWorks()) {
        // grouping hook
        SyncCurrentRowWithDataSet();
        UpdateVertScrollBarInfo();
        Invalidate();
        return;
    }
    if (FDataLink->ActiveRecord() >= RowCount() - TopDataOffset()) UpdateRowCountAndHeights();
    const bool barWas = ScrollBarVisible(SB_VERT);
    UpdateVertScrollBarInfo();
    // A bar that came or went changes the width the columns share.
    if (barWas != ScrollBarVisible(SB_VERT) && FAutoFitColWidths && !ComponentState().Contains(csDesigning))
        PostDeferredRelayout();
    const int oldRow = Row();
    SyncCurrentRowWithDataSet();
    InvalidateGridRow(this, oldRow);
    InvalidateGridRow(this, Row());
    if (Distance != 0) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideInplaceEditor();
        // The window's pixels cannot be moved outside its paint, so the data
        // rows are painted anew; the records are read from the buffer only.
        const TGridRect box = DataBox();
        InvalidateCellRange(TGridRect(0, box.Top, TotalColCount() - 1, box.Bottom));
        if (FOptions.Contains(dgAlwaysShowEditor)) SyncInplaceEditor();
        // row heights hook: the rows now show other records
        if (FOptionsLx.Contains(dghAutoFitRowHeight)) UpdateAllDataRowHeights();
    }
    UpdateRowDetailPanelPlacement();
    // A footer may show the current record's value.
    InvalidateFooter();
    if (!IsUpdateLocked()) Update();
}

void TCustomDBGridLx::MoveDataSetBy(int Distance) {
    TDataSet* ds = DataSet();
    if (!ds || !FDataLink->Active() || Distance == 0) return;
    if (EditorMode()) StoreEditorText();
    ds->MoveBy(Distance);
}

void TCustomDBGridLx::ActivateCell(int ACol, int ARow, bool MoveAnchor) {
    const int top = TopDataOffset();
    if (IsGroupingWorks() && ARow >= top) {
        // grouping hook: the row is a tree node; the data set follows it
        TCustomGridLx::ActivateCell(ACol, ARow, MoveAnchor);
        FCurGroupDataNode = CurrentGroupNode();
        SyncDatasetToGroupNode();
        if (RowPanelActive()) ScrollToInRowPanelColumn(FInRowPanelCol);
        return;
    }
    if (ScrollsMemTableRows() && ARow >= top && ARow != Row() && !FMovingDataSet) {
        // The row is a record of the table: the table goes there.
        TFlagScope moving(FMovingDataSet);
        if (EditorMode()) StoreEditorText();
        if (TDataSet* ds = DataSet()) ds->SetRecNo(ARow - top + 1);
        ARow = std::max(top, MemTableCurrentRecord() + top);
    } else if (FDataLink->Active() && ARow >= top && ARow != Row() && !FMovingDataSet) {
        TFlagScope moving(FMovingDataSet);
        const int want = ARow - Row();
        MoveDataSetBy(want);
        ARow = FDataLink->ActiveRecord() + top;
    }
    if (ARow < top) ARow = Row();
    const int oldCol = Col();
    TCustomGridLx::ActivateCell(ACol, ARow, MoveAnchor);
    // The base grid shows the panel from its start; the cell inside it is
    // what has to be seen.
    if (RowPanelActive()) ScrollToInRowPanelColumn(FInRowPanelCol);
    // A column change SelectDataColumn makes fires the events itself.
    if (Col() != oldCol && !FSelectingDataColumn) {
        if (OnColExit && !FInColExit) {
            TFlagScope exiting(FInColExit);
            OnColExit(this);
        }
        if (OnColEnter) OnColEnter(this);
    }
}

// The keyboard lives in DBGridLxKeys.cpp.

// A notch moves the record by one; over a memory table whose rows the grid
// scrolls itself it moves the rows and the record stays.
bool TCustomDBGridLx::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    if (OnMouseWheelDown) {
        bool handled = false;
        OnMouseWheelDown(this, Shift, MousePos, handled);
        if (handled) return true;
    }
    if (ScrollsOwnRows())
        WheelScrollRows(Shift, 1);
    else if (FDataLink->Active())
        MoveDataSetBy(1);
    return true;
}

bool TCustomDBGridLx::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (OnMouseWheelUp) {
        bool handled = false;
        OnMouseWheelUp(this, Shift, MousePos, handled);
        if (handled) return true;
    }
    if (ScrollsOwnRows())
        WheelScrollRows(Shift, -1);
    else if (FDataLink->Active())
        MoveDataSetBy(-1);
    return true;
}

void TCustomDBGridLx::WMVScroll(TWMScroll& Message) {
    // A grid that cannot have the focus does not move its records.
    if (!TryTakeFocus()) return;
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds) return;
    if (ScrollsOwnRows()) {
        // The rows scroll; the current record stays where it is.
        if (!FVertScrollBar->SmoothStep()) {
            ScrollRowsByMessage(Message);
        } else if (Message.ScrollCode() == SB_THUMBTRACK && FVertScrollBar->Tracking()) {
            TWMScroll m = Message;
            m.WParam = (m.WParam & ~WPARAM(0xFFFF)) | SB_THUMBPOSITION;
            TCustomGridLx::WMVScroll(m);
        } else {
            TCustomGridLx::WMVScroll(Message);
        }
        return;
    }
    // The arrows step out of the view: to the record just above the first
    // shown row, or just below the last one.
    const int R = FDataLink->ActiveRecord(), C = FDataLink->RecordCount(), V = VisibleDataRowsCount();
    switch (Message.ScrollCode()) {
        case SB_LINEUP: MoveDataSetBy(-R - 1); break;
        case SB_LINEDOWN: MoveDataSetBy(C - R); break;
        case SB_PAGEUP: MoveDataSetBy(-V); break;
        case SB_PAGEDOWN: MoveDataSetBy(V); break;
        case SB_TOP: ds->First(); break;
        case SB_BOTTOM: ds->Last(); break;
        case SB_THUMBPOSITION: {
            // A thumb that moved the records while it was dragged is where
            // it belongs when let go.
            if (FThumbTracked) {
                FThumbTracked = false;
                break;
            }
            TScrollInfo si;
            si.fMask = SIF_TRACKPOS | SIF_POS;
            FVertScrollBar->GetScrollInfo(si);
            // An external bar knows its thumb beyond the message's 16 bits.
            const int pos = FVertScrollBar->ExtScrollBar() ? si.nTrackPos : Message.Pos();
            if (ds->IsSequenced()) {
                if (EditorMode()) StoreEditorText();
                if (pos <= 1)
                    ds->First();
                else if (pos >= RecordsForScrolling(ds))
                    ds->Last();
                else
                    ds->SetRecNo(pos);
            } else {
                // Without record numbers the thumb has five places.
                switch (pos) {
                    case 0: ds->First(); break;
                    case 1: MoveDataSetBy(-V); break;
                    case 3: MoveDataSetBy(V); break;
                    case 4: ds->Last(); break;
                    default: break;
                }
            }
            break;
        }
        case SB_THUMBTRACK: {
            // A dragged thumb moves the records only with tracking on.
            if (!FVertScrollBar->Tracking()) break;
            TScrollInfo si;
            si.fMask = SIF_TRACKPOS;
            FVertScrollBar->GetScrollInfo(si);
            // Without record numbers the records follow when it is let go.
            if (!ds->IsSequenced()) break;
            const int target = std::clamp(si.nTrackPos, 1, std::max(1, RecordsForScrolling(ds)));
            MoveDataSetBy(target - std::max(1, ds->RecNo()));
            FThumbTracked = true;
            break;
        }
        default:
            break;
    }
    UpdateVertScrollBarInfo();
}

void TCustomDBGridLx::WMSize(TWMSize& Message) {
    TCustomGridLx::WMSize(Message);
    // Under an update lock the new size is applied once, when it ends.
    if (FUpdateLock > 0) {
        FSizeChanged = true;
        return;
    }
    if (FAutoFitColWidths && !ComponentState().Contains(csDesigning)) {
        RequestRelayout();
        ReloadInplaceEditor();
    } else {
        if (FLayoutLock == 0) UpdateRowCountAndHeights();
        UpdateVertScrollBarInfo();
        UpdateFilterEdit();
    }
    UpdateHorzScrollBarInfo();
    UpdateRowDetailPanelPlacement();
}

void TCustomDBGridLx::CreateWnd() {
    LockUpdates();
    try {
        TCustomGridLx::CreateWnd();
    } catch (...) {
        --FUpdateLock;
        throw;
    }
    // What the making of the window asked for (its first size) is done now.
    UnlockUpdates();
    FInplaceEditorButtonWidth = Flat() ? FlatButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
    FInplaceEditorButtonHeight = Round(FInplaceEditorButtonWidth * 3 / 2.0) < FStdDefaultRowHeight
                                     ? EditButtonHeightFor(FInplaceEditorButtonWidth, Flat())
                                     : FStdDefaultRowHeight;
    // Shares of the client width and a record's panel need the window's
    // size: a whole layout. Otherwise the layout made without a window
    // stands; the cells only take the widths, rows and current record.
    if (FAutoFitColWidths || RowPanelActive()) {
        RequestRelayout();
    } else if (FLayoutLock == 0 && !ComponentState().Contains(csLoading)) {
        UpdateColWidthsFromColumns();
        UpdateRowCountAndHeights();
        SyncCurrentRowWithDataSet();
    }
    UpdateVertScrollBarInfo();
    // The grouping panel above the titles keeps its height as the top indent.
    UpdateGroupPanelIndent();
}

// ---------------------------------------------------------------- widths back to the columns

void TCustomDBGridLx::ColWidthsUpdated() {
    if (FInLayout || !FDataLink || RowPanelActive()) {
        TCustomGridLx::ColWidthsUpdated();
        return;
    }
    // No filter is applied again while the widths change.
    TFilterUpdate filterUpdate(this);
    if ((FDataLink->Active() || FColumns->State() == csCustomized) && TryBeginLayout()) {
        try {
            TCustomGridLx::ColWidthsUpdated();
            TFlagScope guard(FInLayout);
            for (int k = 0; k < FVisibleColumns.Count(); ++k) {
                const int gc = k + FIndicatorOffset;
                if (gc >= TotalColCount()) break;
                TColumnLx* col = FVisibleColumns[k];
                const int extra = k == 0 ? FExtraFirstColumnWidth : 0;
                const int gw = GetColWidths(gc);
                const int limited = col->ClampWidth(gw - extra) + extra;
                if (limited != gw) SetColWidths(gc, limited);
                const int nw = limited - extra;
                if (!FAutoFitColWidths) {
                    col->FWidth = nw;
                    col->FAssignedValues.Include(cvWidth);
                } else if (nw != col->Width()) {
                    if (FOptionsLx.Contains(dghResizeWholeRightPart)) {
                        SpreadWidthToRightColumns(col->Index());
                    } else if (col->AutoFitColWidth()) {
                        const int oldInit = col->FInitWidth;
                        // A zero old width has no proportion to keep.
                        col->FInitWidth = col->Width() > 0 ? SafeMulDiv(col->FInitWidth, nw, col->Width()) : nw;
                        if (k + 1 < FVisibleColumns.Count()) {
                            TColumnLx* next = FVisibleColumns[k + 1];
                            next->FInitWidth = std::max(0, next->FInitWidth - (col->FInitWidth - oldInit));
                        }
                    } else {
                        col->FWidth = nw;
                        col->FAssignedValues.Include(cvWidth);
                    }
                }
            }
        } catch (...) {
            FColWidthsChanged = true;
            EndLayout();
            throw;
        }
        FColWidthsChanged = true;
        EndLayout();
    } else {
        TCustomGridLx::ColWidthsUpdated();
    }
    ReloadInplaceEditor();
    // A memory table's rows take their heights for the new widths now;
    // other data sets have theirs measured at the next layout.
    if (FDataLink->Active() && FIntMemTable && TryBeginLayout()) {
        try {
            UpdateAllDataRowHeights();
        } catch (...) {
            EndLayout();
            throw;
        }
        EndLayout();
    } else {
        FColWidthsChanged = true;
    }
    if (OnColWidthsChanged) OnColWidthsChanged(this);
    UpdateHorzScrollBarInfo();
    // The filter editor follows its cell once the settings are out of their update.
    filterUpdate.End();
    UpdateFilterEdit();
}

void TCustomDBGridLx::ColumnRelocated(int FromIndex, int ToIndex) {
    {
        // No condition is applied again while the columns change places.
        TFilterUpdate filterUpdate(this);
        const int from = GridColToColumnIndex(FromIndex), to = GridColToColumnIndex(ToIndex);
        if (from >= 0 && to >= 0) {
            if (FColumns->State() == csDefault) FDefaultColumnsMoved = true;
            FColumns->GetColumn(from)->SetIndex(to);
            if (OnColumnMoved) OnColumnMoved(this, from, to);
        }
        TCustomGridLx::ColumnRelocated(FromIndex, ToIndex);
        RequestRelayout();
    }
    // The filter editor stays with the current column, at its new place.
    if (FFilterEditMode) FFilterCol = SelectedIndex();
    UpdateFilterEdit();
}

void TCustomDBGridLx::RowHeightsUpdated() {
    // Rows that fit their texts (or take their heights from the program)
    // keep their own heights: none of them becomes every row's.
    if (!FRowHeightChanging && !FInLayout && !FOptionsLx.Contains(dghAutoFitRowHeight) && !OnGetRowHeight) {
        const int first = FOptions.Contains(dgTitles) ? TopDataOffset() : 0;
        for (int r = first; r < RowCount(); ++r)
            if (GetRowHeights(r) != FStdDefaultRowHeight) {
                FRowLines = 0;
                SetRowHeight(GetRowHeights(r));
                UpdateVertScrollBarInfo();
                break;
            }
    }
    TCustomGridLx::RowHeightsUpdated();
}

bool TCustomDBGridLx::IsCellHotTracked(int ACol, int ARow) {
    if (FOptionsLx.Contains(dghHotTrack)) return ACol >= 0 && ARow >= 0;
    // The in-title filter buttons and the indicator's check boxes light up
    // under the mouse.
    if (ARow == TopDataOffset() - 1 && ARow >= 0 && STFilter()->Visible() &&
        STFilter()->Location() == stflInTitleFilterLx)
        return true;
    if (IsIndicatorColumnShown() && ACol == 0) return true;
    return TCustomGridLx::IsCellHotTracked(ACol, ARow);
}

void TCustomDBGridLx::QueryCellBorder(int ACol, int ARow, TGridCellBorderTypeLx BorderType, bool& IsDraw,
                                      TColor& BorderColor, bool& IsExtent) {
    TCustomGridLx::QueryCellBorder(ACol, ARow, BorderType, IsDraw, BorderColor, IsExtent);
    // Inside a multi-level title the bands draw their own lines.
    if (IsUseMultiTitle() && ARow == 0 && FOptions.Contains(dgTitles) && ACol >= FIndicatorOffset &&
        (BorderType == cbtRightLx || BorderType == cbtLeftLx))
        IsDraw = false;
    // grouping hook: a group row is one band over its cells and draws its
    // own bottom line; a record row's first cell draws its own from the end
    // of the indent on, so the indent stays open towards the group's rows.
    if (IsGroupingWorks() && FDataLink->Active() && ACol >= FIndicatorOffset && ARow >= TopDataOffset() &&
        BorderType != cbtTopLx) {
        if (TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(ARow - TopDataOffset())) {
            if (node->NodeType() == dntDataGroupLx) {
                if (BorderType == cbtBottomLx || ACol < TotalColCount() - 1) IsDraw = false;
            } else if (BorderType == cbtBottomLx && ACol == FIndicatorOffset && !RowPanelActive()) {
                IsDraw = false;
            }
        }
    }
}

void InvalidateGridRow(TCustomDBGridLx* Grid, int Row) {
    if (!Grid || Row < 0 || Row >= Grid->TotalRowCount()) return;
    Grid->InvalidateRowAt(Row);
}

// ---------------------------------------------------------------- hot tracking

int TCustomDBGridLx::EditButtonAt(int ACol, int ARow, TColumnLx* Column, int X, int Y) {
    if (!Column) return -1;
    const TRect cell = CellBoundsRect(ACol, ARow);
    if (ARow < TopDataOffset()) {
        // The title's filter button.
        TRect button, cellRect;
        TColumnLx* col = nullptr;
        return TitleFilterButtonHit(TGridCoord(ACol, ARow), TPoint(cell.Left + X, cell.Top + Y), button, col,
                                    cellRect) == 8
                   ? 0
                   : -1;
    }
    if (ARow >= RowCount()) return -1;
    const int flatExtra = Flat() ? 1 : 0;
    const int total = Column->EditButtonsWidth();
    if (total <= 0) return -1;
    int left = cell.Width() - total;
    if (Y >= FInplaceEditorButtonHeight || X < left) return -1;
    TEditButtonStyleLx kind = ebsDropDownLx;
    if (ColumnDefaultButtonKind(Column, kind)) {
        const int w = FInplaceEditorButtonWidth + flatExtra;
        if (X < left + w) return 0;
        left += w;
    }
    if (Column->FEditButtons) {
        TEditButtonsLx* eb = Column->EditButtons();
        for (int i = 0; i < eb->Count(); ++i) {
            TEditButtonLx* b = eb->GetEditButton(i);
            if (!b->Visible()) continue;
            const int w = (b->Width() <= 0 ? FInplaceEditorButtonWidth : b->Width() + flatExtra) + flatExtra;
            if (X >= left && X < left + w) return i + 1;
            left += w;
        }
    }
    return -1;
}

void TCustomDBGridLx::UpdateHotTrackCell(int X, int Y) {
    // 1.
    const TGridCoord old = FHotTrackCell;
    const TGridCoord cell = MouseCoord(X, Y);
    // 2. Inside a row panel the hot cell is the panel's column under the mouse.
    if (RowPanelActive() && cell.X >= FIndicatorOffset && cell.Y >= 0) {
        const TRect r = CellBoundsRect(cell.X, cell.Y);
        const TGridRect box = DataBox();
        const bool inBox = cell.Y >= box.Top && cell.Y <= box.Bottom;
        TColumnLx* c = GetColumnInRowPanelAtPos(RowPanelPointAt(r, TPoint(X, Y)), !inBox);
        const TGridCoord hot(c ? c->Index() + FIndicatorOffset : -1, cell.Y);
        if (hot != FHotTrackCell) {
            if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
            FHotTrackCell = hot;
            InvalidateCellAt(cell.X, cell.Y);
        }
        FHotTrackInCellPos = TPoint(X - r.Left, Y - r.Top);
    } else {
        TCustomGridLx::UpdateHotTrackCell(X, Y);
    }
    if (FHotTrackCell == old && FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) {
        // 3.
        const TRect r = CellBoundsRect(FHotTrackCell.X, FHotTrackCell.Y);
        if (FHotTrackCell.X >= FIndicatorOffset) {
            const int i = GridColToColumnIndex(FHotTrackCell.X);
            TColumnLx* c = i >= 0 ? FColumns->GetColumn(i) : nullptr;
            // 3.1
            if (c && IsUseMultiTitle() && FHotTrackCell.Y == 0 && FOptions.Contains(dgTitles) &&
                c->Index() < static_cast<int>(FLeafFieldArr.size()) && FLeafFieldArr[c->Index()].FLeaf) {
                const bool over = FHotTrackInCellPos.Y <= r.Height() - FLeafFieldArr[c->Index()].FLeaf->Height + 1;
                if (over != FHotTrackMultiTitleOver) {
                    FHotTrackMultiTitleOver = over;
                    InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
                }
            }
            const int b = EditButtonAt(FHotTrackCell.X, FHotTrackCell.Y, c, FHotTrackInCellPos.X,
                                       FHotTrackInCellPos.Y);
            if (b != FHotTrackEditButton && Cursor() == crDefault && !IsSizingPoint(X, Y)) {
                InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
                FHotTrackEditButton = b;
            }
        } else if (IsIndicatorColumnShown()) {
            // 3.2 The row-select check box.
            int right = r.Width();
            if (FIndicatorOptions.Contains(gioShowRowIndicatorLx)) right -= 11;
            const TRect box = RowselCheckboxRect(TRect(0, 0, r.Width(), r.Height()));
            const int left = box.IsEmpty() ? right : right - box.Width();
            const bool in = !box.IsEmpty() && FHotTrackInCellPos.X >= left && FHotTrackInCellPos.X < right;
            const int b = in ? 1 : -1;
            if (b != FHotTrackEditButton) {
                InvalidateCellAt(FHotTrackCell.X, FHotTrackCell.Y);
                FHotTrackEditButton = b;
            }
        } else {
            FHotTrackEditButton = -1;
        }
    } else if (FHotTrackCell != old) {
        FHotTrackEditButton = -1;
    }
    // 4.
    if (FOptionsLx.Contains(dghHotTrack) && (FOptionsLx.Contains(dghRowHighlight) || FOptions.Contains(dgRowSelect))) {
        const bool indicatorMove = (old.X >= 0 && old.X < FIndicatorOffset) !=
                                   (FHotTrackCell.X >= 0 && FHotTrackCell.X < FIndicatorOffset);
        if (FHotTrackCell.Y != old.Y || indicatorMove) {
            if (FHotTrackCell.Y >= 0) InvalidateGridRow(this, FHotTrackCell.Y);
            if (old.Y >= 0) InvalidateGridRow(this, old.Y);
        }
    }
    // 5. The boxes of the grouping panel.
    if (FDataGrouping && FDataGrouping->GroupPanelVisible()) {
        int level = -1, button = -1;
        const int n = FDataGrouping->ActiveGroupLevelsCount();
        // A box's place on the screen: mirrored in a right-to-left grid.
        auto shown = [&](int i) {
            const TRect r = FDataGrouping->GetActiveGroupLevels(i)->GroupPanelRect();
            const int w = ClientWidth();
            return UseRightToLeftAlignment() ? TRect(w - r.Right, r.Top, w - r.Left, r.Bottom) : r;
        };
        for (int i = 0; i < n; ++i) {
            TGridDataGroupLevelLx* l = FDataGrouping->GetActiveGroupLevels(i);
            if (!l->Column()) continue;
            TRect pr = shown(i);
            pr.Inflate(-1, -1);
            if (X >= pr.Left && X < pr.Right && Y >= pr.Top && Y < pr.Bottom) {
                level = i;
                if (IsFilterButtonInTitle(l->Column())) {
                    TRect b;
                    if (GetTitleFilterButtonRect(TPoint(X, Y), pr, b)) button = 0;
                }
                break;
            }
        }
        if (level != FDataGrouping->FHotTrackGroupLevelIdx || button != FDataGrouping->FHotTrackEditButton) {
            auto repaintBox = [&](int i) {
                if (i < 0 || i >= n) return;
                const TRect pr = shown(i);
                InvalidateRect(&pr, false);
            };
            repaintBox(FDataGrouping->FHotTrackGroupLevelIdx);
            FDataGrouping->FHotTrackGroupLevelIdx = level;
            FDataGrouping->FHotTrackEditButton = button;
            repaintBox(level);
        }
    }
}

// The base grid's row sizing follows at once, not at the next options change.
void TCustomDBGridLx::SetRowSizingAllowed(bool v) {
    if (v == FRowSizingAllowed) return;
    FRowSizingAllowed = v;
    ApplyOptionsToBase();
}
