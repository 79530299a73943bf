// Hints of the data grid's cells: a title's own hint, and tool tips that
// show the full text of a title or data cell whose text does not fit.

#include "grid/DBGridLx.h"

#include "controls/DBCtrlsLx.h"
#include "grid/DBGridLxGroups.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Forms.h"

#include <algorithm>

namespace {

// The tool tip's left edge for the text's alignment.
int HintLeft(TAlignment Alignment, const TRect& R, int RightEdge, int TextWidth) {
    switch (Alignment) {
        case taRightJustify: return RightEdge - TextWidth - 6;
        case taCenter: return RightEdge - ((RightEdge - R.Left - 4) / 2) - (TextWidth - TextWidth / 2) - 5;
        default: return R.Left - 1;
    }
}

// A right-to-left grid paints its cells laid out left to right through a
// mirrored canvas: a rectangle of that layout stands on the screen at its
// mirror image in the client area, and the other way round.
TRect MirroredIn(const TRect& R, int ClientWidth) {
    return TRect(ClientWidth - R.Right, R.Top, ClientWidth - R.Left, R.Bottom);
}

// The tool tip of a right-to-left grid is the mirror image of the one a
// left-to-right grid shows: the edge where its text begins stands at the
// mirrored left, so the window's own left lies its width further on. The
// width is the one the tool-tips window will take for the text.
int MirroredHintLeft(int Left, int ClientWidth, int MaxWidth, const String& Text, TFont* Font) {
    TToolTipsWindow measure(nullptr);
    return ClientWidth - Left - measure.CalcHintRect(MaxWidth, Text, Font).Width();
}

}  // namespace

TFont* TCustomDBGridLx::HintFont() {
    if (!FHintFont) FHintFont = std::make_unique<TFont>();
    return FHintFont.get();
}

void TCustomDBGridLx::FireGetCellParams(TColumnLx* Column, TFont* AFont, TGridDrawState State, TColor& Background) {
    if (OnGetCellParams) OnGetCellParams(this, Column, AFont, Background, State);
}

String TCustomDBGridLx::CellHintText(TColumnLx* Column) {
    TField* f = Column->Field();
    if (!f) return String();
    int index = -1;
    switch (Column->GetColumnType()) {
        case ctKeyImageList: index = Column->KeyList()->IndexOf(f->Text()); break;
        case ctCheckboxes: index = int(Column->CheckboxState()); break;
        default: return Column->DisplayText();
    }
    TStrings* pick = Column->PickList();
    return index >= 0 && index < pick->Count() ? pick->Get(index) : String();
}

bool TCustomDBGridLx::HandleHintMessage(TMessage& Message) {
    if (Message.Msg != CM_HINTSHOWPAUSE) return false;
    CMHintShowPause(Message);
    return true;
}

bool TCustomDBGridLx::HintCellAt(TPoint P, TGridCoord& Cell, TColumnLx*& Column, TRect& R, TCellTypeLx& Kind,
                                  int& AreaRow) {
    Cell = MouseCoord(P.X, P.Y);
    if (Cell.X < FIndicatorOffset || Cell.Y < 0) return false;
    int areaCol = 0;
    Kind = GetCellType(Cell.X, Cell.Y, areaCol, AreaRow);
    R = CellBoundsRect(Cell.X, Cell.Y);
    if (RowPanelActive()) {
        // The panel's own column under the point, its title or data place,
        // placed in the panel as it is painted: laid out from the left and
        // mirrored with the rest of a right-to-left grid.
        const bool titleType = Kind.Vert != gctDataRowLx;
        Column = GetColumnInRowPanelAtPos(RowPanelPointAt(R, P), titleType);
        if (!Column) return false;
        const TColumnLx::TInRowPanelPlacement& pl = Column->RowPlacement();
        const int left = titleType ? pl.Left : pl.DataCellLeft;
        const int width = titleType ? pl.Width : pl.DataCellWidth;
        const bool mirrored = UseRightToLeftAlignment();
        const TRect cell = mirrored ? MirroredIn(R, ClientWidth()) : R;
        R = TRect(cell.Left + left - LeftColOffset(), cell.Top + pl.Top, cell.Left + left - LeftColOffset() + width,
                  cell.Top + pl.Top + pl.Height);
        // The grid's far edges cut a place of the panel as they cut a plain
        // cell: what lies beyond them is not shown.
        R.Right = std::min(R.Right, cell.Right);
        R.Bottom = std::min(R.Bottom, cell.Bottom);
        if (mirrored) R = MirroredIn(R, ClientWidth());
        return true;
    }
    const int ci = GridColToColumnIndex(Cell.X);
    Column = ci >= 0 && ci < FColumns->Count() ? FColumns->GetColumn(ci) : nullptr;
    return Column != nullptr;
}

