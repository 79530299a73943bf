// The row detail panel: a container under the current row that pushes the
// following rows down, opened and closed by a button at the left end of the
// row's first data cell; and the drop-down sign of the indicator title.

#include "grid/DBGridLxDetail.h"

#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxSelection.h"
#include "platform/core/Filer.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace {
constexpr int DetailButtonWidth = 18;
struct TFlagHold {
    explicit TFlagHold(bool& f) : Flag(f), Old(f) { Flag = true; }
    ~TFlagHold() { Flag = Old; }
    bool& Flag;
    bool Old;
};
}  // namespace

TRowDetailPanelControlLx::TRowDetailPanelControlLx(TComponent* AOwner) : TCustomPanel(AOwner) {
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                     csReplicatable});
    SetBounds(0, 0, 185, 41);
    SetBorderStyle(bsSingle);
    SetBevelOuter(bvNone);
}

void TRowDetailPanelControlLx::CMChildKey(TWMKey& Message) {
    auto* grid = dynamic_cast<TCustomDBGridLx*>(Parent());
    if (grid && Message.CharCode() == VK_UP && (GetKeyState(VK_CONTROL) & 0x8000) != 0 &&
        !ComponentState().Contains(csDesigning)) {
        grid->SetFocus();
        Message.Result = 1;
        return;
    }
    TCustomPanel::CMChildKey(Message);
}

void TRowDetailPanelControlLx::DefaultHandler(TMessage& Message) {
    // Without ParentPopupMenu the grid's menu does not open over the panel.
    if (Message.Msg == WM_CONTEXTMENU && !FParentPopupMenu) return;
    TCustomPanel::DefaultHandler(Message);
}

void TRowDetailPanelControlLx::DefineProperties(TFiler* Filer) {
    TCustomPanel::DefineProperties(Filer);
    Filer->DefineProperty(
        QStringLiteral("BorderStyle"),
        [this](TReader* R) {
            const std::int64_t v = R->ReadInteger();
            if (v == bsNone || v == bsSingle) SetBorderStyle(TBorderStyle(v));
        },
        [this](TWriter* W) { W->WriteInteger(BorderStyle()); }, BorderStyle() != bsSingle);
    Filer->DefineProperty(
        QStringLiteral("ParentPopupMenu"), [this](TReader* R) { SetParentPopupMenu(R->ReadBoolean()); },
        [this](TWriter* W) { W->WriteBoolean(FParentPopupMenu); }, !FParentPopupMenu);
}

// ---------------------------------------------------------------- settings

TRowDetailPanelLx::TRowDetailPanelLx(TCustomDBGridLx* AGrid)
    : FGrid(AGrid), FBevelInner(bvRaised), FBevelOuter(bvLowered), FColor(AGrid->FixedColor()) {}

void TRowDetailPanelLx::Replace() { FGrid->UpdateRowDetailPanelPlacement(); }

void TRowDetailPanelLx::SetActive(bool v) {
    if (v == FActive) return;
    FActive = v;
    if (!v) SetVisible(false);
    Replace();
    FGrid->RequestRelayout();
    FGrid->Invalidate();
}

void TRowDetailPanelLx::SetVisible(bool v) {
    if (v == FVisible) return;
    const bool destroying = FGrid->ComponentState().Contains(csDestroying);
    if (v) {
        TDataSet* ds = FGrid->DataSet();
        bool can = FGrid->DataLink()->Active() && ds && !ds->IsEmpty();
        if (!can) return;
        if (!destroying && FGrid->OnRowDetailPanelShow) FGrid->OnRowDetailPanelShow(FGrid, can);
        if (!can) return;
    } else {
        bool can = true;
        if (!destroying && FGrid->OnRowDetailPanelHide) FGrid->OnRowDetailPanelHide(FGrid, can);
        if (!can) return;
    }
    FVisible = v;
    Replace();
    if (v && !destroying) FGrid->ScrollRowDetailPanelIntoView();
    FGrid->Invalidate();
}

void TRowDetailPanelLx::SetWidth(int v) {
    if (v != FWidth) FWidth = v, Replace();
}
void TRowDetailPanelLx::SetHeight(int v) {
    if (v != FHeight) FHeight = v, Replace();
}
void TRowDetailPanelLx::SetBevelEdges(TRowDetailBevelEdgesLx v) {
    if (v != FBevelEdges) FBevelEdges = v, Replace();
}
void TRowDetailPanelLx::SetBevelInner(int v) {
    if (v != FBevelInner) FBevelInner = v, Replace();
}
void TRowDetailPanelLx::SetBevelOuter(int v) {
    if (v != FBevelOuter) FBevelOuter = v, Replace();
}
void TRowDetailPanelLx::SetBevelKind(TRowDetailBevelKindLx v) {
    if (v != FBevelKind) FBevelKind = v, Replace();
}
void TRowDetailPanelLx::SetBevelWidth(int v) {
    if (v != FBevelWidth) FBevelWidth = v, Replace();
}
void TRowDetailPanelLx::SetBorderStyle(TBorderStyle v) {
    if (v != FBorderStyle) FBorderStyle = v, Replace();
}
TColor TRowDetailPanelLx::Color() const { return FParentColor ? FGrid->Color() : FColor; }
void TRowDetailPanelLx::SetColor(TColor v) {
    FColor = v;
    FParentColor = false;
    Replace();
}
void TRowDetailPanelLx::SetParentColor(bool v) {
    if (v != FParentColor) FParentColor = v, Replace();
}

void TRowDetailPanelLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TRowDetailPanelLx*>(Source))
        SetActive(s->Active());
    else
        TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- the grid's side

TRowDetailPanelLx* TCustomDBGridLx::RowDetailPanel() {
    if (!FRowDetailPanel) FRowDetailPanel = std::make_unique<TRowDetailPanelLx>(this);
    return FRowDetailPanel.get();
}

TRowDetailPanelControlLx* TCustomDBGridLx::RowDetailData() {
    if (!FRowDetailData) {
        FRowDetailData = new TRowDetailPanelControlLx(this);
        FRowDetailData->SetName(QStringLiteral("RowDetailData"));
        FRowDetailData->SetVisible(false);
        FRowDetailData->SetParent(this);
    }
    return FRowDetailData;
}

// The panel's area belongs to the current row: its height grows by the
// panel's, and the container sits in that extra space.
void TCustomDBGridLx::UpdateRowDetailPanelPlacement() {
    if (!FRowDetailPanel || !HandleAllocated() || !FDataLink) return;
    TRowDetailPanelLx* s = FRowDetailPanel.get();
    const int top = TopDataOffset();
    // The heights set here are the panel's, not a row height the user chose.
    TFlagHold holdHeights(FRowHeightChanging);
    // The row that carried the panel gets its own height back first.
    const int was = FRowDetailGridRow;
    FRowDetailGridRow = -1;
    if (was >= top && was < RowCount()) ApplyDataRowHeight(was - top);
    const bool active = FDataLink->Active();
    const int dataRow = DetailPanelDataRow();
    const int gridRow = dataRow + top;
    const bool open = s->Active() && s->Visible() && active && gridRow >= top && gridRow < RowCount();
    // The current row holds the panel's space whether or not it is
    // scrolled into view.
    if (open) {
        FRowDetailGridRow = gridRow;
        ApplyDataRowHeight(dataRow);
    }
    bool show = open && gridRow >= TopRow();
    TRect cell;
    int rowH = 0;
    if (show) {
        rowH = std::max(1, CalcDataRowHeight(dataRow));
        // Placed by the left column shown (the first data column while
        // columns are frozen), so a grid scrolled sideways keeps it.
        cell = CellBoundsRect(FrozenColCount() > 0 ? FIndicatorOffset : LeftCol(), gridRow);
        show = cell.Bottom > cell.Top && cell.Top + rowH < ClientHeight();
    }
    if (!show) {
        if (FRowDetailData) FRowDetailData->SetVisible(false);
        return;
    }
    TRowDetailPanelControlLx* ctl = RowDetailData();
    const int panelTop = cell.Top + rowH;
    // x is counted from the grid's leading edge: the right one for a
    // right-to-left grid.
    const bool rtl = UseRightToLeftAlignment();
    const int x = (rtl ? ClientWidth() - cell.Right : cell.Left) + GetCellTreeElmentsAreaWidth() +
                  FExtraFirstColumnWidth + DetailButtonWidth;
    const int lw = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
    int w;
    if (s->Width() > 0)
        w = ClientWidth() - x >= s->Width() ? s->Width() : ClientWidth() - x;
    else
        w = std::min(GridWidth(), ClientWidth()) - x - lw;
    const int h = s->Height() > 0 && panelTop + s->Height() <= ClientHeight() ? s->Height() : ClientHeight() - panelTop;
    w = std::max(0, w);
    ctl->SetBounds(rtl ? ClientWidth() - x - w : x, panelTop, w, std::max(0, h));
    ctl->SetBorderStyle(s->BorderStyle());
    ctl->SetBevelInner(static_cast<TBevelCut>(s->BevelInner()));
    ctl->SetBevelOuter(static_cast<TBevelCut>(s->BevelOuter()));
    ctl->SetBevelWidth(s->BevelWidth());
    ctl->SetBevelKind(static_cast<TBevelKind>(s->BevelKind()));
    TBevelEdges edges;
    for (TRowDetailBevelEdgeLx e : {beLeftLx, beTopLx, beRightLx, beBottomLx})
        if (s->BevelEdges().Contains(e)) edges.Include(static_cast<TBevelEdge>(e));
    ctl->SetBevelEdges(edges);
    // A parent-coloured panel follows the grid's colour from then on.
    ctl->SetColor(s->Color());
    ctl->SetParentColor(s->ParentColor());
    ctl->SetVisible(true);
}

