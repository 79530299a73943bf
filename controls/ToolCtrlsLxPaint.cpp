// Small drawing routines shared by the painters of the library.

#include "controls/ToolCtrlsLx.h"

#include <algorithm>
#include <cmath>

namespace {

// Mixes and steps colours channel by channel and uses them for shaded lines and gradients; the
// rest draws centred images, dotted lines, tree glyphs and a required-value mark. Colours are
// resolved to RGB before any arithmetic, and results are rounded and held to 0 to 255. Tree glyphs
// build their connecting lines from the dotted line routine, whose dots follow pixel parity so
// that separate pieces line up. Clipping works as a pair: ClipCanvasToRect returns the former
// region, and RestoreCanvasClip must get it back.
int ClampChannel(double v) {
    const double r = std::nearbyint(v);  // the default rounding mode: ties to even
    return static_cast<int>(std::clamp(r, 0.0, 255.0));
}

// Step k of F between two resolved colours.
TColor ShadeStep(TColorRef From, TColorRef To, int k, int F) {
    auto channel = [&](int from, int to) {
        // Step 0 gives From and step F gives To, so F must not be 0. From 0 to 255 with F = 4,
        // step 1 is 63.75 and becomes 64.
        return ClampChannel(from - static_cast<double>(from - to) / F * k);
    };
    return static_cast<TColor>(RGB(channel(GetRValue(From), GetRValue(To)), channel(GetGValue(From), GetGValue(To)),
                                   channel(GetBValue(From), GetBValue(To))));
}

// The bit test also holds for negative coordinates, where v % 2 would give -1 and not 1.
bool IsOdd(int v) { return (v & 1) != 0; }

}  // namespace

TColor MixColors(TColor Color1, TColor Color2, int Percent) {
    const TColorRef c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
    // At 0 percent this is Color1, at 100 Color2; 100 and 200 at 25 percent give 125. Percentages
    // beyond that range extrapolate until the clamp stops them.
    auto channel = [&](int a, int b) { return ClampChannel(a + Percent * static_cast<double>(b - a) / 100.0); };
    return static_cast<TColor>(
        RGB(channel(GetRValue(c1), GetRValue(c2)), channel(GetGValue(c1), GetGValue(c2)),
            channel(GetBValue(c1), GetBValue(c2))));
}

void DrawShadedPolyline(TCanvas* Canvas, const TPoint& Origin, const TPoint* Points, const TColor ToColor,
                        const TColor FromColor, int High) {
    // High is the last index of Points, and two points make a line: High = 7 gives 4 lines. A
    // point without a partner is not drawn.
    const int n = (High + 1) / 2;
    if (n <= 0 || !Points) return;
    // A single line would make the divisor 0; with 1 it gets FromColor.
    const int F = std::max(1, n - 1);
    const TColorRef from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
    for (int k = 0; k < n; ++k) {
        Canvas->Pen()->SetColor(ShadeStep(from, to, k, F));
        const TPoint& a = Points[2 * k];
        const TPoint& b = Points[2 * k + 1];
        Canvas->MoveTo(a.X + Origin.X, a.Y + Origin.Y);
        Canvas->LineTo(b.X + Origin.X, b.Y + Origin.Y);
    }
}

void FillGradientRect(TCanvas* Canvas, const TRect& Rect, TColor FromColor, TColor ToColor) {
    const int H = Rect.Height();
    // H - 1 is the divisor of the shade steps below, so at least two rows are needed.
    if (H <= 1) return;
    const TColorRef from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
    // Only the rows the canvas can show are drawn: a grid may be far taller
    // than any screen. The shades are those of the whole rectangle all the
    // same.
    const TRect clip = Canvas->ClipRect();
    // Rows count from the top of the rectangle. With Top = -50, a height of 1000 and a clip from 0
    // to 100, rows 50 to 149 are drawn.
    const int first = std::max(0, clip.Top - Rect.Top);
    const int last = std::min(H, clip.Bottom - Rect.Top);  // one past
    const bool across = Rect.Left < clip.Right && Rect.Right > clip.Left;
    TPen* pen = Canvas->Pen();
    if (across && first < last) {
        if (pen->Width() <= 1 && pen->Style() == psSolid && pen->Mode() == pmCopy) {
            // A plain pen's line leaves out its end pixel, so a row's line
            // covers the pixels of the row's rectangle: the rows of one
            // shade (each channel runs one way, so they follow each other)
            // are filled at once.
            TBrush* brush = Canvas->Brush();
            const TColor brushColor = brush->Color();
            const TBrushStyle brushStyle = brush->Style();
            brush->SetStyle(bsSolid);
            for (int i = first; i < last;) {
                const TColor shade = ShadeStep(from, to, i, H - 1);
                int lo = i, hi = last - 1;
                while (lo < hi) {
                    // Searches for the last row of this shade. The middle is rounded up so that lo
                    // = mid always advances: with lo = 3 and hi = 4, rounding down would give 3
                    // again and never end.
                    const int mid = lo + (hi - lo + 1) / 2;
                    if (ShadeStep(from, to, mid, H - 1) == shade) lo = mid;
                    else hi = mid - 1;
                }
                brush->SetColor(shade);
                Canvas->FillRect(TRect(Rect.Left, Rect.Top + i, Rect.Right, Rect.Top + lo + 1));
                i = lo + 1;
            }
            brush->SetColor(brushColor);  // a colour makes the brush solid:
            brush->SetStyle(brushStyle);  // its style after it
        } else {
            // One line per row; a line leaves out its end pixel, so
            // (Left..Right) covers the row exactly, the same pixels as the
            // row's outline.
            for (int i = first; i < last; ++i) {
                const int y = Rect.Top + i;
                pen->SetColor(ShadeStep(from, to, i, H - 1));
                Canvas->MoveTo(Rect.Left, y);
                Canvas->LineTo(Rect.Right, y);
            }
        }
    }
    // The pen is left as drawing every row would leave it.
    pen->SetColor(ShadeStep(from, to, H - 1, H - 1));
    // The position is set even when no row was visible, so callers find the same pen whatever the
    // clip was.
    Canvas->MoveTo(Rect.Right, Rect.Top + H - 1);
}

