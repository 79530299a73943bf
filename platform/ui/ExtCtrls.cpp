/*
 * Draws panels, bevels and simple shapes on a canvas and runs a timer on top of QTimer. A panel
 * has two separate decorations: the bevels that Paint draws inside the client area, and an
 * optional frame outside it, for which WMNCCalcSize reserves the room that WMNCPaint fills. Both
 * read the same inner and outer cuts, so a change of cut may affect layout in both places. The
 * timer's setters go through UpdateTimer, which restarts the count, while each firing goes through
 * Elapsed, which decides whether OnTimer is due.
 */
#include "platform/ui/ExtCtrls.h"

#include "platform/core/Clock.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/QtHost.h"

#include <QTimer>

// ---------------------------------------------------------------- panel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                     csReplicatable};
    FWidth = 185;
    FHeight = 41;
}

// The base fills Params first, so the edge flag is added to its styles instead of being
// overwritten.
void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// The cuts count towards the outside frame only when a bevel kind is set, hence the condition. The
// inside bevel moves the children in either case, so Realign always runs.
void TCustomPanel::SetBevelInner(TBevelCut v) {
    FBevelInner = v;
    if (FBevelKind != bkNone) RecalcNonClient();
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelOuter(TBevelCut v) {
    FBevelOuter = v;
    if (FBevelKind != bkNone) RecalcNonClient();
    Realign();
    Invalidate();
}
// No non-client recalculation here: the outside frame's rings are one pixel wide whatever
// FBevelWidth is.
void TCustomPanel::SetBevelWidth(int v) { FBevelWidth = v; Realign(); Invalidate(); }
// The border reaches the window through CreateParams, so the window has to be created again.
void TCustomPanel::SetBorderStyle(TBorderStyle v) { FBorderStyle = v; RecreateWnd(); }
void TCustomPanel::SetAlignment(TAlignment v) { FAlignment = v; Invalidate(); }

void TCustomPanel::SetBevelKind(TBevelKind v) {
    if (v == FBevelKind) return;
    FBevelKind = v;
    BevelFrameChanged();
}

void TCustomPanel::SetBevelEdges(TBevelEdges v) {
    if (v == FBevelEdges) return;
    FBevelEdges = v;
    BevelFrameChanged();
}

// From 0 to 2 pixels: one for each cut that is not bvNone. bvSpace counts too, so a raised outer
// and a space inner cut give 2 on a chosen edge and 0 on the others.
int TCustomPanel::BevelFrameWidth(TBevelEdge Edge) const {
    if (FBevelKind == bkNone || !FBevelEdges.Contains(Edge)) return 0;
    return (FBevelOuter != bvNone ? 1 : 0) + (FBevelInner != bvNone ? 1 : 0);
}

// The client area is recalculated first, since Realign has to lay the children out in what the new
// frame leaves.
void TCustomPanel::BevelFrameChanged() {
    RecalcNonClient();
    Realign();
    Invalidate();
}

// Takes the frame off what the base has left of the rectangle, so the frame lies inside any border
// of the window's own.
void TCustomPanel::WMNCCalcSize(TMessage& Message) {
    TCustomControl::WMNCCalcSize(Message);
    if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) {
        r->Left += BevelFrameWidth(beLeft);
        r->Top += BevelFrameWidth(beTop);
        r->Right -= BevelFrameWidth(beRight);
        r->Bottom -= BevelFrameWidth(beBottom);
    }
}

