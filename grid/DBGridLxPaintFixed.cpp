// Painting of the grid's fixed cells: titles on one or several levels with
// their images, sort markers and in-title filter buttons; the indicator
// column with its marks, record numbers and row-select check boxes; the
// signs and marks drawn in them; the faded cell buttons; the flat border.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxPaint.h"
#include "grid/DBGridLxResources.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxStyle.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"

#include <QPainter>

#include <algorithm>

namespace {

// Room the sort marker takes at the right of a caption.
constexpr int SortMarkerSlotLx = 16;
// The pixels the title reserves for a marker that lost its arrow.
constexpr int SortArrowGiveBackLx = 14;

// Callers here ask for 30 percent black on dark signs and 7 on white ones, so that a white sign
// keeps its shading barely visible.
TColor ShadeDarker(TColor Base, int Percent) { return MixColors(Base, clBlack, Percent); }

// Makes room at the right of a title's text rectangle for its sort arrow:
// the arrow's slot is taken, and the index, when one is shown, is measured
// in IndexFont (it is drawn inside that slot and left of it). A text room
// left narrower than the title's image (ImageWidth, 0 without one) gets the
// arrow's room back and loses the arrow; still too narrow, it gets the rest
// back and loses the index too.
void FitSortMarker(TCanvas* C, TRect& Text, TFont* IndexFont, const String& IndexText, int ImageWidth,
                   bool& DrawArrow, bool& DrawIndex, int& IndexWidth) {
    // Only the fixed slot of 16 comes off at first; the index width is measured but not subtracted
    // yet. It counts when the arrow is given up: the 14 pixels handed back are then reduced by the
    // index, so the index keeps its own room.
    Text.Right -= SortMarkerSlotLx;
    IndexWidth = 0;
    if (DrawIndex) {
        // TextWidth measures in the canvas's current font, so that font is copied aside and put
        // back. The caller's later drawing would otherwise go on in the index font.
        TFont saved;
        saved.Assign(C->Font());
        if (IndexFont) C->Font()->Assign(IndexFont);
        IndexWidth = C->TextWidth(IndexText);
        C->Font()->Assign(&saved);
    }
    // Without an image this holds only when the slot made the width negative. A text 10 wide with
    // no index drops to -6, loses the arrow and gets 14 back, which leaves 8. DrawIndex can
    // outlive DrawArrow, so callers test both flags before they draw.
    if (Text.Width() < ImageWidth) {
        Text.Right += SortArrowGiveBackLx - IndexWidth;
        DrawArrow = false;
        if (Text.Width() < ImageWidth) {
            // Together with the first step this gives back exactly what was taken: -16 + (14 -
            // IndexWidth) + (IndexWidth + 16 - 14) = 0.
            Text.Right += IndexWidth + SortMarkerSlotLx - SortArrowGiveBackLx;
            DrawIndex = false;
        }
    }
}

// One pixel row per point pair, shaded from the darker colour on the
// first row to the base colour on the last.
void DrawShadedRows(TCanvas* C, int X, int Y, const int* Starts, const int* Widths, int Rows, TColor Base,
                    TColor Darker) {
    // Points are relative to (X, Y) and come in pairs, a start and an end for every row. With
    // start 1 and width 5, row 1 becomes (1, 1) and (6, 1). Starts and Widths must both hold at
    // least Rows entries.
    std::vector<TPoint> pts;
    for (int i = 0; i < Rows; ++i) {
        pts.emplace_back(Starts[i], i);
        pts.emplace_back(Starts[i] + Widths[i], i);
    }
    DrawShadedPolyline(C, TPoint(X, Y), pts, Base, Darker);
}

}  // namespace

// ---------------------------------------------------------------- signs and marks

void TCustomDBGridLx::DrawIndicatorMark(int Kind, int DX, int DY, const TRect& ARect) {
    // DrawIndicatorCell passes Kind 0 for the plain current row, 1 for a selected one, 2 while
    // editing, 3 while inserting and 4 during the in-place search. With themes active, kinds 0, 1
    // and 4 are drawn as a triangle pointing right; kinds 2 and 3 come from the image list in
    // either case.
    TCanvas* c = Canvas();
    if (AreThemesActive() && (Kind == 0 || Kind == 1 || Kind == 4)) {
        static const int widths[11] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};
        static const int starts[11] = {};
        TColor base = cl3DDkShadow, darker = ShadeDarker(cl3DDkShadow, 30);
        if (Kind == 1) base = clWhite, darker = ShadeDarker(clWhite, 7);
        // Equal colours at both ends switch the shading off, so the search mark is one flat
        // colour.
        if (Kind == 4) base = darker = GridIncSearchColor;
        // The triangle is 6 wide and 11 high, and is centred in ARect before the offset is added.
        // In a mark area from 0 to 11 the x is (0 + 11 - 6) / 2 = 2, and a DX of 1 makes it 3.
        const int x = (ARect.Left + ARect.Right - 6) / 2 + DX, y = (ARect.Top + ARect.Bottom - 11) / 2 + DY;
        DrawShadedRows(c, x, y, starts, widths, 11, base, darker);
        return;
    }
    // Indexed by Kind, the table gives the picture's position in the indicator image list. A new
    // kind needs an entry here as well as a higher limit in the range test below.
    static const int images[5] = {0, 5, 1, 2, 6};
    TCustomImageList* il = GridIndicatorImages();
    // The range test has to come before images[Kind] is read. A kind outside the table, or a
    // missing image list, draws nothing.
    if (!il || Kind < 0 || Kind > 4) return;
    il->Draw(c, (ARect.Left + ARect.Right - il->Width()) / 2 + DX, (ARect.Top + ARect.Bottom - il->Height()) / 2 + DY,
             images[Kind], true);
}

// Same mark with the arguments the other way round and a fixed shift of one pixel to the right.
// The position of the int among the arguments is what picks the overload.
void TCustomDBGridLx::DrawIndicatorMark(const TRect& ARect, int Kind) { DrawIndicatorMark(Kind, 1, 0, ARect); }

// Without themes the sign is picture 2 of the sort marker list, and Light has no effect. With
// themes it is a shaded triangle pointing down, white when Light is set.
void TCustomDBGridLx::DrawDropDownSign(bool Light, const TRect& ARect) {
    TCanvas* c = Canvas();
    if (!AreThemesActive()) {
        if (TCustomImageList* il = GridSortMarkerImages())
            il->Draw(c, (ARect.Left + ARect.Right - il->Width()) / 2, (ARect.Top + ARect.Bottom - il->Height()) / 2,
                     2, true);
        return;
    }
    // Four rows of 7, 5, 3 and 1 pixels, each starting one pixel further in, keep the tip on the
    // middle column. The height is centred as if it were 7 although only 4 rows are drawn, so the
    // sign sits a little above the middle: in a rectangle from 0 to 16 it takes rows 4 to 7.
    static const int widths[4] = {7, 5, 3, 1}, starts[4] = {0, 1, 2, 3};
    const TColor base = Light ? clWhite : cl3DDkShadow;
    const TColor darker = ShadeDarker(base, Light ? 7 : 30);
    DrawShadedRows(c, (ARect.Left + ARect.Right - 7) / 2 + 1, (ARect.Top + ARect.Bottom - 7) / 2, starts, widths, 4,
                   base, darker);
}

void TCustomDBGridLx::DrawFilterActiveSign(const TRect& ARect, bool Light) {
    // A funnel: a rim of 5, a cone of 3 and a stem of 1 pixel on one axis.
    static const int widths[5] = {5, 3, 1, 1, 1}, starts[5] = {0, 1, 2, 2, 2};
    // Light serves cells painted in selection colours, where the dark sign would be hard to see.
    // The title painters pass the cell's multi-selected state for it.
    const TColor base = Light ? clWhite : cl3DDkShadow;
    const TColor darker = ShadeDarker(base, Light ? 7 : 30);
    // The title painters hand in a square of 6 by 6. There the x is Left + 1 and the y is Top, so
    // the rim of 5 ends exactly at the right edge and one row stays free at the bottom.
    DrawShadedRows(Canvas(), (ARect.Left + ARect.Right - 6) / 2 + 1, (ARect.Top + ARect.Bottom - 6) / 2, starts,
                   widths, 5, base, darker);
}

