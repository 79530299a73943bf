// DrawEdge, DrawFrameControl, lines, blits, clip regions and system metrics.

#include "platform/gfx/CanvasPrivate.h"
#include "platform/gfx/Gdi.h"

#include <algorithm>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

namespace {

// Draws a one-pixel-high line over the half-open span x1 to x2, so x2 itself is not painted. An
// empty or reversed span draws nothing, which lets Ring pass it the edges of very small
// rectangles.
void HLine(QPainter* p, int x1, int x2, int y, TColor c) {
    if (x2 > x1) p->fillRect(QRect(x1, y, x2 - x1, 1), ColorToQColor(c));
}
// The vertical counterpart of HLine, with y2 exclusive.
void VLine(QPainter* p, int x, int y1, int y2, TColor c) {
    if (y2 > y1) p->fillRect(QRect(x, y1, 1, y2 - y1), ColorToQColor(c));
}

// One ring of an edge on R's border; the top/left lines first, then the
// bottom/right ones over the corners they share.
void Ring(QPainter* p, TRect& R, UINT flags, TColor tl, TColor br) {
    // A nested ring may have nothing left to draw on: a rectangle one pixel wide comes out of a
    // full ring with Right below Left, and the next call stops here.
    if (R.IsEmpty()) return;
    if (flags & BF_TOP) HLine(p, R.Left, R.Right, R.Top, tl);
    if (flags & BF_LEFT) VLine(p, R.Left, R.Top, R.Bottom, tl);
    if (flags & BF_BOTTOM) HLine(p, R.Left, R.Right, R.Bottom - 1, br);
    if (flags & BF_RIGHT) VLine(p, R.Right - 1, R.Top, R.Bottom, br);
    // R shrinks on just the sides named in flags, so the next Ring call lands directly inside this
    // one. With BF_RECT, (0, 0, 10, 10) becomes (1, 1, 9, 9); with BF_TOP alone only Top moves.
    // Callers that must keep their rectangle pass a copy.
    if (flags & BF_LEFT) ++R.Left;
    if (flags & BF_TOP) ++R.Top;
    if (flags & BF_RIGHT) --R.Right;
    if (flags & BF_BOTTOM) --R.Bottom;
}

// Pixels of a small glyph given as rows of characters; '#' is ink.
void Glyph(QPainter* p, int x, int y, const char* const* rows, int n, TColor c) {
    // The colour is resolved once, before the loops. Each row is read up to its terminating zero,
    // so rows may differ in length, but there must be at least n of them.
    const QColor q = ColorToQColor(c);
    for (int r = 0; r < n; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == '#') p->fillRect(QRect(x + i, y + r, 1, 1), q);
}

const char* const kTick[] = {
    "......#",
    ".....##",
    "#...###",
    "##.###.",
    "#####..",
    ".###...",
    "..#....",
};

// A solid triangle pointing in `dir` (0 up, 1 down, 2 left, 3 right) with
// base `b` (odd) inside the box at (x, y).
void Triangle(QPainter* p, int x, int y, int b, int dir, TColor c) {
    // Rows from base to tip, each two pixels shorter than the one before: a base of 7 gives 4 rows
    // of 7, 5, 3 and 1 pixels.
    const int h = b / 2 + 1;
    const QColor q = ColorToQColor(c);
    for (int i = 0; i < h; ++i) {
        // Up and left start at the tip, down and right at the base. For b = 7 pointing up, i = 0
        // gives from = 3 and a length of 1, while i = 3 gives from = 0 and the full 7.
        const int from = (dir == 0 || dir == 2) ? h - 1 - i : i;  // distance from the base row
        const int len = b - 2 * from;
        // An odd base ends in a tip of one pixel and does not get here; an even one would reach a
        // length of zero.
        if (len <= 0) continue;
        if (dir <= 1) p->fillRect(QRect(x + from, y + i, len, 1), q);
        else p->fillRect(QRect(x + i, y + from, 1, len), q);
    }
}

// Paints a check box as the largest square centred in R: a frame first, then the fill inside it,
// then the tick. Pixels of R outside that square are left as they were.
bool DrawCheckBox(HDC DC, const TRect& R, UINT State) {
    QPainter* p = DC->Painter();
    const int side = std::min(R.Width(), R.Height());
    if (side <= 0) return false;
    // In a 20 x 13 rectangle the side is 13 and the box starts 3 pixels in from the left.
    TRect box = Bounds(R.Left + (R.Width() - side) / 2, R.Top + (R.Height() - side) / 2, side, side);
    const bool inactive = State & DFCS_INACTIVE;
    const bool pushed = State & DFCS_PUSHED;
    const bool checked = State & DFCS_CHECKED;
    // The third state is the 3-state style together with the checked flag; a 3-state box without
    // the flag looks like a plain unchecked one.
    const bool grayed = checked && (State & DFCS_BUTTON3STATE);
    TRect inner = box;
    // Both branches shrink inner past the frame they draw, one pixel for the flat ring and two for
    // the sunken edge. The fill below relies on that to leave the frame intact.
    if (State & (DFCS_FLAT | DFCS_MONO)) {
        const TColor frame = (State & DFCS_MONO) ? clWindowFrame : clBtnShadow;
        Ring(p, inner, BF_RECT, frame, frame);
    } else {
        DrawEdge(DC, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    const TColor fill = (inactive || pushed || grayed) ? clBtnFace : clWindow;
    p->fillRect(ToQRect(inner), ColorToQColor(fill));
    // The 7 x 7 tick is centred on the outer box, at offset 3 in a 13-pixel box. Below 9 pixels it
    // is left out, and a checked box then shows just its frame and fill.
    if (checked && side >= 9) {
        const TColor tick = (inactive || grayed) ? clBtnShadow : clWindowText;
        Glyph(p, box.Left + (side - 7) / 2, box.Top + (side - 7) / 2, kTick, 7, tick);
    }
    return true;
}

// Paints a radio button pixel by pixel: the distance from the centre picks the outer ring, the
// inner ring, the dot or the fill. No antialiasing is involved, and pixels outside the circle keep
// what was there, so the caller supplies the background.
bool DrawRadio(HDC DC, const TRect& R, UINT State) {
    QPainter* p = DC->Painter();
    const int side = std::min(R.Width(), R.Height());
    if (side <= 0) return false;
    const int x0 = R.Left + (R.Width() - side) / 2, y0 = R.Top + (R.Height() - side) / 2;
    // The centre is measured between pixel indices, so it falls on a half for even sizes. For side
    // 13, c is 6 and r is 6.5: the outer ring starts at distance 5.5, the inner ring at 4.5, and
    // the dot takes distances below about 2.17.
    const double c = (side - 1) / 2.0;
    const double r = side / 2.0;
    const bool inactive = State & DFCS_INACTIVE;
    const bool pushed = State & DFCS_PUSHED;
    const TColor fill = (inactive || pushed) ? clBtnFace : clWindow;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x - c, dy = y - c;
            const double d = std::sqrt(dx * dx + dy * dy);
            TColor col;
            // Splits the circle along its anti-diagonal for the lighting; pixels exactly on that
            // diagonal count as bottom-right.
            const bool tl = dx + dy < 0;
            if (d >= r) continue;
            if (d >= r - 1) col = tl ? clBtnShadow : clBtnHighlight;
            else if (d >= r - 2) col = tl ? cl3DDkShadow : cl3DLight;
            else if ((State & DFCS_CHECKED) && d < r / 3.0) col = inactive ? clBtnShadow : clWindowText;
            else col = fill;
            p->fillRect(QRect(x0 + x, y0 + y, 1, 1), ColorToQColor(col));
        }
    return true;
}

// Paints a scroll bar button or a size grip. The button face and its edges are drawn first for
// every kind; a grip then paints over them, and an arrow goes on top of them.
bool DrawScrollButton(HDC DC, const TRect& R, UINT State) {
    QPainter* p = DC->Painter();
    if (R.IsEmpty()) return false;
    // DrawEdge shrinks this copy through BF_ADJUST, so the face fill stays inside the edges, while
    // the arrow is still centred on the full R.
    TRect face = R;
    const bool pushed = State & DFCS_PUSHED;
    // Flat and pushed faces: a one-pixel shadow frame around the face colour.
    if (State & (DFCS_FLAT | DFCS_MONO)) DrawEdge(DC, face, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    else if (pushed) DrawEdge(DC, face, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    else DrawEdge(DC, face, EDGE_RAISED, BF_RECT | BF_ADJUST);
    if (!face.IsEmpty()) p->fillRect(ToQRect(face), ColorToQColor(clBtnFace));
    // The kind is a number in the low five bits, not a set of flags, so it is compared for
    // equality and the state flags must be masked off first.
    const UINT kind = State & 0x1F;
    if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        // A grip has no button edges, so the whole rectangle is cleared of the ones drawn above.
        p->fillRect(ToQRect(R), ColorToQColor(clBtnFace));
        const int s = std::min(R.Width(), R.Height());
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) {
                // Diagonals lie at offsets 1, 2, 3, then 5, 6, 7, then 9, 10, 11 from the
                // bottom-right corner. The first of each group is the highlight, the other two are
                // shadow, and the skipped fourth shows the face between groups.
                const int off = 4 * k + i + 1;
                // A diagonal as long as the smaller side or longer is dropped, which keeps the
                // grip inside R.
                if (off >= s) break;
                const TColor col = i == 0 ? clBtnHighlight : clBtnShadow;
                for (int j = 0; j < off; ++j)
                    p->fillRect(QRect(R.Right - off + j, R.Bottom - 1 - j, 1, 1), ColorToQColor(col));
            }
        return true;
    }
    // Kinds not listed below fall back to the down arrow.
    int dir = 1;
    switch (kind) {
    case DFCS_SCROLLUP: dir = 0; break;
    case DFCS_SCROLLDOWN: case DFCS_SCROLLCOMBOBOX: dir = 1; break;
    case DFCS_SCROLLLEFT: dir = 2; break;
    case DFCS_SCROLLRIGHT: dir = 3; break;
    default: break;
    }
    // The arrow grows with the button: a third of the face inside its edges
    // in rows (7 x 4 on a 16-pixel scroll button), but as many as three rows
    // where the face has room for them between its edges, so that the halves
    // of a small up-down pair (6 to 8 pixels high) still point up and down;
    // and never wider than the face between its edges.
    const int side = std::min(R.Width(), R.Height());
    const int length = dir >= 2 ? R.Height() : R.Width();  // room for the base
    // For a side of 16 this is max(4, 3) = 4 rows. For 8 it is max(1, 3) = 3, and for 6 it is
    // max(0, 2) = 2.
    int h = std::max((side - 4) / 3, std::min(3, side - 4));
    // The base takes 2h - 1 pixels and must fit in length - 4, the face between its two-pixel
    // edges; solving for h gives (length - 3) / 2. A length of 9 allows 3 rows with a base of 5.
    h = std::min(h, (length - 3) / 2);
    // On tiny buttons the sums above reach zero or less; one row still leaves a single-pixel
    // arrow.
    h = std::max(1, h);
    const int b = 2 * h - 1;
    // The base runs across for up and down arrows and along the height for left and right ones, so
    // the glyph's width and height swap.
    const int gw = dir <= 1 ? b : h, gh = dir <= 1 ? h : b;
    int x = R.Left + (R.Width() - gw) / 2, y = R.Top + (R.Height() - gh) / 2;
    // The arrow shifts one pixel down and right, so that it appears to move with the pressed face.
    if (pushed) { ++x; ++y; }
    if (State & DFCS_INACTIVE) {
        // Disabled arrows look engraved: the highlight copy goes first, one pixel down and right,
        // and the shadow copy must follow so that it covers the overlap.
        Triangle(p, x + 1, y + 1, b, dir, clBtnHighlight);
        Triangle(p, x, y, b, dir, clBtnShadow);
    } else {
        Triangle(p, x, y, b, dir, clBtnText);
    }
    return true;
}

// The one metrics record behind the system metrics, colour depth and monitor fallback. It is
// created on first use and returned by reference, so SetMetricsProfile can overwrite it and later
// queries see the change.
TMetricsProfile& Profile() {
    static TMetricsProfile p;
    return p;
}

// Classifies a region as the Win32 calls report it: empty, exactly one rectangle, or several.
int RegionType(const QRegion& r) {
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The whole surface as a region, standing in for the current clip where none is set. It goes
// through the inverse of the canvas's base transform, so it is expressed in the coordinates that
// exist before that transform applies. A painter without a device gives an empty region.
QRegion DeviceRect(HDC DC) {
    QPainter* p = DC->Painter();
    QPaintDevice* d = p->device();
    const QRect dev(0, 0, d ? d->width() : 0, d ? d->height() : 0);
    return QRegion(TCanvasPrivate::State(DC).base.inverted().mapRect(dev));
}

}  // namespace

// ---------------------------------------------------------------- edges and frame controls

bool DrawEdge(HDC DC, TRect& R, UINT Edge, UINT Flags) {
    if (!DC) return false;
    QPainter* p = DC->Painter();
    // Rings and middle work on this copy; the caller's R changes only when BF_ADJUST asks for it.
    TRect r = R;
    // An edge is up to two nested rings. A half with no bits set is skipped and takes no space, so
    // the other ring then sits on the border itself.
    const UINT outer = Edge & BDR_OUTER, inner = Edge & BDR_INNER;
    if (Flags & (BF_FLAT | BF_MONO)) {
        const TColor o = (Flags & BF_MONO) ? clWindowFrame : clBtnShadow;
        const TColor i = (Flags & BF_MONO) ? clWindow : clBtnFace;
        if (outer) Ring(p, r, Flags, o, o);
        if (inner) Ring(p, r, Flags, i, i);
    } else {
        // BF_SOFT exchanges the two top-left colours between the outer and inner ring; the
        // bottom-right colours stay the same.
        const bool soft = Flags & BF_SOFT;
        // With both bits of a half set, neither comparison matches and the last branch draws a
        // plain shadow ring on all requested sides.
        if (outer == BDR_RAISEDOUTER) Ring(p, r, Flags, soft ? clBtnHighlight : cl3DLight, cl3DDkShadow);
        else if (outer == BDR_SUNKENOUTER) Ring(p, r, Flags, soft ? cl3DDkShadow : clBtnShadow, clBtnHighlight);
        else if (outer) Ring(p, r, Flags, clBtnShadow, clBtnShadow);
        if (inner == BDR_RAISEDINNER) Ring(p, r, Flags, soft ? cl3DLight : clBtnHighlight, clBtnShadow);
        else if (inner == BDR_SUNKENINNER) Ring(p, r, Flags, soft ? clBtnShadow : cl3DDkShadow, cl3DLight);
        else if (inner) Ring(p, r, Flags, clBtnShadow, clBtnShadow);
    }
    // The fill covers what the rings have left of r, so it has to come after them.
    if ((Flags & BF_MIDDLE) && !r.IsEmpty())
        p->fillRect(ToQRect(r), ColorToQColor((Flags & (BF_FLAT | BF_MONO)) ? clWindow : clBtnFace));
    // For EDGE_SUNKEN with BF_RECT, (0, 0, 10, 10) comes back as (2, 2, 8, 8), the area free for
    // content.
    if (Flags & BF_ADJUST) R = r;
    return true;
}

// Dispatches on the control type, then on the button style. Types other than buttons and scroll
// parts return false with nothing drawn.
bool DrawFrameControl(HDC DC, const TRect& R, UINT Type, UINT State) {
    if (!DC) return false;
    if (Type == DFC_BUTTON) {
        // The push style is tested first, because the checked flag means "held down" for a push
        // button but a tick or a dot for the other styles.
        if (State & DFCS_BUTTONPUSH) {
            TRect r = R;
            const bool down = State & (DFCS_PUSHED | DFCS_CHECKED);
            UINT flags = BF_RECT | BF_MIDDLE;
            if (State & DFCS_FLAT) flags |= BF_FLAT;
            if (State & DFCS_MONO) flags |= BF_MONO;
            if (down) {
                // A pressed classic button: black frame, then a shadow frame.
                if (!(flags & (BF_FLAT | BF_MONO))) {
                    QPainter* p = DC->Painter();
                    // Ring shrinks r on each call, so the second frame falls inside the first and
                    // the fill takes the remainder.
                    Ring(p, r, BF_RECT, cl3DDkShadow, cl3DDkShadow);
                    Ring(p, r, BF_RECT, clBtnShadow, clBtnShadow);
                    if (!r.IsEmpty()) p->fillRect(ToQRect(r), ColorToQColor(clBtnFace));
                    return true;
                }
                return DrawEdge(DC, r, EDGE_SUNKEN, flags);
            }
            return DrawEdge(DC, r, EDGE_RAISED, flags | BF_SOFT);
        }
        // The image and mask variants are drawn as complete radio buttons; button styles left over
        // after this test are check boxes, 3-state ones included.
        if (State & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) return DrawRadio(DC, R, State);
        return DrawCheckBox(DC, R, State);
    }
    if (Type == DFC_SCROLL) return DrawScrollButton(DC, R, State);
    return false;
}

bool DrawFocusRect(HDC DC, const TRect& R) {
    if (!DC) return false;
    DC->DrawFocusRect(R);
    return true;
}

// ---------------------------------------------------------------- lines and fills

bool PolyPolyline(HDC DC, const TPoint* Points, const int* Counts, int Count) {
    if (!DC || !Points || !Counts) return false;
    // A negative Count is treated as zero, so it draws nothing and still reports success.
    TCanvasPrivate::DrawPolylines(DC, Points, Counts, std::max(0, Count), false);
    return true;
}

bool Polyline(HDC DC, const TPoint* Points, int Count) {
    if (!DC) return false;
    DC->Polyline(Points, Count);
    return true;
}

bool MoveToEx(HDC DC, int X, int Y, TPoint* Old) {
    if (!DC) return false;
    // The old position has to be read before MoveTo replaces it; Old may be null.
    if (Old) *Old = DC->PenPos();
    DC->MoveTo(X, Y);
    return true;
}

bool LineTo(HDC DC, int X, int Y) {
    if (!DC) return false;
    DC->LineTo(X, Y);
    return true;
}

bool FillRect(HDC DC, const TRect& R, TColor Color) {
    if (!DC) return false;
    DC->Painter()->fillRect(ToQRect(R), ColorToQColor(Color));
    return true;
}

bool FrameRect(HDC DC, const TRect& R, TColor Color) {
    if (!DC || R.IsEmpty()) return false;
    // Ring shrinks its argument, and R is the caller's constant rectangle.
    TRect r = R;
    Ring(DC->Painter(), r, BF_RECT, Color, Color);
    return true;
}

bool InvertRect(HDC DC, const TRect& R) {
    if (!DC) return false;
    // Exclusive-or with white flips every colour bit, so 0x30 becomes 0xCF and a second call on
    // the same rectangle brings back 0x30.
    TCanvasPrivate::Fill(DC->Painter(), ToQRect(R), Qt::white, QPainter::RasterOp_SourceXorDestination);
    return true;
}

// Fills a rectangle with the raster operations that need no source. The pattern is the brush's
// colour alone, and other operations return false without drawing.
bool PatBlt(HDC DC, int X, int Y, int W, int H, TCopyMode Rop) {
    if (!DC) return false;
    QPainter* p = DC->Painter();
    // A negative width or height is turned into the equivalent rectangle of positive size.
    const QRect r = QRect(X, Y, W, H).normalized();
    const QColor brush = ColorToQColor(DC->Brush()->Color());
    switch (Rop) {
    // CompositionMode_Source replaces the destination pixels instead of blending with them.
    case PATCOPY: TCanvasPrivate::Fill(p, r, brush, QPainter::CompositionMode_Source); return true;
    case PATINVERT: TCanvasPrivate::Fill(p, r, brush, QPainter::RasterOp_SourceXorDestination); return true;
    case DSTINVERT: TCanvasPrivate::Fill(p, r, Qt::white, QPainter::RasterOp_SourceXorDestination); return true;
    case BLACKNESS: TCanvasPrivate::Fill(p, r, Qt::black, QPainter::CompositionMode_Source); return true;
    case WHITENESS: TCanvasPrivate::Fill(p, r, Qt::white, QPainter::CompositionMode_Source); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- blits

bool StretchBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, int WSrc, int HSrc, TCopyMode Rop) {
    if (!Dest || !Src) return false;
    QImage img;
    if (!TCanvasPrivate::SourceImage(Src, img)) return false;
    // A canvas copied onto itself would read pixels it has already overwritten where the areas
    // overlap. The deep copy freezes the source first.
    if (Src == Dest) img = img.copy();
    // The image is addressed in device pixels, so the source origin must pass through the source
    // canvas's mapping, while the destination rectangle is handed over in logical coordinates.
    const TPoint o = Src->LogicalToDevice(TPoint(XSrc, YSrc));
    TCanvasPrivate::Blit(Dest, QRect(X, Y, W, H), img, QRect(o.X, o.Y, WSrc, HSrc), Rop);
    return true;
}

bool BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, TCopyMode Rop) {
    // These operations read no source, so they go to PatBlt and work with a null Src; the rest
    // need one and become a stretch at equal size.
    if (Rop == BLACKNESS || Rop == WHITENESS || Rop == DSTINVERT || Rop == PATCOPY || Rop == PATINVERT)
        return PatBlt(Dest, X, Y, W, H, Rop);
    return StretchBlt(Dest, X, Y, W, H, Src, XSrc, YSrc, W, H, Rop);
}

bool AlphaBlend(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, int WSrc, int HSrc,
                Byte ConstantAlpha) {
    // Unlike PatBlt, this refuses zero or negative destination sizes.
    if (!Dest || !Src || W <= 0 || H <= 0) return false;
    QImage img;
    if (!TCanvasPrivate::SourceImage(Src, img)) return false;
    if (Src == Dest) img = img.copy();
    const TPoint o = Src->LogicalToDevice(TPoint(XSrc, YSrc));
    QPainter* p = Dest->Painter();
    // Composition mode and opacity are painter state; without the save and restore they would leak
    // into later drawing.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Maps 0 to 255 onto 0 to 1, so 128 gives about 0.5. This opacity multiplies with whatever
    // alpha the image's own pixels carry.
    p->setOpacity(ConstantAlpha / 255.0);
    p->drawImage(QRect(X, Y, W, H), img, QRect(o.X, o.Y, WSrc, HSrc));
    p->restore();
    return true;
}

// ---------------------------------------------------------------- regions

TRegion::TRegion() : FRegion(std::make_unique<QRegion>()) {}
TRegion::TRegion(const QRegion& r) : FRegion(std::make_unique<QRegion>(r)) {}
// Defined out of line, where QRegion is a complete type, because unique_ptr needs that to delete
// it.
TRegion::~TRegion() = default;

// Right and Bottom are exclusive: (2, 3, 10, 8) gives a region 8 wide and 5 high. The handle is a
// shared pointer, so the region lives until its last holder lets go.
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
    return std::make_shared<TRegion>(QRegion(QRect(Left, Top, Right - Left, Bottom - Top).normalized()));
}

// A zero or negative Count reads no points and yields an empty region. Modes other than WINDING
// use the odd-even rule, under which doubly enclosed areas become holes.
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode) {
    QPolygon poly;
    for (int i = 0; i < Count; ++i) poly.append(QPoint(Points[i].X, Points[i].Y));
    return std::make_shared<TRegion>(QRegion(poly, FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(const HRGN& Dest, const HRGN& Src1, const HRGN& Src2, int Mode) {
    if (!Dest || !Src1) return ERROR;
    // Working on copies and writing Dest last lets Dest be one of the sources, and leaves it
    // untouched when the mode is unknown.
    QRegion a = Src1->Region();
    // A missing second source counts as empty: RGN_AND then gives nothing, while RGN_OR, RGN_XOR
    // and RGN_DIFF give Src1.
    QRegion b = Src2 ? Src2->Region() : QRegion();
    QRegion r;
    switch (Mode) {
    case RGN_AND: r = a & b; break;
    case RGN_OR: r = a | b; break;
    case RGN_XOR: r = a ^ b; break;
    case RGN_DIFF: r = a - b; break;
    case RGN_COPY: r = a; break;
    default: return ERROR;
    }
    Dest->Region() = r;
    return RegionType(r);
}

int OffsetRgn(const HRGN& Rgn, int X, int Y) {
    if (!Rgn) return ERROR;
    // Moves the region in place, so everyone sharing this handle sees the shift.
    Rgn->Region().translate(X, Y);
    return RegionType(Rgn->Region());
}

bool PtInRegion(const HRGN& Rgn, int X, int Y) { return Rgn && Rgn->Region().contains(QPoint(X, Y)); }

int GetRgnBox(const HRGN& Rgn, TRect& R) {
    if (!Rgn) return ERROR;
    R = FromQRect(Rgn->Region().boundingRect());
    return RegionType(Rgn->Region());
}

// Returns -1 for a missing argument, 0 when no clip is set, with Rgn left unchanged, and 1 when
// Rgn has received the clip.
int GetClipRgn(HDC DC, const HRGN& Rgn) {
    if (!DC || !Rgn) return -1;
    QRegion r;
    if (!TCanvasPrivate::DeviceClip(DC, r)) return 0;
    Rgn->Region() = r;
    return 1;
}

// Replaces the clip with Rgn, taken in device coordinates. A null Rgn removes clipping, which is
// different from selecting an empty region.
int SelectClipRgn(HDC DC, const HRGN& Rgn) {
    if (!DC) return ERROR;
    if (!Rgn) {
        TCanvasPrivate::SetDeviceClip(DC, nullptr, Qt::NoClip);
        return SIMPLEREGION;
    }
    TCanvasPrivate::SetDeviceClip(DC, &Rgn->Region(), Qt::ReplaceClip);
    return RegionType(Rgn->Region());
}

int ExtSelectClipRgn(HDC DC, const HRGN& Rgn, int Mode) {
    if (!DC) return ERROR;
    // RGN_COPY is handled before the null test because it is the one mode where a null region has
    // a meaning: dropping the clip.
    if (Mode == RGN_COPY) return SelectClipRgn(DC, Rgn);
    if (!Rgn) return ERROR;
    QRegion cur;
    // With no clip set there is nothing to combine with, so the whole surface serves as the
    // current one. RGN_DIFF, for instance, then leaves the surface minus Rgn.
    if (!TCanvasPrivate::DeviceClip(DC, cur)) cur = DeviceRect(DC);
    QRegion r;
    switch (Mode) {
    case RGN_AND: r = cur & Rgn->Region(); break;
    case RGN_OR: r = cur | Rgn->Region(); break;
    case RGN_XOR: r = cur ^ Rgn->Region(); break;
    case RGN_DIFF: r = cur - Rgn->Region(); break;
    default: return ERROR;
    }
    TCanvasPrivate::SetDeviceClip(DC, &r, Qt::ReplaceClip);
    return RegionType(r);
}

namespace {
// A logical rectangle on the device: both corners go through the mapping, so
// a mirrored or scaled canvas clips where it draws.
QRect DeviceRectOf(HDC DC, int Left, int Top, int Right, int Bottom) {
    // Empty or reversed logical input gives an empty rectangle; the reordering below is meant for
    // corners swapped by the mapping, not by the caller.
    if (Right <= Left || Bottom <= Top) return QRect();
    const TPoint a = DC->LogicalToDevice(TPoint(Left, Top)), b = DC->LogicalToDevice(TPoint(Right, Bottom));
    // QRect's corner constructor takes an inclusive bottom-right, hence the - 1. If a mirrored
    // mapping sends the corners to x = 100 and x = 40, the result spans 40 to 99, 60 pixels.
    return QRect(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)), QPoint(std::max(a.X, b.X) - 1, std::max(a.Y, b.Y) - 1));
}
}  // namespace

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
    if (!DC) return ERROR;
    QRegion r(DeviceRectOf(DC, Left, Top, Right, Bottom));
    QRegion cur;
    // Without a clip the new rectangle becomes the clip as it stands, so DeviceRect is not needed
    // here.
    if (TCanvasPrivate::DeviceClip(DC, cur)) r &= cur;
    TCanvasPrivate::SetDeviceClip(DC, &r, Qt::ReplaceClip);
    return RegionType(r);
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
    if (!DC) return ERROR;
    QRegion cur;
    // Subtraction needs something to subtract from. With no clip or mapping on a 100 x 50 surface,
    // excluding (0, 0, 40, 50) leaves one rectangle, while a hole in the middle leaves several and
    // returns COMPLEXREGION.
    if (!TCanvasPrivate::DeviceClip(DC, cur)) cur = DeviceRect(DC);
    const QRegion r = cur - QRegion(DeviceRectOf(DC, Left, Top, Right, Bottom));
    TCanvasPrivate::SetDeviceClip(DC, &r, Qt::ReplaceClip);
    return RegionType(r);
}

