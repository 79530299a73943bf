// The preview box, its page panel, the panel's cursors and the platform's
// print and printer set-up dialogs.
#include "gridext/PrViewLx.h"

#include "platform/gfx/Cursors.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/PrintSupport.h"
#include "platform/ui/Forms.h"

#include <QPagedPaintDevice>
#include <QPainter>


// ---------------------------------------------------------------- the platform's dialogs

TPrintRangeDialogFunc PrintRangeDialog = [](TPrinter* APrinter, int MinPage, int MaxPage, int& FromPage,
                                            int& ToPage) {
    TPlatformPrinter* q = APrinter->PlatformPrinter();
    // The caller's numbers are the range first offered. They change only when the dialog is
    // accepted; after a cancel both references still hold what was passed in.
    q->SetFromTo(FromPage, ToPage);
    if (!q->ExecPrintDialog(nullptr, MinPage, MaxPage, true)) return false;
    // With no range chosen the answer is the whole span: for MinPage 1 and MaxPage 12 the caller
    // gets 1 to 12, even if it passed in 3 to 5.
    if (q->PageRangeChosen()) {
        FromPage = q->FromPage();
        ToPage = q->ToPage();
    } else {
        FromPage = MinPage;
        ToPage = MaxPage;
    }
    // The printers are read again (one may have come meanwhile), and the
    // one chosen in the dialog stays the printer.
    APrinter->RefreshPrinters(q->PrinterName());
    return true;
};

// The dialog works on the platform printer, so the layout accepted there has to be read back and
// given to the TPrinter. A cancel returns false before that step, and
// TPreviewBox::PrinterSetupDialog then leaves its layout alone.
TPrinterSetupDialogFunc PrinterSetupDialogFunc = [](TPrinter* APrinter) {
    TPlatformPrinter* q = APrinter->PlatformPrinter();
    if (!q->ExecPageSetupDialog(nullptr)) return false;
    APrinter->SetPageLayout(q->Device()->pageLayout());
    return true;
};

// ---------------------------------------------------------------- cursors

TCursor MagnifierCursor = crDefault;
// Both numbers start as crDefault; RegisterPreviewCursors, run from the TPreviewBox constructor,
// puts the registered ones in their place.
TCursor HandCursor = crDefault;

// Looks for a free number from 1 to 32767, so a number returned is positive. Once a cursor is set
// its number no longer shows the arrow, and the next registration passes over it: with 1 taken and
// 2 still an arrow, the new cursor gets 2. Throws EOutOfResources when the resource gives no
// handle or no number is free.
TCursor RegisterResourceCursor(const String& Name) {
    const HCURSOR h = LoadCursorFromResource(Name);
    if (h == 0) throw EOutOfResources(QStringLiteral("Cannot load cursor resource"));
    // The first number that shows the arrow is not taken yet.
    const HCURSOR arrow = GetScreenCursor(crArrow);
    for (TCursor id = 1; id < 0x8000; ++id) {
        if (GetScreenCursor(id) == arrow) {
            SetScreenCursor(id, h);
            return id;
        }
    }
    throw EOutOfResources(QStringLiteral("Too many user-defined cursors"));
}

namespace {
// The flag makes further preview boxes share the two cursors instead of using up two more numbers
// for each box.
void RegisterPreviewCursors() {
    static bool done = false;
    if (done) return;
    done = true;
    // The hot spots: the centre of the lens, the palm.
    SetResourceCursorHotSpot(QStringLiteral("MAGNIFIERLX"), TPoint(11, 11));
    SetResourceCursorHotSpot(QStringLiteral("HANDLX"), TPoint(16, 16));
    MagnifierCursor = RegisterResourceCursor(QStringLiteral("MAGNIFIERLX"));
    HandCursor = RegisterResourceCursor(QStringLiteral("HANDLX"));
}
}  // namespace

// ---------------------------------------------------------------- TDrawPanel

TDrawPanel::TDrawPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
    FControlStyle.Exclude(csAcceptsControls);
    // MouseMove drags only while MouseCapture() holds, and with the capture the moves keep coming
    // after the pointer has left the panel.
    FControlStyle.Include(csCaptureMouse);
    SetColor(clWhite);
    // The cursor is also the panel's state: while the magnifier shows, a left release counts as a
    // click and zooms; the hand means that a drag is under way.
    SetCursor(MagnifierCursor);
}