void TCustomPanel::WMNCPaint(TMessage& Message) {
    TCustomControl::WMNCPaint(Message);
    auto* c = reinterpret_cast<TCanvas*>(Message.WParam);
    if (!c || FBevelKind == bkNone) return;
    // The frame lies just outside the client area.
    const TRect cr = ClientRect();
    // FNonClient.Left and Top are the client area's offset in the window. With an offset of 2, a
    // client width of 100 and 2 frame pixels on each side, r runs from 0 to 104.
    TRect r(FNonClient.Left - BevelFrameWidth(beLeft), FNonClient.Top - BevelFrameWidth(beTop),
            FNonClient.Left + cr.Right + BevelFrameWidth(beRight), FNonClient.Top + cr.Bottom + BevelFrameWidth(beBottom));
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    // Four strips round the client area, not one fill of r, which would paint over the client's
    // contents.
    c->FillRect(TRect(r.Left, r.Top, r.Right, FNonClient.Top));
    c->FillRect(TRect(r.Left, FNonClient.Top + cr.Bottom, r.Right, r.Bottom));
    c->FillRect(TRect(r.Left, r.Top, FNonClient.Left, r.Bottom));
    c->FillRect(TRect(FNonClient.Left + cr.Right, r.Top, r.Right, r.Bottom));
    UINT edges = 0;
    if (FBevelEdges.Contains(beLeft)) edges |= BF_LEFT;
    if (FBevelEdges.Contains(beTop)) edges |= BF_TOP;
    if (FBevelEdges.Contains(beRight)) edges |= BF_RIGHT;
    if (FBevelEdges.Contains(beBottom)) edges |= BF_BOTTOM;
    // BF_ADJUST makes DrawEdge shrink r past the ring it drew, so the next ring falls inside it.
    // bkTile adds no flag of its own.
    const UINT flags = edges | BF_ADJUST | (FBevelKind == bkSoft ? UINT(BF_SOFT) : 0u) |
                       (FBevelKind == bkFlat ? UINT(BF_FLAT) : 0u);
    // A space cut keeps its ring in the panel's colour.
    auto ring = [&](TBevelCut Cut, UINT Raised, UINT Sunken) {
        if (Cut == bvNone) return;
        if (Cut == bvSpace) {
            // Nothing is drawn, so r is moved in by hand as BF_ADJUST would do it, on the chosen
            // edges.
            if (edges & BF_LEFT) ++r.Left;
            if (edges & BF_TOP) ++r.Top;
            if (edges & BF_RIGHT) --r.Right;
            if (edges & BF_BOTTOM) --r.Bottom;
            return;
        }
        DrawEdge(c, r, Cut == bvRaised ? Raised : Sunken, flags);
    };
    ring(FBevelOuter, BDR_RAISEDOUTER, BDR_SUNKENOUTER);
    ring(FBevelInner, BDR_RAISEDINNER, BDR_SUNKENINNER);
}

// Keeps aligned children clear of what Paint draws. With a border width of 3, a bevel width of 2
// and both cuts set, each side loses 3 + 2 + 2 = 7 pixels.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    int b = FBorderWidth;
    if (FBevelOuter != bvNone) b += FBevelWidth;
    if (FBevelInner != bvNone) b += FBevelWidth;
    Rect.Inflate(-b, -b);
}

void TCustomPanel::CMTextChanged(TMessage& Message) {
    Invalidate();
    TCustomControl::CMTextChanged(Message);
}

namespace {
// Draws width nested one-pixel rings and leaves r as the area inside them, which the caller goes
// on with. A line leaves out its end point, hence the ends at r.Right and r.Left - 1. The second
// colour is drawn last and so takes the top-right and bottom-left corners.
void Bevel(TCanvas* c, TRect& r, TBevelCut cut, int width) {
    if (cut == bvNone) return;
    for (int i = 0; i < width; ++i) {
        TColor tl = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor br = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        if (cut == bvSpace) tl = br = clBtnFace;
        c->Pen()->SetColor(tl);
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Left, r.Top);
        c->LineTo(r.Right, r.Top);
        c->Pen()->SetColor(br);
        c->MoveTo(r.Right - 1, r.Top);
        c->LineTo(r.Right - 1, r.Bottom - 1);
        c->LineTo(r.Left - 1, r.Bottom - 1);
        r.Inflate(-1, -1);
    }
}
}  // namespace

// r shrinks step by step through outer bevel, border and inner bevel, so the order matters; the
// caption is then aligned in what remains.
void TCustomPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    Bevel(c, r, FBevelOuter, FBevelWidth);
    r.Inflate(-FBorderWidth, -FBorderWidth);
    Bevel(c, r, FBevelInner, FBevelWidth);
    String text = GetText();
    if (!text.isEmpty()) {
        // A clear brush keeps the text from painting a background box.
        c->Brush()->SetStyle(bsClear);
        c->Font()->Assign(FFont.get());
        // DT_VCENTER takes effect only together with DT_SINGLELINE. Left alignment needs no flag.
        UINT f = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
        if (FAlignment == taCenter) f |= DT_CENTER;
        else if (FAlignment == taRightJustify) f |= DT_RIGHT;
        DrawText(c, text, r, f);
    }
}

// ---------------------------------------------------------------- bevel and shape

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 50;
    FHeight = 50;
}