int GetClipBox(HDC DC, TRect& R) {
    if (!DC) return ERROR;
    // The box comes from the canvas; the region fetched below only decides the return value, and
    // having no clip counts as SIMPLEREGION.
    R = DC->ClipRect();
    QRegion cur;
    if (!TCanvasPrivate::DeviceClip(DC, cur)) return SIMPLEREGION;
    return RegionType(cur);
}

// Pushes the clip, mapping, font, pen and brush onto the canvas's own stack and returns the new
// depth. The first save returns 1, which is the level RestoreDC accepts.
int SaveDC(HDC DC) {
    if (!DC) return 0;
    auto& st = TCanvasPrivate::State(DC);
    TSavedCanvasState s;
    // Whether a clip was set is recorded apart from the region, since an empty clip and no clip
    // must restore differently.
    s.clipping = TCanvasPrivate::DeviceClip(DC, s.clip);
    s.windowOrg = DC->WindowOrg();
    s.windowExt = DC->WindowExt();
    s.viewportExt = DC->ViewportExt();
    // Font, pen and brush are copied into objects of their own, so later changes on the canvas do
    // not reach the saved state.
    s.font = std::make_unique<TFont>();
    s.font->Assign(DC->Font());
    s.pen = std::make_unique<TPen>();
    s.pen->Assign(DC->Pen());
    s.brush = std::make_unique<TBrush>();
    s.brush->Assign(DC->Brush());
    st.saved.push_back(std::move(s));
    return static_cast<int>(st.saved.size());
}

