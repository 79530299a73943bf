// The grids' shared drawing style: highlight colours of selected, current
// and hot-tracked cells, custom-style colours and backgrounds, theme title
// fills, and the display colour watch.

#include "grid/DBGridLxStyle.h"

#include "grid/DBGridLxSelection.h"

#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PostedMessages.h"

#include <algorithm>
#include <cmath>

namespace {

// -1 in true colour, else the number of colours the display reports.
int GDisplayColors = -1;

// The three channels are equal, so the blue-first byte order of TColor makes no difference.
// HighlightNoDataCellColor pairs it with white text.
constexpr TColor DarkHighlightLx = TColor(0x404040);  // RGB(64, 64, 64)

// The style every grid takes when it is made.
TDBGridLxStyle* GSharedStyle = nullptr;

}  // namespace

// Works on each channel alone: halfway from the colour to the glass colour, then 60% of the way to
// 225, and with Ungray a further quarter of the distance away from 122. For a channel of 255 under
// a glass of 0 the steps are 127.5, then 186, and with Ungray 202.
TColor LightenColor(TColor AColor, TColor GlassColor, bool Ungray) {
    // System colours such as clHighlight are turned into real RGB values first; their raw numbers
    // hold no usable channels.
    const TColorRef a = ColorToRGB(AColor), g = ColorToRGB(GlassColor);
    auto ch = [&](int shift) {
        const double c = (a >> shift) & 0xFF, gl = (g >> shift) & 0xFF;
        const double m = c + (gl - c) * 0.5;
        double v = m + (225.0 - m) * 0.6;
        if (Ungray) v = v - (122.0 - v) * 0.25;
        // Ungray can leave the byte range: 255 with a glass of 255 gives 237 and then 265.75,
        // which is held at 255. Without the limit it would spill into the next channel.
        return static_cast<int>(std::clamp<std::int64_t>(Round(v), 0, 255));
    };
    return TColor(ch(0) | (ch(8) << 8) | (ch(16) << 16));
}

bool GridDisplayTrueColor() { return GDisplayColors == -1; }

// ---------------------------------------------------------------- lifetime

TDBGridLxStyle::TDBGridLxStyle() {
    // A window of its own lets the style hear of colour changes without depending on a grid being
    // there.
    FWindowHandle = AllocateHWnd([this](TMessage& m) { StyleWndProc(m); });
    // Called at once, so the colour depth is known before the first message arrives.
    CheckDisplayColors();
}

TDBGridLxStyle::~TDBGridLxStyle() {
    // The window goes first, so no message can reach a style that is partly destroyed.
    DeallocateHWnd(FWindowHandle);
    FWindowHandle = nullptr;
    // The shared style going away leaves no reference behind: its grids,
    // told below, find no shared style to fall back on.
    if (GSharedStyle == this) GSharedStyle = nullptr;
    // Each grid is told from the last to the first; a grid that drops its
    // style unregisters itself.
    while (!FGrids.empty()) {
        // The grid is taken off the list before it is told, so the loop ends even if the grid does
        // nothing, and its own call to RemoveChangeNotification finds nothing left to remove.
        // Taking the last entry afresh each time also allows the list to change during the call.
        TCustomDBGridLx* g = FGrids.back();
        FGrids.pop_back();
        g->StyleDestroyed(this);
    }
}

void TDBGridLxStyle::StyleWndProc(TMessage& Message) {
    if (Message.Msg == WM_SYSCOLORCHANGE) {
        // The window procedure lets nothing escape: a failure is shown as
        // any other error of the program.
        try {
            CheckDisplayColors();
        } catch (...) {
            // The error is swallowed when there is no Application object to show it.
            if (Application) Application->HandleException(this);
        }
        return;
    }
    Message.Result = 0;
}

void TDBGridLxStyle::CheckDisplayColors() {
    const int colors = GetDeviceCaps(nullptr, NUMCOLORS);
    const int bits = GetDeviceCaps(nullptr, BITSPIXEL);
    // A display that reports 256 colours at 8 bits is stored as 256 and does not count as true
    // colour. More than 8 bits gives -1, and a reported count of -1 is passed on as it stands. The
    // result is shared by all styles.
    GDisplayColors = colors > 1 && bits > 8 ? -1 : colors;
    // Cached button pictures were drawn in the former colours and must be drawn again.
    FlushButtonBitmapCache();
}

