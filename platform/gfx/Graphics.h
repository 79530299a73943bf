#pragma once
// Fonts, pens, brushes, the canvas and bitmaps.
//
// TCanvas draws through a QPainter with the counting rules the system's code
// was written for:
//  - rectangles are right/bottom exclusive: FillRect(TRect(0,0,10,10)) covers
//    exactly 10x10 pixels, Rectangle draws its outline inside the rectangle;
//  - LineTo/Polyline leave out the last end pixel (so a following LineTo from
//    there does not draw that pixel twice, which matters for XOR drawing);
//  - TextOut's y is the top of the text cell, not the baseline;
//  - no antialiasing of lines and shapes; pens of width 1 are cosmetic;
//  - pen modes other than pmCopy (pmXor, pmNot, ...) are raster operations;
//    they work on image-backed canvases (TBitmap, a canvas attached to a
//    QImage, a widget painted into a QImage buffer). On a device without
//    raster operations (a printer, a PDF) they draw as pmCopy, except pmNop
//    which draws nothing. Windows that need XOR marks outside their paint
//    keep the mark as state and draw it at the end of their Paint.
// Text is drawn antialiased (glyphs only) with hinting off, so its metrics
// are the font's design metrics and the same on every machine.

#include "platform/core/Classes.h"
#include "platform/gfx/Colors.h"

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QFont;
class QImage;
class QPixmap;
class TCanvas;
class TBitmap;
class TGraphic;

using HDC = TCanvas*;  // device-context calls (Gdi.h) take the canvas itself

// ---------------------------------------------------------------- graphics objects

// Base of fonts, pens and brushes: OnChange fires after every change.
class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;
protected:
    virtual void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
enum : int {
    ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255,
    RUSSIAN_CHARSET = 204, EASTEUROPE_CHARSET = 238
};
using TFontName = String;

// A font description. Height < 0 is the character (em) height in pixels,
// Height > 0 the cell height (em plus internal leading); Size is in points
// at PixelsPerInch (96): Height = -MulDiv(Size, 96, 72), so 8 pt is -11.
// Windows font names are mapped to metric-compatible Liberation fonts
// (MapFontName); the Name property keeps the name as given.
class TFont : public TGraphicsObject {
public:
    TFont();  // "MS Sans Serif", Height -11 (8 pt), clWindowText, DEFAULT_CHARSET
    ~TFont() override;

    void Assign(TPersistent* Source) override;

    const TFontName& Name() const { return FName; }
    void SetName(const TFontName& v);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    int Size() const;
    void SetSize(int v);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(const TFontStyles& v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset v);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch v);
    // Escapement in tenths of a degree, counter-clockwise (900 = bottom to top).
    int Orientation() const { return FOrientation; }
    void SetOrientation(int v);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { FPixelsPerInch = v > 0 ? v : 96; }

    // The same description as another font (what comparing two font handles
    // means for the system's code).
    bool IsEqual(const TFont& other) const;
    // A handle value: equal descriptions give equal handles.
    std::intptr_t Handle() const;

    // The Qt font: mapped family, pixel size, style, no hinting. Orientation
    // is not part of it (the canvas rotates).
    QFont ToQFont() const;

    // "MS Sans Serif", "Arial", "Tahoma", "Microsoft Sans Serif", "Segoe UI",
    // "Verdana" → "Liberation Sans"; "Times New Roman" → "Liberation Serif";
    // "Courier New", "Courier", "Lucida Console" → "Liberation Mono";
    // other names unchanged (with Liberation Sans as the fall-back family).
    static String MapFontName(const String& name);

private:
    TFontName FName;
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    int FOrientation = 0;
    int FPixelsPerInch = 96;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

// How a line wider than one pixel ends and how two of its pieces meet. A
// pen made the ordinary way rounds both; a geometric pen may end square
// (half its width past the end point) or flat (at the end point) and meet
// mitred (a sharp corner) or bevelled (the corner cut off).
enum TPenEndCap { pecRound, pecSquare, pecFlat };
enum TPenJoin { pjRound, pjBevel, pjMiter };

// Width 1 pens are cosmetic. Dash patterns of width-1 pens (on/off pixels):
// psDash 18/6, psDot 3/3, psDashDot 9/6/3/6, psDashDotDot 9/3/3/3/3/3,
// psAlternate 1/1; the pattern runs on across the segments of one Polyline.
class TPen : public TGraphicsObject {
public:
    TPen() = default;
    void Assign(TPersistent* Source) override;
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode v);
    // Ends and joins of wide lines (round unless the pen is made geometric).
    TPenEndCap EndCap() const { return FEndCap; }
    void SetEndCap(TPenEndCap v);
    TPenJoin Join() const { return FJoin; }
    void SetJoin(TPenJoin v);
private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    TPenEndCap FEndCap = pecRound;
    TPenJoin FJoin = pjRound;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    ~TBrush() override;
    void Assign(TPersistent* Source) override;
    TColor Color() const { return FColor; }
    void SetColor(TColor v);  // a bsClear brush becomes bsSolid, as the original does
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle v);
    // A pattern bitmap (8x8) instead of the colour; not owned. nullptr: none.
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* v);
private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
};