// X and Y are the picture's top left corner; nothing is centred here. Picture 0 is the down marker
// and picture 1 stands for the other direction. Without a marker or an image list nothing is
// drawn.
void TCustomDBGridLx::DrawSortMarker(int X, int Y, TSortMarkerLx Marker) {
    TCustomImageList* il = GridSortMarkerImages();
    if (Marker == smNoneLx || !il) return;
    il->Draw(Canvas(), X, Y, Marker == smDownLx ? 0 : 1, true);
}

// ---------------------------------------------------------------- faded cell buttons

void TCustomDBGridLx::PaintFadedCellButton(TColumnLx* Column, TCanvas* ACanvas, int AStyle,
                                           const TRect& ButtonRect, const TRect& OuterRect, bool Pressed, bool Hot,
                                           bool AFlat, bool Active, TColor AColor, TBitmap* Glyph, int Level,
                                           TCustomImageList* Images, int ImageIndex) {
    (void)Column;
    // Level tells how far the button is faded. At 0 it is painted straight onto ACanvas; at other
    // levels it goes to a shared bitmap first and is blended over the cell at the end. OuterRect
    // is the cell, and no part of the button may show outside it.
    const auto Style = static_cast<TEditButtonStyleLx>(AStyle);
    const TRect visible(std::max(ButtonRect.Left, OuterRect.Left), std::max(ButtonRect.Top, OuterRect.Top),
                        std::min(ButtonRect.Right, OuterRect.Right), std::min(ButtonRect.Bottom, OuterRect.Bottom));
    // A button wholly outside its cell stops here, before the background fill and the clipping
    // touch a canvas.
    if (visible.Width() <= 0 || visible.Height() <= 0) return;
    // 1. A faded button is painted off-screen and blended onto the cell.
    TCanvas* target = ACanvas;
    if (Level != 0) {
        // The blend mixes the button with what is already on the cell, so the cell colour is laid
        // down first. Otherwise an earlier picture of the button would show through and grow
        // stronger with each repaint.
        ACanvas->Brush()->SetColor(AColor);
        ACanvas->FillRect(visible);
        // The picture is the button's size, its origin at the button's
        // corner: a grid-sized one costs a whole screen of fresh memory at
        // the first paint for a few small buttons.
        TBitmap* b = GetSharedButtonBitmap(ButtonRect.Width(), ButtonRect.Height());
        target = b->Canvas();
        // With the origin at the button's corner, the bitmap accepts the same grid coordinates as
        // the real canvas. The painting below therefore need not know which target it has, and the
        // final blend can use the visible rectangle for both source and destination.
        target->SetWindowOrg(ButtonRect.TopLeft());
    }
    // 2.
    const bool clip = visible != ButtonRect;
    // Holds a value only when clip is true, and is read only under the same test.
    HRGN saved;
    if (clip) {
        // The clip is set in device coordinates, so the cell is converted through the target's own
        // origin. This has to follow the SetWindowOrg call above, or the clip would land in the
        // wrong place on the bitmap.
        TRect device = OuterRect;
        LogicalToDevicePoints(target, device);
        saved = ClipCanvasToRect(target, device);
    }
    // From here on r shrinks as frames are painted, while ButtonRect keeps the full size.
    TRect r = ButtonRect;
    // 3.
    if (AFlat && !AreThemesActive()) {
        // A flat button without themes begins with a separator one pixel wide, which melts into
        // the cell until the button is hot. TitleFilterButtonWidth adds a pixel to the width for
        // this column.
        target->Brush()->SetColor(Hot ? clBtnFace : AColor);
        target->FrameRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
        r.Left += 1;
    }
    // 5., 6.
    if (Style == ebsGlyphLx) {
        if (!AFlat || AreThemesActive()) {
            // The frame takes two pixels on each side here and one in the flat branch below. The
            // deflated r is then the area in which the image or glyph is centred.
            PaintGlyphButtonFrame(target, r, AColor, Active, Hot, AFlat, Pressed);
            r.Inflate(-2, -2);
        } else {
            target->Brush()->SetColor(AColor);
            target->FrameRect(r);
            r.Inflate(-1, -1);
            target->Brush()->SetColor(clBtnFace);
            target->FillRect(r);
        }
        if (Images && ImageIndex >= 0)
            DrawImageCentered(target, r, Images, false, ImageIndex);
        else if (Glyph && !Glyph->Empty())
            target->Draw(r.Left + (r.Width() - Glyph->Width()) / 2, r.Top + (r.Height() - Glyph->Height()) / 2, Glyph);
    } else {
        // The other styles are drawn whole by PaintEditButton, so Images, ImageIndex and Glyph
        // have no effect on them.
        PaintEditButton(target, r, AColor, cbUnchecked, Active, Hot, AFlat, Pressed ? 1 : 0,
                        EditButtonDrawStyle(Style));
    }
    // 7.
    if (clip) RestoreCanvasClip(target, saved);
    // 8.
    if (Level != 0)
        AlphaBlend(ACanvas, visible.Left, visible.Top, visible.Width(), visible.Height(), target, visible.Left,
                   visible.Top, visible.Width(), visible.Height(), Byte(Round((100 - Level) * 2.55)));
}

// ---------------------------------------------------------------- titles

