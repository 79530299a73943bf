// TBitmap: a QImage with a canvas drawing on it.

#include "platform/gfx/CanvasPrivate.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <iterator>

namespace {

// The bitmap's canvas opens its painter on the image when drawing starts.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(QImage* image) : FImage(image) {}
    void Release() { FreeHandle(); }
protected:
    // A null image is left without a painter, because QPainter cannot begin on one.
    void CreateHandle() override {
        if (FImage && !FImage->isNull()) Attach(FImage);
    }
private:
    // Points into the owning bitmap's data and is not owned here. It stays valid because the
    // bitmap assigns new pictures into the same QImage object instead of replacing that object.
    QImage* FImage;
};

// Negative sizes are clamped to 0, and a zero side gives a null image on which fill does nothing.
// The RGB32 format matters to callers: SetMonochrome walks the scan lines as 32-bit QRgb values.
QImage NewImage(int w, int h) {
    QImage img(std::max(0, w), std::max(0, h), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

}  // namespace

struct TBitmap::TData {
    QImage image;
};

TBitmap::TBitmap() : FData(std::make_unique<TData>()) {
    FCanvas = std::make_unique<TBitmapCanvas>(&FData->image);
}

TBitmap::TBitmap(int AWidth, int AHeight) : TBitmap() { SetSize(AWidth, AHeight); }

// The canvas has to let go of the image before the image is destroyed.
TBitmap::~TBitmap() { Flush(); }

// Called before the image is replaced or its pixels are accessed directly, so that no canvas
// painter is still open on it. The cast holds because the constructor always stores a
// TBitmapCanvas.
void TBitmap::Flush() const { static_cast<TBitmapCanvas*>(FCanvas.get())->Release(); }

void TBitmap::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        Flush();
        FData->image = QImage();
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        Flush();
        FData->image = b->ToQImage();
        // The fields are copied directly, not through the setters, so listeners get one Changed
        // and SetPixelFormat cannot convert pixels along the way.
        FTransparent = b->FTransparent;
        FTransparentColor = b->FTransparentColor;
        FTransparentMode = b->FTransparentMode;
        FPixelFormat = b->FPixelFormat;
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

int TBitmap::Width() const { return FData->image.width(); }
int TBitmap::Height() const { return FData->image.height(); }
void TBitmap::SetWidth(int v) { SetSize(v, Height()); }
void TBitmap::SetHeight(int v) { SetSize(Width(), v); }

// Keeps the overlapping part of the old picture at the top left. Growing 10x10 to 20x10 leaves the
// right half white, and shrinking crops. If either side is 0 the result is a null image, so both
// sides then read 0.
void TBitmap::SetSize(int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (AWidth == Width() && AHeight == Height()) return;
    Flush();
    QImage img = NewImage(AWidth, AHeight);
    if (!FData->image.isNull() && AWidth > 0 && AHeight > 0) {
        QPainter p(&img);
        // Source mode copies the old pixels as they are instead of blending them with the white
        // background.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, FData->image);
    }
    FData->image = img;
    Changed();
}

TCanvas* TBitmap::Canvas() { return FCanvas.get(); }

// A fixed colour wins; otherwise the bottom left pixel decides, so in automatic mode the answer
// changes with the picture. An empty bitmap without a fixed colour gives clDefault.
TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (FData->image.isNull()) return clDefault;
    return QColorToColor(QColor::fromRgb(FData->image.pixel(0, FData->image.height() - 1)));
}

void TBitmap::SetTransparentColor(TColor v) {
    FTransparentColor = v;
    FTransparentMode = v == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode v) {
    if (v == FTransparentMode) return;
    FTransparentMode = v;
    // Drops the fixed colour, so a later switch back to tmFixed still uses the corner pixel until
    // a new colour is set.
    if (v == tmAuto) FTransparentColor = clDefault;
    Changed();
}

// Only pf1bit touches the pixels, by way of SetMonochrome. Any other format is just recorded, and
// the image stays 32-bit.
void TBitmap::SetPixelFormat(TPixelFormat v) {
    if (v == FPixelFormat) return;
    if (v == pf1bit) {
        SetMonochrome(true);
        return;
    }
    FPixelFormat = v;
    Changed();
}

