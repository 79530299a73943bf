// TCanvas over QPainter with the GDI counting rules (see Graphics.h).

#include "platform/gfx/CanvasPrivate.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace {

// Each table lists run lengths in pixels, ink first and then gap in turn, so an even index is ink.
// The lengths are repeated as literal counts in DashInk; a table that grows needs its n changed
// there too.
const int kDash[] = {18, 6};
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
const int kAlternate[] = {1, 1};

// Whether pixel number `phase` of a dash pattern is ink.
bool DashInk(TPenStyle style, int phase) {
    const int* pat = nullptr;
    int n = 0;
    switch (style) {
    case psDash: pat = kDash; n = 2; break;
    case psDot: pat = kDot; n = 2; break;
    case psDashDot: pat = kDashDot; n = 4; break;
    case psDashDotDot: pat = kDashDotDot; n = 6; break;
    case psAlternate: pat = kAlternate; n = 2; break;
    // A style with no table here is ink at every phase. psClear does not get this far from
    // DrawPolylines, which returns on it first.
    default: return true;
    }
    int total = 0;
    for (int i = 0; i < n; ++i) total += pat[i];
    // The phase is reduced to one period and then walked through the runs. For psDashDot the
    // period is 24: phase 40 gives 16, less 9 is 7, less 6 is 1, which lies inside the third run
    // of 3, and index 2 is ink. Phase must not be negative, since the remainder would be too.
    int pos = phase % total;
    for (int i = 0; i < n; ++i) {
        if (pos < pat[i]) return (i % 2) == 0;
        pos -= pat[i];
    }
    return true;
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s) {
    switch (s) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::BDiagPattern;  // "\\" in GDI terms is Qt's forward diagonal naming swapped
    case bsBDiagonal: return Qt::FDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

// Precedence matters: a clear style wins over a bitmap, and a non-empty bitmap wins over the
// colour and hatch style.
QBrush MakeBrush(TBrush* b) {
    if (b->Style() == bsClear) return QBrush(Qt::NoBrush);
    if (b->Bitmap() && !b->Bitmap()->Empty()) return QBrush(b->Bitmap()->ToQImage());
    return QBrush(ColorToQColor(b->Color()), QtBrushStyle(b->Style()));
}

}  // namespace

// ---------------------------------------------------------------- private helpers

bool TCanvasPrivate::HasRasterOps(QPainter* p) {
    return p->paintEngine() && p->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
}

// The composition mode stays set on the painter afterwards, so callers put a save and restore
// around this. On pmNop it returns before touching the painter, and the caller still has to
// restore.
bool TCanvasPrivate::ApplyPenMode(QPainter* p, TPenMode mode, QColor& color) {
    QPainter::CompositionMode cm = QPainter::CompositionMode_SourceOver;
    switch (mode) {
    case pmNop: return false;
    // Black and white only swap the colour and keep normal composition, so they need no raster
    // operations from the paint engine.
    case pmBlack: color = Qt::black; break;
    case pmWhite: color = Qt::white; break;
    case pmCopy: break;
    case pmNot: cm = QPainter::RasterOp_NotDestination; break;
    case pmNotCopy: cm = QPainter::RasterOp_NotSource; break;
    // In the names, PenNot combines the pen with the inverted destination, and NotPen the inverted
    // pen with the destination. With pen 0x0F over destination 0x33, pmMergePenNot gives 0x0F or
    // 0xCC = 0xCF, while pmMergeNotPen gives 0xF0 or 0x33 = 0xF3.
    case pmMergePenNot: cm = QPainter::RasterOp_SourceOrNotDestination; break;
    case pmMaskPenNot: cm = QPainter::RasterOp_SourceAndNotDestination; break;
    case pmMergeNotPen: cm = QPainter::RasterOp_NotSourceOrDestination; break;
    case pmMaskNotPen: cm = QPainter::RasterOp_NotSourceAndDestination; break;
    case pmMerge: cm = QPainter::RasterOp_SourceOrDestination; break;
    case pmNotMerge: cm = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case pmMask: cm = QPainter::RasterOp_SourceAndDestination; break;
    case pmNotMask: cm = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case pmXor: cm = QPainter::RasterOp_SourceXorDestination; break;
    case pmNotXor: cm = QPainter::RasterOp_NotSourceXorDestination; break;
    }
    // An engine without raster operations gets plain painting in the given colour, so pmXor or
    // pmNot there shows as an ordinary pen and drawing twice does not undo it.
    if (cm != QPainter::CompositionMode_SourceOver && !HasRasterOps(p)) cm = QPainter::CompositionMode_SourceOver;
    p->setCompositionMode(cm);
    return true;
}

QPainter::CompositionMode TCanvasPrivate::CopyModeComposition(TCopyMode mode, bool& ok) {
    ok = true;
    switch (mode) {
    // Source, not SourceOver: the copied pixels replace the destination together with its alpha
    // instead of blending over it.
    case cmSrcCopy: return QPainter::CompositionMode_Source;
    case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case cmNotSrcCopy: return QPainter::RasterOp_NotSource;
    case cmSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case cmNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case cmMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    // The returned mode means nothing when ok is false; Blit then picks a fill in its own switch.
    default: ok = false; return QPainter::CompositionMode_Source;
    }
}

