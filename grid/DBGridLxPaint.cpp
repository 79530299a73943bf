// Painting of the data grid: the cell dispatcher, data cells with their
// colours, check boxes, images, texts and faded buttons; titles on one or
// several levels with sort markers; the indicator column with its marks;
// footer cells; the empty-data notice; the cell text routines; and the
// mirrored output of a right-to-left grid.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxSelection.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Forms.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

// Texts are drawn up to their first NUL, and never more than a screenful of
// characters is handed to the text engine: a cell shows a line at most.
constexpr int MaxCellTextChars = 32768;
// Room right of a sort index drawn without its arrow.
constexpr int IndexGapLx = 3;

String CellTextOf(const String& Text) {
    const int nul = Text.indexOf(QChar(0));
    String t = nul >= 0 ? Text.left(nul) : Text;
    if (t.size() > MaxCellTextChars) t.truncate(MaxCellTextChars);
    return t;
}

UINT AlignFlag(TAlignment a) {
    switch (a) {
        case taRightJustify: return DT_RIGHT;
        case taCenter: return DT_CENTER;
        default: return DT_LEFT;
    }
}

}  // namespace

// ---------------------------------------------------------------- text routines

TRect SwapRectSides(const TRect& R) { return TRect(R.Left, R.Top, R.Left + R.Height(), R.Top + R.Width()); }