// Looked up from the parent at each call and null when the parent is no TPreviewBox, so the
// callers test the result.
TPreviewBox* TDrawPanel::Box() const { return dynamic_cast<TPreviewBox*>(FParent); }

// The sheet is filled white before the first early return, so a panel without a box, a preview
// printer or a page shows blank paper. The page itself is drawn in printer pixels, under a
// transform that fits it to the panel.
void TDrawPanel::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    TPreviewBox* box = Box();
    TPrinterPreview* pp = box ? box->Printer() : nullptr;
    if (!pp) return;
    // The whole sheet is scaled onto the panel; the printable area starts
    // at the physical offset.
    TPrinter* dev = pp->Printer();
    const int a = dev->OffsetX(), b = dev->OffsetY();
    // The offset counts twice, once for each edge. A PageWidth of 4800 with an OffsetX of 80 makes
    // a sheet of 4960; on a panel 620 wide the page then starts at vx = 80 * 620 / 4960 = 10, and
    // the scale is 0.125.
    const int fw = pp->PageWidth() + 2 * a, fh = pp->PageHeight() + 2 * b;
    if (fw <= 0 || fh <= 0) return;
    const int w = Width(), h = Height();
    // The products are formed in 64 bits, so that a large offset times a large panel cannot
    // overflow before the division.
    const int vx = int(std::int64_t(a) * w / fw), vy = int(std::int64_t(b) * h / fh);
    TFont* f = c->Font();
    // The size in points is read before the resolution changes and set again after it, so that it
    // holds at the printer's resolution.
    const int size = f->Size();
    f->SetPixelsPerInch(std::min(pp->PixelsPerInchX(), pp->PixelsPerInchY()));
    f->SetSize(size);
    if (box->PageCount() < 1) return;
    QPainter* p = c->Painter();
    p->save();
    // The shift must come before the scale: vx and vy are panel pixels, and after the scale the
    // same numbers would count as printer pixels.
    p->translate(vx, vy);
    p->scale(double(w) / fw, double(h) / fh);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    pp->DrawPage(this, c, box->PageIndex(), true);
    p->restore();
    c->Refresh();
}

void TDrawPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    // The start of a possible drag; MouseMove measures from this point.
    FOldMousePos = TPoint(X, Y);
    if (Button == mbLeft) FLeftDown = true;
}

// Scrolls the page with the mouse while the left button is held. X and Y are relative to the
// panel, which itself moves with the scrolling, so FOldMousePos normally stays as it is during the
// drag.
void TDrawPanel::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    TPreviewBox* box = Box();
    // The left button is known held from its press (a move's shift state
    // need not tell it).
    if (!box || !(FLeftDown || Shift.Contains(ssLeft)) || !MouseCapture()) return;
    // A move message may report the very place of the press. It must not bring up the hand, or
    // MouseUp would take a plain click for the end of a drag.
    if (X == FOldMousePos.X && Y == FOldMousePos.Y && FCursor != HandCursor) return;
    SetCursor(HandCursor);
    const int oldV = box->VertPosition(), oldH = box->HorzPosition();
    // Pressed at Y 100 and moved to Y 90, the position grows by 10. The panel goes up by 10 as
    // well, and the mouse is over its Y 100 again.
    box->SetVertPosition(oldV + FOldMousePos.Y - Y);
    box->SetHorzPosition(oldH + FOldMousePos.X - X);
    // At a scroll limit the drag starts anew from here; otherwise the page
    // moved under the mouse by exactly the movement.
    if (box->VertPosition() == oldV) FOldMousePos.Y = Y;
    if (box->HorzPosition() == oldH) FOldMousePos.X = X;
}