// ---------------------------------------------------------------- canvas


// Copy modes (raster operation codes) for CopyRect, BitBlt and StretchBlt.
using TCopyMode = std::uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
                    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
                    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
                    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062;
constexpr TCopyMode SRCCOPY = cmSrcCopy, SRCPAINT = cmSrcPaint, SRCAND = cmSrcAnd, SRCINVERT = cmSrcInvert,
                    NOTSRCCOPY = cmNotSrcCopy, DSTINVERT = cmDstInvert, BLACKNESS = cmBlackness,
                    WHITENESS = cmWhiteness, PATCOPY = cmPatCopy, PATINVERT = cmPatInvert;

class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    // --- the device
    // Draw through a painter someone else opened (a widget's paintEvent).
    // The painter's transform at this point is the device origin; the canvas
    // saves the painter state here and restores it in EndPaint.
    void BeginPaint(QPainter* painter);
    void EndPaint();
    // Draw on a device the canvas opens a painter on itself (a QImage, a
    // QPixmap); Detach closes it. The device must outlive the attachment.
    void Attach(QPaintDevice* device);
    void Detach();
    bool HandleAllocated() const;
    HDC Handle() { return this; }
    // The painter, opening one through CreateHandle when none is there;
    // EInvalidOperation "Canvas does not allow drawing" when that fails.
    QPainter* Painter();
    // The image behind the canvas when it draws on one (pixels can be read,
    // raster operations work), else nullptr.
    QImage* Image() const;

    // --- drawing tools (owned; the setters copy)
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* v) { FFont->Assign(v); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* v) { FPen->Assign(v); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* v) { FBrush->Assign(v); }
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(const TPoint& p) { FPenPos = p; }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode v) { FCopyMode = v; }

    // --- drawing
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);  // end pixel left out; PenPos := (X, Y)
    void Polyline(const TPoint* Points, int Count);
    void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), static_cast<int>(Points.size())); }
    void Polygon(const TPoint* Points, int Count);
    void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), static_cast<int>(Points.size())); }
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void FillRect(const TRect& R);   // the brush, no outline
    void FrameRect(const TRect& R);  // a 1-pixel frame in the brush colour
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    // Inverts every other pixel of the rectangle's outline (checkerboard
    // aligned to the device); doing it twice restores the picture. On a device
    // without raster operations a dotted black frame is drawn instead.
    void DrawFocusRect(const TRect& R);

    // --- text. y is the top of the text cell. With Brush.Style <> bsClear the
    // cell behind the text is filled with the brush colour first.
    void TextOut(int X, int Y, const String& Text);  // PenPos := (X + width, Y)
    // Clipped to R; with a solid brush the whole of R is filled first.
    void TextRect(const TRect& R, int X, int Y, const String& Text);
    int TextWidth(const String& Text);
    int TextHeight(const String& Text);
    TSize TextExtent(const String& Text);

    // --- pictures
    void Draw(int X, int Y, TGraphic* Graphic);
    void Draw(int X, int Y, TGraphic* Graphic, Byte Opacity);  // constant alpha 0..255
    void StretchDraw(const TRect& R, TGraphic* Graphic);
    // Copies Source's Src rectangle (stretched) to Dest with CopyMode.
    void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& Src);

    // --- pixels and clipping
    // A read answers CLR_INVALID (-1) where nothing can be read (no image
    // behind the canvas, or outside it); a write there is ignored.
    TColor Pixels(int X, int Y);
    void SetPixels(int X, int Y, TColor Color);
    // The bounding box of the clip region in logical coordinates; the whole
    // device when nothing clips.
    TRect ClipRect();
    // Window origin (logical point shown at the device origin).
    TPoint WindowOrg() const { return FWindowOrg; }
    void SetWindowOrg(const TPoint& p);
    // The scaling from logical to device units (the anisotropic mapping of
    // the device-context calls): device = (logical - WindowOrg) x
    // ViewportExt / WindowExt, per axis. Both are (1, 1) in the plain
    // mapping. A window extent of (-Width, Height) with the origin at
    // (Width, 0) and a viewport extent of (Width, Height) mirrors the
    // picture horizontally for right-to-left painting: lines, fills and
    // pictures land mirrored, while text stays readable (each line is put
    // at its mirrored place and drawn left to right there).
    TSize WindowExt() const { return FWindowExt; }
    TSize ViewportExt() const { return FViewportExt; }
    void SetMapping(const TSize& WindowExt, const TSize& ViewportExt);
    // Is the horizontal axis mirrored?
    bool Mirrored() const { return (FWindowExt.cx < 0) != (FViewportExt.cx < 0); }

    // --- change notification and locking (single thread: Lock is a counter)
    void Lock() { ++FLockCount; }
    void Unlock() { if (FLockCount > 0) --FLockCount; }
    bool TryLock() { ++FLockCount; return true; }
    int LockCount() const { return FLockCount; }
    void Refresh();  // forget the painter's tool state; re-apply on next draw
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // Mapping from logical (canvas) to device coordinates.
    TPoint LogicalToDevice(const TPoint& p) const {
        return TPoint(FWindowExt.cx ? (p.X - FWindowOrg.X) * FViewportExt.cx / FWindowExt.cx : 0,
                      FWindowExt.cy ? (p.Y - FWindowOrg.Y) * FViewportExt.cy / FWindowExt.cy : 0);
    }

