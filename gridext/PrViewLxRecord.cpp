// Recorded pages: a paint device whose engine keeps every drawing command and
// state change as it comes from the painter, in the page's device pixels.
// Replaying issues the same calls under the target painter's transform, so
// a page looks the same on the preview panel, a printer or a PDF; texts are
// kept as the glyphs placed at the page's resolution, never laid out again
// at the resolution of the device they replay on.
#include "gridext/PrViewLx.h"

#include "platform/gfx/Graphics.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QGlyphRun>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace {

// What the recorded commands share during one replay: the target painter, the transform it had
// before the page began, and the pen last recorded.
struct TReplay {
    QPainter* P;
    QTransform Base;
    // Lines that would come out thinner than a device pixel are drawn one
    // pixel wide (a page shown small on a screen keeps its lines).
    bool Hairlines = false;
    // Kept as recorded, without the widening, so that ApplyPen can decide afresh whenever the
    // transform changes.
    QPen Pen;
    void ApplyPen() {
        QPen pen = Pen;
        if (Hairlines && pen.style() != Qt::NoPen && !pen.isCosmetic()) {
            const QTransform& t = P->worldTransform();
            // The root of the determinant is the mean scale of both directions. At 0.125 a pen 3
            // wide would be 0.375 pixels and becomes a cosmetic pen of 1; a pen 10 wide comes to
            // 1.25 and stays as it is.
            const double scale = std::sqrt(std::abs(t.determinant()));
            if (pen.widthF() * scale < 1) {
                pen.setCosmetic(true);
                pen.setWidthF(1);
            }
        }
        P->setPen(pen);
    }
};
using TOp = std::function<void(TReplay&)>;

}  // namespace

// The canvas draws on the device, so it is declared after it and destroyed before it. Ops and
// Texts do not depend on either and remain when Finish has dropped both.
struct TRecordedPage::TData {
    int Width, Height, Dpi;
    std::vector<TOp> Ops;
    std::vector<String> Texts;
    std::unique_ptr<QPaintDevice> Device;
    std::unique_ptr<TCanvas> Canvas;
};

