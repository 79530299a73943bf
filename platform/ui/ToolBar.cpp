// The tool bar and its buttons.

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ComCtrls.h"

// ---------------------------------------------------------------- TToolButton

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Mouse capture keeps moves and the release coming after the pointer leaves the button, which
    // MouseMove and MouseUp rely on. csClickEvents is left out because MouseUp raises the click
    // itself.
    FControlStyle = {csCaptureMouse, csSetCaption};
    FWidth = 23;
    FHeight = 22;
    FColor = clBtnFace;
}

// Takes the button off the bar's list while FParent is still set, so the bar keeps no pointer to a
// dead button.
TToolButton::~TToolButton() {
    if (TToolBar* bar = ToolBar()) bar->RemoveButton(this);
}

// Null when the button has no parent or one of another kind, so callers have to check.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(FParent); }

// ToolBar() reads FParent, so the old bar must be told before the base class changes the parent
// and the new one after it. The early return keeps a button from being listed twice or moved to
// the end.
void TToolButton::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (TToolBar* old = ToolBar()) old->RemoveButton(this);
    TGraphicControl::SetParent(AParent);
    if (TToolBar* bar = ToolBar()) bar->AddButton(this);
}

// The position in the bar's list, hidden buttons and separators included; -1 without a bar.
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
    // Only the change from a button to a separator or divider sets the width. Going between those
    // two keeps a width set by hand, and ArrangeButtons widens a visible one again when it turns
    // back into a button.
    if (sep && !wasSep) FWidth = 8;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

// Does not look at AllowAllUp; that rule is applied in Click, so code can always lift the last
// button that is down.
void TToolButton::SetDown(bool v) {
    if (v == FDown) return;
    FDown = v;
    // In a grouped run of check buttons only one is down.
    if (v && FGrouped && FStyle == tbsCheck)
        if (TToolBar* bar = ToolBar()) {
            const int me = Index();
            // Lifts one neighbour and answers whether the run goes on; the first button that is
            // not a grouped check button ends it. With such buttons at 1 to 3 and separators at 0
            // and 4, pressing 3 lifts 2 and 1 and stops at 0.
            auto lift = [&](int i) {
                TToolButton* b = bar->Buttons(i);
                if (!b->FGrouped || b->FStyle != tbsCheck) return false;
                if (b->FDown) {
                    b->FDown = false;
                    b->Invalidate();
                }
                return true;
            };
            // The work is done in the loop conditions. The bounds test comes before lift, so
            // Buttons does not return null there.
            for (int i = me - 1; i >= 0 && lift(i); --i) {}
            for (int i = me + 1; i < bar->ButtonCount() && lift(i); ++i) {}
        }
    Invalidate();
}

// The state changes before the base class raises the click, so a handler reads the new Down. A
// click on a grouped button that stays down is still raised.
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
    // FDragging says that a press began on this button; FPressed says that the pointer is also
    // over it now, which Paint shows as sunken.
    FDragging = true;
    FPressed = true;
    Invalidate();
}

void TToolButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // The right and bottom limits are outside: at a width of 23, X 22 is inside and 23 is not.
    // Repainting happens only when the pointer crosses the edge.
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
    // Comes last, with the press already cleared: a click handler may open a dialog or change the
    // button, and nothing here touches the button afterwards. Releasing outside cancels the click.
    if (X >= 0 && X < FWidth && Y >= 0 && Y < FHeight) Click();
}

void TToolButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    // A zero LParam means that the pointer entered this control itself; other values name a child
    // the message was passed on for. FHot gives a flat button its raised edge in Paint.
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
    // One caption can change the width of all the buttons, so the whole bar is laid out again, but
    // only while captions show.
    if (TToolBar* bar = ToolBar(); bar && bar->ShowCaptions()) bar->ArrangeButtons();
}