bool RestoreDC(HDC DC, int SavedDC) {
    if (!DC) return false;
    auto& st = TCanvasPrivate::State(DC);
    const int n = static_cast<int>(st.saved.size());
    // Negative values count back from the newest save: with three saved, -1 is level 3 and -3 is
    // level 1. Zero and anything outside 1 to n is refused.
    const int level = SavedDC < 0 ? n + 1 + SavedDC : SavedDC;
    if (level < 1 || level > n) return false;
    // The entry is moved out before the resize destroys it. Restoring level 1 of 3 also discards
    // levels 2 and 3.
    TSavedCanvasState s = std::move(st.saved[level - 1]);
    st.saved.resize(level - 1);
    DC->SetWindowOrg(s.windowOrg);
    DC->SetMapping(s.windowExt, s.viewportExt);
    TCanvasPrivate::SetDeviceClip(DC, s.clipping ? &s.clip : nullptr, Qt::ReplaceClip);
    // The values are assigned into the canvas's existing objects, so the pointers it hands out
    // stay the same.
    DC->Font()->Assign(s.font.get());
    DC->Pen()->Assign(s.pen.get());
    DC->Brush()->Assign(s.brush.get());
    return true;
}

bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old) {
    if (!DC) return false;
    if (Old) *Old = DC->WindowOrg();
    DC->SetWindowOrg(TPoint(X, Y));
    return true;
}