TColorRef GetRGBColor(TColor Color) {
    // Image lists have their own markers for no colour and default colour, so these two must not
    // be resolved to an RGB value.
    if (Color == clNone) return CLR_NONE;
    if (Color == clDefault) return CLR_DEFAULT;
    return ColorToRGB(Color);
}

void DrawImageCentered(HDC DC, const TRect& Rect, TCustomImageList* Images, bool Selected, int ImageIndex) {
    if (!DC || !Images) return;
    // In a rectangle from 10 to 30 an image 16 wide starts at 12. A wider image sticks out on both
    // sides, which the clipping below cuts off.
    const int x = (Rect.Left + Rect.Right - Images->Width()) / 2;
    const int y = (Rect.Top + Rect.Bottom - Images->Height()) / 2;
    const TRect image(x, y, x + Images->Width(), y + Images->Height());
    auto draw = [&] {
        if (!Images->HandleAllocated()) return;
        unsigned style = Images->ImageType() == itMask ? ILD_MASK : ILD_NORMAL;
        if (Selected) style |= ILD_SELECTED;
        ImageList_DrawEx(Images, ImageIndex, DC, x, y, 0, 0, GetRGBColor(Images->BkColor()),
                         GetRGBColor(Selected ? clHighlight : Images->BlendColor()), style);
    };
    const bool inside = image.Left >= Rect.Left && image.Top >= Rect.Top && image.Right <= Rect.Right &&
                        image.Bottom <= Rect.Bottom;
    if (inside) {
        draw();
        return;
    }
    TRect device = Rect;
    // Clip regions are in device units while Rect is logical, so a copy is converted and Rect
    // stays as it was.
    LogicalToDevicePoints(DC, device);
    HRGN saved = ClipCanvasToRect(DC, device);
    draw();
    RestoreCanvasClip(DC, saved);
}

void DrawDottedLine(TCanvas* Canvas, const TPoint& Start, int Length, bool Phase, bool Horizontal) {
    int x = Start.X, y = Start.Y, L = Length;
    // Dots sit on pixels where x + y is even, or odd when Phase is true. A start at (3, 4) without
    // Phase moves on by one and shortens the line by one.
    if (Phase != (IsOdd(x) != IsOdd(y))) {
        if (Horizontal)
            ++x;
        else
            ++y;
        --L;
    }
    const int S = 2 * std::max(1, Canvas->Pen()->Width());
    if (L / S < 0) return;
    // An odd length has room for one more dot: with a step of 2, length 7 gives 4 dots, at 0, 2, 4
    // and 6.
    const int N = L / S + (IsOdd(L) ? 1 : 0);
    if (N <= 0) return;
    std::vector<TPoint> points;
    std::vector<int> counts(static_cast<std::size_t>(N), 2);
    points.reserve(static_cast<std::size_t>(2 * N));
    for (int i = 0; i < N; ++i) {
        if (Horizontal) {
            points.emplace_back(x + i * S, y);
            // The end pixel of a line is not drawn, so a line one pixel long leaves a single dot.
            points.emplace_back(x + i * S + 1, y);
        } else {
            points.emplace_back(x, y + i * S);
            points.emplace_back(x, y + i * S + 1);
        }
    }
    PolyPolyline(Canvas, points.data(), counts.data(), N);
}

