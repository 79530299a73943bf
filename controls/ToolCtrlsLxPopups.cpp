// Where drop-downs open, the size grip in their corner, and the drop-down
// month calendar.

#include "controls/ToolCtrlsLx.h"

#include "platform/gfx/Gdi.h"
#include "platform/ui/Forms.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QPainter>
#include <QRegion>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <utility>

// ---------------------------------------------------------------- placement

void PlaceDropDownNearRect(const TRect& Rect, TControl* Control, TDropDownAlign Align, TPoint& Point) {
    const TRect W = Screen->MonitorFromRect(Rect).WorkareaRect;
    const int H = Control->Height();
    const bool aboveFits = Rect.Top - H >= W.Top;
    int y;
    TSizeGripChangePosition side;
    if ((Rect.Bottom + H > W.Bottom && aboveFits) || (!aboveFits && W.Bottom - Rect.Bottom < Rect.Top - W.Top)) {
        if (!aboveFits) Control->SetHeight(Rect.Top - W.Top);
        y = Rect.Top - Control->Height();
        side = sgcpToTop;
    } else {
        if (Rect.Bottom + H > W.Bottom) Control->SetHeight(W.Bottom - Rect.Bottom);
        y = Rect.Bottom;
        side = sgcpToBottom;
    }
    Control->Perform(WM_DROPDOWNSIDELX, side, 0);

    int x = Rect.Left;
    if (Align == daRight) x = Rect.Right - Control->Width();
    else if (Align == daCenter) x = Rect.Left - (Control->Width() - Rect.Width()) / 2;
    if (W.Width() < Control->Width()) Control->SetWidth(W.Width());
    const int width = Control->Width();
    if (x + width > W.Right) {
        x = W.Right - width;
        side = sgcpToLeft;
    } else if (x < W.Left) {
        x = W.Left;
        side = sgcpToRight;
    } else {
        side = Align == daRight ? sgcpToLeft : sgcpToRight;
    }
    Control->Perform(WM_DROPDOWNSIDELX, side, 0);
    Point = TPoint(x, y);
}

void PlaceDropDownUnderControl(TControl* Edit, TControl* Control, TDropDownAlign Align, TPoint& Point) {
    TRect r = Edit->BoundsRect();
    if (TWinControl* parent = Edit->Parent()) {
        const TPoint tl = parent->ClientToScreen(TPoint(r.Left, r.Top));
        r = TRect(tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height());
    }
    PlaceDropDownNearRect(r, Control, Align, Point);
}

// ---------------------------------------------------------------- size grip

TSizeGripLx::TSizeGripLx(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle.Include(csReplicatable);
    FControlStyle.Include(csCaptureMouse);
    FWidth = GetSystemMetrics(SM_CXVSCROLL);
    FHeight = GetSystemMetrics(SM_CYVSCROLL);
    FColor = clBtnFace;
    SetCursor(crSizeNWSE);
}

void TSizeGripLx::SetPosition(TSizeGripPostion Value) {
    if (Value == FPosition) return;
    FPosition = Value;
    RecreateWnd();
}

void TSizeGripLx::SetTriangleWindow(bool Value) {
    if (Value == FTriangleWindow) return;
    FTriangleWindow = Value;
    UpdateWindowRegion();
}

bool TSizeGripLx::Visible() const { return FHandle && IsWindowVisible(FHandle.data()); }

void TSizeGripLx::SetVisible(bool Value) {
    // Only the window shows or hides; before it exists the flag carries the
    // choice into its creation.
    if (FHandle) FHandle->setVisible(Value);
    else TCustomControl::SetVisible(Value);
}

void TSizeGripLx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Whoever else moves the grip, it goes back to its corner.
    if (!FInternalMove) UpdatePosition();
}

void TSizeGripLx::UpdatePosition() {
    TWinControl* parent = Parent();
    if (!parent) return;
    const int cw = parent->ClientWidth(), ch = parent->ClientHeight();
    TPoint p;
    switch (FPosition) {
    case sgpTopLeft: p = TPoint(0, 0); break;
    case sgpTopRight: p = TPoint(cw - Width(), 0); break;
    case sgpBottomRight: p = TPoint(cw - Width(), ch - Height()); break;
    case sgpBottomLeft: p = TPoint(0, ch - Height()); break;
    }
    if (p.X == Left() && p.Y == Top()) return;
    FInternalMove = true;
    try {
        TCustomControl::SetBounds(p.X, p.Y, Width(), Height());
    } catch (...) {
        FInternalMove = false;
        throw;
    }
    FInternalMove = false;
    Invalidate();
}