void TCustomDBGridLx::DrawTitleCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                    TGridDrawState State, TCellTypeLx CellType) {
    // Works in two steps: the cell's colours, font, marker and pressed state are gathered in ds,
    // then DrawTitleCaption paints from ds alone. With multi-level titles the levels above the
    // column's own come last. Filter cells and cells without a column return early.
    TCanvas* c = Canvas();
    TColumnLx* col = AreaCol >= 0 && AreaCol < FVisibleColumns.Count() ? FVisibleColumns[AreaCol] : nullptr;
    TDBGirdDrawTitleStateLx ds;
    // 1.
    ds.The3DRect = IsCell3D(ACol, ARow, State, ARect);
    // The 3D answer has to come first, because the theme test takes it as an argument.
    ds.DrawByThemes = IsThemedCellDrawing(ACol, ARow, ds.The3DRect, CellType, State, AreaRow, AreaCol);
    ds.DrawByThemesOverLines = ds.DrawByThemes && FStyle && FStyle->ThemeTitleFillElement() == gtfeSplitButtonLx;
    if (!col) {
        c->Brush()->SetColor(FixedColor());
        c->FillRect(ARect);
        if (ds.The3DRect && !ds.DrawByThemes) DrawCellFrame3D(ARect, true, true, false, false);
        return;
    }
    // A custom style overrides the column's own title colour with the grid's fixed colour.
    ds.BackColor = FStyle && FStyle->IsCustomStyleActive() ? FixedColor() : col->Title()->Color();
    if (CellType.Vert == gctFilterLx) {
        // 2.
        const TRect themeRect = ds.DrawByThemesOverLines ? TRect() : ARect;
        ds.CellMultiSelected = IsCellSelected(ACol, ARow, TBookmark(), col->Index());
        if (ds.The3DRect && ds.DrawByThemes) {
            TRect fill = ARect;
            // The style may change the fill rectangle, so it gets a copy and ARect stays the true
            // cell for the filter editor and the frame.
            if (FStyle) FStyle->GetThemeTitleFillRect(fill);
            c->Brush()->SetColor(ds.BackColor);
            PaintCellBackground(true, fill, false, ds.CellMultiSelected, themeRect, true);
        }
        DrawSTFilterCell(col, ARect, State);
        // The highlight query takes a colour and a font it can write to. It gets copies here, so
        // that ds.BackColor is still the plain colour when the brush is set for the frame.
        TFont scratch;
        TColor back = ds.BackColor;
        ds.Highlight =
            GetHighlightCellColors(ACol, ARow, AreaCol, AreaRow, CellType, State, ds.CellMultiSelected, back, &scratch);
        // The frame follows the filter cell's content, so its edges lie on top. A themed
        // background takes the place of this frame.
        if (ds.The3DRect) {
            c->Brush()->SetColor(ds.BackColor);
            if (!ds.DrawByThemes) DrawCellFrame3D(ARect, true, true, false, false);
        }
        return;
    }
    // 3.1
    ds.Down = ACol == FPressedCol && FTitlePressed && FDBGridLxState == dgsNormal &&
              (!RowPanelActive() || col->Index() == FPressedDataCol);
    // For a plain title r is the whole cell. With a leaf node it shrinks to the bottom level, and
    // the space above is left to DrawUpperTitleLevels.
    TRect r = ARect;
    String caption = col->Title()->Caption();
    THeadTreeNode* leaf = TitleLeafOf(col);
    ds.MultyTitle = leaf != nullptr;
    if (leaf) {
        DrawTitleLeafEdge(r, ARect, leaf);
        // The leaf's band is measured up from the cell's bottom, leaving one pixel for the line
        // above it. With Bottom 60 and a height of 20 the band starts at 41, and row 40 is where
        // the row line goes.
        r.Top = ARect.Bottom - leaf->Height + 1;
        caption = leaf->Text;
    }
    // 3.4
    ds.DrawFilterButton = IsFilterButtonInTitle(col);
    ds.SortMarker = col->Title()->SortMarker();
    ds.DrawSortIndex = true;
    // A title image replaces the caption altogether; the two are not shown together.
    if (FTitleImages && col->Title()->ImageIndex() != -1) caption.clear();
    ds.Caption = caption;
    // 3.5
    if (col->Field() && OnGetBtnParams) OnGetBtnParams(this, col, c->Font(), ds.BackColor, ds.SortMarker, ds.Down);
    // The event runs twice. This assignment discards font changes from the first call, while the
    // back colour, sort marker and pressed state carry over into the second. A handler should
    // therefore set values outright: one that darkens the colour it is given would darken it
    // twice.
    c->Font()->Assign(col->Title()->Font());
    if (col->Field() && OnGetBtnParams) OnGetBtnParams(this, col, c->Font(), ds.BackColor, ds.SortMarker, ds.Down);
    // 3.6
    ds.CellMultiSelected = IsCellSelected(ACol, ARow, TBookmark(), col->Index());
    // Follows the event, so the highlight works on the colours the program chose. Asked earlier,
    // it would be overwritten by the handler.
    ds.Highlight = GetHighlightCellColors(ACol, ARow, AreaCol, AreaRow, CellType, State, ds.CellMultiSelected,
                                          ds.BackColor, c->Font());
    // 3.7
    if (RowPanelActive() && AreThemesActive() && col->Index() == SelectedIndex())
        ds.BackColor = MixColors(ds.BackColor, clBlack, 10);
    // 3.8
    ds.TakeFont(c->Font());
    // A title set to a fixed height or line count wraps like a multi-level one. The same flag also
    // centres the text vertically in DrawTitleCaption.
    ds.WordWrap = FUseMultiTitle || FTitleHeight != 0 || FTitleLines != 0;
    ds.Orientation = col->Title()->Orientation();
    DrawTitleCaption(col, r, State, ds);
    // 3.9
    if (leaf) {
        // DrawUpperTitleLevels sets neither a font nor a fill colour itself and uses what the
        // canvas holds, so both must be right before the call.
        c->Font()->Assign(TitleFont());
        c->Brush()->SetColor(ds.Highlight ? ds.BackColor : FColumnDefValues->Title()->Color());
        // FHeadTree is the invisible root of the title tree. A leaf hanging directly from it has
        // no level above to paint.
        if (leaf->Host && leaf->Host != FHeadTree.get()) {
            const TRect lr(r.Left, r.Top, ARect.Right - (FOptions.Contains(dgColLines) ? 1 : 0), r.Bottom);
            DrawUpperTitleLevels(leaf, lr, col->Title()->EndEllipsis(), State);
        }
    }
}

void TCustomDBGridLx::DrawTitleCaption(TColumnLx* Column, const TRect& ARect, const String& Caption,
                                       TColor BackColor, bool Down, bool Is3D, bool WordWrap) {
    // Entry for callers that have a caption and colours but no grid cell state. What is not set
    // here keeps the struct's defaults: no themes, no filter button, no highlight and no
    // multi-selection.
    TDBGirdDrawTitleStateLx ds;
    ds.Down = Down;
    ds.The3DRect = Is3D;
    ds.WordWrap = WordWrap;
    ds.Caption = Caption;
    ds.BackColor = BackColor;
    ds.SortMarker = Column->Title()->SortMarker();
    ds.DrawSortIndex = true;
    ds.Orientation = Column->Title()->Orientation();
    ds.TakeFont(Column->Title()->Font());
    DrawTitleCaption(Column, ARect, TGridDrawState{gdFixed}, ds);
}

int TCustomDBGridLx::TitleFilterButtonWidth(const TRect& CellRect) const {
    // The extra pixel for a flat button without themes is the separator column
    // PaintFadedCellButton draws at its left.
    const int w = Flat() ? FlatButtonWidth() + (AreThemesActive() ? 0 : 1) : GetSystemMetrics(SM_CXVSCROLL);
    // The button gets at most half the cell, so a narrow column keeps room for its caption: a
    // button of 17 in a cell of 20 becomes 10.
    return std::min(w, CellRect.Width() / 2);
}

