/*
 * Draws a strip of text panels, by default along the bottom of its parent, and maps points and
 * hints to those panels. A panel keeps its own text, width, alignment and bevel; setting one of
 * these invalidates the bar, so the change shows at the next paint. PanelRect is the single source
 * of the layout: Paint, PanelAt and CMHintShow go through it, so what is drawn and what the mouse
 * hits agree. In simple mode one text replaces the panels, and no point then belongs to a panel.
 */
#include "platform/ui/ComCtrls.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"

void TStatusPanel::SetText(const String& v) { FText = v; FOwner->Invalidate(); }
void TStatusPanel::SetWidth(int v) { FWidth = v; FOwner->Invalidate(); }
void TStatusPanel::SetAlignment(TAlignment v) { FAlignment = v; FOwner->Invalidate(); }
void TStatusPanel::SetBevel(TStatusPanelBevel v) { FBevel = v; FOwner->Invalidate(); }

TStatusPanel* TStatusPanels::Add() {
    // The list owns its panels through unique_ptr, so a returned pointer stays good while the
    // vector grows; Clear destroys the panels and ends it.
    FItems.push_back(std::make_unique<TStatusPanel>(FOwner));
    FOwner->Invalidate();
    return FItems.back().get();
}
TStatusPanel* TStatusPanels::Items(int Index) const {
    if (Index < 0 || Index >= Count()) TList::Error(Index);
    return FItems[Index].get();
}
void TStatusPanels::Clear() {
    FItems.clear();
    FOwner->Invalidate();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), FPanels(this) {
    FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    FWidth = 200;
    FHeight = 19;
    FAlign = alBottom;
}

void TStatusBar::SetSimplePanel(bool v) { FSimplePanel = v; Invalidate(); }
void TStatusBar::SetSimpleText(const String& v) { FSimpleText = v; Invalidate(); }
void TStatusBar::SetSizeGrip(bool v) { FSizeGrip = v; Invalidate(); }

bool TStatusBar::ShowsSizeGrip() const {
    if (!FSizeGrip) return false;
    // The grip sizes the form, so it is drawn only where that can be done:
    // in the bottom right corner of a form whose frame can be sized.
    auto* form = dynamic_cast<const TCustomForm*>(Parent());
    if (!form || (form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin)) return false;
    const TRect c = form->ClientRect();
    return Left() + Width() >= c.Width() && Top() + Height() >= c.Height();
}

TRect TStatusBar::PanelRect(int Index) const {
    // Panels start 2 pixels down, are 2 pixels apart; the last one takes
    // what is left.
    int x = 0;
    for (int i = 0; i < FPanels.Count(); ++i) {
        int w = FPanels.Items(i)->Width();
        bool last = i == FPanels.Count() - 1;
        // With two panels of width 50 in a bar 200 wide, the first spans x 0 to 50 and the second
        // 52 to 200 instead of 102. The max keeps the last panel's own width when the bar is too
        // narrow.
        TRect r(x, 2, last ? std::max(x + w, ClientWidth()) : x + w, ClientHeight());
        if (i == Index) return r;
        x += w + 2;
    }
    return TRect();
}

int TStatusBar::PanelAt(TPoint At) const {
    // The 2 pixels between panels and the 2 above them belong to no panel and give -1 as well.
    if (FSimplePanel) return -1;
    for (int i = 0; i < FPanels.Count(); ++i)
        if (PanelRect(i).Contains(At)) return i;
    return -1;
}

void TStatusBar::CMHintShow(TCMHintShow& Message) {
    TCustomControl::CMHintShow(Message);
    // A panel with a hint of its own tells it while the mouse stays on it.
    THintInfo* info = Message.HintInfo();
    const int i = PanelAt(info->CursorPos);
    if (i < 0 || FPanels.Items(i)->Hint().isEmpty()) return;
    info->HintStr = FPanels.Items(i)->Hint();
    info->CursorRect = PanelRect(i);
}

void TStatusBar::Paint() {
    TCanvas* c = Canvas();
    TRect all = ClientRect();
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(all);
    c->Font()->Assign(FFont.get());
    auto panel = [&](TRect r, const String& text, TAlignment a, TStatusPanelBevel bevel) {
        if (bevel != pbNone) DrawEdge(c, r, bevel == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        TRect t = r;
        t.Inflate(-2, -1);
        t.Left += 1;
        UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
        if (a == taCenter) f |= DT_CENTER;
        else if (a == taRightJustify) f |= DT_RIGHT;
        c->Brush()->SetStyle(bsClear);
        DrawText(c, text, t, f);
    };
    // A bar without panels still paints one lowered cell, filled with the control's own text.
    if (FSimplePanel || FPanels.Count() == 0) {
        panel(TRect(0, 2, all.Right, all.Bottom), FSimplePanel ? FSimpleText : GetText(), taLeftJustify, pbLowered);
    } else {
        for (int i = 0; i < FPanels.Count(); ++i) {
            TStatusPanel* p = FPanels.Items(i);
            panel(PanelRect(i), p->Text(), p->Alignment(), p->Bevel());
        }
    }
    if (ShowsSizeGrip()) {
        TRect g(all.Right - 14, all.Bottom - 14, all.Right, all.Bottom);
        DrawFrameControl(c, g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
}