// Integer line stepping with dy kept negative, so err weighs both axes at once. From (0,0) to
// (4,2) it yields (0,0), (1,1), (2,1), (3,2) and stops on reaching (4,2) without adding it. Equal
// end points yield nothing. Points are appended to out, so several segments can share one polygon.
void TCanvasPrivate::LinePixels(const TPoint& a, const TPoint& b, TPenStyle style, int& phase, QPolygon& out) {
    int x = a.X, y = a.Y;
    const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    while (!(x == b.X && y == b.Y)) {
        if (DashInk(style, phase)) out.append(QPoint(x, y));
        // The phase counts gap pixels as well as ink, which lets the pattern run on around a
        // corner into the next segment.
        ++phase;
        // The doubled error is taken once, before either axis moves. Both tests must see this same
        // value; when both hold, the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

// Leaves the painter in SourceOver whatever mode it had before, so a caller that needs another
// mode must set it again. An empty rectangle returns early and leaves the mode alone.
void TCanvasPrivate::Fill(QPainter* p, const QRect& r, const QColor& color, QPainter::CompositionMode mode) {
    if (r.isEmpty()) return;
    // Without raster operations the colour is painted plainly: Blit's cmDstInvert, which passes
    // white, then gives a white area.
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source && !HasRasterOps(p))
        mode = QPainter::CompositionMode_SourceOver;
    p->setCompositionMode(mode);
    p->fillRect(r, color);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvasPrivate::DrawPolyline(TCanvas* c, const TPoint* pts, int n, bool closed) {
    DrawPolylines(c, pts, &n, 1, closed);
}

// The pen is set up once for all the lines: a printed table's lines are many
// short pieces, each of which would otherwise carry its own pen state.
void TCanvasPrivate::DrawPolylines(TCanvas* c, const TPoint* all, const int* counts, int count, bool closed) {
    // The checks for a drawable line and a clear pen come before Painter(), which may create a
    // handle or throw. A call with nothing to draw therefore has no such effect.
    bool any = false;
    for (int k = 0; k < count && !any; ++k) any = counts[k] >= 2;
    if (!any) return;
    TPen* pen = c->Pen();
    if (pen->Style() == psClear) return;
    QPainter* p = c->Painter();
    QColor color = ColorToQColor(pen->Color());
    p->save();
    if (!ApplyPenMode(p, pen->Mode(), color)) { p->restore(); return; }
    // Thin pens are rasterised here pixel by pixel, so that the end point is left out and the
    // dashes count pixels. Wider pens are left to Qt's stroker, which has its own rules for ends
    // and dashes.
    if (pen->Width() <= 1) {
        QPolygon pix;
        int phase = 0;
        // Solid horizontal and vertical segments (grid lines) are filled as
        // one-pixel rectangles: the same pixels, end point left out, without
        // a point per pixel.
        auto segment = [&](const TPoint& a, const TPoint& b) {
            // Two equal points are kept out of the rectangle branch and go to LinePixels, which
            // adds nothing for them.
            if (pen->Style() == psSolid && (a.X == b.X || a.Y == b.Y) && !(a.X == b.X && a.Y == b.Y)) {
                QRect r;
                // QRect built from two points includes both corners. From (2,5) to (6,5) this
                // covers columns 2 to 5, and from (6,5) to (2,5) columns 3 to 6: the start is in
                // and the end is out in both directions. In a closed outline a corner then belongs
                // only to the segment that starts there, which matters under pmXor, where a second
                // hit would erase it.
                if (a.Y == b.Y)
                    r = a.X < b.X ? QRect(QPoint(a.X, a.Y), QPoint(b.X - 1, a.Y)) : QRect(QPoint(b.X + 1, a.Y), QPoint(a.X, a.Y));
                else
                    r = a.Y < b.Y ? QRect(QPoint(a.X, a.Y), QPoint(a.X, b.Y - 1)) : QRect(QPoint(a.X, b.Y + 1), QPoint(a.X, a.Y));
                p->fillRect(r, color);
                return;
            }
            LinePixels(a, b, pen->Style(), phase, pix);
        };
        // The offset must advance by counts[k] before k moves on, and it does so on continue as
        // well, so a skipped short line still has its points stepped over.
        for (int k = 0, at = 0; k < count; at += counts[k], ++k) {
            const TPoint* pts = all + at;
            const int n = counts[k];
            if (n < 2) continue;
            // The dash pattern starts afresh for each polyline but carries on through the segments
            // within it.
            phase = 0;
            for (int i = 0; i + 1 < n; ++i) segment(pts[i], pts[i + 1]);
            if (closed) segment(pts[n - 1], pts[0]);
        }
        // A point lands in the device pixel right of and below where the
        // mapping puts it; in a mirrored mapping that is the pixel beside
        // the mirror of the logical one. Taking the logical pixel's far edge
        // there puts every point of a line where its mirror is, as the
        // rectangles above and the fills are.
        const QTransform& t = p->worldTransform();
        const int shiftX = t.m11() < 0 ? 1 : 0, shiftY = t.m22() < 0 ? 1 : 0;
        if (shiftX || shiftY) pix.translate(shiftX, shiftY);
        QPen qp(color);
        // A cosmetic pen of width 0 marks one device pixel per point, however the mapping scales.
        qp.setWidth(0);
        qp.setCosmetic(true);
        p->setPen(qp);
        p->setBrush(Qt::NoBrush);
        p->drawPoints(pix);
    } else {
        const Qt::PenCapStyle cap = pen->EndCap() == pecSquare ? Qt::SquareCap
                                    : pen->EndCap() == pecFlat ? Qt::FlatCap
                                                               : Qt::RoundCap;
        const Qt::PenJoinStyle join = pen->Join() == pjMiter ? Qt::MiterJoin
                                      : pen->Join() == pjBevel ? Qt::BevelJoin
                                                               : Qt::RoundJoin;
        QPen qp(color, pen->Width(), Qt::SolidLine, cap, join);
        // Mitred corners stay sharp until the miter is ten line widths
        // long, as the system's pens keep them.
        qp.setMiterLimit(10);
        // Qt measures these dash patterns in pen widths, not pixels, so they grow with the pen.
        // Styles not listed keep the solid line set above.
        switch (pen->Style()) {
        case psDash: qp.setStyle(Qt::DashLine); break;
        case psDot: qp.setStyle(Qt::DotLine); break;
        case psDashDot: qp.setStyle(Qt::DashDotLine); break;
        case psDashDotDot: qp.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
        p->setPen(qp);
        p->setBrush(Qt::NoBrush);
        // On paper (a PDF, a printer) a solid opaque pen strokes every line
        // as one path: the page shows the same, and a printed grid's tens of
        // thousands of lines do not each cost a drawing of their own.
        if (qp.style() == Qt::SolidLine && color.alpha() == 255 && p->compositionMode() == QPainter::CompositionMode_SourceOver &&
            p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Pdf) {
            // Stroking one path paints a crossing once, while separate lines paint it twice. The
            // two look alike only with an opaque colour and normal composition, hence the
            // conditions above.
            QPainterPath path;
            for (int k = 0, at = 0; k < count; at += counts[k], ++k) {
                const TPoint* pts = all + at;
                const int n = counts[k];
                if (n < 2) continue;
                path.moveTo(pts[0].X, pts[0].Y);
                for (int i = 1; i < n; ++i) path.lineTo(pts[i].X, pts[i].Y);
                if (closed) path.closeSubpath();
            }
            p->drawPath(path);
            p->restore();
            return;
        }
        QPolygon poly;
        for (int k = 0, at = 0; k < count; at += counts[k], ++k) {
            const TPoint* pts = all + at;
            const int n = counts[k];
            if (n < 2) continue;
            poly.clear();
            for (int i = 0; i < n; ++i) poly.append(QPoint(pts[i].X, pts[i].Y));
            // With no brush set, drawPolygon adds only the closing edge to the outline and fills
            // nothing.
            if (closed) p->drawPolygon(poly); else p->drawPolyline(poly);
        }
    }
    p->restore();
}

void TCanvasPrivate::DrawLine(TCanvas* c, const TPoint& a, const TPoint& b, int& phase) {
    TPoint pts[2] = {a, b};
    (void)phase;
    DrawPolyline(c, pts, 2, false);
}

// Resolves the font in three steps, each cheaper to pass than the next: the valid flag, then the
// key of the TFont's values, then the built QFont itself. The cached widths, metrics and shaped
// lines are dropped only when the QFont really differs, so code using those caches must call this
// first.
QFont TCanvasPrivate::Font(TCanvas* c) {
    TCanvas::TState& s = *c->FState;
    if (!s.fontValid) {
        // A font assigned again unchanged (a printed table does so for every
        // cell) keeps the resolved font, and with it the metrics and glyph
        // caches Qt holds for it.
        const TFont* tf = c->Font();
        // Colour and orientation are not in the key; DrawTextLine reads them from the TFont at
        // each drawing. A further property that affects ToQFont has to be added here, or changing
        // it would keep the old font.
        TCanvas::TState::TFontKey key{tf->Name(), tf->Height(), tf->PixelsPerInch(), tf->Style().ToBits64(), tf->Pitch()};
        if (!s.fontKeyValid || !(key == s.fontKey)) {
            QFont f = tf->ToQFont();
            // The resolve mask records which attributes were set explicitly. It is compared as
            // well, so that a font differing only in that is still taken over.
            if (!(f == s.font) || f.resolveMask() != s.font.resolveMask()) {
                s.font = std::move(f);
                // The old entries stay in the array but are no longer looked at, as TextWidth
                // searches only the first widthCount of them.
                s.widthCount = s.widthNext = 0;
                s.metrics.reset();
                if (s.shaped) s.shaped->Clear();
            }
            s.fontKey = std::move(key);
            s.fontKeyValid = true;
        }
        s.fontValid = true;
    }
    return s.font;
}

const TCanvas::TState::TLineMetrics& TCanvasPrivate::LineMetrics(TCanvas* c) {
    // Has to run before the metrics are tested, because it resets them when the font has changed.
    // The returned reference holds until the next such reset.
    const QFont font = Font(c);
    TCanvas::TState& s = *c->FState;
    if (!s.metrics) {
        const QFontMetrics fm(font);
        s.metrics = TCanvas::TState::TLineMetrics{fm.height(),  fm.ascent(),           fm.descent(),
                                                  fm.leading(), fm.averageCharWidth(), fm.maxWidth()};
    }
    return *s.metrics;
}

// Without a painter this does nothing; the origin and extents stay stored, and BeginPaint and
// Attach call it again once a painter is there.
void TCanvasPrivate::ApplyTransform(TCanvas* c) {
    TCanvas::TState& s = *c->FState;
    if (!s.painter) return;
    // Qt applies the step added last first: a point loses the window origin, is scaled, and then
    // passes through base. With origin 10, window extent 100 and viewport extent 200, logical 15
    // becomes 5 and then 10. Swapping scale and translate would leave the origin unscaled. A
    // window extent of zero skips the scaling and so the division.
    QTransform t = s.base;
    if (c->FWindowExt.cx && c->FWindowExt.cy && (c->FWindowExt != c->FViewportExt))
        t.scale(double(c->FViewportExt.cx) / c->FWindowExt.cx, double(c->FViewportExt.cy) / c->FWindowExt.cy);
    t.translate(-c->FWindowOrg.X, -c->FWindowOrg.Y);
    s.painter->setWorldTransform(t);
}

void TCanvasPrivate::SetDeviceClip(TCanvas* c, const QRegion* r, Qt::ClipOperation op) {
    QPainter* p = c->Painter();
    TCanvas::TState& s = *c->FState;
    // Qt reads a clip region in the current coordinates. The canvas mapping is taken off for the
    // call so that the region counts in units of base, and ApplyTransform must put it back before
    // anything is drawn.
    p->setWorldTransform(s.base);
    if (!r) {
        p->setClipping(false);
    } else {
        // With no active clip there is nothing to intersect with, so the region becomes the clip
        // itself.
        if (op == Qt::IntersectClip && !p->hasClipping()) op = Qt::ReplaceClip;
        p->setClipRegion(*r, op);
    }
    ApplyTransform(c);
}

// Returns false and leaves r untouched when nothing is clipped. Otherwise r is in the same units
// that SetDeviceClip takes, so the two can save and restore a clip.
bool TCanvasPrivate::DeviceClip(TCanvas* c, QRegion& r) {
    QPainter* p = c->Painter();
    if (!p->hasClipping()) return false;
    TCanvas::TState& s = *c->FState;
    p->setWorldTransform(s.base);
    r = p->clipRegion();
    ApplyTransform(c);
    return true;
}

bool TCanvasPrivate::SourceImage(TCanvas* c, QImage& out) {
    if (QImage* img = c->Image()) {
        if (img->paintingActive()) {
            // Qt shares an image that a painter is drawing on only by copying
            // it whole, and a grid's faded buttons are blended from one
            // client-sized picture per cell. Every caller reads the pixels
            // at once, before anything draws on them again, so a view of
            // them serves.
            out = QImage(img->constBits(), img->width(), img->height(), img->bytesPerLine(), img->format());
            // An image made over a bare pixel buffer knows neither the colour table nor the pixel
            // ratio of the original, so both are carried over; an indexed image would otherwise
            // lose its colours.
            if (!img->colorTable().isEmpty()) out.setColorTable(img->colorTable());
            out.setDevicePixelRatio(img->devicePixelRatio());
        } else {
            out = *img;
        }
        return true;
    }
    TCanvas::TState& s = *c->FState;
    // Only a painter that is already open is looked at. Unlike Painter(), this creates no handle,
    // so a canvas without one returns false.
    if (s.painter && s.painter->device() && s.painter->device()->devType() == QInternal::Pixmap) {
        out = static_cast<QPixmap*>(s.painter->device())->toImage();
        return true;
    }
    return false;
}

// destRect is in logical units of dest and srcRect in pixels of src; drawImage stretches when the
// sizes differ. The save and restore keep the raster mode from leaking into later drawing.
void TCanvasPrivate::Blit(TCanvas* dest, const QRect& destRect, const QImage& src, const QRect& srcRect, TCopyMode rop) {
    QPainter* p = dest->Painter();
    if (destRect.isEmpty()) return;
    p->save();
    bool ok = false;
    QPainter::CompositionMode cm = CopyModeComposition(rop, ok);
    if (ok) {
        // Without raster operations a combining mode becomes a plain copy.
        if (cm != QPainter::CompositionMode_Source && !HasRasterOps(p)) cm = QPainter::CompositionMode_Source;
        p->setCompositionMode(cm);
        p->drawImage(destRect, src, srcRect);
    } else {
        switch (rop) {
        case cmBlackness: Fill(p, destRect, Qt::black, QPainter::CompositionMode_Source); break;
        case cmWhiteness: Fill(p, destRect, Qt::white, QPainter::CompositionMode_Source); break;
        // Exclusive or with white inverts each colour channel: 0x3C becomes 0xC3. The source image
        // is not read here, nor in the other fills of this switch.
        case cmDstInvert: Fill(p, destRect, Qt::white, QPainter::RasterOp_SourceXorDestination); break;
        case cmPatCopy: p->fillRect(destRect, MakeBrush(dest->Brush())); break;
        // Unlike cmPatCopy, this takes only the brush's colour and leaves its bitmap and hatch
        // out.
        case cmPatInvert:
            Fill(p, destRect, ColorToQColor(dest->Brush()->Color()), QPainter::RasterOp_SourceXorDestination);
            break;
        default:
            p->setCompositionMode(QPainter::CompositionMode_Source);
            p->drawImage(destRect, src, srcRect);
            break;
        }
    }
    p->restore();
}

void TCanvasPrivate::DrawTextLine(TCanvas* c, int x, int y, const QString& s, bool opaque, const QRect* clip) {
    QPainter* p = c->Painter();
    const QFont f = Font(c);
    QFontMetrics fm(f);
    p->save();
    // The clip is set before the translation and rotation below, so it is read in the canvas's own
    // logical units and does not turn with the text.
    if (clip) p->setClipRect(*clip, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const int orientation = c->Font()->Orientation();
    // In a mirrored mapping the text's cell is mirrored, its glyphs are not.
    if (c->Mirrored()) UnmirrorSpan(p, x, fm.horizontalAdvance(s));
    // Comes after UnmirrorSpan, which needs x in untranslated coordinates. From here on the text's
    // top left is (0, 0), and that is the point it rotates about.
    p->translate(x, y);
    // Orientation is in tenths of a degree anticlockwise, while Qt turns clockwise for positive
    // angles. 900 becomes -90, and the text runs upwards.
    if (orientation != 0) p->rotate(-orientation / 10.0);
    if (opaque) p->fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), ColorToQColor(c->Brush()->Color()));
    p->setFont(f);
    p->setPen(ColorToQColor(c->Font()->Color()));
    // Qt places text by its baseline, so the ascent moves it down until y is the top of the line.
    p->drawText(QPoint(0, fm.ascent()), s);
    p->restore();
}

// ---------------------------------------------------------------- TCanvas

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()),
      FState(std::make_unique<TState>()) {
    // Clears only the flag; Font() then compares the key to see whether anything needs resolving.
    // If this handler were replaced, later changes to the font would go unnoticed.
    FFont->OnChange = [this](TObject*) { FState->fontValid = false; };
}

TCanvas::~TCanvas() {
    // Balances the save in BeginPaint, so a borrowed painter must still be alive here unless
    // EndPaint has been called. A painter the canvas opened itself goes with FState.
    if (FState->external && FState->painter) FState->painter->restore();
}

// Borrows the caller's painter until EndPaint. Its current transform becomes base, so the canvas's
// origin and extents work inside whatever offset the caller had set. A null painter only releases
// the previous one.
void TCanvas::BeginPaint(QPainter* painter) {
    FreeHandle();
    if (!painter) return;
    FState->painter = painter;
    FState->external = true;
    painter->save();
    FState->base = painter->worldTransform();
    // Edges stay unblended, which the pixel counting of the line and rectangle code relies on.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    TCanvasPrivate::ApplyTransform(this);
}

void TCanvas::EndPaint() { FreeHandle(); }

void TCanvas::Attach(QPaintDevice* device) {
    FreeHandle();
    if (!device) return;
    FState->own = std::make_unique<QPainter>(device);
    // A painter that could not start on the device is dropped at once, leaving the canvas without
    // a handle, as before any Attach.
    if (!FState->own->isActive()) {
        FState->own.reset();
        return;
    }
    FState->painter = FState->own.get();
    FState->base = QTransform();
    FState->painter->setRenderHint(QPainter::Antialiasing, false);
    FState->painter->setRenderHint(QPainter::TextAntialiasing, true);
    TCanvasPrivate::ApplyTransform(this);
}

void TCanvas::Detach() { FreeHandle(); }

// Can be called repeatedly: the second time there is no painter to restore or end. The restore
// must come before the pointer is dropped. Saved states are discarded with the handle, while the
// font caches live on.
void TCanvas::FreeHandle() {
    if (FState->external && FState->painter) FState->painter->restore();
    if (FState->own) FState->own->end();
    FState->own.reset();
    FState->painter = nullptr;
    FState->external = false;
    FState->saved.clear();
}

bool TCanvas::HandleAllocated() const { return FState->painter != nullptr; }

QPainter* TCanvas::Painter() {
    // CreateHandle gets the chance to supply a painter on first use. If there is still none, the
    // call throws, so callers need not test the result for null.
    if (!FState->painter) CreateHandle();
    if (!FState->painter) throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
    return FState->painter;
}

// Gives the very image being painted on, not a copy, and null for another kind of device or when
// no painter is open.
QImage* TCanvas::Image() const {
    QPainter* p = FState->painter;
    if (p && p->device() && p->device()->devType() == QInternal::Image) return static_cast<QImage*>(p->device());
    return nullptr;
}

void TCanvas::RequireDrawing() { Painter(); }

// Dropping the key too forces ToQFont to run again even for equal values. The measured widths and
// metrics are still kept if the result is the same font.
void TCanvas::Refresh() {
    FState->fontValid = false;
    FState->fontKeyValid = false;
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = TPoint(X, Y); }

// The pen position moves even when the pen draws nothing. With a thin pen, MoveTo(0,0),
// LineTo(3,0), LineTo(3,2) marks (0,0), (1,0), (2,0) and then (3,0), (3,1): the corner is drawn
// once, by the second line.
void TCanvas::LineTo(int X, int Y) {
    Changing();
    int phase = 0;
    TCanvasPrivate::DrawLine(this, FPenPos, TPoint(X, Y), phase);
    FPenPos = TPoint(X, Y);
    Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
    if (Count <= 0) return;
    Changing();
    TCanvasPrivate::DrawPolyline(this, Points, Count, false);
    Changed();
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
    if (Count < 2) return;
    Changing();
    QPainter* p = Painter();
    // The interior is filled first without a pen, and the outline then goes over it through the
    // shared line code, so its pixels follow the same rules as a polyline's.
    if (FBrush->Style() != bsClear) {
        QPolygon poly;
        for (int i = 0; i < Count; ++i) poly.append(QPoint(Points[i].X, Points[i].Y));
        p->save();
        QColor color = ColorToQColor(FBrush->Color());
        if (TCanvasPrivate::ApplyPenMode(p, FPen->Mode(), color)) {
            QBrush b = MakeBrush(FBrush.get());
            // MakeBrush reads the brush's own colour, so the black or white chosen by ApplyPenMode
            // has to be put in afterwards. This also replaces a pattern or bitmap with a solid
            // fill.
            if (FPen->Mode() == pmBlack || FPen->Mode() == pmWhite) b = QBrush(color);
            p->setPen(Qt::NoPen);
            p->setBrush(b);
            // Areas enclosed twice stay unfilled, such as the middle of a five-pointed star drawn
            // in one stroke.
            p->drawPolygon(poly, Qt::OddEvenFill);
        }
        p->restore();
    }
    TCanvasPrivate::DrawPolyline(this, Points, Count, true);
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    if (X2 == X1 || Y2 == Y1) return;
    Changing();
    QPainter* p = Painter();
    const bool noPen = FPen->Style() == psClear || FPen->Mode() == pmNop;
    // With no pen the filled area is one pixel smaller on the right and
    // bottom: the outline it would have had is not there.
    const int w = noPen ? 0 : std::max(1, FPen->Width());
    // X2 and Y2 lie just outside the shape. Rectangle(0, 0, 10, 10) with a one-pixel pen fills 8
    // by 8 from (1, 1), with the outline in rows and columns 0 and 9; without a pen it fills 9 by
    // 9 from (0, 0). Fill and outline do not overlap, so an inverting mode touches each pixel
    // once.
    QRect inner = noPen ? QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1) : QRect(X1 + w, Y1 + w, X2 - X1 - 2 * w, Y2 - Y1 - 2 * w);
    if (FBrush->Style() != bsClear && !inner.isEmpty()) {
        p->save();
        QColor color = ColorToQColor(FBrush->Color());
        if (TCanvasPrivate::ApplyPenMode(p, FPen->Mode(), color)) {
            QBrush b = MakeBrush(FBrush.get());
            if (FPen->Mode() == pmBlack || FPen->Mode() == pmWhite) b = QBrush(color);
            p->fillRect(inner, b);
        }
        p->restore();
    }
    if (!noPen) {
        if (w == 1) {
            const TPoint pts[4] = {TPoint(X1, Y1), TPoint(X2 - 1, Y1), TPoint(X2 - 1, Y2 - 1), TPoint(X1, Y2 - 1)};
            if (X2 - X1 == 1 || Y2 - Y1 == 1) {
                // A line-thin rectangle: one row or column, each pixel once.
                p->save();
                QColor color = ColorToQColor(FPen->Color());
                if (TCanvasPrivate::ApplyPenMode(p, FPen->Mode(), color)) p->fillRect(QRect(X1, Y1, X2 - X1, Y2 - Y1), color);
                p->restore();
            } else {
                TCanvasPrivate::DrawPolyline(this, pts, 4, true);
            }
        } else {
            // Wide pens are drawn inside the rectangle (as psInsideFrame).
            p->save();
            QColor color = ColorToQColor(FPen->Color());
            if (TCanvasPrivate::ApplyPenMode(p, FPen->Mode(), color)) {
                QRegion band(QRect(X1, Y1, X2 - X1, Y2 - Y1));
                // If the pen is too wide for a hole to remain, the subtracted rectangle is empty
                // and the whole area is filled in the pen's colour: width 3 on a 5-pixel side
                // leaves 5 - 6 = -1. The rectangles of a region do not overlap, so inverting modes
                // work here too.
                band -= QRegion(QRect(X1 + w, Y1 + w, X2 - X1 - 2 * w, Y2 - Y1 - 2 * w));
                for (const QRect& r : band) p->fillRect(r, color);
            }
            p->restore();
        }
    }
    Changed();
}