void TBitmap::SetMonochrome(bool v) {
    if (v == Monochrome()) return;
    if (v) {
        Flush();
        // Black and white: the original's rule is "white stays white, every
        // other colour becomes black".
        QImage& img = FData->image;
        for (int y = 0; y < img.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = (line[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : 0xFF000000;
        }
        FPixelFormat = pf1bit;
    } else {
        // Only the format changes back; colours lost in the reduction to black and white do not
        // return.
        FPixelFormat = pfDevice;
    }
    Changed();
}

void TBitmap::LoadFromFile(const String& FileName) {
    QImage img;
    // Throws before FromQImage runs, so a failed load leaves the current picture as it was.
    if (!img.load(FileName)) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    FromQImage(img);
}

void TBitmap::SaveToFile(const String& FileName) const {
    const QString ext = QFileInfo(FileName).suffix().toLower();
    // Without a suffix there is nothing to derive the format from, so BMP is named explicitly. A
    // null format lets Qt choose by suffix: "a.png" is written as PNG.
    const char* fmt = ext.isEmpty() ? "BMP" : nullptr;
    if (!ToQImage().save(FileName, fmt)) throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(FileName));
}

// Path supplies the kind by its suffix even when the bytes come from Data; the file itself is then
// not opened.
bool ReadPictureOfKind(QImage& Image, const QString& Path, const QByteArray* Data) {
    // The kinds Qt reads itself, without a plugin (asking which kinds the
    // plugins read loads them all too).
    static const QByteArray BuiltIn[] = {"png", "bmp", "ppm", "pgm", "pbm", "xpm", "xbm"};
    const QByteArray kind = QFileInfo(Path).suffix().toLower().toLatin1();
    if (std::find(std::begin(BuiltIn), std::end(BuiltIn), kind) != std::end(BuiltIn)) {
        // The devices are declared before the reader so that they outlive it.
        QBuffer bytes;
        QFile file(Path);
        QImageReader reader;
        if (Data) {
            bytes.setData(*Data);
            reader.setDevice(&bytes);
        } else {
            reader.setDevice(&file);
        }
        reader.setFormat(kind);
        reader.setAutoDetectImageFormat(false);
        if (reader.read(&Image)) return true;
    }
    // Reached for other suffixes, and also when the content does not match its suffix; here Qt
    // works out the format itself.
    return Data ? Image.loadFromData(*Data) : Image.load(Path);
}

void TBitmap::LoadFromResourceName(std::uintptr_t, const String& Name) {
    // The exact name is tried first, then with ".bmp", then ".png". A resource that exists but
    // cannot be decoded does not stop the search.
    for (const QString& path : {QStringLiteral(":/") + Name, QStringLiteral(":/") + Name + QStringLiteral(".bmp"),
                                QStringLiteral(":/") + Name + QStringLiteral(".png")}) {
        if (!QFile::exists(path)) continue;
        QImage img;
        if (ReadPictureOfKind(img, path)) {
            FromQImage(img);
            return;
        }
    }
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(Name));
}

// A deep copy, so callers such as DrawTo can change the pixels without affecting the bitmap.
QImage TBitmap::ToQImage() const { return FData->image.copy(); }

void TBitmap::FromQImage(const QImage& image) {
    Flush();
    if (image.isNull()) {
        FData->image = QImage();
    } else {
        // Flatten any alpha over white, as a 24-bit picture would hold it.
        QImage img = NewImage(image.width(), image.height());
        // The default mode blends by alpha: black at alpha 128 ends up as a mid grey of about 127.
        QPainter p(&img);
        p.drawImage(0, 0, image);
        // Ended before the assignment, since copying a QImage that is still being painted on
        // forces a deep copy.
        p.end();
        FData->image = img;
    }
    Changed();
}

void TBitmap::CreateMask(TBitmap* Dest, TColor MaskColor) const {
    if (!Dest) return;
    Flush();
    // The alpha byte is masked off on both sides, so only red, green and blue are compared.
    // Matching pixels become white in the mask, the rest black.
    const QRgb key = ColorToQColor(MaskColor).rgb() & 0xFFFFFF;
    QImage m = NewImage(Width(), Height());
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
            m.setPixel(x, y, (FData->image.pixel(x, y) & 0xFFFFFF) == key ? 0xFFFFFFFF : 0xFF000000);
    Dest->FromQImage(m);
    // Set directly because the mask is already pure black and white and needs no conversion.
    Dest->FPixelFormat = pf1bit;
}

void TBitmap::DrawTo(TCanvas* ACanvas, const TRect& R, Byte Opacity) {
    if (!ACanvas || Empty()) return;
    QPainter* p = ACanvas->Painter();
    QImage img = ToQImage();
    if (FTransparent) {
        // RGB32 ignores alpha, so the copy needs ARGB32 before key pixels can be set to 0, which
        // is fully transparent.
        img = img.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = ColorToQColor(TransparentColor()).rgb() & 0xFFFFFF;
        for (int y = 0; y < img.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
        }
    }
    // Save and restore keep the mode and opacity from leaking into the caller's later drawing.
    // Opacity 51 gives 51 / 255 = 0.2, and the picture is stretched to fill R.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (Opacity != 255) p->setOpacity(Opacity / 255.0);
    p->drawImage(ToQRect(R), img);
    p->restore();
}