std::vector<TPoint> TSizeGripLx::RegionPoints() const {
    if (!FTriangleWindow) return {};
    const int W = Width(), H = Height();
    switch (FPosition) {
    case sgpBottomRight: return {TPoint(0, H), TPoint(W, H), TPoint(W, 0)};
    case sgpBottomLeft: return {TPoint(W, H), TPoint(0, H), TPoint(0, 0)};
    case sgpTopLeft: return {TPoint(W - 1, 0), TPoint(0, 0), TPoint(0, H - 1)};
    case sgpTopRight: return {TPoint(W, H - 1), TPoint(W, 0), TPoint(1, 0)};
    }
    return {};
}

void TSizeGripLx::UpdateWindowRegion() {
    if (!HandleAllocated()) return;
    const std::vector<TPoint> pts = RegionPoints();
    if (pts.empty()) {
        FHandle->clearMask();
    } else {
        HRGN rgn = CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), WINDING);
        FHandle->setMask(rgn->Region());
    }
    UpdatePosition();
    SetCursor(FPosition == sgpTopLeft || FPosition == sgpBottomRight ? crSizeNWSE : crSizeNESW);
}

void TSizeGripLx::CreateWnd() {
    TCustomControl::CreateWnd();
    UpdateWindowRegion();
}

void TSizeGripLx::ChangePosition(TSizeGripChangePosition NewPosition) {
    TSizeGripPostion p = FPosition;
    switch (NewPosition) {
    case sgcpToLeft:
        if (p == sgpTopRight) p = sgpTopLeft;
        else if (p == sgpBottomRight) p = sgpBottomLeft;
        break;
    case sgcpToRight:
        if (p == sgpTopLeft) p = sgpTopRight;
        else if (p == sgpBottomLeft) p = sgpBottomRight;
        break;
    case sgcpToTop:
        if (p == sgpBottomRight) p = sgpTopRight;
        else if (p == sgpBottomLeft) p = sgpTopLeft;
        break;
    case sgcpToBottom:
        if (p == sgpTopRight) p = sgpBottomRight;
        else if (p == sgpTopLeft) p = sgpBottomLeft;
        break;
    }
    SetPosition(p);
}

void TSizeGripLx::Paint() {
    TCanvas* c = Canvas();
    const int W = Width();
    c->Brush()->SetColor(clBtnFace);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(ClientRect());
    TPoint a, b;  // the line along the full diagonal
    TPoint step;  // towards the corner
    switch (FPosition) {
    case sgpBottomRight: a = TPoint(0, W); b = TPoint(W, 0); step = TPoint(1, 1); break;
    case sgpBottomLeft: a = TPoint(0, 1); b = TPoint(W - 1, W); step = TPoint(-1, 1); break;
    case sgpTopRight: a = TPoint(W, W - 1); b = TPoint(0, -1); step = TPoint(1, -1); break;
    case sgpTopLeft: a = TPoint(W - 1, -1); b = TPoint(-1, W - 1); step = TPoint(-1, -1); break;
    }
    static const TColor colors[4] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
    // Each group of four lines moves one pixel nearer the corner per line;
    // along the diagonal that is one step in x.
    int offset = 0;
    for (int v = 1; v < W; v += 4) {
        for (TColor color : colors) {
            c->Pen()->SetColor(color);
            const int dx = step.X * offset;
            c->MoveTo(a.X + dx, a.Y);
            c->LineTo(b.X + dx, b.Y);
            ++offset;
        }
    }
}

void TSizeGripLx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    FInitScreenMousePos = ClientToScreen(TPoint(X, Y));
    FOldMouseMovePos = FInitScreenMousePos;
    if (TWinControl* parent = Parent())
        FParentRect = TRect(parent->ClientWidth(), parent->ClientHeight(), parent->Width(), parent->Height());
}