void TCanvas::FillRect(const TRect& R) {
    if (FBrush->Style() == bsClear) return;
    Changing();
    QPainter* p = Painter();
    QRect r = ToQRect(R).normalized();
    // The pen's mode plays no part here, unlike in Rectangle, and the right and bottom edges are
    // filled without a pixel taken off.
    p->fillRect(r, MakeBrush(FBrush.get()));
    Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    if (R.IsEmpty()) return;
    Changing();
    QPainter* p = Painter();
    // The frame takes the brush's colour, not the pen's, and is drawn even when the brush style is
    // clear.
    const QColor color = ColorToQColor(FBrush->Color());
    QRegion band(ToQRect(R));
    // At a width or height of 2 or less nothing is subtracted, and the frame covers the whole
    // rectangle.
    band -= QRegion(QRect(R.Left + 1, R.Top + 1, R.Width() - 2, R.Height() - 2));
    for (const QRect& r : band) p->fillRect(r, color);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    Changing();
    QPainter* p = Painter();
    p->save();
    QColor pc = ColorToQColor(FPen->Color());
    QColor bc = ColorToQColor(FBrush->Color());
    if (TCanvasPrivate::ApplyPenMode(p, FPen->Mode(), pc)) {
        if (FPen->Mode() == pmBlack || FPen->Mode() == pmWhite) bc = pc;
        if (FPen->Style() == psClear) p->setPen(Qt::NoPen);
        else {
            QPen qp(pc);
            qp.setWidth(FPen->Width() <= 1 ? 0 : FPen->Width());
            qp.setCosmetic(FPen->Width() <= 1);
            p->setPen(qp);
        }
        QBrush b = MakeBrush(FBrush.get());
        if (b.style() != Qt::NoBrush) b.setColor(bc);
        p->setBrush(b);
        // Qt's outline reaches one pixel past the given size with a thin pen. For Ellipse(0, 0,
        // 10, 10) a 9 by 9 rectangle is passed, and the outline then spans columns 0 to 9.
        p->drawEllipse(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
    }
    p->restore();
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    Changing();
    QPainter* p = Painter();
    p->save();
    QColor pc = ColorToQColor(FPen->Color());
    if (TCanvasPrivate::ApplyPenMode(p, FPen->Mode(), pc)) {
        if (FPen->Style() == psClear) p->setPen(Qt::NoPen);
        else {
            QPen qp(pc);
            qp.setWidth(FPen->Width() <= 1 ? 0 : FPen->Width());
            qp.setCosmetic(FPen->Width() <= 1);
            p->setPen(qp);
        }
        p->setBrush(MakeBrush(FBrush.get()));
        // X3 and Y3 are the full width and height of the corner's ellipse, while Qt wants radii:
        // 10 becomes 5.0. AbsoluteSize keeps Qt from reading them as percentages.
        p->drawRoundedRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1), X3 / 2.0, Y3 / 2.0, Qt::AbsoluteSize);
    }
    p->restore();
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& R) {
    if (R.IsEmpty()) return;
    Changing();
    QPainter* p = Painter();
    QPolygon pts;
    // As for the lines' points: in a mirrored mapping a point lands beside
    // the mirror of its logical pixel, so the logical pixel's far edge is
    // taken there; the frame then stands where its mirror does.
    const QTransform& t = p->worldTransform();
    const int shiftX = t.m11() < 0 ? 1 : 0, shiftY = t.m22() < 0 ? 1 : 0;
    auto add = [&](int x, int y) {
        const TPoint d = LogicalToDevice(TPoint(x, y));
        // The chequer follows device pixels, not the rectangle's corner, so the dots stay in step
        // when the window origin moves. For a 4 by 3 rectangle at device (0, 0) the points are
        // (0,0), (2,0), (0,2), (2,2) and (3,1).
        if (((d.X + d.Y) & 1) == 0) pts.append(QPoint(x + shiftX, y + shiftY));
    };
    for (int x = R.Left; x < R.Right; ++x) add(x, R.Top);
    if (R.Height() > 1)
        for (int x = R.Left; x < R.Right; ++x) add(x, R.Bottom - 1);
    // The corner rows are already done above and are skipped here. With the tests for a height or
    // width of 1, this keeps a pixel from being listed twice, which would cancel it under
    // exclusive or.
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y) {
        add(R.Left, y);
        if (R.Width() > 1) add(R.Right - 1, y);
    }
    p->save();
    QPen qp;
    qp.setWidth(0);
    qp.setCosmetic(true);
    if (TCanvasPrivate::HasRasterOps(p)) {
        qp.setColor(Qt::white);
        // Drawing the same rectangle a second time restores the pixels beneath. The black fallback
        // below does not have that property.
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else {
        qp.setColor(Qt::black);
    }
    p->setPen(qp);
    p->drawPoints(pts);
    p->restore();
    Changed();
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
    Changing();
    TCanvasPrivate::DrawTextLine(this, X, Y, Text, FBrush->Style() == bsSolid, nullptr);
    // The pen position ends up just after the text at the same Y. Only a solid brush paints the
    // text's background.
    FPenPos = TPoint(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text) {
    Changing();
    QPainter* p = Painter();
    const QRect clip = ToQRect(R);
    // The background covers the whole rectangle rather than just the text's cell, which is why
    // DrawTextLine is told not to paint its own.
    if (FBrush->Style() == bsSolid) p->fillRect(clip, ColorToQColor(FBrush->Color()));
    TCanvasPrivate::DrawTextLine(this, X, Y, Text, false, &clip);
    Changed();
}

int TCanvas::TextWidth(const String& Text) {
    // Must come before the search, since a changed font empties the width cache inside this call.
    const QFont font = TCanvasPrivate::Font(this);
    TState& s = *FState;
    constexpr qsizetype ShortText = 32;
    if (Text.size() <= ShortText)
        for (std::size_t i = 0; i < s.widthCount; ++i)
            if (s.widths[i].text == Text) return s.widths[i].width;
    const int w = QFontMetrics(font).horizontalAdvance(Text);
    if (Text.size() <= ShortText) {
        s.widths[s.widthNext] = TState::TWidth{Text, w};
        // The eight slots are reused in a ring: the ninth new text overwrites slot 0, whether or
        // not that one was used lately. A text longer than 32 characters is measured anew at each
        // call and pushes nothing out.
        s.widthNext = (s.widthNext + 1) % s.widths.size();
        s.widthCount = std::min(s.widthCount + 1, s.widths.size());
    }
    return w;
}

// One line's height in the font, whatever the text.
int TCanvas::TextHeight(const String&) { return TCanvasPrivate::LineMetrics(this).height; }

TSize TCanvas::TextExtent(const String& Text) { return TSize(TextWidth(Text), TextHeight(Text)); }

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) { Draw(X, Y, Graphic, 255); }