namespace {

// Turns the painter's calls into closures appended to D->Ops, whose order is the order of the
// replay. The closures hold copies, because the arrays and states handed in last only for the
// call. AllFeatures makes QPainter pass its commands on instead of emulating some of them with
// simpler ones. D belongs to the page and must outlive the engine.
class TRecordingEngine : public QPaintEngine {
public:
    explicit TRecordingEngine(TRecordedPage::TData* d) : QPaintEngine(QPaintEngine::AllFeatures), D(d) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // QPainter reports changed state here before the drawing that needs it. Just the parts flagged
    // as dirty are recorded, so the replay repeats changes and not the full state each time.
    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags f = s.state();
        // The transform first: a clip is given in the coordinates of the
        // transform that was current when it was set.
        if (f & DirtyTransform) {
            const QTransform t = s.transform();
            Add([t](TReplay& r) {
                // The recorded transform applies first and the target's own after it, so the page
                // stays within the place and scale the caller has prepared.
                r.P->setWorldTransform(t * r.Base);
                // Whether a line is thinner than a pixel depends on the scale, so the pen is
                // chosen again after a change of transform.
                if (r.Hairlines) r.ApplyPen();
            });
        }
        if (f & DirtyClipEnabled) {
            const bool on = s.isClipEnabled();
            Add([on](TReplay& r) { r.P->setClipping(on); });
        }
        if (f & DirtyClipRegion) {
            const QRegion g = s.clipRegion();
            const Qt::ClipOperation op = s.clipOperation();
            Add([g, op](TReplay& r) { r.P->setClipRegion(g, op); });
        }
        if (f & DirtyClipPath) {
            // The path is copied together with its operation: an intersecting clip builds on the
            // one before it, which the replay has set by then.
            const QPainterPath g = s.clipPath();
            const Qt::ClipOperation op = s.clipOperation();
            Add([g, op](TReplay& r) { r.P->setClipPath(g, op); });
        }
        if (f & DirtyPen) {
            const QPen v = s.pen();
            Add([v](TReplay& r) {
                // The pen goes through ApplyPen and not straight to the painter, so that the
                // hairline rule also holds for a pen set after the last transform.
                r.Pen = v;
                r.ApplyPen();
            });
        }
        if (f & DirtyBrush) {
            const QBrush v = s.brush();
            Add([v](TReplay& r) { r.P->setBrush(v); });
        }
        if (f & DirtyBrushOrigin) {
            const QPointF v = s.brushOrigin();
            Add([v](TReplay& r) { r.P->setBrushOrigin(v); });
        }
        if (f & DirtyFont) {
            const QFont v = s.font();
            Add([v](TReplay& r) { r.P->setFont(v); });
        }
        if (f & DirtyBackground) {
            const QBrush v = s.backgroundBrush();
            Add([v](TReplay& r) { r.P->setBackground(v); });
        }
        if (f & DirtyBackgroundMode) {
            const Qt::BGMode v = s.backgroundMode();
            Add([v](TReplay& r) { r.P->setBackgroundMode(v); });
        }
        if (f & DirtyCompositionMode) {
            const QPainter::CompositionMode v = s.compositionMode();
            Add([v](TReplay& r) { r.P->setCompositionMode(v); });
        }
        if (f & DirtyHints) {
            const QPainter::RenderHints v = s.renderHints();
            // Switching hints on leaves the others as they are, so those missing from v are
            // switched off explicitly; otherwise the target's own hints would remain.
            Add([v](TReplay& r) { r.P->setRenderHints(v, true); r.P->setRenderHints(~v, false); });
        }
        if (f & DirtyOpacity) {
            const qreal v = s.opacity();
            Add([v](TReplay& r) { r.P->setOpacity(v); });
        }
    }

    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        const QString text = ti.text();
        // The text is noted before the layout, so Texts() lists it in drawing order even if no
        // glyphs come of it.
        D->Texts.push_back(text);
        // The glyphs as they were placed on this page: shaped once more at
        // the page's resolution, they replay at the same size and advance
        // on any device. A font kept by its point size would be resolved
        // anew at the replaying device's resolution instead.
        QTextLayout layout(text, ti.font(), D->Device.get());
        QTextOption option;
        option.setTextDirection(ti.renderFlags() & QTextItem::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // The line is to hold the whole text, whatever its width, since the painter has already
        // chosen the place and the extent.
        if (line.isValid()) line.setNumColumns(int(text.size()));
        layout.endLayout();
        if (!line.isValid()) return;
        // The point given is on the baseline, while a layout counts from the top of its line. A
        // baseline at 100 with an ascent of 12 puts the origin at 88.
        const QPointF origin = p - QPointF(0, line.ascent());
        // One text can give several runs, for instance when some characters need another font;
        // each is a command of its own at the same origin.
        for (const QGlyphRun& run : layout.glyphRuns())
            Add([origin, run](TReplay& r) { r.P->drawGlyphRun(origin, run); });
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pm, const QRectF& sr) override {
        Add([rect, pm, sr](TReplay& r) { r.P->drawPixmap(rect, pm, sr); });
    }
    void drawImage(const QRectF& rect, const QImage& img, const QRectF& sr, Qt::ImageConversionFlags) override {
        Add([rect, img, sr](TReplay& r) { r.P->drawImage(rect, img, sr); });
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap& pm, const QPointF& p) override {
        Add([rect, pm, p](TReplay& r) { r.P->drawTiledPixmap(rect, pm, p); });
    }
    void drawPath(const QPainterPath& path) override {
        Add([path](TReplay& r) { r.P->drawPath(path); });
    }
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override {
        // The points belong to the caller, so they are copied into a polygon that the command
        // keeps. The other array calls below do the same with vectors.
        QPolygonF poly;
        poly.reserve(n);
        for (int i = 0; i < n; ++i) poly << points[i];
        Add([poly, mode](TReplay& r) { Poly(r.P, poly, mode); });
    }
    void drawPolygon(const QPoint* points, int n, PolygonDrawMode mode) override {
        QPolygon poly;
        poly.reserve(n);
        for (int i = 0; i < n; ++i) poly << points[i];
        Add([poly, mode](TReplay& r) { Poly(r.P, poly, mode); });
    }
    void drawRects(const QRect* rects, int n) override {
        const std::vector<QRect> v(rects, rects + n);
        Add([v](TReplay& r) { r.P->drawRects(v.data(), int(v.size())); });
    }
    void drawRects(const QRectF* rects, int n) override {
        const std::vector<QRectF> v(rects, rects + n);
        Add([v](TReplay& r) { r.P->drawRects(v.data(), int(v.size())); });
    }
    void drawLines(const QLine* lines, int n) override {
        const std::vector<QLine> v(lines, lines + n);
        Add([v](TReplay& r) { r.P->drawLines(v.data(), int(v.size())); });
    }
    void drawLines(const QLineF* lines, int n) override {
        const std::vector<QLineF> v(lines, lines + n);
        Add([v](TReplay& r) { r.P->drawLines(v.data(), int(v.size())); });
    }
    void drawEllipse(const QRectF& rect) override {
        Add([rect](TReplay& r) { r.P->drawEllipse(rect); });
    }
    void drawEllipse(const QRect& rect) override {
        Add([rect](TReplay& r) { r.P->drawEllipse(rect); });
    }
    void drawPoints(const QPointF* points, int n) override {
        const std::vector<QPointF> v(points, points + n);
        Add([v](TReplay& r) { r.P->drawPoints(v.data(), int(v.size())); });
    }
    void drawPoints(const QPoint* points, int n) override {
        const std::vector<QPoint> v(points, points + n);
        Add([v](TReplay& r) { r.P->drawPoints(v.data(), int(v.size())); });
    }

private:
    // Serves whole and fractional points alike. The mode carries the fill rule, which the painter
    // needs to be told again; a polyline stays open and unfilled.
    template <typename Polygon>
    static void Poly(QPainter* p, const Polygon& poly, PolygonDrawMode mode) {
        switch (mode) {
            case PolylineMode: p->drawPolyline(poly); break;
            case OddEvenMode: p->drawPolygon(poly, Qt::OddEvenFill); break;
            case WindingMode: p->drawPolygon(poly, Qt::WindingFill); break;
            case ConvexMode: p->drawConvexPolygon(poly); break;
        }
    }
    void Add(TOp op) { D->Ops.push_back(std::move(op)); }
    TRecordedPage::TData* D;
};