// The records above the current one scroll away until the open panel fits
// under it (as far as there are records below to take their places); the
// current record stays the same.
void TCustomDBGridLx::ScrollRowDetailPanelIntoView() {
    TDataSet* ds = DataSet();
    if (!ds || !FDataLink->Active() || !HandleAllocated() || FRowDetailGridRow < 0) return;
    const int top = TopDataOffset();
    if (IsGroupingWorks()) {
        // Every row of the group tree is a row of the grid: the top row goes
        // down to the smallest one under which the current row, now taller,
        // shows whole (its own row at least).
        TGridLayoutLx l;
        CalcAxisLayout(l);
        const int lw = l.Vert.EffectiveLineWidth;
        int pos = l.Vert.DataEnd, first = FRowDetailGridRow;
        for (int i = FRowDetailGridRow; i >= FixedRows(); --i) {
            pos -= GetRowHeights(i) + lw;
            if (pos < l.Vert.FixedBoundary) break;
            first = i;
        }
        if (first > TopRow()) {
            SetTopRow(first);
            UpdateRowDetailPanelPlacement();
        }
        return;
    }
    const TRect cell = CellBoundsRect(FIndicatorOffset, FRowDetailGridRow);
    const int rowH = std::max(1, CalcDataRowHeight(FRowDetailGridRow - top));
    const int overflow = cell.Top + rowH + FRowDetailPanel->Height() - ClientHeight();
    const int step = FStdDefaultRowHeight + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
    if (overflow <= 0 || step <= 0) return;
    const int k = std::min(FDataLink->ActiveRecord(), (overflow + step - 1) / step);
    if (k <= 0) return;
    TFlagHold scrolling(FScrollingForDetailPanel);
    const int moved = ds->MoveBy(FDataLink->RecordCount() - 1 - FDataLink->ActiveRecord() + k);
    ds->MoveBy(-moved);
    UpdateRowDetailPanelPlacement();
}

// Closing the panel before the current record moves; false when the
// program refused to close it.
bool TCustomDBGridLx::CloseRowDetailPanelForMove() {
    if (!FRowDetailPanel || !FRowDetailPanel->Visible() || !FDataLink->Active()) return true;
    FRowDetailPanel->SetVisible(false);
    return !FRowDetailPanel->Visible();
}

int TCustomDBGridLx::DrawRowDetailPanelArea(int DataRow, const TRect& Rect, TGridDrawState State) {
    if (!FRowDetailPanel || !FRowDetailPanel->Active()) return 0;
    TCanvas* c = Canvas();
    TColor back = Color();
    TDataSet* ds = DataSet();
    if (ds && FOptions.Contains(dgMultiSelect) && EnterInstantReadRow(DataRow)) {
        if (SelectedRows()->IndexOf(ds->Bookmark()) >= 0) back = clHighlight;
        LeaveInstantReadRow();
    }
    const bool rtl = UseRightToLeftAlignment();
    const TRect strip = rtl ? TRect(Rect.Right - DetailButtonWidth, Rect.Top, Rect.Right, Rect.Bottom)
                            : TRect(Rect.Left, Rect.Top, Rect.Left + DetailButtonWidth, Rect.Bottom);
    c->Brush()->SetColor(back);
    c->FillRect(strip);
    const bool open = FRowDetailPanel->Visible() && DataRow == DetailPanelDataRow();
    const bool phase = ((FStdDefaultRowHeight + TopRow()) % 2) != 0;
    PaintTreeGlyph(c, strip, open ? 3 : 7, false, false, 1.0, 1.0, phase);
    return DetailButtonWidth;
}

bool TCustomDBGridLx::IsPointInRowDetailButton(int X, const TRect& CellRect, TColumnLx* Column) {
    if (!FRowDetailPanel) return false;
    const int area = RowPanelActive() ? 0 : FExtraFirstColumnWidth;
    bool has = FRowDetailPanel->Active();
    if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, has);
    if (!has || FVisibleColumns.Count() == 0 || Column != FVisibleColumns[0]) return false;
    if (UseRightToLeftAlignment()) X = (CellRect.Right - CellRect.Left) - X;
    return area <= X && X < area + DetailButtonWidth;
}

bool TCustomDBGridLx::IsMouseOnRowDetailButton(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FRowDetailPanel || !FRowDetailPanel->Active()) return false;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y < TopDataOffset() || cell.X < FIndicatorOffset || cell.Y >= RowCount()) return false;
    const int index = GridColToColumnIndex(cell.X);
    TColumnLx* col = RowPanelActive() ? (FVisibleColumns.Count() > 0 ? FVisibleColumns[0] : nullptr)
                                      : (index >= 0 ? FColumns->GetColumn(index) : nullptr);
    const TRect r = CellBoundsRect(cell.X, cell.Y);
    // The button is as tall as the record's own row, not the panel under it.
    if (cell.Y == FRowDetailGridRow && Y >= r.Top + CalcDataRowHeight(cell.Y - TopDataOffset())) return false;
    return IsPointInRowDetailButton(X - r.Left, r, col);
}

void TCustomDBGridLx::SetShowIndicatorTitleDropDownSign(bool v) {
    if (v == FIndicatorTitleDropDownSign) return;
    FIndicatorTitleDropDownSign = v;
    InvalidateCellAt(0, 0);
}