void TCustomDBGridLx::DrawTitleCaption(TColumnLx* Column, const TRect& ARect, TGridDrawState State,
                                       TDBGirdDrawTitleStateLx& DS) {
    // Rectangles are settled first, then painted from back to front. The text rectangle tr loses
    // the frame, the filter button, the press offset and the sort slot in that order, and later
    // steps rely on the values saved in between.
    TCanvas* c = Canvas();
    TColumnTitleLx* t = Column->Title();
    // 1.
    c->Font()->Assign(t->Font());
    c->Brush()->SetColor(DS.BackColor);
    TRect fill = ARect, tr = ARect;
    // With a 3D frame the margin drops to 1 because tr itself is moved in by one pixel. The
    // caption therefore starts 2 pixels from the cell's left edge either way.
    int hm = 2;
    if (DS.The3DRect) {
        // The fill leaves free the pixels the frame will occupy: left and top in a flat grid, all
        // four sides otherwise. With a theme the style decides.
        hm = 1;
        if (DS.DrawByThemes && FStyle)
            FStyle->GetThemeTitleFillRect(fill);
        else if (Flat())
            fill.Left += 1, fill.Top += 1;
        else
            fill = TRect(fill.Left + 1, fill.Top + 1, fill.Right - 1, fill.Bottom - 1);
        tr = TRect(tr.Left + 1, tr.Top + 1, tr.Right - 1, tr.Bottom - 1);
    }
    // A flat title has one pixel less above its text, which comes to 0 inside a 3D frame and 1
    // without it.
    const int vm = Flat() ? hm - 1 : hm;
    // 2. The in-title filter button takes the right strip.
    TRect buttonColumn, button, marker;
    if (DS.DrawFilterButton) {
        const int bw = TitleFilterButtonWidth(ARect);
        // buttonColumn keeps the full height for the background, while button may be made shorter
        // below and centred in it.
        buttonColumn = TRect(tr.Right - bw, tr.Top, tr.Right, tr.Bottom);
        button = buttonColumn;
        if (FInplaceEditorButtonHeight < buttonColumn.Height()) {
            // In a column 41 high with a button height of 17 the top lies 12 pixels down and the
            // bottom 29. A cell lower than the button height keeps the button at full column
            // height.
            button.Top = buttonColumn.Top + (buttonColumn.Height() - FInplaceEditorButtonHeight) / 2;
            button.Bottom = button.Top + FInplaceEditorButtonHeight;
        }
        // Caption, sort marker and filter sign are all placed from this reduced right edge, so
        // none of them runs under the button. The sign's square is taken before the press offset
        // and is shifted on its own later.
        tr.Right -= bw;
        marker = TRect(tr.Right - 6, tr.Top, tr.Right, tr.Top + 6);
    }
    // 3.
    String text = DS.Caption;
    int imageWidth = 0;
    const bool image = FTitleImages && t->ImageIndex() != -1;
    if (image) {
        text.clear();
        imageWidth = FTitleImages->Width();
    }
    // 4.
    const int press = DS.Down ? ((IsUseMultiTitle() || FTitleHeight || FTitleLines) ? 2 : 1) : 0;
    // Pressing moves only the top edge; the sideways shift of the caption is passed to the text
    // writer. The strip this opens above tr is filled separately in step 7.
    tr.Top += press;
    // Taken before the sort slot comes off, because the arrow and index are positioned from the
    // right edge that still includes that slot.
    const TRect inner = tr;
    // 5. The marker's slot keeps the caption out of the arrow; a text room
    // narrower than the title's image gives up the arrow first, then the index.
    TCustomImageList* markers = GridSortMarkerImages();
    const int markerW = markers ? markers->Width() : 10, markerH = markers ? markers->Height() : 9;
    // Without an image list there is no arrow, and so no index either.
    bool drawArrow = DS.SortMarker != smNoneLx && markers;
    // A number says something only when several columns are sorted. With a single sort column the
    // arrow stands alone.
    bool drawIndex = drawArrow && DS.DrawSortIndex && FSortMarkedColumns.Count() >= 2 && t->SortIndex() > 0;
    int indexW = 0;
    const String indexText = String::number(t->SortIndex());
    TFont* indexFont = GridSortIndexFont();
    if (drawArrow) FitSortMarker(c, tr, indexFont, indexText, imageWidth, drawArrow, drawIndex, indexW);
    // 6.
    DS.GiveFont(c->Font());
    // 7.
    bool opaque = false;
    if (DS.DrawByThemes) {
        // When the themed element also covers the grid lines, an empty rectangle is passed in
        // place of the cell.
        const TRect themeRect = DS.DrawByThemesOverLines ? TRect() : ARect;
        if (FStyle && FStyle->IsCustomStyleActive())
            FStyle->DrawCustomStyleCellBackground(this, c, themeRect, DS.Down, State, DS.BackColor, fill);
        else
            PaintCellBackground(true, fill, DS.Down, DS.CellMultiSelected, themeRect, DS.The3DRect);
    } else if (Flat() && AreThemesActive()) {
        PaintCellBackground(false, fill, DS.Down, DS.CellMultiSelected, TRect(), DS.The3DRect);
    } else {
        // The text writer is told to paint its own background inside tr. Only the rest is filled
        // here: everything right of the text, which includes the sort slot and the button strip,
        // and the strip above it that opens when the title is pressed.
        opaque = true;
        c->FillRect(TRect(tr.Right, fill.Top, fill.Right, fill.Bottom));
        c->FillRect(TRect(fill.Left, fill.Top, tr.Right, tr.Top));
    }
    // 8.
    if (DS.Orientation == tohVertical)
        DrawVerticalCellText(c, tr, opaque, hm, vm + 2, text, taCenter, tlBottom, t->EndEllipsis(), false);
    else
        WriteCellText(c, tr, opaque, hm, vm, text, t->Alignment(), DS.WordWrap ? tlCenter : tlTop, DS.WordWrap,
                      t->EndEllipsis(), -press, press, UseRightToLeftReading());
    // 9.
    if (image)
        DrawCellImage(FTitleImages, nullptr, c, tr, t->ImageIndex(), press,
                      IsUseMultiTitle() ? taCenter : t->Alignment(), tr);
    // 10.
    if (drawArrow || drawIndex) {
        // The picture's height decides the position, and the index below is written one pixel
        // higher than this.
        const int y = (inner.Top + inner.Bottom - markerH) / 2 + press;
        // Arrow and index stand side by side with 2 pixels free at the right. With an inner right
        // edge of 100, an arrow 10 wide and an index 6 wide, the arrow takes 82 to 92 and the
        // index starts at 92. Without an index the arrow starts at 88.
        if (drawArrow)
            markers->Draw(c, inner.Right + press - markerW - indexW - 2, y, DS.SortMarker == smDownLx ? 0 : 1, true);
        if (drawIndex) {
            // The index is written with a clear brush, so its text background does not wipe out a
            // themed or gradient title. Style and colour are kept to be put back afterwards.
            const TBrushStyle oldStyle = c->Brush()->Style();
            const TColor oldColor = c->Brush()->Color();
            if (indexFont) c->Font()->Assign(indexFont);
            if (DS.Highlight) c->Font()->SetColor(clWhite);
            c->Brush()->SetStyle(bsClear);
            c->TextOut(inner.Right + press - indexW - 2, y - 1, indexText);
            c->Brush()->SetStyle(oldStyle);
            c->Brush()->SetColor(oldColor);
            c->Font()->Assign(TitleFont());
            if (DS.Highlight) c->Font()->SetColor(clWhite);
        }
    }
    // 11.
    if (DS.DrawFilterButton) {
        // Themed and gradient backgrounds have already been painted across the button strip, and a
        // flat fill would cut a visible block out of them.
        if (opaque) {
            c->Brush()->SetColor(DS.BackColor);
            c->FillRect(buttonColumn);
        }
        TRect br = button;
        if (DS.Down) br.Offset(press, press);
        // No cell position is passed in, so it is found from a point just inside the lower left
        // corner. The lower edge matters with multi-level titles, where the column's own title is
        // the bottom level.
        const TGridCoord cell = MouseCoord(ARect.Left + 1, ARect.Bottom - 1);
        const bool listOpen = STFilterListVisible() && STFilterListColumn() == Column->Index();
        // A grouping-panel box lies above the cells: it is hot by the state
        // it is drawn with, its button by the box's own hot button.
        const bool box = cell.Y < 0 && FDataGrouping;
        const bool hotCell = box ? State.Contains(gdHotTrack) : FHotTrackCell == cell;
        // The filter button counts as edit button 0. Being over the cell is not enough; the mouse
        // has to be on that button.
        const bool mouseIn = hotCell && (box ? FDataGrouping->FHotTrackEditButton : FHotTrackEditButton) == 0;
        // An idle button is faded by 80. It shows at 30 while its cell is hot or the grid is being
        // designed, and at 0, fully solid, under the mouse or while its list is open. Design mode
        // is tested first and so ignores the mouse.
        int level = 80;
        if (ComponentState().Contains(csDesigning))
            level = 30;
        else if ((mouseIn && IsGridStateNormal()) || listOpen)
            level = 0;
        else if (hotCell && !FHotTrackMultiTitleOver)
            level = 30;
        // The pressed column is compared by its index, so only the button that was clicked looks
        // pushed in, not the button of every title.
        const bool down = FDBGridLxState == dgsTitleFilterButtonDown && FTitlePressed && FPressedDataCol == Column->Index();
        PaintFadedCellButton(Column, c, FStyle ? FStyle->InTitleFitlerButtonStyle() : ebsDropDownLx, br, ARect,
                             down || listOpen, level == 0, Flat(), true, DS.BackColor, nullptr, level, nullptr, -1);
        // The small funnel appears only when the column has a filter expression, and moves with a
        // pressed title as the button does.
        if (!Column->STFilter()->ExpressionStr().isEmpty()) {
            TRect m = marker;
            if (DS.Down) m.Offset(press, press);
            DrawFilterActiveSign(m, DS.CellMultiSelected);
        }
    }
    // 12.
    if (DS.The3DRect) {
        // The frame goes on last, so that no fill, text or button covers its edges.
        c->Brush()->SetColor(DS.BackColor);
        if (!DS.DrawByThemes) DrawCellFrame3D(ARect, true, true, DS.Down, false);
    }
}

