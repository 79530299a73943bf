// Image lists.

#include "platform/gfx/ImgList.h"
#include "platform/gfx/CanvasPrivate.h"

#include <algorithm>

#include <QImage>

// Keeps a run of equally sized ARGB32 images whose pixels are either fully clear or fully opaque,
// and paints them through a canvas's QPainter. Bitmaps and pictures come in through Cut, which
// slices a strip into list-sized pieces and settles transparency per pixel. Stored images match
// the current width and height, which is why a new size empties the list. Edits end in Change,
// which tells the list's own OnChange first and then the registered links. Enabled drawing goes
// through ImageList_DrawEx, disabled drawing through DrawEmbossed.
struct TCustomImageList::TItems {
    std::vector<QImage> images;  // ARGB32, Width x Height, alpha 0 = transparent
};

namespace {

// Sizes below 1 are raised to 1 so the result is never a null image. The fill is needed because a
// new QImage holds uninitialised pixels.
QImage Blank(int w, int h) {
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// The pieces of `src` (Width-wide) with the pixels `transparent` says clear.
template <typename F>
std::vector<QImage> Cut(const QImage& src, int w, int h, F transparent) {
    std::vector<QImage> out;
    if (src.isNull() || w <= 0 || h <= 0) return out;
    // Whole pieces only: with w = 16, a 40 wide strip gives 2 images and its last 8 columns are
    // dropped, while a 10 wide one gives 1 image with 6 clear columns at the right.
    const int n = std::max(1, src.width() / w);
    // Pictures of 32 bits a pixel are read by lines (a tool bar's are, at
    // every start); others a pixel at a time, as their colours are told.
    const bool lines = src.format() == QImage::Format_ARGB32 || src.format() == QImage::Format_RGB32;
    for (int i = 0; i < n; ++i) {
        QImage piece = Blank(w, h);
        for (int y = 0; y < h && y < src.height(); ++y) {
            const QRgb* from = lines ? reinterpret_cast<const QRgb*>(src.constScanLine(y)) : nullptr;
            QRgb* to = reinterpret_cast<QRgb*>(piece.scanLine(y));
            for (int x = 0; x < w && i * w + x < src.width(); ++x) {
                const int sx = i * w + x;
                QRgb c = from ? from[sx] : src.pixel(sx, y);
                // The top byte of an RGB32 pixel carries no meaning, so it is set to opaque before
                // the test sees the colour.
                if (src.format() == QImage::Format_RGB32) c |= 0xFF000000u;
                // Alpha ends up as 0 or 255 and nothing between: a half transparent source pixel
                // that passes the test is stored opaque.
                to[x] = transparent(sx, y, c) ? 0u : (c | 0xFF000000u);
            }
        }
        out.push_back(piece);
    }
    return out;
}

// Moves each visible pixel `percent` of the way to `colour`, on a copy so the stored image keeps
// its colours. Red 200 towards 100 at 25 gives 200 + (-100 * 25) / 100 = 175. Clear pixels are
// skipped and alpha is kept, so the shape does not change.
QImage Blend(const QImage& img, TColorRef colour, int percent) {
    QImage out = img.copy();
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            if (qAlpha(c) == 0) continue;
            line[x] = qRgba(qRed(c) + (r - qRed(c)) * percent / 100, qGreen(c) + (g - qGreen(c)) * percent / 100,
                            qBlue(c) + (b - qBlue(c)) * percent / 100, qAlpha(c));
        }
    }
    return out;
}

// The classic disabled look: the dark parts of the image drawn once in the
// highlight colour one pixel down and right, then in the shadow colour.
void DrawEmbossed(QPainter* p, int x, int y, const QImage& img) {
    QImage hi = Blank(img.width(), img.height()), sh = hi;
    const QRgb hic = ColorToQColor(clBtnHighlight).rgb(), shc = ColorToQColor(clBtnShadow).rgb();
    for (int yy = 0; yy < img.height(); ++yy)
        for (int xx = 0; xx < img.width(); ++xx) {
            const QRgb c = img.pixel(xx, yy);
            if (qAlpha(c) == 0) continue;
            if (qGray(c) >= 0xC0) continue;  // light parts vanish
            hi.setPixel(xx, yy, hic);
            sh.setPixel(xx, yy, shc);
        }
    // The highlight must go first: the shadow then covers it where they overlap, leaving a light
    // rim at the lower right.
    p->drawImage(x + 1, y + 1, hi);
    p->drawImage(x, y, sh);
}

}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TItems>()) {}