// A left release under the magnifier is a click and switches between the full page and 150
// percent. Other releases, such as the end of a drag, just bring the magnifier back.
void TDrawPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) FLeftDown = false;
    TPreviewBox* box = Box();
    if (box && Button == mbLeft && FCursor == MagnifierCursor) {
        if (box->ViewMode() == vmFullPage) {
            // Zoom in, keeping the clicked point near the mouse.
            const int oldLeft = Left(), oldTop = Top(), oldW = Width(), oldH = Height();
            box->SetViewMode(vm150);
            // A click at Y 300 on a panel 600 high with its top at 8, which grows to 1200, asks
            // for 300 * 1200 / 600 + 16 - 8 - 300 = 308. The clicked point is now at 600 on the
            // sheet, so with the sheet's top at 8 it shows at 300 in the box, where the mouse is
            // at 308.
            box->SetVertPosition(oldH > 0 ? Y * Height() / oldH + 16 - oldTop - Y : 0);
            box->SetHorzPosition(oldW > 0 ? X * Width() / oldW + 16 - oldLeft - X : 0);
        } else {
            box->SetViewMode(vmFullPage);
        }
        return;
    }
    SetCursor(MagnifierCursor);
}

// A drag can be broken off with no button release. If the flag stayed set, later moves could
// scroll; if the hand stayed, the next click would not zoom.
void TDrawPanel::CMCancelMode(TCMCancelMode& Message) {
    TCustomPanel::CMCancelMode(Message);
    FLeftDown = false;
    if (FCursor == HandCursor) SetCursor(MagnifierCursor);
}

// Does the same reset as CMCancelMode for the window message; the two bodies have to stay alike.
void TDrawPanel::WMCancelMode(TMessage& Message) {
    TCustomPanel::WMCancelMode(Message);
    FLeftDown = false;
    if (FCursor == HandCursor) SetCursor(MagnifierCursor);
}

// ---------------------------------------------------------------- TPreviewBox

TPreviewBox::TPreviewBox(TComponent* AOwner) : TCustomControl(AOwner) {
    // Must come before the draw panel is created below, because that constructor sets its cursor
    // from MagnifierCursor.
    RegisterPreviewCursors();
    FControlStyle.Exclude(csAcceptsControls);
    FTabStop = true;
    FWidth = 185;
    FHeight = 41;
    pnlShadow = new TPanel(this);
    pnlShadow->SetBevelOuter(bvNone);
    pnlShadow->SetColor(TColor(0x404040));
    // A disabled window takes no mouse input, so the shadow stays mere decoration.
    pnlShadow->SetEnabled(false);
    pnlShadow->SetControlStyle(pnlShadow->ControlStyle() - TControlStyle{csAcceptsControls});
    // The shadow gets its parent before the sheet does, which puts the sheet above it.
    pnlShadow->SetParent(this);
    pnlShadow->SetTabOrder(0);
    FDrawPanel = new TDrawPanel(this);
    FDrawPanel->SetBevelOuter(bvNone);
    FDrawPanel->SetCtl3D(false);
    FDrawPanel->SetBorderStyle(bsSingle);
    FDrawPanel->SetBounds(8, 8, FDrawPanel->Width(), FDrawPanel->Height());
    FDrawPanel->SetParent(this);
    // The box owns this printer and deletes it in its destructor; SetPreviewer gives the printer
    // its way back to the box.
    FPrinter = new TPrinterPreview();
    FPrinter->SetPreviewer(this);
}

TPreviewBox::~TPreviewBox() {
    // Without this the set-up owner would later notify a box that is gone.
    if (FPrinterSetupOwner) FPrinterSetupOwner->RemoveFreeNotification(this);
    delete FPrinter;
    // The base destructors still have to run, and methods such as PrinterDpi and UpdatePageSetup
    // test this pointer for null.
    FPrinter = nullptr;
}

void TPreviewBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // WS_CLIPCHILDREN keeps the box's own painting off the shadow and the sheet.
    Params.Style |= WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN;
}

// The upper limit is applied last, so with no pages the index becomes 0, not 1. Asking for page 9
// of 5 gives 5, and nothing is redrawn or reported if that is the current page.
void TPreviewBox::SetPageIndex(int v) {
    if (v < 1) v = 1;
    if (v > FPageCount) v = FPageCount;
    if (v == FPageIndex) return;
    FPageIndex = v;
    UpdatePreview();
    Changed();
}

// A new mode lays the sheet out again, which also resets the scroll position.
// OnPrinterPreviewChanged is called even when the mode stays the same.
void TPreviewBox::SetViewMode(TViewMode v) {
    if (v != FViewMode) {
        FViewMode = v;
        UpdatePageSetup();
    }
    Changed();
}