protected:
    virtual void CreateHandle() {}  // derived canvases open a device on demand
    virtual void Changing();
    virtual void Changed();
    // Drops the painter (closing it when the canvas opened it itself).
    void FreeHandle();

private:
    friend class TCanvasPrivate;
    struct TState;
    void RequireDrawing();
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TState> FState;
    TPoint FPenPos;
    TPoint FWindowOrg;
    TSize FWindowExt{1, 1};
    TSize FViewportExt{1, 1};
    TCopyMode FCopyMode = cmSrcCopy;
    int FLockCount = 0;
};

// ---------------------------------------------------------------- graphics

class TGraphic : public TPersistent {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int v) = 0;
    virtual void SetHeight(int v) = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool v);
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    virtual void LoadFromFile(const String& FileName) = 0;   // EInvalidGraphic on failure
    virtual void SaveToFile(const String& FileName) const = 0;
    TNotifyEvent OnChange;

    // Paints the graphic into R of ACanvas (stretched when sizes differ),
    // honouring Transparent. Used by TCanvas::Draw/StretchDraw.
    virtual void DrawTo(TCanvas* ACanvas, const TRect& R, Byte Opacity = 255) = 0;

protected:
    virtual void Changed();
    bool FTransparent = false;
    bool FModified = false;
};

COMPARISON_DECLARE_EXCEPTION(EInvalidGraphic, Exception)

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// A bitmap held as a QImage (32 bits per pixel, opaque). Its Canvas draws on
// that image, so pixel reads and XOR drawing work on it. New pixels of a
// grown bitmap are white.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight);
    ~TBitmap() override;

    void Assign(TPersistent* Source) override;  // a TBitmap (deep copy) or nullptr (empty)

    int Width() const override;
    int Height() const override;
    void SetWidth(int v) override;
    void SetHeight(int v) override;
    void SetSize(int AWidth, int AHeight);
    TCanvas* Canvas();

    // tmAuto: the bottom-left pixel is the transparent colour.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor v);  // switches to tmFixed
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode v);
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat v);  // recorded; pf1bit also makes it Monochrome
    bool Monochrome() const { return FPixelFormat == pf1bit; }
    void SetMonochrome(bool v);           // turns the picture into black and white

    void LoadFromFile(const String& FileName) override;        // BMP, PNG, ... (Qt's readers)
    void SaveToFile(const String& FileName) const override;    // format from the extension (BMP by default)
    // The picture in the rest of Stream (any format Qt's readers know);
    // EInvalidGraphic when the bytes hold none. (PictureStream.cpp)
    void LoadFromStream(TStream* Stream);
    // From Qt's resources: ":/<Name>", then ":/<Name>.bmp", ":/<Name>.png"
    // (names compared as given). EResNotFound "Resource %s not found".
    void LoadFromResourceName(std::uintptr_t Instance, const String& Name);
    void LoadFromResourceName(const String& Name) { LoadFromResourceName(0, Name); }
    void Dormant() {}
    void FreeImage() {}

    // The picture (a copy of the pixels, the canvas flushed first).
    QImage ToQImage() const;
    void FromQImage(const QImage& image);
    // The transparency mask: pixels of the transparent colour become white
    // (transparent), the others black, as a 1-bit-like TBitmap.
    void CreateMask(TBitmap* Dest, TColor MaskColor) const;

    void DrawTo(TCanvas* ACanvas, const TRect& R, Byte Opacity = 255) override;

private:
    struct TData;
    void Flush() const;  // ends pending canvas drawing
    std::unique_ptr<TData> FData;
    std::unique_ptr<TCanvas> FCanvas;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    TPixelFormat FPixelFormat = pfDevice;
};

COMPARISON_DECLARE_EXCEPTION(EResNotFound, Exception)

// A holder of one graphic (only bitmaps are needed by the system).
class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    void Assign(TPersistent* Source) override;  // TPicture, TBitmap or nullptr
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(TGraphic* v);  // copies v
    TBitmap* Bitmap();             // creates an empty bitmap when the picture holds none
    int Width() const;
    int Height() const;
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName) const;
    // A bitmap read from the rest of Stream; EInvalidGraphic when the
    // bytes hold no picture (the picture is then left as it was).
    void LoadFromStream(TStream* Stream);
    TNotifyEvent OnChange;
private:
    void Changed();
    std::unique_ptr<TGraphic> FGraphic;
};