TCustomImageList::TCustomImageList(TComponent* AOwner, int AWidth, int AHeight) : TCustomImageList(AOwner) {
    FWidth = std::max(1, AWidth);
    FHeight = std::max(1, AHeight);
}

// Links may outlive the list. Clearing their sender keeps their destructors from calling
// UnRegisterChanges on a list that is gone.
TCustomImageList::~TCustomImageList() {
    for (TChangeLink* l : FChangeLinks) l->FSender = nullptr;
}

TChangeLink::~TChangeLink() {
    if (FSender) FSender->UnRegisterChanges(this);
}

// A link already on this list is left alone, so it is never entered twice and hears a change once.
// One on another list is taken off there first, which keeps FSender and the two link vectors in
// step.
void TCustomImageList::RegisterChanges(TChangeLink* Link) {
    if (!Link || Link->FSender == this) return;
    if (Link->FSender) Link->FSender->UnRegisterChanges(Link);
    Link->FSender = this;
    FChangeLinks.push_back(Link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Link) {
    if (!Link) return;
    FChangeLinks.erase(std::remove(FChangeLinks.begin(), FChangeLinks.end(), Link), FChangeLinks.end());
    // Asked of a list the link does not belong to, this leaves the link's real sender in place.
    if (Link->FSender == this) Link->FSender = nullptr;
}

// The listeners and OnChange stay those of this list; they are not taken from Source. Fields are
// set directly, not through the setters, so there is one notification, sent when size and images
// agree again.
void TCustomImageList::Assign(TPersistent* Source) {
    if (auto* l = dynamic_cast<TCustomImageList*>(Source)) {
        FWidth = l->FWidth;
        FHeight = l->FHeight;
        FBkColor = l->FBkColor;
        FBlendColor = l->FBlendColor;
        FDrawingStyle = l->FDrawingStyle;
        FImageType = l->FImageType;
        FMasked = l->FMasked;
        FColorDepth = l->FColorDepth;
        FItems->images = l->FItems->images;
        Change();
        return;
    }
    TComponent::Assign(Source);
}

void TCustomImageList::SetWidth(int v) { SetSize(v, FHeight); }
void TCustomImageList::SetHeight(int v) { SetSize(FWidth, v); }

void TCustomImageList::SetSize(int AWidth, int AHeight) {
    AWidth = std::max(1, AWidth);
    AHeight = std::max(1, AHeight);
    // Setting the same size again must return here, or it would throw the images away. The
    // comparison uses the raised values, so 0 on a list 1 wide counts as no change.
    if (AWidth == FWidth && AHeight == FHeight) return;
    FWidth = AWidth;
    FHeight = AHeight;
    FItems->images.clear();
    Change();
}

int TCustomImageList::Count() const { return static_cast<int>(FItems->images.size()); }

// These setters notify only on a real difference, so a handler that sets the same value again does
// not start an endless round.
void TCustomImageList::SetBkColor(TColor v) { if (v != FBkColor) { FBkColor = v; Change(); } }
void TCustomImageList::SetBlendColor(TColor v) { if (v != FBlendColor) { FBlendColor = v; Change(); } }
void TCustomImageList::SetDrawingStyle(TDrawingStyle v) { if (v != FDrawingStyle) { FDrawingStyle = v; Change(); } }
void TCustomImageList::SetImageType(TImageType v) { if (v != FImageType) { FImageType = v; Change(); } }
void TCustomImageList::SetMasked(bool v) { if (v != FMasked) { FMasked = v; Change(); } }

void TCustomImageList::Change() {
    if (OnChange) OnChange(this);
    // A listener may stop listening (or another start) while it is told.
    const std::vector<TChangeLink*> links = FChangeLinks;
    // The walk is over the copy, but membership is looked up in the live vector before the pointer
    // is used: a link destroyed by an earlier handler has unregistered itself and is skipped. A
    // link added during the walk is not told of this change.
    for (TChangeLink* l : links)
        if (std::find(FChangeLinks.begin(), FChangeLinks.end(), l) != FChangeLinks.end() && l->OnChange)
            l->OnChange(this);
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (!Image || Image->Empty()) return -1;
    const QImage src = Image->ToQImage();
    const QImage mask = Mask && !Mask->Empty() ? Mask->ToQImage() : QImage();
    const bool masked = FMasked && !mask.isNull();
    auto pieces = Cut(src, FWidth, FHeight, [&](int x, int y, QRgb) {
        // Only pure white counts as clear, alpha ignored. Pixels outside a mask smaller than the
        // image are opaque, so a 16 wide mask on a 32 wide strip masks just the first 16 columns.
        return masked && x < mask.width() && y < mask.height() && (mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    });
    const int first = Count();
    for (auto& p : pieces) FItems->images.push_back(p);
    // One notification covers the whole strip, however many images it gave.
    Change();
    return first;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (!Image || Image->Empty()) return -1;
    const QImage src = Image->ToQImage();
    const bool none = MaskColor == clNone || !FMasked;
    // clDefault takes the key colour from the bottom left pixel of the whole strip, and that one
    // key serves all pieces. The alpha byte is cut off here and in the test below, so only red,
    // green and blue are compared.
    const QRgb key = (MaskColor == clDefault ? src.pixel(0, src.height() - 1) : ColorToQColor(MaskColor).rgb()) & 0xFFFFFF;
    auto pieces = Cut(src, FWidth, FHeight, [&](int, int, QRgb c) { return !none && (c & 0xFFFFFF) == key; });
    const int first = Count();
    for (auto& p : pieces) FItems->images.push_back(p);
    Change();
    return first;
}

int TCustomImageList::AddImage(const QImage& Image) {
    if (Image.isNull()) return -1;
    // The conversion makes sure there is an alpha byte for the test to read, whatever format came
    // in.
    const QImage src = Image.convertToFormat(QImage::Format_ARGB32);
    auto pieces = Cut(src, FWidth, FHeight, [](int, int, QRgb c) { return qAlpha(c) == 0; });
    const int first = Count();
    for (auto& p : pieces) FItems->images.push_back(p);
    Change();
    return first;
}

int TCustomImageList::AddResource(const String& Name) {
    QImage img;
    if (Name.isEmpty() || !ReadPictureOfKind(img, QStringLiteral(":/") + Name)) return -1;
    return AddImage(img);
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    if (Index < 0 || Index >= Count()) throw EInvalidOperation(QStringLiteral("Invalid ImageList Index"));
    // A temporary list of the same size and masking applies the same cutting rules as Add. Only
    // its first piece is used, so a wider strip replaces one image. The temporary has no
    // listeners, and a missing or empty bitmap leaves the old image without notification.
    TCustomImageList tmp(nullptr, FWidth, FHeight);
    tmp.FMasked = FMasked;
    if (tmp.Add(Image, Mask) < 0) return;
    FItems->images[Index] = tmp.FItems->images[0];
    Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
    if (Index < 0 || Index >= Count()) throw EInvalidOperation(QStringLiteral("Invalid ImageList Index"));
    TCustomImageList tmp(nullptr, FWidth, FHeight);
    tmp.FMasked = FMasked;
    if (tmp.AddMasked(NewImage, MaskColor) < 0) return;
    FItems->images[Index] = tmp.FItems->images[0];
    Change();
}

void TCustomImageList::Delete(int Index) {
    // Must come before the range check, which would throw for -1.
    if (Index == -1) {
        Clear();
        return;
    }
    if (Index < 0 || Index >= Count()) throw EInvalidOperation(QStringLiteral("Invalid ImageList Index"));
    FItems->images.erase(FItems->images.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    FItems->images.clear();
    Change();
}

// NewIndex is the place the image has afterwards, counted with it already taken out: for A B C D,
// moving 0 to 2 leaves B C D and then gives B C A D. The last index therefore appends.
void TCustomImageList::Move(int CurIndex, int NewIndex) {
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count())
        throw EInvalidOperation(QStringLiteral("Invalid ImageList Index"));
    QImage img = FItems->images[CurIndex];
    FItems->images.erase(FItems->images.begin() + CurIndex);
    FItems->images.insert(FItems->images.begin() + NewIndex, img);
    Change();
}

QImage TCustomImageList::GetImage(int Index) const {
    if (Index < 0 || Index >= Count()) return QImage();
    return FItems->images[Index].copy();
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) const {
    if (!Image || Index < 0 || Index >= Count()) return false;
    QImage out(FWidth, FHeight, QImage::Format_RGB32);
    out.fill(ColorToQColor(FBkColor == clNone ? clBtnFace : FBkColor));
    QPainter p(&out);
    p.drawImage(0, 0, FItems->images[Index]);
    // Painting has to be finished before the picture is handed on.
    p.end();
    Image->FromQImage(out);
    return true;
}

bool TCustomImageList::GetMask(int Index, TBitmap* Mask) const {
    if (!Mask || Index < 0 || Index >= Count()) return false;
    const QImage& img = FItems->images[Index];
    QImage out(FWidth, FHeight, QImage::Format_RGB32);
    // Same convention as the mask Add takes, so GetBitmap and GetMask together give a pair that
    // can be added again.
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) out.setPixel(x, y, qAlpha(img.pixel(x, y)) == 0 ? 0xFFFFFFFF : 0xFF000000);
    Mask->FromQImage(out);
    return true;
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
    if (!Canvas || Index < 0 || Index >= Count()) return;
    // The disabled look depends on the image alone: drawing style, image type, background and
    // blend colour play no part.
    if (!Enabled) {
        QPainter* p = Canvas->Painter();
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawEmbossed(p, X, Y, FItems->images[Index]);
        p->restore();
        return;
    }
    unsigned style = ILD_NORMAL;
    switch (ADrawingStyle) {
    case dsFocus: style = ILD_FOCUS; break;
    case dsSelected: style = ILD_SELECTED; break;
    case dsTransparent: style = ILD_TRANSPARENT; break;
    case dsNormal: break;
    }
    if (AImageType == itMask) style |= ILD_MASK;
    const TColorRef bk = FBkColor == clNone ? CLR_NONE : ColorToRGB(FBkColor);
    // With clNone no blend takes place, so dsFocus and dsSelected look like dsNormal until a blend
    // colour is set. clDefault is passed on as CLR_DEFAULT and becomes clHighlight when drawn.
    const TColorRef fg = FBlendColor == clNone ? CLR_NONE : FBlendColor == clDefault ? CLR_DEFAULT : ColorToRGB(FBlendColor);
    ImageList_DrawEx(this, Index, Canvas, X, Y, 0, 0, bk, fg, style);
}

bool ImageList_DrawEx(TCustomImageList* List, int I, HDC DC, int X, int Y, int DX, int DY, TColorRef Bk, TColorRef Fg,
                      unsigned Style) {
    if (!List || !DC || I < 0 || I >= List->Count()) return false;
    QImage img = List->FItems->images[I];
    // DX and DY can only crop: 40 on a 16 wide image gives 16, while 0 or less means the full
    // width.
    const int w = DX > 0 ? std::min(DX, img.width()) : img.width();
    const int h = DY > 0 ? std::min(DY, img.height()) : img.height();
    QPainter* p = DC->Painter();
    p->save();
    // Clear pixels must let the canvas show through whatever mode the painter was in; save and
    // restore give the caller its own mode back.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The mask has no clear pixels, so it covers the whole rectangle, and background and blending
    // are passed over.
    if (Style & ILD_MASK) {
        QImage m(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) m.setPixel(x, y, qAlpha(img.pixel(x, y)) == 0 ? 0xFFFFFFFF : 0xFF000000);
        p->drawImage(X, Y, m);
        p->restore();
        return true;
    }
    TColorRef back = Bk;
    if (back == CLR_DEFAULT) back = List->BkColor() == clNone ? CLR_NONE : ColorToRGB(List->BkColor());
    // Placed after the default is resolved, so ILD_TRANSPARENT overrides both a given colour and
    // the list's own.
    if (Style & ILD_TRANSPARENT) back = CLR_NONE;
    if (back != CLR_NONE) p->fillRect(QRect(X, Y, w, h), QColor(GetRValue(back), GetGValue(back), GetBValue(back)));
    if ((Style & (ILD_SELECTED | ILD_FOCUS)) && Fg != CLR_NONE) {
        const TColorRef colour = Fg == CLR_DEFAULT ? ColorToRGB(clHighlight) : Fg;
        // If both flags are set, ILD_SELECTED wins with 50.
        img = Blend(img, colour, (Style & ILD_SELECTED) ? 50 : 25);
    }
    p->drawImage(QPoint(X, Y), img, QRect(0, 0, w, h));
    p->restore();
    return true;
}