void TCustomDBGridLx::DrawUpperTitleLevels(THeadTreeNode* Node, const TRect& ARect, bool EndEllipsis,
                                           TGridDrawState State) {
    // Paints, above one cell, the slice of the parent's band that lies over it, then calls itself
    // for the level above until the root is reached. ARect is the area of Node itself, without its
    // column line. The caller's font and brush colour are used as they stand.
    THeadTreeNode* parent = Node->Host;
    if (!parent || parent == FHeadTree.get()) return;
    TCanvas* c = Canvas();
    const bool colLines = FOptions.Contains(dgColLines);
    const bool rowLines = FOptions.Contains(dgRowLines);
    // 1. The parent's band over this cell: its left edge lies left of the
    // cell by the widths of the earlier siblings.
    TRect pr;
    // The band ends directly above ARect, with one pixel between them for the row line when row
    // lines are on.
    pr.Bottom = ARect.Top - (rowLines ? 1 : 0);
    pr.Top = pr.Bottom - parent->Height;
    int left = ARect.Left;
    // The band starts where the parent's first child starts. For a cell at 200 with earlier
    // siblings of 80 and 60 and column lines on, left is 200 - 81 - 61 = 58.
    for (THeadTreeNode* s = parent->Child; s && s != Node; s = s->Next) left -= s->Width + (colLines ? 1 : 0);
    pr.Left = left;
    pr.Right = left + parent->Width;
    TRect paint(ARect.Left, pr.Top, ARect.Right, pr.Bottom);
    // Both values are negative where the band reaches past the cell. In the example with the band
    // at 58 and the cell at 200, leftOver is -142. Step 4 uses them to widen the background back
    // to the whole band.
    int leftOver = pr.Left - ARect.Left, rightOver = ARect.Right - pr.Right;
    // Where the band continues to the right, no column line separates the cells at this level, so
    // the line's pixel is painted as part of the band.
    if (pr.Right > ARect.Right) paint.Right += 1;
    // The tolerance of one pixel on the right is the column line, which ARect does not include.
    const bool beginsHere = pr.Left >= ARect.Left, endsHere = pr.Right <= ARect.Right + 1;
    // 2.
    const bool is3D = State.Contains(gdFixed) && FOptionsLx.Contains(dghFixed3D);
    // An upper band is no grid cell of its own, so the theme is asked about a general title cell
    // in a data column instead of a real position.
    const bool themed = IsThemedCellDrawing(0, 0, is3D, TCellTypeLx{gctDataColLx, gctTitleLx}, State, 0, 0);
    TRect fill = paint;
    const TRect full = paint;
    if (is3D) {
        paint.Top += 1;
        paint.Bottom -= 1;
        if (themed) {
            if (FStyle) FStyle->GetThemeTitleFillRect(fill);
            if (!beginsHere) fill.Left += 1;
            // paint becomes the clip rectangle in step 4. It returns to the full band height here,
            // except for the split-button element, which stays one pixel inside at top and bottom.
            if (!(FStyle && FStyle->ThemeTitleFillElement() == gtfeSplitButtonLx)) paint = full;
        } else if (!Flat()) {
            // Inside the frame's edges; where the band goes on into the next
            // cell there is no edge, and the fill runs through.
            fill = TRect(fill.Left + (beginsHere ? 1 : 0), fill.Top + 1, fill.Right - (endsHere ? 1 : 0),
                         fill.Bottom - 1);
        } else if (beginsHere) {
            fill.Left += 1;
            fill.Top += 1;
        }
    }
    // 3.
    TRect tr = fill;
    if (beginsHere) {
        // Two pixels of padding at each true end of the band are filled on their own, and the text
        // area starts inside them.
        c->FillRect(TRect(fill.Left, fill.Top, fill.Left + 2, fill.Bottom));
        tr.Left += 2;
    } else {
        // No padding belongs in the middle of a band, so the overhang is extended by the same two
        // pixels instead.
        leftOver -= 2;
    }
    if (endsHere) {
        c->FillRect(TRect(fill.Right - 2, fill.Top, fill.Right, fill.Bottom));
        tr.Right -= 2;
    } else {
        rightOver -= 2;
    }
    // 4. The caption is laid out over the whole band and clipped to this
    // cell, so the band shows it once across all its cells.
    QPainter* p = c->Painter();
    // The clip must not outlive this level: the frame, the lines and the recursive call below draw
    // outside it. Leaving before the matching restore would cut off everything painted afterwards.
    p->save();
    p->setClipRect(QRect(paint.Left, paint.Top, paint.Width(), paint.Height()), Qt::IntersectClip);
    bool opaque = true;
    const TRect band(fill.Left + std::min(0, leftOver), fill.Top, fill.Right - std::min(0, rightOver), fill.Bottom);
    if (themed) {
        // The background gets the whole band, not the cell's part, so that a gradient or themed
        // border runs on from one cell to the next instead of starting anew in each.
        if (FStyle && FStyle->IsCustomStyleActive())
            FStyle->DrawCustomStyleCellBackground(this, c, paint, false, State, c->Brush()->Color(), band);
        else
            PaintCellBackground(true, band, false, false, paint, true);
        opaque = false;
    } else if (Flat() && AreThemesActive() && is3D) {
        FillGradientRect(c, fill, clBtnHighlight, c->Brush()->Color());
        opaque = false;
    } else {
        c->FillRect(fill);
    }
    // The caption uses the parent's full width for the same reason: each cell centres the same
    // text in the same place and shows only its own portion. It is written without a background,
    // since the band is already filled.
    WriteCellText(c, TRect(pr.Left + 2, tr.Top, pr.Right - 2, tr.Bottom), false, 0, 0, parent->Text, taCenter,
                  tlCenter, true, EndEllipsis, 0, 0, UseRightToLeftReading());
    (void)opaque;
    p->restore();
    parent->Drawed = true;
    // 5.
    if (is3D && !themed) {
        TRect f = full;
        // The side edges are drawn only at the band's real ends. Edges at every cell would split
        // one title into several.
        DrawCellFrame3D(f, endsHere && !Flat(), beginsHere, false, false);
    }
    // 6.
    if (!(themed && FStyle && FStyle->ThemeTitleFillElement() == gtfeSplitButtonLx)) {
        c->Pen()->SetColor(FixedLineColor());
        c->Pen()->SetStyle(psSolid);
        // The row line spans this cell's part only, as the neighbouring cells draw theirs. The
        // column line stands at the band's end and runs one pixel further down to meet the row
        // line.
        if (rowLines) {
            c->MoveTo(full.Left, pr.Bottom);
            c->LineTo(full.Right, pr.Bottom);
        }
        if (colLines && endsHere) {
            c->MoveTo(pr.Right, pr.Top);
            c->LineTo(pr.Right, pr.Bottom + 1);
        }
    }
    // 7.
    if (parent->Host && parent->Host != FHeadTree.get()) {
        // This band now plays the part of the cell, at its full width, so the next level is
        // painted across all of it and not just above the first cell. The pixel added to Top is
        // taken off again in the call, which puts the next band's bottom exactly at pr.Top.
        DrawUpperTitleLevels(parent, TRect(pr.Left, pr.Top + (rowLines ? 1 : 0), pr.Right, pr.Bottom), EndEllipsis,
                             State);
        parent->Host->Drawed = true;
    }
}