bool GetWindowOrgEx(HDC DC, TPoint& Org) {
    if (!DC) return false;
    Org = DC->WindowOrg();
    return true;
}

// The mapping mode lives in the extents: MM_TEXT is the (1, 1) pair.
int SetMapMode(HDC DC, int Mode) {
    if (!DC) return 0;
    // Has to be read before SetMapping, since the mode is worked out from the extents and not
    // stored.
    const int old = GetMapMode(DC);
    // MM_ANISOTROPIC changes nothing by itself; GetMapMode goes on reporting MM_TEXT until an
    // extent other than (1, 1) is set. Other modes are refused with 0.
    if (Mode == MM_TEXT) DC->SetMapping(TSize(1, 1), TSize(1, 1));
    else if (Mode != MM_ANISOTROPIC) return 0;
    return old;
}

int GetDeviceCaps(HDC DC, int Index) {
    // The colour depth is the screen's (or the one a test sets), whatever
    // the context draws on.
    const int bits = Profile().BitsPerPixel;
    if (Index == BITSPIXEL) return bits;
    // A depth of 4 gives 16 colours and 8 gives 256; deeper screens report -1. Both colour queries
    // come before the null test, so they work without a context.
    if (Index == NUMCOLORS) return bits > 8 ? -1 : 1 << std::max(1, bits);
    if (!DC) return 0;
    const QPaintDevice* d = DC->Painter()->device();
    if (!d) return 0;
    switch (Index) {
    case LOGPIXELSX: return d->logicalDpiX();
    case LOGPIXELSY: return d->logicalDpiY();
    case HORZRES: return d->width();
    case VERTRES: return d->height();
    default: return 0;
    }
}