// ---------------------------------------------------------------- notifications

void TDBGridLxStyle::Changed() {
    // Walks a copy, so a grid that registers or leaves during its call does not upset the loop.
    const std::vector<TCustomDBGridLx*> grids = FGrids;
    for (TCustomDBGridLx* g : grids) g->RequestRelayout();
}

// Keeps each grid on the list at most once, so one Changed asks it for one relayout. A null grid
// is ignored.
void TDBGridLxStyle::AddChangeNotification(TCustomDBGridLx* Grid) {
    if (Grid && !GridInChangeNotification(Grid)) FGrids.push_back(Grid);
}

void TDBGridLxStyle::RemoveChangeNotification(TCustomDBGridLx* Grid) {
    FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridLxStyle::GridInChangeNotification(TCustomDBGridLx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TDBGridLxStyle::SetLuminateSelection(bool v) {
    if (v == FLuminateSelection) return;
    FLuminateSelection = v;
    Changed();
}

// ---------------------------------------------------------------- custom styles and themes

bool TDBGridLxStyle::IsCustomStyleActive() const { return !StyleServices()->IsSystemStyle(); }

// Under a custom style a column coloured like its grid takes the style's grid colour outright. A
// column with a colour of its own gets a mix of both, so it still stands out. Column must not be
// null, but it may be without a grid.
TColor TDBGridLxStyle::GetColumnColor(TColumnLx* Column) {
    if (!IsCustomStyleActive()) return Column->Color();
    const TColor grid = StyleServices()->GetStyleColor(scGrid);
    TCustomDBGridLx* g = Column->Grid();
    if (g && Column->Color() == g->Color()) return grid;
    return BlendColors(grid, Column->Color(), 85);
}

// State plays a part only under a custom style; otherwise the column's font colour is returned
// even for a selected cell.
TColor TDBGridLxStyle::GetColumnFontColor(TColumnLx* Column, TGridDrawState State) {
    TFont* f = Column->Font();
    if (!IsCustomStyleActive()) return f->Color();
    TColor c = StyleServices()->GetStyleFontColor(State.Contains(gdSelected) ? sfGridItemSelected : sfGridItemNormal);
    TCustomDBGridLx* g = Column->Grid();
    if (g && f->Color() != g->Font()->Color()) c = BlendColors(c, f->Color(), 85);
    return c;
}

TThemedElementDetails TDBGridLxStyle::GetThemeTitleFillElement(bool IsDown, bool IsSelected) const {
    TCustomStyleServices* s = StyleServices();
    if (FThemeTitleFillElement == gtfeSplitButtonLx)
        return s->GetElementDetails(IsDown || IsSelected ? ttbSplitButtonPressed : ttbSplitButtonHot);
    return s->GetElementDetails(IsDown || IsSelected ? thHeaderItemPressed : thHeaderItemNormal);
}

// A split button grows by 1 on all sides, a header item by 2 at the right and bottom only. From
// 0,0,100,20 the results are -1,-1,101,21 and 0,0,102,22.
void TDBGridLxStyle::GetThemeTitleFillRect(TRect& FillRect) const {
    if (FThemeTitleFillElement == gtfeSplitButtonLx) {
        FillRect.Inflate(1, 1);
    } else {
        FillRect.Right += 2;
        FillRect.Bottom += 2;
    }
}

void TDBGridLxStyle::DrawCustomStyleCellBackground(TCustomDBGridLx* Grid, TCanvas* Canvas, const TRect& ARect,
                                                   bool IsDown, TGridDrawState State, TColor Color,
                                                   TRect FillRect) {
    if (!IsCustomStyleActive()) {
        Canvas->Brush()->SetColor(Color);
        Canvas->FillRect(FillRect);
        return;
    }
    // With a custom style only fixed cells are painted here. For a data cell nothing is drawn, and
    // its background is left to the caller.
    if (!State.Contains(gdFixed)) return;
    // Taken before FillRect is enlarged below, so the 2 extra pixels are cut off and do not run
    // into the neighbouring cells.
    const TRect clip = ARect.IsEmpty() ? FillRect : ARect;
    FillRect.Right += 2;
    FillRect.Bottom += 2;
    TCustomStyleServices* s = StyleServices();
    const TThemedElementDetails d = s->GetElementDetails(IsDown                        ? tgFixedCellPressed
                                                         : State.Contains(gdHotTrack) ? tgFixedCellHot
                                                                                      : tgFixedCellNormal);
    // Saving and restoring the device context keeps the clipping from outlasting this one element.
    // The font colour is set after the restore, so it stays for the text the caller draws next.
    const int saved = SaveDC(Canvas);
    s->DrawElement(Canvas, d, FillRect, &clip);
    RestoreDC(Canvas, saved);
    TColor text = clNone;
    if (s->GetElementColor(d, TCustomStyleServices::ecTextColor, text) && text != clNone)
        Canvas->Font()->SetColor(text);
    (void)Grid;
}

// Starts from the system selection colours and lets the style replace fill and text separately; a
// colour the style does not supply keeps its system value.
void TDBGridLxStyle::ThemeSelectionColors(TColor& Fill, TColor& Text) const {
    Fill = clHighlight;
    Text = clHighlightText;
    if (!IsCustomStyleActive()) return;
    TCustomStyleServices* s = StyleServices();
    const TThemedElementDetails d = s->GetElementDetails(tgClassicCellSelected);
    TColor c = clNone;
    if (s->GetElementColor(d, TCustomStyleServices::ecFillColor, c)) Fill = c;
    if (s->GetElementColor(d, TCustomStyleServices::ecTextColor, c)) Text = c;
}

// ---------------------------------------------------------------- highlight colours

bool TDBGridLxStyle::HighlightDataCellColor(TCustomDBGridLx* Grid, int ACol, TFont* Font, TColor& AColor,
                                            bool InMultiSelection, TGridDrawState State, int DataRow, int DataCol,
                                            int ARow) {
    (void)InMultiSelection;
    (void)DataRow;
    // The result says whether the cell is painted as selected. A hot-tracked cell may have AColor
    // changed and still return false, so the caller must use AColor either way.
    const TDBGridOptions options = Grid->Options();
    const TDBGridLxOptions optionsLx = Grid->OptionsLx();
    const bool rowSelect = options.Contains(dgRowSelect);
    const bool alwaysShow = options.Contains(dgAlwaysShowSelection);
    const int currentRow = Grid->Row();
    const bool currentCol = ACol == Grid->Col();
    const bool trueColor = GridDisplayTrueColor();
    const TGridCoord hot = Grid->HotTrackCell();
    const bool hotTrack = optionsLx.Contains(dghHotTrack);
    // 1. The selection, by the record being painted.
    bool selected = false;
    // The bookmark is asked for only with an active link, a data set and a real selection. DataCol
    // counts the visible columns while the selection goes by places in the whole list, hence the
    // step through Index().
    if (Grid->DataLink()->Active() && Grid->Selection()->SelectionType() != gstNon && Grid->DataSet() &&
        DataCol >= 0 && DataCol < Grid->VisibleColumns().Count())
        selected = Grid->IsDataCellSelected(Grid->VisibleColumns()[DataCol]->Index(), Grid->DataSet()->Bookmark());
    bool focusHighlight = false;
    if (!selected) {
        // 2. The current cell (or row) of a grid that shows it.
        focusHighlight = Grid->Focused() && optionsLx.Contains(dghHighlightFocus);
        // Extends the highlight to the rest of the current row, but only while nothing is
        // selected. State is a copy, so marking it selected here does not reach the caller.
        if (optionsLx.Contains(dghRowHighlight) && ARow == currentRow &&
            Grid->Selection()->SelectionType() == gstNon && !currentCol && (focusHighlight || alwaysShow)) {
            focusHighlight = true;
            State.Include(gdSelected);
        }
        // While the grid's updates are locked, the current cell loses its highlight unless whole
        // rows are selected.
        selected = (State.Contains(gdSelected) || (ARow == currentRow && rowSelect)) &&
                   (alwaysShow || focusHighlight) && (!Grid->IsUpdateLocked() || rowSelect);
    }
    TColor fill = clHighlight, text = clHighlightText;
    if (selected) {
        // 3.
        ThemeSelectionColors(fill, text);
        const bool hotRow = hotTrack && hot.Y == ARow && (hot.X == ACol || rowSelect);
        if (!Grid->IsGridOrEditorFocused()) {
            // In a grid without focus the current cell, or row, is set apart by the shadow colour
            // and returns here; other selected cells go on to the paler shades below.
            if (ARow == currentRow && (currentCol || rowSelect) && (focusHighlight || alwaysShow)) {
                AColor = clBtnShadow;
                Font->SetColor(text);
                if (hotRow) AColor = BlendColors(clBtnShadow, LightenColor(clBtnShadow, fill, true), 512.0 / 3);
                return true;
            }
            if (trueColor) {
                AColor = GetNearestColor(nullptr, LightenColor(AColor, clBtnShadow, false));
                if (hotRow) AColor = BlendColors(clBtnShadow, LightenColor(clBtnShadow, fill, true), 512.0 / 3);
            } else {
                AColor = clBtnFace;
            }
        } else if (ARow == currentRow && (currentCol || rowSelect)) {
            // The current cell takes the full selection colours, so it stands out from the
            // lightened cells of the same selection.
            AColor = fill;
            Font->SetColor(text);
        } else if (FLuminateSelection && trueColor) {
            AColor = GetNearestColor(nullptr, LightenColor(AColor, fill, true));
            if (hotTrack && optionsLx.Contains(dghRowHighlight) && hot.Y == ARow &&
                ((hot.X == ACol && hot.X != Grid->Col()) || rowSelect))
                AColor = BlendColors(AColor, fill, 256.0 / 3);
        } else {
            // Without the lightened look (or without the colours for it) the
            // selection shows in the selection colours themselves.
            AColor = fill;
            Font->SetColor(text);
        }
        return true;
    }
    // 4. A hot-tracked cell that is not selected.
    if (trueColor && hotTrack && ARow == hot.Y && Grid->IsCellHotTracked(ACol, ARow) &&
        hot.X >= Grid->IndicatorOffset()) {
        ThemeSelectionColors(fill, text);
        const TColor incoming = AColor;
        // With row highlighting the whole hot row is tinted: the cell under the mouse gets the
        // lightened colour, the others a blend of it with their incoming colour. With row
        // selection every cell gets the blend. Without either, only the hot cell changes.
        if (optionsLx.Contains(dghRowHighlight) || rowSelect) {
            const TColor lightened = GetNearestColor(nullptr, LightenColor(AColor, fill, true));
            AColor = (ACol != hot.X || rowSelect) ? BlendColors(lightened, incoming, 512.0 / 3) : lightened;
        } else if (ACol == hot.X) {
            AColor = GetNearestColor(nullptr, LightenColor(AColor, fill, true));
        }
    }
    return false;
}

// Colours titles, indicators and similar cells outside the data. Without Highlight both AColor and
// the font stay as they are.
bool TDBGridLxStyle::HighlightNoDataCellColor(TCustomDBGridLx* Grid, TFont* Font, TColor& AColor, bool Highlight,
                                              int CellKind) {
    if (!Highlight) return false;
    // Two bytes are packed into CellKind, the area in the low one and sub in the next: 769 splits
    // into area 1 and sub 3.
    const int area = CellKind & 0xFF, sub = (CellKind >> 8) & 0xFF;
    if ((area == 0 && sub != 3) || (area != 0 && (sub == 0 || sub == 1)) ||
        (area != 0 && sub == 4 && Grid->FooterColor() == Grid->FixedColor())) {
        AColor = DarkHighlightLx;
        Font->SetColor(clWhite);
    } else if (Grid->IsGridOrEditorFocused()) {
        // The lightened fill keeps the cell's own font colour; only the full selection colour
        // needs its matching text colour.
        if (FLuminateSelection && GridDisplayTrueColor()) {
            AColor = LightenColor(AColor, clHighlight, true);
        } else {
            AColor = clHighlight;
            Font->SetColor(clHighlightText);
        }
    } else {
        AColor = GridDisplayTrueColor() ? LightenColor(AColor, clBtnShadow, false) : clBtnFace;
    }
    return true;
}

// ---------------------------------------------------------------- the shared style

TDBGridLxStyle* GridDefaultStyle() { return GSharedStyle; }

// A second call keeps the existing style, so grids already registered with it are not disturbed.
void CreateGridDefaultStyle() {
    if (!GSharedStyle) GSharedStyle = new TDBGridLxStyle();
}

void FreeGridDefaultStyle() {
    // The reference goes first: the grids told of the going style find no
    // shared one to fall back on.
    TDBGridLxStyle* s = GSharedStyle;
    // With the reference already cleared, GridDefaultStyle returns null throughout the destructor.
    // Calling this with no shared style does nothing, since deleting null is allowed.
    GSharedStyle = nullptr;
    delete s;
}

// ---------------------------------------------------------------- the grid's style

void TCustomDBGridLx::SetStyle(TDBGridLxStyle* v) {
    // Null stands for the shared style, not for having none.
    if (!v) {
        RestoreDefaultStyle();
        return;
    }
    if (v == FStyle) return;
    // The grid leaves the old style's list before it joins the new one, so it is listed only with
    // the style it uses.
    if (FStyle) FStyle->RemoveChangeNotification(this);
    FStyle = v;
    FStyle->AddChangeNotification(this);
    RequestRelayout();
}

void TCustomDBGridLx::RestoreDefaultStyle() {
    TDBGridLxStyle* shared = GridDefaultStyle();
    if (FStyle == shared) return;
    if (FStyle) FStyle->RemoveChangeNotification(this);
    // This may be null when no shared style exists, and the grid is then left without one.
    FStyle = shared;
    if (FStyle) FStyle->AddChangeNotification(this);
    RequestRelayout();
}

void TCustomDBGridLx::StyleDestroyed(TDBGridLxStyle* AStyle) {
    if (FStyle != AStyle) return;
    AStyle->RemoveChangeNotification(this);
    // Cleared before the fallback, so that RestoreDefaultStyle does not call into the style that
    // is going away.
    FStyle = nullptr;
    // A grid being destroyed must not register with another style, which would then hold a
    // dangling pointer.
    if (ComponentState().Contains(csDestroying)) return;
    RestoreDefaultStyle();
}

// ---------------------------------------------------------------- shared routines

void SetCanvasRightToLeftMapping(TCanvas* Canvas, bool RightToLeft, int Width, int Height) {
    // Extents of 0 cannot be used for a mapping, so both are at least 1.
    const int w = std::max(1, Width), h = std::max(1, Height);
    if (RightToLeft) {
        // The negative horizontal extent mirrors x, and the origin at Width brings the picture
        // back into view: with a width of 200, x = 30 lands at 170.
        Canvas->SetMapping(TSize(-w, h), TSize(w, h));
        Canvas->SetWindowOrg(TPoint(Width, 0));
    } else {
        Canvas->SetMapping(TSize(1, 1), TSize(1, 1));
        Canvas->SetWindowOrg(TPoint(0, 0));
    }
}

void RaiseGridOperationError(const String& Message) { throw EInvalidGridOperationLx(Message); }

namespace {
int GWaitCursorCount = 0;
TCursor GWaitSavedCursor = crDefault;
}  // namespace

void PushWaitCursor() {
    // Only the outermost call saves and changes the cursor; saving again in a nested call would
    // record the hourglass as the cursor to return to. The count rises even without a Screen, so
    // each push still needs its pop.
    if (GWaitCursorCount++ == 0 && Screen) {
        GWaitSavedCursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
}

void PopWaitCursor() {
    // A pop too many is ignored and cannot drive the count below zero, which would make the next
    // push miss its first step.
    if (GWaitCursorCount == 0) return;
    if (--GWaitCursorCount == 0 && Screen) Screen->SetCursor(GWaitSavedCursor);
}

void DiscardPendingMessage(HWND Window, UINT MessageId) {
    // A quit request taken out would be posted again at once with its exit
    // code: it stays where it is.
    if (MessageId == WM_QUIT) return;
    DiscardPostedMessage(Window, MessageId);
}