void TPreviewBox::SetPrinterSetupOwner(TComponent* v) {
    if (v == FPrinterSetupOwner) return;
    if (FPrinterSetupOwner) FPrinterSetupOwner->RemoveFreeNotification(this);
    FPrinterSetupOwner = v;
    // The owner is not owned by the box: this request lets Notification clear the pointer when the
    // owner is destroyed first.
    if (v) v->FreeNotification(this);
    Changed();
}

void TPreviewBox::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPrinterSetupOwner) FPrinterSetupOwner = nullptr;
}

void TPreviewBox::Changed() {
    if (OnPrinterPreviewChanged) OnPrinterPreviewChanged(this);
}

// The horizontal resolution; UpdatePageSetup needs no vertical one, as it gets heights from the
// paper's proportions.
int TPreviewBox::PrinterDpi() const { return FPrinter ? FPrinter->Printer()->PixelsPerInchX() : 600; }

// Lays out the sheet for the current mode, starting from scroll position 0. The width is found
// first and the height follows from the paper's millimetres, except for a full page, which starts
// from the height. Where the client size is used, the ranges are set before it is read, because a
// bar that comes or goes changes it.
void TPreviewBox::UpdatePageSetup() {
    TPrinter* dev = FPrinter ? FPrinter->Printer() : nullptr;
    const int pageWidth = FPrinter ? FPrinter->PageWidth() : TPrinter::FallbackPageWidth;
    const int horzSize = dev ? std::max(1, dev->HorzSizeMM()) : TPrinter::FallbackHorzSize;
    const int vertSize = dev ? std::max(1, dev->VertSizeMM()) : TPrinter::FallbackVertSize;
    const int dpi = std::max(1, PrinterDpi());
    int L = 8, T = 8, W = 0, H = 0;
    FPos[0] = FPos[1] = 0;
    // The modes up to vm10 are indexes into this table, so their order in the enumeration and the
    // order of the scales must agree.
    if (FViewMode <= vm10) {
        static const int Scales[] = {500, 200, 150, 100, 75, 50, 25, 10};
        const int S = Scales[FViewMode];
        // A page 4800 pixels wide at 600 dpi is 8 inches; at 150 percent on a 96 dpi screen it
        // becomes 4800 * 150 * 96 / 600 / 100 = 1152 pixels.
        W = int(std::int64_t(pageWidth) * S * Screen->PixelsPerInch() / dpi / 100);
        H = W * vertSize / horzSize;
        SetRanges(W + 16, H + 16);
        // The 16 is the margin of 8 on both sides. A sheet that leaves no more room than that
        // stays at 8, since a part left of 0 could not be scrolled into view.
        if (ClientWidth() > W + 16) L = (ClientWidth() - W) / 2;
        if (ClientHeight() > H + 16) T = (ClientHeight() - H) / 2;
        FScalePercent = S;
    } else if (FViewMode == vmPageWidth) {
        // Room for the vertical bar is taken off whether it shows or not, so its coming and going
        // does not change the width. A box 637 wide with a bar of 17 gives 600.
        W = std::max(1, FWidth - 20 - GetSystemMetrics(SM_CXVSCROLL));
        H = W * vertSize / horzSize;
        TCustomForm* form = GetParentForm(this);
        const int formDpi = form ? form->PixelsPerInch() : Screen->PixelsPerInch();
        const int shown = std::max(1, int(std::int64_t(pageWidth) * formDpi / dpi));
        // The percentage compares with the width at 100 percent: 600 against 768 gives 78.
        FScalePercent = W * 100 / shown;
        SetRanges(0, H + 16);
    } else {
        SetRanges(0, 0);
        H = std::max(1, ClientHeight() - 16);
        W = H * horzSize / vertSize;
        // The height is tried first. In a client area of 416 by 816, paper of 200 by 300 mm would
        // be 533 by 800; that is wider than 400, so it becomes 400 by 600.
        if (W > ClientWidth() - 16) {
            W = std::max(1, ClientWidth() - 16);
            H = W * vertSize / horzSize;
        }
        L = (ClientWidth() - W) / 2;
        T = (ClientHeight() - H) / 2;
        FScalePercent = 100;
    }
    FDrawPanel->Invalidate();
    PlacePanel(L, T, W, H);
}