// Paints in layers: background, checked face, edges, arrow, picture, caption. Separators and
// dividers return early.
void TToolButton::Paint() {
    TCanvas* c = Canvas();
    const TRect whole = ClientRect();
    TToolBar* bar = ToolBar();
    c->Brush()->SetColor(clBtnFace);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(whole);
    if (FStyle == tbsSeparator) return;
    if (FStyle == tbsDivider) {
        // A strip of two pixels around the middle: at a width of 8 it runs from 3 to 5.
        TRect line(whole.Width() / 2 - 1, whole.Top, whole.Width() / 2 + 1, whole.Bottom);
        DrawEdge(c, line, EDGE_ETCHED, BF_LEFT);
        return;
    }
    // A drop-down button keeps its arrow in a part of its own at the right;
    // the picture and the caption stand in the rest.
    TRect r = whole;
    TRect arrow;
    if (FStyle == tbsDropDown) {
        // On a button narrower than the arrow's part the rest shrinks to nothing instead of
        // getting a negative width. For other styles arrow stays empty, and its drawing is skipped
        // below.
        r.Right = std::max(r.Left, r.Right - DropDownArrowWidth);
        arrow = TRect(r.Right, whole.Top, whole.Right, whole.Bottom);
    }
    const bool sunken = FPressed || FDown;
    if (FDown && !FPressed) {
        // A checked button shows the light face of the classic look.
        c->Brush()->SetColor(clBtnHighlight);
        c->FillRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
    }
    // A flat button shows an edge only when sunken, or when hot and enabled. Without a bar the
    // button counts as flat.
    const bool flat = !bar || bar->Flat();
    for (const TRect& part : {r, arrow}) {
        if (part.Width() <= 0) continue;
        TRect e = part;
        if (sunken)
            DrawEdge(c, e, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
        else if (!flat || (FHot && FEnabled))
            DrawEdge(c, e, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
    }
    // Arrow, picture and caption move one pixel right and down with a sunken button.
    const int shift = sunken ? 1 : 0;
    if (arrow.Width() > 0)
        PaintDropDownArrow(c, TRect(arrow.Left + shift, arrow.Top + shift, arrow.Right + shift, arrow.Bottom + shift));
    TCustomImageList* images = bar ? bar->Images() : nullptr;
    const bool showCaption = bar && bar->ShowCaptions() && !GetText().isEmpty();
    int imageBottom = r.Top;
    if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
        const int x = r.Left + (r.Width() - images->Width()) / 2 + shift;
        const int y = (showCaption ? 3 : (r.Height() - images->Height()) / 2) + shift;
        TCustomImageList* disabled = bar->DisabledImages();
        // The disabled list is used only if it has this index; otherwise the normal list draws the
        // picture in its disabled form.
        if (!FEnabled && disabled && FImageIndex < disabled->Count()) disabled->Draw(c, x, y, FImageIndex);
        else images->Draw(c, x, y, FImageIndex, FEnabled);
        imageBottom = y + images->Height();
    }
    if (showCaption) {
        // Assign replaces the colour too, so the grey for a disabled button must be set after it.
        c->Font()->Assign(FFont.get());
        c->Brush()->SetStyle(bsClear);
        TRect t(r.Left + 1 + shift, imageBottom + 1, r.Right - 1 + shift, r.Bottom - 1);
        if (!FEnabled) c->Font()->SetColor(clGrayText);
        DrawText(c, GetText(), t, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

// The small arrow pointing down, five pixels at its top, in the middle of
// its part; greyed with an etched shadow on a disabled button.
void TToolButton::PaintDropDownArrow(TCanvas* C, const TRect& Part) {
    const int x = Part.Left + (Part.Width() - 5) / 2, y = Part.Top + (Part.Height() - 3) / 2;
    auto triangle = [&](int dx, int dy, TColor colour) {
        C->Brush()->SetColor(colour);
        C->Brush()->SetStyle(bsSolid);
        // The rows are 5, 3 and 1 pixels wide, each starting one pixel further right.
        for (int row = 0; row < 3; ++row)
            C->FillRect(TRect(x + dx + row, y + dy + row, x + dx + 5 - row, y + dy + row + 1));
    };
    if (!FEnabled) {
        // The highlight, offset by one pixel, goes first so that the shadow covers it where they
        // overlap.
        triangle(1, 1, clBtnHighlight);
        triangle(0, 0, clBtnShadow);
    } else {
        triangle(0, 0, clBtnText);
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

// Returns null for an index out of range instead of failing.
TToolButton* TToolBar::Buttons(int Index) const {
    return Index >= 0 && Index < int(FButtons.size()) ? FButtons[size_t(Index)] : nullptr;
}

void TToolBar::AddButton(TToolButton* Button) {
    FButtons.push_back(Button);
    ArrangeButtons();
}

// A button that is not in the list is no error; the bar is merely laid out again.
void TToolBar::RemoveButton(TToolButton* Button) {
    FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), Button), FButtons.end());
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // An image list or button being destroyed must leave no pointer behind. Only addresses are
    // compared, as the component is already on its way out.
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
    // This list has no part in the layout, so repainting is enough.
    Invalidate();
}

void TToolBar::SetEdgeBorders(TEdgeBorders v) {
    if (v == FEdgeBorders) return;
    FEdgeBorders = v;
    ArrangeButtons();
    Invalidate();
}

void TToolBar::SetShowCaptions(bool v) {
    FShowCaptions = v;
    ArrangeButtons();
}
void TToolBar::SetFlat(bool v) {
    FFlat = v;
    Invalidate();
    // Each button draws its own edge from Flat(), so each needs a repaint as well.
    for (TToolButton* b : FButtons) b->Invalidate();
}
// With captions shown this is only a lower limit; a wide caption still widens the buttons.
void TToolBar::SetButtonWidth(int v) {
    FButtonWidth = v;
    ArrangeButtons();
}
void TToolBar::SetButtonHeight(int v) {
    FButtonHeight = v;
    ArrangeButtons();
}

// Places the visible buttons in one row without wrapping and fits the bar's height to them.
// Whatever changes sizes, styles, captions or the list has to end up here.
void TToolBar::ArrangeButtons() {
    int w = FButtonWidth, h = FButtonHeight;
    if (FShowCaptions) {
        // With captions every button takes the widest caption's width and
        // a line of text below the image.
        TCanvas* c = Canvas();
        // The font must be set before the measuring below. With a button width of 23, a caption 40
        // pixels wide makes the buttons 48 wide.
        c->Font()->Assign(FFont.get());
        for (TToolButton* b : FButtons)
            if (b->Style() != tbsSeparator && b->Style() != tbsDivider)
                w = std::max(w, c->TextWidth(b->Caption()) + 8);
        h = std::max(h, (FImages ? FImages->Height() + 6 : 6) + c->TextHeight(QStringLiteral("Wg")) + 2);
    }
    // A line along the left edge keeps the first button off it.
    int x = FEdgeBorders.Contains(ebLeft) ? 2 : 0;
    for (TToolButton* b : FButtons) {
        // A hidden button takes no room and keeps its old bounds.
        if (!b->Visible()) continue;
        const bool sep = b->Style() == tbsSeparator || b->Style() == tbsDivider;
        // Separators and dividers keep their own width; a drop-down button gets the arrow's part
        // on top of the common width.
        const int bw = sep ? b->Width() : b->Style() == tbsDropDown ? w + TToolButton::DropDownArrowWidth : w;
        // The qualified call goes straight to TControl's version, past any override in the button
        // class.
        b->TControl::SetBounds(x, 2, bw, h);
        x += bw;
    }
    if (FAlign == alTop || FAlign == alBottom) {
        // The line along the bottom edge takes its two pixels below the room
        // the buttons leave.
        const int height = h + 4 + 3 + (FEdgeBorders.Contains(ebBottom) ? 2 : 0);
        // At a button height of 22 the bar is 29 high, or 31 with a bottom border. The comparison
        // avoids setting an unchanged height; a bar with another alignment keeps its own.
        if (FHeight != height) SetHeight(height);
    }
}

void TToolBar::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    // The etched lines along the edges the bar has borders on.
    UINT flags = 0;
    if (FEdgeBorders.Contains(ebLeft)) flags |= BF_LEFT;
    if (FEdgeBorders.Contains(ebTop)) flags |= BF_TOP;
    if (FEdgeBorders.Contains(ebRight)) flags |= BF_RIGHT;
    if (FEdgeBorders.Contains(ebBottom)) flags |= BF_BOTTOM;
    TRect r = ClientRect();
    // The edges lie over the background, in the room ArrangeButtons leaves by starting the buttons
    // at 2 from the top and, with a left border, 2 from the left.
    if (flags) DrawEdge(c, r, EDGE_ETCHED, flags);
}