void WriteCellText(TCanvas* Canvas, const TRect& R, bool Opaque, int DX, int DY, const String& Text,
                   TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis, int LeftMarg,
                   int RightMarg, bool RightToLeft) {
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    const String text = CellTextOf(Text);
    const TBrushStyle oldStyle = Canvas->Brush()->Style();
    const TColor oldColor = Canvas->Brush()->Color();
    if (!WordWrap && !EndEllipsis && LeftMarg == 0 && RightMarg == 0 && !RightToLeft &&
        Text.size() <= MaxCellTextChars) {
        // The plain path of one line: measured once, written clipped to the
        // cell, the cell filled by the same call when opaque.
        const int w = Alignment == taLeftJustify ? 0 : Canvas->TextWidth(text);
        int x = R.Left + DX;
        if (Alignment == taRightJustify) x = R.Right - w - 3;
        if (Alignment == taCenter) x = R.Left + (R.Right - R.Left) / 2 - w / 2;
        int y = R.Top;
        if (Layout != tlTop) {
            const int h = Canvas->TextHeight(text);
            if (h < R.Height() - DY) y = Layout == tlCenter ? (R.Top + R.Bottom - h) / 2 - DY : R.Bottom - h - DY;
        }
        if (!Opaque) Canvas->Brush()->SetStyle(bsClear);
        Canvas->TextRect(R, x, y + DY, text);
        Canvas->Brush()->SetStyle(oldStyle);
        Canvas->Brush()->SetColor(oldColor);
        return;
    }
    if (Opaque) Canvas->FillRect(R);
    Canvas->Brush()->SetStyle(bsClear);
    // A left-aligned text is shown from its start: no more characters can be
    // seen than the visible lines hold at one pixel each, so a huge text is
    // not laid out beyond them (the layout of an unbroken run costs more
    // than its length).
    String shown = text;
    if (Alignment == taLeftJustify && !RightToLeft && Canvas->Painter() && Canvas->Painter()->device()) {
        const int deviceWidth = Canvas->Painter()->device()->width();
        const int visibleWidth = std::max(1, std::min(R.Width(), deviceWidth));
        const int lineHeight = std::max(1, Canvas->TextHeight(QStringLiteral("Wg")));
        const int lines = WordWrap ? R.Height() / lineHeight + 1 : 1;
        const qint64 cap = qint64(lines) * (visibleWidth + 2);
        if (shown.size() > cap) shown.truncate(int(cap));
    }
    UINT flags = (WordWrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_EXPANDTABS | DT_NOPREFIX | AlignFlag(Alignment);
    if (EndEllipsis) flags |= DT_END_ELLIPSIS;
    if (RightToLeft) flags |= DT_RTLREADING;
    TRect tr(R.Left + DX + LeftMarg, R.Top + DY, R.Right - DX - RightMarg, R.Bottom - DY);
    if (tr.Right <= tr.Left) tr.Right = tr.Left + 1;
    const TRect inner = tr;
    if (Layout != tlTop) {
        TRect m = tr;
        DrawText(Canvas->Handle(), shown, m, flags | DT_CALCRECT);
        const int th = m.Height();
        if (Layout == tlCenter)
            tr.Top = tr.Top + (tr.Height() - th) / 2;
        else
            tr.Top = tr.Bottom - th;
    }
    if (DX > 0) tr.Bottom += 1;
    // Text taller than the room is cut at the cell, whatever the layout. The
    // clip is taken in the canvas's own (possibly mirrored) coordinates.
    QPainter* p = Canvas->Painter();
    p->save();
    p->setClipRect(QRect(inner.Left, inner.Top, inner.Width(), inner.Height()), Qt::IntersectClip);
    DrawText(Canvas->Handle(), shown, tr, flags);
    p->restore();
    Canvas->Brush()->SetStyle(oldStyle);
    Canvas->Brush()->SetColor(oldColor);
}

void WriteCellTextSimple(TCanvas* Canvas, const TRect& R, int DX, TAlignment Alignment, const String& Text,
                         int DY) {
    const String text = CellTextOf(Text);
    const int w = Canvas->TextWidth(text);
    int x = R.Left + DX;
    if (Alignment == taRightJustify) x = R.Right - w - 3;
    if (Alignment == taCenter) x = R.Left + (R.Right - R.Left) / 2 - w / 2;
    ExtTextOut(Canvas->Handle(), x, R.Top + DY, ETO_CLIPPED | ETO_OPAQUE, &R, text);
}

int DrawVerticalCellText(TCanvas* Canvas, const TRect& R, bool Fill, int DX, int DY, const String& Text,
                         TAlignment Alignment, TTextLayout Layout, bool EndEllipsis, bool MeasureOnly) {
    const String text = CellTextOf(Text);
    const int len = Canvas->TextWidth(text);
    if (MeasureOnly) return len;
    const int th = Canvas->TextHeight(text);
    int x = R.Left + DX;
    if (Alignment == taRightJustify) x = R.Right - th;
    if (Alignment == taCenter) x = (R.Left + R.Right) / 2 - th / 2;
    int y = R.Top + len;
    if (Layout == tlBottom) y = R.Bottom - DY;
    if (Layout == tlCenter) y = (R.Top + R.Bottom) / 2 + len / 2;
    if (Fill) Canvas->FillRect(R);
    QPainter* p = Canvas->Painter();
    p->save();
    p->setClipRect(QRect(R.Left, R.Top, R.Width(), R.Height()), Qt::IntersectClip);
    p->translate(x, y);
    p->rotate(-90);
    const TBrushStyle old = Canvas->Brush()->Style();
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->TextOut(0, 0, text);
    Canvas->Brush()->SetStyle(old);
    p->restore();
    return len;
}

bool MeasureCellText(TCanvas* Canvas, int Margin, int& TextHeight, int& TextWidth, bool WordWrap, const TRect& R,
                     const String& Text) {
    TRect m(0, 0, std::max(1, R.Width() - Margin - 2), 0);
    DrawText(Canvas->Handle(), CellTextOf(Text), m,
             DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    TextHeight = m.Height();
    TextWidth = m.Width();
    return TextWidth > R.Width() - Margin - 2 || TextHeight > R.Height();
}

// ---------------------------------------------------------------- dispatch

void TCustomDBGridLx::Paint() {
    if (IsPaintingLocked()) return;
    FPaintedDataCells = 0;
    for (TColumnLx* c : FVisibleColumns)
        if (c->HideDuplicates()) c->FCheckedDuplicates.assign(VisibleDataRowsCount() + 2, false);
    for (TLeafCol& l : FLeafFieldArr)
        if (l.FLeaf) l.FLeaf->Drawed = false;
    FHeadTree->DoForAllNode([](THeadTreeNode* n) { n->Drawed = false; });
    // A right-to-left grid paints through the mirrored canvas: lines, fills
    // and pictures land mirrored, texts stay readable at their mirrored place.
    const bool mirror = UseRightToLeftAlignment();
    if (mirror) SetCanvasMirrored(true);
    try {
        TCustomGridLx::Paint();
        if (FEmptyDataInfo->Showing()) FEmptyDataInfo->PaintEmptyDataInfo();
    } catch (...) {
        if (mirror) SetCanvasMirrored(false);
        throw;
    }
    if (mirror) SetCanvasMirrored(false);
}

void TCustomDBGridLx::PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    int areaCol = 0, areaRow = 0;
    const TCellTypeLx t = GetCellType(ACol, ARow, areaCol, areaRow);
    if (PaintCellPanels(ACol, ARow, ARect, AState, t, areaRow)) return;
    if (IsGroupingWorks() && t.Vert == gctDataRowLx && PaintGroupedCell(ACol, ARow, areaCol, areaRow, ARect, AState, t))
        return;  // grouping hook
    if (t.Horz == gctIndicatorLx)
        DrawIndicatorCell(ACol, ARow, areaCol, areaRow, ARect, AState, t);
    else if (t.Vert == gctFooterLx)
        DrawFooterCell(ACol, ARow, areaCol, areaRow, ARect, AState, t);
    else if (t.Vert == gctDataRowLx)
        DrawDataCell(ACol, ARow, areaCol, areaRow, ARect, AState, t);
    else
        DrawTitleCell(ACol, ARow, areaCol, areaRow, ARect, AState, t);
}

bool TCustomDBGridLx::IsCell3D(TCellTypeLx CellType, TGridDrawState State) const {
    if (FOptionsLx.Contains(dghFixed3D) && State.Contains(gdFixed) &&
        (CellType.Horz == gctIndicatorLx || CellType.Vert < gctDataRowLx))
        return true;
    if (FOptionsLx.Contains(dghFooter3D) && CellType.Vert == gctFooterLx) return true;
    if (FOptionsLx.Contains(dghData3D) && !State.Contains(gdFixed) && CellType.Vert != gctFooterLx) return true;
    return false;
}

void TCustomDBGridLx::DrawCellFrame3D(const TRect& ARect, bool Highlight, bool Down) {
    DrawCellFrame3D(ARect, true, true, Down, false);
}

// Leading sides are the left and the top, trailing ones the right and the
// bottom; a mirrored canvas turns them to the reading order by itself.
void TCustomDBGridLx::DrawCellFrame3D(const TRect& ARect, bool TrailingEdge, bool LeadingEdge, bool Down,
                                      bool Pressed) {
    TCanvas* c = Canvas();
    const UINT edge = Down || Pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER;
    TRect r = ARect;
    if (!Flat()) {
        const UINT flags = LeadingEdge && TrailingEdge
                               ? UINT(BF_RECT)
                               : UINT((LeadingEdge ? BF_TOPLEFT : BF_TOP) | (TrailingEdge ? BF_BOTTOMRIGHT : BF_BOTTOM));
        DrawEdge(c->Handle(), r, edge, flags);
        return;
    }
    // A flat cell keeps the background on its trailing sides and shows the
    // edge on its leading ones only.
    const TColor oldPen = c->Pen()->Color();
    c->Pen()->SetColor(c->Brush()->Color());
    if (TrailingEdge) {
        const TPoint pts[3] = {TPoint(r.Left, r.Bottom - 1), TPoint(r.Right - 1, r.Bottom - 1),
                               TPoint(r.Right - 1, r.Top - 1)};
        c->Polyline(pts, 3);
    } else {
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Right, r.Bottom - 1);
    }
    c->Pen()->SetColor(oldPen);
    DrawEdge(c->Handle(), r, edge, LeadingEdge ? UINT(BF_TOPLEFT) : UINT(BF_TOP));
}

