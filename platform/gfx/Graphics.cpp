// Fonts, pens, brushes and the graphic holders.

#include "platform/gfx/Graphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <cmath>

// ---------------------------------------------------------------- TGraphicsObject

void TGraphicsObject::Changed() {
    // The setters below store the new value before they call this, so a handler reads the new
    // state.
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TFont

TFont::TFont() : FName(QStringLiteral("MS Sans Serif")) {}
TFont::~TFont() = default;

// Copies the fields directly and notifies once, even if nothing differs, where the setters would
// notify for each change. OnChange itself is not copied. A source that is not a TFont goes to the
// base class.
void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        FName = f->FName;
        FHeight = f->FHeight;
        FStyle = f->FStyle;
        FColor = f->FColor;
        FCharset = f->FCharset;
        FPitch = f->FPitch;
        FOrientation = f->FOrientation;
        FPixelsPerInch = f->FPixelsPerInch;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TFont::SetName(const TFontName& v) {
    // An empty name is ignored. The comparison respects case, so a change of case alone is stored
    // and notified although IsEqual calls the two fonts equal.
    if (v.isEmpty() || v == FName) return;
    FName = v;
    Changed();
}

void TFont::SetHeight(int v) {
    if (v == FHeight) return;
    FHeight = v;
    Changed();
}

// Height -11 at 96 pixels per inch is 8.25 points, so 8. A positive cell height comes out as a
// negative size.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Uses the resolution set at this moment; FHeight stays as it is if PixelsPerInch changes later,
// so the resolution must be set first.
void TFont::SetSize(int v) { SetHeight(-MulDiv(v, FPixelsPerInch, 72)); }

void TFont::SetStyle(const TFontStyles& v) {
    if (v == FStyle) return;
    FStyle = v;
    Changed();
}

void TFont::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    Changed();
}

void TFont::SetCharset(TFontCharset v) {
    if (v == FCharset) return;
    FCharset = v;
    Changed();
}

void TFont::SetPitch(TFontPitch v) {
    if (v == FPitch) return;
    FPitch = v;
    Changed();
}

void TFont::SetOrientation(int v) {
    if (v == FOrientation) return;
    FOrientation = v;
    Changed();
}

bool TFont::IsEqual(const TFont& o) const {
    // Covers the same fields as the key in Handle, and likewise ignores the case of the name and
    // the colour. A new field that matters to the font belongs in both.
    return FName.compare(o.FName, Qt::CaseInsensitive) == 0 && FHeight == o.FHeight && FStyle == o.FStyle &&
           FCharset == o.FCharset && FPitch == o.FPitch && FOrientation == o.FOrientation &&
           FPixelsPerInch == o.FPixelsPerInch;
}

std::intptr_t TFont::Handle() const {
    // Interned descriptions: equal fonts share one number (colour is not part
    // of a font handle).
    static QHash<QString, std::intptr_t> table;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(FName.toLower())
                            .arg(FHeight)
                            .arg(static_cast<qulonglong>(FStyle.ToBits64()))
                            .arg(FCharset)
                            .arg(static_cast<int>(FPitch))
                            .arg(FOrientation)
                            .arg(FPixelsPerInch);
    auto it = table.find(key);
    // Numbers start at 1, so 0 is never given out. Entries are never removed, so a description
    // keeps its number while the program runs.
    if (it == table.end()) it = table.insert(key, table.size() + 1);
    return it.value();
}

String TFont::MapFontName(const String& name) {
    static const struct { const char* from; const char* to; } kMap[] = {
        {"MS Sans Serif", "Liberation Sans"},   {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},           {"Tahoma", "Liberation Sans"},
        {"Segoe UI", "Liberation Sans"},        {"Verdana", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},    {"MS Shell Dlg 2", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},       {"Times New Roman", "Liberation Serif"},
        {"MS Serif", "Liberation Serif"},       {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},     {"Courier", "Liberation Mono"},
        {"Lucida Console", "Liberation Mono"},  {"Consolas", "Liberation Mono"},
    };
    const String trimmed = name.trimmed();
    // The whole name must match, without regard to case or outer spaces: " arial " gives
    // "Liberation Sans", while "Arial Narrow" is passed through.
    for (const auto& m : kMap)
        if (trimmed.compare(QLatin1String(m.from), Qt::CaseInsensitive) == 0) return QString::fromLatin1(m.to);
    return trimmed;
}

namespace {

// Pixel (em) size for a positive Height, which counts the whole cell
// (ascent + descent).
int EmForCellHeight(const QFont& base, int cell) {
    QFont f(base);
    // Measuring at a large size keeps rounding errors small. If ascent plus descent is 230 at 200
    // pixels, a cell of 16 gives 16 * 200 / 230 = 13.9, so 14.
    f.setPixelSize(200);
    QFontMetricsF fm(f);
    const double cellAt200 = fm.ascent() + fm.descent();
    // Without usable metrics the cell height itself serves as the em size.
    if (cellAt200 <= 0) return cell;
    return std::max(1, static_cast<int>(std::lround(cell * 200.0 / cellAt200)));
}

}  // namespace