// A device without pixels: it answers questions about size and resolution from the page's data and
// hands the painter the recording engine. Fonts and layouts that ask it therefore work at the
// page's resolution.
class TRecordingDevice : public QPaintDevice {
public:
    explicit TRecordingDevice(TRecordedPage::TData* d) : D(d), Engine(d) {}
    ~TRecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &Engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return D->Width;
            case PdmHeight: return D->Height;
            // 25.4 mm to the inch in whole numbers: 4800 pixels at 600 dpi give 4800 * 254 / 6000
            // = 203 mm, rounded down.
            case PdmWidthMM: return D->Width * 254 / (10 * D->Dpi);
            case PdmHeightMM: return D->Height * 254 / (10 * D->Dpi);
            case PdmNumColors: return INT_MAX;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return D->Dpi;
            case PdmDevicePixelRatio: return 1;
            // Qt asks for this ratio as a fixed-point number, so a ratio of 1 is the scale factor
            // itself.
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            default: return QPaintDevice::metric(m);
        }
    }

private:
    TRecordedPage::TData* D;
    // Mutable because paintEngine() is const in Qt and yet has to return an engine that can be
    // changed.
    mutable TRecordingEngine Engine;
};

}  // namespace

// Sizes below 1 become 1, and a resolution of zero or less becomes 96; metric() divides by the
// resolution and relies on this.
TRecordedPage::TRecordedPage(int AWidth, int AHeight, int APixelsPerInch) : FData(std::make_unique<TData>()) {
    FData->Width = std::max(1, AWidth);
    FData->Height = std::max(1, AHeight);
    FData->Dpi = APixelsPerInch > 0 ? APixelsPerInch : 96;
}

TRecordedPage::~TRecordedPage() { Finish(); }

int TRecordedPage::Width() const { return FData->Width; }
int TRecordedPage::Height() const { return FData->Height; }
int TRecordedPage::PixelsPerInch() const { return FData->Dpi; }

// Made at the first call and then returned again until Finish. The page owns the canvas, so the
// pointer must not be used after Finish. A later call makes a new canvas, whose commands are added
// after those already kept.
TCanvas* TRecordedPage::Canvas() {
    if (!FData->Canvas) {
        FData->Device = std::make_unique<TRecordingDevice>(FData.get());
        FData->Canvas = std::make_unique<TCanvas>();
        FData->Canvas->Attach(FData->Device.get());
        // Sizes in points stay sizes in points at the page's resolution.
        TFont* f = FData->Canvas->Font();
        const int size = f->Size();
        f->SetPixelsPerInch(FData->Dpi);
        f->SetSize(size);
    }
    return FData->Canvas.get();
}

// Ends the recording and keeps the commands. Without an open canvas it does nothing, so it may be
// called repeatedly, and the destructor does call it once more.
void TRecordedPage::Finish() {
    if (!FData->Canvas) return;
    // Detached while the device still exists: a painter must have ended before the device it
    // paints on is destroyed.
    FData->Canvas->Detach();
    FData->Canvas.reset();
    FData->Device.reset();
}

bool TRecordedPage::Recording() const { return FData->Canvas != nullptr; }

// Replays the page under the transform Painter has at the call. The changing state is in the local
// TReplay, so one page can be played repeatedly and at different scales; save and restore give the
// caller its painter back as it was. A null painter is ignored.
void TRecordedPage::Play(QPainter* Painter, bool Hairlines) const {
    if (!Painter) return;
    Painter->save();
    TReplay r{Painter, Painter->worldTransform(), Hairlines, QPen()};
    // A fresh painter's state, as the recording one started with.
    Painter->setPen(QPen());
    Painter->setBrush(Qt::NoBrush);
    Painter->setBackgroundMode(Qt::TransparentMode);
    Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    Painter->setOpacity(1.0);
    for (const TOp& op : FData->Ops) op(r);
    Painter->restore();
}

std::vector<String> TRecordedPage::Texts() const { return FData->Texts; }

// Counts state changes as well as drawing commands.
int TRecordedPage::CommandCount() const { return static_cast<int>(FData->Ops.size()); }