// ---------------------------------------------------------------- data cells

bool TCustomDBGridLx::HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                             TColor& AColor, TFont* AFont) {
    const bool current = AState.Contains(gdCurrent) || (FOptions.Contains(dgRowSelect) && DataRow >= 0 &&
                                                        DataRow == FDataLink->ActiveRecord());
    if (AState.Contains(gdSelected)) {
        AColor = clHighlight;
        AFont->SetColor(clHighlightText);
        return true;
    }
    if (!current) return false;
    const bool focused = HasInputFocus();
    if (FOptions.Contains(dgRowSelect)) {
        if (focused || FOptions.Contains(dgAlwaysShowSelection)) {
            AColor = clHighlight;
            AFont->SetColor(clHighlightText);
            return true;
        }
        return false;
    }
    if (!AState.Contains(gdCurrent) || (EditorMode() && InplaceEditor() && InplaceEditor()->Visible())) return false;
    if (focused && FOptionsLx.Contains(dghHighlightFocus)) {
        AColor = clHighlight;
        AFont->SetColor(clHighlightText);
        return true;
    }
    if (FOptions.Contains(dgAlwaysShowSelection)) {
        AColor = focused ? clHighlight : clBtnShadow;
        AFont->SetColor(clHighlightText);
        return true;
    }
    return false;
}

bool TCustomDBGridLx::IsEditButtonsShown(TColumnLx* Column, int AreaRow, TGridDrawState State) {
    if (Column->EditButtonsWidth() <= 0) return false;
    if (Column->AlwaysShowEditButton()) return true;
    if (FEditButtonsShowOptions.Contains(sebShowOnlyForCurCellLx) && !State.Contains(gdCurrent)) return false;
    if (FEditButtonsShowOptions.Contains(sebShowOnlyForCurRowLx) && AreaRow != FDataLink->ActiveRecord())
        return false;
    if (FEditButtonsShowOptions.Contains(sebShowOnlyWhenGridActiveLx) && !HasInputFocus()) return false;
    if (FEditButtonsShowOptions.Contains(sebShowOnlyWhenDataEditingLx) && !FDataLink->Editing()) return false;
    return true;
}

void TCustomDBGridLx::DrawDataCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                   TGridDrawState State, TCellTypeLx CellType) {
    TCanvas* c = Canvas();
    TColumnLx* col = AreaCol >= 0 && AreaCol < FVisibleColumns.Count() ? FVisibleColumns[AreaCol] : nullptr;
    if (!col) {
        c->Brush()->SetColor(Color());
        c->FillRect(ARect);
        return;
    }
    // The canvas keeps its font while the cells share one: a changed font
    // makes the text engine start over.
    TFont* cf = col->Font();
    if (!c->Font()->IsEqual(*cf))
        c->Font()->Assign(cf);
    else if (c->Font()->Color() != cf->Color())
        c->Font()->SetColor(cf->Color());
    c->Brush()->SetColor(col->Color());
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || AreaRow < 0 || (AreaRow >= ShownRowCount()) ||
        (ds && ds->IsEmpty() && ds->State() != dsInsert)) {
        c->FillRect(ARect);
        return;
    }
    if (!EnterInstantReadRow(AreaRow)) {
        c->FillRect(ARect);
        return;
    }
    struct TLeave {
        TCustomDBGridLx* G;
        ~TLeave() { G->LeaveInstantReadRow(); }
    } leave{this};
    ++FPaintedDataCells;
    TColor back = col->Color();
    if (col->Color() == Color() && OddRowColor() != EvenRowColor() && ds && ds->IsSequenced()) {
        const int recNo = ds->RecNo();
        back = (recNo % 2 == 1) ? OddRowColor() : EvenRowColor();
    }
    TColCellParamsLx* p = FColCellParamsLx.get();
    p->FState = State;
    // Selection hook: a cell of the selection paints as selected.
    if (ds && IsDataCellSelected(col->Index(), ds->Bookmark())) p->FState.Include(gdSelected);
    p->FFont = c->Font();
    p->FAlignment = col->Alignment();
    p->FBackground = back;
    p->FSuppressActiveCellColor = false;
    p->FText = col->DisplayText();
    p->FImageIndex = col->GetImageIndex();
    const TColumnLxType type = col->GetColumnType();
    // Only a check-box cell shows its state; other columns are spared the
    // text conversion the state needs.
    p->FCheckboxState = type == ctCheckboxes ? col->CheckboxState() : cbUnchecked;
    p->FBlankCell = false;
    p->FReadOnly = !col->CanModify(false);
    p->FCol = ACol;
    p->FRow = ARow;
    p->FCellRect = ARect;
    p->FTextEditing = col->TextEditing();
    if (OnGetCellParams) OnGetCellParams(this, col, c->Font(), p->FBackground, State);
    col->GetColCellParams(false, p);
    bool processed = false;
    if (OnAdvDrawDataCell)
        OnAdvDrawDataCell(this, TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), col, ARect, p, processed);
    if (!processed && col->OnAdvDrawDataCell)
        col->OnAdvDrawDataCell(this, TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), col, ARect, p,
                               processed);
    if (!processed) DefaultDrawColumnDataCell(TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), col, ARect, p);
    if (FDBDefaultDrawing && State.Contains(gdFocused) && HasInputFocus() && !FOptions.Contains(dgRowSelect) &&
        !(EditorMode() && InplaceEditor() && InplaceEditor()->Visible()))
        c->DrawFocusRect(ARect);
}

void TCustomDBGridLx::DrawCheckBoxCell(const TRect& ARect, TCheckBoxState State, TColor Color) {
    TCanvas* c = Canvas();
    const int cw = DefaultCheckBoxWidth(), ch = DefaultCheckBoxHeight();
    TRect r = ARect;
    if (r.Width() >= cw) {
        r.Left += (r.Width() - cw) / 2;
        r.Right = r.Left + cw;
    }
    if (r.Height() >= ch) {
        r.Top += (r.Height() - ch) / 2;
        r.Bottom = r.Top + ch;
    }
    c->Brush()->SetColor(Color);
    PaintCheckBoxButton(c->Handle(), r, State, false, false, Flat(), true);
}

