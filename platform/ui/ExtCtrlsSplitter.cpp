// The splitter bar.
#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"

// Draws a thin bar and lets the mouse drag it to resize the neighbouring control aligned to the
// same side. A left press picks the neighbour and records the starting point and size. Each move
// derives a new size from those, and the release ends the drag. With rsUpdate the neighbour
// follows during the drag; with other styles the last accepted size is applied on release.
TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle = {csCaptureMouse};
    FAlign = alLeft;
    FWidth = 3;
    FHeight = 100;
    FCursor = crHSplit;
    FParentColor = true;
}

// Edges must match exactly: for alLeft, a neighbour at Left 0 with Width 120 is found only if the
// bar's Left is 120. With no match, MouseDown starts no drag.
TControl* TSplitter::ResizeControl() const {
    if (!FParent) return nullptr;
    // The neighbour aligned to the same side whose edge touches the bar.
    for (int i = 0; i < FParent->ControlCount(); ++i) {
        TControl* c = FParent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != FAlign) continue;
        switch (FAlign) {
            case alTop: if (c->Top() + c->Height() == FTop) return c; break;
            case alBottom: if (c->Top() == FTop + FHeight) return c; break;
            case alLeft: if (c->Left() + c->Width() == FLeft) return c; break;
            case alRight: if (c->Left() == FLeft + FWidth) return c; break;
            default: break;
        }
    }
    return nullptr;
}

void TSplitter::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
}

// NewSize is passed by reference, so the handler can adjust the size as well as refuse it.
bool TSplitter::CanResize(int& NewSize) {
    bool accept = true;
    if (OnCanResize) OnCanResize(this, NewSize, accept);
    return accept;
}

void TSplitter::ApplySize(int NewSize) {
    if (!FControl) return;
    if (FAlign == alTop || FAlign == alBottom) FControl->SetHeight(NewSize);
    else FControl->SetWidth(NewSize);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FControl = ResizeControl();
    if (!FControl) return;
    FDragging = true;
    // Kept in screen coordinates, since client ones would shift if the bar moves with its
    // neighbour.
    FDownPos = ClientToScreen(TPoint(X, Y));
    FStartSize = (FAlign == alTop || FAlign == alBottom) ? FControl->Height() : FControl->Width();
    FNewSize = FStartSize;
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    const TPoint p = ClientToScreen(TPoint(X, Y));
    int delta = 0;
    switch (FAlign) {
        case alTop: delta = p.Y - FDownPos.Y; break;
        case alBottom: delta = FDownPos.Y - p.Y; break;
        case alLeft: delta = p.X - FDownPos.X; break;
        case alRight: delta = FDownPos.X - p.X; break;
        default: break;
    }
    // For alRight, a start size of 100 and a drag from screen X 500 to 480 give delta 20 and size
    // 120.
    int size = std::max(FMinSize, FStartSize + delta);
    if (size == FNewSize || !CanResize(size)) return;
    FNewSize = size;
    if (FResizeStyle == rsUpdate) ApplySize(size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    // Must run before FControl is cleared, because ApplySize does nothing without it.
    if (FResizeStyle != rsUpdate) ApplySize(FNewSize);
    FControl = nullptr;
    if (OnMoved) OnMoved(this);
}