// Kinds 0 to 3 show an open box, 4 to 7 a closed one, and 8 to 11 just connecting lines; other
// values draw nothing.
void PaintTreeGlyph(TCanvas* Canvas, const TRect& Rect, int Kind, bool Colored, bool ShiftLeft, double ScaleY,
                    double ScaleX, bool Phase) {
    const int cx = (Rect.Left + Rect.Right) / 2;
    const int cy = (Rect.Top + Rect.Bottom) / 2;
    const int rx4 = static_cast<int>(Round(4 * ScaleX)), ry4 = static_cast<int>(Round(4 * ScaleY));
    const int rx2 = static_cast<int>(Round(2 * ScaleX)), ry2 = static_cast<int>(Round(2 * ScaleY));
    const int rx1 = static_cast<int>(Round(ScaleX)), ry1 = static_cast<int>(Round(ScaleY));
    // The far edges are exclusive, hence the + 1: at scale 1 the box is 9 pixels wide with cx in
    // its middle.
    const TRect box(cx - rx4, cy - ry4, cx + rx4 + 1, cy + ry4 + 1);

    auto linePen = [&] {
        // Without Colored the caller's pen is used as it is, for the lines and for the box.
        if (!Colored) return;
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetColor(clBtnShadow);
    };
    auto vertical = [&](int top, int bottom) { DrawDottedLine(Canvas, TPoint(cx, top), bottom - top, Phase, false); };
    auto horizontal = [&](int left) { DrawDottedLine(Canvas, TPoint(left, cy), Rect.Right - left, false, true); };

    if (Kind >= 8 && Kind <= 11) {
        linePen();
        switch (Kind) {
        case 8: vertical(Rect.Top, Rect.Bottom); horizontal(cx); break;
        case 9: vertical(Rect.Top, cy); horizontal(cx); break;
        case 10: horizontal(cx); vertical(cy, Rect.Bottom); break;
        case 11: vertical(Rect.Top, Rect.Bottom); break;
        }
        return;
    }
    if (Kind < 0 || Kind > 7) return;

    const TColor oldBrush = Canvas->Brush()->Color();
    if (Colored) {
        Canvas->Brush()->SetColor(clWindow);
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetColor(clBtnShadow);
    }
    TRect shown = box;
    // Just the box and its sign shift; the connecting lines keep to cx and the unshifted box.
    if (ShiftLeft) shown.Offset(-1, 0);
    Canvas->Rectangle(shown);
    const bool expanded = Kind <= 3;
    if (AreThemesActive()) {
        TCustomStyleServices* styles = StyleServices();
        styles->DrawElement(Canvas, styles->GetElementDetails(expanded ? ttGlyphOpened : ttGlyphClosed), shown);
    } else {
        if (Colored) Canvas->Pen()->SetColor(clWindowText);
        const int sx = cx - (ShiftLeft ? 1 : 0);
        Canvas->MoveTo(shown.Left + rx2, cy);
        // At scale 1 this covers offsets 2 to 6 of the 9 pixels, as the end pixel is left out, so
        // both margins are equal.
        Canvas->LineTo(shown.Right - rx2, cy);
        if (!expanded) {
            Canvas->MoveTo(sx, shown.Top + ry2);
            Canvas->LineTo(sx, shown.Bottom - ry2);
        }
    }
    // The sign may have changed the pen to the text colour, so the line colour is set again.
    linePen();
    // Group 0 has lines up and down, 1 only up, 2 only down, and 3 has none, not even the one to
    // the right.
    const int group = Kind % 4;
    if (group != 3) horizontal(box.Right + rx1);
    if (group == 0 || group == 1) vertical(Rect.Top, box.Top);
    if (group == 0 || group == 2) vertical(box.Bottom + ry1, Rect.Bottom);
    if (Colored) Canvas->Brush()->SetColor(oldBrush);
}

bool AreThemesActive() { return StyleServices()->Enabled(); }

HRGN ClipCanvasToRect(TCanvas* Canvas, const TRect& Rect) {
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // A result other than 1 means there is no region to keep; the empty handle records that for
    // RestoreCanvasClip.
    if (GetClipRgn(Canvas, saved) != 1) saved.reset();
    HRGN clip = CreateRectRgnIndirect(Rect);
    // An existing clip is narrowed and not replaced, so drawing cannot spill outside what the
    // caller allowed.
    if (saved)
        ExtSelectClipRgn(Canvas, clip, RGN_AND);
    else
        SelectClipRgn(Canvas, clip);
    return saved;
}

void RestoreCanvasClip(TCanvas* Canvas, HRGN& Region) {
    // An empty region removes the clip altogether, which is the state ClipCanvasToRect found in
    // that case.
    SelectClipRgn(Canvas, Region);
    Region.reset();
}

void DrawRequiredValueMark(TCanvas* Canvas, int X1, int X2, int Y) {
    Canvas->Pen()->SetColor(clRed);
    Canvas->Pen()->SetStyle(psDot);
    // GDI draws dotted pens as dots only at a width of 1.
    Canvas->Pen()->SetWidth(1);
    Canvas->MoveTo(X1, Y);
    Canvas->LineTo(X2, Y);
    // Only the style goes back to solid; the pen keeps the red colour and the width of 1.
    Canvas->Pen()->SetStyle(psSolid);
}
