#pragma once
// Internal helpers shared by the canvas, the device-context calls and the
// image lists. Not part of the public API.

#include "platform/gfx/Graphics.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSet>
#include <QTransform>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Reads a picture of the kind its name tells (".png", ".bmp", ".cur", ...)
// as that kind alone, Data being its bytes when already read (else the file
// at Path is read): guessing the kind, or letting the reader guess when it
// is given, loads every image plugin the system has to ask them first. A
// name that tells nothing, or a picture its kind does not read, is left to
// the guess.
bool ReadPictureOfKind(QImage& Image, const QString& Path, const QByteArray* Data = nullptr);

struct TSavedCanvasState {
    bool clipping = false;
    QRegion clip;  // device units
    TPoint windowOrg;
    TSize windowExt{1, 1};
    TSize viewportExt{1, 1};
    std::unique_ptr<TFont> font;
    std::unique_ptr<TPen> pen;
    std::unique_ptr<TBrush> brush;
};

// Lines of text shaped in a canvas's font, by their text: a table printed
// or painted shows a few texts again and again (a date, a type, a name),
// and shaping them is most of drawing them. A text is kept shaped once it
// is drawn a second time; what is kept and what was seen are held in two
// generations each, so a text drawn again while its generation lasts
// stays, and a column of ever new numbers passes through without pushing
// the repeated texts out.
struct TShapedLines {
    struct TLine {
        QList<QGlyphRun> Runs;  // from the line's top left, its baseline at Ascent
        int Width = 0;
        qreal Ascent = 0;
    };
    static constexpr qsizetype Generation = 256;
    // Only a canvas that has drawn this many lines keeps any (a table, a
    // print): a button or a label draws its few once or twice.
    static constexpr std::size_t BusyCanvas = 1024;
    // Longer texts are rarely repeated and cost more to keep.
    static constexpr qsizetype LongestText = 80;

    const TLine* Find(const QString& Text) {
        if (const auto it = FRecent.constFind(Text); it != FRecent.cend()) return &*it;
        const auto old = FOlder.find(Text);
        if (old == FOlder.end()) return nullptr;
        TLine line = std::move(*old);
        FOlder.erase(old);
        return &Keep(Text, std::move(line));
    }
    // The reference lasts until the next Keep or Find.
    const TLine& Keep(const QString& Text, TLine Line) {
        if (FRecent.size() >= Generation) FOlder = std::exchange(FRecent, {});
        return *FRecent.insert(Text, std::move(Line));
    }
    // Whether Text was drawn before and not kept; a text seen for the first
    // time is noted.
    bool SeenBefore(const QString& Text) {
        if (FSeenRecent.remove(Text) || FSeenOlder.remove(Text)) return true;
        if (FSeenRecent.size() >= Generation) FSeenOlder = std::exchange(FSeenRecent, {});
        FSeenRecent.insert(Text);
        return false;
    }
    void Clear() {
        FRecent.clear();
        FOlder.clear();
        FSeenRecent.clear();
        FSeenOlder.clear();
    }

private:
    QHash<QString, TLine> FRecent, FOlder;
    QSet<QString> FSeenRecent, FSeenOlder;
};

struct TCanvas::TState {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;  // set when the canvas opened the painter
    QTransform base;                // the device origin
    bool external = false;
    QFont font;
    bool fontValid = false;
    // What the resolved font was made from: a font assigned back and forth
    // between equal values (a column's font, then the saved one) is not
    // resolved again.
    struct TFontKey {
        TFontName name;
        int height = 0, pixelsPerInch = 0;
        std::uint64_t style = 0;
        TFontPitch pitch = fpDefault;
        bool operator==(const TFontKey&) const = default;
    };
    TFontKey fontKey;
    bool fontKeyValid = false;
    // The line metrics of the resolved font, once asked.
    struct TLineMetrics {
        int height, ascent, descent, leading, averageWidth, maxWidth;
    };
    std::optional<TLineMetrics> metrics;
    // Widths of the short texts measured last in this font (a digit, a
    // column's title): laying a grid out measures the same few again and
    // again, and each measuring shapes the text anew.
    struct TWidth {
        QString text;
        int width;
    };
    std::array<TWidth, 8> widths;
    std::size_t widthCount = 0, widthNext = 0;
    // Made once the canvas has drawn many lines, emptied when the font
    // changes.
    std::unique_ptr<TShapedLines> shaped;
    std::size_t linesDrawn = 0;
    std::vector<TSavedCanvasState> saved;
};

class TCanvasPrivate {
public:
    static TCanvas::TState& State(TCanvas* c) { return *c->FState; }
    static bool HasRasterOps(QPainter* p);
    // Composition for a pen mode; false when nothing is to be drawn (pmNop).
    // Colour is replaced for pmBlack/pmWhite.
    static bool ApplyPenMode(QPainter* p, TPenMode mode, QColor& color);
    // Composition for a copy mode (BitBlt raster operation); false when the
    // mode is not a source copy (handled by the caller: fills).
    static QPainter::CompositionMode CopyModeComposition(TCopyMode mode, bool& ok);
    // Width-1 line pixels from a to b without the end pixel, continuing the
    // dash pattern from *phase.
    static void LinePixels(const TPoint& a, const TPoint& b, TPenStyle style, int& phase, QPolygon& out);
    // Draws a line with the canvas pen (end pixel left out for width 1).
    static void DrawLine(TCanvas* c, const TPoint& a, const TPoint& b, int& phase);
    static void DrawPolyline(TCanvas* c, const TPoint* pts, int n, bool closed);
    // Polylines of Counts[k] points each, one after the other in Pts.
    static void DrawPolylines(TCanvas* c, const TPoint* pts, const int* counts, int count, bool closed);
    static QFont Font(TCanvas* c);
    static const TCanvas::TState::TLineMetrics& LineMetrics(TCanvas* c);
    // Device-unit clip access.
    static void SetDeviceClip(TCanvas* c, const QRegion* r, Qt::ClipOperation op);
    static bool DeviceClip(TCanvas* c, QRegion& r);
    static void ApplyTransform(TCanvas* c);
    // Cancels the horizontal mirror of the canvas mapping for [x, x + w]
    // (logical), so that text drawn there is not mirrored.
    static void UnmirrorSpan(QPainter* p, int x, int w);
    // Fills R (logical) with colour through the given composition.
    static void Fill(QPainter* p, const QRect& r, const QColor& color, QPainter::CompositionMode mode);
    // Copies src (an image) into dest with a raster copy mode.
    static void Blit(TCanvas* dest, const QRect& destRect, const QImage& src, const QRect& srcRect, TCopyMode rop);
    // An image to read from a canvas (its own image, or a pixmap's picture).
    static bool SourceImage(TCanvas* c, QImage& out);
    // The text cell and drawing of one line of text at (x, y) = top left.
    static void DrawTextLine(TCanvas* c, int x, int y, const QString& s, bool opaque, const QRect* clip);
};

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
inline TRect FromQRect(const QRect& r) { return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