void TCustomDBGridLx::DrawTitleCellDirect(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                          TGridDrawState State, TCellTypeLx CellType) {
    // Paints a title in one pass, without the state struct and without DrawTitleCaption. The
    // geometry follows the same rules as there, so a change to margins, press offset, sort slot or
    // button size belongs in both places.
    TCanvas* c = Canvas();
    TColumnLx* col = AreaCol >= 0 && AreaCol < FVisibleColumns.Count() ? FVisibleColumns[AreaCol] : nullptr;
    const bool is3D = IsCell3D(ACol, ARow, State, ARect);
    const bool themed = IsThemedCellDrawing(ACol, ARow, is3D, CellType, State, AreaRow, AreaCol);
    if (!col || CellType.Vert == gctFilterLx) {
        // The filter row and cells without a column paint as in the
        // two-step painter (its own, not a descendant's that may lead here).
        TCustomDBGridLx::DrawTitleCell(ACol, ARow, AreaCol, AreaRow, ARect, State, CellType);
        return;
    }
    TColumnTitleLx* t = col->Title();
    // The column's title colour is the starting point here, without asking the style for an
    // override.
    TColor back = t->Color();
    const bool down = ACol == FPressedCol && FTitlePressed && FDBGridLxState == dgsNormal &&
                      (!RowPanelActive() || col->Index() == FPressedDataCol);
    TRect r = ARect;
    String caption = t->Caption();
    THeadTreeNode* leaf = TitleLeafOf(col);
    if (leaf) {
        DrawTitleLeafEdge(r, ARect, leaf);
        r.Top = ARect.Bottom - leaf->Height + 1;
        caption = leaf->Text;
    }
    if (FTitleImages && t->ImageIndex() != -1) caption.clear();
    TSortMarkerLx marker = t->SortMarker();
    // The program's colours come before the marker is measured.
    if (col->Field() && OnGetBtnParams) OnGetBtnParams(this, col, c->Font(), back, marker, down);
    // Both rectangles start from r, which for a leaf title is only the bottom level. The frame and
    // the themed background are still given the whole ARect.
    TRect fill = r, tr = r;
    int hm = 2;
    if (is3D) {
        hm = 1;
        if (themed)
            fill.Inflate(1, 1);
        else if (Flat())
            fill.Left += 1, fill.Top += 1;
        else
            fill = TRect(fill.Left + 1, fill.Top + 1, fill.Right - 1, fill.Bottom - 1);
        tr = TRect(tr.Left + 1, tr.Top + 1, tr.Right - 1, tr.Bottom - 1);
    }
    const int vm = Flat() ? hm - 1 : hm;
    TRect button, marker6;
    const bool filterButton = IsFilterButtonInTitle(col);
    if (filterButton) {
        const int bw = TitleFilterButtonWidth(ARect);
        // The button lies at the right edge of the text area and is centred vertically when the
        // cell is higher than the button. The 6 by 6 square for the filter sign goes just left of
        // it.
        button = TRect(tr.Right - bw, tr.Top, tr.Right, tr.Bottom);
        if (FInplaceEditorButtonHeight < button.Height()) {
            button.Top += (button.Height() - FInplaceEditorButtonHeight) / 2;
            button.Bottom = button.Top + FInplaceEditorButtonHeight;
        }
        tr.Right -= bw;
        marker6 = TRect(tr.Right - 6, tr.Top, tr.Right, tr.Top + 6);
    }
    const int press = down ? ((IsUseMultiTitle() || FTitleHeight || FTitleLines) ? 2 : 1) : 0;
    tr.Top += press;
    // Saved before the sort slot is taken, as the arrow and index count from this edge.
    const TRect inner = tr;
    TCustomImageList* markers = GridSortMarkerImages();
    const int markerW = markers ? markers->Width() : 10, markerH = markers ? markers->Height() : 9;
    bool drawArrow = marker != smNoneLx && markers;
    bool drawIndex = drawArrow && FSortMarkedColumns.Count() >= 2 && t->SortIndex() > 0;
    const String indexText = String::number(t->SortIndex());
    int indexW = 0;
    const int imageWidth = FTitleImages && t->ImageIndex() != -1 ? FTitleImages->Width() : 0;
    if (drawArrow)
        FitSortMarker(c, tr, GridSortIndexFont(), indexText, imageWidth, drawArrow, drawIndex, indexW);
    // FitSortMarker has put the canvas font back by now, so the title font can be set for the
    // drawing. The second event call may change font and colour freely, but whether an arrow is
    // shown, and its room, were settled after the first call; a new marker can only choose the
    // picture.
    c->Font()->Assign(t->Font());
    if (col->Field() && OnGetBtnParams) OnGetBtnParams(this, col, c->Font(), back, marker, down);
    const bool selected = IsCellSelected(ACol, ARow, TBookmark(), col->Index());
    const bool highlight = GetHighlightCellColors(ACol, ARow, AreaCol, AreaRow, CellType, State, selected, back,
                                                  c->Font());
    c->Brush()->SetColor(back);
    bool opaque = false;
    if (themed) {
        PaintCellBackground(true, fill, down, selected, ARect, is3D);
    } else if (Flat() && AreThemesActive()) {
        PaintCellBackground(false, fill, down, selected, TRect(), is3D);
    } else {
        opaque = true;
        // Covers what lies outside the text rectangle, at its right and above it; the text writer
        // fills the rest because opaque is set.
        c->FillRect(TRect(tr.Right, fill.Top, fill.Right, fill.Bottom));
        c->FillRect(TRect(fill.Left, fill.Top, tr.Right, tr.Top));
    }
    const bool wrap = FUseMultiTitle || FTitleHeight != 0 || FTitleLines != 0;
    if (t->Orientation() == tohVertical)
        DrawVerticalCellText(c, tr, opaque, hm, vm + 2, caption, taCenter, tlBottom, t->EndEllipsis(), false);
    else
        WriteCellText(c, tr, opaque, hm, vm, caption, t->Alignment(), wrap ? tlCenter : tlTop, wrap, t->EndEllipsis(),
                      -press, press, UseRightToLeftReading());
    if (FTitleImages && t->ImageIndex() != -1)
        DrawCellImage(FTitleImages, nullptr, c, tr, t->ImageIndex(), press, IsUseMultiTitle() ? taCenter : t->Alignment(),
                      tr);
    if (drawArrow || drawIndex) {
        const int y = (inner.Top + inner.Bottom - markerH) / 2 + press;
        if (drawArrow) markers->Draw(c, inner.Right + press - markerW - indexW - 2, y, marker == smDownLx ? 0 : 1, true);
        if (drawIndex) {
            if (GridSortIndexFont()) c->Font()->Assign(GridSortIndexFont());
            if (highlight) c->Font()->SetColor(clWhite);
            // The index is written with a clear brush to keep the background. The brush is then
            // set to solid and to the title's colour outright, because the filter button strip
            // below is filled with it.
            c->Brush()->SetStyle(bsClear);
            c->TextOut(inner.Right + press - indexW - 2, y - 1, indexText);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(back);
            c->Font()->Assign(TitleFont());
        }
    }
    if (filterButton) {
        // The strip is filled over the height of the text area, since the button itself may be
        // lower than that.
        if (opaque) c->FillRect(TRect(button.Left, tr.Top, button.Right, tr.Bottom));
        if (down) button.Offset(press, press);
        // The cell's position is known here, so the hot state can be compared directly without
        // searching for the cell by a point.
        const TGridCoord cell(ACol, ARow);
        const bool listOpen = STFilterListVisible() && STFilterListColumn() == col->Index();
        const bool hotCell = FHotTrackCell == cell;
        // Same fading steps as in DrawTitleCaption: 30 while designing, 0 under the mouse or with
        // the list open, 30 for a hot cell and 80 otherwise.
        int level = ComponentState().Contains(csDesigning) ? 30
                    : ((hotCell && FHotTrackEditButton == 0) || listOpen)
                        ? 0
                        : (hotCell && !FHotTrackMultiTitleOver ? 30 : 80);
        PaintFadedCellButton(col, c, FStyle ? FStyle->InTitleFitlerButtonStyle() : ebsDropDownLx, button, ARect,
                             listOpen, level == 0, Flat(), true, back, nullptr, level, nullptr, -1);
        if (!col->STFilter()->ExpressionStr().isEmpty()) {
            if (down) marker6.Offset(press, press);
            DrawFilterActiveSign(marker6, selected);
        }
    }
    if (is3D && !themed) DrawCellFrame3D(ARect, true, true, down, false);
    if (leaf && leaf->Host && leaf->Host != FHeadTree.get()) {
        // Font and brush are handed over through the canvas for the levels above; a highlighted
        // title passes its highlight colour up to them.
        c->Font()->Assign(TitleFont());
        c->Brush()->SetColor(highlight ? back : FixedColor());
        DrawUpperTitleLevels(leaf, TRect(r.Left, r.Top, ARect.Right - (FOptions.Contains(dgColLines) ? 1 : 0), r.Bottom),
                             t->EndEllipsis(), State);
    }
}