int GetMapMode(HDC DC) {
    if (!DC) return 0;
    return (DC->WindowExt() == TSize(1, 1) && DC->ViewportExt() == TSize(1, 1)) ? MM_TEXT : MM_ANISOTROPIC;
}

bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old) {
    // Zero extents are refused because the mapping scales by the ratio of viewport to window;
    // negative ones pass, and mirror the axis.
    if (!DC || X == 0 || Y == 0) return false;
    if (Old) *Old = DC->WindowExt();
    DC->SetMapping(TSize(X, Y), DC->ViewportExt());
    return true;
}

bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old) {
    if (!DC || X == 0 || Y == 0) return false;
    if (Old) *Old = DC->ViewportExt();
    DC->SetMapping(DC->WindowExt(), TSize(X, Y));
    return true;
}

// ---------------------------------------------------------------- metrics

const TMetricsProfile& MetricsProfile() { return Profile(); }
// Copies p over the shared record, so a reference obtained earlier from MetricsProfile shows the
// new values too.
void SetMetricsProfile(const TMetricsProfile& p) { Profile() = p; }

// Lists the monitors with the primary first. The list has at least one entry, and callers use
// front() without checking.
std::vector<TMonitorArea> ScreenMonitors() {
    const TMetricsProfile& m = Profile();
    std::vector<TMonitorArea> monitors;
    // Real screens are read only when the profile does not pin one and a GUI application exists;
    // the cast also gives null when there is no application object.
    if (!m.PinnedScreen && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        for (const QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry(), a = s->availableGeometry();
            if (g.isEmpty()) continue;
            TMonitorArea area;
            // Right and bottom are computed from the size because QRect::right() is one less than
            // left plus width.
            area.Bounds = TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
            area.WorkArea = a.isEmpty() ? area.Bounds : TRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
            area.Primary = s == primary;
            // GetSystemMetrics takes the front entry as the primary screen, whatever order Qt
            // lists them in.
            if (area.Primary) monitors.insert(monitors.begin(), area);
            else monitors.push_back(area);
        }
    }
    // Reached for a pinned profile, without a GUI application, or when no screen had a usable
    // geometry.
    if (monitors.empty()) {
        TMonitorArea pinned;
        pinned.Bounds = TRect(0, 0, m.ScreenWidth, m.ScreenHeight);
        pinned.WorkArea = TRect(0, 0, m.ScreenWidth, std::min(m.WorkAreaHeight, m.ScreenHeight));
        pinned.Primary = true;
        monitors.push_back(pinned);
    }
    // If no listed screen was the primary one, the first is promoted so that the list still has
    // one.
    monitors.front().Primary = true;
    return monitors;
}

