// Graphic fields in cells: the stored picture shrunk into the cell with its
// proportions kept and centred, or the field's text when the grid does not
// draw pictures.

#include "grid/DBGridLx.h"

#include "platform/db/DB.h"
#include "platform/gfx/Graphics.h"

#include <cmath>

// A damaged value must not stop the grid from painting (or printing).
bool LoadFieldPicture(TField* Field, TPicture& Picture) {
    auto* blob = dynamic_cast<TBlobField*>(Field);
    if (!blob || blob->IsNull()) return false;
    TMemoryStream bytes;
    blob->SaveToStream(&bytes);
    bytes.SetPosition(0);
    try {
        Picture.LoadFromStream(&bytes);
    } catch (const EInvalidGraphic&) {
        return false;
    }
    return Picture.Graphic() && !Picture.Graphic()->Empty();
}

void TCustomDBGridLx::DrawGraphicCell(TColumnLx* Column, const TRect& Rect) {
    TCanvas* c = Canvas();
    TField* f = Column ? Column->Field() : nullptr;
    if (!DrawGraphicData()) {
        c->Font()->Assign(Font());
        WriteCellText(c, Rect, true, 0, 0, f ? f->DisplayText() : String(), taCenter, tlCenter, false, false, 0, 0,
                      UseRightToLeftReading());
        return;
    }
    TPicture picture;
    c->FillRect(Rect);
    if (!LoadFieldPicture(f, picture) || Rect.Width() <= 0 || Rect.Height() <= 0) return;
    int w = picture.Width(), h = picture.Height();
    if (w > Rect.Width() || h > Rect.Height()) {
        const double rw = double(w) / Rect.Width(), rh = double(h) / Rect.Height();
        if (rw >= rh) {
            w = Rect.Width();
            h = int(std::lround(picture.Height() / rw));
        } else {
            h = Rect.Height();
            w = int(std::lround(picture.Width() / rh));
        }
    }
    const int left = Rect.Left + (Rect.Width() - w) / 2, top = Rect.Top + (Rect.Height() - h) / 2;
    if (w > 0 && h > 0) c->StretchDraw(TRect(left, top, left + w, top + h), picture.Graphic());
}

int TCustomDBGridLx::GraphicDataRowHeight(TColumnLx* Column) {
    TPicture picture;
    // A row without a picture keeps the standard height rather than
    // shrinking to nothing.
    if (!Column || !LoadFieldPicture(Column->Field(), picture)) return StdDefaultRowHeight();
    const int w = picture.Width(), h = picture.Height();
    if (w > Column->Width() && Column->Width() > 0) return int(std::lround(h / (double(w) / Column->Width())));
    return h;
}