QFont TFont::ToQFont() const {
    const String family = MapFontName(FName);
    QFont f;
    f.setFamilies({family, QStringLiteral("Liberation Sans")});
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning a letter's advance does not depend on its neighbour.
    f.setKerning(false);
    f.setBold(FStyle.Contains(fsBold));
    f.setItalic(FStyle.Contains(fsItalic));
    f.setUnderline(FStyle.Contains(fsUnderline));
    f.setStrikeOut(FStyle.Contains(fsStrikeOut));
    if (FPitch == fpFixed) f.setFixedPitch(true);
    if (FHeight < 0) {
        f.setPixelSize(-FHeight);
    } else if (FHeight > 0) {
        // The family, bold and italic must be set before this, because the ratio of cell to em is
        // measured on f.
        f.setPixelSize(EmForCellHeight(f, FHeight));
    } else {
        // At 96 pixels per inch this is 10.67, rounded to 11 pixels.
        f.setPixelSize(MulDiv(8, FPixelsPerInch, 72));  // 0: the default size
    }
    return f;
}

// ---------------------------------------------------------------- TPen

void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        FEndCap = p->FEndCap;
        FJoin = p->FJoin;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    Changed();
}

void TPen::SetWidth(int v) {
    // Clamped before the comparison, so a negative width on a pen of width 0 is no change and does
    // not notify.
    if (v < 0) v = 0;
    if (v == FWidth) return;
    FWidth = v;
    Changed();
}

void TPen::SetStyle(TPenStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    Changed();
}

void TPen::SetMode(TPenMode v) {
    if (v == FMode) return;
    FMode = v;
    Changed();
}

void TPen::SetEndCap(TPenEndCap v) {
    if (v == FEndCap) return;
    FEndCap = v;
    Changed();
}

void TPen::SetJoin(TPenJoin v) {
    if (v == FJoin) return;
    FJoin = v;
    Changed();
}

// ---------------------------------------------------------------- TBrush

TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        FColor = b->FColor;
        FStyle = b->FStyle;
        // Only the pointer is copied: both brushes then refer to one bitmap, which must outlive
        // its use by either.
        FBitmap = b->FBitmap;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor v) {
    // The same colour on a clear brush must still go through, because it makes the brush solid:
    // SetColor(clWhite) on a clear white brush changes the style and notifies.
    if (v == FColor && FStyle != bsClear) return;
    FColor = v;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    Changed();
}

void TBrush::SetBitmap(TBitmap* v) {
    // Compares pointers, so setting the same bitmap again after drawing on it does not notify.
    if (v == FBitmap) return;
    FBitmap = v;
    Changed();
}

// ---------------------------------------------------------------- TGraphic

void TGraphic::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    Changed();
}

void TGraphic::Changed() {
    // Set before the handler runs, so the handler already sees the graphic as modified. It stays
    // set until SetModified(false).
    FModified = true;
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        FGraphic.reset();
        Changed();
    } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
        // SetGraphic copies, so the two pictures do not share a graphic. An empty source passes
        // nullptr and empties this picture too.
        SetGraphic(p->Graphic());
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(Source);
    }
}

void TPicture::SetGraphic(TGraphic* v) {
    if (v == nullptr) {
        FGraphic.reset();
    } else {
        // The copy is finished before the old graphic is released, since v may be the graphic held
        // here. It is a TBitmap whatever type v has.
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(v);
        FGraphic = std::move(copy);
        // Connected after the copying, so that Assign does not notify through it; the call at the
        // end sends the one notification. Later edits of the graphic are passed on as changes of
        // the picture.
        FGraphic->OnChange = [this](TObject*) { Changed(); };
    }
    Changed();
}

TBitmap* TPicture::Bitmap() {
    auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
    if (!b) {
        // Replaces an empty holder without notifying; only later changes to the bitmap do. The
        // returned pointer is valid until the picture gets another graphic.
        FGraphic = std::make_unique<TBitmap>();
        FGraphic->OnChange = [this](TObject*) { Changed(); };
        b = static_cast<TBitmap*>(FGraphic.get());
    }
    return b;
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const String& FileName) {
    auto b = std::make_unique<TBitmap>();
    // Loads into a separate bitmap first, so an exception here leaves the present graphic in place
    // and sends no notification.
    b->LoadFromFile(FileName);
    FGraphic = std::move(b);
    FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SaveToFile(const String& FileName) const {
    // An empty picture writes no file and reports no error.
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}