void TSizeGripLx::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    TWinControl* parent = Parent();
    if (!parent || !Shift.Contains(ssLeft) || !MouseCapture() || FInternalMove) return;
    const TPoint P = ClientToScreen(TPoint(X, Y));
    if (P == FOldMouseMovePos) return;
    // The parent's outer rectangle on the screen: a drop-down's bounds are
    // screen coordinates already, whatever control it belongs to.
    const TPoint ptl = parent->Parent() && !parent->IsPopupWindow()
                           ? parent->Parent()->ClientToScreen(TPoint(parent->Left(), parent->Top()))
                           : TPoint(parent->Left(), parent->Top());
    const TRect pr(ptl.X, ptl.Y, ptl.X + parent->Width(), ptl.Y + parent->Height());
    const TRect W = Screen->MonitorFromRect(pr).WorkareaRect;
    const int oldCW = parent->ClientWidth(), oldCH = parent->ClientHeight();
    const int frameW = parent->Width() - oldCW, frameH = parent->Height() - oldCH;

    int left = parent->Left(), top = parent->Top();
    int width = parent->Width(), height = parent->Height();
    const int rightEdge = left + width, bottomEdge = top + height;
    const bool atRight = FPosition == sgpTopRight || FPosition == sgpBottomRight;
    const bool atBottom = FPosition == sgpBottomLeft || FPosition == sgpBottomRight;
    if (atRight) {
        int cw = FParentRect.Left + P.X - FInitScreenMousePos.X;
        const int excess = pr.Left + cw + frameW - W.Right;
        if (excess > 0) cw -= excess;
        width = cw + frameW;
    } else {
        int w = FParentRect.Right + FInitScreenMousePos.X - P.X;
        const int right = pr.Right;
        if (right - w < W.Left) w = right - W.Left;
        left += width - w;
        width = w;
    }
    if (atBottom) {
        int ch = FParentRect.Top + P.Y - FInitScreenMousePos.Y;
        const int excess = pr.Top + ch + frameH - W.Bottom;
        if (excess > 0) ch -= excess;
        height = ch + frameH;
    } else {
        int h = FParentRect.Bottom + FInitScreenMousePos.Y - P.Y;
        const int bottom = pr.Bottom;
        if (bottom - h < W.Top) h = bottom - W.Top;
        top += height - h;
        height = h;
    }
    parent->SetBounds(left, top, width, height);
    // A drop-down may take another size than the one asked (a list keeps to
    // whole rows and to a least width): the edge across from the grip stays
    // where it was all the same, so a list opened above its edit still
    // touches it.
    const int fitLeft = atRight ? parent->Left() : rightEdge - parent->Width();
    const int fitTop = atBottom ? parent->Top() : bottomEdge - parent->Height();
    if (fitLeft != parent->Left() || fitTop != parent->Top())
        parent->SetBounds(fitLeft, fitTop, parent->Width(), parent->Height());
    FOldMouseMovePos = P;
    if ((parent->ClientWidth() != oldCW || parent->ClientHeight() != oldCH) && OnParentResized) OnParentResized(this);
    UpdatePosition();
}

// ---------------------------------------------------------------- month calendar

TPopupMonthCalendarLx::TPopupMonthCalendarLx(TComponent* AOwner) : TMonthCalendar(AOwner) {
    FControlStyle.Include(csReplicatable);
    // Click comes only from a release on a day (the calendar's own signal);
    // releases that reach the window as messages are classified here.
    FControlStyle.Exclude(csClickEvents);
    FCtl3D = true;
    FParentCtl3D = false;
    FVisible = false;
    FTabStop = false;
    UpdateBorderWidth();
}

void TPopupMonthCalendarLx::UpdateBorderWidth() { FBorderWidth = Ctl3D() ? 2 : 0; }

IComboEditLx* TPopupMonthCalendarLx::ComboOwner() const { return dynamic_cast<IComboEditLx*>(Owner()); }