// LParam points to the pause in milliseconds.
void TCustomDBGridLx::CMHintShowPause(TMessage& Message) {
    auto* pause = reinterpret_cast<int*>(Message.LParam);
    if (!pause) return;
    const TPoint p = ScreenToClient(GetCursorPos());
    TGridCoord cell;
    TColumnLx* c = nullptr;
    TRect r;
    TCellTypeLx kind;
    int areaRow = 0;
    if (!HintCellAt(p, cell, c, r, kind, areaRow)) return;
    // The mouse within the grid's cell (the whole record panel in that mode).
    const TRect cellRect = CellBoundsRect(cell.X, cell.Y);
    const TPoint inCell(p.X - cellRect.Left, p.Y - cellRect.Top);
    bool processed = false;
    int hintPause = Application->HintPause();
    if (OnHintShowPause) OnHintShowPause(this, p, cell, inCell, c, hintPause, processed);
    if (!processed && c->OnHintShowPause) c->OnHintShowPause(this, p, cell, inCell, c, hintPause, processed);
    if (!processed) {
        const bool title = FOptions.Contains(dgTitles) && cell.Y + 1 == TitleRowCount();
        const bool data = FDataLink->Active() && cell.Y >= TopDataOffset() && cell.Y < TopDataOffset() + DataRowCount();
        const bool footer = kind.Vert == gctFooterLx && c->UsedFooter(areaRow)->ToolTips();
        const bool tip = footer || (data && c->ToolTips()) ||
                         (title && c->Title()->ToolTips() && c->Title()->Hint().isEmpty());
        hintPause = tip ? 0 : Application->HintPause();
    }
    *pause = hintPause;
}