void TCanvas::Draw(int X, int Y, TGraphic* Graphic, Byte Opacity) {
    // Returns before Changing, so a missing or empty graphic raises neither notification.
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    Graphic->DrawTo(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()), Opacity);
    Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    Graphic->DrawTo(this, R, 255);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src) {
    if (!Source) return;
    Changing();
    // Called for its effect: the handle must exist before SourceImage looks for an open painter,
    // which matters when the canvas copies from itself.
    Painter();
    QImage img;
    // The modes listed here do not read the source, so they go ahead even when it has no image to
    // give.
    if (TCanvasPrivate::SourceImage(Source, img) || FCopyMode == cmBlackness || FCopyMode == cmWhiteness ||
        FCopyMode == cmDstInvert || FCopyMode == cmPatCopy || FCopyMode == cmPatInvert) {
        // SourceImage may return a view of the live pixels. Copying within one canvas needs its
        // own snapshot, or an overlapping move would read pixels it had just written.
        if (Source == this) img = img.copy();
        TRect s = Src;
        // The image is addressed in device pixels, so the corner goes through the source's
        // mapping; the width and height are used as given.
        const TPoint o = Source->LogicalToDevice(s.TopLeft());
        s = Bounds(o.X, o.Y, Src.Width(), Src.Height());
        TCanvasPrivate::Blit(this, ToQRect(Dest), img, ToQRect(s), FCopyMode);
    }
    Changed();
}