// Screen sizes are queried afresh on every call, most other values come from the profile, and a
// few are constants. Unknown indexes return 0.
int GetSystemMetrics(int Index) {
    const TMetricsProfile& m = Profile();
    switch (Index) {
    case SM_CXSCREEN: return ScreenMonitors().front().Bounds.Width();
    case SM_CYSCREEN: return ScreenMonitors().front().Bounds.Height();
    case SM_CXFULLSCREEN: return ScreenMonitors().front().WorkArea.Width();
    case SM_CYFULLSCREEN: return ScreenMonitors().front().WorkArea.Height() - m.CaptionHeight;
    case SM_CXVIRTUALSCREEN: case SM_CYVIRTUALSCREEN: {
        TRect all;
        // Grows a rectangle over all monitors. A 1920 x 1080 screen at the origin with a 1280 x
        // 1024 one to its right, top edges level, gives 3200 x 1080.
        for (const TMonitorArea& a : ScreenMonitors()) UnionRect(all, all, a.Bounds);
        return Index == SM_CXVIRTUALSCREEN ? all.Width() : all.Height();
    }
    case SM_CMONITORS: return static_cast<int>(ScreenMonitors().size());
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return m.ScrollBarSize;
    case SM_CYCAPTION: return m.CaptionHeight;
    case SM_CYSMCAPTION: return m.SmallCaptionHeight;
    case SM_CXBORDER: case SM_CYBORDER: case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return m.Border;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return m.FixedFrame;
    case SM_CXFRAME: case SM_CYFRAME: return m.SizeFrame;
    case SM_CXEDGE: case SM_CYEDGE: return m.Edge;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return m.IconSize;
    case SM_CXSMICON: case SM_CYSMICON: return m.SmallIconSize;
    case SM_CYMENU: return m.MenuHeight;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return m.MenuCheckSize;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return m.DoubleClickWidth;
    case SM_CXDRAG: case SM_CYDRAG: return m.DragWidth;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return m.CaptionHeight - 1;
    case SM_MOUSEPRESENT: return 1;
    case SM_SWAPBUTTON: case SM_MENUDROPALIGNMENT: return 0;
    default: return 0;
    }
}