void TCustomDBGridLx::PaintFadedCellButton(const TRect& ButtonRect, const TRect& OuterRect, bool Hot, int Level,
                                           TColor Color) {
    TCanvas* c = Canvas();
    TRect r = ButtonRect;
    r.Bottom = std::min(r.Bottom, OuterRect.Bottom);
    if (r.Width() <= 0 || r.Height() <= 0) return;
    QPainter* p = c->Painter();
    p->save();
    p->setClipRect(QRect(OuterRect.Left, OuterRect.Top, OuterRect.Width(), OuterRect.Height()), Qt::IntersectClip);
    // Faded buttons: the cell colour under them, then the button at
    // (100 - Level) percent opacity.
    c->Brush()->SetColor(Color);
    c->FillRect(r);
    p->setOpacity(Level == 0 ? 1.0 : Round((100 - Level) * 2.55) / 255.0);
    DrawButtonControl(c, bcsDropDownLx, r, false, false, Hot, Flat(), true);
    p->restore();
}

void TCustomDBGridLx::DefaultDrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnLx* Column,
                                                const TRect& AreaRect, TColCellParamsLx* Params) {
    TCanvas* c = Canvas();
    TCellTypeLx ct{gctDataColLx, gctDataRowLx};
    TRect fill = AreaRect;
    bool is3D = IsCell3D(ct, Params->FState);
    if (Params->FBlankCell && !is3D && FOptionsLx.Contains(dghFixed3D)) is3D = true;
    const TRect frame = AreaRect;
    const int hm = is3D ? 1 : 2;
    const int vm = Flat() ? hm - 1 : hm;
    if (is3D) {
        if (Flat()) {
            fill.Left += 1;
            fill.Top += 1;
        } else {
            fill = TRect(fill.Left + 1, fill.Top + 1, fill.Right - 1, fill.Bottom - 1);
        }
    }
    const bool buttons = !Params->FBlankCell && IsEditButtonsShown(Column, AreaCell.Y, Params->FState);
    const int bw = buttons ? Column->EditButtonsWidth() : 0;
    fill.Right -= bw;
    if (Params->FBlankCell && !Params->FSuppressActiveCellColor) Params->FBackground = FixedColor();
    bool highlight = false;
    const bool isCurrent = AreaCell.Y == FDataLink->ActiveRecord() &&
                           (Cell.X == Col() || FOptions.Contains(dgRowSelect));
    if (!(Params->FSuppressActiveCellColor && isCurrent))
        highlight = HighlightDataCellColor(AreaCell.X, AreaCell.Y, Params->FText, Params->FState,
                                           Params->FBackground, Params->FFont);
    if (highlight) Params->FState.Include(gdSelected);
    c->Brush()->SetColor(Params->FBackground);
    if (Params->FFont != c->Font()) {
        if (!c->Font()->IsEqual(*Params->FFont))
            c->Font()->Assign(Params->FFont);
        else
            c->Font()->SetColor(Params->FFont->Color());
    }
    // Hidden duplicates: the text of a record equal to the one above is left
    // out so that a run of equal values reads as one.
    // The grid line inside such a run is painted over in the cell colour.
    bool eraseTop = false, eraseBottom = false;
    if (Column->HideDuplicates() && !Params->FBlankCell) {
        const String mine = Params->FText;
        auto neighbour = [&](int Row, String& Text) {
            if (Row < 0 || Row >= FDataLink->RecordCount() || !EnterInstantReadRow(Row)) return false;
            Text = Column->DisplayText();
            LeaveInstantReadRow();
            return true;
        };
        String other;
        if (neighbour(AreaCell.Y + 1, other) && other == mine) eraseBottom = true;
        if (AreaCell.Y > 0 && neighbour(AreaCell.Y - 1, other) && other == mine) {
            Params->FText.clear();
            Params->FImageIndex = -1;
            eraseTop = true;
        }
    }
    const bool rtl = UseRightToLeftReading();
    if (!Params->FBlankCell && FDBDefaultDrawing && fill.Width() > 0) {
        const TColumnLxType type = Column->GetColumnType();
        TRect tr = fill;
        if (Column->ImageList() && Column->ShowImageAndText()) {
            TCustomImageList* il = Column->ImageList();
            TRect box(tr.Left, tr.Top, std::min(tr.Right, tr.Left + il->Width() + 4), tr.Bottom);
            c->FillRect(box);
            if (Params->FImageIndex >= 0 && Params->FImageIndex < il->Count()) {
                TRect ir = box;
                il->Draw(c, ir.Left + (ir.Width() - il->Width()) / 2, ir.Top + (ir.Height() - il->Height()) / 2,
                         Params->FImageIndex);
            }
            tr.Left = box.Right + 1;
            c->Brush()->SetColor(Params->FBackground);
        }
        switch (type) {
            case ctKeyImageList: {
                c->FillRect(tr);
                TCustomImageList* il = Column->ImageList();
                if (il && Params->FImageIndex >= 0 && Params->FImageIndex < il->Count()) {
                    TRect ir = tr;
                    il->Draw(c, ir.Left + (ir.Width() - il->Width()) / 2, ir.Top + (ir.Height() - il->Height()) / 2,
                             Params->FImageIndex);
                }
                break;
            }
            case ctCheckboxes:
                c->FillRect(tr);
                DrawCheckBoxCell(tr, Params->FCheckboxState, Params->FBackground);
                break;
            case ctGraphicData:
                DrawGraphicCell(Column, tr);
                break;
            default: {
                const bool wrap = Column->WordWrap() && FAllowWordWrap && Column->CurLineWordWrap(AreaRect.Height());
                TRect r = tr;
                WriteCellText(c, r, true, hm, vm, Params->FText, Params->FAlignment,
                              Column->Layout(), wrap, Column->EndEllipsis(), 0, 0, rtl);
                PaintInplaceSearchHighlight(Column, tr, hm, vm, Params);
                break;
            }
        }
    } else if (fill.Width() > 0) {
        c->FillRect(fill);
    }
    if (buttons) {
        const bool designing = ComponentState().Contains(csDesigning);
        int level = designing ? 30 : 80;
        if (Params->FState.Contains(gdFocused) ||
            (FOptionsLx.Contains(dghRowHighlight) && AreaCell.Y == FDataLink->ActiveRecord()))
            level = 0;
        else if (Params->FState.Contains(gdHotTrack))
            level = 30;
        const TRect br(fill.Right, AreaRect.Top, fill.Right + FInplaceEditorButtonWidth,
                       std::min(AreaRect.Bottom, AreaRect.Top + FInplaceEditorButtonHeight));
        if (br.Bottom < AreaRect.Bottom) {
            c->Brush()->SetColor(Params->FBackground);
            c->FillRect(TRect(fill.Right, br.Bottom, AreaRect.Right, AreaRect.Bottom));
        }
        PaintFadedCellButton(br, AreaRect, Params->FState.Contains(gdHotTrack), level, Params->FBackground);
    }
    if (!Params->FBlankCell && Column->HighlightRequired()) {
        TField* f = Column->Field();
        if (f && f->Required() && Params->FText.isEmpty()) {
            c->Pen()->SetColor(clRed);
            c->Pen()->SetStyle(psDot);
            c->MoveTo(fill.Left + 2, fill.Bottom - 2);
            c->LineTo(fill.Right - 2, fill.Bottom - 2);
            c->Pen()->SetStyle(psSolid);
        }
    }
    if ((eraseTop || eraseBottom) && FOptions.Contains(dgRowLines)) {
        const int lw = GridLineWidth();
        c->Brush()->SetColor(Column->Color());
        if (eraseTop) c->FillRect(TRect(frame.Left, frame.Top - lw, frame.Right, frame.Top));
        if (eraseBottom) c->FillRect(TRect(frame.Left, frame.Bottom, frame.Right, frame.Bottom + lw));
        c->Brush()->SetColor(Params->FBackground);
    }
    if (FColumns->State() == csDefault && OnDrawDataCell) OnDrawDataCell(this, fill, Column->Field(), Params->FState);
    if (OnDrawColumnCell) OnDrawColumnCell(this, fill, AreaCell.X, Column, Params->FState);
    if (is3D) DrawCellFrame3D(frame, highlight, false);
}