TColor TCanvas::Pixels(int X, int Y) {
    if (!HandleAllocated()) CreateHandle();
    QImage* img = Image();
    // A canvas on something other than an image cannot be read back, and gives the same invalid
    // colour as a point outside the image.
    if (!img) return static_cast<TColor>(CLR_INVALID);
    const QPoint d = FState->painter->worldTransform().map(QPoint(X, Y));
    if (!img->rect().contains(d)) return static_cast<TColor>(CLR_INVALID);
    return QColorToColor(QColor::fromRgb(img->pixel(d)));
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
    if (!HandleAllocated()) CreateHandle();
    // Gives up quietly without a painter, where Painter() would throw.
    if (!FState->painter) return;
    Changing();
    // This is one logical pixel, so a mapping that enlarges makes it cover several device pixels.
    FState->painter->fillRect(QRect(X, Y, 1, 1), ColorToQColor(Color));
    Changed();
}

TRect TCanvas::ClipRect() {
    QPainter* p = Painter();
    if (p->hasClipping()) return FromQRect(p->clipBoundingRect().toAlignedRect());
    QPaintDevice* d = p->device();
    const QRect dev(0, 0, d ? d->width() : 0, d ? d->height() : 0);
    // Without a clip the device's area is taken back through the inverse mapping: at a scale of 2,
    // a device 200 pixels wide gives 100 logical units. The clipped branch is in logical units as
    // well.
    return FromQRect(p->worldTransform().inverted().mapRect(dev));
}

void TCanvas::SetWindowOrg(const TPoint& p) {
    FWindowOrg = p;
    TCanvasPrivate::ApplyTransform(this);
}

// Extents of opposite sign on one axis give a negative scale and so a mirrored mapping, which the
// point drawing and DrawTextLine allow for.
void TCanvas::SetMapping(const TSize& WindowExt, const TSize& ViewportExt) {
    FWindowExt = WindowExt;
    FViewportExt = ViewportExt;
    TCanvasPrivate::ApplyTransform(this);
}

void TCanvasPrivate::UnmirrorSpan(QPainter* p, int x, int w) {
    // Maps [x, x + w] onto itself reversed; with the mirrored mapping the
    // two reversals cancel, so text drawn in the span reads left to right.
    p->translate(2 * x + w, 0);
    // Must follow the translation. With x = 10 and w = 30 the shift is 50, so 10 maps to 40 and 40
    // to 10.
    p->scale(-1, 1);
}
