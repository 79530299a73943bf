// The tool bar and its buttons.

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ComCtrls.h"

// ---------------------------------------------------------------- TToolButton

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle = {csCaptureMouse, csSetCaption};
    FWidth = 23;
    FHeight = 22;
    FColor = clBtnFace;
}

TToolButton::~TToolButton() {
    if (TToolBar* bar = ToolBar()) bar->RemoveButton(this);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(FParent); }

void TToolButton::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (TToolBar* old = ToolBar()) old->RemoveButton(this);
    TGraphicControl::SetParent(AParent);
    if (TToolBar* bar = ToolBar()) bar->AddButton(this);
}

int TToolButton::Index() const {
    TToolBar* bar = ToolBar();
    if (!bar) return -1;
    auto it = std::find(bar->FButtons.begin(), bar->FButtons.end(), this);
    return it == bar->FButtons.end() ? -1 : int(it - bar->FButtons.begin());
}

void TToolButton::SetStyle(TToolButtonStyle v) {
    if (v == FStyle) return;
    const bool wasSep = FStyle == tbsSeparator || FStyle == tbsDivider;
    FStyle = v;
    const bool sep = v == tbsSeparator || v == tbsDivider;
    if (sep && !wasSep) FWidth = 8;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetDown(bool v) {
    if (v == FDown) return;
    FDown = v;
    // In a grouped run of check buttons only one is down.
    if (v && FGrouped && FStyle == tbsCheck)
        if (TToolBar* bar = ToolBar()) {
            const int me = Index();
            auto lift = [&](int i) {
                TToolButton* b = bar->Buttons(i);
                if (!b->FGrouped || b->FStyle != tbsCheck) return false;
                if (b->FDown) {
                    b->FDown = false;
                    b->Invalidate();
                }
                return true;
            };
            for (int i = me - 1; i >= 0 && lift(i); --i) {}
            for (int i = me + 1; i < bar->ButtonCount() && lift(i); ++i) {}
        }
    Invalidate();
}

void TToolButton::Click() {
    if (FStyle == tbsCheck) {
        // A grouped button that is down stays down unless AllowAllUp.
        if (!(FDown && FGrouped && !FAllowAllUp)) SetDown(!FDown);
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FEnabled || FStyle == tbsSeparator || FStyle == tbsDivider) return;
    FDragging = true;
    FPressed = true;
    Invalidate();
}

void TToolButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    const bool inside = X >= 0 && X < FWidth && Y >= 0 && Y < FHeight;
    if (inside != FPressed) {
        FPressed = inside;
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    FPressed = false;
    Invalidate();
    if (X >= 0 && X < FWidth && Y >= 0 && Y < FHeight) Click();
}

void TToolButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    if (Message.LParam == 0) {
        FHot = true;
        Invalidate();
    }
}
void TToolButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    if (Message.LParam == 0) {
        FHot = false;
        Invalidate();
    }
}

void TToolButton::CMTextChanged(TMessage& Message) {
    TGraphicControl::CMTextChanged(Message);
    if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions()) bar->ArrangeButtons();
}

void TToolButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    TToolBar* bar = ToolBar();
    c->Brush()->SetColor(clBtnFace);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    if (FStyle == tbsSeparator) return;
    if (FStyle == tbsDivider) {
        TRect line(r.Width() / 2 - 1, r.Top, r.Width() / 2 + 1, r.Bottom);
        DrawEdge(c, line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    const bool sunken = FPressed || FDown;
    if (FDown && !FPressed) {
        // A checked button shows the light face of the classic look.
        c->Brush()->SetColor(clBtnHighlight);
        c->FillRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
    }
    const bool flat = !bar || bar->Flat();
    if (sunken) {
        TRect e = r;
        DrawEdge(c, e, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    } else if (!flat || (FHot && FEnabled)) {
        TRect e = r;
        DrawEdge(c, e, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
    }
    const int shift = sunken ? 1 : 0;
    TCustomImageList* images = bar ? bar->Images() : nullptr;
    const bool showCaption = bar && bar->ShowCaptions() && !GetText().isEmpty();
    int imageBottom = r.Top;
    if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
        const int x = (r.Width() - images->Width()) / 2 + shift;
        const int y = (showCaption ? 3 : (r.Height() - images->Height()) / 2) + shift;
        TCustomImageList* disabled = bar->DisabledImages();
        if (!FEnabled && disabled && FImageIndex < disabled->Count()) disabled->Draw(c, x, y, FImageIndex);
        else images->Draw(c, x, y, FImageIndex, FEnabled);
        imageBottom = y + images->Height();
    }
    if (showCaption) {
        c->Font()->Assign(FFont.get());
        c->Brush()->SetStyle(bsClear);
        TRect t(r.Left + 1 + shift, imageBottom + 1, r.Right - 1 + shift, r.Bottom - 1);
        if (!FEnabled) c->Font()->SetColor(clGrayText);
        DrawText(c, GetText(), t, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

// ---------------------------------------------------------------- TToolBar

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    FWidth = 150;
    FHeight = 29;
    FAlign = alTop;
    FColor = clBtnFace;
}

TToolBar::~TToolBar() {
    // The buttons are the owner's to free; they only leave the list here.
    FButtons.clear();
}

TToolButton* TToolBar::Buttons(int Index) const {
    return Index >= 0 && Index < int(FButtons.size()) ? FButtons[size_t(Index)] : nullptr;
}

void TToolBar::AddButton(TToolButton* Button) {
    FButtons.push_back(Button);
    ArrangeButtons();
}

void TToolBar::RemoveButton(TToolButton* Button) {
    FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), Button), FButtons.end());
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FDisabledImages) FDisabledImages = nullptr;
    FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), AComponent), FButtons.end());
}

void TToolBar::SetImages(TCustomImageList* v) {
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v) {
        v->FreeNotification(this);
        // The buttons fit the images: 7 pixels wider, 6 higher.
        FButtonWidth = std::max(FButtonWidth, v->Width() + 7);
        FButtonHeight = std::max(FButtonHeight, v->Height() + 6);
    }
    ArrangeButtons();
    Invalidate();
}

void TToolBar::SetDisabledImages(TCustomImageList* v) {
    if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
    FDisabledImages = v;
    if (v) v->FreeNotification(this);
    Invalidate();
}

void TToolBar::SetShowCaptions(bool v) {
    FShowCaptions = v;
    ArrangeButtons();
}
void TToolBar::SetFlat(bool v) {
    FFlat = v;
    Invalidate();
    for (TToolButton* b : FButtons) b->Invalidate();
}
void TToolBar::SetButtonWidth(int v) {
    FButtonWidth = v;
    ArrangeButtons();
}
void TToolBar::SetButtonHeight(int v) {
    FButtonHeight = v;
    ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
    int w = FButtonWidth, h = FButtonHeight;
    if (FShowCaptions) {
        // With captions every button takes the widest caption's width and
        // a line of text below the image.
        TCanvas* c = Canvas();
        c->Font()->Assign(FFont.get());
        for (TToolButton* b : FButtons)
            if (b->Style() != tbsSeparator && b->Style() != tbsDivider)
                w = std::max(w, c->TextWidth(b->Caption()) + 8);
        h = std::max(h, (FImages ? FImages->Height() + 6 : 6) + c->TextHeight(QStringLiteral("Wg")) + 2);
    }
    int x = 0;
    for (TToolButton* b : FButtons) {
        if (!b->Visible()) continue;
        const bool sep = b->Style() == tbsSeparator || b->Style() == tbsDivider;
        const int bw = sep ? b->Width() : w;
        b->TControl::SetBounds(x, 2, bw, h);
        x += bw;
    }
    if (FAlign == alTop || FAlign == alBottom) {
        if (FHeight != h + 4 + 3) SetHeight(h + 4 + 3);
    }
}

void TToolBar::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    // The etched line along the top edge of the classic bar.
    TRect r(0, 0, ClientWidth(), 2);
    DrawEdge(c, r, EDGE_ETCHED, BF_TOP);
}