void TCustomDBGridLx::CMHintShow(TCMHintShow& Message) {
    TCustomGridLx::CMHintShow(Message);
    THintInfo* info = Message.HintInfo();
    if (Message.Result != 0 || !info) return;
    const TPoint p = info->CursorPos;
    TGridCoord cell;
    TColumnLx* c = nullptr;
    TRect r;
    TCellTypeLx kind;
    int areaRow = 0;
    // The grid's own tool tips stay away while something is dragged or Ctrl
    // is held; the hint the grid carries as a control is left as it is.
    const bool toolTipsAway = GetCaptureControl() || KeyboardShiftState().Contains(ssCtrl);
    if (!HintCellAt(p, cell, c, r, kind, areaRow)) {
        // In a record panel between its columns: no hint. Outside the data
        // columns the control's own hint stays.
        if (RowPanelActive() && cell.X >= FIndicatorOffset && cell.Y >= 0 && !toolTipsAway) info->HintStr.clear();
        return;
    }
    const bool titleCell = FOptions.Contains(dgTitles) && cell.Y + 1 == TitleRowCount();
    if (titleCell && !c->Title()->Hint().isEmpty()) {
        info->HintStr = c->Title()->Hint().section(QLatin1Char('|'), 0, 0);
        info->CursorRect = r;
        return;
    }
    if (toolTipsAway) return;
    // The cell is measured as it is laid out for painting; what goes back
    // to the hint machinery (the rectangle the tip stays for, its place) is
    // where the cell and its text show.
    const TRect shownCell = CellBoundsRect(cell.X, cell.Y);
    const bool mirrored = UseRightToLeftAlignment();
    const int cw = ClientWidth();
    if (mirrored) r = MirroredIn(r, cw);
    int rightEdge = r.Left + c->Width();
    TFont* font = HintFont();
    TCanvas* canvas = Canvas();
    const bool dataCell =
        FDataLink->Active() && cell.Y >= TopDataOffset() && cell.Y < TopDataOffset() + DataRowCount();

    if (dataCell) {
        const int dataRow = cell.Y - TopDataOffset();
        // An open detail panel belongs to the row, not to its text.
        if (RowDetailPanel()->Visible() && cell.Y == Row()) r.Bottom = std::min(r.Bottom, r.Top + CalcDataRowHeight(dataRow));
        // A group row has no cell text to show.
        if (IsGroupingWorks()) {
            TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(dataRow);
            if (node && node->NodeType() == dntDataGroupLx) {
                info->HintStr.clear();
                return;
            }
        }
        if (!EnterInstantReadRow(dataRow)) return;
        TDBGridLxDataHintParams params;
        params.X = info->HintPos.X - ClientOrigin().X;
        params.Y = info->HintPos.Y - ClientOrigin().Y;
        params.HintMaxWidth = info->HintMaxWidth;
        params.HintColor = info->HintColor;
        params.ReshowTimeout = info->ReshowTimeout;
        params.HideTimeout = info->HideTimeout;
        params.CursorRect = mirrored ? MirroredIn(r, cw) : r;
        font->Assign(Screen->HintFont());
        params.HintFont = font;
        const TPoint inCell(p.X - shownCell.Left, p.Y - shownCell.Top);
        bool processed = false;
        try {
            if (OnDataHintShow) OnDataHintShow(this, p, cell, inCell, c, params, processed);
            if (!processed && c->OnDataHintShow) c->OnDataHintShow(this, p, cell, inCell, c, params, processed);
            if (!processed && c->ToolTips()) DefaultFillDataHintShowInfo(p, cell, params, c);
        } catch (...) {
            LeaveInstantReadRow();
            throw;
        }
        LeaveInstantReadRow();
        info->CursorRect = params.CursorRect;
        info->HintPos = ClientToScreen(TPoint(params.X, params.Y));
        info->HintMaxWidth = params.HintMaxWidth;
        info->HintColor = params.HintColor;
        info->ReshowTimeout = params.ReshowTimeout;
        info->HideTimeout = params.HideTimeout;
        info->HintStr = params.HintStr;
        // The tip is written in the grid's hint font, which the program may
        // change through Params; a font of its own put there may not outlive
        // the handler.
        info->HintData = font;
        info->HintWindowClass = &MakeHintWindow<TToolTipsWindow>;
        return;
    }
    String text;
    bool wrap = false;
    TAlignment align = taLeftJustify;
    if (titleCell && c->Title()->ToolTips()) {
        const int marker = c->Title()->GetSortMarkingWidth();
        if (marker > 2) {
            r.Right -= marker - 2;
            rightEdge -= marker - 2;
        }
        const bool multi = IsUseMultiTitle();
        const std::vector<String> bands = SplitTitleCaption(c->Title()->Caption());
        text = multi && !bands.empty() ? bands.back() : c->Title()->Caption();
        // A multi-level title tells its own caption in its own band only:
        // the bands above are shared with the neighbours.
        const int index = c->Index();
        if (multi && index < static_cast<int>(FLeafFieldArr.size()) && FLeafFieldArr[index].FLeaf) {
            r.Top = r.Bottom - FLeafFieldArr[index].FLeaf->Height + 1;
            if (p.Y < r.Top) {
                info->HintStr.clear();
                return;
            }
        }
        wrap = multi || FTitleHeight != 0 || FTitleLines != 0;
        align = c->Title()->Alignment();
        font->Assign(c->Title()->Font());
        canvas->Font()->Assign(font);
        // A vertical title is measured along its turned cell, in one line.
        if (c->Title()->Orientation() == tohVertical) {
            wrap = false;
            SwapRectExtent(r);
        }
    } else if (kind.Vert == gctFooterLx && c->UsedFooter(areaRow)->ToolTips()) {
        // A footer's text as it is painted, after the program had its say:
        // what its handler makes of the font measures the text, the tip
        // itself keeps the footer's own font.
        TColumnFooterLx* footer = c->UsedFooter(areaRow);
        font->Assign(footer->Font());
        canvas->Font()->Assign(font);
        wrap = footer->WordWrap();
        align = footer->Alignment();
        TColor back = footer->Color();
        GetFooterValue(areaRow, c, text);
        FireGetFooterParams(c->Index(), areaRow, c, canvas->Font(), back, align, TGridDrawState(), text);
    } else {
        info->HintStr.clear();
        return;
    }
    int th = 0, tw = 0;
    const TRect fit(r.Left, r.Top, r.Right, r.Bottom - FInterlinear + 1);
    const bool notFit = MeasureCellText(canvas, wrap ? 2 : 0, th, tw, wrap, fit, text);
    if (!notFit && !(align == taRightJustify && r.Right < rightEdge - 2)) {
        info->HintStr.clear();
        return;
    }
    info->HintStr = text;
    info->CursorRect = mirrored ? MirroredIn(r, cw) : r;
    if (wrap) info->HintMaxWidth = r.Width() - 4;
    int left = HintLeft(align, r, rightEdge, tw);
    if (mirrored) left = MirroredHintLeft(left, cw, info->HintMaxWidth, text, font);
    info->HintPos = ClientToScreen(TPoint(left, r.Top - (Flat() ? 2 : 1)));
    info->HintData = font;
    info->HintWindowClass = &MakeHintWindow<TToolTipsWindow>;
}