unsigned GetDoubleClickTime() { return static_cast<unsigned>(Profile().DoubleClickTime); }


// Above 8 bits per pixel the resolved colour is returned unchanged; at lower depths the closest of
// 16 fixed colours wins. The context is not consulted.
TColor GetNearestColor(HDC, TColor Color) {
    const TColorRef c = ColorToRGB(Color);
    if (Profile().BitsPerPixel > 8) return TColor(c);
    static const TColorRef vga[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                      0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                      0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    TColorRef best = vga[0];
    // A negative distance means no candidate yet, so the first table entry is accepted whatever
    // its distance.
    long bestD = -1;
    for (TColorRef v : vga) {
        const long dr = long(GetRValue(c)) - GetRValue(v), dg = long(GetGValue(c)) - GetGValue(v),
                   db = long(GetBValue(c)) - GetBValue(v);
        // Squared distance over the three channels: 0xC8C8C8 is 3 * 8 * 8 = 192 away from 0xC0C0C0
        // but 9075 from 0xFFFFFF. On a tie the earlier table entry stays, as the test below is
        // strict.
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) bestD = d, best = v;
    }
    return TColor(best);
}

// Builds the sheet of check marks by drawing it with DrawFrameControl. OBM_CHECKBOXES is the one
// id served; for others Dest is left untouched.
bool LoadOEMBitmap(TBitmap& Dest, int Id) {
    if (Id != OBM_CHECKBOXES) return false;
    const int s = Profile().MenuCheckSize;
    // Four columns and three rows of square cells: a check size of 13 gives a 52 x 39 bitmap.
    Dest.SetSize(4 * s, 3 * s);
    TCanvas* c = Dest.Canvas();
    c->Brush()->SetColor(clBtnFace);
    // The background has to be laid first, because DrawRadio leaves the corners of its cells
    // unpainted.
    c->FillRect(TRect(0, 0, 4 * s, 3 * s));
    // Rows: check boxes, radio buttons, 3-state boxes; columns: normal,
    // checked, pushed, pushed checked.
    const UINT rows[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
    const UINT cols[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
    // Cell (k, r) starts at (k * s, r * s). With s = 13, the pushed and checked radio button is at
    // (39, 13).
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
            DrawFrameControl(c, Bounds(k * s, r * s, s, s), DFC_BUTTON, rows[r] | cols[k]);
    return true;
}