void TCustomDBGridLx::DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumnLx* Column,
                                            TGridDrawState State) {
    TCanvas* c = Canvas();
    const String text = Column ? Column->DisplayText() : String();
    TRect r = Rect;
    const bool rtl = UseRightToLeftReading();
    if (Column && Column->GetColumnType() == ctCheckboxes) {
        c->FillRect(r);
        DrawCheckBoxCell(r, Column->CheckboxState(), c->Brush()->Color());
        return;
    }
    if (Column && Column->GetColumnType() == ctGraphicData) {
        DrawGraphicCell(Column, r);
        return;
    }
    const TAlignment a = Column ? Column->Alignment() : taLeftJustify;
    WriteCellText(c, r, true, 2, 2, text, a, Column ? Column->Layout() : tlTop, false,
                  Column && Column->EndEllipsis(), 0, 0, rtl);
}

void TCustomDBGridLx::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
    TCanvas* c = Canvas();
    TRect r = Rect;
    const bool rtl = UseRightToLeftReading();
    const TAlignment a = Field ? Field->Alignment() : taLeftJustify;
    WriteCellText(c, r, true, 2, 2, Field ? Field->DisplayText() : String(), a, tlTop, false,
                  false, 0, 0, rtl);
}

void TCustomDBGridLx::DrawFooterCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                     TGridDrawState State, TCellTypeLx CellType) {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(FFooterColor);
    c->FillRect(ARect);
    if (CellType.Horz == gctDataColLx) PaintFooterCellContent(AreaCol, AreaRow, ARect, State);
    if (IsCell3D(CellType, State)) DrawCellFrame3D(ARect, false, false);
}

// ---------------------------------------------------------------- titles

void TCustomDBGridLx::DrawSortMarker(int X, int Y, TSortMarkerLx Marker) {
    if (Marker == smNoneLx) return;
    TCanvas* c = Canvas();
    c->Pen()->SetColor(clBtnShadow);
    c->Brush()->SetColor(clBtnShadow);
    // A 9 pixel wide triangle: down for ascending, up for descending.
    std::vector<TPoint> pts;
    if (Marker == smDownLx)
        pts = {TPoint(X, Y + 2), TPoint(X + 8, Y + 2), TPoint(X + 4, Y + 6)};
    else
        pts = {TPoint(X, Y + 6), TPoint(X + 8, Y + 6), TPoint(X + 4, Y + 2)};
    c->Polygon(pts);
}

