// Painting of the library's small buttons and check boxes, with the cache
// that lets many cells share one painted face.

#include "controls/ToolCtrlsLx.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Takes the rectangle by value, so the caller's own stays as it was. A 20 x 20 square shrunk by 2
// becomes 16 x 16 around the same centre.
TRect Shrunk(TRect r, int d) {
    r.Inflate(-d, -d);
    return r;
}

// The square of the shorter side, centred; an odd leftover pixel goes to
// the right or the bottom.
TRect CentredSquare(const TRect& R) {
    const int side = std::min(R.Width(), R.Height());
    const int left = R.Left + (R.Width() - side) / 2;
    const int top = R.Top + (R.Height() - side) / 2;
    return TRect(left, top, left + side, top + side);
}

void FrameIn(TCanvas* Canvas, const TRect& R, TColor Color) { FrameRect(Canvas, R, Color); }

void FillIn(TCanvas* Canvas, const TRect& R, TColor Color) {
    if (!R.IsEmpty()) FillRect(Canvas, R, Color);
}

// ClipCanvasToRect is given device coordinates throughout these painters, while drawing uses
// logical ones. Working on a copy leaves the caller's logical rectangle usable for drawing.
TRect DeviceRect(TCanvas* Canvas, TRect R) {
    LogicalToDevicePoints(Canvas, R);
    return R;
}

// Style state: disabled, pressed, hot, normal.
enum TFaceState { fsNormalLx, fsHotLx, fsPressedLx, fsDisabledLx };
// Disabled wins over pressed, and pressed over hot, so a disabled button never looks pressed. The
// numeric order of the states matters too, because PaintFace adds the result to a theme element
// number.
TFaceState FaceState(bool Enabled, bool Pressed, bool Active) {
    if (!Enabled) return fsDisabledLx;
    if (Pressed) return fsPressedLx;
    if (Active) return fsHotLx;
    return fsNormalLx;
}

void DrawThemed(TCanvas* Canvas, const TThemedElementDetails& Details, const TRect& R) {
    StyleServices()->DrawElement(Canvas, Details, R);
}

