// The image control.

#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"

// Shows one graphic inside the control's client area. A change to the held picture calls back into
// PictureChanged, which passes on the transparency, may resize the control, settles whether it
// counts as opaque and asks for a repaint. Paint then works out the target rectangle afresh from
// the current sizes, so no layout has to be kept in step.
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable};
    FWidth = 105;
    FHeight = 105;
    FParentColor = true;
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

// The handler captures this, so it is taken off before the picture goes.
TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::SetPicture(TPicture* v) { FPicture->Assign(v); }

void TImage::SetTransparent(bool v) {
    FTransparent = v;
    if (v) FControlStyle.Exclude(csOpaque);
    PictureChanged();
}

void TImage::SetAutoSize(bool v) {
    FAutoSize = v;
    PictureChanged();
}

void TImage::PictureChanged() {
    if (TGraphic* g = FPicture->Graphic()) {
        g->SetTransparent(FTransparent);
        // The resize comes first, so the opacity test below compares against the new size.
        if (FAutoSize && !g->Empty()) SetBounds(FLeft, FTop, g->Width(), g->Height());
        // A picture that covers the control without holes makes it opaque.
        if (!FTransparent && (FStretch || (g->Width() >= FWidth && g->Height() >= FHeight)))
            FControlStyle.Include(csOpaque);
        else
            FControlStyle.Exclude(csOpaque);
    }
    Invalidate();
}

TRect TImage::DestRect() const {
    const int cw = ClientWidth(), ch = ClientHeight();
    int w = FPicture->Width(), h = FPicture->Height();
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        // A 200 x 100 picture in a 105 x 105 client area: 0.525 is less than 1.05, so the width
        // becomes 105 and the height 100 * 105 / 200 = 52.
        if (FProportional && w > 0 && h > 0) {
            // The largest size of the picture's shape that fits.
            if (double(cw) / w < double(ch) / h) {
                h = int(std::int64_t(h) * cw / w);
                w = cw;
            } else {
                w = int(std::int64_t(w) * ch / h);
                h = ch;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0, y = 0;
    if (FCenter) {
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return TRect(x, y, x + w, y + h);
}

void TImage::Paint() {
    TCanvas* c = Canvas();
    TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty()) return;
    const TRect r = DestRect();
    if (r.Width() == g->Width() && r.Height() == g->Height()) c->Draw(r.Left, r.Top, g);
    else c->StretchDraw(r, g);
}