void TCustomDBGridLx::DrawTitleCaption(TColumnLx* Column, const TRect& ARect, const String& Caption,
                                       TColor BackColor, bool Down, bool Is3D, bool WordWrap) {
    TCanvas* c = Canvas();
    TColumnTitleLx* t = Column->Title();
    c->Font()->Assign(t->Font());
    c->Brush()->SetColor(BackColor);
    TRect fill = ARect, tr = ARect;
    int hm = 2;
    if (Is3D) {
        hm = 1;
        if (Flat()) {
            fill.Left += 1;
            fill.Top += 1;
        } else {
            fill = TRect(fill.Left + 1, fill.Top + 1, fill.Right - 1, fill.Bottom - 1);
        }
        tr = TRect(tr.Left + 1, tr.Top + 1, tr.Right - 1, tr.Bottom - 1);
    }
    const int vm = Flat() ? hm - 1 : hm;
    String text = Caption;
    const bool image = FTitleImages && t->ImageIndex() != -1;
    if (image) text.clear();
    const int press = Down ? ((IsUseMultiTitle() || FTitleHeight || FTitleLines) ? 2 : 1) : 0;
    tr.Top += press;
    TSortMarkerLx marker = t->SortMarker();
    if (OnGetBtnParams && Column->Field()) OnGetBtnParams(this, Column, c->Font(), BackColor, marker, Down);
    c->Brush()->SetColor(BackColor);
    // The in-title filter button takes the cell's far strip; the caption,
    // the sort marker and its index keep out of it.
    const bool filterButton = IsFilterButtonInTitle(Column);
    TRect button;
    int right = ARect.Right - (Is3D ? 1 : 0);
    if (filterButton) {
        GetTitleFilterButtonRect(TPoint(-1, -1), ARect, button);
        right = std::min(right, button.Left);
        tr.Right = std::min(tr.Right, button.Left);
    }
    bool drawArrow = marker != smNoneLx, drawIndex = drawArrow && FSortMarkedColumns.Count() >= 2;
    int indexW = 0;
    String indexText;
    TFont indexFont;
    indexFont.SetName(QStringLiteral("Arial"));
    indexFont.SetHeight(-8);
    if (drawArrow) {
        if (drawIndex) {
            indexText = String::number(t->SortIndex());
            TFont saved;
            saved.Assign(c->Font());
            c->Font()->Assign(&indexFont);
            indexW = c->TextWidth(indexText);
            c->Font()->Assign(&saved);
        }
        // The marker's slot (arrow, gaps and index) is kept free of the
        // caption; a cell too narrow for all gives up the arrow first, then
        // the index.
        constexpr int ArrowSlot = 13, MinCaption = 8;
        int slot = ArrowSlot + (drawIndex ? indexW : 0);
        if (tr.Width() - slot < MinCaption) {
            drawArrow = false;
            slot = drawIndex ? indexW + IndexGapLx : 0;
        }
        if (drawIndex && tr.Width() - slot < MinCaption) {
            drawIndex = false;
            slot = 0;
        }
        tr.Right -= slot;
    }
    c->FillRect(fill);
    const bool rtl = UseRightToLeftReading();
    {
        TRect r = tr;
        if (t->Orientation() == tohVertical)
            DrawVerticalCellText(c, r, false, hm, vm + 2, text, taCenter, tlBottom, t->EndEllipsis(), false);
        else
            WriteCellText(c, r, false, hm, vm, text, t->Alignment(),
                          WordWrap ? tlCenter : tlTop, WordWrap, t->EndEllipsis(), 0, 0, rtl);
    }
    if (image && t->ImageIndex() < FTitleImages->Count()) {
        TRect r = tr;
        const int x = IsUseMultiTitle() || t->Alignment() == taCenter ? (r.Left + r.Right - FTitleImages->Width()) / 2
                      : t->Alignment() == taRightJustify             ? r.Right - FTitleImages->Width() - 2
                                                                     : r.Left + 2;
        FTitleImages->Draw(c, x + press, (r.Top + r.Bottom - FTitleImages->Height()) / 2, t->ImageIndex());
    }
    if (drawArrow || drawIndex) {
        const int y = (ARect.Top + ARect.Bottom) / 2 - 5 + press;
        if (drawArrow) DrawSortMarker(right + press - 9 - 2, y, marker);
        if (drawIndex) {
            TFont saved;
            saved.Assign(c->Font());
            c->Font()->Assign(&indexFont);
            c->Brush()->SetStyle(bsClear);
            const int x = drawArrow ? right + press - 9 - 2 - indexW - 1 : right + press - IndexGapLx - indexW + 1;
            c->TextOut(x, y - 1, indexText);
            c->Brush()->SetStyle(bsSolid);
            c->Font()->Assign(&saved);
        }
    }
    if (filterButton) {
        // Faded until the mouse is on it or it is pressed.
        TColumnLx* pressedCol = FPressedDataCol >= 0 && FPressedDataCol < FColumns->Count()
                                    ? FColumns->GetColumn(FPressedDataCol) : nullptr;
        const bool down = FDBGridLxState == dgsTitleFilterButtonDown && FTitlePressed && pressedCol == Column;
        const TPoint m = FMoveMousePos;
        const bool over = m.X >= button.Left && m.X < button.Right && m.Y >= button.Top && m.Y < button.Bottom;
        const int level = ComponentState().Contains(csDesigning) ? 30 : (down || over) ? 0 : 80;
        TRect br = button;
        if (Down) br = TRect(br.Left + press, br.Top + press, br.Right + press, br.Bottom + press);
        TCanvas* cv = Canvas();
        QPainter* p = cv->Painter();
        p->save();
        p->setClipRect(QRect(ARect.Left, ARect.Top, ARect.Width(), ARect.Height()), Qt::IntersectClip);
        cv->Brush()->SetColor(BackColor);
        cv->FillRect(br);
        p->setOpacity(level == 0 ? 1.0 : (100 - level) / 100.0);
        DrawButtonControl(cv, bcsDropDownLx, br, false, down, over, Flat(), true);
        p->restore();
    }
    if (Is3D) DrawCellFrame3D(ARect, false, Down);
}