// The common background of the hand-drawn faces; answers the content area.
TRect DrawFrame(TCanvas* Canvas, const TRect& R, bool Pressed, bool Active, bool Flat, bool Enabled) {
    if (AreThemesActive()) {
        TCustomStyleServices* styles = StyleServices();
        const TFaceState st = FaceState(Enabled, Pressed, Active);
        // The flat themed look has no separate normal face: normal and hot both use the hot tool
        // button, and only disabled and pressed differ.
        if (Flat) {
            const TThemedToolBar tb = st == fsDisabledLx ? ttbButtonDisabled
                                      : st == fsPressedLx ? ttbButtonPressed
                                                          : ttbButtonHot;
            DrawThemed(Canvas, styles->GetElementDetails(tb), R);
        } else {
            const TThemedButton b = st == fsDisabledLx ? tbPushButtonDisabled
                                    : st == fsPressedLx ? tbPushButtonPressed
                                    : st == fsHotLx     ? tbPushButtonHot
                                                        : tbPushButtonNormal;
            DrawThemed(Canvas, styles->GetElementDetails(b), R);
        }
        return Shrunk(R, 2);
    }
    // No edge is drawn for the flat classic look; callers that want one wrap the painting in
    // TFlatClassicScope. The content area therefore loses one pixel a side instead of two.
    if (Flat) {
        FillIn(Canvas, R, clBtnFace);
        return Shrunk(R, 1);
    }
    TRect edge = R;
    DrawEdge(Canvas, edge, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    return Shrunk(R, 2);
}

// Glyph colours of the themed look: lines shading from the first to the last.
void ThemedGlyphColors(bool Enabled, TColor& First, TColor& Last) {
    if (Enabled) {
        First = MixColors(cl3DDkShadow, clBlack, 30);
        Last = cl3DDkShadow;
    } else {
        First = clGrayText;
        Last = MixColors(clGrayText, clWhite, 30);
    }
}

// Rectangles of a glyph drawn row by row: the hand-drawn look fills them,
// the themed look draws their rows as shaded lines.
void PaintGlyphRects(TCanvas* Canvas, const std::vector<TRect>& Rects, bool Enabled, bool ShadePerRect) {
    if (AreThemesActive()) {
        TColor first, last;
        ThemedGlyphColors(Enabled, first, last);
        // Turns rectangles into point pairs, one pair per pixel row, from the leftmost to the
        // rightmost covered column, with the right end exclusive. It reads rs.front(), so the list
        // must not be empty.
        auto rows = [](const std::vector<TRect>& rs) {
            // Union of the rectangles' rows, top to bottom.
            int top = rs.front().Top, bottom = rs.front().Bottom;
            for (const TRect& r : rs) top = std::min(top, r.Top), bottom = std::max(bottom, r.Bottom);
            std::vector<TPoint> pts;
            for (int y = top; y < bottom; ++y) {
                // These start values leave left greater than right for a row that no rectangle
                // covers, and such a row adds no points.
                int left = INT_MAX, right = INT_MIN;
                for (const TRect& r : rs)
                    if (y >= r.Top && y < r.Bottom) left = std::min(left, r.Left), right = std::max(right, r.Right);
                if (left < right) {
                    pts.emplace_back(left, y);
                    pts.emplace_back(right, y);
                }
            }
            return pts;
        };
        // Dots stand side by side in the same rows, so merging them would draw one line across the
        // gaps; each is shaded alone. The bars of a plus cross and form one span per row, so they
        // are merged and share one shading.
        if (ShadePerRect) {
            for (const TRect& r : Rects) DrawShadedPolyline(Canvas, TPoint(), rows({r}), last, first);
        } else {
            DrawShadedPolyline(Canvas, TPoint(), rows(Rects), last, first);
        }
        return;
    }
    if (!Enabled) {
        // All the highlights, one pixel down and right, are painted before any shadow. Done
        // rectangle by rectangle, the highlight of a plus's second bar would cover part of its
        // first.
        for (TRect r : Rects) {
            r.Offset(1, 1);
            FillIn(Canvas, r, clBtnHighlight);
        }
        for (const TRect& r : Rects) FillIn(Canvas, r, clBtnShadow);
        return;
    }
    for (const TRect& r : Rects) FillIn(Canvas, r, clBtnText);
}

void PaintDots(TCanvas* Canvas, const TRect& C, bool Pressed, bool Enabled) {
    // D is the dot size and G the gap. A content width of 16 gives D = 2 and G = 2, so the dots
    // start 3, 7 and 11 pixels from the left; a width of 10 gives G = 1 and starts at 1, 4 and 7.
    const int D = C.Width() > 7 ? 2 : 1;
    const int G = C.Width() < 12 ? 1 : 2;
    int x = C.Left + C.Width() / 2 - D / 2;
    int y = C.Top + C.Height() / 2 - D / 2;
    if (Pressed) ++x, ++y;
    std::vector<TRect> dots;
    for (int k = -1; k <= 1; ++k) dots.push_back(Bounds(x + k * (G + D), y, D, D));
    PaintGlyphRects(Canvas, dots, Enabled, true);
}

void PaintBars(TCanvas* Canvas, const TRect& C, bool Plus, bool Pressed, bool Flat, bool Enabled) {
    const int M = std::min(C.Width(), C.Height());
    // The bar is about four sevenths of the shorter side long and a third of that thick, with at
    // least one pixel each. M = 13 gives L = 7 and T = 2.
    int L = std::max(1, M * 4 / 7);
    const int T = std::max(1, L / 3);
    if (Flat) --L;
    // A length with the same parity as the area can be centred without a leftover pixel: M = 16
    // gives L = 9, raised to 10.
    if ((L & 1) != (M & 1)) ++L;
    // For a plus the length must instead match the parity of the thickness, or the arms would
    // differ by a pixel. M = 16 has T = 3, so 10 goes back to 9; areas under 12 grow the bar
    // rather than shrink it.
    if (Plus && (L & 1) != (T & 1)) L += M < 12 ? 1 : -1;
    int x = C.Left + (C.Width() - L) / 2;
    int y = C.Top + (C.Height() - T) / 2;
    if (Pressed) ++x, ++y;
    std::vector<TRect> bars{Bounds(x, y, L, T)};
    // Moves the upright bar to the middle of the level one. With L = 6 and T = 2 it starts 2
    // pixels to the right and 2 above, and reaches 2 pixels past the level bar on both sides.
    if (Plus) bars.push_back(Bounds(x + L / 2 - T / 2, y - (L / 2 - T / 2), T, L));
    PaintGlyphRects(Canvas, bars, Enabled, false);
}

// Every base is odd, so the rows can lose one pixel at each end and finish in a tip of a single
// pixel.
int TriangleBase(int M) {
    if (M >= 19) return 9;
    if (M >= 16) return 7;
    if (M >= 12) return 5;
    return AreThemesActive() ? 5 : 3;
}

// Rows of the triangle from its base to its tip.
void PaintTriangle(TCanvas* Canvas, const TRect& R, bool Down, bool Pressed, bool Enabled) {
    const int B = TriangleBase(std::min(R.Width(), R.Height()));
    // Each row is two pixels shorter than the one before: a base of 5 gives rows of 5, 3 and 1.
    const int rows = B / 2 + 1;
    int x = (R.Left + R.Right - B) / 2;
    int y = (R.Top + R.Bottom - rows) / 2;
    if (Pressed) ++x, ++y;
    std::vector<TPoint> lines;  // base first
    for (int k = 0; k < rows; ++k) {
        const int i = Down ? k : rows - 1 - k;  // row index from the top
        // For B = 5 pointing down, the rows run 0 to 5, 1 to 4 and 2 to 3. Pointing up, k = 0
        // picks the bottom row i = 2, again 0 to 5, so the list starts at the base either way and
        // the shading runs the same way.
        const int from = Down ? i : B / 2 - i;
        const int to = Down ? B - i : B / 2 + i + 1;
        lines.emplace_back(x + from, y + i);
        lines.emplace_back(x + to, y + i);
    }
    if (AreThemesActive()) {
        TColor first, last;
        ThemedGlyphColors(Enabled, first, last);
        DrawShadedPolyline(Canvas, TPoint(), lines, last, first);
        return;
    }
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(Enabled ? clWindowText : clGrayText);
    // The points come in pairs, one line per row. LineTo leaves out its end pixel, which fits the
    // exclusive right ends.
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
        Canvas->MoveTo(lines[k].X, lines[k].Y);
        Canvas->LineTo(lines[k + 1].X, lines[k + 1].Y);
    }
}