void TPopupMonthCalendarLx::CreateParams(TCreateParams& Params) {
    TMonthCalendar::CreateParams(Params);
    Params.Style = (Params.Style & ~(WS_CHILD | WS_CLIPSIBLINGS)) | WS_POPUP;
    if (!Ctl3D()) Params.Style |= WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW;
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupMonthCalendarLx::CreateWnd() {
    TMonthCalendar::CreateWnd();
    QCalendarWidget* cal = Calendar();
    if (!cal) return;
    // The border lies inside the widget: the calendar's parts are laid out
    // within it, and the frame is drawn on the margin.
    const int outer = FBorderWidth + ((FStyle & WS_BORDER) ? 1 : 0);
    cal->setContentsMargins(outer, outer, outer, outer);
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

namespace {
// The size that shows a whole month in the current font, the frame
// included; nothing before the window exists.
QSize WholeMonthSize(const QCalendarWidget* Calendar) {
    return Calendar ? Calendar->minimumSizeHint().expandedTo(Calendar->sizeHint()) : QSize();
}
}  // namespace

TSize TPopupMonthCalendarLx::MinRequiredSize() {
    HandleNeeded();
    const QSize min = WholeMonthSize(Calendar());
    if (min.isEmpty()) return TSize(Width(), Height());
    return TSize(min.width(), min.height());
}

void TPopupMonthCalendarLx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The calendar sizes itself: whatever size is asked (a drop-down placed
    // where less room is left, the width of a cell), its window keeps the
    // size of a whole month, so no week is ever cut off, now or at the next
    // drop-down.
    if (const QSize whole = WholeMonthSize(Calendar()); !whole.isEmpty()) {
        AWidth = whole.width();
        AHeight = whole.height();
    }
    TMonthCalendar::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TPopupMonthCalendarLx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CALENDARCLOSELX:
        if (IComboEditLx* combo = ComboOwner()) combo->CloseUp(false);
        return;
    case CM_VISIBLECHANGED:
        TMonthCalendar::Dispatch(Message);
        // A calendar closed while its year box was open (by its button, a
        // click elsewhere, Alt+Up) opens again on its days.
        if (Message.WParam == 0) {
            CloseYearBox();
            FYearBoxKey = 0;
        }
        return;
    case CM_FONTCHANGED:
        TMonthCalendar::Dispatch(Message);
        // The calendar sizes itself to a whole month in its font.
        if (HandleAllocated()) SetBounds(FLeft, FTop, FWidth, FHeight);
        return;
    case CM_CTL3DCHANGED:
        TMonthCalendar::Dispatch(Message);
        UpdateBorderWidth();
        RecreateWnd();
        return;
    default:
        TMonthCalendar::Dispatch(Message);
    }
}

void TPopupMonthCalendarLx::DrawPopupFrame(TCanvas* Canvas) {
    if (!Ctl3D()) return;
    TRect r(0, 0, Width(), Height());
    DrawEdge(Canvas, r, BDR_RAISEDOUTER, BF_RECT);
    r.Inflate(-1, -1);
    DrawEdge(Canvas, r, BDR_RAISEDINNER, BF_RECT);
}

void TPopupMonthCalendarLx::WMPaint(TWMPaint& Message) {
    TMonthCalendar::WMPaint(Message);
    if (!FHandle) return;
    QPainter p(FHandle.data());
    TCanvas canvas;
    canvas.BeginPaint(&p);
    if (FStyle & WS_BORDER) FrameRect(&canvas, TRect(0, 0, Width(), Height()), clWindowFrame);
    DrawPopupFrame(&canvas);
    canvas.EndPaint();
}

void TPopupMonthCalendarLx::KeyDown(Word& Key, TShiftState Shift) {
    const Word key = Key;
    TMonthCalendar::KeyDown(Key, Shift);
    // In the open year box Enter takes the typed year and Esc gives it up;
    // the calendar stays.
    if ((key == VK_RETURN || key == VK_ESCAPE) && !YearBoxOpen()) {
        if (IComboEditLx* combo = ComboOwner()) combo->CloseUp(key == VK_RETURN);
        Key = 0;
    }
}

bool TPopupMonthCalendarLx::YearBoxTakesKey(UINT Msg, Word Code) {
    const bool open = YearBoxOpen();
    const bool press = Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN;
    if (!press && Msg != WM_CHAR) return false;
    if (const Word took = std::exchange(FYearBoxKey, 0); Msg == WM_CHAR && took != 0 && took == Code && !open)
        return true;
    if (!open) return false;
    if (Code == VK_RETURN || Code == VK_ESCAPE) {
        if (press) FYearBoxKey = Code;
        return true;
    }
    // A character is judged as the character it is, a key press as its key:
    // every character typed is the box's (it takes the digits and refuses
    // the rest), so that nothing typed there lands in the edit behind it.
    if (!press) return Code >= 32 || Code == VK_BACK;
    return (Code >= '0' && Code <= '9') || (Code >= VK_NUMPAD0 && Code <= VK_NUMPAD9) || Code == VK_BACK ||
           Code == VK_DELETE || Code == VK_HOME || Code == VK_END;
}

void TPopupMonthCalendarLx::CMWantSpecialKey(TWMKey& Message) {
    const Word key = Message.CharCode();
    IComboEditLx* combo = ComboOwner();
    if ((key == VK_RETURN || key == VK_ESCAPE) && combo) {
        combo->CloseUp(key == VK_RETURN);
        Message.Result = 1;
        return;
    }
    TMonthCalendar::CMWantSpecialKey(Message);
}

void TPopupMonthCalendarLx::WMGetDlgCode(TMessage& Message) {
    TMonthCalendar::WMGetDlgCode(Message);
    Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
}

void TPopupMonthCalendarLx::WMKillFocus(TWMKillFocus& Message) {
    TMonthCalendar::WMKillFocus(Message);
    QWidget* next = Message.FocusedWnd();
    if (!(next && FHandle && FHandle->isAncestorOf(next))) PostMessage(this, WM_CALENDARCLOSELX);
}

UINT TPopupMonthCalendarLx::HitTest(const TPoint& P, TDateTime* Date) const {
    QCalendarWidget* cal = Calendar();
    if (!cal || !ClientRect().Contains(P)) return MCHT_NOWHERE;
    const QPoint q(P.X + FNonClient.Left, P.Y + FNonClient.Top);
    QWidget* child = cal->childAt(q);
    if (!child) return MCHT_NOWHERE;
    if (child->objectName() == QLatin1String("qt_calendar_prevmonth")) return MCHT_TITLEBTNPREV;
    if (child->objectName() == QLatin1String("qt_calendar_nextmonth")) return MCHT_TITLEBTNNEXT;
    auto* view = cal->findChild<QAbstractItemView*>();
    if (!view || (child != view->viewport() && child != view)) return MCHT_TITLE;
    const QModelIndex idx = view->indexAt(view->viewport()->mapFrom(cal, q));
    if (!idx.isValid()) return MCHT_CALENDAR;
    if (idx.row() == 0) return MCHT_CALENDARDAY;  // the names of the days
    // The cells run from the week that holds the first of the shown month.
    const QDate first(cal->yearShown(), cal->monthShown(), 1);
    int lead = (first.dayOfWeek() - static_cast<int>(cal->firstDayOfWeek()) + 7) % 7;
    if (lead == 0) lead = 7;  // a whole week of the previous month comes first
    const QDate d = first.addDays((idx.row() - 1) * 7 + idx.column() - lead);
    if (Date) *Date = QDateTimeToDateTime(d.startOfDay());
    if (d.month() != first.month()) return d < first ? MCHT_CALENDARDATEPREV : MCHT_CALENDARDATENEXT;
    return MCHT_CALENDARDATE;
}

void TPopupMonthCalendarLx::WMLButtonDown(TWMMouse& Message) {
    TMonthCalendar::WMLButtonDown(Message);
    if (!ClientRect().Contains(Message.Pos())) {
        if (IComboEditLx* combo = ComboOwner()) combo->CloseUp(false);
        return;
    }
    FDownViewType = 0;  // the calendar shows only days
}

void TPopupMonthCalendarLx::WMLButtonUp(TWMMouse& Message) {
    TMonthCalendar::WMLButtonUp(Message);
    IComboEditLx* combo = ComboOwner();
    if (!combo || !ClientRect().Contains(Message.Pos())) return;
    TDateTime d = 0;
    const UINT hit = HitTest(Message.Pos(), &d);
    if ((hit & MCHT_CALENDARDATE) != 0 && hit != MCHT_CALENDARDAY && hit != MCHT_TITLEBTNNEXT &&
        hit != MCHT_TITLEBTNPREV && FDownViewType == 0) {
        SetDate(d);
        combo->CloseUp(true);
    }
}

void TPopupMonthCalendarLx::Click() {
    // A release of the mouse on a day of the calendar's own view.
    TMonthCalendar::Click();
    if (FDownViewType != 0) return;
    if (IComboEditLx* combo = ComboOwner()) combo->CloseUp(true);
}