void TCustomDBGridLx::DrawUpperTitleLevels(THeadTreeNode* Node, const TRect& ARect, bool EndEllipsis,
                                           TGridDrawState State) {
    THeadTreeNode* parent = Node->Host;
    if (!parent || parent == FHeadTree.get()) return;
    TCanvas* c = Canvas();
    const bool colLines = FOptions.Contains(dgColLines);
    const bool rowLines = FOptions.Contains(dgRowLines);
    // The parent's band over this cell: its left edge lies left of the cell
    // by the widths of the earlier siblings.
    TRect pr;
    pr.Bottom = ARect.Top - (rowLines ? 1 : 0);
    pr.Top = pr.Bottom - parent->Height;
    int left = ARect.Left;
    for (THeadTreeNode* s = parent->Child; s != Node; s = s->Next) left -= s->Width + (colLines ? 1 : 0);
    pr.Left = left;
    pr.Right = left + parent->Width;
    TRect paint(ARect.Left, pr.Top, ARect.Right, pr.Bottom);
    if (pr.Right > ARect.Right) paint.Right += 1;
    const bool is3D = State.Contains(gdFixed) && FOptionsLx.Contains(dghFixed3D);
    c->Font()->Assign(TitleFont());
    c->Brush()->SetColor(FColumnDefValues->Title()->Color());
    QPainter* p = c->Painter();
    p->save();
    p->setClipRect(QRect(paint.Left, paint.Top, paint.Width(), paint.Height()), Qt::IntersectClip);
    c->FillRect(paint);
    // The caption is laid out over the whole band and clipped to this cell,
    // so the band shows it once across all its cells.
    TRect tr(pr.Left + 2, pr.Top, pr.Right - 2, pr.Bottom);
    const bool rtl = UseRightToLeftReading();
    {
        TRect r = tr;
        WriteCellText(c, r, false, 0, 0, parent->Text, taCenter, tlCenter, true, EndEllipsis, 0, 0, rtl);
    }
    if (is3D) {
        TRect f = pr;
        if (!rowLines) f.Bottom -= 1;
        DrawEdge(c->Handle(), f, BDR_RAISEDINNER, BF_RECT);
    }
    p->restore();
    parent->Drawed = true;
    c->Pen()->SetColor(FixedLineColor());
    c->Pen()->SetStyle(psSolid);
    if (rowLines) {
        c->MoveTo(paint.Left, pr.Bottom);
        c->LineTo(paint.Right, pr.Bottom);
    }
    if (colLines && pr.Right <= ARect.Right + 1) {
        c->MoveTo(pr.Right, pr.Top);
        c->LineTo(pr.Right, pr.Bottom + 1);
    }
    if (parent->Host && parent->Host != FHeadTree.get()) {
        TRect up(ARect.Left, pr.Top, ARect.Right, pr.Bottom);
        // The band's own cell becomes the base of the next level up.
        TRect next = up;
        next.Left = ARect.Left;
        DrawUpperTitleLevels(parent, TRect(pr.Left, pr.Top + (rowLines ? 1 : 0), pr.Right, pr.Bottom), EndEllipsis,
                             State);
    }
}

void TCustomDBGridLx::DrawTitleCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                    TGridDrawState State, TCellTypeLx CellType) {
    TCanvas* c = Canvas();
    TColumnLx* col = AreaCol >= 0 && AreaCol < FVisibleColumns.Count() ? FVisibleColumns[AreaCol] : nullptr;
    const bool is3D = IsCell3D(CellType, State);
    if (!col) {
        c->Brush()->SetColor(FixedColor());
        c->FillRect(ARect);
        if (is3D) DrawCellFrame3D(ARect, false, false);
        return;
    }
    TColor back = col->Title()->Color();
    if (CellType.Vert == gctFilterLx) {
        DrawSTFilterCell(col, ARect, State);
        return;
    }
    const bool down = ACol == FPressedCol && FTitlePressed && FDBGridLxState == dgsNormal;
    TRect r = ARect;
    String caption = col->Title()->Caption();
    THeadTreeNode* leaf = nullptr;
    const int index = col->Index();
    if (IsUseMultiTitle() && index < static_cast<int>(FLeafFieldArr.size())) leaf = FLeafFieldArr[index].FLeaf;
    if (leaf) {
        if (FOptions.Contains(dgColLines)) {
            r.Right -= 1;
            c->Pen()->SetColor(FixedLineColor());
            c->MoveTo(r.Right, ARect.Bottom - 1);
            c->LineTo(r.Right, ARect.Bottom - leaf->Height - 1);
        }
        r.Top = ARect.Bottom - leaf->Height + 1;
        caption = leaf->Text;
    }
    const bool wordWrap = FUseMultiTitle || FTitleHeight != 0 || FTitleLines != 0;
    DrawTitleCaption(col, r, caption, back, down, is3D, wordWrap);
    if (leaf && leaf->Host && leaf->Host != FHeadTree.get()) {
        TRect lr(r.Left, r.Top, ARect.Right - (FOptions.Contains(dgColLines) ? 1 : 0), r.Bottom);
        DrawUpperTitleLevels(leaf, lr, col->Title()->EndEllipsis(), State);
    }
}

// ---------------------------------------------------------------- indicator

void TCustomDBGridLx::DrawIndicatorMark(const TRect& ARect, int Kind) {
    TCanvas* c = Canvas();
    const int cx = (ARect.Left + ARect.Right) / 2, cy = (ARect.Top + ARect.Bottom) / 2;
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clBlack);
    switch (Kind) {
        case 0:
        case 1:
        case 4: {
            // A right-pointing arrow 6 wide and 11 high.
            const int x = cx - 3, y = cy - 5;
            const std::vector<TPoint> pts{TPoint(x, y), TPoint(x + 5, y + 5), TPoint(x, y + 10)};
            if (Kind == 4) c->Brush()->SetColor(TColor(0x00FFFF));
            c->Polygon(pts);
            break;
        }
        case 2: {
            // Editing: an I-beam.
            c->MoveTo(cx - 2, cy - 5);
            c->LineTo(cx + 3, cy - 5);
            c->MoveTo(cx, cy - 5);
            c->LineTo(cx, cy + 6);
            c->MoveTo(cx - 2, cy + 5);
            c->LineTo(cx + 3, cy + 5);
            break;
        }
        case 3: {
            // Inserting: an asterisk.
            c->MoveTo(cx, cy - 4);
            c->LineTo(cx, cy + 5);
            c->MoveTo(cx - 4, cy);
            c->LineTo(cx + 5, cy);
            c->MoveTo(cx - 3, cy - 3);
            c->LineTo(cx + 4, cy + 4);
            c->MoveTo(cx + 3, cy - 3);
            c->LineTo(cx - 4, cy + 4);
            break;
        }
        default:
            break;
    }
}

