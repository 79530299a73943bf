/*
 * Drives the pop-up windows that give feedback while a grid line is dragged. A caller fetches a
 * shared window, made on demand, shows it through StartShow at a client point of some control and
 * moves it with MoveToFor; both convert the point to screen coordinates and end in the virtual
 * SetBounds. Opacity and colour key are kept in fields and reach the widget once a handle exists,
 * the key as a mask cut from a picture of the window. The mask must be rebuilt when size or
 * content changes, while a plain move keeps it.
 */
#include "controls/GridsLxDrag.h"

#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

// The layer has no layered-window call yet: opacity and colour key are
// applied to the window's widget here.
#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {

TGridDragBoxLx* gSharedDragBox = nullptr;
TGridMoveLineLx* gSharedMoveLine = nullptr;

// Side of the square the arrow's shapes are designed in; PlaceShapes measures growth against it.
constexpr int DesignSize = 7;

}  // namespace

// ---------------------------------------------------------------- TGridDragWinLx

TGridDragWinLx::TGridDragWinLx(TComponent* AOwner) : TWinControl(AOwner) {
    FColor = cl3DDkShadow;
    FBorderWidth = 0;
    FVisible = false;
}

// Whoever deletes the window, its shared pointer is cleared here, so the next request makes a new
// window instead of returning a dangling pointer. Other instances match neither pointer.
TGridDragWinLx::~TGridDragWinLx() {
    if (gSharedDragBox == this) gSharedDragBox = nullptr;
    if (gSharedMoveLine == this) gSharedMoveLine = nullptr;
}

void TGridDragWinLx::SetAlphaBlendValue(Byte v) {
    if (FAlphaBlendValue == v) return;
    FAlphaBlendValue = v;
    ApplyLayeredAttributes();
}

void TGridDragWinLx::SetTransparentColorValue(TColor v) {
    if (FTransparentColorValue == v) return;
    FTransparentColorValue = v;
    ApplyLayeredAttributes();
}

void TGridDragWinLx::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    // Assigned, not or-ed: this drops the child style and borders the base class chose, while the
    // flags below are added to what is there.
    Params.Style = WS_POPUP;
    Params.WindowClass.style |= CS_SAVEBITS;
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_LAYERED;
}

void TGridDragWinLx::CreateWnd() {
    TWinControl::CreateWnd();
    // Values set before the window existed were only stored, because ApplyLayeredAttributes
    // returns without a handle. They take effect here.
    ApplyLayeredAttributes();
}

void TGridDragWinLx::ApplyLayeredAttributes() {
    if (FComponentState.Contains(csDesigning) || !HandleAllocated()) return;
    QWidget* w = Handle();
    // Either setting alone is enough to take this branch. The default opacity of 200 gives 200 /
    // 255, about 0.78; with 255 and a key the window is opaque but still masked.
    if (FAlphaBlendValue != 255 || FTransparentColorValue != 0) {
        FExStyle |= WS_EX_LAYERED;
        w->setWindowOpacity(FAlphaBlendValue / 255.0);
        RefreshColorKey();
    } else {
        FExStyle &= ~WS_EX_LAYERED;
        w->setWindowOpacity(1.0);
        w->clearMask();
        Invalidate();
        for (TControl* c : FControls) c->Invalidate();
    }
}

void TGridDragWinLx::RefreshColorKey() {
    if (!HandleAllocated()) return;
    QWidget* w = Handle();
    if (FTransparentColorValue == 0 || Width() <= 0 || Height() <= 0) {
        w->clearMask();
        return;
    }
    // What the window shows, with every pixel of the key colour cut away.
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A TColorRef holds red in its lowest byte, so the channels are picked apart and put in Qt's
    // order: 0x0000FF becomes qRgb(255, 0, 0). The match is exact, so a pixel one shade off the
    // key stays visible.
    const TColorRef key = ColorToRGB(FTransparentColorValue);
    const QRgb keyRgb = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
    QBitmap mask = QBitmap::fromImage(img.createMaskFromColor(keyRgb, Qt::MaskInColor));
    w->setMask(mask);
}

void TGridDragWinLx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Compared before the base call, which overwrites FWidth and FHeight. Grabbing the window is
    // costly, so a move without a size change skips it.
    const bool sized = AWidth != FWidth || AHeight != FHeight;
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (sized && FTransparentColorValue != 0) RefreshColorKey();
}

void TGridDragWinLx::MoveToFor(TControl* Control, const TPoint& NewPos) {
    TPoint p = Control->ClientToScreen(NewPos);
    SetBounds(p.X, p.Y, Width(), Height());
}

void TGridDragWinLx::MoveToFor(TControl* Control, const TPoint& NewPos, int NewWidth, int NewHeight) {
    TPoint p = Control->ClientToScreen(NewPos);
    SetBounds(p.X, p.Y, NewWidth, NewHeight);
}

void TGridDragWinLx::StartShow(TControl* Control, const TPoint& Pos, int AWidth, int AHeight) {
    TPoint p = Control->ClientToScreen(Pos);
    // Placed before it is made visible, so that it does not flash up at its previous position.
    SetBounds(p.X, p.Y, AWidth, AHeight);
    SetVisible(true);
    BringToFront();
}

void TGridDragWinLx::StartShow(TControl* Control, const TPoint& Pos, int AHeight) {
    StartShow(Control, Pos, Width(), AHeight);
}

// The position is kept but the size is lost: the MoveToFor without sizes would go on using 0 x 0.
// Bringing the window back takes a call that passes both width and height.
void TGridDragWinLx::TemporaryHide() { SetBounds(Left(), Top(), 0, 0); }

// ---------------------------------------------------------------- TGridMoveLineLx