// ---------------------------------------------------------------- indicator

int TCustomDBGridLx::IndicatorMarkWidth() const {
    // The mark takes 11 pixels, or 9 beside record numbers. Without the indicator option it is 0,
    // and the second test keeps it from going negative.
    int w = FOptions.Contains(dgIndicator) ? 11 : 0;
    if (FOptionsLx.Contains(dghShowRecNo) && w) w -= 2;
    return w;
}

TRect TCustomDBGridLx::RowselCheckboxRect(const TRect& CellRect) {
    // An empty rectangle means that there are no check boxes; the indicator painter tests for that
    // before it draws one.
    if (!FIndicatorOptions.Contains(gioShowRowselCheckboxesLx)) return TRect();
    TCanvas* c = Canvas();
    TFont saved;
    saved.Assign(c->Font());
    c->Font()->Assign(Font());
    // The strip is one digit of the grid's font wider than the box, which leaves some air around
    // it and scales with the font. The canvas may hold another font at this moment, so it is
    // swapped for the measurement and put back.
    const int w = c->TextWidth(QStringLiteral("0")) + DefaultCheckBoxWidth();
    c->Font()->Assign(&saved);
    const int right = CellRect.Right - IndicatorMarkWidth();
    // The strip stands left of the row mark. With a cell ending at 60, a mark of 9, a digit of 7
    // and a box of 13 it runs from 31 to 51. In a very narrow cell it stops at the cell's left
    // edge.
    return TRect(std::max(CellRect.Left, right - w), CellRect.Top, right, CellRect.Bottom);
}

// The answer is for the record the data set stands on, not for a row number. To ask about another
// row, it must be called between EnterInstantReadRow and LeaveInstantReadRow, as the indicator
// painter does.
bool TCustomDBGridLx::IsIndicatorRowSelected() {
    if (!FOptions.Contains(dgMultiSelect) || !FDataLink->Active()) return false;
    const TDBGridLxSelectionType type = FSelection ? FSelection->SelectionType() : gstNon;
    // A group row is not looked up by bookmark; it counts as selected only when the whole grid is.
    if (!FInstantReadDataNodes.empty() && FInstantReadDataNodes.back() &&
        FInstantReadDataNodes.back()->NodeType() == dntDataGroupLx)
        return type == gstAll;
    if (type == gstAll) return true;
    // Selections other than single records, such as ranges of columns, do not mark a row as
    // selected.
    if (type != gstRecordBookmarks) return false;
    TDataSet* ds = DataSet();
    return ds && SelectedRows()->IndexOf(ds->Bookmark()) >= 0;
}

void TCustomDBGridLx::DrawIndicatorCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                        TGridDrawState State, TCellTypeLx CellType) {
    // Data rows, titles and the remaining rows have a branch each, but share one pattern: settle
    // the brush, highlighted and pressed, then call background, then draw on top of it.
    TCanvas* c = Canvas();
    // 1.
    c->Brush()->SetColor(FixedColor());
    const bool is3D = IsCell3D(ACol, ARow, State, ARect);
    const bool themed = IsThemedCellDrawing(ACol, ARow, is3D, CellType, State, AreaRow, AreaCol);
    const TRect fill = FixedCellFillRect(ARect, is3D, themed);
    // 2.
    const int markW = IndicatorMarkWidth();
    // Without record numbers the mark has two pixels more room and is moved one pixel to the
    // right.
    const int markDX = FOptionsLx.Contains(dghShowRecNo) ? 0 : 1;
    // 3.
    bool selected = FSelection && FSelection->SelectionType() == gstAll;
    bool highlighted = false;
    bool pressed = false;
    // Captures by reference, so it uses pressed, highlighted and the brush colour as they are at
    // the moment of the call. They must be set before it runs; later changes no longer reach the
    // background.
    auto background = [&](bool SplitEmpty) {
        if (!themed) {
            PaintCellBackground(false, fill, pressed, highlighted, TRect(), is3D);
        } else if (FStyle && FStyle->IsCustomStyleActive()) {
            FStyle->DrawCustomStyleCellBackground(this, c, ARect, pressed, State, c->Brush()->Color(), fill);
        } else {
            const bool split = FStyle && FStyle->ThemeTitleFillElement() == gtfeSplitButtonLx;
            PaintCellBackground(true, fill, pressed, highlighted, SplitEmpty && split ? TRect() : ARect, is3D);
        }
    };
    // Numbers are written one size below the grid's font. The font is assigned afresh each time,
    // so the reduction does not add up from cell to cell.
    auto recNoText = [&](const String& Text, const TRect& R) {
        c->Font()->Assign(Font());
        c->Font()->SetSize(c->Font()->Size() - 1);
        WriteCellText(c, R, false, 0, 0, Text, taCenter, tlCenter, true, false, 0, 0, false);
    };
    TDataSet* ds = DataSet();
    if (CellType.Vert == gctDataRowLx && FDataLink->Active()) {
        // 4.1
        int recNo = 0;
        bool groupRow = false;
        // An empty data set still has a row on screen, but nothing is read for it unless a record
        // is being inserted.
        const bool shown = AreaRow < ShownRecordCount() && !(ds && ds->IsEmpty() && ds->State() != dsInsert);
        // While the row is entered, the data set answers for that row. Everything that depends on
        // the record is copied into locals here, because after leaving it answers for the current
        // record again.
        if (shown && EnterInstantReadRow(AreaRow)) {
            selected = IsIndicatorRowSelected();
            recNo = ds ? ds->RecNo() : 0;
            groupRow = !FInstantReadDataNodes.empty() && FInstantReadDataNodes.back() &&
                       FInstantReadDataNodes.back()->NodeType() == dntDataGroupLx;
            LeaveInstantReadRow();
        }
        const bool current = shown && IsCurrentDataRow(AreaRow);
        // 4.2
        c->Font()->Assign(Font());
        if (current && AreThemesActive()) c->Brush()->SetColor(MixColors(FixedColor(), clBlack, 10));
        // 4.3
        if (selected) {
            // The query gets the brush colour, already darkened for the current row, and may
            // replace it. The result goes back to the brush before the background is painted.
            TColor back = c->Brush()->Color();
            highlighted = GetHighlightCellColors(ACol, ARow, AreaCol, AreaRow, CellType, State, true, back, c->Font());
            c->Brush()->SetColor(back);
        }
        // 4.4
        background(false);
        // 4.5
        if (FOptions.Contains(dgIndicator) && current) {
            // The order sets the priority: editing and inserting win over selection, and selection
            // wins over the in-place search. A current row that is selected and being edited
            // therefore shows the edit mark.
            int kind = 0;
            if (!ds) kind = 0;
            else if (ds->State() == dsEdit) kind = 2;
            else if (ds->State() == dsInsert) kind = 3;
            else if (selected) kind = 1;
            else if (FInplaceSearching) kind = 4;
            DrawIndicatorMark(kind, markDX, 0, TRect(ARect.Right - markW, ARect.Top, ARect.Right, ARect.Bottom));
            FSelRow = ARow;
        }
        // 4.6
        const TRect box = RowselCheckboxRect(ARect);
        // Rows without a record get no box, even when check boxes are switched on.
        if (shown && !box.IsEmpty()) {
            // Hot while the mouse is inside the box (its line included).
            const int lw = GridLineWidth();
            // The tracked mouse position is relative to its cell, so the cell's corner is added
            // before it is compared with the box.
            const TPoint m(FHotTrackInCellPos.X + ARect.Left, FHotTrackInCellPos.Y + ARect.Top);
            const bool hot = FHotTrackCell == TGridCoord(ACol, ARow) && m.X >= box.Left && m.X < box.Right + lw &&
                             m.Y >= box.Top && m.Y < box.Bottom + lw;
            // The whole strip reacts to the mouse, but the box is drawn in a centred copy of it.
            TRect r = box;
            CenterCheckBoxRect(r);
            PaintCheckBoxButton(c->Handle(), r, selected ? cbChecked : cbUnchecked, hot, false, Flat(), true);
        }
        // 4.7
        if (FOptionsLx.Contains(dghShowRecNo)) {
            const bool inserting = current && ds && ds->State() == dsInsert;
            // The number is left out for group rows, for a record still being inserted and when
            // the record number is below 1. The text area then stays empty, as its background is
            // already painted.
            const String text = recNo < 1 || inserting || groupRow ? String() : String::number(recNo);
            // The number gets what remains left of the check box and the mark, so the three never
            // overlap.
            recNoText(text, TRect(ARect.Left, ARect.Top, ARect.Right - (box.IsEmpty() ? 0 : box.Width()) - markW,
                                  ARect.Bottom));
        }
    } else if (CellType.Vert != gctTitleLx) {
        // 5.
        if (selected) {
            TColor back = c->Brush()->Color();
            highlighted = GetHighlightCellColors(ACol, ARow, AreaCol, AreaRow, CellType, State, true, back, c->Font());
            c->Brush()->SetColor(back);
        }
        // Differs from the data rows in passing true: with the split-button element an empty
        // rectangle then takes the place of the cell.
        background(true);
        // The first footer row shows the total number of records under the column of record
        // numbers. It stays blank for an inactive or empty data set and during an insert.
        if (CellType.Vert == gctFooterLx && AreaRow == 0 && FOptionsLx.Contains(dghShowRecNo)) {
            const int n = FDataLink->Active() && ds ? ds->RecordCount() : 0;
            const bool inserting = ds && ds->State() == dsInsert && FDataLink->Active();
            recNoText(n < 1 || inserting ? String() : String::number(n),
                      TRect(ARect.Left, ARect.Top, ARect.Right - markW, ARect.Bottom));
        }
    } else {
        // 6.
        if (selected) {
            TColor back = c->Brush()->Color();
            highlighted = GetHighlightCellColors(ACol, ARow, AreaCol, AreaRow, CellType, State, true, back, c->Font());
            c->Brush()->SetColor(back);
        }
        // Must precede the background call, which reads pressed. The title looks pushed in either
        // through its own flag or through the ordinary title press on this column.
        pressed = FIndicatorTitleDown || (FDBGridLxState == dgsTitleDown && FPressedCol == ACol && FTitlePressed);
        background(false);
        if (FIndicatorTitleDropDownSign) {
            // Only the left and top edges move by 2, so the centred sign shifts by a single pixel
            // when pressed.
            const int p = pressed ? 2 : 0;
            DrawDropDownSign(highlighted, TRect(ARect.Right - 12 + p, ARect.Top + p, ARect.Right, ARect.Bottom));
        }
    }
    // 7.
    if (is3D && !themed) DrawCellFrame3D(ARect, true, true, pressed, false);
}