// FPanelRect keeps the place before scrolling, so ScrollTo and WMSize can place the sheet from it
// again without adding up offsets. With L 8 and a position of 100 the sheet goes to -92 and the
// shadow to -88.
void TPreviewBox::PlacePanel(int L, int T, int W, int H) {
    FPanelRect = TRect(L, T, L + W, T + H);
    const int x = L - FPos[0], y = T - FPos[1];
    FDrawPanel->SetBounds(x, y, W, H);
    pnlShadow->SetBounds(x + 4, y + 4, W, H);
}

void TPreviewBox::SetRanges(int Horz, int Vert) {
    FRange[0] = Horz;
    FRange[1] = Vert;
    UpdateScrollBars();
}

// A range of 1168 in a client area of 500 can scroll to 668; a range that fits gives 0. Bar 0 is
// the horizontal one, 1 the vertical.
int TPreviewBox::MaxPosition(int Bar) const {
    const int client = Bar == 0 ? ClientWidth() : ClientHeight();
    return std::max(0, FRange[Bar] - client);
}

// Setting a bar can show or hide it, which resizes the client area and comes back as WMSize; the
// flag stops that inner round. The sheet is not moved here, so the caller has to place it
// afterwards.
void TPreviewBox::UpdateScrollBars() {
    if (FUpdatingBars) return;
    FUpdatingBars = true;
    // A bar that appears narrows the other side: two rounds settle it.
    for (int round = 0; round < 2; ++round) {
        for (int bar = 0; bar < 2; ++bar) {
            TScrollInfo si;
            si.fMask = SIF_ALL;
            si.nMin = 0;
            // nMax is the last position and not the length: a range of 1168 gives 1167.
            si.nMax = std::max(0, FRange[bar] - 1);
            si.nPage = UINT(std::max(0, bar == 0 ? ClientWidth() : ClientHeight()));
            // The client area may have grown since the position was set, which lowers the highest
            // one allowed.
            FPos[bar] = std::clamp(FPos[bar], 0, MaxPosition(bar));
            si.nPos = FPos[bar];
            SetScrollInfo(bar == 0 ? SB_HORZ : SB_VERT, si, true);
        }
    }
    FUpdatingBars = false;
}

// The position is limited before it is compared, so callers may pass raw sums, and a request past
// an end already reached does nothing.
void TPreviewBox::ScrollTo(int Bar, int Pos) {
    Pos = std::clamp(Pos, 0, MaxPosition(Bar));
    if (Pos == FPos[Bar]) return;
    FPos[Bar] = Pos;
    SetScrollPos(Bar == 0 ? SB_HORZ : SB_VERT, Pos, true);
    PlacePanel(FPanelRect.Left, FPanelRect.Top, FPanelRect.Width(), FPanelRect.Height());
}

void TPreviewBox::ScrollMessage(int Bar, TWMScroll& Message) {
    const int page = Bar == 0 ? ClientWidth() : ClientHeight();
    int pos = FPos[Bar];
    switch (Message.ScrollCode()) {
        case SB_LINEUP: pos -= Increment; break;
        case SB_LINEDOWN: pos += Increment; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            TScrollInfo si;
            // The scroll message itself carries just 16 bits of the position; the tracking
            // position is read in full from the bar.
            si.fMask = SIF_TRACKPOS;
            GetScrollInfo(Bar == 0 ? SB_HORZ : SB_VERT, si);
            pos = si.nTrackPos;
            break;
        }
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = FRange[Bar]; break;
        default: return;
    }
    ScrollTo(Bar, pos);
}

void TPreviewBox::WMHScroll(TWMScroll& Message) {
    // A non-zero LParam is the handle of a scroll bar control; the window's own bars send zero.
    if (Message.LParam) TCustomControl::WMHScroll(Message);
    else ScrollMessage(0, Message);
}

void TPreviewBox::WMVScroll(TWMScroll& Message) {
    if (Message.LParam) TCustomControl::WMVScroll(Message);
    else ScrollMessage(1, Message);
}