TGridMoveLineLx::TGridMoveLineLx(TComponent* AOwner) : TGridDragWinLx(AOwner) {
    FWidth = DesignSize;
    FHeight = DesignSize;
    FColor = clWhite;
    FAlphaBlendValue = 255;
    // The same white as the background, so all but the red shapes is cut away.
    FTransparentColorValue = 0xFFFFFF;
    const TAnchors def{akLeft, akTop};
    sHigh7 = MakeShape("sHigh7", Bounds(0, 0, 7, 1), def);
    sHigh5 = MakeShape("sHigh5", Bounds(1, 1, 5, 1), def);
    sHigh3 = MakeShape("sHigh3", Bounds(2, 2, 3, 1), def);
    // The line is held at both ends and so takes up the growth in height, while the three bars
    // below it are held at the bottom and move down. The h shapes do the same sideways.
    sLine = MakeShape("sLine", Bounds(3, 3, 1, 1), TAnchors{akLeft, akTop, akBottom});
    sLow3 = MakeShape("sLow3", Bounds(2, 4, 3, 1), TAnchors{akLeft, akBottom});
    sLow5 = MakeShape("sLow5", Bounds(1, 5, 5, 1), TAnchors{akLeft, akBottom});
    sLow7 = MakeShape("sLow7", Bounds(0, 6, 7, 1), TAnchors{akLeft, akBottom});
    hLeft7 = MakeShape("hLeft7", Bounds(0, 0, 1, 7), def);
    hLeft5 = MakeShape("hLeft5", Bounds(1, 1, 1, 5), def);
    hLeft3 = MakeShape("hLeft3", Bounds(2, 2, 1, 3), def);
    hLine = MakeShape("hLine", Bounds(3, 3, 1, 1), TAnchors{akLeft, akTop, akRight});
    hRight3 = MakeShape("hRight3", Bounds(4, 2, 1, 3), TAnchors{akTop, akRight});
    hRight5 = MakeShape("hRight5", Bounds(5, 1, 1, 5), TAnchors{akTop, akRight});
    hRight7 = MakeShape("hRight7", Bounds(6, 0, 1, 7), TAnchors{akTop, akRight});
    UpdateOrientationData();
}

TShape* TGridMoveLineLx::MakeShape(const char* Name, const TRect& DesignBounds, const TAnchors& Anchors) {
    auto* s = new TShape(this);
    s->SetName(String::fromLatin1(Name));
    s->Pen()->SetColor(clRed);
    s->SetBoundsRect(DesignBounds);
    s->SetAnchors(Anchors);
    s->SetParent(this);
    FPlaces.push_back({s, DesignBounds});
    return s;
}

void TGridMoveLineLx::PlaceShapes() {
    // A vertical arrow 28 high has dh = 21: sLine keeps top 3 and becomes 22 high, and sLow3 moves
    // from 4 to 25, just below the line's end.
    const int dw = Width() - DesignSize, dh = Height() - DesignSize;
    for (const TShapePlace& p : FPlaces) {
        TAnchors a = p.Shape->Anchors();
        int l = p.Design.Left, t = p.Design.Top, w = p.Design.Width(), h = p.Design.Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft)) w += dw;
            else l += dw;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop)) h += dh;
            else t += dh;
        }
        p.Shape->SetBounds(l, t, w, h);
    }
}

void TGridMoveLineLx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool sized = AWidth != FWidth || AHeight != FHeight;
    // Skips the parent class's SetBounds on purpose: that one would cut the mask before
    // PlaceShapes has moved the shapes.
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!sized) return;
    PlaceShapes();
    if (FTransparentColorValue != 0) RefreshColorKey();
}

void TGridMoveLineLx::UpdateOrientationData() {
    TShape* vert[] = {sHigh7, sHigh5, sHigh3, sLine, sLow3, sLow5, sLow7};
    TShape* horz[] = {hLeft7, hLeft5, hLeft3, hLine, hRight3, hRight5, hRight7};
    for (TShape* s : vert) s->SetVisible(FIsVert);
    for (TShape* s : horz) s->SetVisible(!FIsVert);
    if (FTransparentColorValue != 0) RefreshColorKey();
}

// The bool selects this overload. A caller that passes an int in its place gets the width and
// height version, without offset or orientation.
void TGridMoveLineLx::StartShow(TControl* Control, const TPoint& Pos, bool AIsVert, int Size) {
    FIsVert = AIsVert;
    UpdateOrientationData();
    // Puts the centre column of a vertical arrow, at 3 of 7, on Pos.X. With Size 20 the window is
    // 28 high and starts at Pos.Y - 4, so the line runs from Pos.Y - 1 to Pos.Y + 20 and the
    // arrowheads lie outside that span.
    const TPoint p(Pos.X - 3, Pos.Y - 4);
    if (FIsVert) TGridDragWinLx::StartShow(Control, p, 7, Size + 8);
    else TGridDragWinLx::StartShow(Control, p, Size + 8, 7);
    // The key is cut from what is shown, so once more now that it is shown.
    RefreshColorKey();
}

void TGridMoveLineLx::MoveToFor(TControl* Control, const TPoint& NewPos) {
    // Must be the same offset as in StartShow, or the arrow would jump on the first move.
    TGridDragWinLx::MoveToFor(Control, TPoint(NewPos.X - 3, NewPos.Y - 4));
}

// ---------------------------------------------------------------- shared instances

TGridDragBoxLx* GetSharedGridDragBox() {
    if (!gSharedDragBox) gSharedDragBox = new TGridDragBoxLx(Application);
    return gSharedDragBox;
}

TGridMoveLineLx* GetSharedGridMoveLine() {
    if (!gSharedMoveLine) gSharedMoveLine = new TGridMoveLineLx(Application);
    return gSharedMoveLine;
}