void PaintFace(TCanvas* Canvas, TDrawButtonControlStyleLx Kind, const TRect& R, bool DownDirect, bool Pressed,
               bool Active, bool Flat, bool Enabled) {
    const bool themed = AreThemesActive();
    const TFaceState st = FaceState(Enabled, Pressed, Active);
    // These flags serve the classic DrawFrameControl calls only; the themed branches use st
    // instead.
    UINT extra = 0;
    if (Pressed) extra |= DFCS_PUSHED;
    if (Flat) extra |= DFCS_FLAT;
    if (!Enabled) extra |= DFCS_INACTIVE;
    switch (Kind) {
    case bcsDropDownLx:
        if (themed) {
            const TThemedComboBox e = st == fsDisabledLx ? tcDropDownButtonDisabled
                                      : st == fsPressedLx ? tcDropDownButtonPressed
                                      : st == fsHotLx     ? tcDropDownButtonHot
                                                          : tcDropDownButtonNormal;
            DrawThemed(Canvas, StyleServices()->GetElementDetails(e), R);
        } else {
            DrawFrameControl(Canvas, R, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | extra);
        }
        break;
    case bcsUpDownLx:
        if (themed) {
            // Adding st relies on TFaceState and the spin elements both running normal, hot,
            // pressed, disabled. Reordering the enum would paint wrong states.
            const int base = DownDirect ? tsDownNormal : tsUpNormal;
            DrawThemed(Canvas, StyleServices()->GetElementDetails(static_cast<TThemedSpin>(base + st)), R);
        } else {
            DrawFrameControl(Canvas, R, DFC_SCROLL, (DownDirect ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | extra);
        }
        break;
    case bcsEllipsisLx: PaintDots(Canvas, DrawFrame(Canvas, R, Pressed, Active, Flat, Enabled), Pressed, Enabled); break;
    case bcsPlusLx:
    case bcsMinusLx:
        PaintBars(Canvas, DrawFrame(Canvas, R, Pressed, Active, Flat, Enabled), Kind == bcsPlusLx, Pressed, Flat,
                  Enabled);
        break;
    case bcsAltDropDownLx:
        DrawFrame(Canvas, R, Pressed, Active, Flat, Enabled);
        // The triangle is sized and centred on the whole of R, not on the content area DrawFrame
        // answers, because TriangleBase's limits are applied to the full face.
        PaintTriangle(Canvas, R, true, Pressed, Enabled);
        break;
    case bcsAltUpDownLx: {
        TRect r = R;
        HRGN saved;
        if (themed) {
            // One extra row toward the other half, cut off again, so the two
            // frames meet without a double line.
            saved = ClipCanvasToRect(Canvas, DeviceRect(Canvas, R));
            // The lower half grows upwards and the upper half downwards, so the extra row always
            // lies on the shared side.
            if (DownDirect)
                --r.Top;
            else
                ++r.Bottom;
        }
        DrawFrame(Canvas, r, Pressed, Active, Flat, Enabled);
        PaintTriangle(Canvas, r, DownDirect, Pressed, Enabled);
        if (themed) RestoreCanvasClip(Canvas, saved);
        break;
    }
    // Check boxes have their own painter, PaintCheckBoxButton, so nothing is drawn for them here.
    case bcsCheckboxLx:
        break;
    }
}

// The flat classic look: the face's own border falls outside (inactive) or
// gives way to a thin edge (active).
struct TFlatClassicScope {
    TCanvas* Canvas;
    // A reference to the caller's rectangle: the constructor enlarges it for the painting in
    // between, and Finish puts it back. Finish has to be called after the face is painted.
    TRect& R;
    const TRect Original;
    bool Active, Pressed, Applies;
    HRGN Saved;
    TFlatClassicScope(TCanvas* c, TRect& r, bool flat, bool active, bool pressed)
        : Canvas(c), R(r), Original(r), Active(active), Pressed(pressed), Applies(flat && !AreThemesActive()) {
        if (!Applies) return;
        // Active: the face grows by one pixel and is clipped one pixel inside the button, so its
        // two-pixel border is hidden and the outermost ring stays free for the edge drawn in
        // Finish. Inactive: growing by two puts that border wholly outside the button.
        if (Active) {
            Saved = ClipCanvasToRect(Canvas, DeviceRect(Canvas, Shrunk(R, 1)));
            R.Inflate(1, 1);
        } else {
            R.Inflate(2, 2);
        }
    }
    void Finish() {
        R = Original;
        // Saved is set only when the look applies and the button is active, so the same test
        // guards its use.
        if (!Applies || !Active) return;
        RestoreCanvasClip(Canvas, Saved);
        TRect e = R;
        DrawEdge(Canvas, e, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
};

struct TMeasures {
    int FlatWidth = 0;
    // Used when the system's check box strip cannot be loaded.
    int CheckWidth = 13;
    int CheckHeight = 13;
};

const TMeasures& Measures() {
    // Measured once, on first use, and kept for the rest of the run.
    static const TMeasures m = [] {
        TMeasures r;
        r.FlatWidth = CalcFlatButtonWidth();
        TBitmap strip;
        if (LoadOEMBitmap(strip, OBM_CHECKBOXES)) {
            // The strip holds four boxes across and three down, so one box is a quarter of its
            // width and a third of its height; 52 x 39 gives 13 x 13.
            r.CheckWidth = strip.Width() / 4;
            r.CheckHeight = strip.Height() / 3;
        }
        return r;
    }();
    return m;
}

}  // namespace

// ---------------------------------------------------------------- measures

int CalcFlatButtonWidthFor(int TextHeight, bool Themed) {
    int W = static_cast<int>(Round(TextHeight / 3.0 * 2.0));
    // Themed widths are made even and classic ones odd. A text height of 16 gives 10.67, rounded
    // to 11: 12 when themed, 11 when classic.
    if (Themed && (W & 1)) ++W;
    if (!Themed && !(W & 1)) ++W;
    // The cap comes last, so a capped width takes the scroll bar's width whatever its parity.
    return std::min(W, GetSystemMetrics(SM_CXVSCROLL));
}

int CalcFlatButtonWidth() {
    // The default font of a screen device context: the system font.
    TBitmap screen(1, 1);
    TFont defaultFont;
    GetStockFont(SYSTEM_FONT, defaultFont);
    screen.Canvas()->SetFont(&defaultFont);
    TTextMetric tm;
    GetTextMetrics(screen.Canvas(), tm);
    return CalcFlatButtonWidthFor(tm.tmHeight, AreThemesActive());
}

int FlatButtonWidth() { return Measures().FlatWidth; }
int DefaultCheckBoxWidth() { return Measures().CheckWidth; }
int DefaultCheckBoxHeight() { return Measures().CheckHeight; }

int EditButtonHeightFor(int Width, bool Flat) {
    return Flat ? static_cast<int>(Round(Width * 3 / 2.0)) : Width;
}

// The limit is one and a half widths in both looks. With a width of 12, an area of 15 is used in
// full; an area of 20 gives 18 when flat and 12 when not.
int FitEditButtonHeight(int Width, int AreaHeight, bool Flat) {
    // 1.5 x width, halves to even.
    return AreaHeight > int(std::nearbyint(Width * 1.5)) ? EditButtonHeightFor(Width, Flat) : AreaHeight;
}

TRect CheckBoxRect(const TRect& Rect, TAlignment Alignment, TTextLayout Layout) {
    // The box never exceeds the cell: a smaller cell shrinks it instead of letting it spill over.
    const int W = std::min(DefaultCheckBoxWidth(), Rect.Width());
    const int H = std::min(DefaultCheckBoxHeight(), Rect.Height());
    TRect r = Rect;
    if (Rect.Width() > W) {
        if (Alignment == taRightJustify)
            r.Left = r.Right - W;
        else if (Alignment == taCenter)
            r.Left = r.Left + (Rect.Width() >> 1) - (W >> 1);
    }
    // Set only after the alignment, since right justifying still needs the cell's own right edge.
    // Centring a 13 pixel box in 20 pixels moves it by 10 - 6 = 4.
    r.Right = r.Left + W;
    if (Rect.Height() > H) {
        if (Layout == tlCenter)
            r.Top = r.Top + (Rect.Height() >> 1) - (H >> 1);
        else if (Layout == tlBottom)
            r.Top = r.Bottom - H;
    }
    r.Bottom = r.Top + H;
    return r;
}

// ---------------------------------------------------------------- the cache

TBitmap* TButtonsBitmapCache::GetButtonBitmap(const TButtonBitmapInfoLx& ButtonBitmapInfo) {
    TButtonBitmapInfoLx info = ButtonBitmapInfo;
    // Negative sizes become 0 before the lookup, so they share one entry with empty faces.
    info.Size.X = std::max(0, info.Size.X);
    info.Size.Y = std::max(0, info.Size.Y);
    for (const auto& item : FItems)
        if (item->BitmapInfo == info) return item->Bitmap.get();
    auto item = std::make_unique<TButtonBitmapInfoBitmapLx>();
    item->BitmapInfo = info;
    item->Bitmap = std::make_unique<TBitmap>(info.Size.X, info.Size.Y);
    const TRect r(0, 0, info.Size.X, info.Size.Y);
    // An empty face is still cached, but nothing is painted into it; CopyFace skips it when
    // copying.
    if (info.Size.X > 0 && info.Size.Y > 0) {
        TCanvas* canvas = item->Bitmap->Canvas();
        if (info.BitmapType == bcsCheckboxLx)
            PaintCheckBoxButton(canvas, r, info.CheckState, info.Active, info.Pressed, info.Flat, info.Enabled);
        else if (info.BitmapType >= bcsDropDownLx && info.BitmapType <= bcsAltUpDownLx)
            DrawButtonControl(canvas, info.BitmapType, r, info.DownDirect, info.Pressed, info.Active, info.Flat,
                              info.Enabled);
    }
    // Stored only after painting, so an exception leaves no half-painted face behind. The cache
    // owns the bitmap, and because each entry is held by pointer, adding more entries does not
    // move it.
    FItems.push_back(std::move(item));
    return FItems.back()->Bitmap.get();
}

TButtonBitmapInfoBitmapLx* TButtonsBitmapCache::Get(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[static_cast<std::size_t>(Index)].get();
}

TButtonsBitmapCache* ButtonsBitmapCache() {
    static TButtonsBitmapCache cache;
    return &cache;
}

// KeyFor records nothing about the theme, so after a theme change the cache must be emptied or
// faces in the old look would be found again. Don't keep bitmaps from GetButtonBitmap across this
// call.
void FlushButtonBitmapCache() { ButtonsBitmapCache()->Clear(); }

// ---------------------------------------------------------------- painters

namespace {
void CopyFace(TCanvas* Canvas, const TRect& R, const TButtonBitmapInfoLx& Info) {
    TBitmap* face = ButtonsBitmapCache()->GetButtonBitmap(Info);
    if (R.IsEmpty() || face->Width() == 0 || face->Height() == 0) return;
    StretchBlt(Canvas, R.Left, R.Top, R.Width(), R.Height(), face->Canvas(), 0, 0, face->Width(), face->Height(),
               SRCCOPY);
}

// Only the size of R enters the key, not its position, which is what lets equally large buttons in
// different cells share a face.
TButtonBitmapInfoLx KeyFor(const TRect& R, TDrawButtonControlStyleLx Kind, bool Flat, bool Pressed, bool Active,
                           bool Enabled, bool DownDirect, TCheckBoxState State) {
    TButtonBitmapInfoLx info;
    info.Size = TPoint(R.Width(), R.Height());
    info.BitmapType = Kind;
    info.Flat = Flat;
    info.Pressed = Pressed;
    info.Active = Active;
    info.Enabled = Enabled;
    info.DownDirect = DownDirect;
    info.CheckState = State;
    return info;
}
}  // namespace

void PaintEditButton(TCanvas* Canvas, const TRect& Rect, TColor Color, TCheckBoxState CheckState, bool Enabled,
                     bool Active, bool Flat, int DownButton, TDrawButtonControlStyleLx Kind) {
    const bool themed = AreThemesActive();
    if (Kind == bcsCheckboxLx) {
        TRect sq = CentredSquare(Rect);
        // Leaves a ring of one pixel around the flat classic box, which is drawn further down once
        // the square is back at full size.
        if (Flat && !themed) sq.Inflate(-1, -1);
        CopyFace(Canvas, sq, KeyFor(sq, Kind, Flat, DownButton != 0, Active, Enabled, false, CheckState));
        if (!Flat) return;
        if (!themed) sq.Inflate(1, 1);
        if (!themed && Active) {
            DrawEdge(Canvas, sq, BDR_SUNKENOUTER, BF_RECT);
            return;
        }
        FrameIn(Canvas, sq, Color);
        return;
    }
    const bool flatLook = Flat && !Active && !themed;
    TRect r = Rect;
    if (flatLook) r.Inflate(-1, -1);
    if (Kind == bcsUpDownLx || Kind == bcsAltUpDownLx) {
        const TRect R = Rect;
        // Rounds down, so an odd height leaves one row between the halves: a height of 21 gives
        // rows 0 to 9, 11 to 20, and row 10 for the band below.
        const int h = R.Height() / 2;
        TRect upper(R.Left, R.Top, R.Right, R.Top + h);
        TRect lower(R.Left, R.Bottom - h, R.Right, R.Bottom);
        if (flatLook) upper.Inflate(-1, -1), lower.Inflate(-1, -1);
        // DownButton is 1 for the upper half and 2 for the lower, so a press shows on one half
        // only; 0 leaves both up.
        CopyFace(Canvas, upper, KeyFor(upper, Kind, Flat, DownButton == 1, Active, Enabled, false, cbUnchecked));
        CopyFace(Canvas, lower, KeyFor(lower, Kind, Flat, DownButton == 2, Active, Enabled, true, cbUnchecked));
        const bool odd = (r.Height() & 1) != 0;
        if (odd || flatLook) {
            const int mid = (r.Top + r.Bottom) / 2;
            TRect band(r.Left, mid, r.Right, odd ? mid + 1 : mid);
            // Each half also gave up a row on the shared side, so the band takes both. With a
            // height of 20 the faces end at row 8 and resume at 11, and the band covers 9 and 10.
            if (flatLook) --band.Top, ++band.Bottom;
            FillIn(Canvas, band, Color);
        }
    } else {
        CopyFace(Canvas, r, KeyFor(r, Kind, Flat, DownButton != 0, Active, Enabled, false, cbUnchecked));
    }
    if (flatLook) {
        r.Inflate(1, 1);
        FrameIn(Canvas, r, Color);
    }
}

void DrawButtonControl(TCanvas* Canvas, TDrawButtonControlStyleLx Kind, const TRect& Rect, bool DownDirect,
                       bool Pressed, bool Active, bool Flat, bool Enabled) {
    TRect r = Rect;
    // Changes r before PaintFace reads it, so the scope has to be set up first and finished last.
    TFlatClassicScope scope(Canvas, r, Flat, Active, Pressed);
    PaintFace(Canvas, Kind, r, DownDirect, Pressed, Active, Flat, Enabled);
    scope.Finish();
}

void PaintCheckBoxButton(HDC DC, const TRect& Rect, TCheckBoxState CheckState, bool Active, bool Pressed, bool Flat,
                         bool Enabled) {
    const bool themed = AreThemesActive();
    TRect sq = CentredSquare(Rect);
    HRGN saved;
    if (Flat) {
        if (!themed) sq.Inflate(1, 1);
        // In the classic look this clips to the original square, one pixel inside the enlarged
        // box. In the themed look it cuts two pixels off each side, hiding the theme's own border.
        saved = ClipCanvasToRect(DC, DeviceRect(DC, Shrunk(sq, themed ? 2 : 1)));
    }
    if (themed) {
        const int group = CheckState == cbChecked ? tbCheckBoxCheckedNormal
                          : CheckState == cbGrayed ? tbCheckBoxMixedNormal
                                                   : tbCheckBoxUncheckedNormal;
        // Relies on each group of theme elements running normal, hot, pressed, disabled. A
        // disabled checked box is the checked group plus 3.
        const int offset = !Enabled ? 3 : Pressed ? 2 : Active ? 1 : 0;
        StyleServices()->DrawElement(DC, StyleServices()->GetElementDetails(static_cast<TThemedButton>(group + offset)),
                                     sq);
    } else {
        UINT state = DFCS_BUTTONCHECK;
        if (CheckState == cbChecked) state |= DFCS_CHECKED;
        // The grayed state needs both flags: a three-state box that is also checked.
        if (CheckState == cbGrayed) state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
        if (!Enabled) state |= DFCS_INACTIVE;
        if (Pressed) state |= DFCS_PUSHED;
        DrawFrameControl(DC, sq, DFC_BUTTON, state);
    }
    if (Flat) {
        // The clip must go before the frame is drawn, since in the themed look the frame lies
        // outside the clipped area.
        RestoreCanvasClip(DC, saved);
        sq.Inflate(-1, -1);
        FrameIn(DC, sq, !themed && Active ? clBtnFace : clBtnShadow);
    }
}

void PaintEditButtonFrame(TCanvas* Canvas, TRect& Rect, TColor Color, bool Pressed, bool Flat, bool Active,
                          bool Enabled) {
    // The fill comes before the frame so that Color shows wherever the theme element leaves pixels
    // unpainted; clNone keeps what is already there.
    if (AreThemesActive() && Color != clNone) FillIn(Canvas, Rect, Color);
    // Rect goes in as the whole button and comes back as the content area left for the caller to
    // draw in.
    Rect = DrawFrame(Canvas, Rect, Pressed, Active, Flat, Enabled);
}

void PaintGlyphButtonFrame(TCanvas* Canvas, const TRect& Rect, TColor Color, bool Enabled, bool Active, bool Flat,
                           bool Pressed) {
    if (AreThemesActive() && Color != clNone) FillIn(Canvas, Rect, Color);
    TRect r = Rect;
    TFlatClassicScope scope(Canvas, r, Flat, Active, Pressed);
    DrawFrame(Canvas, r, Pressed, Active, Flat, Enabled);
    scope.Finish();
}