// c1 is the upper or left colour and c2 the lower or right one; raised swaps them. The line shapes
// are two adjoining one-pixel lines, which look like a groove or a ridge.
void TBevel::Paint() {
    TCanvas* c = Canvas();
    TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = FWidth, h = FHeight;
    auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    switch (FShape) {
        case bsBox:
            line(c1, 0, h - 1, 0, 0);
            line(c1, 0, 0, w, 0);
            line(c2, w - 1, 0, w - 1, h - 1);
            line(c2, w - 1, h - 1, -1, h - 1);
            break;
        case bsFrame:
            c->Pen()->SetColor(c1);
            c->Brush()->SetStyle(bsClear);
            // Two outlines one pixel apart: at 50 by 50 the first covers 0 to 48 and the second 1
            // to 49. The clear brush leaves the inside unpainted.
            c->Rectangle(0, 0, w - 1, h - 1);
            c->Pen()->SetColor(c2);
            c->Rectangle(1, 1, w, h);
            break;
        case bsTopLine: line(c1, 0, 0, w, 0); line(c2, 0, 1, w, 1); break;
        case bsBottomLine: line(c1, 0, h - 2, w, h - 2); line(c2, 0, h - 1, w, h - 1); break;
        case bsLeftLine: line(c1, 0, 0, 0, h); line(c2, 1, 0, 1, h); break;
        case bsRightLine: line(c1, w - 2, 0, w - 2, h); line(c2, w - 1, 0, w - 1, h); break;
        case bsSpacer: break;
    }
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    FWidth = 65;
    FHeight = 65;
    // The pen and brush are handed out by pointer and changed directly, so the shape learns of a
    // change through OnChange.
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
}
// Defined here because the header only forward-declares TPen and TBrush, and unique_ptr needs the
// complete types to delete them.
TShape::~TShape() = default;

void TShape::Paint() {
    TCanvas* c = Canvas();
    c->Pen()->Assign(FPen.get());
    c->Brush()->Assign(FBrush.get());
    int pw = FPen->Width();
    // Insets the outline by half the pen so a thick line stays within the control. At width 65 a
    // pen of 3 gives x = 1 and w = 63, a pen of 1 gives 0 and 65. A pen of 0 would give 66, so the
    // next line takes one off.
    int x = pw / 2, y = pw / 2, w = FWidth - pw + 1, h = FHeight - pw + 1;
    if (pw == 0) { --w; --h; }
    // Equal-sided shapes take the shorter side and are centred along the longer: 65 by 41 becomes
    // 41 by 41 with x moved by 12.
    if (w < h && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) { y += (h - w) / 2; h = w; }
    else if (h < w && (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle)) { x += (w - h) / 2; w = h; }
    switch (FShape) {
        case stRectangle: case stSquare: c->Rectangle(x, y, x + w, y + h); break;
        case stRoundRect: case stRoundSquare: c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
        case stEllipse: case stCircle: c->Ellipse(x, y, x + w, y + h); break;
    }
}

// ---------------------------------------------------------------- timer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>()) {
    // FEnabled and FInterval already hold their defaults, so UpdateTimer starts a new timer at
    // once, at 1000 ms.
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { GuardedCall([this] { Elapsed(); }); });
    UpdateTimer();
}

TTimer::~TTimer() { FTimer->stop(); }

void TTimer::SetEnabled(bool v) {
    if (FEnabled == v) return;
    FEnabled = v;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal v) {
    if (FInterval == v) return;
    FInterval = v;
    UpdateTimer();
}

// An interval of 0 means stopped here, whereas a QTimer started with 0 would fire on every pass of
// the event loop. FStarts counts these starts, not the ones Elapsed makes.
void TTimer::UpdateTimer() {
    FTimer->stop();
    if (FEnabled && FInterval > 0) {
        FStartedAt = GetTickCount64();
        FTimer->start(int(FInterval));
        ++FStarts;
    }
}

// Restarts the count, so the time already waited is lost and StartCount rises if the timer is
// running.
void TTimer::SetPrecise(bool v) {
    if (FPrecise == v) return;
    FPrecise = v;
    FTimer->setTimerType(v ? Qt::PreciseTimer : Qt::CoarseTimer);
    UpdateTimer();
}

void TTimer::Elapsed() {
    // Elapsed is public and may be called while the timer is stopped.
    if (!FEnabled || FInterval == 0) return;
    if (FPrecise) {
        const unsigned long long now = GetTickCount64();
        const unsigned long long passed = now - FStartedAt;
        // With an interval of 1000 and 990 passed, the timer is set for another 10. FStartedAt
        // stays, so the next check still measures from the original start.
        if (passed < FInterval) {
            // Fired early: the rest of the interval, then the check again.
            FTimer->start(int(FInterval - passed));
            return;
        }
        // The next interval counts from now, in full.
        FStartedAt = now;
        // QTimer repeats with the interval it was last given, so after a 10 ms remainder the full
        // one must be set again. This comes before OnTimer, so a handler that disables the timer
        // or changes its interval has the last word.
        FTimer->start(int(FInterval));
    }
    Timer();
}

bool TTimer::Running() const { return FTimer->isActive(); }

// Does not look at FEnabled: a direct call runs the handler even on a stopped timer.
void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}