void TCustomDBGridLx::DrawIndicatorCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                        TGridDrawState State, TCellTypeLx CellType) {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(FixedColor());
    c->FillRect(ARect);
    const bool is3D = IsCell3D(CellType, State);
    const int markW = IndicatorMarkWidth();
    TDataSet* ds = DataSet();
    if (CellType.Vert == gctDataRowLx && FDataLink->Active() && ds) {
        const bool shown = AreaRow < FDataLink->RecordCount() && !(ds->IsEmpty() && ds->State() != dsInsert);
        int recNo = 0;
        bool selected = false;
        if (shown && EnterInstantReadRow(AreaRow)) {
            recNo = ds->RecNo();
            selected = FOptions.Contains(dgMultiSelect) &&
                       ((FSelection && FSelection->SelectionType() == gstAll) || SelectedRows()->CurrentRowSelected());
            LeaveInstantReadRow();
        }
        const TRect box = RowselCheckboxRect(ARect);
        if (shown && !box.IsEmpty()) {
            // Hot while the mouse is inside the box (its line included).
            const int lw = GridLineWidth();
            const TPoint m = FMoveMousePos;
            const bool hot = m.X >= box.Left && m.X < box.Right + lw && m.Y >= box.Top && m.Y < box.Bottom + lw;
            const int cw = DefaultCheckBoxWidth(), ch = DefaultCheckBoxHeight();
            TRect r((box.Left + box.Right - cw) / 2, (box.Top + box.Bottom - ch) / 2, 0, 0);
            r.Right = r.Left + cw;
            r.Bottom = r.Top + ch;
            PaintCheckBoxButton(c->Handle(), r, selected ? cbChecked : cbUnchecked, hot, false, Flat(), true);
        }
        const bool current = shown && AreaRow == FDataLink->ActiveRecord();
        if (FOptions.Contains(dgIndicator) && current) {
            int kind = 0;
            if (ds->State() == dsEdit) kind = 2;
            else if (ds->State() == dsInsert) kind = 3;
            DrawIndicatorMark(TRect(ARect.Right - markW, ARect.Top, ARect.Right, ARect.Bottom), kind);
        }
        if (FOptionsLx.Contains(dghShowRecNo) && shown && recNo >= 1 && !(current && ds->State() == dsInsert)) {
            c->Font()->Assign(Font());
            c->Font()->SetSize(c->Font()->Size() - 1);
            TRect r(ARect.Left, ARect.Top, box.IsEmpty() ? ARect.Right - markW : box.Left, ARect.Bottom);
            WriteCellText(c, r, false, 0, 0, String::number(recNo), taCenter, tlCenter, false, false, 0, 0, false);
        }
    } else if (CellType.Vert == gctFooterLx && AreaRow == 0 && FOptionsLx.Contains(dghShowRecNo)) {
        const int n = FDataLink->Active() && ds ? ds->RecordCount() : 0;
        if (n >= 1) {
            c->Font()->Assign(Font());
            c->Font()->SetSize(c->Font()->Size() - 1);
            TRect r(ARect.Left, ARect.Top, ARect.Right - markW, ARect.Bottom);
            WriteCellText(c, r, false, 0, 0, String::number(n), taCenter, tlCenter, false, false, 0, 0, false);
        }
    }
    if (is3D) DrawCellFrame3D(ARect, false, FIndicatorTitleDown && CellType.Vert == gctTitleLx);
}

// ---------------------------------------------------------------- empty-data notice

void TGridEmptyDataInfoLx::PaintEmptyDataInfo() {
    TCanvas* c = FGrid->Canvas();
    const String t = Text();
    TGridLayoutLx l;
    FGrid->CalcAxisLayout(l);
    c->Font()->Assign(FFont.get());
    TSize sz = c->TextExtent(t);
    sz.cy += 2;
    const int cx = (l.Horz.FixedBoundary + l.Horz.ContraBoundary) / 2;
    const int cy = (l.Vert.FixedBoundary + l.Vert.ContraBoundary) / 2;
    TRect r(cx - sz.cx / 2, cy - sz.cy / 2, cx - sz.cx / 2 + sz.cx, cy - sz.cy / 2 + sz.cy);
    r = TRect(r.Left - 5, r.Top - 5, r.Right + 5, r.Bottom + 5);
    c->Brush()->SetColor(FGrid->Color());
    c->Brush()->SetStyle(bsSolid);
    TRect dr = r;
    WriteCellText(c, dr, true, 6, 6, t, taCenter, tlCenter, false, false, 0, 0, false);
    if (FGrid->OptionsLx().Contains(dghExtendVertLines)) {
        c->Brush()->SetColor(BlendColors(c->Font()->Color(), FGrid->Color(), 192));
        c->FrameRect(TRect(dr.Left - 1, dr.Top - 1, dr.Right + 1, dr.Bottom + 1));
    }
}

// ---------------------------------------------------------------- row-select check boxes

int TCustomDBGridLx::IndicatorMarkWidth() const {
    int w = FOptions.Contains(dgIndicator) ? 11 : 0;
    if (FOptionsLx.Contains(dghShowRecNo) && w) w -= 2;
    return w;
}

TRect TCustomDBGridLx::RowselCheckboxRect(const TRect& CellRect) {
    if (!FIndicatorOptions.Contains(gioShowRowselCheckboxesLx)) return TRect();
    TCanvas* c = Canvas();
    TFont saved;
    saved.Assign(c->Font());
    c->Font()->Assign(Font());
    const int w = c->TextWidth(QStringLiteral("0")) + DefaultCheckBoxWidth();
    c->Font()->Assign(&saved);
    const int right = CellRect.Right - IndicatorMarkWidth();
    return TRect(std::max(CellRect.Left, right - w), CellRect.Top, right, CellRect.Bottom);
}