void TCustomDBGridLx::DefaultFillDataHintShowInfo(TPoint CursorPos, TGridCoord Cell, TDBGridLxDataHintParams& Params,
                                                  TColumnLx* Column) {
    String text = CellHintText(Column);
    // The rectangle and the mouse come as they show; the cell is measured
    // as it is laid out for painting (mirrored back in a right-to-left grid).
    const bool mirrored = UseRightToLeftAlignment();
    const int cw = ClientWidth();
    TRect r = Params.CursorRect;
    if (mirrored) {
        r = MirroredIn(r, cw);
        CursorPos.X = cw - 1 - CursorPos.X;
    }
    int rightEdge;
    if (Column->AlwaysShowEditButton()) {
        const int buttonsLeft = r.Left + Column->Width() - Column->EditButtonsWidth();
        rightEdge = buttonsLeft;
        r.Right = std::min(r.Right, buttonsLeft);
        if (CursorPos.X >= r.Right) text.clear();
    } else {
        rightEdge = r.Left + Column->Width();
    }
    // The first column's tree (and the detail panel's button) is not text.
    if (FVisibleColumns.Count() > 0 && FVisibleColumns[0] == Column) {
        r.Left += GetCellTreeElmentsAreaWidth();
        if (RowDetailPanel()->Active()) r.Left += 18;
    }
    if (Column->ImageList() && Column->ShowImageAndText()) r.Left += Column->ImageList()->Width() + 5;
    const TColumnLxType type = Column->GetColumnType();
    TAlignment align = type == ctKeyImageList || type == ctCheckboxes ? taLeftJustify : Column->Alignment();
    // The row's own height: an open detail panel under it adds no lines.
    int rowHeight = GetRowHeights(Cell.Y);
    if (RowDetailPanel()->Visible() && Cell.Y == Row()) rowHeight = CalcDataRowHeight(Cell.Y - TopDataOffset());
    const bool wrap = Column->WordWrap() && Column->CurLineWordWrap(rowHeight);
    TFont* font = HintFont();
    font->Assign(Column->Font());
    TColCellParamsLx* cp = FColCellParamsLx.get();
    Column->FillColCellParams(cp);
    cp->FBackground = Canvas()->Brush()->Color();
    cp->FFont = font;
    cp->FState = TGridDrawState();
    cp->FAlignment = align;
    cp->FText = text;
    cp->FCol = Cell.X;
    cp->FRow = Cell.Y;
    TColor back = cp->FBackground;
    FireGetCellParams(Column, font, cp->FState, back);
    cp->FBackground = back;
    if (Column->OnGetCellParams) Column->OnGetCellParams(Column, false, cp);
    text = cp->FText;
    align = cp->FAlignment;
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(font);
    int th = 0, tw = 0;
    const TRect fit(r.Left, r.Top, r.Right, r.Bottom - FInterlinear + 1);
    bool notFit = MeasureCellText(canvas, wrap ? 2 : 0, th, tw, wrap, fit, text);
    if (type == ctKeyImageList || type == ctCheckboxes) notFit = true;
    if (text.isEmpty() || (!notFit && !(align == taRightJustify && r.Right < rightEdge - 2))) {
        Params.HintStr.clear();
        return;
    }
    Params.HintStr = text;
    Params.CursorRect = mirrored ? MirroredIn(r, cw) : r;
    if (wrap) Params.HintMaxWidth = r.Width() - 4;
    int left = HintLeft(align, r, rightEdge, tw);
    if (mirrored) left = MirroredHintLeft(left, cw, Params.HintMaxWidth, text, font);
    Params.X = left;
    Params.Y = r.Top - (Flat() ? 2 : 1);
}