// ---------------------------------------------------------------- the flat border

void TCustomDBGridLx::PaintNonClientArea(TCanvas* ACanvas) {
    // Only a flat grid with a single 3D border gets this thin edge; for other settings nothing is
    // painted here.
    if (!Flat() || BorderStyle() != bsSingle || !Ctl3D()) return;
    TRect r(0, 0, Width(), Height());
    DrawEdge(ACanvas, r, BDR_SUNKENOUTER, BF_RECT);
    const bool vert = VertScrollBar()->IsScrollBarVisible() && !VertScrollBar()->ExtScrollBar();
    const bool horz = HorzScrollBar()->IsScrollBarVisible() && !HorzScrollBar()->ExtScrollBar();
    // The corner is drawn only when both of the grid's own scroll bars are visible, since two bars
    // are needed to leave a corner between them.
    if (vert && horz) {
        const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
        // Lies inside the one-pixel border. With a width of 200 and a bar of 17 the box runs from
        // 200 - 1 - 17 - 1 = 181 to 198. Only its left and top sides are drawn, and the pen colour
        // is put back.
        const TRect box(r.Right - 1 - w - 1, r.Bottom - 1 - h - 1, r.Right - 1 - 1, r.Bottom - 1 - 1);
        const TColor old = ACanvas->Pen()->Color();
        ACanvas->Pen()->SetColor(clBtnFace);
        ACanvas->MoveTo(box.Left, box.Bottom);
        ACanvas->LineTo(box.Left, box.Top);
        ACanvas->LineTo(box.Right, box.Top);
        ACanvas->Pen()->SetColor(old);
    }
}

void TCustomDBGridLx::WMNCPaint(TMessage& Message) {
    // The inherited painting comes first, so the thin border lies over it. The message's WParam is
    // read as a canvas pointer, and a null one skips the border.
    TCustomGridLx::WMNCPaint(Message);
    if (auto* c = reinterpret_cast<TCanvas*>(Message.WParam)) PaintNonClientArea(c);
}

bool TCustomDBGridLx::RequiresBufferedPaint() {
    return (IsMemTableTreeMode() && FOptions.Contains(dgRowLines)) || RowPanelActive() || IsUseMultiTitle();
}

TRect TCustomDBGridLx::FixedCellFillRect(const TRect& ARect, bool Is3D, bool Themed) {
    TRect fill = ARect;
    // Gives the part of a fixed cell that its background may cover. Without a 3D frame that is the
    // whole cell; with one, the frame's pixels are left out by the same rule as in the title
    // painter.
    if (!Is3D) return fill;
    if (Themed && FStyle)
        FStyle->GetThemeTitleFillRect(fill);
    else if (Flat())
        fill.Left += 1, fill.Top += 1;
    else
        fill = TRect(fill.Left + 1, fill.Top + 1, fill.Right - 1, fill.Bottom - 1);
    return fill;
}

THeadTreeNode* TCustomDBGridLx::TitleLeafOf(TColumnLx* Column) const {
    // A null column gives -1 and so ends as a null result. Callers take null to mean a
    // single-level title that fills the whole cell.
    const int index = Column ? Column->Index() : -1;
    return IsUseMultiTitle() && index >= 0 && index < static_cast<int>(FLeafFieldArr.size())
               ? FLeafFieldArr[index].FLeaf
               : nullptr;
}

void TCustomDBGridLx::DrawTitleLeafEdge(TRect& R, const TRect& ARect, THeadTreeNode* Leaf) {
    // Without column lines R keeps its full width, so callers need not test the option themselves.
    if (!FOptions.Contains(dgColLines)) return;
    TCanvas* c = Canvas();
    // R is the caller's rectangle and is narrowed in place, which keeps fill and caption off the
    // line.
    R.Right -= 1;
    c->Pen()->SetColor(FixedLineColor());
    // The height is measured from ARect and the leaf, not from R, because callers set R.Top only
    // after this call. The line covers the leaf's level alone; DrawUpperTitleLevels draws those of
    // the bands above.
    c->MoveTo(R.Right, ARect.Bottom - 1);
    c->LineTo(R.Right, ARect.Bottom - Leaf->Height - 1);
}