// Without this a dialog would use the arrow keys to move the focus, and KeyDown would not see
// them.
void TPreviewBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TPreviewBox::WMSize(TWMSize& Message) {
    TCustomControl::WMSize(Message);
    if (FUpdatingBars) return;
    if (FViewMode == vmPageWidth || FViewMode == vmFullPage) {
        UpdatePageSetup();
    } else if (FDrawPanel->Width() + 16 < ClientWidth() || FDrawPanel->Height() + 16 < ClientHeight()) {
        // The page is smaller than the box again: centre it.
        UpdatePageSetup();
    } else {
        // The sheet still fills the box, so the scroll position is kept, limited to the new size;
        // UpdatePageSetup would set it back to 0.
        UpdateScrollBars();
        PlacePanel(FPanelRect.Left, FPanelRect.Top, FPanelRect.Width(), FPanelRect.Height());
    }
}

void TPreviewBox::UpdatePreview() {
    Invalidate();
    FDrawPanel->Invalidate();
}

void TPreviewBox::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    const bool ctrl = Shift.Contains(ssCtrl);
    // A page step is one Increment short of the client size, so a strip of the old view stays
    // visible.
    const int pageV = ClientHeight() - Increment, pageH = ClientWidth() - Increment;
    const int v = FPos[1], h = FPos[0];
    switch (Key) {
        case VK_PRIOR: SetVertPosition(ctrl ? 0 : v - pageV); break;
        case VK_NEXT: SetVertPosition(ctrl ? FRange[1] : v + pageV); break;
        case VK_UP: SetVertPosition(v - (ctrl ? pageV : Increment)); break;
        case VK_DOWN: SetVertPosition(v + (ctrl ? pageV : Increment)); break;
        case VK_HOME:
            SetHorzPosition(0);
            if (ctrl) SetVertPosition(0);
            break;
        case VK_END:
            SetHorzPosition(FRange[0]);
            if (ctrl) SetVertPosition(FRange[1]);
            break;
        case VK_LEFT: SetHorzPosition(h - (ctrl ? pageH : Increment)); break;
        case VK_RIGHT: SetHorzPosition(h + (ctrl ? pageH : Increment)); break;
        default: break;
    }
}

// Just the sign of WheelDelta counts: a message moves one step or turns one page, however large
// the delta is.
bool TPreviewBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    const bool down = WheelDelta < 0;
    if (FRange[1] < ClientHeight()) {
        // The whole page is in view: the wheel turns the pages.
        SetPageIndex(FPageIndex + (down ? 1 : -1));
    } else {
        constexpr int WheelScrollLines = 3;
        // The step grows with the zoom: if Increment is 20, it is 60 at 100 percent and 90 at 150.
        const int step = Increment * WheelScrollLines * FScalePercent / 100;
        SetVertPosition(FPos[1] + (down ? step : -step));
    }
    return true;
}

void TPreviewBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPreviewBox::PrintDialog() {
    if (!FPrinter) return;
    TPrinter* own = FPrinter->Printer();
    // The scope object lives to the end of the method, so the dialog and the printing both run
    // within it.
    TCurrentPrinterScope current(own);
    int from = 1, to = std::max(1, FPageCount);
    const bool ok = PrintRangeDialog && PrintRangeDialog(own, 1, std::max(1, FPageCount), from, to);
    // A range outside the recorded pages prints what there is of it.
    from = std::max(1, from);
    to = std::min(to, FPrinter->RecordedCount());
    // With 5 recorded pages, a choice of 3 to 9 prints 3 to 5, and 7 to 9 prints nothing because
    // from is then past to.
    if (ok && FPrinter->RecordedCount() > 0 && from <= to) FPrinter->PrintPages(from, to);
}

void TPreviewBox::PrinterSetupDialog() {
    if (!FPrinter) return;
    TPrinter* own = FPrinter->Printer();
    TCurrentPrinterScope current(own);
    // A handler replaces the built-in dialog entirely; laying the page out again and reporting the
    // change are then left to it.
    if (OnPrinterSetupDialog) {
        OnPrinterSetupDialog(this);
    } else if (PrinterSetupDialogFunc && PrinterSetupDialogFunc(own)) {
        UpdatePageSetup();
        if (OnPrinterSetupChanged) OnPrinterSetupChanged(this);
    }
}
